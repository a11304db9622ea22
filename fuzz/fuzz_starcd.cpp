// libFuzzer target of the StarCD reader. One input holds the pair: the vertex file, a NUL
// byte, then the cell file (no NUL: no cell file).
#include "formats/formats.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzOne(data, size, [](ModelClass* model, const QByteArray& bytes) {
        const int split = bytes.indexOf('\0');
        if (split < 0) return parseStarCD(model, exactBytes(bytes).span, ByteSpan());
        const ExactBytes vertices = exactBytes(bytes.left(split)), cells = exactBytes(bytes.mid(split + 1));
        return parseStarCD(model, vertices.span, cells.span);
    });
}
