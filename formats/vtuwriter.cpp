// Writes a model as a VTK XML unstructured grid, one piece per zone, every array appended as
// raw binary: points Float64, connectivity and offsets Int64, types UInt8, vertex functions as
// point data, materials ("material", Int32) and cell functions as cell data. Grids are written
// as hexahedra (quadrilaterals when one axis is flat). With `compress` each array is zlib
// compressed in blocks.
#include <zlib.h>

#include <QDebug>
#include <cstdint>
#include <cstring>

#include "formats/formats.h"
#include "formats/textio.h"
#include "formats/vtkcells.h"
#include "model/modelclass.h"

namespace {

// Uncompressed bytes per zlib block. Only the last block of an array may be shorter.
constexpr size_t kBlockSize = 1 << 15;

// Primitives of a kind that can be written: never more than the index array holds.
int writtenCount(const Mesh& mesh, int kind) {
    // The declared count is clamped at 0 and capped by the whole primitives the index array holds.
    // With 10 indices, 3 per primitive and a declared 5, the result is 3. A kind with no VTK type
    // or no vertices gives 0.
    const int per = verticesOfKind(kind);
    if (vtkTypeOfKind(kind) == 0 || per == 0) return 0;
    const long long held = (long long)mesh.Primitives[size_t(kind)].size() / per;
    return int(std::min<long long>(std::max(mesh.CountOfPrimitives[size_t(kind)], 0), held));
}

// A name as an XML attribute value.
std::string attributeText(const QString& name, const char* fallback, int index) {
    // A blank name becomes fallback plus index, for example "function_2". Other names are
    // XML-escaped, and a newline is written as a character reference because XML turns a raw
    // newline in an attribute into a space.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return fallback + std::to_string(index);
    return trimmed.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("&#10;")).toStdString();
}

// Collects the bytes of every appended array in `out`, in the order add is called. Each returned
// offset is the position in `out`, which is counted from the first byte after the '_' marker.
// Header words are 8 bytes in host order, to match header_type="UInt64" and the byte_order
// attribute written from Q_BYTE_ORDER.
class Appended {
public:
    explicit Appended(bool compress) : compress_(compress) {}

    // Appends one array's bytes with its header; returns its offset.
    size_t add(const void* data, size_t bytes) {
        const size_t offset = out.size();
        if (!compress_) {
            word(bytes);
            out.append(static_cast<const char*>(data), bytes);
            return offset;
        }
        // For 70000 bytes and 32768-byte blocks this gives 3 blocks and last = 4464. When the size
        // is an exact multiple, last is 0, which marks the last block as full. Zero bytes give
        // zero blocks and no size words.
        const size_t blocks = (bytes + kBlockSize - 1) / kBlockSize;
        const size_t last = bytes % kBlockSize;
        word(blocks);
        word(kBlockSize);
        word(last);
        // Room for the compressed sizes is reserved as zeros and filled in once each block is
        // compressed. Indices are used because resizing `out` can move its buffer.
        const size_t sizesAt = out.size();
        out.append(blocks * 8, '\0');
        const char* p = static_cast<const char*>(data);
        for (size_t b = 0; b < blocks; ++b) {
            const size_t n = std::min(kBlockSize, bytes - b * kBlockSize);
            // The block is compressed into compressBound bytes of room and `out` is then cut back
            // to the real packed size.
            uLongf packed = compressBound(uLong(n));
            const size_t at = out.size();
            out.resize(at + packed);
            const int z = compress2(reinterpret_cast<Bytef*>(&out[at]), &packed,
                                    reinterpret_cast<const Bytef*>(p + b * kBlockSize), uLong(n),
                                    Z_DEFAULT_COMPRESSION);
            // zlib running out of memory surfaces as std::bad_alloc; any other failure becomes
            // errors(UnknownError).
            if (z == Z_MEM_ERROR) throw std::bad_alloc();
            if (z != Z_OK) throw errors(LoadResult::UnknownError);
            out.resize(at + packed);
            const uint64_t size = packed;
            std::memcpy(&out[sizesAt + 8 * b], &size, 8);
        }
        return offset;
    }
    template <class T>
    size_t add(const std::vector<T>& values) {
        return add(values.data(), values.size() * sizeof(T));
    }

