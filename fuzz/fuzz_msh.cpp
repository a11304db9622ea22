// libFuzzer target of the gmsh .msh reader.
#include "formats/formats.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzOne(data, size, [](ModelClass* model, const QByteArray& bytes) {
        return parseMSH(model, exactBytes(bytes).span);
    });
}
