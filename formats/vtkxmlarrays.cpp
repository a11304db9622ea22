/*
 * Turns one VTK XML DataArray into a vector of doubles or 64-bit integers, whatever its encoding.
 * decodeVtkArray hands ascii arrays to a field-by-field text parser; for the other arrays
 * vtkArrayBytes builds a ByteSource over inline base64 text or over the appended section, which is
 * raw or base64. arrayBytes then reads the header words, checks every declared size against what
 * the source can still hold, and returns the bytes either straight from the file or inflated from
 * zlib blocks into caller-owned storage. convert finally reads each value in the file's byte order
 * and casts it to the output type.
 */
#include "formats/vtkxmlarrays.h"

#include <zlib.h>

#include <QDebug>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

#include "formats/binaryio.h"
#include "formats/textio.h"
#include "model/parallel.h"

namespace {

// zlib cannot expand a deflate stream by more than about 1032 to 1: a block that claims more
// is damaged, and nothing is allocated for it.
constexpr unsigned long long kMaxInflateRatio = 1032;

// Bytes of a DataArray as they come: raw from the mapped file, or decoded from base64. Base64
// quanta are decoded one by one, so a header and its data encoded apart (each padded) and
// encoded together read the same.
class ByteSource {
public:
    // Raw bytes.
    ByteSource(const char* p, const char* end) : p_(p), end_(end), base64_(false) {}
    // Base64 text.
    static ByteSource base64(const char* p, const char* end) {
        ByteSource s(p, end);
        s.base64_ = true;
        return s;
    }

    // At most this many bytes remain: no read of more can succeed.
    unsigned long long capacity() const {
        const unsigned long long left = (unsigned long long)(end_ - p_);
        // An upper bound, because white space and padding only lower the true count: with 10
        // characters left and nothing pending it gives 10/4*3 + 10%4 = 8.
        return base64_ ? left / 4 * 3 + (left % 4) + size_t(pendingCount_ - pendingPos_) : left;
    }

    // Reads n bytes into out; throws LoadResult::UnexpectedEnd when the source ends first.
    void read(void* out, size_t n) {
        unsigned char* o = static_cast<unsigned char*>(out);
        if (!base64_) {
            // The raw length is checked before copying, so a short source throws and writes
            // nothing into `out`.
            if ((unsigned long long)(end_ - p_) < n) throw errors(LoadResult::UnexpectedEnd);
            std::memcpy(o, p_, n);
            p_ += n;
            return;
        }
        // Bytes left over from a quantum decoded by an earlier read go out first, so the output
        // keeps the order of the text.
        while (n > 0 && pendingPos_ < pendingCount_) {
            *o++ = pending_[pendingPos_++];
            --n;
        }
        // Whole quanta straight into the output while three bytes or more are wanted.
        while (n >= 3) {
            unsigned char q[3];
            // A padded quantum yields fewer than three bytes, and the loop simply goes on with the
            // next quantum, so padding in the middle of the text is read through.
            const int got = quantum(q);
            std::memcpy(o, q, size_t(got));
            o += got;
            n -= size_t(got);
        }
        // Fewer than three bytes are still wanted: a whole quantum goes into pending_, only what
        // is wanted is handed out, and the rest waits for the next read.
        while (n > 0) {
            if (pendingPos_ == pendingCount_) {
                pendingCount_ = quantum(pending_);
                pendingPos_ = 0;
            }
            while (n > 0 && pendingPos_ < pendingCount_) {
                *o++ = pending_[pendingPos_++];
                --n;
            }
        }
    }

    // A pointer to n raw bytes without copying them (raw sources only).
    const char* take(size_t n) {
        if ((unsigned long long)(end_ - p_) < n) throw errors(LoadResult::UnexpectedEnd);
        const char* at = p_;
        p_ += n;
        return at;
    }
    bool isRaw() const { return !base64_; }

private:
    const char* p_;
    const char* end_;
    bool base64_;
    // Decoded bytes not yet handed out: pending_[pendingPos_] up to pendingCount_. capacity counts
    // them as well.
    unsigned char pending_[3] = {0, 0, 0};
    int pendingCount_ = 0, pendingPos_ = 0;

    // The base64 alphabet value of c, or -1 for any other character, which quantum treats as
    // damage.
    static int digit(unsigned char c) {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    }

