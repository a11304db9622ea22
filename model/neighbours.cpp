// Neighbourhoods of cells and vertices: growth of a mesh selection through shared vertices and
// boxes of grid cells.
#include "model/neighbours.h"

#include <QDebug>
#include <algorithm>
#include <climits>
#include <new>
#include <stdexcept>
#include <vector>

#include "formats/loadresult.h"
#include "model/geometry.h"
#include "model/modelclass.h"
#include "model/zone.h"

namespace {

// The primitives of a mesh numbered 0 … count - 1 across its kinds, with the primitives that
// use each vertex in CSR form. Built once per growth: every later pass only visits the
// vertices it newly reaches, so a growth costs one sweep of the mesh however many levels.
struct Incidence {
    std::vector<int> kinds;      // kinds with stored primitives
    std::vector<int> bases;      // first number of each kind, then the total
    std::vector<size_t> starts;  // per vertex, then the end
    std::vector<int> users;      // primitive numbers, grouped by vertex

    explicit Incidence(const Mesh& m) {
        long long total = 0;
        for (int kind = 3; kind < KIND_COUNT; ++kind) {
            const int n = verticesOfKind(kind) ? m.storedCount(kind) : 0;
            if (n <= 0) continue;
            kinds.push_back(kind);
            bases.push_back(int(total));
            total += n;
            // Numbers are ints; a mesh beyond that is more than this build can hold.
            if (total > INT_MAX) throw std::bad_alloc();
        }
        bases.push_back(int(total));
        const int nv = std::max(m.CountOfVertices, 0);
        starts.assign(size_t(nv) + 1, 0);
        forEachCorner(m, nv, [&](int v, int) { ++starts[size_t(v) + 1]; });
        for (size_t v = 0; v < size_t(nv); ++v) starts[v + 1] += starts[v];
        users.resize(starts[size_t(nv)]);
        std::vector<size_t> next(starts.begin(), starts.end() - 1);
        forEachCorner(m, nv, [&](int v, int p) { users[next[size_t(v)]++] = p; });
    }
    int count() const { return bases.back(); }

    // f(vertex, primitive number) for every corner that names a vertex of the mesh.
    template <class F>
    void forEachCorner(const Mesh& m, int nv, F f) const {
        for (size_t s = 0; s < kinds.size(); ++s) {
            const int kind = kinds[s], per = verticesOfKind(kind), n = bases[s + 1] - bases[s];
            const int* v = m.Primitives[size_t(kind)].data();
            for (int p = 0; p < n; ++p, v += per)
                for (int c = 0; c < per; ++c)
                    if (v[c] >= 0 && v[c] < nv) f(v[c], bases[s] + p);
        }
    }
    const int* corners(const Mesh& m, int number, int* per) const {
        const size_t s = size_t(std::upper_bound(bases.begin(), bases.end(), number) - bases.begin()) - 1;
        *per = verticesOfKind(kinds[s]);
        return m.Primitives[size_t(kinds[s])].data() + size_t(number - bases[s]) * size_t(*per);
    }
};

// One growth over an Incidence: `selected` flags per primitive number, `marked` per vertex.
// Vertices marked but not yet followed wait in `frontier`; primitives selected since the last
// pass wait in `fresh` to have their corners marked.
class Growth {
public:
    Growth(const Mesh& m, const Incidence& inc)
        : mesh_(m),
          inc_(inc),
          selected_(size_t(inc.count()), 0),
          marked_(size_t(std::max(m.CountOfVertices, 0)), 0) {}

