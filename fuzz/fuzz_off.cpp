// OFF parser on arbitrary bytes, followed by the topology and draw-buffer builds.
#include "formats/formats.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzOne(data, size, [](ModelClass* model, const QByteArray& bytes) {
        return parseOFF(model, exactBytes(bytes).span);
    });
}
