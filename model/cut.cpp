// Plane cuts and function-range cuts. Meshes are cut in place by hiding whole cells; grids are
// never changed: their cut becomes a new derived model of hexahedra or of section polygons.
#include <QDebug>
#include <algorithm>
#include <cmath>
#include <new>

#include "model/cellsurface.h"
#include "model/colors.h"
#include "model/functionrange.h"
#include "model/geometry.h"
#include "model/modelclass.h"

namespace {

// The unit normal; false for a normal of length 0 or with a non-finite component, which would
// hide every cell (or every value would be 0) instead of cutting anything.
bool unitNormal(const double N[3], double n[3]) {
    // m becomes the largest absolute component. For example, N = (3,0,4) gives m = 4, then n =
    // (0.75,0,1) with length 1.25, and finally (0.6,0,0.8).
    double m = 0;
    for (int a = 0; a < 3; ++a) {
        if (!std::isfinite(N[a])) return false;
        m = std::max(m, std::fabs(N[a]));
    }
    // Every component is finite and the largest is 0, so the normal is the zero vector.
    if (m == 0) return false;
    // Scaled first so that neither huge nor tiny components overflow the length.
    double len = 0;
    for (int a = 0; a < 3; ++a) {
        n[a] = N[a] / m;
        len += n[a] * n[a];
    }
    len = std::sqrt(len);
    for (int a = 0; a < 3; ++a) n[a] /= len;
    return true;
}

// Value of the plane function at every grid vertex, in single precision.
void planeValues(const Grid& g, const double n[3], const double P[3], std::vector<float>& out) {
    // Normal, point and coordinates are all rounded to float before the dot product, so these
    // values match the single-precision distances cutMeshes uses.
    const float nf[3] = {float(n[0]), float(n[1]), float(n[2])};
    const float pf[3] = {float(P[0]), float(P[1]), float(P[2])};
    // One value per vertex, each read from three consecutive coordinates; Vertices must therefore
    // hold 3 × CountOfVertices doubles.
    out.resize(size_t(g.CountOfVertices));
    for (size_t v = 0; v < out.size(); ++v) {
        const double* x = &g.Vertices[3 * v];
        out[v] =
            nf[0] * (float(x[0]) - pf[0]) + nf[1] * (float(x[1]) - pf[1]) + nf[2] * (float(x[2]) - pf[2]);
    }
}

// Corner vertex numbers of cell (i, j, k) in the order of the hexahedra the plain cut makes.
void hexahedronCorners(const Grid& g, int i, int j, int k, int v[8]) {
    // Clamping lets a grid one vertex thick along an axis still yield a cell. With SizeK = 1, k1
    // equals k, so v[1] repeats v[0] and the hexahedron is flat.
    const int i1 = std::min(i + 1, g.SizeI - 1), j1 = std::min(j + 1, g.SizeJ - 1),
              k1 = std::min(k + 1, g.SizeK - 1);
    // Corners 0 to 3 lie on layer j and corners 4 to 7 repeat them on layer j1, in the same order.
    v[0] = g.vertexIndex(i, j, k);
    v[1] = g.vertexIndex(i, j, k1);
    v[2] = g.vertexIndex(i1, j, k1);
    v[3] = g.vertexIndex(i1, j, k);
    v[4] = g.vertexIndex(i, j1, k);
    v[5] = g.vertexIndex(i, j1, k1);
    v[6] = g.vertexIndex(i1, j1, k1);
    v[7] = g.vertexIndex(i1, j1, k);
}

// A negative row turns into a huge size_t and fails the bound, so it also yields false. A row with
// fewer values than vertices counts as absent.
bool hasVertexFunction(const Zone& z, int row) {
    return z.CountOfFunctions > 0 && size_t(row) < z.Functions.size() &&
           z.Functions[size_t(row)].size() >= size_t(std::max(z.CountOfVertices, 0));
}

// Two fixed decimals, for example 0.5 becomes "0.50".
QString fixed2(double x) { return QString::number(x, 'f', 2); }

// Replaces `m`'s shown-primitive mask by the primitives that pass `keep(kind, indices)`.
template <class Keep>
void maskPrimitives(Mesh& m, Keep keep) {
    // The new mask is built aside and swapped in at the end, so an exception thrown while building
    // it leaves the previous mask in place.
    decltype(m.ShownPrimitives) mask;
    mask.assign(KIND_COUNT);
    // Kind 0 is never visited and keeps an empty entry.
    for (int kind = 1; kind < KIND_COUNT; ++kind) {
        const int per = verticesOfKind(kind);
        const int count = std::max(m.CountOfPrimitives[size_t(kind)], 0);
        // Kinds with no vertices per primitive, or with no primitives, keep an empty entry in the
        // mask.
        if (per == 0 || count == 0) continue;
        const std::vector<int>& prims = m.Primitives[size_t(kind)];
        std::vector<unsigned char>& shown = mask[size_t(kind)];
        shown.assign(size_t(count), 0);
        for (int p = 0; p < count; ++p) {
            const size_t at = size_t(p) * size_t(per);
            // When the primitive list is shorter than its count, the remaining entries keep the 0
            // they were given and stay hidden.
            if (at + size_t(per) > prims.size()) break;
            const int* v = &prims[at];
            bool valid = true;
            // A primitive with a vertex number out of range is hidden, and keep is not called for
            // it, so keep may index by vertex without checking.
            for (int q = 0; q < per; ++q) valid = valid && v[q] >= 0 && v[q] < m.CountOfVertices;
            shown[size_t(p)] = valid && keep(kind, p, v, per) ? 1 : 0;
        }
    }
    m.ShownPrimitives.swap(mask);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Meshes, in place

void ModelClass::rebuildAfterCut() {
    // Without any function names the rebuild uses location 0 and a default range, so faces are
    // coloured without function values.
    const int cf = currentFunction;
    const bool functions = !functionNames.isEmpty() || !cellFunctionNames.isEmpty();
    const int location = functions ? functionLocation : 0;
    const FunctionRange range = functions ? currentFunctionRange(*this) : FunctionRange();
    for (Mesh* m : meshes) {
        // The surface faces are rebuilt first because buildDrawBuffers reads SurfaceFaces and the
        // compile reads the buffers it makes.
        m->buildSurfaceFaces(QList<int>());
        m->buildDrawBuffers(cf, range.min, range.max, location);
        compileZone(*m, false);
    }
}

// Returns InvalidNormal when the normal is rejected, 4 when memory runs out and 0 otherwise. Each
// mesh is cut in place by narrowing its shown-primitive mask, and the draw buffers are rebuilt
// only after every mesh has been masked.
int ModelClass::cutMeshes(const double P[3], const double N[3]) {
    double n[3];
    if (!unitNormal(N, n)) return InvalidNormal;
    const float nf[3] = {float(n[0]), float(n[1]), float(n[2])};
    // f is -n·P, so n·x + f is the signed distance n·(x − P). For example, with n = (0,0,1) and P
    // = (0,0,2), a vertex at z = 5 gets 3 and stays, while one at z = 1 gets −1 and hides its
    // cells.
    const float f = -(nf[0] * float(P[0]) + nf[1] * float(P[1]) + nf[2] * float(P[2]));
    try {
        for (Mesh* m : meshes) {
            // Vertices past the end of the coordinate array keep the distance 0, which counts as
            // on the plane and so never hides a cell by itself.
            std::vector<float> d(size_t(std::max(m->CountOfVertices, 0)));
            for (size_t v = 0; v < d.size() && 3 * v + 2 < m->Vertices.size(); ++v) {
                const double* x = &m->Vertices[3 * v];
                d[v] = nf[0] * float(x[0]) + nf[1] * float(x[1]) + nf[2] * float(x[2]) + f;
            }
            // A cell stays when no vertex lies on the negative side (touching the plane is fine).
            maskPrimitives(*m, [&](int, int, const int* v, int per) {
                // A NaN distance fails the >= 0 test, so a cell with any non-finite vertex is
                // hidden.
                for (int q = 0; q < per; ++q)
                    if (!(d[size_t(v[q])] >= 0)) return false;
                return true;
            });
        }
    } catch (const std::bad_alloc&) {
        qDebug() << "Error in function: cutMeshes";
        return 4;
    }
    // Runs only when every mesh has been masked.
    rebuildAfterCut();
    return 0;
}

void ModelClass::releaseMeshCut() {
    // An empty mask hides nothing, so every cell is shown again before the buffers and material
    // colours are rebuilt.
    for (Mesh* m : meshes) m->ShownPrimitives.clear();
    rebuildAfterCut();
    refreshMaterials();
}

// ---------------------------------------------------------------------------------------------
// Grids, into a new model

DerivedResult ModelClass::cutGrids(int mode, const double P[3], const double N[3], ModelClass* source,
                                   int base) {
    // Mode 0 cuts by the plane through P with normal N. Mode 1 keeps cells whose function lies in
    // [P[0], P[1]], and N is then used only in the file name. The grids themselves are left
    // untouched.
    if (!source) source = this;
    qDebug() << "--setCubesIntersection";
    double n[3] = {0, 0, 0};
    // Only the plane cut needs a usable normal; mode 1 leaves n at zero.
    if (mode == 0 && !unitNormal(N, n)) return {InvalidNormal, nullptr};
    std::unique_ptr<ModelClass> D;
    try {
        D = std::make_unique<ModelClass>();
        std::vector<float> plane;
        std::vector<int> renumber;
        for (Grid* gp : grids) {
            const Grid& g = *gp;
            // Inconsistent grids are skipped and contribute nothing.
            if (!gridConsistent(g)) continue;
            const int ci = Grid::cellsAlong(g.SizeI), cj = Grid::cellsAlong(g.SizeJ),
                      ck = Grid::cellsAlong(g.SizeK);
            const int fc = std::max(g.CountOfFunctions, 0);
            const int cfc = std::max(g.CountOfCellFunctions, 0);
            // At location 2 the row is chosen among the cell functions, otherwise among the vertex
            // functions.
            const int row = functionRow(currentFunction, mode == 1 && functionLocation == 2 ? cfc : fc);
            // Cell values are used only when the model colours by cells and the row exists;
            // otherwise the cut falls back to complete vertex values.
            const bool byCell =
                mode == 1 && functionLocation == 2 && cfc > 0 && size_t(row) < g.CellFunctions.size();
            const bool byVertex = mode == 1 && !byCell && hasVertexFunction(g, row);
            // In mode 1, a grid without the current function is left out of the result.
            if (mode == 1 && !byCell && !byVertex) continue;
            if (mode == 0) planeValues(g, n, P, plane);
            // lo and hi matter only in mode 1, where cutByFunctionRange has put min and max into
            // P.
            const double lo = P[0], hi = P[1];

            auto marked = [&](int i, int j, int k) {
                int v[8];
                hexahedronCorners(g, i, j, k, v);
                if (mode == 0) {
                    // Negative side, touching allowed: every corner negative or on the plane.
                    int below = 0;
                    // Corners exactly on the plane are allowed, but at least one must be strictly
                    // negative. A cell lying wholly in the plane has below = 0 and is not taken. A
                    // NaN corner is neither below nor equal to 0, so it rejects the cell.
                    for (int q : v) {
                        if (plane[size_t(q)] < 0)
                            ++below;
                        else if (!(plane[size_t(q)] == 0))
                            return false;
                    }
                    return below > 0;
                }
                if (byCell) {
                    const std::vector<double>& values = g.CellFunctions[size_t(row)];
                    const size_t c = size_t(g.cellIndex(i, j, k));
                    // A cell index beyond the values rejects the cell. Both bounds are inclusive.
                    return c < values.size() && values[c] >= lo && values[c] <= hi;
                }
                const std::vector<double>& values = g.Functions[size_t(row)];
                // Every corner must lie in [lo, hi]. A NaN value fails the test and rejects the
                // cell.
                for (int q : v)
                    if (!(values[size_t(q)] >= lo && values[size_t(q)] <= hi)) return false;
                return true;
            };

            // renumber maps a grid vertex to its number in the new mesh, with −1 for unused
            // vertices; it is reset for each grid.
            renumber.assign(size_t(g.CountOfVertices), -1);
            std::vector<int> used, hexes;
            std::vector<double> cellValues;
            hexes.reserve(1000);
            for (int i = 0; i < ci; ++i)
                for (int j = 0; j < cj; ++j)
                    for (int k = 0; k < ck; ++k) {
                        if (!marked(i, j, k)) continue;
                        int v[8];
                        hexahedronCorners(g, i, j, k, v);
                        for (int q : v) {
                            // A vertex gets a new number on first use only. Two neighbouring cells
                            // share four corners, so together they add 12 vertices, not 16.
                            int& r = renumber[size_t(q)];
                            if (r < 0) {
                                r = int(used.size());
                                used.push_back(q);
                            }
                            hexes.push_back(r);
                        }
                        // cellValues stores one block of cfc values per kept hexahedron, in
                        // function order; missing values become 0.
                        const size_t c = size_t(g.cellIndex(i, j, k));
                        for (int f = 0; f < cfc; ++f) {
                            const bool have =
                                size_t(f) < g.CellFunctions.size() && c < g.CellFunctions[size_t(f)].size();
                            cellValues.push_back(have ? g.CellFunctions[size_t(f)][c] : 0.0);
                        }
                    }
            // A grid with no kept cell adds no mesh.
            if (hexes.empty()) continue;

            auto* Z = new Mesh;
            D->meshes.append(Z);
            const size_t nv = used.size(), nh = hexes.size() / 8;
            Z->CountOfVertices = int(nv);
            Z->Vertices.resize(3 * nv);
            // Coordinates pass through float, matching the precision of the plane test.
            for (size_t u = 0; u < nv; ++u)
                for (int a = 0; a < 3; ++a)
                    Z->Vertices[3 * u + size_t(a)] =
                        double(float(g.Vertices[3 * size_t(used[u]) + size_t(a)]));
            // Only the leading run of complete vertex-function rows is copied; the copy stops at
            // the first incomplete row.
            int functions = 0;
            while (functions < fc && hasVertexFunction(g, functions)) ++functions;
            Z->CountOfFunctions = functions;
            Z->Functions.resize(size_t(functions));
            for (int f = 0; f < functions; ++f) {
                std::vector<double>& dst = Z->Functions[size_t(f)];
                dst.resize(nv);
                for (size_t u = 0; u < nv; ++u)
                    dst[u] = double(float(g.Functions[size_t(f)][size_t(used[u])]));
            }
            Z->FunctionIsMaterial = g.FunctionIsMaterial;
            Z->CountOfPrimitives[KIND_HEXAHEDRON] = int(nh);
            Z->Primitives[KIND_HEXAHEDRON].swap(hexes);
            // Every new hexahedron gets material 0.
            Z->Materials.assign(KIND_COUNT, {});
            Z->Materials[KIND_HEXAHEDRON].assign(nh, 0);
            // Cell values are laid out as per-kind vectors holding cfc values per primitive. This
            // is the cfc × index + row layout that pickDescription and cellCoord read.
            if (cfc > 0) {
                Z->CountOfCellFunctions = cfc;
                Z->CellFunctions.assign(KIND_COUNT, {});
                Z->CellFunctions[KIND_HEXAHEDRON].swap(cellValues);
            }
            copyZoneSettings(*Z, g);
            qDebug() << "curr_point = " << nv;
            qDebug() << "curr_quad = " << 8 * nh;
        }
    } catch (const std::bad_alloc&) {
        qDebug() << "Error in function: cutGrids";
        return {4, nullptr};
    }
    // When no grid kept a cell, a default result is returned with no derived model.
    if (D->meshes.isEmpty()) return {};
    // In mode 1, P holds min, max and 0, and N holds zeros, so the name shows those numbers.
    D->fileName = tr("Intersect p:(") + fixed2(P[0]) + QLatin1Char(',') + fixed2(P[1]) + QLatin1Char(',') +
                  fixed2(P[2]) + tr(") n:(") + fixed2(N[0]) + QLatin1Char(',') + fixed2(N[1]) +
                  QLatin1Char(',') + fixed2(N[2]) + QStringLiteral(") ") + source->fileName;
    D->makeDerived(source, source->view.FacesMode, base);
    D->name = tr("Intersect ") + source->name;
    return {0, std::move(D)};
}

// Always a plane cut. For every cell the plane crosses or touches, the section becomes polygons in
// a new mesh that carries the vertex functions and cell functions.
DerivedResult ModelClass::smoothCutGrids(const double P[3], const double N[3], ModelClass* source, int base) {
    if (!source) source = this;
    qDebug() << "--setCubesIntersection";
    double n[3];
    if (!unitNormal(N, n)) return {InvalidNormal, nullptr};
    std::unique_ptr<ModelClass> D;
    try {
        D = std::make_unique<ModelClass>();
        std::vector<float> plane, attributes;
        for (Grid* gp : grids) {
            const Grid& g = *gp;
            if (!gridConsistent(g)) continue;
            planeValues(g, n, P, plane);
            // A is the number of leading complete vertex-function rows, as in cutGrids.
            int A = 0;
            while (A < g.CountOfFunctions && hasVertexFunction(g, A)) ++A;
            // Attributes are interleaved vertex by vertex. With A = 2, function 1 of vertex 3 sits
            // at index 7.
            attributes.resize(size_t(A) * size_t(g.CountOfVertices));
            for (int f = 0; f < A; ++f)
                for (size_t v = 0; v < size_t(g.CountOfVertices); ++v)
                    attributes[v * size_t(A) + size_t(f)] = float(g.Functions[size_t(f)][v]);

            SurfaceBuffer s;
            s.attributeCount = A;
            s.points.reserve(3000);
            s.triangles.reserve(1000);
            CellCorners corners;
            const int ci = Grid::cellsAlong(g.SizeI), cj = Grid::cellsAlong(g.SizeJ),
                      ck = Grid::cellsAlong(g.SizeK);
            for (int i = 0; i < ci; ++i)
                for (int j = 0; j < cj; ++j)
                    for (int k = 0; k < ck; ++k) {
                        // Most cells lie wholly on one side: their signs come from the plane
                        // values alone, before any corner is gathered.
                        int v[8];
                        hexahedronCorners(g, i, j, k, v);
                        float d[8];
                        for (int q = 0; q < 8; ++q) d[q] = plane[size_t(v[q])];
                        int below, on, above;
                        // The three counts must add up to 8 for the tests below to hold.
                        cornerSigns(d, 0.0f, below, on, above);
                        if (below + on + above < 8) continue;  // a corner with no finite value
                        if (below == 8 || above == 8) continue;
                        // Corners are gathered only for cells that neither lie wholly on one side
                        // nor have a non-finite corner.
                        gatherCell(g, i, j, k, plane.data(), attributes.data(), A, corners);
                        const int cell = g.cellIndex(i, j, k);
                        // A cell crossing the plane, or one touching it with no negative corner,
                        // gets its section. A negative cell that touches the plane with no
                        // positive corner gets its face on the plane instead.
                        if ((below > 0 && above > 0) || (below == 0 && on > 0))
                            cellSurface(corners, 0.0f, cell, s);
                        else if (below > 0 && above == 0 && on > 0)
                            cellFaceOnLevel(corners, 0.0f, cell, s);
                    }
            // A grid that yields no section points adds no mesh.
            if (s.pointCount() == 0) continue;

            auto* Z = new Mesh;
            D->meshes.append(Z);
            // The point count is read before moveSurfaceInto hands the surface to Z.
            const size_t np = size_t(s.pointCount());
            moveSurfaceInto(s, *Z);
            Z->CountOfFunctions = A;
            // Each function row is taken from the interleaved attributes of the section points.
            Z->Functions.assign(size_t(A), std::vector<double>(np));
            for (size_t p = 0; p < np; ++p)
                for (int f = 0; f < A; ++f)
                    Z->Functions[size_t(f)][p] = s.attributes[p * size_t(A) + size_t(f)];
            Z->FunctionIsMaterial = g.FunctionIsMaterial;
            const int cfc = std::max(g.CountOfCellFunctions, 0);
            if (cfc > 0) {
                Z->CountOfCellFunctions = cfc;
                Z->CellFunctions.assign(KIND_COUNT, {});
                // Each face copies the cfc values of the grid cell it came from, face by face;
                // missing values become 0.
                auto fill = [&](std::vector<double>& dst, const std::vector<int>& cells) {
                    dst.resize(cells.size() * size_t(cfc));
                    for (size_t p = 0; p < cells.size(); ++p)
                        for (int f = 0; f < cfc; ++f) {
                            const bool have = size_t(f) < g.CellFunctions.size() &&
                                              size_t(cells[p]) < g.CellFunctions[size_t(f)].size();
                            dst[p * size_t(cfc) + size_t(f)] =
                                have ? g.CellFunctions[size_t(f)][size_t(cells[p])] : 0.0;
                        }
                };
                // Triangles go to entry 3 and quadrilaterals to entry 4, the polygon kinds
                // numbered by vertex count.
                fill(Z->CellFunctions[3], s.triangleCells);
                fill(Z->CellFunctions[4], s.quadCells);
            }
            copyZoneSettings(*Z, g);
            qDebug() << "curr_quad = " << s.triangleCells.size() + s.quadCells.size();
        }
    } catch (const std::bad_alloc&) {
        qDebug() << "Error in function: smoothCutGrids";
        return {4, nullptr};
    }
    if (D->meshes.isEmpty()) return {};
    D->makeDerived(source, source->view.FacesMode, base);
    D->name = tr("Sm. intersect ") + source->name;
    return {0, std::move(D)};
}

// ---------------------------------------------------------------------------------------------
// Function range

DerivedResult ModelClass::cutByFunctionRange(double max, double min, const Palette& palette,
                                             ModelClass* source, int base) {
    // The arguments come as max, then min. Meshes are cut in place, and grids are cut into a new
    // model through cutGrids mode 1.
    if (!source) source = this;
    if (!meshes.isEmpty()) {
        try {
            for (Mesh* m : meshes) {
                qDebug() << "set_func_intersect";
                const int cfc = std::max(m->CountOfCellFunctions, 0);
                // cellRow is chosen among the cell functions and row among the vertex functions.
                const int cellRow = functionRow(currentFunction, cfc);
                const int row = functionRow(currentFunction, m->CountOfFunctions);
                const bool byCell = functionLocation == 2;
                const bool vertexValues = hasVertexFunction(*m, row);
                // A primitive without any value of the function stays shown.
                maskPrimitives(*m, [&](int kind, int p, const int* v, int per) {
                    if (byCell) {
                        // Without cell values for this kind, the primitive stays shown.
                        if (cfc == 0 || size_t(kind) >= m->CellFunctions.size()) return true;
                        const std::vector<double>& values = m->CellFunctions[size_t(kind)];
                        // The value sits at p × cfc + cellRow, the same per-kind layout cutGrids
                        // writes.
                        const size_t at = size_t(p) * size_t(cfc) + size_t(cellRow);
                        if (at >= values.size()) return true;
                        // The range is inclusive at both ends.
                        return values[at] >= min && values[at] <= max;
                    }
                    // Without a complete vertex row, every primitive stays shown.
                    if (!vertexValues) return true;
                    const std::vector<double>& values = m->Functions[size_t(row)];
                    // Every vertex must lie in [min, max]; a NaN value hides the primitive.
                    for (int q = 0; q < per; ++q)
                        if (!(values[size_t(v[q])] >= min && values[size_t(v[q])] <= max)) return false;
                    return true;
                });
                qDebug() << "set_func_intersect end";
            }
        } catch (const std::bad_alloc&) {
            qDebug() << "Error in function: cutByFunctionRange";
            return {4, nullptr};
        }
        rebuildAfterCut();
        // The colour lines are made from the new face texture coordinates, so they are generated
        // after the rebuild and compiled once more.
        if (view.ViewColorLines) {
            for (Mesh* m : meshes) m->generateLines(palette.size, palette.period, palette.alpha);
            for (Mesh* m : meshes) compileZone(*m, false);
        }
    }
    // With no grids the result carries no model: −1 if there were no meshes either, 0 otherwise.
    if (grids.isEmpty()) return {meshes.isEmpty() ? -1 : 0, nullptr};
    // The range travels as the point argument of cutGrids mode 1, and the normal is unused there.
    const double range[3] = {min, max, 0};
    const double none[3] = {0, 0, 0};
    return cutGrids(1, range, none, source, base);
}
