// Mass selection: the band's frustum, the vertex test and the rules that turn vertices inside
// into selected primitives.
#include <algorithm>
#include <cmath>
#include <random>

#include "model/camera.h"
#include "model/selection.h"
#include "testutil.h"

using testutil::makeMesh;

namespace {

constexpr int kW = 400, kH = 200;
const int kViewport[4] = {0, 0, kW, kH};
// Model x, y are window pixels: glOrtho(0, 400, 0, 200, -1, 1).
const double kOrtho[16] = {2.0 / kW, 0, 0, 0, 0, 2.0 / kH, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// 4 x 2 quadrilaterals: vertex (i, j) at (40 + 80 i, 40 + 60 j), quadrilateral (column c, row r)
// number 4 r + c; columns 0 and 1 have material 1, columns 2 and 3 material 2.
Mesh* quadGrid() {
    std::vector<double> v;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i) v.insert(v.end(), {40.0 + 80 * i, 40.0 + 60 * j, 0.0});
    std::vector<int> quads, materials;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) {
            const int a = 5 * r + c;
            quads.insert(quads.end(), {a, a + 1, a + 6, a + 5});
            materials.push_back(c < 2 ? 1 : 2);
        }
    return makeMesh(v, 4, quads, materials);
}

std::unique_ptr<ModelClass> gridModel(int meshes = 1) {
    auto m = std::make_unique<ModelClass>();
    for (int i = 0; i < meshes; ++i) {
        m->meshes.append(quadGrid());
        m->meshes.last()->ZoneNumber = i + 1;
    }
    m->resetShownZones();
    m->prepareData();
    return m;
}

QList<int> selectedQuads(const Mesh& mesh) {
    QList<int> out;
    for (int p = 0; p < mesh.CountOfPrimitives[4]; ++p)
        if (mesh.isSelected(4, p)) out << p;
    return out;
}

// The band over the left half (widget pixels, y downward): vertex columns 0..2 lie inside.
SelectionFrustum leftHalf() { return selectionFrustum(0, 0, 210, kH - 1, kIdentity, kOrtho, kViewport); }

}  // namespace

class SelectionTest : public QObject {
    Q_OBJECT
private slots:
    // The band covers vertex columns 0..2: columns 0 and 1 have all their corners inside, column 2
    // only some. Visible-only keeps row 0, the primitives of the triangles the ID pass saw.
    void bandOverHalf_data() {
        QTest::addColumn<bool>("allPoints");
        QTest::addColumn<bool>("visibleOnly");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("all points") << true << false << QList<int>{0, 1, 4, 5};
        QTest::newRow("any point") << false << false << QList<int>{0, 1, 2, 4, 5, 6};
        QTest::newRow("all points, visible") << true << true << QList<int>{0, 1};
        QTest::newRow("any point, visible") << false << true << QList<int>{0, 1, 2};
    }
    void bandOverHalf() {
        QFETCH(bool, allPoints);
        QFETCH(bool, visibleOnly);
        QFETCH(QList<int>, expected);
        auto m = gridModel();
        Mesh& mesh = *m->meshes[0];
        QCOMPARE(mesh.buildDrawBuffers(-1, 0, 1, 0), 0);
        QCOMPARE(mesh.faceTriangleCount(), 16);
        std::vector<PrimitiveMask> visible;
        if (visibleOnly) {
            // Only the second triangle of each row-0 quadrilateral was seen.
            std::vector<unsigned char> seen(16, 0);
            for (int t : {1, 3, 5, 7}) seen[size_t(t)] = 1;
            visible.push_back(primitivesOfTriangles(mesh, seen));
        }
        SelectionRules rules;
        rules.allPoints = allPoints;
        QCOMPARE(massSelect(*m, leftHalf(), rules, visibleOnly ? &visible : nullptr), 9);
        QCOMPARE(selectedQuads(mesh), expected);
        QCOMPARE(m->selectionFrustum.size(), size_t(24));
        // The selection is ready to draw: two triangles per selected quadrilateral.
        QCOMPARE(mesh.selectedPointCount(), 6 * expected.size());
    }

    void multiSelectAddsAndRemoves() {
        auto m = gridModel();
        Mesh& mesh = *m->meshes[0];
        SelectionRules rules;
        rules.multi = true;
        // Right column: vertex column 4 and 3 inside.
        QVERIFY(massSelect(*m, selectionFrustum(270, 0, kW - 1, kH - 1, kIdentity, kOrtho, kViewport),
                           rules) > 0);
        QCOMPARE(selectedQuads(mesh), (QList<int>{3, 7}));
        massSelect(*m, leftHalf(), rules);
        QCOMPARE(selectedQuads(mesh), (QList<int>{0, 1, 3, 4, 5, 7}));
        // Removing with a band over vertex rows 1 and 2 (window y 89..199) drops row 1.
        rules.add = false;
        massSelect(*m, selectionFrustum(0, 0, kW - 1, 110, kIdentity, kOrtho, kViewport), rules);
        QCOMPARE(selectedQuads(mesh), (QList<int>{0, 1, 3}));
        // Without multi select the band replaces the selection.
        rules.multi = false;
        massSelect(*m, selectionFrustum(270, 0, kW - 1, kH - 1, kIdentity, kOrtho, kViewport), rules);
        QCOMPARE(selectedQuads(mesh), (QList<int>{3, 7}));
    }

