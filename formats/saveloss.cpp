// What a save leaves out of the model: each writer against the parts of a model its format
// holds, so the user learns of a loss when it happens rather than at the next load.
#include <QCoreApplication>
#include <QStringList>

#include "formats/formats.h"
#include "model/modelclass.h"

namespace {

// The parts of a model a writer may fail to store.
struct ModelParts {
    int mostVertexFunctions = 0;  // of any zone
    bool cellFunctions = false;
    bool materials = false;  // a nonzero one: readers give every cell 0 when a file has none
    bool volumeCells = false;
    bool gridVolumes = false;  // grids with cells on all three axes
    bool flatGridCells = false;
    bool segments = false;
    int largestPolygon = 0;  // most vertices of a polygon, 0 without polygons
};

ModelParts partsOf(const ModelClass& model) {
    ModelParts p;
    auto zone = [&](const Zone& z) {
        if (z.hasFunctions()) p.mostVertexFunctions = std::max(p.mostVertexFunctions, z.CountOfFunctions);
    };
    for (const Mesh* m : model.meshes) {
        zone(*m);
        p.cellFunctions |= m->CountOfCellFunctions > 0 && !m->CellFunctions.empty();
        for (int kind = 0; kind < KIND_COUNT; ++kind) {
            if (m->storedCount(kind) == 0) continue;
            if (kind == 2) p.segments = true;
            if (kind >= 3 && kind < POLYGON_KINDS) p.largestPolygon = std::max(p.largestPolygon, kind);
            if (isVolumeKind(kind)) p.volumeCells = true;
        }
        for (const std::vector<int>& kind : m->Materials)
            for (int material : kind) p.materials |= material != 0;
    }
    for (const Grid* g : model.grids) {
        zone(*g);
        p.cellFunctions |= g->CountOfCellFunctions > 0 && !g->CellFunctions.empty();
        const int axes = (g->SizeI > 1) + (g->SizeJ > 1) + (g->SizeK > 1);
        p.gridVolumes |= axes == 3;
        p.flatGridCells |= axes == 2;
    }
    return p;
}

QString label(const char* text) { return QCoreApplication::translate("SaveLoss", text); }

// Vertex functions an OFF file holds: the colour columns of a COFF or NOFF file, which read back
// as one function, or the one material column.
int offVertexFunctions(const ModelClass& model, const SaveOptions& options) {
    if (model.meshes.isEmpty()) return 0;
    const Mesh& first = *model.meshes.first();
    const int colors = first.CountOfColorComponents;
    if (colors == 1 || colors == 3 || colors == 4) return 1;
    if (colors == 0 && options.saveColorAsMat)
        for (unsigned char flag : first.FunctionIsMaterial)
            if (flag) return 1;
    return 0;
}

}  // namespace

QString saveLossWarning(const WriterEntry& writer, const SaveOptions& options, const ModelClass& model) {
    const ModelParts p = partsOf(model);
    const WriteFn w = writer.write;
    const bool faceFormat = w == writeOFF || w == writePLY || w == writeOBJ || w == writeSTL;

    int heldVertexFunctions = p.mostVertexFunctions;  // VTK, Tecplot, MESH keep them all
    if (w == writeOFF)
        heldVertexFunctions = offVertexFunctions(model, options);
    else if (faceFormat || w == writeStarCD)
        heldVertexFunctions = 0;
    bool cellFunctionsLost = faceFormat || w == writeStarCD;
    if (w == writeMESH) {
        // One companion file holds either vertex or cell values.
        bool perElement = false;
        cellFunctionsLost = meditCompanionFunctions(model, &perElement) > 0 && !perElement;
    }
    const bool materialsLost = w == writePLY || w == writeOBJ || w == writeSTL || w == writeTecplot ||
                               w == writeStarCD || (w == writeOFF && !options.saveMatInOFF);

    QStringList lost;
    if (p.mostVertexFunctions > heldVertexFunctions) lost << label("vertex functions");
    if (p.cellFunctions && cellFunctionsLost) lost << label("cell functions");
    if (p.materials && materialsLost) lost << label("materials");
    if (faceFormat && p.volumeCells) lost << label("volume cells (written as their faces)");
    if ((faceFormat && p.gridVolumes) || (w == writeStarCD && p.flatGridCells)) lost << label("grid cells");
    if ((w == writeSTL || w == writeStarCD) && p.segments) lost << label("segments");
    if (w == writeStarCD && p.largestPolygon > 0)
        lost << label("polygons");
    else if ((w == writeSTL && p.largestPolygon > 3) ||
             ((w == writeMESH || w == writeTecplot) && p.largestPolygon > 4))
        lost << label("polygons (written as triangles)");
    if (lost.isEmpty()) return QString();
    return QCoreApplication::translate("SaveLoss", "Not saved in the %1 file: %2.")
        .arg(QLatin1String(writer.tag), lost.join(QLatin1String(", ")));
}
