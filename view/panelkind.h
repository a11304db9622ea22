// The dock panels around the view, in the order of the main window's panel table. The view,
// the panels and the window state all name panels by this one enumeration.
#pragma once

// The values run from 0 without gaps and index per-panel arrays of PanelKindCount entries:
// a new kind goes before `Count` and needs a row in each of those tables.
enum class PanelKind {
    // The model tree.
    Objects,
    // The colour legend.
    Gradient,
    Stereo3D,
    // Neighbourhoods of cells and vertices, created hidden.
    Neighbours,
    // The plane cut.
    Intersect,
    // Coordinate surfaces of structured grids.
    IJK,
    Opacity,
    // The function that colours the current model.
    Function,
    // Isosurfaces.
    Iso,
    // The palette.
    ColorSize,
    // The filter panels: by zone, by material number (which also renumbers), by primitive kind.
    Zones,
    Materials,
    // The picked vertex's coordinates.
    Point,
    // The third filter panel, created hidden.
    Primitives,
    Count
};
constexpr int PanelKindCount = int(PanelKind::Count);
