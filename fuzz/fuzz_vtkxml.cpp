// libFuzzer target of the VTK XML reader (.vtu .vtp .vts .vti; the kind is in the file).
#include "formats/formats.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzOne(data, size, [&](ModelClass* model, const QByteArray& bytes) {
        return parseVTKXML(model, exactBytes(bytes).span);
    });
}
