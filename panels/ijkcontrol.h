// The IJK panel: for models made of structured grids, the zone boundaries or the coordinate
// surfaces I, J, K = const, optionally of one zone only, with the surfaces' grid lines.
#pragma once

#include <QDockWidget>
#include <QPointer>

class GLWidget;
class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;

class IJKControl : public QDockWidget {
    Q_OBJECT
public:
    IJKControl(QWidget* parent, GLWidget* view);

    // The I, J, K of a shown coordinate surface; false while the boundaries are shown.
    bool surfaceNumbers(int out[3]) const;
    bool edgesWanted() const;

    QLabel* label_i;
    QLabel* label_j;
    QLabel* label_k;
    QLabel* label_z;
    QSpinBox* set_i;
    QSpinBox* set_j;
    QSpinBox* set_k;
    QSpinBox* set_z;
    QRadioButton* radioButton_boundary;
    QRadioButton* radioButton_surface;
    QCheckBox* checkBox_edges;

public slots:
    void ChangeIJK();
    void ChangeView();
    void DrawEdges();

private:
    // Labels and spin ranges for the sizes of zone z (the model's largest sizes for -1).
    void setLimits(int z);

    QPointer<GLWidget> view_;
};
