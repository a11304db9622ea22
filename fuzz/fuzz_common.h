// Shared body of the fuzz targets: parse the bytes, then run the topology and draw-buffer
// builds on whatever the reader accepted.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "formats/formats.h"
#include "model/modelclass.h"

// The readers parse mapped files, which end without a NUL: parse a copy of exactly the bytes
// (a QByteArray adds one), so that a read past the end is an AddressSanitizer report.
struct ExactBytes {
    std::unique_ptr<char[]> data;
    ByteSpan span;
};
inline ExactBytes exactBytes(const QByteArray& bytes) {
    ExactBytes e;
    const size_t n = size_t(bytes.size());
    e.data.reset(new char[n ? n : 1]);
    if (n) std::memcpy(e.data.get(), bytes.constData(), n);
    e.span = ByteSpan(e.data.get(), n);
    return e;
}

template <class Parse>
int fuzzOne(const uint8_t* data, size_t size, Parse parse) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    ModelClass model;
    if (parse(&model, bytes) == 0) {
        model.resetShownZones();
        if (model.prepareData() == 0) {
            model.drawDataFlag = true;
            model.prepareDataForDraw();
        }
    }
    return 0;
}
