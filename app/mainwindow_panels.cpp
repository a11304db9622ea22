// The main window's dock panels and the window state applied to its widgets.
#include <QAction>
#include <QDebug>
#include <QDockWidget>
#include <QMenu>

#include "app/mainwindow.h"
#include "app/windowstate.h"
#include "model/modelclass.h"
#include "panels/derivedpanels.h"
#include "panels/filterpanels.h"
#include "panels/neighbourscontrol.h"
#include "panels/objectscontrol.h"
#include "panels/pointcontrol.h"

namespace {

// Where and how each panel kind is docked. kPanelPlaces is indexed by int(PanelKind), so its rows
// must stay in enum order.
struct PanelPlace {
    Qt::DockWidgetArea area;
    bool followsFeatures;  // featuresChanged also re-runs the central layout
    // The panel is still docked and its toggle action is still in the Panels menu, so the user can
    // show it later.
    bool createdHidden;
};

// Objects, Gradient, Stereo3D and Neighbours dock on the left, and the rest on the right. Only
// Neighbours and Primitives start hidden. IJK, Function and Zones also re-run the layout when
// their features change.
const PanelPlace kPanelPlaces[PanelKindCount] = {
    {Qt::LeftDockWidgetArea, false, false},   // Objects
    {Qt::LeftDockWidgetArea, false, false},   // Gradient
    {Qt::LeftDockWidgetArea, false, false},   // Stereo3D
    {Qt::LeftDockWidgetArea, false, true},    // Neighbours
    {Qt::RightDockWidgetArea, false, false},  // Intersect
    {Qt::RightDockWidgetArea, true, false},   // IJK
    {Qt::RightDockWidgetArea, false, false},  // Opacity
    {Qt::RightDockWidgetArea, true, false},   // Function
    {Qt::RightDockWidgetArea, false, false},  // Iso
    {Qt::RightDockWidgetArea, false, false},  // ColorSize
    {Qt::RightDockWidgetArea, true, false},   // Zones
    {Qt::RightDockWidgetArea, false, false},  // Materials
    {Qt::RightDockWidgetArea, false, false},  // Point
    {Qt::RightDockWidgetArea, false, true},   // Primitives
};

}  // namespace

// Any panel of this kind is removed first, so a second call replaces the panel instead of adding
// another. Objects, Point and Neighbours are built directly, Zones, Materials and Primitives by
// the filter factory, and every other kind by the derived-panel factory.
QDockWidget* Polyvane::createPanel(PanelKind kind) {
    removePanel(kind);
    QDockWidget* dock = nullptr;
    switch (kind) {
        case PanelKind::Objects:
            dock = new ObjectsControl(this, view_, this);
            break;
        case PanelKind::Point:
            dock = new PointControl(this, view_);
            break;
        case PanelKind::Neighbours:
            dock = new NeighboursControl(this, view_, this);
            break;
        case PanelKind::Zones:
        case PanelKind::Materials:
        case PanelKind::Primitives:
            dock = createFilterPanel(kind, this, view_, this);
            break;
        default:
            dock = createDerivedPanel(kind, this, view_, this);
            break;
    }
    // The earlier panel is already gone, so a factory that gives nothing leaves this kind with no
    // panel.
    if (!dock) return nullptr;
    // Texts are never cut: a panel whose contents ask for more room than its size grows. The
    // hint is taken with the size unbound, since a dock's hint never leaves its own limits.
    const QSize fixed = dock->minimumSize();
    dock->setMinimumSize(0, 0);
    dock->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // expandedTo takes the larger size on each axis. For example, a minimum of 200x100 and a hint
    // of 240x80 fix the panel at 240x100.
    dock->setFixedSize(fixed.expandedTo(dock->sizeHint()));
    const PanelPlace& place = kPanelPlaces[int(kind)];
    // removePanel undoes each of these steps: the slot, the menu action, the connections and the
    // docking.
    panels_[int(kind)] = dock;
    menuPanels_->addAction(dock->toggleViewAction());
    // Moving, showing or hiding a panel re-runs resizeSlot, so the central area follows the docks.
    connect(dock, &QDockWidget::dockLocationChanged, this, &Polyvane::resizeSlot);
    connect(dock, &QDockWidget::visibilityChanged, this, &Polyvane::resizeSlot);
    if (place.followsFeatures) connect(dock, &QDockWidget::featuresChanged, this, &Polyvane::resizeSlot);
    addDockWidget(place.area, dock);
    // The panel is hidden only after addDockWidget, so it already has its area when the user shows
    // it.
    if (place.createdHidden) dock->hide();
    return dock;
}

void Polyvane::removePanel(PanelKind kind) {
    QDockWidget* dock = panels_[int(kind)];
    if (!dock) return;
    // Every connection from the panel to the window is cut, so its visibility and location signals
    // do not reach resizeSlot while it is torn down.
    disconnect(dock, nullptr, this, nullptr);
    menuPanels_->removeAction(dock->toggleViewAction());
    removeDockWidget(dock);
    // The slot is cleared before deletion, so panel(kind) and hasPanel see no panel at once.
    panels_[int(kind)] = nullptr;
    // The panel may be the sender of the signal being handled.
    dock->deleteLater();
}

// Gathers the facts beyond the model list that computeWindowState needs.
WindowStateInput Polyvane::windowStateInput() const {
    WindowStateInput in;
    in.fullScreen = isFullScreen();
    in.stereoBuffers = view_->format().stereo();
    in.massSelectMode = view_->massSelectMode();
    return in;
}

