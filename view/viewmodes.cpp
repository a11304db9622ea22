// View mode commands: switches of the target models, their draw data and the panels the
// modes need.
#include <QAction>
#include <QActionGroup>

#include "model/modelclass.h"
#include "view/glwidget.h"

namespace {
// A command without its action (no main window) behaves as if the action were checked.
bool checked(const QAction* a) { return !a || a->isChecked(); }
// These helpers do nothing when the action is missing.
void checkAction(QAction* a, bool on) {
    if (a) a->setChecked(on);
}
void enableAction(QAction* a, bool on) {
    if (a) a->setEnabled(on);
}
// True when the model has either vertex functions or cell functions.
bool hasFunctions(const ModelClass& m) {
    return !m.functionNames.isEmpty() || !m.cellFunctionNames.isEmpty();
}
}  // namespace

void GLWidget::changeViewPoint(bool on) {
    // Every target has its draw data rebuilt with drawDataFlag false.
    verticesHeldBack_ = false;
    for (ModelClass* m : commandTargets()) {
        m->setViewVertices(on);
        m->drawDataFlag = false;
        rebuildDrawData(*m, true);
    }
    updateGL();
}

void GLWidget::changeViewEdgesContour() { changeViewEdges(1); }
void GLWidget::changeViewEdgesSurface() { changeViewEdges(2); }

// Type 1 is the contour action and type 2 the surface action, and at most one of them stays
// checked. When the clicked action is checked, its mode is used and the other action is unchecked.
// When it is unchecked, the mode is 0 and both end unchecked. Without actions, checked() is true,
// so the mode equals the type.
void GLWidget::changeViewEdges(int type) {
    QAction* contour = actions_.actionViewContourEdges;
    QAction* surface = actions_.actionViewSurfaceEdges;
    makeCurrent();
    for (ModelClass* m : commandTargets()) {
        int mode = 0;
        if (checked(contour) && type == 1) {
            mode = 1;
            checkAction(contour, true);
        } else if (checked(surface) && type == 2) {
            mode = 2;
            checkAction(surface, true);
        } else {
            checkAction(contour, false);
        }
        checkAction(type == 1 ? surface : contour, false);
        m->setEdgesMode(mode);
        m->drawDataFlag = false;
        rebuildDrawData(*m, true);
    }
    // The IJK panel redraws its edges once, after every target.
    host_->ijkPanelRedrawEdges();
    updateGL();
}

