// PLY: reader cases (ASCII and binary), exact writer text and write-then-read.
#include <cstring>

#include "failingalloc.h"
#include "testutil.h"

namespace {

// "kind:count" for every kind that holds primitives, e.g. "3:2 4:1".
QString kinds(const Mesh& m) {
    // Kinds with no primitives are left out, so a mesh that holds only vertices gives an empty
    // string, which is what the "vertices only" row expects.
    QStringList parts;
    for (int k = 0; k < KIND_COUNT; ++k)
        if (m.CountOfPrimitives[size_t(k)])
            parts << QStringLiteral("%1:%2").arg(k).arg(m.CountOfPrimitives[size_t(k)]);
    // The loop runs up from kind 0, so the parts come in ascending kind order; one triangle and
    // one quad give "3:1 4:1".
    return parts.join(QLatin1Char(' '));
}

// These are the first two lines of every ASCII case. Rows append their element declarations,
// end_header and the records after this.
const QByteArray kHeader = "ply\nformat ascii 1.0\n";

// A binary PLY file: the header's element and property lines, then values appended in the
// file's byte order.
class BinaryPly {
public:
    // The header names binary_big_endian or binary_little_endian and adds a comment line. The
    // declarations are pasted in as they are, so each declaration line must already end in a
    // newline.
    BinaryPly(bool bigEndian, const QByteArray& declarations) : big_(bigEndian) {
        bytes = "ply\nformat binary_" + QByteArray(big_ ? "big" : "little") + "_endian 1.0\ncomment test\n" +
                declarations + "end_header\n";
    }
    // Each value is copied into a byte buffer. The buffer is reversed when the file's byte order
    // differs from the host's. For example, int32 1 written to a big-endian file on a
    // little-endian host appends 00 00 00 01. The method returns *this so that calls chain.
    template <class T>
    BinaryPly& put(std::initializer_list<T> values) {
        for (T v : values) {
            char b[sizeof(T)];
            std::memcpy(b, &v, sizeof(T));
            if (big_ != (Q_BYTE_ORDER == Q_BIG_ENDIAN)) std::reverse(b, b + sizeof(T));
            bytes.append(b, int(sizeof(T)));
        }
        return *this;
    }
    // This conversion lets a chained BinaryPly(...).put(...) expression be passed directly where a
    // QByteArray is expected, as in the binaryFailures rows.
    operator QByteArray() const { return bytes; }
    // The header text is followed by every value put so far. Tests read this member directly as
    // the whole file.
    QByteArray bytes;

private:
    // The byte order is fixed at construction. It decides both the format line and the byte order
    // of every later put.
    bool big_;
};

// Every property line ends in a newline, so more declarations can follow directly after these
// three coordinate floats.
const QByteArray kFloatXyz = "property float x\nproperty float y\nproperty float z\n";

// Enough faces for the reader to split them between two cores or more.
constexpr int kManyFaces = 40000;

}  // namespace

