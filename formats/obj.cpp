// Wavefront OBJ geometry: "v" and "f" lines. Texture coordinates, normals, groups and
// materials are passed over when reading and never written.
#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/facewriter.h"
#include "formats/formats.h"
#include "formats/textio.h"
#include "model/modelclass.h"

// Wraps the byte array in a ByteSpan so that both inputs go through the same parser.
int parseOBJ(ModelClass* model, const QByteArray& bytes) { return parseOBJ(model, ByteSpan(bytes)); }

int parseOBJ(ModelClass* model, ByteSpan bytes) {
    TextCursor cursor(bytes);
    auto mesh = std::make_unique<Mesh>();
    // Any error thrown inside the lambda comes back as the result code instead of a filled mesh,
    // so nothing is added to the model on failure.
    const int result = guardedRun("Error number: ", cursor.lineCounter, [&] {
        std::vector<std::string_view> f;
        std::vector<double>& vertices = mesh->Vertices;
        long long vertexCount = 0;
        // Positive references may point forward; they are checked once every vertex is known.
        long long maxReference = -1;
        // Remembers where the largest forward reference appeared, so that a late failure names
        // that line rather than the last one.
        int maxReferenceLine = 0;
        for (std::string_view line = cursor.nextDataLine(); !line.empty(); line = cursor.nextDataLine()) {
            if (line[0] != 'v' && line[0] != 'f') continue;
            const size_t n = splitFields(line, f);
            // Lines such as "vt" or "vn" also start with 'v', but their first field matches
            // neither branch, so they are skipped.
            if (f[0] == "v") {
                requireFields(n, 4);
                // CountOfVertices and the stored indices are ints, so reading stops once the count
                // reaches INT_MAX.
                if (vertexCount == INT_MAX) throw errors(LoadResult::UnexpectedEnd);
                vertices.push_back(toDouble(f[1]));
                vertices.push_back(toDouble(f[2]));
                vertices.push_back(toDouble(f[3]));
                ++vertexCount;
            } else if (f[0] == "f") {
                // The corner count selects the Primitives slot. "f 1 2" gives c = 2, a segment,
                // and a lone "f" (c = 0) is skipped.
                const size_t c = n - 1;
                if (c < 2) continue;
                if (c >= POLYGON_KINDS) throw errors(LoadResult::UnknownPrimitive);
                std::vector<int>& prims = mesh->Primitives[c];
                for (size_t k = 1; k <= c; ++k) {
                    // "v", "v/vt", "v//vn" or "v/vt/vn": only the vertex reference counts.
                    std::string_view field = f[k];
                    const size_t slash = field.find('/');
                    if (slash != std::string_view::npos) field = field.substr(0, slash);
                    const long long r = countField(field);
                    long long index;
                    if (r > 0) {
                        index = r - 1;
                        if (index > maxReference) {
                            maxReference = index;
                            maxReferenceLine = cursor.lineCounter;
                        }
                    } else {
                        // Relative reference: -1 is the last vertex read so far; 0 is no vertex.
                        index = r < 0 ? vertexCount + r : -1;
                        checkIndex(index, vertexCount, cursor.lineCounter);
                    }
                    // Clamping keeps the int cast from overflowing. maxReference still holds the
                    // true value, so the final check sees the oversized reference.
                    prims.push_back(index > INT_MAX ? INT_MAX : int(index));
                }
                ++mesh->CountOfPrimitives[c];
            }
        }
        // One check against the final vertex count covers every positive reference in the file.
        if (maxReference >= 0) checkIndex(maxReference, vertexCount, maxReferenceLine);
        if (vertexCount == 0) throw errors(LoadResult::NoPoints);
        mesh->CountOfVertices = int(vertexCount);
    });
    if (result != LoadResult::Ok) return result;
    // Trims spare capacity only after a successful read. On failure the unique_ptr frees the mesh.
    mesh->Vertices.shrink_to_fit();
    for (auto& p : mesh->Primitives) p.shrink_to_fit();
    mesh->ZoneNumber = 0;
    model->meshes.append(mesh.release());
    return LoadResult::Ok;
}

int readOBJ(ModelClass* model, const QString& path, const ViewConfig&) {
    FileBytes file;
    if (const int opened = file.open(path)) return opened;
    return parseOBJ(model, file.bytes());
}

int writeOBJ(ModelClass* model, const QString& fileName, const SaveOptions&) {
    std::string out;
    int line = 0;
    const int result = guardedRun("writeOBJ", line, [&] {
        long long vertices = 0;
        for (const Mesh* m : model->meshes) vertices += m->CountOfVertices;
        for (const Grid* g : model->grids) vertices += g->CountOfVertices;
        // Reserves about 38 bytes per vertex line, plus 256 bytes of slack.
        out.reserve(size_t(vertices) * 38 + 256);
        auto writeVertices = [&](const Zone& z) {
            const double* v = z.Vertices.data();
            for (int i = 0; i < z.CountOfVertices; ++i, v += 3) {
                out += "v ";
                appendPoint(out, v);
                out += '\n';
            }
        };
        // Mesh vertices are written first, then grid vertices, in the same order the totals were
        // counted.
        for (const Mesh* m : model->meshes) writeVertices(*m);
        for (const Grid* g : model->grids) writeVertices(*g);
        writeFaces(*model, out, false, 1, false);
    });
    if (result != LoadResult::Ok) return result;
    // The whole text is written at once, to the given name with the ".obj" suffix applied by
    // derivedFileName.
    return writeWholeFile(derivedFileName(fileName, QStringLiteral(".obj")), out);
}
