// Medit ASCII mesh files (".mesh") with their optional solution companion (".bb").
#include <QDebug>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "formats/textio.h"
#include "model/modelclass.h"

namespace {

// A substring search, so a keyword counts wherever it sits in the line, also inside a longer word;
// a word longer than the line never matches because the loop runs no times.
bool containsNoCase(std::string_view s, std::string_view word) {
    for (size_t i = 0; i + word.size() <= s.size(); ++i)
        if (startsWithNoCase(s.substr(i), word)) return true;
    return false;
}

struct SectionKeyword {
    const char* word;
    int kind;
};
// Tested in this order: the first keyword found in the line wins.
constexpr SectionKeyword kSections[] = {
    {"Edges", 2}, {"Triangles", 3}, {"Hexahedra", 108}, {"Quadrilaterals", 4}, {"Tetrahedra", 101},
};

// The values of a companion file, accepted only when they fit the mesh just read.
struct Companion {
    // Set when the header's fourth field is 2; any other type means one group of values per
    // element.
    bool perVertex = false;
    // Values per entity; 0 when the header's count is below 1 or above INT_MAX, which the next
    // test rejects.
    int perEntity = 0;
    std::vector<double> values;  // perEntity values per entity, entity by entity
};

// Reads the companion. Returns false (and the reason) when it does not fit the mesh; the
// mesh then loads without its values.
bool readCompanion(ByteSpan bytes, int vertexCount, long long elementCount, Companion& out, const char*& why,
                   int& lineCounter) {
    TextCursor cursor(bytes);
    std::vector<std::string_view> f;
    bool ok = false;
    try {
        long long s = 0, m = 0, type = 0;
        // The header must have exactly four fields: the first is not read, then values per entity,
        // entity count and type.
        if (splitFields(cursor.nextDataLine(), f) != 4) {
            why = "header is not four fields";
        } else if (!parseInteger(f[1], s) || !parseInteger(f[2], m) || !parseInteger(f[3], type)) {
            why = "header is not four integers";
        } else {
            out.perVertex = type == 2;
            out.perEntity = s >= 1 && s <= INT_MAX ? int(s) : 0;
            if (out.perEntity < 1) {
                why = "no values per entity";
            } else if (m != (out.perVertex ? vertexCount : elementCount) || m < 1) {
                why = "entity count does not match the mesh";
            } else {
                // m entities of s values each: 15 elements with 2 values make 30 values.
                const size_t total = size_t(checkCount(m, s, cursor.remaining())) * size_t(s);
                out.values.reserve(total);
                // Values may be spread over lines in any way; fields are taken line after line
                // until the total is reached, and surplus fields on the last line are dropped.
                while (out.values.size() < total) {
                    if (splitFields(cursor.nextDataLine(), f) == 0) {
                        why = "ends before all values";
                        break;
                    }
                    for (size_t k = 0; k < f.size() && out.values.size() < total; ++k)
                        out.values.push_back(toDouble(f[k]));
                }
                // Only a companion that delivered every value is accepted.
                ok = out.values.size() == total;
            }
        }
    } catch (const errors&) {
        why = "value count beyond the file";
    }
    // Passed back even on success; the caller shows it only with the reason for a rejection.
    lineCounter = cursor.lineCounter;
    return ok;
}

}  // namespace

// `values` lives until the parse returns, so the pointer handed on stays valid; a null companion
// stays null.
int parseMESH(ModelClass* model, const QByteArray& bytes, const QByteArray* companion) {
    const ByteSpan values = companion ? ByteSpan(*companion) : ByteSpan();
    return parseMESH(model, ByteSpan(bytes), companion ? &values : nullptr);
}

