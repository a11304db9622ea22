// Plane cuts of meshes (in place) and of grids (plain and smooth, into a new model), and the
// function-range cut.
#include <cmath>
#include <limits>
#include <memory>

#include "model/colors.h"
#include "testutil.h"

namespace {

// n x n x n unit hexahedra filling [0, n]^3, corners in the hexahedron's documented order.
Mesh* hexCube(int n) {
    // Vertices run with x fastest, so (i,j,k) is numbered i + (n+1)(j + (n+1)k). For n = 2, corner
    // (1,1,1) is 1 + 3·(1 + 3·1) = 13.
    std::vector<double> v;
    for (int k = 0; k <= n; ++k)
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) v.insert(v.end(), {double(i), double(j), double(k)});
    auto at = [n](int i, int j, int k) { return i + (n + 1) * (j + (n + 1) * k); };
    std::vector<int> cells;
    // Cells are emitted with i outermost and k innermost, each with its eight corners in the
    // hexahedron corner order.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                cells.insert(cells.end(), {at(i, j, k), at(i, j, k + 1), at(i + 1, j, k + 1), at(i + 1, j, k),
                                           at(i, j + 1, k), at(i, j + 1, k + 1), at(i + 1, j + 1, k + 1),
                                           at(i + 1, j + 1, k)});
    // Every cell is given material 1, one entry per hexahedron.
    return testutil::makeMesh(v, KIND_HEXAHEDRON, cells, std::vector<int>(cells.size() / 8, 1));
}

// A grid model with vertex function f = x + 10 y and cell function = the cell's number.
std::unique_ptr<ModelClass> gridModel(int I, int J, int K) {
    // For example, vertex (2,1,0) gets f = 2 + 10 = 12. Cell c gets the value c, counted from 0 up
    // to cellCount. In the tests below, location 1 picks the vertex function and location 2 the
    // cell function.
    auto model = std::make_unique<ModelClass>();
    Grid* g = testutil::makeGrid(I, J, K);
    g->CountOfFunctions = 1;
    g->Functions.resize(1);
    for (int v = 0; v < g->CountOfVertices; ++v)
        g->Functions[0].push_back(g->Vertices[3 * size_t(v)] + 10 * g->Vertices[3 * size_t(v) + 1]);
    g->CountOfCellFunctions = 1;
    g->CellFunctions.resize(1);
    for (long long c = 0; c < g->cellCount(); ++c) g->CellFunctions[0].push_back(double(c));
    g->ZoneNumber = 0;
    model->grids.append(g);
    model->functionNames << "f";
    model->cellFunctionNames << "cell";
    model->functionLocation = 1;
    model->name = "grid";
    // The file name is the one the derived models build their names from, as checked in
    // plainGridCutCopiesDataAndNames.
    model->fileName = "/data/grid.dat";
    model->resetShownZones();
    model->prepareData();
    return model;
}

// Wraps a mesh as zone 0 of a fresh model, with no functions or names.
std::unique_ptr<ModelClass> meshModel(Mesh* m) {
    auto model = std::make_unique<ModelClass>();
    m->ZoneNumber = 0;
    model->meshes.append(m);
    model->resetShownZones();
    model->prepareData();
    return model;
}

// Every quadrilateral face of a mesh's surface as its 4 vertex numbers.
int surfaceQuads(const Mesh& m) { return m.SurfaceFaceCount[4]; }

