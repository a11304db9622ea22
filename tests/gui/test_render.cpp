// The headless render against the view: polyvane-render, run with no display in its
// environment, must draw what the view shows for the same model, size and view settings.
#include <QAction>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "model/modelclass.h"
#include "view/glwidget.h"

namespace {
constexpr float kQuarter = 1.5707964f;

bool close(QRgb p, QRgb q, int tolerance) {
    return std::abs(qRed(p) - qRed(q)) <= tolerance && std::abs(qGreen(p) - qGreen(q)) <= tolerance &&
           std::abs(qBlue(p) - qBlue(q)) <= tolerance;
}

// Pixels of `a` with no pixel of like colour (within `tolerance` per channel) at the same place
// in `b` or one pixel off, as a fraction of all: rasterisers may put an edge, a point or a
// glyph a pixel apart, but not a colour somewhere else.
double mismatch(const QImage& a, const QImage& b, int tolerance) {
    long long bad = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found =
                        b.valid(x + dx, y + dy) && close(a.pixel(x, y), b.pixel(x + dx, y + dy), tolerance);
            bad += !found;
        }
    return double(bad) / (double(a.width()) * a.height());
}

// Pixels that are not the background colour, as a fraction of all.
double covered(const QImage& img, QRgb background) {
    long long n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF);
    return double(n) / (double(img.width()) * img.height());
}
}  // namespace

class TestRender : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Turns the view's current model to a standard view through the view's own rotations.
    static void turn(GLWidget& w, const QString& view) {
        if (view == QLatin1String("back")) {
            w.addYRotation(kQuarter);
            w.addYRotation(kQuarter);
        } else if (view == QLatin1String("right")) {
            w.rotateXZ();
        } else if (view == QLatin1String("left")) {
            w.addYRotation(-kQuarter);
        } else if (view == QLatin1String("top")) {
            w.addXRotation(-kQuarter);
        } else if (view == QLatin1String("bottom")) {
            w.rotateXY();
        } else if (view == QLatin1String("iso")) {
            w.addYRotation(kQuarter / 2);
            w.addXRotation(-0.61547971f);
        }
    }

private slots:
    void rendersWhatTheViewShows_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("faces");  // -1: as loaded
        QTest::addColumn<int>("edges");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QSize>("size");
        QTest::newRow("octahedron, front") << "octahedron.off"
                                           << "front" << -1 << 0 << "" << QSize(240, 180);
        QTest::newRow("octahedron, iso, materials") << "octahedron.off"
                                                    << "iso" << 4 << 0 << "" << QSize(200, 200);
        QTest::newRow("grid, top, function") << "grid-pressure.dat"
                                             << "top" << 5 << 0 << "Pressure" << QSize(200, 260);
        QTest::newRow("cube, right, function and surface edges")
            << "cube-scalar.off"
            << "right" << 5 << 2 << "Variable0" << QSize(220, 180);
    }

    void rendersWhatTheViewShows() {
        QFETCH(QString, file);
        QFETCH(QString, view);
        QFETCH(int, faces);
        QFETCH(int, edges);
        QFETCH(QString, function);
        QFETCH(QSize, size);
        const QString path = QStringLiteral(POLYVANE_SOURCE_DIR "/examples/") + file;
        const QString tag = QString::number(qHash(QString::fromUtf8(QTest::currentDataTag())));
        const QString out = dir.filePath(tag + QStringLiteral("-render.png"));

        // Vertices and axes shown, as the program's first start shows them.
        GLWidget w;
        QAction vertices;
        vertices.setCheckable(true);
        vertices.setChecked(true);
        ViewActions actions;
        actions.actionViewPoint = &vertices;
        w.setActions(actions);
        w.setShowAxes(1);
        w.resize(size);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.size(), size);
        QCOMPARE(w.loadModel(path), 0);
        ModelClass* m = w.modelList().current();
        if (!function.isEmpty()) {
            m->currentFunction = m->functionNames.indexOf(function);
            QVERIFY(m->currentFunction >= 0);
        }
        if (edges > 0) w.changeViewEdges(edges);
        if (faces >= 0) w.changeViewFaces(faces);
        turn(w, view);
        w.updateGL();
        const QImage shown = w.grabFrameBuffer().convertToFormat(QImage::Format_RGB32);

        QStringList args = {path,
                            out,
                            QStringLiteral("--size"),
                            QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                            QStringLiteral("--view"),
                            view,
                            QStringLiteral("--edges"),
                            QString::number(edges)};
        args << QStringLiteral("--vertices") << QStringLiteral("--axes");
        if (faces >= 0) args << QStringLiteral("--faces") << QString::number(faces);
        if (!function.isEmpty()) args << QStringLiteral("--function") << function;
        QProcess render;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        render.setProcessEnvironment(env);
        render.start(QStringLiteral(POLYVANE_RENDER), args);
        QVERIFY(render.waitForFinished(120000));
        QVERIFY2(render.exitCode() == 0, render.readAllStandardError().constData());
        const QImage drawn = QImage(out).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(drawn.size(), size);

        // The model fills a good part of the picture, so a blank or misplaced one cannot pass.
        const QRgb background = qRgb(0xD0, 0xD0, 0xD0);
        QVERIFY2(covered(shown, background) > 0.08, qPrintable(QString::number(covered(shown, background))));
        const double off = std::max(mismatch(shown, drawn, 24), mismatch(drawn, shown, 24));
        if (off >= 0.005) {
            const QString saved = dir.filePath(tag + QStringLiteral("-view.png"));
            shown.save(saved);
            qWarning("view saved as %s beside the render", qPrintable(saved));
            dir.setAutoRemove(false);
        }
        QVERIFY2(off < 0.005, qPrintable(QStringLiteral("%1 of the pixels differ").arg(off)));
    }
};

QTEST_MAIN(TestRender)
#include "test_render.moc"
