// Times one derived-view operation on a loaded model, without the file I/O around it:
//   bench_derived iso FILE COUNT RUNS        isosurfaces at COUNT evenly spaced values
//   bench_derived cut FILE X,Y,Z NX,NY,NZ RUNS   plane cut of the meshes (cells hidden, surface rebuilt)
// Prints "time <median seconds>", "polygons <count>", "load <seconds>" and "rebuild <median
// seconds>": the part of the operation that prepares the result for drawing (for isosurfaces
// the new model's topology and draw buffers, for the cut the surface and buffer rebuild), timed
// by running that step again on its own after giving back the buffers it fills.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "formats/formats.h"
#include "model/functionrange.h"
#include "model/modelclass.h"
#include "model/viewconfig.h"

namespace {

bool vector3(const char* text, double v[3]) {
    const QStringList parts = QString::fromLatin1(text).split(QLatin1Char(','));
    if (parts.size() != 3) return false;
    for (int a = 0; a < 3; ++a) v[a] = parts[a].toDouble();
    return true;
}

// Gives back the memory of everything a rebuild recomputes, so that the rebuild timed again
// gets fresh memory as the operation did, instead of reusing buffers already in place.
void releaseDrawData(Mesh& m) {
    for (std::vector<float>* v :
         {&m.draw().EdgeLines, &m.draw().FaceTriangles, &m.draw().FaceNormals, &m.draw().FaceTexCoords})
        std::vector<float>().swap(*v);
    std::vector<unsigned char>().swap(m.draw().FaceColors);
    std::vector<double>().swap(m.draw().ViewPoints);
    std::vector<int>().swap(m.draw().ViewPointNumbers);
    std::vector<int>().swap(m.TriangleSources);
    for (std::vector<int>& f : m.SurfaceFaces) std::vector<int>().swap(f);
}

double median(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const bool iso = argc == 5 && std::strcmp(argv[1], "iso") == 0;
    const bool cut = argc == 6 && std::strcmp(argv[1], "cut") == 0;
    if (!iso && !cut) {
        std::fprintf(stderr, "usage: bench_derived iso FILE COUNT RUNS | cut FILE X,Y,Z NX,NY,NZ RUNS\n");
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    ModelClass model;
    if (int code = loadModelFile(&model, QString::fromLocal8Bit(argv[2]), ViewConfig())) {
        std::fprintf(stderr, "load failed: %d\n", code);
        return 1;
    }
    model.prepareData();
    const double load = clock.nsecsElapsed() * 1e-9;
    const int runs = std::max(1, std::atoi(argv[argc - 1]));
    std::vector<double> times, rebuilds;
    long long polygons = 0;
    if (iso) {
        // Evenly spaced inside the range, as the isosurface panel spaces them.
        const int n = std::max(1, std::atoi(argv[3]));
        const float a = model.functionsMin.empty() ? 0 : model.functionsMin[0];
        const float b = model.functionsMax.empty() ? 0 : model.functionsMax[0];
        const std::vector<double> values = uniformIsoValues(a, b, n);
        for (int r = 0; r < runs; ++r) {
            clock.restart();
            DerivedResult built = model.buildIsosurfaces(values.data(), n);
            times.push_back(clock.nsecsElapsed() * 1e-9);
            if (built.code != 0) return 1;
            ModelClass* out = built.model.get();
            for (Mesh* m : out->meshes) releaseDrawData(*m);
            clock.restart();
            out->prepareData();
            out->prepareDataForDraw();
            rebuilds.push_back(clock.nsecsElapsed() * 1e-9);
            polygons = 0;
            for (const Mesh* m : out->meshes) polygons += m->CountOfPrimitives[3] + m->CountOfPrimitives[4];
        }
    } else {
        double P[3], N[3];
        if (!vector3(argv[3], P) || !vector3(argv[4], N)) return 2;
        for (int r = 0; r < runs; ++r) {
            clock.restart();
            if (model.cutMeshes(P, N) != 0) return 1;
            times.push_back(clock.nsecsElapsed() * 1e-9);
            for (Mesh* m : model.meshes) releaseDrawData(*m);
            clock.restart();
            model.rebuildAfterCut();
            rebuilds.push_back(clock.nsecsElapsed() * 1e-9);
            polygons = 0;
            for (const Mesh* m : model.meshes)
                for (int k = 3; k < POLYGON_KINDS; ++k) polygons += m->SurfaceFaceCount[size_t(k)];
        }
    }
    std::printf("time %.4f\npolygons %lld\nload %.4f\nrebuild %.4f\n", median(times), polygons, load,
                median(rebuilds));
    return 0;
}
