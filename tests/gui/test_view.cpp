// The 3D view under a virtual display: load, render and read pixels back, navigate with the
// mouse, and run the view-mode commands.
#define QTEST_QPA_MOUSE_HANDLING
#include <GL/gl.h>

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "model/modelclass.h"
#include "view/glwidget.h"

namespace {
const char* kQuad = "OFF\n4 1 0\n-1 -1 0\n1 -1 0\n1 1 0\n-1 1 0\n4 0 1 2 3\n";
// Two triangles sharing an edge, each with its own copies of the vertices.
const char* kSoup = "OFF\n6 2 0\n0 0 0\n1 0 0\n1 1 0\n0 0 0\n1 1 0\n0 1 0\n3 0 1 2\n3 3 4 5\n";
const char* kPoint = "OFF\n1 0 0\n2 3 4\n";
// Two parallel quads facing the viewer: the near one (material 1) is listed first.
const char* kLayers =
    "OFF\n8 2 0\n-1 -1 0.5\n1 -1 0.5\n1 1 0.5\n-1 1 0.5\n-1 -1 -0.5\n1 -1 -0.5\n1 1 -0.5\n-1 1 -0.5\n"
    "4 0 1 2 3 1\n4 4 5 6 7 2\n";

// A cube of side 2 centred at (1000, 2000, 0), far from the file's origin.
const char* kFarCube =
    "OFF\n8 6 0\n999 1999 -1\n1001 1999 -1\n1001 2001 -1\n999 2001 -1\n"
    "999 1999 1\n1001 1999 1\n1001 2001 1\n999 2001 1\n"
    "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 2 3 7 6\n4 1 2 6 5\n4 0 4 7 3\n";

// A flat regular grid of nx x ny points: every point is on its surface.
QByteArray flatGrid(int nx, int ny) {
    return QStringLiteral(
               "# vtk DataFile Version 2.0\ngrid\nASCII\nDATASET STRUCTURED_POINTS\n"
               "DIMENSIONS %1 %2 1\nORIGIN 0 0 0\nSPACING 1 1 1\n")
        .arg(nx)
        .arg(ny)
        .toLatin1();
}

// A binary STL of separate triangles, three vertices each.
QByteArray triangleSoup(int triangles) {
    QByteArray out(80, ' ');
    QDataStream s(&out, QIODevice::Append);
    s.setByteOrder(QDataStream::LittleEndian);
    s.setFloatingPointPrecision(QDataStream::SinglePrecision);
    s << quint32(triangles);
    for (int t = 0; t < triangles; ++t) {
        const float x = float(t % 300), y = float(t / 300);
        const float v[12] = {0, 0, 1, x, y, 0, x + 0.5f, y, 0, x, y + 0.5f, 0};
        for (float f : v) s << f;
        s << quint16(0);
    }
    return out;
}

// Many vertices of which one triangle uses three.
QByteArray fewUsedVertices(int vertices) {
    QByteArray out = "OFF\n" + QByteArray::number(vertices) + " 1 0\n0 0 0\n1 0 0\n0 1 0\n";
    for (int i = 3; i < vertices; ++i) out += "5 5 5\n";
    return out + "3 0 1 2\n";
}

// Two separate unit squares side by side, the left one at a function's minimum and the right
// one at its maximum, as cell values or as vertex values.
const char* kTwoSquares =
    "# vtk DataFile Version 2.0\nsquares\nASCII\nDATASET POLYDATA\nPOINTS 8 float\n"
    "-1 -0.5 0 0 -0.5 0 0 0.5 0 -1 0.5 0 0 -0.5 0 1 -0.5 0 1 0.5 0 0 0.5 0\n"
    "POLYGONS 2 10\n4 0 1 2 3\n4 4 5 6 7\n";
const char* kSquareCellValues = "CELL_DATA 2\nSCALARS p float 1\nLOOKUP_TABLE default\n0 1\n";
const char* kSquareVertexValues = "POINT_DATA 8\nSCALARS p float 1\nLOOKUP_TABLE default\n0 0 0 0 1 1 1 1\n";

bool near(const QColor& c, int r, int g, int b, int tol = 6) {
    return std::abs(c.red() - r) <= tol && std::abs(c.green() - g) <= tol && std::abs(c.blue() - b) <= tol;
}

// "View Vertices", checked, as the window's action for the view.
void giveVerticesAction(GLWidget& w, QAction& vertices) {
    vertices.setCheckable(true);
    vertices.setChecked(true);
    ViewActions actions;
    actions.actionViewPoint = &vertices;
    w.setActions(actions);
}

}  // namespace

