// Pick benchmark: opens one model in the view at a fixed size (faces only), then clicks on
// points of its surface given in model coordinates, Ctrl for a face and Shift for a vertex,
// and times each click from the mouse release to the finished repaint. The first vertex click
// also builds the mesh's view points; it is reported apart.
// Usage: bench_pick FILE WIDTH HEIGHT ROUNDS X,Y,Z [X,Y,Z ...]
// Prints "face_ms <median>", "vertex_first_ms <ms>", "vertex_ms <median>", "pick_face_ms
// <median>" and "pick_vertex_ms <median>" (the CPU pick alone), "frame_ms <median>" (a repaint
// without a pick) and one "hit <kind> <list> <zone> <element>" line per point.
#include <GL/gl.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMouseEvent>
#include <QStatusBar>
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "model/camera.h"
#include "model/modelclass.h"
#include "model/pick.h"
#include "view/glwidget.h"

namespace {
double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 6) {
        std::fprintf(stderr, "usage: bench_pick FILE WIDTH HEIGHT ROUNDS X,Y,Z [X,Y,Z ...]\n");
        return 2;
    }
    const int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
    const int rounds = std::max(std::atoi(argv[4]), 1);
    std::vector<std::array<double, 3>> points;
    for (int i = 5; i < argc; ++i) {
        std::array<double, 3> p{};
        if (std::sscanf(argv[i], "%lf,%lf,%lf", &p[0], &p[1], &p[2]) != 3) return 2;
        points.push_back(p);
    }

    ViewConfig config;
    QMainWindow window;
    window.statusBar();
    auto* view = new GLWidget(&window);
    window.setCentralWidget(view);
    QAction vertices;
    vertices.setCheckable(true);
    vertices.setChecked(false);
    ViewActions actions;
    actions.actionViewPoint = &vertices;
    view->setActions(actions);
    window.show();
    view->config() = config;
    view->applyViewConfig();
    QApplication::processEvents();
    window.resize(window.size() + QSize(w, h) - view->size());
    QApplication::processEvents();
    std::fprintf(stderr, "view %dx%d\n", view->width(), view->height());
    if (view->loadModel(QString::fromLocal8Bit(argv[1])) != 0) {
        std::fprintf(stderr, "bench_pick: cannot load %s\n", argv[1]);
        return 1;
    }
    view->updateGL();
    view->makeCurrent();
    glFinish();
    ModelClass* m = view->modelList().current();

    std::vector<QPoint> at;
    for (const auto& p : points) {
        double win[3];
        if (!Camera::project(p.data(), m->modelview, m->projection, m->viewport, win)) return 1;
        at.push_back(QPoint(qRound(win[0]), qRound(m->viewport[3] - win[1])));
    }
    QElapsedTimer timer;
    auto click = [&](QPoint p, Qt::KeyboardModifiers mods) {
        QMouseEvent press(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
        QApplication::sendEvent(view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
        timer.start();
        QApplication::sendEvent(view, &release);  // picks and repaints synchronously
        view->makeCurrent();
        glFinish();
        return timer.nsecsElapsed() / 1e6;
    };
    std::vector<double> face, vertex, pickFace, pickVertex, frame;
    const double first = click(at[0], Qt::ShiftModifier);
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < at.size(); ++i) {
            face.push_back(click(at[i], Qt::ControlModifier));
            if (r == 0) std::printf("hit face %d %d %d\n", m->pickList, m->pickZone, m->pickElement);
            vertex.push_back(click(at[i], Qt::ShiftModifier));
            if (r == 0) std::printf("hit vertex %d %d %d\n", m->pickList, m->pickZone, m->pickElement);
            for (PickKind kind : {PickKind::Face, PickKind::Vertex}) {
                timer.start();
                pickElement(*m, at[i].x(), at[i].y(), kind, m->viewport, m->modelview, m->projection);
                (kind == PickKind::Face ? pickFace : pickVertex).push_back(timer.nsecsElapsed() / 1e6);
            }
            timer.start();
            view->updateGL();
            view->makeCurrent();
            glFinish();
            frame.push_back(timer.nsecsElapsed() / 1e6);
        }
    std::printf("face_ms %.3f\n", median(face));
    std::printf("vertex_first_ms %.3f\n", first);
    std::printf("vertex_ms %.3f\n", median(vertex));
    std::printf("pick_face_ms %.3f\n", median(pickFace));
    std::printf("pick_vertex_ms %.3f\n", median(pickVertex));
    std::printf("frame_ms %.3f\n", median(frame));
    return 0;
}
