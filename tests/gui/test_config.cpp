// The preferences dialog: controls filled from the configuration, Apply and Ok write them
// back and rebuild the models, Close discards, and the language change asks for a restart.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

#include "app/configdialog.h"
#include "guitestutil.h"
#include "model/modelclass.h"

using guitest::Fixture;

namespace {

// Records what the dialog asked and answers from a script.
struct Prompts {
    // Answers are taken in order, one per colour dialog; once the list runs out an invalid colour
    // is returned as well, so any further dialog counts as cancelled.
    QList<QColor> colors;  // an invalid colour stands for Cancel
    // The colour each dialog was opened with, so a test can check that it starts from the value
    // the control shows.
    QList<QColor> startedFrom;
    QStringList asked;
    // The same answer is given to every restart confirmation.
    bool restartAnswer = true;
    int restarts = 0;

    // The lambdas capture this, so the Prompts must outlive the dialog they are handed to; each
    // test declares it before the dialog for that reason.
    ConfigDialogPrompts make() {
        ConfigDialogPrompts p;
        p.chooseColor = [this](QWidget*, const QColor& initial) {
            startedFrom << initial;
            return colors.isEmpty() ? QColor() : colors.takeFirst();
        };
        // Each question is recorded as "title|text" so a test can compare the exact wording.
        p.confirmRestart = [this](QWidget*, const QString& title, const QString& text) {
            asked << title + QLatin1Char('|') + text;
            return restartAnswer;
        };
        return p;
    }
};

}  // namespace

class ConfigDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test slot.
    void initTestCase() { initPolyvaneResources(); }

    // The rows expect white text when no channel exceeds 127 (#7F7F7F) and black once any channel
    // does (#808080, #0000ff); a changed colour adds a space after "color: ...;".
    void colorLabelStyle_data() {
        QTest::addColumn<QString>("color");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("style");
        QTest::newRow("all at 127") << "#7F7F7F" << false << " color: white;background-color: #7F7F7F";
        QTest::newRow("one above 127") << "#808080" << false << " color: black;background-color: #808080";
        QTest::newRow("blue only") << "#0000ff" << true << " color: black; background-color: #0000ff";
        QTest::newRow("black, changed") << "#000000" << true << " color: white; background-color: #000000";
    }
    void colorLabelStyle() {
        QFETCH(QString, color);
        QFETCH(bool, changed);
        QFETCH(QString, style);
        QCOMPARE(ConfigDialog::colorLabelStyle(color, changed), style);
    }

    // The window is not shown because only the dialog's controls are read.
    void controlsShowTheConfiguration() {
        Fixture fx(false);
        ViewConfig& c = fx.window->view()->config();
        c.pointThickness = 7;
        c.axisThickness = 3;
        c.drawAllPoints = true;
        c.selAllPoints = false;
        c.selVisiblePrims = true;
        c.printingQuality = 9;
        c.tmatrix = true;
        c.language = 1;
        c.background = QStringLiteral("#102030");
        // The dialog reads the configuration when it is built, so the values set above must come
        // before this line.
        ConfigDialog d(fx.window->view(), nullptr);
        QCOMPARE(d.windowTitle(), QStringLiteral("Config Dialog"));
        QCOMPARE(d.contentsWidget()->count(), 4);
        QCOMPARE(d.contentsWidget()->currentRow(), 0);
        QCOMPARE(d.pagesWidget()->currentWidget(), static_cast<QWidget*>(d.drawPage()));
        QCOMPARE(d.drawPage()->pointThickness->value(), 7);
        QCOMPARE(d.drawPage()->pointThickness->maximum(), 30);
        QCOMPARE(d.drawPage()->axisThickness->value(), 3);
        QCOMPARE(d.drawPage()->axisThickness->maximum(), 20);
        QVERIFY(d.drawPage()->drawAllPoints->isChecked());
        // selAllPoints is false, so the other radio button, selAnyPoint, is the checked one.
        QVERIFY(d.selectionPage()->selAnyPoint->isChecked());
        QVERIFY(d.selectionPage()->selVisiblePrims->isChecked());
        QVERIFY(d.selectionPage()->selAllMat->isChecked());
        QCOMPARE(d.settingsPage()->printingQuality->value(), 9);
        QCOMPARE(d.settingsPage()->printingQuality->maximum(), 64);
        QVERIFY(d.settingsPage()->tmatrix->isChecked());
        QVERIFY(d.settingsPage()->autocenter->isChecked());
        QCOMPARE(d.settingsPage()->language->currentIndex(), 1);
        // Label 2 is the background; #102030 has no channel above 127 and is unchanged, so it gets
        // white text with no extra space.
        QCOMPARE(d.colorsPage()->colorLabels[2]->text(), QStringLiteral("#102030"));
        QCOMPARE(d.colorsPage()->colorLabels[2]->styleSheet(),
                 QStringLiteral(" color: white;background-color: #102030"));
        // Picking a row in the contents list switches the stacked page; row 3 is the colours page.
        d.contentsWidget()->setCurrentRow(3);
        QCOMPARE(d.pagesWidget()->currentWidget(), static_cast<QWidget*>(d.colorsPage()));
    }

    // Apply writes every control back, applies the colours and rebuilds every model with the
    // point rule; a cancelled colour dialog changes nothing.
    void applyWritesAndRebuilds() {
        // Shown, because the frame buffer is grabbed at the end and needs an exposed view.
        Fixture fx(true);
        QVERIFY(fx.window->loadFile(fx.file(QStringLiteral("a.off"), guitest::kTetra)));
        GLWidget* view = fx.window->view();
        view->config().drawAllPoints = true;
        // Every model starts with drawAllPoints set, so the rebuild after Apply shows up as that
        // flag turning false.
        for (int i = 0; i < fx.list().count(); ++i) fx.list().at(i)->drawAllPoints = true;
        Prompts prompts;
        // The first answer goes to the background dialog; the invalid second one cancels the axis
        // dialog.
        prompts.colors << QColor(QStringLiteral("#336699")) << QColor();
        ConfigDialog d(view, nullptr, prompts.make());
        d.drawPage()->lineThickness->setValue(5);
        d.drawPage()->drawVisiblePoints->setChecked(true);
        d.selectionPage()->selActiveMat->setChecked(true);
        d.selectionPage()->neighOnFly->setChecked(true);
        d.settingsPage()->saveMatInOFF->setChecked(false);
        d.settingsPage()->printingQuality->setValue(2);
        d.changeBackgroundColor();
        // Nothing set the background, so the dialog opens on #D0D0D0; #336699 has 0x99 = 153 above
        // 127 and was changed, so black text with the space.
        QCOMPARE(prompts.startedFrom.last(), QColor(QStringLiteral("#D0D0D0")));
        QCOMPARE(d.colorsPage()->colorLabels[2]->text(), QStringLiteral("#336699"));
        QCOMPARE(d.colorsPage()->colorLabels[2]->styleSheet(),
                 QStringLiteral(" color: black; background-color: #336699"));
        const QString axisStyle = d.colorsPage()->colorLabels[8]->styleSheet();
        d.changeAxisColor();  // cancelled
        QCOMPARE(d.colorsPage()->colorLabels[8]->text(), QStringLiteral("#000000"));
        QCOMPARE(d.colorsPage()->colorLabels[8]->styleSheet(), axisStyle);
        // Controls and labels change only the dialog; the view's configuration stays as it was
        // until Apply.
        QCOMPARE(view->config().lineThickness, 1);  // nothing changes before Apply

        d.findChild<QPushButton*>(QStringLiteral("pushButton_apply"))->click();
        const ViewConfig& c = view->config();
        QCOMPARE(c.lineThickness, 5);
        // Checking drawVisiblePoints is expected to clear drawAllPoints.
        QVERIFY(!c.drawAllPoints);
        QVERIFY(c.selActiveMat);
        QVERIFY(c.neighOnFly);
        QVERIFY(!c.saveMatInOFF);
        QCOMPARE(c.printingQuality, 2);
        QCOMPARE(c.background, QStringLiteral("#336699"));
        QCOMPARE(c.axis, QStringLiteral("#000000"));
        QVERIFY(prompts.asked.isEmpty());  // the language did not change
        for (int i = 0; i < fx.list().count(); ++i) {
            // Each model takes the new point rule and is flagged for a redraw.
            QVERIFY(!fx.list().at(i)->drawAllPoints);
            QVERIFY(fx.list().at(i)->drawDataFlag);
        }
        // The new background is what the view clears to.
        view->updateGL();
        // Pixel (2,2) is a corner, away from the tetrahedron, so it shows only the cleared
        // background.
        const QImage frame = view->grabFrameBuffer();
        QCOMPARE(QColor(frame.pixel(2, 2)).name(), QStringLiteral("#336699"));
    }

    void closeDiscards() {
        Fixture fx(false);
        ConfigDialog d(fx.window->view(), nullptr);
        d.drawPage()->pointThickness->setValue(11);
        d.settingsPage()->autocenter->setChecked(false);
        d.findChild<QPushButton*>(QStringLiteral("pushButton_close"))->click();
        // 4 and a checked autocenter are the values the fixture's configuration starts with.
        QCOMPARE(fx.window->view()->config().pointThickness, 4);
        QVERIFY(fx.window->view()->config().autocenter);
    }

    void languageAsksForRestart_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes restarts") << true;
        QTest::newRow("no carries on") << false;
    }
    void languageAsksForRestart() {
        QFETCH(bool, yes);
        Fixture fx(false);
        Prompts prompts;
        prompts.restartAnswer = yes;
        int restarts = 0;
        // The second argument is the restart callback; it only counts how often it is called.
        ConfigDialog d(
            fx.window->view(), [&restarts] { ++restarts; }, prompts.make());
        d.settingsPage()->language->setCurrentIndex(1);
        // Ok applies the settings, so the language change triggers the question here.
        d.findChild<QPushButton*>(QStringLiteral("pushButton_ok"))->click();
        QCOMPARE(prompts.asked,
                 QStringList{QStringLiteral("Attention|To change language you must restart the program.")});
        QCOMPARE(restarts, yes ? 1 : 0);
        // The new language is stored whichever answer was given.
        QCOMPARE(fx.window->view()->config().language, 1);
        // A second Apply with the same language does not ask again.
        d.apply_config();
        QCOMPARE(prompts.asked.size(), 1);
    }

    void preferencesOpensTheDialog() {
        Fixture fx(true);
        QString seen;
        // Preferences opens a modal dialog and trigger() does not return until it closes; a
        // zero-delay timer runs inside that modal loop, reads the title and closes the dialog.
        QTimer::singleShot(0, [&seen] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* d = qobject_cast<ConfigDialog*>(modal)) {
                seen = d->windowTitle();
                d->close();
            }
        });
        QVERIFY(fx.window->action(ActionId::Preferences)->isEnabled());
        fx.window->action(ActionId::Preferences)->trigger();
        QCOMPARE(seen, QStringLiteral("Config Dialog"));
    }
};

// Creates the application and runs every private slot in order.
QTEST_MAIN(ConfigDialogTest)
#include "test_config.moc"
