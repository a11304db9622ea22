// Model operations when memory runs out: each returns code 4 at its own boundary, from
// whichever thread the allocation failed on, and never lets the failure escape.
#include <memory>

#include "failingalloc.h"
#include "formats/loadresult.h"
#include "model/colors.h"
#include "testutil.h"

namespace {

using testutil::LargeAllocationsFail;

constexpr int kSize = 40;  // big enough for every operation's main arrays to pass 64 KiB

// A grid on [0, kSize - 1]^3 with f = x.
std::unique_ptr<ModelClass> gridModel() {
    auto model = std::make_unique<ModelClass>();
    Grid* g = testutil::makeGrid(kSize, kSize, kSize);
    g->CountOfFunctions = 1;
    g->Functions.resize(1);
    for (int v = 0; v < g->CountOfVertices; ++v) g->Functions[0].push_back(g->Vertices[3 * size_t(v)]);
    model->grids.append(g);
    model->functionNames << "f";
    model->functionLocation = 1;
    model->resetShownZones();
    model->prepareData();
    return model;
}

// kSize^3 vertices as triangles, plus one copy of vertex 0 that splicing would merge.
std::unique_ptr<ModelClass> meshModel() {
    std::vector<double> v;
    for (int k = 0; k < kSize; ++k)
        for (int j = 0; j < kSize; ++j)
            for (int i = 0; i < kSize; ++i) v.insert(v.end(), {double(i), double(j), double(k)});
    v.insert(v.end(), {0, 0, 0});
    std::vector<int> triangles;
    for (int t = 0; t + 2 < kSize * kSize * kSize; t += 3)
        triangles.insert(triangles.end(), {t, t + 1, t + 2});
    auto model = std::make_unique<ModelClass>();
    model->meshes.append(testutil::makeMesh(v, 3, triangles));
    model->resetShownZones();
    model->prepareData();
    return model;
}

}  // namespace

class OutOfMemoryTest : public QObject {
    Q_OBJECT
private slots:
    // Without the failures the same calls succeed, so the 4 below comes from the allocations.
    void operationsReturnNoMemory_data() {
        QTest::addColumn<QString>("operation");
        for (const char* op : {"cutGrids", "smoothCutGrids", "rangeCut", "isosurface", "intersectIJK",
                               "intersectEdges", "cutMeshes", "splice", "statistics"})
            QTest::newRow(op) << QString(op);
    }
    void operationsReturnNoMemory() {
        QFETCH(QString, operation);
        for (bool failing : {false, true}) {
            auto grid = gridModel();
            auto mesh = meshModel();
            const int vertices = mesh->meshes[0]->CountOfVertices;
            const double P[3] = {kSize / 2.0 + 0.25, 0, 0}, N[3] = {1, 0, 0};
            const double levels[] = {kSize / 2.0 + 0.25};
            std::unique_ptr<LargeAllocationsFail> fail(failing ? new LargeAllocationsFail : nullptr);
            DerivedResult built;
            auto keep = [&](DerivedResult b) {
                built = std::move(b);
                return built.code;
            };
            int r = -100;
            if (operation == "cutGrids") r = keep(grid->cutGrids(0, P, N, grid.get(), 0));
            if (operation == "smoothCutGrids") r = keep(grid->smoothCutGrids(P, N, grid.get(), 0));
            if (operation == "rangeCut")
                r = keep(grid->cutByFunctionRange(1e9, 0.5, Palette(), grid.get(), 0));
            if (operation == "isosurface") r = keep(grid->buildIsosurfaces(levels, 1, grid.get(), 0));
            if (operation == "intersectIJK") r = grid->grids[0]->intersectIJK(1, 1, 1);
            if (operation == "intersectEdges") r = grid->grids[0]->constructIntersectEdges(1, 1, 1);
            if (operation == "cutMeshes") r = mesh->cutMeshes(P, N);
            if (operation == "splice") r = mesh->splice(1e-6);
            if (operation == "statistics") {
                const QString report = modelStatistics(*mesh, &r);
                QCOMPARE(report == loadResultMessage(4), failing);
            }
            fail.reset();
            built.model.reset();
            QCOMPARE(r, failing ? 4 : 0);
            // A failed splice leaves the mesh whole; a finished one merged the copy.
            if (operation == "splice")
                QCOMPARE(mesh->meshes[0]->CountOfVertices, failing ? vertices : vertices - 1);
        }
    }
};

QTEST_GUILESS_MAIN(OutOfMemoryTest)
#include "test_outofmemory.moc"
