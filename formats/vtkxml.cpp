// VTK XML files: unstructured grids (.vtu) and polygonal data (.vtp) become mesh zones,
// structured grids (.vts) and image data (.vti) grid zones, one zone per piece. Point data
// become vertex functions and cell data cell functions; an integer cell array named
// "material" becomes the materials. The parallel index files (.pvtu, .pvts) read their piece
// files side by side, one or more zones each.
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "formats/formats.h"
#include "formats/textio.h"
#include "formats/vtkcells.h"
#include "formats/vtkxmlarrays.h"
#include "model/modelclass.h"
#include "model/parallel.h"

namespace {

// Beyond this many vertices an image's generated points need a file of at least as many bytes:
// its extent alone cannot make the reader allocate without bound.
constexpr long long kGeneratedVertexAllowance = 1LL << 20;

// --- A small XML tag scanner: the files are machine-written, so only tags, attributes and the
// text between them matter. Appended raw data is no XML; the scan stops at <AppendedData>.

struct Attribute {
    // Both views point into the file's bytes and stay valid only while those bytes live.
    std::string_view name, value;
};

// One tag as nextTag parsed it. The same object is reused from tag to tag, its attributes cleared
// at each call, so views taken from it must be copied out or used before the next call.
struct Tag {
    std::string_view name;
    std::vector<Attribute> attributes;
    bool closing = false;
    bool selfClosing = false;
    size_t end = 0;  // just past '>'

    // Returns the first attribute with the key, or an empty view when there is none. Callers that
    // must tell a missing attribute from an empty one use has().
    std::string_view attribute(std::string_view key) const {
        for (const Attribute& a : attributes)
            if (a.name == key) return a.value;
        return {};
    }
    bool has(std::string_view key) const {
        for (const Attribute& a : attributes)
            if (a.name == key) return true;
        return false;
    }
};

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Returns the position of the first occurrence of `what` at or after `from`, or b.size when there
// is none. memchr jumps to the next byte that could start a match, and its range stops where a
// match would still fit. With b.size 10 and a three-byte `what`, no start beyond 7 is tried.
size_t find(ByteSpan b, size_t from, std::string_view what) {
    if (what.size() > b.size) return b.size;
    for (size_t i = from; i + what.size() <= b.size; ++i) {
        const void* hit = std::memchr(b.data + i, what[0], b.size - what.size() + 1 - i);
        if (!hit) return b.size;
        i = size_t(static_cast<const char*>(hit) - b.data);
        if (std::memcmp(b.data + i, what.data(), what.size()) == 0) return i;
    }
    return b.size;
}

// The next tag at or after `pos`; false at the end of the bytes. Declarations, comments and
// processing instructions are skipped; a tag cut off by the end of the file is damage.
bool nextTag(ByteSpan b, size_t& pos, Tag& tag) {
    for (;;) {
        // Looks for the next '<' from the current position; with none left the scan ends normally.
        const void* lt = pos < b.size ? std::memchr(b.data + pos, '<', b.size - pos) : nullptr;
        if (!lt) {
            pos = b.size;
            return false;
        }
        // `pos` now points just past '<'. A '<' in the last byte is a cut-off tag.
        pos = size_t(static_cast<const char*>(lt) - b.data) + 1;
        if (pos >= b.size) throw errors(LoadResult::UnexpectedEnd);
        // "<?" and "<!" open declarations and processing instructions, which end at the next '>'.
        // Comments end at "-->", because they may hold '>' themselves.
        if (b.data[pos] == '?' || b.data[pos] == '!') {
            const bool comment = b.size - pos >= 3 && std::memcmp(b.data + pos, "!--", 3) == 0;
            const size_t close = comment ? find(b, pos + 3, "-->") : find(b, pos, ">");
            if (close >= b.size) throw errors(LoadResult::UnexpectedEnd);
            pos = close + 1;
            continue;
        }
        break;
    }
    // The reused tag's attributes are cleared here; otherwise attributes from the previous tag
    // would remain.
    tag.attributes.clear();
    // A closing tag is marked and the '/' is skipped, so the name read next is the same as that of
    // its opening tag.
    tag.closing = b.data[pos] == '/';
    if (tag.closing) ++pos;
    const size_t nameStart = pos;
    while (pos < b.size && !isSpace(b.data[pos]) && b.data[pos] != '>' && b.data[pos] != '/') ++pos;
    tag.name = std::string_view(b.data + nameStart, pos - nameStart);
    tag.selfClosing = false;
    // Reads attributes until '>' or "/>". Running out of bytes is UnexpectedEnd, while malformed
    // syntax is UnknownError.
    for (;;) {
        while (pos < b.size && isSpace(b.data[pos])) ++pos;
        if (pos >= b.size) throw errors(LoadResult::UnexpectedEnd);
        const char c = b.data[pos];
        if (c == '>') {
            tag.end = ++pos;
            return true;
        }
        // A '/' must be followed directly by '>'; it then ends a self-closing tag such as
        // <DataArray .../>.
        if (c == '/') {
            if (pos + 1 >= b.size || b.data[pos + 1] != '>') throw errors(LoadResult::UnknownError);
            tag.selfClosing = true;
            pos += 2;
            tag.end = pos;
            return true;
        }
        // The key ends at white space, '=', '>' or '/'. Every attribute must then have '=' and a
        // quoted value.
        const size_t keyStart = pos;
        while (pos < b.size && !isSpace(b.data[pos]) && b.data[pos] != '=' && b.data[pos] != '>' &&
               b.data[pos] != '/')
            ++pos;
        const std::string_view key(b.data + keyStart, pos - keyStart);
        while (pos < b.size && isSpace(b.data[pos])) ++pos;
        if (pos >= b.size || b.data[pos] != '=') throw errors(LoadResult::UnknownError);
        ++pos;
        while (pos < b.size && isSpace(b.data[pos])) ++pos;
        // Either quote character may open a value; the value runs to the next occurrence of the
        // same quote.
        if (pos >= b.size || (b.data[pos] != '"' && b.data[pos] != '\''))
            throw errors(LoadResult::UnknownError);
        const char quote = b.data[pos++];
        const void* close = std::memchr(b.data + pos, quote, b.size - pos);
        if (!close) throw errors(LoadResult::UnexpectedEnd);
        const size_t valueEnd = size_t(static_cast<const char*>(close) - b.data);
        // The stored value is the raw text between the quotes; character references are resolved
        // only later, by xmlText.
        tag.attributes.push_back({key, std::string_view(b.data + pos, valueEnd - pos)});
        pos = valueEnd + 1;
    }
}

// Attribute text with its character references resolved (names may hold '&', '<' or quotes).
QString xmlText(std::string_view raw) {
    // Text without '&' is returned as it is, skipping the character-by-character copy.
    QString text = QString::fromUtf8(raw.data(), int(raw.size()));
    if (!text.contains(QLatin1Char('&'))) return text;
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        // Only an '&' with a ';' somewhere after it can start a reference; any other character is
        // copied as it stands.
        const int semicolon = text[i] == QLatin1Char('&') ? text.indexOf(QLatin1Char(';'), i) : -1;
        if (semicolon < 0) {
            out += text[i];
            continue;
        }
        // `entity` is the text between '&' and ';', for example "amp" in "&amp;".
        const QString entity = text.mid(i + 1, semicolon - i - 1);
        static const std::pair<const char*, char> kNamed[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        bool done = false;
        for (const auto& n : kNamed)
            if (entity == QLatin1String(n.first)) {
                out += QLatin1Char(n.second);
                done = true;
            }
        // Numeric references are decimal ("&#60;") or hexadecimal ("&#x3C;"). Only code points
        // from 1 to 0x10FFFF are turned into characters.
        if (!done && entity.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = entity.startsWith(QLatin1String("#x")) ? entity.mid(2).toUInt(&ok, 16)
                                                                     : entity.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF) {
                out += QString::fromUcs4(&code, 1);
                done = true;
            }
        }
        // An unknown reference is copied one character at a time, starting with its '&', so
        // "&foo;" stays in the text as it is.
        if (!done) {
            out += text[i];
            continue;
        }
        // After a resolved reference, the scan continues past its ';'.
        i = semicolon;
    }
    return out;
}

