/*
 * Counts the vertex dots a model would draw, zone by zone, stopping once the running count passes
 * the limit. With "draw all points", or for zones past the meshes, a zone adds a stored count.
 * Otherwise a mesh marks each vertex its surface face records name in a per-mesh flag array, so
 * each vertex counts once.
 */
#include "model/startview.h"

#include <algorithm>
#include <vector>

#include "model/modelclass.h"

long long drawnPointCount(const ModelClass& m, long long limit) {
    long long count = 0;
    for (int k = 0; k < m.zoneCount() && count <= limit; ++k) {
        const Zone* z = m.zone(k);
        if (!m.zoneShown(*z)) continue;
        if (m.drawAllPoints || k >= m.meshes.size()) {
            count += m.drawAllPoints ? std::max(z->CountOfVertices, 0) : z->viewPointCount();
            continue;
        }
        // Mesh view points are built on first use; count the vertices their faces use instead.
        const Mesh& mesh = *m.meshes[k];
        const int nv = std::max(mesh.CountOfVertices, 0);
        std::vector<unsigned char> used(size_t(nv), 0);
        for (int N = 2; N < POLYGON_KINDS && count <= limit; ++N) {
            // A surface face record holds its N vertex indices and then three more ints, so
            // triangles step by 6 and quads by 7.
            const size_t stride = size_t(N) + 3;
            const std::vector<int>& faces = mesh.SurfaceFaces[size_t(N)];
            const size_t n =
                std::min(size_t(std::max(mesh.SurfaceFaceCount[size_t(N)], 0)), faces.size() / stride);
            for (size_t f = 0; f < n && count <= limit; ++f)
                for (int i = 0; i < N; ++i) {
                    const int v = faces[f * stride + size_t(i)];
                    if (v >= 0 && v < nv && !used[size_t(v)]) {
                        used[size_t(v)] = 1;
                        ++count;
                    }
                }
        }
    }
    return count;
}
