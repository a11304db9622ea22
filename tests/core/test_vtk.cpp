// Legacy VTK files: the reader's datasets, sections and failures (ASCII and binary), the
// writer's exact text and the write-then-read round trip.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "failingalloc.h"
#include "formats/vtkcells.h"
#include "testutil.h"

using testutil::makeGrid;
using testutil::makeMesh;

// Tests the legacy VTK reader and writer by building files in memory and checking return codes and
// model contents. kHead, Twin and BinaryVtk assemble file text, and parse hands it to parseVTK
// with loadAsCellFunc choosing whether cell data becomes cell functions or Materials. Failure
// tables require that every nonzero code leaves no zone behind, and twin tables require that a
// binary file reads to the same model as its ASCII twin. storeLinearCells is driven directly on
// raw bytes, the writer's exact text is compared, and a write-then-read round trip closes the
// file. This macro lets std::vector<int64_t> serve as a QTest column type.
Q_DECLARE_METATYPE(std::vector<int64_t>)

namespace {

// Header lines for the ASCII tests: version line, the title "title" (which
// hexahedronAndVoxelCorners reads back as the model name) and the ASCII keyword. A DATASET line
// must still follow.
const QByteArray kHead = "# vtk DataFile Version 3.0\ntitle\nASCII\n";

// Eight corners of the unit cube, in file order.
const QByteArray kCubePoints = "POINTS 8 float\n0 0 0 1 0 0 0 1 0 1 1 0\n0 0 1 1 0 1 0 1 1 1 1 1\n";

// Returns parseVTK's code unchanged, with 0 meaning success. By default cell data is read as cell
// functions, while passing false sends it into Materials, as binaryValues and
// cellsSkipWithTheirData check.
int parse(ModelClass& model, const QByteArray& text, bool asCellFunctions = true) {
    ViewConfig config;
    config.loadAsCellFunc = asCellFunctions;
    return parseVTK(&model, text, config);
}

// Turns a brace list into std::vector<int> so QCOMPARE sees the same type as the Primitives and
// Materials tables; a bare brace list cannot be a macro argument.
std::vector<int> ints(std::initializer_list<int> v) { return v; }

// Copies the value's object bytes and reverses them on a little-endian host, so every T is
// appended big-endian: int32_t 5 becomes 00 00 00 05, and floats are treated the same way byte for
// byte.
template <class T>
void appendBigEndian(QByteArray& out, T value) {
    char b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));
    // The byte order is a compile-time constant. On a big-endian host the copied bytes are already
    // in file order and are appended untouched.
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) std::reverse(b, b + sizeof(T));
    out.append(b, int(sizeof(T)));
}

// One file given once and written both ways: lines as they stand, values as ASCII numbers or
// as big-endian binary, each run of values ended by a newline as writers do.
class Twin {
public:
    // Both texts share the version line, the title "twin" and the dataset line, and differ only in
    // the ASCII or BINARY keyword, so any difference in the parsed models comes from how the
    // values are stored.
    explicit Twin(const QByteArray& dataset) {
        ascii = "# vtk DataFile Version 3.0\ntwin\nASCII\n" + dataset + '\n';
        binary = "# vtk DataFile Version 3.0\ntwin\nBINARY\n" + dataset + '\n';
    }
    // The same text line goes into both files. Returning *this lets a test chain sections in file
    // order.
    Twin& line(const QByteArray& text) {
        ascii += text + '\n';
        binary += text + '\n';
        return *this;
    }
    // Forwards to the vector overload. Callers name T explicitly because it sets the binary width,
    // and a list such as {0, ..., 1.5f} mixes types and could not be deduced.
    template <class T>
    Twin& values(std::initializer_list<T> list) {
        return values(std::vector<T>(list));
    }
    template <class T>
    Twin& values(const std::vector<T>& list) {
        // Floating values are printed with 17 significant digits so the ASCII number parses to the
        // exact double the binary bytes hold (0.1 prints as 0.10000000000000001). Integers go
        // through long long so 8-bit values such as -128 or 255 print as numbers.
        for (T v : list) {
            if constexpr (std::is_floating_point_v<T>)
                ascii += QByteArray::number(double(v), 'g', 17) + ' ';
            else
                ascii += QByteArray::number((long long)v) + ' ';
            appendBigEndian(binary, v);
        }
        // The binary side also ends each run with a newline. The reader must step over it before
        // the next keyword line, just as it does after the numbers of the ASCII twin.
        ascii += '\n';
        binary += '\n';
        return *this;
    }
    // Unsigned bytes whose binary form reads as a line of text, to show that the reader steps
    // over data by its size rather than by looking for the next keyword.
    Twin& textAsBytes(const QByteArray& text) {
        // Each character becomes its code in the ASCII file ('\n' is 10) but stays a raw byte in
        // the binary file. The binary bytes then spell keywords such as LINES that a keyword
        // search would wrongly stop at.
        for (char c : text) {
            ascii += QByteArray::number(int(uchar(c))) + ' ';
            binary += c;
        }
        ascii += '\n';
        binary += '\n';
        return *this;
    }
    // The two files grow in step through every builder call, so they always describe the same
    // dataset.
    QByteArray ascii, binary;
};

// A binary file cut to its header and the lines and values appended.
class BinaryVtk {
public:
    // Version 4.2 header with a one-letter title; the dataset defaults to an unstructured grid.
    // Unlike Twin, values get no newline after them, so tests add line("") where a newline should
    // end the run and leave it out to end the file on raw bytes.
    explicit BinaryVtk(const QByteArray& dataset = "DATASET UNSTRUCTURED_GRID") {
        bytes = "# vtk DataFile Version 4.2\nb\nBINARY\n" + dataset + '\n';
    }
    BinaryVtk& line(const QByteArray& text) {
        bytes += text + '\n';
        return *this;
    }
    // Appends only big-endian bytes, with no separator and no ASCII twin.
    template <class T>
    BinaryVtk& values(std::initializer_list<T> list) {
        for (T v : list) appendBigEndian(bytes, v);
        return *this;
    }
    // Lets a BinaryVtk be passed straight to parse and to the QByteArray column of a data row.
    operator QByteArray() const { return bytes; }
    QByteArray bytes;
};

// "kind:count" for every kind that holds primitives, e.g. "3:2 101:1".
QString kinds(const Zone& z) {
    QStringList parts;
    if (const Mesh* m = dynamic_cast<const Mesh*>(&z))
        for (int k = 0; k < KIND_COUNT; ++k)
            if (m->CountOfPrimitives[size_t(k)])
                parts << QStringLiteral("%1:%2").arg(k).arg(m->CountOfPrimitives[size_t(k)]);
    return parts.join(QLatin1Char(' '));
}

}  // namespace