// --- What the tags describe.

enum class Dataset { Unstructured, Polygonal, Structured, Image };

// One <Piece> as scan collects it: its counts, extent and array descriptions. The arrays are
// decoded only later, when the piece is built into a zone.
struct Piece {
    long long points = 0;
    long long cells = 0;
    long long sectionCells[4] = {0, 0, 0, 0};  // Verts, Lines, Strips, Polys
    bool haveExtent = false;
    long long extent[6] = {0, 0, 0, 0, 0, 0};
    bool havePoints = false;
    VtkDataArray pointArray;
    // Cells: connectivity, offsets, types. PolyData: connectivity and offsets per section.
    struct Topology {
        bool haveConnectivity = false, haveOffsets = false, haveTypes = false;
        VtkDataArray connectivity, offsets, types;
    } topology[4];
    // Set when a "faces" array appears; the faces themselves are not read, and the polyhedra are
    // only reported as left out.
    bool polyhedra = false;
    std::vector<VtkDataArray> pointData, cellData;
};

// Which element the scan is inside, deciding where the next DataArray goes. Other covers every
// section whose arrays are ignored.
enum class Section { None, PointData, CellData, Points, Cells, Verts, Lines, Strips, Polys, Other };

// The sections of .vtp pieces in the order their cells are numbered for cell data.
constexpr Section kPolySections[4] = {Section::Verts, Section::Lines, Section::Polys, Section::Strips};

// A missing or blank attribute reads as 0; any other text goes through countField.
long long integerAttribute(const Tag& tag, std::string_view key) {
    const std::string_view v = trimmed(tag.attribute(key));
    return v.empty() ? 0 : countField(v);
}

// Six integer bounds (low and high for i, j and k) from the Extent attribute; each must fit an
// int.
void readExtent(std::string_view text, long long extent[6]) {
    std::vector<std::string_view> f;
    requireFields(splitFields(text, f), 6);
    for (int i = 0; i < 6; ++i) {
        extent[i] = countField(f[size_t(i)]);
        if (extent[i] < INT_MIN || extent[i] > INT_MAX) throw errors(LoadResult::UnknownError);
    }
}

// Fields that are missing leave the earlier values in place, so a short or missing Spacing keeps
// the defaults of 1. Fields beyond `n` are ignored.
void readReals(std::string_view text, double* out, int n) {
    std::vector<std::string_view> f;
    splitFields(text, f);
    for (int i = 0; i < n && size_t(i) < f.size(); ++i) out[i] = toDouble(f[size_t(i)]);
}

// What a file holds that the model cannot show, gathered while reading, said in one line.
class LeftOut {
public:
    // Items keep the order in which they were first added; repeats are dropped, so each reason
    // appears once in the line.
    void add(const QString& what) {
        if (!items_.contains(what)) items_.append(what);
    }
    void merge(const LeftOut& other) {
        for (const QString& s : other.items_) add(s);
    }
    QString line() const {
        return items_.isEmpty()
                   ? QString()
                   : QStringLiteral("Left out on loading: %1.").arg(items_.join(QLatin1String(", ")));
    }

private:
    QStringList items_;
};

// One zone of the result with the names of its functions, in its own order.
struct ZoneResult {
    // Exactly one of mesh and grid is set once the zone has been built; zone() takes the grid
    // whenever mesh is null.
    std::unique_ptr<Mesh> mesh;
    std::unique_ptr<Grid> grid;
    QStringList functionNames, cellFunctionNames;
    Zone& zone() { return mesh ? static_cast<Zone&>(*mesh) : static_cast<Zone&>(*grid); }
};

struct FileResult {
    std::vector<ZoneResult> zones;
    LeftOut leftOut;
};

// scan() collects the root settings, the pieces and their array descriptions; read() then builds
// each piece into a zone. context_ holds the file-wide settings every array decode needs: byte
// order, header size, compression and where the appended data starts.
class XmlReader {
public:
    explicit XmlReader(ByteSpan bytes) : bytes_(bytes) { context_.file = bytes; }

