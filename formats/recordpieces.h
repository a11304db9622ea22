// Splits the records of one large binary block between the cores, for readers that decode
// each record into its own place in an array sized beforehand.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>

#include "model/parallel.h"

// Below this many records a thread costs more than the decoding it takes over.
constexpr size_t kRecordsPerPiece = size_t(1) << 14;

// How many pieces forEachRecordPiece cuts `records` into: one below kRecordsPerPiece, else one
// per core (at most 8). Pure apart from asking the core count.
inline int recordPieces(size_t records) {
    if (records < 2 * kRecordsPerPiece) return 1;
    const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    return int(std::min<size_t>(cores, records / kRecordsPerPiece));
}

// Calls fn(piece, begin, end) for consecutive ranges that cover [0, records) in order, piece
// running from 0 to recordPieces(records) - 1; the pieces may run at the same time, so each
// must write only its own records and its own piece's results. Exceptions as parallelFor.
template <class Fn>
void forEachRecordPiece(size_t records, Fn&& fn) {
    const int pieces = recordPieces(records);
    parallelFor(pieces, [&](int k) {
        fn(k, records * size_t(k) / size_t(pieces), records * size_t(k + 1) / size_t(pieces));
    });
}