// The mesh and the name lists stay local until the run succeeds, so a failed parse appends no zone
// and no names to the model.
int parseMESH(ModelClass* model, ByteSpan bytes, const ByteSpan* companion) {
    TextCursor cursor(bytes);
    auto mesh = std::make_unique<Mesh>();
    QStringList names, cellNames;
    std::vector<int> sectionOrder;

    const int code = guardedRun("Error line number: ", cursor.lineCounter, [&] {
        std::vector<std::string_view> f;
        // MeshVersionFormatted and Dimension are passed over on the way.
        for (;;) {
            const std::string_view line = cursor.nextDataLine();
            // An empty line here is treated as the end of the file before any "Vertices" keyword.
            if (line.empty()) throw errors(LoadResult::UnexpectedEnd);
            if (containsNoCase(line, "Vertices")) break;
        }
        if (splitFields(cursor.nextDataLine(), f) == 0) throw errors(LoadResult::UnexpectedEnd);
        const long long declared = countField(f[0]);
        if (declared == 0) throw errors(LoadResult::NoPoints);
        const int n = checkCount(declared, 1, cursor.remaining());

        mesh->CountOfVertices = n;
        mesh->Vertices.resize(size_t(n) * 3);
        std::vector<double> references(static_cast<size_t>(n));
        // The references become a material function only when some vertex differs from the first;
        // a file whose references are all equal gains no function.
        bool allEqual = true;
        for (int v = 0; v < n; ++v) {
            const size_t nf = splitFields(cursor.nextDataLine(), f);
            requireFields(nf, 1);
            double* p = &mesh->Vertices[size_t(v) * 3];
            // Vertex lines hold x y z ref, or x y ref in two-dimensional files.
            p[0] = toDouble(f[0]);
            // Field counts decide the layout: four give x y z ref; three give x y ref with z 0;
            // two give x and ref; a single field is read as both x and the reference. Fields past
            // four are ignored.
            p[1] = nf > 2 ? toDouble(f[1]) : 0.0;
            p[2] = nf > 3 ? toDouble(f[2]) : 0.0;
            references[size_t(v)] = toInt(nf > 3 ? f[3] : f[nf - 1]);
            if (references[size_t(v)] != references[0]) allEqual = false;
        }
        if (!allEqual) {
            mesh->Functions.push_back(std::move(references));
            mesh->FunctionIsMaterial.push_back(1);
            names.append(ModelClass::tr("Material"));
        }

        // One slot per kind, so Materials[kind] exists for every kind a section can name.
        mesh->Materials.assign(KIND_COUNT, {});
        std::array<bool, KIND_COUNT> seen{};
        for (;;) {
            const std::string_view line = cursor.nextDataLine();
            if (containsNoCase(line, "End")) break;
            int kind = 0;
            for (const SectionKeyword& s : kSections)
                if (containsNoCase(line, s.word)) {
                    kind = s.kind;
                    break;
                }
            if (kind == 0)
                throw errors(LoadResult::UnknownPrimitive);  // also the end of the file before "End"
            // A second section of the same kind is rejected rather than merged into the first.
            if (seen[size_t(kind)]) throw errors(LoadResult::UnknownError);
            seen[size_t(kind)] = true;

            const int per = verticesOfKind(kind);
            if (splitFields(cursor.nextDataLine(), f) == 0) throw errors(LoadResult::UnexpectedEnd);
            const int c = checkCount(countField(f[0]), per + 1, cursor.remaining());
            std::vector<int>& prims = mesh->Primitives[size_t(kind)];
            std::vector<int>& mats = mesh->Materials[size_t(kind)];
            prims.reserve(size_t(c) * size_t(per));
            mats.reserve(size_t(c));
            for (int e = 0; e < c; ++e) {
                const size_t nf = splitFields(cursor.nextDataLine(), f);
                // Each element needs its corners plus a reference; extra fields are ignored.
                requireFields(nf, size_t(per) + 1);
                for (int k = 0; k < per; ++k) {
                    // Checked against the n vertices just read; stored zero-based, since the
                    // writer adds 1 back.
                    const long long index = oneBasedIndexField(f[size_t(k)]);
                    checkIndex(index, n, cursor.lineCounter);
                    prims.push_back(int(index));
                }
                mats.push_back(toInt(f[size_t(per)]));
            }
            mesh->CountOfPrimitives[size_t(kind)] = c;
            // File order of the sections, which per-element companion values follow.
            sectionOrder.push_back(kind);
        }

        if (companion) {
            long long elements = 0;
            for (int kind : sectionOrder) elements += mesh->CountOfPrimitives[size_t(kind)];
            Companion values;
            const char* why = "";
            int bbLine = 0;
            // A companion that does not fit is only logged; the mesh still loads and the parse
            // returns Ok.
            if (!readCompanion(*companion, n, elements, values, why, bbLine)) {
                qDebug().nospace() << "readMESH: .bb companion ignored (" << why
                                   << "). Line number in .bb: " << bbLine;
            } else if (values.perVertex) {
                const int s = values.perEntity;
                for (int fn = 0; fn < s; ++fn) {
                    std::vector<double> column(static_cast<size_t>(n));
                    for (int v = 0; v < n; ++v)
                        column[size_t(v)] = values.values[size_t(v) * size_t(s) + size_t(fn)];
                    mesh->Functions.push_back(std::move(column));
                    mesh->FunctionIsMaterial.push_back(0);
                    names.append(ModelClass::tr("Variable") + QString::number(fn));
                }
                // The model's function location is taken from this file: 1 for vertex values, 2
                // below for cell values.
                model->functionLocation = 1;
            } else {
                const int s = values.perEntity;
                mesh->CountOfCellFunctions = s;
                mesh->CellFunctions.assign(KIND_COUNT, {});
                size_t at = 0;
                // Values follow the elements in file order, section after section.
                for (int kind : sectionOrder) {
                    // Each section takes the next count × s values: 10 triangles then 5 tetrahedra
                    // with s = 2 take values 0 to 19 and 20 to 29.
                    const size_t len = size_t(mesh->CountOfPrimitives[size_t(kind)]) * size_t(s);
                    mesh->CellFunctions[size_t(kind)].assign(values.values.begin() + long(at),
                                                             values.values.begin() + long(at + len));
                    at += len;
                }
                for (int fn = 0; fn < s; ++fn)
                    cellNames.append(QStringLiteral("Function") + QString::number(fn));
                model->functionLocation = 2;
            }
        }
        mesh->CountOfFunctions = int(mesh->Functions.size());
        if (mesh->Functions.empty()) mesh->FunctionIsMaterial.clear();
    });

    // Printed even when the parse failed, from the partly filled mesh.
    qDebug() << "CountOfVertices: " << mesh->CountOfVertices;
    if (code != LoadResult::Ok) return code;
    mesh->ZoneNumber = 0;
    // Ownership moves to the model's list; the names go after any the model already holds.
    model->meshes.append(mesh.release());
    model->functionNames += names;
    model->cellFunctionNames += cellNames;
    return LoadResult::Ok;
}

