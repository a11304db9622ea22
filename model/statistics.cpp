// The model information report and the boundary edges it shares with the border-edge command.
#include <QCoreApplication>
#include <QDebug>
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "formats/loadresult.h"
#include "model/edges.h"
#include "model/modelclass.h"

namespace {

// The report is shown by the view, so its texts belong to the view's translation context.
QString translated(const char* text) { return QCoreApplication::translate("GLWidget", text); }

// Works in float: each coordinate is rounded to float before subtracting, so the report's values
// carry float precision even for double vertices.
float distance(const double* a, const double* b) {
    float s = 0;
    for (int i = 0; i < 3; ++i) {
        const float d = float(a[i]) - float(b[i]);
        s += d * d;
    }
    return std::sqrt(s);
}

// Heron's formula from the three side lengths; for sides 3, 4 and 5, p = 6 and 6·3·2·1 = 36, so
// the area is 6.
float triangleArea(const double* a, const double* b, const double* c) {
    const float x = distance(a, b), y = distance(b, c), z = distance(c, a);
    const float p = (x + y + z) / 2;
    // Rounding can make the product of a degenerate triangle slightly negative.
    return std::sqrt(std::max(0.0f, p * (p - x) * (p - y) * (p - z)));
}

// A sixth of the absolute determinant of the three edges from a; for a = origin and b, c, d the
// unit axis points, det = 1 and the volume is 1/6.
float tetrahedronVolume(const double* a, const double* b, const double* c, const double* d) {
    float u[3], v[3], w[3];
    for (int i = 0; i < 3; ++i) {
        u[i] = float(b[i]) - float(a[i]);
        v[i] = float(c[i]) - float(a[i]);
        w[i] = float(d[i]) - float(a[i]);
    }
    const float det = u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
                      u[2] * (v[0] * w[1] - v[1] * w[0]);
    return std::fabs(det) / 6;
}

// Every one of the `per` indices must lie in [0, CountOfVertices) before its coordinates are read.
bool validPrimitive(const Mesh& mesh, const int* p, int per) {
    for (int c = 0; c < per; ++c)
        if (p[c] < 0 || p[c] >= mesh.CountOfVertices) return false;
    return true;
}

// Starts inverted so that the first add sets both lo and hi; `any` tells whether lo and hi hold a
// value at all, and the report prints them only then.
struct Range {
    float lo = std::numeric_limits<float>::max();
    float hi = std::numeric_limits<float>::lowest();
    bool any = false;
    void add(float v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        any = true;
    }
};

}  // namespace

