// Isosurfaces of a grid function, and the cell surface they share with the smooth plane cut.
#include <QDebug>
#include <algorithm>
#include <cmath>
#include <new>

#include "model/cellsurface.h"
#include "model/colors.h"
#include "model/functionrange.h"
#include "model/geometry.h"
#include "model/modelclass.h"
#include "model/parallel.h"

namespace {

// Faces of the cell in corner numbers; the polygon order of every surface follows it.
constexpr int kCellFaces[6][4] = {{4, 7, 6, 5}, {1, 2, 3, 0}, {5, 6, 2, 1},
                                  {0, 3, 7, 4}, {7, 3, 2, 6}, {5, 1, 0, 4}};

struct Node {
    const float* p;
    float v;
    const float* a;  // attributes, or null
};

// The polygons of one cell, gathered on the stack and appended to the surface in one step, so
// the surface arrays are checked for room once per cell rather than once per point, and an
// allocation failure never leaves half a polygon behind. A face lying on the level gives 4
// points, any other face at most 4 per tetrahedron of its 4.
struct CellPolygons {
    static constexpr int kMaxPoints = 6 * 16;
    static constexpr int kMaxPolygons = 6 * 4;
    int attributeCount = 0;
    float* attributes = nullptr;  // attributeCount per point
    int points = 0, polygons = 0, triangles = 0;
    float pos[kMaxPoints][3];
    unsigned char sizes[kMaxPolygons];
};

void pushNode(CellPolygons& out, const Node& n) {
    float* q = out.pos[out.points];
    q[0] = n.p[0];
    q[1] = n.p[1];
    q[2] = n.p[2];
    const int A = out.attributeCount;
    if (A > 0) std::copy(n.a, n.a + A, out.attributes + size_t(A) * size_t(out.points));
    ++out.points;
}

void pushBetween(CellPolygons& out, const Node& a, const Node& b, float level) {
    // A nearly flat edge puts the point on its first end instead of dividing by almost nothing.
    const float d = b.v - a.v;
    const float t = std::fabs(d) > (level - a.v) * 1e-4f ? (level - a.v) / d : 0.0f;
    float* q = out.pos[out.points];
    q[0] = a.p[0] + t * (b.p[0] - a.p[0]);
    q[1] = a.p[1] + t * (b.p[1] - a.p[1]);
    q[2] = a.p[2] + t * (b.p[2] - a.p[2]);
    const int A = out.attributeCount;
    if (A > 0) {
        float* x = out.attributes + size_t(A) * size_t(out.points);
        for (int k = 0; k < A; ++k) x[k] = a.a[k] + t * (b.a[k] - a.a[k]);
    }
    ++out.points;
}

// Closes the polygon made of the last `count` points: turned so that its normal
// (p1 - p0) x (p2 - p1) never points to -z.
void closePolygon(CellPolygons& out, int count) {
    const int start = out.points - count;
    const float* p0 = out.pos[start];
    const float* p1 = out.pos[start + 1];
    const float* p2 = out.pos[start + 2];
    const float nz = (p1[0] - p0[0]) * (p2[1] - p1[1]) - (p1[1] - p0[1]) * (p2[0] - p1[0]);
    if (nz < 0) {
        const int x = start + 1, y = start + count - 1;
        for (int c = 0; c < 3; ++c) std::swap(out.pos[x][c], out.pos[y][c]);
        const int A = out.attributeCount;
        if (A > 0)
            std::swap_ranges(out.attributes + size_t(A) * size_t(x),
                             out.attributes + size_t(A) * size_t(x + 1),
                             out.attributes + size_t(A) * size_t(y));
    }
    out.sizes[out.polygons++] = (unsigned char)count;
    out.triangles += count == 3;
}

// Appends the cell's polygons to the surface. Every array is grown before anything is
// written, so an allocation failure leaves the surface as it was.
void appendPolygons(const CellPolygons& c, int cell, SurfaceBuffer& out) {
    if (c.polygons == 0) return;
    const int A = out.attributeCount;
    const size_t T = size_t(c.triangles), Q = size_t(c.polygons) - T;
    auto grow = [](auto& v, size_t extra) {
        if (v.capacity() - v.size() < extra) v.reserve(std::max(v.size() + extra, 2 * v.capacity()));
    };
    grow(out.points, 3 * size_t(c.points));
    grow(out.attributes, size_t(A) * size_t(c.points));
    grow(out.triangles, 3 * T);
    grow(out.triangleCells, T);
    grow(out.quads, 4 * Q);
    grow(out.quadCells, Q);
    int next = out.pointCount();
    out.points.insert(out.points.end(), &c.pos[0][0], &c.pos[0][0] + 3 * size_t(c.points));
    if (A > 0)
        out.attributes.insert(out.attributes.end(), c.attributes,
                              c.attributes + size_t(A) * size_t(c.points));
    for (int p = 0; p < c.polygons; ++p) {
        if (c.sizes[p] == 3) {
            out.triangles.insert(out.triangles.end(), {next, next + 1, next + 2});
            out.triangleCells.push_back(cell);
        } else {
            out.quads.insert(out.quads.end(), {next, next + 1, next + 2, next + 3});
            out.quadCells.push_back(cell);
        }
        next += c.sizes[p];
    }
}

// Attribute room for one cell's points, kept between cells.
float* attributeScratch(int A) {
    thread_local std::vector<float> scratch;
    const size_t n = size_t(A) * (CellPolygons::kMaxPoints + 2);
    if (scratch.size() < n) scratch.resize(n);
    return scratch.data();
}

// A surface point of a tetrahedron: on the edge (a, b), or node a itself when a == b.
struct Cut {
    int a, b;
};

void tetrahedronSurface(const Node n[4], float level, CellPolygons& out) {
    int below = 0, above = 0;
    for (int q = 0; q < 4; ++q) {
        below += n[q].v < level;
        above += n[q].v > level;
    }
    if (below == 1 && above == 0) {
        // The level runs exactly through a face of the tetrahedron (a level through cell
        // diagonals does). Only the tetrahedron below the face emits it, so it is not doubled
        // by the one above, and not lost as it would be if only crossings counted.
        int on = 0;
        for (int q = 0; q < 4; ++q) on += n[q].v == level;
        if (on != 3) return;
        for (int q = 0; q < 4; ++q)
            if (n[q].v == level) pushNode(out, n[q]);
        closePolygon(out, 3);
        return;
    }
    if (below == 0 || above == 0) return;
    static constexpr int kPairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    Cut cuts[6];
    int count = 0;
    for (const auto& e : kPairs) {
        const float va = n[e[0]].v, vb = n[e[1]].v;
        if ((va < level && vb > level) || (va > level && vb < level)) cuts[count++] = {e[0], e[1]};
    }
    for (int q = 0; q < 4; ++q)
        if (n[q].v == level) cuts[count++] = {q, q};
    if (count != 3 && count != 4) return;
    if (count == 4) {
        // Four edge points (two corners on each side): the edge that shares no corner with
        // the first goes opposite it, so consecutive points lie on a common face.
        auto disjoint = [&](const Cut& x, const Cut& y) {
            return x.a != y.a && x.a != y.b && x.b != y.a && x.b != y.b;
        };
        for (int q = 1; q < 4; ++q)
            if (disjoint(cuts[0], cuts[q])) {
                std::swap(cuts[q], cuts[2]);
                break;
            }
    }
    for (int q = 0; q < count; ++q) {
        if (cuts[q].a == cuts[q].b)
            pushNode(out, n[cuts[q].a]);
        else
            pushBetween(out, n[cuts[q].a], n[cuts[q].b], level);
    }
    closePolygon(out, count);
}

// NaN stays NaN through these, so a cell touching a non-finite value is never taken.
inline float nanMin(float a, float b) { return (a <= b || a != a) ? a : b; }
inline float nanMax(float a, float b) { return (a >= b || a != a) ? a : b; }

}  // namespace

