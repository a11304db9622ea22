// STL text and binary: reader cases, exact writer output, write-then-read.
#include <QtEndian>
#include <cstring>

#include "testutil.h"

namespace {

// A binary file: 80-byte header, the declared count, then one record per 9 corner values.
QByteArray binary(const QByteArray& header, quint32 count, const std::vector<float>& corners, int extra = 0) {
    // The header is cut or padded with zero bytes to exactly 80, so the count always starts at
    // offset 80.
    QByteArray out = header.left(80).leftJustified(80, '\0');
    // The count is stored little-endian and independent of the records that follow, so rows can
    // declare more or fewer facets than are present.
    const quint32 n = qToLittleEndian(count);
    out.append(reinterpret_cast<const char*>(&n), 4);
    // Only whole groups of nine floats become records. Each record is a 12-byte normal (0, 0, 1),
    // 36 bytes of corners and a 2-byte zero attribute, 50 bytes in all.
    for (size_t f = 0; f + 9 <= corners.size(); f += 9) {
        const float normal[3] = {0, 0, 1};
        out.append(reinterpret_cast<const char*>(normal), 12);
        out.append(reinterpret_cast<const char*>(&corners[f]), 36);
        out.append(2, '\0');
    }
    // The extra bytes after the records let rows test file sizes other than 84 + 50 × count.
    return out + QByteArray(extra, 'x');
}

// Two triangles sharing the corners (1, 0, 0) and (0, 1, 0), which the reader must still keep
// apart.
const std::vector<float> kTwoFacets = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};

// Builds one text facet in the usual indented form, with normal, outer loop and three vertex
// lines; a corner argument may carry extra lines.
QByteArray facet(const char* a, const char* b, const char* c) {
    return QByteArray("  facet normal 0 0 1\n    outer loop\n      vertex ") + a + "\n      vertex " + b +
           "\n      vertex " + c + "\n    endloop\n  endfacet\n";
}

// memcpy reads the four bytes without an aligned float access; the value is taken in host byte
// order.
float floatAt(const QByteArray& bytes, int offset) {
    float f;
    std::memcpy(&f, bytes.constData() + offset, 4);
    return f;
}

}  // namespace

class StlTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the file bytes and the expected code; on success it also gives the facet
    // count and the mesh name.
    void reader_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("facets");
        QTest::addColumn<QString>("name");

        const QByteArray twoFacets = facet("0 0 0", "1 0 0", "0 1 0") + facet("1 0 0", "1 1 0", "0 1 0");
        // The name keeps everything after "solid", its leading space included. Shared corners are
        // not merged, so two facets give six vertices.
        QTest::newRow("text, shared corners kept apart") << "solid part1\n" + twoFacets + "endsolid part1\n"
                                                         << 0 << 2 << " part1";
        QTest::newRow("text, name-less solid") << "solid\n" + twoFacets + "endsolid\n" << 0 << 2 << "";
        // Keywords match in any case, CRLF ends lines, tabs separate fields and blank lines are
        // skipped.
        QTest::newRow("text, CRLF, tabs, capitals, blank lines")
            << QByteArray(
                   "SOLID x\r\nFACET NORMAL 0 0 1\r\n\r\nOUTER LOOP\r\n\tVERTEX\t0 0 0\r\nvertex 1 0 0\r\n"
                   "vertex 0 1 0\r\nENDLOOP\r\nENDFACET\r\nENDSOLID x\r\n")
            << 0 << 1 << " x";
        // A facet without outer loop and endloop still counts; only facet and endfacet bound it.
        QTest::newRow("text, loop lines missing")
            << QByteArray("solid s\nfacet\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendfacet\n") << 0 << 1
            << " s";
        // Only facet ... endfacet makes a facet: corners are never paired across facets.
        QTest::newRow("text, vertices outside facets")
            << QByteArray(
                   "solid s\nvertex 0 0 0\nvertex 1 0 0\nendfacet\nvertex 0 1 0\nouter loop\n"
                   "vertex 2 0 0\nvertex 3 0 0\nvertex 4 0 0\n")
            << 6 << 0 << "";
        // A facet of two vertices fails the whole read with code 6, even though a complete facet
        // follows it.
        QTest::newRow("text, facet of two vertices")
            << "solid s\n" + facet("0 0 0", "1 0 0", "0 1 0").replace("      vertex 0 1 0\n", "") +
                   facet("1 0 0", "1 1 0", "0 1 0")
            << 6 << 0 << "";
        // A fourth vertex in a facet is as fatal as a missing third.
        QTest::newRow("text, facet of four vertices")
            << "solid s\n" + facet("0 0 0", "1 0 0", "0 1 0\n      vertex 2 2 2") << 6 << 0 << "";
        // Without endfacet, the next facet line arrives inside a facet that is still open, and the
        // read fails.
        QTest::newRow("text, endfacet missing")
            << "solid s\n" + facet("0 0 0", "1 0 0", "0 1 0").replace("  endfacet\n", "") +
                   facet("1 0 0", "1 1 0", "0 1 0")
            << 6 << 0 << "";
        // A vertex line outside any facet fails the read once a facet has been seen.
        QTest::newRow("text, vertex between facets")
            << "solid s\n" + facet("0 0 0", "1 0 0", "0 1 0") + "vertex 5 5 5\n" + twoFacets << 6 << 0 << "";
        // Line ends: a lone CR ends a line like LF and CRLF, also mixed in one file.
        QTest::newRow("text, CR line ends")
            << QByteArray("solid c\n" + twoFacets + "endsolid c\n").replace('\n', '\r') << 0 << 2 << " c";
        // Only one line in the file ends with a lone CR, and it must be split there just as at LF.
        QTest::newRow("text, one lone CR")
            << "solid c\n" + QByteArray(twoFacets).replace("vertex 1 0 0\n      vertex 0 1 0",
                                                           "vertex 1 0 0\r      vertex 0 1 0")
            << 0 << 2 << " c";
        // Reading stops at the first endsolid, so the second solid's facet is never counted.
        QTest::newRow("text stops at endsolid")
            << "solid a\n" + facet("0 0 0", "1 0 0", "0 1 0") + "endsolid a\nsolid b\n" +
                   facet("0 0 0", "1 0 0", "0 1 0")
            << 0 << 1 << " a";
        // An unfinished facet at the end of the file is dropped rather than failing the read,
        // unlike the cases above where more lines follow it.
        QTest::newRow("text, incomplete last facet dropped")
            << "solid t\n" + twoFacets + "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 1 1\n"
            << 0 << 2 << " t";
        // A solid with no facet gives code 7, the code for a file with nothing to show.
        QTest::newRow("text without facets") << QByteArray("solid empty\nendsolid empty\n") << 7 << 0 << "";
        // The unfinished facet is dropped, which leaves no facet and so code 7.
        QTest::newRow("text, only two vertices")
            << QByteArray("solid e\nfacet\nvertex 0 0 0\nvertex 1 0 0\n") << 7 << 0 << "";
        // A vertex line of three fields, the keyword and two numbers, fails with code 6.
        QTest::newRow("text vertex line of 3 fields")
            << QByteArray("solid v\nfacet normal 0 0 1\nouter loop\nvertex 0 0\n") << 6 << 0 << "";
        QTest::newRow("text, endsolid inside a facet")
            << QByteArray("solid v\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nendsolid v\n") << 6 << 0
            << "";

        // A header that doesn't start with "solid" is read as binary.
        QTest::newRow("binary") << binary("made by a tool", 2, kTwoFacets) << 0 << 2 << "";
        // A header starting with "solid" is still read as binary when the size is exactly 84 + 50
        // × count, here 84 + 100.
        QTest::newRow("binary with a solid header and the exact size")
            << binary("solid exported", 2, kTwoFacets) << 0 << 2 << "";
        // With a header that isn't "solid", trailing bytes are allowed and only the declared count
        // is read: one of the two records.
        QTest::newRow("binary with trailing bytes") << binary("x", 1, kTwoFacets, 7) << 0 << 1 << "";
        // One byte more than 84 + 100 sends a "solid" header to the text reader, which finds no
        // facet and gives code 7.
        QTest::newRow("solid header, size not exact: read as text")
            << binary("solid exported", 2, kTwoFacets, 1) << 7 << 0 << "";
        // A declared count of 0 gives code 7, like a text file without facets.
        QTest::newRow("binary count 0") << binary("x", 0, {}) << 7 << 0 << "";
        // Three declared facets need 84 + 150 bytes, but only 84 + 100 are there, so the read
        // gives code 6.
        QTest::newRow("binary count beyond the file") << binary("x", 3, kTwoFacets) << 6 << 0 << "";
        // 50 × (2^32 - 1) needs more than 32 bits, and the read must still see this count as
        // beyond the file.
        QTest::newRow("binary count 2^32-1") << binary("x", 0xFFFFFFFFu, kTwoFacets) << 6 << 0 << "";
        // Three bytes neither start with "solid" nor hold the 80-byte header and the count, so the
        // read gives code 6.
        QTest::newRow("shorter than a binary header") << QByteArray("abc") << 6 << 0 << "";
        QTest::newRow("empty file") << QByteArray() << 6 << 0 << "";
    }
    void reader() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, code);
        ModelClass model;
        QCOMPARE(parseSTL(&model, bytes), code);
        if (code != 0) {
            QCOMPARE(model.zoneCount(), 0);
            return;
        }
        QFETCH(int, facets);
        QFETCH(QString, name);
        QCOMPARE(model.meshes.size(), 1);
        const Mesh& m = *model.meshes[0];
        // Every facet has its own three vertices, so corner i of the file is vertex i and the
        // triangle list runs 0 to 3n - 1 in order.
        QCOMPARE(m.CountOfVertices, 3 * facets);
        QCOMPARE(int(m.Vertices.size()), 9 * facets);
        QCOMPARE(m.CountOfPrimitives[3], facets);
        std::vector<int> expected(size_t(3 * facets));
        for (size_t i = 0; i < expected.size(); ++i) expected[i] = int(i);
        QCOMPARE(m.Primitives[3], expected);
        QCOMPARE(m.Name, name);
        // STL carries no values, so no function or material arrays are made.
        QVERIFY(m.Functions.empty() && m.Materials.empty());
    }

    void coordinates() {
        ModelClass text;
        // Text coordinates may carry exponents and signs or start with a point.
        QCOMPARE(parseSTL(&text, "solid s\n" + facet("1.5 -2e1 3", "4 5 6", "7 8 .25") + "endsolid\n"), 0);
        QCOMPARE(text.meshes[0]->Vertices, (std::vector<double>{1.5, -20, 3, 4, 5, 6, 7, 8, 0.25}));

        // Every facet of a file with LF, CRLF and lone-CR ends, each with its own corners.
        QByteArray mixed = "solid m\r\n";
        std::vector<double> expected;
        const char* ends[] = {"\n", "\r\n", "\r"};
        // Twelve facets cycle through LF, CRLF and lone CR. Each facet's x is its own number f, so
        // a misread line shows up as a wrong or missing facet.
        for (int f = 0; f < 12; ++f) {
            QByteArray one = facet(QByteArray::number(f) + " 0 0", QByteArray::number(f) + " 1 0",
                                   QByteArray::number(f) + " 0 1");
            mixed += one.replace("\n", ends[f % 3]);
            expected.insert(expected.end(), {double(f), 0, 0, double(f), 1, 0, double(f), 0, 1});
        }
        ModelClass mixedModel;
        // The file also ends with a lone CR after endsolid.
        QCOMPARE(parseSTL(&mixedModel, mixed + "endsolid m\r"), 0);
        QCOMPARE(mixedModel.meshes[0]->Vertices, expected);

        const std::vector<float> corners = {0.1f, -2.5f, 3e7f, 4, 5, 6, 7, 8, 9};
        ModelClass bin;
        QCOMPARE(parseSTL(&bin, binary("", 1, corners)), 0);
        // Binary corners are floats widened to double, so they compare exactly, 3e7 and 0.1f
        // included.
        for (size_t i = 0; i < corners.size(); ++i) QCOMPARE(bin.meshes[0]->Vertices[i], double(corners[i]));
    }

    void readThroughDispatch() {
        ModelClass model;
        // The upper-case extension still selects STL, and a binary file with a "solid" header and
        // the exact size loads as six vertices.
        QCOMPARE(testutil::loadText(model, "part.STL", binary("solid", 2, kTwoFacets)), 0);
        QCOMPARE(model.meshes[0]->CountOfVertices, 6);
        ModelClass missing;
        // A file that can't be opened gives code 2.
        QCOMPARE(loadModelFile(&missing, "/nonexistent-folder/a.stl", ViewConfig()), 2);
    }

    // One quadrilateral gives the fan (c0, c1, c2), (c0, c2, c3) under the display name.
    void writeText() {
        ModelClass model;
        model.name = "quad";
        // Kind 4 with four corners is a quadrilateral; its last z of -1e-7 checks how numbers are
        // printed.
        model.meshes.append(testutil::makeMesh({0, 0, 0, 1, 0, 0, 1, 2.5, 0, 0, 1, -1e-7}, 4, {0, 1, 2, 3}));
        ModelClass back;
        QByteArray written;
        QCOMPARE(testutil::roundTrip(model, "STL(*.stl)", "quad.stl", back, &written), 0);
        // The quadrilateral is split into two facets that share the first corner. Each normal is
        // written as 1 0 0, and -1e-7 appears as -1e-07.
        QCOMPARE(written,
                 QByteArray("solid quad\n"
                            "  facet normal 1 0 0\n    outer loop\n      vertex 0 0 0\n      vertex 1 0 0\n"
                            "      vertex 1 2.5 0\n    endloop\n  endfacet\n"
                            "  facet normal 1 0 0\n    outer loop\n      vertex 0 0 0\n      vertex 1 2.5 0\n"
                            "      vertex 0 1 -1e-07\n    endloop\n  endfacet\n"
                            "endsolid quad\n"));
        // The name comes back with the leading space that the reader keeps after "solid".
        QCOMPARE(back.meshes[0]->Name, QString(" quad"));
        QCOMPARE(back.meshes[0]->CountOfPrimitives[3], 2);
    }

    // Binary layout: zero header, the count, the normal as the floats (1, 0, 0), the corners
    // as floats and a zero attribute.
    void writeBinary() {
        ModelClass model;
        model.meshes.append(testutil::makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0.1}, 3, {0, 1, 2}));
        ModelClass back;
        QByteArray written;
        SaveOptions options;
        options.binary = true;
        QCOMPARE(testutil::roundTrip(model, "STL(*.stl)", "t.stl", back, &written, options), 0);
        // 84 bytes of header and count, plus one 50-byte record.
        QCOMPARE(written.size(), 84 + 50);
        QCOMPARE(written.left(80), QByteArray(80, '\0'));
        QCOMPARE(qFromLittleEndian<quint32>(written.constData() + 80), 1u);
        QCOMPARE(floatAt(written, 84), 1.0f);
        QCOMPARE(floatAt(written, 88), 0.0f);
        QCOMPARE(floatAt(written, 92), 0.0f);
        // The record starts at 84 and the normal takes bytes 84 to 95. The corners start at 96, so
        // the ninth corner float, the last z, sits at 96 + 8 × 4.
        QCOMPARE(floatAt(written, 96 + 32), 0.1f);
        QCOMPARE(written.right(2), QByteArray(2, '\0'));
        // 0.1 survives only as the nearest float, so the expected value goes through float too.
        QCOMPARE(back.meshes[0]->Vertices, (std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, double(0.1f)}));
    }

    // Facets per primitive kind and per grid; the count field and the text agree.
    void facetCounts_data() {
        // A non-zero kind gives a single primitive of that kind; kind 0 selects a grid of sizes I,
        // J and K.
        QTest::addColumn<int>("kind");  // 0: a grid of the sizes below
        QTest::addColumn<int>("I");
        QTest::addColumn<int>("J");
        QTest::addColumn<int>("K");
        QTest::addColumn<int>("facets");
        QTest::newRow("triangle") << 3 << 0 << 0 << 0 << 1;
        // A polygon of n corners gives n - 2 triangles, so a hexagon gives 6 - 2 = 4.
        QTest::newRow("hexagon") << 6 << 0 << 0 << 0 << 4;
        QTest::newRow("tetrahedron") << int(KIND_TETRAHEDRON) << 0 << 0 << 0 << 4;
        // Four triangular sides plus the square base split in two give 4 + 2 = 6.
        QTest::newRow("pyramid") << int(KIND_PYRAMID) << 0 << 0 << 0 << 6;
        // Two triangular ends plus three quadrilateral sides split in two give 2 + 6 = 8.
        QTest::newRow("prism") << int(KIND_PRISM) << 0 << 0 << 0 << 8;
        QTest::newRow("hexahedron") << int(KIND_HEXAHEDRON) << 0 << 0 << 0 << 12;
        QTest::newRow("segment: no facet") << 2 << 0 << 0 << 0 << 0;
        // The two cells of this 3x2x2 grid share one face, which counts once. The 11 distinct
        // quadrilaterals give 22 facets, not the 24 of two separate hexahedra.
        QTest::newRow("grid 3x2x2, inner faces included") << 0 << 3 << 2 << 2 << 22;
        // A single layer of 3x2 vertices has two quadrilaterals, so four facets.
        QTest::newRow("grid 3x2x1") << 0 << 3 << 2 << 1 << 4;
        // A column of vertices spans no quadrilateral and yields no facet.
        QTest::newRow("grid 1x1x4") << 0 << 1 << 1 << 4 << 0;
    }
    void facetCounts() {
        QFETCH(int, kind);
        QFETCH(int, I);
        QFETCH(int, J);
        QFETCH(int, K);
        QFETCH(int, facets);
        ModelClass model;
        if (kind) {
            std::vector<double> v;
            std::vector<int> corners;
            // Vertex c sits at (c, c², 1), so the corners are distinct from one another.
            for (int c = 0; c < verticesOfKind(kind); ++c) {
                v.insert(v.end(), {double(c), double(c * c), 1.0});
                corners.push_back(c);
            }
            model.meshes.append(testutil::makeMesh(v, kind, corners));
        } else {
            model.grids.append(testutil::makeGrid(I, J, K));
        }
        QTemporaryDir dir;
        SaveOptions options;
        options.binary = true;
        QCOMPARE(writeSTL(&model, dir.filePath("b.stl"), options), 0);
        const QByteArray bin = testutil::readFile(dir.filePath("b.stl"));
        // The binary count field and the file length must both match the facet count.
        QCOMPARE(qFromLittleEndian<quint32>(bin.constData() + 80), quint32(facets));
        QCOMPARE(bin.size(), 84 + 50 * facets);
        options.binary = false;
        QCOMPARE(writeSTL(&model, dir.filePath("t.stl"), options), 0);
        // The text writer must emit the same number of facets as the binary one.
        QCOMPARE(testutil::readFile(dir.filePath("t.stl")).count("endfacet"), facets);
    }

    // Grid quadrilaterals (a, b, c, d) are split into (a, b, c) and (a, c, d).
    void gridSplit() {
        ModelClass model;
        model.grids.append(testutil::makeGrid(2, 2, 1));
        ModelClass back;
        QCOMPARE(testutil::roundTrip(model, "STL(*.stl)", "g.stl", back), 0);
        // The 2x2x1 grid's quadrilateral comes back as (0,0)(1,0)(1,1) and (0,0)(1,1)(0,1), with
        // every corner copied and none shared.
        QCOMPARE(back.meshes[0]->Vertices,
                 (std::vector<double>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0}));
    }

    void writeFailure() {
        ModelClass model;
        model.meshes.append(testutil::makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2}));
        SaveOptions options;
        // Both the text and the binary writer return code 2 when the file can't be created.
        QCOMPARE(writeSTL(&model, "/nonexistent-folder/x.stl", options), 2);
        options.binary = true;
        QCOMPARE(writeSTL(&model, "/nonexistent-folder/x.stl", options), 2);
    }
};

QTEST_GUILESS_MAIN(StlTest)
#include "test_stl.moc"
