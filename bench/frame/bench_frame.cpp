// Frame benchmark: starts the view in a main window with a status bar, with the configuration a
// first start of the program has, opens one model with the view at a fixed size, reports the
// wall-clock time at the first finished frame and the redraw times after small rotations. The
// vertices, shown by default, are switched off unless BENCH_POINTS is set.
// Usage: bench_frame FILE [WIDTH HEIGHT [REDRAWS]]
// Prints "first_frame_epoch <seconds>", "redraw_ms <median>" and "lists_rebuilt <count>", and
// on stderr the stages of the first frame ("stage <name> <seconds>").
#include <GL/gl.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QStatusBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "model/modelclass.h"
#include "view/glwidget.h"
#include "view/modelprefetch.h"

static double epochSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// " rss <MB> peak <MB>" of this process, from /proc (empty where there is none).
static std::string memoryText() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return {};
    char line[256];
    long rss = -1, peak = -1;
    while (std::fgets(line, sizeof line, f)) {
        std::sscanf(line, "VmRSS: %ld", &rss);
        std::sscanf(line, "VmHWM: %ld", &peak);
    }
    std::fclose(f);
    char text[64];
    std::snprintf(text, sizeof text, " rss %ld peak %ld", rss / 1024, peak / 1024);
    return text;
}

int main(int argc, char** argv) {
    QElapsedTimer stage;
    stage.start();
    auto mark = [&](const char* name) {
        std::fprintf(stderr, "stage %s %.3f%s\n", name, stage.nsecsElapsed() / 1e9, memoryText().c_str());
        stage.restart();
    };
    QApplication app(argc, argv);
    mark("application");
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_frame FILE [WIDTH HEIGHT [REDRAWS]]\n");
        return 2;
    }
    const int w = argc > 3 ? std::atoi(argv[2]) : 800, h = argc > 3 ? std::atoi(argv[3]) : 600;
    const int redraws = std::max(argc > 4 ? std::atoi(argv[4]) : 30, 1);

    // What a settings file without keys gives the view.
    ViewConfig config;
    config.printingQuality = 5;
    config.selVisiblePrims = true;
    config.isBSPenable = true;
    const QString file = QString::fromLocal8Bit(argv[1]);
    if (!qEnvironmentVariableIsSet("BENCH_NO_PREFETCH")) ModelPrefetch::start(file, config);
    QMainWindow window;
    window.statusBar();
    auto* viewPtr = new GLWidget(&window);
    window.setCentralWidget(viewPtr);
    GLWidget& view = *viewPtr;
    // Faces only, as the peers draw them, unless asked for the default settings' vertices.
    QAction vertices;
    vertices.setCheckable(true);
    vertices.setChecked(qEnvironmentVariableIsSet("BENCH_POINTS"));
    ViewActions actions;
    actions.actionViewPoint = &vertices;
    view.setActions(actions);
    mark("construct");
    window.show();
    mark("show");
    view.setShowAxes(1);
    view.config() = config;
    view.applyViewConfig();
    // The view, not the window, gets the requested size.
    QApplication::processEvents();
    window.resize(window.size() + QSize(w, h) - view.size());
    QApplication::processEvents();
    std::fprintf(stderr, "view %dx%d\n", view.width(), view.height());
    mark("window");
    // Display-list compiles during the load, timed apart from the rest of it.
    const ZoneRenderer& zones = view.zoneRenderer();
    if (view.loadModel(file) != 0) {
        std::fprintf(stderr, "bench_frame: cannot load %s\n", argv[1]);
        return 1;
    }
    view.makeCurrent();
    glFinish();
    std::printf("first_frame_epoch %.6f\n", epochSeconds());
    std::fflush(stdout);
    std::fprintf(stderr, "stage compiles %d in %.3f\n", zones.compileCount(), zones.compileSeconds());
    mark("load_and_first_paint");
    view.updateGL();
    view.makeCurrent();
    glFinish();
    mark("second_paint");

    const int compilesBefore = zones.compileCount();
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
    std::printf("lists_rebuilt %d\n", zones.compileCount() - compilesBefore);
    mark("redraws");
    return 0;
}
