// The plane-cut panel: the cut plane as text (point and normal), the cut itself, the smooth
// section of grids and the interactive clip plane.
#pragma once

#include <QDockWidget>
#include <QPointer>

class GLWidget;
class PanelHost;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "x;y;z" with empty parts dropped; anything but three parts reads as (0, 0, 0).
void parseVectorText(const QString& text, double out[3]);
// The three numbers joined by ";" with the given decimals each (fixed notation).
QString vectorText(const double v[3], int dx, int dy, int dz);
// A normal usable for a cut: finite and not of length 0.
bool validNormal(const double n[3]);

class IntersectControl : public QDockWidget {
    Q_OBJECT
public:
    IntersectControl(QWidget* parent, GLWidget* view, PanelHost* host);

    bool clippingRectangle() const;
    void get_point(double* p) const;
    void get_normal(double* n) const;
    void set_point(const double* p);
    void set_normal(const double* n);

    QLabel* label_point;
    QLineEdit* lineEdit_point;
    QLabel* label_normal;
    QLineEdit* lineEdit_normal;
    QPushButton* reloadSelectButton;
    QCheckBox* checkBox_smooth;
    QPushButton* pushButton_OK;
    QCheckBox* checkBox_clipping_r;

public slots:
    void initialize();
    void ChangeView();
    void ChangeSurf();
    void on_reloadSelectButton_clicked();

private:
    PanelHost* host_;
    QPointer<GLWidget> view_;
};
