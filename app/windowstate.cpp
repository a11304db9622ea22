#include "app/windowstate.h"

#include <QCoreApplication>

#include "model/modelclass.h"
#include "model/modellist.h"

QString programTitle() {
    return QCoreApplication::translate("MainWindow", "Polyvane") + QStringLiteral(" v") +
           QStringLiteral("1.1.10");
}

namespace {

bool pickIsVertex(const ModelClass& m) { return m.pickedVertex() != nullptr; }

// Every action a model command needs; disabled together while nothing is loaded.
const ActionId kModelActions[] = {
    ActMoveCenter,
    ActRefresh,
    ActRemove,
    ActSaveAsMESH,
    ActSaveAsOFF,
    ActModelInfo,
    ActViewPoint,
    ActViewContourEdges,
    ActViewSurfaceEdges,
    ActViewFacesNormal,
    ActViewFacesSurface,
    ActViewFacesHidden,
    ActViewFacesMaterial,
    ActViewFacesFunction,
    ActViewIsoIntersect,
    ActViewCubeIntersect,
    ActViewColorLines,
    ActViewTransparent,
    ActShowAxes,
    ActStartPosition,
    ActShowIn3D,
    ActPrint,
    ActRuler,
    ActSplice,
    ActMassSelect,
    ActFMZCM,
    ActEditPoint,
    ActRotateX,
    ActRotateY,
    ActRotateZ,
    ActRescale,
    ActFindBorderEdges,
    ActFindBorderMaterialEdges,
    ActTransformAllAsActive,
    ActMoveAllToSelect,
    ActMassSelectClean,
    ActEditSelectMaterial,
};

const ActionId kFacesGroup[] = {ActViewFacesNormal,   ActViewFacesSurface,  ActViewFacesHidden,
                                ActViewFacesMaterial, ActViewFacesFunction, ActViewIsoIntersect};

}  // namespace