// Polygon edges (kinds 3..99) that belong to exactly one polygon, as (smaller, larger) pairs in
// ascending order: a counting sort on the smaller vertex, then a small sort within each bucket.
std::vector<std::pair<int, int>> singleEdges(const Mesh& mesh, int onlyMaterial, bool filterMaterial) {
    const int nv = std::max(mesh.CountOfVertices, 0);
    // Visits each polygon edge, including the closing one from the last corner back to the first.
    // It is run twice below, so both passes see the same edges in the same order. Kinds whose
    // arrays are shorter than their count, and edges with an index out of range, are skipped in
    // both passes.
    auto forEachEdge = [&](auto&& visit) {
        for (int k = 3; k < POLYGON_KINDS; ++k) {
            const int count = mesh.CountOfPrimitives[size_t(k)];
            if (count <= 0 || mesh.Primitives[size_t(k)].size() < size_t(count) * size_t(k)) continue;
            for (int p = 0; p < count; ++p) {
                if (filterMaterial && mesh.material(k, p) != onlyMaterial) continue;
                const int* v = &mesh.Primitives[size_t(k)][size_t(p) * size_t(k)];
                for (int i = 0; i < k; ++i) {
                    const int a = v[i], b = v[(i + 1) % k];
                    if (a < 0 || b < 0 || a >= nv || b >= nv) continue;
                    visit(std::min(a, b), std::max(a, b));
                }
            }
        }
    };
    // start[lo + 1] counts the edges of each smaller vertex; the prefix sum then makes start[v]
    // the first slot of bucket v. For edges (0,1), (0,2) and (1,2) with 3 vertices, the counts 0,
    // 2, 1, 0 become 0, 2, 3, 3.
    std::vector<int> start(static_cast<size_t>(nv) + 1, 0);
    forEachEdge([&](int lo, int) { ++start[size_t(lo) + 1]; });
    for (size_t v = 0; v < size_t(nv); ++v) start[v + 1] += start[v];
    std::vector<int> upper(static_cast<size_t>(start[size_t(nv)]));
    // The running write position of each bucket, advanced as the second pass stores each larger
    // vertex.
    std::vector<int> fill(start.begin(), start.end() - 1);
    forEachEdge([&](int lo, int hi) { upper[size_t(fill[size_t(lo)]++)] = hi; });
    std::vector<std::pair<int, int>> single;
    for (size_t v = 0; v < size_t(nv); ++v) {
        const auto b = upper.begin() + start[v], e = upper.begin() + start[v + 1];
        // Equal values in a sorted bucket are one edge seen in several polygons. A run of exactly
        // one is a boundary edge, so an edge used by two or three polygons is dropped alike.
        // Buckets in ascending vertex order give the ascending result.
        std::sort(b, e);
        for (auto i = b; i != e;) {
            auto j = i + 1;
            while (j != e && *j == *i) ++j;
            if (j - i == 1) single.emplace_back(int(v), *i);
            i = j;
        }
    }
    return single;
}

// Uses every material. When counting, returns the number of boundary edges and writes the number
// of distinct vertices on them through vertexCount when it is not null; otherwise the edges
// replace the mesh's lines.
int Mesh::boundaryEdges(bool countVertices, int* vertexCount) {
    const std::vector<std::pair<int, int>> edges = singleEdges(*this, 0, false);
    if (countVertices) {
        // Counting only: a shown border-edge set stays as it is.
        std::vector<int> vertices;
        vertices.reserve(edges.size() * 2);
        for (const auto& e : edges) {
            vertices.push_back(e.first);
            vertices.push_back(e.second);
        }
        // Sorting and then dropping repeats counts each vertex once: edges (0,1) and (1,2) give 0,
        // 1, 1, 2, which leaves 3 vertices.
        std::sort(vertices.begin(), vertices.end());
        if (vertexCount) *vertexCount = int(std::unique(vertices.begin(), vertices.end()) - vertices.begin());
        return int(edges.size());
    }
    storeEdgeLines(*this, edges);
    return int(edges.size());
}

// Flattens each pair into two consecutive line indices and replaces the mesh's lines wholly, so an
// empty edge list clears them.
void storeEdgeLines(Mesh& mesh, const std::vector<std::pair<int, int>>& edges) {
    std::vector<unsigned int> lines;
    lines.reserve(edges.size() * 2);
    for (const auto& e : edges) {
        lines.push_back(unsigned(e.first));
        lines.push_back(unsigned(e.second));
    }
    mesh.Lines.swap(lines);
}

