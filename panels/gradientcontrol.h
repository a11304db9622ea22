// The colour legend of the function colouring: the palette as a vertical gradient with the
// function's name and values.
#pragma once

#include <QDockWidget>
#include <QPointer>

class GLWidget;

class GradientControl : public QDockWidget {
    Q_OBJECT
public:
    GradientControl(QWidget* parent, GLWidget* view);

protected:
    // The legend is painted on the contents, below the title bar, never over it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintLegend(QWidget* target);

    QPointer<GLWidget> view_;
    QWidget* contents_;
};
