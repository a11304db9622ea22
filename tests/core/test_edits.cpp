// Vertex splicing, the statistics report, material edits, opacity and border edges.
#include "testutil.h"

using testutil::makeMesh;

namespace {

// Two triangles of a "soup": the shared edge is stored twice.
Mesh* soup() {
    // Vertices 3 and 1 share the point (1, 0, 0), and vertices 5 and 2 share (0, 1, 0), so each
    // triangle indexes its own copies and the shared edge exists only by coordinates.
    return makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 3, {0, 1, 2, 3, 4, 5});
}

// Returns a new model holding the single mesh for the caller to own; resetShownZones runs after
// the append so that the added zone is among the shown ones.
ModelClass* modelOf(Mesh* mesh) {
    auto* m = new ModelClass;
    m->meshes.append(mesh);
    m->resetShownZones();
    return m;
}

// prepareData must report 0 before the draw buffers are built, and drawDataFlag is set first so
// that prepareDataForDraw fills them.
void prepare(ModelClass& m) {
    QCOMPARE(m.prepareData(), 0);
    m.drawDataFlag = true;
    m.prepareDataForDraw();
}

// Returns the first report line with the prefix, or an empty string, so a missing line fails the
// comparison against the expected text instead of matching.
QString reportLine(const QString& report, const QString& prefix) {
    for (const QString& line : report.split('\n'))
        if (line.startsWith(prefix)) return line;
    return QString();
}

}  // namespace

class EditsTest : public QObject {
    Q_OBJECT
private slots:
    // Trace: vertex 3 folds into 1, vertex 5 into 2, and vertex 4 takes the freed number 3, so the
    // second triangle 3, 4, 5 becomes 1, 3, 2 and six vertices shrink to four.
    void spliceJoinsASoup() {
        std::unique_ptr<ModelClass> m(modelOf(soup()));
        m->splice(1e-10);
        prepare(*m);
        Mesh& mesh = *m->meshes[0];
        // The edge buffers are built on request, so this call comes before edgePointCount is read.
        mesh.ensureEdgeBuffers();
        QCOMPARE(mesh.CountOfVertices, 4);
        QCOMPARE(mesh.CountOfPrimitives[3], 2);
        QCOMPARE(mesh.Primitives[3], std::vector<int>({0, 1, 2, 1, 3, 2}));
        QCOMPARE(mesh.edgePointCount(), 10);  // 5 edges, the shared one once
    }

    // Rows 1 and 2: x differs by 4e-7, inside 1e-6 but outside 1e-7. Row 3: 100.1 and 100.2 differ
    // by 0.1, more than eps 0.01, yet they merge because the tolerance scales with the
    // coordinates' size.
    void spliceTolerance_data() {
        QTest::addColumn<double>("x2");
        QTest::addColumn<double>("eps");
        QTest::addColumn<int>("vertices");
        QTest::newRow("7 digits merge") << 1.0000004 << 1e-6 << 3;
        QTest::newRow("8 digits keep apart") << 1.0000004 << 1e-7 << 4;
        QTest::newRow("relative to magnitude") << 100.2 << 0.01 << 3;
        QTest::newRow("eps 0 merges exact only") << 1.0000000001 << 0.0 << 4;
        QTest::newRow("eps 0 exact match") << 1.0 << 0.0 << 3;
        QTest::newRow("negative eps") << 1.0 << -1.0 << 3;
    }
    void spliceTolerance() {
        QFETCH(double, x2);
        QFETCH(double, eps);
        QFETCH(int, vertices);
        // x1 sits near x2: 100.1 for the magnitude row, 1.0 for all others.
        const double x1 = x2 > 50 ? 100.1 : 1.0;
        // A quad on vertices 0..3 whose vertex 3 may merge into vertex 0.
        std::unique_ptr<ModelClass> m(
            modelOf(makeMesh({x1, 2, 3, 5, 0, 0, 0, 5, 0, x2, 2, 3}, 4, {0, 1, 2, 3})));
        m->splice(eps);
        QCOMPARE(m->meshes[0]->CountOfVertices, vertices);
        // The quad keeps 3 distinct corners either way, so it stays.
        QCOMPARE(m->meshes[0]->CountOfPrimitives[4], 1);
    }

