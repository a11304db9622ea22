// Navigation: every step edits model matrices; the projection is set from the widget size.
#include <GL/gl.h>
#include <cmath>

#include "model/modelclass.h"
#include "view/glwidget.h"

namespace {
// π/2 rounded to float; rotateXY, rotateXZ and rotateYZ each turn by this angle.
constexpr float kQuarterTurn = 1.5707964f;

// Translation := -(upper 3x3 of M) * p, so p lands on the view origin.
void translateTo(ModelTransform& t, const double p[3]) {
    // The matrix is column-major: element (i, j) sits at i + 4j and the translation at 12..14;
    // with the identity and p = (1, 2, 3) the translation becomes (-1, -2, -3).
    for (int i = 0; i < 3; ++i) {
        double s = 0;
        for (int j = 0; j < 3; ++j) s += double(t.matrix[i + 4 * j]) * p[j];
        t.matrix[12 + i] = float(-s);
    }
}

// Refuses a scale step whose result would be non-finite or whose magnitude would fall outside
// [1e-20, 1e20]; e.g. scale 1e-19 with factor 0.01 gives 1e-21 and is refused.
bool scaleInRange(float scale, double factor) {
    const double next = double(scale) * factor;
    return std::isfinite(next) && std::fabs(next) >= 1e-20 && std::fabs(next) <= 1e20;
}
}  // namespace

void GLWidget::addXRotation(float angle) {
    // A zero angle returns at once: no signal is sent and nothing is redrawn.
    if (angle == 0) return;
    for (ModelClass* m : navigationTargets()) m->transform->rotateX(angle);
    emit RotationChanged();
    redraw();
}

void GLWidget::addYRotation(float angle) {
    if (angle == 0) return;
    for (ModelClass* m : navigationTargets()) m->transform->rotateY(angle);
    emit RotationChanged();
    redraw();
}

void GLWidget::addZRotation(float angle) {
    if (angle == 0) return;
    for (ModelClass* m : navigationTargets()) m->transform->rotateZ(angle);
    emit RotationChanged();
    redraw();
}

void GLWidget::addXYZRotation(float Xangle, float Yangle, float Zangle) {
    // With the clip rectangle on, only the current model's clip plane turns, and a zero rotation
    // still signals and redraws.
    if (host_->clipRectangleOn()) {
        if (ModelClass* m = ModelList.current()) m->clipPlane->transform.rotateXYZ(Xangle, Yangle, Zangle);
    } else {
        for (ModelClass* m : navigationTargets()) m->transform->rotateXYZ(Xangle, Yangle, Zangle);
    }
    emit RotationChanged();
    redraw();
}

void GLWidget::addXYmove(float dx, float dy) {
    // The plane's matrix is multiplied after the model's (see drawClipPlane), so dividing by the
    // model's scale keeps its on-screen motion equal to dx and dy.
    if (host_->clipRectangleOn()) {
        ModelClass* m = ModelList.current();
        if (!m) return;
        const float s = m->transform->scale;
        // A zero or non-finite scale would turn the division into inf or NaN, so the move is
        // dropped.
        if (s == 0 || !std::isfinite(s)) return;
        m->clipPlane->transform.moveX(dx / s);
        m->clipPlane->transform.moveY(dy / s);
        return;
    }
    for (ModelClass* m : navigationTargets()) {
        m->transform->moveX(dx);
        m->transform->moveY(dy);
    }
}

void GLWidget::zoom(int delta) {
    if (host_->clipRectangleOn()) return;
    // Integer division by 120 drops partial wheel steps: delta 240 gives n = 2 and factor 2, delta
    // -120 gives factor 1/√2, and delta 60 gives n = 0, so nothing is scaled but the view is still
    // updated.
    const int n = delta / 120;
    const double factor = std::pow(std::sqrt(2.0), n);
    if (n != 0)
        for (ModelClass* m : navigationTargets())
            if (scaleInRange(m->transform->scale, factor)) m->transform->scaleBy(float(factor));
    updateView();
}

void GLWidget::rotateXY() {
    addXRotation(kQuarterTurn);
    updateView();
}

void GLWidget::rotateXZ() {
    addYRotation(kQuarterTurn);
    updateView();
}

void GLWidget::rotateYZ() {
    addZRotation(kQuarterTurn);
    updateView();
}

void GLWidget::startPosition() {
    // Only the current model is reset, though every navigation target may have moved.
    if (ModelClass* m = ModelList.current()) m->transform->reset();
    updateView();
}

