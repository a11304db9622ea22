// Export benchmark: opens one model in the view at a fixed size (faces only, as the program
// draws a large model) and times the view's own picture exports: the supersampled raster grab
// at quality Q and the image file writes given on the command line.
// Usage: bench_export FILE WIDTH HEIGHT Q OUT...
// Prints "grab_s <seconds> <width>x<height>" and "save_s <seconds> <OUT>" per output.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

#include "view/glwidget.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: bench_export FILE WIDTH HEIGHT Q OUT...\n");
        return 2;
    }
    GLWidget view;
    view.resize(std::atoi(argv[2]), std::atoi(argv[3]));
    view.show();
    QApplication::processEvents();
    if (view.loadModel(QString::fromLocal8Bit(argv[1])) != 0) {
        std::fprintf(stderr, "bench_export: cannot load %s\n", argv[1]);
        return 1;
    }
    view.config().printingQuality = std::atoi(argv[4]);
    QElapsedTimer timer;
    timer.start();
    const QImage image = view.grabSupersampled(view.config().printingQuality);
    std::printf("grab_s %.4f %dx%d\n", timer.nsecsElapsed() / 1e9, image.width(), image.height());
    for (int i = 5; i < argc; ++i) {
        QString error;
        timer.restart();
        if (view.saveImage(QString::fromLocal8Bit(argv[i]), QString(), &error).isEmpty()) {
            std::fprintf(stderr, "bench_export: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("save_s %.4f %s\n", timer.nsecsElapsed() / 1e9, argv[i]);
    }
    return image.isNull() ? 1 : 0;
}
