// Neighbourhoods: mesh selections grown through shared vertices, grid boxes written as their
// outer surface, and the model operations the Neighbours panel runs.
#include <QtTest>
#include <cmath>

#include "failingalloc.h"
#include "formats/loadresult.h"
#include "model/modelclass.h"
#include "model/neighbours.h"
#include "testutil.h"

namespace {

// n x n x n unit hexahedra on the lattice of (n + 1)^3 vertices; hexahedron (i, j, k) is number
// i + n (j + n k) and vertex (i, j, k) is i + (n + 1)(j + (n + 1) k).
Mesh* hexMesh(int n) {
    const int s = n + 1;
    std::vector<double> vertices;
    for (int k = 0; k < s; ++k)
        for (int j = 0; j < s; ++j)
            for (int i = 0; i < s; ++i) vertices.insert(vertices.end(), {double(i), double(j), double(k)});
    auto v = [s](int i, int j, int k) { return i + s * (j + s * k); };
    std::vector<int> cells;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                cells.insert(cells.end(),
                             {v(i, j, k), v(i + 1, j, k), v(i + 1, j + 1, k), v(i, j + 1, k), v(i, j, k + 1),
                              v(i + 1, j, k + 1), v(i + 1, j + 1, k + 1), v(i, j + 1, k + 1)});
    return testutil::makeMesh(vertices, KIND_HEXAHEDRON, cells);
}

int selectedCount(const Mesh& m) {
    int n = 0;
    for (const auto& slot : m.SelectedPrimitives)
        for (unsigned char f : slot) n += f != 0;
    return n;
}

// The box the selected triangles span, and whether every normal is a unit axis vector.
struct Span {
    float lo[3], hi[3];
    bool axisNormals;
};
Span span(const Grid& g) {
    const std::vector<float>& t = g.drawn().SelectedTriangles;
    const std::vector<float>& n = g.drawn().SelectedNormals;
    Span s{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}, n.size() == t.size()};
    for (size_t p = 0; p + 2 < t.size(); p += 3)
        for (int a = 0; a < 3; ++a) {
            s.lo[a] = std::min(s.lo[a], t[p + size_t(a)]);
            s.hi[a] = std::max(s.hi[a], t[p + size_t(a)]);
        }
    for (size_t p = 0; p + 2 < n.size(); p += 3) {
        const float len = std::fabs(n[p]) + std::fabs(n[p + 1]) + std::fabs(n[p + 2]);
        if (std::fabs(len - 1) > 1e-6f) s.axisNormals = false;
    }
    return s;
}

}  // namespace

class TestNeighbours : public QObject {
    Q_OBJECT
private slots:
    // On 5 x 5 x 5 hexahedra a level-L neighbourhood of a cell is the block of cells within
    // L - 1 of it per axis, clipped; of a vertex, the cells within L of it; with the one-level
    // rule only the outermost shell of that block stays.
    void meshGrowth_data() {
        QTest::addColumn<int>("start");  // 0 cell, 1 vertex, 2 the cell as the current selection
        QTest::addColumn<int>("at");     // cell or vertex number
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("oneLevel");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("startKept");  // the start cell stays selected (cell starts)
        const int middle = 2 + 5 * (2 + 5 * 2), corner = 0, edge = 2;  // cells (2,2,2) (0,0,0) (2,0,0)
        QTest::newRow("cell level 1") << 0 << middle << 1 << false << 1 << true;
        QTest::newRow("cell level 1 one-level") << 0 << middle << 1 << true << 1 << true;
        QTest::newRow("middle level 2") << 0 << middle << 2 << false << 27 << true;
        QTest::newRow("middle level 2 one-level") << 0 << middle << 2 << true << 26 << false;
        QTest::newRow("middle level 3") << 0 << middle << 3 << false << 125 << true;
        QTest::newRow("middle level 3 one-level") << 0 << middle << 3 << true << 98 << false;
        QTest::newRow("corner level 2") << 0 << corner << 2 << false << 8 << true;
        QTest::newRow("corner level 2 one-level") << 0 << corner << 2 << true << 7 << false;
        QTest::newRow("corner level 3") << 0 << corner << 3 << false << 27 << true;
        QTest::newRow("edge level 2") << 0 << edge << 2 << false << 12 << true;
        QTest::newRow("edge level 3 one-level") << 0 << edge << 3 << true << 45 - 12 << false;
        const int inner = 2 + 6 * (2 + 6 * 2), lattice = 0;  // vertices (2,2,2) and (0,0,0)
        QTest::newRow("vertex level 1") << 1 << inner << 1 << false << 8 << true;
        QTest::newRow("vertex level 1 one-level") << 1 << inner << 1 << true << 8 << true;
        QTest::newRow("vertex level 2") << 1 << inner << 2 << false << 64 << true;
        QTest::newRow("vertex level 2 one-level") << 1 << inner << 2 << true << 56 << false;
        QTest::newRow("corner vertex level 2") << 1 << lattice << 2 << false << 8 << true;
        QTest::newRow("selection level 1") << 2 << middle << 1 << false << 27 << true;
        QTest::newRow("selection level 1 one-level") << 2 << middle << 1 << true << 26 << false;
        QTest::newRow("selection level 2") << 2 << middle << 2 << false << 125 << true;
    }
    void meshGrowth() {
        QFETCH(int, start);
        QFETCH(int, at);
        QFETCH(int, level);
        QFETCH(bool, oneLevel);
        QFETCH(int, expected);
        QFETCH(bool, startKept);
        std::unique_ptr<Mesh> m(hexMesh(5));
        int count = -1;
        if (start == 0) {
            QCOMPARE(m->selectCellNeighbours(KIND_HEXAHEDRON, at, level, oneLevel, &count), 0);
        } else if (start == 1) {
            QCOMPARE(m->selectVertexNeighbours(at, level, oneLevel, &count), 0);
        } else {
            QCOMPARE(m->selectCellNeighbours(KIND_HEXAHEDRON, at, 1, false), 0);
            QCOMPARE(m->growSelection(level, oneLevel, &count), 0);
        }
        QCOMPARE(selectedCount(*m), expected);
        QCOMPARE(count, expected);
        QCOMPARE(m->SelectedPrimitives[KIND_HEXAHEDRON].size(), size_t(125));
        if (start != 1) QCOMPARE(m->isSelected(KIND_HEXAHEDRON, at), startKept);
    }