// Area and normal z of polygon p (kind 3 or 4) of a mesh.
void polygon(const Mesh& m, int kind, int p, double& area, double& nz, double centroid[3]) {
    // Fans from vertex 0 and sums the cross products; the area is half the length of the sum. A
    // unit square (0,0),(1,0),(1,1),(0,1) gives two z parts of 1, so area 1. The centroid is the
    // vertex average. nz uses only the first three vertices: for that square (1,0)×(0,1) gives 1.
    const int* v = &m.Primitives[size_t(kind)][size_t(p) * size_t(kind)];
    double n[3] = {0, 0, 0};
    for (int a = 0; a < 3; ++a) centroid[a] = 0;
    const double* p0 = &m.Vertices[3 * size_t(v[0])];
    for (int q = 1; q + 1 < kind; ++q) {
        const double* a = &m.Vertices[3 * size_t(v[q])];
        const double* b = &m.Vertices[3 * size_t(v[q + 1])];
        const double u[3] = {a[0] - p0[0], a[1] - p0[1], a[2] - p0[2]};
        const double w[3] = {b[0] - p0[0], b[1] - p0[1], b[2] - p0[2]};
        n[0] += u[1] * w[2] - u[2] * w[1];
        n[1] += u[2] * w[0] - u[0] * w[2];
        n[2] += u[0] * w[1] - u[1] * w[0];
    }
    for (int q = 0; q < kind; ++q)
        for (int a = 0; a < 3; ++a) centroid[a] += m.Vertices[3 * size_t(v[q]) + size_t(a)] / kind;
    area = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2;
    // The rule's normal: (p1 - p0) x (p2 - p1).
    const double* p1 = &m.Vertices[3 * size_t(v[1])];
    const double* p2 = &m.Vertices[3 * size_t(v[2])];
    nz = (p1[0] - p0[0]) * (p2[1] - p1[1]) - (p1[1] - p0[1]) * (p2[0] - p1[0]);
}

// NaN and infinity feed the invalid-normal rows.
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

}  // namespace

class TestCut : public QObject {
    Q_OBJECT
private slots:
    void meshCellTouchingPlane_data();
    void meshCellTouchingPlane();
    void meshCutClosesSurfaceAndReleases();
    void invalidNormalChangesNothing_data();
    void invalidNormalChangesNothing();
    void plainGridCut_data();
    void plainGridCut();
    void plainGridCutCopiesDataAndNames();
    void smoothCutLiesOnPlane_data();
    void smoothCutLiesOnPlane();
    void smoothCutOrderAndCellValues();
    void smoothCutThroughGridLayer();
    void rangeCutMesh_data();
    void rangeCutMesh();
    void rangeCutGrid();
};

// A tetrahedron with vertex 0 at x0, cut by the plane x = 0 with normal +x. A vertex on the plane
// keeps the cell shown; 1e-3 on the negative side hides it.
void TestCut::meshCellTouchingPlane_data() {
    QTest::addColumn<double>("x0");
    QTest::addColumn<bool>("shown");
    QTest::newRow("vertex on the plane") << 0.0 << true;
    QTest::newRow("vertex 1e-3 behind") << -1e-3 << false;
    QTest::newRow("all in front") << 0.5 << true;
}

void TestCut::meshCellTouchingPlane() {
    QFETCH(double, x0);
    QFETCH(bool, shown);
    auto model =
        meshModel(testutil::makeMesh({x0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 0, 1}, KIND_TETRAHEDRON, {0, 1, 2, 3}));
    // The normal has length 2, so it does not have to be unit length.
    const double P[3] = {0, 0, 0}, N[3] = {2, 0, 0};
    QCOMPARE(model->cutMeshes(P, N), 0);
    QCOMPARE(model->meshes[0]->isShown(KIND_TETRAHEDRON, 0), shown);
    // A shown tetrahedron contributes 4 triangles × 3 points = 12.
    QCOMPARE(model->meshes[0]->facePointCount(), shown ? 12 : 0);
}

