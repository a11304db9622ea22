// The point panel: the coordinates of the active model's picked vertex, which the user may
// retype and save. It holds no coordinates of its own; the line edits are its only state.
#pragma once

#include <QDockWidget>
#include <QPointer>

class GLWidget;
class QLineEdit;
class QPushButton;

class PointControl : public QDockWidget {
    Q_OBJECT
public:
    // `view` is not owned; the panel does nothing once it is gone.
    PointControl(QWidget* parent, GLWidget* view);

    // Shows the coordinates, each as the shortest of fixed and exponential with 6 digits.
    void setPoint(float x, float y, float z);

    QLineEdit* lnEd_X;
    QLineEdit* lnEd_Y;
    QLineEdit* lnEd_Z;
    QPushButton* pushButton;

public slots:
    // Writes the three fields into the picked vertex. A field that is not a number leaves
    // that coordinate as it is.
    void on_pushButton_clicked();
    void on_lnEd_X_returnPressed();
    void on_lnEd_Y_returnPressed();
    void on_lnEd_Z_returnPressed();

private:
    QPointer<GLWidget> view_;
};
