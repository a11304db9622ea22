// The "Cells neighbours" panel in the window: made hidden and listed in the Panels menu,
// refreshed (not rebuilt) when the model changes; its four modes on a 10 x 10 x 10 grid and on
// 3 x 3 x 3 hexahedra, and the selection drawn in the picture.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTranslator>
#include <QtTest>

#include "guitestutil.h"
#include "model/modelclass.h"
#include "panels/neighbourscontrol.h"
#include "view/glwidget.h"

using guitest::Fixture;

namespace {

// A grid of n x n x n vertices at integer coordinates.
QByteArray gridFile(int n) {
    return QStringLiteral(
               "# vtk DataFile Version 2.0\ngrid\nASCII\nDATASET STRUCTURED_POINTS\n"
               "DIMENSIONS %1 %1 %1\nORIGIN 0 0 0\nSPACING 1 1 1\n")
        .arg(n)
        .toLatin1();
}

// n x n x n unit hexahedra; cell (i, j, k) is number i + n (j + n k), vertex (i, j, k) is
// i + (n + 1)(j + (n + 1) k).
QByteArray hexFile(int n) {
    const int s = n + 1;
    QByteArray out = "# vtk DataFile Version 2.0\nhex\nASCII\nDATASET UNSTRUCTURED_GRID\nPOINTS " +
                     QByteArray::number(s * s * s) + " float\n";
    for (int k = 0; k < s; ++k)
        for (int j = 0; j < s; ++j)
            for (int i = 0; i < s; ++i) out += QStringLiteral("%1 %2 %3\n").arg(i).arg(j).arg(k).toLatin1();
    auto v = [s](int i, int j, int k) { return i + s * (j + s * k); };
    out += "CELLS " + QByteArray::number(n * n * n) + " " + QByteArray::number(9 * n * n * n) + "\n";
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                out += QStringLiteral("8 %1 %2 %3 %4 %5 %6 %7 %8\n")
                           .arg(v(i, j, k))
                           .arg(v(i + 1, j, k))
                           .arg(v(i + 1, j + 1, k))
                           .arg(v(i, j + 1, k))
                           .arg(v(i, j, k + 1))
                           .arg(v(i + 1, j, k + 1))
                           .arg(v(i + 1, j + 1, k + 1))
                           .arg(v(i, j + 1, k + 1))
                           .toLatin1();
    out += "CELL_TYPES " + QByteArray::number(n * n * n) + "\n";
    for (int c = 0; c < n * n * n; ++c) out += "12\n";
    return out;
}

// Two ordered zones: 6 x 5 x 4 vertices, then 3 x 3 x 2.
QByteArray twoGrids() {
    QByteArray out = "VARIABLES = \"X\" \"Y\" \"Z\"\n";
    for (const auto& size : {std::array<int, 3>{6, 5, 4}, std::array<int, 3>{3, 3, 2}}) {
        out += QStringLiteral("ZONE I=%1, J=%2, K=%3, F=POINT\n")
                   .arg(size[0])
                   .arg(size[1])
                   .arg(size[2])
                   .toLatin1();
        for (int k = 0; k < size[2]; ++k)
            for (int j = 0; j < size[1]; ++j)
                for (int i = 0; i < size[0]; ++i)
                    out += QStringLiteral("%1 %2 %3\n").arg(i).arg(j).arg(k).toLatin1();
    }
    return out;
}

int selectedCount(const Mesh& m) {
    int n = 0;
    for (const auto& slot : m.SelectedPrimitives)
        for (unsigned char f : slot) n += f != 0;
    return n;
}

QStringList kinds(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

// Return in a field: the recompute that always runs.
void enter(QSpinBox* box, int value) {
    box->setValue(value);
    QTest::keyClick(box, Qt::Key_Return);
}

NeighboursControl* shownPanel(Polyvane& w) {
    auto* panel = qobject_cast<NeighboursControl*>(w.panel(PanelKind::Neighbours));
    if (!panel) return nullptr;
    panel->toggleViewAction()->trigger();
    return panel;
}

bool reddish(const QColor& c) { return c.red() > 80 && c.red() > 2 * c.green() && c.red() > 2 * c.blue(); }

}  // namespace

class NeighboursPanelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initPolyvaneResources(); }

    // Created hidden and listed in the Panels menu; a new current model refreshes the same
    // panel, which keeps its mode; the root model current removes it.
    void lifecycle() {
        Fixture fx;
        Polyvane& w = *fx.window;
        QVERIFY(!w.panel(PanelKind::Neighbours));
        QVERIFY(w.loadFile(fx.file(QStringLiteral("g.vtk"), gridFile(10))));
        auto* panel = qobject_cast<NeighboursControl*>(w.panel(PanelKind::Neighbours));
        QVERIFY(panel);
        QVERIFY(panel->isHidden());
        QCOMPARE(panel->windowTitle(), QStringLiteral("Cells neighbours"));
        QVERIFY(w.panelsMenu()->actions().contains(panel->toggleViewAction()));
        QCOMPARE(w.dockWidgetArea(panel), Qt::LeftDockWidgetArea);
        QVERIFY(panel->width() >= 160 && panel->height() >= 275);
        panel->toggleViewAction()->trigger();
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->label_i->text(), QStringLiteral("I (0..8)"));
        QVERIFY(panel->spinBox_i->isVisible() && !panel->comboBox_type->isVisible());
        QVERIFY(!panel->spinBox_zone->isVisible());  // a single zone
        panel->rbCurSel->setChecked(true);
        QVERIFY(!panel->groupBox_3->isVisible());

        QVERIFY(w.loadFile(fx.file(QStringLiteral("h.vtk"), hexFile(3))));
        QCOMPARE(w.panel(PanelKind::Neighbours), panel);
        QVERIFY(panel->rbCurSel->isChecked());
        QVERIFY(!panel->comboBox_type->isHidden() && panel->spinBox_i->isHidden());
        QCOMPARE(kinds(panel->comboBox_type), QStringList{"Hexahedron"});

        QAction* toggle = panel->toggleViewAction();
        fx.list().setCurrent(0);
        w.updateState();
        QVERIFY(!w.panel(PanelKind::Neighbours));
        QVERIFY(!w.panelsMenu()->actions().contains(toggle));
    }

    void gridModes() {
        Fixture fx;
        Polyvane& w = *fx.window;
        QVERIFY(w.loadFile(fx.file(QStringLiteral("g.vtk"), gridFile(10))));
        NeighboursControl* panel = shownPanel(w);
        QVERIFY(panel);
        ModelClass* model = fx.list().current();
        Grid* grid = model->grids.first();

        // A value change alone recomputes nothing while neighbours are not found on the fly.
        panel->spinBox_level_num->setValue(2);
        QCOMPARE(grid->selectedPointCount(), 0);
        enter(panel->spinBox_i, 0);
        QCOMPARE(grid->selectedPointCount(), 3 * 48);  // cells 0..1 per axis: 24 quadrilaterals
        w.view()->config().neighOnFly = true;
        panel->spinBox_i->setValue(4);  // cells 3..5 along I: sides 3, 2, 2
        const int box = 12 * (2 * 2 + 3 * 2 + 3 * 2);
        QCOMPARE(grid->selectedPointCount(), box);
        w.view()->config().neighOnFly = false;
        // The one-level rule is for meshes only.
        panel->checkBox_one_level->click();
        QCOMPARE(grid->selectedPointCount(), box);

        model->pickList = 2, model->pickZone = 0, model->pickElement = 4 + 10 * (5 + 10 * 6),
        model->pickMode = 1;
        panel->rbSelByCurrVert->setChecked(true);
        QVERIFY(!panel->groupBox_3->isVisible() && panel->groupBoxLvl->isVisible());
        enter(panel->spinBox_level_num, 1);
        QCOMPARE(grid->selectedPointCount(), 3 * 48);  // the eight cells around the vertex

        // A picked face of the outer surface: triangle 0 lies on cell (0, 0, 0).
        model->pickMode = 2, model->pickElement = 0;
        panel->rbCurSel->setChecked(true);
        enter(panel->spinBox_level_num, 2);
        QCOMPARE(grid->selectedPointCount(), 3 * 48);

        panel->rbSelVertex->setChecked(true);
        QVERIFY(panel->groupBox_Vertex->isVisible() && !panel->groupBoxLvl->isVisible());
        QCOMPARE(panel->spinBox_VertNum->maximum(), 999);
        enter(panel->spinBox_VertNum, 123);
        QCOMPARE(QVector<int>({model->pickList, model->pickZone, model->pickElement, model->pickMode}),
                 QVector<int>({2, 0, 123, 1}));
        QCOMPARE(grid->selectedPointCount(), 3 * 48);  // nothing selected
    }

    // The selection in the picture: a box over the whole grid turns its faces to the selection
    // colour.
    void selectionIsDrawn() {
        Fixture fx;
        Polyvane& w = *fx.window;
        w.view()->config().selection = QStringLiteral("#FF0000");
        w.view()->applyViewConfig();
        QVERIFY(w.loadFile(fx.file(QStringLiteral("g.vtk"), gridFile(10))));
        NeighboursControl* panel = shownPanel(w);
        QVERIFY(panel);
        GLWidget* view = w.view();
        auto centre = [view] {
            view->updateGL();
            const QImage img = view->grabFrameBuffer();
            return img.pixelColor(img.width() / 2 + 3, img.height() / 2 + 3);
        };
        QVERIFY(!reddish(centre()));
        panel->spinBox_level_num->setValue(10);
        enter(panel->spinBox_i, 4);
        QVERIFY2(reddish(centre()), qPrintable(centre().name()));
    }

    void meshModes() {
        Fixture fx;
        Polyvane& w = *fx.window;
        QVERIFY(w.loadFile(fx.file(QStringLiteral("h.vtk"), hexFile(3))));
        NeighboursControl* panel = shownPanel(w);
        QVERIFY(panel);
        ModelClass* model = fx.list().current();
        Mesh* mesh = model->meshes.first();
        QCOMPARE(kinds(panel->comboBox_type), QStringList{"Hexahedron"});
        QCOMPARE(panel->label_j->text(), QStringLiteral("Cell num (27)"));
        QCOMPARE(panel->spinBox_j->maximum(), 26);
        QVERIFY(!panel->spinBox_i->isVisible() && !panel->spinBox_zone->isVisible());

        QVERIFY(!w.action(ActionId::EditSelectMaterial)->isEnabled());
        panel->spinBox_level_num->setValue(2);
        enter(panel->spinBox_j, 0);
        QCOMPARE(selectedCount(*mesh), 8);
        QVERIFY(model->massSelect);
        // The selection's commands and the multi-select switch follow the panel's selection.
        QVERIFY(w.action(ActionId::EditSelectMaterial)->isEnabled() &&
                w.action(ActionId::MassSelectClean)->isEnabled());
        QVERIFY(w.action(ActionId::MassSelectCheck)->isChecked());
        QVERIFY(mesh->selectedPointCount() > 0);
        panel->checkBox_one_level->click();  // recomputes: the ring without the cell
        QCOMPARE(selectedCount(*mesh), 7);
        QVERIFY(!mesh->isSelected(KIND_HEXAHEDRON, 0));
        enter(panel->spinBox_j, 13);
        QCOMPARE(selectedCount(*mesh), 26);
        enter(panel->spinBox_level_num, 1);
        QCOMPARE(selectedCount(*mesh), 1);

        // The current selection grows by a level; with the rule on only the new ring stays.
        panel->rbCurSel->setChecked(true);
        QTest::keyClick(panel->spinBox_level_num, Qt::Key_Return);
        QCOMPARE(selectedCount(*mesh), 26);
        QVERIFY(!mesh->isSelected(KIND_HEXAHEDRON, 13));
        // Multi-select off and a face picked: the face's cell starts afresh.
        model->setMassSelect(false);
        int t = 0;
        while (2 * size_t(t) + 1 < mesh->TriangleSources.size() &&
               mesh->TriangleSources[2 * size_t(t) + 1] != 0)
            ++t;
        QVERIFY(2 * size_t(t) + 1 < mesh->TriangleSources.size());
        model->pickList = 1, model->pickZone = 0, model->pickElement = t, model->pickMode = 2;
        panel->checkBox_one_level->click();  // off again, and recomputes
        QCOMPARE(selectedCount(*mesh), 8);
        QVERIFY(mesh->isSelected(KIND_HEXAHEDRON, 0) && model->massSelect);

        const int middle = 1 + 4 * (1 + 4 * 1);
        model->pickList = 1, model->pickZone = 0, model->pickElement = middle, model->pickMode = 1;
        panel->rbSelByCurrVert->setChecked(true);
        QTest::keyClick(panel->spinBox_level_num, Qt::Key_Return);
        QCOMPARE(selectedCount(*mesh), 8);  // the cells around vertex (1, 1, 1)
        QVERIFY(mesh->isSelected(KIND_HEXAHEDRON, 13) && !mesh->isSelected(KIND_HEXAHEDRON, 26));

        panel->rbSelVertex->setChecked(true);
        QCOMPARE(panel->spinBox_VertNum->maximum(), 63);
        enter(panel->spinBox_VertNum, 5);
        QCOMPARE(QVector<int>({model->pickList, model->pickZone, model->pickElement, model->pickMode}),
                 QVector<int>({1, 0, 5, 1}));
        QCOMPARE(selectedCount(*mesh), 8);
    }

    // A mesh zone without primitives: no kind, no cell number, and Cell by number does nothing.
    void emptyKindList() {
        Fixture fx;
        Polyvane& w = *fx.window;
        QVERIFY(w.loadFile(fx.file(QStringLiteral("p.off"), "OFF\n2 0 0\n0 0 0\n1 2 3\n")));
        NeighboursControl* panel = shownPanel(w);
        QVERIFY(panel);
        QCOMPARE(panel->comboBox_type->count(), 0);
        QVERIFY(!panel->comboBox_type->isEnabled() && !panel->spinBox_j->isEnabled());
        QCOMPARE(panel->label_j->text(), QStringLiteral("Cell num (0)"));
        panel->checkBox_one_level->click();
        ModelClass* model = fx.list().current();
        QVERIFY(model->meshes.first()->SelectedPrimitives.empty());
        QVERIFY(!model->massSelect);
        // A model with cells enables them again on refresh.
        QVERIFY(w.loadFile(fx.file(QStringLiteral("h.vtk"), hexFile(1))));
        QVERIFY(panel->comboBox_type->isEnabled() && panel->spinBox_j->isEnabled());
        QCOMPARE(panel->label_j->text(), QStringLiteral("Cell num (1)"));
    }

    // Two grids: the zone fields show, and a smaller grid lowers I, J, K to its own last cells.
    void gridZoneChange() {
        Fixture fx;
        Polyvane& w = *fx.window;
        QVERIFY(w.loadFile(fx.file(QStringLiteral("z.dat"), twoGrids())));
        NeighboursControl* panel = shownPanel(w);
        QVERIFY(panel);
        QVERIFY(panel->spinBox_zone->isVisible());
        QCOMPARE(panel->label_zone->text(), QStringLiteral("Zone (1)"));
        QCOMPARE(QVector<int>(
                     {panel->spinBox_i->maximum(), panel->spinBox_j->maximum(), panel->spinBox_k->maximum()}),
                 QVector<int>({4, 3, 2}));
        panel->spinBox_i->setValue(4);
        panel->spinBox_j->setValue(1);
        panel->spinBox_k->setValue(2);
        panel->spinBox_zone->setValue(1);
        QCOMPARE(
            QVector<int>({panel->spinBox_i->value(), panel->spinBox_j->value(), panel->spinBox_k->value()}),
            QVector<int>({1, 1, 0}));
        QCOMPARE(panel->spinBox_i->maximum(), 1);
        enter(panel->spinBox_level_num, 1);
        ModelClass* model = fx.list().current();
        QCOMPARE(model->grids[1]->selectedPointCount(), 36);
        QCOMPARE(model->grids[0]->selectedPointCount(), 0);
        panel->spinBox_zone_vert->setValue(1);
        QCOMPARE(panel->spinBox_VertNum->maximum(), 17);
    }

    // Kinds are read back from the names the list shows, in either language.
    void kindNames() {
        QCOMPARE(NeighboursControl::kindFromText(QStringLiteral("Pyramid")), 103);
        QCOMPARE(NeighboursControl::kindFromText(QStringLiteral("Triangle prism")), 104);
        QCOMPARE(NeighboursControl::kindFromText(QStringLiteral("Tetrahedron")), 101);
        QCOMPARE(NeighboursControl::kindFromText(QStringLiteral("Hexahedron")), 108);
        QCOMPARE(NeighboursControl::kindFromText(QStringLiteral("12")), 12);
        QTranslator russian;
        QVERIFY(russian.load(QStringLiteral(":/ru_translate")));
        QApplication::installTranslator(&russian);
        GLWidget view;
        NeighboursControl panel(nullptr, &view, nullptr);
        QCOMPARE(panel.windowTitle(), QString::fromUtf8("Соседи ячеек"));
        QCOMPARE(panel.rbCurSel->text(), QString::fromUtf8("Текущее выделение"));
        QCOMPARE(NeighboursControl::kindFromText(QString::fromUtf8("Пирамида")), 103);
        QApplication::removeTranslator(&russian);
    }
};

QTEST_MAIN(NeighboursPanelTest)
#include "test_neighbourspanel.moc"
