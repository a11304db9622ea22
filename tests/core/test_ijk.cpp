// IJK coordinate surfaces of grids: triangles, view points, texture coordinates, grid lines
// and the cell behind a picked triangle.
#include <memory>

#include "testutil.h"

namespace {

// Vertex function f = x; cell function = the cell's number.
std::unique_ptr<Grid> grid(int I, int J, int K) {
    std::unique_ptr<Grid> g(testutil::makeGrid(I, J, K));
    g->CountOfFunctions = 1;
    g->Functions.resize(1);
    for (int v = 0; v < g->CountOfVertices; ++v) g->Functions[0].push_back(g->Vertices[3 * size_t(v)]);
    g->CountOfCellFunctions = 1;
    g->CellFunctions.resize(1);
    for (long long c = 0; c < g->cellCount(); ++c) g->CellFunctions[0].push_back(double(c));
    g->constructViewPoints();
    g->constructTriangles();
    return g;
}

}  // namespace

class TestIJK : public QObject {
    Q_OBJECT
private slots:
    void planes_data();
    void planes();
    void planeOrderAndPicks();
    void texCoords_data();
    void texCoords();
    void texCoordsFollowTheTriangles();
    void intersectEdges();
    void drawBuffersOfIJKModel();
};

void TestIJK::planes_data() {
    QTest::addColumn<int>("K");
    QTest::addColumn<int>("i0");
    QTest::addColumn<int>("j0");
    QTest::addColumn<int>("k0");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("viewPoints");
    QTest::newRow("I = 1") << 3 << 1 << -1 << -1 << 0 << 24 << 9;
    QTest::newRow("I = 0 and K = 0") << 3 << 0 << -1 << 0 << 0 << 48 << 18;
    QTest::newRow("all three") << 3 << 1 << 1 << 1 << 0 << 72 << 27;
    QTest::newRow("I one past the end") << 3 << 3 << -1 << -1 << 7 << 0 << 26;
    QTest::newRow("none") << 3 << -1 << -1 << -1 << 7 << 0 << 26;
    QTest::newRow("flat grid, K = 0") << 1 << -1 << -1 << 0 << 0 << 24 << 9;
    // On a 3 x 3 x 1 grid the plane I = 1 is a line: no triangles to show.
    QTest::newRow("flat grid, I = 1") << 1 << 1 << -1 << -1 << 7 << 0 << 9;
    QTest::newRow("flat grid, I = 1 and K = 0") << 1 << 1 << -1 << 0 << 0 << 24 << 12;
}

void TestIJK::planes() {
    QFETCH(int, K);
    QFETCH(int, i0);
    QFETCH(int, j0);
    QFETCH(int, k0);
    QFETCH(int, result);
    QFETCH(int, points);
    QFETCH(int, viewPoints);
    auto g = grid(3, 3, K);
    g->draw().FaceTexCoords.assign(size_t(g->facePointCount()), 0.5f);
    QCOMPARE(g->intersectIJK(i0, j0, k0), result);
    QCOMPARE(g->facePointCount(), points);
    QCOMPARE(int(g->draw().FaceNormals.size()), 3 * points);
    // Coordinates of the previous triangles never outlive them.
    QVERIFY(g->draw().FaceTexCoords.empty());
    QCOMPARE(g->viewPointCount(), viewPoints);
    QCOMPARE(int(g->draw().ViewPoints.size()), 3 * viewPoints);
}

void TestIJK::planeOrderAndPicks() {
    auto g = grid(3, 3, 3);
    const int ijk[3] = {0, -1, 2};
    QCOMPARE(g->intersectIJK(ijk[0], ijk[1], ijk[2]), 0);
    // The K plane first (z = 2), then the I plane (x = 0).
    const int T = g->facePointCount() / 3;
    QCOMPARE(T, 16);
    for (int t = 0; t < T; ++t) {
        int cell[3];
        QVERIFY(g->pickedCell(t, ijk, cell));
        const bool kPlane = t < 8;
        // The last K plane shows the cell layer before it; I = 0 shows layer 0.
        QCOMPARE(kPlane ? cell[2] : cell[0], kPlane ? 1 : 0);
        for (int c = 0; c < 3; ++c) {
            const float* p = &g->draw().FaceTriangles[9 * size_t(t) + 3 * size_t(c)];
            QCOMPARE(kPlane ? p[2] : p[0], kPlane ? 2.0f : 0.0f);
            // The triangle lies on the picked cell's box.
            for (int a = 0; a < 3; ++a) QVERIFY(p[a] >= cell[a] && p[a] <= cell[a] + 1);
        }
    }
    // View points: the I plane (j outer, k inner), then the K plane; (0, j, 2) appears twice.
    QCOMPARE(g->viewPointCount(), 18);
    QCOMPARE(g->draw().ViewPointNumbers[0], g->vertexIndex(0, 0, 0));
    QCOMPARE(g->draw().ViewPointNumbers[1], g->vertexIndex(0, 0, 1));
    QCOMPARE(g->draw().ViewPointNumbers[9], g->vertexIndex(0, 0, 2));
    QCOMPARE(g->draw().ViewPointNumbers[10], g->vertexIndex(0, 1, 2));
}

