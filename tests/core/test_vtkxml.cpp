// VTK XML files: every array encoding against one small mesh, the size checks that keep a
// damaged file from allocating or inflating, cell and array mapping, grids, parallel pieces and
// the .vtu writer's round trip.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "formats/loadresult.h"
#include "testutil.h"

using testutil::makeGrid;
using testutil::makeMesh;

namespace {

// Gives a brace list the std::vector<int> type, so QCOMPARE can compare it with the mesh's index
// and material tables.
std::vector<int> ints(std::initializer_list<int> v) { return v; }

// How a fixture encodes its arrays.
struct Encoding {
    // The fields are set by aggregate order: format, compressed, header64, bigEndian, joined. So
    // E{E::Binary, true, true, false, true} means inline base64, zlib, 64-bit header words,
    // little-endian, joined. Ascii writes each array's text. Binary puts base64 inside the
    // DataArray. The two Appended formats put every payload after the piece, in one AppendedData
    // element.
    enum Format { Ascii, Binary, AppendedRaw, AppendedBase64 } format = Ascii;
    // Splits each array into deflated blocks and writes the block table in the header; file() also
    // adds the compressor attribute.
    bool compressed = false;
    // Header words take 8 bytes rather than 4, and the header_type attribute says UInt64.
    bool header64 = false;
    // Reverses the bytes of every header word and every value, and marks byte_order as BigEndian.
    bool bigEndian = false;
    bool joined = false;  // header and data in one base64 run rather than two
};

// One DataArray of a fixture: its values as little-endian bytes of `size` each, and as text.
struct Array {
    // section is the element under Piece that the array goes in, matched as text in file(). type
    // is the VTK type name written out, and name is the Name attribute the reader sees.
    QByteArray section, type, name;
    // Written as NumberOfComponents only; the byte layout does not depend on it.
    int components;
    // Bytes per value; big-endian output reverses each run of this many bytes.
    int size;
    QByteArray bytes;
    QByteArray text;
};

template <class T>
Array array(const char* section, const char* type, const char* name, int components, std::vector<T> values) {
    // bytes and text are filled in below; size is taken from T, so the declared VTK type must
    // match T's width.
    Array a{section, type, name, components, int(sizeof(T)), {}, {}};
    // Copies the values' memory as it is, with no conversion.
    a.bytes = QByteArray(reinterpret_cast<const char*>(values.data()), int(values.size() * sizeof(T)));
    // Seventeen significant digits bring any double back exactly, so an ascii row yields the same
    // values as a binary one. For example, -1e300 survives the trip. Each value is followed by a
    // space, including the last.
    for (T v : values) a.text += QByteArray::number(double(v), 'g', 17) + ' ';
    return a;
}

// Writes each word as 4 or 8 bytes, least significant first unless bigEndian. For example, 20 with
// a UInt32 header gives 14 00 00 00, or 00 00 00 14 big-endian. Words wider than the header keep
// only their low bytes.
QByteArray headerWords(const std::vector<unsigned long long>& words, const Encoding& e) {
    QByteArray out;
    const int n = e.header64 ? 8 : 4;
    for (unsigned long long w : words)
        for (int i = 0; i < n; ++i) out += char(w >> (8 * (e.bigEndian ? n - 1 - i : i)));
    return out;
}

// The bytes of one array as the encoding stores them: its header, then its data.
std::pair<QByteArray, QByteArray> payload(const Array& a, const Encoding& e) {
    QByteArray data = a.bytes;
    // Reversal is done value by value in place. It relies on bytes holding a whole number of
    // values, which array() guarantees.
    if (e.bigEndian)
        for (int at = 0; at < data.size(); at += a.size)
            std::reverse(data.begin() + at, data.begin() + at + a.size);
    if (!e.compressed) return {headerWords({(unsigned long long)data.size()}, e), data};
    // Blocks of 16 bytes, so arrays span several and end with a partial one.
    const int block = 16;
    // Rounds the block count up: 20 bytes give (20 + 15) / 16 = 2 blocks. 60 bytes of points give
    // 4 blocks, with a last block of 60 % 16 = 12 bytes.
    std::vector<unsigned long long> words{(unsigned long long)(data.size() + block - 1) / block, block,
                                          (unsigned long long)data.size() % block};
    QByteArray packed;
    for (int at = 0; at < data.size(); at += block) {
        // Only the last block can be shorter than 16 bytes.
        const int n = std::min(block, data.size() - at);
        // compressBound is zlib's worst-case output size. compress2 overwrites size with the
        // length actually written, at level 9.
        uLongf size = compressBound(uLong(n));
        QByteArray out(int(size), '\0');
        compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.constData() + at), uLong(n), 9);
        // Drops the unused tail of the worst-case buffer, so the block sizes in the header match
        // the packed bytes exactly.
        packed += out.left(int(size));
        words.push_back(size);
    }
    return {headerWords(words, e), packed};
}