namespace {

WindowState stateForList(const ModelListClass& list, const WindowStateInput& input) {
    WindowState s;
    const ModelClass& a = *list.current();
    const bool hasMeshes = !a.meshes.isEmpty();
    const bool hasGrids = !a.grids.isEmpty();
    const bool vertexFunctions = a.hasVertexFunctions();
    const bool cellFunctions = a.hasCellFunctions();

    s.title = programTitle();
    for (PanelKind k : {PanelKind::IJK, PanelKind::Opacity, PanelKind::Function, PanelKind::Gradient,
                        PanelKind::Zones, PanelKind::Materials, PanelKind::ColorSize})
        s.panel(k) = {true, PanelOp::None};
    // Refreshed rather than rebuilt, so its mode and level survive a change of model; it
    // exists only while a loaded model is current.
    s.panel(PanelKind::Neighbours).op = PanelOp::Remove;
    s.check(ActShowFullScreen, input.fullScreen);
    s.enable(ActPreferences, true);

    if (list.count() <= 1) {
        for (ActionId id : kModelActions) s.enable(id, false);
        s.saveAsMenuEnabled = false;
        for (ActionId id : {ActViewBoundingBox, ActViewInnerEdges, ActMassSelectCheck})
            s.actions[id] = {false, false};
        return s;
    }

    for (ActionId id : {ActRuler,
                        ActMoveCenter,
                        ActRefresh,
                        ActRemove,
                        ActSaveAsMESH,
                        ActSaveAsOFF,
                        ActModelInfo,
                        ActViewPoint,
                        ActViewContourEdges,
                        ActViewSurfaceEdges,
                        ActViewCubeIntersect,
                        ActViewColorLines,
                        ActViewTransparent,
                        ActShowAxes,
                        ActStartPosition,
                        ActPrint,
                        ActViewBoundingBox,
                        ActViewInnerEdges,
                        ActRotateX,
                        ActRotateY,
                        ActRotateZ,
                        ActRescale,
                        ActSplice,
                        ActFindBorderEdges})
        s.enable(id, true);
    for (ActionId id : kFacesGroup) s.enable(id, true);
    s.saveAsMenuEnabled = true;
    s.actions[ActShowIn3D] = {input.stereoBuffers, a.view.stereoOn != 0};

    if (list.currentIndex() == 0) {
        s.actions[ActMassSelectCheck] = {false, false};
        for (ActionId id : {ActMassSelectClean, ActEditSelectMaterial, ActViewColorLines,
                            ActTransformAllAsActive, ActMoveAllToSelect})
            s.enable(id, false);
        s.panel(PanelKind::Neighbours).op = PanelOp::Remove;
        s.panel(PanelKind::Primitives).op = PanelOp::Remove;
    } else {
        s.actions[ActMassSelectCheck] = {true, a.massSelect};
        const bool selected = a.hasSelectedPrimitives();
        s.enable(ActMassSelectClean, selected);
        s.enable(ActEditSelectMaterial, selected);
        if (list.count() <= 2) {
            s.enable(ActTransformAllAsActive, false);
            s.enable(ActMoveAllToSelect, false);
        } else {
            s.enable(ActTransformAllAsActive, true);
            s.enable(ActMoveAllToSelect, pickIsVertex(a));
        }
        s.panel(PanelKind::Neighbours).op = PanelOp::Refresh;
    }

    if (!hasMeshes)
        s.panel(PanelKind::Primitives).op = PanelOp::Remove;
    else
        s.panel(PanelKind::Primitives).op = PanelOp::Refresh;

    s.title = a.fileName + QStringLiteral(" ( ") + a.displayName() + QStringLiteral(" ) - ") + programTitle();

    s.check(ActViewPoint, a.view.ViewVertices != 0);
    const int edges = a.view.EdgesMode;
    if (edges == 0) {
        s.check(ActViewContourEdges, false);
        s.check(ActViewSurfaceEdges, false);
    }
    if (!hasGrids) {
        if (edges != 0) {
            s.check(ActViewContourEdges, false);
            s.check(ActViewSurfaceEdges, true);
        }
        s.enable(ActViewContourEdges, false);
    } else {
        s.enable(ActViewContourEdges, true);
        if (edges == 1) {
            s.check(ActViewContourEdges, true);
            s.check(ActViewSurfaceEdges, false);
        } else if (edges == 2) {
            s.check(ActViewContourEdges, false);
            s.check(ActViewSurfaceEdges, true);
        }
    }

    for (ActionId id : kFacesGroup) s.check(id, false);

    s.enable(ActViewCubeIntersect, true);
    s.panel(PanelKind::Intersect).op = PanelOp::Create;
    s.intersectReread = true;

    if (!hasGrids) {
        s.actions[ActViewIsoIntersect] = {false, false};
    } else {
        s.enable(ActViewIsoIntersect, true);
        s.panel(PanelKind::Iso).op = PanelOp::Create;
    }

    if (hasMeshes && a.meshes.first()->hasMaterials()) {
        s.enable(ActMassSelect, true);
        if (!input.massSelectMode) s.check(ActMassSelect, false);
        s.enable(ActFMZCM, false);
        s.enable(ActFindBorderMaterialEdges, true);
        if (a.view.FacesMode == 4) {
            s.refreshMaterials = true;
            s.panel(PanelKind::Materials).op = PanelOp::Create;
        }
    } else {
        s.actions[ActViewFacesMaterial] = {false, false};
        s.switchMassSelectOff = true;
        s.actions[ActMassSelect] = {false, false};
        s.enable(ActFMZCM, true);
        s.enable(ActFindBorderMaterialEdges, false);
    }

    const int faces = a.view.FacesMode;
    if (faces >= 1 && faces <= 6) s.check(kFacesGroup[faces - 1], true);

    s.enable(ActViewFacesFunction, vertexFunctions || cellFunctions);

    const bool functionsChecked = s.actions[ActViewFacesFunction].checked.value_or(false);
    if (functionsChecked && !a.isoDerived) {
        const bool on = a.ijkNumbers[0] == -1 && a.ijkNumbers[1] == -1 && a.ijkNumbers[2] == -1;
        // Never left checked while it cannot be used: it would draw lines without a palette.
        s.actions[ActViewColorLines] = {on, on && a.view.ViewColorLines != 0};
    } else {
        s.actions[ActViewColorLines] = {false, false};
    }

    s.check(ActViewTransparent, a.view.Transparent != 0);
    s.check(ActShowAxes, a.view.ShowAxes != 0);

    if (hasGrids) s.panel(PanelKind::IJK).op = PanelOp::Show;
    if (a.view.Transparent) s.panel(PanelKind::Opacity).op = PanelOp::Show;
    if (vertexFunctions || cellFunctions) {
        s.panel(PanelKind::Function).op = PanelOp::Show;
        s.functionCellBox = a.functionLocation == 2;
    }
    if (functionsChecked) {
        s.panel(PanelKind::Gradient).op = PanelOp::Show;
        s.panel(PanelKind::ColorSize).op = PanelOp::Show;
    }
    if (a.zoneCount() > 1) s.panel(PanelKind::Zones).op = PanelOp::Show;
    s.panel(PanelKind::Iso).op = hasGrids ? PanelOp::Show : PanelOp::Hide;

    s.check(ActViewCubeIntersect, a.view.CutState == 2);
    s.check(ActViewBoundingBox, a.view.ViewBBox != 0);
    s.check(ActViewInnerEdges, a.view.ViewInnerEdges != 0);
    s.enable(ActEditPoint, pickIsVertex(a));
    return s;
}

}  // namespace

WindowState computeWindowState(const ModelListClass& list, const WindowStateInput& input) {
    return stateForList(list, input);
}
