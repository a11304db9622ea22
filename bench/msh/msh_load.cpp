// Times one load of each file given, and one pass over its bytes, as wall and CPU seconds:
// on a machine shared with other builds the CPU time is the figure that holds still.
//   msh_load FILE...   prints "FILE bytes WALL CPU" and "FILE load WALL CPU POINTS CELLS"
#include <QCoreApplication>
#include <QLoggingCategory>
#include <cstdio>
#include <ctime>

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
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    for (int i = 1; i < argc; ++i) {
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
    }
    return 0;
}
