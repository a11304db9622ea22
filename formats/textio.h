// What every reader and writer shares: a line cursor over a byte buffer, field splitting,
// locale-free number conversion, validation of counts and indices read from a file, output
// names and the real-number format of the text writers.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/formats.h"
#include "formats/loadresult.h"

// Walks a whole file line by line. Lines are trimmed at both ends; every physical line read
// raises lineCounter, blank ones included.
class TextCursor {
public:
    // Does not own or copy the bytes: they must outlive the cursor and every view it returns.
    // Line ends are LF, CRLF or CR alone; a NUL byte is an ordinary character. A UTF-8 byte-order
    // mark at the start is skipped.
    TextCursor(const char* data, size_t size);
    explicit TextCursor(ByteSpan bytes) : TextCursor(bytes.data, bytes.size) {}

    // One physical line, trimmed (may be empty).
    // Views into the cursor's bytes; empty at the end of the stream as well.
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
    // Moves to byte `pos` (clamped to the end); lineCounter is left as it is.
    void seek(size_t pos) {
        pos_ = pos < size_ ? pos : size_;
        lf_ = kUnknown;
    }

    // Lines read so far, which is the 1-based number of the last one unless the reader seeks; the
    // readers quote it in their failure messages.
    int lineCounter = 0;

private:
    const char* data_;
    size_t size_;
    size_t pos_ = 0;
    // Where the next LF is, kept between lines: a file that ends its lines with CR alone has
    // none, and searching the rest of the file for one on every line would be quadratic.
    static constexpr size_t kUnknown = ~size_t(0);
    size_t lf_ = kUnknown;
};

// Spaces, tabs, CR, LF, VT and FF off both ends, as QString::trimmed does for ASCII.
std::string_view trimmed(std::string_view s);
// ASCII case folding only; bytes above 127 must match exactly.
bool startsWithNoCase(std::string_view s, std::string_view prefix);
bool equalsNoCase(std::string_view a, std::string_view b);

// Cuts a line into fields at runs of spaces and tabs; returns the number of fields.
// `out` is cleared first; its views point into `line`.
size_t splitFields(std::string_view line, std::vector<std::string_view>& out);

// The field starting at or after `p` (spaces and tabs separate, as in splitFields); empty when
// the line holds no more. Hot loops walk a line with it instead of splitting it first.
inline std::string_view takeField(const char*& p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    const char* start = p;
    while (p < end && *p != ' ' && *p != '\t') ++p;
    return std::string_view(start, size_t(p - start));
}

// Base-10 integer and C-locale real of a whole field; false when the field is not a number.
// A real beyond the double range is +-infinity (below it, +-0), not a failure.
// Blanks around the field are allowed, and one leading '+' or '-'. On failure `value` may hold
// a partial result: use it only after true.
bool parseInteger(std::string_view field, long long& value);
bool parseReal(std::string_view field, double& value);
// The same, where anything that is not a number reads 0.
int toInt(std::string_view field);
long long toInt64(std::string_view field);
double toDouble(std::string_view field);
// Real truncated toward zero, for indices written as reals; 0 when not finite or too large.
long long toTruncated(std::string_view field);

// Counts and indices must be real integers: a damaged one would otherwise read 0 and turn into
// an empty model or vertex 0. These fail with code 1 when the field is not a base-10 integer
// in the 64-bit range.
long long countField(std::string_view field);
// A 1-based index of the file, made 0-based; below 1 fails with code 1 as well.
long long oneBasedIndexField(std::string_view field);
// An index written as a real, truncated toward zero; not a number, not finite or beyond the
// 64-bit range fails with code 1.
long long truncatedIndexField(std::string_view field);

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
    if (have < need) throw errors(LoadResult::UnexpectedEnd);
}

// Reads a whole file; false when it cannot be opened.
// Through QFile, so the path is spelled as Qt spells it (no decodeFileName escapes).
bool readWholeFile(const QString& path, QByteArray& out);

// File names as the system spells them, bytes and all. Qt decodes a name that is not valid
// UTF-8 with replacement characters, which no longer name the file; here each such byte
// becomes a lone surrogate U+DC80..U+DCFF and goes back to the same byte. Valid names decode
// as QFile::decodeName does; locales other than UTF-8 use QFile's own conversion.
// Pure: neither touches the file system.
QString decodeFileName(const QByteArray& native);
QByteArray encodeFileName(const QString& path);

