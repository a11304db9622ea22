// Polygon lines shared by the OFF, PLY and OBJ writers.
#pragma once

#include <string>

class ModelClass;
class Grid;

// Face lines of every mesh, then of every grid. With `countPrefix` a line starts with its
// vertex count, otherwise with "f "; indices are written plus `base`.
// Vertices are numbered across zones in write order (meshes, then grids), so the vertex lines
// must be written in that order too. A mesh writes its stored polygons (kinds 1 and 2 as lines
// of one and two indices) and every face of every volume cell, shared faces twice; with
// `writeMaterials` and a mesh that has materials each line ends in its material. Appends only.
void writeFaces(const ModelClass& model, std::string& out, bool countPrefix, int base, bool writeMaterials);
// Every quadrilateral of the grid, inner ones included, each once; no material. Indices are
// 0-based from `firstVertex` plus `base`. A grid with a size below 1 writes nothing.
void writeGridFaces(std::string& out, const Grid& grid, long long firstVertex, bool countPrefix,
                    int base = 0);
// Number of face lines writeFaces produces for a mesh or a grid, for a header written first.
long long meshFaceLineCount(const class Mesh& mesh);
long long gridFaceLineCount(const Grid& grid);
