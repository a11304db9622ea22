// What the Neighbours panel asks of a model: each operation finds its start in the model (the
// pick state, or the given zone and numbers), runs the zone's neighbourhood operation and
// rebuilds the selected faces and triangles of the meshes it changed. None compiles lists or
// repaints: the caller runs prepareDataForDraw. A model with meshes is treated as a mesh model;
// its grids take part only through growCurrentSelection. Each returns true when it recomputed
// something, false when its start is missing (nothing changes then).
#pragma once

class ModelClass;

// Grows every mesh's selection by `levels` passes. With multi-select off and a mesh face picked,
// the picked face's primitive alone is that mesh's selection first, and multi-select is left on.
// A picked grid face boxes the cells within levels - 1 of the cell behind it.
bool growCurrentSelection(ModelClass& model, int levels, bool oneLevel);
// Around the picked vertex: the primitives using it grown by levels - 1 passes, or on a grid
// model (no meshes) the box of the cells around it.
bool selectPickedVertexNeighbours(ModelClass& model, int levels, bool oneLevel);
// Primitive `index` of `kind` in mesh `zone` grown by levels - 1 passes; leaves multi-select on.
bool selectMeshCellNeighbours(ModelClass& model, int zone, int kind, int index, int levels, bool oneLevel);
// The box of the cells within levels - 1 of cell (i, j, k) of grid `zone`.
bool selectGridCellBox(ModelClass& model, int zone, int i, int j, int k, int levels);
// Makes vertex `vertex` of zone `zone` the picked element: of a mesh when the model has meshes,
// else of a grid. The ruler is left alone and nothing is selected; false (no change) when the
// zone holds no such vertex.
bool pickVertexByNumber(ModelClass& model, int zone, int vertex);
