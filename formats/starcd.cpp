// StarCD vertex and cell file pairs (".vrt" and ".cel" with the same base name). Every cell is
// read as a hexahedron; the writer writes volume cells only, lower kinds as collapsed hexahedra.
#include <QRegExp>
#include <algorithm>
#include <charconv>
#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/formats.h"
#include "formats/textio.h"
#include "model/modelclass.h"

namespace {

const char kErrorLabel[] = "Error number: ";

// A whole field that is a base-10 integer (an optional sign, then digits only).
bool integerField(std::string_view s, long long& value) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && ptr == s.data() + s.size();
}

// Vertex lines whose numbers touch ("1 0.5-0.25 1.0") are cut into numbers again: a sign that
// does not follow an exponent mark, or a second decimal point, starts the next number.
bool repairVertexLine(std::string_view line, double out[3]) {
    static const QRegExp number(QStringLiteral("[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    QRegExp rx(number);
    const QString text = QString::fromLatin1(line.data(), int(line.size()));
    int count = 0;
    for (int pos = rx.indexIn(text, 0); pos >= 0; pos = rx.indexIn(text, pos + rx.matchedLength())) {
        if (rx.matchedLength() == 0 || ++count > 4) return false;
        if (count > 1) {
            const QByteArray piece = rx.cap(0).toLatin1();
            out[count - 2] = toDouble(std::string_view(piece.constData(), size_t(piece.size())));
        }
    }
    return count == 4;
}

// Vertex ids to positions. Files numbered 1, 2, 3, ... need no lookup; other dense numberings
// use a table, sparse ones a hash map. A repeated id refers to its last vertex.
class VertexIds {
public:
    void add(long long id) { ids_.push_back(id); }
    size_t size() const { return ids_.size(); }

    void build() {
        consecutive_ = true;
        long long lo = LLONG_MAX, hi = LLONG_MIN;
        for (size_t i = 0; i < ids_.size(); ++i) {
            if (ids_[i] != (long long)i + 1) consecutive_ = false;
            lo = std::min(lo, ids_[i]);
            hi = std::max(hi, ids_[i]);
        }
        if (consecutive_ || ids_.empty()) return;
        if (lo >= 0 && hi <= (long long)ids_.size() * 4 + 1024) {
            table_.assign(size_t(hi) + 1, -1);
            for (size_t i = 0; i < ids_.size(); ++i) table_[size_t(ids_[i])] = int(i);
        } else {
            map_.reserve(ids_.size());
            for (size_t i = 0; i < ids_.size(); ++i) map_[ids_[i]] = int(i);
        }
    }

    // Position of `id`, or -1.
    long long position(long long id) const {
        if (consecutive_) return id >= 1 && id <= (long long)ids_.size() ? id - 1 : -1;
        if (!table_.empty()) return id >= 0 && id < (long long)table_.size() ? table_[size_t(id)] : -1;
        auto it = map_.find(id);
        return it == map_.end() ? -1 : it->second;
    }

private:
    std::vector<long long> ids_;
    bool consecutive_ = true;
    std::vector<int> table_;
    std::unordered_map<long long, int> map_;
};

}  // namespace

int parseStarCD(ModelClass* model, const QByteArray& vertexBytes, const QByteArray& cellBytes) {
    return parseStarCD(model, ByteSpan(vertexBytes), ByteSpan(cellBytes));
}

int parseStarCD(ModelClass* model, ByteSpan vertexBytes, ByteSpan cellBytes) {
    auto mesh = std::make_unique<Mesh>();
    TextCursor vrt(vertexBytes);
    TextCursor cel(cellBytes);
    // The line counter of the file being read, for the debug line of a failure.
    int lineCounter = 0;
    const int result = guardedRun(kErrorLabel, lineCounter, [&] {
        std::vector<std::string_view> f;
        VertexIds ids;
        std::vector<double>& v = mesh->Vertices;
        for (std::string_view line = vrt.nextLine(); !line.empty(); line = vrt.nextLine()) {
            lineCounter = vrt.lineCounter;
            const size_t n = splitFields(line, f);
            long long id = 0;
            if (!integerField(f[0], id)) continue;  // header lines of the newer layout
            if (ids.size() >= size_t(INT_MAX)) throw errors(LoadResult::UnexpectedEnd);
            double xyz[3];
            if (n >= 4) {
                for (int c = 0; c < 3; ++c) xyz[c] = toDouble(f[size_t(c) + 1]);
            } else if (!repairVertexLine(line, xyz)) {
                throw errors(LoadResult::UnexpectedEnd);
            }
            ids.add(id);
            v.insert(v.end(), xyz, xyz + 3);
        }
        if (ids.size() == 0) throw errors(LoadResult::NoPoints);
        mesh->CountOfVertices = int(ids.size());
        v.shrink_to_fit();
        ids.build();

        // Corners 0..7 of the hexahedron are the file's p5, p6, p8, p7, p1, p2, p4, p3.
        static const int kCorner[8] = {5, 6, 8, 7, 1, 2, 4, 3};
        std::vector<int>& hex = mesh->Primitives[KIND_HEXAHEDRON];
        int cells = 0;
        for (std::string_view line = cel.nextLine(); !line.empty(); line = cel.nextLine()) {
            lineCounter = cel.lineCounter;
            const size_t n = splitFields(line, f);
            long long id = 0;
            if (!integerField(f[0], id)) continue;
            requireFields(n, 9);
            if (cells == INT_MAX) throw errors(LoadResult::UnexpectedEnd);
            for (int c = 0; c < 8; ++c) {
                const long long index = ids.position(countField(f[size_t(kCorner[c])]));
                checkIndex(index, mesh->CountOfVertices, cel.lineCounter);
                hex.push_back(int(index));
            }
            ++cells;
        }
        hex.shrink_to_fit();
        mesh->CountOfPrimitives[KIND_HEXAHEDRON] = cells;
    });
    if (result != LoadResult::Ok) return result;
    mesh->ZoneNumber = 0;
    model->meshes.append(mesh.release());
    return LoadResult::Ok;
}

int readStarCD(ModelClass* model, const QString& path, const ViewConfig&) {
    FileBytes vertices, cells;
    if (const int opened = vertices.open(derivedFileName(path, QStringLiteral(".vrt")))) return opened;
    // Without its cell file the model still shows its vertices.
    const int cellsOpened = cells.open(derivedFileName(path, QStringLiteral(".cel")));
    if (cellsOpened == LoadResult::NoMemory) return LoadResult::NoMemory;
    return parseStarCD(model, vertices.bytes(), cells.bytes());
}

namespace {

// One cell line: its id and the corners c0..c7 in the order p1..p8 the reader undoes.
void appendCell(std::string& out, long long id, const long long c[8]) {
    static const int kFileOrder[8] = {4, 5, 7, 6, 0, 1, 3, 2};
    appendInt(out, id);
    for (int k = 0; k < 8; ++k) {
        out += ' ';
        appendInt(out, c[kFileOrder[k]] + 1);
    }
    out += '\n';
}

void appendVertices(std::string& out, const Zone& z, long long& id) {
    const double* v = z.Vertices.data();
    for (int i = 0; i < z.CountOfVertices; ++i, v += 3) {
        appendInt(out, ++id);
        for (int c = 0; c < 3; ++c) {
            out += ' ';
            appendReal(out, v[c]);
        }
        out += '\n';
    }
}

// Lower volume kinds as hexahedra with repeated corners.
struct Collapse {
    int kind;
    int corners[8];
};
const Collapse kCollapse[] = {
    {KIND_HEXAHEDRON, {0, 1, 2, 3, 4, 5, 6, 7}},
    {KIND_TETRAHEDRON, {0, 1, 2, 2, 3, 3, 3, 3}},
    {KIND_PYRAMID, {0, 1, 2, 3, 4, 4, 4, 4}},
    {KIND_PRISM, {0, 1, 2, 2, 3, 4, 5, 5}},
};

}  // namespace

int writeStarCD(ModelClass* model, const QString& fileName, const SaveOptions&) {
    std::string vrt, cel;
    int line = 0;
    const int result = guardedRun("writeStarCD", line, [&] {
        long long vertexId = 0;
        for (const Mesh* m : model->meshes) appendVertices(vrt, *m, vertexId);
        for (const Grid* g : model->grids) appendVertices(vrt, *g, vertexId);

        long long cellId = 0, first = 0;
        long long c[8];
        for (const Mesh* m : model->meshes) {
            for (const Collapse& shape : kCollapse) {
                const int per = verticesOfKind(shape.kind);
                const long long count = m->storedCount(shape.kind);
                const int* p = m->Primitives[size_t(shape.kind)].data();
                for (long long i = 0; i < count; ++i, p += per) {
                    for (int k = 0; k < 8; ++k) c[k] = first + p[shape.corners[k]];
                    appendCell(cel, ++cellId, c);
                }
            }
            first += m->CountOfVertices;
        }
        // Only grids with volume cells: a flat grid's cells have no hexahedron to become.
        for (const Grid* g : model->grids) {
            const long long I = g->SizeI, J = g->SizeJ, K = g->SizeK;
            if (I >= 2 && J >= 2 && K >= 2) {
                auto at = [&](long long i, long long j, long long k) { return first + i + I * (j + J * k); };
                for (long long i = 0; i + 1 < I; ++i)
                    for (long long j = 0; j + 1 < J; ++j)
                        for (long long k = 0; k + 1 < K; ++k) {
                            // The grid cell's hexahedron, as the other volume writers order it.
                            const long long h[8] = {at(i, j, k + 1),     at(i + 1, j, k + 1),
                                                    at(i + 1, j, k),     at(i, j, k),
                                                    at(i, j + 1, k + 1), at(i + 1, j + 1, k + 1),
                                                    at(i + 1, j + 1, k), at(i, j + 1, k)};
                            appendCell(cel, ++cellId, h);
                        }
            }
            first += g->CountOfVertices;
        }
    });
    if (result != LoadResult::Ok) return result;

    // Both files or neither: nothing is committed before both are written and flushed.
    return writeFiles({{derivedFileName(fileName, QStringLiteral(".vrt")), &vrt},
                       {derivedFileName(fileName, QStringLiteral(".cel")), &cel}});
}
