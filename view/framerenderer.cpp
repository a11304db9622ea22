/*
 * Draws one frame of the model list with the fixed-function OpenGL pipeline. initialize() sets the
 * lasting GL state, applyProjection() loads an orthographic projection from a Camera, and draw()
 * clears, applies the light, draws each visible model through drawModel() and returns the status
 * text from frameStatus(). drawModel() takes either a mono path (zones, clip plane, box, picks,
 * axes) or two stereo passes that set their own projection; the zones themselves go through the
 * ZoneRenderer passed in. Text is drawn only through the text_ callback, so label() draws nothing
 * when none is set, and the Scene of the current draw() stays in scene_ for the helpers.
 */
#include "view/framerenderer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QCoreApplication>
#include <QFont>
#include <algorithm>
#include <cmath>

#include "model/camera.h"
#include "model/modelclass.h"
#include "model/modellist.h"
#include "model/pick.h"
#include "model/viewconfig.h"
#include "view/light.h"
#include "view/zonerenderer.h"

#ifndef GL_MULTISAMPLE
// Defined only when the GL header in use lacks this enum.
#define GL_MULTISAMPLE 0x809D
#endif

namespace {
// Pixels from a tick's centre to the start of its label: clear of the 5-pixel tick point.
constexpr double kTickLabelShift = 5;

void setMaterial(const float c[4]) { glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, c); }

QString g6(double v) { return QString::number(v, 'g', 6); }

// List 1 selects meshes and list 2 grids; any other list or an out-of-range zone gives null.
const Zone* pickZoneOf(const ModelClass& m, int list, int zone) {
    if (list == 1 && zone >= 0 && zone < m.meshes.size()) return m.meshes[zone];
    if (list == 2 && zone >= 0 && zone < m.grids.size()) return m.grids[zone];
    return nullptr;
}

bool vertexOf(const Zone* z, int v, double p[3]) {
    // All three coordinates of v must lie inside Vertices: v = 2 needs index 8, so a size of 8 or
    // less fails.
    if (!z || v < 0 || size_t(v) * 3 + 2 >= z->Vertices.size()) return false;
    for (int a = 0; a < 3; ++a) p[a] = z->Vertices[size_t(v) * 3 + size_t(a)];
    return true;
}
}  // namespace

FrameRenderer::FrameRenderer(ZoneRenderer& zones, const ViewConfig& config) : zones_(zones), config(config) {}

void FrameRenderer::initialize(const float background[4]) {
    glClearColor(background[0], background[1], background[2], background[3]);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    // Two-sided lighting lights back faces as well; GL_NORMALIZE is needed because the model
    // matrices carry a scale that would otherwise stretch the normals.
    glEnable(GL_LIGHTING);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_POINT_SMOOTH);
}

void FrameRenderer::applyProjection(const Camera& camera, int viewport[4]) {
    const Camera::Ortho& o = camera.ortho();
    glViewport(0, 0, camera.width(), camera.height());
    // The viewport actually set is read back into the caller's array.
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(o.left, o.right, o.bottom, o.top, -o.depth, o.depth);
    glMatrixMode(GL_MODELVIEW);
}

