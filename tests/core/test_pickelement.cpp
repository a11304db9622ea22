// Single-click picking on the CPU: which vertex or face triangle a click reaches, by the
// nearest part inside the pick square, with draw order breaking ties and hidden zones left out.
#include <QtTest>

#include "model/modelclass.h"
#include "model/pick.h"
#include "testutil.h"

using testutil::makeGrid;
using testutil::makeMesh;

namespace {

// A 100 x 100 viewport on the clip cube: window x = 50 (X + 1), window y = 50 (Y + 1), depth
// (Z + 1) / 2; widget y = 100 - window y.
const int kViewport[4] = {0, 0, 100, 100};
const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void prepare(ModelClass& model) {
    model.prepareData();
    model.drawDataFlag = true;
    model.prepareDataForDraw();
}

PickHit pickAt(ModelClass& model, int x, int y, PickKind kind, const double* modelview = kIdentity) {
    return pickElement(model, x, y, kind, kViewport, modelview, kIdentity);
}

}  // namespace

class PickTest : public QObject {
    Q_OBJECT
private slots:
    void vertexPick_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("vertex");
        // v0 at window (50, 50) depth 0.5, v1 at (65, 50) depth 0.25, v2 at (50, 80), v3 at
        // (40, 50) depth 0.4. The square reaches 7.5 pixels each way.
        QTest::newRow("on v0") << 50 << 50 << 0;
        QTest::newRow("v0 at the square's left edge") << 57 << 50 << 0;
        QTest::newRow("v1 only, v0 just outside") << 58 << 50 << 1;
        QTest::newRow("nearer v3 beats v0 nearer the centre") << 47 << 50 << 3;
        QTest::newRow("v3 alone") << 42 << 50 << 3;
        QTest::newRow("v2 above") << 50 << 20 << 2;
        QTest::newRow("empty space") << 50 << 40 << -1;
    }
    void vertexPick() {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, vertex);
        ModelClass model;
        model.meshes.append(
            makeMesh({0, 0, 0, 0.3, 0, -0.5, 0, 0.6, 0.8, -0.2, 0, -0.2}, 3, {0, 1, 2, 0, 2, 3}));
        prepare(model);
        QVERIFY(model.meshes[0]->viewPointsPending);  // the pick builds them
        const PickHit hit = pickAt(model, x, y, PickKind::Vertex);
        QCOMPARE(hit.element, vertex);
        QCOMPARE(hit.list, vertex < 0 ? -1 : 1);
        if (vertex >= 0) QCOMPARE(model.meshes[0]->drawn().ViewPointNumbers[size_t(hit.drawn)], vertex);
    }

    void facePick_data() {
        QTest::addColumn<QVector<double>>("vertices");
        QTest::addColumn<QVector<int>>("triangles");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("triangle");
        // A square of two triangles split along its diagonal (0 below it, 1 above).
        const QVector<double> flat = {-0.5, -0.5, 0, 0.5, -0.5, 0, 0.5, 0.5, 0, -0.5, 0.5, 0};
        const QVector<int> square = {0, 1, 2, 0, 2, 3};
        QTest::newRow("inside the lower triangle") << flat << square << 60 << 60 << 0;
        QTest::newRow("inside the upper triangle") << flat << square << 40 << 40 << 1;
        QTest::newRow("on the diagonal, equal depth: first drawn") << flat << square << 50 << 50 << 0;
        QTest::newRow("beside the square") << flat << square << 80 << 50 << -1;
        // Depth Z = 0.3 X - 0.1 Y: the nearest point of the pixel on the diagonal lies in the
        // upper triangle, though both meet the pixel centre at the same depth.
        QVector<double> tilted = flat;
        for (int v = 0; v < 4; ++v) tilted[v * 3 + 2] = 0.3 * tilted[v * 3] - 0.1 * tilted[v * 3 + 1];
        QTest::newRow("tilted, on the diagonal") << tilted << square << 50 << 50 << 1;
        // Triangle 0 has depth Z = X (nearest inside the pixel at Z = -0.01), triangle 1 is flat.
        // Its far corners come nearer than anything, but only the part in the pixel counts.
        const QVector<double> slope = {-1, -1, -1, 1, -1, 1, 0, 1, 0};
        const QVector<int> two = {0, 1, 2, 3, 4, 5};
        auto withFlat = [&](double z) {
            QVector<double> v = slope;
            v << -0.5 << -0.5 << z << 0.5 << -0.5 << z << 0 << 0.5 << z;
            return v;
        };
        QTest::newRow("slope nearer inside the pixel than at its centre")
            << withFlat(-0.005) << two << 50 << 50 << 0;
        QTest::newRow("flat nearer than the slope's part in the pixel")
            << withFlat(-0.02) << two << 50 << 50 << 1;
        // Between the corners of a thin triangle's box, but off the triangle itself.
        QTest::newRow("box covers the pixel, triangle does not")
            << QVector<double>{-0.5, -0.5, 0, 0.5, -0.4, 0, 0.5, -0.5, 0} << QVector<int>{0, 1, 2} << 40 << 48
            << -1;
        // Reaches only beyond the far plane at the pixel: clipped away.
        QTest::newRow("behind the far plane") << QVector<double>{-0.5, -0.5, 1.5, 0.5, -0.5, 1.5, 0, 0.5, 1.5}
                                              << QVector<int>{0, 1, 2} << 50 << 50 << -1;
    }
    void facePick() {
        QFETCH(QVector<double>, vertices);
        QFETCH(QVector<int>, triangles);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, triangle);
        ModelClass model;
        model.meshes.append(makeMesh(std::vector<double>(vertices.begin(), vertices.end()), 3,
                                     std::vector<int>(triangles.begin(), triangles.end())));
        prepare(model);
        QCOMPARE(model.meshes[0]->faceTriangleCount(), triangles.size() / 3);
        const PickHit hit = pickAt(model, x, y, PickKind::Face);
        QCOMPARE(hit.element, triangle);
        QCOMPARE(hit.zone, triangle < 0 ? -1 : 0);
    }

    // A mesh square and a grid's K = 0 face at the same depth: the mesh is drawn first and
    // wins; hidden, it cannot be picked and the grid's cell is reached.
    void meshesBeforeGridsAndHiddenZones() {
        ModelClass model;
        model.meshes.append(makeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 4, {0, 1, 2, 3}));
        model.grids.append(makeGrid(2, 2, 2));
        model.meshes[0]->ZoneNumber = 0;
        model.grids[0]->ZoneNumber = 1;
        model.resetShownZones();
        prepare(model);
        const double half[16] = {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1};
        // At model (0.2, 0.8) the quad's second triangle (0, 2, 3); at (1, 1) its vertex 2.
        PickHit hit = pickAt(model, 55, 30, PickKind::Face, half);
        QCOMPARE(hit.list, 1);
        QCOMPARE(hit.element, 1);
        hit = pickAt(model, 75, 25, PickKind::Vertex, half);
        QCOMPARE(hit.list, 1);
        QCOMPARE(hit.element, 2);
        model.shownZones = {1};
        hit = pickAt(model, 55, 30, PickKind::Face, half);
        QCOMPARE(hit.list, 2);
        QCOMPARE(hit.zone, 0);
        int cell[3];
        const int none[3] = {-1, -1, -1};
        QVERIFY(model.grids[0]->pickedCell(hit.element, none, cell));
        QCOMPARE(cell[2], 0);  // the near face (z = 0), not the one behind it
        hit = pickAt(model, 75, 25, PickKind::Vertex, half);
        QCOMPARE(hit.list, 2);
        QCOMPARE(hit.element, model.grids[0]->vertexIndex(1, 1, 0));
    }

    void cellBox() {
        std::unique_ptr<Grid> g(makeGrid(3, 3, 3));
        double tris[12 * 9];
        // The last cell layer clamps to the grid; outside the grid nothing is written.
        for (int c : {1, 2}) {
            const int cell[3] = {c, 0, 1};
            QCOMPARE(cellBoxTriangles(*g, cell, tris), 12);
            double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
            for (int p = 0; p < 36; ++p)
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], tris[p * 3 + a]);
                    hi[a] = std::max(hi[a], tris[p * 3 + a]);
                }
            QCOMPARE(lo[0], double(c));
            QCOMPARE(hi[0], double(std::min(c + 1, 2)));
            QCOMPARE(lo[1], 0.0);
            QCOMPARE(hi[1], 1.0);
            QCOMPARE(lo[2], 1.0);
            QCOMPARE(hi[2], 2.0);
        }
        const int outside[3] = {3, 0, 0};
        QCOMPARE(cellBoxTriangles(*g, outside, tris), 0);
    }
};

QTEST_GUILESS_MAIN(PickTest)
#include "test_pickelement.moc"
