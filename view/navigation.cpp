// Navigation: every step edits model matrices through the camera maths; the projection is set
// from the widget size.
#include <GL/gl.h>

#include <cmath>

#include "model/camera.h"
#include "model/modelclass.h"
#include "view/glwidget.h"

namespace {
// A quarter turn in radians (π/2), used by the three 90-degree rotate commands below.
constexpr float kQuarterTurn = 1.5707964f;
}  // namespace

void GLWidget::addXRotation(float angle) {
    // A zero angle returns before anything else, so it raises no RotationChanged signal and no
    // redraw.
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

// Unlike the single-axis rotations there is no zero check, so this always signals and redraws.
// With the clip rectangle on, only the current model's clip plane turns; the models stay put.
void GLWidget::addXYZRotation(float Xangle, float Yangle, float Zangle) {
    if (host_->clipRectangleOn()) {
        if (ModelClass* m = modelList_.current()) m->clipPlane->transform.rotateXYZ(Xangle, Yangle, Zangle);
    } else {
        for (ModelClass* m : navigationTargets()) m->transform->rotateXYZ(Xangle, Yangle, Zangle);
    }
    emit RotationChanged();
    redraw();
}

void GLWidget::addXYmove(float dx, float dy) {
    // Neither branch emits RotationChanged or redraws.
    if (host_->clipRectangleOn()) {
        ModelClass* m = modelList_.current();
        if (!m) return;
        const float s = m->transform->scale;
        // The clip plane's step is divided by the model's scale, so it is given in unscaled model
        // units: scale 2 and dx 1 move the plane by 0.5. A zero or non-finite scale would make the
        // division meaningless, so the plane is not moved.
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
    // With the clip rectangle on, zooming does nothing, not even a view update.
    if (host_->clipRectangleOn()) return;
    const double factor = Camera::zoomFactor(delta);
    // Integer division: a wheel delta under 120 in size (for example 60) gives 0 and leaves every
    // scale alone, while 240 passes. Each target is scaled only when Camera::scaleInRange accepts
    // its current scale with this factor. updateView runs in every case.
    if (delta / 120 != 0)
        for (ModelClass* m : navigationTargets())
            if (Camera::scaleInRange(m->transform->scale, factor)) m->transform->scaleBy(float(factor));
    updateView();
}

void GLWidget::rotateXY() {
    // addXRotation already redraws; updateView also sets up the projection again.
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
    // Only the current model's transform is reset, not every navigation target.
    if (ModelClass* m = modelList_.current()) m->transform->reset();
    updateView();
}

void GLWidget::rescaleModel() {
    ModelClass* m = modelList_.current();
    if (!m) return;
    Camera::rescale(*m);
    updateView();
}

void GLWidget::centreOn(ModelClass& model, const double p[3]) { Camera::centreOn(*model.transform, p); }

// Copies the model's picked vertex into p; returns false and leaves p untouched when nothing is
// picked.
bool GLWidget::pickedVertex(const ModelClass& model, double p[3]) const {
    const double* v = model.pickedVertex();
    if (!v) return false;
    for (int a = 0; a < 3; ++a) p[a] = v[a];
    return true;
}

void GLWidget::moveCenter() {
    // A current index of 0 or below means nothing is done.
    if (modelList_.currentIndex() <= 0) return;
    ModelClass* m = modelList_.current();
    double p[3];
    if (!pickedVertex(*m, p))
        for (int a = 0; a < 3; ++a) p[a] = m->center[a];
    centreOn(*m, p);
    redraw();
}

void GLWidget::moveAllCenter() {
    ModelClass* current = modelList_.current();
    double p[3];
    // Needs a picked vertex in the current model. Every model from index 1 on is recentred on it,
    // and index 0 is left alone.
    if (!current || !pickedVertex(*current, p)) return;
    for (int i = 1; i < modelList_.count(); ++i) Camera::centreOn(*modelList_.at(i)->transform, p);
    redraw();
}

void GLWidget::transformAll() {
    if (modelList_.currentIndex() <= 0) return;
    const ModelTransform* source = modelList_.current()->transform;
    for (int i = 1; i < modelList_.count(); ++i) {
        ModelTransform* t = modelList_.at(i)->transform;
        // The current model is skipped, and so is any model that shares the same transform object,
        // so copyFrom never copies a transform onto itself.
        if (i != modelList_.currentIndex() && t != source) t->copyFrom(*source);
    }
    redraw();
}

void GLWidget::setupProjection(int w, int h) {
    // An empty list has no root, whose radius sizes the viewport. The order matters: the camera
    // gets the viewport, the frame applies the projection, then the camera is applied to every
    // model.
    if (modelList_.count() == 0) return;
    camera_.setViewport(w, h, modelList_.root()->radius());
    frame_.applyProjection(camera_, viewport_);
    camera_.applyTo(modelList_);
}

void GLWidget::resizeGL(int w, int h) { setupProjection(w, h); }

void GLWidget::updateView() {
    // The context is made current before any GL call in setupProjection.
    makeCurrent();
    setupProjection(width(), height());
    redraw();
}
