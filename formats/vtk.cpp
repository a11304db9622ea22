// Legacy VTK files, ASCII or binary: unstructured grids and polygonal data become one mesh zone,
// structured grids and structured points one grid zone. Point data become vertex functions;
// cell data become materials or cell functions, as the `loadAsCellFunc` setting chooses.
#include <QDebug>
#include <charconv>
#include <climits>
#include <cmath>
#include <memory>

#include "formats/binaryio.h"
#include "formats/formats.h"
#include "formats/textio.h"
#include "formats/vtkcells.h"
#include "model/modelclass.h"
#include "model/viewconfig.h"

namespace {

enum class Dataset { Unstructured, Polygonal, Structured, Regular };

// A structured-points grid is generated, not read, so the file cannot bound its size. Beyond
// this many vertices the file must be able to hold one value per vertex (its point data).
constexpr long long kGeneratedVertexAllowance = 1LL << 20;

bool containsNoCase(std::string_view text, std::string_view word) {
    if (word.size() > text.size()) return false;
    for (size_t i = 0; i + word.size() <= text.size(); ++i)
        if (startsWithNoCase(text.substr(i), word)) return true;
    return false;
}

// Section keywords are the first field of their line. Matching the whole field (rather than
// any substring of the line) keeps an array called "cells" or "npoints" from opening a section.
inline bool isKeyword(const std::vector<std::string_view>& f, std::string_view word) {
    return !f.empty() && equalsNoCase(f[0], word);
}

// A count, size or index that must be an integer within int: anything else fails with code 1.
inline int intField(std::string_view f) {
    const long long v = countField(f);
    if (v < INT_MIN || v > INT_MAX) throw errors(LoadResult::UnknownError);
    return int(v);
}

// Data types of binary files; None for those without a fixed size (bit, string), which the
// reader cannot step over. vtkIdType arrays are written as 32-bit integers.
Scalar binaryType(std::string_view name) {
    static constexpr struct {
        const char* name;
        Scalar type;
    } kTypes[] = {
        {"char", Scalar::Int8},
        {"signed_char", Scalar::Int8},
        {"unsigned_char", Scalar::UInt8},
        {"short", Scalar::Int16},
        {"unsigned_short", Scalar::UInt16},
        {"int", Scalar::Int32},
        {"unsigned_int", Scalar::UInt32},
        {"long", Scalar::Int64},
        {"unsigned_long", Scalar::UInt64},
        {"float", Scalar::Float32},
        {"double", Scalar::Float64},
        {"vtkIdType", Scalar::Int32},
        {"vtktypeint8", Scalar::Int8},
        {"vtktypeuint8", Scalar::UInt8},
        {"vtktypeint16", Scalar::Int16},
        {"vtktypeuint16", Scalar::UInt16},
        {"vtktypeint32", Scalar::Int32},
        {"vtktypeuint32", Scalar::UInt32},
        {"vtktypeint64", Scalar::Int64},
        {"vtktypeuint64", Scalar::UInt64},
        {"vtktypefloat32", Scalar::Float32},
        {"vtktypefloat64", Scalar::Float64},
    };
    for (const auto& row : kTypes)
        if (equalsNoCase(name, row.name)) return row.type;
    return Scalar::None;
}

// Values that may run across lines in any layout: the fields of the following lines, one after
// the other. Whatever is left on the line of the last value taken is ignored.
class ValueStream {
public:
    explicit ValueStream(TextCursor& cursor) : cursor_(cursor) {}

    bool next(std::string_view& field) {
        for (;;) {
            while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
            if (pos_ < line_.size()) {
                const size_t start = pos_;
                while (pos_ < line_.size() && line_[pos_] != ' ' && line_[pos_] != '\t') ++pos_;
                field = line_.substr(start, pos_ - start);
                return true;
            }
            if (cursor_.atEnd()) return false;
            line_ = cursor_.readLine();
            pos_ = 0;
        }
    }
    // A required integer: the end of the stream gives 6.
    int nextInt() {
        std::string_view f;
        if (!next(f)) throw errors(LoadResult::UnexpectedEnd);
        // Plain integers take the short way; anything else must still be an integer.
        int value = 0;
        auto [ptr, ec] = std::from_chars(f.data(), f.data() + f.size(), value);
        return ec == std::errc() && ptr == f.data() + f.size() ? value : intField(f);
    }
    bool skip(long long count) {
        std::string_view f;
        for (long long i = 0; i < count; ++i)
            if (!next(f)) return false;
        return true;
    }

private:
    TextCursor& cursor_;
    std::string_view line_;
    size_t pos_ = 0;
};

// Reads `count` reals from the following lines into `out`; false when the stream ends first.
// A count the rest of the file cannot hold is known to fall short without allocating for it.
bool readReals(TextCursor& cursor, long long count, std::vector<double>& out) {
    out.clear();
    ValueStream values(cursor);
    if (count * 2 > (long long)cursor.remaining() + 1) {
        values.skip(count);
        return false;
    }
    out.resize(size_t(count));
    std::string_view f;
    for (long long i = 0; i < count; ++i) {
        if (!values.next(f)) {
            out.clear();
            return false;
        }
        out[size_t(i)] = toDouble(f);
    }
    return true;
}

constexpr int kStripType = 6;

// Kind and listed vertex count of a cell type; kind 0 for types that are not kept.
struct CellKind {
    int kind;
    int count;
};
CellKind kindOfType(int type) {
    const VtkCellType t = vtkCellType(type);
    return t.kind > 0 ? CellKind{t.kind, t.nodes} : CellKind{0, 0};
}

// Material number of a cell data value: truncated toward zero, 0 when it has none.
int materialOf(double v) {
    if (!std::isfinite(v) || v >= 2147483648.0 || v <= -2147483649.0) return 0;
    return int(v);
}

class VtkReader {
public:
    VtkReader(TextCursor& cursor, const ViewConfig& config)
        : cur(cursor), asCellFunctions(config.loadAsCellFunc) {
        fields.reserve(16);
    }