// Builds a whole UnstructuredGrid file with one Piece. The default piece attributes match
// tetAndTriangle's five points and two cells; callers pass other counts to make the declaration
// disagree with the data. Sections are always written in the order PointData, CellData, Points,
// Cells, whatever the list order. A section with no arrays still gets its open and close tags.
QByteArray file(const QList<Array>& arrays, const Encoding& e,
                const QByteArray& piece = "NumberOfPoints=\"5\" NumberOfCells=\"2\"") {
    // The XML declaration and the comment come before the root element, so every row also makes
    // the reader skip them.
    QByteArray xml =
        "<?xml version=\"1.0\"?>\n<!-- a comment -->\n<VTKFile type=\"UnstructuredGrid\" version=\"1.0\"";
    xml += e.bigEndian ? " byte_order=\"BigEndian\"" : " byte_order=\"LittleEndian\"";
    xml += e.header64 ? " header_type=\"UInt64\"" : " header_type=\"UInt32\"";
    if (e.compressed) xml += " compressor=\"vtkZLibDataCompressor\"";
    xml += ">\n<UnstructuredGrid>\n<Piece " + piece + ">\n";
    // Collects the payloads of all appended arrays. Each offset is the size collected before that
    // array, so the first array ("t") has offset 0. In base64 mode offsets count encoded
    // characters.
    QByteArray appended;
    for (const char* section : {"PointData", "CellData", "Points", "Cells"}) {
        xml += QByteArray("<") + section + ">\n";
        for (const Array& a : arrays) {
            if (a.section != section) continue;
            xml += "<DataArray type=\"" + a.type + "\" Name=\"" + a.name + "\" NumberOfComponents=\"" +
                   QByteArray::number(a.components) + "\"";
            // Computed for every format, though the ascii case uses only the text.
            const auto [header, data] = payload(a, e);
            switch (e.format) {
                case Encoding::Ascii:
                    xml += " format=\"ascii\">\n" + a.text + "\n</DataArray>\n";
                    break;
                case Encoding::Binary:
                    xml += " format=\"binary\">\n" +
                           (e.joined ? (header + data).toBase64() : header.toBase64() + data.toBase64()) +
                           "\n</DataArray>\n";
                    break;
                case Encoding::AppendedRaw:
                case Encoding::AppendedBase64:
                    xml += " format=\"appended\" offset=\"" + QByteArray::number(appended.size()) + "\"/>\n";
                    appended += e.format == Encoding::AppendedRaw ? header + data
                                : e.joined                        ? (header + data).toBase64()
                                                                  : header.toBase64() + data.toBase64();
                    break;
            }
        }
        xml += QByteArray("</") + section + ">\n";
    }
    xml += "</Piece>\n</UnstructuredGrid>\n";
    // The underscore marks the start of the appended bytes, and offsets count from the byte after
    // it. The three spaces before it must be skipped by the reader. damagedFilesFail finds the
    // first data byte by searching for this exact sequence.
    if (!appended.isEmpty())
        xml += QByteArray("<AppendedData encoding=\"") +
               (e.format == Encoding::AppendedRaw ? "raw" : "base64") + "\">\n   _" + appended +
               "\n</AppendedData>\n";
    return xml + "</VTKFile>\n";
}

// A tetrahedron and a triangle on five points, with one point and one cell scalar; the types
// are mixed so that every conversion runs.
QList<Array> tetAndTriangle() {
    return {array<float>("Points", "Float32", "Points", 3, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 2, 0.5f}),
            array<long long>("Cells", "Int64", "connectivity", 1, {0, 1, 2, 3, 1, 2, 4}),
            array<int>("Cells", "Int32", "offsets", 1, {4, 7}),
            array<unsigned char>("Cells", "UInt8", "types", 1, {10, 5}),
            array<float>("PointData", "Float32", "t", 1, {0, 1.5f, 2, 3, -4}),
            array<double>("CellData", "Float64", "p", 1, {7.25, -1e300})};
}

// Parses from a QByteArray. damagedFilesFail instead passes an exact-size copy through ByteSpan.
int parse(ModelClass& model, const QByteArray& bytes) { return parseVTKXML(&model, bytes); }

}  // namespace

// Lets QList<Array> be a QTest data column in the binary-cell tests.
Q_DECLARE_METATYPE(QList<Array>)