    std::string out;

private:
    bool compress_;
    void word(uint64_t v) { out.append(reinterpret_cast<const char*>(&v), 8); }
};

// count is 0 for a grid that makes no cells. quads is set when exactly one axis is flat.
struct GridCells {
    bool quads = false;
    long long count = 0;
};
GridCells gridCells(const Grid& g) {
    // Two or more axes of size 1, or any size below 1, give no cells.
    const int flat = (g.SizeI == 1) + (g.SizeJ == 1) + (g.SizeK == 1);
    if (g.SizeI < 1 || g.SizeJ < 1 || g.SizeK < 1 || flat > 1) return {};
    if (flat == 1) return {true, g.cellCount()};
    return {false, (long long)(g.SizeI - 1) * (g.SizeJ - 1) * (g.SizeK - 1)};
}

// The cells of one zone in the order they are written, with their cell data.
struct ZoneCells {
    std::vector<int64_t> connectivity, offsets;
    std::vector<uint8_t> types;
    std::vector<int32_t> materials;
    std::vector<std::vector<double>> functions;  // [function][cell]
};

// Cells go out kind by kind, in kind order. Cell function values are stored interleaved per cell,
// value (c, f) at c * per + f with per the mesh's own function count. Any function, cell or
// material the mesh lacks is written as 0, so every cell array has one entry per cell.
void meshCells(const Mesh& m, int cellFunctions, bool materials, ZoneCells& z) {
    const size_t per = size_t(std::max(m.CountOfCellFunctions, 0));
    z.functions.assign(size_t(cellFunctions), {});
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        const int n = writtenCount(m, kind), size = verticesOfKind(kind);
        if (n == 0) continue;
        const int* p = m.Primitives[size_t(kind)].data();
        const std::vector<int>* mats =
            m.Materials.empty() || m.Materials[size_t(kind)].empty() ? nullptr : &m.Materials[size_t(kind)];
        const std::vector<double>* values =
            m.CellFunctions.size() > size_t(kind) ? &m.CellFunctions[size_t(kind)] : nullptr;
        for (int c = 0; c < n; ++c, p += size) {
            z.connectivity.insert(z.connectivity.end(), p, p + size);
            // VTK offsets mark where each cell ends in connectivity, so the first triangle's
            // offset is 3.
            z.offsets.push_back(int64_t(z.connectivity.size()));
            z.types.push_back(uint8_t(vtkTypeOfKind(kind)));
            if (materials) z.materials.push_back(mats && size_t(c) < mats->size() ? (*mats)[size_t(c)] : 0);
            for (int f = 0; f < cellFunctions; ++f) {
                const size_t at = size_t(c) * per + size_t(f);
                z.functions[size_t(f)].push_back(
                    values && size_t(f) < per && at < values->size() ? (*values)[at] : 0.0);
            }
        }
    }
}

