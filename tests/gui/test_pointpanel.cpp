// The point panel: Edit Point shows the picked vertex, Save and Return write it back and the
// model is rebuilt, a field that is not a number keeps its coordinate, and a picked face
// removes the panel.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "guitestutil.h"
#include "model/modelclass.h"
#include "panels/pointcontrol.h"

using guitest::Fixture;

namespace {

const QByteArray kTriangle = "OFF\n3 1 0\n1 2.5 -3\n1234567 0 0\n0 1 0\n3 0 1 2\n";

void pick(ModelClass* m, int mode, int element) {
    m->pickList = 1;
    m->pickZone = 0;
    m->pickElement = element;
    m->pickMode = mode;
}

}  // namespace

class PointPanelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initPolyvaneResources(); }

    void showsAndWritesThePickedVertex() {
        Fixture fx;
        Polyvane& w = *fx.window;
        QVERIFY(w.loadFile(fx.file(QStringLiteral("t.off"), kTriangle)));
        ModelClass* model = fx.list().current();
        pick(model, 1, 0);
        w.updateState();
        QVERIFY(w.action(ActionId::EditPoint)->isEnabled());
        w.action(ActionId::EditPoint)->trigger();
        auto* panel = qobject_cast<PointControl*>(w.panel(PanelKind::Point));
        QVERIFY(panel);
        QCOMPARE(panel->windowTitle(), QStringLiteral("Point control"));
        QCOMPARE(panel->lnEd_X->text(), QStringLiteral("1"));
        QCOMPARE(panel->lnEd_Y->text(), QStringLiteral("2.5"));
        QCOMPARE(panel->lnEd_Z->text(), QStringLiteral("-3"));

        pick(model, 1, 1);
        w.action(ActionId::EditPoint)->trigger();
        panel = qobject_cast<PointControl*>(w.panel(PanelKind::Point));
        QCOMPARE(panel->lnEd_X->text(), QStringLiteral("1.23457e+06"));

        // Return in Y moves the vertex and the model is rebuilt around it.
        panel->lnEd_X->setText(QStringLiteral("2"));
        panel->lnEd_Y->setText(QStringLiteral("7"));
        QTest::keyClick(panel->lnEd_Y, Qt::Key_Return);
        const Mesh* mesh = model->meshes.first();
        QCOMPARE(mesh->Vertices[3], 2.0);
        QCOMPARE(mesh->Vertices[4], 7.0);
        QCOMPARE(mesh->BoxMax[1], 7.0f);
        QVERIFY(model->drawDataFlag);

        // A slip in one field leaves that coordinate alone; the others are written.
        panel->lnEd_X->setText(QStringLiteral("3"));
        panel->lnEd_Y->setText(QStringLiteral("abc"));
        panel->lnEd_Z->setText(QStringLiteral("4"));
        panel->pushButton->click();
        QCOMPARE(mesh->Vertices[3], 3.0);
        QCOMPARE(mesh->Vertices[4], 7.0);
        QCOMPARE(mesh->Vertices[5], 4.0);
    }

    void pickedFaceRemovesThePanel() {
        Fixture fx;
        Polyvane& w = *fx.window;
        QVERIFY(w.loadFile(fx.file(QStringLiteral("t.off"), kTriangle)));
        ModelClass* model = fx.list().current();
        pick(model, 1, 2);
        w.view()->pointEditClick();
        QVERIFY(w.panel(PanelKind::Point));
        pick(model, 2, 0);
        w.updateState();
        QVERIFY(!w.action(ActionId::EditPoint)->isEnabled());
        w.view()->pointEditClick();
        QTRY_VERIFY(!w.panel(PanelKind::Point));
        // A vertex number the zone does not hold is no pick either.
        pick(model, 1, 3);
        w.view()->pointEditClick();
        QVERIFY(!w.panel(PanelKind::Point));
    }
};

QTEST_MAIN(PointPanelTest)
#include "test_pointpanel.moc"