    void run(ModelClass* model);

private:
    void readAll(ModelClass* model);
    TextCursor& cur;
    const bool asCellFunctions;
    bool binary = false;
    // Binary files are big-endian.
    const bool swap = swapsOnHost(true);
    // A binary array of a type without a size ends the sections: nothing after it can be found.
    bool stopped = false;
    // What the file holds that the model cannot show, for one warning line.
    QStringList leftOut;
    std::vector<std::string_view> fields;
    Dataset dataset = Dataset::Unstructured;
    QString title;

    int vertexCount = 0;
    std::vector<double> vertices;
    int sizes[3] = {0, 0, 0};
    bool haveDimensions = false;
    long long cellCount = 0;

    // Cells in file order: vertex count and type of each, their indices in one flat list.
    std::vector<int> cellSizes;
    std::vector<int> cellTypes;
    std::vector<int> connectivity;
    // Binary cells and types stay in the file's bytes until the mesh is built: then they go
    // straight into the kind tables, or into the lists above when they cannot.
    bool cellsPending = false;
    StoredCells pendingCells;
    size_t pendingCellCount = 0;
    // The pending cells' counts and indices are checked only when they are used, as the store
    // of a one-type file checks them while it writes: a separate walk would read them twice.
    // Any earlier use, failure or warning checks them first, so a faulty file fails as it
    // always has, with the cells' own code. The vertex count and line are those of the cells.
    bool cellsUnchecked = false;
    long long uncheckedVertexCount = 0;
    int uncheckedLine = 0;
    bool typesPending = false;
    StoredIntegers pendingTypes;

    enum class Section { None, Point, Cell };
    Section section = Section::None;
    long long dataCount = 0;  // of the current POINT_DATA or CELL_DATA
    bool pointActive = false;
    bool cellActive = false;

    QStringList functionNames;
    std::vector<std::vector<double>> functions;
    QStringList cellFunctionNames;
    std::vector<std::vector<double>> cellArrays;         // mesh cell data, one value per cell
    std::vector<std::vector<double>> gridCellFunctions;  // grid cell functions

    bool structured() const { return dataset == Dataset::Structured || dataset == Dataset::Regular; }
    size_t split(std::string_view line) { return splitFields(line, fields); }
    // n values need at least 2n - 1 bytes: the last one may end the file without a newline.
    size_t room() const { return cur.remaining() + 1; }

    void readHeader();
    void readRegularGeometry();
    void readPoints();
    void setDimensions();
    void readSection(std::string_view line);
    bool nextLineIs(std::string_view keyword);
    void readCells();
    void readConnectivityArrays(int cells, int offsetCount, std::vector<int>& sizes,
                                std::vector<int>& indices);
    StoredCells takeBinaryConnectivityArrays(int offsetCount);
    StoredCells takeBinaryCellList(long long size);
    void checkStoredCells(const StoredCells& cells, size_t count, long long limit);
    void checkPendingCells();
    void appendStoredCells(const StoredCells& cells, size_t count, std::vector<int>& sizes,
                           std::vector<int>& indices);
    void unpackPending();
    void appendPolygons(const std::vector<int>& sizes, int typeOf3, int typeOf4, int otherType);
    void readCellTypes();
    void readField();
    void readPointScalars();
    void readCellScalars();
    void readPolygons(int typeOf3, int typeOf4, int otherType);
    void readStrips();
    void skipLookupTable();
    void rejectInStructured(const char* message);
    void readVertexFunction(const QString& name, std::string_view type);
    void readCellArray(const QString& name, std::string_view type);
    void passOverAttribute();
    void passOver(const char* what, std::string_view name, long long values, std::string_view type);
    void skipDatasetField();
    const char* takeBinary(long long count, int size);
    void stopAt(std::string_view type);
    bool readValues(long long count, std::string_view type, std::vector<double>& out);
    bool skipValues(long long count, std::string_view type);

