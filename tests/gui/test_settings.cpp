// The settings file: every key through a write and a read, defaults, validation, unreadable
// files, and what the window takes from the file and gives back to it.
#include <QAction>
#include <QSettings>
#include <QtTest>

#include "guitestutil.h"

namespace {

// A value different from the row's default, distinct per row.
QVariant otherValue(const SettingRow& row, int n) {
    switch (row.type) {
        case SettingType::Bool:
            return !row.defaultValue.toBool();
        case SettingType::Int:
            if (qstrcmp(row.key, "language") == 0) return 1;
            if (row.maximum < 1000)
                return row.maximum == row.defaultValue.toInt() ? row.minimum : row.maximum;
            return 100 + n;
        case SettingType::String:
            return QStringLiteral("/some/path %1, with, commas").arg(n);
        case SettingType::StringList:
            return QStringList{QStringLiteral("/a b/one.off"), QStringLiteral("/c,d/two.stl")};
        case SettingType::Color:
            return QStringLiteral("#%1A0b0").arg(10 + n);
    }
    return QVariant();
}

void setField(const SettingRow& row, SettingsRecord& r, const QVariant& v) {
    void* f = row.field(r);
    switch (row.type) {
        case SettingType::Bool:
            *static_cast<bool*>(f) = v.toBool();
            break;
        case SettingType::Int:
            *static_cast<int*>(f) = v.toInt();
            break;
        case SettingType::String:
        case SettingType::Color:
            *static_cast<QString*>(f) = v.toString();
            break;
        case SettingType::StringList:
            *static_cast<QStringList*>(f) = v.toStringList();
            break;
    }
}

QVariant getField(const SettingRow& row, SettingsRecord& r) {
    void* f = row.field(r);
    switch (row.type) {
        case SettingType::Bool:
            return *static_cast<bool*>(f);
        case SettingType::Int:
            return *static_cast<int*>(f);
        case SettingType::String:
        case SettingType::Color:
            return *static_cast<QString*>(f);
        case SettingType::StringList:
            return *static_cast<QStringList*>(f);
    }
    return QVariant();
}

QString keyOf(const SettingRow& row) {
    return QStringLiteral("%1/%2").arg(QLatin1String(row.group), QLatin1String(row.key));
}

const SettingRow& rowOf(const char* group, const char* key) {
    for (const SettingRow& row : settingsTable())
        if (qstrcmp(row.group, group) == 0 && qstrcmp(row.key, key) == 0) return row;
    qFatal("no settings row %s/%s", group, key);
}

}  // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initPolyvaneResources(); }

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
            if (row.io == SettingIo::ReadWrite) QCOMPARE(getField(row, read), expected);
        }
    }

    void missingFileGivesDefaults() {
        QTemporaryDir dir;
        SettingsRecord r;
        // Start from values that differ from every default.
        int n = 0;
        for (const SettingRow& row : settingsTable()) setField(row, r, otherValue(row, n++));
        QVERIFY(readSettingsFile(dir.filePath(QStringLiteral("none.ini")), r));
        for (const SettingRow& row : settingsTable()) {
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
        QTest::newRow("language 2") << "Config/language"
                                    << "2" << QVariant(0);
        QTest::newRow("language -1") << "Config/language"
                                     << "-1" << QVariant(0);
        QTest::newRow("language 1") << "Config/language"
                                    << "1" << QVariant(1);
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
            QSettings raw(path, QSettings::IniFormat);
            raw.setValue(key, text);
        }
        SettingsRecord r;
        QVERIFY(readSettingsFile(path, r));
        const QStringList parts = key.split(QLatin1Char('/'));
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
        QVERIFY(!readSettingsFile(folder, r));
        QCOMPARE(r.config.pointThickness, 17);
        QCOMPARE(readLanguage(folder), 0);

        // Under a plain file no folder can be made.
        const QString blocked =
            guitest::writeFile(dir, QStringLiteral("plain"), "x") + QStringLiteral("/config.ini");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Settings not written")));
        QVERIFY(!writeSettingsFile(blocked, r));
    }

    void readLanguageValues_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("language");
        QTest::newRow("missing key") << QByteArray("[Config]\npointThickness=3\n") << 0;
        QTest::newRow("russian") << QByteArray("[Config]\nlanguage=1\n") << 1;
        QTest::newRow("out of range") << QByteArray("[Config]\nlanguage=5\n") << 0;
        QTest::newRow("not a number") << QByteArray("[Config]\nlanguage=ru\n") << 0;
    }
    void readLanguageValues() {
        QFETCH(QByteArray, file);
        QFETCH(int, language);
        QTemporaryDir dir;
        QCOMPARE(readLanguage(guitest::writeFile(dir, QStringLiteral("config.ini"), file)), language);
    }

    // What the window takes from the file: placement, view toggles, the axes flag, the
    // background colour of the view and the recent files.
    void windowReadsSettings() {
        guitest::Fixture fx;
        QStringList recent;
        for (int i = 0; i < 15; ++i) recent << fx.file(QStringLiteral("r%1.off").arg(i), guitest::kSquare);
        {
            QSettings raw(fx.window->settingsPath(), QSettings::IniFormat);
            raw.setValue(QStringLiteral("Window/Maximized"), false);
            raw.setValue(QStringLiteral("Window/PositionX"), 70);
            raw.setValue(QStringLiteral("Window/PositionY"), 80);
            raw.setValue(QStringLiteral("Window/Width"), 800);
            raw.setValue(QStringLiteral("Window/Height"), 600);
            raw.setValue(QStringLiteral("Stats/LastFolder"), fx.dir.path());
            raw.setValue(QStringLiteral("Stats/RecentFiles"), recent);
            raw.setValue(QStringLiteral("View/Point"), false);
            raw.setValue(QStringLiteral("View/EdgesViewMode"), 7);
            raw.setValue(QStringLiteral("Show/Axes"), 256);
            raw.setValue(QStringLiteral("Colors/background"), QStringLiteral("#FF8000"));
            raw.setValue(QStringLiteral("Config/pointThickness"), 9);
        }
        Polyvane& w = *fx.window;
        w.action(ActViewContourEdges)->setChecked(true);
        w.readSettings(false);
        QCOMPARE(w.size(), QSize(800, 600));
        QCOMPARE(w.lastFolder, fx.dir.path());
        QVERIFY(!w.action(ActViewPoint)->isChecked());
        QVERIFY(!w.action(ActViewContourEdges)->isChecked());
        QVERIFY(!w.action(ActViewSurfaceEdges)->isChecked());
        QCOMPARE(int(w.view()->showAxes()), 0);  // the low byte of 256
        QCOMPARE(w.view()->config().pointThickness, 9);
        QCOMPARE(w.view()->background()[0], 1.0f);
        QVERIFY(qAbs(w.view()->background()[1] - 0.50196f) < 1e-4f);
        QCOMPARE(w.view()->background()[2], 0.0f);
        QCOMPARE(w.recentFiles, recent);
        QVERIFY(w.recentFileAction(9)->isVisible());

        // Nothing opened: all fifteen go back to the file, and [Show] does not survive.
        w.close();
        QSettings after(w.settingsPath(), QSettings::IniFormat);
        QCOMPARE(after.value(QStringLiteral("Stats/RecentFiles")).toStringList(), recent);
        QVERIFY(!after.childGroups().contains(QStringLiteral("Show")));
        QCOMPARE(after.value(QStringLiteral("View/EdgesViewMode")).toInt(), 0);
        QCOMPARE(after.value(QStringLiteral("Colors/background")).toString(), QStringLiteral("#FF8000"));
        QCOMPARE(after.value(QStringLiteral("Window/Maximized")).toBool(), false);
    }

    // A model too large for vertex dots unchecks "View Vertices" for itself only: the file keeps
    // the user's choice, and a user who turns the dots off is remembered as such.
    void sizeRuleKeepsTheVertexPreference() {
        guitest::Fixture fx;
        Polyvane& w = *fx.window;
        w.view()->setVertexDotsLimit(3);
        w.action(ActViewPoint)->setChecked(true);
        QVERIFY(w.loadFile(fx.file(QStringLiteral("square.off"), guitest::kSquare)));
        QVERIFY(!w.action(ActViewPoint)->isChecked());
        QVERIFY(w.currentSettings().shell.viewPoint);
        w.action(ActViewPoint)->trigger();
        w.action(ActViewPoint)->trigger();
        QVERIFY(!w.action(ActViewPoint)->isChecked());
        QVERIFY(!w.currentSettings().shell.viewPoint);
    }

    void edgesModeSelectsOneAction_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("contour");
        QTest::addColumn<bool>("surface");
        QTest::newRow("none") << 0 << false << false;
        QTest::newRow("contour") << 1 << true << false;
        QTest::newRow("surface") << 2 << false << true;
    }
    void edgesModeSelectsOneAction() {
        QFETCH(int, mode);
        QFETCH(bool, contour);
        QFETCH(bool, surface);
        guitest::Fixture fx(false);
        {
            QSettings raw(fx.window->settingsPath(), QSettings::IniFormat);
            raw.setValue(QStringLiteral("View/EdgesViewMode"), mode);
        }
        fx.window->readSettings(false);
        QCOMPARE(fx.window->action(ActViewContourEdges)->isChecked(), contour);
        QCOMPARE(fx.window->action(ActViewSurfaceEdges)->isChecked(), surface);
        QCOMPARE(fx.window->currentSettings().shell.edgesViewMode, mode);
    }

    void unreadableFileKeepsEverything() {
        guitest::Fixture fx(false);
        QVERIFY(QDir().mkpath(fx.window->settingsPath()));
        fx.window->lastFile = QStringLiteral("kept");
        fx.window->view()->config().pointThickness = 13;
        fx.window->readSettings(true);
        QCOMPARE(fx.window->lastFile, QStringLiteral("kept"));
        QCOMPARE(fx.window->view()->config().pointThickness, 13);
        QVERIFY(fx.dialogs.asked.isEmpty());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Settings not written")));
        fx.window->close();
    }

    void reopenOffer_data() {
        QTest::addColumn<bool>("offer");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("models");
        QTest::newRow("yes") << true << true << true << 2;
        QTest::newRow("no") << true << true << false << 1;
        QTest::newRow("started with files") << false << true << true << 1;
        QTest::newRow("last file gone") << true << false << true << 1;
    }
    void reopenOffer() {
        QFETCH(bool, offer);
        QFETCH(bool, fileExists);
        QFETCH(bool, answer);
        QFETCH(int, models);
        guitest::Fixture fx;
        const QString last = fileExists ? fx.file(QStringLiteral("last.off"), guitest::kSquare)
                                        : fx.dir.filePath(QStringLiteral("gone.off"));
        {
            QSettings raw(fx.window->settingsPath(), QSettings::IniFormat);
            raw.setValue(QStringLiteral("Stats/LastFile"), last);
            raw.setValue(QStringLiteral("Stats/LastFolder"), QStringLiteral("/"));
        }
        fx.dialogs.askAnswers << answer;
        fx.window->readSettings(offer);
        const bool asked = offer && fileExists;
        QCOMPARE(fx.dialogs.asked.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(fx.dialogs.asked.first(),
                     QStringLiteral("Do you want to reopen the last file?|") + last);
            QCOMPARE(fx.window->lastFolder, fx.dir.path());
        }
        QCOMPARE(fx.list().count(), models);
    }
};

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
