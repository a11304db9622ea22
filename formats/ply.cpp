// PLY, ASCII and binary (either byte order): one vertex element (x, y, z) and one face element
// (a vertex-index list). Other elements are passed over by their declared counts; nothing but
// vertices and faces is written, in ASCII.
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "formats/binaryio.h"
#include "formats/facewriter.h"
#include "formats/formats.h"
#include "formats/recordpieces.h"
#include "formats/textio.h"
#include "model/modelclass.h"

namespace {

const char kErrorLabel[] = "Error number: ";

enum ElementRole { OtherElement, VertexElement, FaceElement };

struct Element {
    ElementRole role = OtherElement;
    int count = 0;
    // Field positions inside a data line; valid while only scalar properties precede them.
    int scalarsBefore = 0;  // scalar properties seen so far
    bool listSeen = false;
    int xyz[3] = {0, 1, 2};
    int listField = 0;  // the face element's index list: field of its count
    bool listFound = false;
};

// Header property lines: positions of x, y, z among the leading scalar properties, and the
// first list of the face element. Files with the usual layout get fields 0, 1, 2 and field 0.
void addProperty(Element& e, const std::vector<std::string_view>& f) {
    if (f.size() >= 2 && f[1] == "list") {
        if (e.role == FaceElement && !e.listFound && !e.listSeen) {
            e.listField = e.scalarsBefore;
            e.listFound = true;
        }
        e.listSeen = true;
        return;
    }
    if (e.listSeen || f.size() < 3) return;
    if (e.role == VertexElement) {
        const std::string_view name = f[2];
        if (name == "x") e.xyz[0] = e.scalarsBefore;
        if (name == "y") e.xyz[1] = e.scalarsBefore;
        if (name == "z") e.xyz[2] = e.scalarsBefore;
    }
    ++e.scalarsBefore;
}

// Binary PLY: the same vertex and face elements as in ASCII files; every other element and
// property is passed over by the sizes its header declares.
struct BinaryProperty {
    Scalar type = Scalar::None;   // the value, or each item of a list
    Scalar count = Scalar::None;  // the list's count; None for a single value
    std::string_view name;
    bool isList() const { return count != Scalar::None; }
};

struct BinaryElement {
    ElementRole role = OtherElement;
    long long count = 0;
    std::vector<BinaryProperty> properties;
    bool hasLists() const {
        for (const BinaryProperty& p : properties)
            if (p.isList()) return true;
        return false;
    }
    // Bytes of a record whose lists are all empty; the exact size when there is no list.
    size_t leastSize() const {
        size_t n = 0;
        for (const BinaryProperty& p : properties) n += size_t(scalarSize(p.isList() ? p.count : p.type));
        return n;
    }
};

Scalar plyScalar(std::string_view name) {
    static constexpr struct {
        const char* name;
        Scalar type;
    } kTypes[] = {
        {"char", Scalar::Int8},       {"int8", Scalar::Int8},       {"uchar", Scalar::UInt8},
        {"uint8", Scalar::UInt8},     {"short", Scalar::Int16},     {"int16", Scalar::Int16},
        {"ushort", Scalar::UInt16},   {"uint16", Scalar::UInt16},   {"int", Scalar::Int32},
        {"int32", Scalar::Int32},     {"uint", Scalar::UInt32},     {"uint32", Scalar::UInt32},
        {"float", Scalar::Float32},   {"float32", Scalar::Float32}, {"double", Scalar::Float64},
        {"float64", Scalar::Float64}, {"int64", Scalar::Int64},     {"uint64", Scalar::UInt64},
    };
    for (const auto& row : kTypes)
        if (name == row.name) return row.type;
    throw errors(LoadResult::FileTypeError);
}

// Records [begin, end) of three coordinates of one type, `record` bytes apart, into
// v[3 * begin] on; the type and byte order are fixed at compile time so the loop has no switch.
template <class T, bool Swap>
void decodeXyz(const char* p, size_t record, const size_t offset[3], size_t begin, size_t end, double* v) {
    p += record * begin;
    v += 3 * begin;
    for (size_t i = begin; i < end; ++i, p += record)
        for (int c = 0; c < 3; ++c) *v++ = loadScalar<T>(p + offset[c], Swap);
}

// Faces [begin, end) of `corners` 32-bit indices each, `stride` bytes apart with the count at
// `countAt` and the indices at `indicesAt`, into out[corners * begin] on. Stops at the first
// face whose count bytes differ from `count` (the face's size changes there) and returns its
// number, or `end`. `bad` is set when a stored index is not below `limit`.
template <class Index, bool Swap>
size_t decodeUniformFaces(const char* p, size_t stride, size_t countAt, const char* count, size_t countSize,
                          size_t indicesAt, int corners, unsigned long long limit, size_t begin, size_t end,
                          int* out, bool& bad) {
    bool outside = false;
    out += size_t(corners) * begin;
    p += stride * begin;
    auto decode = [&](auto sizeOfCount, auto cornersOfFace) {
        const size_t n = sizeOfCount;
        const int m = cornersOfFace;
        for (size_t i = begin; i < end; ++i, p += stride) {
            if (std::memcmp(p + countAt, count, n) != 0) return i;
            const char* q = p + indicesAt;
            for (int k = 0; k < m; ++k, q += 4) {
                const long long index = loadScalar<Index>(q, Swap);
                outside |= (unsigned long long)index >= limit;
                *out++ = int(index);
            }
        }
        return end;
    };
    // Triangles and quadrilaterals with a one-byte count (nearly every file) get constant sizes:
    // the compare and the corner loop then compile to a few plain instructions.
    using One = std::integral_constant<size_t, 1>;
    const size_t stop = countSize == 1 && corners == 3   ? decode(One(), std::integral_constant<int, 3>())
                        : countSize == 1 && corners == 4 ? decode(One(), std::integral_constant<int, 4>())
                                                         : decode(countSize, corners);
    bad = outside;
    return stop;
}

class BinaryPlyReader {
public:
    BinaryPlyReader(Mesh& mesh, TextCursor& cursor, bool bigEndian)
        : mesh_(mesh), cursor_(cursor), swap_(swapsOnHost(bigEndian)) {}
    void run();

private:
    Mesh& mesh_;
    TextCursor& cursor_;
    const bool swap_;
    std::vector<BinaryElement> elements_;
    int vertexCount_ = 0;

