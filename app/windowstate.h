// The state of the main window's actions, panels and title for the active model: computed as
// a record from the model list alone, then applied to the widgets by the main window.
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <optional>

#include "view/panelkind.h"

class ModelListClass;

// Every action of the main window, in menu-table order; `Count` is the number of actions.
enum class ActionId {
    Open,
    Refresh,
    Remove,
    Print,
    ClearRecentFiles,
    Close,
    SaveAsMESH,
    SaveAsOFF,
    SaveAsVTK,
    SaveAsOBJ,
    SaveAsPLY,
    SaveAsDAT,
    SaveAsBinarySTL,
    SaveAsTextSTL,
    SaveAsStarCD,
    SaveAsImage,
    ModelInfo,
    Preferences,
    About,
    StartPosition,
    Rescale,
    ViewPoint,
    ViewContourEdges,
    ViewSurfaceEdges,
    ViewFacesNormal,
    ViewFacesSurface,
    ViewFacesHidden,
    ViewFacesMaterial,
    ViewFacesFunction,
    ViewIsoIntersect,
    ViewCubeIntersect,
    ViewColorLines,
    ViewTransparent,
    ShowAxes,
    ViewBoundingBox,
    ViewInnerEdges,
    MoveCenter,
    RotateX,
    RotateY,
    RotateZ,
    ShowIn3D,
    ShowFullScreen,
    Ruler,
    MassSelect,
    MassSelectCheck,
    MassSelectClean,
    EditSelectMaterial,
    Splice,
    FMZCM,
    EditPoint,
    FindBorderEdges,
    FindBorderMaterialEdges,
    MoveAllToSelect,
    TransformAllAsActive,
    Count
};

// One T per action, indexed by ActionId (value-initialised: null pointers, empty steps).
template <typename T>
struct ActionArray {
    std::array<T, std::size_t(ActionId::Count)> items{};

    T& operator[](ActionId id) { return items[std::size_t(id)]; }
    const T& operator[](ActionId id) const { return items[std::size_t(id)]; }
};

// Every ActionId in order, for loops over all actions.
constexpr std::array<ActionId, std::size_t(ActionId::Count)> allActionIds() {
    std::array<ActionId, std::size_t(ActionId::Count)> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = ActionId(i);
    return ids;
}

enum class PanelOp {
    None,
    Remove,
    Create,   // create when absent
    Show,     // create when absent, then show
    Hide,     // hide when present
    Refresh,  // refresh when present, else create
};

struct PanelStep {
    bool removeFirst = false;  // removed before `op`, so a shown panel is always a fresh one
    PanelOp op = PanelOp::None;
};

// Empty optionals leave the action as it is.
struct ActionStep {
    std::optional<bool> enabled;
    std::optional<bool> checked;
};

struct WindowState {
    QString title;
    ActionArray<ActionStep> actions;
    std::array<PanelStep, PanelKindCount> panels;
    std::optional<bool> saveAsMenuEnabled;
    bool switchMassSelectOff = false;  // the view leaves mass-select mode
    bool refreshMaterials = false;     // the active model rebuilds its material list
    bool intersectReread = false;      // the intersection panel re-reads the model
    std::optional<bool> functionCellBox;

    void enable(ActionId a, bool on) { actions[a].enabled = on; }
    void check(ActionId a, bool on) { actions[a].checked = on; }
    PanelStep& panel(PanelKind k) { return panels[int(k)]; }
    const PanelStep& panel(PanelKind k) const { return panels[int(k)]; }
};

// What the state depends on besides the model list.
struct WindowStateInput {
    bool fullScreen = false;
    bool stereoBuffers = false;   // the view's GL format has stereo buffers
    bool massSelectMode = false;  // the view is in mass-select mode
};

// The actions, panels and title for the list's current model.
WindowState computeWindowState(const ModelListClass& list, const WindowStateInput& input);

// "Polyvane v1.1.10", translated in the main window's context.
QString programTitle();
