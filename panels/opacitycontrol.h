// The opacity panel: the opacity of the current model while transparent mode is on.
#pragma once

#include <QDockWidget>
#include <QPointer>

class GLWidget;
class QSlider;

class OpacityControl : public QDockWidget {
    Q_OBJECT
public:
    OpacityControl(QWidget* parent, GLWidget* view);

    QSlider* horizontalSlider;

public slots:
    void ChangeView();

private:
    QPointer<GLWidget> view_;
};