    // Reads a data file (not an index file) into `out`.
    void read(FileResult& out);

private:
    ByteSpan bytes_;
    VtkArrayContext context_;
    Dataset dataset_ = Dataset::Unstructured;
    // Image geometry defaults: origin 0, spacing 1 and an identity direction, used when the
    // attributes are missing or short.
    double origin_[3] = {0, 0, 0}, spacing_[3] = {1, 1, 1};
    double direction_[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::vector<Piece> pieces_;
    LeftOut leftOut_;

    void readRoot(const Tag& tag);
    void scan();
    VtkDataArray dataArray(const Tag& tag, size_t& pos);
    void buildMesh(const Piece& piece, ZoneResult& out);
    bool storeLinearCells(const Piece& piece, Mesh& mesh, ZoneResult& out);
    void buildGrid(const Piece& piece, ZoneResult& out);
    void readFunctions(const std::vector<VtkDataArray>& arrays, size_t count, QStringList& names,
                       std::vector<std::vector<double>>& values, std::vector<int>* materials);
};

// Records the dataset type and the binary settings. Every array decode depends on these, so this
// must run before any piece is read.
void XmlReader::readRoot(const Tag& tag) {
    const std::string_view type = tag.attribute("type");
    if (type == "UnstructuredGrid")
        dataset_ = Dataset::Unstructured;
    else if (type == "PolyData")
        dataset_ = Dataset::Polygonal;
    else if (type == "StructuredGrid")
        dataset_ = Dataset::Structured;
    else if (type == "ImageData")
        dataset_ = Dataset::Image;
    else {
        qDebug() << "VTK XML: dataset type not read:" << QByteArray(type.data(), int(type.size()));
        throw errors(LoadResult::FileTypeError);
    }
    context_.bigEndian = tag.attribute("byte_order") == "BigEndian";
    const std::string_view header = tag.attribute("header_type");
    // A missing header_type means 4-byte headers; anything other than UInt32 or UInt64 is refused.
    if (header == "UInt64")
        context_.headerSize = 8;
    else if (header.empty() || header == "UInt32")
        context_.headerSize = 4;
    else
        throw errors(LoadResult::FileTypeError);
    const std::string_view compressor = tag.attribute("compressor");
    // Any compressor attribute means compressed blocks, and the zlib compressor is the only one
    // accepted.
    context_.compressed = !compressor.empty();
    if (context_.compressed && compressor != "vtkZLibDataCompressor") {
        qDebug() << "VTK XML: compressor not read:" << QByteArray(compressor.data(), int(compressor.size()));
        throw errors(LoadResult::FileTypeError);
    }
}

VtkDataArray XmlReader::dataArray(const Tag& tag, size_t& pos) {
    VtkDataArray a;
    // An array whose type is not in vtkScalarOf is refused, rather than skipped.
    if (!vtkScalarOf(tag.attribute("type"), a.type)) {
        const std::string_view t = tag.attribute("type");
        qDebug() << "VTK XML: DataArray type not read:" << QByteArray(t.data(), int(t.size()));
        throw errors(LoadResult::FileTypeError);
    }
    a.name = tag.attribute("Name");
    // A missing NumberOfComponents means 1; counts outside 1 to 1024 are refused as damage.
    const long long components =
        tag.has("NumberOfComponents") ? integerAttribute(tag, "NumberOfComponents") : 1;
    if (components < 1 || components > 1024) throw errors(LoadResult::UnknownError);
    a.components = int(components);
    const std::string_view format = tag.attribute("format");
    if (format == "ascii")
        a.format = VtkDataArray::Ascii;
    else if (format == "binary")
        a.format = VtkDataArray::Binary;
    else if (format == "appended")
        a.format = VtkDataArray::Appended;
    else
        throw errors(LoadResult::FileTypeError);
    // Appended arrays give an offset into the appended section instead of inline text; a negative
    // offset is damage.
    if (a.format == VtkDataArray::Appended) {
        const long long offset = integerAttribute(tag, "offset");
        if (offset < 0) throw errors(LoadResult::UnknownError);
        a.offset = (unsigned long long)offset;
    }
    // The text of an inline array runs to the next '<'. `pos` is moved there, so the tag scan
    // resumes at the array's closing tag.
    if (!tag.selfClosing) {
        const void* lt = pos < bytes_.size ? std::memchr(bytes_.data + pos, '<', bytes_.size - pos) : nullptr;
        const size_t end = lt ? size_t(static_cast<const char*>(lt) - bytes_.data) : bytes_.size;
        a.text = std::string_view(bytes_.data + pos, end - pos);
        pos = end;
    }
    return a;
}

// A single pass over the tags, tracking the current piece and section. Arrays are recorded by
// their tag and text, not decoded, and the pass ends at <AppendedData> or at the end of the bytes.
void XmlReader::scan() {
    size_t pos = 0;
    Tag tag;
    bool haveRoot = false, haveDataset = false;
    Section section = Section::None;
    Piece* piece = nullptr;
    while (nextTag(bytes_, pos, tag)) {
        const std::string_view n = tag.name;
        // The first tag must be an opening VTKFile; anything else means the file is no VTK XML
        // file.
        if (!haveRoot) {
            if (n != "VTKFile" || tag.closing) throw errors(LoadResult::FileTypeError);
            readRoot(tag);
            haveRoot = true;
            continue;
        }
        // A closing Piece ends the piece. A closing DataArray keeps the section, since more arrays
        // may follow, and any other closing tag ends the section.
        if (tag.closing) {
            if (n == "Piece")
                piece = nullptr;
            else if (n != "DataArray")
                section = Section::None;
            continue;
        }
        if (n == "AppendedData") {
            const std::string_view encoding = tag.attribute("encoding");
            context_.appendedBase64 = encoding == "base64";
            if (!context_.appendedBase64 && encoding != "raw") throw errors(LoadResult::FileTypeError);
            size_t at = tag.end;
            while (at < bytes_.size && isSpace(bytes_.data[at])) ++at;
            // Appended data starts just after the '_' marker, and array offsets count from there.
            // Without the marker the file is taken as cut off.
            if (at >= bytes_.size || bytes_.data[at] != '_') throw errors(LoadResult::UnexpectedEnd);
            context_.haveAppended = true;
            context_.appendedStart = at + 1;
            break;  // raw bytes follow: no more tags to read
        }
        // Tags before the dataset element are skipped. For images, that element carries the
        // geometry used to generate the points.
        if (!haveDataset) {
            if (n == "UnstructuredGrid" || n == "PolyData" || n == "StructuredGrid" || n == "ImageData") {
                haveDataset = true;
                if (dataset_ == Dataset::Image) {
                    readReals(tag.attribute("Origin"), origin_, 3);
                    readReals(tag.attribute("Spacing"), spacing_, 3);
                    if (tag.has("Direction")) readReals(tag.attribute("Direction"), direction_, 9);
                }
            }
            continue;
        }
        if (n == "Piece") {
            pieces_.emplace_back();
            piece = &pieces_.back();
            piece->points = integerAttribute(tag, "NumberOfPoints");
            piece->cells = integerAttribute(tag, "NumberOfCells");
            const char* counts[4] = {"NumberOfVerts", "NumberOfLines", "NumberOfPolys", "NumberOfStrips"};
            for (int s = 0; s < 4; ++s) piece->sectionCells[s] = integerAttribute(tag, counts[s]);
            if (tag.has("Extent")) {
                readExtent(tag.attribute("Extent"), piece->extent);
                piece->haveExtent = true;
            }
            // A self-closing piece has no arrays, so the current piece is cleared right away.
            if (tag.selfClosing) piece = nullptr;
            continue;
        }
        // Arrays and sections outside a piece are ignored.
        if (!piece) continue;
        if (n == "DataArray") {
            VtkDataArray a = dataArray(tag, pos);
            switch (section) {
                case Section::PointData:
                    piece->pointData.push_back(a);
                    break;
                case Section::CellData:
                    piece->cellData.push_back(a);
                    break;
                case Section::Points:
                    // Only the first array in Points is kept as the coordinates.
                    if (!piece->havePoints) piece->pointArray = a;
                    piece->havePoints = true;
                    break;
                case Section::Cells:
                case Section::Verts:
                case Section::Lines:
                case Section::Strips:
                case Section::Polys: {
                    // Cells is not in kPolySections, so its arrays stay in slot 0. Verts, Lines,
                    // Polys and Strips take slots 0 to 3.
                    int slot = 0;
                    for (int s = 0; s < 4; ++s)
                        if (section == kPolySections[s]) slot = s;
                    Piece::Topology& t = piece->topology[slot];
                    if (a.name == "connectivity") {
                        t.connectivity = a;
                        t.haveConnectivity = true;
                    } else if (a.name == "offsets") {
                        t.offsets = a;
                        t.haveOffsets = true;
                    } else if (a.name == "types") {
                        t.types = a;
                        t.haveTypes = true;
                    } else if (a.name == "faces") {
                        piece->polyhedra = true;
                    }
                    break;
                }
                default:
                    break;
            }
            continue;
        }
        // A self-closing section tag has no arrays, so it leaves the current section unchanged.
        if (tag.selfClosing) continue;
        if (n == "PointData")
            section = Section::PointData;
        else if (n == "CellData")
            section = Section::CellData;
        else if (n == "Points")
            section = Section::Points;
        else if (n == "Cells")
            section = Section::Cells;
        else if (n == "Verts")
            section = Section::Verts;
        else if (n == "Lines")
            section = Section::Lines;
        else if (n == "Strips")
            section = Section::Strips;
        else if (n == "Polys")
            section = Section::Polys;
        else
            section = Section::Other;
    }
    if (!haveRoot) throw errors(LoadResult::FileTypeError);
}

// Scalars become one function each; two- and three-component vectors their magnitude and then
// their components; larger tuples (tensors) are left out. Values are read whole, then split.
void XmlReader::readFunctions(const std::vector<VtkDataArray>& arrays, size_t count, QStringList& names,
                              std::vector<std::vector<double>>& values, std::vector<int>* materials) {
    // Unnamed arrays are numbered in order among all the arrays of the call, including those later
    // left out.
    int unnamed = 0;
    for (const VtkDataArray& a : arrays) {
        QString name = xmlText(a.name);
        if (name.isEmpty()) name = QStringLiteral("function_%1").arg(unnamed++);
        // An array of more than 3 components is reported as left out, and no function is made from
        // it.
        if (a.components > 3) {
            leftOut_.add(QStringLiteral("arrays of more than 3 components"));
            continue;
        }
        // The product is checked before decoding, so a huge count and component number is refused
        // rather than allocated.
        const long long total = (long long)count * a.components;
        if (total > INT_MAX) throw errors(LoadResult::UnexpectedEnd);
        // Only a one-component integer array whose raw name is exactly "material" becomes the
        // materials, and it is not also a function. Values outside the int range become 0, and a
        // later such array replaces an earlier one.
        if (materials && a.name == "material" && a.components == 1 && !vtkScalarIsReal(a.type)) {
            std::vector<long long> ints;
            decodeVtkArray(a, context_, count, ints);
            materials->resize(count);
            for (size_t i = 0; i < count; ++i)
                (*materials)[i] = ints[i] < INT_MIN || ints[i] > INT_MAX ? 0 : int(ints[i]);
            continue;
        }
        std::vector<double> all;
        decodeVtkArray(a, context_, size_t(total), all);
        if (a.components == 1) {
            names.append(name);
            values.push_back(std::move(all));
            continue;
        }
        // A vector of `c` components is split into c + 1 functions. For "velocity" with 3
        // components they are velocity_Magnitude, velocity_X, velocity_Y and velocity_Z.
        const size_t c = size_t(a.components);
        std::vector<double> magnitude(count);
        for (size_t i = 0; i < count; ++i) {
            double s = 0;
            for (size_t k = 0; k < c; ++k) s += all[i * c + k] * all[i * c + k];
            magnitude[i] = std::sqrt(s);
        }
        names.append(name + QStringLiteral("_Magnitude"));
        values.push_back(std::move(magnitude));
        for (size_t k = 0; k < c; ++k) {
            std::vector<double> component(count);
            for (size_t i = 0; i < count; ++i) component[i] = all[i * c + k];
            names.append(name + QLatin1Char('_') + QLatin1Char("XYZ"[k]));
            values.push_back(std::move(component));
        }
    }
}

// A count of the file's that must fit the model's int counts.
int countOf(long long n) {
    // A negative count is damage; one above INT_MAX is reported as UnexpectedEnd, as other counts
    // too large to read are.
    if (n < 0) throw errors(LoadResult::UnknownError);
    if (n > INT_MAX) throw errors(LoadResult::UnexpectedEnd);
    return int(n);
}

// Binary cells of linear types only go from the stored bytes straight into the kind tables,
// then the cell and point data follow. False, with no cell stored, for anything else (ascii or
// real-typed arrays, polygons, higher-order cells, damage), which the general build reads and
// reports. The arrays are taken in the general build's order, so a damaged one fails the same.
bool XmlReader::storeLinearCells(const Piece& piece, Mesh& mesh, ZoneResult& out) {
    // No cells, or a missing array, sends the piece to the general build, which then reports what
    // is missing.
    const int cells = countOf(piece.cells);
    const Piece::Topology& t = piece.topology[0];
    if (cells == 0 || !t.haveConnectivity || !t.haveOffsets || !t.haveTypes) return false;
    // Ascii or real-typed arrays cannot be viewed as stored integers, so they take the general
    // path.
    for (const VtkDataArray* a : {&t.types, &t.offsets, &t.connectivity})
        if (a->format == VtkDataArray::Ascii || vtkScalarIsReal(a->type)) return false;
    const bool swap = swapsOnHost(context_.bigEndian);
    // These buffers own any decoded or inflated copies the views point into, so they must stay
    // alive until the call below returns.
    std::unique_ptr<char[]> typeBytes, offsetBytes, connectivityBytes;
    StoredCells stored;
    stored.types = {vtkArrayBytes(t.types, context_, size_t(cells), typeBytes), size_t(cells),
                    scalarOfVtk(t.types.type), swap};
    stored.ends = {vtkArrayBytes(t.offsets, context_, size_t(cells), offsetBytes), size_t(cells),
                   scalarOfVtk(t.offsets.type), swap};
    // The last end offset is the length of the connectivity. It is read after the offsets are in
    // hand, and `cells` is at least 1 here, so index cells - 1 exists.
    const long long total = storedInteger(stored.ends, size_t(cells) - 1);
    if (total < 0) throw errors(LoadResult::UnknownError);
    stored.connectivity = {vtkArrayBytes(t.connectivity, context_, size_t(countOf(total)), connectivityBytes),
                           size_t(total), scalarOfVtk(t.connectivity.type), swap};
    std::vector<unsigned char> kindOf;
    const bool withCellData = !piece.cellData.empty();
    // The leading :: calls the free function from vtkcells.h rather than this member. kindOf is
    // filled only when cell data must follow the cells.
    if (!::storeLinearCells(stored, mesh.CountOfVertices, mesh, withCellData ? &kindOf : nullptr))
        return false;
    // Polyhedra are reported only once the fast store has succeeded; otherwise the general build
    // reports them.
    if (piece.polyhedra) leftOut_.add(QStringLiteral("polyhedra"));

    std::vector<std::vector<double>> cellValues;
    std::vector<int> materials;
    readFunctions(piece.cellData, size_t(cells), out.cellFunctionNames, cellValues, &materials);
    const size_t functions = cellValues.size();
    if (functions > 0) {
        mesh.CountOfCellFunctions = int(functions);
        mesh.CellFunctions.assign(KIND_COUNT, {});
    }
    if (!materials.empty()) mesh.Materials.assign(KIND_COUNT, {});
    double* value[KIND_COUNT] = {};
    int* material[KIND_COUNT] = {};
    // Kind 0 holds no stored cells and is skipped. When there are neither cell functions nor
    // materials, the loop does not run at all.
    for (int kind = 1; kind < KIND_COUNT && (functions > 0 || !materials.empty()); ++kind) {
        const size_t count = size_t(mesh.CountOfPrimitives[size_t(kind)]);
        if (count == 0) continue;
        if (functions > 0) {
            mesh.CellFunctions[size_t(kind)].resize(count * functions);
            value[kind] = mesh.CellFunctions[size_t(kind)].data();
        }
        if (!materials.empty()) {
            mesh.Materials[size_t(kind)].resize(count);
            material[kind] = mesh.Materials[size_t(kind)].data();
        }
    }
    // The cursors advance one cell at a time in file order, matching the file-order storage within
    // each kind. A cursor is set for every kind that received cells.
    for (size_t c = 0; c < kindOf.size(); ++c) {
        const int kind = kindOf[c];
        if (functions > 0)
            for (size_t f = 0; f < functions; ++f) *value[kind]++ = cellValues[f][c];
        if (!materials.empty()) *material[kind]++ = materials[c];
    }

    // Point data come last and are read for the mesh's full vertex count.
    std::vector<std::vector<double>> pointValues;
    readFunctions(piece.pointData, size_t(mesh.CountOfVertices), out.functionNames, pointValues, nullptr);
    mesh.CountOfFunctions = int(pointValues.size());
    mesh.Functions = std::move(pointValues);
    mesh.FunctionIsMaterial.assign(mesh.Functions.size(), 0);
    return true;
}

void XmlReader::buildMesh(const Piece& piece, ZoneResult& out) {
    const int vertexCount = countOf(piece.points);
    // Vertices without a Points array cannot be placed, so the piece is refused; a piece of zero
    // points needs no array.
    if (!piece.havePoints && vertexCount > 0) throw errors(LoadResult::NoPoints);
    if (piece.havePoints && piece.pointArray.components != 3) throw errors(LoadResult::UnknownError);
    auto mesh = std::make_unique<Mesh>();
    mesh->CountOfVertices = vertexCount;
    if (vertexCount > 0) decodeVtkArray(piece.pointArray, context_, size_t(vertexCount) * 3, mesh->Vertices);

    // Only unstructured pieces try the direct store. When it declines, nothing has been stored,
    // and the general build below starts from an empty mesh.
    if (dataset_ == Dataset::Unstructured && storeLinearCells(piece, *mesh, out)) {
        out.mesh = std::move(mesh);
        return;
    }

    // Cells as types, end offsets and connectivity; the sections of a .vtp piece are listed one
    // after the other with a type each (polygons by their size, as the table maps type 7).
    std::vector<long long> types, offsets, connectivity;
    if (dataset_ == Dataset::Unstructured) {
        const int cells = countOf(piece.cells);
        const Piece::Topology& t = piece.topology[0];
        if (cells > 0) {
            if (!t.haveConnectivity || !t.haveOffsets || !t.haveTypes)
                throw errors(LoadResult::UnexpectedEnd);
            decodeVtkArray(t.types, context_, size_t(cells), types);
            decodeVtkArray(t.offsets, context_, size_t(cells), offsets);
            // With cells present the offsets hold one value per cell, and the last value is the
            // connectivity length.
            const long long total = offsets.empty() ? 0 : offsets.back();
            if (total < 0) throw errors(LoadResult::UnknownError);
            decodeVtkArray(t.connectivity, context_, size_t(countOf(total)), connectivity);
        }
    } else {
        // Each polygonal section becomes cells of one type, in slot order: verts as 2, lines as 4,
        // polys as 7 and strips as 6.
        const long long sectionType[4] = {2, 4, 7, kVtkStripType};  // poly-vertex, polyline
        // `base` shifts each section's offsets to continue after the connectivity of the sections
        // before it. With verts totalling 5, line offsets [2, 4] become [7, 9].
        long long base = 0;
        for (int s = 0; s < 4; ++s) {
            const int cells = countOf(piece.sectionCells[s]);
            if (cells == 0) continue;
            const Piece::Topology& t = piece.topology[s];
            if (!t.haveConnectivity || !t.haveOffsets) throw errors(LoadResult::UnexpectedEnd);
            std::vector<long long> o, c;
            decodeVtkArray(t.offsets, context_, size_t(cells), o);
            const long long total = o.back();
            if (total < 0) throw errors(LoadResult::UnknownError);
            decodeVtkArray(t.connectivity, context_, size_t(countOf(total)), c);
            types.insert(types.end(), size_t(cells), sectionType[s]);
            for (long long& x : o) {
                // Each section's offsets must lie within its own connectivity before they are
                // shifted.
                if (x < 0 || x > total) throw errors(LoadResult::UnknownError);
                x += base;
            }
            offsets.insert(offsets.end(), o.begin(), o.end());
            connectivity.insert(connectivity.end(), c.begin(), c.end());
            base += total;
            if (types.size() > size_t(INT_MAX)) throw errors(LoadResult::UnexpectedEnd);
        }
    }
    const size_t cells = types.size();
    // Every index is checked against the vertex count before anything is stored, so the int casts
    // in the second pass keep their values.
    for (long long index : connectivity)
        if (index < 0 || index >= vertexCount) {
            qDebug() << "VTK XML: vertex index out of range:" << index;
            throw errors(LoadResult::UnknownError);
        }

    // First pass: the kind each cell is stored as (0: left out) and the count of each kind.
    std::vector<unsigned char> kindOf(cells, 0);
    long long counts[KIND_COUNT] = {};
    long long previous = 0;
    // Each cell spans from the previous end offset to its own end offset. The first cell starts at
    // 0.
    for (size_t c = 0; c < cells; ++c) {
        const long long end = offsets[c];
        // End offsets must never decrease and never pass the connectivity; a cell of zero vertices
        // (equal offsets) is allowed.
        if (end < previous || end > (long long)connectivity.size()) throw errors(LoadResult::UnknownError);
        const long long m = end - previous;
        previous = end;
        const long long type = types[c];
        // A strip of m vertices is stored as m - 2 triangles: 5 vertices give 3. Strips of fewer
        // than 3 vertices are dropped.
        if (type == kVtkStripType) {
            if (m >= 3) {
                kindOf[c] = 3;
                counts[3] += m - 2;
            }
            continue;
        }
        // The type is clamped into the int range: negative types become -1, and large ones
        // INT_MAX, both of which the table reads as not shown.
        const VtkCellType t = vtkCellType(int(std::min<long long>(std::max<long long>(type, -1), INT_MAX)));
        int kind = t.kind;
        if (kind == kVtkPolygonKind) {
            // A polygon of m vertices is stored as kind m. Polygons of fewer than 3 vertices are
            // dropped, and those of POLYGON_KINDS or more are left out and reported.
            kind = m >= 3 && m < POLYGON_KINDS ? int(m) : 0;
            if (m >= POLYGON_KINDS) leftOut_.add(QStringLiteral("polygons of more than 99 vertices"));
        } else if (kind > 0 && m != t.nodes) {
            qDebug() << "VTK XML: cell" << c << "of type" << type << "lists" << m << "vertices";
            throw errors(LoadResult::UnknownError);
        } else if (kind > 0 && t.nodes > t.corners) {
            leftOut_.add(QStringLiteral("higher-order nodes"));
        } else if (kind == 0) {
            if (type == 1 || type == 2)
                leftOut_.add(QStringLiteral("vertex cells"));
            else if (type == 3 || type == 4 || type == 21 || type == 35 || type == 68 || type == 75)
                leftOut_.add(QStringLiteral("line cells"));
            else if (type == kVtkPolyhedronType)
                leftOut_.add(QStringLiteral("polyhedra"));
            else
                leftOut_.add(QStringLiteral("cells of type %1").arg(type));
        }
        // Dropped cells are counted under kind 0, which is never sized or stored.
        kindOf[c] = (unsigned char)kind;
        ++counts[kind];
    }
    if (piece.polyhedra) leftOut_.add(QStringLiteral("polyhedra"));

    // Cell data, one value per file cell, then spread over the kinds as the cells are stored.
    std::vector<std::vector<double>> cellValues;
    std::vector<int> materials;
    readFunctions(piece.cellData, cells, out.cellFunctionNames, cellValues, &materials);
    const size_t functions = cellValues.size();
    if (functions > 0) {
        mesh->CountOfCellFunctions = int(functions);
        mesh->CellFunctions.assign(KIND_COUNT, {});
    }
    if (!materials.empty()) mesh->Materials.assign(KIND_COUNT, {});
    // Each kind's tables are sized once and filled through cursors: a lookup in the kind tables
    // per cell would cost more than the copy itself.
    int* corner[KIND_COUNT] = {};
    double* value[KIND_COUNT] = {};
    int* material[KIND_COUNT] = {};
    for (int kind = 1; kind < KIND_COUNT; ++kind) {
        const long long count = counts[kind];
        if (count == 0) continue;
        if (count > INT_MAX) throw errors(LoadResult::UnexpectedEnd);
        // The table size is the primitive count times the vertices per primitive of the kind.
        mesh->CountOfPrimitives[size_t(kind)] = int(count);
        std::vector<int>& prims = mesh->Primitives[size_t(kind)];
        prims.resize(size_t(count) * size_t(verticesOfKind(kind)));
        corner[kind] = prims.data();
        if (functions > 0) {
            mesh->CellFunctions[size_t(kind)].resize(size_t(count) * functions);
            value[kind] = mesh->CellFunctions[size_t(kind)].data();
        }
        if (!materials.empty()) {
            mesh->Materials[size_t(kind)].resize(size_t(count));
            material[kind] = mesh->Materials[size_t(kind)].data();
        }
    }
    // The second pass walks the same offsets again; the first pass has already checked them.
    previous = 0;
    for (size_t c = 0; c < cells; ++c) {
        const long long start = previous;
        previous = offsets[c];
        const int kind = kindOf[c];
        if (kind == 0) continue;
        int*& dst = corner[kind];
        const long long* p = connectivity.data() + start;
        const int m = int(previous - start);
        // A strip's triangles each get a copy of the strip's values; any other kept cell stores
        // one primitive.
        int stored = 1;
        if (types[c] == kVtkStripType) {
            // Every triangle keeps the winding of the strip's listing: (p[l-1], p[l], p[l+1]).
            stored = m - 2;
            for (int l = 1; l + 1 < m; ++l) {
                *dst++ = int(p[l - 1]);
                *dst++ = int(p[l]);
                *dst++ = int(p[l + 1]);
            }
        } else {
            // Polygons copy all m indices. Other cells copy their corners, through `order` when
            // the table gives one, otherwise the first `corners` nodes as listed.
            const VtkCellType t = vtkCellType(int(types[c]));
            if (t.kind == kVtkPolygonKind)
                for (int i = 0; i < m; ++i) *dst++ = int(p[i]);
            else if (t.order)
                for (int i = 0; i < t.corners; ++i) *dst++ = int(p[t.order[i]]);
            else
                for (int i = 0; i < t.corners; ++i) *dst++ = int(p[i]);
        }
        for (int s = 0; s < stored; ++s) {
            if (functions > 0)
                for (size_t f = 0; f < functions; ++f) *value[kind]++ = cellValues[f][c];
            if (!materials.empty()) *material[kind]++ = materials[c];
        }
    }

    // Point data are read after the cells, for every vertex of the piece.
    std::vector<std::vector<double>> pointValues;
    readFunctions(piece.pointData, size_t(vertexCount), out.functionNames, pointValues, nullptr);
    mesh->CountOfFunctions = int(pointValues.size());
    mesh->Functions = std::move(pointValues);
    mesh->FunctionIsMaterial.assign(mesh->Functions.size(), 0);
    out.mesh = std::move(mesh);
}

void XmlReader::buildGrid(const Piece& piece, ZoneResult& out) {
    // A grid without an Extent cannot be sized, so it is refused.
    if (!piece.haveExtent) throw errors(LoadResult::UnknownError);
    long long sizes[3];
    for (int a = 0; a < 3; ++a) {
        // An axis has one point more than its extent span: extent "0 4 0 2 0 0" gives sizes 5, 3
        // and 1. A span below zero is damage.
        sizes[a] = piece.extent[2 * a + 1] - piece.extent[2 * a] + 1;
        if (sizes[a] < 1) throw errors(LoadResult::UnknownError);
    }
    // checkedProduct gives the vertex count; the second call checks the coordinate count n × 3 as
    // well.
    const int n = checkedProduct(sizes[0], sizes[1], sizes[2]);
    checkedProduct(n, 3);
    auto grid = std::make_unique<Grid>();
    grid->SizeI = int(sizes[0]);
    grid->SizeJ = int(sizes[1]);
    grid->SizeK = int(sizes[2]);
    grid->CountOfVertices = n;
    if (dataset_ == Dataset::Structured) {
        if (!piece.havePoints) throw errors(LoadResult::NoPoints);
        if (piece.pointArray.components != 3) throw errors(LoadResult::UnknownError);
        decodeVtkArray(piece.pointArray, context_, size_t(n) * 3, grid->Vertices);
    } else {
        // An image generates its points rather than reading them. Above the allowance, checkCount
        // ties the count to the file size, so a huge extent alone cannot force a huge allocation.
        if (n > kGeneratedVertexAllowance) checkCount(n, 1, bytes_.size, 1);
        grid->Vertices.resize(size_t(n) * 3);
        // Points are generated with i fastest, then j, then k.
        size_t v = 0;
        for (long long k = 0; k < sizes[2]; ++k)
            for (long long j = 0; j < sizes[1]; ++j)
                for (long long i = 0; i < sizes[0]; ++i) {
                    // The local coordinate is the absolute extent index times the spacing: with an
                    // extent starting at 2 and spacing 0.5, i = 0 gives 1.0. It is then turned by
                    // the direction matrix's rows and moved by the origin.
                    const double local[3] = {double(piece.extent[0] + i) * spacing_[0],
                                             double(piece.extent[2] + j) * spacing_[1],
                                             double(piece.extent[4] + k) * spacing_[2]};
                    for (int a = 0; a < 3; ++a)
                        grid->Vertices[v++] = origin_[a] + direction_[3 * a] * local[0] +
                                              direction_[3 * a + 1] * local[1] +
                                              direction_[3 * a + 2] * local[2];
                }
    }
    std::vector<std::vector<double>> pointValues, cellValues;
    readFunctions(piece.pointData, size_t(n), out.functionNames, pointValues, nullptr);
    const long long cells = grid->cellCount();
    // Grid cell data become cell functions only; no materials are read for grids.
    readFunctions(piece.cellData, size_t(cells), out.cellFunctionNames, cellValues, nullptr);
    grid->CountOfFunctions = int(pointValues.size());
    grid->Functions = std::move(pointValues);
    grid->FunctionIsMaterial.assign(grid->Functions.size(), 0);
    grid->CountOfCellFunctions = int(cellValues.size());
    grid->CellFunctions = std::move(cellValues);
    out.grid = std::move(grid);
}

// Each piece becomes one zone, in file order. A file with no pieces is refused as having no
// points.
void XmlReader::read(FileResult& out) {
    scan();
    for (const Piece& piece : pieces_) {
        ZoneResult zone;
        if (dataset_ == Dataset::Unstructured || dataset_ == Dataset::Polygonal)
            buildMesh(piece, zone);
        else
            buildGrid(piece, zone);
        out.zones.push_back(std::move(zone));
    }
    if (out.zones.empty()) throw errors(LoadResult::NoPoints);
    // The left-out reasons are passed on only once every piece has been built.
    out.leftOut.merge(leftOut_);
}

// Puts `values`, named by `names`, in the order of `all` (zeros where a zone lacks one).
std::vector<std::vector<double>> reorder(std::vector<std::vector<double>>& values, const QStringList& names,
                                         const QStringList& all, size_t count) {
    // Values are moved out of `values`, matched by the first equal name. Any name missing from the
    // zone gets `count` zeros.
    std::vector<std::vector<double>> ordered(size_t(all.size()));
    for (int i = 0; i < all.size(); ++i) {
        const int at = names.indexOf(all[i]);
        if (at >= 0)
            ordered[size_t(i)] = std::move(values[size_t(at)]);
        else
            ordered[size_t(i)].assign(count, 0.0);
    }
    return ordered;
}

// Installs the zones on the model, every zone carrying every function name of the file set.
void install(ModelClass* model, std::vector<ZoneResult>& zones, const LeftOut& leftOut) {
    // The union of all zones' function names, in the order they are first seen, becomes the common
    // order.
    QStringList functionNames, cellFunctionNames;
    for (ZoneResult& z : zones) {
        for (const QString& n : z.functionNames)
            if (!functionNames.contains(n)) functionNames.append(n);
        for (const QString& n : z.cellFunctionNames)
            if (!cellFunctionNames.contains(n)) cellFunctionNames.append(n);
    }
    for (ZoneResult& z : zones) {
        Zone& zone = z.zone();
        // Zones already in the common order keep their tables as they are.
        if (z.functionNames != functionNames) {
            zone.Functions =
                reorder(zone.Functions, z.functionNames, functionNames, size_t(zone.CountOfVertices));
            zone.CountOfFunctions = int(zone.Functions.size());
            zone.FunctionIsMaterial.assign(zone.Functions.size(), 0);
        }
        if (z.cellFunctionNames == cellFunctionNames) continue;
        const int all = cellFunctionNames.size();
        if (z.grid) {
            z.grid->CellFunctions = reorder(z.grid->CellFunctions, z.cellFunctionNames, cellFunctionNames,
                                            size_t(z.grid->cellCount()));
        } else {
            Mesh& m = *z.mesh;
            // `have` is the old per-primitive stride; each primitive's values become `all` wide in
            // the new order.
            const int have = m.CountOfCellFunctions;
            KindTable<double, KIND_COUNT, true> remapped;
            remapped.assign(KIND_COUNT, {});
            std::vector<int> from(size_t(all), -1);
            // `from` gives, for each common function, its old position, or -1 when the zone lacks
            // it and keeps the 0.
            for (int i = 0; i < all; ++i) from[size_t(i)] = z.cellFunctionNames.indexOf(cellFunctionNames[i]);
            for (int kind = 0; kind < KIND_COUNT; ++kind) {
                const size_t count = size_t(m.CountOfPrimitives[size_t(kind)]);
                if (count == 0) continue;
                std::vector<double>& target = remapped[size_t(kind)];
                target.assign(count * size_t(all), 0.0);
                // A zone with no cell functions of its own still gets tables of zeros, sized for
                // its primitives.
                if (have == 0) continue;
                const std::vector<double>& source = m.CellFunctions[size_t(kind)];
                for (size_t p = 0; p < count; ++p)
                    for (int i = 0; i < all; ++i)
                        if (from[size_t(i)] >= 0)
                            target[p * size_t(all) + size_t(i)] =
                                source[p * size_t(have) + size_t(from[size_t(i)])];
            }
            m.CellFunctions = std::move(remapped);
        }
        zone.CountOfCellFunctions = all;
    }
    // New zones are numbered on from the zones the model already has.
    int number = model->zoneCount();
    for (ZoneResult& z : zones) {
        z.zone().ZoneNumber = number++;
        if (z.mesh)
            model->meshes.append(z.mesh.release());
        else
            model->grids.append(z.grid.release());
    }
    // The new names are appended to the model's existing names.
    model->functionNames += functionNames;
    model->cellFunctionNames += cellFunctionNames;
    const QString line = leftOut.line();
    if (!line.isEmpty()) {
        qWarning().noquote() << model->fileName << line;
        model->loadNotes.append(line);
    }
}

// All parsing happens here; the model is not touched until install runs.
int parseFile(ByteSpan bytes, FileResult& result) {
    int line = 0;
    return guardedRun("Error in function: parseVTKXML", line, [&] {
        XmlReader reader(bytes);
        reader.read(result);
    });
}

}  // namespace

