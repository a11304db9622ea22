// The derived-view panels when memory runs out during a build: the user is told so, in place of
// "There are no points" or nothing, and no partial model is adopted.
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "failingalloc.h"
#include "formats/loadresult.h"
#include "guitestutil.h"
#include "model/modelclass.h"
#include "panels/derivedpanels.h"
#include "panels/intersectioncontrol.h"
#include "panels/isosurfacecontrol.h"

namespace {

using testutil::LargeAllocationsFail;

// An n x n x n Tecplot grid at integer points with F = x: big enough for a cut's or an
// isosurface's arrays to pass 64 KiB.
QByteArray grid(int n) {
    QByteArray text = "VARIABLES = \"X\" \"Y\" \"Z\" \"F\"\nZONE I=" + QByteArray::number(n) +
                      ", J=" + QByteArray::number(n) + ", K=" + QByteArray::number(n) + ", F=POINT\n";
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                text += QByteArray::number(i) + ' ' + QByteArray::number(j) + ' ' + QByteArray::number(k) +
                        ' ' + QByteArray::number(i) + '\n';
    return text;
}

}  // namespace

class TestPanelsMemory : public QObject {
    Q_OBJECT

private slots:
    void buildsThatRunOutOfMemorySaySo_data() {
        QTest::addColumn<int>("panel");
        QTest::newRow("grid cut") << int(PanelKind::Intersect);
        QTest::newRow("isosurface") << int(PanelKind::Iso);
    }
    void buildsThatRunOutOfMemorySaySo() {
        QFETCH(int, panel);
        guitest::Fixture fx;
        QVERIFY(fx.window->loadFile(fx.file(QStringLiteral("grid.dat"), grid(30))));
        ModelClass* source = fx.list().current();
        QWidget* w = fx.window->panel(PanelKind(panel));
        if (!w) w = createDerivedPanel(PanelKind(panel), fx.window.get(), fx.window->view(), fx.window.get());
        QVERIFY(w);
        {
            LargeAllocationsFail fail;
            if (auto* cut = qobject_cast<IntersectControl*>(w)) {
                cut->lineEdit_point->setText(QStringLiteral("10;0;0"));
                cut->lineEdit_normal->setText(QStringLiteral("1;0;0"));
                cut->pushButton_OK->click();
            } else if (auto* iso = qobject_cast<IsoControl*>(w)) {
                iso->ChangeView();
            }
        }
        QCOMPARE(guitest::warningsShown(fx.dialogs),
                 QStringList{QStringLiteral("Warning|") + loadResultMessage(LoadResult::NoMemory)});
        QCOMPARE(fx.list().count(), 2);
        QCOMPARE(fx.list().current(), source);
        QVERIFY(source->children.isEmpty());
        if (w != fx.window->panel(PanelKind(panel))) delete w;
    }
};

QTEST_MAIN(TestPanelsMemory)
#include "test_panels_memory.moc"