int readMESH(ModelClass* model, const QString& path, const ViewConfig&) {
    FileBytes file;
    if (const int opened = file.open(path)) return opened;
    FileBytes companion;
    // Any failure to open the companion except running out of memory just means the mesh loads
    // without values.
    const int companionOpened = companion.open(derivedFileName(path, QStringLiteral(".bb")));
    if (companionOpened == LoadResult::NoMemory) return LoadResult::NoMemory;
    const ByteSpan values = companion.bytes();
    return parseMESH(model, file.bytes(), companionOpened == LoadResult::Ok ? &values : nullptr);
}

// ---------------------------------------------------------------------------------------------
// Writer

namespace {

// Prism and pyramid pieces written as Medit triangles and quadrilaterals.
constexpr int kPrismTriangles[2][3] = {{0, 1, 2}, {3, 4, 5}};
// Corner numbers within the stored primitive: 0 to 3 are the pyramid's base, shared by its
// quadrilateral, and 4 the apex in each triangle; prism triangles are 0-2 and 3-5, its
// quadrilaterals the three sides.
constexpr int kPyramidTriangles[4][3] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
constexpr int kPrismQuads[3][4] = {{0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}};
constexpr int kPyramidQuad[4] = {0, 1, 2, 3};

void appendReference(std::string& out, double value) {
    // References are integers for every reader of the format (%g would print 1e+06).
    out += ' ';
    // Truncates toward zero within the int range, so 3.7 gives 3 and -2.5 gives -2; NaN,
    // infinities and values from 2^31 up write 0.
    appendInt(out, std::isfinite(value) && std::fabs(value) < 2147483648.0 ? (long long)value : 0);
}

// The function a zone writes as its vertex reference: its first material function; -1: none.
int referenceFunction(const Zone& z) {
    // The first function flagged as material whose column covers every vertex; a negative vertex
    // count is treated as 0.
    for (size_t f = 0; f < z.FunctionIsMaterial.size() && f < z.Functions.size(); ++f)
        if (z.FunctionIsMaterial[f] && z.Functions[f].size() >= size_t(std::max(z.CountOfVertices, 0)))
            return int(f);
    return -1;
}

// The vertex functions of a zone that only the companion can hold: all but the reference.
std::vector<int> companionFunctions(const Zone& z) {
    std::vector<int> out;
    const int reference = referenceFunction(z);
    const int count = std::min(z.CountOfFunctions, int(z.Functions.size()));
    for (int f = 0; f < count; ++f)
        if (f != reference) out.push_back(f);
    return out;
}

// Numbers the vertices of all zones in one sequence, meshes then grids, so vertices, vertexValues
// and sections must keep that order. elementCount is filled by sections and is only valid after it
// has run.
class MeshTextWriter {
public:
    MeshTextWriter(const ModelClass& model, int cellFunctions)
        : model_(model), cellFunctions_(cellFunctions) {
        // Meshes of 10 and 20 vertices and a grid of 8 give offsets 0, 10 and 30, and 38 vertices
        // in all.
        long long offset = 0;
        for (const Mesh* m : model.meshes) {
            meshOffsets_.push_back(offset);
            offset += m->CountOfVertices;
        }
        for (const Grid* g : model.grids) {
            gridOffsets_.push_back(offset);
            offset += g->CountOfVertices;
        }
        totalVertices_ = offset;
    }

