#include "model/pick.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include "model/camera.h"
#include "model/modelclass.h"
#include "model/parallel.h"

namespace {

// Triangles (or view points) one task reads at a time: large enough that the task overhead
// vanishes, small enough for the float copy to stay in cache.
constexpr int kChunk = 8192;

struct Clip {
    double x, y, z, w;
};

inline Clip transform(const double m[16], double x, double y, double z) {
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14], m[3] * x + m[7] * y + m[11] * z + m[15]};
}

// Signed distance to clip plane p (inside when not negative): w - x, w + x, w - y, w + y, ...
inline double planeDistance(const Clip& c, int p) {
    const double v = p < 2 ? c.x : (p < 4 ? c.y : c.z);
    return (p & 1) ? c.w + v : c.w - v;
}

inline unsigned outcode(const Clip& c) {
    unsigned code = 0;
    for (int p = 0; p < 6; ++p)
        if (planeDistance(c, p) < 0) code |= 1u << p;
    return code;
}

inline double windowDepth(const Clip& c) { return 0.5 * c.z / c.w + 0.5; }

// The smallest window depth of the triangle's part inside the clip volume. A plane cannot stand
// in for the clipped polygon: the nearest point of a triangle crossing the square usually lies
// on the square's border, not at a corner or at the pixel centre.
bool clippedMinDepth(const Clip tri[3], unsigned codes, double* depth) {
    Clip a[12], b[12];
    int n = 3;
    std::copy(tri, tri + 3, a);
    Clip* in = a;
    Clip* out = b;
    for (int p = 0; p < 6; ++p) {
        if (!(codes & (1u << p))) continue;
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const Clip& s = in[i];
            const Clip& e = in[(i + 1) % n];
            const double ds = planeDistance(s, p), de = planeDistance(e, p);
            if (ds >= 0) out[m++] = s;
            if ((ds >= 0) != (de >= 0)) {
                const double t = ds / (ds - de);
                out[m++] = {s.x + t * (e.x - s.x), s.y + t * (e.y - s.y), s.z + t * (e.z - s.z),
                            s.w + t * (e.w - s.w)};
            }
        }
        n = m;
        if (n == 0) return false;
        std::swap(in, out);
    }
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i)
        if (in[i].w > 0) best = std::min(best, windowDepth(in[i]));
    if (!(best <= 1.0)) return false;
    *depth = best;
    return true;
}

// The depth as a selection buffer keeps it: single precision scaled to 32 bits, so nearly equal
// depths tie and the earlier name wins. Beyond the ends it is clamped rather than wrapped.
unsigned long long selectionDepth(double depth) {
    const float f = float(depth);
    if (!(f > 0)) return 0;
    if (f >= 1) return 0xFFFFFFFFull;
    return (unsigned long long)(f * 4294967296.0f);
}

// A candidate: its depth as the selection buffer keeps it and its place in the name order.
struct Candidate {
    unsigned long long depth = ~0ull;
    double exact = 1;
    long long name = std::numeric_limits<long long>::max();
    int order = -1;  // index into the zone list of the pick
    int drawn = -1;
    bool better(const Candidate& o) const { return depth < o.depth || (depth == o.depth && name < o.name); }
};

struct PickZone {
    int list, zone;
    Zone* z;
    long long firstName;
    int count;
};

}  // namespace

