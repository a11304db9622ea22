/*
 * Maps file names to readers and save-dialog filters to writers through two fixed tables, and runs
 * a load or a save through the row found. A load goes through loadModelFile, which resets the
 * transform, into readModelFile, which clears a model that held a file, names it after the path,
 * runs the first reader whose extension ends the path, then sets the failure line, the default
 * function location and the shown zones. The open-dialog filter is built from the same reader
 * table, so a new row appears in both the lookup and the dialog.
 */
#include <QDebug>
#include <QHash>
#include <QStringList>
#include <iterator>

#include "formats/formats.h"
#include "formats/textio.h"
#include "model/modelclass.h"
#include "model/viewconfig.h"

namespace {

// Row order matters: the first matching row wins.
// Rows with the same label form one group of the open dialog's filter, in table order.
const ReaderEntry kReaders[] = {
    {".off", readOFF, "OFF"},
    {".mesh", readMESH, "MESH"},
    {".dat", readTecplot, "Tecplot file"},
    {".tec", readTecplot, "Tecplot file"},
    {".vtk", readVTK, "VTK"},
    {".ply", readPLY, "PLY"},
    {".obj", readOBJ, "Wavefront OBJ"},
    {".stl", readSTL, "STL"},
    {".vrt", readStarCD, "StarCD"},
    {".cel", readStarCD, "StarCD"},
    {".msh", readMSH, "gmsh MSH"},
    {".vtu", readVTKXML, "VTK XML"},
    {".vtp", readVTKXML, "VTK XML"},
    {".vts", readVTKXML, "VTK XML"},
    {".vti", readVTKXML, "VTK XML"},
    {".pvtu", readPVTKXML, "Parallel VTK XML"},
    {".pvts", readPVTKXML, "Parallel VTK XML"},
};

// Each row holds the tag looked for inside a save-dialog filter, the extension given to a saved
// name, the filter text and the writer; findWriterByTag takes the first row whose tag the filter
// contains, case-insensitively, so row order decides here too.
const WriterEntry kWriters[] = {
    {"OFF", ".off", "OFF(*.off)", writeOFF},          {"MESH", ".mesh", "MESH(*.mesh)", writeMESH},
    {"VTK", ".vtk", "VTK(*.vtk)", writeVTK},          {"OBJ", ".obj", "OBJ(*.obj)", writeOBJ},
    {"PLY", ".ply", "PLY(*.ply)", writePLY},          {"DAT", ".dat", "DAT(*.dat)", writeTecplot},
    {"StarCD", ".vrt", "StarCD(*.vrt)", writeStarCD}, {"STL", ".stl", "STL(*.stl)", writeSTL},
    {"VTU", ".vtu", "VTU(*.vtu)", writeVTU},
};

}  // namespace

// The count goes out through the pointer; the table is a static array, so the returned pointer
// stays valid for the whole run.
const ReaderEntry* readerTable(int* count) {
    *count = int(std::size(kReaders));
    return kReaders;
}

// Labels keep their first-seen order while the hash collects each label's patterns: the two
// Tecplot rows give one group "Tecplot file(*.dat *.tec)", and every pattern is also put in the
// leading "All models(...)" group.
QString openDialogFilter() {
    QStringList all, labels;
    QHash<QString, QStringList> patterns;
    for (const ReaderEntry& row : kReaders) {
        const QString pattern = QLatin1Char('*') + QLatin1String(row.extension);
        const QString label = QLatin1String(row.label);
        all << pattern;
        if (!labels.contains(label)) labels << label;
        patterns[label] << pattern;
    }
    QString filter = QStringLiteral("All models(") + all.join(QLatin1Char(' ')) + QStringLiteral(")");
    for (const QString& label : labels)
        filter += QStringLiteral(";;") + label + QLatin1Char('(') + patterns[label].join(QLatin1Char(' ')) +
                  QLatin1Char(')');
    // The closing "All(*)" group lets the dialog pick any file; findReader then decides whether it
    // can be read.
    return filter + QStringLiteral(";;All(*)");
}

const WriterEntry* writerTable(int* count) {
    *count = int(std::size(kWriters));
    return kWriters;
}

// The extension match ignores case, so "PART.VTK" finds the VTK reader; null when no row matches.
const ReaderEntry* findReader(const QString& path) {
    for (const ReaderEntry& row : kReaders)
        if (path.endsWith(QLatin1String(row.extension), Qt::CaseInsensitive)) return &row;
    return nullptr;
}

const WriterEntry* findWriterByTag(const QString& filter) {
    for (const WriterEntry& row : kWriters)
        if (filter.contains(QLatin1String(row.tag), Qt::CaseInsensitive)) return &row;
    return nullptr;
}

const WriterEntry* findWriterByExtension(const QString& path) {
    for (const WriterEntry& row : kWriters)
        if (path.endsWith(QLatin1String(row.extension), Qt::CaseInsensitive)) return &row;
    return nullptr;
}

bool isModelFile(const QString& path) { return findReader(path) != nullptr; }

// An extension no reader takes returns UnknownError before the model is touched; only this entry
// resets the transform, which readModelFile leaves alone.
int loadModelFile(ModelClass* model, const QString& path, const ViewConfig& config) {
    if (!isModelFile(path)) return LoadResult::UnknownError;
    model->transform->reset();
    return readModelFile(model, path, config);
}

int readModelFile(ModelClass* model, const QString& path, const ViewConfig& config) {
    // A model that never held a file is not cleared.
    if (!model->fileName.isEmpty()) model->clear();
    model->loadNotes.clear();
    model->fileName = path;
    model->name = fileNamePart(path);
    const ReaderEntry* row = findReader(path);
    int result = LoadResult::UnknownError;
    takeFailureLine();  // a line left by an earlier read on this thread is not this file's
    if (row && row->read)
        result = row->read(model, path, config);
    else
        qDebug() << "readModelFile: no reader for" << path;
    // The failure line is kept only for a failed read; a successful one stores 0.
    model->loadFailureLine = result != LoadResult::Ok ? takeFailureLine() : 0;
    // Node functions win: location 1 when any node function names were read, else 2 when only cell
    // functions were, else the location stays as it was.
    if (!model->functionNames.isEmpty())
        model->functionLocation = 1;
    else if (!model->cellFunctionNames.isEmpty())
        model->functionLocation = 2;
    // Done after the read whatever its result, so the shown zones match the zones the model now
    // holds.
    model->resetShownZones();
    return result;
}

// The chosen name gets the writer's extension through derivedFileName.
QString savedFileName(const WriterEntry& writer, const QString& chosen) {
    return derivedFileName(chosen, QLatin1String(writer.extension));
}

int saveModelFile(ModelClass* model, const QString& filter, const QString& fileName,
                  const SaveOptions& options) {
    // A null model writes nothing and reports Ok.
    if (!model) return LoadResult::Ok;
    const WriterEntry* row = findWriterByTag(filter);
    if (!row) return LoadResult::UnknownError;
    if (!row->write) {
        qDebug() << "saveModelFile: no writer for" << filter;
        return LoadResult::UnknownError;
    }
    return row->write(model, fileName, options);
}
