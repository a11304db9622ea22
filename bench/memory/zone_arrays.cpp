// Lists the bytes every array of a loaded model holds after the load, the topology and the
// draw-buffer build as the viewer runs them (faces shown, edges and vertices off), biggest
// first: where a viewer's memory goes besides the GL buffers. A list compiler that compiles
// nothing stands in for the view's, so the arrays are left as the view leaves them after upload.
// Usage: zone_arrays FILE
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "formats/formats.h"
#include "model/listcompiler.h"
#include "model/modelclass.h"
#include "model/viewconfig.h"

namespace {

template <class T>
size_t bytes(const std::vector<T>& v) {
    return v.capacity() * sizeof(T);
}
template <class Table>
size_t tableBytes(const Table& t) {
    size_t n = 0;
    t.forEach([&](int, const auto& slot) { n += bytes(slot); });
    return n;
}

struct NoLists : ListCompiler {
    void compile(ModelClass&, Zone&, const double*, int) override {}
    void deleteLists(unsigned int, int) override {}
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zone_arrays FILE\n");
        return 2;
    }
    NoLists lists;
    ModelClass model;
    model.setListCompiler(&lists);
    if (loadModelFile(&model, QString::fromLocal8Bit(argv[1]), ViewConfig()) != 0) return 1;
    model.prepareData();
    model.drawDataFlag = true;
    model.prepareDataForDraw();

    std::vector<std::pair<std::string, size_t>> rows;
    auto add = [&](const char* name, size_t n) {
        for (auto& r : rows)
            if (r.first == name) {
                r.second += n;
                return;
            }
        rows.emplace_back(name, n);
    };
    for (int k = 0; k < model.zoneCount(); ++k) {
        const Zone& z = *model.zone(k);
        add("Vertices (double)", bytes(z.Vertices));
        for (const auto& f : z.Functions) add("Functions (double)", bytes(f));
        add("FaceTriangles (float)", bytes(z.draw().FaceTriangles));
        add("FaceNormals (float)", bytes(z.draw().FaceNormals));
        add("FaceTexCoords (float)", bytes(z.draw().FaceTexCoords));
        add("FaceColors (byte)", bytes(z.draw().FaceColors));
        add("EdgeLines (float)", bytes(z.draw().EdgeLines));
        add("ViewPoints (double)", bytes(z.draw().ViewPoints));
        add("ViewPointNumbers (int)", bytes(z.draw().ViewPointNumbers));
        add("VertexColors (float)", bytes(z.VertexColors));
        if (k < model.meshes.size()) {
            const Mesh& m = *model.meshes[k];
            add("Primitives (int)", tableBytes(m.Primitives));
            add("Materials (int)", tableBytes(m.Materials));
            add("SurfaceFaces (int records)", tableBytes(m.SurfaceFaces));
            add("TriangleSources (int pairs)", bytes(m.TriangleSources));
            add("edge buffers pending", m.edgeBuffersPending ? 1 : 0);
        }
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    size_t total = 0;
    for (const auto& r : rows) total += r.first == "edge buffers pending" ? 0 : r.second;
    for (const auto& r : rows)
        if (r.first == "edge buffers pending")
            std::printf("%-28s %s\n", r.first.c_str(), r.second ? "yes" : "no");
        else
            std::printf("%-28s %8.1f MB\n", r.first.c_str(), r.second / 1048576.0);
    std::printf("%-28s %8.1f MB\n", "total", total / 1048576.0);
    return 0;
}
