// Polygon edges that belong to exactly one polygon (kinds 3..99), as sorted (smaller, larger)
// vertex pairs; optionally only those of polygons of one material.
#pragma once

#include <utility>
#include <vector>

class Mesh;

std::vector<std::pair<int, int>> singleEdges(const Mesh& mesh, int onlyMaterial, bool filterMaterial);
// Replaces the mesh's indexed line set with these edges.
void storeEdgeLines(Mesh& mesh, const std::vector<std::pair<int, int>>& edges);