namespace {

template <class T>
void gatherCorners(const Grid& g, int i, int j, int k, const T* values, const float* attributes,
                   int attributeCount, CellCorners& c) {
    const int i1 = std::min(i + 1, g.SizeI - 1), j1 = std::min(j + 1, g.SizeJ - 1),
              k1 = std::min(k + 1, g.SizeK - 1);
    const int v[8] = {g.vertexIndex(i, j, k),    g.vertexIndex(i1, j, k), g.vertexIndex(i1, j1, k),
                      g.vertexIndex(i, j1, k),   g.vertexIndex(i, j, k1), g.vertexIndex(i1, j, k1),
                      g.vertexIndex(i1, j1, k1), g.vertexIndex(i, j1, k1)};
    for (int q = 0; q < 8; ++q) {
        const double* p = &g.Vertices[3 * size_t(v[q])];
        c.pos[q][0] = float(p[0]);
        c.pos[q][1] = float(p[1]);
        c.pos[q][2] = float(p[2]);
        c.value[q] = float(values[v[q]]);
        c.attributes[q] = attributeCount > 0 ? attributes + size_t(attributeCount) * size_t(v[q]) : nullptr;
    }
}

}  // namespace

void gatherCell(const Grid& g, int i, int j, int k, const float* values, const float* attributes,
                int attributeCount, CellCorners& c) {
    gatherCorners(g, i, j, k, values, attributes, attributeCount, c);
}

