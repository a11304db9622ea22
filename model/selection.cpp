/*
 * Box selection of mesh primitives: selectionFrustum turns a dragged window rectangle into six
 * model-space planes, markInsideVertices flags each mesh vertex inside them, and selectPrimitives
 * applies the rules to set each primitive's flag in SelectedPrimitives. massSelect runs these in
 * that order over the model's shown meshes, then rebuilds their selected faces and triangles.
 * primitivesOfTriangles turns per-triangle flags into a per-kind primitive mask of the shape
 * selectPrimitives takes as `visible`. The vertex and primitive loops are cut into blocks run by
 * parallelFor, each block writing only its own range and its own count slot.
 */
#include "model/selection.h"

#include <algorithm>
#include <cmath>

#include "model/camera.h"
#include "model/modelclass.h"
#include "model/parallel.h"

namespace {

// Blocks small enough to share out over the cores, large enough that starting one costs nothing.
constexpr int kBlock = 1 << 16;

// Rounds up: 100000 items make (100000 + 65535) / 65536 = 2 blocks, the second holding 34464.
int blocksOf(long long n) { return int((n + kBlock - 1) / kBlock); }

// The plane through a, b, c; false when they do not span one.
bool planeThrough(const double* a, const double* b, const double* c, double plane[4]) {
    // The normal is (b - a) x (c - a), so which side is positive depends on the corner order; it
    // is scaled to unit length so planeValue gives a distance.
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Collinear or coincident corners give a zero normal, and infinite or NaN corners a non-finite
    // length; both return false with `plane` unwritten.
    if (!(len > 0) || !std::isfinite(len)) return false;
    for (int i = 0; i < 3; ++i) plane[i] = n[i] / len;
    plane[3] = -(plane[0] * a[0] + plane[1] * a[1] + plane[2] * a[2]);
    return true;
}

// Signed distance from the plane, positive on the side its normal points to.
double planeValue(const double plane[4], const double p[3]) {
    return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3];
}

// `sorted` must be ascending, as selectPrimitives sorts the shown materials before calling.
bool sortedContains(const std::vector<int>& sorted, int value) {
    return std::binary_search(sorted.begin(), sorted.end(), value);
}

}  // namespace

bool SelectionFrustum::contains(const double p[3]) const {
    // A frustum whose build failed contains nothing.
    if (!valid) return false;
    // A positive product means both planes of a pair see the point on the same side, so it lies
    // beyond one of them; a point on a plane gives 0 and counts as inside.
    for (int pair = 0; pair < 3; ++pair)
        if (planeValue(planes[2 * pair], p) * planeValue(planes[2 * pair + 1], p) > 0) return false;
    return true;
}

SelectionFrustum selectionFrustum(int x0, int y0, int x1, int y1, const double modelview[16],
                                  const double projection[16], const int viewport[4]) {
    SelectionFrustum f;
    const int h = viewport[3];
    const double left = std::min(x0, x1), right = std::max(x0, x1);
    // Window rows count upward from the bottom, so widget y (downward) becomes h - 1 - y and top
    // is the larger window row.
    const double top = h - 1 - std::min(y0, y1), bottom = h - 1 - std::max(y0, y1);
    // A rectangle of zero width or height leaves the frustum invalid, so nothing is inside it.
    if (left == right || top == bottom) return f;
    const double corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    for (int c = 0; c < 4; ++c)
        for (int d = 0; d < 2; ++d) {
            // Corner c goes to points[2c] at window depth -1 and points[2c + 1] at depth 1: even
            // points lie on the near side, odd ones on the far side.
            const double window[3] = {corners[c][0], corners[c][1], d == 0 ? -1.0 : 1.0};
            // A corner that cannot be unprojected leaves the frustum invalid.
            if (!Camera::unproject(window, modelview, projection, viewport, f.points[2 * c + d])) return f;
        }
    const auto& p = f.points;
    // Each side through its two near corners and one far corner; near and far through three
    // corners of their own depth.
    const bool ok = planeThrough(p[6], p[0], p[7], f.planes[0]) &&  // left: (left, bottom), (left, top)
                    planeThrough(p[2], p[4], p[3], f.planes[1]) &&  // right
                    planeThrough(p[0], p[2], p[1], f.planes[2]) &&  // top
                    planeThrough(p[4], p[6], p[5], f.planes[3]) &&  // bottom
                    planeThrough(p[0], p[2], p[4], f.planes[4]) &&  // near
                    planeThrough(p[1], p[3], p[5], f.planes[5]);    // far
    if (!ok) return f;
    // Opposite planes face the same way, so a point between them gets values of opposite signs.
    for (int pair = 0; pair < 3; ++pair) {
        double* a = f.planes[2 * pair];
        double* b = f.planes[2 * pair + 1];
        // Negating b's whole equation moves no plane, only the side it calls positive.
        if (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] < 0)
            for (int i = 0; i < 4; ++i) b[i] = -b[i];
    }
    f.valid = true;
    return f;
}