namespace {

// Builds the report in two parts: counts of zones, points, polygon kinds, volume cells and
// functions, then sizes, topology and boundary figures for the model.
QString statisticsReport(const ModelClass& model) {
    long long points = 0;
    std::array<long long, KIND_COUNT> kinds{};
    // Loops over a mesh's kinds run over the kinds it holds: with a million tiny zones, a pass
    // over all 110 per zone was most of the report.
    for (const Mesh* m : model.meshes) {
        // Points sum the vertices of every mesh and grid, including vertices no primitive uses.
        points += m->CountOfVertices;
        for (auto it = m->CountOfPrimitives.begin(); it != m->CountOfPrimitives.end(); ++it)
            kinds[size_t(it.p->kind)] += it.p->count;
    }
    for (const Grid* g : model.grids) points += g->CountOfVertices;

    QString r = translated(QT_TRANSLATE_NOOP("GLWidget", "File info:")) + QLatin1Char('\n');
    r += translated(QT_TRANSLATE_NOOP("GLWidget", "Count of zones = %1")).arg(model.zoneCount());
    // Lines whose counts are zero are left out of the report.
    if (points)
        r +=
            QLatin1Char('\n') + translated(QT_TRANSLATE_NOOP("GLWidget", "Count of points = %1")).arg(points);
    // Kinds below 3 hold no polygons and are not listed here.
    for (int n = 3; n < POLYGON_KINDS; ++n)
        if (kinds[size_t(n)])
            r += QLatin1Char('\n') + translated(QT_TRANSLATE_NOOP("GLWidget", "Count of %1 -gons = %2"))
                                         .arg(n)
                                         .arg(kinds[size_t(n)]);
    const std::pair<int, const char*> cells[] = {
        {KIND_TETRAHEDRON, QT_TRANSLATE_NOOP("GLWidget", "Count of tetrahedrons = %1")},
        {KIND_PYRAMID, QT_TRANSLATE_NOOP("GLWidget", "Count of pyramids = %1")},
        {KIND_PRISM, QT_TRANSLATE_NOOP("GLWidget", "Count of prisms = %1")},
        {KIND_HEXAHEDRON, QT_TRANSLATE_NOOP("GLWidget", "Count of hexahedrons = %1")},
    };
    for (const auto& c : cells)
        if (kinds[size_t(c.first)]) r += QLatin1Char('\n') + translated(c.second).arg(kinds[size_t(c.first)]);
    // The function count is read from the first zone only; a model without zones has none to show.
    const Zone* first = model.zone(0);
    if (first && first->CountOfFunctions)
        r +=
            QLatin1Char('\n') +
            translated(QT_TRANSLATE_NOOP("GLWidget", "Count of functions = %1")).arg(first->CountOfFunctions);

    r += QStringLiteral("\n\n") + translated(QT_TRANSLATE_NOOP("GLWidget", "Model info:"));
    // A polygon's area is the sum of the triangles fanned from its first corner; a quad 0-1-2-3
    // adds triangles 0-1-2 and 0-2-3.
    Range area, volume;
    for (const Mesh* m : model.meshes) {
        const double* v = m->Vertices.data();
        m->Primitives.forEach([&](int k, const std::vector<int>& prims) {
            const int count = m->CountOfPrimitives[size_t(k)];
            // Only polygon kinds whose arrays hold all `count` records take part; volume cells add
            // no area.
            if (k < 3 || k >= POLYGON_KINDS || count <= 0 || prims.size() < size_t(count) * size_t(k)) return;
            for (int p = 0; p < count; ++p) {
                const int* q = &prims[size_t(p) * size_t(k)];
                if (!validPrimitive(*m, q, k)) continue;
                float s = 0;
                for (int i = 0; i + 2 < k; ++i)
                    s += triangleArea(v + 3 * q[0], v + 3 * q[i + 1], v + 3 * q[i + 2]);
                area.add(s);
            }
        });
        // Volume is measured for tetrahedra only; other cells leave the range untouched.
        const int tets = m->CountOfPrimitives[KIND_TETRAHEDRON];
        if (tets > 0 && m->Primitives[KIND_TETRAHEDRON].size() >= size_t(tets) * 4) {
            for (int p = 0; p < tets; ++p) {
                const int* q = &m->Primitives[KIND_TETRAHEDRON][size_t(p) * 4];
                if (validPrimitive(*m, q, 4))
                    volume.add(tetrahedronVolume(v + 3 * q[0], v + 3 * q[1], v + 3 * q[2], v + 3 * q[3]));
            }
        }
    }
    // Six significant digits, so 0.000123456789 prints as 0.000123457.
    auto g6 = [](float x) { return QString::number(double(x), 'g', 6); };
    if (area.any) {
        r += QLatin1Char('\n') +
             translated(QT_TRANSLATE_NOOP("GLWidget", "Min area of N-gon = %1")).arg(g6(area.lo));
        r += QLatin1Char('\n') +
             translated(QT_TRANSLATE_NOOP("GLWidget", "Max area of N-gon = %1")).arg(g6(area.hi));
    }
    if (volume.any) {
        r += QLatin1Char('\n') +
             translated(QT_TRANSLATE_NOOP("GLWidget", "Min volume of tetrahedron = %1")).arg(g6(volume.lo));
        r += QLatin1Char('\n') +
             translated(QT_TRANSLATE_NOOP("GLWidget", "Max volume of tetrahedron = %1")).arg(g6(volume.hi));
    }
    // These two lines appear only when the model has no grids.
    if (model.grids.isEmpty()) {
        long long euler = 0, lost = 0;
        for (const Mesh* m : model.meshes) {
            // Per mesh: vertices plus primitives minus half of countEdgePoints(), summed over the
            // meshes.
            euler += m->CountOfVertices + m->primitiveCount() - m->countEdgePoints() / 2;
            std::vector<unsigned char> used(size_t(std::max(m->CountOfVertices, 0)), 0);
            m->Primitives.forEach([&](int k, const std::vector<int>& prims) {
                // Only the first count × verticesOfKind entries of a kind are read, and
                // out-of-range indices are ignored; a vertex no primitive names is lost.
                const size_t total = size_t(m->CountOfPrimitives[size_t(k)]) * size_t(verticesOfKind(k));
                for (size_t i = 0; i < total && i < prims.size(); ++i) {
                    const int x = prims[i];
                    if (x >= 0 && x < m->CountOfVertices) used[size_t(x)] = 1;
                }
            });
            lost += std::count(used.begin(), used.end(), 0);
        }
        r += QLatin1Char('\n') +
             translated(QT_TRANSLATE_NOOP("GLWidget", "Euler characteristic = %1")).arg(euler);
        r += QLatin1Char('\n') +
             translated(QT_TRANSLATE_NOOP("GLWidget", "Count of lost vertices = %1")).arg(lost);
    }
    long long outer = 0;
    // Outer vertices are the view points of meshes and grids; inner ones are the remainder of all
    // points, so the two lines add up to the point count.
    for (const Mesh* m : model.meshes) outer += m->countViewPoints();
    for (const Grid* g : model.grids) outer += g->viewPointCount();
    r += QLatin1Char('\n') +
         translated(QT_TRANSLATE_NOOP("GLWidget", "Count of outer vertices = %1")).arg(outer);
    r += QLatin1Char('\n') +
         translated(QT_TRANSLATE_NOOP("GLWidget", "Count of inner vertices = %1")).arg(points - outer);
    long long boundary = 0, boundaryVertices = 0;
    for (Mesh* m : model.meshes) {
        int vc = 0;
        // Counting mode, so building the report never replaces a mesh's lines.
        boundary += m->boundaryEdges(true, &vc);
        boundaryVertices += vc;
    }
    r += QLatin1Char('\n') +
         translated(QT_TRANSLATE_NOOP("GLWidget", "Count of boundary edges = %1")).arg(boundary);
    r += QLatin1Char('\n') +
         translated(QT_TRANSLATE_NOOP("GLWidget", "Count of boundary vertices = %1")).arg(boundaryVertices);
    // Notes gathered while loading close the report, one per line.
    for (const QString& note : model.loadNotes) r += QLatin1Char('\n') + note;
    return r;
}

}  // namespace

// result, when given, is set to Ok first. If memory runs out anywhere in the report, the report
// becomes the no-memory message and result becomes NoMemory.
QString modelStatistics(const ModelClass& model, int* result) {
    if (result) *result = LoadResult::Ok;
    try {
        return statisticsReport(model);
    } catch (const std::bad_alloc&) {
        qDebug() << "Error in function: modelStatistics";
        if (result) *result = LoadResult::NoMemory;
        return loadResultMessage(LoadResult::NoMemory);
    }
}
