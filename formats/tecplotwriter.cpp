// Tecplot ASCII writer: the grids as ordered zones, then one finite-element zone per primitive
// kind of every mesh. POINT packing, or BLOCK packing when cell functions go out as cell-centred
// variables (Tecplot keeps those in block data only). Kinds Tecplot has no element type for are
// written in a type it has: pyramids and prisms as collapsed bricks, larger polygons as fans.
#include <QString>
#include <string>

#include "formats/formats.h"
#include "formats/textio.h"
#include "model/modelclass.h"

namespace {

// A name goes between double quotes on one line.
void appendQuoted(std::string& out, const QString& name) {
    QByteArray bytes = name.toUtf8();
    for (char& ch : bytes) {
        if (ch == '"') ch = '\'';
        if (ch == '\n' || ch == '\r') ch = ' ';
    }
    out += '"';
    out.append(bytes.constData(), size_t(bytes.size()));
    out += '"';
}

// The zone line; a named zone puts its title on a line of its own.
void appendZoneStart(std::string& out, const QString& name) {
    out += "ZONE ";
    if (!name.isEmpty()) {
        out += "T=";
        appendQuoted(out, name);
        out += '\n';
    }
}

// The variables after x, y and z: vertex functions, then cell-centred cell functions.
struct Columns {
    int vertex = 0;
    int cell = 0;
};

// VARLOCATION of a block zone with cell-centred variables, with the separator before it.
void appendPacking(std::string& out, const Columns& columns) {
    if (columns.cell == 0) {
        out += "DATAPACKING=POINT";
        return;
    }
    out += "DATAPACKING=BLOCK, VARLOCATION=([";
    appendInt(out, 4 + columns.vertex);
    if (columns.cell > 1) {
        out += '-';
        appendInt(out, 3 + columns.vertex + columns.cell);
    }
    out += "]=CELLCENTERED)";
}

// Block data: one value a line keeps the lines short and any reader happy.
void appendBlockValue(std::string& out, double value) {
    appendReal(out, value);
    out += '\n';
}

// x, y, z and each function, variable by variable (0 where the zone lacks a function).
void appendVertexBlocks(std::string& out, const Zone& zone, int functionColumns) {
    const size_t n = size_t(std::max(zone.CountOfVertices, 0));
    for (size_t a = 0; a < 3; ++a)
        for (size_t i = 0; i < n; ++i)
            appendBlockValue(out, 3 * i + a < zone.Vertices.size() ? zone.Vertices[3 * i + a] : 0.0);
    for (int f = 0; f < functionColumns; ++f) {
        const bool has = f < zone.CountOfFunctions && size_t(f) < zone.Functions.size();
        for (size_t i = 0; i < n; ++i)
            appendBlockValue(
                out, has && i < zone.Functions[size_t(f)].size() ? zone.Functions[size_t(f)][i] : 0.0);
    }
}

// x, y, z and one column per function name (0 where the zone lacks that function).
void appendVertices(std::string& out, const Zone& zone, int functionColumns) {
    const size_t n = size_t(std::max(zone.CountOfVertices, 0));
    for (size_t i = 0; i < n; ++i) {
        for (size_t a = 0; a < 3; ++a) {
            appendReal(out, 3 * i + a < zone.Vertices.size() ? zone.Vertices[3 * i + a] : 0.0);
            out += ' ';
        }
        for (int f = 0; f < functionColumns; ++f) {
            const bool has = f < zone.CountOfFunctions && size_t(f) < zone.Functions.size() &&
                             i < zone.Functions[size_t(f)].size();
            appendReal(out, has ? zone.Functions[size_t(f)][i] : 0.0);
            out += ' ';
        }
        out += '\n';
    }
}

// How a kind is written: its element type, the nodes per element and, per element, the local
// vertex numbers of each node. A polygon of k >= 5 vertices gives k - 2 fan triangles.
struct ElementLayout {
    const char* type;
    int nodes;
    const int* pattern;  // null: 0 .. nodes-1
};

constexpr int kPyramidNodes[8] = {0, 1, 2, 3, 4, 4, 4, 4};
constexpr int kPrismNodes[8] = {0, 1, 2, 2, 3, 4, 5, 5};

bool layoutOf(int kind, ElementLayout* layout) {
    switch (kind) {
        case 2:
            *layout = {"FELINESEG", 2, nullptr};
            return true;
        case 3:
            *layout = {"FETRIANGLE", 3, nullptr};
            return true;
        case 4:
            *layout = {"FEQUADRILATERAL", 4, nullptr};
            return true;
        case KIND_TETRAHEDRON:
            *layout = {"FETETRAHEDRON", 4, nullptr};
            return true;
        case KIND_PYRAMID:
            *layout = {"FEBRICK", 8, kPyramidNodes};
            return true;
        case KIND_PRISM:
            *layout = {"FEBRICK", 8, kPrismNodes};
            return true;
        case KIND_HEXAHEDRON:
            *layout = {"FEBRICK", 8, nullptr};
            return true;
        default:
            if (kind >= 5 && kind < POLYGON_KINDS) {
                *layout = {"FETRIANGLE", 3, nullptr};
                return true;
            }
            return false;
    }
}

void appendMeshZones(std::string& out, const Mesh& mesh, const Columns& columns) {
    const size_t perCell = size_t(std::max(mesh.CountOfCellFunctions, 0));
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        const int per = verticesOfKind(kind);
        ElementLayout layout;
        if (per <= 0 || !layoutOf(kind, &layout)) continue;
        const std::vector<int>& prims = mesh.Primitives[size_t(kind)];
        const long long count = mesh.storedCount(kind);
        if (count <= 0) continue;
        const bool fan = kind >= 5 && kind < POLYGON_KINDS;
        const long long elements = fan ? count * (kind - 2) : count;

        appendZoneStart(out, mesh.Name);
        out += "NODES=";
        appendInt(out, mesh.CountOfVertices);
        out += " ELEMENTS=";
        appendInt(out, elements);
        out += ' ';
        appendPacking(out, columns);
        out += ", ZONETYPE=";
        out += layout.type;
        out += '\n';
        if (columns.cell == 0) {
            appendVertices(out, mesh, columns.vertex);
        } else {
            appendVertexBlocks(out, mesh, columns.vertex);
            // A fan triangle carries the values of the polygon it comes from.
            const std::vector<double>* values =
                mesh.CellFunctions.size() > size_t(kind) ? &mesh.CellFunctions[size_t(kind)] : nullptr;
            for (int f = 0; f < columns.cell; ++f)
                for (long long p = 0; p < count; ++p) {
                    const size_t at = size_t(p) * perCell + size_t(f);
                    const double v =
                        values && size_t(f) < perCell && at < values->size() ? (*values)[at] : 0.0;
                    for (long long t = 0; t < (fan ? kind - 2 : 1); ++t) appendBlockValue(out, v);
                }
        }
        for (long long p = 0; p < count; ++p) {
            const int* v = &prims[size_t(p) * size_t(per)];
            if (fan) {
                for (int j = 1; j + 1 < kind; ++j) {
                    for (int local : {0, j, j + 1}) {
                        appendInt(out, (long long)v[local] + 1);
                        out += ' ';
                    }
                    out += '\n';
                }
                continue;
            }
            for (int j = 0; j < layout.nodes; ++j) {
                appendInt(out, (long long)v[layout.pattern ? layout.pattern[j] : j] + 1);
                out += ' ';
            }
            out += '\n';
        }
    }
}