void gridCellList(const Grid& g, int cellFunctions, bool materials, ZoneCells& z) {
    // Grid cells always carry material 0 when materials are written. Cell function values are
    // looked up by the grid's cell index.
    z.functions.assign(size_t(cellFunctions), {});
    const GridCells gc = gridCells(g);
    if (gc.count == 0) return;
    auto cellData = [&](int i, int j, int k) {
        if (materials) z.materials.push_back(0);
        const size_t at = size_t(g.cellIndex(i, j, k));
        for (int f = 0; f < cellFunctions; ++f) {
            const std::vector<double>* values =
                size_t(f) < g.CellFunctions.size() && f < g.CountOfCellFunctions ? &g.CellFunctions[size_t(f)]
                                                                                 : nullptr;
            z.functions[size_t(f)].push_back(values && at < values->size() ? (*values)[at] : 0.0);
        }
    };
    if (gc.quads) {
        // The two axes that are not flat span each quadrilateral.
        const long long strides[3] = {1, g.SizeI, (long long)g.SizeI * g.SizeJ};
        const int sizes[3] = {g.SizeI, g.SizeJ, g.SizeK};
        int a = -1, b = -1;
        for (int axis = 0; axis < 3; ++axis)
            if (sizes[axis] > 1) (a < 0 ? a : b) = axis;
        for (int v = 0; v + 1 < sizes[b]; ++v)
            for (int u = 0; u + 1 < sizes[a]; ++u) {
                const long long c0 = u * strides[a] + v * strides[b];
                // The corners go around the quadrilateral (origin, +a, +a+b, +b) and not across
                // it. Type 9 is the VTK quadrilateral.
                z.connectivity.insert(z.connectivity.end(),
                                      {c0, c0 + strides[a], c0 + strides[a] + strides[b], c0 + strides[b]});
                z.offsets.push_back(int64_t(z.connectivity.size()));
                z.types.push_back(9);
                int ijk[3] = {0, 0, 0};
                ijk[a] = u;
                ijk[b] = v;
                cellData(ijk[0], ijk[1], ijk[2]);
            }
        return;
    }
    auto vertex = [&](int i, int j, int k) { return int64_t(g.vertexIndex(i, j, k)); };
    for (int k = 0; k + 1 < g.SizeK; ++k)
        for (int j = 0; j + 1 < g.SizeJ; ++j)
            for (int i = 0; i + 1 < g.SizeI; ++i) {
                // The four corners at j and then the same four at j + 1 give two opposite faces
                // listed in matching order, as a VTK hexahedron (type 12) needs.
                z.connectivity.insert(z.connectivity.end(),
                                      {vertex(i, j, k + 1), vertex(i + 1, j, k + 1), vertex(i + 1, j, k),
                                       vertex(i, j, k), vertex(i, j + 1, k + 1), vertex(i + 1, j + 1, k + 1),
                                       vertex(i + 1, j + 1, k), vertex(i, j + 1, k)});
                z.offsets.push_back(int64_t(z.connectivity.size()));
                z.types.push_back(12);
                cellData(i, j, k);
            }
}

// Each array is written as an empty element pointing into the appended bytes. The Name attribute
// is left out when the name is empty, and NumberOfComponents is left out when it is 1.
void dataArray(std::string& xml, const char* type, const std::string& name, int components, size_t offset) {
    xml += "        <DataArray type=\"";
    xml += type;
    xml += '"';
    if (!name.empty()) {
        xml += " Name=\"";
        xml += name;
        xml += '"';
    }
    if (components != 1) {
        xml += " NumberOfComponents=\"";
        appendInt(xml, components);
        xml += '"';
    }
    xml += " format=\"appended\" offset=\"";
    appendInt(xml, (long long)offset);
    xml += "\"/>\n";
}

