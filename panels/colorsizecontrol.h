// The palette panel: palette length, repetition and white lines of the function colouring.
#pragma once

#include <QDockWidget>
#include <QPointer>

class GLWidget;
class Polyvane;
class QCheckBox;
class QSpinBox;

class ColorSizeControl : public QDockWidget {
    Q_OBJECT
public:
    ColorSizeControl(Polyvane* window, GLWidget* view);

    QSpinBox* spinBox_func_size;
    QSpinBox* spinBox_palette_size;
    QCheckBox* checkBox_repeat;
    QCheckBox* checkBox_color;

public slots:
    void ChangeView();

private:
    QPointer<Polyvane> window_;
    QPointer<GLWidget> view_;
};
