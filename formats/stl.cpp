// STL files, text and binary: every facet read adds three vertices; every facet written
// carries the fixed normal (1, 0, 0).
#include <QDebug>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "formats/textio.h"
#include "model/modelclass.h"

namespace {

constexpr size_t kHeaderSize = 80;
constexpr size_t kRecordSize = 50;

bool containsNoCase(std::string_view s, std::string_view word) {
    // Every facet line is searched: test two letters before comparing the word (the 'e' of
    // an exponent passes the first test).
    const char first = char(word[0] | 0x20), second = char(word[1] | 0x20);
    for (size_t i = 0; i + word.size() <= s.size(); ++i)
        if ((s[i] | 0x20) == first && (s[i + 1] | 0x20) == second && startsWithNoCase(s.substr(i), word))
            return true;
    return false;
}

uint32_t facetCountField(ByteSpan bytes) {
    uint32_t n = 0;
    std::memcpy(&n, bytes.data + kHeaderSize, 4);
    return qFromLittleEndian(n);
}

// Many binary files start their header with "solid": a file whose size is exactly what its
// facet count needs is binary whatever its header says.
bool isBinary(ByteSpan bytes) {
    const size_t size = bytes.size;
    if (size >= kHeaderSize + 4 && size == kHeaderSize + 4 + kRecordSize * size_t(facetCountField(bytes)))
        return true;
    return !containsNoCase(std::string_view(bytes.data, std::min<size_t>(size, 9)), "solid");
}

void fillTriangles(Mesh& mesh, int facets) {
    mesh.CountOfVertices = facets * 3;
    mesh.CountOfPrimitives[3] = facets;
    std::vector<int>& prims = mesh.Primitives[3];
    prims.resize(size_t(facets) * 3);
    for (size_t i = 0; i < prims.size(); ++i) prims[i] = int(i);
}

void parseBinary(Mesh& mesh, ByteSpan bytes) {
    if (bytes.size < kHeaderSize + 4) throw errors(LoadResult::UnexpectedEnd);
    const uint32_t n = facetCountField(bytes);
    qDebug() << "count = " << n;
    if ((unsigned long long)n * kRecordSize > bytes.size - kHeaderSize - 4)
        throw errors(LoadResult::UnexpectedEnd);
    if (n == 0) throw errors(LoadResult::NoPoints);
    const int facets = checkedProduct(n, 3) / 3;
    mesh.Vertices.resize(size_t(facets) * 9);
    const char* record = bytes.data + kHeaderSize + 4;
    double* out = mesh.Vertices.data();
    for (int f = 0; f < facets; ++f, record += kRecordSize, out += 9) {
        // The three corners follow the 12-byte normal; the attribute bytes are ignored.
        float corners[9];
        std::memcpy(corners, record + 12, sizeof corners);
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
        for (float& c : corners) c = qFromLittleEndian(c);
#endif
        for (int k = 0; k < 9; ++k) out[k] = corners[k];
    }
    fillTriangles(mesh, facets);
}

void parseText(Mesh& mesh, TextCursor& cursor) {
    // The zone name is what follows the first "solid" of the first line.
    const std::string_view first = cursor.nextDataLine();
    std::string_view rest = first;
    while (!rest.empty()) {
        size_t at = 0;
        while (at + 5 <= rest.size() && !startsWithNoCase(rest.substr(at), "solid")) ++at;
        if (at + 5 > rest.size()) at = rest.size();
        if (at > 0) {
            mesh.Name = QString::fromUtf8(rest.data(), int(at));
            break;
        }
        rest.remove_prefix(std::min(rest.size(), size_t(5)));
    }

    std::vector<double>& v = mesh.Vertices;
    // A guess at the vertex count: with its share of the facet lines a vertex takes about 64
    // bytes in common files. The vector grows past it when needed.
    v.reserve(cursor.remaining() / 64 * 3);
    // Facets are what facet ... endfacet encloses, three vertices each: a vertex outside a
    // facet, or a facet of another size, would otherwise pair corners of different facets.
    bool open = false;
    int corners = 0;
    for (;;) {
        const std::string_view line = cursor.nextDataLine();
        if (line.empty()) break;
        const char* p = line.data();
        const char* end = p + line.size();
        const std::string_view word = takeField(p, end);
        if (equalsNoCase(word, "vertex")) {
            if (!open || corners == 3) throw errors(LoadResult::UnexpectedEnd);
            const std::string_view x = takeField(p, end), y = takeField(p, end), z = takeField(p, end);
            if (z.empty()) throw errors(LoadResult::UnexpectedEnd);  // fewer than four fields
            v.push_back(toDouble(x));
            v.push_back(toDouble(y));
            v.push_back(toDouble(z));
            ++corners;
        } else if (equalsNoCase(word, "facet")) {
            if (open) throw errors(LoadResult::UnexpectedEnd);
            open = true;
            corners = 0;
        } else if (equalsNoCase(word, "endfacet")) {
            if (!open || corners != 3) throw errors(LoadResult::UnexpectedEnd);
            open = false;
        } else if (containsNoCase(line, "endsolid")) {
            if (open) throw errors(LoadResult::UnexpectedEnd);
            break;
        }
        // outer loop and endloop only frame the vertices.
    }
    if (open) {
        // A file cut inside its last facet keeps the facets before it.
        qDebug() << "readSTL: incomplete last facet dropped at line" << cursor.lineCounter;
        v.resize(v.size() - size_t(corners) * 3);
    }
    const size_t vertices = v.size() / 3;
    const long long facets = (long long)(vertices / 3);
    if (facets == 0) throw errors(LoadResult::NoPoints);
    const int count = checkedProduct(facets, 3) / 3;
    v.resize(size_t(count) * 9);
    // The reservation was an estimate: give back a large excess, not a small one (that would
    // copy every coordinate).
    if (v.capacity() > v.size() + v.size() / 4) v.shrink_to_fit();
    fillTriangles(mesh, count);
}

}  // namespace

