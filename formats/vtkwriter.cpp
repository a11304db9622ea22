// Writes a whole model as one ASCII legacy VTK unstructured grid: the vertices of every zone
// (meshes first, then grids), mesh primitives and grid cells as cells, vertex functions as
// point scalars, materials as a cell field and cell functions as cell scalars.
#include <QDebug>

#include "formats/formats.h"
#include "formats/textio.h"
#include "formats/vtkcells.h"
#include "model/modelclass.h"

namespace {

// Primitives of a kind that can be written: those stored, of a kind with a VTK cell type.
int writtenCount(const Mesh& mesh, int kind) { return vtkTypeOfKind(kind) == 0 ? 0 : mesh.storedCount(kind); }

// How a grid is written: hexahedra, or quadrilaterals when exactly one axis is flat (its cells
// would otherwise be lost); a grid flat on two axes has no cells.
struct GridCells {
    // Set when the grid is written as quadrilaterals (cell type 9) rather than hexahedra (cell
    // type 12); it selects 5 or 9 entries per cell in the CELLS size and the cell loops used
    // below.
    bool quads = false;
    // Cells this grid contributes to CELLS, CELL_TYPES, the material field and every cell scalar;
    // all four sections must see the same number.
    long long count = 0;
};
// The flat shape alone chooses quadrilaterals; the count comes from the grid's own element count,
// so a grid without cells writes nothing here.
GridCells gridCells(const Grid& g) { return {g.shape() == Grid::Shape::Flat, g.elementCount()}; }

// The two axes a flat grid's quadrilaterals span: those of size above 1, in order.
void sheetAxes(const int sizes[3], int& a, int& b) {
    // -1 marks an axis not yet found; the callers only reach here when the grid has quadrilateral
    // cells.
    a = b = -1;
    for (int axis = 0; axis < 3; ++axis)
        if (sizes[axis] > 1) (a < 0 ? a : b) = axis;
}

// A name as one token: other readers split names at white space.
std::string scalarName(const QString& name, int index) {
    // Surrounding white space is trimmed first, so only inner blanks become underscores: " wall
    // temp " becomes "wall_temp".
    QByteArray text = name.trimmed().toUtf8();
    for (char& c : text)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = '_';
    // A name that is empty after trimming becomes function_<index>, the index being the array
    // position, so each unnamed array still gets its own token.
    return text.isEmpty() ? "function_" + std::to_string(index) : text.toStdString();
}

// Writes one value and breaks the line after every tenth value of a run; the caller restarts
// `inRun` at each kind and each grid, so each run begins with a full line.
void appendMaterialRun(std::string& out, int value, long long& inRun) {
    appendInt(out, value);
    out += ' ';
    if (++inRun % 10 == 0) out += '\n';
}

// The whole file is built in `out` before anything is written; the counts in each section header
// must match the lines written after it.
void writeBody(const ModelClass& model, std::string& out) {
    // The vertex total is written both as the POINTS count and as the POINT_DATA count, so both
    // sections must cover the zones in the same order.
    long long vertexTotal = 0;
    for (const Mesh* m : model.meshes) vertexTotal += m->CountOfVertices;
    for (const Grid* g : model.grids) vertexTotal += g->CountOfVertices;

    out += "# vtk DataFile Version 3.0\n";
    QString title = model.displayName();
    // Line breaks in the name would end the title line early and shift the lines after it, so they
    // become spaces.
    title.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    out += title.isEmpty() ? std::string("vtk output") : title.toStdString();
    out += "\nASCII\nDATASET UNSTRUCTURED_GRID\n";

    out += "POINTS ";
    appendInt(out, vertexTotal);
    out += " double\n";
    auto writeVertices = [&](const Zone& z) {
        // Only vertices that have all three coordinates are written from the data; a negative
        // vertex count reads as 0.
        const size_t n = std::min(size_t(std::max(z.CountOfVertices, 0)), z.Vertices.size() / 3);
        for (size_t v = 0; v < n; ++v) {
            appendPoint(out, &z.Vertices[3 * v]);
            out += '\n';
        }
        // A zone whose coordinates fall short still keeps the numbering of the zones after it.
        for (size_t v = n; v < size_t(std::max(z.CountOfVertices, 0)); ++v) out += "0 0 0\n";
    };
    for (const Mesh* m : model.meshes) writeVertices(*m);
    for (const Grid* g : model.grids) writeVertices(*g);

    // The cell count and the list size are both needed in the CELLS header, so they are summed
    // before any cell is written. The size counts each cell's vertex count plus its indices: two
    // triangles and one hexahedron give 2 × 4 + 9 = 17.
    long long cells = 0, size = 0;
    for (const Mesh* m : model.meshes)
        for (int kind = 0; kind < KIND_COUNT; ++kind) {
            const long long n = writtenCount(*m, kind);
            cells += n;
            size += n * (1 + verticesOfKind(kind));
        }
    for (const Grid* g : model.grids) {
        const GridCells gc = gridCells(*g);
        cells += gc.count;
        size += gc.count * (gc.quads ? 5 : 9);
    }

    // Without cells, neither CELLS nor CELL_TYPES is written, and the cell data section is also
    // skipped further down.
    if (cells > 0) {
        out += "CELLS ";
        appendInt(out, cells);
        out += ' ';
        appendInt(out, size);
        out += '\n';
        // `base` moves each zone's local indices to its place in POINTS. It advances over meshes
        // first and then grids, the same order in which writeVertices wrote them.
        long long base = 0;
        for (const Mesh* m : model.meshes) {
            for (int kind = 0; kind < KIND_COUNT; ++kind) {
                const int n = writtenCount(*m, kind), per = verticesOfKind(kind);
                // The primitives of a kind lie one after another, `per` indices each; the pointer
                // steps one primitive at a time.
                const int* p = m->Primitives[size_t(kind)].data();
                for (int c = 0; c < n; ++c, p += per) {
                    appendInt(out, per);
                    for (int i = 0; i < per; ++i) {
                        out += ' ';
                        appendInt(out, base + p[i]);
                    }
                    out += '\n';
                }
            }
            base += m->CountOfVertices;
        }
        for (const Grid* g : model.grids) {
            const GridCells gc = gridCells(*g);
            if (gc.count > 0 && gc.quads) {
                // The two axes that are not flat span each quadrilateral.
                const long long strides[3] = {1, g->SizeI, (long long)g->SizeI * g->SizeJ};
                const int sizes[3] = {g->SizeI, g->SizeJ, g->SizeK};
                int a, b;
                sheetAxes(sizes, a, b);
                // Each quadrilateral goes around its square in the (a, b) plane: c0, one step
                // along a, one step along both, then one step along b.
                for (int u = 0; u + 1 < sizes[a]; ++u)
                    for (int v = 0; v + 1 < sizes[b]; ++v) {
                        const long long c0 = base + u * strides[a] + v * strides[b];
                        const long long corners[4] = {c0, c0 + strides[a], c0 + strides[a] + strides[b],
                                                      c0 + strides[b]};
                        out += '4';
                        for (long long c : corners) {
                            out += ' ';
                            appendInt(out, c);
                        }
                        out += '\n';
                    }
            } else if (gc.count > 0) {
                // The hexahedra take their indices from the grid's own vertexIndex instead of the
                // strides above.
                auto vertex = [&](int i, int j, int k) { return base + g->vertexIndex(i, j, k); };
                for (int i = 0; i + 1 < g->SizeI; ++i)
                    for (int j = 0; j + 1 < g->SizeJ; ++j)
                        for (int k = 0; k + 1 < g->SizeK; ++k) {
                            // The first four corners lie on the j face and the last four on the j
                            // + 1 face, in the same order, so corner n + 4 sits directly across
                            // from corner n.
                            const long long corners[8] = {
                                vertex(i, j, k + 1),     vertex(i + 1, j, k + 1), vertex(i + 1, j, k),
                                vertex(i, j, k),         vertex(i, j + 1, k + 1), vertex(i + 1, j + 1, k + 1),
                                vertex(i + 1, j + 1, k), vertex(i, j + 1, k)};
                            out += '8';
                            for (long long c : corners) {
                                out += ' ';
                                appendInt(out, c);
                            }
                            out += '\n';
                        }
            }
            // `base` advances for every grid, including grids with no cells, because their
            // vertices were still written to POINTS.
            base += g->CountOfVertices;
        }

        out += "CELL_TYPES ";
        appendInt(out, cells);
        out += '\n';
        // The types follow the same mesh, kind and grid order as CELLS. One line per cell, each
        // kind's line built once.
        for (const Mesh* m : model.meshes)
            for (int kind = 0; kind < KIND_COUNT; ++kind) {
                const int n = writtenCount(*m, kind);
                std::string line = std::to_string(vtkTypeOfKind(kind)) + '\n';
                for (int c = 0; c < n; ++c) out += line;
            }
        for (const Grid* g : model.grids) {
            const GridCells gc = gridCells(*g);
            // 9 and 12 are the VTK quadrilateral and hexahedron types, matching the 4- and 8-index
            // lists written above.
            for (long long c = 0; c < gc.count; ++c) out += gc.quads ? "9\n" : "12\n";
        }
    }

    // Cell functions count only where a zone both declares some and holds a table; materials are
    // only looked for on meshes.
    bool anyFunctions = false, anyMaterials = false, anyCellFunctions = false;
    for (const Mesh* m : model.meshes) {
        anyFunctions |= m->hasFunctions();
        anyMaterials |= m->hasMaterials();
        anyCellFunctions |= m->CountOfCellFunctions > 0 && !m->CellFunctions.empty();
    }
    for (const Grid* g : model.grids) {
        anyFunctions |= g->hasFunctions();
        anyCellFunctions |= g->CountOfCellFunctions > 0 && !g->CellFunctions.empty();
    }
    // POINT_DATA needs at least one zone with functions and at least one model function name;
    // every zone then writes a value per vertex, keeping the count equal to vertexTotal.
    if (anyFunctions && !model.functionNames.isEmpty()) {
        out += "POINT_DATA ";
        appendInt(out, vertexTotal);
        out += '\n';
        for (int j = 0; j < model.functionNames.size(); ++j) {
            out += "SCALARS ";
            out += scalarName(model.functionNames[j], j);
            out += " double\nLOOKUP_TABLE default\n";
            // Every zone writes a value per vertex, 0 where it lacks the function.
            auto writeValues = [&](const Zone& z) {
                // Function j of this zone, or null when the zone has fewer functions, either in
                // its declared count or in its table.
                const std::vector<double>* f = j < z.CountOfFunctions && size_t(j) < z.Functions.size()
                                                   ? &z.Functions[size_t(j)]
                                                   : nullptr;
                for (int v = 0; v < z.CountOfVertices; ++v) {
                    appendReal(out, f && size_t(v) < f->size() ? (*f)[size_t(v)] : 0.0);
                    out += '\n';
                }
            };
            for (const Mesh* m : model.meshes) writeValues(*m);
            for (const Grid* g : model.grids) writeValues(*g);
        }
    }

    // The number of scalars written is that of the model's cell function names, and only when some
    // zone holds cell functions at all.
    const int cellFunctions = anyCellFunctions ? model.cellFunctionNames.size() : 0;
    // CELL_DATA needs cells and at least one array to write.
    if (cells == 0 || (!anyMaterials && cellFunctions == 0)) return;
    out += "CELL_DATA ";
    appendInt(out, cells);
    out += '\n';
    // The material field comes first: a reader that keeps one cell array as materials takes it.
    if (anyMaterials) {
        // A FIELD block holding a single int array named "material", with one value per cell.
        out += "FIELD FieldData 1\nmaterial 1 ";
        appendInt(out, cells);
        out += " int\n";
        for (const Mesh* m : model.meshes)
            for (int kind = 0; kind < KIND_COUNT; ++kind) {
                const int n = writtenCount(*m, kind);
                long long inRun = 0;
                // Material values go out in the same order as CELLS: each mesh, kind by kind,
                // primitive by primitive.
                for (int c = 0; c < n; ++c) appendMaterialRun(out, m->material(kind, c), inRun);
            }
        for (const Grid* g : model.grids) {
            long long inRun = 0;
            const long long n = gridCells(*g).count;
            // Grid cells carry no material here, so each of them writes 0 to keep the array at
            // `cells` values.
            for (long long c = 0; c < n; ++c) appendMaterialRun(out, 0, inRun);
        }
        // Closes the last line of the field, whose line breaks came only after every tenth value.
        out += '\n';
    }
    for (int f = 0; f < cellFunctions; ++f) {
        out += "SCALARS ";
        out += scalarName(model.cellFunctionNames[f], f);
        out += " double\nLOOKUP_TABLE default\n";
        auto value = [&](double v) {
            appendReal(out, v);
            out += '\n';
        };
        for (const Mesh* m : model.meshes) {
            // `per` is the number of values each primitive holds in its kind's CellFunctions
            // table, all of one primitive's values lying together.
            const size_t per = size_t(std::max(m->CountOfCellFunctions, 0));
            for (int kind = 0; kind < KIND_COUNT; ++kind) {
                const int n = writtenCount(*m, kind);
                const std::vector<double>* values = m->CellFunctions.size() > size_t(kind) && size_t(f) < per
                                                        ? &m->CellFunctions[size_t(kind)]
                                                        : nullptr;
                for (int c = 0; c < n; ++c) {
                    // Value f of primitive c: with per = 3, c = 2 and f = 1, `at` is 7. Values
                    // outside the table write 0.
                    const size_t at = size_t(c) * per + size_t(f);
                    value(values && at < values->size() ? (*values)[at] : 0.0);
                }
            }
        }
        // Grid cells in the order of their CELLS lines.
        for (const Grid* g : model.grids) {
            const GridCells gc = gridCells(*g);
            // A grid without cells wrote no CELLS lines, so it writes no values either.
            if (gc.count == 0) continue;
            // A grid's table is indexed by function first, then by cellIndex.
            const std::vector<double>* values =
                size_t(f) < g->CellFunctions.size() && f < g->CountOfCellFunctions
                    ? &g->CellFunctions[size_t(f)]
                    : nullptr;
            auto cell = [&](int i, int j, int k) {
                const size_t at = size_t(g->cellIndex(i, j, k));
                value(values && at < values->size() ? (*values)[at] : 0.0);
            };
            // The quadrilateral values walk u and v exactly as the CELLS loop did, and the flat
            // axis stays at cell index 0.
            if (gc.quads) {
                const int sizes[3] = {g->SizeI, g->SizeJ, g->SizeK};
                int a, b;
                sheetAxes(sizes, a, b);
                for (int u = 0; u + 1 < sizes[a]; ++u)
                    for (int v = 0; v + 1 < sizes[b]; ++v) {
                        int ijk[3] = {0, 0, 0};
                        ijk[a] = u;
                        ijk[b] = v;
                        cell(ijk[0], ijk[1], ijk[2]);
                    }
            } else {
                // The same nesting as the hexahedron CELLS loop, with k innermost, so value n
                // belongs to cell n.
                for (int i = 0; i + 1 < g->SizeI; ++i)
                    for (int j = 0; j + 1 < g->SizeJ; ++j)
                        for (int k = 0; k + 1 < g->SizeK; ++k) cell(i, j, k);
            }
        }
    }
}

}  // namespace

// The save options are ignored; the output is always ASCII.
int writeVTK(ModelClass* model, const QString& fileName, const SaveOptions&) {
    std::string out;
    int code = LoadResult::Ok;
    const int line = 0;
    // The body is built under guardedRun, and the file is written only when building returns Ok,
    // so a failed run leaves no partial file.
    code = guardedRun("Error in function: writeVTK", line, [&] { writeBody(*model, out); });
    if (code != LoadResult::Ok) return code;
    // The name gets the .vtk extension through derivedFileName before the text is written in one
    // piece.
    return writeWholeFile(derivedFileName(fileName, QStringLiteral(".vtk")), out);
}