class VtkXmlTest : public QObject {
    Q_OBJECT
private slots:
    void everyEncodingReadsTheSameMesh_data() {
        QTest::addColumn<QByteArray>("text");
        using E = Encoding;
        const QList<Array> a = tetAndTriangle();
        // The default Encoding is ascii, so the ascii row needs no arguments.
        QTest::newRow("ascii") << file(a, E{});
        QTest::newRow("inline base64, header apart") << file(a, E{E::Binary});
        QTest::newRow("inline base64, header joined") << file(a, E{E::Binary, false, false, false, true});
        QTest::newRow("inline zlib") << file(a, E{E::Binary, true});
        QTest::newRow("inline zlib UInt64 joined") << file(a, E{E::Binary, true, true, false, true});
        QTest::newRow("appended raw") << file(a, E{E::AppendedRaw});
        QTest::newRow("appended raw UInt64") << file(a, E{E::AppendedRaw, false, true});
        QTest::newRow("appended raw zlib") << file(a, E{E::AppendedRaw, true});
        QTest::newRow("appended raw zlib UInt64") << file(a, E{E::AppendedRaw, true, true});
        QTest::newRow("appended base64") << file(a, E{E::AppendedBase64});
        QTest::newRow("appended base64 zlib") << file(a, E{E::AppendedBase64, true});
        QTest::newRow("appended raw big-endian") << file(a, E{E::AppendedRaw, false, false, true});
        QTest::newRow("appended zlib big-endian UInt64") << file(a, E{E::AppendedRaw, true, true, true});
        QTest::newRow("inline base64 big-endian") << file(a, E{E::Binary, false, false, true});
    }
    void everyEncodingReadsTheSameMesh() {
        QFETCH(QByteArray, text);
        ModelClass model;
        // 0 is success; the failing tests compare against LoadResult codes.
        QCOMPARE(parse(model, text), 0);
        QCOMPARE(model.meshes.size(), 1);
        const Mesh& m = *model.meshes[0];
        QCOMPARE(m.CountOfVertices, 5);
        QCOMPARE(m.Vertices, (std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 2, 0.5}));
        // Connectivity arrives as Int64 but is stored as int vertex indices.
        QCOMPARE(m.Primitives[KIND_TETRAHEDRON], ints({0, 1, 2, 3}));
        // Index 3 is the table that receives the triangle.
        QCOMPARE(m.Primitives[3], ints({1, 2, 4}));
        QCOMPARE(model.functionNames, QStringList{"t"});
        QCOMPARE(m.Functions[0], (std::vector<double>{0, 1.5, 2, 3, -4}));
        QCOMPARE(model.cellFunctionNames, QStringList{"p"});
        // Cell functions are stored per kind table, in the order of that table's cells, so each
        // cell's value sits with its own primitive.
        QCOMPARE(m.CellFunctions[KIND_TETRAHEDRON], std::vector<double>{7.25});
        QCOMPARE(m.CellFunctions[3], std::vector<double>{-1e300});
        // Nothing was left out, so no note is added.
        QVERIFY(model.loadNotes.isEmpty());
    }

    // A damaged file fails with a code and leaves no zone; sizes the file cannot hold are
    // refused before anything is allocated or inflated (AddressSanitizer would report an
    // allocation of terabytes).
    void damagedFilesFail_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("code");
        using E = Encoding;
        const QList<Array> a = tetAndTriangle();
        const QByteArray raw = file(a, E{E::AppendedRaw});
        const QByteArray zraw = file(a, E{E::AppendedRaw, true});
        // Plus 5 skips "\n   _" and points at the header of the first appended array, "t", at
        // offset 0.
        const int data = raw.indexOf("\n   _") + 5;
        const int zdata = zraw.indexOf("\n   _") + 5;
        // Overwrites in place, keeping the file's length, so the later arrays' offsets stay valid.
        auto patched = [](QByteArray text, int at, const QByteArray& bytes) {
            return text.replace(at, bytes.size(), bytes);
        };
        // Declares 0x7fffffff bytes for "t", far more than the file holds.
        QTest::newRow("declared size beyond the file")
            << patched(raw, data, QByteArray("\xff\xff\xff\x7f", 4)) << int(LoadResult::UnexpectedEnd);
        // 0x30 is 48 bytes, which the file can hold. But "t" needs 5 values × 4 bytes = 20.
        QTest::newRow("declared size not the array's")
            << patched(raw, data, QByteArray("\x30\0\0\0", 4)) << int(LoadResult::UnknownError);
        // The first word of a compressed header is the block count.
        QTest::newRow("more blocks than the file holds")
            << patched(zraw, zdata, QByteArray("\xff\xff\xff\x0f", 4)) << int(LoadResult::UnexpectedEnd);
        // Plus 12 skips the block count, block size and last-block words, landing on the first
        // block's deflated size.
        QTest::newRow("block sizes beyond the file")
            << patched(zraw, zdata + 12, QByteArray("\xff\xff\xff\x0f", 4)) << int(LoadResult::UnexpectedEnd);
        // Plus 4 is the block-size word, set to 32. With two blocks and a last block of 4 bytes,
        // that sums to 32 + 4 = 36 bytes rather than the 20 that "t" needs.
        QTest::newRow("uncompressed total not the array's")
            << patched(zraw, zdata + 4, QByteArray("\x20\0\0\0", 4)) << int(LoadResult::UnknownError);
        // The five header words take 20 bytes, so this zeroes the start of the first deflate
        // stream.
        QTest::newRow("damaged deflate stream")
            << patched(zraw, zdata + 20, QByteArray("\0\0\0\0", 4)) << int(LoadResult::UnknownError);
        // 10^8 points claimed by a file of a few hundred bytes, its header consistent: ten
        // compressed bytes cannot inflate to 1.2 GB, and nothing is allocated for them.
        QTest::newRow("inflation beyond what deflate can give")
            << "<VTKFile type=\"UnstructuredGrid\" compressor=\"vtkZLibDataCompressor\"><UnstructuredGrid>"
               "<Piece NumberOfPoints=\"100000000\" NumberOfCells=\"0\"><Points><DataArray type=\"Float32\" "
               "NumberOfComponents=\"3\" format=\"appended\" "
               "offset=\"0\"/></Points></Piece></UnstructuredGrid>"
               "<AppendedData encoding=\"raw\">_" +
                   headerWords({1, 1200000000, 0, 10}, E{}) + QByteArray(10, 'x') +
                   "</AppendedData></VTKFile>"
            << int(LoadResult::UnexpectedEnd);
        // 1e8 points need 3e8 numbers, but the text has 15.
        QTest::newRow("ascii count beyond the text")
            << file(a, E{}, "NumberOfPoints=\"100000000\" NumberOfCells=\"2\"")
            << int(LoadResult::UnexpectedEnd);
        // Six points need 18 numbers, but the array has 15.
        QTest::newRow("ascii array too short")
            << file(a, E{}, "NumberOfPoints=\"6\" NumberOfCells=\"2\"") << int(LoadResult::UnexpectedEnd);
        // 4294967296 is 2^32, one past the largest 32-bit unsigned value.
        QTest::newRow("count beyond int") << file(a, E{}, "NumberOfPoints=\"4294967296\" NumberOfCells=\"2\"")
                                          << int(LoadResult::UnexpectedEnd);
        QTest::newRow("negative count")
            << file(a, E{}, "NumberOfPoints=\"-5\" NumberOfCells=\"2\"") << int(LoadResult::UnknownError);
        // Only the Points array has 3 components, so a '*' lands just before its base64. '*' is
        // not in the base64 alphabet.
        QTest::newRow("not base64") << QByteArray(file(a, E{E::Binary}))
                                           .replace("\"3\" format=\"binary\">\n",
                                                    "\"3\" format=\"binary\">\n*")
                                    << int(LoadResult::UnknownError);
        // Only the first appended array has offset 0, so only "t" is moved past the end.
        QTest::newRow("appended offset beyond the file")
            << QByteArray(raw).replace("offset=\"0\"", "offset=\"99999\"") << int(LoadResult::UnexpectedEnd);
        // "<Points" plus 12 characters ends the file partway into the tag of the Points DataArray.
        QTest::newRow("tag cut off") << raw.left(raw.indexOf("<Points") + 12)
                                     << int(LoadResult::UnexpectedEnd);
        // Well-formed XML whose root is not VTKFile.
        QTest::newRow("not a VTK file")
            << QByteArray("<?xml version=\"1.0\"?>\n<html></html>") << int(LoadResult::FileTypeError);
        // The compressor attribute names something other than zlib.
        QTest::newRow("another compressor")
            << QByteArray(zraw).replace("vtkZLibDataCompressor", "vtkLZ4DataCompressor")
            << int(LoadResult::FileTypeError);
        QList<Array> badIndex = a;
        // The last index is 5, but the five points are numbered 0 to 4.
        badIndex[1] = array<long long>("Cells", "Int64", "connectivity", 1, {0, 1, 2, 3, 1, 2, 5});
        QTest::newRow("index out of range")
            << file(badIndex, E{E::AppendedRaw}) << int(LoadResult::UnknownError);
        QList<Array> falling = a;
        // The second cell would end before it begins, a size of -1.
        falling[2] = array<int>("Cells", "Int32", "offsets", 1, {4, 3});
        QTest::newRow("offsets falling") << file(falling, E{}) << int(LoadResult::UnknownError);
        QList<Array> wrongSize = a;
        // 9 is VTK's quad, but the second cell lists three vertices.
        wrongSize[3] = array<unsigned char>("Cells", "UInt8", "types", 1, {10, 9});
        QTest::newRow("quad of three vertices") << file(wrongSize, E{}) << int(LoadResult::UnknownError);
        QList<Array> noPoints = a;
        // Removes the Points array; file() still writes an empty Points section.
        noPoints.removeFirst();
        QTest::newRow("no Points") << file(noPoints, E{}) << int(LoadResult::NoPoints);
    }
    void damagedFilesFail() {
        QFETCH(QByteArray, text);
        QFETCH(int, code);
        ModelClass model;
        // Exact bytes, as mapped: a read past the end would be reported.
        std::unique_ptr<char[]> copy(new char[size_t(text.size())]);
        std::memcpy(copy.get(), text.constData(), size_t(text.size()));
        QCOMPARE(parseVTKXML(&model, ByteSpan(copy.get(), size_t(text.size()))), code);
        // A failed load adds no zone, whatever the failure code.
        QCOMPARE(model.zoneCount(), 0);
    }

    // Cells map through the table the legacy reader uses: voxels reordered, higher-order cells
    // by their corners, polygons by their size, strips as triangles that share their cell data;
    // what is not shown is named in one note and fails nothing.
    void cellsMapThroughTheTable() {
        QList<Array> a = {array<double>("Points", "Float64", "Points", 3, std::vector<double>(30, 0.0)),
                          array<int>("Cells", "Int32", "connectivity", 1,
                                     {0, 1, 2, 3, 4, 5, 6, 7,        // voxel
                                      0, 1, 2, 3, 4, 5, 6, 7, 8, 9,  // quadratic tetrahedron
                                      0, 1, 2, 3, 4,                 // pentagon
                                      0, 1, 2, 3, 4,                 // strip: 3 triangles
                                      8, 9,                          // line
                                      0, 1, 2, 3}),                  // pixel
                          array<int>("Cells", "Int32", "offsets", 1, {8, 18, 23, 28, 30, 34}),
                          array<unsigned char>("Cells", "UInt8", "types", 1, {11, 24, 7, 6, 3, 8}),
                          array<int>("CellData", "Int32", "material", 1, {1, 2, 3, 4, 5, 6}),
                          array<double>("CellData", "Float64", "c", 1, {10, 20, 30, 40, 50, 60})};
        ModelClass model;
        QCOMPARE(parse(model,
                       file(a, Encoding{Encoding::AppendedRaw}, "NumberOfPoints=\"10\" NumberOfCells=\"6\"")),
                 0);
        const Mesh& m = *model.meshes[0];
        // The voxel's corners 2–3 and 6–7 trade places to reach hexahedron order.
        QCOMPARE(m.Primitives[KIND_HEXAHEDRON], ints({0, 1, 3, 2, 4, 5, 7, 6}));
        // Of the quadratic tetrahedron's ten nodes, only the first four corners are kept.
        QCOMPARE(m.Primitives[KIND_TETRAHEDRON], ints({0, 1, 2, 3}));
        // A five-vertex polygon goes to table 5, chosen by its size.
        QCOMPARE(m.Primitives[5], ints({0, 1, 2, 3, 4}));
        // The strip 0 1 2 3 4 yields (0,1,2), (1,2,3) and (2,3,4).
        QCOMPARE(m.Primitives[3], ints({0, 1, 2, 1, 2, 3, 2, 3, 4}));
        // The pixel's corners are swapped like the voxel's, giving a quad.
        QCOMPARE(m.Primitives[4], ints({0, 1, 3, 2}));
        // 7 = voxel + tetrahedron + pentagon + 3 strip triangles + pixel; the line drops out.
        QCOMPARE(m.primitiveCount(), 7);
        QCOMPARE(m.Materials[3], ints({4, 4, 4}));
        QCOMPARE(m.Materials[KIND_HEXAHEDRON], ints({1}));
        QCOMPARE(m.Materials[4], ints({6}));
        QCOMPARE(m.CellFunctions[3], (std::vector<double>{40, 40, 40}));
        QCOMPARE(m.CellFunctions[KIND_TETRAHEDRON], std::vector<double>{20});
        QCOMPARE(model.cellFunctionNames, QStringList{"c"});
        // Both kinds that were left out are named in a single note.
        QCOMPARE(model.loadNotes, QStringList{"Left out on loading: higher-order nodes, line cells."});
        QVERIFY(modelStatistics(model).endsWith("\nLeft out on loading: higher-order nodes, line cells."));

        // The legacy reader keeps the same corners of the same cell.
        ModelClass legacy;
        QByteArray text =
            "# vtk DataFile Version 3.0\nq\nASCII\nDATASET UNSTRUCTURED_GRID\nPOINTS 10 float\n";
        for (int i = 0; i < 30; ++i) text += "0 ";
        // The legacy CELLS count 20 includes each cell's size prefix, 11 + 9. The quadratic
        // tetrahedron (24) comes first, then the voxel (11).
        text += "\nCELLS 2 20\n10 0 1 2 3 4 5 6 7 8 9\n8 0 1 2 3 4 5 6 7\nCELL_TYPES 2\n24\n11\n";
        QCOMPARE(parseVTK(&legacy, text, ViewConfig()), 0);
        QCOMPARE(legacy.meshes[0]->Primitives[KIND_TETRAHEDRON], ints({0, 1, 2, 3}));
        QCOMPARE(legacy.meshes[0]->Primitives[KIND_HEXAHEDRON], ints({0, 1, 3, 2, 4, 5, 7, 6}));
    }

    // Binary cells of linear types go straight into the kind tables, anything else through the
    // general build; in every encoding the model is the one the ascii file gives, cell data on
    // the right primitives.
    void binaryCellsReadAsAscii_data() {
        QTest::addColumn<QList<Array>>("arrays");
        QTest::addColumn<QString>("kinds");
        // 36 values are 12 points, with coordinates cycling through 0 to 4.
        std::vector<double> points;
        for (int i = 0; i < 36; ++i) points.push_back(i % 5);
        // 46 indices, matching the last end in ends.
        const std::vector<long long> indices = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9,  10, 11, 0, 1,  2,  0,
                                                1, 2, 3, 4, 5, 6, 7, 4, 5, 6,  7,  8,  9, 10, 11, 1,
                                                2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 11, 10, 9, 8};
        auto cells = [&](std::vector<int> ends, std::vector<unsigned char> types,
                         const QList<Array>& connectivity) {
            QList<Array> a = {array<double>("Points", "Float64", "Points", 3, points),
                              array<int>("Cells", "Int32", "offsets", 1, ends),
                              array<unsigned char>("Cells", "UInt8", "types", 1, types)};
            a += connectivity;
            std::vector<int> material;
            std::vector<double> value;
            for (size_t c = 0; c < types.size(); ++c) {
                // c * 3 - 4 gives each cell its own material, starting at -4 and -1. Cell data
                // landing on the wrong primitive therefore shows.
                material.push_back(int(c) * 3 - 4);
                value.push_back(0.25 * double(c));
            }
            a += array<int>("CellData", "Int32", "material", 1, material);
            a += array<double>("CellData", "Float64", "c", 1, value);
            return a;
        };
        // The ends give cell sizes 3, 4, 4, 4, 8, 8, 6, 5, 4, for types triangle, pixel, quad,
        // tetrahedron, voxel, hexahedron, wedge, pyramid and tetrahedron. The pixel and quad share
        // one table, as do the voxel and hexahedron, hence the counts of 2 in allKinds.
        const std::vector<int> ends = {3, 7, 11, 15, 23, 31, 37, 42, 46};
        const std::vector<unsigned char> types = {5, 8, 9, 10, 11, 12, 13, 14, 10};
        const QString allKinds = "3:1 4:2 101:2 103:1 104:1 108:2";
        QTest::newRow("every linear type, Int64")
            << cells(ends, types, {array<long long>("Cells", "Int64", "connectivity", 1, indices)})
            << allKinds;
        // The same indices as UInt64, then Int16 below; every index fits, since none exceeds 11.
        std::vector<unsigned long long> u64(indices.begin(), indices.end());
        QTest::newRow("every linear type, UInt64")
            << cells(ends, types, {array<unsigned long long>("Cells", "UInt64", "connectivity", 1, u64)})
            << allKinds;
        std::vector<short> i16(indices.begin(), indices.end());
        QTest::newRow("every linear type, Int16")
            << cells(ends, types, {array<short>("Cells", "Int16", "connectivity", 1, i16)}) << allKinds;
        // The first 44 indices make eleven tetrahedra of four vertices each.
        std::vector<int> tets(indices.begin(), indices.begin() + 44);
        QTest::newRow("tetrahedra only, Int32")
            << cells({4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44}, std::vector<unsigned char>(11, 10),
                     {array<int>("Cells", "Int32", "connectivity", 1, tets)})
            << "101:11";
        // Not linear cells as listed: the general build.
        std::vector<unsigned char> withPolygon = types;
        // Cell 4 covers indices 15 to 22, eight vertices. As a polygon it moves to table 8, and
        // the eight-vertex cell count falls to 1.
        withPolygon[4] = 7;  // an octagon
        QTest::newRow("a polygon") << cells(ends, withPolygon,
                                            {array<long long>("Cells", "Int64", "connectivity", 1, indices)})
                                   << "3:1 4:2 8:1 101:2 103:1 104:1 108:1";
        std::vector<unsigned char> withStrip = types;
        // Cell 1's four vertices as a strip give two triangles. With the first cell that makes 3
        // triangles, and one four-vertex face is left.
        withStrip[1] = 6;
        QTest::newRow("a strip") << cells(ends, withStrip,
                                          {array<long long>("Cells", "Int64", "connectivity", 1, indices)})
                                 << "3:3 4:1 101:2 103:1 104:1 108:2";
        std::vector<unsigned char> withLine = types;
        // The first cell becomes a polyline and is dropped, so no triangle remains.
        withLine[0] = 4;  // a polyline, not shown
        QTest::newRow("a polyline") << cells(ends, withLine,
                                             {array<long long>("Cells", "Int64", "connectivity", 1, indices)})
                                    << "4:2 101:2 103:1 104:1 108:2";
        // Small integers are exact in a float, so these reals must give the same cells as the
        // integers.
        std::vector<float> reals(indices.begin(), indices.end());
        QTest::newRow("indices as reals")
            << cells(ends, types, {array<float>("Cells", "Float32", "connectivity", 1, reals)}) << allKinds;
    }
    void binaryCellsReadAsAscii() {
        QFETCH(QList<Array>, arrays);
        QFETCH(QString, kinds);
        using E = Encoding;
        // The types array is UInt8, one byte per cell, so its byte count is the cell count.
        const int cells = int(std::find_if(arrays.begin(), arrays.end(), [](const Array& a) {
                                  return a.name == "types";
                              })->bytes.size());
        const QByteArray piece = "NumberOfPoints=\"12\" NumberOfCells=\"" + QByteArray::number(cells) + "\"";
        // The ascii parse is the reference that every binary encoding must reproduce exactly.
        ModelClass ascii;
        QCOMPARE(parse(ascii, file(arrays, E{}, piece)), 0);
        const Mesh& a = *ascii.meshes[0];
        QStringList held;
        // Lists each non-empty table as kind:count, in ascending kind order, to compare with the
        // row's string.
        for (int k = 0; k < KIND_COUNT; ++k)
            if (a.CountOfPrimitives[size_t(k)])
                held << QStringLiteral("%1:%2").arg(k).arg(a.CountOfPrimitives[size_t(k)]);
        QCOMPARE(held.join(QLatin1Char(' ')), kinds);
        // Covers raw, raw zlib, zlib with big-endian UInt64 headers, inline big-endian, and
        // appended base64 zlib.
        for (const E& e : {E{E::AppendedRaw}, E{E::AppendedRaw, true}, E{E::AppendedRaw, true, true, true},
                           E{E::Binary, false, false, true}, E{E::AppendedBase64, true}}) {
            ModelClass model;
            QCOMPARE(parse(model, file(arrays, e, piece)), 0);
            const Mesh& m = *model.meshes[0];
            for (int k = 0; k < KIND_COUNT; ++k) {
                QCOMPARE(m.CountOfPrimitives[size_t(k)], a.CountOfPrimitives[size_t(k)]);
                QCOMPARE(m.Primitives[size_t(k)], a.Primitives[size_t(k)]);
                QCOMPARE(m.Materials[size_t(k)], a.Materials[size_t(k)]);
                QCOMPARE(m.CellFunctions[size_t(k)], a.CellFunctions[size_t(k)]);
            }
            QCOMPARE(m.Vertices, a.Vertices);
            QCOMPARE(model.cellFunctionNames, ascii.cellFunctionNames);
            // The notes must match too, so a left-out polyline is reported the same way in every
            // encoding.
            QCOMPARE(model.loadNotes, ascii.loadNotes);
        }
    }

    // Damage behind the direct store fails as the general build fails, in every encoding.
    void binaryCellDamageFails_data() {
        QTest::addColumn<QList<Array>>("arrays");
        QTest::addColumn<int>("code");
        QList<Array> a = tetAndTriangle();
        a[1] = array<long long>("Cells", "Int64", "connectivity", 1, {0, 1, 2, 3, 1, 2, 5});
        QTest::newRow("index past the vertices") << a << int(LoadResult::UnknownError);
        // Negative indices must be refused on the binary path too.
        a[1] = array<long long>("Cells", "Int64", "connectivity", 1, {0, 1, 2, 3, 1, 2, -1});
        QTest::newRow("negative index") << a << int(LoadResult::UnknownError);
        a = tetAndTriangle();
        a[2] = array<int>("Cells", "Int32", "offsets", 1, {4, 3});
        QTest::newRow("offsets falling") << a << int(LoadResult::UnknownError);
        // The running total of vertices turns negative at the second cell.
        a[2] = array<int>("Cells", "Int32", "offsets", 1, {4, -7});
        QTest::newRow("negative total") << a << int(LoadResult::UnknownError);
        a = tetAndTriangle();
        // The second cell is declared a tetrahedron but has three vertices.
        a[3] = array<unsigned char>("Cells", "UInt8", "types", 1, {10, 10});
        QTest::newRow("tetrahedron of three vertices") << a << int(LoadResult::UnknownError);
    }
    void binaryCellDamageFails() {
        QFETCH(QList<Array>, arrays);
        QFETCH(int, code);
        using E = Encoding;
        for (const E& e :
             {E{}, E{E::AppendedRaw}, E{E::AppendedRaw, true}, E{E::Binary, false, false, true}}) {
            ModelClass model;
            QCOMPARE(parse(model, file(arrays, e)), code);
            QCOMPARE(model.zoneCount(), 0);
        }
    }

    // Vectors become their magnitude and components; larger tuples are left out with a note.
    void vectorsAndTensors() {
        QList<Array> a = tetAndTriangle();
        // Drops the cell scalar "p", so only point arrays remain.
        a.removeLast();
        // Replaces "t" with a 3-vector. Point 0 is (3,4,0), magnitude 5, and point 4 is (1,2,2),
        // magnitude 3.
        a[4] = array<double>("PointData", "Float64", "v", 3, {3, 4, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 1, 2, 2});
        // A 9-component array, 5 points × 9 = 45 values, which no function takes.
        a.append(array<double>("PointData", "Float64", "T", 9, std::vector<double>(45, 1.0)));
        ModelClass model;
        QCOMPARE(parse(model, file(a, Encoding{Encoding::Binary, true})), 0);
        QCOMPARE(model.functionNames, (QStringList{"v_Magnitude", "v_X", "v_Y", "v_Z"}));
        const Mesh& m = *model.meshes[0];
        // Magnitude, X, Y and Z become four functions; the tensor adds none.
        QCOMPARE(m.CountOfFunctions, 4);
        QCOMPARE(m.Functions[0], (std::vector<double>{5, 1, 2, 0, 3}));
        // Index 2 is v_Y, the second component of each vector.
        QCOMPARE(m.Functions[2], (std::vector<double>{4, 0, 0, 0, 2}));
        QCOMPARE(model.loadNotes, QStringList{"Left out on loading: arrays of more than 3 components."});
    }

    // Pieces of one file become zones; each zone carries every function of the file, 0 where
    // its piece lacks one.
    void piecesBecomeZones() {
        // The DataArray "a" has no NumberOfComponents, so the reader must treat it as one
        // component. piece2 repeats the same triangle with a function named "b".
        const QByteArray piece1 =
            "<Piece NumberOfPoints=\"3\" NumberOfCells=\"1\"><PointData><DataArray type=\"Float64\" "
            "Name=\"a\" "
            "format=\"ascii\">1 2 3</DataArray></PointData><Points><DataArray type=\"Float64\" "
            "NumberOfComponents=\"3\" format=\"ascii\">0 0 0 1 0 0 0 1 0</DataArray></Points><Cells>"
            "<DataArray type=\"Int32\" Name=\"connectivity\" format=\"ascii\">0 1 2</DataArray>"
            "<DataArray type=\"Int32\" Name=\"offsets\" format=\"ascii\">3</DataArray>"
            "<DataArray type=\"UInt8\" Name=\"types\" format=\"ascii\">5</DataArray></Cells></Piece>";
        QByteArray piece2 = piece1;
        piece2.replace("Name=\"a\" format=\"ascii\">1 2 3", "Name=\"b\" format=\"ascii\">4 5 6");
        const QByteArray text = "<VTKFile type=\"UnstructuredGrid\"><UnstructuredGrid>" + piece1 + piece2 +
                                "</UnstructuredGrid></VTKFile>";
        ModelClass model;
        QCOMPARE(parse(model, text), 0);
        QCOMPARE(model.meshes.size(), 2);
        QCOMPARE(model.meshes[1]->ZoneNumber, 1);
        QCOMPARE(model.functionNames, (QStringList{"a", "b"}));
        // Names are kept in first-seen order across pieces. Zone 0 lacks "b", so it gets three
        // zeros.
        QCOMPARE(model.meshes[0]->Functions, (std::vector<std::vector<double>>{{1, 2, 3}, {0, 0, 0}}));
        QCOMPARE(model.meshes[1]->Functions, (std::vector<std::vector<double>>{{0, 0, 0}, {4, 5, 6}}));
    }

    void structuredGridAndImage() {
        ModelClass sg;
        // Extent 0 1 0 0 2 3 gives (1-0+1) × (0-0+1) × (3-2+1) = 2 × 1 × 2 points. The four
        // coordinates follow with i fastest.
        QCOMPARE(parse(sg,
                       "<VTKFile type=\"StructuredGrid\"><StructuredGrid WholeExtent=\"0 1 0 0 2 3\">"
                       "<Piece Extent=\"0 1 0 0 2 3\"><CellData><DataArray type=\"Int16\" Name=\"c\" "
                       "format=\"ascii\">-7</DataArray></CellData><Points><DataArray type=\"Float32\" "
                       "NumberOfComponents=\"3\" format=\"ascii\">0 0 0 1 0 0 0 0 1 1 0 1</DataArray>"
                       "</Points></Piece></StructuredGrid></VTKFile>"),
                 0);
        QCOMPARE(sg.grids.size(), 1);
        const Grid& g = *sg.grids[0];
        QCOMPARE((QList<int>{g.SizeI, g.SizeJ, g.SizeK}), (QList<int>{2, 1, 2}));
        QCOMPARE(g.Vertices, (std::vector<double>{0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1}));
        QCOMPARE(g.CellFunctions, std::vector<std::vector<double>>{{-7}});

        ModelClass image;
        // Each vertex is origin + index × spacing, with i running fastest. i = 1, 2 give x = 10.5,
        // 11; j = 0, 1 give y = 20, 22; and z = 30.
        QCOMPARE(parse(image,
                       "<VTKFile type=\"ImageData\"><ImageData WholeExtent=\"1 2 0 1 0 0\" "
                       "Origin=\"10 20 30\" Spacing=\"0.5 2 1\"><Piece Extent=\"1 2 0 1 0 0\"><PointData>"
                       "<DataArray type=\"UInt16\" Name=\"d\" format=\"ascii\">1 2 3 4</DataArray>"
                       "</PointData></Piece></ImageData></VTKFile>"),
                 0);
        const Grid& i = *image.grids[0];
        QCOMPARE((QList<int>{i.SizeI, i.SizeJ, i.SizeK}), (QList<int>{2, 2, 1}));
        // The extent starts at i = 1: the first vertex lies one spacing from the origin.
        QCOMPARE(i.Vertices, (std::vector<double>{10.5, 20, 30, 11, 20, 30, 10.5, 22, 30, 11, 22, 30}));
        QCOMPARE(i.Functions[0], (std::vector<double>{1, 2, 3, 4}));

        // An extent the file cannot back with data is refused before its points are generated.
        ModelClass huge;
        // The extent spans 2001^3, about 8e9 points, with no data in the piece.
        QCOMPARE(parse(huge,
                       "<VTKFile type=\"ImageData\"><ImageData Origin=\"0 0 0\" Spacing=\"1 1 1\">"
                       "<Piece Extent=\"0 2000 0 2000 0 2000\"/></ImageData></VTKFile>"),
                 int(LoadResult::UnexpectedEnd));
    }

    // Numbers far outside what a count can be are refused before any arithmetic on them.
    void outOfRangeNumbersFail_data() {
        QTest::addColumn<QByteArray>("text");
        // The first polygon offset is 2^63 - 1, the largest Int64.
        QTest::newRow("polydata offset beyond its section") << QByteArray(
            "<VTKFile type=\"PolyData\"><PolyData><Piece NumberOfPoints=\"3\" NumberOfLines=\"1\" "
            "NumberOfPolys=\"2\"><Points><DataArray type=\"Float32\" NumberOfComponents=\"3\" "
            "format=\"ascii\">0 0 0 1 0 0 0 1 0</DataArray></Points><Lines><DataArray type=\"Int64\" "
            "Name=\"connectivity\" format=\"ascii\">0 1</DataArray><DataArray type=\"Int64\" "
            "Name=\"offsets\" format=\"ascii\">2</DataArray></Lines><Polys><DataArray "
            "type=\"Int64\" Name=\"connectivity\" format=\"ascii\">0 1 2</DataArray><DataArray "
            "type=\"Int64\" Name=\"offsets\" format=\"ascii\">9223372036854775807 3</DataArray>"
            "</Polys></Piece></PolyData></VTKFile>");
        // The extent runs from -(2^63 - 1) to 2^63 - 1, a span that no 64-bit count can hold.
        QTest::newRow("extent beyond int") << QByteArray(
            "<VTKFile type=\"ImageData\"><ImageData><Piece Extent=\"-9223372036854775807 "
            "9223372036854775807 0 0 0 0\"/></ImageData></VTKFile>");
    }
    void outOfRangeNumbersFail() {
        QFETCH(QByteArray, text);
        ModelClass model;
        QCOMPARE(parse(model, text), int(LoadResult::UnknownError));
        QCOMPARE(model.zoneCount(), 0);
    }

    // An index file's pieces each become zones; a missing or damaged piece is named in the
    // notes and the others open; with none readable the load fails.
    void parallelPieces() {
        QTemporaryDir dir;
        const QByteArray good = file(tetAndTriangle(), Encoding{Encoding::AppendedRaw, true});
        testutil::writeFile(dir, "p0.vtu", good);
        testutil::writeFile(dir, "p1.vtu", good);
        // p2.vtu is cut in half, and p3.vtu is never written, so it fails to open.
        testutil::writeFile(dir, "p2.vtu", good.left(good.size() / 2));
        const QByteArray index =
            "<VTKFile type=\"PUnstructuredGrid\"><PUnstructuredGrid><Piece Source=\"p0.vtu\"/>"
            "<Piece Source=\"p1.vtu\"/><Piece Source=\"p2.vtu\"/><Piece Source=\"p3.vtu\"/>"
            "</PUnstructuredGrid></VTKFile>";
        ModelClass model;
        // The load succeeds because two of the four pieces are readable.
        QCOMPARE(loadModelFile(&model, testutil::writeFile(dir, "all.pvtu", index), ViewConfig()), 0);
        QCOMPARE(model.meshes.size(), 2);
        QCOMPARE(model.meshes[1]->ZoneNumber, 1);
        QCOMPARE(model.meshes[1]->Functions[0], (std::vector<double>{0, 1.5, 2, 3, -4}));
        QCOMPARE(model.loadNotes.size(), 2);
        // The reason for p2 depends on where the cut falls, so only the prefix is checked.
        QVERIFY(model.loadNotes[0].startsWith("Piece p2.vtu not loaded: "));
        QCOMPARE(model.loadNotes[1],
                 QStringLiteral("Piece p3.vtu not loaded: ") + loadResultText(LoadResult::OpenError));

        ModelClass none;
        QByteArray missing = index;
        // Leaves only the damaged and the missing piece.
        missing.replace("<Piece Source=\"p0.vtu\"/><Piece Source=\"p1.vtu\"/>", "");
        QVERIFY(loadModelFile(&none, testutil::writeFile(dir, "none.pvtu", missing), ViewConfig()) != 0);
        QCOMPARE(none.zoneCount(), 0);
    }

    // The writer keeps zones, coordinates to the bit, materials and every function; grids leave
    // as hexahedra with their cell functions in cell order.
    void writerRoundTrip_data() {
        QTest::addColumn<bool>("compress");
        QTest::newRow("raw") << false;
        QTest::newRow("zlib") << true;
    }
    void writerRoundTrip() {
        QFETCH(bool, compress);
        ModelClass model;
        // 1e-310 is a subnormal double, which printing at less than full precision would not keep.
        // The checks below expect {7} to be the tetrahedron's material.
        Mesh* m = makeMesh({0.1, 0, 0, 1, 1e-310, 0, 0, 1, 0, 0, 0, 1}, KIND_TETRAHEDRON, {0, 1, 2, 3}, {7});
        // Adds a triangle to table 3 with material 9, so two kinds are written.
        m->CountOfPrimitives[3] = 1;
        m->Primitives[3] = {0, 1, 2};
        m->Materials[3] = {9};
        m->CountOfFunctions = 1;
        m->Functions = {{1, 2, 3, 4}};
        m->CountOfCellFunctions = 1;
        // The cell function has one vector per kind table, each in the order of its cells.
        m->CellFunctions.assign(KIND_COUNT, {});
        m->CellFunctions[3] = {0.5};
        m->CellFunctions[KIND_TETRAHEDRON] = {-0.5};
        // The checks below expect 12 grid points and 2 hexahedra from this grid.
        Grid* g = makeGrid(3, 2, 2);
        g->CountOfCellFunctions = 1;
        g->CellFunctions = {{5, 6}};
        model.meshes.append(m);
        model.grids.append(g);
        g->ZoneNumber = 1;
        // '&', '<' and '>' must be escaped in the XML attribute and come back unchanged.
        model.functionNames = QStringList{"f & <g>"};
        model.cellFunctionNames = QStringList{"c"};

        SaveOptions options;
        options.compress = compress;
        ModelClass back;
        QByteArray written;
        QCOMPARE(testutil::roundTrip(model, "VTU(*.vtu)", "out.vtu", back, &written, options), 0);
        // The compressor attribute appears only when compression was asked for.
        QCOMPARE(written.contains("vtkZLibDataCompressor"), compress);
        QCOMPARE(back.meshes.size(), 2);
        QCOMPARE(back.functionNames, model.functionNames);
        QCOMPARE(back.cellFunctionNames, model.cellFunctionNames);
        const Mesh& a = *back.meshes[0];
        QCOMPARE(a.Vertices, m->Vertices);
        QCOMPARE(a.Primitives[KIND_TETRAHEDRON], ints({0, 1, 2, 3}));
        QCOMPARE(a.Materials[KIND_TETRAHEDRON], ints({7}));
        QCOMPARE(a.Materials[3], ints({9}));
        QCOMPARE(a.Functions[0], m->Functions[0]);
        QCOMPARE(a.CellFunctions[3], std::vector<double>{0.5});
        const Mesh& b = *back.meshes[1];
        QCOMPARE(b.Vertices, g->Vertices);
        QCOMPARE(b.CountOfPrimitives[KIND_HEXAHEDRON], 2);
        QCOMPARE(b.CellFunctions[KIND_HEXAHEDRON], (std::vector<double>{5, 6}));
        // The grid has no materials, so its hexahedra come back with 0.
        QCOMPARE(b.Materials[KIND_HEXAHEDRON], ints({0, 0}));
        // The grid lacks the vertex function: it carries zeros.
        QCOMPARE(b.Functions[0], std::vector<double>(12, 0.0));
        int count = 0;
        const WriterEntry* table = writerTable(&count);
        // The VTU writer's entry must report no loss for this model, in either compression
        // setting.
        for (int i = 0; i < count; ++i)
            if (table[i].write == writeVTU) QCOMPARE(saveLossWarning(table[i], options, model), QString());
    }

    void cliConvertCompresses() {
        QTemporaryDir dir;
        const QString in = testutil::writeFile(dir, "in.vtu", file(tetAndTriangle(), Encoding{}));
        const QString out = dir.filePath("out.vtu");
        // Converts an ascii file with --compress, then runs info on the output to check that the
        // compressed file reads back.
        const testutil::CliRun run = testutil::runCli({"convert", "--compress", in, out});
        QCOMPARE(run.code, 0);
        QVERIFY(testutil::readFile(out).contains("compressor=\"vtkZLibDataCompressor\""));
        const testutil::CliRun info = testutil::runCli({"info", out});
        QCOMPARE(info.code, 0);
        QVERIFY2(info.out.contains("Count of tetrahedrons = 1"), qPrintable(info.out));
    }
};

// Runs the tests without creating an application object. The moc output is included because a
// Q_OBJECT class is defined in this .cpp file.
QTEST_APPLESS_MAIN(VtkXmlTest)
#include "test_vtkxml.moc"
