// Draw buffers: triangulation, edges and view points, face colouring, grid texture
// coordinates, colour lines, the draw-data pass of a model and the pick description.
#include <array>
#include <cmath>
#include <cstring>

#include "model/colors.h"
#include "testutil.h"

using testutil::makeGrid;
using testutil::makeMesh;

namespace {

// Sets the count of primitives of one kind from the index list. For example, five indices of kind
// 5 give one pentagon, and integer division drops any trailing partial primitive.
void addKind(Mesh& m, int kind, const std::vector<int>& indices, const std::vector<int>& materials = {}) {
    m.CountOfPrimitives[size_t(kind)] = int(indices.size()) / verticesOfKind(kind);
    m.Primitives[size_t(kind)] = indices;
    // Materials are touched only when some are given. The per-kind table is first sized to
    // KIND_COUNT empty lists so that this kind's slot exists.
    if (!materials.empty()) {
        if (m.Materials.empty()) m.Materials.assign(KIND_COUNT, {});
        m.Materials[size_t(kind)] = materials;
    }
}

// Vertex i of the fixtures sits at (i, i * i, 0), so a drawn point names its vertex.
std::vector<double> numberedVertices(int n) {
    std::vector<double> v;
    // Each vertex appends an x, y, z triple; for example, vertex 3 is (3, 9, 0).
    for (int i = 0; i < n; ++i) v.insert(v.end(), {double(i), double(i * i), 0});
    return v;
}

// Lists, for each drawn point, its x coordinate as an int. With numberedVertices, that is the
// vertex index. The p + 3 <= size test skips a trailing partial point.
std::vector<int> drawnVertices(const Zone& z) {
    std::vector<int> out;
    for (size_t p = 0; p + 3 <= z.draw().FaceTriangles.size(); p += 3)
        out.push_back(int(z.draw().FaceTriangles[p]));
    return out;
}

// The grid cell that contains a surface triangle (its centroid, clamped to the cell range).
std::array<int, 3> cellOfTriangle(const Grid& g, int t) {
    const int sizes[3] = {g.SizeI, g.SizeJ, g.SizeK};
    std::array<int, 3> cell;
    for (int a = 0; a < 3; ++a) {
        const float* p = &g.draw().FaceTriangles[size_t(9 * t)];
        // The centroid on axis a is the mean of the three corners, which sit 3 floats apart in the
        // 9 floats of triangle t.
        const float c = (p[a] + p[3 + a] + p[6 + a]) / 3;
        // A grid of n points on an axis has n - 1 cells, indexed 0 to n - 2. For SizeI 3, a face
        // at x = 2 floors to 2 and is clamped to cell 1. The outer max keeps the bound at 0 for an
        // axis of one point.
        cell[size_t(a)] = std::min(std::max(int(std::floor(c)), 0), std::max(sizes[a] - 2, 0));
    }
    return cell;
}

// Mixed fixtures for the released face arrays: off-plane points so every normal differs.
Mesh* releaseFixture(const QString& name) {
    std::vector<double> v;
    for (int i = 0; i < 14; ++i)
        v.insert(v.end(), {double(i % 3) + 0.1 * i, double((i / 3) % 3), 0.3 * (i % 5)});
    // Every fixture starts from two triangles, (0,1,2) and (3,4,5). The branches below add to this
    // or replace it.
    Mesh* m = makeMesh(v, 3, {0, 1, 2, 3, 4, 5});
    if (name == QLatin1String("polygons")) {
        // Eight indices of kind 4 give two quadrilaterals; the empty materials list leaves
        // Materials alone here.
        addKind(*m, 4, {0, 2, 5, 4, 6, 7, 8, 9}, {});
        addKind(*m, 5, {9, 10, 11, 12, 13});
    } else if (name == QLatin1String("cells")) {
        // The triangle count is zeroed while its indices stay, so "cells" draws only the faces of
        // its four volume cells.
        m->CountOfPrimitives[3] = 0;
        addKind(*m, KIND_TETRAHEDRON, {0, 1, 2, 3});
        addKind(*m, KIND_HEXAHEDRON, {4, 5, 6, 7, 8, 9, 10, 11});
        addKind(*m, KIND_PRISM, {0, 2, 4, 12, 13, 11});
        addKind(*m, KIND_PYRAMID, {5, 7, 9, 11, 13});
    } else if (name == QLatin1String("cells and polygons")) {
        // Six indices of kind 6 give one primitive of that kind, next to a hexahedron.
        addKind(*m, 6, {6, 7, 8, 9, 10, 11});
        addKind(*m, KIND_HEXAHEDRON, {4, 5, 6, 7, 8, 9, 10, 11});
    }
    m->CountOfFunctions = 1;
    m->Functions = {std::vector<double>(14)};
    // One vertex function with values 0, 0.5, …, 6.5. The function-coloured build below uses the
    // range 0 to 6.
    for (int i = 0; i < 14; ++i) m->Functions[0][size_t(i)] = 0.5 * i;
    m->Materials.assign(KIND_COUNT, {});
    for (int k = 3; k < KIND_COUNT; ++k)
        m->Materials[size_t(k)].assign(size_t(std::max(m->CountOfPrimitives[size_t(k)], 0)), k % 3);
    return m;
}

}  // namespace

