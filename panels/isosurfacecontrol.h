// The isosurface panel: the values of the current vertex function at which isosurfaces are
// built; each build adds a model under the model it was built from.
#pragma once

#include <QDockWidget>
#include <QPointer>
#include <vector>

#include "model/functionrange.h"

class GLWidget;
class ModelClass;
class PanelHost;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// The values of a ";"-separated text: empty parts dropped, unreadable parts 0, values that are
// not finite dropped.
std::vector<double> listedIsoValues(const QString& text);

class IsoControl : public QDockWidget {
    Q_OBJECT
public:
    IsoControl(QWidget* parent, GLWidget* view, PanelHost* host);

    // The values for model m from the panel's current choice.
    std::vector<double> values(const ModelClass& m) const;
    ModelClass* ChangeViewInModel(ModelClass* m);

    QCheckBox* checkBox_uniformity;
    QLabel* label_count;
    QSpinBox* spinBox_count;
    QLineEdit* lineEdit_count;
    QLabel* label_count2;

public slots:
    void initFields();
    void ChangeIsoMode();
    void ChangeView();

private:
    int failure_ = 0;  // the code of a build that failed in the last ChangeView, 0: none
    PanelHost* host_;
    QPointer<GLWidget> view_;
};
