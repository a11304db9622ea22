/*
 * Derives the main window's title, action enable and check states, and panel operations from the
 * model list's current entry and a few view flags, returning them as a WindowState record that
 * touches no widget. Steps are assigned in order, and a later assignment to the same action or
 * panel overrides an earlier one, so the order of the blocks in stateForList matters. Any action
 * the code never assigns keeps empty optionals, so the main window leaves that action as it is.
 */
#include "app/windowstate.h"

#include <QCoreApplication>

#include "model/modelclass.h"
#include "model/modellist.h"

// The program name is translated in the "MainWindow" context, while the " v" prefix and the
// version number are appended untranslated.
QString programTitle() {
    return QCoreApplication::translate("MainWindow", "Polyvane") + QStringLiteral(" v") +
           QStringLiteral("1.1.10");
}

namespace {

// True only while the current model's picked primitive is a vertex, that is, pickedVertex() is
// non-null.
bool pickIsVertex(const ModelClass& m) { return m.pickedVertex() != nullptr; }

// Every action a model command needs; disabled together while nothing is loaded.
const ActionId kModelActions[] = {
    ActionId::MoveCenter,
    ActionId::Refresh,
    ActionId::Remove,
    ActionId::SaveAsMESH,
    ActionId::SaveAsOFF,
    ActionId::ModelInfo,
    ActionId::ViewPoint,
    ActionId::ViewContourEdges,
    ActionId::ViewSurfaceEdges,
    ActionId::ViewFacesNormal,
    ActionId::ViewFacesSurface,
    ActionId::ViewFacesHidden,
    ActionId::ViewFacesMaterial,
    ActionId::ViewFacesFunction,
    ActionId::ViewIsoIntersect,
    ActionId::ViewCubeIntersect,
    ActionId::ViewColorLines,
    ActionId::ViewTransparent,
    ActionId::ShowAxes,
    ActionId::StartPosition,
    ActionId::ShowIn3D,
    ActionId::Print,
    ActionId::Ruler,
    ActionId::Splice,
    ActionId::MassSelect,
    ActionId::FMZCM,
    ActionId::EditPoint,
    ActionId::RotateX,
    ActionId::RotateY,
    ActionId::RotateZ,
    ActionId::Rescale,
    ActionId::FindBorderEdges,
    ActionId::FindBorderMaterialEdges,
    ActionId::TransformAllAsActive,
    ActionId::MoveAllToSelect,
    ActionId::MassSelectClean,
    ActionId::EditSelectMaterial,
};

// Order matters: FacesMode values 1 to 6 index this array at FacesMode - 1, so mode 4 maps to
// ViewFacesMaterial and mode 5 to ViewFacesFunction.
const ActionId kFacesGroup[] = {ActionId::ViewFacesNormal,   ActionId::ViewFacesSurface,
                                ActionId::ViewFacesHidden,   ActionId::ViewFacesMaterial,
                                ActionId::ViewFacesFunction, ActionId::ViewIsoIntersect};

}  // namespace