void GLWidget::changeViewFaces(int type) {
    // The status text is replaced while building and restored at the end.
    const QString previous = statusText();
    setStatusText(tr("Building model..."));
    makeCurrent();
    for (ModelClass* m : commandTargets()) {
        // Any type other than 5 drops existing colour lines.
        if (m->view.ViewColorLines && type != 5) {
            m->setViewColorLines(false);
            m->dropColorLines();
        }
        if (type >= 1 && type <= 5) {
            // Choosing the faces mode already in use switches faces off (mode 0) and unchecks
            // every action of the group.
            if (m->view.FacesMode == type) {
                m->setFacesMode(0);
                if (QActionGroup* g = actions_.facesGroup) {
                    // An exclusive group keeps one action checked; lift that while clearing.
                    const bool exclusive = g->isExclusive();
                    g->setExclusive(false);
                    for (QAction* a : g->actions()) a->setChecked(false);
                    g->setExclusive(exclusive);
                }
            } else {
                m->setFacesMode(type);
            }
        }
        // Type 6 (iso) skips the material refresh and rebuild. Mode 4 rebuilds with false and
        // opens the Materials panel; every other mode rebuilds with true and closes it.
        if (type != 6) {
            m->refreshMaterials();
            if (host_->hasPanel(PanelKind::Materials)) host_->reloadMaterialsPanel(false);
            m->drawDataFlag = true;
            if (m->view.FacesMode == 4) {
                rebuildDrawData(*m, false);
                if (!host_->hasPanel(PanelKind::Materials)) host_->createPanel(PanelKind::Materials);
            } else {
                rebuildDrawData(*m, true);
                if (host_->hasPanel(PanelKind::Materials)) host_->removePanel(PanelKind::Materials);
            }
        }
        // The panels are decided for each target in turn, so the last target's state wins. The
        // colour-lines action is enabled only when the current model's three ijk numbers are all
        // -1. The Function panel is opened here but never closed.
        if (m->view.FacesMode != 5 || !hasFunctions(*m)) {
            if (host_->hasPanel(PanelKind::ColorSize)) host_->removePanel(PanelKind::ColorSize);
            enableAction(actions_.actionViewColorLines, false);
            checkAction(actions_.actionViewColorLines, false);
        } else {
            if (!host_->hasPanel(PanelKind::Function)) host_->createPanel(PanelKind::Function);
            if (!host_->hasPanel(PanelKind::ColorSize)) host_->createPanel(PanelKind::ColorSize);
            const ModelClass* c = modelList_.current();
            enableAction(actions_.actionViewColorLines,
                         c && c->ijkNumbers[0] == -1 && c->ijkNumbers[1] == -1 && c->ijkNumbers[2] == -1);
        }
        // The Gradient legend needs mode 5, a palette that is not white, and functions.
        if (m->view.FacesMode != 5 || palette_.white || !hasFunctions(*m)) {
            if (host_->hasPanel(PanelKind::Gradient)) host_->removePanel(PanelKind::Gradient);
        } else if (!host_->hasPanel(PanelKind::Gradient)) {
            host_->createPanel(PanelKind::Gradient);
        }
        if (type == 7) {
            if (!host_->hasPanel(PanelKind::Intersect)) host_->createPanel(PanelKind::Intersect);
            host_->panelChangeView(PanelKind::Intersect);
        } else if (type == 6) {
            if (!host_->hasPanel(PanelKind::Iso)) host_->createPanel(PanelKind::Iso);
            host_->panelChangeView(PanelKind::Iso);
        }
    }
    updateView();
    setStatusText(previous);
}

void GLWidget::changeViewFacesNormal() { changeViewFaces(1); }
void GLWidget::changeViewFacesSurface() { changeViewFaces(2); }
void GLWidget::changeViewFacesHidden() { changeViewFaces(3); }
void GLWidget::changeViewFacesMaterial() { changeViewFaces(4); }
void GLWidget::changeViewFacesFunction() { changeViewFaces(5); }
void GLWidget::changeViewIso() { changeViewFaces(6); }

void GLWidget::changeViewCubeIntersect() {
    if (modelList_.currentIndex() <= 0) return;
    ModelClass* m = modelList_.current();
    m->resetPick();
    // Unless CutState is 2, the Intersect panel handles the command. At 2, the cut is released and
    // CutState goes back to 0.
    if (m->view.CutState != 2) {
        host_->panelChangeView(PanelKind::Intersect);
        return;
    }
    m->view.CutState = 0;
    makeCurrent();
    m->releaseMeshCut();
    if (host_->hasPanel(PanelKind::Materials)) host_->reloadMaterialsPanel(false);
    // This is true only when the action exists and is checked.
    if (checked(actions_.actionViewColorLines) && actions_.actionViewColorLines)
        host_->panelChangeView(PanelKind::ColorSize);
    else
        updateGL();
}

void GLWidget::changeViewBBox() {
    ModelClass* m = modelList_.current();
    if (!m) return;
    m->view.ViewBBox = !m->view.ViewBBox;
    // The model flag is copied to every zone so the zones follow the toggle.
    for (int k = 0; k < m->zoneCount(); ++k) m->zone(k)->ViewBBox = m->view.ViewBBox;
    updateGL();
}

void GLWidget::changeViewInnerEdges() {
    ModelClass* m = modelList_.current();
    if (!m) return;
    m->view.ViewInnerEdges = !m->view.ViewInnerEdges;
    for (int k = 0; k < m->zoneCount(); ++k) m->zone(k)->ViewInnerEdges = m->view.ViewInnerEdges;
    // Draw data is rebuilt only when the model has meshes.
    if (!m->meshes.isEmpty()) {
        m->prepareData();
        m->drawDataFlag = true;
        rebuildDrawData(*m, false);
    }
    updateGL();
}

