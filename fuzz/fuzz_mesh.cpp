// libFuzzer target of the Medit reader. Bytes after a line "%%" are the ".bb" companion.
#include "formats/formats.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzOne(data, size, [](ModelClass* model, const QByteArray& bytes) {
        const int cut = bytes.indexOf("\n%%\n");
        if (cut < 0) return parseMESH(model, exactBytes(bytes).span, nullptr);
        const ExactBytes main = exactBytes(bytes.left(cut + 1)), companion = exactBytes(bytes.mid(cut + 4));
        return parseMESH(model, main.span, &companion.span);
    });
}
