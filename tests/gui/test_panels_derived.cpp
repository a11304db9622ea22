// The panels of the derived views under a virtual display: function colouring and its legend,
// the plane cut, isosurfaces, IJK surfaces, stereo and opacity, driven through their widgets,
// checked on the model tree and on the pixels of the frame.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTreeWidgetItem>
#include <QtTest>
#include <cmath>

#include "guitestutil.h"
#include "model/modelclass.h"
#include "panels/colorsizecontrol.h"
#include "panels/derivedpanels.h"
#include "panels/functioncontrol.h"
#include "panels/gradientcontrol.h"
#include "panels/ijkcontrol.h"
#include "panels/intersectioncontrol.h"
#include "panels/isosurfacecontrol.h"
#include "panels/objectscontrol.h"
#include "panels/opacitycontrol.h"
#include "panels/panelhost.h"
#include "panels/stereocontrol.h"

namespace {

// Ordered Tecplot zones of I x J x K vertices at integer points, x shifted per zone, with the
// vertex function F = x.
QByteArray tecplotGrids(int I, int J, int K, int zones = 1) {
    // The header declares four variables: the coordinates and the function F.
    QByteArray text = "VARIABLES = \"X\" \"Y\" \"Z\" \"F\"\n";
    for (int z = 0; z < zones; ++z) {
        // Each pass writes one POINT zone; zone z is shifted by 3 in x, so for I = 3 zone 0 covers
        // x 0..2 and zone 1 covers x 3..5.
        text += QByteArray("ZONE I=") + QByteArray::number(I) + ", J=" + QByteArray::number(J) +
                ", K=" + QByteArray::number(K) + ", F=POINT\n";
        // Points are written with i fastest, then j, then k, the order in which an ordered POINT
        // zone is read.
        for (int k = 0; k < K; ++k)
            for (int j = 0; j < J; ++j)
                for (int i = 0; i < I; ++i) {
                    // F equals x, so the function rises along x: in a 3 x 3 x 3 zone it runs over
                    // [0, 2].
                    const int x = i + 3 * z;
                    text += QByteArray::number(x) + ' ' + QByteArray::number(j) + ' ' +
                            QByteArray::number(k) + ' ' + QByteArray::number(x) + '\n';
                }
    }
    return text;
}

// A 3 x 2 x 1 grid with one cell-centred function and no vertex function.
const QByteArray kCellOnlyGrid =
    "VARIABLES = \"X\" \"Y\" \"Z\" \"C\"\n"
    "ZONE I=3, J=2, K=1, DATAPACKING=BLOCK, VARLOCATION=([4]=CELLCENTERED)\n"
    "0 1 2 0 1 2\n0 0 0 1 1 1\n0 0 0 0 0 0\n7 8\n";

// The thresholds are loose enough to accept a shaded palette end: bluish wants strong blue with
// weak red and green, and reddish the reverse.
bool bluish(const QColor& c) { return c.blue() > 150 && c.red() < 80 && c.green() < 80; }
bool reddish(const QColor& c) { return c.red() > 150 && c.blue() < 80 && c.green() < 80; }

int childCount(const ModelClass* m) { return m->children.size(); }

// A host that is no main window: it records what a panel asks of it.
struct RecordingHost : PanelHost {
    // Each host call is kept in order as text, so a test can compare the whole sequence at once.
    QStringList calls;
    QString status;
    // Reports no existing panel; createPanel only records the request and builds nothing.
    QDockWidget* panel(PanelKind) const override { return nullptr; }
    QDockWidget* createPanel(PanelKind kind) override {
        calls << QStringLiteral("create %1").arg(int(kind));
        return nullptr;
    }
    void removePanel(PanelKind kind) override { calls << QStringLiteral("remove %1").arg(int(kind)); }
    void updateState() override { calls << QStringLiteral("state"); }
    // Records "warn title|text", the same form the window's recorded warnings take, so both are
    // checked alike.
    void warn(QWidget*, const QString& title, const QString& text) override {
        calls << QStringLiteral("warn ") + title + QLatin1Char('|') + text;
    }
    QString statusText() const override { return status; }
    void setStatusText(const QString& text) override { status = text; }
};

}  // namespace

class TestPanelsDerived : public QObject {
    Q_OBJECT

    std::unique_ptr<guitest::Fixture> fx;
    // Panels built by the test itself; cleanup deletes them.
    QList<QDockWidget*> made;

    Polyvane* window() { return fx->window.get(); }
    GLWidget* view() { return fx->window->view(); }
    ModelListClass& list() { return fx->list(); }

    // Returns the model that loading made current, or nullptr when the file failed to load.
    ModelClass* load(const QString& name, const QByteArray& text) {
        const QString path = fx->file(name, text);
        if (!window()->loadFile(path)) return nullptr;
        return list().current();
    }

    // The window's panel of that kind when the window builds it, else one made here.
    template <class T>
    T* panel(PanelKind kind) {
        // Uses the window's panel when it exists; otherwise builds one with the window as host and
        // records it in made for cleanup.
        if (auto* p = qobject_cast<T*>(window()->panel(kind))) return p;
        auto* p = qobject_cast<T*>(createDerivedPanel(kind, window(), view(), window()));
        made.append(p);
        return p;
    }

    // The panels' warnings reach the user through their host, the window.
    QStringList warnings() const { return guitest::warningsShown(fx->dialogs); }

