// The polygon that shows a model's cutting plane: the plane clipped to the model's bounding
// box enlarged by a tenth on every side.
#include <cmath>

#include "model/modelclass.h"

namespace {

// Box faces as bits: x min, x max, y min, y max, z min, z max.
enum : unsigned { XMin = 1, XMax = 2, YMin = 4, YMax = 8, ZMin = 16, ZMax = 32 };

bool cornerXMax(int c) { return c == 1 || c == 2 || c == 5 || c == 6; }
bool cornerYMin(int c) { return c == 2 || c == 3 || c == 6 || c == 7; }
bool cornerZMax(int c) { return c < 4; }

unsigned cornerFaces(int c) {
    return (cornerXMax(c) ? XMax : XMin) | (cornerYMin(c) ? YMin : YMax) | (cornerZMax(c) ? ZMax : ZMin);
}

struct PlanePoint {
    double x[3];
    unsigned faces;
};

}  // namespace

void ClipPlane::buildPlanePolygon(const float boxMin[3], const float boxMax[3]) {
    double lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        const double d = 0.1 * std::fabs(double(boxMax[a]) - double(boxMin[a]));
        lo[a] = double(boxMin[a]) - d;
        hi[a] = double(boxMax[a]) + d;
    }
    double corner[8][3], value[8];
    for (int c = 0; c < 8; ++c) {
        corner[c][0] = cornerXMax(c) ? hi[0] : lo[0];
        corner[c][1] = cornerYMin(c) ? lo[1] : hi[1];
        corner[c][2] = cornerZMax(c) ? hi[2] : lo[2];
        value[c] = 0;
        for (int a = 0; a < 3; ++a) value[c] += N[a] * (corner[c][a] - P[a]);
    }

    PlanePoint pts[20];
    int count = 0;
    for (int c = 0; c < 8; ++c)
        if (std::fabs(value[c]) < 1e-7) {
            PlanePoint& p = pts[count++];
            for (int a = 0; a < 3; ++a) p.x[a] = corner[c][a];
            p.faces = cornerFaces(c);
        }
    static const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                     {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges) {
        const int c0 = e[0], c1 = e[1];
        if (!(value[c0] * value[c1] < 0)) continue;
        // The end corners differ in one coordinate: solve it from the plane equation.
        int axis = 0;
        for (int a = 0; a < 3; ++a)
            if (corner[c0][a] != corner[c1][a]) axis = a;
        if (N[axis] == 0) continue;
        PlanePoint& p = pts[count++];
        double rest = 0;
        for (int a = 0; a < 3; ++a) {
            p.x[a] = corner[c0][a];
            if (a != axis) rest += N[a] * (p.x[a] - P[a]);
        }
        p.x[axis] = P[axis] - rest / N[axis];
        p.faces = cornerFaces(c0) & cornerFaces(c1);
    }

    // Four points on one face (the plane lies in that face): that face links nothing.
    if (count == 4) {
        const unsigned common = pts[0].faces & pts[1].faces & pts[2].faces & pts[3].faces;
        for (int i = 0; i < 4; ++i) pts[i].faces &= ~common;
    }

    polygon.clear();
    if (count == 0) return;
    bool placed[20] = {};
    int order[20];
    int placedCount = 0;
    order[placedCount++] = 0;
    placed[0] = true;
    while (placedCount < count) {
        bool progress = false;
        for (int i = 1; i < count; ++i) {
            if (placed[i] || !(pts[i].faces & pts[order[placedCount - 1]].faces)) continue;
            placed[i] = true;
            order[placedCount++] = i;
            progress = true;
        }
        if (!progress) {
            // A point linked to nothing placed so far (the plane passes through corners of the
            // box): take the next one in index order so every point still ends up in the polygon.
            for (int i = 1; i < count; ++i)
                if (!placed[i]) {
                    placed[i] = true;
                    order[placedCount++] = i;
                    break;
                }
        }
    }
    polygon.reserve(size_t(count) * 3);
    for (int k = 0; k < count; ++k)
        for (int a = 0; a < 3; ++a) polygon.push_back(float(pts[order[k]].x[a]));
}