void gatherCell(const Grid& g, int i, int j, int k, const double* values, CellCorners& c) {
    gatherCorners(g, i, j, k, values, nullptr, 0, c);
}

void cellSurface(const CellCorners& c, float level, int cell, SurfaceBuffer& out) {
    const int A = out.attributeCount;
    CellPolygons polys;
    polys.attributeCount = A;
    // Centre attributes ([0] the cell, [1] the current face) go after the points' ones.
    polys.attributes = A > 0 ? attributeScratch(A) : nullptr;
    float* cellAttr = A > 0 ? polys.attributes + size_t(A) * CellPolygons::kMaxPoints : nullptr;
    float* faceAttr = A > 0 ? cellAttr + A : nullptr;
    float centre[2][3] = {{0, 0, 0}, {0, 0, 0}};
    float centreValue[2] = {0, 0};
    if (A > 0) std::fill(cellAttr, cellAttr + A, 0.0f);
    for (int q = 0; q < 8; ++q) {
        for (int a = 0; a < 3; ++a) centre[0][a] += c.pos[q][a] / 8;
        centreValue[0] += c.value[q] / 8;
        for (int k = 0; k < A; ++k) cellAttr[k] += c.attributes[q][k] / 8;
    }
    const Node cellNode{centre[0], centreValue[0], cellAttr};
    for (const auto& face : kCellFaces) {
        bool flat = true;
        for (int q : face) flat = flat && c.value[q] == level;
        if (flat) {
            for (int q : face) pushNode(polys, Node{c.pos[q], c.value[q], c.attributes[q]});
            closePolygon(polys, 4);
            continue;
        }
        // Nothing to do when the face, its centre and the cell centre are all on one side; the
        // centre's position and attributes are made only for faces the level can reach.
        int below = centreValue[0] < level ? 1 : 0;
        int above = centreValue[0] > level ? 1 : 0;
        for (int q : face) {
            below += c.value[q] < level;
            above += c.value[q] > level;
        }
        if (below == 5 || above == 5) {
            float v = 0;
            for (int q : face) v += c.value[q] / 4;
            if (v < level ? below == 5 : v > level && above == 5) continue;
        }
        centre[1][0] = centre[1][1] = centre[1][2] = 0;
        centreValue[1] = 0;
        if (A > 0) std::fill(faceAttr, faceAttr + A, 0.0f);
        for (int q : face) {
            for (int a = 0; a < 3; ++a) centre[1][a] += c.pos[q][a] / 4;
            centreValue[1] += c.value[q] / 4;
            for (int k = 0; k < A; ++k) faceAttr[k] += c.attributes[q][k] / 4;
        }
        const Node faceNode{centre[1], centreValue[1], faceAttr};
        for (int e = 0; e < 4; ++e) {
            const int q0 = face[e], q1 = face[(e + 1) % 4];
            const Node tet[4] = {{c.pos[q0], c.value[q0], c.attributes[q0]},
                                 {c.pos[q1], c.value[q1], c.attributes[q1]},
                                 faceNode,
                                 cellNode};
            tetrahedronSurface(tet, level, polys);
        }
    }
    appendPolygons(polys, cell, out);
}