    // Growth crosses kinds: a triangle on the first hexahedron's edge 0-1 is its neighbour,
    // and through the triangle's far corner the last hexahedron is reached a level later.
    void growthCrossesKinds() {
        std::unique_ptr<Mesh> m(hexMesh(5));
        const int far = 215, last = 124;  // vertex (5,5,5), used by cell (4,4,4) alone
        m->CountOfPrimitives[3] = 1;
        m->Primitives[3] = {0, 1, far};
        QCOMPARE(m->selectCellNeighbours(KIND_HEXAHEDRON, 0, 2, false), 0);
        QVERIFY(m->isSelected(3, 0));
        QVERIFY(!m->isSelected(KIND_HEXAHEDRON, last));
        int count = 0;
        QCOMPARE(m->selectCellNeighbours(KIND_HEXAHEDRON, 0, 3, true, &count), 0);
        QCOMPARE(count, 27 - 8 + 1);
        QVERIFY(m->isSelected(KIND_HEXAHEDRON, last));
        QVERIFY(!m->isSelected(3, 0));
        QCOMPARE(m->SelectedPrimitives[3].size(), size_t(1));
        QCOMPARE(m->selectCellNeighbours(3, 0, 2, true, &count), 0);
        QCOMPARE(count, 3);  // cells 0 and 1 share the edge 0-1, cell 124 the far corner
        QVERIFY(m->isSelected(KIND_HEXAHEDRON, 1) && m->isSelected(KIND_HEXAHEDRON, last));
    }

    // A start the mesh does not hold, a growth without a selection and a failed allocation all
    // leave the selection as it was.
    void meshStartsThatChangeNothing() {
        std::unique_ptr<Mesh> m(hexMesh(2));
        QCOMPARE(m->growSelection(2, false), 0);
        QVERIFY(m->SelectedPrimitives.empty());
        QCOMPARE(m->selectCellNeighbours(KIND_HEXAHEDRON, 3, 1, false), 0);
        QCOMPARE(m->selectCellNeighbours(KIND_HEXAHEDRON, 8, 2, false), int(LoadResult::NoPoints));
        QCOMPARE(m->selectCellNeighbours(KIND_TETRAHEDRON, 0, 2, false), int(LoadResult::NoPoints));
        QCOMPARE(m->selectCellNeighbours(-1, 0, 2, false), int(LoadResult::NoPoints));
        QCOMPARE(m->selectVertexNeighbours(27, 2, false), int(LoadResult::NoPoints));
        QCOMPARE(selectedCount(*m), 1);
        QVERIFY(m->isSelected(KIND_HEXAHEDRON, 3));

        std::unique_ptr<Mesh> big(hexMesh(20));
        QCOMPARE(big->selectCellNeighbours(KIND_HEXAHEDRON, 0, 1, false), 0);
        {
            testutil::LargeAllocationsFail fail;
            QCOMPARE(big->growSelection(3, false), int(LoadResult::NoMemory));
            QCOMPARE(big->selectVertexNeighbours(5, 3, false), int(LoadResult::NoMemory));
        }
        QCOMPARE(selectedCount(*big), 1);
        QVERIFY(big->isSelected(KIND_HEXAHEDRON, 0));
    }

