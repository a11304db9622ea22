// The shared text helpers every reader and writer stands on: line semantics, fields, number
// conversion, count and index validation, derived names and the writers' real format.
#include <QElapsedTimer>
#include <QTextCodec>
#include <charconv>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>

#include "formats/textio.h"
#include "testutil.h"

namespace {

// Runs f and returns 0 if it finishes normally, or the code carried by a thrown errors object; any
// other exception type is not caught here and escapes to the caller, so a test using this sees
// only the errors codes.
template <class F>
int thrownCode(F&& f) {
    try {
        f();
        return 0;
    } catch (const errors& e) {
        return e.code;
    }
}

// Latin-1 maps each byte to one character, so a view turns into a QString with the same length and
// no decoding step; the views compared here hold ASCII text.
QString sv(std::string_view s) { return QString::fromLatin1(s.data(), int(s.size())); }

// Resident KiB of the mapping that holds `p`, from /proc/self/smaps; -1 when not found.
long residentKiB(const void* p) {
    QFile smaps("/proc/self/smaps");
    if (!smaps.open(QIODevice::ReadOnly)) return -1;
    const quintptr at = quintptr(p);
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-'), space = line.indexOf(' ');
        // A mapping header has a dash in its address range before the first space, while field
        // lines such as "Rss:  12 kB" end their first word with a colon, which is how the two
        // kinds are told apart.
        if (dash > 0 && space > dash && line[space - 1] != ':') {  // "start-end perms ..."
            bool ok1 = false, ok2 = false;
            const quintptr lo = line.left(dash).toULongLong(&ok1, 16);
            const quintptr hi = line.mid(dash + 1, space - dash - 1).toULongLong(&ok2, 16);
            // The flag is set again at every header, so only the Rss line in the block of the
            // mapping that contains the address is returned.
            inside = ok1 && ok2 && at >= lo && at < hi;
        } else if (inside && line.startsWith("Rss:")) {
            // For "Rss:        4096 kB", dropping the four-character key and trimming leaves "4096
            // kB", and the first space-separated word gives 4096.
            return line.mid(4).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

// A base-31 rolling sum that wraps modulo 2^64, so it depends on every byte and its position: the
// bytes "ab" give 97 * 31 + 98 = 3105.
quint64 checksum(ByteSpan b) {
    quint64 sum = 0;
    for (size_t i = 0; i < b.size; ++i) sum = sum * 31 + uchar(b.data[i]);
    return sum;
}

}  // namespace

// Each slot ending in _data fills a table, and QTest runs the slot of the same name once per row
// with that row's values fetched.
class TextIoTest : public QObject {
    Q_OBJECT
private slots:
    // Each row: the buffer, and the sequence of nextLine results with the counter after each.
    void nextLine_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<int>>("counters");
        QTest::newRow("blank lines counted")
            << QByteArray("a\n\n  b  \n\t\nc") << QStringList{"a", "b", "c", ""} << QList<int>{1, 3, 5, 5};
        QTest::newRow("crlf") << QByteArray("x y\r\n\r\nz\r\n") << QStringList{"x y", "z", ""}
                              << QList<int>{1, 3, 3};
        // The three UTF-8 byte-order bytes at the very start are dropped, so the first line reads
        // as "OFF" and not with those bytes in front.
        QTest::newRow("bom") << QByteArray("\xEF\xBB\xBFOFF\n1 2\n") << QStringList{"OFF", "1 2", ""}
                             << QList<int>{1, 2, 2};
        QTest::newRow("trailing blanks") << QByteArray("a\n\n\n") << QStringList{"a", ""} << QList<int>{1, 3};
        // nextLine does not treat '#' as special; only nextDataLine skips comment lines.
        QTest::newRow("hash is data")
            << QByteArray("# c\nd\n") << QStringList{"# c", "d"} << QList<int>{1, 2};
        // An empty buffer yields one empty result at once and the counter stays at 0.
        QTest::newRow("empty") << QByteArray() << QStringList{""} << QList<int>{0};
        QTest::newRow("lone cr") << QByteArray("a b\rc\r\rd") << QStringList{"a b", "c", "d", ""}
                                 << QList<int>{1, 2, 4, 4};
        QTest::newRow("mixed endings") << QByteArray("a\r\nb\rc\nd\r") << QStringList{"a", "b", "c", "d", ""}
                                       << QList<int>{1, 2, 3, 4, 4};
    }
    void nextLine() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, lines);
        QFETCH(QList<int>, counters);
        TextCursor cur(text);
        for (int i = 0; i < lines.size(); ++i) {
            QCOMPARE(sv(cur.nextLine()), lines[i]);
            QCOMPARE(cur.lineCounter, counters[i]);
        }
        // After the rows' last expected result, which is always the empty one, the cursor must
        // have consumed the whole buffer.
        QVERIFY(cur.atEnd());
    }

    // A file of CR-ended lines has no LF to look for: each line must still cost only itself.
    void manyCrLinesInLinearTime() {
        // One million lines of "a" each ended by CR; a search for LF that ran to the end of the
        // buffer on every line would read on the order of 10^12 bytes in total.
        const QByteArray text = QByteArray("a\r").repeated(1000000);
        TextCursor cur(text);
        QElapsedTimer timer;
        timer.start();
        int lines = 0;
        while (!cur.nextLine().empty()) ++lines;
        QCOMPARE(lines, 1000000);
        // The limit of 10 seconds only catches quadratic behaviour; the elapsed time is printed if
        // the check fails.
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    }

    void nextDataLineSkipsComments() {
        const QByteArray text("# made by hand\n\n  # indented\n#\nd 1\n#x\n\ne\n");
        TextCursor cur(text);
        QCOMPARE(sv(cur.nextDataLine()), QString("d 1"));
        QCOMPARE(cur.lineCounter, 5);
        QCOMPARE(sv(cur.nextDataLine()), QString("e"));
        QCOMPARE(cur.lineCounter, 8);
        // At the end an empty view comes back, which compares equal to an empty QString.
        QCOMPARE(sv(cur.nextDataLine()), QString());
    }

    void fields_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("spaces") << QByteArray("1  2 3") << QStringList{"1", "2", "3"};
        QTest::newRow("tabs") << QByteArray("1\t2\t\t3") << QStringList{"1", "2", "3"};
        QTest::newRow("mixed runs") << QByteArray(" \t1 \t 2\t ") << QStringList{"1", "2"};
        QTest::newRow("none") << QByteArray(" \t ") << QStringList{};
    }
    void fields() {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, fields);
        // The stale entry checks that splitFields empties the vector before filling it; the "none"
        // row would otherwise still see one field.
        std::vector<std::string_view> out{"stale"};
        QCOMPARE(int(splitFields(std::string_view(line.constData(), size_t(line.size())), out)),
                 fields.size());
        QStringList got;
        for (auto f : out) got << sv(f);
        QCOMPARE(got, fields);
    }

    void numbers_data() {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<double>("asReal");
        QTest::addColumn<long long>("truncated");
        QTest::newRow("int") << QByteArray("12") << 12 << 12.0 << 12LL;
        QTest::newRow("plus") << QByteArray("+5") << 5 << 5.0 << 5LL;
        QTest::newRow("minus") << QByteArray("-3") << -3 << -3.0 << -3LL;
        QTest::newRow("real") << QByteArray("2.9") << 0 << 2.9 << 2LL;
        QTest::newRow("negative real") << QByteArray("-2.9") << 0 << -2.9 << -2LL;
        QTest::newRow("exponent") << QByteArray("+2.5e1") << 0 << 25.0 << 25LL;
        QTest::newRow("word") << QByteArray("abc") << 0 << 0.0 << 0LL;
        QTest::newRow("trailing junk") << QByteArray("12abc") << 0 << 0.0 << 0LL;
        QTest::newRow("double sign") << QByteArray("+-1") << 0 << 0.0 << 0LL;
        // 3000000000 is above INT_MAX (2147483647), so toInt gives 0, while the truncated value
        // still fits in long long.
        QTest::newRow("int overflow") << QByteArray("3000000000") << 0 << 3e9 << 3000000000LL;
        // Overflow gives a signed infinity and underflow gives 0, while toTruncated gives 0 for
        // both infinities.
        QTest::newRow("real overflow") << QByteArray("1e400") << 0 << qInf() << 0LL;
        QTest::newRow("negative real overflow") << QByteArray("-1e400") << 0 << -qInf() << 0LL;
        QTest::newRow("long digits overflow") << QByteArray("1" + QByteArray(400, '0')) << 0 << qInf() << 0LL;
        QTest::newRow("real underflow") << QByteArray("1e-400") << 0 << 0.0 << 0LL;
        QTest::newRow("long fraction underflow")
            << QByteArray("0." + QByteArray(400, '0') + "1") << 0 << 0.0 << 0LL;
        QTest::newRow("too large to truncate") << QByteArray("1e30") << 0 << 1e30 << 0LL;
        QTest::newRow("bare point") << QByteArray(".") << 0 << 0.0 << 0LL;
        QTest::newRow("bare minus") << QByteArray("-") << 0 << 0.0 << 0LL;
        QTest::newRow("two points") << QByteArray("1.2.3") << 0 << 0.0 << 0LL;
        QTest::newRow("point last") << QByteArray("5.") << 0 << 5.0 << 5LL;
        QTest::newRow("point first") << QByteArray("-.25") << 0 << -0.25 << 0LL;
        QTest::newRow("exponent without digits") << QByteArray("1e") << 0 << 0.0 << 0LL;
        QTest::newRow("exponent sign only") << QByteArray("1e+") << 0 << 0.0 << 0LL;
        QTest::newRow("exponent then junk") << QByteArray("1e5x") << 0 << 0.0 << 0LL;
        QTest::newRow("leading zeros") << QByteArray("-0012") << -12 << -12.0 << -12LL;
        // The real value -2^63 is expected to truncate to 0, not to LLONG_MIN.
        QTest::newRow("int64 limit") << QByteArray("-9223372036854775808") << 0 << -9.2233720368547758e18
                                     << 0LL;
    }
    void numbers() {
        QFETCH(QByteArray, field);
        QFETCH(int, asInt);
        QFETCH(double, asReal);
        QFETCH(long long, truncated);
        const std::string_view f(field.constData(), size_t(field.size()));
        QCOMPARE(toInt(f), asInt);
        QCOMPARE(toDouble(f), asReal);
        QCOMPARE(toTruncated(f), truncated);
    }

    // Counts and indices: only base-10 integers in the 64-bit range; anything else is code 1.
    void strictIntegers_data() {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<long long>("count");  // -1: rejected
        QTest::addColumn<long long>("oneBased");
        QTest::addColumn<long long>("truncated");
        // -1 marks a rejected field; no row expects -1 as an accepted result, so the marker cannot
        // be mistaken for one.
        const long long no = -1;
        QTest::newRow("plain") << QByteArray("12") << 12LL << 11LL << 12LL;
        QTest::newRow("plus") << QByteArray("+3") << 3LL << 2LL << 3LL;
        QTest::newRow("zero") << QByteArray("0") << 0LL << no << 0LL;
        QTest::newRow("real") << QByteArray("2.9") << no << no << 2LL;
        QTest::newRow("nan") << QByteArray("nan") << no << no << no;
        QTest::newRow("inf") << QByteArray("inf") << no << no << no;
        QTest::newRow("1e300") << QByteArray("1e300") << no << no << no;
        QTest::newRow("word") << QByteArray("x") << no << no << no;
        QTest::newRow("empty") << QByteArray("") << no << no << no;
        QTest::newRow("2^63") << QByteArray("9223372036854775808") << no << no << no;
        // countField returns 2^63 - 1 and oneBasedIndexField one less, while truncatedIndexField
        // rejects this value.
        QTest::newRow("int64 max") << QByteArray("9223372036854775807") << LLONG_MAX << LLONG_MAX - 1 << no;
        // oneBasedIndexField rejects -2^63 because subtracting one from it would go below the
        // 64-bit range; countField still accepts it.
        QTest::newRow("int64 min: no overflow below it")
            << QByteArray("-9223372036854775808") << LLONG_MIN << no << no;
    }
    void strictIntegers() {
        QFETCH(QByteArray, field);
        QFETCH(long long, count);
        QFETCH(long long, oneBased);
        QFETCH(long long, truncated);
        const std::string_view f(field.constData(), size_t(field.size()));
        // got starts at -1 and is written only when fn returns; a rejection must carry code 1, and
        // any other exception type escapes and fails the test.
        auto check = [&](long long expected, auto fn) {
            long long got = -1;
            const int code = thrownCode([&] { got = fn(f); });
            if (expected == -1) {
                QCOMPARE(code, 1);
            } else {
                QCOMPARE(code, 0);
                QCOMPARE(got, expected);
            }
        };
        check(count, countField);
        check(oneBased, oneBasedIndexField);
        check(truncated, truncatedIndexField);
    }

    // Every byte string survives the trip through QString; valid UTF-8 decodes as usual.
    void fileNames_data() {
        QTest::addColumn<QByteArray>("native");
        QTest::newRow("ascii") << QByteArray("/tmp/model.off");
        QTest::newRow("utf-8") << QByteArray("/tmp/caf\xc3\xa9 \xf0\x9f\x98\x80.off");
        QTest::newRow("latin-1 bytes") << QByteArray("/tmp/\xe9t\xe9.off");
        QTest::newRow("stray continuation") << QByteArray("a\x80z");
        QTest::newRow("overlong slash") << QByteArray("a\xc0\xafz");
        QTest::newRow("encoded surrogate") << QByteArray("a\xed\xa0\x80z");
        QTest::newRow("cut sequence") << QByteArray("a\xe2\x82");
        QTest::newRow("ff fe") << QByteArray("\xff\xfe");
    }
    void fileNames() {
        QFETCH(QByteArray, native);
        const QString name = decodeFileName(native);
        QCOMPARE(encodeFileName(name), native);
        // MIB 106 is UTF-8; only under a UTF-8 locale does the decoded name have to match the
        // ordinary UTF-8 decoding.
        if (QTextCodec::codecForLocale()->mibEnum() == 106) {
            const QString utf8 = QString::fromUtf8(native);
            // Invalid UTF-8 does not come back unchanged through fromUtf8 and toUtf8, so only byte
            // strings that survive that round trip are compared as text.
            if (utf8.toUtf8() == native) QCOMPARE(name, utf8);
        }
    }

    // Short decimals take a quicker path than std::from_chars: it must give the very same
    // doubles, at the precision limits too.
    void plainDecimalsConvertExactly() {
        // The spellings cover the edges of exact decimal conversion, such as 15 and 16 significant
        // digits, powers of ten up to 22 in both directions, 7e23, negative zero and an exponent
        // with a capital E.
        const std::string_view spellings =
            "0.1 -0.3 0.7 1.0000001 123456.789012345 999999999999999 0.000000000000001 -2.718281828459045 "
            "3.14159265358979 1234567890123456 0.12345678901234567 8.589973e9 -0 1.234567e+00 -9.876543e-05 "
            "4.5E3 1.e5 5e22 1e-22 123456789012345e-22 7e23 -0e5 2.5e+300";
        std::vector<std::string_view> fields;
        splitFields(spellings, fields);
        for (const std::string_view f : fields) {
            double expected = 0;
            // from_chars in its default general format gives the reference result for each
            // spelling.
            std::from_chars(f.data(), f.data() + f.size(), expected);
            const double got = toDouble(f);
            const std::string s(f);
            // Comparing the bytes, not the values, catches a zero with the wrong sign, which ==
            // would treat as equal.
            QVERIFY2(std::memcmp(&got, &expected, sizeof got) == 0, s.c_str());
        }
    }

    void derivedNames_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // The extension starts at the first dot of the last path component, with either slash or
        // backslash as the separator, so "model.old.off" becomes "model.off", "a.b.c" becomes
        // "a.off", and dots in folder names are kept.
        QTest::newRow("dot in folder") << "C:/my.data/model.off"
                                       << "C:/my.data/model.off";
        QTest::newRow("two dots") << "C:/data/model.old.off"
                                  << "C:/data/model.off";
        QTest::newRow("no dot") << "/tmp/model"
                                << "/tmp/model.off";
        QTest::newRow("other extension") << "/tmp/model.obj"
                                         << "/tmp/model.off";
        QTest::newRow("backslash folder") << "D:\\v1.2\\part"
                                          << "D:\\v1.2\\part.off";
        QTest::newRow("bare name") << "a.b.c"
                                   << "a.off";
    }
    void derivedNames() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(derivedFileName(chosen, ".off"), written);
    }

    // The shortest text that reads back to the very same double, sign of zero included.
    void realFormats_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << 1.0 << "1";
        QTest::newRow("negative fraction") << -0.25 << "-0.25";
        QTest::newRow("no float error") << 0.1 << "0.1";
        QTest::newRow("geo coordinate") << 6378137.123 << "6378137.123";
        QTest::newRow("17 digits") << 0.30000000000000004 << "0.30000000000000004";
        QTest::newRow("subnormal") << 1e-310 << "1e-310";
        QTest::newRow("beyond float") << 1e39 << "1e+39";
        QTest::newRow("largest") << 1.7976931348623157e308 << "1.7976931348623157e+308";
        QTest::newRow("negative zero") << -0.0 << "-0";
    }
    void realFormats() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatReal(value), text);
        const QByteArray bytes = text.toLatin1();
        const double back = toDouble(std::string_view(bytes.constData(), size_t(bytes.size())));
        // The text must read back to the identical bit pattern, so "-0" has to give negative zero.
        QVERIFY(std::memcmp(&back, &value, sizeof value) == 0);
        std::string s;
        // appendReal writes the same text as formatReal, and appendInt appends the sign, so -42
        // gives "-42".
        appendReal(s, value);
        s += ' ';
        appendInt(s, -42);
        QCOMPARE(QString::fromStdString(s), text + " -42");
    }

    void counts_data() {
        // The rows imply that checkCount needs two bytes per value: 10 items of 3 values pass with
        // 60 bytes and fail with code 6 at 59. A negative count gives code 1, and a product that
        // does not fit, such as 3 × 10^9 for int or 2^62 × 8 for 64 bits, gives code 6.
        QTest::addColumn<long long>("count");
        QTest::addColumn<long long>("per");
        QTest::addColumn<qulonglong>("bytes");
        QTest::addColumn<int>("code");
        QTest::newRow("fits exactly") << 10LL << 3LL << qulonglong(60) << 0;
        QTest::newRow("one byte short") << 10LL << 3LL << qulonglong(59) << 6;
        QTest::newRow("negative") << -1LL << 3LL << qulonglong(1000) << 1;
        QTest::newRow("zero") << 0LL << 3LL << qulonglong(0) << 0;
        QTest::newRow("product beyond int") << 1000000000LL << 3LL << qulonglong(1) << 6;
        QTest::newRow("64-bit overflow") << (1LL << 62) << 8LL << ~qulonglong(0) << 6;
    }
    void counts() {
        QFETCH(long long, count);
        QFETCH(long long, per);
        QFETCH(qulonglong, bytes);
        QFETCH(int, code);
        // The comparison runs only when checkCount returns, and the count comes back as an int.
        QCOMPARE(thrownCode([&] { QCOMPARE(checkCount(count, per, size_t(bytes)), int(count)); }), code);
    }

    void productsAndIndices() {
        // 70000 × 70000 = 4.9 × 10^9 is above INT_MAX, so it fails with code 6, as does INT_MAX ×
        // 2, while a negative factor fails with code 1.
        QCOMPARE(checkedProduct(2, 3, 4), 24);
        QCOMPARE(thrownCode([] { checkedProduct(70000, 70000); }), 6);
        QCOMPARE(thrownCode([] { checkedProduct(INT_MAX, 1, 2); }), 6);
        QCOMPARE(thrownCode([] { checkedProduct(-1, 2); }), 1);
        // Indices 0 to 2 pass against a count of 3, while 3 and -1 fail with code 1.
        QCOMPARE(thrownCode([] { checkIndex(0, 3, 1); }), 0);
        QCOMPARE(thrownCode([] { checkIndex(2, 3, 1); }), 0);
        QCOMPARE(thrownCode([] { checkIndex(3, 3, 1); }), 1);
        QCOMPARE(thrownCode([] { checkIndex(-1, 3, 1); }), 1);
        // Two fields where three are required fails with code 6.
        QCOMPARE(thrownCode([] { requireFields(2, 3); }), 6);
    }

    void guardedRunCodes() {
        int counter = 7;
        // Running the body with no exception gives 0, an errors object gives its own code (5 for
        // FaceTooSmall), bad_alloc gives 4, and any other standard exception gives 1.
        QCOMPARE(guardedRun("t", counter, [] {}), 0);
        QCOMPARE(guardedRun("t", counter, [] { throw errors(LoadResult::FaceTooSmall); }), 5);
        QCOMPARE(guardedRun("t", counter, [] { throw std::bad_alloc(); }), 4);
        QCOMPARE(guardedRun("t", counter, [] { throw std::runtime_error("x"); }), 1);
    }

    // A reader gives back the mapped pages it has passed: they leave the process's resident
    // set, only whole megabyte steps are released, and the bytes still read the same.
    void releasedPagesStayReadable() {
        if (!QFile::exists("/proc/self/smaps")) QSKIP("no /proc/self/smaps to read residency from");
        QTemporaryDir dir;
        QByteArray text;
        // The lines are appended until the text reaches 4 MiB, so the mapping spans at least four
        // whole megabyte steps.
        for (int i = 0; text.size() < (4 << 20); ++i) text += QByteArray::number(i) + " 0.5 1e3\n";
        const QString path = testutil::writeFile(dir, "big.dat", text);
        FileBytes file;
        QCOMPARE(file.open(path), 0);
        const ByteSpan bytes = file.bytes();
        const quint64 sum = checksum(bytes);
        QCOMPARE(sum, checksum(ByteSpan(text)));
        // Taking the checksum has touched every page, so the whole mapping is resident at this
        // point; 4000 KiB is just under 4 MiB.
        const long full = residentKiB(bytes.data);
        QVERIFY2(full >= 4000, qPrintable(QString::number(full)));

        // 1000 bytes is less than one megabyte step, so the resident size must not change at all.
        file.releaseBefore(1000);  // less than a step: nothing goes
        QCOMPARE(residentKiB(bytes.data), full);
        // 3 << 20 is exactly three steps (3145728 bytes, 3072 KiB), so at least 3000 KiB must
        // leave the resident set.
        file.releaseBefore(size_t(3) << 20);
        const long after = residentKiB(bytes.data);
        QVERIFY2(after <= full - 3000, qPrintable(QString("%1 of %2").arg(after).arg(full)));
        // The released range is read again to check that it still holds the same bytes.
        QCOMPARE(checksum(bytes), sum);
    }
};

// Builds main around a QCoreApplication, so no GUI is needed to run the slots.
QTEST_GUILESS_MAIN(TextIoTest)
#include "test_textio.moc"