void moveSurfaceInto(SurfaceBuffer& s, Mesh& zone) {
    const size_t T = s.triangleCells.size(), Q = s.quadCells.size();
    zone.CountOfVertices = s.pointCount();
    zone.Vertices.swap(s.points);
    zone.CountOfPrimitives[3] = int(T);
    zone.CountOfPrimitives[4] = int(Q);
    zone.Primitives[3].swap(s.triangles);
    zone.Primitives[4].swap(s.quads);
    zone.Materials.assign(KIND_COUNT, {});
    zone.Materials[3].assign(T, 0);
    zone.Materials[4].assign(Q, 0);
}

bool cellFaceOnLevel(const CellCorners& c, float level, int cell, SurfaceBuffer& out) {
    for (const auto& face : kCellFaces) {
        bool flat = true;
        for (int q : face) flat = flat && c.value[q] == level;
        if (!flat) continue;
        CellPolygons polys;
        polys.attributeCount = out.attributeCount;
        polys.attributes = out.attributeCount > 0 ? attributeScratch(out.attributeCount) : nullptr;
        for (int q : face) pushNode(polys, Node{c.pos[q], c.value[q], c.attributes[q]});
        closePolygon(polys, 4);
        appendPolygons(polys, cell, out);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------

DerivedResult ModelClass::buildIsosurfaces(const double* values, int count, ModelClass* source, int base) {
    if (!source) source = this;
    std::vector<double> levels;
    for (int i = 0; i < count && values; ++i)
        if (std::isfinite(values[i])) levels.push_back(values[i]);
    std::sort(levels.begin(), levels.end());
    if (levels.empty() || grids.isEmpty()) return {};

    const int cf = currentFunction;
    const FunctionRange range = functionRange(*this, false, isoFunctionRow(*this));
    const double fmin = range.min, fmax = range.max;
    double span = std::fabs(fmax - fmin);
    if (!(span > 0) || !std::isfinite(span)) span = 1;

    try {
        std::vector<SurfaceBuffer> surfaces(levels.size());
        std::vector<float> levelsF(levels.begin(), levels.end());
        std::vector<float> vlo, vhi;
        std::vector<std::vector<int>> cutCells(levels.size());
        for (int k = 0; k < grids.size(); ++k) {
            const Grid& g = *grids[k];
            const int row = functionRow(cf, g.CountOfFunctions);
            if (!gridConsistent(g) || g.CountOfFunctions <= 0 || size_t(row) >= g.Functions.size() ||
                g.Functions[size_t(row)].size() < size_t(g.CountOfVertices))
                continue;
            for (size_t i = 0; i < levels.size(); ++i)
                qDebug() << "isosurf num =" << i << "( func =" << levels[i] << "), zone num =" << k;
            const double* f = g.Functions[size_t(row)].data();
            const int I = g.SizeI, J = g.SizeJ, K = g.SizeK;
            const int ci = Grid::cellsAlong(I), cj = Grid::cellsAlong(J), ck = Grid::cellsAlong(K);
            vlo.resize(size_t(I));
            vhi.resize(size_t(I));
            // Classification streams over rows of cells: the smallest and largest value of the
            // four vertex rows around a cell row, then of each pair of neighbours along i. Only
            // cells whose corners reach a level are listed and cut, level by level; a
            // non-finite corner keeps a cell out.
            for (int kk = 0; kk < ck; ++kk) {
                const int k1 = std::min(kk + 1, K - 1);
                for (int jj = 0; jj < cj; ++jj) {
                    const int j1 = std::min(jj + 1, J - 1);
                    const double* r[4] = {
                        f + size_t(I) * size_t(jj + J * kk), f + size_t(I) * size_t(j1 + J * kk),
                        f + size_t(I) * size_t(jj + J * k1), f + size_t(I) * size_t(j1 + J * k1)};
                    for (int i = 0; i < I; ++i) {
                        float lo = 0, hi = 0;
                        for (int q = 0; q < 4; ++q) {
                            const double x = r[q][i];
                            const float v = std::isfinite(x) ? float(x) : std::nanf("");
                            lo = q == 0 ? v : nanMin(lo, v);
                            hi = q == 0 ? v : nanMax(hi, v);
                        }
                        vlo[size_t(i)] = lo;
                        vhi[size_t(i)] = hi;
                    }
                    const int cellRow = ci * (jj + cj * kk);
                    for (int ii = 0; ii < ci; ++ii) {
                        const int i1 = std::min(ii + 1, I - 1);
                        const float lo = nanMin(vlo[size_t(ii)], vlo[size_t(i1)]);
                        const float hi = nanMax(vhi[size_t(ii)], vhi[size_t(i1)]);
                        for (size_t l = 0; l < levelsF.size(); ++l)
                            if (lo <= levelsF[l] && levelsF[l] <= hi) cutCells[l].push_back(cellRow + ii);
                    }
                }
            }
            // The levels are independent surfaces: they are built side by side.
            parallelFor(int(levelsF.size()), [&](int l) {
                // About 37 points (9 triangles, 3 quadrilaterals) per cut cell on smooth data:
                // room for that up front saves growing buffers of hundreds of megabytes.
                SurfaceBuffer& s = surfaces[size_t(l)];
                CellCorners corners;
                const size_t n = cutCells[size_t(l)].size();
                s.points.reserve(s.points.size() + 3 * 40 * n);
                s.triangles.reserve(s.triangles.size() + 3 * 10 * n);
                s.triangleCells.reserve(s.triangleCells.size() + 10 * n);
                s.quads.reserve(s.quads.size() + 4 * 4 * n);
                s.quadCells.reserve(s.quadCells.size() + 4 * n);
                for (int cell : cutCells[size_t(l)]) {
                    const int ii = cell % ci, jj = (cell / ci) % cj, kk = cell / ci / cj;
                    gatherCell(g, ii, jj, kk, f, corners);
                    cellSurface(corners, levelsF[size_t(l)], cell, s);
                }
                std::vector<int>().swap(cutCells[size_t(l)]);
            });
        }

        auto D = std::make_unique<ModelClass>();
        const Grid& first = *grids[0];
        const QString functionName = functionNames.value(cf >= 0 && cf < functionNames.size() ? cf : 0);
        for (size_t i = 0; i < levels.size(); ++i) {
            SurfaceBuffer& s = surfaces[i];
            if (s.pointCount() == 0) continue;
            auto* Z = new Mesh;
            D->meshes.append(Z);
            moveSurfaceInto(s, *Z);
            copyZoneSettings(*Z, first);
            Z->Name = tr("Iso(") + functionName + tr("=") + QString::number(levels[i], 'g', 6) + tr(")");
            for (int a = 0; a < 3; ++a) {
                Z->BoxMin[a] = boxMin[a];
                Z->BoxMax[a] = boxMax[a];
                Z->Center[a] = center[a];
            }
            Z->ZoneNumber = int(i);
            // Blue at the function's minimum, red at its maximum.
            const double hue = std::min(std::max((1 - (levels[i] - fmin) / span) * 240.0, 0.0), 240.0);
            float rgb[3];
            hsvToRgb(hue, 1.0, 1.0, rgb);
            Z->OwnColor[0] = rgb[0];
            Z->OwnColor[1] = rgb[1];
            Z->OwnColor[2] = rgb[2];
            Z->OwnColor[3] = 1;
            s = SurfaceBuffer();
        }
        if (D->meshes.isEmpty()) return {};
        D->fileName = tr("Isosurface ") + fileName;
        D->makeDerived(source, 6, base);
        D->name = tr("Isosurface ") + name;
        D->isoDerived = true;
        D->functionLocation = 0;
        D->setFacesMode(1);
        return {0, std::move(D)};
    } catch (const std::bad_alloc&) {
        qDebug() << "Error in function: buildIsosurfaces";
        return {4, nullptr};
    }
}