// The 2×2×2 cube's surface has 6 sides × 4 = 24 quadrilaterals.
void TestCut::meshCutClosesSurfaceAndReleases() {
    auto model = meshModel(hexCube(2));
    Mesh& m = *model->meshes[0];
    QCOMPARE(surfaceQuads(m), 24);
    int compiled = 0;
    testutil::RecordingCompiler compiler;
    model->setListCompiler(&compiler);
    // The compiler must receive the zone's own view points with their count.
    compiler.onCompile = [&](ModelClass&, Zone& z, const double* points, int count) {
        ++compiled;
        QCOMPARE(points, z.draw().ViewPoints.data());
        QCOMPARE(count, z.viewPointCount());
    };
    const double P[3] = {1, 1, 1}, N[3] = {1, 0, 0};
    QCOMPARE(model->cutMeshes(P, N), 0);
    // The kept half is a 1 x 2 x 2 slab: 16 quadrilaterals, 4 of them on the plane.
    QCOMPARE(surfaceQuads(m), 16);
    // 16 quadrilaterals × 2 triangles × 3 points = 96.
    QCOMPARE(m.facePointCount(), 16 * 2 * 3);
    int onPlane = 0;
    for (int f = 0; f < 16; ++f) {
        // Each quadrilateral record in SurfaceFaces holds 7 ints; the first 4 are its vertex
        // numbers.
        const int* rec = &m.SurfaceFaces[4][size_t(f) * 7];
        bool all = true;
        for (int q = 0; q < 4; ++q) {
            const double x = m.Vertices[3 * size_t(rec[q])];
            QVERIFY(x >= 1);
            all = all && x == 1;
        }
        onPlane += all;
    }
    QCOMPARE(onPlane, 4);
    // The cut compiled the list exactly once.
    QCOMPARE(compiled, 1);

    // Clearing the materials shows that releasing the cut rebuilds them from the mesh: {1}, the
    // hexCube material.
    model->materials.clear();
    model->releaseMeshCut();
    QVERIFY(m.ShownPrimitives.empty());
    QCOMPARE(surfaceQuads(m), 24);
    QCOMPARE(model->materials, QList<int>{1});
    QCOMPARE(compiled, 2);
    // The compiler is declared after the model, so it is destroyed first. The model must not keep
    // its pointer.
    model->setListCompiler(nullptr);
}

void TestCut::invalidNormalChangesNothing_data() {
    QTest::addColumn<double>("nx");
    QTest::addColumn<double>("ny");
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("nan") << kNan << 1.0;
    QTest::newRow("inf") << kInf << 0.0;
}

// Each of the three cuts rejects the normal. The mesh keeps its 6 surface quadrilaterals and gets
// no shown-primitive list, and no grid cut produces a model.
void TestCut::invalidNormalChangesNothing() {
    QFETCH(double, nx);
    QFETCH(double, ny);
    const double P[3] = {0, 0, 0}, N[3] = {nx, ny, 0};
    auto mesh = meshModel(hexCube(1));
    QCOMPARE(mesh->cutMeshes(P, N), ModelClass::InvalidNormal);
    QVERIFY(mesh->meshes[0]->ShownPrimitives.empty());
    QCOMPARE(surfaceQuads(*mesh->meshes[0]), 6);

    auto grid = gridModel(3, 3, 3);
    DerivedResult plain = grid->cutGrids(0, P, N, grid.get(), 0);
    QCOMPARE(plain.code, ModelClass::InvalidNormal);
    QVERIFY(plain.model == nullptr);
    DerivedResult smooth = grid->smoothCutGrids(P, N, grid.get(), 0);
    QCOMPARE(smooth.code, ModelClass::InvalidNormal);
    QVERIFY(smooth.model == nullptr);
    // No derived model was added under the grid.
    QVERIFY(grid->children.isEmpty());
}

// gridModel(3,3,3) has 3 vertices per axis and 2×2×2 cells. Plane x = 1 keeps the i = 0 cells: 4
// cells and 2·3·3 = 18 vertices. x = 0.5 splits every cell, and x = −1 leaves every cell on the
// positive side; both give −1. With K = 1, x = 1 keeps 2 flat cells and 2·3·1 = 6 vertices.
void TestCut::plainGridCut_data() {
    QTest::addColumn<int>("K");
    QTest::addColumn<double>("px");
    QTest::addColumn<double>("nx");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("cells");
    QTest::addColumn<int>("vertices");
    QTest::addColumn<double>("minX");  // every kept vertex lies in [minX, maxX]
    QTest::addColumn<double>("maxX");
    // Cells on the negative side, touching the plane allowed.
    QTest::newRow("x = 1, keep x <= 1") << 3 << 1.0 << 1.0 << 0 << 4 << 18 << 0.0 << 1.0;
    QTest::newRow("x = 1, normal flipped") << 3 << 1.0 << -1.0 << 0 << 4 << 18 << 1.0 << 2.0;
    QTest::newRow("x = 0.5 keeps no whole cell") << 3 << 0.5 << 1.0 << -1 << 0 << 0 << 0.0 << 0.0;
    QTest::newRow("plane misses on the positive side") << 3 << -1.0 << 1.0 << -1 << 0 << 0 << 0.0 << 0.0;
    QTest::newRow("all cells behind") << 3 << 5.0 << 1.0 << 0 << 8 << 27 << 0.0 << 2.0;
    // A flat grid: its cells are flat hexahedra, corners repeated across the single layer.
    QTest::newRow("3x3x1, x = 1") << 1 << 1.0 << 1.0 << 0 << 2 << 6 << 0.0 << 1.0;
}

