// Stored numbers of the binary readers: sizes, values in either byte order, counts that are no
// integers, and takes past the end.
#include <QtTest>
#include <cmath>
#include <cstring>

#include "formats/binaryio.h"

// Registers Scalar with Qt's meta-type system, which QTest::addColumn<Scalar> and QFETCH in
// values_data and values need in order to store and fetch it in a data row.
Q_DECLARE_METATYPE(Scalar)

namespace {

// The bytes of `value` in the given order.
template <class T>
QByteArray bytesOf(T value, bool bigEndian) {
    // The array starts at exactly sizeof(T) zero bytes; memcpy then lays the value down in host
    // byte order.
    QByteArray b(int(sizeof(T)), '\0');
    std::memcpy(b.data(), &value, sizeof(T));
    // Reverses only when the wanted order differs from the host's: int16 -300 is 0xFED4, stored D4
    // FE on a little-endian host, so asking for big-endian flips it to FE D4.
    if (bigEndian != (Q_BYTE_ORDER == Q_BIG_ENDIAN)) std::reverse(b.begin(), b.end());
    return b;
}

// The code scalarAsInteger throws, or 0 with the value in `out`.
int integerOf(const QByteArray& b, Scalar t, bool bigEndian, long long& out) {
    try {
        // The readers take swapsOnHost(bigEndian), whether the stored bytes must be swapped on
        // this host, rather than the stored order itself; every reader call in these tests derives
        // the flag the same way.
        out = scalarAsInteger(b.constData(), t, swapsOnHost(bigEndian));
        return 0;
    } catch (const errors& e) {
        return e.code;
    }
}

}  // namespace

class TestBinaryIo : public QObject {
    Q_OBJECT
private slots:
    void sizes() {
        // Scalar(200) is no listed type and, like None, must report size 0.
        const std::pair<Scalar, int> cases[] = {
            {Scalar::None, 0},   {Scalar::Int8, 1},    {Scalar::UInt8, 1},   {Scalar::Int16, 2},
            {Scalar::UInt16, 2}, {Scalar::Int32, 4},   {Scalar::UInt32, 4},  {Scalar::Int64, 8},
            {Scalar::UInt64, 8}, {Scalar::Float32, 4}, {Scalar::Float64, 8}, {Scalar(200), 0},
        };
        for (const auto& [t, size] : cases) QCOMPARE(scalarSize(t), size);
    }

