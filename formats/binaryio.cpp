/*
 * Decodes stored scalars that are not inlined in the header: widening any type to double, a
 * checked integer for the types that may hold none, bulk decoding of reals, and the large-page
 * hint. decodeReals gives the two real types their own loops and sends every other type through
 * scalarAsDouble once per value. checkedScalarAsInteger is what scalarAsInteger's default case
 * calls, so in that path it sees only UInt64, the reals and None.
 */
#include "formats/binaryio.h"

#include <cmath>

#ifdef __linux__
#include <sys/mman.h>
#endif

// The integer types below 64 bits all fit a double exactly; only the two 64-bit cases can round,
// above 2^53.
double scalarAsDouble(const char* p, Scalar t, bool swap) {
    switch (t) {
        case Scalar::Int8:
            return loadScalar<int8_t>(p, swap);
        case Scalar::UInt8:
            return loadScalar<uint8_t>(p, swap);
        case Scalar::Int16:
            return loadScalar<int16_t>(p, swap);
        case Scalar::UInt16:
            return loadScalar<uint16_t>(p, swap);
        case Scalar::Int32:
            return loadScalar<int32_t>(p, swap);
        case Scalar::UInt32:
            return loadScalar<uint32_t>(p, swap);
        case Scalar::Int64:
            return double(loadScalar<int64_t>(p, swap));
        case Scalar::UInt64:
            return double(loadScalar<uint64_t>(p, swap));
        case Scalar::Float32:
            return loadScalar<float>(p, swap);
        case Scalar::Float64:
            return loadScalar<double>(p, swap);
        // None leaves the switch and reads as the 0 below.
        case Scalar::None:
            break;
    }
    return 0;
}

long long checkedScalarAsInteger(const char* p, Scalar t, bool swap) {
    switch (t) {
        case Scalar::UInt64: {
            const uint64_t u = loadScalar<uint64_t>(p, swap);
            // Above INT64_MAX the cast would wrap to a negative number, so 2^64-1 fails here
            // instead of becoming -1.
            if (u > uint64_t(INT64_MAX)) break;
            return (long long)u;
        }
        case Scalar::Float32:
        case Scalar::Float64: {
            const double d =
                t == Scalar::Float32 ? double(loadScalar<float>(p, swap)) : loadScalar<double>(p, swap);
            // The negated range test also rejects NaN, which fails every comparison, and trunc
            // rejects fractions: 3.0 returns 3, 2.5 fails.
            if (!(d >= -9.2e18 && d <= 9.2e18) || std::trunc(d) != d) break;
            return (long long)d;
        }
        default:
            break;
    }
    // Reached by every rejected value, by None, and by the signed types if this is called directly
    // and not through scalarAsInteger.
    throw errors(LoadResult::UnknownError);
}

void decodeReals(const char* p, size_t count, Scalar t, bool swap, double* out) {
    switch (t) {
        case Scalar::Float32:
            for (size_t i = 0; i < count; ++i) out[i] = loadScalar<float>(p + 4 * i, swap);
            return;
        case Scalar::Float64:
            for (size_t i = 0; i < count; ++i) out[i] = loadScalar<double>(p + 8 * i, swap);
            return;
        // Integer types and None; for None the size is 0, so every slot reads the same bytes and
        // gets 0.
        default: {
            const size_t size = size_t(scalarSize(t));
            for (size_t i = 0; i < count; ++i) out[i] = scalarAsDouble(p + size * i, t, swap);
        }
    }
}

void adviseLargePages(void* p, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // 2 MiB pages. begin rounds p up and end rounds p + bytes down to that boundary, so only whole
    // pages inside the range are advised: p at 1 MiB with 4 MiB of bytes gives begin 2 MiB and end
    // 4 MiB, one page.
    const uintptr_t page = uintptr_t(2) << 20;
    const uintptr_t begin = (uintptr_t(p) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(p) + bytes) & ~(page - 1);
    // A range holding no whole aligned page gives end <= begin and no call; madvise's result is
    // ignored, as the advice is only a hint.
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}
