// The dock panels around the view, in the order of the main window's panel table. The view,
// the panels and the window state all name panels by this one enumeration.
#pragma once

enum class PanelKind {
    Objects,
    Gradient,
    Stereo3D,
    Neighbours,
    Intersect,
    IJK,
    Opacity,
    Function,
    Iso,
    ColorSize,
    Zones,
    Materials,
    Point,
    Primitives,
    Count
};
constexpr int PanelKindCount = int(PanelKind::Count);
