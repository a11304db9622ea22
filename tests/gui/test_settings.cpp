// What the window takes from the settings file and gives back to it.
#include <QAction>
#include <QSettings>
#include <QtTest>

#include "guitestutil.h"

// Each slot builds its own Fixture and writes the keys it needs straight into the window's INI
// file through a QSettings held in a brace block. Closing the block destroys that writer, which
// flushes the values to disk before readSettings opens the same file.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initPolyvaneResources(); }

    // What the window takes from the file: placement, view toggles, the axes flag, the
    // background colour of the view and the recent files.
    void windowReadsSettings() {
        guitest::Fixture fx;
        QStringList recent;
        // Every recent entry names a file the fixture really wrote. The list is compared whole at
        // 307, and only real files can be expected to stay in it.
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
        // Checking contour edges before the read shows that the file's mode replaces whatever the
        // actions held. With mode 7 both actions end unchecked.
        w.action(ActionId::ViewContourEdges)->setChecked(true);
        // The argument false asks for no reopen offer. In reopenOffer a question appears only when
        // this flag is true and the last file exists.
        w.readSettings(false);
        QCOMPARE(w.size(), QSize(800, 600));
        QCOMPARE(w.lastFolder, fx.dir.path());
        QVERIFY(!w.action(ActionId::ViewPoint)->isChecked());
        QVERIFY(!w.action(ActionId::ViewContourEdges)->isChecked());
        QVERIFY(!w.action(ActionId::ViewSurfaceEdges)->isChecked());
        QCOMPARE(int(w.view()->showAxes()), 0);  // the low byte of 256
        QCOMPARE(w.view()->config().pointThickness, 9);
        // #FF8000 gives 255/255 = 1.0 for red, 128/255 ≈ 0.50196 for green and 0/255 = 0.0 for
        // blue. Green cannot be compared exactly, so it is checked within 1e-4.
        QCOMPARE(w.view()->background()[0], 1.0f);
        QVERIFY(qAbs(w.view()->background()[1] - 0.50196f) < 1e-4f);
        QCOMPARE(w.view()->background()[2], 0.0f);
        QCOMPARE(w.recentFiles, recent);
        // Index 9 is the tenth menu entry. It is visible because the list read from the file holds
        // fifteen real files.
        QVERIFY(w.recentFileAction(9)->isVisible());

        // Nothing opened: all fifteen go back to the file, and [Show] does not survive.
        w.close();
        // Closing the window wrote the settings. This second QSettings reads what was written.
        QSettings after(w.settingsPath(), QSettings::IniFormat);
        QCOMPARE(after.value(QStringLiteral("Stats/RecentFiles")).toStringList(), recent);
        QVERIFY(!after.childGroups().contains(QStringLiteral("Show")));
        // The out-of-range mode 7 read above is written back as 0.
        QCOMPARE(after.value(QStringLiteral("View/EdgesViewMode")).toInt(), 0);
        QCOMPARE(after.value(QStringLiteral("Colors/background")).toString(), QStringLiteral("#FF8000"));
        QCOMPARE(after.value(QStringLiteral("Window/Maximized")).toBool(), false);
    }

    // A model too large for vertex dots unchecks "View Vertices" for itself only: the file keeps
    // the user's choice, and a user who turns the dots off is remembered as such.
    void sizeRuleKeepsTheVertexPreference() {
        guitest::Fixture fx;
        Polyvane& w = *fx.window;
        // A limit of 3 makes the square fixture count as too large for vertex dots. Loading it
        // must then uncheck the action.
        w.view()->setVertexDotsLimit(3);
        w.action(ActionId::ViewPoint)->setChecked(true);
        QVERIFY(w.loadFile(fx.file(QStringLiteral("square.off"), guitest::kSquare)));
        QVERIFY(!w.action(ActionId::ViewPoint)->isChecked());
        // The stored preference still says true. Only the action for this model was unchecked.
        QVERIFY(w.currentSettings().shell.viewPoint);
        // The first trigger checks the action again and the second unchecks it. That second change
        // is the user's own choice, so it reaches the stored preference.
        w.action(ActionId::ViewPoint)->trigger();
        w.action(ActionId::ViewPoint)->trigger();
        QVERIFY(!w.action(ActionId::ViewPoint)->isChecked());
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
        // Each mode from 0 to 2 checks at most one of the two edge actions. Mode 0 checks none.
        fx.window->readSettings(false);
        QCOMPARE(fx.window->action(ActionId::ViewContourEdges)->isChecked(), contour);
        QCOMPARE(fx.window->action(ActionId::ViewSurfaceEdges)->isChecked(), surface);
        // The mode read from the file is kept unchanged in the current settings.
        QCOMPARE(fx.window->currentSettings().shell.edgesViewMode, mode);
    }

    void unreadableFileKeepsEverything() {
        guitest::Fixture fx(false);
        // A directory now sits where the settings file should be, so nothing can be read from that
        // path.
        QVERIFY(QDir().mkpath(fx.window->settingsPath()));
        fx.window->lastFile = QStringLiteral("kept");
        fx.window->view()->config().pointThickness = 13;
        // Even with the reopen offer requested, a file that cannot be read asks nothing (367). It
        // also leaves lastFile and pointThickness as they were set above.
        fx.window->readSettings(true);
        QCOMPARE(fx.window->lastFile, QStringLiteral("kept"));
        QCOMPARE(fx.window->view()->config().pointThickness, 13);
        QVERIFY(fx.dialogs.asked.isEmpty());
        // The expected warning must be registered before close, because close tries to write the
        // settings and fails.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Settings not written")));
        fx.window->close();
    }

    // Models counts the root as well: 2 means the last file was reopened and 1 means only the root
    // is there.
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
        // The missing case only builds a path in the fixture folder and never writes a file there.
        const QString last = fileExists ? fx.file(QStringLiteral("last.off"), guitest::kSquare)
                                        : fx.dir.filePath(QStringLiteral("gone.off"));
        {
            QSettings raw(fx.window->settingsPath(), QSettings::IniFormat);
            raw.setValue(QStringLiteral("Stats/LastFile"), last);
            // The folder is set to "/" so that 402 can show it changed. Whenever the question is
            // asked, the last folder becomes the last file's folder, even when the answer is no.
            raw.setValue(QStringLiteral("Stats/LastFolder"), QStringLiteral("/"));
        }
        // The answer is queued in every row. It is consumed only when the question is really
        // asked.
        fx.dialogs.askAnswers << answer;
        fx.window->readSettings(offer);
        const bool asked = offer && fileExists;
        QCOMPARE(fx.dialogs.asked.size(), asked ? 1 : 0);
        if (asked) {
            // The scripted dialog records each question as its text and the path joined by '|'.
            QCOMPARE(fx.dialogs.asked.first(),
                     QStringLiteral("Do you want to reopen the last file?|") + last);
            QCOMPARE(fx.window->lastFolder, fx.dir.path());
        }
        QCOMPARE(fx.list().count(), models);
    }
};

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