QString FrameRenderer::draw(ModelListClass& list, const Scene& scene) {
    // The scene is copied so the helpers can reach its palette texture and stereo flag during this
    // frame.
    scene_ = scene;
    const float* background = scene.background;
    glDrawBuffer(GL_BACK);
    glMatrixMode(GL_MODELVIEW);
    glClearColor(background[0], background[1], background[2], background[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    if (scene.light) scene.light->apply();
    if (list.count() > 0) {
        glEnable(GL_DEPTH_TEST);
        const bool clip = scene.clipRectangle;
        for (int i = 0; i < list.count(); ++i) {
            ModelClass* m = list.at(i);
            if (!m->visible) continue;
            // The clip plane is drawn only for the current model, and only when the scene's clip
            // rectangle is on.
            drawModel(*m, clip && i == list.currentIndex());
        }
    }
    return frameStatus(list);
}

void FrameRenderer::label(double x, double y, double z, const QString& text, const QFont& font) {
    if (text_) text_(x, y, z, text, font);
}

void FrameRenderer::drawModelZones(ModelClass& m) {
    // Meshes are drawn before grids, and only the zones the model marks as shown.
    for (Mesh* z : m.meshes)
        if (m.zoneShown(*z)) zones_.drawZone(*z, scene_.paletteTexture, m.currentFunction);
    for (Grid* z : m.grids)
        if (m.zoneShown(*z)) zones_.drawZone(*z, scene_.paletteTexture, m.currentFunction);
}

void FrameRenderer::drawClipPlane(ModelClass& m) {
    const ClipPlane& plane = *m.clipPlane;
    // The plane's matrix is multiplied onto the modelview; afterwards the model's own matrix is
    // loaded back rather than popped.
    glMultMatrixf(plane.transform.matrix);
    setMaterial(m.clipPlaneColor);
    glBegin(GL_POLYGON);
    for (int i = 0; i < plane.pointCount(); ++i) glVertex3fv(&plane.polygon[size_t(i) * 3]);
    glEnd();
    glLoadMatrixf(m.transform->matrix);
}

void FrameRenderer::drawBoundingBox(const ModelClass& m) {
    setMaterial(m.axisColor);
    glLineWidth(float(config.axisThickness));
    const float* lo = m.boxMin;
    const float* hi = m.boxMax;
    glBegin(GL_LINES);
    for (int a = 0; a < 3; ++a) {
        // For each axis a, four edges run parallel to it, with bits 0 and 1 of k choosing low or
        // high on the other two axes: a = 0, k = 3 gives the edge from (lo0, hi1, hi2) to (hi0,
        // hi1, hi2).
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        for (int k = 0; k < 4; ++k) {
            float p[3], q[3];
            p[a] = lo[a];
            q[a] = hi[a];
            p[b] = q[b] = (k & 1) ? hi[b] : lo[b];
            p[c] = q[c] = (k & 2) ? hi[c] : lo[c];
            glVertex3fv(p);
            glVertex3fv(q);
        }
    }
    glEnd();
}

void FrameRenderer::drawPicked(ModelClass& m) {
    // pickMode 1 marks a vertex and, with the ruler on, a second vertex and the segment joining
    // them; pickMode 2 highlights a picked element.
    if (m.pickMode == 1) {
        double p[3];
        if (!vertexOf(pickZoneOf(m, m.pickList, m.pickZone), m.pickElement, p)) return;
        setMaterial(m.selectionColor);
        glPointSize(float(config.selPointThickness));
        glBegin(GL_POINTS);
        glVertex3dv(p);
        glEnd();
        double q[3];
        if (m.rulerMode == 1 && vertexOf(pickZoneOf(m, m.rulerList, m.rulerZone), m.rulerElement, q)) {
            glBegin(GL_POINTS);
            glVertex3dv(q);
            glEnd();
            glLineWidth(3.0f * float(config.lineThickness));
            glBegin(GL_LINES);
            glVertex3dv(p);
            glVertex3dv(q);
            glEnd();
        }
    } else if (m.pickMode == 2) {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2, 3);
        setMaterial(m.selectionColor);
        if (m.pickList == 1 && m.pickZone >= 0 && m.pickZone < m.meshes.size()) {
            glLoadMatrixf(m.transform->matrix);
            ZoneRenderer::highlightPrimitive(*m.meshes[m.pickZone], m.pickElement);
        } else if (m.pickList == 2 && m.pickZone >= 0 && m.pickZone < m.grids.size()) {
            // The whole cell behind the picked triangle, as a box.
            const Grid& g = *m.grids[m.pickZone];
            int cell[3];
            double box[12 * 9];
            // The box is drawn only when the cell is found and all 12 triangles come back (12
            // triangles × 3 vertices × 3 coordinates).
            if (g.pickedCell(m.pickElement, m.ijkNumbers, cell) && cellBoxTriangles(g, cell, box) == 12) {
                glBegin(GL_TRIANGLES);
                for (int t = 0; t < 12; ++t) {
                    const double* p = box + t * 9;
                    const double u[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
                    const double v[3] = {p[6] - p[0], p[7] - p[1], p[8] - p[2]};
                    // The normal is the unnormalised cross product u × v; GL_NORMALIZE rescales
                    // it.
                    glNormal3d(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                               u[0] * v[1] - u[1] * v[0]);
                    for (int k = 0; k < 3; ++k) glVertex3dv(p + k * 3);
                }
                glEnd();
            }
        }
    }
}

void FrameRenderer::drawAxes(ModelClass& m) {
    ModelTransform& t = *m.transform;
    t.updateUnscaled();
    glPushMatrix();
    // The unscaled matrix keeps the axes at ±1 view units whatever the model's scale.
    glLoadMatrixf(t.unscaledMatrix);
    setMaterial(m.axisColor);
    glBegin(GL_LINES);
    for (int a = 0; a < 3; ++a) {
        float from[3] = {0, 0, 0}, tip[3] = {0, 0, 0};
        from[a] = -1;
        tip[a] = 1;
        glVertex3fv(from);
        glVertex3fv(tip);
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        for (int k = 0; k < 4; ++k) {
            float end[3] = {0, 0, 0};
            end[a] = 0.97f;
            // The arrowhead is four short lines from the tip back to 0.97 along the axis, offset
            // ±0.03 on each of the other two axes.
            end[k < 2 ? b : c] = (k % 2 == 0) ? -0.03f : 0.03f;
            glVertex3fv(tip);
            glVertex3fv(end);
        }
    }
    glEnd();
    QFont labelFont(QStringLiteral("Arial Black"), 15, 50);
    glColor4f(0, 0, 0, 1);
    label(1, 0, 0, QStringLiteral("X"), labelFont);
    label(0, 1, 0, QStringLiteral("Y"), labelFont);
    label(0, 0, 1, QStringLiteral("Z"), labelFont);

    // Ticks at round model lengths; skipped when the scale gives no usable unit.
    const double v = 1.0 / double(t.scale);
    if (std::isfinite(v) && v > 0) {
        // v is split into a mantissa in [1, 10) times a power b, and the step is b/2, b or 2b:
        // scale 0.004 gives v = 250, mantissa 2.5, b = 100, step 50.
        double mant = v, b = 1;
        while (mant >= 10) mant /= 10, b *= 10;
        while (mant < 1) mant *= 10, b /= 10;
        const double step = mant <= 3 ? b / 2 : (mant <= 6 ? b : 2 * b);
        QFont tickFont(QStringLiteral("Arial Black"), 8, 50);
        glPointSize(5);
        // A label written from its tick's centre starts under the point, which (drawn first at
        // the same depth) hides the sign of every negative value: it starts a few pixels right.
        GLdouble modelview[16], projection[16];
        GLint view[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, view);
        // Projects the tick to window space, moves it kTickLabelShift pixels right and unprojects
        // it; if either step fails, the tick's own position is used.
        auto besideTick = [&](const double q[3], double to[3]) {
            double w[3];
            if (Camera::project(q, modelview, projection, view, w)) {
                w[0] += kTickLabelShift;
                if (Camera::unproject(w, modelview, projection, view, to)) return;
            }
            std::copy(q, q + 3, to);
        };
        // Ticks stay inside the unit axis: with step 50 and v = 250 they fall at 50 to 200, placed
        // at 0.2 to 0.8.
        for (int k = 1; k * step < v; ++k) {
            const double p = k * step / v;
            for (int sign : {1, -1}) {
                const double s = sign * p;
                // Each tick sits 0.02 off its axis: X ticks lie off in y, Y ticks in z, and Z
                // ticks in x.
                const double at[3][3] = {{s, 0.02, 0}, {0, s, 0.02}, {0.02, 0, s}};
                setMaterial(m.axisColor);
                glBegin(GL_POINTS);
                for (const auto& q : at) glVertex3dv(q);
                glEnd();
                const QString label = QString::number(sign * k * step, 'g', 2);
                glColor4f(0, 0, 0, 1);
                for (const auto& q : at) {
                    double to[3];
                    besideTick(q, to);
                    this->label(to[0], to[1], to[2], label, tickFont);
                }
            }
        }
    }
    glPopMatrix();
}

void FrameRenderer::drawModel(ModelClass& m, bool drawClip) {
    if (!m.view.stereoOn) {
        glPushMatrix();
        glLoadMatrixf(m.transform->matrix);
        // The viewport and matrices in force while the zones are drawn are stored in the model.
        glGetIntegerv(GL_VIEWPORT, m.viewport);
        glGetDoublev(GL_PROJECTION_MATRIX, m.projection);
        glGetDoublev(GL_MODELVIEW_MATRIX, m.modelview);
        drawModelZones(m);
        if (drawClip) drawClipPlane(m);
        if (m.view.ViewBBox) drawBoundingBox(m);
        drawPicked(m);
        glPopMatrix();
        // Line width goes back to the axis thickness, since drawPicked may have changed it.
        glLineWidth(float(config.axisThickness));
        if (m.view.ShowAxes) drawAxes(m);
        return;
    }

    // Stereo: the colour buffer was cleared once for the frame; each pass clears depth only.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    for (int pass = 0; pass < 2; ++pass) {
        // Invert sends each eye to the other buffer, in perspective as in orthographic mode.
        const bool left = (pass == 0) != m.invertChannels;
        // Without quad-buffer stereo both passes draw into GL_BACK.
        glDrawBuffer(scene_.stereoGranted ? (left ? GL_BACK_LEFT : GL_BACK_RIGHT) : GL_BACK);
        glClear(GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        if (!m.orthoMode) {
            const Frustum& f = pass == 0 ? m.leftEyeFrustum : m.rightEyeFrustum;
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glFrustum(f.left, f.right, f.bottom, f.top, m.nearPlane, m.farPlane);
            glTranslatef(f.shift, 0, 0);
            glMatrixMode(GL_MODELVIEW);
            glTranslated(0, 0, m.cameraDistance * m.eyeXDiff);
        } else {
            const double s = m.transform->scale;
            // The eye height shrinks with any scale away from 1: s = 4 divides by 4 and s = 0.5
            // multiplies by 0.5.
            const double ez = s > 1 ? m.viewRadius * 0.25 * m.eyeZ / s : m.viewRadius * 0.25 * m.eyeZ * s;
            // The eyes sit left and right by eyeXDiff·halfWidth/60, with pass 0 on the left.
            const double eye[3] = {(pass == 0 ? -1 : 1) * m.eyeXDiff * m.halfWidth / 60, 0, ez};
            const double centre[3] = {0, 0, -m.viewRadius * m.focusZ};
            // A degenerate camera would collapse the pass: it keeps the mono view instead.
            if (Camera::lookAtUsable(eye, centre))
                gluLookAt(eye[0], eye[1], eye[2], centre[0], centre[1], centre[2], 0, 1, 0);
        }
        glMultMatrixf(m.transform->matrix);
        // The two passes draw the zones and the clip plane in opposite orders.
        if (pass == 0) {
            drawModelZones(m);
            if (drawClip) drawClipPlane(m);
        } else {
            if (drawClip) drawClipPlane(m);
            drawModelZones(m);
        }
        if (m.view.ViewBBox) drawBoundingBox(m);
    }
    // The pops restore both matrices, and drawing goes back to GL_BACK for the rest of the frame.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glDrawBuffer(GL_BACK);
    glLineWidth(float(config.axisThickness));
}

// Besides building the text, draws the ruler's length label when the ruler is on.
QString FrameRenderer::frameStatus(const ModelListClass& list) {
    const ModelClass* m = list.current();
    if (!m) return QString();
    QString text = QCoreApplication::translate("GLWidget", "X in [%1;%2]; Y in [%3;%4]; Z in [%5;%6]")
                       .arg(g6(m->boxMin[0]), g6(m->boxMax[0]), g6(m->boxMin[1]), g6(m->boxMax[1]),
                            g6(m->boxMin[2]), g6(m->boxMax[2]));
    // Pick details are added only when the current index is above 0.
    if (list.currentIndex() > 0) {
        const Zone* z = pickZoneOf(*m, m->pickList, m->pickZone);
        double p[3];
        if (m->pickMode == 1 && m->rulerMode != 1 && vertexOf(z, m->pickElement, p)) {
            text += QCoreApplication::translate("GLWidget",
                                                "; Point: (%1;%2;%3); (Zone number=%4; Vertex number=%5)")
                        .arg(g6(p[0]), g6(p[1]), g6(p[2]), QString::number(m->pickZone),
                             QString::number(m->pickElement));
            const int f = m->currentFunction;
            const bool onVertices = m->pickList == 2 || m->functionLocation == 1;
            // The function index is checked against the names and the zone's values.
            if (m->view.FacesMode == 5 && z->hasFunctions() && onVertices && f >= 0 &&
                f < m->functionNames.size() && size_t(f) < z->Functions.size() &&
                size_t(m->pickElement) < z->Functions[size_t(f)].size())
                text +=
                    QStringLiteral("; %1 = %2")
                        .arg(m->functionNames[f],
                             QString::number(float(z->Functions[size_t(f)][size_t(m->pickElement)]), 'g', 6));
        } else if (m->pickMode == 1 && m->rulerMode == 1) {
            double q[3];
            if (vertexOf(z, m->pickElement, p) &&
                vertexOf(pickZoneOf(*m, m->rulerList, m->rulerZone), m->rulerElement, q)) {
                // S is the Euclidean distance: p = (0, 0, 0) and q = (3, 4, 0) give S = 5.
                const float s =
                    float(std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                                    (p[2] - q[2]) * (p[2] - q[2])));
                // The status line carries the length too: the label may lie outside the view.
                text += QStringLiteral("; S = ") + QString::number(s, 'g', 5);
                glMatrixMode(GL_MODELVIEW);
                glPushMatrix();
                glLoadMatrixf(m->transform->matrix);
                // Depth testing is off so that geometry cannot hide the label.
                glDisable(GL_DEPTH_TEST);
                glColor4f(1, 1, 1, 1);
                label((p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2,
                      QStringLiteral("S = ") + QString::number(s, 'g', 5),
                      QFont(QStringLiteral("Arial Black"), 15, 50));
                glEnable(GL_DEPTH_TEST);
                glPopMatrix();
            }
        } else if (m->pickMode == 2) {
            // In pickMode 2 the model's own description of the pick is appended.
            text += QLatin1Char(' ') + m->pickDescription();
        }
    }
    return text;
}