void TestCut::plainGridCut() {
    QFETCH(int, K);
    QFETCH(double, px);
    QFETCH(double, nx);
    QFETCH(int, result);
    QFETCH(int, cells);
    QFETCH(int, vertices);
    QFETCH(double, minX);
    QFETCH(double, maxX);
    auto model = gridModel(3, 3, K);
    const double P[3] = {px, 0, 0}, N[3] = {nx, 0, 0};
    // listBase 40 is passed through and checked on the copy later.
    DerivedResult built = model->cutGrids(0, P, N, model.get(), 40);
    QCOMPARE(built.code, result);
    ModelClass* out = built.model.get();
    if (result != 0) {
        QVERIFY(!out);
        return;
    }
    QVERIFY(out);
    QCOMPARE(out->meshes.size(), 1);
    const Mesh& m = *out->meshes[0];
    QCOMPARE(m.CountOfPrimitives[KIND_HEXAHEDRON], cells);
    QCOMPARE(m.CountOfVertices, vertices);
    for (int v = 0; v < m.CountOfVertices; ++v) {
        QVERIFY(m.Vertices[3 * size_t(v)] >= minX);
        QVERIFY(m.Vertices[3 * size_t(v)] <= maxX);
    }
    // A 1×2×2 slab shows 2·4 faces across x and 4·2 across y and z, which is 16 quadrilaterals.
    if (K > 1 && cells == 4) {
        // The hexahedra share faces consistently: the kept slab shows 16 outer quadrilaterals.
        QCOMPARE(surfaceQuads(m), 16);
    }
    // The corners are ordered (i,j,k), (i,j,k+1), …, so on a single layer corner 1 repeats corner
    // 0 and corner 2 repeats corner 3.
    if (K == 1) {
        // Corner k+1 stays on layer 0: each flat cell repeats its bottom corners on top.
        const int* h = &m.Primitives[KIND_HEXAHEDRON][0];
        QCOMPARE(h[1], h[0]);
        QCOMPARE(h[2], h[3]);
    }
}

void TestCut::plainGridCutCopiesDataAndNames() {
    auto model = gridModel(3, 3, 3);
    const double P[3] = {1, 0, 0}, N[3] = {1, 0, 0};
    DerivedResult built = model->cutGrids(0, P, N, model.get(), 40);
    QCOMPARE(built.code, 0);
    ModelClass* out = built.model.get();
    const Mesh& m = *out->meshes[0];
    for (int v = 0; v < m.CountOfVertices; ++v)
        QCOMPARE(m.Functions[0][size_t(v)], m.Vertices[3 * size_t(v)] + 10 * m.Vertices[3 * size_t(v) + 1]);
    // Kept cells in order i, j, k: cells (0,0,0), (0,0,1), (0,1,0), (0,1,1) of the 2 x 2 x 2 cells.
    QCOMPARE(m.CountOfCellFunctions, 1);
    // The cell number is i + 2j + 4k: (0,0,1) → 4, (0,1,0) → 2, (0,1,1) → 6.
    const std::vector<double> expected = {0, 4, 2, 6};
    QCOMPARE(m.CellFunctions[KIND_HEXAHEDRON], expected);
    QCOMPARE(m.Materials[KIND_HEXAHEDRON], std::vector<int>(4, 0));
    QCOMPARE(out->name, QString("Intersect grid"));
    // Point and normal are written with two decimals before the source file name.
    QCOMPARE(out->fileName, QString("Intersect p:(1.00,0.00,0.00) n:(1.00,0.00,0.00) /data/grid.dat"));
    QCOMPARE(out->parentModel, model.get());
    QVERIFY(out->derived);
    QCOMPARE(out->transform, model->transform);
    QCOMPARE(out->listBase, 40);
    QCOMPARE(out->functionNames, QStringList{"f"});
}