void GLWidget::rescaleModel() {
    ModelClass* m = ModelList.current();
    if (!m) return;
    m->transform->reset();
    const double c[3] = {m->center[0], m->center[1], m->center[2]};
    // After the reset, the model's centre is translated onto the view origin.
    translateTo(*m->transform, c);
    // Centred first, so its size about its centre is what must fit, not its distance from the
    // file's origin.
    const double r = m->centredRadius();
    // Radius 0 (a single point) or a damaged box: keep the scale, the model is still centred.
    if (std::isfinite(r) && r > 0 && scaleInRange(m->transform->scale, 3.0 / r))
        m->transform->scaleBy(float(3.0 / r));
    updateView();
}

void GLWidget::centreOn(ModelClass& model, const double p[3]) { translateTo(*model.transform, p); }

bool GLWidget::pickedVertex(const ModelClass& model, double p[3]) const {
    const double* v = model.pickedVertex();
    if (!v) return false;
    for (int a = 0; a < 3; ++a) p[a] = v[a];
    return true;
}

void GLWidget::moveCenter() {
    // Does nothing when the current index is 0 or negative; with no picked vertex the model's own
    // centre is used.
    if (ModelList.currentIndex() <= 0) return;
    ModelClass* m = ModelList.current();
    double p[3];
    if (!pickedVertex(*m, p))
        for (int a = 0; a < 3; ++a) p[a] = m->center[a];
    centreOn(*m, p);
    redraw();
}

void GLWidget::moveAllCenter() {
    ModelClass* current = ModelList.current();
    double p[3];
    // Needs a picked vertex on the current model; every model from index 1 up is then centred on
    // that point, and index 0 is left alone.
    if (!current || !pickedVertex(*current, p)) return;
    for (int i = 1; i < ModelList.count(); ++i) translateTo(*ModelList.at(i)->transform, p);
    redraw();
}

void GLWidget::transformAll() {
    // Copies the current model's transform onto every other model from index 1 up, skipping any
    // model that shares the same transform object.
    if (ModelList.currentIndex() <= 0) return;
    const ModelTransform* source = ModelList.current()->transform;
    for (int i = 1; i < ModelList.count(); ++i) {
        ModelTransform* t = ModelList.at(i)->transform;
        if (i != ModelList.currentIndex() && t != source) t->copyFrom(*source);
    }
    redraw();
}

// The planes come from the model's eye settings; the off-axis shift is
// nearPlane·(eyeSeparation/2)/focalLength, e.g. near 0.01, separation 2, focal length 15 gives
// about 0.000667, and a focal length of 0 gives no shift.
void GLWidget::computeEyeFrusta(ModelClass& m) {
    m.nearPlane = 0.01 * m.eyeXDiff;
    m.farPlane = 500 * m.focusZ;
    m.focalLength = 15 * m.eyeZ;
    const double top = m.nearPlane * std::tan(m.fieldOfView * M_PI / 180.0 / 2.0);
    const double bottom = -top;
    const double shift = m.focalLength != 0 ? m.nearPlane * (m.eyeSeparation / 2) / m.focalLength : 0.0;
    const double hw = top * m.aspect;
    // The fifth value, ±eyeSeparation/2, is the sideways translation drawModel applies after
    // glFrustum for each eye.
    m.leftEyeFrustum = {-hw + shift, hw + shift, bottom, top, float(m.eyeSeparation / 2)};
    m.rightEyeFrustum = {-hw - shift, hw - shift, bottom, top, float(-m.eyeSeparation / 2)};
}

void GLWidget::setupProjection(int w, int h) {
    // Clamping to 1 keeps the aspect divisions finite; an empty model list then returns before any
    // GL state changes.
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (ModelList.count() == 0) return;
    glViewport(0, 0, w, h);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    float left, right, bottom, top;
    // The shorter side spans [-1, 1]: w = 800, h = 400 gives x in [-2, 2] and y in [-1, 1].
    if (w < h) {
        left = -1, right = 1, bottom = -float(h) / float(w), top = float(h) / float(w);
    } else {
        left = -float(w) / float(h), right = float(w) / float(h), bottom = -1, top = 1;
    }
    ModelClass* current = ModelList.current();
    current->halfWidth = right;
    current->viewRadius = current->radius();
    float d = ModelList.root()->radius();
    // The depth range comes from the root's radius but is at least 1; a NaN radius also fails `d
    // >= 1` and becomes 1.
    if (!(d >= 1) || !std::isfinite(d)) d = 1;
    current->orthoDepth = d;
    glOrtho(left, right, bottom, top, -d, d);
    glMatrixMode(GL_MODELVIEW);
    // Models in perspective stereo load their own frusta per pass.
    for (int i = 0; i < ModelList.count(); ++i) {
        ModelClass* m = ModelList.at(i);
        if (m->orthoMode) continue;
        m->aspect = double(w) / double(h);
        computeEyeFrusta(*m);
    }
}

void GLWidget::resizeGL(int w, int h) { setupProjection(w, h); }

void GLWidget::updateView() {
    // The context is made current first because this can run outside paint events.
    makeCurrent();
    setupProjection(width(), height());
    redraw();
}
