// Shared body of the fuzz targets: parse the bytes, then run the topology and draw-buffer
// builds on whatever the reader accepted.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "model/modelclass.h"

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