    long long totalVertices() const { return totalVertices_; }
    long long elementCount() const { return elements_; }

    void vertices(std::string& out, bool saveColorAsMat) const {
        for (const Mesh* m : model_.meshes) zoneVertices(out, *m, saveColorAsMat);
        for (const Grid* g : model_.grids) zoneVertices(out, *g, saveColorAsMat);
    }

    // Values per vertex of every zone, `s` functions each (0 where a zone lacks one). The
    // function written as the reference is not repeated here, so a converted file reads back
    // with the functions it had.
    void vertexValues(std::string& bb, int s) const {
        // One line per vertex with s values; a zone with fewer companion functions pads with 0, so
        // with s = 3 and one own function a line is " v 0 0".
        auto zone = [&](const Zone& z) {
            const std::vector<int> own = companionFunctions(z);
            for (int v = 0; v < z.CountOfVertices; ++v) {
                for (int f = 0; f < s; ++f) {
                    const bool has =
                        size_t(f) < own.size() && size_t(v) < z.Functions[size_t(own[size_t(f)])].size();
                    bb += ' ';
                    appendReal(bb, has ? z.Functions[size_t(own[size_t(f)])][size_t(v)] : 0.0);
                }
                bb += '\n';
            }
        };
        for (const Mesh* m : model_.meshes) zone(*m);
        for (const Grid* g : model_.grids) zone(*g);
    }