    // Boxes on a grid of 10 x 10 x 10 vertices at integer coordinates: the span of the stored
    // triangles is the box's vertex range, and their count follows from its sides.
    void gridBoxes_data() {
        QTest::addColumn<int>("sizeK");
        QTest::addColumn<QVector<int>>("start");  // i, j, k of a cell, or a vertex number
        QTest::addColumn<int>("level");
        QTest::addColumn<QVector<int>>("box");  // lo i, j, k, hi i, j, k (vertex indices)
        QTest::addColumn<int>("triangles");
        QTest::newRow("corner cell level 2")
            << 10 << QVector<int>{0, 0, 0} << 2 << QVector<int>{0, 0, 0, 2, 2, 2} << 48;
        QTest::newRow("corner cell level 1")
            << 10 << QVector<int>{0, 0, 0} << 1 << QVector<int>{0, 0, 0, 1, 1, 1} << 12;
        QTest::newRow("middle cell level 2")
            << 10 << QVector<int>{4, 5, 6} << 2 << QVector<int>{3, 4, 5, 6, 7, 8} << 108;
        QTest::newRow("last cell level 3")
            << 10 << QVector<int>{8, 8, 8} << 3 << QVector<int>{6, 6, 6, 9, 9, 9} << 108;
        QTest::newRow("inner vertex level 1")
            << 10 << QVector<int>{4 + 10 * (5 + 10 * 6)} << 1 << QVector<int>{3, 4, 5, 5, 6, 7} << 48;
        QTest::newRow("corner vertex level 2")
            << 10 << QVector<int>{999} << 2 << QVector<int>{7, 7, 7, 9, 9, 9} << 48;
        // Flat along K: the two K faces coincide and both are stored.
        QTest::newRow("flat grid cell")
            << 1 << QVector<int>{4, 4, 0} << 2 << QVector<int>{3, 3, 0, 6, 6, 0} << 36;
        QTest::newRow("flat grid vertex") << 1 << QVector<int>{0} << 1 << QVector<int>{0, 0, 0, 1, 1, 0} << 4;
    }
    void gridBoxes() {
        QFETCH(int, sizeK);
        QFETCH(QVector<int>, start);
        QFETCH(int, level);
        QFETCH(QVector<int>, box);
        QFETCH(int, triangles);
        std::unique_ptr<Grid> g(testutil::makeGrid(10, 10, sizeK));
        if (start.size() == 3)
            QCOMPARE(g->selectCellBox(start[0], start[1], start[2], level), 0);
        else
            QCOMPARE(g->selectVertexBox(start[0], level), 0);
        QCOMPARE(g->selectedPointCount(), 3 * triangles);
        const Span s = span(*g);
        for (int a = 0; a < 3; ++a) {
            QCOMPARE(s.lo[a], float(box[a]));
            QCOMPARE(s.hi[a], float(box[a + 3]));
        }
        QVERIFY(s.axisNormals);
    }

    // Cells outside the grid, levels below 1 and inconsistent sizes keep the last box.
    void gridStartsThatChangeNothing() {
        std::unique_ptr<Grid> g(testutil::makeGrid(10, 10, 10));
        QCOMPARE(g->selectCellBox(0, 0, 0, 1), 0);
        for (const QVector<int>& c : {QVector<int>{9, 0, 0}, QVector<int>{0, -1, 0}, QVector<int>{0, 0, 10}})
            QCOMPARE(g->selectCellBox(c[0], c[1], c[2], 2), int(LoadResult::NoPoints));
        QCOMPARE(g->selectCellBox(1, 1, 1, 0), int(LoadResult::NoPoints));
        QCOMPARE(g->selectVertexBox(1000, 1), int(LoadResult::NoPoints));
        QCOMPARE(g->selectVertexBox(-1, 1), int(LoadResult::NoPoints));
        g->SizeK = 11;
        QCOMPARE(g->selectCellBox(1, 1, 1, 1), int(LoadResult::NoPoints));
        QCOMPARE(g->selectedPointCount(), 36);
        std::unique_ptr<Grid> big(testutil::makeGrid(30, 30, 30));
        QCOMPARE(big->selectCellBox(0, 0, 0, 1), 0);
        {
            testutil::LargeAllocationsFail fail;
            QCOMPARE(big->selectCellBox(10, 10, 10, 30), int(LoadResult::NoMemory));
        }
        QCOMPARE(big->selectedPointCount(), 0);
    }

