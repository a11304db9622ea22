// Single-click picking without GL: the element a GL selection pass would report under a window
// position, found on the CPU so that no selection buffer can overflow and a million triangles
// take milliseconds.
#pragma once

class ModelClass;
class Grid;

// What a pick looks for: one drawn vertex or one face triangle.
enum class PickKind { Vertex = 1, Face = 2 };

// Side of the pick square in pixels: vertices are hit within a 15 x 15 square, faces only by the
// pixel under the cursor.
constexpr int kVertexPickSide = 15;
constexpr int kFacePickSide = 1;

// The winner of a pick. `list` is 1 for a mesh and 2 for a grid, -1 when nothing was hit; `zone`
// indexes `meshes` or `grids`. `drawn` is the number of the view point (vertex pick) or of the
// face triangle (face pick) within its zone; `element` is the vertex number of that view point,
// or the triangle again. `depth` is the window depth (0..1) of the nearest part of the winner
// inside the pick square.
struct PickHit {
    int list = -1;
    int zone = -1;
    int drawn = -1;
    int element = -1;
    double depth = 1;
    bool hit() const { return list > 0; }
};

// Every drawn primitive of the shown zones that reaches into the pick square centred at
// (x, viewport[3] - y) (x, y are widget pixels with y downward) and lies within the depth range
// is a hit. The hit whose part inside the square comes nearest wins; depths are compared as the
// selection buffer stores them (single precision), and on equal depth the primitive drawn first
// wins: meshes before grids, zone by zone, view points or face triangles in their draw order.
// Matrices are column-major as GL takes them (the ones the last frame used for the model).
// Face triangles are read through Zone::copyFaceTriangles, vertices through the zones' view
// point numbers and `Vertices`. A vertex pick builds the view points of shown zones that still
// have them pending, hence the non-const model. Safe on any thread that owns the model.
PickHit pickElement(ModelClass& model, int x, int y, PickKind kind, const int viewport[4],
                    const double modelview[16], const double projection[16]);

// The faces of grid cell (i, j, k) as 12 triangles, 9 doubles each (3 corners x x, y, z, model
// coordinates): the box of vertices [i, i1] x [j, j1] x [k, k1] with i1 = min(i + 1, SizeI - 1)
// and so on. Returns 12, or 0 (nothing written) when the cell or its vertices are not in the grid.
int cellBoxTriangles(const Grid& grid, const int cell[3], double out[12 * 9]);