void GLWidget::changeShowAxes() {
    if (ModelClass* m = modelList_.current()) m->view.ShowAxes = !m->view.ShowAxes;
    updateGL();
}

void GLWidget::changeViewColorLines() {
    const bool on = checked(actions_.actionViewColorLines);
    makeCurrent();
    for (ModelClass* m : commandTargets()) {
        m->setViewColorLines(on);
        // New lines take the palette's size, period and alpha.
        if (on)
            m->generateLines(palette_.size, palette_.period, palette_.alpha);
        else
            m->dropColorLines();
        m->drawDataFlag = false;
        rebuildDrawData(*m, true);
    }
    // The palette panel regenerates the lines from its own settings and refreshes the legend.
    if (on && host_->hasPanel(PanelKind::ColorSize))
        host_->panelChangeView(PanelKind::ColorSize);
    else
        updateGL();
}

void GLWidget::changeViewTransparent(bool on) {
    if (on) {
        // Turning transparency on takes the opacity panel's value; turning it off uses 255, fully
        // opaque.
        host_->createPanel(PanelKind::Opacity);
        changeOpacity(host_->opacityPanelValue());
    } else {
        host_->removePanel(PanelKind::Opacity);
        changeOpacity(255);
    }
    updateGL();
}

void GLWidget::changeOpacity(int a) {
    // The stored alpha is clamped to 0..255 and the palette texture rebuilt. Models count as
    // transparent only while the action is checked and a is not 255; a = 128 gives an opacity of
    // about 0.502.
    palette_.alpha = std::max(0, std::min(a, 255));
    rebuildPalette();
    const bool transparent = checked(actions_.actionViewTransparent) && a != 255;
    makeCurrent();
    for (ModelClass* m : commandTargets()) m->setOpacity(transparent, a / 255.0);
    updateGL();
}

void GLWidget::changeShowIn3D() {
    ModelClass* m = modelList_.current();
    if (!m) return;
    m->view.stereoOn = !m->view.stereoOn;
    if (m->view.stereoOn) {
        host_->createPanel(PanelKind::Stereo3D);
    } else {
        // Switching stereo off forces orthographic mode.
        m->orthoMode = true;
        host_->removePanel(PanelKind::Stereo3D);
    }
    updateView();
}

void GLWidget::removeMesh() {
    makeCurrent();
    host_->deleteSelected();
    updateGL();
}

void GLWidget::massSelectClick(bool flag) {
    massSelect_ = flag;
    // The rubber band is cleared; the grabbed image is dropped only when mass select goes off.
    band_ = QRect();
    if (!flag) grabbed_ = QImage();
}

void GLWidget::massSelectCheckClick(bool flag) {
    if (modelList_.currentIndex() > 0) modelList_.current()->setMassSelect(flag);
}

void GLWidget::massSelectClearClick() {
    // The select-material action is disabled even when no model with an index above 0 is current.
    enableAction(actions_.actionEditSelectMaterial, false);
    if (modelList_.currentIndex() > 0) {
        ModelClass* m = modelList_.current();
        for (Mesh* mesh : m->meshes) {
            mesh->SelectedPrimitives.clear();
            mesh->SelectedVertices.clear();
            mesh->buildSelectedFaces();  // none without selected primitives
            mesh->dropSelectedTriangles();
        }
        enableAction(actions_.actionMassSelectClean, false);
        recompileSelection(*m);
    }
    updateGL();
}

void GLWidget::rulerClick() {
    // A missing ruler action counts as checked, so this acts only when the action exists and is
    // unchecked; it then clears both the pick and the ruler point.
    if (modelList_.currentIndex() <= 0 || checked(actions_.actionRuler)) return;
    ModelClass* m = modelList_.current();
    m->pickList = m->pickZone = m->pickElement = m->pickMode = -1;
    m->rulerList = m->rulerZone = m->rulerElement = m->rulerMode = -1;
    updateGL();
}
