// IJK coordinate surfaces of a grid: chosen planes of constant I, J or K shown instead of the
// outer surface, with their function colouring and their grid lines.
#include <QDebug>
#include <algorithm>
#include <cmath>
#include <new>

#include "model/geometry.h"
#include "model/zone.h"

namespace {

// One plane of a grid: the fixed axis and layer and its two running axes (outer, then inner),
// in the running order the outer surface uses for the face of the same axis.
struct Plane {
    // vertex() places `layer` on the fixed axis and (o, n) on the running axes, then asks the grid
    // for that vertex's index.
    int axis, layer, outerAxis, innerAxis;
    int vertex(const Grid& g, int o, int n) const {
        int ijk[3];
        ijk[axis] = layer;
        ijk[outerAxis] = o;
        ijk[innerAxis] = n;
        return g.vertexIndex(ijk[0], ijk[1], ijk[2]);
    }
};

int sizeOf(const Grid& g, int axis) { return axis == 0 ? g.SizeI : axis == 1 ? g.SizeJ : g.SizeK; }

Plane planeOf(int axis, int layer) { return {axis, layer, axis == 0 ? 1 : 0, axis == 2 ? 1 : 2}; }

// The planes within the grid in triangle order: K, then J, then I.
int trianglePlanes(const Grid& g, const int ijk[3], Plane out[3]) {
    int n = 0;
    // A coordinate outside its axis drops that plane. The rest are listed K first, and the
    // triangle and texture builds both rely on this order.
    for (int axis = 2; axis >= 0; --axis)
        if (ijk[axis] >= 0 && ijk[axis] < sizeOf(g, axis)) out[n++] = planeOf(axis, ijk[axis]);
    return n;
}

size_t planeQuads(const Grid& g, const Plane& p) {
    // A plane with only one row of vertices has no quads. A 4 by 3 plane has 3*2 = 6. The sizes
    // are worked in long long so the product cannot overflow int.
    const long long a = sizeOf(g, p.outerAxis) - 1, b = sizeOf(g, p.innerAxis) - 1;
    return a > 0 && b > 0 ? size_t(a * b) : 0;
}

template <class T>
void freeVector(std::vector<T>& v) {
    // Swapping with an empty vector releases the capacity as well, which clear() would keep.
    std::vector<T>().swap(v);
}

}  // namespace

int Grid::intersectIJK(int i0, int j0, int k0) {
    const int built = gridBuild("intersectIJK", [&] {
        const int ijk[3] = {i0, j0, k0};
        Plane planes[3];
        const int count = gridConsistent(*this) ? trianglePlanes(*this, ijk, planes) : 0;
        size_t quads = 0;
        for (int p = 0; p < count; ++p) quads += planeQuads(*this, planes[p]);
        if (quads == 0) {
            // Nothing of this grid is shown; its triangles and texture coordinates go together.
            freeVector(draw().FaceTriangles);
            freeVector(draw().FaceNormals);
            freeVector(draw().FaceTexCoords);
            throw BuildError{7};
        }
        std::vector<float> tris, normals;
        // Each quad gives 2 triangles of 3 points with 3 floats each, 18 floats in all.
        tris.reserve(quads * 18);
        normals.reserve(quads * 18);
        auto triangle = [&](int a, int b, int c) { appendFlatTriangle(Vertices, a, b, c, tris, normals); };
        for (int p = 0; p < count; ++p) {
            const Plane& pl = planes[p];
            const int outer = sizeOf(*this, pl.outerAxis), inner = sizeOf(*this, pl.innerAxis);
            for (int u = 1; u < outer; ++u)
                for (int v = 0; v + 1 < inner; ++v) {
                    // The quad corners a, b, c, d are split along the a-c diagonal.
                    // buildTexCoordsIJK repeats this exact point order.
                    const int a = pl.vertex(*this, u - 1, v), b = pl.vertex(*this, u - 1, v + 1),
                              c = pl.vertex(*this, u, v + 1), d = pl.vertex(*this, u, v);
                    triangle(a, b, c);
                    triangle(a, c, d);
                }
        }
        // The swap installs the new buffers. The old ones are freed when the locals go out of
        // scope.
        draw().FaceTriangles.swap(tris);
        draw().FaceNormals.swap(normals);
        // The old coordinates belong to the old triangles.
        freeVector(draw().FaceTexCoords);
        return 0;
    });
    // View points are built only after the triangles succeed, and their code becomes the result.
    return built != 0 ? built : constructViewPointsIJK(i0, j0, k0);
}

int Grid::constructViewPointsIJK(int i0, int j0, int k0) {
    return gridBuild("constructViewPointsIJK", [&] {
        if (!gridConsistent(*this)) throw BuildError{7};
        const int ijk[3] = {i0, j0, k0};
        size_t count = 0;
        for (int axis = 0; axis < 3; ++axis)
            if (ijk[axis] >= 0 && ijk[axis] < sizeOf(*this, axis)) {
                const Plane p = planeOf(axis, ijk[axis]);
                // Every vertex of a plane is counted here, even on a plane one vertex wide that
                // has no quads.
                count += size_t(sizeOf(*this, p.outerAxis)) * size_t(sizeOf(*this, p.innerAxis));
            }
        // This fails only when all three coordinates fall outside their axes.
        if (count == 0) throw BuildError{7};
        std::vector<double> points;
        std::vector<int> numbers;
        points.reserve(3 * count);
        numbers.reserve(count);
        // I, then J, then K; a vertex on two planes is listed for each.
        for (int axis = 0; axis < 3; ++axis) {
            if (ijk[axis] < 0 || ijk[axis] >= sizeOf(*this, axis)) continue;
            const Plane p = planeOf(axis, ijk[axis]);
            for (int o = 0; o < sizeOf(*this, p.outerAxis); ++o)
                for (int n = 0; n < sizeOf(*this, p.innerAxis); ++n) {
                    const int v = p.vertex(*this, o, n);
                    points.insert(points.end(), &Vertices[3 * size_t(v)], &Vertices[3 * size_t(v)] + 3);
                    numbers.push_back(v);
                }
        }
        draw().ViewPoints.swap(points);
        draw().ViewPointNumbers.swap(numbers);
        return 0;
    });
}

