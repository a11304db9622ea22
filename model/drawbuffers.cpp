// Draw buffers: the flat float arrays the view compiles into display lists, the face colouring
// by material or function, the coloured function lines and the pick description.
#include <QDebug>
#include <QLoggingCategory>
#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>
#include <utility>

#include "model/colors.h"
#include "model/functionrange.h"
#include "model/geometry.h"
#include "model/listcompiler.h"
#include "model/modelclass.h"
#include "model/parallel.h"
#include "model/zone.h"

namespace {

// Swapping with an empty vector releases the capacity, which clear would keep.
template <class T>
void freeVector(std::vector<T>& v) {
    std::vector<T>().swap(v);
}

// A range too small to divide by is taken as 1, so a constant function maps to value - min.
float divisorOf(float min, float max, float threshold) {
    // For example, min = max = 5 gives r = 0, so the divisor is 1 and the coordinates become x −
    // 5.
    const float r = max - min;
    return std::isfinite(r) && r > threshold ? r : 1.0f;
}

// Complete records of N-gon surface faces (a count beyond the records is not trusted).
size_t surfaceFaceCount(const Mesh& m, int N) {
    // Each record holds N vertex numbers followed by material, kind and index. With N = 4 the
    // stride is 7, so a count of 10 with only 63 ints yields 9.
    const size_t stride = size_t(N) + 3;
    return std::min(size_t(std::max(m.SurfaceFaceCount[size_t(N)], 0)),
                    m.SurfaceFaces[size_t(N)].size() / stride);
}

// The face sizes from `from` up that hold records, ascending: a mesh uses few of the 100.
std::vector<int> faceSizes(const Mesh& m, int from) {
    // Sizes from forEach are kept only below POLYGON_KINDS and only where the vector holds data.
    std::vector<int> sizes;
    m.SurfaceFaces.forEach([&](int N, const std::vector<int>& f) {
        if (N >= from && N < POLYGON_KINDS && !f.empty()) sizes.push_back(N);
    });
    return sizes;
}

// Unique undirected edges of the surface faces, ascending by (lower, upper) vertex: a counting
// sort on the lower vertex, then a small sort within each bucket. The upper vertices of lower
// vertex v end up in upper[start[v] .. start[v + 1]); returns the count.
size_t uniqueEdges(const Mesh& m, std::vector<int>& start, std::vector<int>& upper) {
    // Edges with a vertex out of range are left out of both passes alike, so the counts and the
    // fill agree.
    const int nv = m.CountOfVertices;
    start.assign(size_t(nv) + 1, 0);
    auto forEachEdge = [&](auto&& visit) {
        for (int N : faceSizes(m, 2)) {
            const std::vector<int>& recs = m.SurfaceFaces[size_t(N)];
            const size_t stride = size_t(N) + 3;
            const size_t count = surfaceFaceCount(m, N);
            for (size_t r = 0; r < count; ++r) {
                const int* p = &recs[r * stride];
                for (int i = 0; i < N; ++i) {
                    const int a = p[i], b = p[(i + 1) % N];
                    if (a < 0 || b < 0 || a >= nv || b >= nv) continue;
                    visit(std::min(a, b), std::max(a, b));
                }
            }
        }
    };
    // The first pass counts edges by lower vertex into start[lo + 1].
    forEachEdge([&](int lo, int) { ++start[size_t(lo) + 1]; });
    // Prefix sums turn the counts into bucket starts. Edges (0,1), (0,2) and (1,2) give counts
    // [0,2,1,0], which become [0,2,3,3].
    for (size_t v = 0; v < size_t(nv); ++v) start[v + 1] += start[v];
    upper.assign(static_cast<size_t>(start[size_t(nv)]), 0);
    {
        // fill holds one write cursor per bucket, starting at that bucket's start.
        std::vector<int> fill(start.begin(), start.end() - 1);
        forEachEdge([&](int lo, int hi) { upper[size_t(fill[size_t(lo)]++)] = hi; });
    }
    size_t unique = 0;
    for (size_t v = 0; v < size_t(nv); ++v) {
        // Each bucket is read with its old bounds. start[v + 1] is rewritten only in the next
        // iteration, after it has been read.
        auto b = upper.begin() + start[v], e = upper.begin() + start[v + 1];
        std::sort(b, e);
        e = std::unique(b, e);
        // Compact in place; the bucket start keeps the lower vertex implicit.
        const size_t n = size_t(e - b);
        // unique never exceeds the old start[v], so the compacted copy never overwrites a bucket
        // not yet read. Entries past unique are left stale.
        std::copy(b, e, upper.begin() + long(unique));
        start[v] = int(unique);
        unique += n;
    }
    start[size_t(nv)] = int(unique);
    return unique;
}

// Each unique edge gives six floats, its lower endpoint and then its upper one.
void edgeLinesOf(const Mesh& m, std::vector<float>& out) {
    std::vector<int> start, upper;
    const size_t unique = uniqueEdges(m, start, upper);
    out.clear();
    out.reserve(unique * 6);
    const double* V = m.Vertices.data();
    // start has nv + 1 entries, so v runs over every vertex.
    for (size_t v = 0; v + 1 < start.size(); ++v)
        for (int e = start[v]; e < start[v + 1]; ++e) {
            const double* a = V + 3 * v;
            const double* b = V + 3 * size_t(upper[size_t(e)]);
            out.insert(out.end(),
                       {float(a[0]), float(a[1]), float(a[2]), float(b[0]), float(b[1]), float(b[2])});
        }
}

// Marks every vertex a surface face uses; returns their count.
size_t surfaceVertices(const Mesh& m, std::vector<unsigned char>& used) {
    // Vertices outside [0, CountOfVertices) are skipped, and each vertex is counted once.
    const int nv = m.CountOfVertices;
    used.assign(size_t(std::max(nv, 0)), 0);
    size_t count = 0;
    for (int N : faceSizes(m, 2)) {
        const size_t n = surfaceFaceCount(m, N), stride = size_t(N) + 3;
        for (size_t r = 0; r < n; ++r) {
            const int* p = &m.SurfaceFaces[size_t(N)][r * stride];
            for (int i = 0; i < N; ++i)
                if (p[i] >= 0 && p[i] < nv && !used[size_t(p[i])]) {
                    used[size_t(p[i])] = 1;
                    ++count;
                }
        }
    }
    return count;
}

// Texture coordinates of the IJK planes a grid shows instead of its outer surface.
int ijkSurfaceTexCoords(Grid& g, int row, float min, float max, const int ijk[3], int location) {
    return g.buildTexCoordsIJK(row, min, max, ijk[0], ijk[1], ijk[2], location);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Model

void ModelClass::buildMeshDrawBuffers() {
    // Zones failing the filter keep their old buffers.
    const int cf = currentFunction;
    // The filter is read here, not inside the parallel loop: its lookup table is refreshed lazily.
    std::vector<unsigned char> shown(size_t(meshes.size()));
    for (int i = 0; i < meshes.size(); ++i) shown[size_t(i)] = zoneShown(*meshes[i]);
    // A line per zone costs its formatting even when filtered out: with many zones, test first.
    const bool debug = QLoggingCategory::defaultCategory()->isDebugEnabled();
    // Each task writes only its own mesh and reads the model without changing it.
    parallelFor(meshes.size(), [&](int i) {
        Mesh* m = meshes[i];
        if (!shown[size_t(i)]) return;
        const bool hasFunctions = m->CountOfFunctions > 0 || m->CountOfCellFunctions > 0;
        // Faces mode 5 colours by function; any other mode builds with row 0 and location 0, which
        // carries no function texture coordinates.
        if (hasFunctions && m->FacesMode == 5) {
            if (debug) qDebug() << "prepareDataForDraw one:" << i;
            const FunctionRange r = currentFunctionRange(*this);
            m->buildDrawBuffers(cf, r.min, r.max, functionLocation);
        } else {
            if (debug)
                qDebug() << (m->FacesMode == 4 ? "prepareDataForDraw two:" : "prepareDataForDraw three:")
                         << i;
            m->buildDrawBuffers(0, 0, 0, 0);
        }
    });
}

// The edge lines and view points of every shown mesh are freed and marked pending.
void ModelClass::prepareReport() {
    for (Mesh* m : meshes) {
        if (!zoneShown(*m)) continue;
        if (m->hasDrawData()) {
            freeVector(m->draw().EdgeLines);
            freeVector(m->draw().ViewPoints);
            freeVector(m->draw().ViewPointNumbers);
        }
        // While pending, countEdgePoints and countViewPoints count from the surface instead of the
        // stored buffers.
        m->edgeBuffersPending = m->viewPointsPending = true;
    }
}

void ModelClass::prepareDataForDraw() {
    const int cf = currentFunction;
    auto compile = [&](Zone& z) { compileZone(z, drawAllPoints); };
    // Mesh buffers are rebuilt only when drawDataFlag is set, but every shown mesh is compiled.
    if (drawDataFlag) buildMeshDrawBuffers();
    for (Mesh* m : meshes) {
        if (!zoneShown(*m)) continue;
        m->copySwitches(view);
        compile(*m);
    }
    for (Grid* g : grids) {
        if (!zoneShown(*g)) continue;
        g->copySwitches(view);
        const bool hasFunctions = g->CountOfFunctions > 0 || g->CountOfCellFunctions > 0;
        if (hasFunctions && g->FacesMode == 5) {
            const FunctionRange r = currentFunctionRange(*this);
            // With all three numbers negative the grid shows its outer faces; otherwise it shows
            // the chosen IJK planes.
            if (ijkNumbers[0] < 0 && ijkNumbers[1] < 0 && ijkNumbers[2] < 0)
                g->buildTexCoords(cf, r.min, r.max, functionLocation);
            else
                ijkSurfaceTexCoords(*g, cf, r.min, r.max, ijkNumbers, functionLocation);
        }
        compile(*g);
    }
}

void ModelClass::compileZone(Zone& z, bool allPoints) {
    // Without a list compiler nothing is released or compiled.
    if (!listCompiler_) return;
    // Once compiled, the face arrays would be a second copy of the GL buffer: the compiler
    // recomputes them as it uploads, and later readers go through copyFaceTriangles.
    z.releaseFaceArrays();
    // Vertices alone do not need the edge lines, which on an unshared surface (STL) cost as
    // much as its faces.
    if (z.EdgesMode != 0)
        z.ensureEdgeBuffers();
    else if (z.ViewVertices && !allPoints)
        z.ensureViewPoints();
    // With allPoints every vertex goes to the compiler; otherwise only the view points do.
    if (allPoints)
        listCompiler_->compile(*this, z, z.Vertices.data(), z.CountOfVertices);
    else
        listCompiler_->compile(*this, z, z.drawn().ViewPoints.data(), z.viewPointCount());
}

void ModelClass::generateLines(int size, int period, int alpha) {
    for (Mesh* m : meshes) m->generateLines(size, period, alpha);
    for (Grid* g : grids) g->generateLines(size, period, alpha);
}

void ModelClass::dropColorLines() {
    for (Mesh* m : meshes) m->dropColorLines();
    for (Grid* g : grids) g->dropColorLines();
}

const double* ModelClass::pickedVertex() const {
    // Pick mode 1 picks vertices. Pick list 1 picks from meshes and 2 from grids, and pickElement
    // is the vertex number.
    if (pickMode != 1 || pickElement < 0 || pickZone < 0) return nullptr;
    const Zone* z = nullptr;
    if (pickList == 1 && pickZone < meshes.size()) z = meshes[pickZone];
    if (pickList == 2 && pickZone < grids.size()) z = grids[pickZone];
    // Null for an out-of-range vertex or too few coordinates.
    if (!z || pickElement >= z->CountOfVertices || z->Vertices.size() < 3 * size_t(pickElement) + 3)
        return nullptr;
    return z->Vertices.data() + 3 * size_t(pickElement);
}

// The non-const form reuses the const checks and drops the const.
double* ModelClass::pickedVertex() { return const_cast<double*>(std::as_const(*this).pickedVertex()); }

QString ModelClass::pickDescription() const {
    QString text;
    // Pick mode 2 picks a drawn triangle numbered pickElement; other modes give an empty text.
    if (pickMode != 2) return text;
    // A cell value is added only when colouring by cell functions in faces mode 5.
    const bool cellFunctionShown = functionLocation == 2 && view.FacesMode == 5;
    auto functionPart = [&](double value) {
        return tr("; %1 = %2")
            .arg(cellFunctionNames.value(currentFunction))
            .arg(QString::number(value, 'g', 6));
    };
    if (pickList == 1 && pickZone >= 0 && pickZone < meshes.size()) {
        const Mesh* m = meshes[pickZone];
        if (meshes.size() > 1) text += tr("; Mesh #%1").arg(pickZone);
        const size_t t = size_t(pickElement);
        // TriangleSources holds a kind and an index for each triangle, so triangle t needs entry
        // 2t + 1.
        if (pickElement < 0 || 2 * t + 1 >= m->TriangleSources.size()) return text;
        const int kind = m->TriangleSources[2 * t], index = m->TriangleSources[2 * t + 1];
        // Kinds below the tetrahedron are polygons named by their vertex count.
        if (kind < KIND_TETRAHEDRON) {
            text += tr("; %1-gon").arg(kind);
        } else if (isVolumeKind(kind)) {
            switch (kind) {
                case KIND_TETRAHEDRON:
                    text += tr("; Tetrahedron");
                    break;
                case KIND_PYRAMID:
                    text += tr("; Pyramid");
                    break;
                case KIND_PRISM:
                    text += tr("; Triangleprizm");
                    break;
                default:
                    text += tr("; Hexahedron");
                    break;
            }
        } else {
            // Any other kind shows its raw kind and index numbers.
            text += tr("; pt=%1").arg(kind) + tr(" pn=%1").arg(index);
        }
        if (kind < KIND_TETRAHEDRON || isVolumeKind(kind)) text += tr(" # %1").arg(index);
        const bool known = kind >= 0 && kind < KIND_COUNT && index >= 0;
        if (m->hasMaterials() && known) text += tr("; Material # %1").arg(m->material(kind, index));
        if (cellFunctionShown && known && size_t(kind) < m->CellFunctions.size()) {
            const std::vector<double>& values = m->CellFunctions[size_t(kind)];
            // The value sits at cf + cfc × index. With cfc = 3, index 4 and cf 1, that is entry
            // 13.
            const size_t at = size_t(currentFunction) + size_t(m->CountOfCellFunctions) * size_t(index);
            if (currentFunction >= 0 && at < values.size()) text += functionPart(values[at]);
        }
    } else if (pickList == 2 && pickZone >= 0 && pickZone < grids.size()) {
        const Grid* g = grids[pickZone];
        if (grids.size() > 1) text += tr("; Grid #%1").arg(pickZone);
        int cell[3];
        // pickedCell maps the triangle to its grid cell, with ijkNumbers choosing between the
        // outer faces and the IJK planes.
        if (!g->pickedCell(pickElement, ijkNumbers, cell)) return text;
        text += tr("; IJK=(%1;%2;%3)").arg(cell[0]).arg(cell[1]).arg(cell[2]);
        if (cellFunctionShown && currentFunction >= 0 && size_t(currentFunction) < g->CellFunctions.size()) {
            const std::vector<double>& values = g->CellFunctions[size_t(currentFunction)];
            const size_t at = size_t(g->cellIndex(cell[0], cell[1], cell[2]));
            if (at < values.size()) text += functionPart(values[at]);
        }
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// Mesh

int Mesh::buildDrawBuffers(int row, float min, float max, int location) {
    try {
        // Material colours are used only in faces mode 4 and only when the mesh has materials.
        const bool byMaterial = hasMaterials() && FacesMode == 4;
        const bool byFunction = FacesMode == 5 && (location == 1 || location == 2);
        // A range of 1e-8 or less divides by 1 instead.
        const float range = divisorOf(min, max, 1e-8f);
        const int nv = CountOfVertices;

        auto faceCount = [&](int N) { return surfaceFaceCount(*this, N); };
        auto faceValid = [&](const int* p, int N) {
            for (int i = 0; i < N; ++i)
                if (p[i] < 0 || p[i] >= nv) return false;
            return true;
        };

        // 2-gons are left out of the faces but kept in the edge lines, which start at size 2.
        const std::vector<int> sizes = faceSizes(*this, 3);
        // T counts one triangle per vertex beyond the second of each valid face, so a quad gives 2
        // and a pentagon gives 3.
        size_t T = 0;
        for (int N : sizes) {
            const size_t n = faceCount(N), stride = size_t(N) + 3;
            for (size_t r = 0; r < n; ++r)
                if (faceValid(&SurfaceFaces[size_t(N)][r * stride], N)) T += size_t(N - 2);
        }

        // The released-face data is reset because the triangles are about to be rebuilt.
        if (drawData_) {
            drawData_->ReleasedFacePoints = 0;
            freeVector(drawData_->ReleasedFaceRuns);
        }
        // With no triangles every face array is freed and no buffer is allocated.
        if (T == 0) {
            if (drawData_) {
                freeVector(drawData_->FaceTriangles);
                freeVector(drawData_->FaceNormals);
                freeVector(drawData_->FaceColors);
                freeVector(drawData_->FaceTexCoords);
            }
            freeVector(TriangleSources);
        } else {
            DrawData& d = draw();
            // Materials take colours by their order of first appearance, not by their numbers.
            std::vector<unsigned char> palette;
            // position maps a material number to its 0-based position in palette, which holds 4
            // bytes per position.
            std::unordered_map<int, int> position;
            if (byMaterial) {
                // Opacity is clamped to 0..1. For example, 0.5 gives lround(127.5) = 128.
                const int alphaByte = int(std::lround(std::min(std::max(Opacity, 0.0), 1.0) * 255.0));
                int last = 0, lastPos = -1;
                for (int N : sizes) {
                    const size_t n = faceCount(N), stride = size_t(N) + 3;
                    for (size_t r = 0; r < n; ++r) {
                        if (!faceValid(&SurfaceFaces[size_t(N)][r * stride], N)) continue;
                        const int mat = SurfaceFaces[size_t(N)][r * stride + size_t(N)];
                        // Consecutive faces of the same material skip the lookup.
                        if (lastPos >= 0 && mat == last) continue;
                        auto it = position.find(mat);
                        if (it == position.end()) {
                            const int p = int(position.size());
                            it = position.emplace(mat, p).first;
                            unsigned char c[4];
                            // materialColor takes a 1-based position, hence p + 1.
                            materialColor(p + 1, (unsigned char)alphaByte, c);
                            palette.insert(palette.end(), c, c + 4);
                        }
                        last = mat;
                        lastPos = it->second;
                    }
                }
            }

            // Nine floats per triangle for both positions and normals: three vertices times three
            // coordinates.
            d.FaceTriangles.assign(T * 9, 0.0f);
            d.FaceNormals.assign(T * 9, 0.0f);
            TriangleSources.assign(T * 2, 0);
            // Four colour bytes per vertex, so 12 per triangle.
            if (byMaterial)
                d.FaceColors.assign(T * 12, 0);
            else
                freeVector(d.FaceColors);
            // One texture coordinate per triangle vertex.
            if (byFunction)
                d.FaceTexCoords.assign(T * 3, 0.0f);
            else
                freeVector(d.FaceTexCoords);

            // Vertex values are read only at location 1, and only from an existing row.
            const std::vector<double>* fn = location == 1 && row >= 0 && size_t(row) < Functions.size()
                                                ? &Functions[size_t(row)]
                                                : nullptr;
            auto vertexCoord = [&](int v) {
                // A missing value reads as min, so it maps to 0.
                const double x = fn && size_t(v) < fn->size() ? (*fn)[size_t(v)] : double(min);
                // For example, min 0, max 10 and value 5 give 0.5.
                return float((x - double(min)) / double(range));
            };
            auto cellCoord = [&](int kind, int index) {
                double x = min;
                if (row >= 0 && size_t(kind) < CellFunctions.size()) {
                    const std::vector<double>& values = CellFunctions[size_t(kind)];
                    // The row is taken within a block of CountOfCellFunctions values per
                    // primitive, as written by the cuts.
                    const size_t at = size_t(row) + size_t(std::max(CountOfCellFunctions, 0)) * size_t(index);
                    if (at < values.size()) x = values[at];
                }
                return float((x - double(min)) / double(range));
            };

            size_t t = 0;
            int lastMat = 0, lastPos = -1;
            for (int N : sizes) {
                const size_t n = faceCount(N), stride = size_t(N) + 3;
                for (size_t r = 0; r < n; ++r) {
                    const int* p = &SurfaceFaces[size_t(N)][r * stride];
                    if (!faceValid(p, N)) continue;
                    const int mat = p[N], kind = p[N + 1], index = p[N + 2];
                    int colour = 0;
                    if (byMaterial) {
                        if (lastPos < 0 || mat != lastMat) {
                            auto it = position.find(mat);
                            // A material not in the map falls back to position 0.
                            lastPos = it == position.end() ? 0 : it->second;
                            lastMat = mat;
                        }
                        colour = lastPos;
                    }
                    // At location 2 all three vertices of the face's triangles share their cell's
                    // coordinate.
                    const float cellValue = byFunction && location == 2 ? cellCoord(kind, index) : 0.0f;
                    // A fan from the first vertex.
                    for (int k = 2; k < N; ++k, ++t) {
                        // A pentagon p0 to p4 gives (p0,p1,p2), (p0,p2,p3) and (p0,p3,p4).
                        const int v[3] = {p[0], p[k - 1], p[k]};
                        float* tri = &d.FaceTriangles[t * 9];
                        for (int c = 0; c < 3; ++c)
                            for (int a = 0; a < 3; ++a)
                                tri[3 * c + a] = float(Vertices[3 * size_t(v[c]) + size_t(a)]);
                        float normal[3];
                        // The flat normal is repeated at all three vertices.
                        flatNormal(tri, tri + 3, tri + 6, normal);
                        for (int c = 0; c < 3; ++c)
                            std::copy(normal, normal + 3, &d.FaceNormals[t * 9 + 3 * size_t(c)]);
                        TriangleSources[2 * t] = kind;
                        TriangleSources[2 * t + 1] = index;
                        if (byMaterial)
                            for (int c = 0; c < 3; ++c)
                                std::copy(&palette[4 * size_t(colour)], &palette[4 * size_t(colour)] + 4,
                                          &d.FaceColors[t * 12 + 4 * size_t(c)]);
                        if (byFunction)
                            for (int c = 0; c < 3; ++c)
                                d.FaceTexCoords[t * 3 + size_t(c)] =
                                    location == 1 ? vertexCoord(v[c]) : cellValue;
                    }
                }
            }
        }

        // The edge lines and view points depend on the surface just rebuilt, so they are freed and
        // marked pending.
        if (drawData_) {
            freeVector(drawData_->EdgeLines);
            freeVector(drawData_->ViewPoints);
            freeVector(drawData_->ViewPointNumbers);
        }
        edgeBuffersPending = viewPointsPending = true;
        return 0;
    } catch (const std::bad_alloc&) {
        qDebug() << "Error in function: buildDrawBuffers";
        return 4;
    }
}

bool Mesh::faceRuns(std::vector<int>& runs) const {
    // A run holds a face size and the number of its first triangle; the face sizes come in
    // ascending order, as in buildDrawBuffers.
    const int nv = CountOfVertices;
    if (nv <= 0 || Vertices.size() < size_t(nv) * 3) return false;
    runs.clear();
    size_t first = 0;
    for (int N : faceSizes(*this, 3)) {
        const size_t n = surfaceFaceCount(*this, N), stride = size_t(N) + 3;
        const std::vector<int>& recs = SurfaceFaces[size_t(N)];
        // A skipped face would break the plain numbering from record to triangle.
        for (size_t r = 0; r < n; ++r)
            for (int i = 0; i < N; ++i)
                if (recs[r * stride + size_t(i)] < 0 || recs[r * stride + size_t(i)] >= nv) return false;
        // Any invalid vertex fails the whole call, so each record keeps a fixed triangle number.
        // For example, 4 triangles then 2 quads give [3,0,4,4], for 8 triangles.
        runs.push_back(N);
        runs.push_back(int(first));
        first += n * size_t(N - 2);
    }
    // The runs hold only when they account for exactly the stored triangle count.
    return first == size_t(faceTriangleCount());
}

void Mesh::computeFaceTriangles(int first, int count, float* out) const {
    // Positions are recomputed from the runs stored when the face arrays were released.
    const std::vector<int>& runs = drawn().ReleasedFaceRuns;
    const size_t nv = Vertices.size() / 3;
    size_t run = 0;
    for (int t = first; t < first + count; ++t, out += 9) {
        while (run + 3 < runs.size() && t >= runs[run + 3]) run += 2;
        // Triangles that cannot be mapped are left as zeros.
        std::fill(out, out + 9, 0.0f);
        // A triangle before the first run, or with no runs at all, stays zero.
        if (run + 1 >= runs.size() || t < runs[run + 1]) continue;
        const int N = runs[run], within = t - runs[run + 1];
        // For example, N = 4 and within = 3 give record 1 and fan vertex k = 3, the triangle
        // (p0,p2,p3).
        const size_t r = size_t(within / (N - 2)), k = size_t(2 + within % (N - 2));
        // The surface may have been rebuilt since the release: read only what is there.
        const std::vector<int>& recs = SurfaceFaces[size_t(N)];
        const size_t stride = size_t(N) + 3;
        // A record beyond the current surface stays zero.
        if ((r + 1) * stride > recs.size()) continue;
        const int* p = &recs[r * stride];
        const int v[3] = {p[0], p[k - 1], p[k]};
        // Each vertex out of range keeps its zero coordinates.
        for (int c = 0; c < 3; ++c)
            if (v[c] >= 0 && size_t(v[c]) < nv)
                for (int a = 0; a < 3; ++a) out[3 * c + a] = float(Vertices[3 * size_t(v[c]) + size_t(a)]);
    }
}

int Mesh::buildEdgeLines() {
    try {
        std::vector<float> lines;
        edgeLinesOf(*this, lines);
        // An empty result frees the stored lines instead of keeping an empty vector.
        if (!lines.empty())
            draw().EdgeLines.swap(lines);
        else if (drawData_)
            freeVector(drawData_->EdgeLines);
        return 0;
    } catch (const std::bad_alloc&) {
        if (drawData_) freeVector(drawData_->EdgeLines);
        qDebug() << "Error in function: buildDrawBuffers";
        return 4;
    }
}

int Mesh::buildViewPoints() {
    try {
        const int nv = CountOfVertices;
        // View points: every vertex a surface face uses, ascending (a counting sort by marks).
        std::vector<unsigned char> used;
        // Vertices are then copied in ascending number, with their numbers kept alongside.
        const size_t count = surfaceVertices(*this, used);
        if (count == 0) {
            if (drawData_) {
                freeVector(drawData_->ViewPoints);
                freeVector(drawData_->ViewPointNumbers);
            }
            return 0;
        }
        DrawData& d = draw();
        d.ViewPoints.reserve(count * 3);
        d.ViewPointNumbers.reserve(count);
        for (int v = 0; v < nv; ++v)
            if (used[size_t(v)]) {
                d.ViewPoints.insert(d.ViewPoints.end(), &Vertices[3 * size_t(v)],
                                    &Vertices[3 * size_t(v)] + 3);
                d.ViewPointNumbers.push_back(v);
            }
        return 0;
    } catch (const std::bad_alloc&) {
        if (drawData_) {
            freeVector(drawData_->ViewPoints);
            freeVector(drawData_->ViewPointNumbers);
        }
        qDebug() << "Error in function: buildDrawBuffers";
        return 4;
    }
}

int Mesh::countEdgePoints() const {
    // Once built, the stored buffer gives the count.
    if (!edgeBuffersPending) return edgePointCount();
    std::vector<int> start, upper;
    // Each unique edge has two points.
    return int(2 * uniqueEdges(*this, start, upper));
}

int Mesh::countViewPoints() const {
    // Once built, the stored buffer gives the count.
    if (!viewPointsPending) return viewPointCount();
    std::vector<unsigned char> used;
    return int(surfaceVertices(*this, used));
}

// ---------------------------------------------------------------------------------------------
// Grid

int Grid::buildTexCoords(int row, float min, float max, int location) {
    // Only locations 1 (vertices) and 2 (cells) carry texture coordinates; any other location
    // frees them.
    if (location != 1 && location != 2) {
        if (hasDrawData()) freeVector(draw().FaceTexCoords);
        return 0;
    }
    try {
        // Unlike meshes, any positive range is divided, however small.
        const float range = divisorOf(min, max, 0.0f);
        GridFace faces[6];
        const int count = SizeI >= 1 && SizeJ >= 1 && SizeK >= 1 ? gridFaces(*this, faces) : 0;
        size_t quads = 0;
        // Each face of outer × inner vertices has (outer − 1) × (inner − 1) quadrilaterals.
        for (int f = 0; f < count; ++f)
            if (faces[f].outerSize > 1 && faces[f].innerSize > 1)
                quads += size_t(faces[f].outerSize - 1) * size_t(faces[f].innerSize - 1);
        // Returns 7 when there is nothing to cover, leaving the old coordinates in place.
        if (quads == 0 || facePointCount() == 0) {
            qDebug() << "Error in function: intersectIJK";
            return 7;
        }
        const GridTexCoord coord(*this, row, location, min, range);
        std::vector<float> out;
        // Six coordinates per quadrilateral, one for each vertex of its two triangles.
        out.reserve(quads * 6);
        for (int f = 0; f < count; ++f) {
            const GridFace& face = faces[f];
            if (face.outerSize < 2 || face.innerSize < 2) continue;
            for (int u = 1; u < face.outerSize; ++u)
                for (int v = 0; v + 1 < face.innerSize; ++v) {
                    if (location == 1) {
                        const int a = face.vertex(*this, u - 1, v), b = face.vertex(*this, u - 1, v + 1),
                                  c = face.vertex(*this, u, v + 1), d = face.vertex(*this, u, v);
                        // The quad a, b, c, d is split into the triangles (a,b,c) and (a,c,d).
                        for (int p : {a, b, c, a, c, d}) out.push_back(coord(size_t(p)));
                    } else {
                        // The cell behind the quadrilateral.
                        int ijk[3];
                        // The cell uses the face's layer on its own axis and the quad's lower
                        // corner on the other two axes.
                        ijk[face.axis] = face.cellLayer;
                        ijk[face.outerAxis] = u - 1;
                        ijk[face.innerAxis] = v;
                        // Both triangles take the cell's coordinate at all six vertices.
                        out.insert(out.end(), 6, coord(size_t(cellIndex(ijk[0], ijk[1], ijk[2]))));
                    }
                }
        }
        qDebug() << "texture coordinates =" << out.size();
        draw().FaceTexCoords.swap(out);
        return 0;
    } catch (const std::bad_alloc&) {
        qDebug() << "Error in function: intersectIJK";
        return 4;
    }
}

bool Grid::pickedCell(int t, const int ijk[3], int cell[3]) const {
    if (t < 0 || SizeI < 1 || SizeJ < 1 || SizeK < 1) return false;
    // Each quadrilateral is drawn as two triangles, so triangle t lies in quad t / 2.
    long long q = t / 2;
    const int sizes[3] = {SizeI, SizeJ, SizeK};
    auto locate = [&](int axis, int cellLayer, int outerAxis, int innerAxis) {
        const long long outer = sizes[outerAxis] - 1, inner = sizes[innerAxis] - 1;
        const long long quads = outer > 0 && inner > 0 ? outer * inner : 0;
        // Quads before this face are subtracted. A face of 4 × 3 vertices has 6 quads, so q = 7
        // moves on to the next face with q = 1.
        if (q >= quads) {
            q -= quads;
            return false;
        }
        cell[axis] = cellLayer;
        // Quads run along the inner axis first.
        cell[outerAxis] = int(q / inner);
        cell[innerAxis] = int(q % inner);
        return true;
    };
    // The faces are visited in the same order gridFaces gives to buildTexCoords.
    if (ijk[0] < 0 && ijk[1] < 0 && ijk[2] < 0) {
        GridFace faces[6];
        const int count = gridFaces(*this, faces);
        for (int f = 0; f < count; ++f)
            if (locate(faces[f].axis, faces[f].cellLayer, faces[f].outerAxis, faces[f].innerAxis))
                return true;
        return false;
    }
    // IJK surfaces: the K plane, then J, then I; a last plane shows the cell layer before it.
    for (int axis = 2; axis >= 0; --axis) {
        const int n = ijk[axis];
        if (n < 0 || n >= sizes[axis]) continue;
        // For example, SizeK = 5 and n = 4 give layer 3.
        const int layer = n == sizes[axis] - 1 ? std::max(sizes[axis] - 2, 0) : n;
        // The in-plane axes are (1,2) for I, (0,2) for J and (0,1) for K.
        const int outer = axis == 0 ? 1 : 0, inner = axis == 2 ? 1 : 2;
        if (locate(axis, layer, outer, inner)) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Colour lines

void Zone::generateLines(int size, int period, int alpha) {
    // The old lines are always dropped; the early return below leaves none.
    dropColorLines();
    const size_t points = size_t(facePointCount());
    // One texture coordinate per face point is needed.
    if (drawn().FaceTexCoords.size() < points) {
        qDebug() << "generateLines, width =" << size << 0;
        return;
    }
    // Colour of the line at each level: the mean of the palette hues on either side, at value 0.8.
    auto levelColour = [&](int n, unsigned char out[4]) {
        double h1 = 0, h2 = 0;
        if (period > 1) {
            // For example, size 100, period 100 and level 90 give q = 10, so h1 ≈ 24.2° and h2 ≈
            // 21.8°.
            int q = (size - n) % period;
            if (q < 0) q += period;
            h1 = q * 240.0 / (period - 1);
            h2 = (q - 1) * 240.0 / (period - 1);
        }
        float a[3], b[3];
        hsvToRgb(h1, 0.8, 1.0, a);
        hsvToRgb(h2, 0.8, 1.0, b);
        // Each channel is the mean of the two colours, scaled to a byte.
        for (int c = 0; c < 3; ++c) out[c] = (unsigned char)((a[c] + b[c]) / 2 * 255.0f);
        out[3] = (unsigned char)alpha;
    };
    try {
        for (size_t t = 0; t + 3 <= points; t += 3) {
            double s[3];
            // Scaling by the palette size makes each whole number a boundary between palette
            // entries.
            for (int c = 0; c < 3; ++c) s[c] = double(size) * double(draw().FaceTexCoords[t + size_t(c)]);
            if (!std::isfinite(s[0]) || !std::isfinite(s[1]) || !std::isfinite(s[2])) continue;
            int lo = 0, hi = 0;
            for (int c = 1; c < 3; ++c) {
                if (s[c] < s[lo]) lo = c;
                if (s[c] > s[hi]) hi = c;
            }
            // Equal values at all three vertices give lo = hi and no line.
            if (lo == hi) continue;
            // The vertex numbers 0, 1 and 2 add up to 3, so this gives the remaining vertex.
            const int mid = 3 - lo - hi;
            const double Llo = std::floor(s[lo]), Lmid = std::floor(s[mid]), Lhi = std::floor(s[hi]);
            // A triangle whose values lie within one palette step crosses no level.
            if (Lhi - Llo <= 0) continue;
            float P[9];
            // copyFaceTriangles also returns the positions after the face arrays have been
            // released.
            copyFaceTriangles(int(t / 3), 1, P);
            auto onEdge = [&](int from, int to, double level, float out[3]) {
                const double d = s[to] - s[from];
                // w is how far the level lies from the from end along the edge.
                const double w = d == 0 ? 0 : (level - s[from]) / d;
                for (int a = 0; a < 3; ++a)
                    out[a] = float(P[3 * from + a] + w * (double(P[3 * to + a]) - P[3 * from + a]));
            };
            // For example, s = (0.4, 2.7, 1.5) gives levels 1 and 2. Level 1 ≤ floor(1.5) uses the
            // lo–mid edge, and level 2 uses the mid–hi edge.
            for (double level = Llo + 1; level <= Lhi; level += 1) {
                float p1[3], p2[3];
                onEdge(lo, hi, level, p1);
                if (level <= Lmid)
                    onEdge(lo, mid, level, p2);
                else
                    onEdge(mid, hi, level, p2);
                draw().ColorLines.insert(draw().ColorLines.end(), p1, p1 + 3);
                draw().ColorLines.insert(draw().ColorLines.end(), p2, p2 + 3);
                unsigned char colour[4];
                levelColour(int(level), colour);
                for (int k = 0; k < 2; ++k)
                    draw().ColorLineColors.insert(draw().ColorLineColors.end(), colour, colour + 4);
            }
        }
    } catch (const std::bad_alloc&) {
        // Lines added before the failure are kept.
        qDebug() << "Error in function: generateLines";
    }
    // Logs the palette size and the number of colour-line points made.
    qDebug() << "generateLines, width =" << size << colorLinePointCount();
}