    // Counts come first because each Medit section states its count before its elements. Triangles
    // include four per pyramid, two per prism and k − 2 per polygon of k corners; quadrilaterals
    // include one per pyramid and three per prism. Two prisms and a hexagon give 8 triangles and 6
    // quadrilaterals. The elements written below must match these counts exactly.
    void sections(std::string& out, std::string* bb) {
        bb_ = bb;
        long long edges = 0, triangles = 0, quads = 0, tets = 0, hexes = 0;
        for (const Mesh* m : model_.meshes) {
            edges += m->storedCount(2);
            triangles +=
                m->storedCount(3) + 4LL * m->storedCount(KIND_PYRAMID) + 2LL * m->storedCount(KIND_PRISM);
            for (int k = 5; k < POLYGON_KINDS; ++k) triangles += (long long)(k - 2) * m->storedCount(k);
            quads += m->storedCount(4) + m->storedCount(KIND_PYRAMID) + 3LL * m->storedCount(KIND_PRISM);
            tets += m->storedCount(KIND_TETRAHEDRON);
            hexes += m->storedCount(KIND_HEXAHEDRON);
        }
        for (const Grid* g : model_.grids)
            (g->shape() == Grid::Shape::Volume ? hexes : quads) += g->elementCount();
        elements_ = edges + triangles + quads + tets + hexes;

        if (edges) {
            header(out, "Edges\n", edges);
            plainKind(out, 2);
        }
        if (triangles) {
            header(out, "Triangles\n", triangles);
            plainKind(out, 3);
            // Each prism or pyramid face carries its cell's material and, with a companion, its
            // cell's values.
            eachMesh([&](const Mesh& m, long long base) {
                for (int p = 0; p < m.storedCount(KIND_PRISM); ++p)
                    for (const auto& t : kPrismTriangles) element(out, m, base, KIND_PRISM, p, t, 3);
            });
            eachMesh([&](const Mesh& m, long long base) {
                for (int p = 0; p < m.storedCount(KIND_PYRAMID); ++p)
                    for (const auto& t : kPyramidTriangles) element(out, m, base, KIND_PYRAMID, p, t, 3);
            });
            // No Medit keyword holds larger polygons: they go in as fans from their first corner.
            eachMesh([&](const Mesh& m, long long base) {
                for (int k = 5; k < POLYGON_KINDS; ++k)
                    for (int p = 0; p < m.storedCount(k); ++p)
                        for (int t = 1; t + 1 < k; ++t) {
                            const int corners[3] = {0, t, t + 1};
                            element(out, m, base, k, p, corners, 3);
                        }
            });
        }
        if (quads) {
            header(out, "Quadrilaterals\n", quads);
            plainKind(out, 4);
            eachMesh([&](const Mesh& m, long long base) {
                for (int p = 0; p < m.storedCount(KIND_PRISM); ++p)
                    for (const auto& q : kPrismQuads) element(out, m, base, KIND_PRISM, p, q, 4);
            });
            eachMesh([&](const Mesh& m, long long base) {
                for (int p = 0; p < m.storedCount(KIND_PYRAMID); ++p)
                    element(out, m, base, KIND_PYRAMID, p, kPyramidQuad, 4);
            });
            gridElements(out, Grid::Shape::Flat);
        }
        if (tets) {
            header(out, "Tetrahedra\n", tets);
            plainKind(out, KIND_TETRAHEDRON);
        }
        if (hexes) {
            header(out, "Hexahedra\n", hexes);
            plainKind(out, KIND_HEXAHEDRON);
            gridElements(out, Grid::Shape::Volume);
        }
    }

private:
    template <class Fn>
    void eachMesh(Fn&& fn) const {
        // Adding 1 to the offset turns the zero-based stored indices into Medit's one-based
        // numbering.
        for (int z = 0; z < model_.meshes.size(); ++z) fn(*model_.meshes[z], meshOffsets_[size_t(z)] + 1);
    }

    void header(std::string& out, const char* keyword, long long count) const {
        out += keyword;
        appendInt(out, count);
        out += '\n';
    }

    void plainKind(std::string& out, int kind) {
        // Writes the corners in stored order; eight entries cover the hexahedron, the largest kind
        // written here.
        static constexpr int kIdentity[8] = {0, 1, 2, 3, 4, 5, 6, 7};
        eachMesh([&](const Mesh& m, long long base) {
            for (int p = 0; p < m.storedCount(kind); ++p)
                element(out, m, base, kind, p, kIdentity, verticesOfKind(kind));
        });
    }

