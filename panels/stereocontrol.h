// The stereo panel: projection mode, eye values and channel order of the current model while
// it is shown in stereo.
#pragma once

#include <QDockWidget>
#include <QPointer>

class GLWidget;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;

// Whether the eye values give usable perspective frusta: near plane 0.01 * eyeXDiff above 0,
// far plane 500 * focusZ beyond it and focal length 15 * eyeZ not 0.
bool perspectiveValuesValid(double eyeXDiff, double eyeZ, double focusZ);

class Stereo3DControl : public QDockWidget {
    Q_OBJECT
public:
    Stereo3DControl(QWidget* parent, GLWidget* view);

    QDoubleSpinBox* set_eye_x;
    QDoubleSpinBox* set_eye_z;
    QDoubleSpinBox* set_focus_z;
    QLabel* label_eye_x;
    QLabel* label_eye_z;
    QLabel* label_focus_z;
    QCheckBox* checkBox_invertChanel;
    QRadioButton* rb_ortho;
    QRadioButton* rb_frustrum;

public slots:
    void ChangeView();
    void on_checkBox_invertChanel_toggled(bool checked);

private:
    void setLabels(bool ortho);

    QPointer<GLWidget> view_;
    // The last eye values that gave valid perspective frusta.
    double validEye_[3] = {1, 1, 1};
};
