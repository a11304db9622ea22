// Mass selection: the volume a rubber band sweeps through a model and the rules that turn the
// vertices inside it into selected primitives of the model's meshes. No GL: the view hands in
// the matrices of the last frame and, when asked for visible primitives only, what its ID pass
// saw.
#pragma once

#include <vector>

#include "model/kindtable.h"
#include "model/zone.h"

class ModelClass;

// Per-primitive flags of one mesh ([kind][index], 1 = set); absent means "not known".
using PrimitiveMask = KindTable<unsigned char, KIND_COUNT, true>;

// The band's volume in model coordinates: 8 corners and the 6 planes through its faces.
struct SelectionFrustum {
    // (left, top), (right, top), (right, bottom), (left, bottom), each at window depth -1 then +1.
    double points[8][3] = {};
    // Left, right, top, bottom, near, far as a·x + b·y + c·z + d with unit normals; opposite
    // planes are paired (0, 1), (2, 3), (4, 5), and the two of a pair face the same way.
    double planes[6][4] = {};
    // False for a band without width or height or a camera that cannot be inverted: then
    // nothing is inside.
    bool valid = false;

    // Between both planes of every pair: the product of the two plane values is not positive.
    bool contains(const double p[3]) const;
};

// The frustum of the widget-pixel rectangle spanned by (x0, y0) and (x1, y1) (y downward, any
// corner order), unprojected through a frame's column-major modelview and projection and its GL
// viewport (x, y, width, height).
SelectionFrustum selectionFrustum(int x0, int y0, int x1, int y1, const double modelview[16],
                                  const double projection[16], const int viewport[4]);

// One flag per vertex of `mesh` (1 inside); `inside` is resized to the vertex count. Returns how
// many are inside. Runs on the machine's cores.
int markInsideVertices(const Mesh& mesh, const SelectionFrustum& frustum, std::vector<unsigned char>& inside);

// The primitives behind the face triangles flagged in `triangles` (one byte per face triangle of
// the mesh, in draw order), through `TriangleSources`: a primitive is set when any of its
// triangles is. A shorter array leaves the rest unset.
PrimitiveMask primitivesOfTriangles(const Mesh& mesh, const std::vector<unsigned char>& triangles);

// How a band changes a selection.
struct SelectionRules {
    bool allPoints = true;  // a primitive needs all its vertices inside, else any one
    bool multi = false;     // add to or remove from the selection instead of replacing it
    bool add = true;        // with multi: add (left button alone), else remove
    int material = -1;      // only primitives of this material; negative for any
};

// Applies the vertex flags to the mesh's `SelectedPrimitives` (made, one byte per primitive of
// every kind the mesh holds, when absent). A primitive takes part only when the filters show it
// (its kind, `ShownPrimitives`, `shownMaterials` when non-empty and the mesh has materials),
// it matches `rules.material` and, with `visible` given and present, it is flagged there.
// Replacing clears every primitive that does not take part. Returns the number of primitives
// inside the band that took part.
int selectPrimitives(Mesh& mesh, const std::vector<unsigned char>& inside, const SelectionRules& rules,
                     const QList<int>& shownMaterials, const PrimitiveMask* visible = nullptr);

// The whole band on the current model: stores the frustum in `model.selectionFrustum`, marks the
// vertices of the meshes the zone filter shows and returns how many are inside (grids take no
// part). When some are, every mesh's selection follows `rules` (a hidden mesh only loses its
// selection when it is replaced) and rebuilds its selected faces and triangles; when none are,
// nothing changes. `visible`, when given, holds one mask per mesh in `model.meshes` order.
int massSelect(ModelClass& model, const SelectionFrustum& frustum, const SelectionRules& rules,
               const std::vector<PrimitiveMask>* visible = nullptr);