    // Each type in both byte orders, as an integer and as a double.
    void values_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Scalar>("type");
        QTest::addColumn<bool>("bigEndian");
        // values() compares `integer` only when this code is 0.
        QTest::addColumn<int>("code");  // of scalarAsInteger; 0 when it gives `integer`
        QTest::addColumn<qlonglong>("integer");
        QTest::addColumn<double>("real");  // scalarAsDouble
        QTest::newRow("int8 -1") << bytesOf<int8_t>(-1, false) << Scalar::Int8 << false << 0 << -1LL << -1.0;
        QTest::newRow("uint8 255") << bytesOf<uint8_t>(255, false) << Scalar::UInt8 << false << 0 << 255LL
                                   << 255.0;
        QTest::newRow("int16 big") << bytesOf<int16_t>(-300, true) << Scalar::Int16 << true << 0 << -300LL
                                   << -300.0;
        QTest::newRow("uint16 big") << bytesOf<uint16_t>(65000, true) << Scalar::UInt16 << true << 0
                                    << 65000LL << 65000.0;
        QTest::newRow("int32 big") << bytesOf<int32_t>(-70000, true) << Scalar::Int32 << true << 0 << -70000LL
                                   << -70000.0;
        // The largest uint32, 4294967295, fits in long long, so it still reads as a count without
        // loss.
        QTest::newRow("uint32 max") << bytesOf<uint32_t>(0xffffffffu, false) << Scalar::UInt32 << false << 0
                                    << 4294967295LL << 4294967295.0;
        QTest::newRow("int64 big") << bytesOf<int64_t>(-(1LL << 40), true) << Scalar::Int64 << true << 0
                                   << -(1LL << 40) << -1099511627776.0;
        // 2^63 - 1 is the largest uint64 that fits in long long and is still a count; the next
        // row, one more, gives code 1 although its double 9223372036854775808.0 is exact.
        QTest::newRow("uint64 2^63-1") << bytesOf<uint64_t>(uint64_t(INT64_MAX), true) << Scalar::UInt64
                                       << true << 0 << qlonglong(INT64_MAX) << 9223372036854775807.0;
        QTest::newRow("uint64 2^63 is no count")
            << bytesOf<uint64_t>(uint64_t(1) << 63, false) << Scalar::UInt64 << false << 1 << 0LL
            << 9223372036854775808.0;
        // A float holding a whole number counts as an integer: 3.0f gives 3.
        QTest::newRow("float 3") << bytesOf<float>(3.0f, true) << Scalar::Float32 << true << 0 << 3LL << 3.0;
        QTest::newRow("double -7") << bytesOf<double>(-7.0, false) << Scalar::Float64 << false << 0 << -7LL
                                   << -7.0;
        // 2.5 is not whole, so code 1; 1e19 below is whole but above INT64_MAX (about 9.22e18), so
        // it gives code 1 as well.
        QTest::newRow("double 2.5 is no count")
            << bytesOf<double>(2.5, true) << Scalar::Float64 << true << 1 << 0LL << 2.5;
        QTest::newRow("double 1e19 is no count")
            << bytesOf<double>(1e19, false) << Scalar::Float64 << false << 1 << 0LL << 1e19;
        // For None the integer read throws code 1 and the double read gives 0.0; the bytes are not
        // used for the result.
        QTest::newRow("none") << QByteArray(8, '\x7f') << Scalar::None << false << 1 << 0LL << 0.0;
    }
    void values() {
        QFETCH(QByteArray, bytes);
        QFETCH(Scalar, type);
        QFETCH(bool, bigEndian);
        QFETCH(int, code);
        QFETCH(qlonglong, integer);
        QFETCH(double, real);
        long long got = 0;
        QCOMPARE(integerOf(bytes, type, bigEndian, got), code);
        // `got` keeps its earlier 0 when the read threw, so it is compared only on success.
        if (code == 0) QCOMPARE(got, integer);
        // The double conversion is checked on every row, including those that fail as integers, so
        // scalarAsDouble must not throw on any of them.
        QCOMPARE(scalarAsDouble(bytes.constData(), type, swapsOnHost(bigEndian)), real);
    }

    void nanIsNoCount() {
        long long got = 0;
        // NaN is not a whole number, so the integer read gives code 1 while the double read passes
        // it through; isnan is used because NaN never compares equal to itself.
        QCOMPARE(integerOf(bytesOf<float>(std::nanf(""), false), Scalar::Float32, false, got), 1);
        QVERIFY(std::isnan(scalarAsDouble(bytesOf<float>(std::nanf(""), false).constData(), Scalar::Float32,
                                          swapsOnHost(false))));
    }

    // Blocks decode through the typed loops and the per-value switch alike.
    void blocks() {
        // Two big-endian shorts back to back, 4 bytes; decodeReals reads 2 values of the given
        // type into `reals`.
        const QByteArray shorts = bytesOf<int16_t>(-2, true) + bytesOf<int16_t>(7, true);
        double reals[2] = {};
        decodeReals(shorts.constData(), 2, Scalar::Int16, swapsOnHost(true), reals);
        QCOMPARE(reals[0], -2.0);
        QCOMPARE(reals[1], 7.0);
        // A float block in little-endian order covers the other byte order and a second element
        // type.
        const QByteArray floats = bytesOf<float>(0.5f, false) + bytesOf<float>(-1.5f, false);
        decodeReals(floats.constData(), 2, Scalar::Float32, swapsOnHost(false), reals);
        QCOMPARE(reals[1], -1.5);

        // The second value is no integer: the first reaches `fn`, then code 1.
        const QByteArray mixed = bytesOf<double>(4.0, false) + bytesOf<double>(4.5, false);
        std::vector<long long> seen;
        int code = 0;
        try {
            // forEachInteger hands each value to the callback in order and throws on the first
            // that is no count, so `seen` holding only 4 shows that values before the bad one are
            // delivered and none after it.
            forEachInteger(mixed.constData(), 2, Scalar::Float64, swapsOnHost(false),
                           [&](size_t, long long v) { seen.push_back(v); });
        } catch (const errors& e) {
            code = e.code;
        }
        QCOMPARE(code, 1);
        QCOMPARE(seen, std::vector<long long>{4});
    }

    // A count read from a damaged file cannot wrap the size of a take.
    void takesStopAtTheEnd() {
        const char data[8] = {};
        // The cursor walks 8 zero bytes; take(count, size) returns the current position and
        // advances by count * size bytes.
        ByteCursor c(data, sizeof data);
        // 3 values of 2 bytes take 6 bytes from the start, leaving 2.
        QVERIFY(c.take(3, 2) == data);
        QCOMPARE(c.remaining(), size_t(2));
        int code = 0;
        try {
            // 2^62 values of 8 bytes is 2^65 bytes, which wraps to 0 in 64-bit arithmetic; the
            // take must still see it as more than the 2 bytes left and throw UnexpectedEnd instead
            // of succeeding with a zero size.
            c.take((unsigned long long)1 << 62, 8);
        } catch (const errors& e) {
            code = e.code;
        }
        QCOMPARE(code, int(LoadResult::UnexpectedEnd));
        // The failed take leaves the position at data + 6, and a take of zero bytes there still
        // succeeds.
        QVERIFY(c.position() == data + 6);
        QVERIFY(c.take(0, 0) == data + 6);
    }
};

// No application object is created; the readers work without one.
QTEST_APPLESS_MAIN(TestBinaryIo)
#include "test_binaryio.moc"