// The bytes of a file for a reader, of any size: the file is mapped where the system allows
// it (QFile::readAll returns nothing from 2 GiB on), else read. Lives as long as the read.
class FileBytes {
public:
    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    // Ok; OpenError when the file cannot be opened; NoMemory when it can be neither mapped
    // nor held in memory. The path may hold names made by decodeFileName.
    int open(const QString& path);
    ByteSpan bytes() const { return bytes_; }
    // A reader that has passed `offset` gives back the mapped pages wholly before it, so a long
    // file does not stay resident beside the model built from it. The bytes stay readable (the
    // system reads a page again if it is touched). Does nothing for bytes that were read, not
    // mapped, and gives back in steps of about a megabyte.
    void releaseBefore(size_t offset);
    // Maps every page of a mapped file at once, for readers that take in the whole file and
    // release nothing (the binary formats): one system call in place of a page fault every few
    // pages, which a virtual machine makes dear. Changes nothing readers see; does nothing for
    // bytes that were read, not mapped, or on a system without it.
    void mapAllPages();

private:
    // The open file, and the copy of its bytes when it could not be mapped; `bytes_` views one of
    // them.
    QFile file_;
    QByteArray buffer_;
    ByteSpan bytes_;
    bool mapped_ = false;
    size_t released_ = 0;  // bytes from the start already given back
};

// Output and companion names: cut the file-name part (after the last '/' or '\') at its
// first '.', then append `ext`. The folder part is never cut.
// Pure string work: nothing is opened.
QString derivedFileName(const QString& chosen, const QString& ext);
// The file-name part of a path.
QString fileNamePart(const QString& path);

// Writes bytes to `path` (names made by decodeFileName included) by way of a synced temporary
// file beside it that then replaces the file in one rename. Returns 0, or OpenError (2) when the
// file cannot be created, written or replaced (a full disk included), the old file then
// unchanged and no temporary left. A symbolic link is followed: the file it names is replaced.
// An existing file keeps its permission bits; a new one gets 0666 less the umask.
int writeWholeFile(const QString& path, const std::string& bytes);

// Files that belong together (a mesh and its companion, a vertex and a cell file): both or
// neither. Every file is written and synced before the first replaces anything; the old files
// are kept aside until the last is in place and are put back when a later one fails. A file
// without bytes (`bytes` null) is a stale companion, removed only after every other file is
// in place (a link is removed itself, not its target). Returns 0 or OpenError; on failure every
// target is as it was before and noteFailedFile names the file that failed, as its `path`
// spells it. Not safe against other processes writing the same names meanwhile.
struct OutputFile {
    QString path;
    const std::string* bytes;
};
int writeFiles(const std::vector<OutputFile>& files);
// The same with the call that gives an old file its second name while the save may still be
// undone: link(2), which writeFiles passes. A file system without hard links (or a file at its
// link limit) fails it, and the old file is moved aside instead; tests pass a call that fails.
using LinkCall = int (*)(const char* existing, const char* name);
int writeFiles(const std::vector<OutputFile>& files, LinkCall link);

// Real-number text of the writers: the shortest text that reads back to the same double.
// NaN is written "nan"; infinities as to_chars spells them ("inf", "-inf").
QString formatReal(double value);
void appendReal(std::string& out, double value);
// Colours are floats: the shortest text that reads back to the same float.
void appendReal(std::string& out, float value);
// A vertex as its three coordinates, separated by spaces.
void appendPoint(std::string& out, const double* xyz);
// Base 10, a '-' for negatives, no '+' and no padding.
void appendInt(std::string& out, long long value);

// Runs a reader or writer body and turns what it throws into a result code: `errors` gives its
// code, an allocation failure 4, anything else 1. A failure leaves `label` followed by the
// line counter in the debug log (lineCounter is read when the failure is caught).
// Must be called inside a catch block (it rethrows the exception being handled). Also notes
// the line with noteFailureLine.
int resultFromCurrentException(const char* label, int lineCounter);

// `lineCounter` is taken by reference so the value at the throw, not at the call, is logged.
template <class Body>
int guardedRun(const char* label, const int& lineCounter, Body&& body) {
    try {
        body();
        return LoadResult::Ok;
    } catch (...) {
        return resultFromCurrentException(label, lineCounter);
    }
}
