// Rubber-band mass selection in the main window: what a band selects under the selection
// settings, the band painted during the drag, Edit selection and Clear selection.
#include <QAction>
#include <QListWidget>
#include <QtTest>
#include <cmath>

#include "guitestutil.h"
#include "model/camera.h"
#include "model/modelclass.h"
#include "panels/filterpanels.h"

using guitest::Fixture;

namespace {

// 4 x 2 unit quadrilaterals in z = 0 (quadrilateral 4 r + c at column c, row r; columns 0 and 1
// material 1, the others 2) and, nearer the viewer, a quadrilateral of material 3 that hides row
// 1 and reaches beyond the grid left and right.
QByteArray gridWithCover() {
    QByteArray off = "OFF\n19 9 0\n";
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i) off += QByteArray::number(i) + " " + QByteArray::number(j) + " 0\n";
    off += "-1 0.95 0.5\n5 0.95 0.5\n5 2.5 0.5\n-1 2.5 0.5\n";
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) {
            const int a = 5 * r + c;
            off += "4 " + QByteArray::number(a) + " " + QByteArray::number(a + 1) + " " +
                   QByteArray::number(a + 6) + " " + QByteArray::number(a + 5) + (c < 2 ? " 1\n" : " 2\n");
        }
    return off + "4 15 16 17 18 3\n";
}

// Where the model point (x, y, 0) shows, in widget pixels, as the last frame drew it.
QPoint widgetPoint(const ModelClass& m, double x, double y) {
    const double p[3] = {x, y, 0};
    double w[3] = {0, 0, 0};
    if (!Camera::project(p, m.modelview, m.projection, m.viewport, w)) return {};
    return QPoint(int(std::lround(w[0])), int(std::lround(m.viewport[3] - 1 - w[1])));
}