int markInsideVertices(const Mesh& mesh, const SelectionFrustum& frustum,
                       std::vector<unsigned char>& inside) {
    // Only vertices that both CountOfVertices claims and Vertices holds are tested: a count of 10
    // with 27 doubles tests 9 and leaves the tenth flag 0, since `inside` is sized to the count.
    const int n = int(std::min(size_t(std::max(mesh.CountOfVertices, 0)), mesh.Vertices.size() / 3));
    inside.assign(size_t(std::max(mesh.CountOfVertices, 0)), 0);
    if (!frustum.valid || n == 0) return 0;
    const int blocks = blocksOf(n);
    std::vector<int> counts(size_t(blocks), 0);
    const double* v = mesh.Vertices.data();
    unsigned char* out = inside.data();
    // Each block writes only its own flags and its own counts slot, so the blocks need no lock;
    // the counts are summed afterwards.
    parallelFor(blocks, [&](int b) {
        const int first = b * kBlock, last = std::min(n, first + kBlock);
        int count = 0;
        for (int i = first; i < last; ++i) {
            const bool in = frustum.contains(v + 3 * size_t(i));
            out[i] = in;
            count += in;
        }
        counts[size_t(b)] = count;
    });
    int total = 0;
    for (int c : counts) total += c;
    return total;
}

PrimitiveMask primitivesOfTriangles(const Mesh& mesh, const std::vector<unsigned char>& triangles) {
    PrimitiveMask mask;
    mask.assign(KIND_COUNT);
    for (int k = 0; k < KIND_COUNT; ++k) {
        const int n = mesh.storedCount(k);
        // Kinds with no stored primitives keep an empty vector.
        if (n > 0) mask[size_t(k)].assign(size_t(n), 0);
    }
    // Flags past the source pairs are ignored, and a pair whose kind or index is out of range
    // marks nothing.
    const size_t t = std::min(triangles.size(), mesh.TriangleSources.size() / 2);
    for (size_t i = 0; i < t; ++i) {
        if (!triangles[i]) continue;
        const int kind = mesh.TriangleSources[2 * i], index = mesh.TriangleSources[2 * i + 1];
        if (kind < 0 || kind >= KIND_COUNT || index < 0) continue;
        std::vector<unsigned char>& slot = mask[size_t(kind)];
        if (size_t(index) < slot.size()) slot[size_t(index)] = 1;
    }
    return mask;
}