namespace {

WindowState stateForList(const ModelListClass& list, const WindowStateInput& input) {
    WindowState s;
    // The list must have a current entry, because it is dereferenced without a check.
    const ModelClass& a = *list.current();
    const bool hasMeshes = !a.meshes.isEmpty();
    const bool hasGrids = !a.grids.isEmpty();
    const bool vertexFunctions = a.hasVertexFunctions();
    const bool cellFunctions = a.hasCellFunctions();

    s.title = programTitle();
    // Each of these seven panels is removed first and, with op None, stays removed unless a later
    // step gives it an op. For example, Opacity comes back only through the Show set when the
    // model is transparent.
    for (PanelKind k : {PanelKind::IJK, PanelKind::Opacity, PanelKind::Function, PanelKind::Gradient,
                        PanelKind::Zones, PanelKind::Materials, PanelKind::ColorSize})
        s.panel(k) = {true, PanelOp::None};
    // Refreshed rather than rebuilt, so its mode and level survive a change of model; it
    // exists only while a loaded model is current.
    s.panel(PanelKind::Neighbours).op = PanelOp::Remove;
    s.check(ActionId::ShowFullScreen, input.fullScreen);
    s.enable(ActionId::Preferences, true);

    // A list of at most one entry counts as nothing loaded. Actions and panels not named on this
    // path keep empty or earlier steps, and the title stays the bare program title.
    if (list.count() <= 1) {
        for (ActionId id : kModelActions) s.enable(id, false);
        s.saveAsMenuEnabled = false;
        for (ActionId id : {ActionId::ViewBoundingBox, ActionId::ViewInnerEdges, ActionId::MassSelectCheck})
            s.actions[id] = {false, false};
        return s;
    }

    for (ActionId id : {ActionId::Ruler,
                        ActionId::MoveCenter,
                        ActionId::Refresh,
                        ActionId::Remove,
                        ActionId::SaveAsMESH,
                        ActionId::SaveAsOFF,
                        ActionId::ModelInfo,
                        ActionId::ViewPoint,
                        ActionId::ViewContourEdges,
                        ActionId::ViewSurfaceEdges,
                        ActionId::ViewCubeIntersect,
                        ActionId::ViewColorLines,
                        ActionId::ViewTransparent,
                        ActionId::ShowAxes,
                        ActionId::StartPosition,
                        ActionId::Print,
                        ActionId::ViewBoundingBox,
                        ActionId::ViewInnerEdges,
                        ActionId::RotateX,
                        ActionId::RotateY,
                        ActionId::RotateZ,
                        ActionId::Rescale,
                        ActionId::Splice,
                        ActionId::FindBorderEdges})
        s.enable(id, true);
    // The whole faces group is enabled here, but later steps may disable ViewIsoIntersect,
    // ViewFacesMaterial and ViewFacesFunction again.
    for (ActionId id : kFacesGroup) s.enable(id, true);
    s.saveAsMenuEnabled = true;
    // 3D is offered only when the view's GL format has stereo buffers, and it is checked from the
    // model's stereoOn.
    s.actions[ActionId::ShowIn3D] = {input.stereoBuffers, a.view.stereoOn != 0};

    // Entry 0 gets no mass selection, no material editing, no colour lines and no all-model
    // transforms, and both its Neighbours and Primitives panels are removed.
    if (list.currentIndex() == 0) {
        s.actions[ActionId::MassSelectCheck] = {false, false};
        for (ActionId id : {ActionId::MassSelectClean, ActionId::EditSelectMaterial, ActionId::ViewColorLines,
                            ActionId::TransformAllAsActive, ActionId::MoveAllToSelect})
            s.enable(id, false);
        s.panel(PanelKind::Neighbours).op = PanelOp::Remove;
        s.panel(PanelKind::Primitives).op = PanelOp::Remove;
    } else {
        s.actions[ActionId::MassSelectCheck] = {true, a.massSelect};
        const bool selected = a.hasSelectedPrimitives();
        s.enable(ActionId::MassSelectClean, selected);
        s.enable(ActionId::EditSelectMaterial, selected);
        // Transforming all models needs another loaded model besides the current one. For example,
        // a count of 2 is entry 0 plus one model, so these stay off, while a count of 3 enables
        // them.
        if (list.count() <= 2) {
            s.enable(ActionId::TransformAllAsActive, false);
            s.enable(ActionId::MoveAllToSelect, false);
        } else {
            s.enable(ActionId::TransformAllAsActive, true);
            s.enable(ActionId::MoveAllToSelect, pickIsVertex(a));
        }
        s.panel(PanelKind::Neighbours).op = PanelOp::Refresh;
    }

    // This overrides the Primitives op set by either branch above, so a model without meshes never
    // keeps that panel.
    if (!hasMeshes)
        s.panel(PanelKind::Primitives).op = PanelOp::Remove;
    else
        s.panel(PanelKind::Primitives).op = PanelOp::Refresh;

    s.title = a.fileName + QStringLiteral(" ( ") + a.displayName() + QStringLiteral(" ) - ") + programTitle();

    s.check(ActionId::ViewPoint, a.view.ViewVertices != 0);
    const int edges = a.view.EdgesMode;
    // Trace of the edges mode: 0 unchecks both. Without grids, any non-zero mode shows as surface
    // edges with contour disabled, so mode 1 becomes surface. With grids, 1 checks contour and 2
    // checks surface, and any other non-zero value leaves both checks untouched.
    if (edges == 0) {
        s.check(ActionId::ViewContourEdges, false);
        s.check(ActionId::ViewSurfaceEdges, false);
    }
    if (!hasGrids) {
        if (edges != 0) {
            s.check(ActionId::ViewContourEdges, false);
            s.check(ActionId::ViewSurfaceEdges, true);
        }
        s.enable(ActionId::ViewContourEdges, false);
    } else {
        s.enable(ActionId::ViewContourEdges, true);
        if (edges == 1) {
            s.check(ActionId::ViewContourEdges, true);
            s.check(ActionId::ViewSurfaceEdges, false);
        } else if (edges == 2) {
            s.check(ActionId::ViewContourEdges, false);
            s.check(ActionId::ViewSurfaceEdges, true);
        }
    }

    // Every faces action is cleared here so that the check set from FacesMode below leaves exactly
    // one checked.
    for (ActionId id : kFacesGroup) s.check(id, false);

    s.enable(ActionId::ViewCubeIntersect, true);
    s.panel(PanelKind::Intersect).op = PanelOp::Create;
    s.intersectReread = true;

    if (!hasGrids) {
        s.actions[ActionId::ViewIsoIntersect] = {false, false};
    } else {
        s.enable(ActionId::ViewIsoIntersect, true);
        s.panel(PanelKind::Iso).op = PanelOp::Create;
    }

    if (hasMeshes && a.meshes.first()->hasMaterials()) {
        s.enable(ActionId::MassSelect, true);
        // Only the unchecking is forced; while the view is in mass-select mode, the check is left
        // as it is.
        if (!input.massSelectMode) s.check(ActionId::MassSelect, false);
        s.enable(ActionId::FMZCM, false);
        s.enable(ActionId::FindBorderMaterialEdges, true);
        if (a.view.FacesMode == 4) {
            s.refreshMaterials = true;
            s.panel(PanelKind::Materials).op = PanelOp::Create;
        }
    } else {
        s.actions[ActionId::ViewFacesMaterial] = {false, false};
        s.switchMassSelectOff = true;
        s.actions[ActionId::MassSelect] = {false, false};
        s.enable(ActionId::FMZCM, true);
        s.enable(ActionId::FindBorderMaterialEdges, false);
    }

    const int faces = a.view.FacesMode;
    // A FacesMode outside 1 to 6 leaves the whole faces group unchecked.
    if (faces >= 1 && faces <= 6) s.check(kFacesGroup[faces - 1], true);

    s.enable(ActionId::ViewFacesFunction, vertexFunctions || cellFunctions);

    // This must run after the FacesMode check above, since it reads that result; it is true only
    // for FacesMode 5.
    const bool functionsChecked = s.actions[ActionId::ViewFacesFunction].checked.value_or(false);
    if (functionsChecked && !a.isoDerived) {
        // Colour lines are offered only when all three ijkNumbers are -1.
        const bool on = a.ijkNumbers[0] == -1 && a.ijkNumbers[1] == -1 && a.ijkNumbers[2] == -1;
        // Never left checked while it cannot be used: it would draw lines without a palette.
        s.actions[ActionId::ViewColorLines] = {on, on && a.view.ViewColorLines != 0};
    } else {
        s.actions[ActionId::ViewColorLines] = {false, false};
    }

    s.check(ActionId::ViewTransparent, a.view.Transparent != 0);
    s.check(ActionId::ShowAxes, a.view.ShowAxes != 0);

    if (hasGrids) s.panel(PanelKind::IJK).op = PanelOp::Show;
    if (a.view.Transparent) s.panel(PanelKind::Opacity).op = PanelOp::Show;
    if (vertexFunctions || cellFunctions) {
        s.panel(PanelKind::Function).op = PanelOp::Show;
        // The function cell box is set only when the model has vertex or cell functions, and is
        // true when functionLocation is 2; otherwise it stays empty and the widget is untouched.
        s.functionCellBox = a.functionLocation == 2;
    }
    if (functionsChecked) {
        s.panel(PanelKind::Gradient).op = PanelOp::Show;
        s.panel(PanelKind::ColorSize).op = PanelOp::Show;
    }
    if (a.zoneCount() > 1) s.panel(PanelKind::Zones).op = PanelOp::Show;
    // This replaces the Create op given to the Iso panel earlier, so the panel is shown when the
    // model has grids and hidden otherwise.
    s.panel(PanelKind::Iso).op = hasGrids ? PanelOp::Show : PanelOp::Hide;

    s.check(ActionId::ViewCubeIntersect, a.view.CutState == 2);
    s.check(ActionId::ViewBoundingBox, a.view.ViewBBox != 0);
    s.check(ActionId::ViewInnerEdges, a.view.ViewInnerEdges != 0);
    s.enable(ActionId::EditPoint, pickIsVertex(a));
    return s;
}

}  // namespace

// This is the public entry point; it forwards unchanged to stateForList.
WindowState computeWindowState(const ModelListClass& list, const WindowStateInput& input) {
    return stateForList(list, input);
}