void Polyvane::setButtonsAndPanelsState() {
    qDebug() << "setButtonsAndPanelsStat";
    // updateState and loadViewSettings both come here, and each call recomputes the whole state
    // from the current models.
    applyWindowState(computeWindowState(view_->modelList(), windowStateInput()));
}

// Each step is optional. Fields left unset leave their widget as it is, so a state can change just
// a few actions or panels.
void Polyvane::applyWindowState(const WindowState& state) {
    setWindowTitle(state.title);
    for (ActionId id : allActionIds()) {
        const ActionStep& step = state.actions[id];
        if (step.enabled) actions_[id]->setEnabled(*step.enabled);
        if (step.checked) actions_[id]->setChecked(*step.checked);
    }
    if (state.saveAsMenuEnabled) menuSaveAs_->setEnabled(*state.saveAsMenuEnabled);
    // Mass select is switched off only when it is on, so the view is not clicked needlessly.
    if (state.switchMassSelectOff && view_->massSelectMode()) view_->massSelectClick(false);
    if (state.refreshMaterials) view_->modelList().current()->refreshMaterials();

    // Panels are handled in PanelKind order. A step with removeFirst drops the panel before its
    // op, so Create or Show then builds a fresh one.
    for (int k = 0; k < PanelKindCount; ++k) {
        const PanelStep& step = state.panels[k];
        const PanelKind kind = PanelKind(k);
        if (kind == PanelKind::Objects) continue;  // never removed or recreated
        if (step.removeFirst) removePanel(kind);
        // The slot is read after the possible removal, so dock is null when removeFirst has just
        // run.
        QDockWidget* dock = panels_[k];
        switch (step.op) {
            case PanelOp::None:
                break;
            case PanelOp::Remove:
                removePanel(kind);
                break;
            case PanelOp::Create:
                if (!dock) createPanel(kind);
                break;
            case PanelOp::Show:
                if (!dock) dock = createPanel(kind);
                // createPanel can return null, hence the check. A panel created hidden, such as
                // Neighbours, is made visible here.
                if (dock) dock->setVisible(true);
                break;
            case PanelOp::Hide:
                if (dock) dock->hide();
                break;
            case PanelOp::Refresh:
                // A missing panel is built fresh, not refreshed. An existing Neighbours panel
                // refreshes itself, and any other kind goes to refreshFilterPanel.
                if (!dock)
                    createPanel(kind);
                else if (auto* neighbours = qobject_cast<NeighboursControl*>(dock))
                    neighbours->refreshPanel();
                else
                    refreshFilterPanel(dock);
                break;
        }
    }
    // These run after the panel loop, so they see panels created in this pass. The Iso panel is
    // refreshed on every call, and the Function panel only when a cell box is given.
    if (state.intersectReread) intersectionReread();
    if (state.functionCellBox)
        refreshFunctionPanel(panels_[int(PanelKind::Function)], *state.functionCellBox);
    refreshIsoPanel(panels_[int(PanelKind::Iso)]);
}

// ---------------------------------------------------------------------------------------------
// What the view asks of the window and its panels

// The derived-view panels answer through free functions; `::` because these members hide them.
void Polyvane::panelChangeView(PanelKind kind) { derivedPanelChangeView(panels_[int(kind)]); }
// These forwarders pass the current panel of the kind, which is null when that kind has no panel.
bool Polyvane::clipRectangleOn() const { return ::clipRectangleOn(panel(PanelKind::Intersect)); }
void Polyvane::setPointPanel(double x, double y, double z) {
    // qobject_cast gives null when the Point panel is missing or of another type, and then nothing
    // is set.
    if (auto* p = qobject_cast<PointControl*>(panel(PanelKind::Point)))
        p->setPoint(float(x), float(y), float(z));
}

// Without a save-image dialog the result is an empty name. Otherwise the dialog opens in
// lastFolder.
QString Polyvane::imageFileName(const QString& filter, QString* selectedFilter) {
    if (!dialogs_.saveImageName) return QString();
    return dialogs_.saveImageName(this, tr("Save image As..."), lastFolder, filter, selectedFilter);
}

void Polyvane::viewWarning(const QString& text) {
    // The warning is shown with an empty title.
    dialogs_.show(ShellDialogs::Kind::Warning, this, QString(), text);
}

void Polyvane::reloadMaterialsPanel(bool redraw) { refreshFilterPanel(panel(PanelKind::Materials), redraw); }

bool Polyvane::ijkPanelNumbers(int ijk[3]) const { return ::ijkNumbers(panel(PanelKind::IJK), ijk); }
void Polyvane::ijkPanelRedrawEdges() { ::ijkRedrawEdges(panel(PanelKind::IJK)); }
void Polyvane::intersectionReread() { ::intersectionReread(panel(PanelKind::Intersect)); }
void Polyvane::clipPlaneMoved(const double p[3], const double n[3]) {
    ::clipPlaneMoved(panel(PanelKind::Intersect), p, n);
}
int Polyvane::opacityPanelValue() const { return ::opacityValue(panel(PanelKind::Opacity)); }

// Without an Objects panel, nothing is selected.
void Polyvane::selectInTree(ModelClass* model) {
    if (ObjectsControl* objects = objectsControl()) objects->selectOnly(model);
}

void Polyvane::deleteSelected() {
    // Without an Objects panel, nothing is deleted.
    if (ObjectsControl* objects = objectsControl()) objects->contextMenuDeleteElement();
}

void Polyvane::updateState() { setButtonsAndPanelsState(); }

// Maps the view's left/right flag to the dock area whose width is wanted.
int Polyvane::dockColumnWidth(bool left) const {
    return dockAreaWidth(left ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea);
}
