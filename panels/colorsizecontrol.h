// The palette panel: palette length, repetition and white lines of the function colouring.
#pragma once

#include <QDockWidget>
#include <QPointer>

class GLWidget;
class PanelHost;
class QCheckBox;
class QSpinBox;

class ColorSizeControl : public QDockWidget {
    Q_OBJECT
public:
    ColorSizeControl(QWidget* parent, GLWidget* view, PanelHost* host);

    QSpinBox* spinBox_func_size;
    QSpinBox* spinBox_palette_size;
    QCheckBox* checkBox_repeat;
    QCheckBox* checkBox_color;

public slots:
    void ChangeView();

private:
    PanelHost* host_;
    QPointer<GLWidget> view_;
};
