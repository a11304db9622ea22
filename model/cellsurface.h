// The level surface inside one hexahedral grid cell, shared by the isosurfaces and the smooth
// plane cut. Each cell is split into 24 tetrahedra (an edge of a face, the face centre and the
// cell centre), so the surface needs no case table and has no ambiguous faces.
#pragma once

#include <vector>

class Grid;
class Mesh;

// Polygons of a surface under construction. Every polygon has its own points (nothing is
// shared), so a polygon's points are consecutive. Points are computed in single precision and
// kept as doubles, and the corner lists are those of the zone, so both move into it as they are.
struct SurfaceBuffer {
    int attributeCount = 0;                     // values carried and interpolated with every point
    std::vector<double> points;                 // x, y, z per point
    std::vector<float> attributes;              // attributeCount per point
    std::vector<int> triangles, quads;          // point numbers, 3 or 4 per polygon
    std::vector<int> triangleCells, quadCells;  // source cell of each polygon

    int pointCount() const { return int(points.size() / 3); }
};

// Moves the points and polygons into a mesh zone, every polygon of material 0; the buffer keeps
// its attributes and source cells.
void moveSurfaceInto(SurfaceBuffer& s, Mesh& zone);

// Corner order C0..C7: (i,j,k), (i+1,j,k), (i+1,j+1,k), (i,j+1,k), then the same at k+1.
struct CellCorners {
    float pos[8][3];
    float value[8];
    const float* attributes[8];  // attributeCount values per corner, or null when none
};

// Gathers the corners of cell (i, j, k); a "+1" on an axis of size 1 stays on the same layer.
// `values` holds one value per grid vertex; `attributes`, when given, attributeCount per vertex.
void gatherCell(const Grid& g, int i, int j, int k, const float* values, const float* attributes,
                int attributeCount, CellCorners& c);
void gatherCell(const Grid& g, int i, int j, int k, const double* values, CellCorners& c);

// Appends the surface at `level` of one cell; `cell` is recorded as the source of its polygons.
// The cell's polygons are appended whole or, on an allocation failure, not at all.
void cellSurface(const CellCorners& c, float level, int cell, SurfaceBuffer& out);

// One quadrilateral from a cell face lying wholly on the level; the faces are tried in the
// order of the cell surface. False when no face lies on it.
bool cellFaceOnLevel(const CellCorners& c, float level, int cell, SurfaceBuffer& out);

// Signs of the corner values against `level`: counts of corners below, on and above it.
inline void cornerSigns(const float v[8], float level, int& below, int& on, int& above) {
    below = on = above = 0;
    for (int q = 0; q < 8; ++q) {
        if (v[q] < level)
            ++below;
        else if (v[q] > level)
            ++above;
        else if (v[q] == level)
            ++on;
    }
}
