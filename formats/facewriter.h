// Polygon lines shared by the OFF, PLY and OBJ writers.
#pragma once

#include <string>

class ModelClass;
class Grid;

// Face lines of every mesh, then of every grid. With `countPrefix` a line starts with its
// vertex count, otherwise with "f "; indices are written plus `base`.
void writeFaces(const ModelClass& model, std::string& out, bool countPrefix, int base, bool writeMaterials);
void writeGridFaces(std::string& out, const Grid& grid, long long firstVertex, bool countPrefix,
                    int base = 0);
// Number of face lines writeFaces produces for a mesh or a grid.
long long meshFaceLineCount(const class Mesh& mesh);
long long gridFaceLineCount(const Grid& grid);