    void readHeader();
    void skipList(ByteCursor& data, const BinaryProperty& p);
    void readVertices(ByteCursor& data, const BinaryElement& e);
    void readFaces(ByteCursor& data, const BinaryElement& e, size_t list);
    long long readUniformFaces(ByteCursor& data, const BinaryElement& e, size_t list);
    void addFace(ByteCursor& data, const BinaryProperty& list, long long remainingFaces);
    void skipElement(ByteCursor& data, const BinaryElement& e);
};

void BinaryPlyReader::readHeader() {
    std::vector<std::string_view> f;
    bool haveVertices = false, haveFaces = false;
    for (;;) {
        if (cursor_.atEnd()) throw errors(LoadResult::UnexpectedEnd);
        const std::string_view line = cursor_.nextLine();
        if (line.find("end_header") != std::string_view::npos) break;
        splitFields(line, f);
        if (!f.empty() && f[0] == "element") {
            requireFields(f.size(), 3);
            BinaryElement e;
            e.count = countField(f[2]);
            if (e.count < 0) throw errors(LoadResult::UnknownError);
            if (f[1] == "vertex" && !haveVertices) {
                if (e.count < 1) throw errors(LoadResult::NoPoints);
                e.role = VertexElement;
                haveVertices = true;
            } else if (f[1] == "face" && !haveFaces) {
                e.role = FaceElement;
                haveFaces = true;
            }
            elements_.push_back(std::move(e));
        } else if (!f.empty() && f[0] == "property" && !elements_.empty()) {
            // Every property has a size, named or not, so none can be passed over.
            requireFields(f.size(), 2);
            BinaryProperty p;
            if (f[1] == "list") {
                requireFields(f.size(), 4);
                p.count = plyScalar(f[2]);
                p.type = plyScalar(f[3]);
                if (f.size() > 4) p.name = f[4];
            } else {
                p.type = plyScalar(f[1]);
                if (f.size() > 2) p.name = f[2];
            }
            elements_.back().properties.push_back(p);
        }
    }
    if (!haveVertices) throw errors(LoadResult::NoPoints);
}

void BinaryPlyReader::skipList(ByteCursor& data, const BinaryProperty& p) {
    const long long n = scalarAsInteger(data.take(size_t(scalarSize(p.count))), p.count, swap_);
    if (n < 0) throw errors(LoadResult::UnknownError);
    data.take((unsigned long long)n, size_t(scalarSize(p.type)));
}

void BinaryPlyReader::readVertices(ByteCursor& data, const BinaryElement& e) {
    const std::vector<BinaryProperty>& props = e.properties;
    // x, y, z by name; a coordinate without one takes the property at its position among the
    // leading single values, as in ASCII files.
    static constexpr std::string_view kCoordinateNames[3] = {"x", "y", "z"};
    int coord[3] = {-1, -1, -1};
    size_t leading = 0;
    while (leading < props.size() && !props[leading].isList()) ++leading;
    for (size_t i = 0; i < props.size(); ++i) {
        if (props[i].isList()) continue;
        for (int c = 0; c < 3; ++c)
            if (coord[c] < 0 && props[i].name == kCoordinateNames[c]) coord[c] = int(i);
    }
    for (int c = 0; c < 3; ++c) {
        if (coord[c] < 0 && size_t(c) < leading) coord[c] = c;
        if (coord[c] < 0) throw errors(LoadResult::NoPoints);
    }

    const int n = int(e.count);
    mesh_.CountOfVertices = n;
    reserveLarge(mesh_.Vertices, size_t(n) * 3);
    mesh_.Vertices.resize(size_t(n) * 3);
    double* v = mesh_.Vertices.data();
    if (!e.hasLists()) {
        size_t offset[3] = {0, 0, 0}, at = 0;
        for (size_t i = 0; i < props.size(); ++i) {
            for (int c = 0; c < 3; ++c)
                if (coord[c] == int(i)) offset[c] = at;
            at += size_t(scalarSize(props[i].type));
        }
        const size_t record = at;
        const char* p = data.take((unsigned long long)n, record);
        const Scalar t[3] = {props[size_t(coord[0])].type, props[size_t(coord[1])].type,
                             props[size_t(coord[2])].type};
        // Scans and exports are mostly three floats or three doubles: decode those without the
        // per-value type switch.
        const bool floats = t[0] == Scalar::Float32 && t[1] == Scalar::Float32 && t[2] == Scalar::Float32;
        const bool doubles = t[0] == Scalar::Float64 && t[1] == Scalar::Float64 && t[2] == Scalar::Float64;
        forEachRecordPiece(size_t(n), [&](int, size_t begin, size_t end) {
            if (floats && swap_)
                decodeXyz<float, true>(p, record, offset, begin, end, v);
            else if (floats)
                decodeXyz<float, false>(p, record, offset, begin, end, v);
            else if (doubles && swap_)
                decodeXyz<double, true>(p, record, offset, begin, end, v);
            else if (doubles)
                decodeXyz<double, false>(p, record, offset, begin, end, v);
            else
                for (size_t i = begin; i < end; ++i)
                    for (int c = 0; c < 3; ++c)
                        v[3 * i + size_t(c)] = scalarAsDouble(p + record * i + offset[c], t[c], swap_);
        });
        return;
    }
    for (int i = 0; i < n; ++i, v += 3) {
        for (size_t k = 0; k < props.size(); ++k) {
            const BinaryProperty& p = props[k];
            if (p.isList()) {
                skipList(data, p);
                continue;
            }
            const char* at = data.take(size_t(scalarSize(p.type)));
            for (int c = 0; c < 3; ++c)
                if (coord[c] == int(k)) v[c] = scalarAsDouble(at, p.type, swap_);
        }
    }
}

void BinaryPlyReader::addFace(ByteCursor& data, const BinaryProperty& list, long long remainingFaces) {
    const int countSize = scalarSize(list.count), indexSize = scalarSize(list.type);
    const long long c = scalarAsInteger(data.take(size_t(countSize)), list.count, swap_);
    if (c >= POLYGON_KINDS) throw errors(LoadResult::UnknownPrimitive);
    if (c < 2) throw errors(LoadResult::FaceTooSmall);
    const char* p = data.take(size_t(c) * size_t(indexSize));
    std::vector<int>& prims = mesh_.Primitives[size_t(c)];
    // Room for the remaining faces of this size, as far as the bytes left can hold.
    if (prims.empty()) {
        const size_t faceBytes = size_t(countSize) + size_t(c) * size_t(indexSize);
        const long long room =
            std::min<long long>(remainingFaces, (long long)(data.remaining() / faceBytes) + 1);
        prims.reserve(size_t(room * c));
    }
    for (int k = 0; k < int(c); ++k, p += indexSize) {
        const long long index = scalarAsInteger(p, list.type, swap_);
        checkIndex(index, vertexCount_, cursor_.lineCounter);
        prims.push_back(int(index));
    }
    ++mesh_.CountOfPrimitives[size_t(c)];
}

// The leading faces of one size, as nearly every binary file holds all of them, decoded in
// place (split between the cores) with each index checked as it is stored. Returns how many
// faces it took: up to the first face of another size, and 0 when the record has another list
// or indices other than 32-bit integers, or when an index is out of range: the face-by-face
// walk then reads them, and reports a bad index as it always has.
long long BinaryPlyReader::readUniformFaces(ByteCursor& data, const BinaryElement& e, size_t list) {
    const std::vector<BinaryProperty>& props = e.properties;
    const BinaryProperty& indices = props[list];
    const Scalar countType = indices.count;
    // Counts that scalarAsInteger reads without failing, so the first one can be taken on trust.
    const bool countIsInteger = countType != Scalar::None && countType != Scalar::UInt64 &&
                                countType != Scalar::Float32 && countType != Scalar::Float64;
    if (!countIsInteger || (indices.type != Scalar::Int32 && indices.type != Scalar::UInt32)) return 0;
    size_t before = 0, after = 0;
    for (size_t k = 0; k < props.size(); ++k) {
        if (k == list) continue;
        if (props[k].isList()) return 0;
        (k < list ? before : after) += size_t(scalarSize(props[k].type));
    }
    const size_t countSize = size_t(scalarSize(countType));
    if (e.count == 0 || data.remaining() < before + countSize) return 0;
    const char* p = data.position();
    const long long c = scalarAsInteger(p + before, countType, swap_);
    if (c < 2 || c >= POLYGON_KINDS) return 0;
    const size_t stride = before + countSize + size_t(c) * 4 + after;
    // Faces of this size the bytes left can hold: the table is sized for them and no more.
    const size_t n = std::min<size_t>(size_t(e.count), data.remaining() / stride);
    if (n == 0) return 0;

    std::vector<int>& prims = mesh_.Primitives[size_t(c)];
    reserveLarge(prims, n * size_t(c));
    prims.resize(n * size_t(c));
    const int pieces = recordPieces(n);
    std::vector<size_t> stops(static_cast<size_t>(pieces));
    std::unique_ptr<bool[]> bad(new bool[size_t(pieces)]());
    const unsigned long long limit = (unsigned long long)vertexCount_;
    auto decode = indices.type == Scalar::Int32
                      ? (swap_ ? decodeUniformFaces<int32_t, true> : decodeUniformFaces<int32_t, false>)
                      : (swap_ ? decodeUniformFaces<uint32_t, true> : decodeUniformFaces<uint32_t, false>);
    forEachRecordPiece(n, [&](int k, size_t begin, size_t end) {
        stops[size_t(k)] = decode(p, stride, before, p + before, countSize, before + countSize, int(c), limit,
                                  begin, end, prims.data(), bad[size_t(k)]);
    });
    // The faces taken end at the first piece that stopped short; later pieces decoded faces
    // past a change of size, which the walk reads again.
    size_t done = n;
    bool outside = false;
    for (int k = 0; k < pieces; ++k) {
        outside |= bad[size_t(k)];
        if (stops[size_t(k)] < n * size_t(k + 1) / size_t(pieces)) {
            done = stops[size_t(k)];
            break;
        }
    }
    if (outside) {
        prims.clear();
        return 0;
    }
    prims.resize(done * size_t(c));
    mesh_.CountOfPrimitives[size_t(c)] = int(done);
    data.take((unsigned long long)done, stride);
    return (long long)done;
}

void BinaryPlyReader::readFaces(ByteCursor& data, const BinaryElement& e, size_t list) {
    const std::vector<BinaryProperty>& props = e.properties;
    for (long long i = readUniformFaces(data, e, list); i < e.count; ++i) {
        for (size_t k = 0; k < props.size(); ++k) {
            const BinaryProperty& p = props[k];
            if (k == list)
                addFace(data, p, e.count - i);
            else if (p.isList())
                skipList(data, p);
            else
                data.take(size_t(scalarSize(p.type)));
        }
    }
}

void BinaryPlyReader::skipElement(ByteCursor& data, const BinaryElement& e) {
    if (!e.hasLists()) {
        data.take((unsigned long long)e.count, e.leastSize());
        return;
    }
    for (long long i = 0; i < e.count; ++i)
        for (const BinaryProperty& p : e.properties) {
            if (p.isList())
                skipList(data, p);
            else
                data.take(size_t(scalarSize(p.type)));
        }
}

void BinaryPlyReader::run() {
    readHeader();
    // Records carry no line numbers: a failure from here on names none.
    cursor_.lineCounter = 0;
    ByteCursor data(cursor_.data() + cursor_.position(), cursor_.remaining());
    // Every element at its smallest (all lists empty) must fit in the bytes after the header, so
    // a count the file cannot hold fails before anything is allocated.
    size_t left = data.remaining();
    for (BinaryElement& e : elements_) {
        const size_t least = e.leastSize();
        e.count = checkCount(e.count, 1, left, int(std::min<size_t>(least, INT_MAX)));
        left -= size_t(e.count) * least;
        if (e.role == VertexElement) vertexCount_ = int(e.count);
    }
    for (const BinaryElement& e : elements_) {
        size_t list = e.properties.size();
        if (e.role == FaceElement)
            for (size_t k = 0; k < e.properties.size() && list == e.properties.size(); ++k)
                if (e.properties[k].isList()) list = k;
        if (e.role == VertexElement)
            readVertices(data, e);
        else if (list < e.properties.size())
            readFaces(data, e, list);
        else
            skipElement(data, e);
    }
}

}  // namespace

