// Mass-selection benchmark: opens one model in a view of a fixed size, turns mass select mode on
// and drags a rubber band over the whole view, ROUNDS times. Each round times the press (the
// frame drawn and grabbed under the band) and the release: the selection of every primitive
// inside, its draw data and the repainted frame, up to glFinish.
// Usage: bench_massselect FILE [WIDTH HEIGHT [ROUNDS]]; BENCH_VISIBLE=1 selects visible
// primitives only (the ID pass), otherwise all primitives inside the band.
// Prints "press_ms <median>", "select_ms <median>" and "selected <primitives>".
#include <GL/gl.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMouseEvent>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "model/modelclass.h"
#include "view/glwidget.h"

namespace {
void send(QWidget* w, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_massselect FILE [WIDTH HEIGHT [ROUNDS]]\n");
        return 2;
    }
    const int w = argc > 3 ? std::atoi(argv[2]) : 800, h = argc > 3 ? std::atoi(argv[3]) : 600;
    const int rounds = std::max(argc > 4 ? std::atoi(argv[4]) : 5, 1);

    QMainWindow window;
    auto* view = new GLWidget(&window);
    window.setCentralWidget(view);
    QAction vertices, massSelect;
    vertices.setCheckable(true);
    massSelect.setCheckable(true);
    ViewActions actions;
    actions.actionViewPoint = &vertices;
    actions.actionMassSelect = &massSelect;
    view->setActions(actions);
    window.show();
    view->config().selAllPoints = true;
    view->config().selVisiblePrims = qEnvironmentVariableIsSet("BENCH_VISIBLE");
    view->config().selActiveMat = false;
    QApplication::processEvents();
    window.resize(window.size() + QSize(w, h) - view->size());
    QApplication::processEvents();
    std::fprintf(stderr, "view %dx%d\n", view->width(), view->height());
    if (view->loadModel(QString::fromLocal8Bit(argv[1])) != 0) {
        std::fprintf(stderr, "bench_massselect: cannot load %s\n", argv[1]);
        return 1;
    }
    // One wheel step out, so the whole model lies inside the band and every primitive is taken.
    view->zoom(-120);
    view->updateGL();
    ModelClass* model = view->modelList().current();

    std::vector<double> press, select;
    QElapsedTimer timer;
    for (int r = 0; r < rounds; ++r) {
        view->massSelectClick(true);
        massSelect.setChecked(true);
        timer.start();
        send(view, QEvent::MouseButtonPress, QPoint(0, 0), Qt::LeftButton, Qt::LeftButton);
        view->makeCurrent();
        glFinish();
        press.push_back(timer.nsecsElapsed() / 1e6);
        send(view, QEvent::MouseMove, QPoint(view->width(), view->height()), Qt::NoButton, Qt::LeftButton);
        timer.start();
        send(view, QEvent::MouseButtonRelease, QPoint(view->width(), view->height()), Qt::LeftButton,
             Qt::NoButton);
        view->makeCurrent();
        glFinish();
        select.push_back(timer.nsecsElapsed() / 1e6);
    }
    long long selected = 0;
    for (const Mesh* mesh : model->meshes)
        for (const auto& kind : mesh->SelectedPrimitives)
            for (unsigned char s : kind) selected += s;
    std::printf("press_ms %.3f\nselect_ms %.3f\nselected %lld\n", median(press), median(select), selected);
    return 0;
}