// A host whose intersection panel has "Draw clipping rectangle" checked; it records where
// the view says the plane went.
struct ClipHost : ViewHost {
    double point[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
    int moves = 0;
    bool clipRectangleOn() const override { return true; }
    void clipPlaneMoved(const double p[3], const double n[3]) override {
        std::copy(p, p + 3, point);
        std::copy(n, n + 3, normal);
        ++moves;
    }
};

class TestView : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString quad, soup, point;
    GLWidget* counted = nullptr;
    int compilesBefore = 0;

    QString write(const char* name, const QByteArray& text) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return QString();
        f.write(text);
        return path;
    }
    QImage frame(GLWidget& w) {
        w.updateGL();
        return w.grabFrameBuffer();
    }
    // Near the centre, clear of the axes lines.
    QColor centre(GLWidget& w) {
        const QImage img = frame(w);
        return img.pixelColor(img.width() / 2 + 7, img.height() / 2 - 9);
    }
    // A shown view of 200 x 200 pixels with the quad loaded and current.
    void open(GLWidget& w, const QString& path) {
        w.resize(200, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.loadModel(path), 0);
    }
    // From here on `compiles()` tells whether the view rebuilt display lists.
    void countCompiles(GLWidget& w) {
        counted = &w;
        compilesBefore = w.zoneRenderer().compileCount();
    }
    int compiles() { return counted->zoneRenderer().compileCount() - compilesBefore; }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        quad = write("quad.off", kQuad);
        soup = write("soup.off", kSoup);
        point = write("point.off", kPoint);
    }

    void emptyFrameShowsBackgroundAndRootBox() {
        GLWidget w;
        w.resize(120, 80);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QImage img = frame(w);
        QVERIFY(near(img.pixelColor(60, 40), 0xD0, 0xD0, 0xD0, 2));
        QCOMPARE(w.frameStatus(), QStringLiteral("X in [0;0]; Y in [0;0]; Z in [0;0]"));
    }

    void loadPlacesAndDrawsTheModel() {
        GLWidget w;
        open(w, quad);
        QCOMPARE(w.modelList().count(), 2);
        QCOMPARE(w.modelList().currentIndex(), 1);
        ModelClass* m = w.modelList().current();
        QVERIFY(m->listBase >= 1);
        QVERIFY(m->radius() > 0);
        QCOMPARE(m->transform->scale, float(3.0 / m->radius()));
        // Lit front colour #0000DD at the centre, background in the corner.
        const QImage img = frame(w);
        const QColor c = img.pixelColor(107, 91);
        QVERIFY2(c.blue() > 150 && c.red() < 40 && c.green() < 40, qPrintable(c.name()));
        QVERIFY(!near(img.pixelColor(2, 2), 0xD0, 0xD0, 0xD0, 2));  // scaled to fill the view
        w.zoom(-4 * 120);  // a quarter of the size: the corner shows the background
        const QImage small = frame(w);
        QVERIFY(near(small.pixelColor(2, 2), 0xD0, 0xD0, 0xD0, 2));
        QCOMPARE(small.pixelColor(107, 91), c);
        QVERIFY(w.frameStatus().startsWith(QStringLiteral("X in [-1;1]; Y in [-1;1]; Z in [0;0]")));

        // A failed load leaves the list and the current model alone.
        QVERIFY(w.loadModel(dir.filePath(QStringLiteral("missing.off"))) != 0);
        QCOMPARE(w.modelList().count(), 2);
        QCOMPARE(w.modelList().current(), m);
    }

    // A model far from the file's origin opens in the middle of the view, scaled to it, and a
    // drag turns it about its own centre.
    void farModelOpensCentredAndTurnsAboutItsCentre() {
        const QString far = write("far.off", kFarCube);
        GLWidget w;
        open(w, far);
        ModelClass* m = w.modelList().current();
        m->view.ShowAxes = 0;
        auto centreInView = [m](int a) {
            const float* M = m->transform->matrix;
            return M[a] * m->center[0] + M[4 + a] * m->center[1] + M[8 + a] * m->center[2] + M[12 + a];
        };
        auto modelAt = [](const QImage& img, int x, int y) {
            const QColor c = img.pixelColor(x, y);
            return c.blue() > 100 && c.red() < 40 && c.green() < 40;
        };
        QImage img = frame(w);
        QVERIFY(modelAt(img, 100, 100));
        // Side 2 scaled by 3 / its diagonal: the faces reach 0.87 view units, 87 pixels out.
        QVERIFY(modelAt(img, 100 + 75, 100) && modelAt(img, 100, 100 - 75));
        QVERIFY(near(img.pixelColor(2, 2), 0xD0, 0xD0, 0xD0, 2));

        QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        QTest::mouseMove(&w, QPoint(160, 130));
        QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(160, 130));
        for (int a = 0; a < 3; ++a)
            QVERIFY2(std::fabs(centreInView(a)) < 1e-3f, qPrintable(QString::number(a)));
        QVERIFY(modelAt(frame(w), 100, 100));

        // "Rescale to screen" sizes it by its extent about its centre, as at the load.
        w.rescaleModel();
        img = frame(w);
        QVERIFY(modelAt(img, 100, 100) && modelAt(img, 100 + 75, 100) && modelAt(img, 100, 100 - 75));

        // Switched off, the model keeps the file's placement.
        GLWidget off;
        off.config().autocenter = false;
        open(off, far);
        const float* M = off.modelList().current()->transform->matrix;
        QCOMPARE(M[12], 0.0f);
        QCOMPARE(M[13], 0.0f);
    }

    // Vertex dots start on only where they leave the surface visible: up to the limit of
    // drawn points, counted as the view draws them. Small models against a lowered limit.
    void vertexDotsStartOnlyOnSmallModels_data() {
        QCOMPARE(GLWidget::kMaxStartVertexDots, 100000LL);
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("allPoints");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("dots");
        QTest::newRow("grid at the limit") << "grid.vtk" << flatGrid(3, 2) << false << 6 << true;
        QTest::newRow("grid one point above") << "grid.vtk" << flatGrid(3, 2) << false << 5 << false;
        QTest::newRow("triangles above") << "soup.stl" << triangleSoup(2) << false << 5 << false;
        QTest::newRow("unused vertices do not count")
            << "few.off" << fewUsedVertices(10) << false << 3 << true;
        QTest::newRow("all points drawn count all") << "few.off" << fewUsedVertices(10) << true << 9 << false;
    }
    void vertexDotsStartOnlyOnSmallModels() {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(bool, allPoints);
        QFETCH(int, limit);
        QFETCH(bool, dots);
        GLWidget w;
        w.setVertexDotsLimit(limit);
        w.config().drawAllPoints = allPoints;
        QAction vertices(nullptr);
        giveVerticesAction(w, vertices);
        open(w, write(name.toLatin1().constData(), contents));
        ModelClass* m = w.modelList().current();
        QCOMPARE(bool(m->view.ViewVertices), dots);
        QCOMPARE(bool(m->zone(0)->ViewVertices), dots);
        QCOMPARE(vertices.isChecked(), dots);
        // The action still switches them on.
        w.changeViewPoint(true);
        QVERIFY(m->view.ViewVertices && m->zone(0)->ViewVertices);
    }

    // Held back on a large model, the dots come back on the next small one (the quad); switched
    // off by the user, they stay off.
    void vertexDotsFollowTheUsersChoice() {
        GLWidget w;
        QAction vertices(nullptr);
        giveVerticesAction(w, vertices);
        w.setVertexDotsLimit(5);
        open(w, write("large.vtk", flatGrid(3, 2)));
        QVERIFY(!vertices.isChecked());
        QCOMPARE(w.loadModel(quad), 0);
        QVERIFY(w.modelList().current()->view.ViewVertices);
        QVERIFY(vertices.isChecked());
        vertices.setChecked(false);
        w.changeViewPoint(false);
        QCOMPARE(w.loadModel(quad), 0);
        QVERIFY(!w.modelList().current()->view.ViewVertices);
    }

    // Orthographic stereo with every eye value 0 puts the eye on the look-at centre: the passes
    // keep the mono view, so the model still shows (stereo buffers or not).
    void orthographicStereoWithEyeOnCentreStillDraws() {
        GLWidget w;
        open(w, quad);
        ModelClass* m = w.modelList().current();
        m->view.stereoOn = 1;
        m->orthoMode = true;
        m->eyeXDiff = m->eyeZ = m->focusZ = 0;
        const QColor c = frame(w).pixelColor(107, 91);
        QVERIFY2(c.blue() > 150 && c.red() < 40 && c.green() < 40, qPrintable(c.name()));
    }

    // Vertices and edges come from buffers, as the faces do: with the faces off, the points
    // show at the quad's corners and the edges along its sides, in their own colours.
    void verticesAndEdgesShowInPixels() {
        GLWidget w;
        open(w, quad);
        w.zoom(-4 * 120);  // the whole quad inside the view
        ModelClass* m = w.modelList().current();
        m->view.ShowAxes = 0;
        w.changeViewFacesNormal();  // faces off
        QCOMPARE(m->view.FacesMode, 0);
        const QImage empty = frame(w);
        QVERIFY(empty.pixel(100, 100) == empty.pixel(2, 2));  // nothing drawn
        w.config().pointThickness = 9;
        w.changeViewPoint(true);
        const QImage points = frame(w);
        w.changeViewPoint(false);
        w.changeViewEdges(2);
        const QImage edges = frame(w);
        auto dark = [](const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 100; };
        QRect box;  // around the four corner points
        for (int y = 0; y < points.height(); ++y)
            for (int x = 0; x < points.width(); ++x)
                if (dark(points, x, y)) box |= QRect(x, y, 1, 1);
        QVERIFY2(box.width() > 20 && box.height() > 20, "the points lie apart at the corners");
        QVERIFY(dark(points, box.left() + 1, box.top() + 1) &&
                dark(points, box.right() - 1, box.bottom() - 1));
        const QPoint mid = box.center();
        QVERIFY(!dark(points, mid.x(), mid.y()) && !dark(points, mid.x(), box.top() + 4));
        bool topEdge = false;  // the edge runs through the points' centres
        for (int y = box.top(); y <= box.top() + 9; ++y) topEdge = topEdge || dark(edges, mid.x(), y);
        QVERIFY(topEdge);
        QVERIFY(!dark(edges, mid.x(), mid.y()));
        QCOMPARE(frame(w).pixel(mid), empty.pixel(mid));
    }

    void listBlocksAvoidTheTextRange() {
        GLWidget w;
        int base = 0;
        for (int i = 0; i < 300; ++i) {
            base = w.allocateLists(2);
            QVERIFY2(base + 8 <= 2000 || base >= 2512, qPrintable(QString::number(base)));
            QVERIFY(base > 0);
        }
        QVERIFY(base > 2000);
    }

    // Each view compiles into its own context and numbers its own lists: a rebuild in one view
    // leaves the lists of another view's model (with the same numbers) as they were.
    void viewsKeepTheirOwnLists() {
        GLWidget a;
        open(a, quad);
        GLWidget b;
        open(b, point);
        QCOMPARE(a.modelList().current()->listBase, b.modelList().current()->listBase);
        const QImage before = frame(b);
        const int compiledInB = b.zoneRenderer().compileCount();
        a.changeViewFacesSurface();
        QCOMPARE(b.zoneRenderer().compileCount(), compiledInB);
        QVERIFY(frame(b) == before);
        QVERIFY2(centre(a).blue() > 150, qPrintable(centre(a).name()));
    }

    // Faces drawn one triangle per call, each rasterised before the next, give the same frame
    // as one call: depth and lighting carry across the parts.
    void facesInPartsDrawTheSame_data() {
        QTest::addColumn<QByteArray>("model");
        QTest::newRow("near quad first") << QByteArray(kLayers);
        QTest::newRow("turned cube") << QByteArray(kFarCube);
    }
    void facesInPartsDrawTheSame() {
        QFETCH(QByteArray, model);
        GLWidget w;
        open(w, write("parts.off", model));
        w.addYRotation(0.4f);
        w.addXRotation(0.3f);
        const QImage whole = frame(w);
        w.zoneRenderer().setFacePartTriangles(1);
        const QImage parts = frame(w);
        QVERIFY(parts == whole);
        int drawn = 0;  // pixels not of the background
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) drawn += whole.pixel(x, y) != whole.pixel(0, 0);
        QVERIFY2(drawn > whole.width() * whole.height() / 10, qPrintable(QString::number(drawn)));
    }

    void mouseDragsMoveTheMatrixWithoutRebuilding() {
        GLWidget w;
        open(w, quad);
        ModelClass* m = w.modelList().current();
        const float* M = m->transform->matrix;
        // Compiled face arrays live only in the GL buffer; a rebuild would bring them back.
        QVERIFY(m->meshes.first()->faceArraysReleased());
        countCompiles(w);

        // Left drag to the right turns about Y by half a degree per pixel.
        QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        QTest::mouseMove(&w, QPoint(120, 100));
        QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(120, 100));
        const float scale = m->transform->scale;
        QVERIFY(std::fabs(M[0] - scale * std::cos(float(20 * M_PI / 360))) < 1e-4f * scale);
        QVERIFY(std::fabs(M[8] - scale * std::sin(float(20 * M_PI / 360))) < 1e-4f * scale);

        // Right drag pans by 2 view units per shorter side.
        const float x0 = M[12], y0 = M[13];
        QTest::mousePress(&w, Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
        QTest::mouseMove(&w, QPoint(150, 80));
        QTest::mouseRelease(&w, Qt::RightButton, Qt::NoModifier, QPoint(150, 80));
        QVERIFY(std::fabs(M[12] - x0 - 0.5f) < 1e-5f);
        QVERIFY(std::fabs(M[13] - y0 - 0.2f) < 1e-5f);

        // Middle drag around the centre twists about Z.
        const float m1 = M[1];
        QTest::mousePress(&w, Qt::MiddleButton, Qt::NoModifier, QPoint(150, 100));
        QTest::mouseMove(&w, QPoint(100, 50));
        QTest::mouseRelease(&w, Qt::MiddleButton, Qt::NoModifier, QPoint(100, 50));
        QVERIFY(std::fabs(M[1] - m1) > 0.1f);

        QCOMPARE(compiles(), 0);
        QVERIFY(m->meshes.first()->faceArraysReleased());
    }

    // With the clipping rectangle on, a middle drag moves the plane along its own normal by
    // 2 view units per shorter side, turned into model units.
    void middleDragMovesTheClipPlaneAlongItsNormal_data() {
        QTest::addColumn<QVector<double>>("normal");
        QTest::newRow("along x") << QVector<double>{1, 0, 0};
        QTest::newRow("oblique, not unit") << QVector<double>{2, 0, 2};
        QTest::newRow("along z") << QVector<double>{0, 0, 1};
    }
    void middleDragMovesTheClipPlaneAlongItsNormal() {
        QFETCH(QVector<double>, normal);
        ClipHost host;
        GLWidget w;
        w.setHost(&host);
        open(w, quad);
        ModelClass* m = w.modelList().current();
        ClipPlane& plane = *m->clipPlane;
        const double p0[3] = {0.2, 0.1, 0};
        std::copy(p0, p0 + 3, plane.P);
        std::copy(normal.begin(), normal.end(), plane.N);
        plane.transform.reset();
        const std::vector<float> model(m->transform->matrix, m->transform->matrix + 16);

        QTest::mousePress(&w, Qt::MiddleButton, Qt::NoModifier, QPoint(100, 120));
        QTest::mouseMove(&w, QPoint(100, 100));
        QTest::mouseRelease(&w, Qt::MiddleButton, Qt::NoModifier, QPoint(100, 100));

        QVERIFY(host.moves > 0);
        const double len = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
        const double d = -2.0 * -20 / 200 / m->transform->scale;  // 20 pixels up in a 200-pixel view
        for (int a = 0; a < 3; ++a) {
            QVERIFY2(std::fabs(host.point[a] - (p0[a] + d * normal[a] / len)) < 1e-5,
                     qPrintable(QStringLiteral("point %1: %2").arg(a).arg(host.point[a])));
            QVERIFY(std::fabs(host.normal[a] - normal[a] / len) < 1e-6);
        }
        QCOMPARE(std::vector<float>(m->transform->matrix, m->transform->matrix + 16), model);
    }

    void wheelZoomSteps_data() {
        QTest::addColumn<int>("delta");
        QTest::addColumn<float>("factor");
        QTest::newRow("two notches double") << 240 << 2.0f;
        QTest::newRow("below a notch does nothing") << -119 << 1.0f;
        QTest::newRow("one notch out") << -120 << float(1 / std::sqrt(2.0));
    }
    void wheelZoomSteps() {
        QFETCH(int, delta);
        QFETCH(float, factor);
        GLWidget w;
        open(w, quad);
        ModelTransform& t = *w.modelList().current()->transform;
        t.moveX(1.0f);
        const float scale = t.scale, x = t.matrix[12];
        QWheelEvent e(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&w, &e);
        QVERIFY(std::fabs(t.scale - scale * factor) <= 1e-6f * scale);
        QVERIFY(std::fabs(t.matrix[12] - x * factor) < 1e-5f);  // the translation scales too
        // A step that would leave the usable range is skipped.
        t.scaleBy(8e19f / t.scale);
        const float big = t.scale;
        w.zoom(240);
        QCOMPARE(t.scale, big);
    }

    void sharedTransformTurnsOnce() {
        GLWidget w;
        open(w, quad);
        QCOMPARE(w.loadModel(quad), 0);
        ModelClass* a = w.modelList().at(1);
        ModelClass* b = w.modelList().at(2);
        delete b->transform;  // b follows a, as a derived model does
        b->transform = a->transform;
        b->derived = true;
        w.modelList().setCurrent(0);
        a->transform->reset();
        w.addYRotation(0.5f);
        QVERIFY(std::fabs(a->transform->matrix[0] - std::cos(0.5f)) < 1e-6f);
    }

    void cameraCommands() {
        GLWidget w;
        open(w, quad);
        QCOMPARE(w.loadModel(quad), 0);
        ModelClass* first = w.modelList().at(1);
        ModelClass* second = w.modelList().at(2);

        // Two quarter turns about X flip Y and Z.
        second->transform->reset();
        w.rotateXY();
        w.rotateXY();
        QVERIFY(std::fabs(second->transform->matrix[5] + 1) < 1e-6f);
        QVERIFY(std::fabs(second->transform->matrix[10] + 1) < 1e-6f);

        // The transform is copied with its scale, to every other model.
        second->transform->scaleBy(2.0f);
        w.transformAll();
        QCOMPARE(first->transform->scale, second->transform->scale);
        QCOMPARE(std::vector<float>(first->transform->matrix, first->transform->matrix + 16),
                 std::vector<float>(second->transform->matrix, second->transform->matrix + 16));
        // With the root current it does nothing.
        w.modelList().setCurrent(0);
        first->transform->reset();
        w.transformAll();
        QCOMPARE(first->transform->scale, 1.0f);

        w.modelList().setCurrent(1);
        w.startPosition();
        QCOMPARE(first->transform->matrix[0], 1.0f);
        w.rescaleModel();
        QCOMPARE(first->transform->scale, float(3.0 / first->radius()));
    }

    void singlePointKeepsScaleAndIsCentred() {
        GLWidget w;
        open(w, point);
        ModelClass* m = w.modelList().current();
        m->sceneSize = 0;  // a model with no extent
        w.rescaleModel();
        QCOMPARE(m->transform->scale, 1.0f);
        QCOMPARE(m->transform->matrix[12], -2.0f);
        QCOMPARE(m->transform->matrix[13], -3.0f);
        QCOMPARE(m->transform->matrix[14], -4.0f);
        m->view.ShowAxes = 1;  // ticks need a finite positive unit; scale 0 gives none and returns
        m->transform->scale = 0;
        frame(w);
    }

    void projectionFollowsTheWindowShape() {
        GLWidget w;
        open(w, quad);
        w.makeCurrent();
        ModelClass* m = w.modelList().current();
        m->orthoMode = false;
        struct Case {
            int w, h;
            double sx, sy;
        } cases[] = {{100, 200, 1, 0.5}, {200, 100, 0.5, 1}, {0, 0, 1, 1}};
        for (const Case& c : cases) {
            w.setupProjection(c.w, c.h);
            double p[16];
            glGetDoublev(GL_PROJECTION_MATRIX, p);
            QVERIFY(std::fabs(p[0] - c.sx) < 1e-6 && std::fabs(p[5] - c.sy) < 1e-6);
            QVERIFY(std::isfinite(p[10]) && p[10] < 0);
            QCOMPARE(m->aspect, double(std::max(c.w, 1)) / std::max(c.h, 1));
        }
        QVERIFY(m->leftEyeFrustum.right > m->rightEyeFrustum.right);
    }

    void facesModesShowInPixels() {
        GLWidget w;
        open(w, quad);
        QAction vertices(nullptr), transparent(nullptr);
        transparent.setCheckable(true);
        transparent.setChecked(true);
        ViewActions actions;
        actions.actionViewTransparent = &transparent;
        w.setActions(actions);
        ModelClass* m = w.modelList().current();

        // Surface mode: blue in front, green once turned round.
        w.changeViewFacesSurface();
        QCOMPARE(m->view.FacesMode, 2);
        QVERIFY(centre(w).blue() > 150);
        w.rotateXZ();
        w.rotateXZ();
        const QColor back = centre(w);
        QVERIFY2(back.green() > 150 && back.blue() < 40, qPrintable(back.name()));

        // The same mode again switches faces off: the background shows through.
        w.changeViewFacesSurface();
        QCOMPARE(m->view.FacesMode, 0);
        QVERIFY(near(centre(w), 0xD0, 0xD0, 0xD0, 2));

        // Axes: dark pixels along the X axis over the background.
        w.changeShowAxes();
        const QImage img = frame(w);
        int dark = 255;
        for (int y = 98; y <= 102; ++y) dark = std::min(dark, qGray(img.pixel(125, y)));
        QVERIFY2(dark < 60, qPrintable(QString::number(dark)));

        // Fully opaque is never transparent, whatever the action says.
        w.changeOpacity(128);
        QVERIFY(m->view.Transparent || m->meshes.first()->Transparent);
        w.changeOpacity(255);
        QVERIFY(!m->meshes.first()->Transparent);

        w.changeShowIn3D();
        m->orthoMode = false;
        w.changeShowIn3D();
        QVERIFY(m->orthoMode);
        QVERIFY(!m->view.stereoOn);
    }

    void nearFacesHideFarOnes() {
        // Needs a depth buffer: without one the far quad, drawn last, would cover the near one.
        GLWidget w;
        QVERIFY(w.format().depthBufferSize() > 0);
        open(w, write("layers.off", kLayers));
        w.changeViewFacesMaterial();
        const QColor c = centre(w);
        QVERIFY2(c.red() > 150 && c.green() < 60, qPrintable(c.name()));  // material 1 is red
    }

    void rootCommandsReachEveryLoadedModel() {
        GLWidget w;
        open(w, quad);
        QCOMPARE(w.loadModel(quad), 0);
        w.modelList().setCurrent(0);
        w.changeViewPoint(true);
        QVERIFY(w.modelList().at(1)->view.ViewVertices && w.modelList().at(2)->view.ViewVertices);
        QVERIFY(!w.modelList().root()->view.ViewVertices);
    }

    void removingAModelKeepsTheOthersFaces() {
        // Face geometry lives in buffers named after the lists: deleting one model's lists must
        // release its buffers only, and a rebuilt model must draw its new buffer.
        GLWidget w;
        const QString layers = write("layers.off", kLayers);
        open(w, layers);
        QCOMPARE(w.loadModel(layers), 0);
        ModelClass* second = w.modelList().at(2);
        w.makeCurrent();
        w.modelList().removeAt(1);
        QCOMPARE(w.modelList().count(), 2);
        QCOMPARE(w.modelList().at(1), second);
        QColor c = centre(w);
        QVERIFY2(c.blue() > 150 && c.red() < 40, qPrintable(c.name()));
        w.changeViewFacesMaterial();
        c = centre(w);
        QVERIFY2(c.red() > 150 && c.green() < 60, qPrintable(c.name()));  // material 1 is red
        w.makeCurrent();
        w.modelList().removeAt(1);
        QVERIFY(near(centre(w), 0xD0, 0xD0, 0xD0, 2));
    }

    void paletteUploadReplacesTheTexture() {
        GLWidget w;
        open(w, quad);
        w.makeCurrent();
        const GLuint old = w.paletteTexture();
        QVERIFY(glIsTexture(old));
        w.colorPalette().size = w.colorPalette().period = 4;
        w.rebuildPalette();
        QVERIFY(!glIsTexture(old) || w.paletteTexture() == old);
        QVERIFY(glIsTexture(w.paletteTexture()));
    }

    // Tick labels on the negative half-axes show their minus sign, clear of the tick point:
    // in black text (axes and points drawn red), each label starts after a gap beside its
    // point, and the label of -0.1 starts with a thin dash where that of 0.1 starts with the
    // tall stroke of its 0.
    void negativeTicksShowTheirSign() {
        GLWidget w;
        w.resize(400, 400);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.loadModel(quad), 0);
        ModelClass* m = w.modelList().current();
        w.changeViewFacesNormal();  // faces off: only the axes are drawn
        m->view.ShowAxes = 1;
        const float red[4] = {1, 0, 0, 1};
        std::copy(red, red + 4, m->axisColor);
        m->transform->reset();
        m->transform->scaleBy(2);  // ticks every 0.1 model units, 0.2 view units = 40 pixels
        w.updateView();
        const QImage img = frame(w);
        auto text = [&img](int x, int y) {
            const QColor c = img.pixelColor(x, y);
            return c.red() < 100 && c.green() < 100 && c.blue() < 100;
        };
        // The X axis label whose tick point is centred at (anchorX, 196), 4 pixels above the
        // axis: the gap from the point's right edge to the first inked column, and the rows
        // inked in the first three columns.
        struct Label {
            int gap = -1, rows = 0;
        };
        auto label = [&](int anchorX) {
            Label out;
            int pointRight = anchorX;
            auto red = [&img](int x, int y) {
                const QColor c = img.pixelColor(x, y);
                return c.red() > 150 && c.green() < 100;
            };
            while (pointRight < anchorX + 6 && red(pointRight + 1, 196)) ++pointRight;
            for (int x = anchorX - 4; x <= anchorX + 30; ++x) {
                bool any = false;
                for (int y = 182; y <= 199; ++y) any = any || text(x, y);
                if (!any) continue;
                out.gap = x - pointRight - 1;
                for (int y = 182; y <= 199; ++y) out.rows += text(x, y) || text(x + 1, y) || text(x + 2, y);
                break;
            }
            return out;
        };
        const Label positive = label(240), negative = label(160);
        QVERIFY2(positive.gap >= 1 && negative.gap >= 1,
                 qPrintable(QStringLiteral("gaps %1 %2").arg(positive.gap).arg(negative.gap)));
        QVERIFY2(positive.rows >= 4, qPrintable(QString::number(positive.rows)));
        QVERIFY2(negative.rows >= 1 && negative.rows <= 2, qPrintable(QString::number(negative.rows)));
    }

    // The lowest and highest values take the palette's end colours at full strength (the
    // legend's blue and red), not a blend with the texture border.
    void functionEndsShowThePaletteEnds_data() {
        QTest::addColumn<QByteArray>("values");
        QTest::newRow("cell values") << QByteArray(kSquareCellValues);
        QTest::newRow("vertex values") << QByteArray(kSquareVertexValues);
    }
    void functionEndsShowThePaletteEnds() {
        QFETCH(QByteArray, values);
        GLWidget w;
        open(w, write("squares.vtk", QByteArray(kTwoSquares) + values));
        ModelClass* m = w.modelList().current();
        m->view.ShowAxes = 0;
        w.changeViewFacesFunction();
        QCOMPARE(m->view.FacesMode, 5);
        const std::vector<unsigned char>& rgba = w.colorPalette().rgba;
        const size_t last = 4 * size_t(w.colorPalette().size - 1);
        const QImage img = frame(w);
        for (int y : {80, 100, 120}) {
            const QColor low = img.pixelColor(60, y), high = img.pixelColor(140, y);
            QVERIFY2(near(low, rgba[0], rgba[1], rgba[2], 3), qPrintable(low.name()));
            QVERIFY2(near(high, rgba[last], rgba[last + 1], rgba[last + 2], 3), qPrintable(high.name()));
        }
    }

    void spliceAndBorderEdges() {
        GLWidget w;
        open(w, soup);
        ModelClass* m = w.modelList().current();
        const double eps = w.proposedSpliceEps();
        QVERIFY(std::fabs(eps - 1e-10) < 1e-16);  // first edge of the first triangle has length 1
        w.spliceCurrent(eps);
        QCOMPARE(m->meshes.first()->CountOfVertices, 4);

        w.findBorderEdges();
        const std::vector<unsigned int> border = m->meshes.first()->Lines;
        QCOMPARE(border.size(), size_t(8));  // four outer edges
        QString title;
        const QString report = w.modelInfo(title);
        QVERIFY(report.contains(QStringLiteral("Count of boundary edges = 4")));
        QCOMPARE(m->meshes.first()->Lines, border);

        w.modelList().setCurrent(0);
        QCOMPARE(w.modelInfo(title), QStringLiteral("There is no selected model."));
    }
};

QTEST_MAIN(TestView)
#include "test_view.moc"