int parseVTKXML(ModelClass* model, const QByteArray& bytes) { return parseVTKXML(model, ByteSpan(bytes)); }

int parseVTKXML(ModelClass* model, ByteSpan bytes) {
    FileResult result;
    // A file that fails to parse leaves the model unchanged, since install runs only after a
    // successful parse.
    const int code = parseFile(bytes, result);
    if (code != LoadResult::Ok) return code;
    int line = 0;
    return guardedRun("Error in function: parseVTKXML", line,
                      [&] { install(model, result.zones, result.leftOut); });
}

int readVTKXML(ModelClass* model, const QString& path, const ViewConfig&) {
    FileBytes file;
    // A nonzero code from open is the failure and is returned as it is.
    if (const int opened = file.open(path)) return opened;
    file.mapAllPages();
    return parseVTKXML(model, file.bytes());
}

namespace {

// The piece files an index file names, in its order.
std::vector<QString> pvtkPieceSources(ByteSpan bytes, int* code) {
    // The first opening tag must be a VTKFile whose type is PUnstructuredGrid or PStructuredGrid.
    // After it, only the Source of each Piece is used.
    std::vector<QString> sources;
    int line = 0;
    *code = guardedRun("Error in function: parsePVTKXML", line, [&] {
        size_t pos = 0;
        Tag tag;
        bool haveRoot = false;
        while (nextTag(bytes, pos, tag)) {
            if (tag.closing) continue;
            if (!haveRoot) {
                const std::string_view type = tag.attribute("type");
                if (tag.name != "VTKFile" || (type != "PUnstructuredGrid" && type != "PStructuredGrid"))
                    throw errors(LoadResult::FileTypeError);
                haveRoot = true;
            } else if (tag.name == "Piece") {
                const std::string_view s = tag.attribute("Source");
                // Pieces without a Source are skipped; sources are resolved as XML text, so
                // references in names are decoded.
                if (!s.empty()) sources.push_back(xmlText(s));
            }
        }
        if (!haveRoot) throw errors(LoadResult::FileTypeError);
        // An index file that names no piece is refused. The caller checks the code before using
        // the list.
        if (sources.empty()) throw errors(LoadResult::NoPoints);
    });
    return sources;
}

}  // namespace