    // One element made of the listed corners of primitive p of `kind`.
    void element(std::string& out, const Mesh& m, long long base, int kind, int p, const int* corners,
                 int count) {
        // Points at the corner list of primitive p, verticesOfKind(kind) entries per primitive.
        const int* prim = &m.Primitives[size_t(kind)][size_t(p) * size_t(verticesOfKind(kind))];
        for (int c = 0; c < count; ++c) {
            appendInt(out, prim[corners[c]] + base);
            out += ' ';
        }
        appendInt(out, m.material(kind, p));
        out += '\n';
        if (!bb_) return;
        const size_t cc = size_t(m.CountOfCellFunctions);
        const bool has = !m.CellFunctions.empty();
        for (int f = 0; f < cellFunctions_; ++f) {
            // Cell values are stored per kind element by element: with 2 per element, element 3's
            // second value sits at index 7. Missing ones are written as 0 so every line has
            // cellFunctions_ values.
            const size_t at = size_t(p) * cc + size_t(f);
            const bool present = has && size_t(f) < cc && at < m.CellFunctions[size_t(kind)].size();
            *bb_ += ' ';
            appendReal(*bb_, present ? m.CellFunctions[size_t(kind)][at] : 0.0);
        }
        *bb_ += '\n';
    }

    // The cells of every grid of the given shape: hexahedra or quadrilaterals.
    void gridElements(std::string& out, Grid::Shape shape) {
        for (int z = 0; z < model_.grids.size(); ++z) {
            const Grid& g = *model_.grids[z];
            if (g.shape() != shape) continue;
            const long long base = gridOffsets_[size_t(z)] + 1;
            const long long I = g.SizeI, J = g.SizeJ;
            // One-based global number of grid point (i, j, k): with I = 3 and J = 2, point (1, 1,
            // 1) is base + 1 + 3 × (1 + 2) = base + 10.
            auto V = [&](long long i, long long j, long long k) { return base + i + I * (j + J * k); };
            const int ni = Grid::cellsAlong(g.SizeI), nj = Grid::cellsAlong(g.SizeJ),
                      nk = Grid::cellsAlong(g.SizeK);
            for (int i = 0; i < ni; ++i)
                for (int j = 0; j < nj; ++j)
                    for (int k = 0; k < nk; ++k) {
                        long long c[8];
                        int count = 8;
                        if (shape == Grid::Shape::Volume) {
                            // The first four corners lie in plane j and the last four repeat them
                            // at j + 1.
                            const long long hex[8] = {V(i, j, k + 1),     V(i + 1, j, k + 1),
                                                      V(i + 1, j, k),     V(i, j, k),
                                                      V(i, j + 1, k + 1), V(i + 1, j + 1, k + 1),
                                                      V(i + 1, j + 1, k), V(i, j + 1, k)};
                            std::copy(hex, hex + 8, c);
                        } else {
                            // The two axes of size above 1 span the quadrilateral.
                            count = 4;
                            const bool alongI = g.SizeI > 1;
                            const int ai = alongI, aj = alongI ? 0 : 1;
                            const int bj = alongI && g.SizeJ > 1, bk = !(alongI && g.SizeJ > 1);
                            c[0] = V(i, j, k);
                            c[1] = V(i + ai, j + aj, k);
                            c[2] = V(i + ai, j + aj + bj, k + bk);
                            c[3] = V(i, j + bj, k + bk);
                        }
                        for (int n = 0; n < count; ++n) {
                            appendInt(out, c[n]);
                            out += ' ';
                        }
                        // Grid cells have no material, so their reference is always 0.
                        out += "0\n";
                        // Written in the same i, j, k loop order as the elements, so the values
                        // line up with them.
                        if (bb_) gridCellValues(g, g.cellIndex(i, j, k));
                    }
        }
    }

    // Grid cell values are stored function by function, each a column indexed by cell, unlike a
    // mesh's per-kind element-major rows.
    void gridCellValues(const Grid& g, int cell) {
        for (int f = 0; f < cellFunctions_; ++f) {
            const bool present =
                size_t(f) < g.CellFunctions.size() && size_t(cell) < g.CellFunctions[size_t(f)].size();
            *bb_ += ' ';
            appendReal(*bb_, present ? g.CellFunctions[size_t(f)][size_t(cell)] : 0.0);
        }
        *bb_ += '\n';
    }

