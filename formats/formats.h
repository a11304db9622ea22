// The front door of every model file: extension dispatch for reading, save-tag dispatch for
// writing, and the readers and writers of each format.
// Codes are those of loadresult.h. Readers fill the model's zones, names and functions but
// build nothing for drawing: the caller runs prepareData. A read may run on a worker thread
// with a model no other thread touches; the failure line and failed file are noted per thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>

struct ViewConfig;
class ModelClass;

// A file's bytes as the parsers walk them. A mapped file may be larger than a QByteArray can
// hold (2 GiB), so the parsers take a pointer and a 64-bit size; a QByteArray converts.
// Not owning: the bytes must outlive the parse.
struct ByteSpan {
    // The empty span (null, 0) stands for an empty file and is valid for every parse entry.
    const char* data = nullptr;
    size_t size = 0;
    ByteSpan() = default;
    ByteSpan(const char* d, size_t n) : data(d), size(n) {}
    ByteSpan(const QByteArray& b) : data(b.constData()), size(size_t(b.size())) {}
};

// The save choices of the view configuration, plus the per-format ones; a writer ignores what
// its format has no use for.
struct SaveOptions {
    // saveColorAsMat: one-value colours and material numbers stand in for each other (OFF writes a
    // vertex material function as its colour column when there are no colours; MESH writes a
    // one-value vertex colour as the vertex reference when there is no material function).
    // saveMatInOFF: OFF face lines carry the face materials.
    bool saveColorAsMat = true;
    bool saveMatInOFF = true;
    bool binary = false;    // STL only
    bool compress = false;  // VTU only
};

// The signatures of the table rows: a reader returns a LoadResult code, 0 on success.
using ReadFn = int (*)(ModelClass* model, const QString& path, const ViewConfig& config);
using WriteFn = int (*)(ModelClass* model, const QString& fileName, const SaveOptions& options);

struct ReaderEntry {
    const char* extension;  // matched at the end of the path, ignoring case
    ReadFn read;            // null while the format is not built
    const char* label;      // the format's group in the open dialog's filter
};

struct WriterEntry {
    const char* tag;        // found anywhere in the save filter text, ignoring case
    const char* extension;  // of the file the writer names
    const char* filter;     // the save dialog's filter
    WriteFn write;
};

// The tables are static and live as long as the program; `count` receives their length.
// `count` must not be null.
const ReaderEntry* readerTable(int* count);
// The open dialog's filter: every readable extension, then one group per format, then all files.
QString openDialogFilter();
const WriterEntry* writerTable(int* count);
// The first row that matches, or null; the table order settles overlapping extensions.
const ReaderEntry* findReader(const QString& path);
const WriterEntry* findWriterByTag(const QString& filter);
const WriterEntry* findWriterByExtension(const QString& path);

// By extension only: the file is neither opened nor required to exist.
bool isModelFile(const QString& path);
// A failed read leaves the line the reader stopped at, when it knew one, in the model's
// loadFailureLine.
// Resets the model's transform, then reads as readModelFile; 1 for a path no reader takes.
int loadModelFile(ModelClass* model, const QString& path, const ViewConfig& config);
// Clears a model that already holds a file, names it after the path and reads it with the
// reader of its extension (1 when there is none). On failure the model keeps what the reader
// had filled; the caller discards it. Sets the function location and shows every zone.
int readModelFile(ModelClass* model, const QString& path, const ViewConfig& config);
// Writes `model` with the writer of the first tag found in `filter`; 1 when none matches.
// A null model writes nothing and returns 0.
int saveModelFile(ModelClass* model, const QString& filter, const QString& fileName,
                  const SaveOptions& options);
// The file a writer will actually write for the chosen name (the first of a pair for StarCD).
QString savedFileName(const WriterEntry& writer, const QString& chosen);

// One line naming what `writer` leaves out of `model` (functions, materials, cells the format
// cannot hold); empty when the file keeps everything.
QString saveLossWarning(const WriterEntry& writer, const SaveOptions& options, const ModelClass& model);
// Number of values per entity the Medit companion of `model` carries (0: no companion), and
// whether they are per element rather than per vertex.
int meditCompanionFunctions(const ModelClass& model, bool* perElement);

