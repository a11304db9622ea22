#include "formats/textio.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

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
    const void* nl = std::memchr(start, '\n', size_ - pos_);
    size_t len = nl ? size_t(static_cast<const char*>(nl) - start) : size_ - pos_;
    pos_ += len + (nl ? 1 : 0);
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
    while (p < end) {
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
        const char* start = p;
        while (p < end && *p != ' ' && *p != '\t') ++p;
        if (p > start) out.emplace_back(start, size_t(p - start));
    }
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

long long toInt64(std::string_view field) {
    long long value = 0;
    if (plainInteger(field, value)) return value;
    if (!numberBody(field)) return 0;
    auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (ec != std::errc() || ptr != field.data() + field.size()) return 0;
    return value;
}

int toInt(std::string_view field) {
    long long v = toInt64(field);
    return v < INT_MIN || v > INT_MAX ? 0 : int(v);
}

double toDouble(std::string_view field) {
    double value = 0;
    if (plainDecimal(field, value)) return value;
    if (!numberBody(field)) return 0;
    auto [ptr, ec] =
        std::from_chars(field.data(), field.data() + field.size(), value, std::chars_format::general);
    if (ec != std::errc() || ptr != field.data() + field.size()) return 0;
    return value;
}

long long toTruncated(std::string_view field) {
    double v = toDouble(field);
    if (!std::isfinite(v) || v >= 9.2e18 || v <= -9.2e18) return 0;
    return static_cast<long long>(v);
}

int checkCount(long long count, long long valuesPer, size_t bytesLeft, int bytesPerValue) {
    if (count < 0) throw errors(UnknownError);
    const long long values = checkedProduct(count, valuesPer);
    if ((unsigned long long)values * (unsigned long long)bytesPerValue > bytesLeft) throw errors(UnexpectedEnd);
    return int(count);
}

int checkedProduct(long long a, long long b, long long c) {
    if (a < 0 || b < 0 || c < 0) throw errors(UnknownError);
    long long ab = 0, abc = 0;
    if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &abc) || abc > INT_MAX)
        throw errors(UnexpectedEnd);
    return int(abc);
}

void checkIndex(long long index, long long count, int lineCounter) {
    if (index < 0 || index >= count) {
        qDebug() << "index out of range" << lineCounter;
        throw errors(UnknownError);
    }
}

bool readWholeFile(const QString& path, QByteArray& out) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    out = file.readAll();
    return true;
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

int writeFiles(const std::vector<OutputFile>& files) {
    std::vector<std::unique_ptr<QSaveFile>> open;
    for (const OutputFile& f : files) {
        if (!f.bytes) continue;
        open.push_back(std::make_unique<QSaveFile>(f.path));
        QSaveFile& file = *open.back();
        if (!file.open(QIODevice::WriteOnly)) return OpenError;
        const qint64 size = qint64(f.bytes->size());
        // A small file sits in QFileDevice's buffer until commit(), whose failed final flush is
        // not reported: flush here, where a full disk shows, before anything replaces a file.
        if (file.write(f.bytes->data(), size) != size || !file.flush()) return OpenError;
    }
    // Save files that go out of scope uncommitted discard their temporary files.
    for (auto& file : open)
        if (!file->commit()) return OpenError;
    for (const OutputFile& f : files)
        if (!f.bytes && QFile::exists(f.path) && !QFile::remove(f.path)) return OpenError;
    return Ok;
}

void appendReal(std::string& out, double value) {
    if (std::isnan(value)) {
        out.append("nan");
        return;
    }
    // The shortest text that reads back to the same double: nothing is lost on a round trip,
    // and to_chars is several times faster than printf for the millions a writer prints.
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, size_t(result.ptr - buf));
}

void appendReal(std::string& out, float value) {
    if (std::isnan(value)) {
        out.append("nan");
        return;
    }
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, size_t(result.ptr - buf));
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
    int code = UnknownError;
    try {
        throw;
    } catch (const errors& e) {
        code = e.code;
    } catch (const std::bad_alloc&) {
        code = NoMemory;
    } catch (const std::length_error&) {
        code = NoMemory;
    } catch (...) {
        code = UnknownError;
    }
    qDebug().noquote() << label << lineCounter;
    noteFailureLine(lineCounter);
    return code;
}
