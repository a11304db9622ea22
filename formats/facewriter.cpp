/*
 * Writes a model's faces as text, one polygon per line, either with the corner count first or as
 * OBJ-style "f " lines. Surface polygons go out as stored; each volume cell goes out as its
 * boundary faces, and each structured grid as one quad per grid face. meshFaceLineCount and
 * gridFaceLineCount give the number of lines the two writers produce for a zone. writeFaces
 * numbers vertices across zones, meshes first, then grids.
 */
#include "formats/facewriter.h"

#include <algorithm>

#include "formats/textio.h"
#include "model/modelclass.h"

namespace {

// Line of a mesh face: the prefix, every index followed by a space, then the material.
struct FaceLine {
    std::string& out;
    bool countPrefix;
    long long base;
    bool materials;

    // Writes the listed corners of the cell at p in the order given, so each list below chooses
    // one face of a cell and its winding.
    void operator()(const int* p, std::initializer_list<int> corners, int material) const {
        if (countPrefix) {
            appendInt(out, (long long)corners.size());
            out += ' ';
        } else {
            out += "f ";
        }
        for (int c : corners) {
            appendInt(out, (long long)p[c] + base);
            out += ' ';
        }
        if (materials) appendInt(out, material);
        out += '\n';
    }
};

void writeMeshFaces(std::string& out, const Mesh& mesh, bool countPrefix, long long base,
                    bool writeMaterials) {
    const FaceLine line{out, countPrefix, base, writeMaterials && mesh.hasMaterials()};
    // A polygon kind holds that many indices, so kind is both the stride through Primitives and
    // the count written as prefix; a kind with nothing stored writes no line.
    for (int kind = 0; kind < POLYGON_KINDS; ++kind) {
        const int count = mesh.storedCount(kind);
        const int* p = mesh.Primitives[size_t(kind)].data();
        for (int i = 0; i < count; ++i, p += kind) {
            if (countPrefix) {
                appendInt(out, kind);
                out += ' ';
            } else {
                out += "f ";
            }
            for (int c = 0; c < kind; ++c) {
                appendInt(out, (long long)p[c] + base);
                out += ' ';
            }
            // The material column is written only when asked for and the mesh has materials.
            if (line.materials) appendInt(out, mesh.material(kind, i));
            out += '\n';
        }
    }
    // A tetrahedron gives four triangles, one for each corner left out.
    const int* p = mesh.Primitives[KIND_TETRAHEDRON].data();
    for (int i = 0, n = mesh.storedCount(KIND_TETRAHEDRON); i < n; ++i, p += 4) {
        const int m = mesh.material(KIND_TETRAHEDRON, i);
        line(p, {0, 1, 2}, m);
        line(p, {1, 2, 3}, m);
        line(p, {2, 3, 0}, m);
        line(p, {3, 0, 1}, m);
    }
    p = mesh.Primitives[KIND_PYRAMID].data();
    for (int i = 0, n = mesh.storedCount(KIND_PYRAMID); i < n; ++i, p += 5) {
        const int m = mesh.material(KIND_PYRAMID, i);
        // A pyramid gives four triangles to its apex, corner 4, then the quad base 0-1-2-3.
        line(p, {0, 1, 4}, m);
        line(p, {1, 2, 4}, m);
        line(p, {2, 3, 4}, m);
        line(p, {3, 0, 4}, m);
        line(p, {0, 1, 2, 3}, m);
    }
    p = mesh.Primitives[KIND_PRISM].data();
    for (int i = 0, n = mesh.storedCount(KIND_PRISM); i < n; ++i, p += 6) {
        const int m = mesh.material(KIND_PRISM, i);
        // A prism gives its two triangular ends, 0-1-2 and 3-4-5, then three side quads.
        line(p, {0, 1, 2}, m);
        line(p, {3, 4, 5}, m);
        line(p, {0, 2, 5, 3}, m);
        line(p, {2, 1, 4, 5}, m);
        line(p, {1, 0, 3, 4}, m);
    }
    p = mesh.Primitives[KIND_HEXAHEDRON].data();
    for (int i = 0, n = mesh.storedCount(KIND_HEXAHEDRON); i < n; ++i, p += 8) {
        const int m = mesh.material(KIND_HEXAHEDRON, i);
        // A hexahedron gives its quads 0-3 and 4-7, then the four sides joining them.
        line(p, {0, 1, 2, 3}, m);
        line(p, {5, 4, 7, 6}, m);
        line(p, {4, 5, 1, 0}, m);
        line(p, {5, 6, 2, 1}, m);
        line(p, {6, 7, 3, 2}, m);
        line(p, {7, 4, 0, 3}, m);
    }
}

// A grid face: always four indices and never a material.
void quad(std::string& out, bool countPrefix, long long a, long long b, long long c, long long d) {
    out += countPrefix ? "4 " : "f ";
    appendInt(out, a);
    out += ' ';
    appendInt(out, b);
    out += ' ';
    appendInt(out, c);
    out += ' ';
    appendInt(out, d);
    out += '\n';
}

}  // namespace