    // What the filters hide and other materials under "Select active material" stay unselected.
    void filtersLimitTheSelection() {
        auto m = gridModel(2);
        Mesh& first = *m->meshes[0];
        Mesh& second = *m->meshes[1];
        SelectionRules rules;
        rules.allPoints = false;
        const SelectionFrustum all = selectionFrustum(0, 0, kW - 1, kH - 1, kIdentity, kOrtho, kViewport);

        rules.material = 2;
        massSelect(*m, all, rules);
        QCOMPARE(selectedQuads(first), (QList<int>{2, 3, 6, 7}));
        rules.material = -1;

        m->shownMaterials = {1};
        massSelect(*m, all, rules);
        QCOMPARE(selectedQuads(first), (QList<int>{0, 1, 4, 5}));
        m->shownMaterials.clear();

        first.ShownPrimitives.assign(KIND_COUNT);
        first.ShownPrimitives[4] = {1, 1, 1, 1, 0, 0, 0, 0};
        massSelect(*m, all, rules);
        QCOMPARE(selectedQuads(first), (QList<int>{0, 1, 2, 3}));
        first.ShownPrimitives.clear();

        first.KindVisible[4] = false;
        massSelect(*m, all, rules);
        QCOMPARE(selectedQuads(first), QList<int>());
        QCOMPARE(selectedQuads(second).size(), 8);
        first.KindVisible[4] = true;

        // A hidden zone neither counts its vertices nor takes a selection.
        m->shownZones = {1};
        QCOMPARE(massSelect(*m, all, rules), 15);
        QCOMPARE(selectedQuads(first).size(), 8);
        QCOMPARE(selectedQuads(second), QList<int>());
        QCOMPARE(second.selectedPointCount(), 0);
    }

    void emptyBandChangesNothing() {
        auto m = gridModel();
        Mesh& mesh = *m->meshes[0];
        SelectionRules rules;
        massSelect(*m, leftHalf(), rules);
        const QList<int> before = selectedQuads(mesh);
        QVERIFY(!before.isEmpty());
        // Below the lowest vertex row (window y 0..30 is widget y 169..199).
        QCOMPARE(
            massSelect(*m, selectionFrustum(0, 170, kW - 1, kH - 1, kIdentity, kOrtho, kViewport), rules), 0);
        QCOMPARE(selectedQuads(mesh), before);
        // A band without width holds nothing, even over the model.
        const SelectionFrustum line = selectionFrustum(120, 0, 120, kH - 1, kIdentity, kOrtho, kViewport);
        QVERIFY(!line.valid);
        QCOMPARE(massSelect(*m, line, rules), 0);
        QCOMPARE(selectedQuads(mesh), before);
    }

    // Through a turned model and a perspective camera, a point is inside exactly when it projects
    // into the band (points within a pixel of its border are left out).
    void frustumMatchesProjection() {
        const double a = 0.5, c = std::cos(a), s = std::sin(a);
        // Turned about Y then pushed 6 units away from the eye.
        const double modelview[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0.3, -0.2, -6, 1};
        const double n = 1, f = 20, r = 0.6, t = 0.3;
        const double perspective[16] = {
            n / r, 0, 0, 0, 0, n / t, 0, 0, 0, 0, -(f + n) / (f - n), -1, 0, 0, -2 * f * n / (f - n), 0};
        const int x0 = 150, x1 = 260, y0 = 40, y1 = 120;
        const SelectionFrustum band = selectionFrustum(x1, y1, x0, y0, modelview, perspective, kViewport);
        QVERIFY(band.valid);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> coord(-3, 3);
        int inside = 0, checked = 0;
        for (int i = 0; i < 20000; ++i) {
            const double p[3] = {coord(random), coord(random), coord(random)};
            double w[3];
            QVERIFY(Camera::project(p, modelview, perspective, kViewport, w));
            if (w[2] < 0 || w[2] > 1) continue;  // behind the eye or beyond the far plane
            const double top = kH - 1 - y0, bottom = kH - 1 - y1;
            const double margin = std::min(
                {std::abs(w[0] - x0), std::abs(w[0] - x1), std::abs(w[1] - top), std::abs(w[1] - bottom)});
            if (margin < 1) continue;
            const bool expected = w[0] > x0 && w[0] < x1 && w[1] > bottom && w[1] < top;
            QCOMPARE(band.contains(p), expected);
            inside += expected;
            ++checked;
        }
        QVERIFY(inside > 100);
        QVERIFY(checked - inside > 100);
    }
};

QTEST_GUILESS_MAIN(SelectionTest)
#include "test_selection.moc"
