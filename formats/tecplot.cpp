// Tecplot ASCII reader. The header and each zone header are keyword driven and read with
// regular expressions (they are short); the data behind them goes through the line cursor and
// from_chars, since a structured grid of a few million points is the common case.
#include <QDebug>
#include <QLoggingCategory>
#include <QRegExp>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/formats.h"
#include "formats/textio.h"
#include "model/modelclass.h"

namespace {

enum ZoneType {
    Ordered = 0,
    LineSegments = 1,
    Triangles = 2,
    Quadrilaterals = 3,
    Polygons = 4,
    Tetrahedra = 5,
    Bricks = 6,
    Polyhedra = 7,
};

constexpr size_t npos = std::string_view::npos;

inline bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Where `key` stands in the line as a word of its own, outside double quotes (ignoring case):
// a variable called "Zone" or a title holding "VARIABLES" is not a keyword.
size_t findKey(std::string_view line, std::string_view key) {
    bool quoted = false;
    for (size_t i = 0; i + key.size() <= line.size(); ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted || (i > 0 && isLetter(line[i - 1]))) continue;
        if (!startsWithNoCase(line.substr(i), key)) continue;
        if (i + key.size() < line.size() && isLetter(line[i + key.size()])) continue;
        return i;
    }
    return npos;
}

inline bool hasKey(std::string_view line, std::string_view key) { return findKey(line, key) != npos; }

inline QString qstr(std::string_view s) { return QString::fromUtf8(s.data(), int(s.size())); }

// Headers commonly write "I=3, J=2," and data "1.0, 2.0": one trailing comma is not part of
// the number.
inline std::string_view withoutComma(std::string_view f) {
    if (!f.empty() && f.back() == ',') f.remove_suffix(1);
    return f;
}

// Fortran writers spell the exponent with D ("1.5D+00"); it means what E means.
double realField(std::string_view f) {
    f = withoutComma(f);
    double value = 0;
    if (parseReal(f, value)) return value;
    const size_t d = f.find_first_of("Dd");
    if (d == npos || f.size() > 64) return 0;
    char buffer[64];
    std::copy(f.begin(), f.end(), buffer);
    buffer[d] = 'e';
    return parseReal(std::string_view(buffer, f.size()), value) ? value : 0;
}

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A zone header ends at the first line that starts with a number, however it is spelt
// ("-.5", "+1", "1.5D+00", "2,"): that line is data.
bool isDataLine(std::string_view line) {
    size_t i = 0;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) ++i;
    if (i < line.size() && line[i] == '.') ++i;
    return i < line.size() && isDigit(line[i]);
}

// A file's size bounds what it can hold: text needs at least two bytes a value (the last one
// may lack its separator).
void requireValues(long long values, const TextCursor& cursor) {
    if (values < 0) throw errors(LoadResult::UnknownError);
    if ((unsigned long long)values > (cursor.remaining() + 1) / 2) throw errors(LoadResult::UnexpectedEnd);
}

// The first `count` fields of a line as reals; false when the line has fewer.
bool scanReals(std::string_view line, double* out, int count) {
    const char* p = line.data();
    const char* end = p + line.size();
    for (int i = 0; i < count; ++i) {
        const std::string_view field = takeField(p, end);
        if (field.empty()) return false;
        out[i] = realField(field);
    }
    return true;
}

// Values taken one after another across lines, as block data are written.
class ValueStream {
public:
    explicit ValueStream(TextCursor& cursor) : cursor_(cursor) {}

