// The main window at a small size: the dock panels, the tool bar and the texts inside the
// panels all fit without overlapping or being cut.
#include <QAbstractButton>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "guitestutil.h"
#include "model/modelclass.h"

using guitest::Fixture;

namespace {

// A 3 x 3 x 2 grid with one vertex function: it brings up the most panels.
QByteArray gridWithFunction() {
    // The header names four variables and one point-ordered zone of 3 x 3 x 2 vertices, so 18 data
    // lines follow.
    QByteArray text = "VARIABLES = \"X\" \"Y\" \"Z\" \"F\"\nZONE I=3, J=3, K=2, F=POINT\n";
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                text += QByteArray::number(i) + ' ' + QByteArray::number(j) + ' ' + QByteArray::number(k) +
                        ' ' + QByteArray::number(i * 0.25) + '\n';
    return text;
}

// Only direct children of the window are taken, and floating docks are left out because they sit
// in their own windows outside the main layout.
QList<QDockWidget*> visibleDocks(const Polyvane& w) {
    QList<QDockWidget*> out;
    for (QDockWidget* d : w.findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (d->isVisible() && !d->isFloating()) out << d;
    return out;
}

// Texts a widget shows that do not fit its width, as "object: text".
QStringList cutTexts(const QWidget* panel) {
    QStringList out;
    // A label or button counts as cut when its size hint is wider than its actual width; empty
    // texts are skipped.
    for (const QLabel* l : panel->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty() && l->sizeHint().width() > l->width())
            out << l->objectName() + ": " + l->text();
    for (const QAbstractButton* b : panel->findChildren<QAbstractButton*>())
        if (b->isVisible() && !b->text().isEmpty() && b->sizeHint().width() > b->width())
            out << b->objectName() + ": " + b->text();
    // A line edit's size hint does not follow its text, so the text is measured with the widget's
    // font instead.
    for (const QLineEdit* e : panel->findChildren<QLineEdit*>()) {
        // Frame and text margins take a few pixels on each side.
        if (e->isVisible() && e->fontMetrics().horizontalAdvance(e->text()) + 8 > e->width())
            out << e->objectName() + ": " + e->text();
    }
    return out;
}

}  // namespace

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initPolyvaneResources(); }

    void packColumns_data() {
        QTest::addColumn<QList<int>>("heights");
        QTest::addColumn<int>("available");
        QTest::addColumn<QList<QList<int>>>("columns");
        // Separators are 4 pixels.
        QTest::newRow("none") << QList<int>{} << 500 << QList<QList<int>>{};
        // 200 + 4 + 200 + 4 + 92 is exactly 500, so all three share one column.
        QTest::newRow("all fit") << QList<int>{200, 200, 92} << 500 << QList<QList<int>>{{0, 1, 2}};
        // With 93 the sum reaches 501, one pixel over, so the last panel starts a second column.
        QTest::newRow("separator tips it over")
            << QList<int>{200, 200, 93} << 500 << QList<QList<int>>{{0, 1}, {2}};
        // Two panels would need 300 + 4 + 300 = 604, so each one stands alone.
        QTest::newRow("three columns")
            << QList<int>{300, 300, 300} << 500 << QList<QList<int>>{{0}, {1}, {2}};
        // 300 + 4 + 100 = 404 fits, but adding 4 + 300 would not, so a new column starts at panel
        // 2, and panels stay in their given order.
        QTest::newRow("order kept") << QList<int>{300, 100, 300, 100} << 500
                                    << QList<QList<int>>{{0, 1}, {2, 3}};
        // A panel taller than the space still gets a column of its own, and the next panel starts
        // another.
        QTest::newRow("taller than the window") << QList<int>{600, 100} << 500 << QList<QList<int>>{{0}, {1}};
    }
    void packColumns() {
        QFETCH(QList<int>, heights);
        QFETCH(int, available);
        QTEST(packDockColumns(heights, available, 4), "columns");
    }

    void smallWindow_data() {
        QTest::addColumn<QList<QSize>>("sizes");  // the window is given these in turn
        QTest::addColumn<bool>("oneColumn");      // each side's panels stand in one column
        // At 1024 x 700 the panels do not fit one column per side.
        QTest::newRow("1024 x 700") << QList<QSize>{{1024, 700}} << false;
        QTest::newRow("1280 x 1000") << QList<QSize>{{1280, 1000}} << true;
        // Growing back after a small size must return to one column per side, so the packing is
        // not kept from the smaller size.
        QTest::newRow("small, then large again") << QList<QSize>{{1024, 700}, {1280, 1000}} << true;
    }
    void smallWindow() {
        QFETCH(QList<QSize>, sizes);
        QFETCH(bool, oneColumn);
        Fixture fx;
        Polyvane& w = *fx.window;
        // Loading a grid with a function, then turning on function faces and transparency and
        // adding a stereo panel, brings up the nine or more docks checked below.
        QVERIFY(w.loadFile(fx.file(QStringLiteral("grid.dat"), gridWithFunction())));
        w.action(ActionId::ViewFacesFunction)->trigger();
        w.action(ActionId::ViewTransparent)->trigger();
        w.createPanel(PanelKind::Stereo3D);
        for (const QSize& size : sizes) {
            w.resize(size);
            // Dock arrangement may be deferred; QTRY_VERIFY polls until it is done, and the short
            // wait lets remaining layout events settle.
            QTRY_VERIFY(!w.dockArrangementPending());
            QTest::qWait(50);
            // Fails if the docks' minimum sizes kept the window from taking the requested size.
            QCOMPARE(w.size(), size);
        }

        const QList<QDockWidget*> docks = visibleDocks(w);
        QVERIFY(docks.size() >= 9);
        // Docks must lie in the area above the status bar.
        const QRect inside(0, 0, w.width(), w.height() - w.statusBar()->height());
        const QRect central = w.centralWidget()->geometry();
        for (int i = 0; i < docks.size(); ++i) {
            const QString name = docks[i]->objectName();
            QVERIFY2(inside.contains(docks[i]->geometry()), qPrintable(name));
            QVERIFY2(!docks[i]->geometry().intersects(central), qPrintable(name + " covers the view"));
            // Starting j at i + 1 checks each pair once.
            for (int j = i + 1; j < docks.size(); ++j)
                QVERIFY2(!docks[i]->geometry().intersects(docks[j]->geometry()),
                         qPrintable(name + " and " + docks[j]->objectName()));
            const QStringList cut = cutTexts(docks[i]);
            QVERIFY2(cut.isEmpty(), qPrintable(name + " cuts " + cut.join(", ")));
        }

        QSet<int> leftColumns, rightColumns;
        // Docks are grouped by x per side; any area other than left counts as right, and one x per
        // side means a single column.
        for (QDockWidget* d : docks)
            (w.dockWidgetArea(d) == Qt::LeftDockWidgetArea ? leftColumns : rightColumns).insert(d->x());
        // For example, docks at two x values on the left make leftColumns.size() 2, which only
        // matches a row where oneColumn is false.
        QCOMPARE(leftColumns.size() == 1 && rightColumns.size() == 1, oneColumn);
    }

    // The tool bar stays inside the window; what does not fit goes behind its extension button.
    void toolBarFits_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("overflow");
        QTest::newRow("1024") << 1024 << false;
        QTest::newRow("700") << 700 << true;
    }
    void toolBarFits() {
        QFETCH(int, width);
        Fixture fx;
        Polyvane& w = *fx.window;
        w.resize(width, 600);
        QTest::qWait(50);
        auto* bar = w.findChild<QToolBar*>(QStringLiteral("toolBar"));
        // right() is the last pixel inside, so it must be at most width - 1.
        QVERIFY(bar->geometry().right() < w.width());
        int hidden = 0;
        for (QAction* a : bar->actions()) {
            QWidget* button = bar->widgetForAction(a);
            // Actions without a widget are skipped.
            if (button && !button->isVisible()) ++hidden;
            if (button && button->isVisible()) QVERIFY(button->geometry().right() <= bar->width());
        }
        // Qt gives the tool bar's extension button this object name.
        auto* extension = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(extension);
        // At 700 pixels some buttons must be hidden; at 1024 none are.
        QTEST(hidden > 0, "overflow");
        QCOMPARE(extension->isVisible(), hidden > 0);
    }
};

QTEST_MAIN(TestLayout)
#include "test_layout.moc"
