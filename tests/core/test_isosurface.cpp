// Isosurfaces of a grid function into a new derived model.
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "testutil.h"

namespace {

using Field = std::function<double(double x, double y, double z)>;

std::unique_ptr<ModelClass> gridModel(int I, int J, int K, const Field& f) {
    auto model = std::make_unique<ModelClass>();
    Grid* g = testutil::makeGrid(I, J, K);
    g->CountOfFunctions = 1;
    g->Functions.resize(1);
    for (int v = 0; v < g->CountOfVertices; ++v) {
        const double* p = &g->Vertices[3 * size_t(v)];
        g->Functions[0].push_back(f(p[0], p[1], p[2]));
    }
    g->ZoneNumber = 0;
    model->grids.append(g);
    model->functionNames << "f";
    model->functionLocation = 1;
    model->name = "block";
    model->fileName = "/data/block.dat";
    model->resetShownZones();
    model->prepareData();
    return model;
}

DerivedResult build(ModelClass& source, std::vector<double> values) {
    return source.buildIsosurfaces(values.data(), int(values.size()), &source, 8);
}

// Total area of a zone's polygons; also checks the orientation rule on each one.
double surfaceArea(const Mesh& m, bool& facesUp) {
    double area = 0;
    facesUp = true;
    for (int kind : {3, 4})
        for (int p = 0; p < m.CountOfPrimitives[size_t(kind)]; ++p) {
            const int* v = &m.Primitives[size_t(kind)][size_t(p) * size_t(kind)];
            auto P = [&](int q) { return &m.Vertices[3 * size_t(v[q])]; };
            double n[3] = {0, 0, 0};
            for (int q = 1; q + 1 < kind; ++q) {
                const double u[3] = {P(q)[0] - P(0)[0], P(q)[1] - P(0)[1], P(q)[2] - P(0)[2]};
                const double w[3] = {P(q + 1)[0] - P(0)[0], P(q + 1)[1] - P(0)[1], P(q + 1)[2] - P(0)[2]};
                n[0] += u[1] * w[2] - u[2] * w[1];
                n[1] += u[2] * w[0] - u[0] * w[2];
                n[2] += u[0] * w[1] - u[1] * w[0];
            }
            area += std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2;
            const double nz =
                (P(1)[0] - P(0)[0]) * (P(2)[1] - P(1)[1]) - (P(1)[1] - P(0)[1]) * (P(2)[0] - P(1)[0]);
            // Upright polygons may come out a rounding error below zero.
            if (nz < -1e-6) facesUp = false;
        }
    return area;
}

const double kNan = std::numeric_limits<double>::quiet_NaN();

}  // namespace

class TestIsosurface : public QObject {
    Q_OBJECT
private slots:
    void planesOfLinearFunction();
    void derivedModel();
    void valuesOutsideTheRange_data();
    void valuesOutsideTheRange();
    void levelOnWholeFaces();
    void levelThroughCellDiagonals();
    void colourGuards_data();
    void colourGuards();
    void currentFunctionBeyondZoneCount();
    void nonFiniteValuesAreSkipped();
    void flatGrid();
    void curvedSurfaceIsClosedAndOriented();
};

void TestIsosurface::planesOfLinearFunction() {
    // f = x on [0, 2]^3: level v is the plane x = v, of area 4, in ascending order of value.
    auto source = gridModel(3, 3, 3, [](double x, double, double) { return x; });
    DerivedResult b = build(*source, {1.5, 0.25});
    QCOMPARE(b.code, 0);
    QCOMPARE(b.model->meshes.size(), 2);
    const double levels[2] = {0.25, 1.5};
    for (int z = 0; z < 2; ++z) {
        const Mesh& m = *b.model->meshes[z];
        QCOMPARE(m.ZoneNumber, z);
        QCOMPARE(m.Name, QString("Iso(f=%1)").arg(levels[z]));
        QCOMPARE(m.CountOfFunctions, 0);
        QCOMPARE(m.CountOfPrimitives[3] * 3 + m.CountOfPrimitives[4] * 4, m.CountOfVertices);
        for (int v = 0; v < m.CountOfVertices; ++v)
            QVERIFY(std::fabs(m.Vertices[3 * size_t(v)] - levels[z]) < 1e-6);
        bool up = false;
        QVERIFY(std::fabs(surfaceArea(m, up) - 4) < 1e-5);
        QVERIFY2(up, "no polygon normal points to -z");
    }
    // Lower values are bluer: hue 210 (cyan-blue) against hue 60 (yellow).
    const float* low = b.model->meshes[0]->OwnColor;
    const float* high = b.model->meshes[1]->OwnColor;
    QVERIFY(low[2] > high[2]);
    QVERIFY(high[0] > low[0]);
    QCOMPARE(low[3], 1.0f);
}