    std::unique_ptr<Mesh> buildMesh();
    bool storePendingCells(Mesh& mesh);
    void storeListedCells(Mesh& mesh);
    void prepareCellData(Mesh& mesh);
    void appendCellData(Mesh& mesh, int kind, size_t cell, int stored);
    std::unique_ptr<Grid> buildGrid();
};

void VtkReader::readHeader() {
    cur.nextLine();  // version line
    // The title line may be blank; then the next line is already the format line.
    std::string_view line = cur.readLine();
    std::string_view format;
    if (line.empty()) {
        std::string_view after = cur.nextLine();
        if (after == "ASCII" || after == "BINARY")
            format = after;
        else
            title = QString::fromUtf8(after.data(), int(after.size()));
    } else {
        title = QString::fromUtf8(line.data(), int(line.size()));
    }
    if (format.empty()) format = cur.nextLine();
    binary = format == "BINARY";
    if (format != "ASCII" && !binary) {
        qDebug() << "Binary format detected!";
        throw errors(LoadResult::OpenError);
    }
    const std::string_view kind = cur.nextLine();
    if (containsNoCase(kind, "UNSTRUCTURED_GRID"))
        dataset = Dataset::Unstructured;
    else if (containsNoCase(kind, "POLYDATA"))
        dataset = Dataset::Polygonal;
    else if (containsNoCase(kind, "STRUCTURED_GRID"))
        dataset = Dataset::Structured;
    else if (containsNoCase(kind, "STRUCTURED_POINTS"))
        dataset = Dataset::Regular;
    else
        throw errors(LoadResult::FileTypeError);
}

void VtkReader::setDimensions() {
    requireFields(fields.size(), 4);
    for (int a = 0; a < 3; ++a) {
        sizes[a] = intField(fields[size_t(a) + 1]);
        if (sizes[a] <= 0) throw errors(LoadResult::UnknownError);
    }
    haveDimensions = true;
    auto cells = [](int s) { return s > 1 ? (long long)(s - 1) : 1LL; };
    cellCount = checkedProduct(cells(sizes[0]), cells(sizes[1]), cells(sizes[2]));
}

void VtkReader::readRegularGeometry() {
    sizes[0] = sizes[1] = sizes[2] = 1;
    haveDimensions = true;
    cellCount = 1;
    double origin[3] = {0, 0, 0}, spacing[3] = {1, 1, 1};
    for (int n = 0; n < 3; ++n) {
        const size_t pos = cur.position();
        const int counter = cur.lineCounter;
        split(cur.nextDataLine());
        double* target = nullptr;
        if (isKeyword(fields, "DIMENSIONS")) {
            setDimensions();
            continue;
        }
        if (isKeyword(fields, "ASPECT_RATIO") || isKeyword(fields, "SPACING"))
            target = spacing;
        else if (isKeyword(fields, "ORIGIN"))
            target = origin;
        if (!target) {
            // Not geometry: the sections start with this line.
            cur.seek(pos);
            cur.lineCounter = counter;
            break;
        }
        requireFields(fields.size(), 4);
        for (int a = 0; a < 3; ++a) target[a] = toDouble(fields[size_t(a) + 1]);
    }
    const long long n = checkedProduct(sizes[0], sizes[1], sizes[2]);
    checkedProduct(n, 3);
    if (n > kGeneratedVertexAllowance) checkCount(n, 1, room());
    vertexCount = int(n);
    vertices.resize(size_t(n) * 3);
    size_t v = 0;
    for (int k = 0; k < sizes[2]; ++k)
        for (int j = 0; j < sizes[1]; ++j)
            for (int i = 0; i < sizes[0]; ++i) {
                vertices[v++] = origin[0] + i * spacing[0];
                vertices[v++] = origin[1] + j * spacing[1];
                vertices[v++] = origin[2] + k * spacing[2];
            }
}

void VtkReader::readPoints() {
    for (;;) {
        const std::string_view line = cur.nextDataLine();
        if (line.empty()) throw errors(LoadResult::NoPoints);
        split(line);
        if (dataset == Dataset::Structured && isKeyword(fields, "DIMENSIONS")) setDimensions();
        if (isKeyword(fields, "POINTS")) break;
        if (binary && isKeyword(fields, "FIELD")) skipDatasetField();
    }
    requireFields(fields.size(), 2);
    const long long n = countField(fields[1]);
    if (n == 0) throw errors(LoadResult::NoPoints);
    vertexCount = checkCount(n, 3, room());
    if (dataset == Dataset::Structured &&
        (!haveDimensions || (__int128)sizes[0] * sizes[1] * sizes[2] != vertexCount))
        throw errors(LoadResult::UnknownError);
    const std::string_view type = fields.size() > 2 ? fields[2] : std::string_view();
    if (binary && binaryType(type) == Scalar::None) throw errors(LoadResult::FileTypeError);
    if (!readValues(3LL * vertexCount, type, vertices)) throw errors(LoadResult::NoPoints);
}

void VtkReader::rejectInStructured(const char* message) {
    if (!structured()) return;
    qDebug() << message;
    throw errors(LoadResult::UnknownPrimitive);
}

void VtkReader::readCells() {
    checkPendingCells();
    rejectInStructured("CELLS in structured class");
    requireFields(fields.size(), 2);
    const int n = checkCount(countField(fields[1]), 1, room());
    // The declared size is only a hint: the cells themselves say how many indices follow.
    const long long declared = fields.size() > 2 ? (long long)toInt(fields[2]) - n : 0;
    // In binary files it is exact: the number of values that follow.
    long long listSize = 0;
    if (binary) {
        requireFields(fields.size(), 3);
        listSize = countField(fields[2]);
    }
    cellSizes.clear();
    cellTypes.clear();
    connectivity.clear();
    cellsPending = typesPending = false;
    // The newer layout gives the cells as an offsets array and a connectivity array.
    const bool arrays = nextLineIs("OFFSETS");
    if (binary) {
        if (arrays && n < 1) throw errors(LoadResult::UnknownError);
        pendingCells = arrays ? takeBinaryConnectivityArrays(n) : takeBinaryCellList(listSize);
        pendingCellCount = size_t(arrays ? n - 1 : n);
        cellsPending = true;
        cellsUnchecked = true;
        uncheckedVertexCount = vertexCount;
        uncheckedLine = cur.lineCounter;
        cellCount = (long long)pendingCellCount;
        return;
    }
    if (arrays) {
        readConnectivityArrays(n - 1, n, cellSizes, connectivity);
        cellCount = n - 1;
        return;
    }
    cellSizes.reserve(size_t(n));
    if (declared > 0) connectivity.reserve(size_t(std::min<long long>(declared, (long long)room() / 2)));
    ValueStream values(cur);
    for (int c = 0; c < n; ++c) {
        const int m = values.nextInt();
        if (m < 0) throw errors(LoadResult::UnknownError);
        cellSizes.push_back(m);
        for (int i = 0; i < m; ++i) {
            const int index = values.nextInt();
            checkIndex(index, vertexCount, cur.lineCounter);
            connectivity.push_back(index);
        }
    }
    cellCount = n;
}

// Appends the cells of an offsets array and a connectivity array to `sizes` and `indices`.
void VtkReader::readConnectivityArrays(int cells, int offsetCount, std::vector<int>& sizes,
                                       std::vector<int>& indices) {
    if (cells < 0) throw errors(LoadResult::UnknownError);
    if (binary) {
        const StoredCells stored = takeBinaryConnectivityArrays(offsetCount);
        checkStoredCells(stored, size_t(cells), vertexCount);
        appendStoredCells(stored, size_t(cells), sizes, indices);
        return;
    }
    const size_t first = sizes.size();
    sizes.resize(first + size_t(cells), 0);
    ValueStream offsets(cur);
    long long previous = 0;
    for (int i = 0; i < offsetCount; ++i) {
        std::string_view f;
        if (!offsets.next(f)) throw errors(LoadResult::UnexpectedEnd);
        const long long offset = countField(f);
        // Offsets start at 0 and never fall; anything else describes no cells.
        if ((i == 0 && offset != 0) || offset < previous || offset > INT_MAX)
            throw errors(LoadResult::UnknownError);
        if (i > 0) sizes[first + size_t(i) - 1] = int(offset - previous);
        previous = offset;
    }
    split(cur.nextLine());
    if (!isKeyword(fields, "CONNECTIVITY")) throw errors(LoadResult::UnexpectedEnd);
    const int total = checkCount(previous, 1, room());
    const size_t base = indices.size();
    indices.resize(base + size_t(total));
    ValueStream values(cur);
    for (int i = 0; i < total; ++i) {
        const int index = values.nextInt();
        checkIndex(index, vertexCount, cur.lineCounter);
        indices[base + size_t(i)] = index;
    }
}

void VtkReader::readCellTypes() {
    rejectInStructured("CELL_TYPES in structured class");
    requireFields(fields.size(), 2);
    const int n = checkCount(countField(fields[1]), 1, room());
    if (n != cellCount) qDebug() << "ahtung! ne shoditso!";
    auto unknown = [](int type) {
        if (kindOfType(type).kind != 0) return false;
        qDebug() << "Unknow element " << type;
        return true;
    };
    if (binary) {
        const char* p = takeBinary(n, 4);
        cellTypes.clear();
        pendingTypes = {p, size_t(n), Scalar::Int32, swap};
        typesPending = true;
        // Runs of one type are looked up once.
        auto typeAt = [&](int c) { return loadScalar<int32_t>(p + 4 * c, swap); };
        for (int c = 0; c < n;) {
            const int type = typeAt(c);
            if (unknown(type)) break;
            while (++c < n && typeAt(c) == type) {
            }
        }
        return;
    }
    cellTypes.assign(size_t(n), 0);
    ValueStream values(cur);
    bool reported = false;
    for (int c = 0; c < n; ++c) {
        const int type = values.nextInt();
        cellTypes[size_t(c)] = type;
        if (!reported) reported = unknown(type);
    }
}

// Polygon-like sections (POLYGONS, and VERTICES and LINES, which are kept only so that the
// cell data of the polygons after them line up): each cell is m, then m indices.
void VtkReader::readPolygons(int typeOf3, int typeOf4, int otherType) {
    if (otherType != kStripType) rejectInStructured("POLYGONS in structured class");
    requireFields(fields.size(), 2);
    const int n = checkCount(countField(fields[1]), 1, room());
    long long listSize = 0;
    if (binary) {
        requireFields(fields.size(), 3);
        listSize = countField(fields[2]);
    }
    const bool arrays = nextLineIs("OFFSETS");
    unpackPending();
    if (arrays || binary) {
        std::vector<int> sizes;
        if (arrays) {
            readConnectivityArrays(n - 1, n, sizes, connectivity);
        } else {
            const StoredCells list = takeBinaryCellList(listSize);
            checkStoredCells(list, size_t(n), vertexCount);
            appendStoredCells(list, size_t(n), sizes, connectivity);
        }
        appendPolygons(sizes, typeOf3, typeOf4, otherType);
        cellCount += int(sizes.size());
        return;
    }
    ValueStream values(cur);
    for (int c = 0; c < n; ++c) {
        const int m = values.nextInt();
        if (m < 0) throw errors(LoadResult::UnknownError);
        cellSizes.push_back(m);
        cellTypes.push_back(m == 3 ? typeOf3 : m == 4 ? typeOf4 : otherType);
        for (int i = 0; i < m; ++i) {
            const int index = values.nextInt();
            checkIndex(index, vertexCount, cur.lineCounter);
            connectivity.push_back(index);
        }
    }
    cellCount += n;
}

// A strip stays one cell (its cell data is one value) and becomes its triangles when the mesh
// is built.
void VtkReader::readStrips() {
    rejectInStructured("TRIANGLE_STRIPS in structured class");
    readPolygons(kStripType, kStripType, kStripType);
}

void VtkReader::skipLookupTable() {
    const size_t pos = cur.position();
    const int counter = cur.lineCounter;
    std::vector<std::string_view> f;
    splitFields(cur.nextLine(), f);
    if (isKeyword(f, "LOOKUP_TABLE")) return;
    cur.seek(pos);
    cur.lineCounter = counter;
}

void VtkReader::readVertexFunction(const QString& name, std::string_view type) {
    std::vector<double> values;
    if (!readValues(vertexCount, type, values)) return;  // a short function is dropped, name and all
    functionNames.append(name);
    functions.push_back(std::move(values));
}

void VtkReader::readCellArray(const QString& name, std::string_view type) {
    std::vector<double> values;
    if (structured()) {
        if (!readValues(cellCount, type, values)) return;
        cellFunctionNames.append(name);
        gridCellFunctions.push_back(std::move(values));
        return;
    }
    if (!readValues(cellCount, type, values)) return;
    if (asCellFunctions) cellFunctionNames.append(name);
    cellArrays.push_back(std::move(values));
}

void VtkReader::readField() {
    const int arrays = fields.size() > 2 ? intField(fields[2]) : 1;
    for (int a = 0; a < arrays; ++a) {
        const std::string_view line = cur.nextLine();
        if (line.empty()) return;
        std::vector<std::string_view> f;
        requireFields(splitFields(line, f), 3);
        const long long components = countField(f[1]);
        const long long tuples = countField(f[2]);
        const long long values = checkedProduct(components, tuples);
        const std::string_view type = f.size() > 3 ? f[3] : std::string_view();
        const bool titled = containsNoCase(f[0], "FIELD") || containsNoCase(f[0], "LOOKUP_TABLE");
        auto nameAt = [&](bool second) {
            const std::string_view n = second ? f[1] : f[0];
            return QString::fromUtf8(n.data(), int(n.size()));
        };
        // Within a data section the section decides what an array belongs to, so a mesh whose
        // cell count equals its vertex count keeps its cell data as cell data.
        if (components == 1 && tuples == vertexCount && section != Section::Cell) {
            readVertexFunction(nameAt(titled), type);
        } else if (components == 1 && tuples == cellCount && section != Section::Point) {
            readCellArray(nameAt(structured() ? titled : containsNoCase(f[0], "SCALARS")), type);
        } else {
            if (components != 1)
                leftOut << QStringLiteral("%1 (%2 components)").arg(nameAt(false)).arg(components);
            if (!skipValues(values, type)) return;
        }
        if (stopped) return;
    }
}

void VtkReader::readPointScalars() {
    requireFields(fields.size(), 3);
    // SCALARS name... type [components]; a name may hold spaces.
    const std::string_view last = fields.back();
    const bool hasComponents = fields.size() > 3 && !last.empty() && last[0] >= '0' && last[0] <= '9';
    const int components = hasComponents ? intField(last) : 1;
    const size_t typeField = fields.size() - (hasComponents ? 2 : 1);
    QString name;
    for (size_t i = 1; i < typeField; ++i)
        name += QString::fromUtf8(fields[i].data(), int(fields[i].size())) + QLatin1Char(' ');
    const std::string_view type = fields[typeField];
    skipLookupTable();
    if (components != 1) {
        // Several components per vertex are no scalar function: step over them.
        passOver("SCALARS", fields[1], (long long)std::max(components, 0) * vertexCount, type);
        return;
    }
    readVertexFunction(name, type);
}

void VtkReader::readCellScalars() {
    requireFields(fields.size(), 3);
    const int components = fields.size() > 3 ? intField(fields[3]) : 1;
    const std::string_view n = containsNoCase(fields[0], "SCALARS") ? fields[1] : fields[0];
    const QString name = QString::fromUtf8(n.data(), int(n.size()));
    const std::string_view type = fields[2];
    skipLookupTable();
    if (components != 1) {
        passOver("SCALARS", fields[1], (long long)std::max(components, 0) * cellCount, type);
        return;
    }
    readCellArray(name, type);
}

void VtkReader::readSection(std::string_view line) {
    split(line);
    if (isKeyword(fields, "CELLS")) {
        readCells();
    } else if (isKeyword(fields, "CELL_TYPES")) {
        readCellTypes();
    } else if (isKeyword(fields, "FIELD")) {
        readField();
    } else if (isKeyword(fields, "POINT_DATA")) {
        requireFields(fields.size(), 2);
        dataCount = countField(fields[1]);
        pointActive = dataCount == vertexCount;
        cellActive = false;
        section = Section::Point;
    } else if (isKeyword(fields, "SCALARS") && pointActive) {
        readPointScalars();
    } else if (isKeyword(fields, "POLYGONS")) {
        readPolygons(5, 9, 7);
    } else if (isKeyword(fields, "CELL_DATA")) {
        requireFields(fields.size(), 2);
        dataCount = countField(fields[1]);
        cellActive = dataCount == cellCount;
        pointActive = false;
        section = Section::Cell;
    } else if (isKeyword(fields, "SCALARS") && cellActive) {
        readCellScalars();
    } else if (isKeyword(fields, "TRIANGLE_STRIPS")) {
        readStrips();
    } else if (dataset == Dataset::Polygonal && isKeyword(fields, "VERTICES")) {
        readPolygons(1, 1, 1);
    } else if (dataset == Dataset::Polygonal && isKeyword(fields, "LINES")) {
        readPolygons(4, 4, 4);
    } else {
        passOverAttribute();
    }
}

// Whether the next non-empty line starts with `keyword`: then `fields` holds that line, else the
// cursor stays where it was. Only a line that starts with the keyword is split, as in a binary
// file the next "line" may be megabytes of data.
bool VtkReader::nextLineIs(std::string_view keyword) {
    const size_t pos = cur.position();
    const int counter = cur.lineCounter;
    const std::string_view line = cur.nextLine();
    if (startsWithNoCase(line, keyword)) {
        split(line);
        if (isKeyword(fields, keyword)) return true;
    }
    cur.seek(pos);
    cur.lineCounter = counter;
    return false;
}

// The newer binary layout: `offsetCount` offsets from 0, never falling (checked here), then as
// many indices as the last offset says (checked by checkStoredCells). Nothing is copied.
StoredCells VtkReader::takeBinaryConnectivityArrays(int offsetCount) {
    const Scalar offsetType = binaryType(fields.size() > 1 ? fields[1] : std::string_view());
    if (offsetType == Scalar::None) throw errors(LoadResult::FileTypeError);
    const char* offsets = takeBinary(offsetCount, scalarSize(offsetType));
    long long previous = 0;
    forEachInteger(offsets, size_t(offsetCount), offsetType, swap, [&](size_t i, long long offset) {
        // Offsets start at 0 and never fall; anything else describes no cells.
        if ((i == 0 && offset != 0) || offset < previous || offset > INT_MAX)
            throw errors(LoadResult::UnknownError);
        previous = offset;
    });
    split(cur.nextLine());
    if (!isKeyword(fields, "CONNECTIVITY")) throw errors(LoadResult::UnexpectedEnd);
    const Scalar indexType = binaryType(fields.size() > 1 ? fields[1] : std::string_view());
    if (indexType == Scalar::None) throw errors(LoadResult::FileTypeError);
    const char* values = takeBinary(previous, scalarSize(indexType));
    StoredCells cells;
    // The end offsets: the leading 0 is no cell's.
    const size_t offsetSize = size_t(scalarSize(offsetType));
    cells.ends = {offsets + offsetSize, size_t(offsetCount - 1), offsetType, swap};
    cells.connectivity = {values, size_t(previous), indexType, swap};
    return cells;
}

// The older binary layout: `size` 32-bit values, each cell's vertex count followed by its
// indices; nothing copied, and nothing checked (checkStoredCells).
StoredCells VtkReader::takeBinaryCellList(long long size) {
    StoredCells stored;
    stored.list = {takeBinary(size, 4), size_t(size), Scalar::Int32, swap};
    return stored;
}

// Fails as reading the cells one by one would: a list that runs out, a negative vertex count,
// or the first index that is not below `limit`. The offsets of the newer layout were checked
// when taken.
void VtkReader::checkStoredCells(const StoredCells& cells, size_t count, long long limit) {
    // A quick bound on all indices (of the older layout: counts included); only a file that
    // fails it takes the slow walk, which reports the first bad index.
    if (cells.ends.data) {
        const StoredIntegers& v = cells.connectivity;
        if (indicesBelow(v, limit)) return;
        forEachInteger(v.data, v.count, v.type, v.swap, [&](size_t, long long index) {
            if (index < 0 || index >= limit) checkIndex(index, limit, 0);
        });
        return;
    }
    const char* p = cells.list.data;
    const long long size = (long long)cells.list.count;
    const bool allBelow = indicesBelow(cells.list, limit);
    long long at = 0;
    for (size_t c = 0; c < count; ++c) {
        if (at >= size) throw errors(LoadResult::UnexpectedEnd);
        const int m = loadScalar<int32_t>(p + 4 * at++, swap);
        if (m < 0) throw errors(LoadResult::UnknownError);
        if (m > size - at) throw errors(LoadResult::UnexpectedEnd);
        if (allBelow) {
            at += m;
            continue;
        }
        for (int k = 0; k < m; ++k) {
            const int index = loadScalar<int32_t>(p + 4 * at++, swap);
            if (index < 0 || index >= limit) checkIndex(index, limit, 0);
        }
    }
}

void VtkReader::checkPendingCells() {
    if (!cellsUnchecked) return;
    cellsUnchecked = false;
    const int line = cur.lineCounter;
    cur.lineCounter = uncheckedLine;
    checkStoredCells(pendingCells, pendingCellCount, uncheckedVertexCount);
    cur.lineCounter = line;
}

// Appends `count` cells taken above and passed by checkStoredCells to `sizes` and `indices`.
void VtkReader::appendStoredCells(const StoredCells& cells, size_t count, std::vector<int>& sizes,
                                  std::vector<int>& indices) {
    sizes.reserve(sizes.size() + count);
    if (cells.ends.data) {
        const StoredIntegers& v = cells.connectivity;
        long long previous = 0;
        forEachInteger(cells.ends.data, count, cells.ends.type, cells.ends.swap, [&](size_t, long long end) {
            sizes.push_back(int(end - previous));
            previous = end;
        });
        // Appended rather than resized first: zero-filling tens of megabytes only to overwrite
        // them costs as much as the decoding.
        indices.reserve(indices.size() + v.count);
        forEachInteger(v.data, v.count, v.type, v.swap,
                       [&](size_t, long long index) { indices.push_back(int(index)); });
        return;
    }
    const char* p = cells.list.data;
    indices.reserve(indices.size() + cells.list.count - std::min(cells.list.count, count));
    size_t at = 0;
    for (size_t c = 0; c < count; ++c) {
        const int m = loadScalar<int32_t>(p + 4 * at++, swap);
        sizes.push_back(m);
        for (int k = 0; k < m; ++k) indices.push_back(loadScalar<int32_t>(p + 4 * at++, swap));
    }
}

// Puts binary cells and types still in the file's bytes into the cell lists, ahead of anything
// appended after them.
void VtkReader::unpackPending() {
    checkPendingCells();
    if (cellsPending) appendStoredCells(pendingCells, pendingCellCount, cellSizes, connectivity);
    if (typesPending) {
        cellTypes.resize(pendingTypes.count);
        for (size_t c = 0; c < pendingTypes.count; ++c)
            cellTypes[c] = loadScalar<int32_t>(pendingTypes.data + 4 * c, swap);
    }
    cellsPending = typesPending = false;
}

void VtkReader::appendPolygons(const std::vector<int>& sizes, int typeOf3, int typeOf4, int otherType) {
    for (const int m : sizes) {
        cellSizes.push_back(m);
        cellTypes.push_back(m == 3 ? typeOf3 : m == 4 ? typeOf4 : otherType);
    }
}

// Data the model has no place for. They are named in the warning; in binary files they are
// stepped over by their sizes (in ASCII files their lines are passed over as unknown lines).
void VtkReader::passOverAttribute() {
    static constexpr const char* kNotShown[] = {
        "VECTORS",       "NORMALS",    "TENSORS",     "TENSORS6", "TEXTURE_COORDINATES",
        "COLOR_SCALARS", "GLOBAL_IDS", "PEDIGREE_IDS"};
    for (const char* keyword : kNotShown)
        if (isKeyword(fields, keyword)) {
            const std::string_view name = fields.size() > 1 ? fields[1] : std::string_view();
            leftOut << QLatin1String(keyword) + QLatin1Char(' ') +
                           QString::fromUtf8(name.data(), int(name.size()));
        }
    if (!binary) return;
    auto field = [&](size_t k) { return k < fields.size() ? fields[k] : std::string_view(); };
    if (isKeyword(fields, "VECTORS") || isKeyword(fields, "NORMALS")) {
        skipValues(checkedProduct(dataCount, 3), field(2));
    } else if (isKeyword(fields, "TENSORS")) {
        skipValues(checkedProduct(dataCount, 9), field(2));
    } else if (isKeyword(fields, "TENSORS6")) {
        skipValues(checkedProduct(dataCount, 6), field(2));
    } else if (isKeyword(fields, "TEXTURE_COORDINATES")) {
        requireFields(fields.size(), 4);
        skipValues(checkedProduct(dataCount, countField(fields[2])), fields[3]);
    } else if (isKeyword(fields, "COLOR_SCALARS")) {
        requireFields(fields.size(), 3);
        skipValues(checkedProduct(dataCount, countField(fields[2])), "unsigned_char");
    } else if (isKeyword(fields, "GLOBAL_IDS") || isKeyword(fields, "PEDIGREE_IDS")) {
        skipValues(dataCount, field(2));
    } else if (isKeyword(fields, "SCALARS")) {
        // Scalars of a section whose count matches neither the vertices nor the cells.
        requireFields(fields.size(), 3);
        const long long components = fields.size() > 3 ? countField(fields[3]) : 1;
        const std::string_view type = fields[2];
        skipLookupTable();
        skipValues(checkedProduct(dataCount, components), type);
    } else if (isKeyword(fields, "LOOKUP_TABLE")) {
        // A colour table: four bytes per entry.
        requireFields(fields.size(), 3);
        skipValues(checkedProduct(countField(fields[2]), 4), "unsigned_char");
    }
}

void VtkReader::passOver(const char* what, std::string_view name, long long values, std::string_view type) {
    leftOut << QLatin1String(what) + QLatin1Char(' ') + QString::fromUtf8(name.data(), int(name.size()));
    skipValues(values, type);
}

// Field data of the whole dataset (a time value, a title) before the points: not shown.
void VtkReader::skipDatasetField() {
    const int arrays = fields.size() > 2 ? intField(fields[2]) : 1;
    std::vector<std::string_view> f;
    for (int a = 0; a < arrays && !stopped; ++a) {
        requireFields(splitFields(cur.nextLine(), f), 4);
        skipValues(checkedProduct(countField(f[1]), countField(f[2])), f[3]);
    }
}

// `count` values of `size` bytes at the cursor, which moves past them; a count the rest of the
// file cannot hold fails with code 6.
const char* VtkReader::takeBinary(long long count, int size) {
    if (count < 0) throw errors(LoadResult::UnknownError);
    ByteCursor bytes(cur.data() + cur.position(), cur.remaining());
    const char* p = bytes.take((unsigned long long)count, size_t(size));
    cur.seek(size_t(bytes.position() - cur.data()));
    return p;
}

void VtkReader::stopAt(std::string_view type) {
    stopped = true;
    leftOut << QStringLiteral("everything from the first array of type ") +
                   QString::fromUtf8(type.data(), int(type.size())) + QStringLiteral(" on");
}

// A data array's values: false when an ASCII file ends before all of them (the array is
// dropped), or when a binary array's type has no size (reading stops there).
bool VtkReader::readValues(long long count, std::string_view type, std::vector<double>& out) {
    if (!binary) return readReals(cur, count, out);
    const Scalar t = binaryType(type);
    if (t == Scalar::None) {
        stopAt(type);
        return false;
    }
    const char* p = takeBinary(count, scalarSize(t));
    out.clear();
    reserveLarge(out, size_t(count));
    out.resize(size_t(count));
    decodeReals(p, size_t(count), t, swap, out.data());
    return true;
}

bool VtkReader::skipValues(long long count, std::string_view type) {
    if (!binary) {
        ValueStream skipped(cur);
        return skipped.skip(count);
    }
    const Scalar t = binaryType(type);
    if (t == Scalar::None) {
        stopAt(type);
        return false;
    }
    takeBinary(count, scalarSize(t));
    return true;
}

std::unique_ptr<Mesh> VtkReader::buildMesh() {
    auto mesh = std::make_unique<Mesh>();
    mesh->CountOfVertices = vertexCount;
    mesh->Vertices = std::move(vertices);
    if (!storePendingCells(*mesh)) {
        unpackPending();
        storeListedCells(*mesh);
    }
    return mesh;
}

// Binary cells whose every cell is a linear cell of its type go from the file's bytes straight
// into the kind tables; false (nothing stored) for any other file, which takes the lists.
bool VtkReader::storePendingCells(Mesh& mesh) {
    if (!cellsPending || !typesPending || !cellSizes.empty() || !cellTypes.empty() ||
        pendingTypes.count != pendingCellCount)
        return false;
    // The store checks against the vertex count of now; the cells' own came first.
    if (vertexCount != uncheckedVertexCount) checkPendingCells();
    StoredCells cells = pendingCells;
    cells.types = pendingTypes;
    std::vector<unsigned char> kindOf;
    if (!storeLinearCells(cells, vertexCount, mesh, cellArrays.empty() ? nullptr : &kindOf)) return false;
    cellsUnchecked = false;  // stored, so every count and index was right
    if (!cellArrays.empty()) {
        prepareCellData(mesh);
        for (size_t c = 0; c < kindOf.size(); ++c) appendCellData(mesh, kindOf[c], c, 1);
    }
    cellsPending = typesPending = false;
    return true;
}

// Makes the cell-data tables of the kinds the mesh holds, sized for its primitives.
void VtkReader::prepareCellData(Mesh& mesh) {
    const int arrays = int(cellArrays.size());
    if (arrays == 0) return;
    if (asCellFunctions) {
        mesh.CountOfCellFunctions = arrays;
        mesh.CellFunctions.assign(KIND_COUNT, {});
    } else {
        mesh.Materials.assign(KIND_COUNT, {});
    }
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        const size_t count = size_t(mesh.CountOfPrimitives[size_t(kind)]);
        if (count == 0) continue;
        if (asCellFunctions)
            mesh.CellFunctions[size_t(kind)].reserve(count * size_t(arrays));
        else
            mesh.Materials[size_t(kind)].reserve(count);
    }
}