    // One quantum of four characters (white space skipped): 1 to 3 bytes.
    int quantum(unsigned char out[3]) {
        int d[4];
        int have = 0, padding = 0;
        while (have < 4) {
            // Text that ends partway through a quantum, even if only white space follows, throws
            // UnexpectedEnd.
            if (p_ >= end_) throw errors(LoadResult::UnexpectedEnd);
            const unsigned char c = static_cast<unsigned char>(*p_++);
            if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
            // '=' is accepted only in the third or fourth place and stands for a zero digit. Once
            // padding has begun, a further digit throws. Digits {16, 16, 0, 0} with two '=' give
            // one byte.
            if (c == '=' && have >= 2) {
                d[have++] = 0;
                ++padding;
                continue;
            }
            if (padding > 0) throw errors(LoadResult::UnknownError);
            const int v = digit(c);
            if (v < 0) throw errors(LoadResult::UnknownError);
            d[have++] = v;
        }
        const unsigned bits =
            unsigned(d[0]) << 18 | unsigned(d[1]) << 12 | unsigned(d[2]) << 6 | unsigned(d[3]);
        out[0] = static_cast<unsigned char>(bits >> 16);
        out[1] = static_cast<unsigned char>(bits >> 8);
        out[2] = static_cast<unsigned char>(bits);
        return 3 - padding;
    }
};

// Reads headerSize bytes (4 or 8, which b can hold) and puts the word together in the file's byte
// order. In little-endian, the bytes 10 00 00 00 are taken from the last byte back and give 16.
unsigned long long readHeaderWord(ByteSource& source, const VtkArrayContext& c) {
    unsigned char b[8];
    source.read(b, size_t(c.headerSize));
    unsigned long long v = 0;
    for (int i = 0; i < c.headerSize; ++i) {
        const int at = c.bigEndian ? i : c.headerSize - 1 - i;
        v = v << 8 | b[at];
    }
    return v;
}

// The array's bytes, `bytes` of them, in the file's byte order: a pointer into the file where
// they lie there plainly, else into `storage`.
const char* arrayBytes(ByteSource& source, const VtkArrayContext& c, unsigned long long bytes,
                       std::unique_ptr<char[]>& storage) {
    // An uncompressed array has one header word, its byte count. The count is tested against
    // capacity first, so a size the source cannot hold throws UnexpectedEnd and not a mismatch.
    if (!c.compressed) {
        const unsigned long long declared = readHeaderWord(source, c);
        if (declared > source.capacity()) throw errors(LoadResult::UnexpectedEnd);
        if (declared != bytes) {
            qDebug() << "DataArray: declares" << declared << "bytes, needs" << bytes;
            throw errors(LoadResult::UnknownError);
        }
        // Raw bytes are returned without a copy. Base64 has to be decoded into storage.
        if (source.isRaw()) return source.take(size_t(bytes));
        storage.reset(new char[size_t(bytes)]);
        source.read(storage.get(), size_t(bytes));
        return storage.get();
    }
    // The compressed header holds the block count, the uncompressed block size and the size of the
    // last block, where 0 means the last block is full.
    const unsigned long long blocks = readHeaderWord(source, c);
    const unsigned long long blockSize = readHeaderWord(source, c);
    const unsigned long long lastSize = readHeaderWord(source, c);
    // Each block needs a size word of headerSize bytes after this header. With 40 bytes left and
    // 4-byte words, more than 10 blocks is rejected before the size vector is allocated.
    if (blocks > source.capacity() / unsigned(c.headerSize)) throw errors(LoadResult::UnexpectedEnd);
    if (blocks > 0 && (blockSize == 0 || lastSize > blockSize)) throw errors(LoadResult::UnknownError);
    // The uncompressed total must be the array's size before a byte is inflated.
    unsigned long long total = 0;
    // total = (blocks - 1) * blockSize + (lastSize, or blockSize when it is 0). For example 3
    // blocks of 32768 with a last block of 4464 give 70000. An overflow throws UnknownError.
    if (blocks > 0 && (__builtin_mul_overflow(blocks - 1, blockSize, &total) ||
                       __builtin_add_overflow(total, lastSize ? lastSize : blockSize, &total)))
        throw errors(LoadResult::UnknownError);
    if (total != bytes) {
        qDebug() << "DataArray: compressed blocks hold" << total << "bytes, needs" << bytes;
        throw errors(LoadResult::UnknownError);
    }
    std::vector<unsigned long long> sizes{};
    sizes.resize(size_t(blocks));
    unsigned long long compressedTotal = 0;
    // The compressed sizes are summed with an overflow check, so that the whole packed length can
    // be tested against the source before anything is inflated.
    for (auto& s : sizes) {
        s = readHeaderWord(source, c);
        if (__builtin_add_overflow(compressedTotal, s, &compressedTotal))
            throw errors(LoadResult::UnexpectedEnd);
    }
    if (compressedTotal > source.capacity()) throw errors(LoadResult::UnexpectedEnd);
    for (size_t b = 0; b < sizes.size(); ++b) {
        const unsigned long long expected = b + 1 == sizes.size() && lastSize ? lastSize : blockSize;
        // No block may claim more output than kMaxInflateRatio times its packed size plus 64 bytes
        // of slack. A 10-byte block may therefore claim at most 10384 bytes.
        if (expected > sizes[b] * kMaxInflateRatio + 64) throw errors(LoadResult::UnexpectedEnd);
        // zlib takes its lengths as uLong, so sizes that do not fit it are rejected here and not
        // truncated in the cast.
        if (sizes[b] > ULONG_MAX || expected > ULONG_MAX) throw errors(LoadResult::UnexpectedEnd);
    }
    // Left uninitialised: every byte is inflated into, and zero-filling tens of megabytes
    // first would cost a pass of its own.
    storage.reset(new char[size_t(bytes)]);
    adviseLargePages(storage.get(), size_t(bytes));
    const size_t blockCount = sizes.size();
    char* const out = storage.get();
    // Block b inflates into its own slice at b * blockSize, so the slices never overlap and blocks
    // can be written at the same time. If a block inflates to fewer bytes than expected, the
    // result counts as Z_DATA_ERROR. Z_OK is zero, so a failure reads as true.
    auto inflateBlock = [&](size_t block, const char* in) {
        const unsigned long long expected = block + 1 == blockCount && lastSize ? lastSize : blockSize;
        uLongf got = uLongf(expected);
        const int z = uncompress(reinterpret_cast<Bytef*>(out + block * size_t(blockSize)), &got,
                                 reinterpret_cast<const Bytef*>(in), uLong(sizes[block]));
        return z == Z_OK && got != expected ? Z_DATA_ERROR : z;
    };
    // Z_MEM_ERROR becomes NoMemory; any other zlib failure becomes UnknownError, with the block
    // named in the debug log.
    auto fail = [&](size_t block, int z) {
        if (z == Z_MEM_ERROR) throw errors(LoadResult::NoMemory);
        const unsigned long long expected = block + 1 == blockCount && lastSize ? lastSize : blockSize;
        qDebug() << "DataArray: block" << block << "does not inflate to" << expected << "bytes";
        throw errors(LoadResult::UnknownError);
    };
    // Base64 text has to be decoded in order, and parallelFor counts in int, so these cases
    // inflate one block after the other on this thread.
    if (!source.isRaw() || blockCount > size_t(INT_MAX)) {
        // Base64 is decoded block by block, so damaged text after a damaged block is not reached.
        std::vector<char> packed;
        for (size_t b = 0; b < blockCount; ++b) {
            // One buffer is reused: it is resized to each block's packed size before that block is
            // read.
            packed.resize(size_t(sizes[b]));
            source.read(packed.data(), packed.size());
            if (const int z = inflateBlock(b, packed.data())) fail(b, z);
        }
        return out;
    }
    std::vector<const char*> in(blockCount);
    // take advances through the source, so every block's pointer is collected in order on this
    // thread before any inflation starts.
    for (size_t b = 0; b < blockCount; ++b) in[b] = source.take(size_t(sizes[b]));
    // Blocks are independent deflate streams: they inflate on every core. The first failing
    // block in file order decides the code, as when they were inflated one after the other.
    std::vector<int> results(blockCount, Z_OK);
    // Each task writes only its own entry of results, so no lock is needed.
    parallelFor(int(blockCount), [&](int b) { results[size_t(b)] = inflateBlock(size_t(b), in[size_t(b)]); });
    for (size_t b = 0; b < blockCount; ++b)
        if (results[b] != Z_OK) fail(b, results[b]);
    return storage.get();
}

template <class Out, class In>
void convertAll(const char* p, size_t count, bool swap, Out* out) {
    if (!swap)
        for (size_t i = 0; i < count; ++i, p += sizeof(In)) out[i] = Out(loadScalar<In>(p, false));
    else
        for (size_t i = 0; i < count; ++i, p += sizeof(In)) out[i] = Out(loadScalar<In>(p, true));
}

// Reals that do not fit a 64-bit integer read as 0, like the text readers' damaged fields.
template <class In>
void convertRealsToIntegers(const char* p, size_t count, bool swap, long long* out) {
    // The bounds lie just inside the long long range, so the cast is defined. NaN fails both
    // comparisons and reads 0, 1e19 reads 0 and 3.7 truncates to 3.
    for (size_t i = 0; i < count; ++i, p += sizeof(In)) {
        const double v = double(loadScalar<In>(p, swap));
        out[i] = v > -9.2e18 && v < 9.2e18 ? (long long)v : 0;
    }
}

template <class Out>
void convert(VtkScalar type, const char* p, size_t count, bool swap, Out* out) {
    switch (type) {
        case VtkScalar::Int8:
            return convertAll<Out, int8_t>(p, count, swap, out);
        case VtkScalar::UInt8:
            return convertAll<Out, uint8_t>(p, count, swap, out);
        case VtkScalar::Int16:
            return convertAll<Out, int16_t>(p, count, swap, out);
        case VtkScalar::UInt16:
            return convertAll<Out, uint16_t>(p, count, swap, out);
        case VtkScalar::Int32:
            return convertAll<Out, int32_t>(p, count, swap, out);
        case VtkScalar::UInt32:
            return convertAll<Out, uint32_t>(p, count, swap, out);
        case VtkScalar::Int64:
            return convertAll<Out, int64_t>(p, count, swap, out);
        case VtkScalar::UInt64:
            // This branch applies only to integer output. Double output converts every UInt64
            // value directly.
            if constexpr (std::is_same_v<Out, long long>) {
                // Beyond the signed range is no index or size: it reads as -1 and fails there.
                for (size_t i = 0; i < count; ++i, p += 8) {
                    const uint64_t v = loadScalar<uint64_t>(p, swap);
                    out[i] = v > uint64_t(LLONG_MAX) ? -1 : (long long)v;
                }
                return;
            } else {
                return convertAll<Out, uint64_t>(p, count, swap, out);
            }
        case VtkScalar::Float32:
            if constexpr (std::is_same_v<Out, long long>)
                return convertRealsToIntegers<float>(p, count, swap, out);
            else
                return convertAll<Out, float>(p, count, swap, out);
        case VtkScalar::Float64:
            if constexpr (std::is_same_v<Out, long long>)
                return convertRealsToIntegers<double>(p, count, swap, out);
            else
                return convertAll<Out, double>(p, count, swap, out);
    }
}

template <class Out>
void decodeAscii(const VtkDataArray& a, size_t count, std::vector<Out>& out) {
    const char* p = a.text.data();
    const char* end = p + a.text.size();
    checkCount((long long)count, 1, a.text.size() + 1);
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
        const char* start = p;
        while (p < end && !(*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
        if (p == start) throw errors(LoadResult::UnexpectedEnd);
        const std::string_view field(start, size_t(p - start));
        // Double output parses every field as a real. For integer output, real-typed arrays go
        // through toTruncated and integer-typed arrays through countField.
        if constexpr (std::is_same_v<Out, double>) {
            out[i] = toDouble(field);
        } else if (vtkScalarIsReal(a.type)) {
            out[i] = toTruncated(field);
        } else {
            out[i] = countField(field);
        }
    }
}

template <class Out>
void decode(const VtkDataArray& a, const VtkArrayContext& c, size_t count, std::vector<Out>& out) {
    if (a.format == VtkDataArray::Ascii) {
        decodeAscii(a, count, out);
        return;
    }
    std::unique_ptr<char[]> storage;
    const char* p = vtkArrayBytes(a, c, count, storage);
    out.clear();
    reserveLarge(out, count);
    out.resize(count);
    const bool swap = swapsOnHost(c.bigEndian);
    // One-byte types have no byte order, so no swap is asked for them.
    convert(a.type, p, count, swap && vtkScalarSize(a.type) > 1, out.data());
}

}  // namespace

const char* vtkArrayBytes(const VtkDataArray& a, const VtkArrayContext& c, size_t count,
                          std::unique_ptr<char[]>& storage) {
    if (a.format == VtkDataArray::Ascii) return nullptr;
    const int size = vtkScalarSize(a.type);
    unsigned long long bytes = 0;
    // The byte size is count times the value size, for example 1000 Float64 values need 8000
    // bytes. A product that overflows throws UnexpectedEnd.
    if (__builtin_mul_overflow((unsigned long long)count, (unsigned long long)size, &bytes))
        throw errors(LoadResult::UnexpectedEnd);
    ByteSource source(nullptr, nullptr);
    // A binary array's bytes are the base64 text of the element itself.
    if (a.format == VtkDataArray::Binary) {
        source = ByteSource::base64(a.text.data(), a.text.data() + a.text.size());
    } else {
        // An appended array needs an <AppendedData> section. Its offset counts stored bytes, which
        // are characters when the section is base64, and an offset past the end of the file
        // throws.
        if (!c.haveAppended) throw errors(LoadResult::UnexpectedEnd);
        const size_t left = c.file.size - c.appendedStart;
        if (a.offset > left) throw errors(LoadResult::UnexpectedEnd);
        const char* begin = c.file.data + c.appendedStart + size_t(a.offset);
        const char* end = c.file.data + c.file.size;
        source = c.appendedBase64 ? ByteSource::base64(begin, end) : ByteSource(begin, end);
    }
    return arrayBytes(source, c, bytes, storage);
}

bool vtkScalarOf(std::string_view name, VtkScalar& type) {
    static const std::pair<std::string_view, VtkScalar> kNames[] = {
        {"Int8", VtkScalar::Int8},       {"UInt8", VtkScalar::UInt8},   {"Int16", VtkScalar::Int16},
        {"UInt16", VtkScalar::UInt16},   {"Int32", VtkScalar::Int32},   {"UInt32", VtkScalar::UInt32},
        {"Int64", VtkScalar::Int64},     {"UInt64", VtkScalar::UInt64}, {"Float32", VtkScalar::Float32},
        {"Float64", VtkScalar::Float64}, {"Char", VtkScalar::Int8},     {"UChar", VtkScalar::UInt8},
    };
    // Names are compared exactly, in table order.
    for (const auto& n : kNames)
        if (n.first == name) {
            type = n.second;
            return true;
        }
    return false;
}

int vtkScalarSize(VtkScalar type) {
    switch (type) {
        case VtkScalar::Int8:
        case VtkScalar::UInt8:
            return 1;
        case VtkScalar::Int16:
        case VtkScalar::UInt16:
            return 2;
        case VtkScalar::Int32:
        case VtkScalar::UInt32:
        case VtkScalar::Float32:
            return 4;
        // Int64, UInt64 and Float64 take 8 bytes.
        default:
            return 8;
    }
}

void decodeVtkArray(const VtkDataArray& array, const VtkArrayContext& context, size_t count,
                    std::vector<double>& out) {
    decode(array, context, count, out);
}

void decodeVtkArray(const VtkDataArray& array, const VtkArrayContext& context, size_t count,
                    std::vector<long long>& out) {
    decode(array, context, count, out);
}

Scalar scalarOfVtk(VtkScalar type) {
    switch (type) {
        case VtkScalar::Int8:
            return Scalar::Int8;
        case VtkScalar::UInt8:
            return Scalar::UInt8;
        case VtkScalar::Int16:
            return Scalar::Int16;
        case VtkScalar::UInt16:
            return Scalar::UInt16;
        case VtkScalar::Int32:
            return Scalar::Int32;
        case VtkScalar::UInt32:
            return Scalar::UInt32;
        case VtkScalar::Int64:
            return Scalar::Int64;
        case VtkScalar::UInt64:
            return Scalar::UInt64;
        case VtkScalar::Float32:
            return Scalar::Float32;
        case VtkScalar::Float64:
            return Scalar::Float64;
    }
    // Reached only for a value outside the enumerators listed above.
    return Scalar::None;
}
