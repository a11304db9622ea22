// libFuzzer target of the Tecplot reader. Bytes after a line "%%" are the companion solution
// file.
#include "formats/formats.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzOne(data, size, [](ModelClass* model, const QByteArray& bytes) {
        const int cut = bytes.indexOf("\n%%\n");
        if (cut < 0) return parseTecplot(model, exactBytes(bytes).span, nullptr);
        const ExactBytes main = exactBytes(bytes.left(cut + 1)), solution = exactBytes(bytes.mid(cut + 4));
        return parseTecplot(model, main.span, &solution.span);
    });
}