// The cell data of file cell `cell` for the `stored` primitives it became.
void VtkReader::appendCellData(Mesh& mesh, int kind, size_t cell, int stored) {
    const int arrays = int(cellArrays.size());
    if (arrays == 0) return;
    auto cellValue = [&](int array) {
        const std::vector<double>& values = cellArrays[size_t(array)];
        return cell < values.size() ? values[cell] : 0.0;
    };
    for (int t = 0; t < stored; ++t) {
        if (asCellFunctions)
            for (int a = 0; a < arrays; ++a) mesh.CellFunctions[size_t(kind)].push_back(cellValue(a));
        else
            mesh.Materials[size_t(kind)].push_back(materialOf(cellValue(0)));
    }
}

void VtkReader::storeListedCells(Mesh& mesh) {
    const size_t cells = std::min(cellTypes.size(), cellSizes.size());
    // Where each cell starts in the connectivity list, and the kind it is stored as (0: skipped).
    std::vector<size_t> start(cells);
    std::vector<int> kindOf(cells, 0);
    size_t position = 0;
    bool reported = false;
    for (size_t c = 0; c < cells; ++c) {
        start[c] = position;
        const int m = cellSizes[c];
        const bool inList = position + size_t(m) <= connectivity.size();
        if (cellTypes[c] == kStripType) {
            if (inList && m >= 3) {
                kindOf[c] = 3;
                mesh.CountOfPrimitives[3] += m - 2;
            }
        } else {
            const CellKind k = kindOfType(cellTypes[c]);
            if (k.kind != 0 && m == k.count && inList) {
                kindOf[c] = k.kind;
                ++mesh.CountOfPrimitives[size_t(k.kind)];
            } else if (k.kind == 0 && !reported) {
                reported = true;
                qDebug() << "Unknow element in VTK! line:" << position << "elem" << cellTypes[c];
            }
        }
        position += size_t(m);
    }

    prepareCellData(mesh);
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        const size_t count = size_t(mesh.CountOfPrimitives[size_t(kind)]);
        if (count > 0) mesh.Primitives[size_t(kind)].reserve(count * size_t(verticesOfKind(kind)));
    }
    for (size_t c = 0; c < cells; ++c) {
        const int kind = kindOf[c];
        if (kind == 0) continue;
        std::vector<int>& prims = mesh.Primitives[size_t(kind)];
        const int* p = connectivity.data() + start[c];
        int stored = 1;
        if (cellTypes[c] == kStripType) {
            // Every triangle keeps the winding of the strip's listing: (p[l-1], p[l], p[l+1]).
            stored = cellSizes[c] - 2;
            for (int l = 1; l + 1 < cellSizes[c]; ++l) prims.insert(prims.end(), {p[l - 1], p[l], p[l + 1]});
        } else {
            const VtkCellType t = vtkCellType(cellTypes[c]);
            for (int i = 0; i < t.corners; ++i) prims.push_back(p[t.order ? t.order[i] : i]);
        }
        appendCellData(mesh, kind, c, stored);
    }
}