    // updateGL renders the current state before the framebuffer is grabbed, so the pixels reflect
    // the last change.
    QImage frame() {
        view()->updateGL();
        return view()->grabFrameBuffer();
    }

private slots:
    // A new fixture for each test, so models, panels and warnings never carry over from one test
    // to the next.
    void init() { fx = std::make_unique<guitest::Fixture>(); }

    void cleanup() {
        // Panels made here are deleted before the fixture, so they go before the window and view
        // they were given.
        qDeleteAll(made);
        made.clear();
        fx.reset();
    }

    // ---- function colouring, palette and legend

    void functionModeColoursGridByPalette() {
        ModelClass* m = load(QStringLiteral("flat.dat"), tecplotGrids(3, 3, 1));
        QVERIFY(m);
        // 1 marks a vertex function here; the cell-only grid gives 2.
        QCOMPARE(m->functionLocation, 1);
        window()->action(ActionId::ViewFacesFunction)->trigger();
        QCOMPARE(m->view.FacesMode, 5);
        // Rescales, then zooms out, so the whole square is in the frame.
        view()->rescaleModel();
        view()->zoom(-360);  // the whole square inside the view
        const QImage img = frame();
        // Scans the middle row: left and right are the first and last pixels that differ from the
        // background colour at x = 0.
        const int y = img.height() / 2;
        const QColor bg = img.pixelColor(0, y);
        int left = -1, right = -1;
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixelColor(x, y) == bg) continue;
            if (left < 0) left = x;
            right = x;
        }
        QVERIFY2(left >= 0 && right - left > 40, "the grid is not in the frame");
        // F = x: the lowest values are the palette's first entry (blue), the highest its last (red).
        QVERIFY2(bluish(img.pixelColor(left + 3, y)), qPrintable(img.pixelColor(left + 3, y).name()));
        QVERIFY2(reddish(img.pixelColor(right - 3, y)), qPrintable(img.pixelColor(right - 3, y).name()));
    }

    void legendDrawsPaletteTopHighest() {
        QVERIFY(load(QStringLiteral("flat.dat"), tecplotGrids(3, 3, 1)));
        // Builds the palette before the legend is made, so the legend has colours to draw.
        buildPalette(view()->colorPalette());
        auto* legend = panel<GradientControl>(PanelKind::Gradient);
        QVERIFY(legend);
        // The drawing's coordinates count from the top of the panel's contents.
        QWidget* contents = legend->widget();
        const QImage img = contents->grab().toImage();
        // The top of the bar, at y = 27, shows the highest value's red; the bottom, at y = 222,
        // shows the lowest value's blue.
        QVERIFY2(reddish(img.pixelColor(15, 27)), qPrintable(img.pixelColor(15, 27).name()));
        QVERIFY2(bluish(img.pixelColor(15, 222)), qPrintable(img.pixelColor(15, 222).name()));
        QVERIFY(contents->height() >= 250);
        // Grabbed while the function is still set, for the title-bar comparison below.
        const QImage withName = legend->grab().toImage();
        // Without a function nothing is painted over the panel.
        list().current()->functionLocation = 0;
        const QImage empty = contents->grab().toImage();
        QVERIFY(!reddish(empty.pixelColor(15, 27)) && !bluish(empty.pixelColor(15, 222)));
        // The function's name stays off the panel's own title bar.
        const QImage plain = legend->grab().toImage();
        // The title bar is the band above the contents widget; it must look the same with and
        // without a function.
        const QRect titleBar(0, 0, legend->width(), contents->y());
        QVERIFY(titleBar.height() > 0);
        QCOMPARE(withName.copy(titleBar), plain.copy(titleBar));
    }

    void clampFunctionRange_data() {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("wantMin");
        QTest::addColumn<double>("wantMax");
        // The function runs over [0, 10].
        QTest::newRow("inside") << 2.0 << 7.0 << 2.0 << 7.0;
        // clampFunctionRange orders the pair; then a min above the range falls back to the range's
        // low end, and a max below it to the high end.
        QTest::newRow("swapped") << 5.0 << 1.0 << 1.0 << 5.0;
        QTest::newRow("min above the range") << 12.0 << 7.0 << 0.0 << 7.0;
        QTest::newRow("max below the range") << 2.0 << -3.0 << 2.0 << 10.0;
        QTest::newRow("wider than the range") << -4.0 << 40.0 << 0.0 << 10.0;
    }
    void clampFunctionRange() {
        QFETCH(double, min);
        QFETCH(double, max);
        ::clampFunctionRange(min, max, 0.0, 10.0);
        QTEST(min, "wantMin");
        QTEST(max, "wantMax");
    }

    void functionRangeCutOfGridAddsChildModel() {
        ModelClass* source = load(QStringLiteral("cube.dat"), tecplotGrids(3, 3, 3));
        QVERIFY(source);
        auto* f = panel<FunctionControl>(PanelKind::Function);
        // The combo box lists the single function F, and the fields start at its range [0, 2].
        QCOMPARE(f->comboBox->count(), 1);
        QCOMPARE(f->lineEdit_min->text(), QStringLiteral("0"));
        QCOMPARE(f->lineEdit_max->text(), QStringLiteral("2"));

        // "All" keeps every cell and builds nothing.
        f->pushButton->click();
        QCOMPARE(list().count(), 2);

        f->checkBox_all->setChecked(false);
        QVERIFY(f->lineEdit_min->isEnabled());
        f->lineEdit_min->setText(QStringLiteral("1"));
        // A max below the range is reset to the range's high end, 2, which the field then shows.
        f->lineEdit_max->setText(QStringLiteral("-5"));  // below the range: becomes the maximum
        f->pushButton->click();
        QCOMPARE(f->lineEdit_max->text(), QStringLiteral("2"));
        QCOMPARE(list().count(), 3);
        ModelClass* cut = list().current();
        QVERIFY(cut != source);
        QCOMPARE(cut->parentModel, source);
        // Cells with every corner in [1, 2]: the layer i = 1, 2 x 2 hexahedra.
        QCOMPARE(cut->meshes.size(), 1);
        QCOMPARE(cut->meshes[0]->CountOfPrimitives[KIND_HEXAHEDRON], 4);
        QVERIFY(warnings().isEmpty());
        // The window follows the new current model.
        QVERIFY2(window()->windowTitle().startsWith(cut->fileName), qPrintable(window()->windowTitle()));

        // A range no cell lies in.
        list().setCurrent(source);
        // [0.2, 0.8] holds no vertex value, since F takes only 0, 1 and 2: no cell qualifies,
        // nothing is added and the warning appears.
        f->lineEdit_min->setText(QStringLiteral("0.2"));
        f->lineEdit_max->setText(QStringLiteral("0.8"));
        f->pushButton->click();
        QCOMPARE(list().count(), 3);
        QCOMPARE(warnings(), QStringList{QStringLiteral("Warning|There are no points")});

        // The root holds no function: Apply does nothing there.
        list().setCurrent(0);
        f->pushButton->click();
        QCOMPARE(list().count(), 3);
    }

    void functionRangeCutOfMeshInPlace() {
        // Two triangles; the lowest value has more digits than the MIN text shows.
        ModelClass* m = load(QStringLiteral("tri.dat"),
                             "VARIABLES = \"X\" \"Y\" \"Z\" \"T\"\n"
                             "ZONE NODES=4, ELEMENTS=2, DATAPACKING=POINT, ZONETYPE=FETRIANGLE\n"
                             "0 0 0 0.1234567\n1 0 0 1\n1 1 0 2\n0 1 0 3\n1 2 3\n1 3 4\n");
        QVERIFY(m);
        auto* f = panel<FunctionControl>(PanelKind::Function);
        // Two triangles of three points each.
        QCOMPARE(m->meshes[0]->facePointCount(), 6);
        f->checkBox_all->setChecked(false);
        f->lineEdit_min->setText(QStringLiteral("0"));
        f->lineEdit_max->setText(QStringLiteral("2"));
        // Return in the max field applies the range like the button does.
        QTest::keyClick(f->lineEdit_max, Qt::Key_Return);
        // The second triangle reaches 3: hidden, and no new model.
        QCOMPARE(list().count(), 2);
        QCOMPARE(m->meshes[0]->facePointCount(), 3);
        f->checkBox_all->setChecked(true);
        f->pushButton->click();
        QCOMPARE(m->meshes[0]->facePointCount(), 6);
        // Choosing All again refills min from the data with six significant digits, so 0.1234567
        // shows as 0.123457.
        QCOMPARE(f->lineEdit_min->text(), QStringLiteral("0.123457"));
    }

    void functionPanelFollowsCellFunctions() {
        ModelClass* m = load(QStringLiteral("cells.dat"), kCellOnlyGrid);
        QVERIFY(m);
        // 2 marks a cell-centred function.
        QCOMPARE(m->functionLocation, 2);
        auto* f = panel<FunctionControl>(PanelKind::Function);
        // Only cell functions: the box is fixed and checked, the names are the cell functions'.
        QVERIFY(!f->checkBox_inCells->isEnabled());
        QVERIFY(f->checkBox_inCells->isChecked());
        QCOMPARE(f->comboBox->itemText(0), QStringLiteral("C"));
        // The range comes from the cell values 7 and 8.
        QCOMPARE(f->lineEdit_min->text(), QStringLiteral("7"));
        QCOMPARE(f->lineEdit_max->text(), QStringLiteral("8"));
    }

    void linesWithoutColoursWhitenPaletteAndDropLegend() {
        ModelClass* m = load(QStringLiteral("flat.dat"), tecplotGrids(3, 3, 1));
        QVERIFY(m);
        window()->action(ActionId::ViewFacesFunction)->trigger();
        auto* palette = panel<ColorSizeControl>(PanelKind::ColorSize);
        palette->checkBox_color->setChecked(true);
        // With the colour box checked the palette is white: every entry has R, G and B of 255, and
        // the legend panel is not made.
        const Palette& p = view()->colorPalette();
        QCOMPARE(p.white, 1);
        QVERIFY(!p.rgba.empty());
        for (size_t i = 0; i < p.rgba.size(); i += 4)
            QVERIFY(p.rgba[i] == 255 && p.rgba[i + 1] == 255 && p.rgba[i + 2] == 255);
        QVERIFY(!window()->panel(PanelKind::Gradient));

        palette->checkBox_color->setChecked(false);
        palette->checkBox_repeat->setChecked(true);
        palette->spinBox_palette_size->setValue(10);
        palette->spinBox_func_size->setValue(30);
        // With colours back and repeat on, period takes the palette size 10 and size the function
        // size 30, and rgba holds four bytes per entry: 30 x 4 = 120.
        QCOMPARE(p.period, 10);
        QCOMPARE(p.size, 30);
        QCOMPARE(int(p.rgba.size()), 120);
    }

    void functionModeCreatesItsPanelsThroughTheWindow() {
        // The window can make and remove a panel of this kind before any model exists.
        QVERIFY(window()->createPanel(PanelKind::Opacity));
        window()->removePanel(PanelKind::Opacity);
        QVERIFY(load(QStringLiteral("flat.dat"), tecplotGrids(3, 3, 1)));
        // Function mode makes the function, palette, legend and IJK panels through the window.
        window()->action(ActionId::ViewFacesFunction)->trigger();
        QVERIFY(qobject_cast<FunctionControl*>(window()->panel(PanelKind::Function)));
        QVERIFY(qobject_cast<ColorSizeControl*>(window()->panel(PanelKind::ColorSize)));
        QVERIFY(qobject_cast<GradientControl*>(window()->panel(PanelKind::Gradient)));
        QVERIFY(qobject_cast<IJKControl*>(window()->panel(PanelKind::IJK)));

        // Transparency makes the opacity panel at 128, which sets the palette alpha; turning it
        // off removes the panel and restores an alpha of 255.
        window()->action(ActionId::ViewTransparent)->trigger();
        auto* opacity = qobject_cast<OpacityControl*>(window()->panel(PanelKind::Opacity));
        QVERIFY(opacity);
        QCOMPARE(opacity->horizontalSlider->value(), 128);
        QCOMPARE(view()->colorPalette().alpha, 128);
        window()->action(ActionId::ViewTransparent)->trigger();
        QVERIFY(!window()->panel(PanelKind::Opacity));
        QCOMPARE(view()->colorPalette().alpha, 255);
    }

    // ---- plane cut

    void vectorTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("z");
        // The text holds three numbers split on ';' with empty parts dropped; any other count
        // leaves 0, 0, 0, and a part that does not read as a number gives 0 while the others keep
        // their values.
        QTest::newRow("start point") << "1;1;4" << 1.0 << 1.0 << 4.0;
        QTest::newRow("empty parts dropped") << ";1;;-2.5;3;" << 1.0 << -2.5 << 3.0;
        QTest::newRow("two numbers") << "1;2" << 0.0 << 0.0 << 0.0;
        QTest::newRow("four numbers") << "1;2;3;4" << 0.0 << 0.0 << 0.0;
        QTest::newRow("unreadable part") << "a;2;3" << 0.0 << 2.0 << 3.0;
    }
    void vectorTexts() {
        QFETCH(QString, text);
        double v[3];
        parseVectorText(text, v);
        QTEST(v[0], "x");
        QTEST(v[1], "y");
        QTEST(v[2], "z");
    }

    void intersectionPanelTexts() {
        QVERIFY(load(QStringLiteral("tetra.off"), guitest::kTetra));
        auto* p = panel<IntersectControl>(PanelKind::Intersect);
        const double n[3] = {0.12345, 0.5, 0.25};
        p->set_normal(n);
        QCOMPARE(p->lineEdit_normal->text(), QStringLiteral("0.123;0.500;0.25"));
        p->lineEdit_point->setText(QStringLiteral("7;7;7"));
        ModelClass* m = list().current();
        // A picked face is not a point to load.
        m->pickList = 1, m->pickZone = 0, m->pickElement = 1, m->pickMode = 2;
        p->reloadSelectButton->click();
        QCOMPARE(p->lineEdit_point->text(), QStringLiteral("7;7;7"));
        // With pickMode 1 the picked element is read as a vertex, and its coordinates fill the
        // point field with two decimals each.
        m->pickMode = 1;  // vertex 1 at (1, 0, 0)
        p->reloadSelectButton->click();
        QCOMPARE(p->lineEdit_point->text(), QStringLiteral("1.00;0.00;0.00"));
        // A mesh model has no smooth section.
        p->initialize();
        QVERIFY(!p->checkBox_smooth->isEnabled());
    }

    void intersectionCutsMeshInPlace() {
        ModelClass* tetra = load(QStringLiteral("tetra.off"), guitest::kTetra);
        QVERIFY(tetra);
        auto* p = panel<IntersectControl>(PanelKind::Intersect);
        // The plane x = 0.5, with normal +x.
        p->lineEdit_point->setText(QStringLiteral("0.5;0;0"));
        p->lineEdit_normal->setText(QStringLiteral("1;0;0"));
        const int before = list().count();
        p->pushButton_OK->click();
        // A mesh is cut in place: no new model is added, the tetrahedron stays current and its
        // CutState becomes 2.
        QCOMPARE(list().count(), before);
        QCOMPARE(list().current(), tetra);
        QCOMPARE(int(tetra->view.CutState), 2);
        // Every face has a vertex at x = 0: none is kept on the positive side.
        QVERIFY(!tetra->meshes[0]->ShownPrimitives.empty());
        QCOMPARE(tetra->meshes[0]->facePointCount(), 0);
        // "View Intersect" off releases the cut: every cell is shown again.
        view()->changeViewCubeIntersect();
        QCOMPARE(int(tetra->view.CutState), 0);
        QVERIFY(tetra->meshes[0]->ShownPrimitives.empty());
        QVERIFY(tetra->meshes[0]->facePointCount() > 0);
    }

    void intersectionCutsGridIntoChildModel() {
        ModelClass* source = load(QStringLiteral("cube.dat"), tecplotGrids(3, 3, 3));
        QVERIFY(source);
        auto* p = panel<IntersectControl>(PanelKind::Intersect);
        p->initialize();
        // For a grid, initialize enables the smooth box.
        QVERIFY(p->checkBox_smooth->isEnabled());
        p->lineEdit_point->setText(QStringLiteral("1;0;0"));
        p->lineEdit_normal->setText(QStringLiteral("1;0;0"));
        p->checkBox_clipping_r->setChecked(true);
        p->pushButton_OK->click();
        // A grid cut adds a child model, so the list holds root, source and cut.
        QCOMPARE(list().count(), 3);
        ModelClass* cut = list().current();
        QCOMPARE(cut->parentModel, source);
        // The negative side: the cells of the layer i = 0.
        QCOMPARE(cut->meshes[0]->CountOfPrimitives[KIND_HEXAHEDRON], 4);
        QVERIFY(!p->checkBox_clipping_r->isChecked());

        list().setCurrent(source);
        // The smooth cut adds a second child, whose name starts with "Sm. intersect".
        p->checkBox_smooth->setChecked(true);
        p->pushButton_OK->click();
        QCOMPARE(list().count(), 4);
        QCOMPARE(list().current()->parentModel, source);
        QVERIFY(list().current()->name.startsWith(QStringLiteral("Sm. intersect")));
        QVERIFY(warnings().isEmpty());
        // The Objects panel shows both cuts under their source, which is hidden.
        QVERIFY(!source->visible);
        ObjectsControl* objects = window()->objectsControl();
        auto* item = objects->itemOf(source);
        QVERIFY(item);
        QCOMPARE(item->childCount(), 2);
        QCOMPARE(item->child(0), objects->itemOf(cut));
        QCOMPARE(item->child(1), objects->itemOf(list().current()));
    }

    void intersectionRefusals_data() {
        QTest::addColumn<QString>("point");
        QTest::addColumn<QString>("normal");
        QTest::addColumn<QString>("warning");
        // Each row is refused with its warning, and the list stays at root plus source with the
        // source current.
        QTest::newRow("zero normal") << "1;1;1"
                                     << "0;0;0"
                                     << "Warning|Invalid normal";
        QTest::newRow("malformed normal") << "1;1;1"
                                          << "1;0"
                                          << "Warning|Invalid normal";
        // A normal with an infinite part is refused like a zero or short one.
        QTest::newRow("not finite") << "1;1;1"
                                    << "inf;0;0"
                                    << "Warning|Invalid normal";
        // x = -5 lies outside the grid's x range 0..2.
        QTest::newRow("plane beside the grid") << "-5;0;0"
                                               << "1;0;0"
                                               << "Warning|There are no points";
    }
    void intersectionRefusals() {
        QFETCH(QString, point);
        QFETCH(QString, normal);
        QFETCH(QString, warning);
        ModelClass* source = load(QStringLiteral("cube.dat"), tecplotGrids(3, 3, 3));
        QVERIFY(source);
        auto* p = panel<IntersectControl>(PanelKind::Intersect);
        p->lineEdit_point->setText(point);
        p->lineEdit_normal->setText(normal);
        p->pushButton_OK->click();
        QCOMPARE(warnings(), QStringList{warning});
        QCOMPARE(list().count(), 2);
        QCOMPARE(list().current(), source);
    }

    // A panel needs its host, not a main window: the cut's warning and the state update after a
    // new model go to the host it was given.
    void panelAnswersToItsHost() {
        // A standalone view with no window around it, so only the recording host can receive the
        // panel's calls.
        GLWidget view;
        view.resize(200, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // loadModel returns 0 when the file loads; the list then holds the root and the cube.
        QCOMPARE(view.loadModel(fx->file(QStringLiteral("cube.dat"), tecplotGrids(3, 3, 3))), 0);
        ModelClass* source = view.modelList().current();
        RecordingHost host;
        // The panel gets no parent widget, only the standalone view and the recording host.
        IntersectControl cut(nullptr, &view, &host);
        cut.lineEdit_point->setText(QStringLiteral("1;1;1"));
        cut.lineEdit_normal->setText(QStringLiteral("0;0;0"));
        cut.pushButton_OK->click();
        // A zero normal: the host records one warning and no model is added.
        QCOMPARE(host.calls, QStringList{QStringLiteral("warn Warning|Invalid normal")});
        QCOMPARE(view.modelList().count(), 2);

        host.calls.clear();
        cut.lineEdit_normal->setText(QStringLiteral("1;0;0"));
        cut.pushButton_OK->click();
        QCOMPARE(view.modelList().count(), 3);
        QCOMPARE(view.modelList().current()->parentModel, source);
        // A valid plane adds a child of the source, and the host records only a state update.
        QCOMPARE(host.calls, QStringList{QStringLiteral("state")});
        QVERIFY(warnings().isEmpty());  // nothing reached the window
    }

    void clipRectangleMovesPlane() {
        ModelClass* m = load(QStringLiteral("cube.dat"), tecplotGrids(3, 3, 3));
        QVERIFY(m);
        auto* p = panel<IntersectControl>(PanelKind::Intersect);
        // The clipping rectangle starts off.
        QVERIFY(!clipRectangleOn(p));
        p->checkBox_clipping_r->click();
        QVERIFY(clipRectangleOn(p));
        const double point[3] = {1.5, 1, 1}, normal[3] = {0, 0, 1};
        // clipPlaneMoved copies the moved plane into the point field, with two decimals, and into
        // the model's clip plane.
        clipPlaneMoved(p, point, normal);
        QCOMPARE(p->lineEdit_point->text(), QStringLiteral("1.50;1.00;1.00"));
        QCOMPARE(m->clipPlane->P[0], 1.5);
        QCOMPARE(m->clipPlane->N[2], 1.0);
        // A plane z = 1 through the enlarged box meets it in four points.
        QCOMPARE(m->clipPlane->pointCount(), 4);
    }

    // A middle drag moves the plane along its normal (x here), and the panel's plane, the one
    // a cut uses, follows it.
    void middleDragMovesThePanelsPlane() {
        ModelClass* m = load(QStringLiteral("cube.dat"), tecplotGrids(3, 3, 3));
        QVERIFY(m);
        auto* p = panel<IntersectControl>(PanelKind::Intersect);
        p->lineEdit_point->setText(QStringLiteral("1;1;1"));
        p->lineEdit_normal->setText(QStringLiteral("1;0;0"));
        p->checkBox_clipping_r->click();
        QVERIFY(clipRectangleOn(p));
        GLWidget* v = view();
        // The drag goes straight up by a tenth of the shorter side, in whole pixels.
        const int side = std::min(v->width(), v->height());
        const QPoint from(v->width() / 2, v->height() / 2), to = from - QPoint(0, side / 10);
        // Press, move and release are sent directly, with the move carrying the middle button as
        // held.
        QMouseEvent press(QEvent::MouseButtonPress, from, Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
        QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, to, Qt::MiddleButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(v, &press);
        QApplication::sendEvent(v, &move);
        QApplication::sendEvent(v, &release);
        // The expected shift is twice the drag over the side, divided by the model's scale: with
        // side 400 the drag is 40 px, giving 2 * 40 / 400 = 0.2 before the scale.
        const double d = 2.0 * (side / 10) / side / m->transform->scale;
        // The tolerance absorbs the rounding of the drag; only x, the normal's direction, changes.
        QVERIFY2(std::fabs(m->clipPlane->P[0] - (1 + d)) < 0.006,
                 qPrintable(QString::number(m->clipPlane->P[0])));
        QCOMPARE(m->clipPlane->P[1], 1.0);
        QCOMPARE(m->clipPlane->P[2], 1.0);
        // The point field shows the new x with two decimals.
        QCOMPARE(p->lineEdit_point->text(), QStringLiteral("%1;1.00;1.00").arg(1 + d, 0, 'f', 2));
    }

    // ---- isosurfaces

    void isoValues() {
        // Empty parts are skipped.
        QCOMPARE(listedIsoValues(QStringLiteral("0.5;;2")), (std::vector<double>{0.5, 2}));
        // nan and inf are dropped, and "x" does not read as a number, so it becomes 0.
        QCOMPARE(listedIsoValues(QStringLiteral("nan;1;inf;x")), (std::vector<double>{1, 0}));
        QVERIFY(listedIsoValues(QStringLiteral("nan;-inf")).empty());
    }

    void isoPanelBuildsChildModels() {
        // Two sources, so the list is root, a and b.
        ModelClass* a = load(QStringLiteral("a.dat"), tecplotGrids(3, 3, 3));
        ModelClass* b = load(QStringLiteral("b.dat"), tecplotGrids(3, 2, 2));
        QVERIFY(a && b);
        auto* iso = panel<IsoControl>(PanelKind::Iso);
        // From the root: one isosurface model under each source, and the root current again.
        list().setCurrent(0);
        iso->spinBox_count->setValue(1);
        // Each source gains one isosurface child, 3 + 2 = 5, and the root stays current.
        QCOMPARE(list().count(), 5);
        QCOMPARE(list().currentIndex(), 0);
        QCOMPARE(childCount(a), 1);
        QCOMPARE(childCount(b), 1);
        ModelClass* isoA = a->children.first();
        QVERIFY(isoA->isoDerived);
        // F = x on [0, 2], one value: the plane x = 1 through 2 x 2 cells.
        QCOMPARE(isoA->meshes.size(), 1);
        QVERIFY(isoA->meshes[0]->CountOfVertices > 0);
        // Vertices are stored three doubles each; the x of every one must be within 1e-6 of 1.
        for (int v = 0; v < isoA->meshes[0]->CountOfVertices; ++v)
            QVERIFY(std::fabs(isoA->meshes[0]->Vertices[size_t(v) * 3] - 1.0) < 1e-6);

        // Listed values, none usable: nothing is built and the user is told.
        list().setCurrent(a);
        // Refreshes the panels so that the iso panel reads the newly current model.
        window()->setButtonsAndPanelsState();  // as choosing the model in the Objects panel does
        QVERIFY(iso->lineEdit_count->isEnabled());
        // Unchecking uniformity swaps the count spin box for the value-list field.
        iso->checkBox_uniformity->setChecked(false);
        QVERIFY(iso->lineEdit_count->isVisibleTo(iso) && !iso->spinBox_count->isVisibleTo(iso));
        iso->lineEdit_count->setText(QStringLiteral("nan;inf"));
        // nan and inf leave no value, so nothing is built and the warning appears.
        iso->ChangeView();
        QCOMPARE(list().count(), 5);
        QCOMPARE(warnings(), QStringList{QStringLiteral("Warning|There are no points")});
        iso->lineEdit_count->setText(QStringLiteral("0.5;;1.5"));
        // Return applies the two values 0.5 and 1.5 as one new model with a mesh for each value.
        QTest::keyClick(iso->lineEdit_count, Qt::Key_Return);
        QCOMPARE(list().count(), 6);
        QCOMPARE(list().current()->meshes.size(), 2);
    }

    void isoPanelDisabledWithoutVertexFunctions() {
        QVERIFY(load(QStringLiteral("cells.dat"), kCellOnlyGrid));
        auto* iso = panel<IsoControl>(PanelKind::Iso);
        // initFields reads the current model; with only a cell function, both inputs are disabled.
        iso->initFields();
        QVERIFY(!iso->spinBox_count->isEnabled());
        QVERIFY(!iso->lineEdit_count->isEnabled());
    }

    // ---- IJK surfaces

    void ijkSurfacesAndBoundary() {
        ModelClass* m = load(QStringLiteral("cube.dat"), tecplotGrids(3, 3, 3));
        QVERIFY(m);
        auto* ijk = panel<IJKControl>(PanelKind::IJK);
        // Each direction's range is 0 to its vertex count minus 1, and one zone gives a zone range
        // of 0..0.
        QCOMPARE(ijk->set_i->maximum(), 2);
        QCOMPARE(ijk->set_z->maximum(), 0);
        QCOMPARE(ijk->label_i->text(), QStringLiteral("I [0:2]"));
        QCOMPARE(ijk->label_z->text(), QStringLiteral("Zone [0:0]"));
        // The boundary's triangle data, to check that it comes back once the plane is cleared.
        const size_t boundary = m->grids[0]->draw().FaceTriangles.size();

        // Setting a plane number selects the surface button and stores the number in the model.
        ijk->set_i->setValue(1);
        QVERIFY(ijk->radioButton_surface->isChecked());
        QCOMPARE(m->ijkNumbers[0], 1);
        int numbers[3];
        QVERIFY(ijkNumbers(ijk, numbers));
        QCOMPARE(numbers[0], 1);
        // The plane I = 1: 2 x 2 quadrilaterals of two triangles each.
        QCOMPARE(m->grids[0]->facePointCount(), 24);

        // -1 selects the boundary; ijkNumbers then returns false, and the boundary's triangles are
        // drawn again.
        ijk->set_i->setValue(-1);
        QVERIFY(ijk->radioButton_boundary->isChecked());
        QVERIFY(!ijkNumbers(ijk, numbers));
        QCOMPARE(m->grids[0]->draw().FaceTriangles.size(), boundary);
    }

    void ijkEdgesOfPlane() {
        ModelClass* m = load(QStringLiteral("cube.dat"), tecplotGrids(3, 3, 3));
        QVERIFY(m);
        auto* ijk = panel<IJKControl>(PanelKind::IJK);
        ijk->set_i->setValue(2);
        ijk->checkBox_edges->setChecked(true);
        // Checking edges sets EdgesMode to 3; unchecking sets it to 0 and drops the edge points.
        QCOMPARE(m->view.EdgesMode, 3);
        // No edge action is on: only the lines of the 3 x 3 plane, 2(3*2 + 3*2) points.
        QCOMPARE(m->grids[0]->edgePointCount(), 24);
        ijk->checkBox_edges->setChecked(false);
        QCOMPARE(m->view.EdgesMode, 0);
        QCOMPARE(m->grids[0]->edgePointCount(), 0);
    }

    void ijkOneZoneOfTwo() {
        ModelClass* m = load(QStringLiteral("two.dat"), tecplotGrids(3, 3, 3, 2));
        QVERIFY(m);
        QCOMPARE(m->grids.size(), 2);
        auto* ijk = panel<IJKControl>(PanelKind::IJK);
        // Two zones give a zone range of 0..1.
        QCOMPARE(ijk->set_z->maximum(), 1);
        ijk->set_z->setValue(1);
        // Choosing zone 1 draws only that zone's surface, so zone 0 has no face points.
        QCOMPARE(m->view.ijkZone, 1);
        QCOMPARE(m->grids[0]->facePointCount(), 0);
        QVERIFY(m->grids[1]->facePointCount() > 0);
        // The boundary chosen while a plane number is set: no plane numbers reach the draw data.
        ijk->set_z->setValue(-1);
        ijk->set_j->setValue(1);
        ijk->radioButton_boundary->setChecked(true);
        QCOMPARE(m->ijkNumbers[1], -1);
        QVERIFY(m->grids[0]->facePointCount() > 0 && m->grids[1]->facePointCount() > 0);
    }

    // ---- stereo and opacity

    void perspectiveValues_data() {
        QTest::addColumn<double>("nearValue");
        QTest::addColumn<double>("focus");
        QTest::addColumn<double>("farValue");
        QTest::addColumn<bool>("valid");
        // The rows expect a positive near value, a far value not below near and a non-zero focus;
        // a negative focus passes.
        QTest::newRow("start values") << 1.0 << 1.0 << 1.0 << true;
        QTest::newRow("near 0") << 0.0 << 1.0 << 1.0 << false;
        QTest::newRow("near behind") << -1.0 << 1.0 << 1.0 << false;
        QTest::newRow("far before near") << 5.0 << 1.0 << 0.00001 << false;
        QTest::newRow("far negative") << 1.0 << 1.0 << -1.0 << false;
        QTest::newRow("focal 0") << 1.0 << 0.0 << 1.0 << false;
        QTest::newRow("negative focus") << 1.0 << -2.0 << 1.0 << true;
    }
    void perspectiveValues() {
        QFETCH(double, nearValue);
        QFETCH(double, focus);
        QFETCH(double, farValue);
        QTEST(perspectiveValuesValid(nearValue, focus, farValue), "valid");
    }

    void stereoPanelSetsFrusta() {
        ModelClass* m = load(QStringLiteral("flat.dat"), tecplotGrids(3, 3, 1));
        QVERIFY(m);
        m->orthoMode = false;
        auto* stereo = panel<Stereo3DControl>(PanelKind::Stereo3D);
        // Creation applies the start values and "ortho".
        QVERIFY(m->orthoMode);
        QCOMPARE(stereo->label_eye_x->text(), QStringLiteral("Eye X-diff"));

        // Frustum mode turns ortho off and relabels the fields as Near and Far.
        stereo->rb_frustrum->setChecked(true);
        QVERIFY(!m->orthoMode);
        QCOMPARE(stereo->label_eye_x->text(), QStringLiteral("Near"));
        QCOMPARE(stereo->label_focus_z->text(), QStringLiteral("Far"));
        // The eye field at 2 gives a near plane of 0.02, with focal length 15 and far plane 500.
        stereo->set_eye_x->setValue(2);
        QCOMPARE(m->nearPlane, 0.02);
        QCOMPARE(m->focalLength, 15.0);
        QCOMPARE(m->farPlane, 500.0);
        // Kept to check that the invalid values below do not replace it.
        const Frustum kept = m->leftEyeFrustum;
        QVERIFY(kept.top > 0);

        // Values without a valid frustum leave the last valid one, also after a resize.
        stereo->set_eye_x->setValue(0);
        stereo->set_eye_z->setValue(0);
        view()->updateView();
        QCOMPARE(m->nearPlane, 0.02);
        QCOMPARE(m->leftEyeFrustum.top, kept.top);
        QCOMPARE(m->leftEyeFrustum.left, kept.left);

        // The invert box sets invertChannels, and the ortho button restores orthographic mode.
        stereo->checkBox_invertChanel->setChecked(true);
        QVERIFY(m->invertChannels);
        stereo->rb_ortho->setChecked(true);
        QVERIFY(m->orthoMode);
        QCOMPARE(m->eyeXDiff, 0.0);  // orthographic mode takes the values as they are
    }

    void stereoActionStaysDisabledWithoutStereoBuffers() {
        QVERIFY(load(QStringLiteral("flat.dat"), tecplotGrids(3, 3, 1)));
        // Without a stereo format, ShowIn3D stays disabled.
        QVERIFY(!view()->format().stereo());
        QVERIFY(!window()->action(ActionId::ShowIn3D)->isEnabled());
    }

    void opacityPanelStartValue_data() {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<int>("slider");
        // The slider positions the rows expect for each opacity: 1.0 and 0.99 give 128, 0.5 gives
        // 127 and 0 gives 0.
        QTest::newRow("opaque") << 1.0 << 128;
        QTest::newRow("nearly opaque") << 0.99 << 128;
        QTest::newRow("half") << 0.5 << 127;
        QTest::newRow("clear") << 0.0 << 0;
    }
    void opacityPanelStartValue() {
        QFETCH(double, opacity);
        ModelClass* m = load(QStringLiteral("tetra.off"), guitest::kTetra);
        QVERIFY(m);
        m->view.Opacity = opacity;
        auto* p =
            qobject_cast<OpacityControl*>(createDerivedPanel(PanelKind::Opacity, window(), view(), window()));
        made.append(p);
        QTEST(p->horizontalSlider->value(), "slider");
        // opacityValue reports the slider, and the palette alpha follows it, also after the change
        // to 200.
        QCOMPARE(opacityValue(p), p->horizontalSlider->value());
        QCOMPARE(view()->colorPalette().alpha, p->horizontalSlider->value());
        p->horizontalSlider->setValue(200);
        QCOMPARE(view()->colorPalette().alpha, 200);
    }

    void otherKindsAreNotDerivedPanels() {
        // createDerivedPanel returns null for Objects and Materials, and the helpers accept a null
        // panel, giving 255 and false.
        QVERIFY(!createDerivedPanel(PanelKind::Objects, window(), view(), window()));
        QVERIFY(!createDerivedPanel(PanelKind::Materials, window(), view(), window()));
        QCOMPARE(opacityValue(nullptr), 255);
        int numbers[3];
        QVERIFY(!ijkNumbers(nullptr, numbers));
        QVERIFY(!clipRectangleOn(nullptr));
    }
};

QTEST_MAIN(TestPanelsDerived)
#include "test_panels_derived.moc"