    void select(int p) {
        if (selected_[size_t(p)]) return;
        selected_[size_t(p)] = 1;
        fresh_.push_back(p);
    }
    void mark(int v) {
        if (v < 0 || size_t(v) >= marked_.size() || marked_[size_t(v)]) return;
        marked_[size_t(v)] = 1;
        frontier_.push_back(v);
    }
    // Every primitive that uses a marked vertex is already selected once its vertex has been
    // followed, so a pass only follows the vertices marked since the last one.
    void pass(bool oneLevel) {
        std::vector<int> fresh;
        fresh.swap(fresh_);
        for (int p : fresh) {
            int per = 0;
            const int* v = inc_.corners(mesh_, p, &per);
            for (int c = 0; c < per; ++c) mark(v[c]);
        }
        std::vector<int> frontier;
        frontier.swap(frontier_);
        if (oneLevel) {
            // Only what this pass reaches for the first time stays.
            std::vector<unsigned char> reached(selected_.size(), 0);
            for (int v : frontier)
                for (size_t u = inc_.starts[size_t(v)]; u < inc_.starts[size_t(v) + 1]; ++u)
                    if (!selected_[size_t(inc_.users[u])]) reached[size_t(inc_.users[u])] = 1;
            selected_.swap(reached);
            replaced_ = true;
            return;
        }
        for (int v : frontier)
            for (size_t u = inc_.starts[size_t(v)]; u < inc_.starts[size_t(v) + 1]; ++u)
                select(inc_.users[u]);
    }
    void run(int passes, bool oneLevel) {
        for (int n = 1; n <= passes; ++n) pass(oneLevel && n == passes);
    }
    int selectedCount() const { return int(std::count(selected_.begin(), selected_.end(), 1)); }
    // The flags as per-kind tables sized by the declared counts. Flags the old table holds
    // beyond the stored primitives are kept unless the last pass replaced the selection.
    KindTable<unsigned char, KIND_COUNT, true> table(
        const KindTable<unsigned char, KIND_COUNT, true>* old) const {
        KindTable<unsigned char, KIND_COUNT, true> out;
        out.assign(KIND_COUNT);
        for (int kind = 3; kind < KIND_COUNT; ++kind) {
            const int declared = verticesOfKind(kind) ? mesh_.CountOfPrimitives[size_t(kind)] : 0;
            if (declared <= 0) continue;
            std::vector<unsigned char>& slot = out[size_t(kind)];
            slot.assign(size_t(declared), 0);
            if (old && !replaced_) {
                const std::vector<unsigned char>& before = (*old)[size_t(kind)];
                std::copy(before.begin(), before.begin() + long(std::min(before.size(), slot.size())),
                          slot.begin());
            }
        }
        for (size_t s = 0; s < inc_.kinds.size(); ++s) {
            std::vector<unsigned char>& slot = out[size_t(inc_.kinds[s])];
            const int n = std::min(inc_.bases[s + 1] - inc_.bases[s], int(slot.size()));
            for (int p = 0; p < n; ++p) slot[size_t(p)] = selected_[size_t(inc_.bases[s] + p)];
        }
        return out;
    }
    // The number of kind `kind`'s primitive `index`, or -1 when the mesh stores no such one.
    int number(int kind, int index) const {
        const auto at = std::find(inc_.kinds.begin(), inc_.kinds.end(), kind);
        if (at == inc_.kinds.end() || index < 0) return -1;
        const size_t s = size_t(at - inc_.kinds.begin());
        return index < inc_.bases[s + 1] - inc_.bases[s] ? inc_.bases[s] + index : -1;
    }

private:
    const Mesh& mesh_;
    const Incidence& inc_;
    std::vector<unsigned char> selected_;
    std::vector<unsigned char> marked_;
    std::vector<int> frontier_, fresh_;
    bool replaced_ = false;
};

// Runs a growth body; running out of memory leaves the selection as it was and gives 4.
template <class Body>
int guardedGrowth(const char* name, Body&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        qDebug() << "Error in function:" << name;
        return LoadResult::NoMemory;
    } catch (const std::length_error&) {
        qDebug() << "Error in function:" << name;
        return LoadResult::NoMemory;
    }
}

}  // namespace

int Mesh::growSelection(int levels, bool oneLevel, int* selected) {
    if (selected) *selected = 0;
    if (SelectedPrimitives.empty()) return 0;
    return guardedGrowth("growSelection", [&] {
        const Incidence inc(*this);
        Growth g(*this, inc);
        for (int s = 0; s < int(inc.kinds.size()); ++s) {
            const std::vector<unsigned char>& flags =
                std::as_const(SelectedPrimitives)[size_t(inc.kinds[size_t(s)])];
            const int n = std::min(inc.bases[size_t(s) + 1] - inc.bases[size_t(s)], int(flags.size()));
            for (int p = 0; p < n; ++p)
                if (flags[size_t(p)]) g.select(inc.bases[size_t(s)] + p);
        }
        g.run(levels, oneLevel);
        auto table = g.table(&SelectedPrimitives);
        if (selected) *selected = g.selectedCount();
        SelectedPrimitives.swap(table);
        return 0;
    });
}

int Mesh::selectCellNeighbours(int kind, int index, int levels, bool oneLevel, int* selected) {
    if (selected) *selected = 0;
    if (kind < 0 || kind >= KIND_COUNT) return LoadResult::NoPoints;
    return guardedGrowth("selectCellNeighbours", [&] {
        const Incidence inc(*this);
        Growth g(*this, inc);
        const int start = g.number(kind, index);
        if (start < 0) return int(LoadResult::NoPoints);
        g.select(start);
        g.run(levels - 1, oneLevel);
        auto table = g.table(nullptr);
        if (selected) *selected = g.selectedCount();
        SelectedPrimitives.swap(table);
        return 0;
    });
}