int parseSTL(ModelClass* model, const QByteArray& bytes) { return parseSTL(model, ByteSpan(bytes)); }

int parseSTL(ModelClass* model, ByteSpan bytes) {
    auto mesh = std::make_unique<Mesh>();
    int code;
    if (isBinary(bytes)) {
        const int noLine = 0;
        code = guardedRun("Error number: not defined", noLine, [&] { parseBinary(*mesh, bytes); });
    } else {
        TextCursor cursor(bytes);
        code = guardedRun("Error number: ", cursor.lineCounter, [&] { parseText(*mesh, cursor); });
    }
    if (code != LoadResult::Ok) return code;
    qDebug() << "load: Mesh_one->CountOfVertices =" << mesh->CountOfVertices;
    mesh->ZoneNumber = 0;
    model->meshes.append(mesh.release());
    return LoadResult::Ok;
}

int readSTL(ModelClass* model, const QString& path, const ViewConfig&) {
    FileBytes file;
    if (const int opened = file.open(path)) return opened;
    return parseSTL(model, file.bytes());
}

// ---------------------------------------------------------------------------------------------
// Writer

namespace {

constexpr int kTetrahedron[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
constexpr int kPyramid[6][3] = {{0, 1, 2}, {0, 2, 3}, {0, 1, 4}, {0, 3, 4}, {1, 2, 4}, {2, 3, 4}};
constexpr int kPrism[8][3] = {{0, 1, 2}, {3, 4, 5}, {0, 1, 4}, {0, 4, 3},
                              {1, 2, 5}, {1, 5, 4}, {2, 0, 3}, {2, 3, 5}};
constexpr int kHexahedron[12][3] = {{0, 1, 2}, {0, 2, 3}, {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6},
                                    {3, 0, 4}, {3, 4, 7}, {0, 1, 5}, {0, 5, 4}, {6, 5, 4}, {6, 4, 7}};

// Calls fn(a, b, c) with the coordinates of every facet of the model, meshes first, then grids.
template <class Fn>
void forEachFacet(const ModelClass& model, Fn&& fn) {
    for (const Mesh* m : model.meshes) {
        const double* V = m->Vertices.data();
        const long long nv = std::min<long long>(m->CountOfVertices, (long long)(m->Vertices.size() / 3));
        auto triangle = [&](int a, int b, int c) {
            if (a < 0 || b < 0 || c < 0 || a >= nv || b >= nv || c >= nv) return;
            fn(V + 3 * size_t(a), V + 3 * size_t(b), V + 3 * size_t(c));
        };
        for (int k = 3; k < POLYGON_KINDS; ++k)
            for (int p = 0, n = m->storedCount(k); p < n; ++p) {
                const int* c = &m->Primitives[size_t(k)][size_t(p) * size_t(k)];
                for (int t = 1; t + 1 < k; ++t) triangle(c[0], c[t], c[t + 1]);
            }
        auto cells = [&](int kind, const auto& table) {
            const int per = verticesOfKind(kind);
            for (int p = 0, n = m->storedCount(kind); p < n; ++p) {
                const int* c = &m->Primitives[size_t(kind)][size_t(p) * size_t(per)];
                for (const auto& t : table) triangle(c[t[0]], c[t[1]], c[t[2]]);
            }
        };
        cells(KIND_TETRAHEDRON, kTetrahedron);
        cells(KIND_PYRAMID, kPyramid);
        cells(KIND_PRISM, kPrism);
        cells(KIND_HEXAHEDRON, kHexahedron);
    }
    for (const Grid* g : model.grids) {
        const long long I = g->SizeI, J = g->SizeJ, K = g->SizeK;
        if (I < 1 || J < 1 || K < 1 || I * J * K != g->CountOfVertices ||
            g->Vertices.size() < size_t(g->CountOfVertices) * 3)
            continue;
        const double* V = g->Vertices.data();
        const long long IJ = I * J;
        // The three face groups in the order of the polygon-file grid faces; (a, b, c, d) is
        // split into (a, b, c) and (a, c, d).
        auto quad = [&](long long a, long long b, long long c, long long d) {
            fn(V + 3 * a, V + 3 * b, V + 3 * c);
            fn(V + 3 * a, V + 3 * c, V + 3 * d);
        };
        for (long long i = 0; i + 1 < I; ++i)
            for (long long j = 0; j + 1 < J; ++j)
                for (long long k = 0; k < K; ++k) {
                    const long long v = i + j * I + k * IJ;
                    quad(v, v + 1, v + 1 + I, v + I);
                }
        for (long long i = 0; i + 1 < I; ++i)
            for (long long j = 0; j < J; ++j)
                for (long long k = 0; k + 1 < K; ++k) {
                    const long long v = i + j * I + k * IJ;
                    quad(v, v + 1, v + 1 + IJ, v + IJ);
                }
        for (long long i = 0; i < I; ++i)
            for (long long j = 0; j + 1 < J; ++j)
                for (long long k = 0; k + 1 < K; ++k) {
                    const long long v = i + j * I + k * IJ;
                    quad(v, v + IJ, v + IJ + I, v + I);
                }
    }
}

void putFloat(std::string& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    bits = qToLittleEndian(bits);
    out.append(reinterpret_cast<const char*>(&bits), 4);
}

int writeBinarySTL(ModelClass* model, const QString& fileName) {
    std::string out;
    int line = 0;
    const int code = guardedRun("writeBinarySTL", line, [&] {
        out.assign(kHeaderSize + 4, '\0');
        unsigned long long facets = 0;
        forEachFacet(*model, [&](const double* a, const double* b, const double* c) {
            putFloat(out, 1.0f);
            putFloat(out, 0.0f);
            putFloat(out, 0.0f);
            for (const double* p : {a, b, c})
                for (int k = 0; k < 3; ++k) putFloat(out, float(p[k]));
            out.append(2, '\0');
            ++facets;
        });
        if (facets > 0xFFFFFFFFull) throw errors(LoadResult::UnknownError);
        const uint32_t n = qToLittleEndian(uint32_t(facets));
        std::memcpy(&out[kHeaderSize], &n, 4);
    });
    if (code != LoadResult::Ok) return code;
    return writeWholeFile(derivedFileName(fileName, QStringLiteral(".stl")), out);
}

int writeTextSTL(ModelClass* model, const QString& fileName) {
    std::string out;
    int line = 0;
    const int code = guardedRun("writeTextSTL", line, [&] {
        const std::string name = model->displayName().toStdString();
        out += "solid ";
        out += name;
        out += '\n';
        forEachFacet(*model, [&](const double* a, const double* b, const double* c) {
            out += "  facet normal 1 0 0\n    outer loop";
            for (const double* p : {a, b, c}) {
                out += "\n      vertex ";
                appendPoint(out, p);
            }
            out += "\n    endloop\n  endfacet\n";
        });
        out += "endsolid ";
        out += name;
        out += '\n';
    });
    if (code != LoadResult::Ok) return code;
    return writeWholeFile(derivedFileName(fileName, QStringLiteral(".stl")), out);
}

}  // namespace

int writeSTL(ModelClass* model, const QString& fileName, const SaveOptions& options) {
    return options.binary ? writeBinarySTL(model, fileName) : writeTextSTL(model, fileName);
}
