// Result codes of readers, writers and geometry operations, and the exception that carries
// one out of a reader to its boundary.
#pragma once

#include <QString>

// The codes travel as plain ints through every reader, writer and operation (their numbers are
// what callers and the messages table rely on); the names live in their own scope so that no
// bare `Ok` or `NoMemory` leaks into the code that includes this header.
namespace LoadResult {
enum Code : int {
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
}  // namespace LoadResult

static_assert(LoadResult::Ok == 0 && LoadResult::UnknownError == 1 && LoadResult::OpenError == 2 &&
                  LoadResult::FileTypeError == 3 && LoadResult::NoMemory == 4 &&
                  LoadResult::FaceTooSmall == 5 && LoadResult::UnexpectedEnd == 6 &&
                  LoadResult::NoPoints == 7 && LoadResult::UnknownPrimitive == 8 &&
                  LoadResult::TooManyBlocks == 9,
              "result codes are part of the file-facing and CLI-facing interface");

class errors {
public:
    explicit errors(int c) : code(c) {}
    int code;
};

// The translated message of a code (empty for 0 and for codes above 9).
QString loadResultMessage(int code);
// The untranslated source text, for translation tables and non-GUI output.
const char* loadResultText(int code);

// A failed load as the user reads it: "<file>: <message> (line N)", the line only when it is
// known (above 0). An empty message stays empty: there is nothing to say about the file.
QString failedLoadText(const QString& file, const QString& message, int line);

// The line a reader stopped at, handed from its error boundary to the dispatch without a
// parameter through every reader. Per thread, so a load on a worker thread keeps its own.
void noteFailureLine(int line);
// The noted line (0 when none was noted since the last take), which is then forgotten.
int takeFailureLine();

// The file of a set that could not be written, handed from the write to the caller's message
// the same way (a Medit mesh whose companion fails names the companion). Per thread.
void noteFailedFile(const QString& path);
// The noted file (empty when none was noted since the last take), which is then forgotten.
QString takeFailedFile();
// A failed save as the user reads it: "<file>: <message>", naming the noted file when a write
// noted one and `target` otherwise.
QString failedSaveText(const QString& target, const QString& message);
