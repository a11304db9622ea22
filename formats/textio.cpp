#include "formats/textio.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTextCodec>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

// The characters QString::trimmed removes, in the ASCII range.
inline bool isTrimSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

inline char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Strips a leading '+' the way QString's conversions accept it, and rejects an empty field.
inline bool numberBody(std::string_view& s) {
    s = trimmed(s);
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
        if (!s.empty() && (s[0] == '-' || s[0] == '+')) return false;
    }
    return !s.empty();
}

}  // namespace

TextCursor::TextCursor(const char* data, size_t size) : data_(data), size_(size) {
    if (size_ >= 3 && std::memcmp(data_, "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
}

std::string_view TextCursor::readLine() {
    if (pos_ >= size_) return {};
    const char* start = data_ + pos_;
    // LF, CRLF and a lone CR (old Mac files, or one stray byte) all end a line: a CR kept
    // inside a line would join two lines into one and shift every record after it.
    if (lf_ == kUnknown || lf_ < pos_) {
        const void* found = std::memchr(start, '\n', size_ - pos_);
        lf_ = found ? size_t(static_cast<const char*>(found) - data_) : size_;
    }
    const char* nl = lf_ < size_ ? data_ + lf_ : nullptr;
    const char* stop = data_ + lf_;
    const char* cr = static_cast<const char*>(std::memchr(start, '\r', size_t(stop - start)));
    size_t len, consumed;
    if (cr && !(cr + 1 == nl)) {
        len = size_t(cr - start);
        consumed = len + 1;
    } else {
        len = size_t(stop - start);
        consumed = len + (nl ? 1 : 0);
    }
    pos_ += consumed;
    ++lineCounter;
    return trimmed(std::string_view(start, len));
}

std::string_view TextCursor::nextLine() {
    std::string_view line = readLine();
    while (line.empty() && !atEnd()) line = readLine();
    return line;
}

std::string_view TextCursor::nextDataLine() {
    std::string_view line = nextLine();
    while (!line.empty() && line[0] == '#') line = nextLine();
    return line;
}

std::string_view trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isTrimSpace(s[b])) ++b;
    while (e > b && isTrimSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lower(s[i]) != lower(prefix[i])) return false;
    return true;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && startsWithNoCase(a, b);
}

size_t splitFields(std::string_view line, std::vector<std::string_view>& out) {
    out.clear();
    const char* p = line.data();
    const char* end = p + line.size();
    for (std::string_view field = takeField(p, end); !field.empty(); field = takeField(p, end))
        out.push_back(field);
    return out.size();
}

namespace {

// The common spellings, converted without the general path: an optional '-', then at most 18
// digits (integers), or at most 15 digits with one optional '.' and an optional exponent
// (reals). Fifteen digits and powers of ten up to 1e22 are exact doubles, so one product or
// quotient is correctly rounded: the value std::from_chars gives. Anything else returns false
// and takes the general path.
inline bool plainInteger(std::string_view s, long long& out) {
    const char* p = s.data();
    const char* end = p + s.size();
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    if (p == end || end - p > 18) return false;
    long long v = 0;
    for (; p < end; ++p) {
        const unsigned d = unsigned(*p) - '0';
        if (d > 9) return false;
        v = v * 10 + d;
    }
    out = negative ? -v : v;
    return true;
}

inline bool plainDecimal(std::string_view s, double& out) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = s.data();
    const char* end = p + s.size();
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    unsigned long long mantissa = 0;
    int digits = 0, fraction = -1;
    for (; p < end; ++p) {
        const unsigned d = unsigned(*p) - '0';
        if (d <= 9) {
            if (++digits > 15) return false;
            mantissa = mantissa * 10 + d;
            if (fraction >= 0) ++fraction;
        } else if (*p == '.' && fraction < 0) {
            fraction = 0;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    int exponent = 0;
    if (p < end) {
        if (*p != 'e' && *p != 'E') return false;
        ++p;
        const bool negativeExponent = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) ++p;
        if (p == end || end - p > 3) return false;
        for (; p < end; ++p) {
            const unsigned d = unsigned(*p) - '0';
            if (d > 9) return false;
            exponent = exponent * 10 + int(d);
        }
        if (negativeExponent) exponent = -exponent;
    }
    exponent -= std::max(fraction, 0);
    if (exponent < -22 || exponent > 22) return false;
    const double m = double(mantissa);
    const double value = exponent < 0 ? m / kPow10[-exponent] : m * kPow10[exponent];
    out = negative ? -value : value;
    return true;
}

}  // namespace

