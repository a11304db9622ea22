// How a newly loaded model starts out on screen, for the viewer's load and the headless render.
#pragma once

class ModelClass;

// The points a model's vertex dots would cover: every vertex with "draw all points", else the
// vertices of the surface faces of its meshes and the surface points of its grids. Counting
// stops past `limit`, which is all a caller asks about (a model starts with its dots only up
// to a limit).
long long drawnPointCount(const ModelClass& m, long long limit);
