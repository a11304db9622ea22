// libFuzzer target of the legacy VTK reader, with cell data read both ways.
#include "formats/formats.h"
#include "fuzz/fuzz_common.h"
#include "model/viewconfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ViewConfig config;
    // The first byte picks materials or cell functions, so both builds get exercised.
    config.loadAsCellFunc = size > 0 && (data[0] & 1);
    return fuzzOne(data, size, [&](ModelClass* model, const QByteArray& bytes) {
        return parseVTK(model, exactBytes(bytes).span, config);
    });
}
