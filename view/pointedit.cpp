// Editing the picked vertex through the point panel.
#include <cmath>

#include "model/modelclass.h"
#include "view/glwidget.h"

namespace {

// Gives null unless the list holds more than one entry and has a current model. The pointer goes
// into the model's own vertex data, so writes through it move the vertex.
double* pickedVertex(ModelListClass& list) {
    return list.count() > 1 && list.current() ? list.current()->pickedVertex() : nullptr;
}

}  // namespace

void GLWidget::pointEditClick() {
    // With no picked vertex the point panel is closed. Otherwise it is created when missing and
    // filled with the coordinates as floats.
    const double* v = ::pickedVertex(modelList_);
    if (!host_) return;
    if (!v) {
        host_->removePanel(PanelKind::Point);
        return;
    }
    if (!host_->hasPanel(PanelKind::Point)) host_->createPanel(PanelKind::Point);
    host_->setPointPanel(float(v[0]), float(v[1]), float(v[2]));
}

void GLWidget::changePointAttr(double x, double y, double z) {
    double* v = ::pickedVertex(modelList_);
    if (!v) return;
    const double in[3] = {x, y, z};
    for (int i = 0; i < 3; ++i)
        if (!std::isnan(in[i])) v[i] = in[i];
    ModelClass* m = modelList_.current();
    m->prepareData();
    m->drawDataFlag = true;
    // The ijk numbers are reset to -1 before the draw data is prepared again; resizeGL then redoes
    // the projection.
    for (int& n : m->ijkNumbers) n = -1;
    m->prepareDataForDraw();
    resizeGL(width(), height());
    update();
}
