// Numbers stored as bytes in binary model files: the scalar types the formats name, their
// sizes, and their values in either byte order. Values are copied out with memcpy, so records
// need no alignment.
// The binary PLY, legacy VTK and VTK XML readers share it. Nothing here allocates or owns
// memory; every function reads only the bytes it is told to, which the caller has first
// taken from a ByteCursor. Failures are thrown as `errors` for the reader's boundary to catch.
#pragma once

#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/loadresult.h"

// The type of one stored number. `None` is what a reader's type-name lookup gives for a name it
// does not know; a reader rejects it (code 3) before it sizes or reads anything with it.
enum class Scalar : unsigned char {
    // No type: size 0, reads as 0 and as no integer.
    None,
    // Two's-complement integers of 1, 2, 4 and 8 bytes, and their unsigned kin; PLY's "char",
    // "uchar", "short", ... and the VTK type names all land on one of these.
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    // IEEE 754 binary32 and binary64.
    Float32,
    Float64
};

// Bytes of one value; 0 for `None`, so a size taken from it must not be used to step
// through records.
// Pure; defined for every enumerator.
inline int scalarSize(Scalar t) {
    // One entry per enumerator, in declaration order; readers ask this once per value.
    static constexpr unsigned char kSizes[] = {0, 1, 1, 2, 2, 4, 4, 8, 8, 4, 8};
    static_assert(sizeof kSizes == size_t(Scalar::Float64) + 1, "one size per Scalar");
    return size_t(t) < sizeof kSizes ? kSizes[size_t(t)] : 0;
}

// Whether bytes written in the given order must be reversed on this machine.
// `bigEndian` is the file's byte order; the result is what the loaders take as `swap`.
inline bool swapsOnHost(bool bigEndian) { return bigEndian != (Q_BYTE_ORDER == Q_BIG_ENDIAN); }

// The value of type T in the sizeof(T) bytes at `p`, reversed first when `swap` (from
// swapsOnHost). Only those bytes are read; the caller has checked they are there.
// T is an arithmetic type of 1, 2, 4 or 8 bytes (checked at compile time); `p` needs no
// alignment. Any bit pattern is accepted: a real may come out as NaN or infinite. Never throws.
template <class T>
inline T loadScalar(const char* p, bool swap) {
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8, "scalar size");
    T value;
    if constexpr (sizeof(T) == 1) {
        std::memcpy(&value, p, 1);
    } else if constexpr (sizeof(T) == 2) {
        uint16_t u;
        std::memcpy(&u, p, 2);
        if (swap) u = __builtin_bswap16(u);
        std::memcpy(&value, &u, 2);
    } else if constexpr (sizeof(T) == 4) {
        uint32_t u;
        std::memcpy(&u, p, 4);
        if (swap) u = __builtin_bswap32(u);
        std::memcpy(&value, &u, 4);
    } else {
        uint64_t u;
        std::memcpy(&u, p, 8);
        if (swap) u = __builtin_bswap64(u);
        std::memcpy(&value, &u, 8);
    }
    return value;
}

// The value at `p` widened to double, for coordinates and function values. 64-bit integers
// above 2^53 round to the nearest double; `None` gives 0. Never throws.
// Reads scalarSize(t) bytes at `p`; NaN and infinities pass through unchanged.
double scalarAsDouble(const char* p, Scalar t, bool swap);

// A count or an index: integers of any type within the 64-bit signed range, and reals that
// hold an integer exactly. Anything else (a fraction, NaN, 2^64-1) fails with code 1, as a
// damaged count would otherwise turn into a huge or a wrong number. The range is not checked
// against any count: the caller still bounds an index by what it indexes.
// Reads scalarSize(t) bytes at `p`. Reals are accepted only within about +-9.2e18, a little
// inside the 64-bit range, so the conversion cannot overflow.
// The half of scalarAsInteger for the types that may hold no integer (UInt64, the reals,
// `None`); any other type fails here with code 1.
long long checkedScalarAsInteger(const char* p, Scalar t, bool swap);
inline long long scalarAsInteger(const char* p, Scalar t, bool swap) {
    switch (t) {
        case Scalar::Int8:
            return loadScalar<int8_t>(p, swap);
        case Scalar::UInt8:
            return loadScalar<uint8_t>(p, swap);
        case Scalar::Int16:
            return loadScalar<int16_t>(p, swap);
        case Scalar::UInt16:
            return loadScalar<uint16_t>(p, swap);
        case Scalar::Int32:
            return loadScalar<int32_t>(p, swap);
        case Scalar::UInt32:
            return loadScalar<uint32_t>(p, swap);
        case Scalar::Int64:
            return loadScalar<int64_t>(p, swap);
        default:
            return checkedScalarAsInteger(p, t, swap);
    }
}

