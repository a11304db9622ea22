// The colour legend of the function colouring: the palette as a vertical gradient with the
// function's name and values.
#pragma once

#include <QDockWidget>
#include <QPointer>

class GLWidget;
class Polyvane;

class GradientControl : public QDockWidget {
    Q_OBJECT
public:
    GradientControl(Polyvane* window, GLWidget* view);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<GLWidget> view_;
};