int Mesh::selectVertexNeighbours(int vertex, int levels, bool oneLevel, int* selected) {
    if (selected) *selected = 0;
    if (vertex < 0 || vertex >= CountOfVertices) return LoadResult::NoPoints;
    return guardedGrowth("selectVertexNeighbours", [&] {
        const Incidence inc(*this);
        Growth g(*this, inc);
        g.mark(vertex);
        // The primitives that use the vertex are the first level.
        for (size_t u = inc.starts[size_t(vertex)]; u < inc.starts[size_t(vertex) + 1]; ++u)
            g.select(inc.users[u]);
        g.run(levels - 1, oneLevel);
        auto table = g.table(nullptr);
        if (selected) *selected = g.selectedCount();
        SelectedPrimitives.swap(table);
        return 0;
    });
}

// ---------------------------------------------------------------------------------------------
// Grid boxes

namespace {

// The outer surface of the box of vertex ranges lo[a] … hi[a] into the grid's selected
// triangles, in the order faces I, J, K (low side, then high side).
int writeBox(Grid& g, const int lo[3], const int hi[3]) {
    g.dropSelectedTriangles();
    try {
        const size_t di = size_t(hi[0] - lo[0]), dj = size_t(hi[1] - lo[1]), dk = size_t(hi[2] - lo[2]);
        const size_t points = 12 * (dj * dk + di * dj + di * dk);
        std::vector<float> tris, normals;
        tris.reserve(points * 3);
        normals.reserve(points * 3);
        auto quad = [&](int a, int b, int c, int d) {
            appendFlatTriangle(g.Vertices, a, b, c, tris, normals);
            appendFlatTriangle(g.Vertices, a, c, d, tris, normals);
        };
        auto at = [&](int i, int j, int k) { return g.vertexIndex(i, j, k); };
        if (lo[1] < hi[1])
            for (int i : {lo[0], hi[0]})
                for (int j = lo[1] + 1; j <= hi[1]; ++j)
                    for (int k = lo[2]; k < hi[2]; ++k)
                        quad(at(i, j - 1, k), at(i, j - 1, k + 1), at(i, j, k + 1), at(i, j, k));
        if (lo[0] < hi[0]) {
            for (int j : {lo[1], hi[1]})
                for (int i = lo[0] + 1; i <= hi[0]; ++i)
                    for (int k = lo[2]; k < hi[2]; ++k)
                        quad(at(i - 1, j, k), at(i, j, k), at(i, j, k + 1), at(i - 1, j, k + 1));
            for (int k : {lo[2], hi[2]})
                for (int i = lo[0] + 1; i <= hi[0]; ++i)
                    for (int j = lo[1]; j < hi[1]; ++j)
                        quad(at(i - 1, j, k), at(i, j, k), at(i, j + 1, k), at(i - 1, j + 1, k));
        }
        if (tris.empty()) return 0;
        DrawData& d = g.draw();
        d.SelectedTriangles.swap(tris);
        d.SelectedNormals.swap(normals);
        return 0;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    qDebug() << "Error in function: selectBox";
    g.dropSelectedTriangles();
    return LoadResult::NoMemory;
}

}  // namespace

int Grid::selectCellBox(int i, int j, int k, int levels) {
    const int sizes[3] = {SizeI, SizeJ, SizeK}, cell[3] = {i, j, k};
    if (!gridConsistent(*this) || levels < 1) return LoadResult::NoPoints;
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        if (cell[a] < 0 || cell[a] >= cellsAlong(sizes[a])) return LoadResult::NoPoints;
        // In long long: a large level must not wrap past the grid's end.
        lo[a] = int(std::max(0LL, (long long)cell[a] - levels + 1));
        hi[a] = int(std::min((long long)sizes[a] - 1, (long long)cell[a] + levels));
    }
    return writeBox(*this, lo, hi);
}

int Grid::selectVertexBox(int vertex, int levels) {
    if (!gridConsistent(*this) || levels < 1 || vertex < 0 || vertex >= CountOfVertices)
        return LoadResult::NoPoints;
    const int layer = SizeI * SizeJ;
    const int sizes[3] = {SizeI, SizeJ, SizeK};
    const int x[3] = {vertex % SizeI, (vertex % layer) / SizeI, vertex / layer};
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = int(std::max(0LL, (long long)x[a] - levels));
        hi[a] = int(std::min((long long)sizes[a] - 1, (long long)x[a] + levels));
    }
    return writeBox(*this, lo, hi);
}