// Qt test class whose slots build draw buffers on small meshes and grids. Each check compares
// exact buffer contents, counts or strings.
class DrawBuffers : public QObject {
    Q_OBJECT
private slots:
    void fanTriangulation() {
        // The quadrilateral 0–3 becomes the fan (0,1,2), (0,2,3).
        std::unique_ptr<Mesh> m(makeMesh(numberedVertices(9), 4, {0, 1, 2, 3}));
        // The pentagon 4–8 fans from its first vertex into three triangles.
        addKind(*m, 5, {4, 5, 6, 7, 8});
        QCOMPARE(m->buildSurfaceFaces({}), 0);
        QCOMPARE(m->buildDrawBuffers(0, 0, 0, 0), 0);
        QCOMPARE(drawnVertices(*m), (std::vector<int>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 4, 7, 8}));
        // TriangleSources holds one (kind, index within kind) pair per triangle. That gives two
        // triangles from quadrilateral 0 and three from pentagon 0.
        QCOMPARE(m->TriangleSources, (std::vector<int>{4, 0, 4, 0, 5, 0, 5, 0, 5, 0}));
        // There is one normal component for each coordinate of each drawn point.
        QCOMPARE(m->draw().FaceNormals.size(), m->draw().FaceTriangles.size());
        QCOMPARE(m->draw().FaceNormals[2], 1.0f);  // points run counter-clockwise in the z = 0 plane
    }

    void edgesAndViewPointsOnce() {
        // Two triangles sharing the edge 0-2; vertex 4 is used by nothing.
        std::unique_ptr<Mesh> m(makeMesh(numberedVertices(5), 3, {0, 1, 2, 2, 3, 0}));
        m->buildSurfaceFaces({});
        QCOMPARE(m->buildDrawBuffers(0, 0, 0, 0), 0);
        // Built on first use only.
        QCOMPARE(m->edgePointCount(), 0);
        m->ensureEdgeBuffers();
        // The two triangles have six edge slots but only five distinct edges, since 0–2 is shared.
        // Five segments of two points make 10 points.
        QCOMPARE(m->edgePointCount(), 10);
        std::vector<std::pair<int, int>> edges;
        // Each segment takes 6 floats, so the first end's x is at 6s and the second end's x at 6s
        // + 3.
        for (int s = 0; s < 5; ++s)
            edges.emplace_back(int(m->draw().EdgeLines[size_t(6 * s)]),
                               int(m->draw().EdgeLines[size_t(6 * s + 3)]));
        // Segments come out sorted, each with its smaller vertex first.
        QCOMPARE(edges, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {0, 3}, {1, 2}, {2, 3}}));
        // Only vertices used by a face become view points, so the unused vertex 4 is left out.
        QCOMPARE(m->draw().ViewPointNumbers, (std::vector<int>{0, 1, 2, 3}));
        // Float 10 is the y of the fourth view point, vertex 3, which is 3 * 3 = 9.
        QCOMPARE(m->draw().ViewPoints[3 * 3 + 1], 9.0);

        // Without faces every buffer empties.
        m->CountOfPrimitives[3] = 0;
        m->buildSurfaceFaces({});
        QCOMPARE(m->buildDrawBuffers(0, 0, 0, 0), 0);
        m->ensureEdgeBuffers();
        QCOMPARE(m->facePointCount(), 0);
        QCOMPARE(m->edgePointCount(), 0);
        QCOMPARE(m->viewPointCount(), 0);
        QVERIFY(m->TriangleSources.empty());
    }

    // A compile builds the pending edge lines and view points when edges are drawn, only the
    // view points for shown vertices, and neither when all vertices or faces alone are drawn.
    void compileBuildsOnlyWhatItDraws_data() {
        QTest::addColumn<bool>("vertices");
        QTest::addColumn<int>("edgesMode");
        QTest::addColumn<bool>("allPoints");
        QTest::addColumn<int>("edgePoints");
        QTest::addColumn<int>("viewPoints");
        // Each row sets vertex display, edge mode and all-points drawing, and gives the edge and
        // view points expected to exist after the compile. With no vertices and no edges, nothing
        // is built.
        QTest::newRow("faces only") << false << 0 << false << 0 << 0;
        QTest::newRow("vertices") << true << 0 << false << 0 << 4;
        // When all vertices are drawn, the compiler takes every vertex, so the 4 outer view points
        // stay unbuilt.
        QTest::newRow("all vertices") << true << 0 << true << 0 << 0;
        // Drawing edges builds the 10 edge points and also the 4 view points.
        QTest::newRow("edges") << false << 1 << false << 10 << 4;
        QTest::newRow("both") << true << 2 << false << 10 << 4;
    }
    void compileBuildsOnlyWhatItDraws() {
        QFETCH(bool, vertices);
        QFETCH(int, edgesMode);
        QFETCH(bool, allPoints);
        QFETCH(int, edgePoints);
        QFETCH(int, viewPoints);
        ModelClass model;
        model.meshes.append(makeMesh(numberedVertices(5), 3, {0, 1, 2, 2, 3, 0}));
        model.prepareData();
        model.view.ViewVertices = vertices;
        model.view.EdgesMode = edgesMode;
        model.drawAllPoints = allPoints;
        model.drawDataFlag = true;
        // Stays -1 unless the compiler is called.
        int handed = -1;
        testutil::RecordingCompiler compiler;
        // Records the point count handed to the compiler for the zone's point list.
        compiler.onCompile = [&](ModelClass&, Zone&, const double*, int count) { handed = count; };
        model.setListCompiler(&compiler);
        model.prepareDataForDraw();
        const Mesh& m = *model.meshes[0];
        QCOMPARE(m.edgePointCount(), edgePoints);
        QCOMPARE(m.viewPointCount(), viewPoints);
        QCOMPARE(handed, allPoints ? 5 : viewPoints);  // what the point list would draw
        // Whatever was left pending is still built on demand.
        model.meshes[0]->ensureEdgeBuffers();
        QCOMPARE(m.edgePointCount(), 10);
        QCOMPARE(m.viewPointCount(), 4);
    }

    // The report counts the edges and outer vertices of buffers still pending without building
    // them, and says the same as with them built; a zone without faces gets no draw buffers.
    void reportCountsPendingBuffers_data() {
        QTest::addColumn<std::vector<double>>("vertices");
        QTest::addColumn<int>("kind");
        QTest::addColumn<std::vector<int>>("indices");
        QTest::addColumn<int>("edgePoints");
        QTest::addColumn<int>("viewPoints");
        // Each row gives the vertices, one primitive kind, its indices, and the edge and view
        // point counts expected. The "lost" vertex 4 is in no triangle, so it is not an outer
        // vertex.
        QTest::newRow("two triangles, a lost vertex")
            << numberedVertices(5) << 3 << std::vector<int>{0, 1, 2, 2, 3, 0} << 10 << 4;
        QTest::newRow("tetrahedron") << std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}
                                     << int(KIND_TETRAHEDRON) << std::vector<int>{0, 1, 2, 3} << 12 << 4;
        // A mesh with one vertex and no primitive has no edges, no view points and no draw data.
        QTest::newRow("one point, no cell") << numberedVertices(1) << 3 << std::vector<int>{} << 0 << 0;
    }
    void reportCountsPendingBuffers() {
        QFETCH(std::vector<double>, vertices);
        QFETCH(int, kind);
        QFETCH(std::vector<int>, indices);
        QFETCH(int, edgePoints);
        QFETCH(int, viewPoints);
        // The two models are prepared the same way. Only "built" has its edges built later, so the
        // two reports can be compared.
        ModelClass pending, built;
        for (ModelClass* model : {&pending, &built}) {
            model->meshes.append(makeMesh(vertices, kind, indices));
            QCOMPARE(model->prepareData(), 0);
            model->drawDataFlag = true;
            model->prepareDataForDraw();
        }
        Mesh& m = *pending.meshes[0];
        const QString report = modelStatistics(pending);
        QVERIFY(report.contains(QStringLiteral("Count of outer vertices = %1").arg(viewPoints)));
        // With the default view, neither edges nor vertices are drawn, so the pass leaves both
        // builds pending.
        QVERIFY(m.edgeBuffersPending && m.viewPointsPending);
        // countEdgePoints and countViewPoints give the counts without building the buffers.
        QCOMPARE(m.countEdgePoints(), edgePoints);
        QCOMPARE(m.countViewPoints(), viewPoints);
        // Draw data exists only when the zone has primitives.
        QCOMPARE(m.hasDrawData(), !indices.empty());

        built.meshes[0]->ensureEdgeBuffers();
        QCOMPARE(built.meshes[0]->edgePointCount(), edgePoints);
        QCOMPARE(built.meshes[0]->countEdgePoints(), edgePoints);
        QCOMPARE(built.meshes[0]->countViewPoints(), viewPoints);
        QCOMPARE(modelStatistics(built), report);

        // A model reported and never drawn gives the same report without any face buffer.
        ModelClass reported;
        reported.meshes.append(makeMesh(vertices, kind, indices));
        QCOMPARE(reported.prepareData(), 0);
        // prepareReport prepares the statistics without a draw pass.
        reported.prepareReport();
        QCOMPARE(modelStatistics(reported), report);
        QVERIFY(!reported.meshes[0]->hasDrawData());
    }

    // Zones left out by the filter are not built for drawing, so the report counts none of
    // their points; the report-only preparation must leave them out the same way.
    void reportLeavesOutHiddenZones() {
        ModelClass drawn, reported;
        for (ModelClass* model : {&drawn, &reported}) {
            // Zone 0 is one triangle and zone 1 is one quadrilateral, both on four vertices. Only
            // zone 1 is shown.
            model->meshes.append(makeMesh(numberedVertices(4), 3, {0, 1, 2}));
            model->meshes.append(makeMesh(numberedVertices(4), 4, {0, 1, 2, 3}));
            model->meshes[1]->ZoneNumber = 1;
            QCOMPARE(model->prepareData(), 0);
            model->shownZones = {1};
        }
        drawn.drawDataFlag = true;
        drawn.prepareDataForDraw();
        reported.prepareReport();
        const QString report = modelStatistics(drawn);
        // 4 outer vertices are the quadrilateral's alone; counting the hidden triangle too would
        // give 7.
        QVERIFY(report.contains(QStringLiteral("Count of outer vertices = 4")));
        QCOMPARE(modelStatistics(reported), report);
    }

    void materialColoursByFirstAppearance() {
        // The same triangle three times, with materials 7, 3, 7, coloured by material in mode 4.
        std::unique_ptr<Mesh> m(makeMesh(numberedVertices(3), 3, {0, 1, 2, 0, 1, 2, 0, 1, 2}, {7, 3, 7}));
        m->FacesMode = 4;
        m->Opacity = 0.5;
        m->buildSurfaceFaces({});
        QCOMPARE(m->buildDrawBuffers(0, 0, 0, 0), 0);
        // 3 triangles × 3 points × 4 colour bytes = 36.
        QCOMPARE(m->draw().FaceColors.size(), size_t(36));
        unsigned char first[4], second[4];
        // The alpha of 128 matches opacity 0.5. Colours are numbered by first appearance and not
        // by material value, so material 7 takes colour 1 and material 3 takes colour 2.
        materialColor(1, 128, first);
        materialColor(2, 128, second);
        // The two colours must differ in RGB, otherwise the order check below would prove nothing.
        QVERIFY(std::memcmp(first, second, 3) != 0);
        const unsigned char* expected[3] = {first, second, first};
        for (int t = 0; t < 3; ++t)
            for (int p = 0; p < 3; ++p)
                QVERIFY(std::memcmp(&m->draw().FaceColors[size_t(12 * t + 4 * p)], expected[t], 4) == 0);

        m->FacesMode = 1;
        // Any mode other than 4 drops the colour array.
        m->buildDrawBuffers(0, 0, 0, 0);
        QVERIFY(m->draw().FaceColors.empty());
    }

    void functionTexCoords_data() {
        QTest::addColumn<int>("location");
        QTest::addColumn<float>("min");
        QTest::addColumn<float>("max");
        QTest::addColumn<std::vector<float>>("expected");
        // Each row gives the function location, the range, and the six texture coordinates of
        // triangles (0,1,2) and (1,2,3). The vertex values 1, 2, 3 and 5 map through (v - 1) / 4,
        // so 2 becomes 0.25 and 5 becomes 1.
        QTest::newRow("vertex function")
            << 1 << 1.0f << 5.0f << std::vector<float>{0, 0.25f, 0.5f, 0.25f, 0.5f, 1};
        // When min equals max, no scaling is done and each coordinate is v - min: 1, 2, 3, 5
        // become 0, 1, 2, 4.
        QTest::newRow("min = max") << 1 << 1.0f << 1.0f << std::vector<float>{0, 1, 2, 1, 2, 4};
        // Cell function 1 gives 20 and 30 for the two triangles. (20 - 10) / 20 = 0.5 and (30 -
        // 10) / 20 = 1, and all three points of a triangle share the value.
        QTest::newRow("cell function")
            << 2 << 10.0f << 30.0f << std::vector<float>{0.5f, 0.5f, 0.5f, 1, 1, 1};
        // Again no scaling: 20 - 10 = 10 and 30 - 10 = 20.
        QTest::newRow("cell min = max") << 2 << 10.0f << 10.0f << std::vector<float>{10, 10, 10, 20, 20, 20};
    }
    void functionTexCoords() {
        QFETCH(int, location);
        QFETCH(float, min);
        QFETCH(float, max);
        QFETCH(std::vector<float>, expected);
        std::unique_ptr<Mesh> m(makeMesh(numberedVertices(4), 3, {0, 1, 2, 1, 2, 3}));
        m->CountOfFunctions = 1;
        m->Functions = {{1, 2, 3, 5}};
        m->CountOfCellFunctions = 2;
        m->CellFunctions.assign(KIND_COUNT, {});
        m->CellFunctions[3] = {0, 20, 0, 30};  // function 1 of triangles 0 and 1
        m->FacesMode = 5;
        m->buildSurfaceFaces({});
        // The vertex rows use function 0; the cell rows use function 1, the second cell function.
        QCOMPARE(m->buildDrawBuffers(location == 1 ? 0 : 1, min, max, location), 0);
        QCOMPARE(m->draw().FaceTexCoords, expected);
    }

    void gridTexCoords() {
        // A 3×2×4 grid has 24 vertices and 2×1×3 = 6 cells.
        std::unique_ptr<Grid> g(makeGrid(3, 2, 4));
        g->CountOfFunctions = 1;
        g->Functions.assign(1, {});
        // Each vertex's function value is its own index, and likewise each cell's value below is
        // its cell index.
        for (int v = 0; v < g->CountOfVertices; ++v) g->Functions[0].push_back(v);
        g->CountOfCellFunctions = 1;
        g->CellFunctions.assign(1, {});
        for (int c = 0; c < g->cellCount(); ++c) g->CellFunctions[0].push_back(c);
        QCOMPARE(g->constructTriangles(), 0);
        const int points = g->facePointCount();

        // Function 0 over the range 0 to 23 turns vertex index v into v / 23, so vertex 23 gives
        // 1.
        QCOMPARE(g->buildTexCoords(0, 0, float(g->CountOfVertices - 1), 1), 0);
        QCOMPARE(int(g->draw().FaceTexCoords.size()), points);
        for (int p = 0; p < points; ++p) {
            const float* x = &g->draw().FaceTriangles[size_t(3 * p)];
            // The test takes each drawn point's coordinates as i, j, k to find its vertex.
            const int v = g->vertexIndex(int(x[0]), int(x[1]), int(x[2]));
            QCOMPARE(g->draw().FaceTexCoords[size_t(p)], float(v) / float(g->CountOfVertices - 1));
        }

        // Each quadrilateral shows the cell behind it, the last layer of an axis included.
        QCOMPARE(g->buildTexCoords(0, 0, 0, 2), 0);
        for (int t = 0; t < points / 3; ++t) {
            const auto c = cellOfTriangle(*g, t);
            for (int p = 0; p < 3; ++p)
                QCOMPARE(g->draw().FaceTexCoords[size_t(3 * t + p)], float(g->cellIndex(c[0], c[1], c[2])));
        }

        std::unique_ptr<Grid> line(makeGrid(3, 1, 1));
        // A 3×1×1 grid makes buildTexCoords return 7.
        QCOMPARE(line->buildTexCoords(0, 0, 1, 1), 7);
    }

    void pickedGridCell() {
        std::unique_ptr<Grid> g(makeGrid(3, 2, 4));
        g->constructTriangles();
        // A plane index of -1 means no IJK plane on that axis, so the triangles are the grid's
        // outer surface.
        const int none[3] = {-1, -1, -1};
        int cell[3];
        for (int t = 0; t < g->facePointCount() / 3; ++t) {
            QVERIFY(g->pickedCell(t, none, cell));
            const auto expected = cellOfTriangle(*g, t);
            QCOMPARE((std::array<int, 3>{cell[0], cell[1], cell[2]}), expected);
        }
        // A triangle index one past the last one is rejected.
        QVERIFY(!g->pickedCell(g->facePointCount() / 3, none, cell));

        // IJK surfaces run K plane, J plane, I plane; a last plane shows the layer before it.
        const int lastI[3] = {2, -1, -1};
        QVERIFY(g->pickedCell(0, lastI, cell));
        QCOMPARE((std::array<int, 3>{cell[0], cell[1], cell[2]}), (std::array<int, 3>{1, 0, 0}));
        const int iAndK[3] = {0, -1, 3};
        QVERIFY(g->pickedCell(2 * 3 + 1, iAndK, cell));  // second quadrilateral after the K plane
        QCOMPARE((std::array<int, 3>{cell[0], cell[1], cell[2]}), (std::array<int, 3>{0, 0, 1}));
        // Triangle 3 is the second half of K-plane quadrilateral 1, so k = 2, the layer before
        // plane 3.
        QVERIFY(g->pickedCell(3, iAndK, cell));
        QCOMPARE((std::array<int, 3>{cell[0], cell[1], cell[2]}), (std::array<int, 3>{1, 0, 2}));
    }

    void colourLines_data() {
        QTest::addColumn<std::vector<float>>("coords");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("period");
        QTest::addColumn<std::vector<float>>("points");
        QTest::addColumn<std::vector<int>>("colour");
        // Triangle (0,0,0), (2,0,0), (0,4,0).
        QTest::newRow("flat") << std::vector<float>{0.3f, 0.3f, 0.3f} << 4 << 1 << std::vector<float>{}
                              << std::vector<int>{};
        // The coordinates run 0 to 0.5 along x and 0 to 1 along y, with levels at 0.25, 0.5, 0.75
        // and 1. Level 0.25 gives (0,1,0)–(1,0,0), level 0.75 crosses the far edge at (1,2,0), and
        // level 1 touches only vertex (0,4,0), giving a segment of zero length.
        QTest::newRow("four levels, one hue")
            << std::vector<float>{0, 0.5f, 1} << 4 << 1
            << std::vector<float>{0, 1, 0, 1, 0, 0, 0, 2, 0, 2, 0, 0, 0, 3, 0, 1, 2, 0, 0, 4, 0, 0, 4, 0}
            << std::vector<int>{204, 0, 0, 77};
        // Only level 1 lies within 0.95 to 1, so there is one segment of zero length at (0,4,0),
        // in a colour of its own.
        QTest::newRow("top level between red and magenta")
            << std::vector<float>{0.95f, 0.95f, 1} << 10 << 10 << std::vector<float>{0, 4, 0, 0, 4, 0}
            << std::vector<int>{204, 0, 45, 77};
    }
    void colourLines() {
        QFETCH(std::vector<float>, coords);
        QFETCH(int, size);
        QFETCH(int, period);
        QFETCH(std::vector<float>, points);
        QFETCH(std::vector<int>, colour);
        Mesh z;
        // The face triangle and its coordinates are set directly, without a build, so
        // generateLines reads them as given.
        z.draw().FaceTriangles = {0, 0, 0, 2, 0, 0, 0, 4, 0};
        z.draw().FaceTexCoords = coords;
        // The last argument comes back as the fourth byte of every colour.
        z.generateLines(size, period, 77);
        QCOMPARE(z.colorLinePointCount(), int(points.size() / 3));
        for (size_t i = 0; i < points.size(); ++i)
            QVERIFY(std::fabs(z.draw().ColorLines[i] - points[i]) < 1e-5f);
        // There are 4 colour bytes per point, and every point in a row has the same colour.
        QCOMPARE(z.draw().ColorLineColors.size(), points.size() / 3 * 4);
        for (size_t p = 0; p < z.draw().ColorLineColors.size(); ++p)
            QCOMPARE(int(z.draw().ColorLineColors[p]), colour[p % 4]);
        z.dropColorLines();
        QCOMPARE(z.colorLinePointCount(), 0);
    }

    // Released face arrays come back through the accessor and restore exactly as built, in
    // every colouring; the colours stay as they were.
    void releasedFacesAreRecomputedExactly_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("facesMode");
        // Each row gives a fixture and the colouring mode to build and release it with.
        QTest::newRow("polygons") << "polygons" << 1;
        QTest::newRow("cells") << "cells" << 1;
        QTest::newRow("cells and polygons") << "cells and polygons" << 1;
        QTest::newRow("by material") << "cells and polygons" << 4;
        QTest::newRow("by function") << "polygons" << 5;
    }
    void releasedFacesAreRecomputedExactly() {
        QFETCH(QString, fixture);
        QFETCH(int, facesMode);
        std::unique_ptr<Mesh> m(releaseFixture(fixture));
        ViewSwitches s;
        s.FacesMode = facesMode;
        m->copySwitches(s);
        QCOMPARE(m->buildSurfaceFaces({}), 0);
        // The range is 0 to 6. Location 1 is used only in function mode 5.
        QCOMPARE(m->buildDrawBuffers(0, 0, 6, facesMode == 5 ? 1 : 0), 0);
        const DrawData held = m->draw();
        const int points = m->facePointCount(), T = m->faceTriangleCount();
        // More than four triangles ensures that the range of T - 3 triangles starting at triangle
        // 2 holds at least two.
        QVERIFY(T > 4);
        QCOMPARE(held.FaceColors.empty(), facesMode != 4);
        QCOMPARE(held.FaceTexCoords.empty(), facesMode != 5);

        // After release, the point count is still known, and triangles can be copied, by whole or
        // by range, from the mesh data.
        m->releaseFaceArrays();
        QVERIFY(m->faceArraysReleased());
        QVERIFY(m->draw().FaceTriangles.empty() && m->draw().FaceNormals.empty());
        QCOMPARE(m->facePointCount(), points);
        std::vector<float> all(size_t(T) * 9);
        m->copyFaceTriangles(0, T, all.data());
        QCOMPARE(all, held.FaceTriangles);
        std::vector<float> middle(size_t(T - 3) * 9);  // a range starting inside a face
        m->copyFaceTriangles(2, T - 3, middle.data());
        // Triangle 2 starts at float 18. The range ends at triangle T - 2, so the last 9 floats,
        // one triangle, are left out.
        QCOMPARE(middle, std::vector<float>(held.FaceTriangles.begin() + 18, held.FaceTriangles.end() - 9));

        QCOMPARE(m->restoreFaceArrays(), 0);
        QVERIFY(!m->faceArraysReleased());
        QCOMPARE(m->draw().FaceTriangles, held.FaceTriangles);
        QCOMPARE(m->draw().FaceNormals, held.FaceNormals);
        QCOMPARE(m->draw().FaceColors, held.FaceColors);
        QCOMPARE(m->draw().FaceTexCoords, held.FaceTexCoords);
    }

    // Grids and IJK planes keep their arrays (their triangles come from other builds); a new
    // build of a released mesh holds its arrays again.
    void releaseKeepsWhatCannotBeRecomputed() {
        std::unique_ptr<Grid> g(makeGrid(3, 3, 2));
        QCOMPARE(g->constructTriangles(), 0);
        const std::vector<float> outer = g->draw().FaceTriangles;
        // A release does nothing on a grid: the flag stays false and the outer triangles stay.
        g->releaseFaceArrays();
        QVERIFY(!g->faceArraysReleased());
        QCOMPARE(g->draw().FaceTriangles, outer);
        // After intersectIJK the arrays hold plane triangles. The copy below still returns them
        // exactly after a release.
        QCOMPARE(g->intersectIJK(1, -1, 0), 0);
        const std::vector<float> planes = g->draw().FaceTriangles;
        g->releaseFaceArrays();
        std::vector<float> copied(planes.size());
        g->copyFaceTriangles(0, g->faceTriangleCount(), copied.data());
        QCOMPARE(copied, planes);

        std::unique_ptr<Mesh> m(releaseFixture("polygons"));
        m->buildSurfaceFaces({});
        m->buildDrawBuffers(0, 0, 0, 0);
        const std::vector<float> before = m->draw().FaceTriangles;
        m->releaseFaceArrays();
        // The pentagon is the last primitive, so dropping it removes its 3 fan triangles from the
        // end: 9 points, 27 floats.
        m->CountOfPrimitives[5] = 0;  // the pentagon goes
        m->buildSurfaceFaces({});
        QCOMPARE(m->buildDrawBuffers(0, 0, 0, 0), 0);
        // The new build holds its arrays again.
        QVERIFY(!m->faceArraysReleased());
        QCOMPARE(m->facePointCount(), int(before.size() / 3) - 9);
        QCOMPARE(m->draw().FaceTriangles, std::vector<float>(before.begin(), before.end() - 27));
    }

    // Through the model: the compiler finds the arrays released and reads the triangles through
    // the accessor; colour lines and a rebuild still see the same triangles.
    void modelReleasesAfterBuild() {
        ModelClass model;
        model.meshes.append(releaseFixture("cells and polygons"));
        QCOMPARE(model.prepareData(), 0);
        Mesh& m = *model.meshes[0];
        // This build runs before the pass so that held has the triangles the compiler should see.
        m.buildDrawBuffers(0, 0, 0, 0);
        const std::vector<float> held = m.draw().FaceTriangles;
        std::vector<float> seen;
        testutil::RecordingCompiler compiler;
        compiler.onCompile = [&](ModelClass&, Zone& z, const double*, int) {
            // Inside the compile, the arrays are already released.
            QVERIFY(z.faceArraysReleased());
            // Filling with -1 makes any triangle that was not copied show up in the comparison.
            seen.assign(size_t(z.faceTriangleCount()) * 9, -1.0f);
            z.copyFaceTriangles(0, z.faceTriangleCount(), seen.data());
        };
        model.setListCompiler(&compiler);
        model.drawDataFlag = true;
        model.view.FacesMode = 5;
        model.functionLocation = 1;
        m.copySwitches(model.view);
        model.prepareDataForDraw();
        QCOMPARE(seen, held);
        // The arrays stay released after the pass.
        QVERIFY(m.draw().FaceTriangles.empty());

        // Colour lines from released triangles equal those from held ones.
        m.generateLines(8, 8, 255);
        const std::vector<float> lines = m.draw().ColorLines;
        QVERIFY(!lines.empty());
        QCOMPARE(m.restoreFaceArrays(), 0);
        m.generateLines(8, 8, 255);
        QCOMPARE(m.draw().ColorLines, lines);
    }

    // The draw-data pass: zone filter, rebuild only on request, and the points handed to the
    // list compiler.
    void prepareDataForDraw() {
        ModelClass model;
        // Zone 0 is one triangle and zone 1 is two triangles. Only zone 1 is shown, with edges in
        // mode 2.
        Mesh* a = makeMesh(numberedVertices(5), 3, {0, 1, 2});
        Mesh* b = makeMesh(numberedVertices(5), 3, {0, 1, 2, 2, 3, 0});
        b->ZoneNumber = 1;
        model.meshes << a << b;
        model.shownZones = {1};
        model.view.EdgesMode = 2;
        QCOMPARE(model.prepareData(), 0);
        std::vector<std::pair<Zone*, int>> compiled;
        testutil::RecordingCompiler compiler;
        compiler.onCompile = [&](ModelClass&, Zone& z, const double*, int count) {
            compiled.emplace_back(&z, count);
        };
        model.setListCompiler(&compiler);
        // Without drawDataFlag, the compiler is still called for b with 0 points, and nothing is
        // built.
        model.prepareDataForDraw();
        QVERIFY(b->draw().FaceTriangles.empty());  // no rebuild without the request
        model.drawDataFlag = true;
        // With the flag set, the build runs and b's four used vertices are handed over.
        model.prepareDataForDraw();
        model.drawAllPoints = true;
        // With all points drawn, all five vertices are handed over.
        model.prepareDataForDraw();
        QCOMPARE(compiled, (std::vector<std::pair<Zone*, int>>{{b, 0}, {b, 4}, {b, 5}}));
        // Two triangles give 6 points.
        QCOMPARE(b->facePointCount(), 6);
        // The shown zone took the model's edge mode; the hidden zone a kept 0 and got no buffers.
        QCOMPARE(b->EdgesMode, 2);
        QVERIFY(a->draw().FaceTriangles.empty());
        QCOMPARE(a->EdgesMode, 0);
    }

    void pickDescription() {
        ModelClass model;
        model.meshes << makeMesh(numberedVertices(4), 3, {0, 1, 2});
        std::vector<int> quads, materials;
        // Eight copies of one quadrilateral; material q for each, except the last, which gets 42.
        for (int q = 0; q < 8; ++q) {
            quads.insert(quads.end(), {0, 1, 2, 3});
            materials.push_back(q == 7 ? 42 : q);
        }
        model.meshes << makeMesh(numberedVertices(4), 4, quads, materials);
        // Both meshes are shown, so pickList 1 with pickZone 1 selects the second mesh.
        model.resetShownZones();
        model.prepareData();
        model.drawDataFlag = true;
        model.prepareDataForDraw();
        model.pickMode = 2;
        model.pickList = 1;
        model.pickZone = 1;
        model.pickElement = 15;  // second triangle of quadrilateral 7
        QCOMPARE(model.pickDescription(), QStringLiteral("; Mesh #1; 4-gon # 7; Material # 42"));
        // pickMode 1 gives an empty description.
        model.pickMode = 1;
        QCOMPARE(model.pickDescription(), QString());

        // A tetrahedron showing its cell function in a single-mesh model.
        ModelClass volume;
        // Five vertices and two tetrahedra: (0,1,2,3) and (1,3,2,4).
        Mesh* m = makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1}, KIND_TETRAHEDRON,
                           {0, 1, 2, 3, 1, 3, 2, 4});
        m->CountOfCellFunctions = 1;
        m->CellFunctions.assign(KIND_COUNT, {});
        // One cell function value per tetrahedron: 1.5 and 2.25.
        m->CellFunctions[KIND_TETRAHEDRON] = {1.5, 2.25};
        volume.meshes << m;
        volume.cellFunctionNames << "T";
        volume.functionLocation = 2;
        volume.view.FacesMode = 5;
        volume.prepareData();
        m->buildDrawBuffers(0, 1.5f, 2.25f, 2);
        int t = 0;
        while (m->TriangleSources[size_t(2 * t + 1)] != 1) ++t;
        volume.pickList = 1;
        volume.pickZone = 0;
        volume.pickElement = t;
        volume.pickMode = 2;
        // The description names the tetrahedron and its cell function value 2.25, with no mesh
        // number since there is one mesh.
        QCOMPARE(volume.pickDescription(), QStringLiteral("; Tetrahedron # 1; T = 2.25"));

        // A grid cell, in a model with two grids.
        ModelClass grids;
        // The second grid is 3×3×3 with 8 cells. Its cell values 0 to 6 and 7.5 put 7.5 on cell
        // index 7.
        grids.grids << makeGrid(2, 2, 2) << makeGrid(3, 3, 3);
        Grid* g = grids.grids[1];
        g->CountOfCellFunctions = 1;
        g->CellFunctions = {{0, 1, 2, 3, 4, 5, 6, 7.5}};
        grids.cellFunctionNames << "c";
        grids.functionLocation = 2;
        grids.view.FacesMode = 5;
        grids.prepareData();
        // pickList 2 with pickZone 1 selects the second grid.
        grids.pickList = 2;
        grids.pickZone = 1;
        grids.pickElement = 2 * 4 + 7;  // k = 2 face: quadrilateral 3 is the cell (1, 1, 1)
        grids.pickMode = 2;
        // The picked quadrilateral is cell (1, 1, 1), which carries the value 7.5.
        QCOMPARE(grids.pickDescription(), QStringLiteral("; Grid #1; IJK=(1;1;1); c = 7.5"));
    }
};

// Builds main with a QCoreApplication, so these tests need no GUI.
QTEST_GUILESS_MAIN(DrawBuffers)
#include "test_drawbuffers.moc"
