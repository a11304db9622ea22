// Merging vertices whose coordinates agree to a chosen number of digits.
#include <QDebug>
#include <algorithm>
#include <cstdio>
#include <new>
#include <numeric>
#include <string>

#include "model/modelclass.h"

namespace {

// Digits after the point: how often eps is multiplied by 10 before it reaches 1. Tolerances
// that are not positive, or below double precision, merge exact matches only.
int spliceDigits(double eps) {
    if (!(eps >= 1e-16)) return 16;
    int d = 0;
    while (eps < 1 && d < 16) {
        eps *= 10;
        ++d;
    }
    return d;
}

// The merge key: the three coordinates in exponent format with D digits, concatenated.
std::string vertexKey(const double* v, int digits) {
    char buf[96];
    const int n = std::snprintf(buf, sizeof buf, "%.*e%.*e%.*e", digits, v[0], digits, v[1], digits, v[2]);
    return std::string(buf, size_t(n));
}

template <class T>
void compact(std::vector<T>& values, const std::vector<int>& keep, size_t per) {
    if (values.empty()) return;
    std::vector<T> out;
    out.reserve(keep.size() * per);
    for (int p : keep)
        for (size_t j = 0; j < per; ++j) out.push_back(values[size_t(p) * per + j]);
    values.swap(out);
}

// Splices one mesh; returns false when nothing merged. Everything is built aside and swapped
// in at the end, so an allocation failure leaves the mesh as it was.
bool spliceMesh(Mesh& mesh, int digits) {
    const int n = mesh.CountOfVertices;
    if (n <= 0 || mesh.Vertices.size() < size_t(n) * 3) return false;
    std::vector<std::string> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) keys[size_t(i)] = vertexKey(&mesh.Vertices[size_t(i) * 3], digits);
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    // The first vertex of each key represents it; new numbers follow first appearance.
    std::vector<int> rep(static_cast<size_t>(n));
    for (size_t s = 0; s < order.size();) {
        size_t e = s;
        while (e < order.size() && keys[size_t(order[e])] == keys[size_t(order[s])]) ++e;
        for (size_t t = s; t < e; ++t) rep[size_t(order[t])] = order[s];
        s = e;
    }
    std::vector<int> map(static_cast<size_t>(n), -1);
    std::vector<int> firsts;
    for (int i = 0; i < n; ++i) {
        if (rep[size_t(i)] == i) {
            map[size_t(i)] = int(firsts.size());
            firsts.push_back(i);
        }
    }
    for (int i = 0; i < n; ++i) map[size_t(i)] = map[size_t(rep[size_t(i)])];
    const int newCount = int(firsts.size());
    if (newCount >= n) return false;

    std::vector<double> vertices;
    vertices.reserve(size_t(newCount) * 3);
    for (int v : firsts)
        for (int a = 0; a < 3; ++a) vertices.push_back(mesh.Vertices[size_t(v) * 3 + size_t(a)]);
    std::vector<std::vector<double>> functions(mesh.Functions.size());
    for (size_t f = 0; f < functions.size(); ++f) {
        if (mesh.Functions[f].size() < size_t(n)) continue;
        functions[f].reserve(size_t(newCount));
        for (int v : firsts) functions[f].push_back(mesh.Functions[f][size_t(v)]);
    }
    std::vector<float> colors;
    const size_t cc = size_t(std::max(mesh.CountOfColorComponents, 0));
    if (cc && mesh.VertexColors.size() >= cc * size_t(n)) {
        colors.reserve(cc * size_t(newCount));
        for (int v : firsts)
            for (size_t c = 0; c < cc; ++c) colors.push_back(mesh.VertexColors[size_t(v) * cc + c]);
    }

