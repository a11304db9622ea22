// Frame benchmark: opens one model in the view at a fixed size, reports the wall-clock time
// at the first finished frame and the redraw times after small rotations.
// Usage: bench_frame FILE [WIDTH HEIGHT [REDRAWS]]
// Prints "first_frame_epoch <seconds>", "redraw_ms <median>" and "lists_rebuilt <count>".
#include <GL/gl.h>
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "model/modelclass.h"
#include "view/glwidget.h"

static double epochSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_frame FILE [WIDTH HEIGHT [REDRAWS]]\n");
        return 2;
    }
    const int w = argc > 3 ? std::atoi(argv[2]) : 800, h = argc > 3 ? std::atoi(argv[3]) : 600;
    const int redraws = argc > 4 ? std::atoi(argv[4]) : 30;

    GLWidget view;
    view.resize(w, h);
    view.show();
    QApplication::processEvents();
    if (view.loadModel(QString::fromLocal8Bit(argv[1])) != 0) {
        std::fprintf(stderr, "bench_frame: cannot load %s\n", argv[1]);
        return 1;
    }
    view.makeCurrent();
    glFinish();
    std::printf("first_frame_epoch %.6f\n", epochSeconds());

    int rebuilt = 0;
    auto compile = ModelClass::compileHook;
    ModelClass::compileHook = [&](ModelClass& m, Zone& z, const double* p, int n) {
        ++rebuilt;
        compile(m, z, p, n);
    };
    std::vector<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < redraws; ++i) {
        timer.start();
        view.addYRotation(0.01f);  // redraws synchronously
        view.makeCurrent();
        glFinish();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("redraw_ms %.3f\n", times[times.size() / 2]);
    std::printf("lists_rebuilt %d\n", rebuilt);
    return 0;
}