    double next() {
        for (;;) {
            const std::string_view field = takeField(p_, end_);
            if (!field.empty()) return realField(field);
            const std::string_view line = cursor_.nextDataLine();
            if (line.empty()) throw errors(LoadResult::UnexpectedEnd);
            p_ = line.data();
            end_ = p_ + line.size();
        }
    }

private:
    TextCursor& cursor_;
    const char* p_ = nullptr;
    const char* end_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// File header

// Variable names are the quoted texts of the line, each kept whole: a name may hold "=" or the
// word VARIABLES, and dropping one would slide the names after it onto the wrong columns.
// Unquoted text (the keyword, "=", commas) is not a name.
void appendNames(std::string_view text, QStringList& names) {
    size_t at = text.find('"');
    while (at != npos) {
        const size_t close = text.find('"', at + 1);
        const size_t end = close == npos ? text.size() : close;
        names << qstr(text.substr(at + 1, end - at - 1));
        if (close == npos) break;
        at = text.find('"', close + 1);
    }
}

QString firstPiece(const QString& text) {
    const QStringList pieces = text.split(QLatin1Char('"'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.first();
}

// TITLE = "name", also with the value on the next line. Returns the title; `line` becomes the
// last line read, with the title text removed so the tests that follow do not see it.
QString readTitle(TextCursor& cursor, QString& line) {
    const QStringList parts = line.split(QLatin1Char('='));
    QString title;
    if (parts.size() == 1) {
        line = qstr(cursor.nextDataLine());
        QString last;
        for (const QString& p : line.split(QLatin1Char('=')))
            if (!p.isEmpty()) last = p;
        title = firstPiece(last.trimmed());
    } else if (parts[1].trimmed().size() < 2) {
        line = qstr(cursor.nextDataLine());
        title = firstPiece(line);
    } else {
        // A quoted title runs to its closing quote, "=" and all.
        const QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
        const int close = value.indexOf(QLatin1Char('"'), 1);
        title = value.startsWith(QLatin1Char('"')) && close > 1 ? value.mid(1, close - 1)
                                                                : firstPiece(parts[1].trimmed());
    }
    if (!title.isEmpty()) {
        const int at = line.indexOf(title, 0, Qt::CaseInsensitive);
        if (at >= 0) line.remove(at, title.size());
    }
    return title;
}

// ---------------------------------------------------------------------------------------------
// Zone header

struct ZoneHeader {
    QString title;
    int type = Ordered;
    bool point = false;
    long long size[3] = {-1, -1, -1};  // I, J, K; -1 when absent
    long long nodes = -1, elements = -1;
    std::vector<int> cellCentred;  // 1-based variable numbers, sorted, unclamped
};

// The ZONE line (from its keyword on) and the lines after it up to the first data line, which
// is left unread. Keys may stand on any of these lines, in any order.
QString gatherHeader(TextCursor& cursor, std::string_view zoneLine) {
    QString text = qstr(zoneLine);
    for (;;) {
        const size_t pos = cursor.position();
        const int counter = cursor.lineCounter;
        const std::string_view line = cursor.nextDataLine();
        if (line.empty()) break;
        if (isDataLine(line) || hasKey(line, "ZONE")) {
            cursor.seek(pos);
            cursor.lineCounter = counter;
            break;
        }
        text += QLatin1Char('\n');
        text += qstr(line);
    }
    return text;
}

// A key is preceded by a non-letter (or starts the text or a line) and followed by "=".
QRegExp keyPattern(const char* keys) {
    return QRegExp(QStringLiteral("(^|[^A-Za-z])(") + QLatin1String(keys) + QStringLiteral(")\\s*=\\s*"),
                   Qt::CaseInsensitive);
}

// The value of a key: the text after "KEY =" up to a blank or a comma. The first key of the
// alternatives "A|B" not preceded by a letter wins, as with keyPattern; scanned by hand because
// a regular expression per key and zone dominated the load of files with many small zones.
// Case-insensitive match of a text character with a key letter; ASCII inline, as Qt's case
// tables cost most of a tiny zone's header scan.
inline bool sameLetter(QChar c, char key) {
    const ushort u = c.unicode();
    const ushort k = ushort(key >= 'A' && key <= 'Z' ? key + 32 : key);
    if (u < 128) return ushort(u >= 'A' && u <= 'Z' ? u + 32 : u) == k;
    return c.toLower().unicode() == k;
}

bool keyValue(const QString& text, const char* keys, QString* value) {
    const int size = text.size();
    for (int at = 0; at < size; ++at) {
        if (at > 0 && text[at - 1].unicode() < 128 && isLetter(char(text[at - 1].unicode()))) continue;
        for (const char* alt = keys; *alt;) {
            const char* altEnd = alt;
            while (*altEnd && *altEnd != '|') ++altEnd;
            int i = at;
            const char* k = alt;
            while (k < altEnd && i < size && sameLetter(text[i], *k)) ++i, ++k;
            if (k == altEnd) {
                while (i < size && text[i].isSpace()) ++i;
                if (i < size && text[i] == QLatin1Char('=')) {
                    for (++i; i < size && text[i].isSpace(); ++i) {
                    }
                    int end = i;
                    while (end < size && !text[end].isSpace() && text[end] != QLatin1Char(',')) ++end;
                    *value = text.mid(i, end - i);
                    return true;
                }
            }
            alt = *altEnd ? altEnd + 1 : altEnd;
        }
    }
    return false;
}

bool keyNumber(const QString& text, const char* keys, long long* number) {
    QString value;
    if (!keyValue(text, keys, &value)) return false;
    const QByteArray latin = value.toLatin1();
    *number = countField(std::string_view(latin.constData(), size_t(latin.size())));
    return true;
}

int zoneTypeCode(const QString& word) {
    // Substring tests, first match wins; the old names (TRIANGLE, BRICK, ...) match too.
    static const struct {
        const char* test;
        int code;
    } kTypes[] = {{"ORDERED", Ordered},    {"LINESEG", LineSegments},
                  {"TRIANGLE", Triangles}, {"QUADRILATERAL", Quadrilaterals},
                  {"FEPOLYGON", Polygons}, {"TETRAHEDRON", Tetrahedra},
                  {"BRICK", Bricks},       {"FEPOLYHEDRAL", Polyhedra}};
    for (const auto& t : kTypes)
        if (word.contains(QLatin1String(t.test), Qt::CaseInsensitive)) return t.code;
    return Ordered;
}

// Adds the numbers of "4", "4-6" or "4,5,7-9" that lie within lo..hi.
void addNumbers(const QString& list, int lo, int hi, std::vector<int>& out) {
    for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = item.split(QLatin1Char('-'));
        bool ok1 = false, ok2 = true;
        const long long a = ends[0].trimmed().toLongLong(&ok1);
        const long long b = ends.size() > 1 ? ends[1].trimmed().toLongLong(&ok2) : a;
        if (!ok1 || !ok2) continue;
        for (long long v = std::max<long long>(a, lo); v <= std::min<long long>(b, hi); ++v)
            out.push_back(int(v));
    }
}

// VARLOCATION=([4-6]=CELLCENTERED, [1-3]=NODAL) or the positional form
// VARLOCATION=(NODAL, NODAL, NODAL, CELLCENTERED). Only numbers within lo..hi are kept.
std::vector<int> cellCentredVariables(const QString& text, int lo, int hi) {
    std::vector<int> out;
    QRegExp rx = keyPattern("VARLOCATION");
    const int at = rx.indexIn(text);
    if (at < 0 || lo > hi) return out;
    QString list = text.mid(at + rx.matchedLength());
    if (list.startsWith(QLatin1Char('('))) {
        const int close = list.indexOf(QLatin1Char(')'));
        list = list.mid(1, close < 0 ? -1 : close - 1);
    } else {
        int end = 0;
        while (end < list.size() && !list[end].isSpace()) ++end;
        list.truncate(end);
    }
    // Entries are separated by commas outside brackets.
    int depth = 0, start = 0, position = 0;
    for (int i = 0; i <= list.size(); ++i) {
        const QChar ch = i < list.size() ? list.at(i) : QChar(QLatin1Char(','));
        if (ch == QLatin1Char('[')) ++depth;
        if (ch == QLatin1Char(']') && depth > 0) --depth;
        if (ch != QLatin1Char(',') || depth > 0) continue;
        const QString entry = list.mid(start, i - start).trimmed();
        start = i + 1;
        if (entry.isEmpty()) continue;
        const bool cell = entry.contains(QLatin1String("CELLCENTERED"), Qt::CaseInsensitive);
        if (entry.startsWith(QLatin1Char('['))) {
            const int close = entry.indexOf(QLatin1Char(']'));
            if (cell && close > 0) addNumbers(entry.mid(1, close - 1), lo, hi, out);
        } else {
            ++position;
            if (cell && position >= lo && position <= hi) out.push_back(position);
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Interprets a gathered zone header. The quoted title is taken first and every quoted text is
// then blanked, so nothing a user typed between quotes is read as a key.
ZoneHeader parseZoneHeader(const QString& gathered, QString* keysText) {
    ZoneHeader h;
    QString text = gathered;
    // The first T = " not inside a longer word; scanned by hand, as a pattern built per zone
    // costs more than the rest of a tiny zone's read.
    int from = -1, start = -1;
    for (int t = 0; t < text.size() && from < 0; ++t) {
        if (!sameLetter(text[t], 't')) continue;
        if (t > 0 && text[t - 1].unicode() < 128 && isLetter(char(text[t - 1].unicode()))) continue;
        int i = t + 1;
        while (i < text.size() && text[i].isSpace()) ++i;
        if (i >= text.size() || text[i] != QLatin1Char('=')) continue;
        for (++i; i < text.size() && text[i].isSpace(); ++i) {
        }
        if (i >= text.size() || text[i] != QLatin1Char('"')) continue;
        from = t;
        start = i + 1;
    }
    if (from >= 0) {
        int close = text.indexOf(QLatin1Char('"'), start);
        if (close < 0) close = text.size();
        h.title = text.mid(start, close - start).trimmed();
        text.remove(from, std::min(close + 1, int(text.size())) - from);
    }
    QString keys;
    keys.reserve(text.size());
    bool quoted = false;
    for (QChar ch : text) {
        if (ch == QLatin1Char('"')) quoted = !quoted;
        if (!quoted || ch == QLatin1Char('"')) keys += ch;
    }

    QString word;
    if (keyValue(keys, "ZONETYPE", &word) || keyValue(keys, "ET", &word)) h.type = zoneTypeCode(word);
    QString packing;
    if (keyValue(keys, "DATAPACKING|F", &packing) && !packing.isEmpty())
        h.point = packing.contains(QLatin1String("POINT"), Qt::CaseInsensitive);
    if (h.type == Ordered) {
        keyNumber(keys, "I", &h.size[0]);
        keyNumber(keys, "J", &h.size[1]);
        keyNumber(keys, "K", &h.size[2]);
    } else {
        keyNumber(keys, "NODES|N", &h.nodes);
        keyNumber(keys, "ELEMENTS|E", &h.elements);
    }
    *keysText = keys;
    return h;
}

// ---------------------------------------------------------------------------------------------
// The read

void takeCoordinateColumns(Grid& grid, int own, int coordinates, const std::vector<int>& cells);

class TecplotReader {
public:
    // `source`, when given, is the file behind `bytes`: the zones read give back its pages.
    explicit TecplotReader(ByteSpan bytes, FileBytes* source = nullptr) : cursor(bytes), source_(source) {}

    void read(const ByteSpan* solution);
    void install(ModelClass* model);

    TextCursor cursor;

private:
    void readZone(std::string_view zoneLine);
    void readElementZone(const ZoneHeader& h, const QString& keys);
    void readOrderedZone(const ZoneHeader& h, const QString& keys);
    void readElements(Mesh& mesh, int kind, int nodesPer, int count);
    bool readSolution(ByteSpan bytes);
    std::string_view nextZoneLine(std::string_view line);

    QString title_;
    QStringList names_;  // every variable, the coordinates included until the end
    QStringList cellNames_;
    int variables_ = 0;  // c: the names known at the first zone
    std::vector<std::unique_ptr<Mesh>> meshes_;
    std::vector<std::unique_ptr<Grid>> grids_;
    int zonesRead_ = 0;
    bool anyElementZone_ = false;
    int maxOrderedCoordinates_ = 0;
    bool lastBlock_ = false;
    std::vector<int> lastCellCentred_;  // of the last zone read, 1-based among all variables
    // Per grid: its own coordinate count d and its cell-centred variables.
    std::vector<int> gridCoordinates_;
    std::vector<std::vector<int>> gridCells_;
    std::vector<std::string_view> fields_;
    FileBytes* source_;
};

std::string_view TecplotReader::nextZoneLine(std::string_view line) {
    while (!line.empty() && !hasKey(line, "ZONE")) line = cursor.nextDataLine();
    return line;
}

void TecplotReader::read(const ByteSpan* solution) {
    // File header: TITLE, FILETYPE and VARIABLES up to the first ZONE line.
    std::string_view line = cursor.nextDataLine();
    std::string buffer;  // holds a header line after the title was cut out of it
    while (!line.empty()) {
        bool reread = false;
        if (hasKey(line, "TITLE")) {
            QString text = qstr(line);
            title_ = readTitle(cursor, text);
            buffer = text.toStdString();
            line = buffer;
        }
        if (hasKey(line, "ZONE")) break;
        // FILETYPE (FULL, GRID or SOLUTION) changes nothing.
        const size_t at = findKey(line, "VARIABLES");
        if (at != npos) {
            // Names continue on lines that start with a quote.
            std::string_view part = line.substr(at);
            for (;;) {
                const size_t zone = findKey(part, "ZONE");
                appendNames(part.substr(0, zone), names_);
                if (zone != npos) break;
                line = cursor.nextDataLine();
                part = line;
                if (line.empty() || line[0] != '"') {
                    reread = true;
                    break;
                }
            }
            if (hasKey(line, "ZONE")) break;
        }
        if (!reread) line = cursor.nextDataLine();
    }
    variables_ = names_.size();

    line = nextZoneLine(line);
    while (!line.empty()) {
        readZone(line.substr(findKey(line, "ZONE")));
        // The text read so far is in the zones now: a file of a million small zones would
        // otherwise keep its 70 MB resident on top of the model's peak.
        if (source_) source_->releaseBefore(cursor.position());
        line = nextZoneLine(cursor.nextDataLine());
    }

    if (meshes_.empty() && grids_.empty()) throw errors(LoadResult::NoPoints);
    long long vertices = 0;
    for (const auto& m : meshes_) vertices += m->CountOfVertices;
    for (const auto& g : grids_) vertices += g->CountOfVertices;
    if (vertices == 0) throw errors(LoadResult::NoPoints);

    // The coordinate names go once: three when any finite-element zone was read, else the most
    // coordinates of an ordered zone.
    const int coordinates = std::max(anyElementZone_ ? 3 : 0, maxOrderedCoordinates_);
    for (size_t k = 0; k < grids_.size(); ++k)
        takeCoordinateColumns(*grids_[k], gridCoordinates_[k], coordinates, gridCells_[k]);
    names_.erase(names_.begin(), names_.begin() + std::min(coordinates, int(names_.size())));
    std::vector<int> cellPositions;  // 0-based among the function names
    for (int v : lastCellCentred_) cellPositions.push_back(v - 1 - coordinates);

    if (lastBlock_ && solution && names_.isEmpty() && !grids_.empty()) {
        cellPositions.clear();
        if (readSolution(*solution))
            for (int v : lastCellCentred_) cellPositions.push_back(v - 1);
    }

    for (int p : cellPositions)
        if (p >= 0 && p < names_.size()) cellNames_ << names_[p];
    for (auto it = cellPositions.rbegin(); it != cellPositions.rend(); ++it)
        if (*it >= 0 && *it < names_.size()) names_.removeAt(*it);
}

void TecplotReader::install(ModelClass* model) {
    model->name = title_;
    model->functionNames = names_;
    model->cellFunctionNames = cellNames_;
    for (auto& m : meshes_) model->meshes.append(m.release());
    for (auto& g : grids_) model->grids.append(g.release());
}

void TecplotReader::readZone(std::string_view zoneLine) {
    // Built only when shown: a file of a million tiny zones would spend seconds on it.
    if (QLoggingCategory::defaultCategory()->isDebugEnabled())
        qDebug().noquote() << QString(71, QLatin1Char('-')) + QStringLiteral("\n\t\t\t\t\"") +
                                  qstr(zoneLine) + QLatin1Char('"');
    QString keys;
    const ZoneHeader h = parseZoneHeader(gatherHeader(cursor, zoneLine), &keys);
    // Line segments and polyhedra are not kept: their data are passed over by the search for
    // the next ZONE line.
    if (h.type == LineSegments || h.type == Polyhedra) return;
    if (h.type == Ordered)
        readOrderedZone(h, keys);
    else
        readElementZone(h, keys);
    ++zonesRead_;
}

void TecplotReader::readElements(Mesh& mesh, int kind, int nodesPer, int count) {
    // An absent kind reads as an empty one; a zone of points alone allocates no slot for it.
    if (count == 0) return;
    std::vector<int>& out = mesh.Primitives[size_t(kind)];
    out.resize(size_t(count) * size_t(nodesPer));
    const long long n = mesh.CountOfVertices;
    for (int e = 0; e < count; ++e) {
        const std::string_view line = cursor.nextDataLine();
        requireFields(splitFields(line, fields_), size_t(nodesPer));
        for (int j = 0; j < nodesPer; ++j) {
            const long long node = oneBasedIndexField(withoutComma(fields_[size_t(j)]));
            checkIndex(node, n, cursor.lineCounter);
            out[size_t(e) * size_t(nodesPer) + size_t(j)] = int(node);
        }
    }
    mesh.CountOfPrimitives[size_t(kind)] = count;
}

void TecplotReader::readElementZone(const ZoneHeader& h, const QString& keys) {
    if (h.nodes < 0 || h.elements < 0) {
        // A missing count is a header that never ended; a negative one a damaged file.
        throw errors(LoadResult::UnknownError);
    }
    int kind = 3, nodesPer = 3;
    switch (h.type) {
        case Triangles:
            kind = 3, nodesPer = 3;
            break;
        case Quadrilaterals:
        case Polygons:
            kind = 4, nodesPer = 4;
            break;
        case Tetrahedra:
            kind = KIND_TETRAHEDRON, nodesPer = 4;
            break;
        default:
            kind = KIND_HEXAHEDRON, nodesPer = 8;
            break;
    }
    const int n = checkedProduct(h.nodes, 1);
    const int e = checkedProduct(h.elements, 1);
    checkedProduct(n, 3);
    const int c = variables_;
    const int allVariables = std::max(c, 3);
    const std::vector<int> cells = h.point ? std::vector<int>() : cellCentredVariables(keys, 4, c);
    const int cellCount = int(cells.size());
    const int vertexFunctions = allVariables - 3 - cellCount;
    // Block data hold one block per variable: a file of X and Y only is flat (z is 0); without
    // any name the three coordinates are assumed.
    const int coordinateBlocks = h.point || c == 0 ? 3 : std::min(c, 3);
    long long values = (long long)checkedProduct(e, nodesPer) +
                       (long long)checkedProduct(n, coordinateBlocks + vertexFunctions) +
                       (long long)checkedProduct(e, cellCount);
    requireValues(values, cursor);

    auto mesh = std::make_unique<Mesh>();
    mesh->Name = h.title;
    mesh->ZoneNumber = zonesRead_;
    mesh->CountOfVertices = n;
    mesh->Vertices.assign(size_t(n) * 3, 0.0);
    mesh->CountOfFunctions = vertexFunctions;
    if (vertexFunctions > 0) {
        mesh->Functions.assign(size_t(vertexFunctions), std::vector<double>(size_t(n), 0.0));
        mesh->FunctionIsMaterial.assign(size_t(vertexFunctions), 0);
    }
    if (cellCount > 0) {
        mesh->CountOfCellFunctions = cellCount;
        mesh->CellFunctions.assign(KIND_COUNT, {});
        mesh->CellFunctions[size_t(kind)].assign(size_t(e) * size_t(cellCount), 0.0);
    }

    if (h.point) {
        std::vector<double> row(static_cast<size_t>(allVariables));
        for (int i = 0; i < n; ++i) {
            if (!scanReals(cursor.nextDataLine(), row.data(), allVariables))
                throw errors(LoadResult::UnexpectedEnd);
            std::copy(row.begin(), row.begin() + 3, mesh->Vertices.begin() + 3 * i);
            for (int f = 0; f < vertexFunctions; ++f)
                mesh->Functions[size_t(f)][size_t(i)] = row[size_t(3 + f)];
        }
    } else {
        ValueStream values(cursor);
        int vf = 0, cf = 0;
        for (int v = 1; v <= allVariables; ++v) {
            if (v > coordinateBlocks && v <= 3) continue;
            if (v <= 3) {
                for (int i = 0; i < n; ++i) mesh->Vertices[size_t(i) * 3 + size_t(v - 1)] = values.next();
            } else if (std::binary_search(cells.begin(), cells.end(), v)) {
                std::vector<double>& out = mesh->CellFunctions[size_t(kind)];
                for (int p = 0; p < e; ++p) out[size_t(p) * size_t(cellCount) + size_t(cf)] = values.next();
                ++cf;
            } else {
                std::vector<double>& out = mesh->Functions[size_t(vf++)];
                for (int i = 0; i < n; ++i) out[size_t(i)] = values.next();
            }
        }
    }

    readElements(*mesh, kind, nodesPer, e);
    mesh->Materials.assign(KIND_COUNT, {});
    if (e > 0) mesh->Materials[size_t(kind)].assign(size_t(e), 0);

    anyElementZone_ = true;
    lastBlock_ = !h.point;
    lastCellCentred_ = cells;
    meshes_.push_back(std::move(mesh));
}

// A grid of fewer sizes than the file's coordinate variables (a flat zone beside a volume zone)
// still holds a column for each of them: those columns are its remaining coordinates, not its
// first functions, or every function would sit under the name of the one before it.
void takeCoordinateColumns(Grid& grid, int own, int coordinates, const std::vector<int>& cells) {
    size_t vertexColumns = 0, cellColumns = 0;
    for (int v = own + 1; v <= coordinates; ++v) {
        if (std::binary_search(cells.begin(), cells.end(), v)) {
            ++cellColumns;
            continue;
        }
        if (vertexColumns < grid.Functions.size() && v <= 3) {
            const std::vector<double>& column = grid.Functions[vertexColumns];
            for (size_t i = 0; i < column.size(); ++i) grid.Vertices[i * 3 + size_t(v - 1)] = column[i];
        }
        ++vertexColumns;
    }
    vertexColumns = std::min(vertexColumns, grid.Functions.size());
    cellColumns = std::min(cellColumns, grid.CellFunctions.size());
    grid.Functions.erase(grid.Functions.begin(), grid.Functions.begin() + long(vertexColumns));
    grid.FunctionIsMaterial.erase(grid.FunctionIsMaterial.begin(),
                                  grid.FunctionIsMaterial.begin() + long(vertexColumns));
    grid.CountOfFunctions = int(grid.Functions.size());
    grid.CellFunctions.erase(grid.CellFunctions.begin(), grid.CellFunctions.begin() + long(cellColumns));
    grid.CountOfCellFunctions = int(grid.CellFunctions.size());
}

// Fills a grid's coordinates (the first `coordinates` variables) and its functions from block
// data: variable by variable, a value per vertex, or a value per cell for cell-centred ones.
void readGridBlock(ValueStream& values, Grid& grid, int coordinates, int variables,
                   const std::vector<int>& cells) {
    const size_t n = size_t(grid.CountOfVertices);
    for (int a = 0; a < coordinates; ++a)
        for (size_t i = 0; i < n; ++i) grid.Vertices[i * 3 + size_t(a)] = values.next();
    size_t vf = 0, cf = 0;
    for (int v = coordinates + 1; v <= variables; ++v) {
        std::vector<double>& out = std::binary_search(cells.begin(), cells.end(), v)
                                       ? grid.CellFunctions[cf++]
                                       : grid.Functions[vf++];
        for (double& x : out) x = values.next();
    }
}

// Sizes the function arrays of a grid: `vertexFunctions` per vertex, `cellFunctions` per cell.
void allocateGridFunctions(Grid& grid, int vertexFunctions, int cellFunctions) {
    grid.CountOfFunctions = vertexFunctions;
    grid.Functions.assign(size_t(vertexFunctions), std::vector<double>(size_t(grid.CountOfVertices), 0.0));
    grid.FunctionIsMaterial.assign(size_t(vertexFunctions), 0);
    grid.CountOfCellFunctions = cellFunctions;
    grid.CellFunctions.assign(size_t(cellFunctions), std::vector<double>(size_t(grid.cellCount()), 0.0));
}

void TecplotReader::readOrderedZone(const ZoneHeader& h, const QString& keys) {
    int d = 0;
    int size[3];
    for (int a = 0; a < 3; ++a) {
        const long long s = h.size[a];
        if (s == -1) {
            size[a] = 1;
            continue;
        }
        if (s < 0) throw errors(LoadResult::UnknownError);
        if (s == 0) throw errors(LoadResult::NoPoints);
        size[a] = checkedProduct(s, 1);
        ++d;
    }
    if (d == 0) throw errors(LoadResult::NoPoints);
    const int n = checkedProduct(size[0], size[1], size[2]);
    checkedProduct(n, 3);
    const int c = variables_;
    auto grid = std::make_unique<Grid>();
    grid->Name = h.title;
    grid->ZoneNumber = zonesRead_;
    grid->SizeI = size[0];
    grid->SizeJ = size[1];
    grid->SizeK = size[2];
    grid->CountOfVertices = n;
    const long long cellCount = grid->cellCount();

    const std::vector<int> cells = h.point ? std::vector<int>() : cellCentredVariables(keys, d + 1, c);
    const int functions = std::max(0, c - d);
    const int cellFunctions = int(cells.size());
    if (h.point)
        requireValues((long long)checkedProduct(n, std::max(c, d)), cursor);
    else
        requireValues((long long)checkedProduct(n, d + functions - cellFunctions) +
                          (long long)checkedProduct(cellCount, cellFunctions),
                      cursor);

    grid->Vertices.assign(size_t(n) * 3, 0.0);
    allocateGridFunctions(*grid, functions - cellFunctions, cellFunctions);

    if (h.point) {
        const int need = std::max(c, d);
        std::vector<double> row(static_cast<size_t>(need));
        for (int i = 0; i < n; ++i) {
            if (!scanReals(cursor.nextDataLine(), row.data(), need)) throw errors(LoadResult::UnexpectedEnd);
            std::copy(row.begin(), row.begin() + d, grid->Vertices.begin() + 3 * i);
            for (int f = 0; f < functions; ++f) grid->Functions[size_t(f)][size_t(i)] = row[size_t(d + f)];
        }
    } else {
        ValueStream values(cursor);
        readGridBlock(values, *grid, d, std::max(c, d), cells);
    }

    maxOrderedCoordinates_ = std::max(maxOrderedCoordinates_, d);
    lastBlock_ = !h.point;
    lastCellCentred_ = cells;
    gridCoordinates_.push_back(d);
    gridCells_.push_back(cells);
    grids_.push_back(std::move(grid));
}

// The companion solution file of a grid file written without values: its variables are all
// functions, its zones fill the grids in order. Returns whether it supplied the names; the
// cell-centred variables of its last zone are left in lastCellCentred_ (1-based).
bool TecplotReader::readSolution(ByteSpan bytes) {
    TextCursor sc(bytes);
    std::string_view line = sc.nextDataLine();
    while (!line.empty() && !hasKey(line, "VARIABLES")) line = sc.nextDataLine();
    if (line.empty()) {
        qDebug() << "Tecplot solution file without VARIABLES: ignored";
        return false;
    }
    QStringList names;
    std::string_view part = line.substr(findKey(line, "VARIABLES"));
    for (;;) {
        const size_t zone = findKey(part, "ZONE");
        appendNames(part.substr(0, zone), names);
        if (zone != npos) break;
        line = sc.nextDataLine();
        part = line;
        if (line.empty() || line[0] != '"') break;
    }
    if (names.isEmpty()) return false;
    const int c = names.size();
    try {
        std::vector<int> cells;
        line = part;
        while (!line.empty() && !hasKey(line, "ZONE")) line = sc.nextDataLine();
        for (size_t k = 0; k < grids_.size() && !line.empty(); ++k) {
            Grid& grid = *grids_[k];
            QString keys;
            const ZoneHeader h = parseZoneHeader(gatherHeader(sc, line.substr(findKey(line, "ZONE"))), &keys);
            const int own[3] = {grid.SizeI, grid.SizeJ, grid.SizeK};
            for (int a = 0; a < 3; ++a)
                if (h.size[a] != -1 && h.size[a] != own[a]) throw errors(LoadResult::NoPoints);
            cells = cellCentredVariables(keys, 1, c);
            const int cellFunctions = int(cells.size());
            requireValues((long long)checkedProduct(grid.CountOfVertices, c - cellFunctions) +
                              (long long)checkedProduct(grid.cellCount(), cellFunctions),
                          sc);
            allocateGridFunctions(grid, c - cellFunctions, cellFunctions);
            ValueStream values(sc);
            readGridBlock(values, grid, 0, c, cells);
            line = sc.nextDataLine();
            while (!line.empty() && !hasKey(line, "ZONE")) line = sc.nextDataLine();
        }
        lastCellCentred_ = cells;
    } catch (...) {
        qDebug() << "Tecplot solution file, line" << sc.lineCounter;
        throw;
    }
    names_ = names;
    return true;
}

}  // namespace

int parseTecplot(ModelClass* model, const QByteArray& bytes, const QByteArray* solution) {
    const ByteSpan values = solution ? ByteSpan(*solution) : ByteSpan();
    return parseTecplot(model, ByteSpan(bytes), solution ? &values : nullptr);
}

namespace {
int parseTecplotFile(ModelClass* model, ByteSpan bytes, const ByteSpan* solution, FileBytes* source) {
    TecplotReader reader(bytes, source);
    const int code = guardedRun("Error number:", reader.cursor.lineCounter, [&] { reader.read(solution); });
    if (code == LoadResult::Ok) reader.install(model);
    return code;
}
}  // namespace

int parseTecplot(ModelClass* model, ByteSpan bytes, const ByteSpan* solution) {
    return parseTecplotFile(model, bytes, solution, nullptr);
}

int readTecplot(ModelClass* model, const QString& path, const ViewConfig&) {
    FileBytes file;
    if (const int opened = file.open(path)) return opened;
    // The companion of run/grid.dat is run/grid_data.dat.
    const int slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString folder = path.left(slash + 1);
    const QStringList parts = path.mid(slash + 1).split(QLatin1Char('.'));
    const QString companion = folder + parts[0] + QStringLiteral("_data.") + parts.value(1);
    FileBytes solution;
    const int solutionOpened = solution.open(companion);
    if (solutionOpened == LoadResult::NoMemory) return LoadResult::NoMemory;
    const ByteSpan values = solution.bytes();
    return parseTecplotFile(model, file.bytes(), solutionOpened == LoadResult::Ok ? &values : nullptr, &file);
}