    // Renumber every kind; polygons left with fewer than 3 distinct corners are dropped and
    // every per-primitive array is compacted with them.
    std::array<std::vector<int>, KIND_COUNT> primitives;
    std::array<std::vector<int>, KIND_COUNT> kept;
    for (int k = 0; k < KIND_COUNT; ++k) {
        const int per = verticesOfKind(k);
        const int count = mesh.CountOfPrimitives[size_t(k)];
        if (per == 0 || count <= 0 || mesh.Primitives[size_t(k)].size() < size_t(count) * size_t(per))
            continue;
        const int* src = mesh.Primitives[size_t(k)].data();
        std::vector<int>& dst = primitives[size_t(k)];
        dst.reserve(size_t(count) * size_t(per));
        int corners[128];
        for (int p = 0; p < count; ++p) {
            bool valid = true;
            for (int c = 0; c < per; ++c) {
                const int v = src[size_t(p) * size_t(per) + size_t(c)];
                valid = valid && v >= 0 && v < n;
                corners[c] = valid ? map[size_t(v)] : -1;
            }
            if (!valid) continue;
            if (k >= 3 && k < POLYGON_KINDS) {
                int distinct[128];
                std::copy(corners, corners + per, distinct);
                std::sort(distinct, distinct + per);
                if (std::unique(distinct, distinct + per) - distinct < 3) continue;
            }
            dst.insert(dst.end(), corners, corners + per);
            kept[size_t(k)].push_back(p);
        }
    }
    auto materials = mesh.Materials;
    auto cellFunctions = mesh.CellFunctions;
    auto selected = mesh.SelectedPrimitives;
    auto shown = mesh.ShownPrimitives;
    const size_t cf = size_t(std::max(mesh.CountOfCellFunctions, 0));
    for (int k = 0; k < KIND_COUNT; ++k) {
        if (!materials.empty()) compact(materials[size_t(k)], kept[size_t(k)], 1);
        if (!cellFunctions.empty()) compact(cellFunctions[size_t(k)], kept[size_t(k)], cf);
        if (!selected.empty()) compact(selected[size_t(k)], kept[size_t(k)], 1);
        if (!shown.empty()) compact(shown[size_t(k)], kept[size_t(k)], 1);
    }

    mesh.Vertices.swap(vertices);
    mesh.CountOfVertices = newCount;
    for (size_t f = 0; f < functions.size(); ++f)
        if (!functions[f].empty() || mesh.Functions[f].empty()) mesh.Functions[f].swap(functions[f]);
    if (!colors.empty()) mesh.VertexColors.swap(colors);
    for (int k = 0; k < KIND_COUNT; ++k) {
        const int per = verticesOfKind(k);
        if (per == 0) continue;
        mesh.Primitives[size_t(k)].swap(primitives[size_t(k)]);
        mesh.CountOfPrimitives[size_t(k)] = int(mesh.Primitives[size_t(k)].size() / size_t(per));
    }
    mesh.Primitives.compact();
    mesh.CountOfPrimitives.compact();
    mesh.Materials.swap(materials);
    mesh.CellFunctions.swap(cellFunctions);
    mesh.SelectedPrimitives.swap(selected);
    mesh.ShownPrimitives.swap(shown);
    std::vector<unsigned char>().swap(mesh.SelectedVertices);
    std::vector<unsigned int>().swap(mesh.Lines);
    return true;
}

}  // namespace

int ModelClass::splice(double eps) {
    const int digits = spliceDigits(eps);
    if (!meshes.isEmpty())
        qDebug() << "before splice: Mesh_one->CountOfVertices =" << meshes[0]->CountOfVertices;
    bool changed = false;
    int result = 0;
    try {
        // A mesh is replaced only once it is wholly spliced, so a failure leaves it as it was;
        // the meshes before it stay spliced.
        for (Mesh* mesh : meshes) changed = spliceMesh(*mesh, digits) || changed;
    } catch (const std::bad_alloc&) {
        qDebug() << "Error in function: splice";
        result = 4;
    }
    // Picks and selections name old vertex numbers.
    if (changed) resetPick();
    if (!meshes.isEmpty())
        qDebug() << "after splice: Mesh_one->CountOfVertices =" << meshes[0]->CountOfVertices;
    return result;
}