void send(QWidget* w, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void drag(QWidget* w, const QPoint& from, const QPoint& to) {
    send(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

QList<int> selectedQuads(const Mesh& mesh) {
    QList<int> out;
    for (int p = 0; p < mesh.CountOfPrimitives[4]; ++p)
        if (mesh.isSelected(4, p)) out << p;
    return out;
}

QColor pixel(GLWidget* view, const QPoint& at) {
    view->updateGL();
    return view->grabFrameBuffer().pixelColor(at);
}

int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

struct Loaded {
    Fixture fx;
    GLWidget* view = nullptr;
    ModelClass* model = nullptr;

    Loaded() {
        if (!fx.window->loadFile(fx.file(QStringLiteral("grid.off"), gridWithCover()))) return;
        view = fx.window->view();
        model = fx.list().current();
        view->updateGL();  // the frame whose matrices the band is measured in
    }
    // Turns mass select mode on through its action.
    void massSelectOn() {
        QAction* a = fx.window->action(ActionId::MassSelect);
        QVERIFY(a->isEnabled());
        a->trigger();
        QVERIFY(a->isChecked());
        QVERIFY(view->massSelectMode());
    }
    // A band from left of the grid to between vertex columns 2 and 3, over all three rows.
    void bandOverLeftHalf() { drag(view, widgetPoint(*model, -0.3, -0.3), widgetPoint(*model, 2.5, 2.3)); }
};

}  // namespace

class MassSelectTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initPolyvaneResources(); }

    void bandOverHalf_data() {
        QTest::addColumn<bool>("allPoints");
        QTest::addColumn<bool>("visibleOnly");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("all points") << true << false << QList<int>{0, 1, 4, 5};
        QTest::newRow("any point") << false << false << QList<int>{0, 1, 2, 4, 5, 6};
        // Row 1 lies behind the cover.
        QTest::newRow("all points, visible") << true << true << QList<int>{0, 1};
        QTest::newRow("any point, visible") << false << true << QList<int>{0, 1, 2};
    }
    void bandOverHalf() {
        QFETCH(bool, allPoints);
        QFETCH(bool, visibleOnly);
        QFETCH(QList<int>, expected);
        Loaded l;
        QVERIFY(l.model);
        l.view->config().selAllPoints = allPoints;
        l.view->config().selVisiblePrims = visibleOnly;
        l.view->config().selActiveMat = false;
        l.massSelectOn();
        QVERIFY(!l.fx.window->action(ActionId::EditSelectMaterial)->isEnabled());
        l.bandOverLeftHalf();
        QCOMPARE(selectedQuads(*l.model->meshes[0]), expected);
        QVERIFY(l.view->massSelectMode());
        QVERIFY(l.fx.window->action(ActionId::EditSelectMaterial)->isEnabled());
        QVERIFY(l.fx.window->action(ActionId::MassSelectClean)->isEnabled());
    }

    void editSelectionRenumbers() {
        Loaded l;
        QVERIFY(l.model);
        l.fx.window->action(ActionId::ViewFacesMaterial)->trigger();
        auto* panel = qobject_cast<MaterialsControl*>(l.fx.window->panel(PanelKind::Materials));
        QVERIFY(panel);
        l.view->config().selAllPoints = true;
        l.view->config().selVisiblePrims = false;
        l.massSelectOn();
        l.view->updateGL();
        l.bandOverLeftHalf();
        QCOMPARE(selectedQuads(*l.model->meshes[0]), (QList<int>{0, 1, 4, 5}));

        QStringList asked;
        l.view->setNumberPrompt([&](QWidget*, const QString& title, const QString& label, int value, int low,
                                    int high, int* result) {
            asked << QStringLiteral("%1|%2|%3|%4|%5").arg(title, label).arg(value).arg(low).arg(high);
            *result = 7;
            return true;
        });
        l.fx.window->action(ActionId::EditSelectMaterial)->trigger();
        QCOMPARE(asked, QStringList{"Change Material Number|Input new material number:|1|0|21474444"});
        QCOMPARE(l.model->meshes[0]->Materials[4], (std::vector<int>{7, 7, 2, 2, 7, 7, 2, 2, 3}));
        QStringList listed;
        for (int i = 0; i < panel->list()->count(); ++i) listed << panel->list()->item(i)->text();
        QCOMPARE(listed, (QStringList{"1", "2", "3", "7"}));

        // Cancelling changes nothing.
        l.view->setNumberPrompt([](QWidget*, const QString&, const QString&, int, int, int, int* result) {
            *result = 9;
            return false;
        });
        l.fx.window->action(ActionId::EditSelectMaterial)->trigger();
        QCOMPARE(l.model->meshes[0]->Materials[4], (std::vector<int>{7, 7, 2, 2, 7, 7, 2, 2, 3}));
    }

    // With "Select active material" a band takes only the picked face's material, and Edit
    // selection renumbers only the selected primitives of that material; without a pick both
    // act on everything.
    void pickedMaterialLimitsBandAndEdit() {
        Loaded l;
        QVERIFY(l.model);
        l.view->config().selAllPoints = false;
        l.view->config().selVisiblePrims = false;
        l.view->config().selActiveMat = true;
        const Mesh& mesh = *l.model->meshes[0];
        int triangle = -1;  // a face triangle of quadrilateral 2 (material 2)
        for (size_t t = 0; 2 * t + 1 < mesh.TriangleSources.size() && triangle < 0; ++t)
            if (mesh.TriangleSources[2 * t] == 4 && mesh.TriangleSources[2 * t + 1] == 2) triangle = int(t);
        QVERIFY(triangle >= 0);
        auto pickQuad2 = [&] {
            l.model->pickList = 1;
            l.model->pickZone = 0;
            l.model->pickElement = triangle;
            l.model->pickMode = 2;
        };
        pickQuad2();
        l.massSelectOn();
        l.bandOverLeftHalf();
        QCOMPARE(selectedQuads(mesh), (QList<int>{2, 6}));
        l.model->resetPick();
        l.bandOverLeftHalf();
        QCOMPARE(selectedQuads(mesh), (QList<int>{0, 1, 2, 4, 5, 6}));

        pickQuad2();
        l.view->setNumberPrompt([](QWidget*, const QString&, const QString&, int, int, int, int* result) {
            *result = 9;
            return true;
        });
        l.fx.window->action(ActionId::EditSelectMaterial)->trigger();
        QCOMPARE(mesh.Materials[4], (std::vector<int>{1, 1, 9, 2, 1, 1, 9, 2, 3}));
    }

    void bandOverEmptySpaceEndsMassSelect() {
        Loaded l;
        QVERIFY(l.model);
        l.massSelectOn();
        l.bandOverLeftHalf();
        const QList<int> before = selectedQuads(*l.model->meshes[0]);
        QVERIFY(!before.isEmpty());
        drag(l.view, QPoint(2, 2), QPoint(12, 12));
        QVERIFY(!l.view->massSelectMode());
        QVERIFY(!l.fx.window->action(ActionId::MassSelect)->isChecked());
        QCOMPARE(selectedQuads(*l.model->meshes[0]), before);
    }

    void clearSelectionLeavesThePicture() {
        Loaded l;
        QVERIFY(l.model);
        l.view->config().selAllPoints = true;
        l.view->config().selVisiblePrims = false;
        const QPoint quad0 = widgetPoint(*l.model, 0.5, 0.5);
        const QColor plain = pixel(l.view, quad0);
        l.massSelectOn();
        l.bandOverLeftHalf();
        QVERIFY(l.model->meshes[0]->isSelected(4, 0));
        QVERIFY(distance(pixel(l.view, quad0), plain) > 30);
        l.fx.window->action(ActionId::MassSelectClean)->trigger();
        QVERIFY(selectedQuads(*l.model->meshes[0]).isEmpty());
        for (const std::vector<int>& faces : l.model->meshes[0]->SelectedFaces) QVERIFY(faces.empty());
        QVERIFY(distance(pixel(l.view, quad0), plain) <= 6);
        QVERIFY(!l.fx.window->action(ActionId::MassSelectClean)->isEnabled());
        QVERIFY(!l.fx.window->action(ActionId::EditSelectMaterial)->isEnabled());
    }

    // During the drag the view shows the picture of the press with the band over it: a model
    // hidden after the press still shows, so nothing was drawn again.
    void bandIsPaintedOverThePressPicture() {
        Loaded l;
        QVERIFY(l.model);
        const QPoint quad3 = widgetPoint(*l.model, 3.5, 0.5);
        const QColor shown = pixel(l.view, quad3);
        l.massSelectOn();
        const QPoint from = widgetPoint(*l.model, -0.3, -0.3), to = widgetPoint(*l.model, 2.5, 2.3);
        send(l.view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        l.model->visible = false;
        send(l.view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        const QRect band = l.view->rubberBand();
        QCOMPARE(band, QRect(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                             QPoint(std::max(from.x(), to.x()) - 1, std::max(from.y(), to.y()) - 1)));
        l.view->repaint();
        const QImage painted = l.view->grabFrameBuffer();
        QVERIFY(distance(painted.pixelColor(quad3), shown) <= 6);
        // The band's left edge, within the pen's pixel rounding.
        bool edge = false;
        for (int x = band.left() - 1; x <= band.left() + 1; ++x)
            edge = edge || distance(painted.pixelColor(x, band.center().y()), QColor(Qt::darkMagenta)) <= 6;
        QVERIFY(edge);
        // The release draws the frame again: the hidden model goes.
        send(l.view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QVERIFY(l.view->rubberBand().isNull());
        QVERIFY(distance(pixel(l.view, quad3), shown) > 30);
    }
};

QTEST_MAIN(MassSelectTest)
#include "test_massselect.moc"
