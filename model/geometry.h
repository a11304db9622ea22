// Small geometry helpers shared by the topology, draw-buffer and IJK builds.
#pragma once

// Everything here is header-only and pure apart from gridBuild's debug line; nothing keeps
// state between calls, so the builds may run it on several threads at once.
#include <QDebug>
#include <cmath>
#include <new>
#include <vector>

#include "model/zone.h"

// Unit normal of (p1 - p0) x (p2 - p0), left unnormalised when it is too short to normalise.
// Each point is 3 values in model coordinates; the normal points to the side from which
// p0, p1, p2 run counter-clockwise. Worked in double whatever T is.
// A degenerate triangle (cross product shorter than 1e-10) gives that short vector, often
// (0, 0, 0), not an error; NaN coordinates give NaN components.
template <class T>
void flatNormal(const T* p0, const T* p1, const T* p2, float n[3]) {
    const double u[3] = {double(p1[0]) - p0[0], double(p1[1]) - p0[1], double(p1[2]) - p0[2]};
    const double w[3] = {double(p2[0]) - p0[0], double(p2[1]) - p0[1], double(p2[2]) - p0[2]};
    double c[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    if (len >= 1e-10)
        for (double& x : c) x /= len;
    for (int a = 0; a < 3; ++a) n[a] = float(c[a]);
}

// Appends triangle (a, b, c) of `vertices` as float points with its flat normal at each point.
// a, b, c are 0-based vertex numbers the caller has checked against `vertices` (x, y, z per
// vertex); 9 floats go to each of `tris` and `normals`.
// Appends only: the vectors' earlier contents stay, and may reallocate (std::bad_alloc).
// Nothing is checked here: an index out of range reads outside `vertices`.
inline void appendFlatTriangle(const std::vector<double>& vertices, int a, int b, int c,
                               std::vector<float>& tris, std::vector<float>& normals) {
    const double* p[3] = {&vertices[3 * size_t(a)], &vertices[3 * size_t(b)], &vertices[3 * size_t(c)]};
    float n[3];
    flatNormal(p[0], p[1], p[2], n);
    for (const double* q : p) {
        tris.insert(tris.end(), {float(q[0]), float(q[1]), float(q[2])});
        normals.insert(normals.end(), n, n + 3);
    }
}

// Palette texture coordinate of a grid's vertex (location 1) or cell (location 2) function
// `row`: (x - min) / range, where a missing function or value reads as min. A negative row or
// another location reads every value as min. It points into the grid's function, so the grid
// must outlive it and keep its functions unchanged. `range` must not be 0: the caller picks a
// safe divisor. `at` is the vertex or cell index, 0-based.
// Cheap to make (a pointer and two floats): a build makes one per function it colours by.
struct GridTexCoord {
    // Keeps a pointer to the function row, not a copy: cheap to make per grid and per build.
    GridTexCoord(const Grid& g, int row, int location, float min, float range) : min(min), range(range) {
        if (row < 0) return;
        if (location == 1 && size_t(row) < g.Functions.size()) values = &g.Functions[size_t(row)];
        if (location == 2 && size_t(row) < g.CellFunctions.size()) values = &g.CellFunctions[size_t(row)];
    }
    // An index past the function's values reads as min (coordinate 0), as a missing function does.
    float operator()(size_t at) const {
        const double x = values && at < values->size() ? (*values)[at] : double(min);
        return float((x - double(min)) / double(range));
    }
    // Null when the row or location gives no function; then every value reads as min.
    const std::vector<double>* values = nullptr;
    // As given: min maps to 0 and min + range to 1; values outside give coordinates outside 0..1.
    float min, range;
};

// The smallest and largest finite value seen; 0..0 while there is none. Values are taken as
// float first, so one beyond the float range counts as infinite and is skipped.
struct FiniteRange {
    // lo and hi are valid only when `seen`; add() never throws.
    bool seen = false;
    float lo = 0, hi = 0;
    void add(double v) {
        const float x = float(v);
        if (!std::isfinite(x)) return;
        if (!seen || x < lo) lo = x;
        if (!seen || x > hi) hi = x;
        seen = true;
    }
};

// The sizes agree with the vertex array, so (i, j, k) lookups stay inside it. Every grid
// build checks this first: a reader's sizes come from the file and are not trusted.
// Spare values in Vertices beyond the SizeI*SizeJ*SizeK points are tolerated; a
// CountOfVertices other than that product is not.
inline bool gridConsistent(const Grid& g) {
    if (g.SizeI < 1 || g.SizeJ < 1 || g.SizeK < 1) return false;
    const long long n = (long long)g.SizeI * g.SizeJ * g.SizeK;
    return n == g.CountOfVertices && g.Vertices.size() >= size_t(3 * n);
}

// Thrown inside the grid builds to leave with a result code (1..9 as for loading); only
// gridBuild catches it, so it must not escape a build.
struct BuildError {
    // A result code of 1..9; 0 would read as success.
    int code;
};

// Runs one grid build: a BuildError gives its code, running out of memory 4; either failure
// leaves "Error in function: " and the build's name in the debug output. `body` returns 0 or
// a code itself; any other exception passes through.
// `name` is a C string that names the build in the debug line ("Error in function: name").
// `body` runs once, on the calling thread, and its return value is passed through.
template <class Body>
int gridBuild(const char* name, Body&& body) {
    try {
        return body();
    } catch (const BuildError& e) {
        qDebug() << "Error in function:" << name;
        return e.code;
    } catch (const std::bad_alloc&) {
        qDebug() << "Error in function:" << name;
        return 4;
    }
}
