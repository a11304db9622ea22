// Times one load of each file given, and one pass over its bytes, as wall and CPU seconds:
// on a machine shared with other builds the CPU time is the figure that holds still.
//   msh_load [--floor] FILE...   prints "FILE bytes WALL CPU" and "FILE load WALL CPU POINTS CELLS";
//   with --floor also "FILE floor WALL CPU": one write of as many bytes as the loaded model's
//   arrays hold into fresh memory, with the readers' large-page advice, on one thread. A load
//   cannot take less than the bytes pass and this floor, whatever it decodes; `cat` pays neither.
#include <QCoreApplication>
#include <QLoggingCategory>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "formats/binaryio.h"
#include "formats/formats.h"
#include "formats/textio.h"
#include "model/modelclass.h"
#include "model/viewconfig.h"

namespace {
double now(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Writes as many doubles and ints as the model's zones hold, into fresh arrays; returns a value
// read from them so the writes are kept.
double writeFloor(const ModelClass& model) {
    size_t doubles = 0, ints = 0;
    for (const Mesh* m : model.meshes) {
        doubles += m->Vertices.size();
        for (const std::vector<double>& f : m->Functions) doubles += f.size();
        m->CellFunctions.forEach([&](int, const std::vector<double>& v) { doubles += v.size(); });
        m->Primitives.forEach([&](int, const std::vector<int>& v) { ints += v.size(); });
        m->Materials.forEach([&](int, const std::vector<int>& v) { ints += v.size(); });
    }
    std::vector<double> d;
    reserveLarge(d, doubles);
    d.resize(doubles, 1.0);
    std::vector<int> n;
    reserveLarge(n, ints);
    n.resize(ints, 1);
    return (d.empty() ? 0 : d.back()) + (n.empty() ? 0 : n.back());
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    const bool floor = argc > 1 && std::strcmp(argv[1], "--floor") == 0;
    for (int i = floor ? 2 : 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        {
            // The bytes alone: map the file and read every byte, as the reader does.
            double w = now(CLOCK_MONOTONIC), c = now(CLOCK_PROCESS_CPUTIME_ID);
            FileBytes file;
            if (file.open(path) != 0) return 1;
            const ByteSpan b = file.bytes();
            unsigned long sum = 0;
            for (size_t k = 0; k < b.size; ++k) sum += (unsigned char)b.data[k];
            std::printf("%s bytes %.4f %.4f %lu\n", argv[i], now(CLOCK_MONOTONIC) - w,
                        now(CLOCK_PROCESS_CPUTIME_ID) - c, sum & 1);
        }
        double w = now(CLOCK_MONOTONIC), c = now(CLOCK_PROCESS_CPUTIME_ID);
        ModelClass model;
        const int code = loadModelFile(&model, path, ViewConfig());
        const double wall = now(CLOCK_MONOTONIC) - w, cpu = now(CLOCK_PROCESS_CPUTIME_ID) - c;
        if (code != 0) return 1;
        std::printf("%s load %.4f %.4f %d %d\n", argv[i], wall, cpu, model.meshes[0]->CountOfVertices,
                    model.meshes[0]->primitiveCount());
        if (floor) {
            w = now(CLOCK_MONOTONIC);
            c = now(CLOCK_PROCESS_CPUTIME_ID);
            const double kept = writeFloor(model);
            std::printf("%s floor %.4f %.4f %g\n", argv[i], now(CLOCK_MONOTONIC) - w,
                        now(CLOCK_PROCESS_CPUTIME_ID) - c, kept);
        }
    }
    return 0;
}
