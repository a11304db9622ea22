// The settings file: every key through a write and a read, defaults, validation and unreadable
// files.
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "app/settings.h"
#include "testutil.h"

namespace {

// A value different from the row's default, distinct per row.
QVariant otherValue(const SettingRow& row, int n) {
    // Each case returns a value that differs from the row's default, so a read that fell back to
    // the default would show up. The language row is fixed at 1, since other numbers are not kept.
    // Rows with a small maximum use a bound, so the value stays in range: for printingQuality with
    // default 5 and maximum 64 the value is 64. Larger ranges take 100 + n, which differs for each
    // row.
    switch (row.type) {
        case SettingType::Bool:
            return !row.defaultValue.toBool();
        case SettingType::Int:
            if (qstrcmp(row.key, "language") == 0) return 1;
            if (row.maximum < 1000)
                return row.maximum == row.defaultValue.toInt() ? row.minimum : row.maximum;
            return 100 + n;
        case SettingType::String:
            // Spaces, commas and the row number make the INI file quote the string, and keep
            // strings from different rows apart.
            return QStringLiteral("/some/path %1, with, commas").arg(n);
        case SettingType::StringList:
            return QStringList{QStringLiteral("/a b/one.off"), QStringLiteral("/c,d/two.stl")};
        case SettingType::Color:
            // For n = 3 this gives "#13A0b0": a hash and six hex digits of mixed case, a form the
            // reader keeps as it is.
            return QStringLiteral("#%1A0b0").arg(10 + n);
    }
    return QVariant();
}

void setField(const SettingRow& row, SettingsRecord& r, const QVariant& v) {
    // row.field holds a callable that returns a reference to one member of the record. The visit
    // makes the member's own type known, so the QVariant is converted to that type before it is
    // assigned.
    std::visit(
        [&](auto field) {
            auto& member = field(r);
            member = v.value<std::decay_t<decltype(member)>>();
        },
        row.field);
}

// Wraps the member in a QVariant so it can be compared with otherValue and with the row defaults.
QVariant getField(const SettingRow& row, SettingsRecord& r) {
    return std::visit([&](auto field) { return QVariant::fromValue(field(r)); }, row.field);
}

QString keyOf(const SettingRow& row) {
    // Builds the QSettings key, for example "Config/pointThickness", which names the INI group and
    // the entry in it.
    return QStringLiteral("%1/%2").arg(QLatin1String(row.group), QLatin1String(row.key));
}

const SettingRow& rowOf(const char* group, const char* key) {
    // A linear search. qFatal stops the run when a data row names a key that is not in the table,
    // so a typo cannot pass by checking some other row.
    for (const SettingRow& row : settingsTable())
        if (qstrcmp(row.group, group) == 0 && qstrcmp(row.key, key) == 0) return row;
    qFatal("no settings row %s/%s", group, key);
}

}  // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT
private slots:
    // The file sits in a subfolder that does not exist yet, so the write must create that folder.
    void everyKeyRoundTrips() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/config.ini"));
        SettingsRecord written;
        int n = 0;
        for (const SettingRow& row : settingsTable()) setField(row, written, otherValue(row, n++));
        QVERIFY(writeSettingsFile(path, written));

        QSettings raw(path, QSettings::IniFormat);
        for (const SettingRow& row : settingsTable())
            QCOMPARE(raw.contains(keyOf(row)), row.io != SettingIo::ReadOnly);
        QVERIFY(!raw.childGroups().contains(QStringLiteral("Show")));

        SettingsRecord read;
        QVERIFY(readSettingsFile(path, read));
        n = 0;
        for (const SettingRow& row : settingsTable()) {
            const QVariant expected = otherValue(row, n++);
            // Only read-write rows are checked. Write-only rows are present in the file, but
            // reading them back is not expected.
            if (row.io == SettingIo::ReadWrite) QCOMPARE(getField(row, read), expected);
        }
    }

    void missingFileGivesDefaults() {
        QTemporaryDir dir;
        SettingsRecord r;
        // Start from values that differ from every default.
        int n = 0;
        for (const SettingRow& row : settingsTable()) setField(row, r, otherValue(row, n++));
        // A missing file still counts as a successful read, and every readable field goes back to
        // its default. A row with no default takes the current directory.
        QVERIFY(readSettingsFile(dir.filePath(QStringLiteral("none.ini")), r));
        for (const SettingRow& row : settingsTable()) {
            // Reading does not touch write-only fields, so they still hold the values set above.
            if (row.io == SettingIo::WriteOnly) continue;
            const QVariant expected =
                row.defaultValue.isValid() ? row.defaultValue : QVariant(QDir::currentPath());
            QCOMPARE(getField(row, r), expected);
        }
        QCOMPARE(r.config.printingQuality, 5);  // the file default, not the value before reading
        QCOMPARE(r.config.background, QStringLiteral("#D0D0D0"));
        QVERIFY(r.config.autocenter);  // new models open centred until the user turns it off
    }

    void valuesAreValidated_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected");
        // Integers outside their range are clamped to the nearest bound, and text that is not a
        // number becomes 1.
        QTest::newRow("thickness below range") << "Config/pointThickness"
                                               << "0" << QVariant(1);
        QTest::newRow("thickness above 30") << "Config/selPointThickness"
                                            << "31" << QVariant(30);
        QTest::newRow("line thickness above 20") << "Config/lineThickness"
                                                 << "25" << QVariant(20);
        QTest::newRow("negative thickness") << "Config/axisThickness"
                                            << "-5" << QVariant(1);
        QTest::newRow("printing quality above 64") << "Config/printingQuality"
                                                   << "100" << QVariant(64);
        QTest::newRow("non-numeric integer") << "Config/boundLineThickness"
                                             << "abc" << QVariant(1);
        // The language is not clamped: 2 and -1 both fall back to 0.
        QTest::newRow("language 2") << "Config/language"
                                    << "2" << QVariant(0);
        QTest::newRow("language -1") << "Config/language"
                                     << "-1" << QVariant(0);
        QTest::newRow("language 1") << "Config/language"
                                    << "1" << QVariant(1);
        // A colour must be a hash followed by six hex digits; anything else gives the row's
        // default.
        QTest::newRow("colour name") << "Colors/background"
                                     << "red" << QVariant("#D0D0D0");
        QTest::newRow("colour too short") << "Colors/points"
                                          << "#12345" << QVariant("#000000");
        QTest::newRow("colour not hex") << "Colors/frontFaces"
                                        << "#12345G" << QVariant("#0000DD");
        QTest::newRow("colour with style sheet") << "Colors/edges"
                                                 << "#000000; x" << QVariant("#000000");
        QTest::newRow("lower-case colour") << "Colors/axis"
                                           << "#ff8000" << QVariant("#ff8000");
        QTest::newRow("bool from number") << "Config/tmatrix"
                                          << "1" << QVariant(true);
        // This mode is read without a range check, so 7 survives.
        QTest::newRow("edges mode kept as read") << "View/EdgesViewMode"
                                                 << "7" << QVariant(7);
    }
    void valuesAreValidated() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        {
            // The inner scope destroys raw, which writes the value to disk before readSettingsFile
            // opens the file.
            QSettings raw(path, QSettings::IniFormat);
            raw.setValue(key, text);
        }
        SettingsRecord r;
        QVERIFY(readSettingsFile(path, r));
        const QStringList parts = key.split(QLatin1Char('/'));
        // Splits "Config/language" into its group and key to find the row that holds the field.
        const SettingRow& row = rowOf(parts[0].toLatin1().constData(), parts[1].toLatin1().constData());
        QCOMPARE(getField(row, r), expected);
    }

    void unreadableAndUnwritableFiles() {
        QTemporaryDir dir;
        // A folder where the file should be: it can be neither read nor written.
        const QString folder = dir.filePath(QStringLiteral("config.ini"));
        QVERIFY(QDir().mkpath(folder));
        SettingsRecord r;
        r.config.pointThickness = 17;
        // A failed read leaves the record as it was, so the 17 set above is still there.
        QVERIFY(!readSettingsFile(folder, r));
        QCOMPARE(r.config.pointThickness, 17);
        QCOMPARE(readLanguage(folder), 0);

        // Under a plain file no folder can be made.
        const QString blocked =
            testutil::writeFile(dir, QStringLiteral("plain"), "x") + QStringLiteral("/config.ini");
        // The write has to emit this warning; ignoreMessage keeps it out of the output and fails
        // the test if it never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Settings not written")));
        QVERIFY(!writeSettingsFile(blocked, r));
    }

    void readLanguageValues_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("language");
        // Only the language key matters here: a missing key, a number out of range or text that is
        // not a number gives 0.
        QTest::newRow("missing key") << QByteArray("[Config]\npointThickness=3\n") << 0;
        QTest::newRow("russian") << QByteArray("[Config]\nlanguage=1\n") << 1;
        QTest::newRow("out of range") << QByteArray("[Config]\nlanguage=5\n") << 0;
        QTest::newRow("not a number") << QByteArray("[Config]\nlanguage=ru\n") << 0;
    }
    void readLanguageValues() {
        QFETCH(QByteArray, file);
        QFETCH(int, language);
        QTemporaryDir dir;
        QCOMPARE(readLanguage(testutil::writeFile(dir, QStringLiteral("config.ini"), file)), language);
    }

    // Each row's field has the type the row reads and writes.
    void rowTypesMatchTheirFields() {
        for (const SettingRow& row : settingsTable()) {
            // Maps each row type to its variant alternative. Colours and strings share index 2, so
            // colours are held as strings.
            const size_t expected = row.type == SettingType::Bool         ? 0
                                    : row.type == SettingType::Int        ? 1
                                    : row.type == SettingType::StringList ? 3
                                                                          : 2;
            // The row key is the failure message, so a mismatch names the row it came from.
            QVERIFY2(row.field.index() == expected, row.key);
        }
    }
};

// Builds a main function that runs the test slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "test_settingsfile.moc"
