// Derived topology: outer faces of volume meshes, selected faces, grid surfaces and the
// model-wide aggregation of prepareData.
#include <array>
#include <cmath>
#include <set>

#include "model/geometry.h"
#include "testutil.h"

using testutil::makeGrid;
using testutil::makeMesh;

namespace {

// Two tetrahedra sharing the face {1, 2, 3}.
const std::vector<double> kTwoTetVertices = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
// Vertex 4 sits at (1, 1, 1), across the plane x + y + z = 1 from vertex 0. So the second cell
// lies on the far side of the face {1, 2, 3}, and the two cells do not overlap.
const std::vector<int> kTwoTets = {0, 1, 2, 3, 1, 3, 2, 4};

// The records of faces with N vertices, each as its vertex list.
std::vector<std::vector<int>> faceVertices(const Mesh& m, int N) {
    // Records of N-vertex faces use a stride of N + 3: the N vertex indices, then material,
    // primitive kind and primitive index, as the checks below read them. Only the vertex part is
    // copied. For example, triangle f = 2 occupies r[12..17] and yields r[12..14].
    std::vector<std::vector<int>> out;
    const std::vector<int>& r = m.SurfaceFaces[size_t(N)];
    for (int f = 0; f < m.SurfaceFaceCount[size_t(N)]; ++f)
        out.emplace_back(r.begin() + f * (N + 3), r.begin() + f * (N + 3) + N);
    return out;
}

// Takes its argument by value, so the caller's list is untouched. Sorting lets a face be matched
// whatever vertex it starts at and whatever its winding.
std::vector<int> sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

void addKind(Mesh& m, int kind, const std::vector<int>& indices, const std::vector<int>& materials = {}) {
    // Integer division counts whole primitives only, so a trailing partial primitive is stored but
    // not counted.
    m.CountOfPrimitives[size_t(kind)] = int(indices.size()) / verticesOfKind(kind);
    m.Primitives[size_t(kind)] = indices;
    if (!materials.empty()) {
        // Materials is created on first use with one empty list per kind, so kinds added without
        // materials keep an empty list.
        if (m.Materials.empty()) m.Materials.assign(KIND_COUNT, {});
        m.Materials[size_t(kind)] = materials;
    }
}

// Assumes grid points in index coordinates, as the grids built by makeGrid are used here. A point
// is on the surface when any coordinate equals 0 or Size - 1 on its axis. Exact float equality
// works because such coordinates are whole numbers.
bool onGridSurface(const Grid& g, const float* p) {
    const float x = p[0], y = p[1], z = p[2];
    return x == 0 || y == 0 || z == 0 || x == g.SizeI - 1 || y == g.SizeJ - 1 || z == g.SizeK - 1;
}

}  // namespace