// x = 0.5 cuts a 2×2 section through y, z ∈ [0,2], area 4. x + y = 2 meets the box along a segment
// of length 2√2; times a depth of 2 that gives 4√2.
void TestCut::smoothCutLiesOnPlane_data() {
    QTest::addColumn<double>("px");
    QTest::addColumn<double>("ny");
    QTest::addColumn<double>("area");
    QTest::newRow("x = 0.5") << 0.5 << 0.0 << 4.0;
    // Through the centre vertex with normal (1, 1, 0): along the diagonals of four cells.
    QTest::newRow("x + y = 2") << 1.0 << 1.0 << 4 * std::sqrt(2.0);
}

void TestCut::smoothCutLiesOnPlane() {
    QFETCH(double, px);
    QFETCH(double, ny);
    QFETCH(double, area);
    auto model = gridModel(3, 3, 3);
    const double P[3] = {px, 1, 1}, N[3] = {1, ny, 0};
    DerivedResult built = model->smoothCutGrids(P, N, model.get(), 0);
    QCOMPARE(built.code, 0);
    ModelClass* out = built.model.get();
    QCOMPARE(out->name, QString("Sm. intersect grid"));
    const Mesh& m = *out->meshes[0];
    double total = 0;
    // Triangles and quadrilaterals are both summed; kind is the corner count.
    for (int kind : {3, 4})
        for (int p = 0; p < m.CountOfPrimitives[size_t(kind)]; ++p) {
            double a, nz, c[3];
            polygon(m, kind, p, a, nz, c);
            total += a;
            QVERIFY2(nz >= -1e-6, "every polygon faces +z or stands upright");
        }
    QVERIFY(std::fabs(total - area) < 1e-5);
    for (int v = 0; v < m.CountOfVertices; ++v) {
        const double x = m.Vertices[3 * size_t(v)], y = m.Vertices[3 * size_t(v) + 1];
        // The plane equation with P = (px,1,1) and N = (1,ny,0).
        QVERIFY(std::fabs((x - px) + ny * (y - 1)) < 1e-6);
        // The vertex function is interpolated along with the position.
        QVERIFY(std::fabs(m.Functions[0][size_t(v)] - (x + 10 * y)) < 1e-4);
    }
}

// The plane is x + 2y + 3z = 6 through (1,1,1). Its slant makes the cuts a mix of triangles and
// quadrilaterals across several cells.
void TestCut::smoothCutOrderAndCellValues() {
    auto model = gridModel(3, 3, 3);
    const double P[3] = {1, 1, 1}, N[3] = {1, 2, 3};
    DerivedResult built = model->smoothCutGrids(P, N, model.get(), 0);
    QCOMPARE(built.code, 0);
    ModelClass* out = built.model.get();
    const Mesh& m = *out->meshes[0];
    const Grid& g = *model->grids[0];
    // Each polygon carries its cell's value; cells come in order i, j, k (k innermost),
    // triangles and quadrilaterals each keeping that order.
    for (int kind : {3, 4}) {
        int last = -1;
        for (int p = 0; p < m.CountOfPrimitives[size_t(kind)]; ++p) {
            double a, nz, c[3];
            polygon(m, kind, p, a, nz, c);
            const int cell = int(m.CellFunctions[size_t(kind)][size_t(p)]);
            // The cell value is decoded as i + 2j + 4k, and cellIndex must agree. The centroid
            // must then lie inside that cell's unit box.
            const int i = cell % 2, j = (cell / 2) % 2, k = cell / 4;
            QCOMPARE(g.cellIndex(i, j, k), cell);
            for (int axis = 0; axis < 3; ++axis) {
                const int idx = axis == 0 ? i : axis == 1 ? j : k;
                QVERIFY(c[axis] >= idx - 1e-6 && c[axis] <= idx + 1 + 1e-6);
            }
            const int order = (i * 2 + j) * 2 + k;
            // Keys that never decrease show i outermost and k innermost within each kind.
            QVERIFY(order >= last);
            last = order;
        }
    }
}