int parsePLY(ModelClass* model, const QByteArray& bytes) { return parsePLY(model, ByteSpan(bytes)); }

int parsePLY(ModelClass* model, ByteSpan bytes) {
    TextCursor cursor(bytes);
    auto mesh = std::make_unique<Mesh>();
    const int result = guardedRun(kErrorLabel, cursor.lineCounter, [&] {
        if (cursor.nextLine() != "ply") throw errors(LoadResult::FileTypeError);
        const std::string_view format = cursor.nextLine();
        const bool big = format.rfind("format binary_big_endian", 0) == 0;
        if (big || format.rfind("format binary_little_endian", 0) == 0) {
            BinaryPlyReader(*mesh, cursor, big).run();
            return;
        }
        if (format.find("format ascii") == std::string_view::npos) throw errors(LoadResult::FileTypeError);

        std::vector<Element> elements;
        std::vector<std::string_view> f;
        bool haveVertices = false, haveFaces = false, ended = false;
        while (!cursor.atEnd()) {
            const std::string_view line = cursor.nextLine();
            if (line.find("end_header") != std::string_view::npos) {
                ended = true;
                break;
            }
            splitFields(line, f);
            if (!f.empty() && f[0] == "element") {
                requireFields(f.size(), 3);
                Element e;
                const long long n = countField(f[2]);
                if (f[1] == "vertex" && !haveVertices) {
                    if (n < 1) throw errors(LoadResult::NoPoints);
                    e.role = VertexElement;
                    haveVertices = true;
                } else if (f[1] == "face" && !haveFaces) {
                    e.role = FaceElement;
                    haveFaces = true;
                }
                e.count = checkCount(n, 1, cursor.remaining());
                elements.push_back(e);
            } else if (!f.empty() && f[0] == "property" && !elements.empty()) {
                addProperty(elements.back(), f);
            }
        }
        if (!ended) throw errors(LoadResult::UnexpectedEnd);
        if (!haveVertices) throw errors(LoadResult::NoPoints);

        // The vertex count is declared in the header, so faces are checked against it whatever
        // the element order.
        int vertexCount = 0;
        for (const Element& e : elements)
            if (e.role == VertexElement) vertexCount = e.count;
        for (const Element& e : elements) {
            if (e.role == VertexElement) {
                checkCount(e.count, 3, cursor.remaining());
                mesh->CountOfVertices = e.count;
                mesh->Vertices.resize(size_t(e.count) * 3);
                double* v = mesh->Vertices.data();
                const size_t need = size_t(std::max({e.xyz[0], e.xyz[1], e.xyz[2]})) + 1;
                for (int i = 0; i < e.count; ++i) {
                    const std::string_view line = cursor.nextLine();
                    requireFields(splitFields(line, f), need);
                    for (int c = 0; c < 3; ++c) *v++ = toDouble(f[size_t(e.xyz[c])]);
                }
            } else if (e.role == FaceElement) {
                const int first = e.listField;
                std::string_view indices[POLYGON_KINDS];
                for (int i = 0; i < e.count; ++i) {
                    // Walked field by field: face lines are the bulk of most files.
                    const std::string_view line = cursor.nextLine();
                    const char* p = line.data();
                    const char* end = p + line.size();
                    for (int k = 0; k < first; ++k) takeField(p, end);
                    const std::string_view count = takeField(p, end);
                    if (count.empty()) throw errors(LoadResult::UnexpectedEnd);
                    const long long c = countField(count);
                    if (c >= POLYGON_KINDS) throw errors(LoadResult::UnknownPrimitive);
                    if (c < 2) throw errors(LoadResult::FaceTooSmall);
                    for (size_t k = 0; k < size_t(c); ++k)
                        if ((indices[k] = takeField(p, end)).empty()) throw errors(LoadResult::UnexpectedEnd);
                    std::vector<int>& prims = mesh->Primitives[size_t(c)];
                    // Room for the remaining faces of this size, as far as the bytes left can hold.
                    if (prims.empty()) {
                        const long long room =
                            std::min<long long>(e.count - i, (long long)cursor.remaining() / (2 * c) + 1);
                        prims.reserve(size_t(room * c));
                    }
                    for (size_t k = 0; k < size_t(c); ++k) {
                        const long long index = countField(indices[k]);
                        checkIndex(index, vertexCount, cursor.lineCounter);
                        prims.push_back(int(index));
                    }
                    ++mesh->CountOfPrimitives[size_t(c)];
                }
            } else {
                for (int i = 0; i < e.count; ++i)
                    if (cursor.nextLine().empty()) throw errors(LoadResult::UnexpectedEnd);
            }
        }
    });
    if (result != LoadResult::Ok) return result;
    mesh->ZoneNumber = 0;
    model->meshes.append(mesh.release());
    return LoadResult::Ok;
}

