// The dock panels of the derived views (function colouring, palette, legend, plane cut,
// isosurfaces, IJK surfaces, stereo, opacity): how the host creates them, and the
// questions the view and the window state ask them. Each function takes the host's current
// panel pointer; with null it does nothing and answers as if the panel were absent.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "view/panelkind.h"

class GLWidget;
class ModelClass;
class PanelHost;
class QDockWidget;
class QWidget;

// A fresh panel of `kind` with its form, or null for kinds that are not derived-view panels.
// `host` must outlive the panel.
QDockWidget* createDerivedPanel(PanelKind kind, QWidget* parent, GLWidget* view, PanelHost* host);

// `ChangeView()` of the intersection, isosurface or palette panel.
void derivedPanelChangeView(QDockWidget* panel);
// The intersection panel's "Draw clipping rectangle" is checked.
bool clipRectangleOn(const QDockWidget* intersect);
// The IJK panel shows a coordinate surface: writes its I, J, K and returns true.
bool ijkNumbers(const QDockWidget* ijk, int out[3]);
// The IJK panel redraws its plane edges when "Edges in intersections" is on and a surface shown.
void ijkRedrawEdges(QDockWidget* ijk);
// The intersection panel re-reads the current model's plane.
void intersectionReread(QDockWidget* intersect);
// A mouse gesture moved the clip plane: the intersection panel takes the plane and recomputes.
void clipPlaneMoved(QDockWidget* intersect, const double point[3], const double normal[3]);
// The opacity panel's slider value (255 without the panel).
int opacityValue(const QDockWidget* opacity);
// After the window state is applied: the function panel rebuilds its function choice and sets
// "Functions in faces"; the isosurface panel re-reads whether the model has vertex functions.
void refreshFunctionPanel(QDockWidget* function, bool cellFunctions);
void refreshIsoPanel(QDockWidget* iso);

namespace derived {
// Takes a model built from `source` into the view's list under it (the source is hidden), with
// the view's "draw all points" choice, recolours every model and makes the new one current.
// Returns it, now owned by the list.
ModelClass* adoptDerivedModel(GLWidget& view, std::unique_ptr<ModelClass> model, ModelClass* source);
}  // namespace derived