bool parseInteger(std::string_view field, long long& value) {
    if (plainInteger(field, value)) return true;
    if (!numberBody(field)) return false;
    auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    return ec == std::errc() && ptr == field.data() + field.size();
}

namespace {

// The sign of the decimal exponent of a number from_chars found out of range: "1e400" and
// "1000...0" overflow, "1e-400" and "0.000...01" underflow.
bool overflows(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    long long magnitude = 0;
    bool seenDigit = false, point = false;
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        if (s[i] == '.') {
            point = true;
        } else if (!seenDigit && s[i] == '0') {
            if (point) --magnitude;
        } else {
            if (!seenDigit && point) --magnitude;
            if (!seenDigit && !point) magnitude = -1;
            seenDigit = true;
            if (!point) ++magnitude;
        }
    }
    long long exponent = 0;
    if (i < s.size()) {
        std::string_view e = s.substr(i + 1);
        if (!e.empty() && e[0] == '+') e.remove_prefix(1);
        long long v = 0;
        auto [ptr, ec] = std::from_chars(e.data(), e.data() + e.size(), v);
        exponent = ec == std::errc::result_out_of_range ? (e[0] == '-' ? LLONG_MIN / 2 : LLONG_MAX / 2) : v;
    }
    return magnitude + exponent > 0;
}

}  // namespace

bool parseReal(std::string_view field, double& value) {
    if (plainDecimal(field, value)) return true;
    if (!numberBody(field)) return false;
    double v = 0;
    auto [ptr, ec] =
        std::from_chars(field.data(), field.data() + field.size(), v, std::chars_format::general);
    if (ptr != field.data() + field.size()) return false;
    if (ec == std::errc::result_out_of_range) {
        const double sign = field[0] == '-' ? -1.0 : 1.0;
        v = overflows(field) ? sign * HUGE_VAL : sign * 0.0;
    } else if (ec != std::errc()) {
        return false;
    }
    value = v;
    return true;
}

long long toInt64(std::string_view field) {
    long long value = 0;
    return parseInteger(field, value) ? value : 0;
}

int toInt(std::string_view field) {
    long long v = toInt64(field);
    return v < INT_MIN || v > INT_MAX ? 0 : int(v);
}

double toDouble(std::string_view field) {
    double value = 0;
    return parseReal(field, value) ? value : 0;
}

long long toTruncated(std::string_view field) {
    double v = toDouble(field);
    if (!std::isfinite(v) || v >= 9.2e18 || v <= -9.2e18) return 0;
    return static_cast<long long>(v);
}

long long countField(std::string_view field) {
    long long value = 0;
    if (!parseInteger(field, value)) {
        qDebug() << "not an integer:"
                 << QString::fromLatin1(field.data(), int(std::min<size_t>(field.size(), 64)));
        throw errors(LoadResult::UnknownError);
    }
    return value;
}

long long oneBasedIndexField(std::string_view field) {
    const long long value = countField(field);
    if (value < 1) throw errors(LoadResult::UnknownError);
    return value - 1;
}

long long truncatedIndexField(std::string_view field) {
    double v = 0;
    if (!parseReal(field, v) || !(v > -9.2e18 && v < 9.2e18)) throw errors(LoadResult::UnknownError);
    return static_cast<long long>(v);
}

int checkCount(long long count, long long valuesPer, size_t bytesLeft, int bytesPerValue) {
    if (count < 0) throw errors(LoadResult::UnknownError);
    const long long values = checkedProduct(count, valuesPer);
    if ((unsigned long long)values * (unsigned long long)bytesPerValue > bytesLeft)
        throw errors(LoadResult::UnexpectedEnd);
    return int(count);
}

int checkedProduct(long long a, long long b, long long c) {
    if (a < 0 || b < 0 || c < 0) throw errors(LoadResult::UnknownError);
    long long ab = 0, abc = 0;
    if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &abc) || abc > INT_MAX)
        throw errors(LoadResult::UnexpectedEnd);
    return int(abc);
}

void checkIndex(long long index, long long count, int lineCounter) {
    if (index < 0 || index >= count) {
        qDebug() << "index out of range" << lineCounter;
        throw errors(LoadResult::UnknownError);
    }
}

bool readWholeFile(const QString& path, QByteArray& out) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    out = file.readAll();
    return true;
}