// Each private slot is run by QTest as one test. A slot ending in _data fills the rows its
// namesake reads with QFETCH, and Q_OBJECT is what lets moc find the slots.
class VtkTest : public QObject {
    Q_OBJECT
private slots:
    // Expected codes as these rows group them: 2 when the format line is not exactly ASCII or
    // BINARY, 3 for an unknown dataset, 7 when no usable points are read, 6 for counts that are
    // missing or larger than the file, 8 for a section another dataset owns, and 1 for bad values
    // or indices.
    void failuresLeaveNoZone_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("code");
        const QByteArray ug = kHead + "DATASET UNSTRUCTURED_GRID\n";
        const QByteArray sp = kHead + "DATASET STRUCTURED_POINTS\n";
        const QByteArray sg = kHead + "DATASET STRUCTURED_GRID\n";
        // BINARY_LE is not accepted as BINARY: the format keyword must match the whole line.
        QTest::newRow("neither ASCII nor BINARY")
            << QByteArray("# vtk DataFile Version 3.0\nt\nBINARY_LE\nDATASET POLYDATA\n") << 2;
        QTest::newRow("ascii is case-sensitive") << QByteArray("# vtk\nt\nascii\nDATASET POLYDATA\n") << 2;
        QTest::newRow("unknown dataset") << kHead + "DATASET RECTILINEAR_GRID\n" << 3;
        QTest::newRow("no POINTS line") << ug + "CELLS 0 0\n" << 7;
        QTest::newRow("POINTS 0") << ug + "POINTS 0 float\n" << 7;
        // Five coordinates where six are due gives 7, the same as having no POINTS line, and not
        // the 6 of a count beyond the file. The spaces padding the line do not count as a value.
        QTest::newRow("coordinates cut short") << ug + "POINTS 2 float\n0 0 0\n1 1          \n" << 7;
        QTest::newRow("negative POINTS") << ug + "POINTS -4 float\n0 0 0\n" << 1;
        // A count of 100000000 points would need far more bytes than the text holds, so the reader
        // fails with 6 instead of allocating for it.
        QTest::newRow("POINTS beyond the file") << ug + "POINTS 100000000 float\n0 0 0\n" << 6;
        QTest::newRow("POINTS without count") << ug + "POINTS\n0 0 0\n" << 6;
        // Two cells of size 4 need 10 values, but only 7 follow before the file ends.
        QTest::newRow("CELLS cut short") << ug + kCubePoints + "CELLS 2 10\n4 0 1 2 3\n4 0\n" << 6;
        // The cube has 8 points, indices 0 to 7, so 8 is one past the end.
        QTest::newRow("index out of range") << ug + kCubePoints + "CELLS 1 5\n4 0 1 2 8\nCELL_TYPES 1\n10\n"
                                            << 1;
        QTest::newRow("negative index") << ug + kCubePoints + "CELLS 1 5\n4 0 1 -2 3\nCELL_TYPES 1\n10\n"
                                        << 1;
        // The count tokens nan, x, 1e300 and -4 in these rows all give 1: a count or index must be
        // a whole number in range.
        QTest::newRow("POINTS nan") << ug + "POINTS nan float\n0 0 0\n" << 1;
        QTest::newRow("index x") << ug + kCubePoints + "CELLS 1 5\n4 0 x 2 3\nCELL_TYPES 1\n10\n" << 1;
        QTest::newRow("cell size 1e300") << ug + kCubePoints + "CELLS 1 5\n1e300 0 1 2 3\n" << 1;
        QTest::newRow("negative cell size") << ug + kCubePoints + "CELLS 1 5\n-4 0 1 2 3\n" << 1;
        QTest::newRow("strip index out of range")
            << kHead + "DATASET POLYDATA\n" + kCubePoints + "TRIANGLE_STRIPS 1 5\n4 0 1 2 9\n"
            << 1;
        // Each of these three rows puts a section into a dataset that does not take it, and each
        // gives 8.
        QTest::newRow("CELL_TYPES in structured points") << sp + "DIMENSIONS 2 2 2\nCELL_TYPES 1\n12\n" << 8;
        QTest::newRow("POLYGONS in structured grid")
            << sg + "DIMENSIONS 2 2 2\n" + kCubePoints + "POLYGONS 1 4\n3 0 1 2\n"
            << 8;
        QTest::newRow("TRIANGLE_STRIPS in structured points")
            << sp + "DIMENSIONS 2 2 2\nTRIANGLE_STRIPS 1 4\n3 0 1 2\n"
            << 8;
        // DIMENSIONS 2 2 1 calls for 4 points, but POINTS says 8, so the point count has to equal
        // the product of the dimensions.
        QTest::newRow("structured grid POINTS other than IJK")
            << sg + "DIMENSIONS 2 2 1\n" + kCubePoints << 1;
        QTest::newRow("structured grid without DIMENSIONS") << sg + kCubePoints << 1;
        // A zero or negative dimension gives 1, a DIMENSIONS line with only two numbers gives 6,
        // and 100000 x 100000 x 1000 = 1e13 points overflows int and also gives 6.
        QTest::newRow("DIMENSIONS 0") << sp + "DIMENSIONS 3 0 2\n" << 1;
        QTest::newRow("DIMENSIONS negative") << sg + "DIMENSIONS 2 -2 2\n" + kCubePoints << 1;
        QTest::newRow("DIMENSIONS short") << sp + "DIMENSIONS 3 2\n" << 6;
        QTest::newRow("DIMENSIONS beyond int") << sp + "DIMENSIONS 100000 100000 1000\n" << 6;
        // A generated grid far larger than anything the file could carry data for.
        QTest::newRow("huge generated grid") << sp + "DIMENSIONS 3000 3000 3\n" << 6;
        // Offsets must begin at 0 and must never fall. Here 1 and the sequence 0, 4, 2 each break
        // a rule and give 1.
        QTest::newRow("OFFSETS not starting at 0")
            << ug + kCubePoints + "CELLS 2 4\nOFFSETS vtktypeint64\n1 4\nCONNECTIVITY vtktypeint64\n0 1 2 3\n"
            << 1;
        QTest::newRow("OFFSETS falling")
            << ug + kCubePoints +
                   "CELLS 3 4\nOFFSETS vtktypeint64\n0 4 2\nCONNECTIVITY vtktypeint64\n0 1 2 3\n"
            << 1;
    }
    // Checking zoneCount as well as the code shows that a failure partway through never leaves a
    // half-built zone in the model.
    void failuresLeaveNoZone() {
        QFETCH(QByteArray, text);
        QFETCH(int, code);
        ModelClass model;
        QCOMPARE(parse(model, text), code);
        QCOMPARE(model.zoneCount(), 0);
    }

    // Each file is written as ASCII and as binary: both read to the same model, and that model
    // holds what the file describes.
    void binaryReadsAsItsAsciiTwin_data() {
        QTest::addColumn<QByteArray>("ascii");
        QTest::addColumn<QByteArray>("binary");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QStringList>("functions");
        QTest::addColumn<QStringList>("cellFunctions");

        // A tetrahedron, a hexahedron and a line (skipped with its cell data); vectors, a
        // three-component field and a lookup table between the arrays that are read.
        Twin counted("DATASET UNSTRUCTURED_GRID");
        // The last z is 1.5 so the final coordinate differs from every other one, and any shift in
        // reading points shows up in the comparison.
        counted.line("POINTS 8 float").values<float>({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0,
                                                      0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1.5f});
        // CELLS 3 17: the values are counts plus indices, (1+4) + (1+8) + (1+2) = 17.
        counted.line("CELLS 3 17").values<int32_t>({4, 0, 1, 2, 4, 8, 0, 1, 3, 2, 4, 5, 7, 6, 2, 0, 7});
        // Types 10, 12 and 3 are the tetrahedron, hexahedron and line of the VTK numbering. The
        // expected "101:1 108:1" has no entry for the line, which is dropped.
        counted.line("CELL_TYPES 3").values<int32_t>({10, 12, 3});
        // No component count is given, so one component is taken. Point SCALARS names come back
        // with a trailing space, as in "temp ", while field and cell names such as "mat" do not,
        // as the expected lists show.
        counted.line("POINT_DATA 8").line("SCALARS temp double").line("LOOKUP_TABLE default");
        counted.values<double>({0.5, 1, 2, 3, 4, 5, 6, -7.25});
        // 24 floats are 3 components for each of 8 points. VECTORS are not among the expected
        // functions, so the reader has to step over all of them.
        counted.line("VECTORS velocity float").values<float>({1,  2,  3,  4,  5,  6,  7,  8,
                                                              9,  10, 11, 12, 13, 14, 15, 16,
                                                              17, 18, 19, 20, 21, 22, 23, 24});
        // 65535 checks the top of the unsigned 16-bit range in both the ASCII and the binary
        // reading.
        counted.line("SCALARS id unsigned_short 1")
            .line("LOOKUP_TABLE default")
            .values<uint16_t>({8, 7, 6, 5, 4, 3, 2, 65535});
        // CELL_DATA counts all three cells, the dropped line included. Its value 5 has to be
        // dropped with it, leaving values only for the tetrahedron and the hexahedron.
        counted.line("CELL_DATA 3")
            .line("SCALARS mat int 1")
            .line("LOOKUP_TABLE default")
            .values<int32_t>({3, 4, 5});
        // The three-component array v is not kept, but the one-component array heat with 3 tuples
        // becomes the cell function after "mat".
        counted.line("FIELD FieldData 2").line("v 3 3 double").values<double>({1, 2, 3, 4, 5, 6, 7, 8, 9});
        counted.line("heat 1 3 float").values<float>({0.25f, 0.5f, 0.75f});
        QTest::newRow("cells as counts and indices")
            << counted.ascii << counted.binary << "101:1 108:1" << QStringList{"temp ", "id "}
            << QStringList{"mat", "heat"};

        Twin arrays("DATASET UNSTRUCTURED_GRID");
        // 1e-300 and 1e300 test the extremes of doubles through the 17-digit ASCII text and the
        // raw binary bytes.
        arrays.line("POINTS 5 double")
            .values<double>({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1e-300, 0.1, 1e300});
        // In the offsets form, CELLS 4 13 means 4 offsets for 3 cells and 13 connectivity entries.
        // The offsets 0, 4, 9, 13 give cells of 4, 5 and 4 vertices.
        arrays.line("CELLS 4 13").line("OFFSETS vtktypeint64").values<int64_t>({0, 4, 9, 13});
        arrays.line("CONNECTIVITY vtktypeint64").values<int64_t>({0, 1, 2, 3, 0, 1, 2, 3, 4, 4, 3, 2, 1});
        // Tetrahedron, pyramid and quad, one of each, match the five vertices of the middle cell.
        // The expected "4:1 101:1 103:1" has one cell in each of three kinds.
        arrays.line("CELL_TYPES 3").values<int32_t>({10, 14, 9});
        // A signed 64-bit field array with -1 checks the sign survives in both readings.
        arrays.line("CELL_DATA 3")
            .line("FIELD FieldData 1")
            .line("m 1 3 vtktypeint64")
            .values<int64_t>({-1, 0, 1});
        QTest::newRow("offsets and connectivity")
            << arrays.ascii << arrays.binary << "4:1 101:1 103:1" << QStringList{} << QStringList{"m"};

        // Every polygon section, the polygons also as offsets and connectivity; a strip is one
        // cell of the cell data.
        Twin poly("DATASET POLYDATA");
        // Integer coordinates: POINTS of type int must still give the same vertices.
        poly.line("POINTS 6 int").values<int32_t>({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0});
        // The single vertex cell is not shown but takes one slot of the cell data, and so does the
        // line after it.
        poly.line("VERTICES 1 2").values<int32_t>({1, 5});
        poly.line("LINES 1 3").values<int32_t>({2, 0, 4});
        // POLYGONS 3 7 in offsets form: the offsets 0, 3, 7 give a triangle and a quad.
        poly.line("POLYGONS 3 7").line("OFFSETS vtktypeint32").values<int32_t>({0, 3, 7});
        poly.line("CONNECTIVITY vtktypeint32").values<int32_t>({0, 1, 2, 0, 1, 2, 3});
        // The strip 1 4 2 5 gives two triangles. With the polygon's triangle that makes "3:3", and
        // the quad gives "4:1".
        poly.line("TRIANGLE_STRIPS 1 5").values<int32_t>({4, 1, 4, 2, 5});
        // Five cells: vertex, line, two polygons and the strip, which counts as one cell.
        poly.line("CELL_DATA 5")
            .line("SCALARS c float")
            .line("LOOKUP_TABLE default")
            .values<float>({1, 2, 3, 4, 5});
        // Colour scalars are one byte per component in binary, and 5 cells x 3 components = 15
        // bytes. The text has exactly 15 characters and spells a LINES line, so the reader has to
        // skip by size.
        poly.line("COLOR_SCALARS rgb 3").textAsBytes("\nLINES 9 9\n\n\n\n\n");
        // 18 floats are 3 normal components for each of 6 points; normals are not among the
        // expected functions.
        poly.line("POINT_DATA 6")
            .line("NORMALS n float")
            .values<float>({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
        // Signed char from -128 to 127 checks the 8-bit signed reading in both forms.
        poly.line("SCALARS p char").line("LOOKUP_TABLE default").values<int8_t>({-128, 0, 1, 2, 3, 127});
        QTest::newRow("polygonal data")
            << poly.ascii << poly.binary << "3:3 4:1" << QStringList{"p "} << QStringList{"c"};

        Twin grid("DATASET STRUCTURED_GRID");
        // DIMENSIONS 2 2 2 needs exactly 8 points, which the POINTS line gives.
        grid.line("DIMENSIONS 2 2 2").line("POINTS 8 float");
        grid.values<float>({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1});
        // Of the two field arrays only heat, with one component, is kept. skip has 2 components
        // and must be stepped over so that POINT_DATA after it is still found.
        grid.line("CELL_DATA 1").line("FIELD FieldData 2").line("heat 1 1 double").values<double>({2.5});
        grid.line("skip 2 1 float").values<float>({1, 2});
        grid.line("POINT_DATA 8").line("SCALARS t unsigned_char").line("LOOKUP_TABLE default");
        grid.values<uint8_t>({8, 7, 6, 5, 4, 3, 2, 255});
        QTest::newRow("structured grid")
            << grid.ascii << grid.binary << "" << QStringList{"t "} << QStringList{"heat"};

        // Structured points carry no POINTS line. The 3 x 2 x 1 = 6 points are generated from
        // DIMENSIONS, ORIGIN and SPACING, giving 2 cells for CELL_DATA.
        Twin points("DATASET STRUCTURED_POINTS");
        points.line("DIMENSIONS 3 2 1").line("ORIGIN 0 0 0").line("SPACING 1 2 1");
        points.line("POINT_DATA 6")
            .line("SCALARS p float")
            .line("LOOKUP_TABLE default")
            .values<float>({1, 2, 3, 4, 5, 6});
        // A named lookup table of 4 entries takes 4 RGBA bytes each in binary, 16 in all. The 16
        // characters spell a POLYGONS line, which would be a wrong section if taken as a keyword.
        points.line("LOOKUP_TABLE colours 4").textAsBytes("\nPOLYGONS 1 4\n\n\n");
        points.line("CELL_DATA 2")
            .line("SCALARS c double")
            .line("LOOKUP_TABLE default")
            .values<double>({0.5, 1.5});
        QTest::newRow("structured points")
            << points.ascii << points.binary << "" << QStringList{"p "} << QStringList{"c"};
    }
    // First pins the binary model to the expected names and kinds, then requires the ASCII model
    // to match it in vertices, functions and every kind table.
    void binaryReadsAsItsAsciiTwin() {
        QFETCH(QByteArray, ascii);
        QFETCH(QByteArray, binary);
        QFETCH(QString, kinds);
        QFETCH(QStringList, functions);
        QFETCH(QStringList, cellFunctions);
        ModelClass a, b;
        QCOMPARE(parse(a, ascii), 0);
        QCOMPARE(parse(b, binary), 0);
        QCOMPARE(b.zoneCount(), 1);
        QCOMPARE(b.functionNames, functions);
        QCOMPARE(b.cellFunctionNames, cellFunctions);
        QCOMPARE(a.functionNames, b.functionNames);
        QCOMPARE(a.cellFunctionNames, b.cellFunctionNames);
        // The static_cast gives both arms of the conditional the type const Zone&, so a grid or a
        // mesh can be compared through the same reference.
        const Zone& za = a.meshes.isEmpty() ? static_cast<const Zone&>(*a.grids[0]) : *a.meshes[0];
        const Zone& zb = b.meshes.isEmpty() ? static_cast<const Zone&>(*b.grids[0]) : *b.meshes[0];
        QCOMPARE(::kinds(zb), kinds);
        QCOMPARE(zb.CountOfVertices, za.CountOfVertices);
        QCOMPARE(zb.Vertices, za.Vertices);
        // Functions are compared exactly. This holds only because Twin prints floating values with
        // 17 digits.
        QCOMPARE(zb.Functions, za.Functions);
        QCOMPARE(a.meshes.size(), b.meshes.size());
        // Meshes are compared table by table, kind by kind. A grid has only its cell functions
        // left to compare.
        if (!b.meshes.isEmpty()) {
            for (int k = 0; k < KIND_COUNT; ++k) {
                QCOMPARE(b.meshes[0]->Primitives[size_t(k)], a.meshes[0]->Primitives[size_t(k)]);
                QCOMPARE(b.meshes[0]->CellFunctions[size_t(k)], a.meshes[0]->CellFunctions[size_t(k)]);
            }
        } else {
            QCOMPARE(b.grids[0]->CellFunctions, a.grids[0]->CellFunctions);
        }
    }

    // The values themselves, and the materials of the cell data read the other way.
    void binaryValues() {
        Twin counted("DATASET UNSTRUCTURED_GRID");
        // CELLS 2 9 is a tetrahedron 3 2 1 0 (1+4 values) and a triangle 0 1 2 (1+3 values).
        counted.line("POINTS 4 double").values<double>({0, 0, 0, 1, 0, 0, 0, 1, 0, 0.1, 0.2, 1e300});
        counted.line("CELLS 2 9").values<int32_t>({4, 3, 2, 1, 0, 3, 0, 1, 2});
        counted.line("CELL_TYPES 2").values<int32_t>({10, 5});
        counted.line("POINT_DATA 4")
            .line("SCALARS t float")
            .line("LOOKUP_TABLE default")
            .values<float>({1.5f, -2, 0, 3});
        counted.line("CELL_DATA 2")
            .line("SCALARS mat double")
            .line("LOOKUP_TABLE default")
            .values<double>({7.9, -2});
        ModelClass model;
        // With cell functions off, the double scalars "mat" are read as integer materials.
        QCOMPARE(parse(model, counted.binary, false), 0);
        const Mesh* m = model.meshes[0];
        QCOMPARE(m->Vertices, (std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, 0, 0.1, 0.2, 1e300}));
        QCOMPARE(m->Primitives[KIND_TETRAHEDRON], ints({3, 2, 1, 0}));
        QCOMPARE(m->Primitives[3], ints({0, 1, 2}));
        QCOMPARE(m->Functions[0], (std::vector<double>{1.5, -2, 0, 3}));
        // The material 7.9 is stored as 7, and -2 stays -2.
        QCOMPARE(m->Materials[KIND_TETRAHEDRON], ints({7}));
        QCOMPARE(m->Materials[3], ints({-2}));
        // When cell data is read as materials, no cell function names are recorded.
        QVERIFY(model.cellFunctionNames.isEmpty());
    }

    // What the model cannot show is named in one warning line; the rest opens. An array whose
    // type has no size in a binary file ends the reading there.
    void leftOutIsNamed() {
        // The vector and the two-component scalars are 3 x 3 = 9 and 3 x 2 = 6 unsigned bytes, and
        // each byte run spells a LINES keyword. Only the one-component float scalars t are read.
        Twin file("DATASET POLYDATA");
        file.line("POINTS 3 float").values<float>({0, 0, 0, 1, 0, 0, 0, 1, 0});
        file.line("POLYGONS 1 4").values<int32_t>({3, 0, 1, 2});
        file.line("POINT_DATA 3").line("VECTORS v unsigned_char").textAsBytes("\nLINES 9\n");
        file.line("SCALARS s unsigned_char 2").line("LOOKUP_TABLE default").textAsBytes("\nLINES");
        file.line("SCALARS t float").line("LOOKUP_TABLE default").values<float>({1, 2, 3});
        // The warning is expected afresh on each pass, because each ignoreMessage is used up by
        // one message.
        for (const QByteArray& text : {file.ascii, file.binary}) {
            QTest::ignoreMessage(QtWarningMsg,
                                 "VTK file: left out what the model cannot show: VECTORS v, SCALARS s");
            ModelClass model;
            QCOMPARE(parse(model, text), 0);
            QCOMPARE(model.functionNames, QStringList{"t "});
            // Besides the warning, the model keeps a note the user can read, naming the same
            // arrays.
            QCOMPARE(model.loadNotes, QStringList{"Left out on loading: VECTORS v, SCALARS s."});
        }

        // A string array has no fixed byte size, so the binary reader cannot find where it ends.
        // Everything after it, the SCALARS t included, is left unread while the points and array a
        // are kept.
        BinaryVtk unsized("DATASET POLYDATA");
        unsized.line("POINTS 3 float").values<float>({0, 0, 0, 1, 0, 0, 0, 1, 0}).line("");
        unsized.line("POINT_DATA 3").line("FIELD FieldData 2").line("a 1 3 float").values<float>({1, 2, 3});
        unsized.line("").line("names 1 3 string").line("x").line("y").line("z");
        unsized.line("SCALARS t float").line("LOOKUP_TABLE default").values<float>({1, 2, 3});
        QTest::ignoreMessage(QtWarningMsg,
                             "VTK file: left out what the model cannot show: everything from the "
                             "first array of type string on");
        ModelClass model;
        QCOMPARE(parse(model, unsized), 0);
        // Field arrays are named without the trailing space that SCALARS names get.
        QCOMPARE(model.functionNames, QStringList{"a"});
        // Reading stops without failing: the code is 0 and the zone keeps its 3 vertices.
        QCOMPARE(model.meshes[0]->CountOfVertices, 3);
    }

    void binaryFailures_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("code");
        // Adds one row from a name, a file and its expected code.
        auto row = [](const char* name, const QByteArray& file, int code) {
            QTest::newRow(name) << file << code;
        };
        // Header, three float points and a newline, so each row only appends the section that
        // fails.
        auto tri = [] {
            BinaryVtk f;
            f.line("POINTS 3 float").values<float>({0, 0, 0, 1, 0, 0, 0, 1, 0}).line("");
            return f;
        };
        // Declared sizes the bytes cannot hold fail before anything is allocated for them.
        row("POINTS beyond the file", BinaryVtk().line("POINTS 1000000 float").values<float>({0, 0, 0}), 6);
        // Three double points need 72 bytes, but only 32 are given.
        row("points cut short", BinaryVtk().line("POINTS 3 double").values<double>({0, 0, 0, 1}), 6);
        row("cell list beyond the file", tri().line("CELLS 1 100000000").values<int32_t>({3, 0, 1, 2}), 6);
        // CELLS 1 3 holds three values, but the count 3 calls for four, so the cell runs past its
        // own list even though more bytes follow.
        row("cell beyond its list", tri().line("CELLS 1 3").values<int32_t>({3, 0, 1, 2}), 6);
        // Every value could be an index, so only the counts are walked: they still end the list.
        row("cell beyond its list, every value an index",
            tri().line("CELLS 2 3").values<int32_t>({1, 0, 2, 0}), 6);
        row("CELL_TYPES beyond the file",
            tri()
                .line("CELLS 1 4")
                .values<int32_t>({3, 0, 1, 2})
                .line("")
                .line("CELL_TYPES 1000000")
                .values<int32_t>({5}),
            6);
        // 1000000 offsets of 8 bytes each, against 16 bytes in the file.
        row("OFFSETS beyond the file",
            tri().line("CELLS 1000000 3").line("OFFSETS vtktypeint64").values<int64_t>({0, 3}), 6);
        // The last offset of 100000000 asks for far more connectivity than the file holds.
        row("CONNECTIVITY beyond the file",
            tri()
                .line("CELLS 2 3")
                .line("OFFSETS vtktypeint64")
                .values<int64_t>({0, 100000000})
                .line("")
                .line("CONNECTIVITY vtktypeint64")
                .values<int64_t>({0, 1, 2}),
            6);
        // The file ends after the offsets, so the connectivity they index never comes.
        row("no CONNECTIVITY",
            tri().line("CELLS 2 3").line("OFFSETS vtktypeint64").values<int64_t>({0, 3}).line(""), 6);
        // Three doubles are due and only two are given, so the code is 6 and no point data is
        // read.
        row("point data beyond the file",
            tri()
                .line("POINT_DATA 3")
                .line("SCALARS t double")
                .line("LOOKUP_TABLE default")
                .values<double>({1, 2}),
            6);
        row("VECTORS beyond the file",
            tri().line("POINT_DATA 3").line("VECTORS v double").values<double>({1, 2}), 6);
        // 2000000 x 3000 is 6e9 values, which is both beyond the bytes and beyond int.
        row("FIELD array beyond the file",
            tri().line("POINT_DATA 3").line("FIELD f 1").line("a 2000000 3000 float").values<float>({1}), 6);
        // A lookup table of 1000000 entries at 4 bytes each, against 4 bytes in the file.
        row("LOOKUP_TABLE beyond the file",
            tri().line("LOOKUP_TABLE t 1000000").values<uint8_t>({1, 2, 3, 4}), 6);
        row("polygon list beyond the file",
            BinaryVtk("DATASET POLYDATA")
                .line("POINTS 3 float")
                .values<float>({0, 0, 0, 1, 0, 0, 0, 1, 0})
                .line("")
                .line("POLYGONS 1 50000000")
                .values<int32_t>({3, 0, 1, 2}),
            6);
        // A negative size and an index of 3 with only 3 points each give 1.
        row("negative cell size", tri().line("CELLS 1 4").values<int32_t>({-3, 0, 1, 2}), 1);
        row("index out of range", tri().line("CELLS 1 4").values<int32_t>({3, 0, 1, 3}), 1);
        // Faults of the cells come first in these files, whatever follows them.
        auto badIndex = [&] { return tri().line("CELLS 1 4").values<int32_t>({3, 0, 1, 3}).line(""); };
        row("index out of range, then types", badIndex().line("CELL_TYPES 1").values<int32_t>({5}), 1);
        // The types beyond the file would give 6, but the index fault before them decides the
        // code.
        row("index out of range, then types beyond the file",
            badIndex().line("CELL_TYPES 1000000").values<int32_t>({5}), 1);
        // The bit array that follows would only be left out. The earlier index fault still fails
        // the read with 1.
        row("index out of range, then an array left out",
            badIndex()
                .line("CELL_TYPES 1")
                .values<int32_t>({5})
                .line("")
                .line("POINT_DATA 3")
                .line("SCALARS s bit")
                .line("LOOKUP_TABLE default"),
            1);
        // A second, valid cell list does not replace the faulty first one.
        row("index out of range, then good cells",
            badIndex()
                .line("CELLS 1 4")
                .values<int32_t>({3, 0, 1, 2})
                .line("")
                .line("CELL_TYPES 1")
                .values<int32_t>({5}),
            1);
        // Here the first fault is the size, so the row expects 6 and not the 1 a later fault would
        // give.
        row("cell beyond its list, then types",
            tri()
                .line("CELLS 1 3")
                .values<int32_t>({3, 0, 1})
                .line("")
                .line("CELL_TYPES 1")
                .values<int32_t>({5}),
            6);
        // Offsets 0, 3 make one cell of three vertices, and lastIndex chooses its third index: 3
        // is past the 3 points, and -1 is negative.
        auto connectivity = [&](int64_t lastIndex) {
            return tri()
                .line("CELLS 2 3")
                .line("OFFSETS vtktypeint64")
                .values<int64_t>({0, 3})
                .line("")
                .line("CONNECTIVITY vtktypeint64")
                .values<int64_t>({0, 1, lastIndex});
        };
        row("connectivity index out of range, then types beyond the file",
            connectivity(3).line("").line("CELL_TYPES 1000000").values<int32_t>({5}), 1);
        row("connectivity index out of range", connectivity(-1), 1);
        // The same index fault in polygons of the offsets form gives 1 as well.
        row("polygon index out of range",
            BinaryVtk("DATASET POLYDATA")
                .line("POINTS 3 float")
                .values<float>({0, 0, 0, 1, 0, 0, 0, 1, 0})
                .line("")
                .line("POLYGONS 2 3")
                .line("OFFSETS vtktypeint64")
                .values<int64_t>({0, 3})
                .line("")
                .line("CONNECTIVITY vtktypeint64")
                .values<int64_t>({0, 1, 3}),
            1);
        // Offsets 0, 3, 2 fall, so the code is 1 even with 32-bit offsets.
        row("OFFSETS falling",
            tri()
                .line("CELLS 3 3")
                .line("OFFSETS vtktypeint32")
                .values<int32_t>({0, 3, 2})
                .line("")
                .line("CONNECTIVITY vtktypeint32")
                .values<int32_t>({0, 1, 2}),
            1);
        // An unknown array type for OFFSETS or for POINTS gives 3, the same code as an unknown
        // dataset.
        row("OFFSETS of no known type", tri().line("CELLS 2 3").line("OFFSETS string").line("0 3"), 3);
        row("points of no known type",
            BinaryVtk().line("POINTS 1 bit").values<uint8_t>({0, 0, 0, 0, 0, 0, 0, 0}), 3);
        // A binary file that names a dataset but has no points gives 7, the same code as the ASCII
        // case.
        row("no POINTS", QByteArray("# vtk DataFile Version 3.0\nt\nBINARY\nDATASET POLYDATA\n"), 7);
    }
    void binaryFailures() {
        QFETCH(QByteArray, file);
        QFETCH(int, code);
        ModelClass model;
        {
            // A count taken on trust would ask for far more than this and fail with code 4.
            testutil::LargeAllocationsFail largeAllocationsFail;
            QCOMPARE(parse(model, file), code);
        }
        QCOMPARE(model.zoneCount(), 0);
        // A failed read adds no load note.
        QVERIFY(model.loadNotes.isEmpty());
    }

    // Binary cells go straight into the kind tables when every cell is a linear cell, and take
    // the cell lists otherwise; either way the model is the one the ASCII twin gives, with the
    // cell data on the right primitives read as functions and as materials.
    void binaryCellsReadAsTheirAsciiTwin_data() {
        QTest::addColumn<QByteArray>("ascii");
        QTest::addColumn<QByteArray>("binary");
        QTest::addColumn<QString>("kinds");

        // Twelve points; cells of every linear type: triangle, pixel, quad, tetrahedron, voxel,
        // hexahedron, wedge, pyramid (the pixel and the voxel reordered on the way).
        const std::vector<int32_t> types = {5, 8, 9, 10, 11, 12, 13, 14, 10};
        // Ten offsets for nine cells, giving sizes 3, 4, 4, 4, 8, 8, 6, 5, 4 that add up to 46,
        // the CELLS 10 46 line.
        const std::vector<int64_t> offsets = {0, 3, 7, 11, 15, 23, 31, 37, 42, 46};
        const std::vector<int32_t> indices = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9,  10, 11, 0, 1,  2,  0,
                                              1, 2, 3, 4, 5, 6, 7, 4, 5, 6,  7,  8,  9, 10, 11, 1,
                                              2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 11, 10, 9, 8};
        auto twin = [&](const char* cellsLine) {
            Twin t("DATASET UNSTRUCTURED_GRID");
            std::vector<float> points;
            // Coordinates are i % 7 for 36 values. Only the count of 12 points matters here; the
            // cells need not be proper solids.
            for (int i = 0; i < 36; ++i) points.push_back(float(i % 7));
            t.line("POINTS 12 float").values(points).line(cellsLine);
            return t;
        };
        // Materials 10c - 20 (so -20 for the first cell) and cell functions 0.5c differ from cell
        // to cell, so a value moved onto the wrong primitive changes the comparison.
        auto cellData = [](Twin& t, int cells) {
            std::vector<int32_t> m;
            std::vector<double> h;
            for (int c = 0; c < cells; ++c) {
                m.push_back(10 * c - 20);
                h.push_back(0.5 * c);
            }
            t.line("CELL_DATA " + QByteArray::number(cells))
                .line("SCALARS m int 1")
                .line("LOOKUP_TABLE default");
            t.values(m)
                .line("FIELD FieldData 1")
                .line("h 1 " + QByteArray::number(cells) + " double")
                .values(h);
        };
        const QString allKinds = "3:1 4:2 101:2 103:1 104:1 108:2";

        Twin arrays = twin("CELLS 10 46");
        arrays.line("OFFSETS vtktypeint64").values(offsets);
        arrays.line("CONNECTIVITY vtktypeint32").values(indices);
        arrays.line("CELL_TYPES 9").values(types);
        cellData(arrays, 9);
        QTest::newRow("offsets, every linear type") << arrays.ascii << arrays.binary << allKinds;

        // 46 indices plus one count for each of the 9 cells make the 55 values of the counted
        // list.
        Twin counted = twin("CELLS 9 55");
        std::vector<int32_t> list;
        // Rebuilds the same cells as count-prefixed runs, taking each count from the difference of
        // neighbouring offsets.
        for (size_t c = 0; c + 1 < offsets.size(); ++c) {
            list.push_back(int32_t(offsets[c + 1] - offsets[c]));
            for (int64_t i = offsets[c]; i < offsets[c + 1]; ++i) list.push_back(indices[size_t(i)]);
        }
        counted.values(list).line("CELL_TYPES 9").values(types);
        cellData(counted, 9);
        QTest::newRow("counts and indices, every linear type") << counted.ascii << counted.binary << allKinds;

        // Each of these has a cell that is no linear cell as listed: the lists are taken.
        auto oneOff = [&](const char* name, int32_t type, std::vector<int32_t> cell, const QString& k) {
            Twin t = twin("CELLS 2 " + QByteArray::number(int(cell.size()) + 6));
            std::vector<int32_t> cells = {4, 0, 1, 2, 3, int32_t(cell.size())};
            cells.insert(cells.end(), cell.begin(), cell.end());
            t.values(cells).line("CELL_TYPES 2").values<int32_t>({10, type});
            cellData(t, 2);
            QTest::newRow(name) << t.ascii << t.binary << k;
        };
        // A strip of 5 points gives 3 triangles, so the expected kinds are "3:3" plus the
        // tetrahedron.
        oneOff("strip", 6, {4, 5, 6, 7, 8}, "3:3 101:1");
        oneOff("polygon, not shown", 7, {4, 5, 6, 7, 8}, "101:1");
        // The six-point quadratic triangle shows up as one triangle in kind 3.
        oneOff("quadratic triangle", 22, {4, 5, 6, 7, 8, 9}, "3:1 101:1");
        oneOff("tetrahedron of five vertices", 10, {4, 5, 6, 7, 8}, "101:1");
        oneOff("line, not shown", 3, {4, 5}, "101:1");

        Twin shortTypes = twin("CELLS 2 10");
        // Only one type follows two cells, so the second tetrahedron is dropped.
        shortTypes.values<int32_t>({4, 0, 1, 2, 3, 4, 4, 5, 6, 7}).line("CELL_TYPES 1").values<int32_t>({10});
        QTest::newRow("fewer types than cells") << shortTypes.ascii << shortTypes.binary << "101:1";

        // Polygons after the cells of a grid follow them, cell data and all.
        Twin polygons = twin("CELLS 1 5");
        polygons.values<int32_t>({4, 0, 1, 2, 3}).line("CELL_TYPES 1").values<int32_t>({10});
        polygons.line("POLYGONS 1 4").values<int32_t>({3, 9, 10, 11});
        cellData(polygons, 2);
        QTest::newRow("polygons after the cells") << polygons.ascii << polygons.binary << "3:1 101:1";
    }
    void binaryCellsReadAsTheirAsciiTwin() {
        QFETCH(QByteArray, ascii);
        QFETCH(QByteArray, binary);
        QFETCH(QString, kinds);
        // Both readings of cell data are checked, since functions and materials are placed on the
        // primitives separately.
        for (const bool asFunctions : {true, false}) {
            ModelClass a, b;
            QCOMPARE(parse(a, ascii, asFunctions), 0);
            QCOMPARE(parse(b, binary, asFunctions), 0);
            const Mesh& ma = *a.meshes[0];
            const Mesh& mb = *b.meshes[0];
            QCOMPARE(::kinds(mb), kinds);
            QCOMPARE(::kinds(mb), ::kinds(ma));
            QCOMPARE(b.cellFunctionNames, a.cellFunctionNames);
            QCOMPARE(mb.CountOfCellFunctions, ma.CountOfCellFunctions);
            // Either both models have material tables or neither does.
            QCOMPARE(mb.Materials.empty(), ma.Materials.empty());
            QCOMPARE(mb.CellFunctions.empty(), ma.CellFunctions.empty());
            for (int k = 0; k < KIND_COUNT; ++k) {
                QCOMPARE(mb.Primitives[size_t(k)], ma.Primitives[size_t(k)]);
                QCOMPARE(mb.CellFunctions[size_t(k)], ma.CellFunctions[size_t(k)]);
                QCOMPARE(mb.Materials[size_t(k)], ma.Materials[size_t(k)]);
            }
        }
    }

    // The direct store on its own: what it takes, what it leaves to the cell lists (then
    // storing nothing), and the corners in the table's order.
    void storeLinearCells_data() {
        QTest::addColumn<std::vector<int64_t>>("types");
        QTest::addColumn<std::vector<int64_t>>("ends");  // empty: `indices` is a counted list
        QTest::addColumn<std::vector<int64_t>>("indices");
        QTest::addColumn<int>("indexType");
        QTest::addColumn<QString>("stored");  // "" when the cells are left to the lists

        // Scalar enum values stored as int, because the data column holds the index type as a
        // plain int.
        const int i32 = int(Scalar::Int32), i64 = int(Scalar::Int64), u64 = int(Scalar::UInt64);
        using V = std::vector<int64_t>;
        // Ends 8, 12, 16, 20 split the indices into a voxel, a tetrahedron, a pixel and a
        // tetrahedron. The voxel 0..7 is stored as 0 1 3 2 4 5 7 6, the pixel 0 1 2 3 as 0 1 3 2,
        // and both tetrahedra go into 101 in cell order.
        QTest::newRow("voxel, pixel and tetrahedra")
            << V{11, 10, 8, 10} << V{8, 12, 16, 20}
            << V{0, 1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 0, 1, 2, 3, 5, 6, 7, 0} << i64
            << "4:0 1 3 2|101:1 2 3 4 5 6 7 0|108:0 1 3 2 4 5 7 6";
        // The counted list is a tetrahedron 0 1 2 3 and a quad 3 2 1 0, with no ends.
        QTest::newRow("counted list")
            << V{10, 9} << V{} << V{4, 0, 1, 2, 3, 4, 3, 2, 1, 0} << i32 << "4:3 2 1 0|101:0 1 2 3";
        QTest::newRow("one kind, unsigned 64-bit")
            << V{5, 5} << V{3, 6} << V{0, 1, 2, 2, 1, 0} << u64 << "3:0 1 2 2 1 0";
        // One polygon leaves every cell to the lists, the tetrahedron beside it included, and
        // nothing is stored.
        QTest::newRow("polygon") << V{10, 7} << V{4, 8} << V{0, 1, 2, 3, 0, 1, 2, 3} << i64 << "";
        QTest::newRow("strip") << V{6} << V{4} << V{0, 1, 2, 3} << i64 << "";
        QTest::newRow("quadratic triangle") << V{22} << V{6} << V{0, 1, 2, 3, 4, 5} << i64 << "";
        QTest::newRow("type beyond the table") << V{99} << V{4} << V{0, 1, 2, 3} << i64 << "";
        QTest::newRow("negative type") << V{-1} << V{4} << V{0, 1, 2, 3} << i64 << "";
        // A tetrahedron with three vertices does not fit its type.
        QTest::newRow("tetrahedron of three") << V{10} << V{3} << V{0, 1, 2} << i64 << "";
        QTest::newRow("offsets falling") << V{5, 5} << V{3, 2} << V{0, 1, 2} << i64 << "";
        // The end 4 points past the 3 indices given.
        QTest::newRow("offset beyond the indices") << V{5} << V{4} << V{0, 1, 2} << i64 << "";
        // The vertex bound passed is 8, so index 8 in the last cell is out of range and no cell at
        // all is stored.
        QTest::newRow("index past the vertices, last cell")
            << V{5, 5, 5} << V{3, 6, 9} << V{0, 1, 2, 0, 1, 2, 0, 1, 8} << i64 << "";
        QTest::newRow("index past the vertices, mixed kinds")
            << V{10, 5} << V{4, 7} << V{0, 1, 2, 3, 0, 8, 2} << i64 << "";
        QTest::newRow("negative index") << V{5} << V{3} << V{0, -1, 2} << i32 << "";
        // As unsigned 64-bit, -2 is beyond the signed range and is rejected.
        QTest::newRow("index beyond the signed range") << V{5} << V{3} << V{0, -2, 1} << u64 << "";
        QTest::newRow("counted list cut short") << V{10} << V{} << V{4, 0, 1, 2} << i32 << "";
        QTest::newRow("counted list, negative count") << V{10} << V{} << V{-4, 0, 1, 2, 3} << i32 << "";
        // The trailing 7 after the last cell is ignored, and the triangle is stored.
        QTest::newRow("counted list with values after the cells")
            << V{5} << V{} << V{3, 2, 1, 0, 7} << i32 << "3:2 1 0";
        QTest::newRow("polygons only") << V{7, 7} << V{3, 6} << V{0, 1, 2, 2, 1, 0} << i64 << "";

        // Enough cells of one type to be stored in pieces on two cores or more; a damaged cell
        // in the last piece leaves every cell to the lists.
        const size_t many = 40000;
        // Cell c uses vertices (c + i) % 8, which keeps every index below the bound of 8. The
        // expected corners apply order to the same vertices, and the ends are (c + 1) x nodes, for
        // example 4 for the first tetrahedron.
        auto oneType = [&](int type, int nodes, bool counted, const std::vector<int>& order) {
            V types(many, type), ends, indices;
            QStringList corners;
            for (size_t c = 0; c < many; ++c) {
                if (counted) indices.push_back(nodes);
                for (int i = 0; i < nodes; ++i) indices.push_back(int64_t((c + size_t(i)) % 8));
                for (int i = 0; i < nodes; ++i)
                    corners << QString::number((c + size_t(order.empty() ? i : order[size_t(i)])) % 8);
                if (!counted) ends.push_back(int64_t((c + 1) * size_t(nodes)));
            }
            return std::make_tuple(
                types, ends, indices,
                QStringLiteral("%1:%2").arg(vtkCellType(type).kind).arg(corners.join(' ')));
        };
        {
            const auto [types, ends, indices, stored] = oneType(10, 4, false, {});
            QTest::newRow("tetrahedra in pieces") << types << ends << indices << i64 << stored;
            V longer = ends;
            // Moving the last end up by one makes the last tetrahedron five vertices long and
            // reach past the indices.
            longer.back() += 1;
            QTest::newRow("tetrahedra in pieces, last cell of five")
                << types << longer << indices << i64 << "";
            V outside = indices;
            // Index 8 is set one before the end, inside the last cell.
            outside[outside.size() - 2] = 8;
            QTest::newRow("tetrahedra in pieces, last index past the vertices")
                << types << ends << outside << i64 << "";
        }
        {
            const auto [types, ends, indices, stored] = oneType(11, 8, false, {0, 1, 3, 2, 4, 5, 7, 6});
            QTest::newRow("voxels in pieces") << types << ends << indices << i64 << stored;
        }
        {
            const auto [types, ends, indices, stored] = oneType(5, 3, true, {});
            QTest::newRow("counted triangles in pieces") << types << ends << indices << i32 << stored;
            V counts = indices;
            // Each counted triangle is 4 values, so the last cell's count sits 4 from the end.
            counts[counts.size() - 4] = 2;  // the last cell says two vertices
            QTest::newRow("counted triangles in pieces, last of two") << types << ends << counts << i32 << "";
            V mixed = types;
            // One type set to tetrahedron in the middle no longer matches its count of 3, so the
            // whole list is left to the lists.
            mixed[many / 2] = 10;
            QTest::newRow("counted triangles in pieces, one tetrahedron type")
                << mixed << ends << indices << i32 << "";
        }
    }
    void storeLinearCells() {
        QFETCH(std::vector<int64_t>, types);
        QFETCH(std::vector<int64_t>, ends);
        QFETCH(std::vector<int64_t>, indices);
        QFETCH(int, indexType);
        QFETCH(QString, stored);
        // Types as 32-bit and ends as 64-bit big-endian integers, as the legacy files store them;
        // the indices in this machine's order.
        QByteArray typeBytes, endBytes, indexBytes;
        // Types are written as 32-bit and ends as 64-bit big-endian integers, and both are
        // described with the flag swapsOnHost(true) returns. The indices stay in native order with
        // the flag false.
        for (int64_t t : types) appendBigEndian(typeBytes, int32_t(t));
        for (int64_t e : ends) appendBigEndian(endBytes, e);
        const Scalar it = Scalar(indexType);
        for (int64_t i : indices) {
            if (it == Scalar::Int32) {
                const int32_t v = int32_t(i);
                indexBytes.append(reinterpret_cast<const char*>(&v), 4);
            } else {
                indexBytes.append(reinterpret_cast<const char*>(&i), 8);
            }
        }
        const bool swap = swapsOnHost(true);
        StoredCells cells;
        cells.types = {typeBytes.constData(), types.size(), Scalar::Int32, swap};
        const StoredIntegers values{indexBytes.constData(), indices.size(), it, false};
        // With no ends the indices form a counted list, and otherwise they are the connectivity
        // the ends index.
        if (ends.empty()) {
            cells.list = values;
        } else {
            cells.ends = {endBytes.constData(), ends.size(), Scalar::Int64, swap};
            cells.connectivity = values;
        }
        Mesh mesh;
        std::vector<unsigned char> kindOf;
        // 8 is the vertex count each index must stay below. kindOf receives one kind for each
        // cell.
        const bool taken = ::storeLinearCells(cells, 8, mesh, &kindOf);
        QCOMPARE(taken, !stored.isEmpty());
        QStringList tables;
        for (int k = 0; k < KIND_COUNT; ++k) {
            const std::vector<int>& p = mesh.Primitives[size_t(k)];
            if (p.empty()) continue;
            QStringList corners;
            for (int v : p) corners << QString::number(v);
            tables << QStringLiteral("%1:%2").arg(k).arg(corners.join(QLatin1Char(' ')));
            // Each table holds count x verticesOfKind(k) values, so no cell is stored partly.
            QCOMPARE(size_t(mesh.CountOfPrimitives[size_t(k)]) * size_t(verticesOfKind(k)), p.size());
        }
        QCOMPARE(tables.join(QLatin1Char('|')), stored);
        // When the cells are left to the lists, the mesh and kindOf stay empty, so nothing is
        // stored partly.
        if (!taken) {
            QCOMPARE(mesh.primitiveCount(), 0);
            QVERIFY(kindOf.empty());
            return;
        }
        QCOMPARE(kindOf.size(), types.size());
        // Each cell's kind must equal vtkCellType's kind for its type, in cell order.
        for (size_t c = 0; c < types.size(); ++c) QCOMPARE(int(kindOf[c]), vtkCellType(int(types[c])).kind);
    }

    void missingFileGivesOpenError() {
        ModelClass model;
        // Reading a file that cannot be opened gives 2 and adds no zone.
        QCOMPARE(readVTK(&model, QStringLiteral("/nonexistent/none.vtk"), ViewConfig()), 2);
        QCOMPARE(model.zoneCount(), 0);
    }

    void hexahedronAndVoxelCorners_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<std::vector<int>>("stored");
        // Both types land in the hexahedron table. The voxel swaps corners 2 with 3 and 6 with 7,
        // while the hexahedron keeps the file's order.
        QTest::newRow("hexahedron in file order") << 12 << ints({0, 1, 2, 3, 4, 5, 6, 7});
        QTest::newRow("voxel reordered") << 11 << ints({0, 1, 3, 2, 4, 5, 7, 6});
    }
    void hexahedronAndVoxelCorners() {
        QFETCH(int, type);
        QFETCH(std::vector<int>, stored);
        ModelClass model;
        const QByteArray text = kHead + "DATASET UNSTRUCTURED_GRID\n" + kCubePoints +
                                "CELLS 1 9\n8 0 1 2 3 4 5 6 7\nCELL_TYPES 1\n" + QByteArray::number(type) +
                                "\n";
        // loadText goes through the file name, so the title "title" can be checked against the
        // model name.
        QCOMPARE(testutil::loadText(model, QStringLiteral("cube.vtk"), text), 0);
        QCOMPARE(model.name, QStringLiteral("title"));
        QCOMPARE(model.meshes.size(), 1);
        const Mesh* m = model.meshes[0];
        QCOMPARE(m->CountOfVertices, 8);
        // Index 3 x 7 + 2 is the z of point 7, the corner (1, 1, 1).
        QCOMPARE(m->Vertices[3 * 7 + 2], 1.0);
        QCOMPARE(m->primitiveCount(), 1);
        QCOMPARE(m->Primitives[KIND_HEXAHEDRON], stored);
    }

    // Cells are taken from CELLS with their own sizes; a cell of an unknown type or of the
    // wrong size is skipped together with its cell data, and the layout of the numbers across
    // lines does not matter.
    void cellsSkipWithTheirData_data() {
        QTest::addColumn<QByteArray>("cells");
        // CELLS 5 21 is a line, a tetrahedron, a three-vertex cell typed as tetrahedron, a quad
        // and a triangle: 3 + 5 + 4 + 5 + 4 = 21 values.
        QTest::newRow("one cell a line") << QByteArray(
            "CELLS 5 21\n2 0 7\n4 0 1 2 4\n3 1 2 3\n4 4 5 6 7\n3 5 6 7\n"
            "CELL_TYPES 5\n3\n10\n10\n9\n5\n");
        QTest::newRow("one number a line") << QByteArray(
            "CELLS 5 21\n2\n0\n7\n4\n0\n1\n2\n4\n3\n1\n2\n3\n4\n4\n5\n6\n7\n3\n5\n6\n7\n"
            "CELL_TYPES 5\n3 10 10\n9 5\n");
        // Six offsets for five cells. CELL_TYPES is the same as in the rows above, so all three
        // layouts must give the same model.
        QTest::newRow("offsets and connectivity") << QByteArray(
            "CELLS 6 16\nOFFSETS vtktypeint64\n0 2 6 9 13 16\nCONNECTIVITY vtktypeint64\n"
            "0 7 0 1 2 4 1 2 3 4 5 6 7 5 6 7\nCELL_TYPES 5\n3\n10\n10\n9\n5\n");
    }
    void cellsSkipWithTheirData() {
        QFETCH(QByteArray, cells);
        // Cell values 1 to 5.5 in cell order. The line's 1 and the misfit tetrahedron's 3 are
        // dropped, leaving 2, 4 and 5.5.
        const QByteArray text = kHead + "DATASET UNSTRUCTURED_GRID\n" + kCubePoints + cells +
                                "CELL_DATA 5\nSCALARS mat float 1\nLOOKUP_TABLE default\n1 2 3 4 5.5\n";
        ModelClass withMaterials;
        QCOMPARE(parse(withMaterials, text, false), 0);
        const Mesh* m = withMaterials.meshes[0];
        QCOMPARE(m->CountOfPrimitives[KIND_TETRAHEDRON], 1);
        QCOMPARE(m->Primitives[KIND_TETRAHEDRON], ints({0, 1, 2, 4}));
        QCOMPARE(m->CountOfPrimitives[4], 1);
        QCOMPARE(m->Primitives[4], ints({4, 5, 6, 7}));
        QCOMPARE(m->CountOfPrimitives[3], 1);
        QCOMPARE(m->Primitives[3], ints({5, 6, 7}));
        QCOMPARE(m->primitiveCount(), 3);
        QCOMPARE(m->Materials[KIND_TETRAHEDRON], ints({2}));
        QCOMPARE(m->Materials[4], ints({4}));
        // The value 5.5 becomes material 5 when read as a material.
        QCOMPARE(m->Materials[3], ints({5}));
        QVERIFY(withMaterials.cellFunctionNames.isEmpty());
        QCOMPARE(m->CountOfCellFunctions, 0);

        ModelClass withFunctions;
        QCOMPARE(parse(withFunctions, text, true), 0);
        const Mesh* f = withFunctions.meshes[0];
        QVERIFY(f->Materials.empty());
        QCOMPARE(withFunctions.cellFunctionNames, QStringList{QStringLiteral("mat")});
        QCOMPARE(f->CountOfCellFunctions, 1);
        // Read as a function, the triangle keeps 5.5.
        QCOMPARE(f->CellFunctions[3], std::vector<double>{5.5});
        QCOMPARE(f->CellFunctions[KIND_TETRAHEDRON], std::vector<double>{2});
    }

    void cellTypesShorterThanCells() {
        ModelClass model;
        QCOMPARE(parse(model, kHead + "DATASET UNSTRUCTURED_GRID\n" + kCubePoints +
                                  "CELLS 2 10\n4 0 1 2 3\n4 4 5 6 7\nCELL_TYPES 1\n10\n"),
                 0);
        // The second tetrahedron has no type left and is dropped.
        QCOMPARE(model.meshes[0]->CountOfPrimitives[KIND_TETRAHEDRON], 1);
        QCOMPARE(model.meshes[0]->Primitives[KIND_TETRAHEDRON], ints({0, 1, 2, 3}));
    }

    void polygonsAndStrips() {
        // A pentagon is dropped with its cell data; a strip is one cell of the cell data and
        // gives its triangles, appended after the polygons.
        ModelClass model;
        const QByteArray text = kHead + "DATASET POLYDATA\n" + kCubePoints +
                                "VERTICES 1 2\n1 7\n"
                                "POLYGONS 3 15\n3 0 1 2\n5 0 1 3 2 4\n4 4 5 7 6\n"
                                "TRIANGLE_STRIPS 1 6\n5 0 1 2 3 4\n"
                                "CELL_DATA 5\nSCALARS m int\nLOOKUP_TABLE default\n9 1 2 3 4\n";
        QCOMPARE(parse(model, text, false), 0);
        const Mesh* m = model.meshes[0];
        // The first triangle is the polygon 0 1 2. The strip's triangles 0 1 2, 1 2 3 and 2 3 4
        // follow it with their corners in strip order.
        QCOMPARE(m->CountOfPrimitives[3], 4);
        QCOMPARE(m->Primitives[3], ints({0, 1, 2, 0, 1, 2, 1, 2, 3, 2, 3, 4}));
        QCOMPARE(m->CountOfPrimitives[4], 1);
        QCOMPARE(m->Primitives[4], ints({4, 5, 7, 6}));
        QCOMPARE(m->CountOfPrimitives[5], 0);
        QCOMPARE(m->primitiveCount(), 5);
        // The vertex cell counts in the cell data too.
        QCOMPARE(m->Materials[4], ints({3}));
        // Cell data 9 1 2 3 4 goes to the vertex, triangle, pentagon, quad and strip. The
        // pentagon's 2 is dropped, and the strip's 4 is given to each of its three triangles.
        QCOMPARE(m->Materials[3], ints({1, 4, 4, 4}));
    }

    void pointScalars() {
        const QByteArray body = kHead + "DATASET POLYDATA\n" + kCubePoints + "POLYGONS 1 4\n3 0 1 2\n";
        ModelClass model;
        // temp spreads its values over lines and is followed by extra 99s. "my var" has a space in
        // its name and no LOOKUP_TABLE line, vec has 3 components, and short has 3 values for 8
        // points. Only temp, cells, my var and after are kept.
        QCOMPARE(parse(model, body + "POINT_DATA 8\nSCALARS temp float\nLOOKUP_TABLE default\n"
                                     "0 1\n2 3 4\n5 6\n7 99 99\n"
                                     "SCALARS cells float 1\nLOOKUP_TABLE default\n8 7 6 5 4 3 2 1\n"
                                     "SCALARS my var double 1\n1 1 1 1 1 1 1 1.5\n"
                                     "SCALARS vec float 3\nLOOKUP_TABLE default\n"
                                     "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                                     "SCALARS after float\nLOOKUP_TABLE default\n1 2 3 4 5 6 7 8\n"
                                     "SCALARS short float\nLOOKUP_TABLE default\n1 2 3\n"),
                 0);
        QCOMPARE(model.functionNames, (QStringList{"temp ", "cells ", "my var ", "after "}));
        const Mesh* m = model.meshes[0];
        QCOMPARE(m->CountOfFunctions, 4);
        QCOMPARE(m->Functions[0], (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7}));
        // The 8 in the second function shows that the first one stopped after 8 values instead of
        // taking the 99s.
        QCOMPARE(m->Functions[1][0], 8.0);
        QCOMPARE(m->Functions[2][7], 1.5);
        QCOMPARE(m->Functions[3][7], 8.0);
        QCOMPARE(m->FunctionIsMaterial, (std::vector<unsigned char>{0, 0, 0, 0}));
        QCOMPARE(m->primitiveCount(), 1);

        // POINT_DATA 7 does not match the 8 points, so its array is ignored, yet the file still
        // reads with code 0.
        ModelClass ignored;
        QCOMPARE(
            parse(ignored, body + "POINT_DATA 7\nSCALARS temp float\nLOOKUP_TABLE default\n1 2 3 4 5 6 7\n"),
            0);
        QVERIFY(ignored.functionNames.isEmpty());
        QCOMPARE(ignored.meshes[0]->CountOfFunctions, 0);
    }

    void shortCellDataIsDroppedWithItsName() {
        ModelClass model;
        // b gives one value for two cells, so it is dropped together with its name, while a stays.
        QCOMPARE(parse(model, kHead + "DATASET POLYDATA\n" + kCubePoints +
                                  "POLYGONS 2 8\n3 0 1 2\n3 1 2 3\n"
                                  "CELL_DATA 2\nSCALARS a float\nLOOKUP_TABLE default\n1 2\n"
                                  "SCALARS b float\nLOOKUP_TABLE default\n7\n"),
                 0);
        QCOMPARE(model.cellFunctionNames, QStringList{QStringLiteral("a")});
        QCOMPARE(model.meshes[0]->CountOfCellFunctions, 1);
        QCOMPARE(model.meshes[0]->CellFunctions[3], (std::vector<double>{1, 2}));
    }

    void fieldArraysFollowTheirSection() {
        // Four vertices and four triangles: the cell array must not turn into a vertex function.
        ModelClass model;
        QCOMPARE(parse(model,
                       kHead + "DATASET UNSTRUCTURED_GRID\nPOINTS 4 double\n0 0 0 1 0 0 0 1 0 0 0 1\n"
                               "CELLS 4 16\n3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n"
                               "CELL_TYPES 4\n5 5 5 5\n"
                               "POINT_DATA 4\nFIELD FieldData 2\nu 1 4 double\n1 2 3 4\n"
                               "v 3 4 double\n0 0 0 0 0 0 0 0 0 0 0 0\n"
                               "CELL_DATA 4\nFIELD FieldData 1\nmaterial 1 4 int\n5 6 7 8\n",
                       false),
                 0);
        QCOMPARE(model.functionNames, QStringList{QStringLiteral("u")});
        QCOMPARE(model.meshes[0]->Functions[0], (std::vector<double>{1, 2, 3, 4}));
        QCOMPARE(model.meshes[0]->Materials[3], ints({5, 6, 7, 8}));
    }

    void structuredPoints_data() {
        QTest::addColumn<QByteArray>("geometry");
        // ASPECT_RATIO is accepted in place of SPACING, SPACING may come before DIMENSIONS, and
        // tab separators and comment lines are read too.
        QTest::newRow("aspect ratio") << QByteArray("DIMENSIONS 3 2 1\nORIGIN 0 0 0\nASPECT_RATIO 1 1 1\n");
        QTest::newRow("spacing first") << QByteArray("SPACING 1 1 1\nDIMENSIONS 3 2 1\n");
        QTest::newRow("tabs") << QByteArray("DIMENSIONS\t3\t2\t1\n# comment\nORIGIN\t0 0 0\n");
    }
    void structuredPoints() {
        QFETCH(QByteArray, geometry);
        // Point data right after fewer than three geometry lines still reads.
        ModelClass model;
        QCOMPARE(parse(model, kHead + "DATASET STRUCTURED_POINTS\n" + geometry +
                                  "POINT_DATA 6\nSCALARS p float\nLOOKUP_TABLE default\n1 2 3 4 5 6\n"
                                  "CELL_DATA 2\nSCALARS c float\nLOOKUP_TABLE default\n0.5 1.5\n"),
                 0);
        QCOMPARE(model.grids.size(), 1);
        QCOMPARE(model.meshes.size(), 0);
        const Grid* g = model.grids[0];
        QCOMPARE(g->SizeI, 3);
        QCOMPARE(g->SizeJ, 2);
        QCOMPARE(g->SizeK, 1);
        // Generated points run with i fastest: (0,0,0), (1,0,0), (2,0,0), then j = 1, with spacing
        // 1 on each axis.
        QCOMPARE(g->Vertices, (std::vector<double>{0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0}));
        QCOMPARE(model.functionNames, QStringList{QStringLiteral("p ")});
        QCOMPARE(g->Functions[0][5], 6.0);
        QCOMPARE(model.cellFunctionNames, QStringList{QStringLiteral("c")});
        QCOMPARE(g->CountOfCellFunctions, 1);
        QCOMPARE(g->CellFunctions[0], (std::vector<double>{0.5, 1.5}));
    }

    void structuredGrid() {
        ModelClass model;
        QCOMPARE(parse(model, kHead + "DATASET STRUCTURED_GRID\nDIMENSIONS 2 2 2\n" + kCubePoints +
                                  "CELL_DATA 1\nFIELD FieldData 2\nheat 1 1 float\n2.5\nskip 2 1 float\n1 2\n"
                                  "POINT_DATA 8\nSCALARS t float\nLOOKUP_TABLE default\n8 7 6 5 4 3 2 1\n"),
                 0);
        const Grid* g = model.grids[0];
        QCOMPARE(g->SizeK, 2);
        // Index 3 x 6 + 1 is the y of point 6, which is (0, 1, 1) in the cube's order.
        QCOMPARE(g->Vertices[3 * 6 + 1], 1.0);
        QCOMPARE(model.cellFunctionNames, QStringList{QStringLiteral("heat")});
        QCOMPARE(g->CellFunctions[0], std::vector<double>{2.5});
        QCOMPARE(g->Functions[0][0], 8.0);
    }

    void blankTitleKeepsFileName() {
        ModelClass model;
        // The title line is empty, so the file name is used as the model name.
        QCOMPARE(testutil::loadText(model, QStringLiteral("plain.vtk"),
                                    "# vtk DataFile Version 2.0\n\nASCII\nDATASET POLYDATA\n" + kCubePoints),
                 0);
        QCOMPARE(model.name, QStringLiteral("plain.vtk"));
        QCOMPARE(model.meshes[0]->CountOfVertices, 8);
    }

    void writerText() {
        // Triangle, pentagon, segment and tetrahedron with materials and a function; a second
        // mesh with neither; a grid flat in K written as quadrilaterals.
        ModelClass model;
        model.name = QStringLiteral("sample");
        Mesh* a = makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1.5, 0.25, 0.25, 0}, 3, {0, 1, 2}, {7});
        a->CountOfPrimitives[KIND_TETRAHEDRON] = 1;
        a->Primitives[KIND_TETRAHEDRON] = {0, 1, 2, 3};
        a->Materials[KIND_TETRAHEDRON] = {9};
        a->CountOfPrimitives[5] = 1;
        a->Primitives[5] = {0, 1, 4, 2, 3};
        a->CountOfPrimitives[2] = 1;
        a->Primitives[2] = {3, 4};
        a->CountOfFunctions = 1;
        a->Functions = {{1, 2, 3, 4, 5}};
        model.functionNames = QStringList{QStringLiteral("t ")};
        model.meshes.append(a);
        model.meshes.append(makeMesh({5, 5, 5}, 3, {}));
        model.grids.append(makeGrid(2, 2, 1));

        QTemporaryDir dir;
        // The file name given is out.old.txt, but the text is read back from out.vtk: only the
        // last suffix is replaced by .vtk.
        QCOMPARE(writeVTK(&model, dir.filePath("out.old.txt"), SaveOptions()), 0);
        const QByteArray text = testutil::readFile(dir.filePath("out.vtk"));
        // 5 + 1 + 4 = 10 points. Cells are listed in kind order (segment, triangle, pentagon,
        // tetrahedron), then the grid's quad with its corners offset by the 6 mesh points, and 3 +
        // 4 + 6 + 5 + 5 = 23 values. Points and cells with no value get 0.
        QCOMPARE(text, QByteArray("# vtk DataFile Version 3.0\nsample\nASCII\nDATASET UNSTRUCTURED_GRID\n"
                                  "POINTS 10 double\n0 0 0\n1 0 0\n0 1 0\n0 0 1.5\n0.25 0.25 0\n5 5 5\n"
                                  "0 0 0\n1 0 0\n0 1 0\n1 1 0\n"
                                  "CELLS 5 23\n2 3 4\n3 0 1 2\n5 0 1 4 2 3\n4 0 1 2 3\n4 6 7 9 8\n"
                                  "CELL_TYPES 5\n3\n5\n7\n10\n9\n"
                                  "POINT_DATA 10\nSCALARS t double\nLOOKUP_TABLE default\n"
                                  "1\n2\n3\n4\n5\n0\n0\n0\n0\n0\n"
                                  "CELL_DATA 5\nFIELD FieldData 1\nmaterial 1 5 int\n0 7 0 9 0 \n"));
    }

    void writerGridAndMaterialRuns() {
        ModelClass grid;
        grid.grids.append(makeGrid(2, 2, 2));
        QTemporaryDir dir;
        QCOMPARE(writeVTK(&grid, dir.filePath("g"), SaveOptions()), 0);
        const QByteArray text = testutil::readFile(dir.filePath("g.vtk"));
        // The 2 x 2 x 2 grid is written as one hexahedron of type 12, and no POINT_DATA appears
        // without functions.
        QVERIFY(text.endsWith("CELLS 1 9\n8 4 5 1 0 6 7 3 2\nCELL_TYPES 1\n12\n"));
        QVERIFY(!text.contains("POINT_DATA"));

        std::vector<int> tris, mats(12, 2);
        for (int t = 0; t < 12; ++t) tris.insert(tris.end(), {0, 1, 2});
        ModelClass twelve;
        twelve.meshes.append(makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, tris, mats));
        QCOMPARE(writeVTK(&twelve, dir.filePath("m.vtk"), SaveOptions()), 0);
        // Twelve materials are written ten to a line, each value followed by a space.
        QVERIFY(testutil::readFile(dir.filePath("m.vtk"))
                    .endsWith("material 1 12 int\n2 2 2 2 2 2 2 2 2 2 \n2 2 \n"));

        ModelClass nowhere;
        nowhere.meshes.append(makeMesh({0, 0, 0}, 3, {}));
        // A directory that does not exist gives 2, the same code as a failed open.
        QCOMPARE(writeVTK(&nowhere, QStringLiteral("/nonexistent/dir/x.vtk"), SaveOptions()), 2);
    }

    void roundTrip() {
        ModelClass model;
        // Nine points with a fractional ninth point, a hexahedron, a pyramid and a quad, each with
        // its own material, including the negative -4.
        Mesh* m = makeMesh(
            {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0.123456789, 2, 3},
            KIND_HEXAHEDRON, {0, 1, 3, 2, 4, 5, 7, 6}, {3});
        m->CountOfPrimitives[KIND_PYRAMID] = 1;
        m->Primitives[KIND_PYRAMID] = {4, 5, 7, 6, 8};
        m->Materials[KIND_PYRAMID] = {-4};
        m->CountOfPrimitives[4] = 1;
        m->Primitives[4] = {0, 1, 3, 2};
        m->Materials[4] = {5};
        m->CountOfFunctions = 1;
        m->Functions = {{0, 1, 2, 3, 4, 5, 6, 7, -1.5e-7}};
        model.functionNames = QStringList{QStringLiteral("f")};
        model.meshes.append(m);
        model.grids.append(makeGrid(2, 3, 2));

        ModelClass back;
        QCOMPARE(testutil::roundTrip(model, QStringLiteral("VTK(*.vtk)"), QStringLiteral("rt.vtk"), back), 0);
        QCOMPARE(back.meshes.size(), 1);
        const Mesh* b = back.meshes[0];
        // The 2 x 3 x 2 grid adds 12 points to the mesh's 9, since the whole model reads back as
        // one mesh.
        QCOMPARE(b->CountOfVertices, 9 + 12);
        for (int i = 0; i < 27; ++i)
            QVERIFY(std::fabs(b->Vertices[size_t(i)] - m->Vertices[size_t(i)]) < 1e-6);
        // The grid's 1 x 2 x 1 cells give the two extra hexahedra.
        QCOMPARE(b->Primitives[KIND_HEXAHEDRON].size(), size_t(8 * 3));  // one hexahedron and the grid's two
        QCOMPARE(b->Primitives[KIND_PYRAMID], m->Primitives[KIND_PYRAMID]);
        QCOMPARE(b->Primitives[4], m->Primitives[4]);
        QCOMPARE(back.functionNames, QStringList{QStringLiteral("f ")});
        QCOMPARE(b->Functions[0][8], -1.5e-7);
        // Point 20 belongs to the grid, which has no function, so it reads back as 0.
        QCOMPARE(b->Functions[0][20], 0.0);
        QCOMPARE(back.cellFunctionNames, QStringList{QStringLiteral("material")});
        QCOMPARE(b->CellFunctions[4], std::vector<double>{5});
        QCOMPARE(b->CellFunctions[KIND_PYRAMID], std::vector<double>{-4});
        // Materials come back as the cell function "material". The grid's two hexahedra get 0
        // after the mesh's 3.
        QCOMPARE(b->CellFunctions[KIND_HEXAHEDRON], (std::vector<double>{3, 0, 0}));
    }
};

// Builds main for VtkTest without a GUI application. The moc include after it provides the code
// Q_OBJECT needs for a class declared in this file.
QTEST_GUILESS_MAIN(VtkTest)
#include "test_vtk.moc"
