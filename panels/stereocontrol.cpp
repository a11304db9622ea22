/*
 * A dock that sets the current model's stereo parameters through three spin boxes, a channel-swap
 * check box and an ortho/frustum radio. The spin boxes mean eye X-diff, eye Z and focus Z in ortho
 * mode, and near, focus and far in frustum mode. ChangeView runs on every change: it writes the
 * values into the model and, in frustum mode, recomputes the eye frusta. perspectiveValuesValid
 * guards the frustum path, and the last triple it accepted is kept in validEye_.
 */
#include "panels/stereocontrol.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <cmath>

#include "model/modelclass.h"
#include "view/glwidget.h"

// Near is 0.01 times the first value, far is 500 times the third, and focal length is 15 times the
// second. E.g. 1, 1, 1 gives 0.01, 500 and 15, which is valid; a first value of 0 or below fails,
// as does a third value whose far is not above near.
bool perspectiveValuesValid(double eyeXDiff, double eyeZ, double focusZ) {
    const double nearPlane = 0.01 * eyeXDiff, farPlane = 500 * focusZ, focal = 15 * eyeZ;
    return std::isfinite(nearPlane) && std::isfinite(farPlane) && std::isfinite(focal) && nearPlane > 0 &&
           farPlane > nearPlane && focal != 0;
}

namespace {
QDoubleSpinBox* makeSpin(QWidget* parent, const char* name, double range, double step) {
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(-range, range);
    s->setSingleStep(step);
    // Every spin box starts at 1, a triple that passes perspectiveValuesValid.
    s->setValue(1);
    return s;
}
}  // namespace

Stereo3DControl::Stereo3DControl(QWidget* parent, GLWidget* view) : QDockWidget(parent), view_(view) {
    setObjectName(QStringLiteral("Stereo3DControl"));
    setWindowTitle(tr("Stereo 3D settings"));
    setFixedSize(160, 180);
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto* contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    set_eye_x = makeSpin(contents, "set_eye_x", 5, 0.05);
    set_eye_z = makeSpin(contents, "set_eye_z", 50, 0.1);
    set_focus_z = makeSpin(contents, "set_focus_z", 50, 0.1);
    label_eye_x = new QLabel(contents);
    label_eye_x->setObjectName(QStringLiteral("label_eye_x"));
    label_eye_z = new QLabel(contents);
    label_eye_z->setObjectName(QStringLiteral("label_eye_z"));
    label_focus_z = new QLabel(contents);
    label_focus_z->setObjectName(QStringLiteral("label_focus_z"));
    checkBox_invertChanel = new QCheckBox(tr("Invert R vs L"), contents);
    checkBox_invertChanel->setObjectName(QStringLiteral("checkBox_invertChanel"));
    rb_ortho = new QRadioButton(tr("ortho"), contents);
    rb_ortho->setObjectName(QStringLiteral("rb_ortho"));
    rb_ortho->setChecked(true);
    rb_frustrum = new QRadioButton(tr("frustum"), contents);
    rb_frustrum->setObjectName(QStringLiteral("rb_frustrum"));
    auto* grid = new QGridLayout(contents);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(2);
    grid->addWidget(label_eye_x, 0, 0);
    grid->addWidget(set_eye_x, 0, 1);
    grid->addWidget(label_eye_z, 1, 0);
    grid->addWidget(set_eye_z, 1, 1);
    grid->addWidget(label_focus_z, 2, 0);
    grid->addWidget(set_focus_z, 2, 1);
    grid->addWidget(checkBox_invertChanel, 3, 0, 1, 2);
    grid->addWidget(rb_ortho, 4, 0);
    grid->addWidget(rb_frustrum, 4, 1);
    setWidget(contents);
    setLabels(true);

    // This wires on_checkBox_invertChanel_toggled by its object name.
    QMetaObject::connectSlotsByName(this);
    for (QDoubleSpinBox* s : {set_eye_x, set_eye_z, set_focus_z})
        connect(s, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &Stereo3DControl::ChangeView);
    // Switching mode toggles both buttons, so ChangeView runs twice; the second run finds
    // orthoMode already set.
    connect(rb_ortho, &QRadioButton::toggled, this, &Stereo3DControl::ChangeView);
    connect(rb_frustrum, &QRadioButton::toggled, this, &Stereo3DControl::ChangeView);
    ChangeView();
}

void Stereo3DControl::setLabels(bool ortho) {
    label_eye_x->setText(ortho ? tr("Eye X-diff") : tr("Near"));
    label_eye_z->setText(ortho ? tr("Eye Z") : tr("Focus"));
    label_focus_z->setText(ortho ? tr("Focus Z") : tr("Far"));
}

void Stereo3DControl::ChangeView() {
    if (!view_) return;
    ModelClass* m = view_->modelList().current();
    if (!m) return;
    const bool ortho = rb_ortho->isChecked();
    // The labels follow the model's mode: they change only when the radio disagrees with it.
    if (ortho != m->orthoMode) {
        setLabels(ortho);
        m->orthoMode = ortho;
    }
    const double eye[3] = {set_eye_x->value(), set_eye_z->value(), set_focus_z->value()};
    // The check runs in both modes, so a valid triple typed in ortho mode also becomes the
    // perspective fallback; e.g. a first value of 0 is never stored.
    if (perspectiveValuesValid(eye[0], eye[1], eye[2]))
        for (int a = 0; a < 3; ++a) validEye_[a] = eye[a];
    // Perspective keeps the last values that gave a valid frustum, so the view never loads a
    // near plane at or behind the eye, whoever recomputes the frusta next.
    const double* use = m->orthoMode ? eye : validEye_;
    m->eyeXDiff = use[0];
    m->eyeZ = use[1];
    m->focusZ = use[2];
    if (!m->orthoMode) Camera::computeEyeFrusta(*m);
    view_->updateView();
}

void Stereo3DControl::on_checkBox_invertChanel_toggled(bool checked) {
    if (!view_) return;
    if (ModelClass* m = view_->modelList().current()) m->invertChannels = checked;
    view_->updateGL();
}