int readPVTKXML(ModelClass* model, const QString& path, const ViewConfig&) {
    std::vector<QString> sources;
    {
        FileBytes file;
        if (const int opened = file.open(path)) return opened;
        int code = LoadResult::Ok;
        sources = pvtkPieceSources(file.bytes(), &code);
        if (code != LoadResult::Ok) return code;
    }
    // Relative sources are taken from the index file's folder; absolute ones are used as they are.
    const QDir folder = QFileInfo(path).dir();
    const int count = int(sources.size());
    std::vector<FileResult> results(sources.size());
    std::vector<int> codes(sources.size(), LoadResult::Ok);
    // Each piece is opened and parsed into its own result and code slot, so the parallel runs
    // write only to their own elements.
    parallelFor(count, [&](int i) {
        const QString piece = QDir::isAbsolutePath(sources[size_t(i)]) ? sources[size_t(i)]
                                                                       : folder.filePath(sources[size_t(i)]);
        FileBytes file;
        codes[size_t(i)] = file.open(piece);
        if (codes[size_t(i)] == LoadResult::Ok) {
            file.mapAllPages();
            codes[size_t(i)] = parseFile(file.bytes(), results[size_t(i)]);
        }
    });
    std::vector<ZoneResult> zones;
    LeftOut leftOut;
    int firstFailure = LoadResult::Ok;
    // Results are merged in index order, so zone numbering follows the file's order and not the
    // order in which the pieces finished.
    for (int i = 0; i < count; ++i) {
        // A failed piece is noted and skipped; the first failure is kept in case no piece loads.
        if (codes[size_t(i)] != LoadResult::Ok) {
            if (firstFailure == LoadResult::Ok) firstFailure = codes[size_t(i)];
            const QString line =
                QStringLiteral("Piece %1 not loaded: %2")
                    .arg(sources[size_t(i)], QString::fromUtf8(loadResultText(codes[size_t(i)])));
            qWarning().noquote() << path << line;
            model->loadNotes.append(line);
            continue;
        }
        for (ZoneResult& z : results[size_t(i)].zones) zones.push_back(std::move(z));
        leftOut.merge(results[size_t(i)].leftOut);
    }
    // With no zone at all, the model's load notes are cleared and the first failure is returned.
    if (zones.empty()) {
        model->loadNotes.clear();
        return firstFailure;
    }
    int line = 0;
    // The zones of every loaded piece are installed together, sharing one set of function names
    // and one left-out line.
    return guardedRun("Error in function: readPVTKXML", line, [&] { install(model, zones, leftOut); });
}