    // The panel's model operations: a picked mesh face restarts the selection from its primitive
    // unless multi-select is on; a picked grid face boxes the cell behind it; vertex picks.
    void modelOperations() {
        ModelClass model;
        Mesh* mesh = hexMesh(5);
        model.meshes.append(mesh);
        const int middle = 2 + 5 * (2 + 5 * 2);
        mesh->TriangleSources = {KIND_HEXAHEDRON, 0, KIND_HEXAHEDRON, middle};
        QVERIFY(!growCurrentSelection(model, 1, false));  // no selection, no face pick
        QVERIFY(mesh->SelectedPrimitives.empty());

        model.pickList = 1, model.pickZone = 0, model.pickElement = 1, model.pickMode = 2;
        QVERIFY(growCurrentSelection(model, 1, false));
        QCOMPARE(selectedCount(*mesh), 27);
        QVERIFY(model.massSelect && mesh->MultiSelect);
        QVERIFY(mesh->selectedPointCount() > 0);
        // Multi-select on: the selection grows on, whatever face is picked.
        model.pickElement = 0;
        QVERIFY(growCurrentSelection(model, 1, true));
        QCOMPARE(selectedCount(*mesh), 125 - 27);

        QVERIFY(!pickVertexByNumber(model, 0, 216));
        QVERIFY(!pickVertexByNumber(model, 1, 0));
        QVERIFY(pickVertexByNumber(model, 0, 2 + 6 * (2 + 6 * 2)));
        QCOMPARE(QVector<int>({model.pickList, model.pickZone, model.pickElement, model.pickMode}),
                 QVector<int>({1, 0, 2 + 6 * (2 + 6 * 2), 1}));
        QVERIFY(selectPickedVertexNeighbours(model, 1, false));
        QCOMPARE(selectedCount(*mesh), 8);
        QVERIFY(!selectMeshCellNeighbours(model, 0, 4, 0, 2, false));  // no quadrilaterals
        QCOMPARE(selectedCount(*mesh), 8);
        QVERIFY(selectMeshCellNeighbours(model, 0, KIND_HEXAHEDRON, 0, 2, false));
        QCOMPARE(selectedCount(*mesh), 8);
        QVERIFY(mesh->isSelected(KIND_HEXAHEDRON, 0));

        ModelClass grids;
        Grid* g = testutil::makeGrid(10, 10, 10);
        grids.grids.append(g);
        QVERIFY(pickVertexByNumber(grids, 0, 999));
        QCOMPARE(grids.pickList, 2);
        QVERIFY(selectPickedVertexNeighbours(grids, 1, false));
        QCOMPARE(g->selectedPointCount(), 36);
        // Triangle 2 is the second quadrilateral of the face k = 0: cell (0, 1, 0).
        grids.pickMode = 2, grids.pickElement = 2;
        QVERIFY(growCurrentSelection(grids, 1, false));
        const Span s = span(*g);
        QCOMPARE(QVector<float>({s.lo[0], s.lo[1], s.lo[2], s.hi[0], s.hi[1], s.hi[2]}),
                 QVector<float>({0, 1, 0, 1, 2, 1}));
        QVERIFY(selectGridCellBox(grids, 0, 8, 8, 8, 1));
        QVERIFY(!selectGridCellBox(grids, 1, 0, 0, 0, 1));
    }

    // A model with a mesh and a grid is a mesh model: vertex numbers name mesh vertices and a
    // picked grid vertex starts nothing, while a picked grid face still boxes its cell.
    void mixedModel() {
        ModelClass model;
        Mesh* mesh = hexMesh(2);
        Grid* grid = testutil::makeGrid(4, 4, 4);
        model.meshes.append(mesh);
        model.grids.append(grid);
        QVERIFY(pickVertexByNumber(model, 0, 26));
        QCOMPARE(model.pickList, 1);
        QVERIFY(!pickVertexByNumber(model, 0, 27));  // the grid's 64 vertices do not count
        model.pickList = 2, model.pickZone = 0, model.pickElement = 5, model.pickMode = 1;
        QVERIFY(!selectPickedVertexNeighbours(model, 1, false));
        QCOMPARE(grid->selectedPointCount(), 0);
        model.pickMode = 2, model.pickElement = 0;
        QVERIFY(growCurrentSelection(model, 1, false));
        QCOMPARE(grid->selectedPointCount(), 36);
        QVERIFY(mesh->SelectedPrimitives.empty() && !model.massSelect);
    }
};

QTEST_GUILESS_MAIN(TestNeighbours)
#include "test_neighbours.moc"