    // Vertices 1 and 3 both lie at (1, 0, 0): triangle 1, 3, 2 turns into 1, 1, 2 and is dropped,
    // and each per-primitive array loses its middle entry (material 8, cell value 1.5, selection
    // flag 1).
    void spliceCompactsEveryPerPrimitiveArray() {
        // Triangle 1 collapses (vertices 1 and 3 coincide); a tetrahedron is renumbered.
        Mesh* mesh = makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1}, 3, {0, 1, 2, 1, 3, 2, 2, 3, 4},
                              {7, 8, 9});
        // The tetrahedron 0, 1, 3, 4 keeps its slot after renumbering (to 0, 1, 1, 3) even with a
        // repeated corner, so its material 5 and cell value 9.5 stay in place.
        mesh->CountOfPrimitives[101] = 1;
        mesh->Primitives[101] = {0, 1, 3, 4};
        mesh->Materials[101] = {5};
        mesh->CountOfCellFunctions = 1;
        mesh->CellFunctions.assign(KIND_COUNT, {});
        mesh->CellFunctions[3] = {0.5, 1.5, 2.5};
        mesh->CellFunctions[101] = {9.5};
        mesh->SelectedPrimitives.assign(KIND_COUNT, {});
        mesh->SelectedPrimitives[3] = {0, 1, 1};
        mesh->CountOfFunctions = 1;
        // One value per vertex: after the merge vertex 3's value 13 goes and vertex 4's value 14
        // moves down to the new index 3.
        mesh->Functions = {{10, 11, 12, 13, 14}};
        mesh->Lines = {0, 1};
        std::unique_ptr<ModelClass> m(modelOf(mesh));
        // A merge clears Lines and resets pickMode to -1, as the last two checks show.
        m->pickMode = 2;
        m->splice(1e-6);
        QCOMPARE(mesh->CountOfVertices, 4);
        QCOMPARE(mesh->Primitives[3], std::vector<int>({0, 1, 2, 2, 1, 3}));
        QCOMPARE(mesh->Materials[3], std::vector<int>({7, 9}));
        QCOMPARE(mesh->CellFunctions[3], std::vector<double>({0.5, 2.5}));
        QCOMPARE(mesh->SelectedPrimitives[3], std::vector<unsigned char>({0, 1}));
        QCOMPARE(mesh->Primitives[101], std::vector<int>({0, 1, 1, 3}));
        QCOMPARE(mesh->Functions[0], std::vector<double>({10, 11, 12, 14}));
        QVERIFY(mesh->Lines.empty());
        QCOMPARE(m->pickMode, -1);
    }

    // Nothing lies within 1e-3 of anything else, so unlike the soup the vertex count and the two
    // Lines entries survive.
    void spliceLeavesUniqueMeshAlone() {
        std::unique_ptr<ModelClass> m(modelOf(makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2})));
        m->meshes[0]->Lines = {0, 1};
        m->splice(1e-3);
        QCOMPARE(m->meshes[0]->CountOfVertices, 3);
        QCOMPARE(m->meshes[0]->Lines.size(), size_t(2));
    }

    // Right triangle with legs 1: area 0.5, and V - E + F = 3 - 3 + 1 = 1; every vertex and edge
    // lies on the border.
    void reportOfOneTriangle() {
        std::unique_ptr<ModelClass> m(modelOf(makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2})));
        prepare(*m);
        const QString r = modelStatistics(*m);
        QVERIFY2(
            r.startsWith(
                "File info:\nCount of zones = 1\nCount of points = 3\nCount of 3 -gons = 1\n\nModel info:"),
            qPrintable(r));
        QCOMPARE(reportLine(r, "Min area"), QString("Min area of N-gon = 0.5"));
        QCOMPARE(reportLine(r, "Max area"), QString("Max area of N-gon = 0.5"));
        QCOMPARE(reportLine(r, "Euler"), QString("Euler characteristic = 1"));
        QCOMPARE(reportLine(r, "Count of lost"), QString("Count of lost vertices = 0"));
        QCOMPARE(reportLine(r, "Count of outer"), QString("Count of outer vertices = 3"));
        QCOMPARE(reportLine(r, "Count of inner"), QString("Count of inner vertices = 0"));
        QCOMPARE(reportLine(r, "Count of boundary edges"), QString("Count of boundary edges = 3"));
        QCOMPARE(reportLine(r, "Count of boundary vertices"), QString("Count of boundary vertices = 3"));
    }

    // The fifth vertex (5, 5, 5) is used by no cell, so it counts as lost; the unit corner
    // tetrahedron has volume 1/6, printed as 0.166667.
    void reportOfTetrahedronAndLostVertex() {
        Mesh* mesh = makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 5, 5}, 101, {0, 1, 2, 3});
        std::unique_ptr<ModelClass> m(modelOf(mesh));
        prepare(*m);
        const QString r = modelStatistics(*m);
        QVERIFY(r.contains("\nCount of tetrahedrons = 1"));
        QCOMPARE(reportLine(r, "Min volume"), QString("Min volume of tetrahedron = 0.166667"));
        QCOMPARE(reportLine(r, "Count of lost"), QString("Count of lost vertices = 1"));
        QCOMPARE(reportLine(r, "Count of inner"), QString("Count of inner vertices = 1"));
        // 5 vertices + 1 cell - 6 surface edges
        QCOMPARE(reportLine(r, "Euler"), QString("Euler characteristic = 0"));
    }

    // A 3 x 3 x 1 grid has 9 vertices, all on the surface; grid reports leave out the Euler and
    // lost-vertex lines.
    void reportWithGridHasNoEulerLine() {
        std::unique_ptr<ModelClass> m(new ModelClass);
        m->grids.append(testutil::makeGrid(3, 3, 1));
        m->resetShownZones();
        prepare(*m);
        const QString r = modelStatistics(*m);
        QVERIFY(!r.contains("Euler"));
        QVERIFY(!r.contains("lost"));
        QCOMPARE(reportLine(r, "Count of outer"), QString("Count of outer vertices = 9"));
    }

    // After splicing, the two triangles have 4 border edges, stored as 8 indices in Lines;
    // building the report must not disturb them, and a second findBorderEdges call clears them
    // again.
    void reportKeepsShownBorderEdges() {
        std::unique_ptr<ModelClass> m(modelOf(soup()));
        m->splice(1e-10);
        prepare(*m);
        m->findBorderEdges();
        QCOMPARE(m->meshes[0]->Lines.size(), size_t(8));
        QCOMPARE(reportLine(modelStatistics(*m), "Count of boundary edges"),
                 QString("Count of boundary edges = 4"));
        QCOMPARE(m->meshes[0]->Lines.size(), size_t(8));
        m->findBorderEdges();
        QVERIFY(m->meshes[0]->Lines.empty());
    }

    // Start: materials 1, 2, 2 with the first two selected. The two-argument form changes only
    // selected primitives that carry material 2 (primitive 1), while renumberMaterial changes
    // every match and ignores an absent number such as 42.
    void materialEdits() {
        Mesh* mesh =
            makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, 3, {0, 1, 2, 1, 3, 2, 0, 2, 1}, {1, 2, 2});
        mesh->SelectedPrimitives.assign(KIND_COUNT, {});
        mesh->SelectedPrimitives[3] = {1, 1, 0};
        Mesh* plain = makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2});
        std::unique_ptr<ModelClass> m(modelOf(mesh));
        m->meshes.append(plain);
        m->resetShownZones();
        m->setSelectionMaterial(2, 5);
        QCOMPARE(mesh->Materials[3], std::vector<int>({1, 5, 2}));
        m->renumberMaterial(2, 3);
        QCOMPARE(mesh->Materials[3], std::vector<int>({1, 5, 3}));
        m->renumberMaterial(42, 3);
        QCOMPARE(mesh->Materials[3], std::vector<int>({1, 5, 3}));
        // The one-argument form gives every selected primitive material 4, whatever it held.
        m->setSelectionMaterial(4);
        QCOMPARE(mesh->Materials[3], std::vector<int>({4, 4, 3}));
        QVERIFY(plain->Materials.empty());
        // Only the mesh without materials gets zeros; the material list then reads 0, 3, 4, sorted
        // and without duplicates.
        m->fillMaterialZeros();
        QCOMPARE(plain->Materials[3], std::vector<int>({0}));
        QCOMPARE(mesh->Materials[3], std::vector<int>({4, 4, 3}));
        QCOMPARE(m->materials, QList<int>({0, 3, 4}));
    }

    // With transparency off, the applied opacity is 1 whatever a is; with it on, a is clamped to
    // 0..1, so -1 gives 0 and 2 gives 1.
    void opacity_data() {
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("applied");
        QTest::newRow("opaque") << false << 0.3 << 1.0;
        QTest::newRow("transparent") << true << 0.3 << 0.3;
        QTest::newRow("negative") << true << -1.0 << 0.0;
        QTest::newRow("above one") << true << 2.0 << 1.0;
    }
    void opacity() {
        QFETCH(bool, transparent);
        QFETCH(double, a);
        QFETCH(double, applied);
        std::unique_ptr<ModelClass> m(modelOf(soup()));
        m->grids.append(testutil::makeGrid(2, 2, 2));
        m->setOpacity(transparent, a);
        QCOMPARE(m->view.Opacity, applied);
        // The grid's front colour alpha takes the same clamped value, while the mesh only records
        // the transparency flag.
        QCOMPARE(m->grids[0]->FrontColor[3], float(applied));
        QCOMPARE(int(m->meshes[0]->Transparent), int(transparent));
    }

    // Material 1's quad 0, 1, 4, 3 yields all four of its edges, the shared edge 1-4 included,
    // each stored with the smaller index first and sorted; no primitive has material 7, so Lines
    // ends up empty.
    void borderOfOneMaterial() {
        // Two quads sharing the edge 1-4, materials 1 and 2.
        Mesh* mesh = makeMesh({0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0}, 4,
                              {0, 1, 4, 3, 1, 2, 5, 4}, {1, 2});
        std::unique_ptr<ModelClass> m(modelOf(mesh));
        m->findBorderMaterialEdges(1);
        QCOMPARE(mesh->Lines, std::vector<unsigned>({0, 1, 0, 3, 1, 4, 3, 4}));
        m->findBorderMaterialEdges(7);
        QVERIFY(mesh->Lines.empty());
    }
};

QTEST_GUILESS_MAIN(EditsTest)
#include "test_edits.moc"
