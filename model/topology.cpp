// Derived topology: boxes and ranges, the outer faces of unstructured meshes and the
// surface vertices, edges and triangles of structured grids.
#include <QDebug>
#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "model/geometry.h"
#include "model/modelclass.h"
#include "model/parallel.h"
#include "model/zone.h"

namespace {

template <class T>
void freeVector(std::vector<T>& v) {
    std::vector<T>().swap(v);
}

// A per-primitive flag that tolerates tables shorter than the primitive count.
bool maskSet(const KindTable<unsigned char, KIND_COUNT, true>& mask, int kind, int p, bool whenAbsent) {
    if (mask.empty() || mask[size_t(kind)].empty()) return whenAbsent;
    const std::vector<unsigned char>& v = mask[size_t(kind)];
    return size_t(p) < v.size() ? v[size_t(p)] != 0 : whenAbsent;
}

// The record count of every face size held (records of N + extra ints); sizes left empty by a
// build drop their slot, so a small mesh keeps no table entries for sizes it does not use.
void countRecords(KindTable<int, POLYGON_KINDS, false>& faces, KindCounts<POLYGON_KINDS>& counts, int extra) {
    faces.compact();
    counts.fill(0);
    try {
        faces.forEach([&](int n, const std::vector<int>& f) {
            if (n > 0) counts[size_t(n)] = int(f.size() / size_t(n + extra));
        });
    } catch (const std::bad_alloc&) {
        counts.fill(0);  // also called on the out-of-memory path, so it must not throw
    }
}

// The polygon kinds (3..99) the mesh holds primitives of, ascending.
std::vector<int> polygonKinds(const Mesh& m) {
    std::vector<int> kinds;
    m.Primitives.forEach([&](int kind, const std::vector<int>& p) {
        if (kind >= 3 && kind < POLYGON_KINDS && !p.empty()) kinds.push_back(kind);
    });
    return kinds;
}

bool indicesValid(const int* v, int count, int vertexCount) {
    for (int i = 0; i < count; ++i)
        if (v[i] < 0 || v[i] >= vertexCount) return false;
    return true;
}

// Volume cells in the order their faces are emitted.
constexpr int kCellOrder[4] = {KIND_TETRAHEDRON, KIND_HEXAHEDRON, KIND_PYRAMID, KIND_PRISM};

// Sort key of an N-vertex face record: its vertex indices ascending, then the material.
// `rec` breaks ties so that the first record of a run is the first one emitted.
template <int N>
struct FaceKey {
    int v[N];
    int mat;
    int rec;
    bool sameFace(const FaceKey& o) const {
        for (int i = 0; i < N; ++i)
            if (v[i] != o.v[i]) return false;
        return mat == o.mat;
    }
    bool operator<(const FaceKey& o) const {
        for (int i = 0; i < N; ++i)
            if (v[i] != o.v[i]) return v[i] < o.v[i];
        if (mat != o.mat) return mat < o.mat;
        return rec < o.rec;
    }
};

// Sorts the N-vertex records (stride `stride`) and keeps the unique ones; a run of equal
// records is dropped, or reduced to its first record when `keepFirstOfRun` is set.
template <int N>
void removeInnerFaces(std::vector<int>& records, int stride, bool withMaterial, bool keepFirstOfRun) {
    const size_t count = records.size() / size_t(stride);
    if (count == 0) return;
    auto lowest = [&](size_t r) {
        const int* rec = &records[r * size_t(stride)];
        int v = rec[0];
        for (int i = 1; i < N; ++i) v = std::min(v, rec[i]);
        return v;
    };
    auto keyOf = [&](size_t r, FaceKey<N>& k) {
        const int* rec = &records[r * size_t(stride)];
        // An inline insertion sort: std::sort on three or four ints costs library calls.
        for (int i = 0; i < N; ++i) {
            int j = i;
            for (; j > 0 && rec[i] < k.v[j - 1]; --j) k.v[j] = k.v[j - 1];
            k.v[j] = rec[i];
        }
        k.mat = withMaterial ? rec[N] : 0;
        k.rec = int(r);
    };
    int lo = lowest(0), hi = lo;
    for (size_t r = 1; r < count; ++r) {
        const int v = lowest(r);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    const long long span = (long long)hi - lo + 1;
    std::vector<FaceKey<N>> keys(count);
    if (span > 4 * (long long)count + 1024) {
        for (size_t r = 0; r < count; ++r) keyOf(r, keys[r]);
        std::sort(keys.begin(), keys.end());
    } else {
        // A comparison sort of millions of records dominated the outer faces of volume
        // meshes: place them by their lowest vertex first, then sort each (small) bucket. The
        // full ordering is kept within buckets, so the result is the one of a plain sort.
        std::vector<int> end(size_t(span) + 1, 0);
        for (size_t r = 0; r < count; ++r) ++end[size_t(lowest(r) - lo) + 1];
        for (size_t b = 0; b < size_t(span); ++b) end[b + 1] += end[b];
        for (size_t r = 0; r < count; ++r) keyOf(r, keys[size_t(end[size_t(lowest(r) - lo)]++)]);
        // end[b] now ends bucket b, which starts where bucket b - 1 ends.
        for (size_t b = 0; b < size_t(span); ++b) {
            FaceKey<N>* first = keys.data() + (b == 0 ? 0 : end[b - 1]);
            FaceKey<N>* last = keys.data() + end[b];
            if (last - first > 32) {
                std::sort(first, last);
                continue;
            }
            // Buckets hold a few dozen records; std::sort's insertion step moves them with a
            // library call per record.
            for (FaceKey<N>* i = first + 1; i < last; ++i) {
                const FaceKey<N> k = *i;
                FaceKey<N>* j = i;
                for (; j > first && k < j[-1]; --j) *j = j[-1];
                *j = k;
            }
        }
    }
    std::vector<int> out;
    out.reserve(records.size());
    for (size_t a = 0; a < count;) {
        size_t b = a + 1;
        while (b < count && keys[b].sameFace(keys[a])) ++b;
        if (b - a == 1 || keepFirstOfRun) {
            const int* rec = &records[size_t(keys[a].rec) * size_t(stride)];
            out.insert(out.end(), rec, rec + stride);
        }
        a = b;
    }
    records.swap(out);
}

// Appends the faces of one volume cell as records of (N indices [, material, kind, index]).
void emitCellFaces(const int* cell, int kind, int index, int material, bool fullRecord,
                   std::vector<int>& tris, std::vector<int>& quads) {
    const CellFaces& table = cellFaces(kind);
    for (int f = 0; f < table.count; ++f) {
        const CellFace& face = table.faces[f];
        std::vector<int>& dst = face.count == 3 ? tris : quads;
        for (int i = 0; i < face.count; ++i) dst.push_back(cell[face.v[i]]);
        if (fullRecord) {
            dst.push_back(material);
            dst.push_back(kind);
            dst.push_back(index);
        }
    }
}

// Triangles and quadrilaterals a cell contributes.
void cellFaceCounts(int kind, int& tris, int& quads) {
    const CellFaces& table = cellFaces(kind);
    tris = quads = 0;
    for (int f = 0; f < table.count; ++f) (table.faces[f].count == 3 ? tris : quads)++;
}

// Extends [lo, hi] by the zone range of function f; returns false when the zone has none.
bool extendRange(const std::vector<float>& zmin, const std::vector<float>& zmax, int count, int f,
                 FiniteRange& r) {
    if (f >= count || size_t(f) >= zmin.size() || size_t(f) >= zmax.size()) return false;
    const float a = zmin[size_t(f)], b = zmax[size_t(f)];
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    if (!r.seen || a < r.lo) r.lo = a;
    if (!r.seen || b > r.hi) r.hi = b;
    r.seen = true;
    return true;
}

// Model range of every function named in `names`, over the zones that have that function.
void modelRanges(const ModelClass& model, int names, bool cellFunctions, std::vector<float>& outMin,
                 std::vector<float>& outMax) {
    outMin.assign(size_t(names), 0.0f);
    outMax.assign(size_t(names), 0.0f);
    for (int f = 0; f < names; ++f) {
        FiniteRange r;
        for (int z = 0; z < model.zoneCount(); ++z) {
            const Zone* zone = model.zone(z);
            if (cellFunctions)
                extendRange(zone->CellFunctionsMin, zone->CellFunctionsMax, zone->CountOfCellFunctions, f, r);
            else
                extendRange(zone->FunctionsMin, zone->FunctionsMax, zone->CountOfFunctions, f, r);
        }
        outMin[size_t(f)] = r.lo;
        outMax[size_t(f)] = r.hi;
    }
}

// ---------------------------------------------------------------------------------------------
// Grid surfaces: the six faces of the block in the order the triangles, edges, texture
// coordinates and picks all share: k = 0, k = last, j = 0, j = last, i = 0, i = last.

void pushPoint(std::vector<float>& out, const Grid& g, int v) {
    const double* p = &g.Vertices[3 * size_t(v)];
    out.push_back(float(p[0]));
    out.push_back(float(p[1]));
    out.push_back(float(p[2]));
}

void pushSegment(std::vector<float>& out, const Grid& g, int a, int b) {
    pushPoint(out, g, a);
    pushPoint(out, g, b);
}

}  // namespace

int gridFaces(const Grid& g, GridFace faces[6]) {
    const int sizes[3] = {g.SizeI, g.SizeJ, g.SizeK};
    int n = 0;
    for (int axis = 2; axis >= 0; --axis) {
        const int last = sizes[axis] - 1;
        const int cellLast = std::max(sizes[axis] - 2, 0);
        // Running axes: i outer / j inner on K faces, i / k on J faces, j / k on I faces.
        const int outer = axis == 0 ? 1 : 0;
        const int inner = axis == 2 ? 1 : 2;
        faces[n++] = {axis, 0, 0, outer, inner, sizes[outer], sizes[inner]};
        if (sizes[axis] > 1) faces[n++] = {axis, last, cellLast, outer, inner, sizes[outer], sizes[inner]};
    }
    return n;
}

int GridFace::vertex(const Grid& g, int o, int n) const {
    int ijk[3];
    ijk[axis] = layer;
    ijk[outerAxis] = o;
    ijk[innerAxis] = n;
    return g.vertexIndex(ijk[0], ijk[1], ijk[2]);
}

// ---------------------------------------------------------------------------------------------
// Model

void ModelClass::assignListBases() {
    // Without a block of its own (a model prepared off the GUI thread, or with no view) every
    // zone keeps base 0, which is never deleted: a base counted up from 0 would name lists of
    // other models.
    for (int k = 0; k < zoneCount(); ++k) zone(k)->ListBase = listBase > 0 ? unsigned(listBase + 4 * k) : 0u;
}

int ModelClass::prepareData() {
    int firstError = 0;
    sceneSize = 0;
    assignListBases();
    parallelFor(meshes.size(), [this](int i) {
        Mesh* m = meshes[i];
        m->compactTables();
        m->computeSize();
        m->computeCellsFuncs();
        m->buildSurfaceFaces(QList<int>());
    });
    for (const Mesh* m : meshes) sceneSize = std::max(sceneSize, m->Extent);
    for (int j = 0; j < grids.size(); ++j) {
        Grid* g = grids[j];
        int r = g->computeSize();
        if (r == 0) r = g->computeCellsFuncs();
        if (r == 0) r = g->constructViewPoints();
        if (r == 0) {
            switch (g->EdgesMode) {
                case 1:
                    r = g->constructBoundEdges();
                    break;
                case 2:
                    r = g->constructSurfEdges();
                    break;
                case 0:
                    if (g->hasDrawData()) freeVector(g->draw().EdgeLines);
                    break;
                default:
                    break;  // mode 3 keeps the lines the IJK panel added
            }
        }
        if (r == 0) r = g->constructTriangles();
        if (r != 0) {
            // A broken grid must not hide the others: report it and go on.
            qDebug() << "Error in function: prepareData";
            if (firstError == 0) firstError = r;
            continue;
        }
        sceneSize = std::max(sceneSize, g->Extent);
    }

    // The box, ranges and clip point are needed by every caller, even after a failed grid.
    for (int a = 0; a < 3; ++a) boxMin[a] = boxMax[a] = 0;
    for (int z = 0; z < zoneCount(); ++z) {
        const Zone* zn = zone(z);
        for (int a = 0; a < 3; ++a) {
            if (z == 0 || zn->BoxMin[a] < boxMin[a]) boxMin[a] = zn->BoxMin[a];
            if (z == 0 || zn->BoxMax[a] > boxMax[a]) boxMax[a] = zn->BoxMax[a];
        }
    }
    for (int a = 0; a < 3; ++a) center[a] = (boxMin[a] + boxMax[a]) / 2;

    try {
        if (!functionNames.isEmpty())
            modelRanges(*this, functionNames.size(), false, functionsMin, functionsMax);
        if (!cellFunctionNames.isEmpty())
            modelRanges(*this, cellFunctionNames.size(), true, cellFunctionsMin, cellFunctionsMax);
    } catch (const std::bad_alloc&) {
        qDebug() << "Error in function: prepareData";
        if (firstError == 0) firstError = 4;
    }

    maxSizeI = maxSizeJ = maxSizeK = 0;
    for (const Grid* g : grids) {
        maxSizeI = std::max(maxSizeI, g->SizeI);
        maxSizeJ = std::max(maxSizeJ, g->SizeJ);
        maxSizeK = std::max(maxSizeK, g->SizeK);
    }
    for (int a = 0; a < 3; ++a) clipPlane->P[a] = double(center[a]);
    return firstError;
}

// ---------------------------------------------------------------------------------------------
// Cell-function ranges

int Mesh::computeCellsFuncs() {
    if (CellFunctions.empty()) return 0;
    try {
        const int fc = std::max(CountOfCellFunctions, 0);
        CellFunctionsMin.assign(size_t(fc), 0.0f);
        CellFunctionsMax.assign(size_t(fc), 0.0f);
        for (int f = 0; f < fc; ++f) {
            FiniteRange r;
            for (int k = 0; k < KIND_COUNT && size_t(k) < CellFunctions.size(); ++k) {
                const std::vector<double>& values = CellFunctions[size_t(k)];
                const size_t n = size_t(std::max(CountOfPrimitives[size_t(k)], 0));
                for (size_t p = 0; p < n; ++p) {
                    const size_t at = p * size_t(fc) + size_t(f);
                    if (at >= values.size()) break;
                    r.add(values[at]);
                }
            }
            CellFunctionsMin[size_t(f)] = r.lo;
            CellFunctionsMax[size_t(f)] = r.hi;
        }
        return 0;
    } catch (const std::bad_alloc&) {
        qDebug() << "Error in function: computeCellsFuncs";
        return 4;
    }
}

int Grid::computeCellsFuncs() {
    if (CellFunctions.empty()) return 0;
    try {
        const int fc = std::max(CountOfCellFunctions, 0);
        const size_t cells = size_t(std::max(cellCount(), 0LL));
        CellFunctionsMin.assign(size_t(fc), 0.0f);
        CellFunctionsMax.assign(size_t(fc), 0.0f);
        for (int f = 0; f < fc && size_t(f) < CellFunctions.size(); ++f) {
            const std::vector<double>& values = CellFunctions[size_t(f)];
            FiniteRange r;
            for (size_t c = 0; c < cells && c < values.size(); ++c) r.add(values[c]);
            CellFunctionsMin[size_t(f)] = r.lo;
            CellFunctionsMax[size_t(f)] = r.hi;
        }
        return 0;
    } catch (const std::bad_alloc&) {
        qDebug() << "Error in function: computeCellsFuncs";
        return 4;
    }
}

// ---------------------------------------------------------------------------------------------
// Mesh faces

int Mesh::buildSurfaceFaces(const QList<int>& filter) {
    SurfaceFaces.clear();
    SurfaceFaceCount.fill(0);
    try {
        std::vector<int> allowed(filter.begin(), filter.end());
        std::sort(allowed.begin(), allowed.end());
        const bool useFilter = !allowed.empty() && hasMaterials();
        auto takesPart = [&](int kind, int p) {
            if (!maskSet(ShownPrimitives, kind, p, true)) return false;
            if (useFilter && !std::binary_search(allowed.begin(), allowed.end(), material(kind, p)))
                return false;
            return KindVisible[size_t(kind)] == 1;
        };

        // Count first so each array is allocated once.
        size_t triCount = 0, quadCount = 0;
        for (int kind : kCellOrder) {
            int t, q;
            cellFaceCounts(kind, t, q);
            const int n = storedCount(kind), per = verticesOfKind(kind);
            for (int p = 0; p < n; ++p) {
                if (!takesPart(kind, p) ||
                    !indicesValid(&Primitives[size_t(kind)][size_t(p) * size_t(per)], per, CountOfVertices))
                    continue;
                triCount += size_t(t);
                quadCount += size_t(q);
            }
        }
        std::vector<int>& tris = SurfaceFaces[3];
        std::vector<int>& quads = SurfaceFaces[4];
        tris.reserve(triCount * 6);
        quads.reserve(quadCount * 7);
        for (int kind : kCellOrder) {
            const int n = storedCount(kind), per = verticesOfKind(kind);
            for (int p = 0; p < n; ++p) {
                const int* cell = &Primitives[size_t(kind)][size_t(p) * size_t(per)];
                if (!takesPart(kind, p) || !indicesValid(cell, per, CountOfVertices)) continue;
                emitCellFaces(cell, kind, p, material(kind, p), true, tris, quads);
            }
        }
        removeInnerFaces<3>(tris, 6, true, ViewInnerEdges != 0);
        removeInnerFaces<4>(quads, 7, true, ViewInnerEdges != 0);

        // Polygons follow the cell faces unsorted: a polygon listed twice stays twice.
        for (int kind : polygonKinds(*this)) {
            const int n = storedCount(kind);
            if (n == 0) continue;
            std::vector<int>& dst = SurfaceFaces[size_t(kind)];
            dst.reserve(dst.size() + size_t(n) * size_t(kind + 3));
            for (int p = 0; p < n; ++p) {
                const int* poly = &Primitives[size_t(kind)][size_t(p) * size_t(kind)];
                if (!takesPart(kind, p) || !indicesValid(poly, kind, CountOfVertices)) continue;
                dst.insert(dst.end(), poly, poly + kind);
                dst.push_back(material(kind, p));
                dst.push_back(kind);
                dst.push_back(p);
            }
        }
        SurfaceFaces.forEach([](int, std::vector<int>& f) { f.shrink_to_fit(); });
        countRecords(SurfaceFaces, SurfaceFaceCount, 3);
    } catch (const std::bad_alloc&) {
        qDebug() << "Error in function: buildSurfaceFaces";
        countRecords(SurfaceFaces, SurfaceFaceCount, 3);
        return 4;
    }
    return buildSelectedFaces();
}

int Mesh::buildSelectedFaces() {
    SelectedFaces.clear();
    SelectedFaceCount.fill(0);
    if (SelectedPrimitives.empty()) return 0;
    try {
        auto selected = [&](int kind, int p) { return maskSet(SelectedPrimitives, kind, p, false); };
        std::vector<int>& tris = SelectedFaces[3];
        std::vector<int>& quads = SelectedFaces[4];
        for (int kind : kCellOrder) {
            const int n = storedCount(kind), per = verticesOfKind(kind);
            for (int p = 0; p < n; ++p) {
                const int* cell = &Primitives[size_t(kind)][size_t(p) * size_t(per)];
                if (!selected(kind, p) || !indicesValid(cell, per, CountOfVertices)) continue;
                emitCellFaces(cell, kind, p, 0, false, tris, quads);
            }
        }
        // Selected cells sharing a face show it once.
        removeInnerFaces<3>(tris, 3, false, true);
        removeInnerFaces<4>(quads, 4, false, true);
        for (int kind : polygonKinds(*this)) {
            const int n = storedCount(kind);
            for (int p = 0; p < n; ++p) {
                const int* poly = &Primitives[size_t(kind)][size_t(p) * size_t(kind)];
                if (!selected(kind, p) || !indicesValid(poly, kind, CountOfVertices)) continue;
                SelectedFaces[size_t(kind)].insert(SelectedFaces[size_t(kind)].end(), poly, poly + kind);
            }
        }
        countRecords(SelectedFaces, SelectedFaceCount, 0);
        return 0;
    } catch (const std::bad_alloc&) {
        qDebug() << "Error in function: buildSelectedFaces";
        countRecords(SelectedFaces, SelectedFaceCount, 0);
        return 4;
    }
}

int Mesh::buildSelectedTriangles() {
    dropSelectedTriangles();
    if (SelectedPrimitives.empty()) return 0;
    try {
        std::vector<float> tris, normals;
        // Sized first: a selection of a million faces would otherwise copy its buffers a
        // dozen times as they grow.
        size_t points = 0;
        SelectedFaces.forEach([&](int n, const std::vector<int>& faces) {
            if (n >= 3) points += faces.size() / size_t(n) * size_t(n - 2) * 9;
        });
        tris.reserve(points);
        normals.reserve(points);
        for (int n = 3; n < POLYGON_KINDS; ++n) {
            const std::vector<int>& faces = std::as_const(SelectedFaces)[size_t(n)];
            for (size_t f = 0; f + size_t(n) <= faces.size(); f += size_t(n)) {
                const int* p = &faces[f];
                if (!indicesValid(p, n, CountOfVertices)) continue;
                for (int m = 1; m + 1 < n; ++m)
                    appendFlatTriangle(Vertices, p[0], p[m], p[m + 1], tris, normals);
            }
        }
        if (tris.empty()) return 0;
        DrawData& d = draw();
        d.SelectedTriangles.swap(tris);
        d.SelectedNormals.swap(normals);
        return 0;
    } catch (const std::bad_alloc&) {
        qDebug() << "Error in function: buildSelectedTriangles";
        dropSelectedTriangles();
        return 4;
    }
}

// ---------------------------------------------------------------------------------------------
// Grid surfaces

int Grid::constructViewPoints() {
    return gridBuild("constructViewPoints", [&] {
        if (!gridConsistent(*this)) throw BuildError{7};
        const long long I = SizeI, J = SizeJ, K = SizeK;
        long long count;
        if (I < 2)
            count = J * K;
        else if (J < 2)
            count = I * K;
        else if (K < 2)
            count = I * J;
        else
            count = 2 * ((J - 2) * (I - 2) + K * (J + I - 2));
        if (count <= 0) throw BuildError{7};
        freeVector(draw().ViewPoints);
        freeVector(draw().ViewPointNumbers);
        draw().ViewPoints.reserve(size_t(count) * 3);
        draw().ViewPointNumbers.reserve(size_t(count));
        for (int i = 0; i < SizeI; ++i)
            for (int j = 0; j < SizeJ; ++j) {
                const bool side = i == 0 || j == 0 || i == SizeI - 1 || j == SizeJ - 1;
                // Inside the I-J outline only the two K layers are on the surface.
                const int step = side ? 1 : std::max(SizeK - 1, 1);
                for (int k = 0; k < SizeK; k += step) {
                    const int v = vertexIndex(i, j, k);
                    draw().ViewPoints.insert(draw().ViewPoints.end(), &Vertices[3 * size_t(v)],
                                             &Vertices[3 * size_t(v)] + 3);
                    draw().ViewPointNumbers.push_back(v);
                }
            }
        qDebug() << "count of points =" << count;
        if ((long long)draw().ViewPointNumbers.size() != count) qDebug() << "points????";
        return 0;
    });
}

int Grid::constructBoundEdges() {
    return gridBuild("constructBoundEdges", [&] {
        if (!gridConsistent(*this)) throw BuildError{7};
        std::vector<float> lines;
        const int sizes[3] = {SizeI, SizeJ, SizeK};
        auto at = [&](int a0, int v0, int a1, int v1, int a2, int v2) {
            int ijk[3];
            ijk[a0] = v0;
            ijk[a1] = v1;
            ijk[a2] = v2;
            return vertexIndex(ijk[0], ijk[1], ijk[2]);
        };
        // Segments along `axis` at the given corner values of the two other axes.
        auto run = [&](int axis, int b, int vb, int c, int vc) {
            for (int x = 0; x + 1 < sizes[axis]; ++x)
                pushSegment(lines, *this, at(axis, x, b, vb, c, vc), at(axis, x + 1, b, vb, c, vc));
        };
        int flat = -1;
        for (int a = 0; a < 3 && flat < 0; ++a)
            if (sizes[a] == 1) flat = a;
        if (flat >= 0) {
            // The outline of the remaining rectangle: its four sides.
            const int u = flat == 0 ? 1 : 0, w = flat == 2 ? 1 : 2;
            lines.reserve(size_t(std::max(4 * (sizes[u] + sizes[w]) - 8, 0)) * 3);
            run(u, w, 0, flat, 0);
            run(u, w, sizes[w] - 1, flat, 0);
            run(w, u, 0, flat, 0);
            run(w, u, sizes[u] - 1, flat, 0);
        } else {
            lines.reserve(size_t(8) * size_t(SizeI + SizeJ + SizeK - 3) * 3);
            for (int axis = 0; axis < 3; ++axis) {
                const int b = (axis + 1) % 3, c = (axis + 2) % 3;
                for (int vb : {0, sizes[b] - 1})
                    for (int vc : {0, sizes[c] - 1}) run(axis, b, vb, c, vc);
            }
        }
        if (lines.empty()) throw BuildError{7};
        draw().EdgeLines.swap(lines);
        return 0;
    });
}

int Grid::constructSurfEdges() {
    return gridBuild("constructSurfEdges", [&] {
        if (!gridConsistent(*this)) throw BuildError{7};
        std::vector<float> lines;
        // Every segment of one face: along its inner direction, then along its outer one.
        auto faceSegments = [&](const GridFace& f) {
            for (int o = 0; o < f.outerSize; ++o)
                for (int n = 0; n + 1 < f.innerSize; ++n)
                    pushSegment(lines, *this, f.vertex(*this, o, n), f.vertex(*this, o, n + 1));
            for (int o = 0; o + 1 < f.outerSize; ++o)
                for (int n = 0; n < f.innerSize; ++n)
                    pushSegment(lines, *this, f.vertex(*this, o, n), f.vertex(*this, o + 1, n));
        };
        GridFace faces[6];
        const int count = gridFaces(*this, faces);
        const int sizes[3] = {SizeI, SizeJ, SizeK};
        int flat = -1;
        for (int a = 0; a < 3 && flat < 0; ++a)
            if (sizes[a] == 1) flat = a;
        if (flat >= 0) {
            // A sheet (or a line): all its segments, once, through the face across the flat axis.
            for (int f = 0; f < count; ++f)
                if (faces[f].axis == flat) {
                    faceSegments(faces[f]);
                    break;
                }
        } else {
            // Face by face: segments along the block's edges appear on both faces that meet there.
            for (int f = 0; f < count; ++f) faceSegments(faces[f]);
        }
        if (lines.empty()) throw BuildError{7};
        draw().EdgeLines.swap(lines);
        return 0;
    });
}

int Grid::constructTriangles() {
    return gridBuild("constructTriangles", [&] {
        if (!gridConsistent(*this)) throw BuildError{7};
        GridFace faces[6];
        const int count = gridFaces(*this, faces);
        size_t quads = 0;
        for (int f = 0; f < count; ++f)
            if (faces[f].outerSize > 1 && faces[f].innerSize > 1)
                quads += size_t(faces[f].outerSize - 1) * size_t(faces[f].innerSize - 1);
        if (quads == 0) throw BuildError{7};
        std::vector<float> tris, normals;
        tris.reserve(quads * 18);
        normals.reserve(quads * 18);
        auto triangle = [&](int a, int b, int c) { appendFlatTriangle(Vertices, a, b, c, tris, normals); };
        for (int f = 0; f < count; ++f) {
            const GridFace& face = faces[f];
            if (face.outerSize < 2 || face.innerSize < 2) continue;
            for (int u = 1; u < face.outerSize; ++u)
                for (int v = 0; v + 1 < face.innerSize; ++v) {
                    const int a = face.vertex(*this, u - 1, v), b = face.vertex(*this, u - 1, v + 1),
                              c = face.vertex(*this, u, v + 1), d = face.vertex(*this, u, v);
                    triangle(a, b, c);
                    triangle(a, c, d);
                }
        }
        draw().FaceTriangles.swap(tris);
        draw().FaceNormals.swap(normals);
        return 0;
    });
}