void TestIsosurface::derivedModel() {
    auto source = gridModel(3, 3, 3, [](double x, double, double) { return x; });
    source->currentFunction = 0;
    DerivedResult b = build(*source, {1});
    QCOMPARE(b.code, 0);
    ModelClass& d = *b.model;
    QCOMPARE(d.name, QString("Isosurface block"));
    QCOMPARE(d.fileName, QString("Isosurface /data/block.dat"));
    QVERIFY(d.isoDerived);
    QVERIFY(d.derived);
    QCOMPARE(d.parentModel, source.get());
    QCOMPARE(d.transform, source->transform);
    QCOMPARE(d.functionLocation, 0);
    QVERIFY(d.functionNames.isEmpty());
    QCOMPARE(d.view.FacesMode, 1);
    QCOMPARE(d.meshes[0]->FacesMode, 1);
    QCOMPARE(d.listBase, 8);
    QVERIFY(d.meshes[0]->facePointCount() > 0);
}

void TestIsosurface::valuesOutsideTheRange_data() {
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<int>("result");
    QTest::addColumn<QVector<int>>("zoneNumbers");
    QTest::newRow("only below the minimum") << QVector<double>{-1, -0.5} << -1 << QVector<int>{};
    QTest::newRow("only above the maximum") << QVector<double>{3} << -1 << QVector<int>{};
    QTest::newRow("none") << QVector<double>{} << -1 << QVector<int>{};
    QTest::newRow("not finite") << QVector<double>{kNan, std::numeric_limits<double>::infinity()} << -1
                                << QVector<int>{};
    // The zone keeps the position of its value in the sorted list.
    QTest::newRow("one inside") << QVector<double>{1, -1} << 0 << QVector<int>{1};
}

void TestIsosurface::valuesOutsideTheRange() {
    QFETCH(QVector<double>, values);
    QFETCH(int, result);
    QFETCH(QVector<int>, zoneNumbers);
    auto source = gridModel(3, 3, 3, [](double x, double, double) { return x; });
    DerivedResult b = build(*source, std::vector<double>(values.begin(), values.end()));
    QCOMPARE(b.code, result);
    if (result != 0) {
        QVERIFY(!b.model);
        QVERIFY(source->children.isEmpty());
        return;
    }
    QVector<int> numbers;
    for (const Mesh* m : b.model->meshes) numbers << m->ZoneNumber;
    QCOMPARE(numbers, zoneNumbers);
}

void TestIsosurface::levelOnWholeFaces() {
    // f = x at level 1: the layer x = 1 is a face of the cells on both sides, each of which
    // emits it as a quadrilateral; nothing else crosses.
    auto source = gridModel(3, 3, 3, [](double x, double, double) { return x; });
    DerivedResult b = build(*source, {1});
    QCOMPARE(b.code, 0);
    const Mesh& m = *b.model->meshes[0];
    QCOMPARE(m.CountOfPrimitives[3], 0);
    QCOMPARE(m.CountOfPrimitives[4], 8);
    for (int v = 0; v < m.CountOfVertices; ++v) QCOMPARE(m.Vertices[3 * size_t(v)], 1.0);
    bool up = false;
    QVERIFY(std::fabs(surfaceArea(m, up) - 8) < 1e-9);
    QVERIFY(up);
}

void TestIsosurface::levelThroughCellDiagonals() {
    // f = x + y at level 2 runs exactly through the diagonals of the cells beside it, along
    // faces of their tetrahedra: the plane x + y = 2 still comes out, once.
    auto source = gridModel(3, 3, 3, [](double x, double y, double) { return x + y; });
    DerivedResult b = build(*source, {2});
    QCOMPARE(b.code, 0);
    const Mesh& m = *b.model->meshes[0];
    for (int v = 0; v < m.CountOfVertices; ++v)
        QCOMPARE(m.Vertices[3 * size_t(v)] + m.Vertices[3 * size_t(v) + 1], 2.0);
    bool up = false;
    QVERIFY(std::fabs(surfaceArea(m, up) - 4 * std::sqrt(2.0)) < 1e-5);
    QVERIFY(up);
}