int readPLY(ModelClass* model, const QString& path, const ViewConfig&) {
    FileBytes file;
    if (const int opened = file.open(path)) return opened;
    file.mapAllPages();
    return parsePLY(model, file.bytes());
}

int writePLY(ModelClass* model, const QString& fileName, const SaveOptions&) {
    std::string out;
    int line = 0;
    const int result = guardedRun("writePLY", line, [&] {
        long long vertices = 0, faces = 0;
        for (const Mesh* m : model->meshes) {
            vertices += m->CountOfVertices;
            faces += meshFaceLineCount(*m);
        }
        for (const Grid* g : model->grids) {
            vertices += g->CountOfVertices;
            faces += gridFaceLineCount(*g);
        }
        out.reserve(size_t(vertices) * 36 + size_t(faces) * 24 + 256);
        out += "ply\nformat ascii 1.0\nelement vertex ";
        appendInt(out, vertices);
        out += "\nproperty double x\nproperty double y\nproperty double z\nelement face ";
        appendInt(out, faces);
        out += "\nproperty list uchar int vertex_index\nend_header\n";
        auto writeVertices = [&](const Zone& z) {
            const double* v = z.Vertices.data();
            for (int i = 0; i < z.CountOfVertices; ++i, v += 3) {
                appendPoint(out, v);
                out += '\n';
            }
        };
        for (const Mesh* m : model->meshes) writeVertices(*m);
        for (const Grid* g : model->grids) writeVertices(*g);
        writeFaces(*model, out, true, 0, false);
    });
    if (result != LoadResult::Ok) return result;
    return writeWholeFile(derivedFileName(fileName, QStringLiteral(".ply")), out);
}