namespace {

bool localeIsUtf8() {
    const QTextCodec* codec = QTextCodec::codecForLocale();
    return codec && codec->mibEnum() == 106;
}

// Length of the valid UTF-8 sequence at s[i], or 0 (overlong forms, surrogates and values
// above U+10FFFF are not valid).
int utf8Length(const QByteArray& s, int i, uint& code) {
    const uchar c = uchar(s[i]);
    int n;
    uint min;
    if (c < 0x80) {
        code = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        n = 2, min = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, min = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, min = 0x10000, code = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (int k = 1; k < n; ++k) {
        const uchar t = uchar(s[i + k]);
        if ((t & 0xC0) != 0x80) return 0;
        code = (code << 6) | (t & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

QString decodeFileName(const QByteArray& native) {
    if (!localeIsUtf8()) return QFile::decodeName(native);
    QString out;
    out.reserve(native.size());
    for (int i = 0; i < native.size();) {
        uint code = 0;
        const int n = utf8Length(native, i, code);
        if (n == 0) {
            out += QChar(ushort(0xDC00 + uchar(native[i])));
            ++i;
        } else {
            out += QString::fromUcs4(&code, 1);
            i += n;
        }
    }
    return out;
}

QByteArray encodeFileName(const QString& path) {
    if (!localeIsUtf8()) return QFile::encodeName(path);
    QByteArray out;
    out.reserve(path.size());
    for (int i = 0; i < path.size(); ++i) {
        const ushort u = path[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < path.size() && path[i + 1].isLowSurrogate()) {
            out += path.mid(i, 2).toUtf8();
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out += char(u - 0xDC00);
        } else {
            out += QString(path[i]).toUtf8();
        }
    }
    return out;
}

int FileBytes::open(const QString& path) {
    bool opened = false;
#ifdef Q_OS_UNIX
    // QFile would spell an escaped byte as '?': open such a name by its bytes.
    const QByteArray native = encodeFileName(path);
    if (native != QFile::encodeName(path)) {
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return LoadResult::OpenError;
        opened = file_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
        if (!opened) {
            ::close(fd);
            return LoadResult::OpenError;
        }
    }
#endif
    if (!opened) {
        file_.setFileName(path);
        if (!file_.open(QIODevice::ReadOnly)) return LoadResult::OpenError;
    }
    const qint64 size = file_.size();
    if (size > 0 && !file_.isSequential()) {
        if (uchar* map = file_.map(0, size)) {
            bytes_ = ByteSpan(reinterpret_cast<const char*>(map), size_t(size));
            mapped_ = true;
            return LoadResult::Ok;
        }
        qDebug() << "FileBytes: cannot map" << path << file_.errorString();
    }
    // Pipes and files the system will not map (size 0 as in /proc) are read instead.
    if (size >= qint64(INT_MAX)) return LoadResult::NoMemory;
    try {
        buffer_ = file_.readAll();
    } catch (const std::bad_alloc&) {
        return LoadResult::NoMemory;
    }
    if (!file_.isSequential() && buffer_.size() < size) return LoadResult::NoMemory;
    bytes_ = ByteSpan(buffer_);
    return LoadResult::Ok;
}

void FileBytes::releaseBefore(size_t offset) {
#ifdef Q_OS_UNIX
    // A call per megabyte, not per line: madvise is a system call and the readers call this
    // often.
    constexpr size_t kStep = size_t(1) << 20;
    if (!mapped_ || offset > bytes_.size || offset < released_ + kStep) return;
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t start = uintptr_t(bytes_.data) + released_;
    const uintptr_t end = (uintptr_t(bytes_.data) + offset) / page * page;
    // The mapping starts on a page, so `start` is on one too once something was released.
    const uintptr_t from = (start + page - 1) / page * page;
    if (end <= from) return;
    // A read-only file mapping: dropped pages are read from the file again when touched.
    if (::madvise(reinterpret_cast<void*>(from), end - from, MADV_DONTNEED) == 0)
        released_ = size_t(end - uintptr_t(bytes_.data));
#else
    (void)offset;
#endif
}

void FileBytes::mapAllPages() {
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_READ)
    // Failure (an older kernel, a file cut short meanwhile) leaves the pages to fault as before.
    if (mapped_ && bytes_.size > 0)
        ::madvise(const_cast<char*>(bytes_.data), bytes_.size, MADV_POPULATE_READ);
#endif
}

QString fileNamePart(const QString& path) {
    const int slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

QString derivedFileName(const QString& chosen, const QString& ext) {
    const int slash = std::max(chosen.lastIndexOf(QLatin1Char('/')), chosen.lastIndexOf(QLatin1Char('\\')));
    const int dot = chosen.indexOf(QLatin1Char('.'), slash + 1);
    return (dot < 0 ? chosen : chosen.left(dot)) + ext;
}

int writeWholeFile(const QString& path, const std::string& bytes) { return writeFiles({{path, &bytes}}); }

#ifdef Q_OS_UNIX
namespace {

// A save works on the name's bytes: QSaveFile would respell a name that is not UTF-8.
QByteArray besideName(const QByteArray& target) {
    return target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

// The file a name stands for: a symbolic link is followed, so the save replaces the file it
// points at and the link stays a link.
QByteArray resolvedTarget(const QByteArray& path) {
    QByteArray p = path;
    for (int depth = 0; depth < 40; ++depth) {
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(p.constData(), buf, sizeof buf);
        if (n < 0 || n >= ssize_t(sizeof buf)) return p;
        QByteArray link(buf, int(n));
        const int slash = p.lastIndexOf('/');
        if (!link.startsWith('/') && slash >= 0) link.prepend(p.left(slash + 1));
        p = link;
    }
    return path;  // a loop of links: let the save fail on the name itself
}

// A new file of this process beside `target` (O_EXCL: never someone else's); -1 on failure.
int createBeside(const QByteArray& target, QByteArray& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = besideName(target);
        const int fd = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Writes the bytes to a temporary file beside `target` and syncs it; the temporary is gone
// again on failure. A full disk shows here, at write, fsync or close.
bool writeTemporary(const QByteArray& target, const std::string& bytes, QByteArray& temp) {
    // The rename would replace a file its owner made read-only: refuse, as a plain write would.
    if (::access(target.constData(), F_OK) == 0 &&
        ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0) {
        temp.clear();
        return false;
    }
    const int fd = createBeside(target, temp);
    if (fd < 0) {
        temp.clear();
        return false;
    }
    bool ok = true;
    struct stat old;
    if (::stat(target.constData(), &old) == 0) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, p, std::min(left, size_t(1) << 30));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
        } else {
            p += n;
            left -= size_t(n);
        }
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(temp.constData());
        temp.clear();
    }
    return ok;
}

// Moves `target` onto a placeholder of this process, so no other file is overwritten. True
// with an empty `aside` when there is no target.
bool moveAside(const QByteArray& target, QByteArray& aside) {
    const int fd = createBeside(target, aside);
    if (fd < 0) {
        aside.clear();
        return false;
    }
    ::close(fd);
    if (::rename(target.constData(), aside.constData()) == 0) return true;
    const bool absent = errno == ENOENT;
    ::unlink(aside.constData());
    aside.clear();
    return absent;
}

// Keeps the old target under a second name until the save is over, so a later failure can
// put it back. A hard link leaves the target in place meanwhile; file systems without links
// move it aside. True with an empty `backup` when there is no old target.
bool keepOld(const QByteArray& target, QByteArray& backup, LinkCall link) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        backup = besideName(target);
        if (link(target.constData(), backup.constData()) == 0) return true;
        if (errno == ENOENT) {
            backup.clear();
            return true;
        }
        if (errno != EEXIST) break;
    }
    return moveAside(target, backup);
}

// Makes the renames durable where the file system allows it; some refuse to sync a folder,
// and the files are in place by then, so a failure here does not fail the save.
void syncFolder(const QByteArray& target) {
    const int slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

struct PendingFile {
    QString path;  // as the caller named it, for the message
    QByteArray target;
    const std::string* bytes;
    QByteArray temp;    // written and synced, not yet renamed
    QByteArray backup;  // the old target while the save may still be undone
    bool replaced = false;
};

// Puts every replaced or removed target back as it was and discards what is left over.
void rollBack(std::vector<PendingFile>& files) {
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        if (!it->temp.isEmpty()) ::unlink(it->temp.constData());
        if (!it->backup.isEmpty()) {
            // A hard link not yet replaced names the same file: rename then does nothing and
            // the unlink drops the extra name. A backup that cannot return is kept, not lost.
            if (::rename(it->backup.constData(), it->target.constData()) == 0)
                ::unlink(it->backup.constData());
            else
                qDebug() << "Error in function: writeFiles, old file kept as" << decodeFileName(it->backup);
        } else if (it->replaced && it->bytes) {
            ::unlink(it->target.constData());
        }
    }
}

}  // namespace

int writeFiles(const std::vector<OutputFile>& files) { return writeFiles(files, ::link); }

int writeFiles(const std::vector<OutputFile>& files, LinkCall link) {
    noteFailedFile(QString());
    std::vector<PendingFile> pending;
    pending.reserve(files.size());
    for (const OutputFile& f : files) {
        // A stale companion that is a link goes itself; the file behind it may be someone else's.
        const QByteArray native = encodeFileName(f.path);
        pending.push_back({f.path, f.bytes ? resolvedTarget(native) : native, f.bytes, {}, {}, false});
    }
    auto failed = [&pending](const PendingFile& f) {
        const QString path = f.path;
        rollBack(pending);
        noteFailedFile(path);
        return LoadResult::OpenError;
    };
    // Every file is on disk before the first replaces anything.
    for (PendingFile& f : pending)
        if (f.bytes && !writeTemporary(f.target, *f.bytes, f.temp)) return failed(f);
    for (PendingFile& f : pending) {
        if (!f.bytes) continue;
        if (!keepOld(f.target, f.backup, link)) return failed(f);
        if (::rename(f.temp.constData(), f.target.constData()) != 0) return failed(f);
        f.temp.clear();
        f.replaced = true;
    }
    // A file without bytes goes last, so it is gone only when every new file is in place.
    for (PendingFile& f : pending) {
        if (f.bytes) continue;
        if (!moveAside(f.target, f.backup)) return failed(f);
        f.replaced = true;
    }
    for (const PendingFile& f : pending) {
        if (!f.backup.isEmpty()) ::unlink(f.backup.constData());
        syncFolder(f.target);
    }
    return LoadResult::Ok;
}

#else

// QSaveFile keeps no second name of the old file: there is no link to make.
int writeFiles(const std::vector<OutputFile>& files, LinkCall) { return writeFiles(files); }

int writeFiles(const std::vector<OutputFile>& files) {
    noteFailedFile(QString());
    // Notes which file of the set failed, so the message can name it.
    auto failed = [](const QString& path) {
        noteFailedFile(path);
        return LoadResult::OpenError;
    };
    std::vector<std::unique_ptr<QSaveFile> > open;
    for (const OutputFile& f : files) {
        if (!f.bytes) continue;
        open.push_back(std::make_unique<QSaveFile>(f.path));
        QSaveFile& file = *open.back();
        if (!file.open(QIODevice::WriteOnly)) return failed(f.path);
        const qint64 size = qint64(f.bytes->size());
        // A small file sits in QFileDevice's buffer until commit(), whose failed final flush is
        // not reported: flush here, where a full disk shows, before anything replaces a file.
        if (file.write(f.bytes->data(), size) != size || !file.flush()) return failed(f.path);
    }
    // Save files that go out of scope uncommitted discard their temporary files.
    for (auto& file : open)
        if (!file->commit()) return failed(file->fileName());
    for (const OutputFile& f : files)
        if (!f.bytes && QFile::exists(f.path) && !QFile::remove(f.path)) return failed(f.path);
    return LoadResult::Ok;
}

#endif

namespace {
template <class Real>
void appendShortest(std::string& out, Real value) {
    if (std::isnan(value)) {
        out.append("nan");
        return;
    }
    // The shortest text that reads back to the same value: nothing is lost on a round trip,
    // and to_chars is several times faster than printf for the millions a writer prints.
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, size_t(result.ptr - buf));
}
}  // namespace

void appendReal(std::string& out, double value) { appendShortest(out, value); }
void appendReal(std::string& out, float value) { appendShortest(out, value); }

void appendPoint(std::string& out, const double* xyz) {
    appendReal(out, xyz[0]);
    out += ' ';
    appendReal(out, xyz[1]);
    out += ' ';
    appendReal(out, xyz[2]);
}

QString formatReal(double value) {
    std::string s;
    appendReal(s, value);
    return QString::fromLatin1(s.data(), int(s.size()));
}

void appendInt(std::string& out, long long value) {
    char buf[24];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    out.append(buf, size_t(ptr - buf));
}

int resultFromCurrentException(const char* label, int lineCounter) {
    int code = LoadResult::UnknownError;
    try {
        throw;
    } catch (const errors& e) {
        code = e.code;
    } catch (const std::bad_alloc&) {
        code = LoadResult::NoMemory;
    } catch (const std::length_error&) {
        code = LoadResult::NoMemory;
    } catch (...) {
        code = LoadResult::UnknownError;
    }
    qDebug().noquote() << label << lineCounter;
    noteFailureLine(lineCounter);
    return code;
}