void appendGridZone(std::string& out, const Grid& grid, const Columns& columns) {
    appendZoneStart(out, grid.Name);
    out += "I=";
    appendInt(out, grid.SizeI);
    out += " J=";
    appendInt(out, grid.SizeJ);
    out += " K=";
    appendInt(out, grid.SizeK);
    out += ' ';
    appendPacking(out, columns);
    out += '\n';
    if (columns.cell == 0) {
        appendVertices(out, grid, columns.vertex);
        return;
    }
    appendVertexBlocks(out, grid, columns.vertex);
    const size_t cells = size_t(std::max(grid.cellCount(), 0LL));
    for (int f = 0; f < columns.cell; ++f) {
        const bool has = f < grid.CountOfCellFunctions && size_t(f) < grid.CellFunctions.size();
        for (size_t c = 0; c < cells; ++c)
            appendBlockValue(out, has && c < grid.CellFunctions[size_t(f)].size()
                                      ? grid.CellFunctions[size_t(f)][c]
                                      : 0.0);
    }
}

}  // namespace

int writeTecplot(ModelClass* model, const QString& fileName, const SaveOptions&) {
    std::string out;
    const int noLine = 0;
    const int code = guardedRun("Error in function: writeTecplot", noLine, [&] {
        out += "TITLE = ";
        appendQuoted(out, model->displayName());
        out += "\nVARIABLES = \"x\" \"y\" \"z\"";
        Columns columns;
        columns.vertex = model->functionNames.size();
        bool cellValues = false;
        for (const Mesh* m : model->meshes)
            cellValues |= m->CountOfCellFunctions > 0 && !m->CellFunctions.empty();
        for (const Grid* g : model->grids)
            cellValues |= g->CountOfCellFunctions > 0 && !g->CellFunctions.empty();
        if (cellValues) columns.cell = model->cellFunctionNames.size();
        for (const QString& name : model->functionNames) {
            out += ' ';
            appendQuoted(out, name);
        }
        for (int f = 0; f < columns.cell; ++f) {
            out += ' ';
            appendQuoted(out, model->cellFunctionNames[f]);
        }
        out += '\n';
        // Grids first, then the meshes: nothing of a mixed model is dropped.
        for (const Grid* grid : model->grids) appendGridZone(out, *grid, columns);
        for (const Mesh* mesh : model->meshes) appendMeshZones(out, *mesh, columns);
    });
    if (code != LoadResult::Ok) return code;
    return writeWholeFile(derivedFileName(fileName, QStringLiteral(".dat")), out);
}