// Readers (model, path) and their byte-buffer parse entries, which take the file's bytes and
// its path (for companion files and titles only).
// A reader returns 2 when its file (or a companion it needs) cannot be opened, 4 when memory
// runs out, and otherwise what its parse returns: 0, or the code of the first fault met.
// The parse entries open nothing; a null companion or solution means there is none.
// The QByteArray overloads are the same parse over the array's bytes, for tests and fuzzers.
int readOFF(ModelClass* model, const QString& path, const ViewConfig& config);
int parseOFF(ModelClass* model, ByteSpan bytes);
int parseOFF(ModelClass* model, const QByteArray& bytes);
int readMESH(ModelClass* model, const QString& path, const ViewConfig& config);
int parseMESH(ModelClass* model, ByteSpan bytes, const ByteSpan* companion);
int parseMESH(ModelClass* model, const QByteArray& bytes, const QByteArray* companion);
int readTecplot(ModelClass* model, const QString& path, const ViewConfig& config);
int parseTecplot(ModelClass* model, ByteSpan bytes, const ByteSpan* solution);
int parseTecplot(ModelClass* model, const QByteArray& bytes, const QByteArray* solution);
int readVTK(ModelClass* model, const QString& path, const ViewConfig& config);
int parseVTK(ModelClass* model, ByteSpan bytes, const ViewConfig& config);
int parseVTK(ModelClass* model, const QByteArray& bytes, const ViewConfig& config);
int readPLY(ModelClass* model, const QString& path, const ViewConfig& config);
int parsePLY(ModelClass* model, ByteSpan bytes);
int parsePLY(ModelClass* model, const QByteArray& bytes);
int readOBJ(ModelClass* model, const QString& path, const ViewConfig& config);
int parseOBJ(ModelClass* model, ByteSpan bytes);
int parseOBJ(ModelClass* model, const QByteArray& bytes);
int readSTL(ModelClass* model, const QString& path, const ViewConfig& config);
int parseSTL(ModelClass* model, ByteSpan bytes);
int parseSTL(ModelClass* model, const QByteArray& bytes);
int readStarCD(ModelClass* model, const QString& path, const ViewConfig& config);
int parseStarCD(ModelClass* model, ByteSpan vertices, ByteSpan cells);
int parseStarCD(ModelClass* model, const QByteArray& vertices, const QByteArray& cells);
// `leftOut` receives one line naming what the model cannot show (points, higher-order nodes,
// earlier time steps, ...); readMSH writes it as a warning.
int readMSH(ModelClass* model, const QString& path, const ViewConfig& config);
int parseMSH(ModelClass* model, ByteSpan bytes, QString* leftOut = nullptr);
int parseMSH(ModelClass* model, const QByteArray& bytes, QString* leftOut = nullptr);
int readVTKXML(ModelClass* model, const QString& path, const ViewConfig& config);
int parseVTKXML(ModelClass* model, ByteSpan bytes);
int parseVTKXML(ModelClass* model, const QByteArray& bytes);
// Parallel index files: their pieces are read on the machine's cores. A piece that cannot be
// read is left out and named in the model's loadNotes, unless no piece can be read.
int readPVTKXML(ModelClass* model, const QString& path, const ViewConfig& config);

// Writers (model, chosen file name, options).
// Each builds the whole text in memory first (4 when that runs out), then replaces each file
// whole or not at all; 2 when one cannot be written, noted for failedSaveText. They write
// savedFileName's file, whose extension replaces the chosen name's; writeMESH also removes a
// stale companion when the model has none to write.
int writeOFF(ModelClass* model, const QString& fileName, const SaveOptions& options);
int writeMESH(ModelClass* model, const QString& fileName, const SaveOptions& options);
int writeVTK(ModelClass* model, const QString& fileName, const SaveOptions& options);
int writeOBJ(ModelClass* model, const QString& fileName, const SaveOptions& options);
int writePLY(ModelClass* model, const QString& fileName, const SaveOptions& options);
int writeTecplot(ModelClass* model, const QString& fileName, const SaveOptions& options);
int writeStarCD(ModelClass* model, const QString& fileName, const SaveOptions& options);
int writeSTL(ModelClass* model, const QString& fileName, const SaveOptions& options);
// Binary appended raw data; zlib-compressed blocks with `compress`.
int writeVTU(ModelClass* model, const QString& fileName, const SaveOptions& options);