long long meshFaceLineCount(const Mesh& mesh) {
    long long n = 0;
    for (int kind = 0; kind < POLYGON_KINDS; ++kind) n += mesh.storedCount(kind);
    // Boundary faces per cell, as writeMeshFaces writes them: 4 per tetrahedron, 5 per pyramid or
    // prism, 6 per hexahedron.
    n += 4LL * mesh.storedCount(KIND_TETRAHEDRON);
    n += 5LL * mesh.storedCount(KIND_PYRAMID);
    n += 5LL * mesh.storedCount(KIND_PRISM);
    n += 6LL * mesh.storedCount(KIND_HEXAHEDRON);
    return n;
}

long long gridFaceLineCount(const Grid& grid) {
    const long long I = grid.SizeI, J = grid.SizeJ, K = grid.SizeK;
    // Any dimension below 1 gives no faces, as writeGridFaces then writes none.
    if (I < 1 || J < 1 || K < 1) return 0;
    // One term per grid plane: (I-1)(J-1)K quads across i and j, (I-1)J(K-1) across i and k,
    // I(J-1)(K-1) across j and k; a 2x2x2 grid gives 2 + 2 + 2 = 6.
    return (I - 1) * (J - 1) * K + (I - 1) * J * (K - 1) + I * (J - 1) * (K - 1);
}

void writeGridFaces(std::string& out, const Grid& grid, long long firstVertex, bool countPrefix, int base) {
    const long long I = grid.SizeI, J = grid.SizeJ, K = grid.SizeK;
    if (I < 1 || J < 1 || K < 1) return;
    const long long d = firstVertex + base, IJ = I * J;
    // Point (i, j, k) is numbered i + j*I + k*I*J after the offset d, with i running fastest.
    auto v = [&](long long i, long long j, long long k) { return d + i + j * I + k * IJ; };
    for (long long i = 0; i + 1 < I; ++i)
        for (long long j = 0; j + 1 < J; ++j)
            for (long long k = 0; k < K; ++k) {
                const long long a = v(i, j, k);
                quad(out, countPrefix, a, a + 1, a + 1 + I, a + I);
            }
    // Quads across i and k: a+IJ steps k.
    for (long long i = 0; i + 1 < I; ++i)
        for (long long j = 0; j < J; ++j)
            for (long long k = 0; k + 1 < K; ++k) {
                const long long a = v(i, j, k);
                quad(out, countPrefix, a, a + 1, a + 1 + IJ, a + IJ);
            }
    // Quads across j and k.
    for (long long i = 0; i < I; ++i)
        for (long long j = 0; j + 1 < J; ++j)
            for (long long k = 0; k + 1 < K; ++k) {
                const long long a = v(i, j, k);
                quad(out, countPrefix, a, a + IJ, a + IJ + I, a + I);
            }
}

void writeFaces(const ModelClass& model, std::string& out, bool countPrefix, int base, bool writeMaterials) {
    // Vertices are numbered across the zones in the order they are written, so every zone's
    // indices move by the vertices of the zones before it.
    long long first = 0;
    for (const Mesh* m : model.meshes) {
        writeMeshFaces(out, *m, countPrefix, first + base, writeMaterials);
        // A negative vertex count adds 0, so it cannot pull later zones' indices back.
        first += std::max(m->CountOfVertices, 0);
    }
    for (const Grid* g : model.grids) {
        writeGridFaces(out, *g, first, countPrefix, base);
        first += std::max(g->CountOfVertices, 0);
    }
}