// Walks the bytes of a binary file. Every take is checked against the bytes left, so a size
// read from a damaged file ends the read with code 6 instead of reading past the end.
// The cursor does not own the bytes: they must outlive it and every pointer it hands out.
// Not for sharing between threads.
// The usual walk: take a header, read its counts with scalarAsInteger, then take count values
// of a block at once and decode them with forEachInteger or decodeReals.
class ByteCursor {
public:
    // `size` bytes from `data` on; a size of 0 is allowed and makes every non-empty take fail.
    // `data` may be null only with a size of 0.
    ByteCursor(const char* data, size_t size) : p_(data), end_(data + size) {}
    // Bytes not yet taken; never more than the size given at construction.
    size_t remaining() const { return size_t(end_ - p_); }
    // The next byte to be taken, without taking it (one past the end when none are left).
    const char* position() const { return p_; }
    // The start of the next `bytes` bytes, and moves past them. Throws errors(LoadResult::UnexpectedEnd)
    // when fewer are left; the position is then unchanged.
    const char* take(size_t bytes) {
        if (bytes > remaining()) throw errors(LoadResult::UnexpectedEnd);
        const char* at = p_;
        p_ += bytes;
        return at;
    }
    // `count` items of `size` bytes; the product is checked before it is formed, so a count
    // read from the file cannot wrap it. Throws as the single take does; a `size` of 0 takes
    // nothing whatever the count.
    const char* take(unsigned long long count, size_t size) {
        if (size != 0 && count > remaining() / size) throw errors(LoadResult::UnexpectedEnd);
        return take(size_t(count) * size);
    }

private:
    // The next byte to take and one past the last; p_ <= end_ always.
    const char* p_;
    const char* end_;
};

// Calls fn(i, value) for `count` integers of type `t` stored from `p` on, as scalarAsInteger
// reads them; the common integer types skip the per-value type switch. `i` runs from 0 in
// order. The caller has taken count * scalarSize(t) bytes at `p` from a ByteCursor. Throws
// errors(LoadResult::UnknownError) at the first value that is no integer (only UInt64, the
// real types and `None` can hold one); `fn` has then seen the values before it.
// Reads count * scalarSize(t) bytes; a count of 0 calls nothing.
template <class Fn>
void forEachInteger(const char* p, size_t count, Scalar t, bool swap, Fn&& fn) {
    switch (t) {
        case Scalar::Int32:
            for (size_t i = 0; i < count; ++i) fn(i, (long long)loadScalar<int32_t>(p + 4 * i, swap));
            return;
        case Scalar::Int64:
            for (size_t i = 0; i < count; ++i) fn(i, (long long)loadScalar<int64_t>(p + 8 * i, swap));
            return;
        default: {
            const size_t size = size_t(scalarSize(t));
            for (size_t i = 0; i < count; ++i) fn(i, scalarAsInteger(p + size * i, t, swap));
        }
    }
}

// `count` values of type `t` from `p` on, as doubles, into `out`, which holds at least `count`.
// The bytes are the caller's to check, as for forEachInteger. Never throws.
// Reads count * scalarSize(t) bytes; integers widen as scalarAsDouble widens them, and
// `None` writes 0 to every slot.
void decodeReals(const char* p, size_t count, Scalar t, bool swap, double* out);

// Asks for large pages behind the whole 2 MiB pages of [p, p + bytes) before they are first
// written. A reader's big arrays are written once, from start to end, right after they are
// allocated; with small pages each 4 KiB costs a page fault, which in a virtual machine costs
// more than the decoding. Only a hint: where the system has no such pages nothing changes.
void adviseLargePages(void* p, size_t bytes);

// Room for `n` values in an empty `v` that is about to be filled, with adviseLargePages.
template <class T>
void reserveLarge(std::vector<T>& v, size_t n) {
    v.reserve(n);
    adviseLargePages(v.data(), n * sizeof(T));
}