void TestIsosurface::colourGuards_data() {
    QTest::addColumn<double>("constant");
    QTest::addColumn<float>("rangeMin");
    QTest::addColumn<float>("rangeMax");
    // A constant function has range 0: the hue divides by 1 instead, giving blue.
    QTest::newRow("zero range") << 5.0 << 5.0f << 5.0f;
    // A range that does not contain the value (stale or from another zone): clamped to blue.
    QTest::newRow("hue above 240") << 1.0 << 10.0f << 20.0f;
}

void TestIsosurface::colourGuards() {
    QFETCH(double, constant);
    QFETCH(float, rangeMin);
    QFETCH(float, rangeMax);
    auto source = gridModel(2, 2, 2, [&](double, double, double) { return constant; });
    source->functionsMin = {rangeMin};
    source->functionsMax = {rangeMax};
    DerivedResult b = build(*source, {constant});
    QCOMPARE(b.code, 0);
    const float* c = b.model->meshes[0]->OwnColor;
    QCOMPARE(c[0], 0.0f);
    QCOMPARE(c[1], 0.0f);
    QCOMPARE(c[2], 1.0f);
}

void TestIsosurface::currentFunctionBeyondZoneCount() {
    auto source = gridModel(3, 3, 3, [](double x, double, double) { return x; });
    source->currentFunction = 3;
    DerivedResult b = build(*source, {0.5});
    QCOMPARE(b.code, 0);
    const Mesh& m = *b.model->meshes[0];
    QVERIFY(m.CountOfVertices > 0);
    for (int v = 0; v < m.CountOfVertices; ++v) QVERIFY(std::fabs(m.Vertices[3 * size_t(v)] - 0.5) < 1e-6);
    QCOMPARE(m.Name, QString("Iso(f=0.5)"));
}

void TestIsosurface::nonFiniteValuesAreSkipped() {
    // A NaN at vertex (1, 1, 1) takes the cells around it out; the others still cut.
    auto source = gridModel(
        4, 4, 4, [](double x, double y, double z) { return x == 1 && y == 1 && z == 1 ? kNan : x; });
    struct Row {
        double level, area;
    };
    // At x = 0.5 four of the nine cells touch the vertex; at x = 2.5 none does.
    for (const Row& r : {Row{0.5, 5}, Row{2.5, 9}}) {
        DerivedResult b = build(*source, {r.level});
        QCOMPARE(b.code, 0);
        const Mesh& m = *b.model->meshes[0];
        for (double x : m.Vertices) QVERIFY(std::isfinite(x));
        bool up = false;
        QVERIFY(std::fabs(surfaceArea(m, up) - r.area) < 1e-5);
    }
}

void TestIsosurface::flatGrid() {
    // A 3 x 3 x 1 grid: flat cells still give their (flat) section, on the level.
    auto source = gridModel(3, 3, 1, [](double x, double y, double) { return x + y; });
    DerivedResult b = build(*source, {1.5});
    QCOMPARE(b.code, 0);
    const Mesh& m = *b.model->meshes[0];
    QVERIFY(m.CountOfVertices > 0);
    for (int v = 0; v < m.CountOfVertices; ++v) {
        const double* p = &m.Vertices[3 * size_t(v)];
        QVERIFY(std::fabs(p[0] + p[1] - 1.5) < 1e-6);
        QCOMPARE(p[2], 0.0);
    }
}

void TestIsosurface::curvedSurfaceIsClosedAndOriented() {
    // A sphere of radius 2.5 inside an 8^3 grid: each polygon's points lie on the surface
    // within the grid's interpolation error, and every polygon faces up or stands upright.
    auto source = gridModel(8, 8, 8, [](double x, double y, double z) {
        return std::sqrt((x - 3.5) * (x - 3.5) + (y - 3.5) * (y - 3.5) + (z - 3.5) * (z - 3.5));
    });
    DerivedResult b = build(*source, {2.5});
    QCOMPARE(b.code, 0);
    const Mesh& m = *b.model->meshes[0];
    for (int v = 0; v < m.CountOfVertices; ++v) {
        const double* p = &m.Vertices[3 * size_t(v)];
        const double r = std::sqrt((p[0] - 3.5) * (p[0] - 3.5) + (p[1] - 3.5) * (p[1] - 3.5) +
                                   (p[2] - 3.5) * (p[2] - 3.5));
        QVERIFY(std::fabs(r - 2.5) < 0.25);
    }
    bool up = false;
    const double area = surfaceArea(m, up);
    QVERIFY(up);
    // Within 10 % of the sphere's area.
    QVERIFY(std::fabs(area - 4 * M_PI * 2.5 * 2.5) < 0.1 * 4 * M_PI * 2.5 * 2.5);
}

QTEST_GUILESS_MAIN(TestIsosurface)
#include "test_isosurface.moc"