PickHit pickElement(ModelClass& model, int x, int y, PickKind kind, const int viewport[4],
                    const double modelview[16], const double projection[16]) {
    PickHit result;
    const int side = kind == PickKind::Vertex ? kVertexPickSide : kFacePickSide;
    if (viewport[2] <= 0 || viewport[3] <= 0) return result;
    // gluPickMatrix: the square around (x, H - y) stretched to the clip volume.
    const double cx = x, cy = viewport[3] - y;
    double pick[16] = {0};
    pick[0] = double(viewport[2]) / side;
    pick[5] = double(viewport[3]) / side;
    pick[10] = 1;
    pick[15] = 1;
    pick[12] = (viewport[2] - 2 * (cx - viewport[0])) / side;
    pick[13] = (viewport[3] - 2 * (cy - viewport[1])) / side;
    double pm[16], all[16];
    Camera::multiply(pick, projection, pm);
    Camera::multiply(pm, modelview, all);

    // Shown zones in name order, with the names before each.
    std::vector<PickZone> zones;
    long long names = 0;
    for (int k = 0; k < model.zoneCount(); ++k) {
        Zone* z = model.zone(k);
        if (!z || !model.zoneShown(*z)) continue;
        if (kind == PickKind::Vertex && z->viewPointsPending) z->ensureViewPoints();
        const int count = kind == PickKind::Vertex ? z->viewPointCount() : z->faceTriangleCount();
        const bool mesh = k < model.meshes.size();
        zones.push_back({mesh ? 1 : 2, mesh ? k : k - model.meshes.size(), z, names, count});
        names += count;
    }

    struct Task {
        int order, first, count;
    };
    std::vector<Task> tasks;
    for (int i = 0; i < int(zones.size()); ++i)
        for (int first = 0; first < zones[size_t(i)].count; first += kChunk)
            tasks.push_back({i, first, std::min(kChunk, zones[size_t(i)].count - first)});

    Candidate best;
    std::mutex bestLock;
    parallelFor(int(tasks.size()), [&](int t) {
        const Task& task = tasks[size_t(t)];
        const PickZone& pz = zones[size_t(task.order)];
        Candidate local;
        auto offer = [&](int drawn, double depth) {
            Candidate c;
            c.depth = selectionDepth(depth);
            c.exact = depth;
            c.name = pz.firstName + drawn;
            c.order = task.order;
            c.drawn = drawn;
            if (c.better(local)) local = c;
        };
        if (kind == PickKind::Vertex) {
            const std::vector<int>& numbers = pz.z->drawn().ViewPointNumbers;
            const std::vector<double>& v = pz.z->Vertices;
            for (int i = task.first; i < task.first + task.count; ++i) {
                const int n = numbers[size_t(i)];
                if (n < 0 || size_t(n) * 3 + 2 >= v.size()) continue;
                const double* p = &v[size_t(n) * 3];
                const Clip c = transform(all, p[0], p[1], p[2]);
                if (outcode(c) == 0 && c.w > 0) offer(i, windowDepth(c));
            }
        } else {
            std::vector<float> buffer(size_t(task.count) * 9);
            pz.z->copyFaceTriangles(task.first, task.count, buffer.data());
            for (int i = 0; i < task.count; ++i) {
                const float* f = &buffer[size_t(i) * 9];
                const Clip tri[3] = {transform(all, f[0], f[1], f[2]), transform(all, f[3], f[4], f[5]),
                                     transform(all, f[6], f[7], f[8])};
                const unsigned c0 = outcode(tri[0]), c1 = outcode(tri[1]), c2 = outcode(tri[2]);
                if (c0 & c1 & c2) continue;  // wholly beyond one side of the square
                double depth;
                if (clippedMinDepth(tri, c0 | c1 | c2, &depth)) offer(task.first + i, depth);
            }
        }
        if (local.order < 0) return;
        std::lock_guard<std::mutex> hold(bestLock);
        if (local.better(best)) best = local;
    });
    if (best.order < 0) return result;
    const PickZone& pz = zones[size_t(best.order)];
    result.list = pz.list;
    result.zone = pz.zone;
    result.drawn = best.drawn;
    result.element =
        kind == PickKind::Vertex ? pz.z->drawn().ViewPointNumbers[size_t(best.drawn)] : best.drawn;
    result.depth = best.exact;
    return result;
}

int cellBoxTriangles(const Grid& g, const int cell[3], double out[12 * 9]) {
    const int sizes[3] = {g.SizeI, g.SizeJ, g.SizeK};
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        if (sizes[a] < 1 || cell[a] < 0 || cell[a] >= sizes[a]) return 0;
        lo[a] = cell[a];
        hi[a] = std::min(cell[a] + 1, sizes[a] - 1);
    }
    // Corner c has i from bit 0, j from bit 1, k from bit 2.
    const double* corner[8];
    for (int c = 0; c < 8; ++c) {
        const long long v =
            g.vertexIndex((c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1], (c & 4) ? hi[2] : lo[2]);
        if (v < 0 || size_t(v) * 3 + 2 >= g.Vertices.size()) return 0;
        corner[c] = &g.Vertices[size_t(v) * 3];
    }
    static const int quads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    double* o = out;
    for (const auto& q : quads) {
        const int tris[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
        for (const auto& t : tris)
            for (int c : t) {
                std::copy(corner[c], corner[c] + 3, o);
                o += 3;
            }
    }
    return 12;
}
