// Mouse navigation: left drag rotates, middle drag twists (or moves the clip plane), right
// drag pans, the wheel zooms.
#include <QAction>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

#include "model/modelclass.h"
#include "view/glwidget.h"

namespace {
// Moves the plane by d model units along its normal as its transform now turns it. A move
// along the view's Z would slide a plane whose normal is not Z within itself.
void moveAlongNormal(ClipPlane& plane, double d) {
    const float* t = plane.transform.matrix;
    double n[3];
    for (int i = 0; i < 3; ++i) n[i] = t[i] * plane.N[0] + t[4 + i] * plane.N[1] + t[8 + i] * plane.N[2];
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(len > 0) || !std::isfinite(len) || !std::isfinite(d)) return;
    plane.transform.moveX(float(d * n[0] / len));
    plane.transform.moveY(float(d * n[1] / len));
    plane.transform.moveZ(float(d * n[2] / len));
}
}  // namespace

void GLWidget::mousePressEvent(QMouseEvent* event) {
    last_ = press_ = event->pos();
    moved_ = false;
    leftOnly_ = event->buttons() == Qt::LeftButton;
    if (massSelect_) massSelectPress();
}

void GLWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->pos();
    if (massSelect_) return massSelectMove(pos);
    if (pos != last_) moved_ = true;
    const int dx = pos.x() - last_.x(), dy = pos.y() - last_.y();
    const float s = float(std::max(1, std::min(width(), height())));
    const bool clip = host_->clipRectangleOn();
    // The slots below would each redraw; the gesture redraws once at its end.
    deferRedraw_ = true;
    const Qt::MouseButtons buttons = event->buttons();
    if (buttons & Qt::LeftButton) {
        addXYZRotation(float(-dy * M_PI / 360.0), float(-dx * M_PI / 360.0), 0);
        last_ = pos;
    } else if (buttons & Qt::MiddleButton) {
        ModelClass* m = modelList_.current();
        if (clip) {
            if (m && m->transform->scale != 0)
                moveAlongNormal(*m->clipPlane, -2.0 * dy / s / m->transform->scale);
            last_ = pos;
        } else {
            const double cx = width() / 2, cy = height() / 2;
            const double ax = last_.x() - cx, ay = last_.y() - cy;
            const double bx = pos.x() - cx, by = pos.y() - cy;
            const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
            if (lb > 0.0001 && la > 0.0001) {
                const double c = std::max(-1.0, std::min(1.0, (ax * bx + ay * by) / (la * lb)));
                const double angle = std::acos(c);
                const double cross = bx * ay - by * ax;
                addZRotation(float(cross > 0 ? -angle : angle));
                last_ = pos;
            }
        }
    } else if (buttons & Qt::RightButton) {
        if (modelList_.count() > 0) addXYmove(2.0f * dx / s, -2.0f * dy / s);
        last_ = pos;
    }
    if (clip) {
        if (ModelClass* m = modelList_.current()) {
            // The plane's point and normal as the transform now places them.
            const float* t = m->clipPlane->transform.matrix;
            double point[3], normal[3];
            const double* p = m->clipPlane->P;
            const double* n = m->clipPlane->N;
            for (int i = 0; i < 3; ++i) {
                point[i] = t[i] * p[0] + t[4 + i] * p[1] + t[8 + i] * p[2] + t[12 + i];
                normal[i] = t[i] * n[0] + t[4 + i] * n[1] + t[8 + i] * n[2];
            }
            const double len =
                std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
            if (len > 0)
                for (double& v : normal) v /= len;
            host_->clipPlaneMoved(point, normal);
        }
    }
    deferRedraw_ = false;
    updateView();
}

void GLWidget::pickOnRelease(ModelClass& m, Qt::KeyboardModifiers modifiers) {
    if (moved_ || m.view.stereoOn) return;
    if (modifiers == Qt::ControlModifier) {
        picker_.pick(m, last_.x(), last_.y(), PickKind::Face, m.viewport, false, leftOnly_);
        if (m.pickMode == 2 && m.pickList == 1 && m.meshes[m.pickZone]->MultiSelect) {
            // A click into a multi selection edits the selection, it does not stay picked.
            m.pickList = m.pickZone = m.pickElement = m.pickMode = -1;
            m.drawDataFlag = true;
            makeCurrent();
            m.prepareDataForDraw();
        }
    } else if (modifiers == Qt::ShiftModifier) {
        const bool ruler = actions_.actionRuler && actions_.actionRuler->isChecked();
        picker_.pick(m, last_.x(), last_.y(), PickKind::Vertex, m.viewport, ruler, leftOnly_);
    }
}

void GLWidget::mouseReleaseEvent(QMouseEvent* event) {
    last_ = event->pos();
    if (modelList_.currentIndex() <= 0) return;
    if (massSelect_) return massSelectRelease();
    ModelClass* m = modelList_.current();
    pickOnRelease(*m, event->modifiers());
    // One frame shows the pick: enabling the actions below changes nothing drawn.
    updateView();
    syncPickActions();
}

void GLWidget::syncPickActions() {
    const ModelClass* m = modelList_.currentIndex() > 0 ? modelList_.current() : nullptr;
    const bool vertex = m && m->pickMode == 1;
    const bool selected = m && m->hasSelectedPrimitives();
    if (actions_.actionEditPoint) actions_.actionEditPoint->setEnabled(vertex);
    if (actions_.actionMoveAllToSelect)
        actions_.actionMoveAllToSelect->setEnabled(vertex && modelList_.count() > 2);
    if (actions_.actionEditSelectMaterial) actions_.actionEditSelectMaterial->setEnabled(selected);
    if (actions_.actionMassSelectClean) actions_.actionMassSelectClean->setEnabled(selected);
    if (actions_.actionMassSelectCheck && m) actions_.actionMassSelectCheck->setChecked(m->massSelect);
}

void GLWidget::wheelEvent(QWheelEvent* event) { zoom(event->angleDelta().y()); }