int selectPrimitives(Mesh& mesh, const std::vector<unsigned char>& inside, const SelectionRules& rules,
                     const QList<int>& shownMaterials, const PrimitiveMask* visible) {
    // Created empty here; the loop below sizes each kind's vector before writing to it.
    if (mesh.SelectedPrimitives.empty()) mesh.SelectedPrimitives.assign(KIND_COUNT);
    std::vector<int> materials;
    // Without materials the list stays empty, and only rules.material can filter by material.
    if (mesh.hasMaterials()) {
        materials.assign(shownMaterials.begin(), shownMaterials.end());
        std::sort(materials.begin(), materials.end());
    }
    // An empty visibility mask means no visibility filter, not that nothing is visible.
    const bool byVisibility = visible && !visible->empty();
    const int nv = int(inside.size());
    int total = 0;
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        const int n = mesh.storedCount(kind), per = verticesOfKind(kind);
        if (n <= 0 || per <= 0) continue;
        std::vector<unsigned char>& selected = mesh.SelectedPrimitives[size_t(kind)];
        if (selected.size() < size_t(n)) selected.resize(size_t(n), 0);
        const bool kindShown = mesh.KindVisible[size_t(kind)] == 1;
        const int* prims = mesh.Primitives[size_t(kind)].data();
        const std::vector<int>& mats = std::as_const(mesh.Materials)[size_t(kind)];
        const std::vector<unsigned char>& shown = std::as_const(mesh.ShownPrimitives)[size_t(kind)];
        const std::vector<unsigned char>* seen = byVisibility ? &(*visible)[size_t(kind)] : nullptr;
        const int blocks = blocksOf(n);
        std::vector<int> counts(size_t(blocks), 0);
        parallelFor(blocks, [&](int b) {
            const int first = b * kBlock, last = std::min(n, first + kBlock);
            int count = 0;
            for (int p = first; p < last; ++p) {
                bool in = kindShown;
                // Primitives past the end of ShownPrimitives stay candidates, while those past the
                // end of the visibility mask are dropped.
                if (in && size_t(p) < shown.size()) in = shown[size_t(p)] != 0;
                if (in && (!materials.empty() || rules.material >= 0)) {
                    // A primitive with no material entry counts as material 0.
                    const int m = size_t(p) < mats.size() ? mats[size_t(p)] : 0;
                    if (!materials.empty() && !sortedContains(materials, m)) in = false;
                    if (rules.material >= 0 && m != rules.material) in = false;
                }
                if (in && seen) in = size_t(p) < seen->size() && (*seen)[size_t(p)];
                if (in) {
                    const int* v = prims + size_t(p) * size_t(per);
                    int hits = 0;
                    // Out-of-range vertex numbers never count as hits, so with allPoints they keep
                    // the primitive out; a triangle with two of three vertices inside is taken
                    // without allPoints and left out with it.
                    for (int i = 0; i < per; ++i) hits += v[i] >= 0 && v[i] < nv && inside[size_t(v[i])];
                    in = rules.allPoints ? hits == per : hits > 0;
                }
                unsigned char& flag = selected[size_t(p)];
                // Without multi the flag is replaced; multi with add ORs it in; multi without add
                // clears the flags of primitives in the box and keeps the rest.
                if (!rules.multi)
                    flag = in;
                else if (rules.add)
                    flag = flag || in;
                else if (in)
                    flag = 0;
                // Counts primitives that passed, whatever the mode did to their flags, not those
                // now selected.
                count += in;
            }
            counts[size_t(b)] = count;
        });
        for (int c : counts) total += c;
    }
    return total;
}

int massSelect(ModelClass& model, const SelectionFrustum& frustum, const SelectionRules& rules,
               const std::vector<PrimitiveMask>* visible) {
    // The 8 frustum corners (24 doubles) are stored on the model, even when the frustum is
    // invalid.
    model.selectionFrustum.assign(&frustum.points[0][0], &frustum.points[0][0] + 24);
    std::vector<std::vector<unsigned char>> inside(size_t(model.meshes.size()));
    int total = 0;
    for (int i = 0; i < model.meshes.size(); ++i)
        if (model.zoneShown(*model.meshes[i]))
            total += markInsideVertices(*model.meshes[i], frustum, inside[size_t(i)]);
    // With no shown vertex inside, no selection is touched, so even a replacing selection keeps
    // the old one.
    if (total == 0) return 0;
    for (int i = 0; i < model.meshes.size(); ++i) {
        Mesh& mesh = *model.meshes[i];
        if (!model.zoneShown(mesh)) {
            // Hidden meshes keep their selection when adding or subtracting, and are not rebuilt.
            if (rules.multi) continue;
            // A replaced selection holds what this band took, and it took nothing here.
            mesh.SelectedPrimitives.clear();
        } else {
            // The visibility masks are indexed like meshes; a shorter list leaves later meshes
            // unfiltered.
            const PrimitiveMask* seen =
                visible && size_t(i) < visible->size() ? &(*visible)[size_t(i)] : nullptr;
            selectPrimitives(mesh, inside[size_t(i)], rules, model.shownMaterials, seen);
        }
        mesh.buildSelectedFaces();
        mesh.buildSelectedTriangles();
    }
    // The result counts the inside vertices of shown meshes, not the selected primitives.
    return total;
}