    static void zoneVertices(std::string& out, const Zone& z, bool saveColorAsMat) {
        // Each zone writes its reference from its own material function.
        const int material = referenceFunction(z);
        const std::vector<double>* reference = material >= 0 ? &z.Functions[size_t(material)] : nullptr;
        // Without a material function, one-value colours stand in for the reference when
        // saveColorAsMat allows it and there is a colour per vertex; otherwise 0 is written.
        const bool colorReference = !reference && saveColorAsMat && z.CountOfColorComponents == 1 &&
                                    z.VertexColors.size() >= size_t(z.CountOfVertices);
        for (int v = 0; v < z.CountOfVertices; ++v) {
            const double* p = &z.Vertices[size_t(v) * 3];
            appendPoint(out, p);
            if (reference)
                appendReference(out, (*reference)[size_t(v)]);
            else if (colorReference)
                appendReference(out, z.VertexColors[size_t(v)]);
            else
                out += " 0";
            out += '\n';
        }
    }

    const ModelClass& model_;
    int cellFunctions_;
    // Set by sections; null means element values are not collected.
    std::string* bb_ = nullptr;
    std::vector<long long> meshOffsets_, gridOffsets_;
    long long totalVertices_ = 0;
    long long elements_ = 0;
};

}  // namespace

// Takes the largest count over all zones; a mesh with two companion vertex functions and a grid
// with three cell functions gives 2, per vertex.
int meditCompanionFunctions(const ModelClass& model, bool* perElement) {
    int vertexValues = 0, cellValues = 0;
    for (const Mesh* m : model.meshes) {
        vertexValues = std::max(vertexValues, int(companionFunctions(*m).size()));
        if (!m->CellFunctions.empty()) cellValues = std::max(cellValues, m->CountOfCellFunctions);
    }
    for (const Grid* g : model.grids) {
        vertexValues = std::max(vertexValues, int(companionFunctions(*g).size()));
        if (!g->CellFunctions.empty()) cellValues = std::max(cellValues, g->CountOfCellFunctions);
    }
    // One companion holds either kind: vertex values win, as the reader takes them first.
    *perElement = vertexValues == 0 && cellValues > 0;
    return vertexValues > 0 ? vertexValues : cellValues;
}

int writeMESH(ModelClass* model, const QString& fileName, const SaveOptions& options) {
    int line = 0;
    std::string out, bb;
    const int code = guardedRun("writeMESH", line, [&] {
        bool perElement = false;
        const int values = meditCompanionFunctions(*model, &perElement);
        const bool perVertex = values > 0 && !perElement;

        // Element values are only collected when the companion holds them.
        MeshTextWriter writer(*model, perElement ? values : 0);
        out += "MeshVersionFormatted 1\nDimension\n3\nVertices\n";
        appendInt(out, writer.totalVertices());
        out += '\n';
        writer.vertices(out, options.saveColorAsMat);
        std::string elementValues;
        // Element values are gathered while the sections are written, because the companion header
        // needs the element count that sections computes.
        writer.sections(out, perElement ? &elementValues : nullptr);
        out += "End\n";

        if (perVertex || perElement) {
            // The reader ignores this first field; then come values per entity, entity count and
            // type: 2 per vertex, 1 per element, as the reader tests for 2.
            bb += "3 ";
            appendInt(bb, values);
            bb += ' ';
            appendInt(bb, perVertex ? writer.totalVertices() : writer.elementCount());
            bb += perVertex ? " 2\n" : " 1\n";
            if (perVertex)
                writer.vertexValues(bb, values);
            else
                bb += elementValues;
        }
    });
    if (code != LoadResult::Ok) return code;
    const QString meshName = derivedFileName(fileName, QStringLiteral(".mesh"));
    const QString bbName = derivedFileName(fileName, QStringLiteral(".bb"));
    // Both files or neither. Without values, a companion left from the replaced file would be
    // read back as functions of this model: it goes with the file it belonged to.
    if (bb.empty()) return writeFiles({{meshName, &out}, {bbName, nullptr}});
    return writeFiles({{meshName, &out}, {bbName, &bb}});
}