// The slots exercise the ASCII reader on well-formed and broken text, the binary reader on every
// scalar type and byte order, the piecewise read of large face elements, loading through the file
// dispatcher, and the writer's exact output read back in.
class PlyTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the file text and the expected return code of parsePLY. On success it also
    // gives the vertex count and the kinds string of the one mesh.
    void reader_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("vertices");
        QTest::addColumn<QString>("kinds");
        // The vertex count and kinds default because failing rows never use them: reader() returns
        // before fetching them whenever the code is not 0.
        auto row = [](const char* name, const QByteArray& text, int code, int vertices = 0,
                      const QString& kinds = QString()) {
            QTest::newRow(name) << text << code << vertices << kinds;
        };

        // This declares four vertices and two faces and already holds the four vertex lines. A row
        // must append exactly two face lines for the read to succeed.
        const QByteArray square =
            "element vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
            "element face 2\nproperty list uchar int vertex_index\nend_header\n"
            "0 0 0\n1 0 0\n1 1 0\n0 1 0\n";
        // The triangle lands under kind 3 and the quad under kind 4, one primitive each.
        row("triangle and quad", kHeader + square + "3 0 1 2\n4 0 1 2 3\n", 0, 4, "3:1 4:1");
        // Tabs separate the fields and a blank line sits between vertex records. The list is named
        // vertex_indices here, and both outcomes are still expected to parse.
        row("comments, blank lines, tabs",
            "ply\nformat ascii 1.0\ncomment made by hand\nelement vertex 3\nproperty float x\n"
            "property float y\nproperty float z\nelement face 1\nproperty list uchar int vertex_indices\n"
            "end_header\n0\t0\t0\n\n1 0 0\n0 1 0\n3\t0\t1\t2\n",
            0, 3, "3:1");
        // A face of two indices is counted under kind 2, beside the triangle under kind 3.
        row("segment face is kind 2", kHeader + square + "2 0 1\n3 1 2 3\n", 0, 4, "2:1 3:1");
        // No properties are declared, yet the line "1 2 3" still gives the one vertex. With no
        // face element the kinds string is empty.
        row("vertices only", kHeader + "element vertex 1\nend_header\n1 2 3\n", 0, 1, "");
        // The two edge lines sit between the vertex and face records. They are passed over by
        // position, following the element order in the header.
        row("other element's lines skipped",
            kHeader +
                "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
                "element edge 2\nproperty int vertex1\nproperty int vertex2\n"
                "element face 1\nproperty list uchar int vertex_index\nend_header\n"
                "0 0 0\n1 0 0\n0 1 0\n0 1\n1 2\n3 0 1 2\n",
            0, 3, "3:1");
        // Records follow the header's element order, so the face line comes first and is read
        // before any vertex line.
        row("faces before vertices",
            kHeader +
                "element face 1\nproperty list uchar int vertex_index\nelement vertex 3\n"
                "property float x\nproperty float y\nproperty float z\nend_header\n"
                "3 0 1 2\n0 0 0\n1 0 0\n0 1 0\n",
            0, 3, "3:1");
        // Index 3 is out of range for three vertices. It is rejected with code 1 even though the
        // face record comes before the vertex records.
        row("faces before vertices, index out of range",
            kHeader +
                "element face 1\nproperty list uchar int vertex_index\nelement vertex 3\n"
                "end_header\n3 0 1 3\n0 0 0\n1 0 0\n0 1 0\n",
            1);

        // The magic word is matched case-sensitively. "PLY" fails with code 3, the same code as an
        // empty file or an unknown format.
        row("PLY in capitals", "PLY\nformat ascii 1.0\n" + square + "3 0 1 2\n4 0 1 2 3\n", 3);
        // A binary header is read as binary: text after it is too short for its records.
        row("binary header, text records", "ply\nformat binary_little_endian 1.0\n" + square, 6);
        // A format other than ascii, binary_little_endian or binary_big_endian is rejected with
        // code 3.
        row("binary_middle_endian", "ply\nformat binary_middle_endian 1.0\n" + square, 3);
        row("empty file", QByteArray(), 3);
        // Having no vertices at all gives code 7, whether the vertex element is empty or is not
        // declared.
        row("vertex count 0", kHeader + "element vertex 0\nend_header\n", 7);
        row("no vertex element", kHeader + "element face 0\nend_header\n", 7);
        // Code 6 covers structure that runs out: no end_header, an element with no count, too few
        // record lines, or too few fields on a line.
        row("no end_header", kHeader + "element vertex 1\nproperty float x\n", 6);
        row("element line without count", kHeader + "element vertex\nend_header\n", 6);
        row("vertex lines missing", kHeader + "element vertex 3\nend_header\n0 0 0\n1 0 0\n", 6);
        row("vertex line of 2 fields", kHeader + "element vertex 1\nend_header\n0 0\n", 6);
        row("face lines missing", kHeader + square + "3 0 1 2\n", 6);
        row("face line short", kHeader + square + "3 0 1 2\n4 0 1 2\n", 6);
        // Counts and indices must be integers in range, never 0 by default.
        row("vertex count nan", kHeader + "element vertex nan\nend_header\n0 0 0\n", 1);
        // 2^63 is one past the largest int64, so this count cannot be read as an integer and gives
        // code 1.
        row("face count 2^63",
            kHeader + QByteArray(square).replace("element face 2", "element face 9223372036854775808") +
                "3 0 1 2\n",
            1);
        // A face size that is not a number fails with code 1, as does a non-numeric index on the
        // next row.
        row("face size x", kHeader + square + "x 0 1 2\n3 0 1 2\n", 1);
        row("index nan", kHeader + square + "3 nan 1 2\n3 0 1 2\n", 1);
        // The field count is checked before any index of the line.
        row("face line short, an index out of range", kHeader + square + "3 0 1 2\n4 0 9 2\n", 6);
        row("other element's lines missing",
            kHeader + "element vertex 1\nelement edge 2\nend_header\n0 0 0\n0 1\n", 6);
        // Two billion declared vertices against one line present fails with code 6, as a short
        // file, rather than growing storage for the count.
        row("count beyond the file", kHeader + "element vertex 2000000000\nend_header\n0 0 0\n", 6);
        // A negative element count is an invalid integer (code 1), not a short file.
        row("negative face count", kHeader + "element vertex 1\nelement face -1\nend_header\n0 0 0\n", 1);
        // A face of 100 vertices gives code 8. Faces of 1 vertex or a negative size give code 5
        // instead.
        row("face of 100 vertices", kHeader + square + "3 0 1 2\n100 0 1 2\n", 8);
        row("face of 1 vertex", kHeader + square + "3 0 1 2\n1 0\n", 5);
        row("negative vertex count in a face", kHeader + square + "3 0 1 2\n-3 0 1 2\n", 5);
        // Valid indices for the four-vertex square are 0 to 3, so index 4 fails with code 1, as
        // does -1 below.
        row("index = vertex count", kHeader + square + "3 0 1 2\n3 0 1 4\n", 1);
        row("negative index", kHeader + square + "3 0 1 2\n3 0 -1 2\n", 1);
    }
    // On any failure the model must hold no zones, so nothing partly read is kept. On success it
    // must hold exactly one mesh and no grids.
    void reader() {
        QFETCH(QByteArray, text);
        QFETCH(int, code);
        ModelClass model;
        QCOMPARE(parsePLY(&model, text), code);
        if (code != 0) {
            QCOMPARE(model.zoneCount(), 0);
            return;
        }
        QFETCH(int, vertices);
        QFETCH(QString, kinds);
        QCOMPARE(model.meshes.size(), 1);
        QCOMPARE(model.grids.size(), 0);
        const Mesh& m = *model.meshes[0];
        QCOMPARE(m.CountOfVertices, vertices);
        // Vertices holds x, y and z for each vertex, so its size is three times the count.
        QCOMPARE(int(m.Vertices.size()), 3 * vertices);
        QCOMPARE(::kinds(m), kinds);
        // For each polygon kind k, Primitives[k] holds k indices per primitive. For example, "3:1
        // 4:1" needs 3 and 4 ints.
        for (int k = 0; k < POLYGON_KINDS; ++k)
            QCOMPARE(int(m.Primitives[size_t(k)].size()), k * m.CountOfPrimitives[size_t(k)]);
    }

    // Coordinates come from the x, y, z properties wherever they stand among the scalars; extra
    // properties (normals, colours) and a flags property before the index list are passed over.
    void valuesAndPropertyLayout() {
        // Vertex line "9 1.5 -2 3e2 255" skips nx = 9 and red = 255 and keeps 1.5, -2, 300. Face
        // line "7 3 2 1 0" skips flags = 7 and reads a triangle 2, 1, 0.
        ModelClass model;
        const QByteArray text = kHeader +
                                "element vertex 3\nproperty float nx\nproperty float x\nproperty float y\n"
                                "property float z\nproperty uchar red\n"
                                "element face 1\nproperty uchar flags\nproperty list uchar int vertex_index\n"
                                "end_header\n"
                                "9 1.5 -2 3e2 255\n9 4 abc 6 0\n9 7 8 9 1\n"
                                "7 3 2 1 0\n";
        // The second vertex's y is "abc" and comes out as 0 while the read still succeeds. Counts
        // and indices are stricter: the rows above fail those with code 1.
        QCOMPARE(parsePLY(&model, text), 0);
        const Mesh& m = *model.meshes[0];
        QCOMPARE(m.Vertices, (std::vector<double>{1.5, -2, 300, 4, 0, 6, 7, 8, 9}));
        QCOMPARE(m.Primitives[3], (std::vector<int>{2, 1, 0}));
    }

    // Binary records of every scalar type and both byte orders give the same square: four
    // vertices, a triangle and a quadrilateral.
    void binaryReader_data() {
        // Each row is a complete binary file plus the coordinates it must give. binaryReader
        // checks the same triangle and quad for every row.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<std::vector<double>>("vertices");
        const std::vector<double> square{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
        const QByteArray faces = "element face 2\nproperty list uchar int vertex_indices\n";
        // This writes a triangle 0 1 2 and a quad 0 1 2 3 with uchar counts and int32 indices. It
        // matches the `faces` declaration only, so it must be used with that declaration.
        auto squareFaces = [](BinaryPly& f) {
            f.put<uint8_t>({3}).put<int32_t>({0, 1, 2}).put<uint8_t>({4}).put<int32_t>({0, 1, 2, 3});
        };

        BinaryPly little(false, "element vertex 4\n" + kFloatXyz + faces);
        little.put<float>({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
        squareFaces(little);
        QTest::newRow("little endian floats") << little.bytes << square;

        // The sized spellings uint8 and uint32 in the list must read the same as uchar and uint.
        BinaryPly big(true,
                      "element vertex 4\nproperty double x\nproperty double y\nproperty double z\n"
                      "element face 2\nproperty list uint8 uint32 vertex_index\n");
        big.put<double>({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
        big.put<uint8_t>({3}).put<uint32_t>({0, 1, 2}).put<uint8_t>({4}).put<uint32_t>({0, 1, 2, 3});
        QTest::newRow("big endian doubles") << big.bytes << square;

        // Integer coordinates at the ends of their ranges; counts and indices of other types.
        BinaryPly ints1(true,
                        "element vertex 4\nproperty char x\nproperty ushort y\nproperty int z\n"
                        "element face 2\nproperty list ushort char vertex_indices\n");
        // x is the int8 minimum, -128, and y is the uint16 maximum, 65535. z = -70000 i gives 0,
        // -70000, -140000 and -210000, values that need a full int.
        for (int i = 0; i < 4; ++i)
            ints1.put<int8_t>({-128}).put<uint16_t>({65535}).put<int32_t>({-70000 * i});
        ints1.put<uint16_t>({3}).put<int8_t>({0, 1, 2}).put<uint16_t>({4}).put<int8_t>({0, 1, 2, 3});
        QTest::newRow("char ushort int; ushort count, char index")
            << ints1.bytes << std::vector<double>{-128, 65535, 0,       -128, 65535, -70000,
                                                  -128, 65535, -140000, -128, 65535, -210000};

        // z = 4000000000 exceeds int32, so reading 4e9 shows that uint is taken as unsigned. The
        // face counts here are int and the indices short.
        BinaryPly ints2(false,
                        "element vertex 4\nproperty uchar x\nproperty short y\nproperty uint z\n"
                        "element face 2\nproperty list int short vertex_indices\n");
        for (int i = 0; i < 4; ++i)
            ints2.put<uint8_t>({255}).put<int16_t>({-300}).put<uint32_t>({4000000000u});
        ints2.put<int32_t>({3}).put<int16_t>({0, 1, 2}).put<int32_t>({4}).put<int16_t>({0, 1, 2, 3});
        QTest::newRow("uchar short uint; int count, short index")
            << ints2.bytes
            << std::vector<double>{255, -300, 4e9, 255, -300, 4e9, 255, -300, 4e9, 255, -300, 4e9};

        // x comes out as 0.5, 1.5, 1.5 and 0.5. The y value 1e-300 would underflow in a float, so
        // it shows float64 is read as double.
        BinaryPly sized(true,
                        "element vertex 4\nproperty float32 x\nproperty float64 y\nproperty int8 z\n"
                        "element face 2\nproperty list uint16 int64 vertex_indices\n");
        for (double x : {0.0, 1.0, 1.0, 0.0})
            sized.put<float>({float(x) + 0.5f}).put<double>({1e-300}).put<int8_t>({7});
        sized.put<uint16_t>({3}).put<int64_t>({0, 1, 2}).put<uint16_t>({4}).put<int64_t>({0, 1, 2, 3});
        QTest::newRow("sized spellings; uint16 count, int64 index")
            << sized.bytes
            << std::vector<double>{0.5, 1e-300, 7, 1.5, 1e-300, 7, 1.5, 1e-300, 7, 0.5, 1e-300, 7};

        // Properties around the coordinates, a list in the vertex element, an element between,
        // and a face element with a value before its index list and another list after it.
        BinaryPly extra(false,
                        "element vertex 4\nproperty float nx\n" + kFloatXyz +
                            "property uchar red\nproperty list uchar float texture\n"
                            "element edge 1\nproperty int vertex1\nproperty list int short path\n"
                            "element face 2\nproperty uint flags\nproperty list uchar int vertex_indices\n"
                            "property list uchar float texcoord\n");
        // Each vertex has nx = 9, x, y, z, red = 200 and a texture list of i floats. Vertex 0's
        // list is empty and vertex 3's holds three items, so record lengths differ from vertex to
        // vertex.
        for (int i = 0; i < 4; ++i) {
            extra.put<float>({9, float(square[size_t(3 * i)]), float(square[size_t(3 * i + 1)]), 0})
                .put<uint8_t>({200});
            extra.put<uint8_t>({uint8_t(i)});
            for (int t = 0; t < i; ++t) extra.put<float>({-1});
        }
        // This is the one edge record: vertex1 = 5, then a path list of two shorts.
        extra.put<int32_t>({5, 2}).put<int16_t>({1, 1});
        // Each face record has flags = 7, then the index list, then a texcoord list. The list
        // holds two floats on the first face and none on the second.
        extra.put<uint32_t>({7}).put<uint8_t>({3}).put<int32_t>({0, 1, 2}).put<uint8_t>({2}).put<float>(
            {4, 4});
        extra.put<uint32_t>({7}).put<uint8_t>({4}).put<int32_t>({0, 1, 2, 3}).put<uint8_t>({0});
        QTest::newRow("extra properties and elements") << extra.bytes << square;

        // The face element is declared first, so its records are written before the vertex
        // records.
        BinaryPly reordered(false, faces + "element vertex 4\n" + kFloatXyz);
        squareFaces(reordered);
        reordered.put<float>({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
        QTest::newRow("faces before vertices") << reordered.bytes << square;

        // No property is named x, y or z. The first three scalars a, b, c become the coordinates,
        // and d = 5 is dropped.
        BinaryPly unnamed(false,
                          "element vertex 4\nproperty float a\nproperty float b\nproperty float c\n"
                          "property float d\n" +
                              faces);
        for (int i = 0; i < 4; ++i)
            unnamed.put<float>({float(square[size_t(3 * i)]), float(square[size_t(3 * i + 1)]), 0, 5});
        squareFaces(unnamed);
        QTest::newRow("unnamed: the leading three values") << unnamed.bytes << square;
    }
    // Every row must give four vertices, one triangle 0 1 2 and one quad 0 1 2 3, whatever its
    // types, byte order or extra data.
    void binaryReader() {
        QFETCH(QByteArray, file);
        QFETCH(std::vector<double>, vertices);
        ModelClass model;
        QCOMPARE(parsePLY(&model, file), 0);
        QCOMPARE(model.meshes.size(), 1);
        const Mesh& m = *model.meshes[0];
        QCOMPARE(m.CountOfVertices, 4);
        QCOMPARE(m.Vertices, vertices);
        QCOMPARE(kinds(m), QStringLiteral("3:1 4:1"));
        QCOMPARE(m.Primitives[3], (std::vector<int>{0, 1, 2}));
        QCOMPARE(m.Primitives[4], (std::vector<int>{0, 1, 2, 3}));
    }

    // Each row is a binary file that must fail with the given code and leave the model with no
    // zones.
    void binaryFailures_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("code");
        const QByteArray faces = "element face 1\nproperty list uchar int vertex_indices\n";
        const QByteArray tri = "element vertex 3\n" + kFloatXyz + faces;
        // This builds a three-vertex file with one face record. The count and the index list are
        // given separately, so they can disagree and cut a face short.
        auto withFace = [&](uint8_t count, std::initializer_list<int32_t> indices) {
            BinaryPly f(false, tri);
            f.put<float>({0, 0, 0, 1, 0, 0, 0, 1, 0}).put<uint8_t>({count}).put<int32_t>(indices);
            return f.bytes;
        };
        auto row = [](const char* name, const QByteArray& file, int code) {
            QTest::newRow(name) << file << code;
        };

        // Declared sizes the bytes cannot hold fail before anything is allocated for them.
        row("vertex count beyond the file",
            BinaryPly(false, "element vertex 10000000\n" + kFloatXyz).put<float>({0, 0, 0}), 6);
        // A hundred million faces cannot fit in the bytes after the header, so the read fails with
        // code 6 before storage for them is requested.
        row("face count beyond the file",
            BinaryPly(false, "element vertex 3\n" + kFloatXyz +
                                 "element face 100000000\nproperty list uchar int vertex_indices\n")
                .put<float>({0, 0, 0, 1, 0, 0, 0, 1, 0}),
            6);
        // An element without properties has zero-byte records, so the file size cannot bound it. A
        // count of three billion, past int range, still fails with code 6.
        row("records without bytes, count beyond int",
            BinaryPly(false, "element vertex 1\n" + kFloatXyz + "element empty 3000000000\n")
                .put<float>({0, 0, 0}),
            6);
        // Three vertices need nine floats; only eight are present.
        row("vertex records cut short", BinaryPly(false, tri).put<float>({0, 0, 0, 1, 0, 0, 0, 1}), 6);
        // The face declares 3 indices but only 2 follow.
        row("face cut short", withFace(3, {0, 1}), 6);
        // The skipped normals list declares a million doubles and only two follow, so it runs past
        // the end of the file.
        row("skipped list beyond the file",
            BinaryPly(false, "element vertex 1\n" + kFloatXyz + "property list int double normals\n")
                .put<float>({0, 0, 0})
                .put<int32_t>({1000000})
                .put<double>({1, 2}),
            6);
        row("face of 100 vertices", withFace(100, {0, 1, 2}), 8);
        row("face of 1 vertex", withFace(1, {0}), 5);
        // With a signed char count the size is read as -3 and rejected with code 5, like a face of
        // 1 vertex.
        row("negative face size",
            BinaryPly(false, "element vertex 3\n" + kFloatXyz +
                                 "element face 1\n"
                                 "property list char int vertex_indices\n")
                .put<float>({0, 0, 0, 1, 0, 0, 0, 1, 0})
                .put<int8_t>({-3})
                .put<int32_t>({0, 1, 2}),
            5);
        row("index = vertex count", withFace(3, {0, 1, 3}), 1);
        row("negative index", withFace(3, {0, -1, 2}), 1);
        // 4294967295 would be -1 if narrowed to int. As an unsigned index it is far past the three
        // vertices and fails with code 1.
        row("index 2^32-1",
            BinaryPly(false, "element vertex 3\n" + kFloatXyz +
                                 "element face 1\n"
                                 "property list uchar uint vertex_indices\n")
                .put<float>({0, 0, 0, 1, 0, 0, 0, 1, 0})
                .put<uint8_t>({3})
                .put<uint32_t>({0, 1, 4294967295u}),
            1);
        // Float indices are accepted as a list type, but 1.5 is not a whole number, so the face
        // fails with code 1.
        row("real index 1.5",
            BinaryPly(false, "element vertex 3\n" + kFloatXyz +
                                 "element face 1\n"
                                 "property list uchar float vertex_indices\n")
                .put<float>({0, 0, 0, 1, 0, 0, 0, 1, 0})
                .put<uint8_t>({3})
                .put<float>({0, 1.5f, 2}),
            1);
        // A list count of 2^64 - 1 cannot be a valid count and fails with code 1, not with a
        // short-file code 6.
        row("list count 2^64-1",
            BinaryPly(false, "element vertex 1\n" + kFloatXyz + "property list uint64 uchar flags\n")
                .put<float>({0, 0, 0})
                .put<uint64_t>({~uint64_t(0)}),
            1);
        // A skipped list's count is checked too: -1 as a short fails with code 1.
        row("negative count of a skipped list",
            BinaryPly(false, "element vertex 1\n" + kFloatXyz + "property list short uchar flags\n")
                .put<float>({0, 0, 0})
                .put<int16_t>({-1}),
            1);
        // float128 is not a known scalar type, and the file fails with code 3.
        row("unknown type", BinaryPly(false, "element vertex 1\nproperty float128 x\n").put<double>({0, 0}),
            3);
        row("list without item type",
            BinaryPly(false, "element vertex 1\n" + kFloatXyz + "property list uchar\n"), 6);
        // A vertex element whose only property is a list gives no scalar coordinates and fails
        // with code 7, like an empty vertex element.
        row("no coordinates",
            BinaryPly(false, "element vertex 1\nproperty list uchar float xyz\n")
                .put<uint8_t>({3})
                .put<float>({0, 0, 0}),
            7);
        row("vertex count 0", BinaryPly(false, "element vertex 0\n" + kFloatXyz), 7);
        row("no end_header", "ply\nformat binary_big_endian 1.0\nelement vertex 1\n" + kFloatXyz, 6);
    }
    // The guard lives only inside the block, so only the parse runs with large allocations
    // failing. A code other than the expected one means the parser asked for storage it had not
    // checked against the file.
    void binaryFailures() {
        QFETCH(QByteArray, file);
        QFETCH(int, code);
        ModelClass model;
        {
            // A count taken on trust would ask for far more than this and fail with code 4.
            testutil::LargeAllocationsFail largeAllocationsFail;
            QCOMPARE(parsePLY(&model, file), code);
        }
        QCOMPARE(model.zoneCount(), 0);
    }

    // Large face elements are read in pieces on several cores while the faces keep one size:
    // faces of another size, a bad index and values around the list must come out as a
    // face-by-face read gives them, wherever they fall among the pieces.
    void manyFaces_data() {
        // The columns vary byte order, index signedness, values around the list, the face-count
        // type, and where quads and a bad index fall. Together they place irregular faces at the
        // start, middle and end of the faces.
        QTest::addColumn<bool>("big");
        QTest::addColumn<bool>("unsignedIndices");
        QTest::addColumn<bool>("aroundList");  // a uint before the list and a float after it
        QTest::addColumn<int>("quadAt");       // -1: none; -2: every face
        QTest::addColumn<int>("badAt");        // -1: none
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("countType");  // of the face list
        // With 40000 faces, last is 39999 and secondHalf is 30000, well into the later faces.
        const int last = kManyFaces - 1, secondHalf = kManyFaces * 3 / 4;
        QTest::newRow("triangles, little endian int")
            << false << false << false << -1 << -1 << 0 << QByteArray("uchar");
        QTest::newRow("triangles, big endian uint")
            << true << true << false << -1 << -1 << 0 << QByteArray("uchar");
        QTest::newRow("values around the list")
            << false << false << true << -1 << -1 << 0 << QByteArray("uchar");
        QTest::newRow("a quad in the first piece")
            << false << false << false << 100 << -1 << 0 << QByteArray("uchar");
        QTest::newRow("a quad in the last piece, around")
            << true << false << true << secondHalf << -1 << 0 << QByteArray("uchar");
        QTest::newRow("a quad first") << false << true << false << 0 << -1 << 0 << QByteArray("uchar");
        QTest::newRow("a quad last") << false << false << false << last << -1 << 0 << QByteArray("uchar");
        QTest::newRow("bad index in the first piece")
            << false << false << false << -1 << 5 << 1 << QByteArray("uchar");
        QTest::newRow("bad index in the last face")
            << true << true << false << -1 << last << 1 << QByteArray("uchar");
        QTest::newRow("bad index after a quad")
            << false << false << true << 10 << secondHalf << 1 << QByteArray("uchar");
        QTest::newRow("bad index before a quad in a later piece")
            << false << false << false << secondHalf << 7 << 1 << QByteArray("uchar");
        QTest::newRow("every face a quad") << false << false << false << -2 << -1 << 0 << QByteArray("uchar");
        QTest::newRow("every face a quad, bad index in the last")
            << true << true << false << -2 << last << 1 << QByteArray("uchar");
        QTest::newRow("int counts") << false << false << true << -1 << -1 << 0 << QByteArray("int");
        QTest::newRow("ushort counts, a quad in the last piece")
            << true << false << false << secondHalf << -1 << 0 << QByteArray("ushort");
        QTest::newRow("ushort counts, every face a quad")
            << true << true << false << -2 << -1 << 0 << QByteArray("ushort");
        QTest::newRow("int counts, bad index in the last face")
            << false << true << false << -1 << last << 1 << QByteArray("int");
    }
    // The file has 1000 vertices at (i, 0, 0). Face i uses indices (i + 7k) mod 1000, so face 5 is
    // the triangle 5, 12, 19. The expected primitives are gathered per kind in file order.
    void manyFaces() {
        QFETCH(bool, big);
        QFETCH(bool, unsignedIndices);
        QFETCH(bool, aroundList);
        QFETCH(int, quadAt);
        QFETCH(int, badAt);
        QFETCH(int, code);
        QFETCH(QByteArray, countType);
        const int vertices = 1000;
        BinaryPly f(big, "element vertex 1000\n" + kFloatXyz + "element face " +
                             QByteArray::number(kManyFaces) + (aroundList ? "\nproperty uint flags" : "") +
                             "\nproperty list " + countType + " " + (unsignedIndices ? "uint" : "int") +
                             " vertex_indices\n" + (aroundList ? "property float quality\n" : ""));
        for (int i = 0; i < vertices; ++i) f.put<float>({float(i), 0, 0});
        std::vector<int> triangles, quads;
        for (int i = 0; i < kManyFaces; ++i) {
            // quadAt -2 makes every face a quad. Otherwise only the face at quadAt has four
            // indices.
            const int n = i == quadAt || quadAt == -2 ? 4 : 3;
            std::vector<int> face;
            for (int k = 0; k < n; ++k) face.push_back((i + k * 7) % vertices);
            // The bad index is 1000, equal to the vertex count, for uint lists. It is -1 for int
            // lists, where a negative value can be written. Both are out of range.
            if (i == badAt) face[1] = unsignedIndices ? vertices : -1;
            if (aroundList) f.put<uint32_t>({uint32_t(i)});
            if (countType == "int")
                f.put<int32_t>({n});
            else if (countType == "ushort")
                f.put<uint16_t>({uint16_t(n)});
            else
                f.put<uint8_t>({uint8_t(n)});
            for (int v : face) {
                if (unsignedIndices)
                    f.put<uint32_t>({uint32_t(v)});
                else
                    f.put<int32_t>({v});
            }
            if (aroundList) f.put<float>({0.5f});
            (n == 4 ? quads : triangles).insert((n == 4 ? quads : triangles).end(), face.begin(), face.end());
        }
        ModelClass model;
        // One bad index anywhere must fail the whole read with code 1 and add no zone, whichever
        // piece holds it.
        QCOMPARE(parsePLY(&model, f.bytes), code);
        if (code != 0) {
            QCOMPARE(model.zoneCount(), 0);
            return;
        }
        const Mesh& m = *model.meshes[0];
        // The face-by-face expectation keeps file order within each kind, so a piecewise read must
        // join its pieces back in that order.
        QCOMPARE(m.CountOfPrimitives[3], int(triangles.size() / 3));
        QCOMPARE(m.CountOfPrimitives[4], int(quads.size() / 4));
        QVERIFY(m.Primitives[3] == triangles);
        QVERIFY(m.Primitives[4] == quads);
        // The last vertex's x must be 999, so every vertex record was read in full before the face
        // records.
        QCOMPARE(m.Vertices[3 * 999], 999.0);
    }

    // The extension is in capitals and the vertex element has no properties. The dispatcher must
    // still route the file to the PLY reader.
    void readThroughDispatch() {
        ModelClass model;
        QCOMPARE(testutil::loadText(model, "Tri.PLY",
                                    kHeader + "element vertex 3\nelement face 1\nend_header\n"
                                              "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"),
                 0);
        QCOMPARE(model.meshes.size(), 1);
        QCOMPARE(model.meshes[0]->CountOfPrimitives[3], 1);
        ModelClass missing;
        // A path that cannot be opened gives code 2 from loadModelFile.
        QCOMPARE(loadModelFile(&missing, "/nonexistent/folder/x.ply", ViewConfig()), 2);
    }

    // Two meshes and a grid: the counts add up and later zones' indices are offset.
    void writerText() {
        // Zones are written in order: the triangle mesh (3 vertices), the quad mesh (4) and the 2
        // x 2 x 1 grid (4), for 11 vertices in all. Indices are offset by 3 and by 7, and the
        // grid's face is written as 7 8 10 9.
        ModelClass model;
        model.meshes.append(testutil::makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2}));
        model.meshes.append(
            testutil::makeMesh({0.5, 0.25, -1, 2, 0, 0, 2, 2, 0, 0, 2, 1e-7}, 4, {0, 1, 2, 3}));
        model.grids.append(testutil::makeGrid(2, 2, 1));
        ModelClass back;
        QByteArray written;
        // The expected text is exact, down to the trailing space after the two mesh faces and
        // "1e-07" for 1e-7.
        QCOMPARE(testutil::roundTrip(model, "PLY(*.ply)", "out.ply", back, &written), 0);
        // Line by line, so a failure names the first line that differs.
        QCOMPARE(written.split('\n'),
                 QByteArray("ply\nformat ascii 1.0\nelement vertex 11\n"
                            "property double x\nproperty double y\nproperty double z\n"
                            "element face 3\nproperty list uchar int vertex_index\nend_header\n"
                            "0 0 0\n1 0 0\n0 1 0\n"
                            "0.5 0.25 -1\n2 0 0\n2 2 0\n0 2 1e-07\n"
                            "0 0 0\n1 0 0\n0 1 0\n1 1 0\n"
                            "3 0 1 2 \n4 3 4 5 6 \n4 7 8 10 9\n")
                     .split('\n'));
        // Reading back gives a single mesh, so all three zones come back as one mesh of 11
        // vertices with one triangle and two quads.
        QCOMPARE(back.meshes.size(), 1);
        const Mesh& m = *back.meshes[0];
        QCOMPARE(m.CountOfVertices, 11);
        QCOMPARE(kinds(m), QStringLiteral("3:1 4:2"));
        QCOMPARE(m.Primitives[4], (std::vector<int>{3, 4, 5, 6, 7, 8, 10, 9}));
        // Vertex 6 is the quad mesh's last vertex. Its z of 1e-7 must come back unchanged through
        // the text.
        QCOMPARE(m.Vertices[3 * 6 + 2], 1e-7);
    }

    // Volume cells leave as their faces and come back as polygons on the same vertices.
    void writeVolumeCells() {
        // The tetrahedron leaves as its four triangle faces: 0 1 2, 1 2 3, 2 3 0 and 3 0 1. It
        // comes back as four kind-3 primitives on the same four vertices.
        ModelClass model;
        model.meshes.append(
            testutil::makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, KIND_TETRAHEDRON, {0, 1, 2, 3}));
        ModelClass back;
        QCOMPARE(testutil::roundTrip(model, "PLY(*.ply)", "tet.model.ply", back), 0);
        QCOMPARE(kinds(*back.meshes[0]), QStringLiteral("3:4"));
        QCOMPARE(back.meshes[0]->Primitives[3], (std::vector<int>{0, 1, 2, 1, 2, 3, 2, 3, 0, 3, 0, 1}));
    }
};

// QTEST_GUILESS_MAIN runs every private slot without a GUI application. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(PlyTest)
#include "test_ply.moc"