// ---------------------------------------------------------------------------------------------
// Model operations

namespace {

template <class T>
T* zoneAt(const QList<T*>& zones, int at) {
    return at >= 0 && at < zones.size() ? zones[at] : nullptr;
}

void rebuildSelection(Mesh& mesh) {
    mesh.buildSelectedFaces();
    mesh.buildSelectedTriangles();
}

// The picked face's primitive as the only selected one of its mesh; false when the pick names
// no primitive the mesh holds.
bool selectPickedFace(ModelClass& m) {
    if (m.pickList != 1 || m.pickMode != 2) return false;
    Mesh* mesh = zoneAt(m.meshes, m.pickZone);
    const size_t t = size_t(m.pickElement);
    if (!mesh || m.pickElement < 0 || 2 * t + 1 >= mesh->TriangleSources.size()) return false;
    const int kind = mesh->TriangleSources[2 * t], index = mesh->TriangleSources[2 * t + 1];
    if (kind < 1 || kind >= KIND_COUNT || index < 0 || index >= mesh->CountOfPrimitives[size_t(kind)])
        return false;
    try {
        KindTable<unsigned char, KIND_COUNT, true> table;
        table.assign(KIND_COUNT);
        for (int k = 1; k < KIND_COUNT; ++k)
            if (mesh->CountOfPrimitives[size_t(k)] > 0)
                table[size_t(k)].assign(size_t(mesh->CountOfPrimitives[size_t(k)]), 0);
        table[size_t(kind)][size_t(index)] = 1;
        mesh->SelectedPrimitives.swap(table);
    } catch (const std::bad_alloc&) {
        qDebug() << "Error in function: growCurrentSelection";
        return false;
    }
    m.setMassSelect(true);
    return true;
}

}  // namespace

bool growCurrentSelection(ModelClass& m, int levels, bool oneLevel) {
    bool changed = false;
    if (!m.massSelect) selectPickedFace(m);
    for (Mesh* mesh : m.meshes) {
        // A mesh without a selection has nothing to grow, and its triangles may show a pick.
        if (mesh->SelectedPrimitives.empty()) continue;
        mesh->growSelection(levels, oneLevel);
        rebuildSelection(*mesh);
        changed = true;
    }
    if (m.pickList == 2 && m.pickMode == 2) {
        Grid* grid = zoneAt(m.grids, m.pickZone);
        int cell[3];
        if (grid && grid->pickedCell(m.pickElement, m.ijkNumbers, cell))
            changed =
                grid->selectCellBox(cell[0], cell[1], cell[2], levels) != LoadResult::NoPoints || changed;
    }
    return changed;
}

bool selectPickedVertexNeighbours(ModelClass& m, int levels, bool oneLevel) {
    if (m.pickMode != 1) return false;
    if (m.pickList == 1) {
        Mesh* mesh = zoneAt(m.meshes, m.pickZone);
        if (!mesh || mesh->selectVertexNeighbours(m.pickElement, levels, oneLevel) == LoadResult::NoPoints)
            return false;
        rebuildSelection(*mesh);
        return true;
    }
    if (m.pickList == 2 && m.meshes.isEmpty()) {
        Grid* grid = zoneAt(m.grids, m.pickZone);
        return grid && grid->selectVertexBox(m.pickElement, levels) != LoadResult::NoPoints;
    }
    return false;
}

bool selectMeshCellNeighbours(ModelClass& m, int zone, int kind, int index, int levels, bool oneLevel) {
    Mesh* mesh = zoneAt(m.meshes, zone);
    int count = 0;
    if (!mesh || mesh->selectCellNeighbours(kind, index, levels, oneLevel, &count) == LoadResult::NoPoints)
        return false;
    m.setMassSelect(true);
    qDebug() << "sel prim count" << count;
    rebuildSelection(*mesh);
    return true;
}

bool selectGridCellBox(ModelClass& m, int zone, int i, int j, int k, int levels) {
    Grid* grid = zoneAt(m.grids, zone);
    return grid && grid->selectCellBox(i, j, k, levels) != LoadResult::NoPoints;
}

bool pickVertexByNumber(ModelClass& m, int zone, int vertex) {
    const bool mesh = !m.meshes.isEmpty();
    const Zone* z = mesh ? static_cast<const Zone*>(zoneAt(m.meshes, zone)) : zoneAt(m.grids, zone);
    if (!z || vertex < 0 || vertex >= z->CountOfVertices) return false;
    m.pickList = mesh ? 1 : 2;
    m.pickZone = zone;
    m.pickElement = vertex;
    m.pickMode = 1;
    return true;
}