void TestCut::smoothCutThroughGridLayer() {
    // The plane holds a whole layer of vertices: the cells behind give their face on the plane
    // (class 1), the cells in front give it from their own surface.
    auto model = gridModel(3, 3, 3);
    const double P[3] = {1, 0, 0}, N[3] = {1, 0, 0};
    DerivedResult built = model->smoothCutGrids(P, N, model.get(), 0);
    QCOMPARE(built.code, 0);
    ModelClass* out = built.model.get();
    const Mesh& m = *out->meshes[0];
    QCOMPARE(m.CountOfPrimitives[3], 0);
    // 8 unit quadrilaterals lie at x = 1, checked for area 1, centroid x = 1 and nz ≥ 0.
    QCOMPARE(m.CountOfPrimitives[4], 8);
    for (int p = 0; p < 8; ++p) {
        double a, nz, c[3];
        polygon(m, 4, p, a, nz, c);
        QVERIFY(std::fabs(a - 1) < 1e-9);
        QCOMPARE(c[0], 1.0);
        QVERIFY(nz >= 0);
    }

    // x = −1 lies outside the grid, so there is nothing to cut and the result is −1.
    const double behind[3] = {-1, 0, 0};
    DerivedResult missed = model->smoothCutGrids(behind, N, model.get(), 0);
    QCOMPARE(missed.code, -1);
    QVERIFY(!missed.model);
}

void TestCut::rangeCutMesh_data() {
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("location");
    QTest::addColumn<QVector<bool>>("shown");
    // Two tetrahedra sharing a face; vertex function = x, cell function 5 and 7.
    QTest::newRow("vertex range keeps the first") << 0.0 << 1.0 << 1 << QVector<bool>{true, false};
    QTest::newRow("vertex range keeps both") << 0.0 << 2.0 << 1 << QVector<bool>{true, true};
    QTest::newRow("min above max hides all") << 2.0 << 0.0 << 1 << QVector<bool>{false, false};
    QTest::newRow("cell range") << 6.0 << 8.0 << 2 << QVector<bool>{false, true};
}

void TestCut::rangeCutMesh() {
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(int, location);
    QFETCH(QVector<bool>, shown);
    Mesh* m = testutil::makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 1, 1}, KIND_TETRAHEDRON,
                                 {0, 1, 2, 3, 1, 2, 3, 4});
    m->CountOfFunctions = 1;
    m->Functions = {{0, 1, 0, 0, 2}};
    m->CountOfCellFunctions = 1;
    m->CellFunctions.assign(KIND_COUNT, {});
    m->CellFunctions[KIND_TETRAHEDRON] = {5, 7};
    auto model = meshModel(m);
    model->functionNames << "x";
    model->cellFunctionNames << "c";
    model->functionLocation = location;
    model->prepareData();
    Palette palette;
    // max is passed before min. For meshes the result is code 0 with no new model.
    DerivedResult built = model->cutByFunctionRange(max, min, palette, model.get(), 0);
    QCOMPARE(built.code, 0);
    QVERIFY(!built.model);  // the meshes are cut in place
    for (int p = 0; p < 2; ++p) QCOMPARE(m->isShown(KIND_TETRAHEDRON, p), shown[p]);
}

void TestCut::rangeCutGrid() {
    struct Row {
        int location;
        double min, max;
        int cells;
    };
    // Vertex function x + 10 y; cell function = the cell number (0..7).
    for (const Row& r : {Row{1, 0, 11, 2}, Row{1, 0, 100, 8}, Row{2, 3, 5, 3}, Row{1, 50, 60, 0}}) {
        auto model = gridModel(3, 3, 3);
        model->functionLocation = r.location;
        Palette palette;
        DerivedResult built = model->cutByFunctionRange(r.max, r.min, palette, model.get(), 0);
        const int result = built.code;
        ModelClass* out = built.model.get();
        if (r.cells == 0) {
            QCOMPARE(result, -1);
            QVERIFY(!out);
            continue;
        }
        QCOMPARE(result, 0);
        // A grid range cut builds a new model, apart from the source.
        QVERIFY(out && out != model.get());
        QCOMPARE(out->meshes[0]->CountOfPrimitives[KIND_HEXAHEDRON], r.cells);
    }
}

QTEST_GUILESS_MAIN(TestCut)
#include "test_cut.moc"