// QTest runs each private slot as a test; a slot named X_data supplies the rows that X reads with
// QFETCH.
class Topology : public QObject {
    Q_OBJECT
private slots:
    // The inner-face rule: equal faces cancel unless their materials differ; the inner-edge
    // switch keeps one copy.
    void innerFaces_data() {
        QTest::addColumn<std::vector<int>>("materials");
        QTest::addColumn<bool>("innerEdges");
        QTest::addColumn<int>("triangles");
        QTest::addColumn<int>("sharedCopies");
        // Two cells give 8 triangular faces, the shared one twice. Equal materials cancel both
        // copies, leaving 6, and no materials counts as equal. The inner-edge switch keeps one
        // copy, giving 7. Different materials keep both, giving 8, even with the switch off.
        QTest::newRow("same material") << std::vector<int>{1, 1} << false << 6 << 0;
        QTest::newRow("no materials") << std::vector<int>{} << false << 6 << 0;
        QTest::newRow("inner edges on") << std::vector<int>{1, 1} << true << 7 << 1;
        QTest::newRow("different materials") << std::vector<int>{1, 2} << false << 8 << 2;
    }
    void innerFaces() {
        QFETCH(std::vector<int>, materials);
        QFETCH(bool, innerEdges);
        QFETCH(int, triangles);
        QFETCH(int, sharedCopies);
        std::unique_ptr<Mesh> m(makeMesh(kTwoTetVertices, KIND_TETRAHEDRON, kTwoTets, materials));
        m->ViewInnerEdges = innerEdges;
        // An empty argument applies no material filter; 0 is the success result.
        QCOMPARE(m->buildSurfaceFaces({}), 0);
        QCOMPARE(m->SurfaceFaceCount[3], triangles);
        // Tetrahedra produce only triangles, so the quadrilateral table stays empty.
        QCOMPARE(m->SurfaceFaceCount[4], 0);
        int shared = 0;
        // Sorting matches the shared face in any winding; the bool adds 1 for each matching
        // record.
        for (const auto& f : faceVertices(*m, 3)) shared += sorted(f) == std::vector<int>{1, 2, 3};
        QCOMPARE(shared, sharedCopies);
        // Every record names its source tetrahedron and carries that cell's material.
        const std::vector<int>& r = m->SurfaceFaces[3];
        // Triangle records have stride 6: material at offset 3, kind at 4 and cell index at 5.
        // With no materials the material field holds 0.
        for (int f = 0; f < triangles; ++f) {
            const int kind = r[size_t(f * 6 + 4)], index = r[size_t(f * 6 + 5)];
            QCOMPARE(kind, int(KIND_TETRAHEDRON));
            QVERIFY(index == 0 || index == 1);
            QCOMPARE(r[size_t(f * 6 + 3)], materials.empty() ? 0 : materials[size_t(index)]);
        }
    }

    void hexahedronAlone() {
        std::vector<double> v;
        // Vertex c takes its coordinates from its bits: x from bit 0, y from bit 1 and z from bit
        // 2, so c = 6 gives (0, 1, 1).
        for (int c = 0; c < 8; ++c) v.insert(v.end(), {double(c & 1), double((c >> 1) & 1), double(c >> 2)});
        std::unique_ptr<Mesh> m(makeMesh(v, KIND_HEXAHEDRON, {0, 1, 2, 3, 4, 5, 6, 7}, {5}));
        // A lone hexahedron yields only its six quadrilaterals, none of them inner.
        QCOMPARE(m->buildSurfaceFaces({}), 0);
        QCOMPARE(m->SurfaceFaceCount[3], 0);
        // The face table sorted by the faces' sorted vertex lists; each keeps its own order.
        const std::vector<std::vector<int>> expected = {{0, 3, 2, 1}, {0, 1, 5, 4}, {0, 4, 7, 3},
                                                        {6, 5, 1, 2}, {6, 2, 3, 7}, {6, 7, 4, 5}};
        QCOMPARE(faceVertices(*m, 4), expected);
        for (int f = 0; f < 6; ++f) {
            // Quadrilateral records have stride 7, so the material (5) sits at offset 4 and the
            // kind at offset 5.
            QCOMPARE(m->SurfaceFaces[4][size_t(f * 7 + 4)], 5);
            QCOMPARE(m->SurfaceFaces[4][size_t(f * 7 + 5)], int(KIND_HEXAHEDRON));
        }
    }