void TestIJK::texCoords_data() {
    QTest::addColumn<int>("K");
    QTest::addColumn<int>("i0");
    QTest::addColumn<int>("k0");
    QTest::addColumn<int>("location");
    QTest::addColumn<QVector<float>>("perQuad");  // expected coordinate of each quadrilateral
    // f = x over [0, 2]: the plane I = 1 reads 0.5 everywhere.
    QTest::newRow("vertex, I = 1") << 3 << 1 << -1 << 1 << QVector<float>{0.5f, 0.5f, 0.5f, 0.5f};
    // Cell numbers 0..7 over [0, 7]: the last I plane shows cells i = 1 (numbers 1, 5, 3, 7
    // in the plane's j-outer, k-inner order).
    QTest::newRow("cell, last I plane")
        << 3 << 2 << -1 << 2 << QVector<float>{1 / 7.f, 5 / 7.f, 3 / 7.f, 7 / 7.f};
    // A flat grid's only K plane is also its last: the cell layer is max(1 - 2, 0) = 0.
    QTest::newRow("cell, flat grid K = 0")
        << 1 << -1 << 0 << 2 << QVector<float>{0, 2 / 7.f, 1 / 7.f, 3 / 7.f};
}

void TestIJK::texCoords() {
    QFETCH(int, K);
    QFETCH(int, i0);
    QFETCH(int, k0);
    QFETCH(int, location);
    QFETCH(QVector<float>, perQuad);
    auto g = grid(3, 3, K);
    QCOMPARE(g->intersectIJK(i0, -1, k0), 0);
    const float max = location == 1 ? 2.0f : 7.0f;
    QCOMPARE(g->buildTexCoordsIJK(0, 0, max, i0, -1, k0, location), 0);
    QCOMPARE(int(g->draw().FaceTexCoords.size()), g->facePointCount());
    QCOMPARE(int(g->draw().FaceTexCoords.size()), 6 * perQuad.size());
    for (int q = 0; q < perQuad.size(); ++q)
        for (int p = 0; p < 6; ++p) QCOMPARE(g->draw().FaceTexCoords[6 * size_t(q) + size_t(p)], perQuad[q]);
}

void TestIJK::texCoordsFollowTheTriangles() {
    auto g = grid(3, 3, 3);
    // Outer-surface triangles do not belong to the plane I = 1: no coordinates, code 7.
    QCOMPARE(g->buildTexCoordsIJK(0, 0, 2, 1, -1, -1, 1), 7);
    QVERIFY(g->draw().FaceTexCoords.empty());
    // A grid on which no requested plane lies shows nothing and colours nothing.
    QCOMPARE(g->intersectIJK(5, -1, -1), 7);
    QCOMPARE(g->buildTexCoordsIJK(0, 0, 2, 5, -1, -1, 1), 7);
    QCOMPARE(g->facePointCount(), 0);
    QVERIFY(g->draw().FaceTexCoords.empty());
    // A zero range divides by 1.
    QCOMPARE(g->intersectIJK(2, -1, -1), 0);
    QCOMPARE(g->buildTexCoordsIJK(0, 1, 1, 2, -1, -1, 1), 0);
    QCOMPARE(g->draw().FaceTexCoords.front(), 1.0f);
}

void TestIJK::intersectEdges() {
    auto g = grid(3, 3, 3);
    g->constructBoundEdges();
    const std::vector<float> before = g->draw().EdgeLines;
    QCOMPARE(g->constructIntersectEdges(1, -1, 2), 0);
    // 2(A(B - 1) + B(A - 1)) = 24 points per 3 x 3 plane, appended after the existing lines.
    QCOMPARE(g->edgePointCount(), int(before.size() / 3) + 48);
    QVERIFY(std::equal(before.begin(), before.end(), g->draw().EdgeLines.begin()));
    for (int p = 0; p < 48; ++p) {
        const float* q = &g->draw().EdgeLines[before.size() + 3 * size_t(p)];
        QCOMPARE(p < 24 ? q[0] : q[2], p < 24 ? 1.0f : 2.0f);
    }
    // Segments join neighbouring vertices: every one has length 1.
    for (size_t s = before.size(); s < g->draw().EdgeLines.size(); s += 6) {
        const float* a = &g->draw().EdgeLines[s];
        const float d = std::fabs(a[0] - a[3]) + std::fabs(a[1] - a[4]) + std::fabs(a[2] - a[5]);
        QCOMPARE(d, 1.0f);
    }
    const size_t count = g->draw().EdgeLines.size();
    QCOMPARE(g->constructIntersectEdges(-1, 3, -1), 0);
    QCOMPARE(g->draw().EdgeLines.size(), count);
}

void TestIJK::drawBuffersOfIJKModel() {
    // Two grids, the plane I = 2 only inside the larger: the smaller draws nothing, and the
    // texture coordinates of both agree with their triangles.
    ModelClass model;
    model.grids.append(grid(3, 3, 3).release());
    model.grids.append(grid(2, 2, 2).release());
    model.grids[1]->ZoneNumber = 1;
    model.functionNames << "x";
    model.functionLocation = 1;
    model.resetShownZones();
    model.prepareData();
    model.setFacesMode(5);
    for (Grid* g : model.grids) g->intersectIJK(2, -1, -1);
    model.ijkNumbers[0] = 2;
    model.drawDataFlag = true;
    model.prepareDataForDraw();
    QCOMPARE(model.grids[0]->facePointCount(), 24);
    QCOMPARE(int(model.grids[0]->draw().FaceTexCoords.size()), 24);
    QCOMPARE(model.grids[1]->facePointCount(), 0);
    QVERIFY(model.grids[1]->draw().FaceTexCoords.empty());
}

QTEST_GUILESS_MAIN(TestIJK)
#include "test_ijk.moc"
