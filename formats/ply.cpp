// ASCII PLY: one vertex element (x, y, z) and one face element (a vertex-index list). Other
// elements are passed over by their declared counts; nothing but vertices and faces is written.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/facewriter.h"
#include "formats/formats.h"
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

}  // namespace

int parsePLY(ModelClass* model, const QByteArray& bytes) { return parsePLY(model, ByteSpan(bytes)); }

int parsePLY(ModelClass* model, ByteSpan bytes) {
    TextCursor cursor(bytes);
    auto mesh = std::make_unique<Mesh>();
    const int result = guardedRun(kErrorLabel, cursor.lineCounter, [&] {
        if (cursor.nextLine() != "ply") throw errors(FileTypeError);
        if (cursor.nextLine().find("format ascii") == std::string_view::npos) throw errors(FileTypeError);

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
                    if (n < 1) throw errors(NoPoints);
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
        if (!ended) throw errors(UnexpectedEnd);
        if (!haveVertices) throw errors(NoPoints);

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
                    if (count.empty()) throw errors(UnexpectedEnd);
                    const long long c = countField(count);
                    if (c >= POLYGON_KINDS) throw errors(UnknownPrimitive);
                    if (c < 2) throw errors(FaceTooSmall);
                    for (size_t k = 0; k < size_t(c); ++k)
                        if ((indices[k] = takeField(p, end)).empty()) throw errors(UnexpectedEnd);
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
                    if (cursor.nextLine().empty()) throw errors(UnexpectedEnd);
            }
        }
    });
    if (result != Ok) return result;
    mesh->ZoneNumber = 0;
    model->meshes.append(mesh.release());
    return Ok;
}

int readPLY(ModelClass* model, const QString& path, const ViewConfig&) {
    FileBytes file;
    if (const int opened = file.open(path)) return opened;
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
    if (result != Ok) return result;
    return writeWholeFile(derivedFileName(fileName, QStringLiteral(".ply")), out);
}
