// What every reader and writer shares: a line cursor over a byte buffer, field splitting,
// locale-free number conversion, validation of counts and indices read from a file, output
// names and the real-number format of the text writers.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/loadresult.h"

// Walks a whole file line by line. Lines are trimmed at both ends; every physical line read
// raises lineCounter, blank ones included.
class TextCursor {
public:
    TextCursor(const char* data, size_t size);
    explicit TextCursor(const QByteArray& bytes) : TextCursor(bytes.constData(), size_t(bytes.size())) {}

    // One physical line, trimmed (may be empty).
    std::string_view readLine();
    // The next non-empty trimmed line; empty only at the end of the stream.
    std::string_view nextLine();
    // nextLine, skipping lines that begin with '#'.
    std::string_view nextDataLine();
    bool atEnd() const { return pos_ >= size_; }
    // Bytes not yet consumed: an upper bound for what the rest of the file can hold.
    size_t remaining() const { return size_ - pos_; }
    size_t position() const { return pos_; }
    const char* data() const { return data_; }
    void seek(size_t pos) { pos_ = pos < size_ ? pos : size_; }

    int lineCounter = 0;

private:
    const char* data_;
    size_t size_;
    size_t pos_ = 0;
};

std::string_view trimmed(std::string_view s);
bool startsWithNoCase(std::string_view s, std::string_view prefix);
bool equalsNoCase(std::string_view a, std::string_view b);

// Cuts a line into fields at runs of spaces and tabs; returns the number of fields.
size_t splitFields(std::string_view line, std::vector<std::string_view>& out);

// The field starting at or after `p` (spaces and tabs separate, as in splitFields); empty when
// the line holds no more. Hot loops walk a line with it instead of splitting it first.
inline std::string_view takeField(const char*& p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    const char* start = p;
    while (p < end && *p != ' ' && *p != '\t') ++p;
    return std::string_view(start, size_t(p - start));
}

// Base-10 integer and C-locale real of a whole field; anything that is not a number reads 0.
int toInt(std::string_view field);
long long toInt64(std::string_view field);
double toDouble(std::string_view field);
// Real truncated toward zero, for indices written as reals; 0 when not finite or too large.
long long toTruncated(std::string_view field);

// A count read from a file. Negative: code 1. count * valuesPer must fit in int and must not
// exceed what `bytesLeft` can hold at `bytesPerValue` bytes a value: code 6. Nothing is
// allocated before this passes.
int checkCount(long long count, long long valuesPer, size_t bytesLeft, int bytesPerValue = 2);
// A product of sizes (I*J*K, 3*n, ...) in 64 bits that must fit in int: code 6 otherwise.
int checkedProduct(long long a, long long b, long long c = 1);
// A vertex index after any 1-to-0 conversion: outside 0..count-1 gives code 1 and a debug line.
void checkIndex(long long index, long long count, int lineCounter);
// Field k must exist: code 6 otherwise.
inline void requireFields(size_t have, size_t need) {
    if (have < need) throw errors(UnexpectedEnd);
}

// Reads a whole file; false when it cannot be opened.
bool readWholeFile(const QString& path, QByteArray& out);

// Output and companion names: cut the file-name part (after the last '/' or '\') at its
// first '.', then append `ext`. The folder part is never cut.
QString derivedFileName(const QString& chosen, const QString& ext);
// The file-name part of a path.
QString fileNamePart(const QString& path);

// Writes bytes through a save file that is committed only when everything was written and
// flushed. Returns 0, or 2 when the file cannot be created or written; the old file then stays.
int writeWholeFile(const QString& path, const std::string& bytes);

// Files that belong together (a mesh and its companion, a vertex and a cell file): every one is
// written and flushed before the first is committed, so a full disk or an unwritable name
// replaces none of them. A file without bytes must not outlive the others' old versions: it is
// removed after the commits.
struct OutputFile {
    QString path;
    const std::string* bytes;
};
int writeFiles(const std::vector<OutputFile>& files);

// Real-number text of the writers: the shortest text that reads back to the same double.
QString formatReal(double value);
void appendReal(std::string& out, double value);
// Colours are floats: the shortest text that reads back to the same float.
void appendReal(std::string& out, float value);
void appendInt(std::string& out, long long value);

// Runs a reader or writer body and turns what it throws into a result code: `errors` gives its
// code, an allocation failure 4, anything else 1. A failure leaves `label` followed by the
// line counter in the debug log (lineCounter is read when the failure is caught).
int resultFromCurrentException(const char* label, int lineCounter);

template <class Body>
int guardedRun(const char* label, const int& lineCounter, Body&& body) {
    try {
        body();
        return Ok;
    } catch (...) {
        return resultFromCurrentException(label, lineCounter);
    }
}