std::unique_ptr<Grid> VtkReader::buildGrid() {
    auto grid = std::make_unique<Grid>();
    grid->SizeI = sizes[0];
    grid->SizeJ = sizes[1];
    grid->SizeK = sizes[2];
    grid->CountOfVertices = vertexCount;
    grid->Vertices = std::move(vertices);
    grid->CountOfCellFunctions = int(gridCellFunctions.size());
    grid->CellFunctions = std::move(gridCellFunctions);
    return grid;
}

void VtkReader::run(ModelClass* model) {
    try {
        readAll(model);
    } catch (...) {
        checkPendingCells();  // a fault in the cells came first in the file
        throw;
    }
}

void VtkReader::readAll(ModelClass* model) {
    readHeader();
    if (dataset == Dataset::Regular)
        readRegularGeometry();
    else
        readPoints();
    while (!cur.atEnd() && !stopped) {
        const std::string_view line = cur.nextLine();
        if (line.empty()) break;
        readSection(line);
    }
    if (!leftOut.isEmpty()) {
        checkPendingCells();  // no warning for a file that fails
        qWarning().noquote() << "VTK file: left out what the model cannot show:"
                             << leftOut.join(QStringLiteral(", "));
        model->loadNotes
            << QStringLiteral("Left out on loading: %1.").arg(leftOut.join(QStringLiteral(", ")));
    }

    std::unique_ptr<Mesh> mesh;
    std::unique_ptr<Grid> grid;
    if (structured())
        grid = buildGrid();
    else
        mesh = buildMesh();
    Zone& z = mesh ? static_cast<Zone&>(*mesh) : static_cast<Zone&>(*grid);
    z.ZoneNumber = 0;
    z.CountOfFunctions = int(functions.size());
    z.Functions = std::move(functions);
    z.FunctionIsMaterial.assign(size_t(z.CountOfFunctions), 0);

    if (!title.isEmpty()) model->name = title;
    model->functionNames += functionNames;
    model->cellFunctionNames += cellFunctionNames;
    if (mesh)
        model->meshes.append(mesh.release());
    else
        model->grids.append(grid.release());
}

}  // namespace

int parseVTK(ModelClass* model, const QByteArray& bytes, const ViewConfig& config) {
    return parseVTK(model, ByteSpan(bytes), config);
}

int parseVTK(ModelClass* model, ByteSpan bytes, const ViewConfig& config) {
    TextCursor cursor(bytes);
    return guardedRun("Error number: ", cursor.lineCounter, [&] {
        VtkReader reader(cursor, config);
        reader.run(model);
    });
}

int readVTK(ModelClass* model, const QString& path, const ViewConfig& config) {
    FileBytes file;
    if (const int opened = file.open(path)) return opened;
    file.mapAllPages();
    return parseVTK(model, file.bytes(), config);
}
