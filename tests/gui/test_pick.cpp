// Single-click picking in the window: Shift picks a vertex (the ruler keeps the one before),
// Ctrl a face (with multi select it edits the selection), anything else picks nothing; a picked
// grid cell is drawn as a box; and the CPU pick agrees with a GL selection pass.
#include <GL/gl.h>
#include <GL/glu.h>

#include <QAction>
#include <QStatusBar>
#include <QtTest>
#include <array>
#include <cmath>

#include "guitestutil.h"
#include "model/camera.h"
#include "model/modelclass.h"
#include "model/pick.h"
#include "view/glwidget.h"

using guitest::Fixture;

namespace {

// A tetrahedron turned so no face is seen edge-on.
const QByteArray kTetra = guitest::kTetra;
// Two triangles folded along their shared diagonal, and a hidden vertex behind a third.
const QByteArray kFolded =
    "OFF\n6 3 0\n0 0 0\n1 0 0.4\n1 1 0\n0 1 -0.3\n0.5 0.5 -1\n0.3 0.6 -0.8\n"
    "3 0 1 2\n3 0 2 3\n3 4 5 1\n";
// A slab of 3 x 3 x 2 grid vertices: one layer of four cells.
const QByteArray kSlab =
    "# vtk DataFile Version 2.0\ngrid\nASCII\nDATASET STRUCTURED_POINTS\n"
    "DIMENSIONS 3 3 2\nORIGIN 0 0 0\nSPACING 1 1 1\n";
// A box of 3 x 2 x 2 hexahedra cut into outer faces, many vertices hidden behind them.
QByteArray blockGrid() {
    return "# vtk DataFile Version 2.0\ngrid\nASCII\nDATASET STRUCTURED_POINTS\n"
           "DIMENSIONS 4 3 3\nORIGIN 0 0 0\nSPACING 1 0.7 0.5\n";
}

ModelClass* current(Fixture& fx) { return fx.list().current(); }
GLWidget* view(Fixture& fx) { return fx.window->view(); }

// Where model point p lies in the view, in widget pixels.
QPoint onScreen(const ModelClass* m, const double p[3]) {
    double w[3];
    if (!Camera::project(p, m->modelview, m->projection, m->viewport, w)) return QPoint(-1, -1);
    return QPoint(qRound(w[0]), qRound(m->viewport[3] - w[1]));
}
QPoint vertexOnScreen(const ModelClass* m, int zone, int v) {
    return onScreen(m, &m->zone(zone)->Vertices[size_t(v) * 3]);
}

void click(GLWidget* w, QPoint at, Qt::KeyboardModifiers modifiers, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(w, button, modifiers, at);
}

// The pick of a GL selection pass drawing what the CPU pick reads, in the same order, one name
// per primitive: (list, zone, drawn number), or list -1 when nothing was hit.
// GL clips in single precision after the pick matrix has stretched the square to the whole clip
// volume: where a triangle crosses the square's border its depth is good to about 1e-5 (some
// 40000 units of the buffer's 2^32). Hits that close to the winner are ties GL's rounding broke.
constexpr GLuint kTieDepth = 65536;

// `zeroDepth` tells whether a hit came back at depth 0: Mesa reports that for a primitive whose
// part in the pick square has no area (seen edge-on, or touching the square's border only),
// where no primitive of these models comes near the near plane.
// `nearWinners` receives every hit within kTieDepth of the winner's depth.
PickHit glSelectPick(GLWidget* w, ModelClass* m, QPoint at, PickKind kind, bool* zeroDepth,
                     QList<PickHit>* nearWinners) {
    w->makeCurrent();
    static std::vector<GLuint> buffer(1 << 16);  // four words a hit: room for every primitive
    glSelectBuffer(GLsizei(buffer.size()), buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    const double side = kind == PickKind::Vertex ? kVertexPickSide : kFacePickSide;
    gluPickMatrix(at.x(), m->viewport[3] - at.y(), side, side, m->viewport);
    glMultMatrixd(m->projection);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixd(m->modelview);
    glPointSize(1);
    struct Named {
        int list, zone, drawn;
    };
    std::vector<Named> names{{-1, -1, -1}};
    for (int k = 0; k < m->zoneCount(); ++k) {
        Zone* z = m->zone(k);
        if (!m->zoneShown(*z)) continue;
        const bool mesh = k < m->meshes.size();
        const int list = mesh ? 1 : 2, zone = mesh ? k : k - m->meshes.size();
        if (kind == PickKind::Vertex) {
            z->ensureViewPoints();
            const std::vector<int>& numbers = z->drawn().ViewPointNumbers;
            for (int i = 0; i < int(numbers.size()); ++i) {
                glLoadName(GLuint(names.size()));
                names.push_back({list, zone, i});
                glBegin(GL_POINTS);
                glVertex3dv(&z->Vertices[size_t(numbers[size_t(i)]) * 3]);
                glEnd();
            }
        } else {
            std::vector<float> tris(size_t(z->faceTriangleCount()) * 9);
            z->copyFaceTriangles(0, z->faceTriangleCount(), tris.data());
            for (int t = 0; t < z->faceTriangleCount(); ++t) {
                glLoadName(GLuint(names.size()));
                names.push_back({list, zone, t});
                glBegin(GL_TRIANGLES);
                for (int c = 0; c < 3; ++c) glVertex3fv(&tris[size_t(t) * 9 + size_t(c) * 3]);
                glEnd();
            }
        }
    }
    const GLint hits = glRenderMode(GL_RENDER);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    PickHit out;
    *zeroDepth = false;
    if (hits <= 0) return out;
    GLuint bestDepth = 0;
    GLuint bestName = 0;
    for (GLint h = 0, at = 0; h < hits; ++h) {
        const GLuint count = buffer[size_t(at)], zmin = buffer[size_t(at) + 1];
        const GLuint name = buffer[size_t(at) + 3];
        if (zmin == 0) *zeroDepth = true;
        if (h == 0 || zmin < bestDepth) {
            bestDepth = zmin;
            bestName = name;
        }
        at += 3 + GLint(count);
    }
    auto hitOf = [&](GLuint name) {
        PickHit h;
        h.list = names[name].list;
        h.zone = names[name].zone;
        h.drawn = names[name].drawn;
        return h;
    };
    nearWinners->clear();
    for (GLint h = 0, at = 0; h < hits; ++h) {
        if (buffer[size_t(at) + 1] - bestDepth <= kTieDepth) *nearWinners << hitOf(buffer[size_t(at) + 3]);
        at += 3 + GLint(buffer[size_t(at)]);
    }
    return hitOf(bestName);
}

}  // namespace

class PickTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initPolyvaneResources(); }

    void shiftClickPicksTheVertex() {
        Fixture fx;
        QVERIFY(fx.window->loadFile(fx.file(QStringLiteral("t.off"), kTetra)));
        ModelClass* m = current(fx);
        m->transform->rotateXYZ(0.4f, 0.6f, 0.0f);
        view(fx)->updateView();
        for (int v : {1, 3}) {
            click(view(fx), vertexOnScreen(m, 0, v), Qt::ShiftModifier);
            QCOMPARE(m->pickMode, 1);
            QCOMPARE(m->pickList, 1);
            QCOMPARE(m->pickElement, v);
            QCOMPARE(m->rulerMode, -1);
            QVERIFY2(
                view(fx)->statusText().contains(QStringLiteral("(Zone number=0; Vertex number=%1)").arg(v)),
                qPrintable(view(fx)->statusText()));
            QVERIFY(fx.window->action(ActionId::EditPoint)->isEnabled());
        }
        // Off the model: nothing stays picked, and Edit Point goes off with it.
        click(view(fx), QPoint(3, 3), Qt::ShiftModifier);
        QCOMPARE(m->pickMode, -1);
        QVERIFY(!fx.window->action(ActionId::EditPoint)->isEnabled());
    }

    void rulerKeepsThePreviousVertex() {
        Fixture fx;
        QVERIFY(fx.window->loadFile(fx.file(QStringLiteral("t.off"), kTetra)));
        ModelClass* m = current(fx);
        m->transform->rotateXYZ(0.4f, 0.6f, 0.0f);
        view(fx)->updateView();
        fx.window->action(ActionId::Ruler)->setChecked(true);
        for (int v : {0, 1, 3}) click(view(fx), vertexOnScreen(m, 0, v), Qt::ShiftModifier);
        QCOMPARE(m->pickElement, 3);
        QCOMPARE(m->rulerMode, 1);
        QCOMPARE(m->rulerList, 1);
        QCOMPARE(m->rulerElement, 1);
        // B = (1, 0, 0), C = (0, 0, 1).
        const QString status = view(fx)->statusText();
        QVERIFY2(status.contains(QStringLiteral("S = 1.4142")), qPrintable(status));
        QVERIFY(!status.contains(QStringLiteral("Point:")));
        // Unchecked, the ruler forgets both ends.
        fx.window->action(ActionId::Ruler)->trigger();
        QCOMPARE(m->pickMode, -1);
        QCOMPARE(m->rulerMode, -1);
    }

    void ctrlClickPicksTheFaceAndEditsAMultiSelection() {
        Fixture fx;
        QVERIFY(fx.window->loadFile(fx.file(QStringLiteral("f.off"), kFolded)));
        ModelClass* m = current(fx);
        view(fx)->updateView();
        Mesh* mesh = m->meshes[0];
        // The centre of triangle (0, 2, 3), stored as primitive 1.
        const double inside[3] = {(0 + 1 + 0) / 3.0, (0 + 1 + 1) / 3.0, (0 + 0 - 0.3) / 3.0};
        const QPoint at = onScreen(m, inside);
        click(view(fx), at, Qt::ControlModifier);
        QCOMPARE(m->pickMode, 2);
        QCOMPARE(m->pickList, 1);
        QCOMPARE(mesh->TriangleSources[size_t(m->pickElement) * 2 + 1], 1);
        QVERIFY2(view(fx)->statusText().contains(QStringLiteral("3-gon # 1")),
                 qPrintable(view(fx)->statusText()));

        view(fx)->massSelectCheckClick(true);
        click(view(fx), at, Qt::ControlModifier);
        QVERIFY(mesh->isSelected(3, 1));
        QVERIFY(!mesh->isSelected(3, 0));
        QCOMPARE(m->pickMode, -1);
        QCOMPARE(m->pickElement, -1);
        QVERIFY(mesh->selectedPointCount() == 3);  // drawn
        QVERIFY(fx.window->action(ActionId::MassSelectClean)->isEnabled());
        click(view(fx), at, Qt::ControlModifier, Qt::RightButton);
        QVERIFY(!mesh->isSelected(3, 1));
        QCOMPARE(m->pickMode, -1);
        QCOMPARE(mesh->selectedPointCount(), 0);
    }

    // With "Select active material" a multi select click takes every primitive of the clicked
    // face's material in that mesh.
    void activeMaterialClickTakesTheWholeMaterial() {
        Fixture fx;
        QVERIFY(fx.window->loadFile(fx.file(QStringLiteral("t.off"), kTetra)));
        ModelClass* m = current(fx);
        m->transform->rotateXYZ(0.4f, 0.6f, 0.0f);
        view(fx)->updateView();
        Mesh* mesh = m->meshes[0];
        const QPoint at = onScreen(m, std::array<double, 3>{0.3, 0.3, 0.3}.data());
        click(view(fx), at, Qt::ControlModifier);
        QCOMPARE(m->pickMode, 2);
        const int picked = mesh->TriangleSources[size_t(m->pickElement) * 2 + 1];
        const int material = mesh->material(3, picked);
        view(fx)->config().selActiveMat = true;
        view(fx)->massSelectCheckClick(true);
        click(view(fx), at, Qt::ControlModifier);
        for (int p = 0; p < 4; ++p) QCOMPARE(mesh->isSelected(3, p), mesh->material(3, p) == material);
        click(view(fx), at, Qt::ControlModifier, Qt::RightButton);
        for (int p = 0; p < 4; ++p) QVERIFY(!mesh->isSelected(3, p));
    }

    void clicksThatPickNothing_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("moveBy");
        QTest::addColumn<bool>("root");
        QTest::addColumn<bool>("stereo");
        QTest::newRow("moved by one pixel") << int(Qt::ShiftModifier) << 1 << false << false;
        QTest::newRow("Shift+Ctrl") << int(Qt::ShiftModifier | Qt::ControlModifier) << 0 << false << false;
        QTest::newRow("no modifier") << int(Qt::NoModifier) << 0 << false << false;
        QTest::newRow("Alt+Shift") << int(Qt::AltModifier | Qt::ShiftModifier) << 0 << false << false;
        QTest::newRow("root current") << int(Qt::ShiftModifier) << 0 << true << false;
        QTest::newRow("stereo") << int(Qt::ShiftModifier) << 0 << false << true;
    }
    void clicksThatPickNothing() {
        QFETCH(int, modifiers);
        QFETCH(int, moveBy);
        QFETCH(bool, root);
        QFETCH(bool, stereo);
        Fixture fx;
        QVERIFY(fx.window->loadFile(fx.file(QStringLiteral("t.off"), kTetra)));
        ModelClass* m = current(fx);
        m->transform->rotateXYZ(0.4f, 0.6f, 0.0f);
        view(fx)->updateView();
        const QPoint at = vertexOnScreen(m, 0, 1);
        // The same click picks when nothing stands in its way.
        click(view(fx), at, Qt::ShiftModifier);
        QCOMPARE(m->pickElement, 1);
        m->resetPick();
        if (root) fx.list().setCurrent(0);
        m->view.stereoOn = stereo;
        const auto mods = Qt::KeyboardModifiers(modifiers);
        QTest::mousePress(view(fx), Qt::LeftButton, mods, at);
        if (moveBy) {
            QMouseEvent move(QEvent::MouseMove, at + QPoint(moveBy, 0), Qt::NoButton, Qt::LeftButton, mods);
            QApplication::sendEvent(view(fx), &move);
        }
        QTest::mouseRelease(view(fx), Qt::LeftButton, mods, at + QPoint(moveBy, 0));
        QCOMPARE(m->pickMode, -1);
        QCOMPARE(m->pickElement, -1);
    }

    // The picked cell's whole box is drawn in the selection colour, both triangles of the
    // face quad under the cursor and none of the neighbouring cell.
    void pickedGridCellIsDrawnAsItsBox() {
        Fixture fx;
        QVERIFY(fx.window->loadFile(fx.file(QStringLiteral("slab.vtk"), kSlab)));
        ModelClass* m = current(fx);
        GLWidget* w = view(fx);
        w->updateView();
        // On the near face z = 1 of cell (0, 0): near its corner (0, 0), then near (1, 1).
        const double a[3] = {0.15, 0.25, 1}, b[3] = {0.85, 0.8, 1}, next[3] = {1.5, 0.5, 1};
        w->updateGL();
        const QImage before = w->grabFrameBuffer();
        click(w, onScreen(m, a), Qt::ControlModifier);
        QCOMPARE(m->pickMode, 2);
        QCOMPARE(m->pickList, 2);
        QVERIFY2(w->statusText().contains(QStringLiteral("IJK=(0;0;0)")), qPrintable(w->statusText()));
        w->updateGL();
        const QImage after = w->grabFrameBuffer();
        auto changed = [&](const double p[3]) {
            const QPoint q = onScreen(m, p);
            return after.pixel(q) != before.pixel(q) && qGray(after.pixel(q)) > qGray(before.pixel(q)) + 40;
        };
        QVERIFY(changed(a));
        QVERIFY(changed(b));
        QVERIFY(!changed(next));
    }

    // The CPU pick names the same primitive as a GL selection pass over a sweep of clicks
    // and at the middle of every triangle edge, for faces and for vertices.
    void agreesWithGlSelection_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("tetrahedron") << "t.off" << kTetra;
        QTest::newRow("folded pair and a hidden vertex") << "f.off" << kFolded;
        QTest::newRow("flat square") << "s.off" << guitest::kSquare;
        QTest::newRow("grid block") << "b.vtk" << blockGrid();
    }
    void agreesWithGlSelection() {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        Fixture fx;
        QVERIFY(fx.window->loadFile(fx.file(file, text)));
        ModelClass* m = current(fx);
        GLWidget* w = view(fx);
        for (int turn = 0; turn < 2; ++turn) {
            if (turn == 1) m->transform->rotateXYZ(0.5f, -0.7f, 0.2f);
            w->updateView();
            // A 20 x 20 sweep over the model's box on screen, the middle of every triangle edge
            // and each vertex with points just inside and just outside the vertex square.
            QList<QPoint> clicks;
            QRect box;
            for (int k = 0; k < m->zoneCount(); ++k) {
                const Zone* z = m->zone(k);
                for (int v = 0; v < z->CountOfVertices; ++v) {
                    const QPoint p = vertexOnScreen(m, k, v);
                    box |= QRect(p, QSize(1, 1));
                    for (const QPoint& d :
                         {QPoint(0, 0), QPoint(7, 0), QPoint(8, 0), QPoint(0, -7), QPoint(0, -8)})
                        clicks << p + d;
                    double win[3];
                    QVERIFY(Camera::project(&z->Vertices[size_t(v) * 3], m->modelview, m->projection,
                                            m->viewport, win));
                    QVERIFY(win[2] > 0.01 && win[2] < 0.99);  // well inside the depth range
                }
                std::vector<float> tris(size_t(z->faceTriangleCount()) * 9);
                z->copyFaceTriangles(0, z->faceTriangleCount(), tris.data());
                for (int t = 0; t < z->faceTriangleCount(); ++t)
                    for (int e = 0; e < 3; ++e) {
                        const float* p = &tris[size_t(t) * 9 + size_t(e) * 3];
                        const float* q = &tris[size_t(t) * 9 + size_t((e + 1) % 3) * 3];
                        const double mid[3] = {(p[0] + q[0]) / 2.0, (p[1] + q[1]) / 2.0, (p[2] + q[2]) / 2.0};
                        clicks << onScreen(m, mid);
                    }
            }
            box.adjust(-10, -10, 10, 10);
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x)
                    clicks << QPoint(box.left() + x * box.width() / 20, box.top() + y * box.height() / 20);
            for (PickKind kind : {PickKind::Face, PickKind::Vertex}) {
                int hits = 0, compared = 0;
                for (const QPoint& at : clicks) {
                    bool zeroDepth = false;
                    QList<PickHit> tied;
                    const PickHit gl = glSelectPick(w, m, at, kind, &zeroDepth, &tied);
                    if (zeroDepth) continue;
                    ++compared;
                    const PickHit cpu =
                        pickElement(*m, at.x(), at.y(), kind, m->viewport, m->modelview, m->projection);
                    const QString where =
                        QStringLiteral("kind %1 turn %2 at (%3, %4): GL %5/%6/%7, CPU %8/%9/%10")
                            .arg(int(kind))
                            .arg(turn)
                            .arg(at.x())
                            .arg(at.y())
                            .arg(gl.list)
                            .arg(gl.zone)
                            .arg(gl.drawn)
                            .arg(cpu.list)
                            .arg(cpu.zone)
                            .arg(cpu.drawn);
                    auto same = [&](const PickHit& h) {
                        return h.list == cpu.list && h.zone == cpu.zone && h.drawn == cpu.drawn;
                    };
                    // Within GL's rounding any of the tied hits may win.
                    bool agrees = same(gl);
                    for (const PickHit& h : tied) agrees = agrees || (cpu.hit() && same(h));
                    QVERIFY2(agrees, qPrintable(where + QStringLiteral(", %1 near ties").arg(tied.size())));
                    if (gl.list > 0) ++hits;
                }
                const QString counts =
                    QStringLiteral("%1 hits, %2 of %3 compared").arg(hits).arg(compared).arg(clicks.size());
                qDebug("kind %d turn %d: %s", int(kind), turn, qPrintable(counts));
                // The sweep reached the model, and few clicks were left to the depth-0 artefact.
                QVERIFY2(hits >= (kind == PickKind::Face ? 40 : 4) && compared * 10 >= clicks.size() * 6,
                         qPrintable(counts));
            }
        }
    }
};

QTEST_MAIN(PickTest)
#include "test_pick.moc"