void writeBody(const ModelClass& model, bool compress, std::string& file) {
    // The set of functions is decided for the whole model, so every piece carries the same arrays
    // even where a zone has none of its own.
    bool anyMaterials = false, anyFunctions = false, anyCellFunctions = false;
    for (const Mesh* m : model.meshes) {
        anyMaterials |= m->hasMaterials();
        anyFunctions |= m->hasFunctions();
        anyCellFunctions |= m->CountOfCellFunctions > 0 && !m->CellFunctions.empty();
    }
    for (const Grid* g : model.grids) {
        anyFunctions |= g->hasFunctions();
        anyCellFunctions |= g->CountOfCellFunctions > 0 && !g->CellFunctions.empty();
    }
    const int functions = anyFunctions ? model.functionNames.size() : 0;
    const int cellFunctions = anyCellFunctions ? model.cellFunctionNames.size() : 0;

    Appended appended(compress);
    std::string xml =
        "<?xml version=\"1.0\"?>\n<VTKFile type=\"UnstructuredGrid\" version=\"1.0\" byte_order=\"";
    xml += Q_BYTE_ORDER == Q_BIG_ENDIAN ? "BigEndian" : "LittleEndian";
    xml += "\" header_type=\"UInt64\"";
    if (compress) xml += " compressor=\"vtkZLibDataCompressor\"";
    xml += ">\n  <UnstructuredGrid>\n";

    // Arrays are added to `appended` in the same order their elements are written, so each offset
    // names bytes that come after those of every earlier array.
    auto piece = [&](const Zone& zone, ZoneCells& cells) {
        const size_t n = size_t(std::max(zone.CountOfVertices, 0));
        xml += "    <Piece NumberOfPoints=\"";
        appendInt(xml, (long long)n);
        xml += "\" NumberOfCells=\"";
        appendInt(xml, (long long)cells.types.size());
        xml += "\">\n";
        if (functions > 0) {
            xml += "      <PointData>\n";
            for (int f = 0; f < functions; ++f) {
                // Every piece carries every function, 0 where its zone lacks one.
                std::vector<double> values(n, 0.0);
                if (f < zone.CountOfFunctions && size_t(f) < zone.Functions.size())
                    std::copy_n(zone.Functions[size_t(f)].begin(),
                                std::min(n, zone.Functions[size_t(f)].size()), values.begin());
                dataArray(xml, "Float64", attributeText(model.functionNames[f], "function_", f), 1,
                          appended.add(values));
            }
            xml += "      </PointData>\n";
        }
        // CellData is skipped for a zone with no cells, since its arrays would be empty.
        if ((anyMaterials || cellFunctions > 0) && !cells.types.empty()) {
            xml += "      <CellData>\n";
            if (anyMaterials) dataArray(xml, "Int32", "material", 1, appended.add(cells.materials));
            for (int f = 0; f < cellFunctions; ++f)
                dataArray(xml, "Float64", attributeText(model.cellFunctionNames[f], "cell_function_", f), 1,
                          appended.add(cells.functions[size_t(f)]));
            xml += "      </CellData>\n";
        }
        // Vertices are copied into 3 * n doubles, and missing coordinates are left as 0 so the
        // array always matches NumberOfPoints.
        std::vector<double> points(3 * n, 0.0);
        std::copy_n(zone.Vertices.begin(), std::min(points.size(), zone.Vertices.size()), points.begin());
        xml += "      <Points>\n";
        dataArray(xml, "Float64", "Points", 3, appended.add(points));
        xml += "      </Points>\n      <Cells>\n";
        dataArray(xml, "Int64", "connectivity", 1, appended.add(cells.connectivity));
        dataArray(xml, "Int64", "offsets", 1, appended.add(cells.offsets));
        dataArray(xml, "UInt8", "types", 1, appended.add(cells.types));
        xml += "      </Cells>\n    </Piece>\n";
    };
    for (const Mesh* m : model.meshes) {
        ZoneCells cells;
        meshCells(*m, cellFunctions, anyMaterials, cells);
        piece(*m, cells);
    }
    for (const Grid* g : model.grids) {
        ZoneCells cells;
        gridCellList(*g, cellFunctions, anyMaterials, cells);
        piece(*g, cells);
    }
    // A model without zones is still a valid file: one empty piece.
    if (model.meshes.isEmpty() && model.grids.isEmpty())
        xml += "    <Piece NumberOfPoints=\"0\" NumberOfCells=\"0\"/>\n";
    // The raw bytes start right after '_', which is where the offsets are counted from.
    xml += "  </UnstructuredGrid>\n  <AppendedData encoding=\"raw\">\n   _";
    file.clear();
    file.reserve(xml.size() + appended.out.size() + 40);
    file += xml;
    file += appended.out;
    // The line break ends the raw bytes for readers that look for it before the closing tag.
    file += "\n  </AppendedData>\n</VTKFile>\n";
}

}  // namespace

int writeVTU(ModelClass* model, const QString& fileName, const SaveOptions& options) {
    std::string out;
    const int line = 0;
    // The file's text is built entirely in memory; nothing is written to disk unless that returned
    // Ok.
    const int code =
        guardedRun("Error in function: writeVTU", line, [&] { writeBody(*model, options.compress, out); });
    if (code != LoadResult::Ok) return code;
    return writeWholeFile(derivedFileName(fileName, QStringLiteral(".vtu")), out);
}