// A location other than 1 or 2 drops the coordinates and still reports success.
int Grid::buildTexCoordsIJK(int row, float min, float max, int i0, int j0, int k0, int location) {
    if (location != 1 && location != 2) {
        if (hasDrawData()) freeVector(draw().FaceTexCoords);
        return 0;
    }
    return gridBuild("intersectIJK", [&] {
        const int ijk[3] = {i0, j0, k0};
        Plane planes[3];
        const int count = gridConsistent(*this) ? trianglePlanes(*this, ijk, planes) : 0;
        size_t quads = 0;
        for (int p = 0; p < count; ++p) quads += planeQuads(*this, planes[p]);
        // Coordinates only for triangles of exactly these planes, so the two buffers agree.
        if (quads == 0 || facePointCount() == 0 || size_t(facePointCount()) != 6 * quads) {
            freeVector(draw().FaceTexCoords);
            throw BuildError{7};
        }
        const float r = max - min;
        // A zero or non-finite span falls back to 1, so every value maps to value minus min.
        const float range = std::isfinite(r) && r != 0 ? r : 1.0f;
        const GridTexCoord coord(*this, row, location, min, range);
        std::vector<float> out;
        out.reserve(quads * 6);
        for (int p = 0; p < count; ++p) {
            const Plane& pl = planes[p];
            const int outer = sizeOf(*this, pl.outerAxis), inner = sizeOf(*this, pl.innerAxis);
            // The last plane of an axis shows the cell layer before it.
            const int layer =
                pl.layer == sizeOf(*this, pl.axis) - 1 ? std::max(sizeOf(*this, pl.axis) - 2, 0) : pl.layer;
            for (int u = 1; u < outer; ++u)
                for (int v = 0; v + 1 < inner; ++v) {
                    if (location == 1) {
                        const int a = pl.vertex(*this, u - 1, v), b = pl.vertex(*this, u - 1, v + 1),
                                  c = pl.vertex(*this, u, v + 1), d = pl.vertex(*this, u, v);
                        // The corners follow the a, b, c, a, c, d order of intersectIJK, so each
                        // coordinate lines up with its triangle point.
                        for (int q : {a, b, c, a, c, d}) out.push_back(coord(size_t(q)));
                    } else {
                        int cell[3];
                        cell[pl.axis] = layer;
                        cell[pl.outerAxis] = u - 1;
                        cell[pl.innerAxis] = v;
                        // A cell value colours all 6 points of its quad alike, taken from the cell
                        // at (u-1, v) on the chosen layer.
                        out.insert(out.end(), 6, coord(size_t(cellIndex(cell[0], cell[1], cell[2]))));
                    }
                }
        }
        qDebug() << "texture coordinates =" << out.size();
        draw().FaceTexCoords.swap(out);
        return 0;
    });
}

int Grid::constructIntersectEdges(int i0, int j0, int k0) {
    try {
        // An inconsistent grid returns 0 and leaves the existing lines as they are.
        if (!gridConsistent(*this)) return 0;
        const int ijk[3] = {i0, j0, k0};
        // Segments are appended to EdgeLines, never cleared here, plane by plane in I, J, K order.
        for (int axis = 0; axis < 3; ++axis) {
            if (ijk[axis] < 0 || ijk[axis] >= sizeOf(*this, axis)) continue;
            const Plane p = planeOf(axis, ijk[axis]);
            const int A = sizeOf(*this, p.outerAxis), B = sizeOf(*this, p.innerAxis);
            // There are A*(B-1) segments along the inner axis and B*(A-1) along the outer one,
            // each of 6 floats. With A=3, B=4 that is 17 segments, 102 floats.
            draw().EdgeLines.reserve(draw().EdgeLines.size() + 6 * size_t(A * (B - 1) + B * (A - 1)));
            auto segment = [&](int a, int b) {
                for (int v : {a, b})
                    draw().EdgeLines.insert(draw().EdgeLines.end(), {float(Vertices[3 * size_t(v)]),
                                                                     float(Vertices[3 * size_t(v) + 1]),
                                                                     float(Vertices[3 * size_t(v) + 2])});
            };
            // These are the lines along the inner axis, one per vertex row.
            for (int o = 0; o < A; ++o)
                for (int n = 0; n + 1 < B; ++n) segment(p.vertex(*this, o, n), p.vertex(*this, o, n + 1));
            for (int o = 0; o + 1 < A; ++o)
                for (int n = 0; n < B; ++n) segment(p.vertex(*this, o, n), p.vertex(*this, o + 1, n));
        }
        return 0;
    } catch (const std::bad_alloc&) {
        qDebug() << "Error in function: constructIntersectEdges";
        return 4;
    }
}
