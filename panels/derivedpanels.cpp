/*
 * Lets code that holds only QDockWidget pointers work with the derived panels. It holds a factory
 * keyed by PanelKind and helpers that qobject_cast to the concrete panel type. Each helper acts
 * only when the cast matches and otherwise returns a neutral result (false, 255 or nothing), so a
 * null pointer or a panel of another type may be passed. adoptDerivedModel hands a newly built
 * model to the view's model list.
 */
#include "panels/derivedpanels.h"

#include <QCheckBox>
#include <QSlider>

#include "model/modelclass.h"
#include "panels/colorsizecontrol.h"
#include "panels/functioncontrol.h"
#include "panels/gradientcontrol.h"
#include "panels/ijkcontrol.h"
#include "panels/intersectioncontrol.h"
#include "panels/isosurfacecontrol.h"
#include "panels/opacitycontrol.h"
#include "panels/panelhost.h"
#include "panels/stereocontrol.h"
#include "view/glwidget.h"

QDockWidget* createDerivedPanel(PanelKind kind, QWidget* parent, GLWidget* view, PanelHost* host) {
    switch (kind) {
        case PanelKind::Function:
            return new FunctionControl(parent, view, host);
        case PanelKind::ColorSize:
            return new ColorSizeControl(parent, view, host);
        case PanelKind::Gradient:
            return new GradientControl(parent, view);
        case PanelKind::Intersect:
            return new IntersectControl(parent, view, host);
        case PanelKind::Iso:
            return new IsoControl(parent, view, host);
        case PanelKind::IJK:
            return new IJKControl(parent, view);
        case PanelKind::Stereo3D:
            return new Stereo3DControl(parent, view);
        case PanelKind::Opacity:
            return new OpacityControl(parent, view);
        // Any kind not listed gives nullptr, which callers must check.
        default:
            return nullptr;
    }
}

// Only the intersection, isosurface and palette panels react; any other panel is ignored.
void derivedPanelChangeView(QDockWidget* panel) {
    if (auto* p = qobject_cast<IntersectControl*>(panel))
        p->ChangeView();
    else if (auto* p = qobject_cast<IsoControl*>(panel))
        p->ChangeView();
    else if (auto* p = qobject_cast<ColorSizeControl*>(panel))
        p->ChangeView();
}

bool clipRectangleOn(const QDockWidget* intersect) {
    const auto* p = qobject_cast<const IntersectControl*>(intersect);
    return p && p->clippingRectangle();
}

// Returns false, leaving `out` as it was, when the panel is not an IJK panel.
bool ijkNumbers(const QDockWidget* ijk, int out[3]) {
    const auto* p = qobject_cast<const IJKControl*>(ijk);
    return p && p->surfaceNumbers(out);
}

void ijkRedrawEdges(QDockWidget* ijk) {
    auto* p = qobject_cast<IJKControl*>(ijk);
    if (p && p->edgesWanted()) p->DrawEdges();
}

void intersectionReread(QDockWidget* intersect) {
    if (auto* p = qobject_cast<IntersectControl*>(intersect)) p->initialize();
}

// The normal and point are both set before ChangeSurf recomputes the cut from them.
void clipPlaneMoved(QDockWidget* intersect, const double point[3], const double normal[3]) {
    auto* p = qobject_cast<IntersectControl*>(intersect);
    if (!p) return;
    p->set_normal(normal);
    p->set_point(point);
    p->ChangeSurf();
}

int opacityValue(const QDockWidget* opacity) {
    const auto* p = qobject_cast<const OpacityControl*>(opacity);
    // With no opacity panel the result is 255.
    return p ? p->horizontalSlider->value() : 255;
}

void refreshFunctionPanel(QDockWidget* function, bool cellFunctions) {
    auto* p = qobject_cast<FunctionControl*>(function);
    if (!p) return;
    p->initFields();
    p->checkBox_inCells->setChecked(cellFunctions);
}

void refreshIsoPanel(QDockWidget* iso) {
    if (auto* p = qobject_cast<IsoControl*>(iso)) p->initFields();
}

namespace derived {

// Takes over `model`, matches its points setting to the view's configuration and appends it to the
// view's list beside `source`. It then reapplies the configured colours to every model from index
// 1 onward and makes the new model current.
ModelClass* adoptDerivedModel(GLWidget& view, std::unique_ptr<ModelClass> model, ModelClass* source) {
    // The build drew the model's buffers without the view's points choice.
    model->drawAllPoints = view.config().drawAllPoints;
    // The buffers are prepared again only when all points are drawn, since the build prepared them
    // without that setting.
    if (model->drawAllPoints) model->prepareDataForDraw();
    // After release the unique_ptr no longer deletes the model; the raw pointer goes to the list.
    ModelClass* m = model.release();
    view.modelList().append(m, source);
    for (int i = 1; i < view.modelList().count(); ++i) view.modelList().at(i)->applyColors(view.config());
    view.modelList().setCurrent(m);
    return m;
}

}  // namespace derived
