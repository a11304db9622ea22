#include <QDebug>
#include <iterator>

#include "formats/formats.h"
#include "formats/textio.h"
#include "model/modelclass.h"
#include "model/viewconfig.h"

namespace {

// Row order matters: the first matching row wins.
const ReaderEntry kReaders[] = {
    {".off", readOFF},      {".mesh", readMESH},  {".dat", readTecplot}, {".tec", readTecplot},
    {".vtk", readVTK},      {".ply", readPLY},    {".obj", readOBJ},     {".stl", readSTL},
    {".vrt", readStarCD},   {".cel", readStarCD}, {".msh", readMSH},     {".vtu", readVTKXML},
    {".vtp", readVTKXML},   {".vts", readVTKXML}, {".vti", readVTKXML},  {".pvtu", readPVTKXML},
    {".pvts", readPVTKXML},
};

const WriterEntry kWriters[] = {
    {"OFF", ".off", "OFF(*.off)", writeOFF},          {"MESH", ".mesh", "MESH(*.mesh)", writeMESH},
    {"VTK", ".vtk", "VTK(*.vtk)", writeVTK},          {"OBJ", ".obj", "OBJ(*.obj)", writeOBJ},
    {"PLY", ".ply", "PLY(*.ply)", writePLY},          {"DAT", ".dat", "DAT(*.dat)", writeTecplot},
    {"StarCD", ".vrt", "StarCD(*.vrt)", writeStarCD}, {"STL", ".stl", "STL(*.stl)", writeSTL},
    {"VTU", ".vtu", "VTU(*.vtu)", writeVTU},
};

}  // namespace

const ReaderEntry* readerTable(int* count) {
    *count = int(std::size(kReaders));
    return kReaders;
}

const WriterEntry* writerTable(int* count) {
    *count = int(std::size(kWriters));
    return kWriters;
}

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

int loadModelFile(ModelClass* model, const QString& path, const ViewConfig& config) {
    if (!isModelFile(path)) return UnknownError;
    model->transform->reset();
    return readModelFile(model, path, config);
}

int readModelFile(ModelClass* model, const QString& path, const ViewConfig& config) {
    if (!model->fileName.isEmpty()) model->clear();
    model->loadNotes.clear();
    model->fileName = path;
    model->name = fileNamePart(path);
    const ReaderEntry* row = findReader(path);
    int result = UnknownError;
    takeFailureLine();  // a line left by an earlier read on this thread is not this file's
    if (row && row->read)
        result = row->read(model, path, config);
    else
        qDebug() << "readModelFile: no reader for" << path;
    model->loadFailureLine = result != Ok ? takeFailureLine() : 0;
    if (!model->functionNames.isEmpty())
        model->functionLocation = 1;
    else if (!model->cellFunctionNames.isEmpty())
        model->functionLocation = 2;
    model->resetShownZones();
    return result;
}

QString savedFileName(const WriterEntry& writer, const QString& chosen) {
    return derivedFileName(chosen, QLatin1String(writer.extension));
}

int saveModelFile(ModelClass* model, const QString& filter, const QString& fileName,
                  const SaveOptions& options) {
    if (!model) return Ok;
    const WriterEntry* row = findWriterByTag(filter);
    if (!row) return UnknownError;
    if (!row->write) {
        qDebug() << "saveModelFile: no writer for" << filter;
        return UnknownError;
    }
    return row->write(model, fileName, options);
}