    // Face records are bucketed by their lowest vertex before sorting, unless the indices are
    // spread too thinly for that; both ways must give the same records in the same order.
    void faceOrderIndependentOfIndexSpread() {
        // Six tetrahedra around the diagonal 0-6 of a cube, materials alternating, inner edges on:
        // each inner face stays once per material, so ties between records matter.
        const std::vector<int> tets = {0, 1, 2, 6, 0, 2, 3, 6, 0, 3, 7, 6,
                                       0, 7, 4, 6, 0, 4, 5, 6, 0, 5, 1, 6};
        // Neighbouring cells share a face {0, x, 6}, and the last cell wraps round to the first.
        // With an even count of cells, alternating materials give every neighbouring pair, the
        // wrapped one included, different materials.
        const std::vector<int> materials = {1, 2, 1, 2, 1, 2};
        const double corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                      {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        // Vertex v of the cube is stored at index v * 1000 of the sparse array. Its 7001 vertices
        // are zero except for the eight corners, and the tetrahedra are renumbered to match. The
        // geometry is the same while the index range is a thousand times wider.
        const int spread = 1000;
        std::vector<double> dense, sparse(size_t(7 * spread + 1) * 3, 0.0);
        for (int v = 0; v < 8; ++v) {
            dense.insert(dense.end(), corners[v], corners[v] + 3);
            std::copy(corners[v], corners[v] + 3, sparse.begin() + v * spread * 3);
        }
        std::vector<int> spreadTets;
        for (int v : tets) spreadTets.push_back(v * spread);
        std::unique_ptr<Mesh> a(makeMesh(dense, KIND_TETRAHEDRON, tets, materials));
        std::unique_ptr<Mesh> b(makeMesh(sparse, KIND_TETRAHEDRON, spreadTets, materials));
        a->ViewInnerEdges = b->ViewInnerEdges = 1;
        QCOMPARE(a->buildSurfaceFaces({}), 0);
        QCOMPARE(b->buildSurfaceFaces({}), 0);
        // 6 cells × 4 faces = 24: two outer triangles on each of the 6 cube sides, plus the 6
        // inner faces kept once per material.
        QCOMPARE(a->SurfaceFaceCount[3], 24);  // 12 outer faces and 6 inner ones twice
        QCOMPARE(b->SurfaceFaceCount[3], a->SurfaceFaceCount[3]);
        const std::vector<int>& ra = a->SurfaceFaces[3];
        const std::vector<int>& rb = b->SurfaceFaces[3];
        // Scaling by 1000 keeps the order of the indices, so the same records must appear in the
        // same positions. The three vertex fields differ by the factor; material, kind and index
        // must be identical.
        for (size_t i = 0; i < ra.size(); ++i) QCOMPARE(rb[i], i % 6 < 3 ? ra[i] * spread : ra[i]);
    }

    // Which primitives take part: kind switches, the shown mask, the material filter, and
    // primitives whose indices point outside the vertex array.
    void takingPart() {
        std::unique_ptr<Mesh> m(makeMesh(kTwoTetVertices, KIND_TETRAHEDRON, kTwoTets, {1, 2}));
        // Nine indices make three triangles of material 3: {0, 1, 4} twice, and {2, 3, 99}, whose
        // 99 lies beyond the five vertices.
        addKind(*m, 3, {0, 1, 4, 0, 1, 4, 2, 3, 99}, {3, 3, 3});  // a duplicate and a broken one
        QCOMPARE(m->buildSurfaceFaces({}), 0);
        // Materials 1 and 2 keep both copies of the shared face, so all 8 cell faces remain. The
        // two valid polygons follow and the broken one is dropped.
        QCOMPARE(m->SurfaceFaceCount[3], 8 + 2);  // polygons appended, the duplicate kept
        const auto all = faceVertices(*m, 3);
        // Polygon records come after the cell faces and keep their given vertex order.
        QCOMPARE(all[8], (std::vector<int>{0, 1, 4}));
        QCOMPARE(all[9], (std::vector<int>{0, 1, 4}));
        // Offset 4 of record 8 is its kind field, 3 for the added polygons.
        QCOMPARE(m->SurfaceFaces[3][8 * 6 + 4], 3);

        // Switching the tetrahedron kind off leaves only the two polygons; the switch is restored
        // before the next step.
        m->KindVisible[KIND_TETRAHEDRON] = 0;
        m->buildSurfaceFaces({});
        QCOMPARE(m->SurfaceFaceCount[3], 2);
        m->KindVisible[KIND_TETRAHEDRON] = 1;

        // Filtering to material 2 keeps only the four faces of cell 1; the material-3 polygons are
        // left out as well.
        m->buildSurfaceFaces({2});
        QCOMPARE(m->SurfaceFaceCount[3], 4);
        for (int f = 0; f < 4; ++f) QCOMPARE(m->SurfaceFaces[3][size_t(f * 6 + 5)], 1);

        // Hiding one cell turns the shared face into an outer face of the other.
        m->ShownPrimitives.assign(KIND_COUNT, {});
        m->ShownPrimitives[KIND_TETRAHEDRON] = {0, 1};
        m->buildSurfaceFaces({});
        QCOMPARE(m->SurfaceFaceCount[3], 4 + 2);

        // A cell with a bad index is skipped; the remaining one is a closed surface.
        std::unique_ptr<Mesh> bad(makeMesh(kTwoTetVertices, KIND_TETRAHEDRON, {0, 1, 2, 3, 1, 3, 2, 5}));
        QCOMPARE(bad->buildSurfaceFaces({}), 0);
        QCOMPARE(bad->SurfaceFaceCount[3], 4);
    }

    void selectedFaces() {
        std::unique_ptr<Mesh> m(makeMesh(kTwoTetVertices, KIND_TETRAHEDRON, kTwoTets, {1, 2}));
        // One quadrilateral of material 1 over vertices 0 to 3.
        addKind(*m, 4, {0, 1, 2, 3}, {1});
        QCOMPARE(m->buildSurfaceFaces({}), 0);
        // While nothing is selected, building surface faces leaves the selected-face count at 0.
        QCOMPARE(m->SelectedFaceCount[3], 0);
        m->SelectedPrimitives.assign(KIND_COUNT, {});
        // One selection flag per primitive: both cells and the quadrilateral are selected.
        m->SelectedPrimitives[KIND_TETRAHEDRON] = {1, 1};
        m->SelectedPrimitives[4] = {1};
        QCOMPARE(m->buildSelectedFaces(), 0);
        // The shared face once, whatever the materials; records hold indices only.
        QCOMPARE(m->SelectedFaceCount[3], 7);
        // 7 × 3 = 21 ints, since selected records hold only the three vertex indices, with no
        // material, kind or index.
        QCOMPARE(m->SelectedFaces[3].size(), size_t(21));
        QCOMPARE(m->SelectedFaceCount[4], 1);
        // 7 triangles and a quad cut in two, with each point's normal that of its triangle.
        QCOMPARE(m->buildSelectedTriangles(), 0);
        // (7 + 2) triangles × 3 points = 27.
        QCOMPARE(m->selectedPointCount(), 27);
        const std::vector<float>& tris = m->drawn().SelectedTriangles;
        const std::vector<float>& normals = m->drawn().SelectedNormals;
        QCOMPARE(normals.size(), tris.size());
        // Each triangle takes 9 floats, three points of x, y and z. Its normals fill the same nine
        // slots, so each point's normal is compared with n.
        for (size_t t = 0; t < tris.size(); t += 9) {
            float n[3];
            flatNormal(&tris[t], &tris[t + 3], &tris[t + 6], n);
            for (size_t k = 0; k < 9; ++k) QCOMPARE(normals[t + k], n[k % 3]);
        }
        // With only cell 1 selected its 4 faces remain, the shared face now being an outer face of
        // the selection.
        m->SelectedPrimitives[KIND_TETRAHEDRON] = {0, 1};
        m->buildSelectedFaces();
        QCOMPARE(m->SelectedFaceCount[3], 4);
        m->SelectedPrimitives.clear();
        // The selection is cleared without rebuilding the selected faces, yet the triangles drop
        // to zero points, so they follow the current selection.
        QCOMPARE(m->buildSelectedTriangles(), 0);
        QCOMPARE(m->selectedPointCount(), 0);
    }

    // Each face of each reference cell, stored in the documented vertex order, points away
    // from the cell's centre.
    void cellFacesPointOutward_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<std::vector<double>>("vertices");
        QTest::newRow("tetrahedron") << int(KIND_TETRAHEDRON)
                                     << std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
        QTest::newRow("pyramid") << int(KIND_PYRAMID)
                                 << std::vector<double>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5, 0.5, 1};
        QTest::newRow("prism") << int(KIND_PRISM)
                               << std::vector<double>{0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 0, 1};
        QTest::newRow("hexahedron") << int(KIND_HEXAHEDRON)
                                    << std::vector<double>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0,
                                                           0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
    }
    void cellFacesPointOutward() {
        QFETCH(int, kind);
        QFETCH(std::vector<double>, vertices);
        const int n = verticesOfKind(kind);
        // The centre is the plain average of the cell's n vertices.
        double centre[3] = {0, 0, 0};
        for (int i = 0; i < n; ++i)
            for (int a = 0; a < 3; ++a) centre[a] += vertices[size_t(3 * i + a)] / n;
        const CellFaces& table = cellFaces(kind);
        // A tetrahedron has the fewest faces, 4.
        QVERIFY(table.count >= 4);
        for (int f = 0; f < table.count; ++f) {
            const CellFace& face = table.faces[f];
            // Newell normal, valid for the quadrilaterals as well.
            double normal[3] = {0, 0, 0}, mid[3] = {0, 0, 0};
            for (int i = 0; i < face.count; ++i) {
                const double* p = &vertices[size_t(3 * face.v[i])];
                const double* q = &vertices[size_t(3 * face.v[(i + 1) % face.count])];
                // Newell sum. For (0,0,0), (1,0,0), (0,1,0), the z term gets (1 - 0) * (0 + 1) = 1
                // from the middle edge and 0 from the other two. So a counter-clockwise order seen
                // from +z gives a normal along +z.
                normal[0] += (p[1] - q[1]) * (p[2] + q[2]);
                normal[1] += (p[2] - q[2]) * (p[0] + q[0]);
                normal[2] += (p[0] - q[0]) * (p[1] + q[1]);
                for (int a = 0; a < 3; ++a) mid[a] += p[a] / face.count;
            }
            double dot = 0;
            // A positive dot with the vector from the cell centre to the face centre means the
            // normal points away from the cell.
            for (int a = 0; a < 3; ++a) dot += normal[a] * (mid[a] - centre[a]);
            QVERIFY2(dot > 0, qPrintable(QStringLiteral("face %1").arg(f)));
        }
    }

    void gridSurfaces_data() {
        QTest::addColumn<int>("I");
        QTest::addColumn<int>("J");
        QTest::addColumn<int>("K");
        QTest::addColumn<int>("viewPoints");
        QTest::addColumn<int>("boundPoints");
        QTest::addColumn<int>("surfPoints");
        QTest::addColumn<int>("triangles");
        // For 3x3x3, 26 of the 27 vertices lie on the surface. The 12 block edges of 2 segments
        // each give 24 segments, or 48 points. Each of the 6 sides draws its own 12 segments, so
        // shared edges repeat: 72 segments, 144 points. Triangles: 6 sides × 4 cells × 2 = 48.
        QTest::newRow("3x3x3") << 3 << 3 << 3 << 26 << 48 << 144 << 48;
        // Triangles here are 2 · (1·2 + 1·3 + 2·3) · 2 = 44, counting the cells of each pair of
        // opposite sides.
        QTest::newRow("2x3x4") << 2 << 3 << 4 << 24 << 48 << 136 << 44;
        // A grid one vertex thick is a single sheet, so its 12 segments and 8 triangles count
        // once, not once per side.
        QTest::newRow("3x3x1") << 3 << 3 << 1 << 9 << 16 << 24 << 8;
        QTest::newRow("3x1x4") << 3 << 1 << 4 << 12 << 20 << 34 << 12;
        QTest::newRow("1x2x3") << 1 << 2 << 3 << 6 << 12 << 14 << 4;
        // A line has no cells and so no triangles; constructTriangles then reports 7.
        QTest::newRow("4x1x1 line") << 4 << 1 << 1 << 4 << 12 << 6 << 0;
    }
    void gridSurfaces() {
        QFETCH(int, I);
        QFETCH(int, J);
        QFETCH(int, K);
        QFETCH(int, viewPoints);
        QFETCH(int, boundPoints);
        QFETCH(int, surfPoints);
        QFETCH(int, triangles);
        std::unique_ptr<Grid> g(makeGrid(I, J, K));
        QCOMPARE(g->constructViewPoints(), 0);
        QCOMPARE(g->viewPointCount(), viewPoints);
        // A set of the view point numbers must be as large as the count, so no vertex is emitted
        // twice.
        std::set<int> distinct(g->draw().ViewPointNumbers.begin(), g->draw().ViewPointNumbers.end());
        QCOMPARE(int(distinct.size()), viewPoints);
        for (int p = 0; p < viewPoints; ++p) {
            const float x[3] = {float(g->draw().ViewPoints[size_t(3 * p)]),
                                float(g->draw().ViewPoints[size_t(3 * p + 1)]),
                                float(g->draw().ViewPoints[size_t(3 * p + 2)])};
            QVERIFY(onGridSurface(*g, x));
        }

        QCOMPARE(g->constructBoundEdges(), 0);
        QCOMPARE(g->edgePointCount(), boundPoints);
        // Outline segments join neighbouring vertices along the block's edges.
        for (int s = 0; s < boundPoints / 2; ++s) {
            const float* a = &g->draw().EdgeLines[size_t(6 * s)];
            int onMin = 0;
            float len = 0;
            for (int ax = 0; ax < 3; ++ax) {
                const float size = ax == 0 ? I : ax == 1 ? J : K;
                onMin += a[ax] == 0 || a[ax] == size - 1;
                len += std::fabs(a[ax] - a[ax + 3]);
            }
            QCOMPARE(len, 1.0f);
            QVERIFY(onMin >= 2);
        }

        QCOMPARE(g->constructSurfEdges(), 0);
        QCOMPARE(g->edgePointCount(), surfPoints);
        for (int s = 0; s < surfPoints / 2; ++s) {
            const float* a = &g->draw().EdgeLines[size_t(6 * s)];
            // Surface segments also join vertices one step apart, with both ends on the surface.
            QCOMPARE(std::fabs(a[0] - a[3]) + std::fabs(a[1] - a[4]) + std::fabs(a[2] - a[5]), 1.0f);
            QVERIFY(onGridSurface(*g, a) && onGridSurface(*g, a + 3));
        }

        // 7 is the result when there is nothing to triangulate.
        QCOMPARE(g->constructTriangles(), triangles ? 0 : 7);
        QCOMPARE(g->facePointCount(), 3 * triangles);
        // One normal coordinate per triangle coordinate.
        QCOMPARE(g->draw().FaceNormals.size(), g->draw().FaceTriangles.size());
        for (int p = 0; p < 3 * triangles; ++p) {
            const float* n = &g->draw().FaceNormals[size_t(3 * p)];
            QCOMPARE(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f);
            QVERIFY(onGridSurface(*g, &g->draw().FaceTriangles[size_t(3 * p)]));
        }
    }

    void singleVertexGrid() {
        std::unique_ptr<Grid> g(makeGrid(1, 1, 1));
        // A 1x1x1 grid still has its single vertex as a view point, but no edges or triangles, so
        // the other three builders report 7.
        QCOMPARE(g->constructViewPoints(), 0);
        QCOMPARE(g->viewPointCount(), 1);
        QCOMPARE(g->constructBoundEdges(), 7);
        QCOMPARE(g->constructSurfEdges(), 7);
        QCOMPARE(g->constructTriangles(), 7);
    }

    // A failing grid reports 7, yet the zones around it are measured and built.
    void prepareDataCarriesOn() {
        ModelClass model;
        // A kind-3 triangle spanning x from -5 to -4 sets the model's lower x bound.
        model.meshes.append(makeMesh({-5, 0, 0, -4, 0, 0, -5, 1, 0}, 3, {0, 1, 2}));
        Grid* dot = makeGrid(1, 1, 1);
        // Moves the single-vertex grid to x = 10, the model's upper x bound; it is the zone
        // expected to make prepareData report 7.
        for (double& x : dot->Vertices) x = 10;
        dot->EdgesMode = 1;
        model.grids.append(dot);
        model.grids.append(makeGrid(3, 3, 3));
        model.listBase = 100;
        QCOMPARE(model.prepareData(), 7);
        const Grid* after = model.grids[1];
        // 48 triangles × 3 = 144 points, as in gridSurfaces.
        QCOMPARE(after->facePointCount(), 144);
        QCOMPARE(after->BoxMax[2], 2.0f);
        QCOMPARE(dot->BoxMin[0], 10.0f);
        QCOMPARE(after->ListBase, 108u);
        // The model bounds span x from -5 to 10, so the centre is (-5 + 10) / 2 = 2.5, and the
        // clip plane's point takes the same value.
        QCOMPARE(model.boxMin[0], -5.0f);
        QCOMPARE(model.boxMax[0], 10.0f);
        QCOMPARE(model.center[0], 2.5f);
        QCOMPARE(model.clipPlane->P[0], 2.5);
        // The largest SizeI among the grids.
        QCOMPARE(model.maxSizeI, 3);
        QCOMPARE(model.meshes[0]->SurfaceFaceCount[3], 1);
        QVERIFY(model.sceneSize >= after->Extent);

        // Without a list block of its own no zone may name another model's lists.
        model.listBase = 0;
        model.prepareData();
        for (int k = 0; k < model.zoneCount(); ++k) QCOMPARE(model.zone(k)->ListBase, 0u);
    }

    // Model ranges take each function from the zones that have it, over finite values only.
    void modelRanges() {
        ModelClass model;
        Mesh* a = makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2});
        a->CountOfFunctions = 1;
        // Functions hold one list per function. Model function 0 takes the finite values 5 and 7
        // from a, and 6 and 9 from b, giving 5 to 9; NaN and infinity are skipped. Function 1
        // exists only in b, giving -3 to 4.
        a->Functions = {{5, NAN, 7}};
        Mesh* b = makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2});
        b->CountOfFunctions = 2;
        b->Functions = {{6, 9, INFINITY}, {-3, 4, 2}};
        b->CountOfCellFunctions = 1;
        b->CellFunctions.assign(KIND_COUNT, {});
        // Cell function 0: b's one triangle gives 0.5 and the grid gives -1.5, so the model range
        // is -1.5 to 0.5.
        b->CellFunctions[3] = {0.5};
        Grid* g = makeGrid(2, 2, 1);
        g->CountOfCellFunctions = 1;
        g->CellFunctions = {{-1.5}};
        model.meshes << a << b;
        model.grids << g;
        model.functionNames << "p"
                            << "q";
        model.cellFunctionNames << "c";
        QCOMPARE(model.prepareData(), 0);
        QCOMPARE(model.functionsMin, (std::vector<float>{5, -3}));
        QCOMPARE(model.functionsMax, (std::vector<float>{9, 4}));
        QCOMPARE(model.cellFunctionsMin, (std::vector<float>{-1.5f}));
        QCOMPARE(model.cellFunctionsMax, (std::vector<float>{0.5f}));
    }

    void meshCellFunctionRange() {
        std::unique_ptr<Mesh> m(makeMesh(kTwoTetVertices, KIND_TETRAHEDRON, kTwoTets));
        addKind(*m, 3, {0, 1, 2});
        m->CountOfCellFunctions = 2;
        m->CellFunctions.assign(KIND_COUNT, {});
        // Mesh cell values are stored per kind, one value per function for each primitive in turn.
        // Function 0 takes 4 from the triangle and 1, 9 from the tetrahedra, giving 1 to 9.
        // Function 1 takes 40, NaN (skipped) and -2, giving -2 to 40.
        m->CellFunctions[3] = {4, 40};
        m->CellFunctions[KIND_TETRAHEDRON] = {1, NAN, 9, -2};
        QCOMPARE(m->computeCellsFuncs(), 0);
        QCOMPARE(m->CellFunctionsMin, (std::vector<float>{1, -2}));
        QCOMPARE(m->CellFunctionsMax, (std::vector<float>{9, 40}));
    }
};

// Generates main, which runs the slots without a GUI application. The moc include that follows
// supplies the Q_OBJECT code for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(Topology)
#include "test_topology.moc"
