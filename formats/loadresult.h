// Result codes of readers, writers and geometry operations, and the exception that carries
// one out of a reader to its boundary.
#pragma once

#include <QString>

enum LoadResult {
    Ok = 0,
    UnknownError = 1,
    OpenError = 2,
    FileTypeError = 3,
    NoMemory = 4,
    FaceTooSmall = 5,
    UnexpectedEnd = 6,
    NoPoints = 7,
    UnknownPrimitive = 8,
    TooManyBlocks = 9,
};

class errors {
public:
    explicit errors(int c) : code(c) {}
    int code;
};

// The translated message of a code (empty for 0 and for codes above 9).
QString loadResultMessage(int code);
// The untranslated source text, for translation tables and non-GUI output.
const char* loadResultText(int code);
