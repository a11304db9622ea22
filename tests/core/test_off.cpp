// OFF reading (dialects, materials, every failure code), exact writer text for meshes, volume
// cells and grids, the shared face writers, and write-then-read.
#include <cstring>

#include "formats/facewriter.h"
#include "formats/textio.h"
#include "testutil.h"

using testutil::makeGrid;
using testutil::makeMesh;

namespace {

// Four corners of a unit square, which OFF faces reference as 0 to 3.
const QByteArray kSquareVertices = "0 0 0\n1 0 0\n1 1 0\n0 1 0\n";

// Kind counts of the first mesh as "kind:count" words, e.g. "3:2 4:1".
QString kindSummary(const Mesh& m) {
    QStringList parts;
    for (int k = 0; k < KIND_COUNT; ++k)
        if (m.CountOfPrimitives[size_t(k)])
            parts << QStringLiteral("%1:%2").arg(k).arg(m.CountOfPrimitives[size_t(k)]);
    return parts.join(QLatin1Char(' '));
}

// Writes into a temporary directory and returns the file text. On a nonzero code it returns "code
// N" instead, so a failed QCOMPARE against expected text shows the code. The file is read before
// the directory is removed on return.
QByteArray writeToBytes(ModelClass& model, const SaveOptions& options = SaveOptions()) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.off");
    const int code = writeOFF(&model, path, options);
    if (code != 0) return "code " + QByteArray::number(code);
    return testutil::readFile(path);
}

}  // namespace

class OffTest : public QObject {
    Q_OBJECT
private slots:
    void read_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("vertices");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QList<int>>("materials");  // of the first kind read, in file order

        const QByteArray sq = kSquareVertices;
        QTest::newRow("plain") << "OFF\n4 2 0\n" + sq + "3 0 1 2\n3 0 2 3\n"
                               << 0 << 4 << QString("3:2") << QList<int>{};
        QTest::newRow("comments, blanks, tabs, lower case")
            << QByteArray(
                   "# written by a tool\noff\n\n4\t1\t0\n# vertices\n0\t0\t0\n1 0 0\n\n1 1 0\n0 1 0\n#faces\n"
                   "4\t0 1 2 3\n")
            << 0 << 4 << QString("4:1") << QList<int>{};
        QTest::newRow("crlf and padded header")
            << "OFF  \r\n4 1\r\n" + QByteArray(sq).replace("\n", "\r\n") + "3 0 1 2\r\n"
            << 0 << 4 << QString("3:1") << QList<int>{};
        QTest::newRow("mixed kinds, segment") << "OFF\n4 3 0\n" + sq + "4 0 1 2 3\n2 0 1\n3 0 1 2\n"
                                              << 0 << 4 << QString("2:1 3:1 4:1") << QList<int>{};
        // The first face carries a fifth value, so materials are kept for every face. The second
        // face has none and gets 0, giving 7 0 9.
        QTest::newRow("materials from first face") << "OFF\n4 3 0\n" + sq + "3 0 1 2 7\n3 0 2 3\n3 1 2 3 9\n"
                                                   << 0 << 4 << QString("3:3") << QList<int>{7, 0, 9};
        // The first face has no material, so the 9 on the second face is not kept and
        // hasMaterials() is false.
        QTest::newRow("no materials when first face has none") << "OFF\n4 2 0\n" + sq + "3 0 1 2\n3 0 2 3 9\n"
                                                               << 0 << 4 << QString("3:2") << QList<int>{};
        // A counts line without the third count is accepted, and the last vertex is read even
        // without a newline.
        QTest::newRow("no faces, no final newline")
            << QByteArray("OFF\n1 0\n0 0 0") << 0 << 1 << QString("") << QList<int>{};

        // Counts placed after "OFF" on the header line fail with the same code as a foreign
        // header.
        QTest::newRow("counts on the header line") << "OFF 4 1 0\n" + sq + "3 0 1 2\n"
                                                   << 3 << 0 << QString("") << QList<int>{};
        QTest::newRow("other header")
            << QByteArray("ply\n1 0\n0 0 0\n") << 3 << 0 << QString("") << QList<int>{};
        QTest::newRow("empty file") << QByteArray() << 3 << 0 << QString("") << QList<int>{};
        QTest::newRow("one count") << QByteArray("OFF\n4\n0 0 0\n") << 6 << 0 << QString("") << QList<int>{};
        QTest::newRow("no vertices") << QByteArray("OFF\n0 0 0\n") << 7 << 0 << QString("") << QList<int>{};
        QTest::newRow("negative vertex count")
            << QByteArray("OFF\n-4 0\n0 0 0\n") << 1 << 0 << QString("") << QList<int>{};
        QTest::newRow("negative face count")
            << QByteArray("OFF\n1 -1\n0 0 0\n") << 1 << 0 << QString("") << QList<int>{};
        QTest::newRow("vertex count beyond file")
            << QByteArray("OFF\n1000000 0\n0 0 0\n") << 6 << 0 << QString("") << QList<int>{};
        QTest::newRow("face count beyond file")
            << QByteArray("OFF\n1 2000000000\n0 0 0\n3 0 0 0\n") << 6 << 0 << QString("") << QList<int>{};
        QTest::newRow("count beyond 64 bits")
            << QByteArray("OFF\n99999999999999999999 0\n0 0 0\n") << 1 << 0 << QString("") << QList<int>{};
        // Counts and indices that are not integers in range fail instead of reading as 0.
        QTest::newRow("face count 2^63")
            << "OFF\n4 9223372036854775808\n" + sq << 1 << 0 << QString("") << QList<int>{};
        QTest::newRow("face count nan") << "OFF\n4 nan\n" + sq << 1 << 0 << QString("") << QList<int>{};
        QTest::newRow("vertex count 1e300") << "OFF\n1e300 0\n" + sq << 1 << 0 << QString("") << QList<int>{};
        QTest::newRow("index nan") << "OFF\n4 1 0\n" + sq + "3 nan 1 2\n"
                                   << 1 << 0 << QString("") << QList<int>{};
        QTest::newRow("index x") << "OFF\n4 1 0\n" + sq + "3 0 x 2\n"
                                 << 1 << 0 << QString("") << QList<int>{};
        QTest::newRow("index inf") << "OFF\n4 1 0\n" + sq + "3 0 1 inf\n"
                                   << 1 << 0 << QString("") << QList<int>{};
        QTest::newRow("face size x") << "OFF\n4 1 0\n" + sq + "x 0 1 2\n"
                                     << 1 << 0 << QString("") << QList<int>{};
        QTest::newRow("two coordinates")
            << QByteArray("OFF\n4 0\n0 0\n1 0 0\n1 1 0\n0 1 0\n") << 6 << 0 << QString("") << QList<int>{};
        // A line of spaces does not count as a vertex line, so only two of the four vertices are
        // found.
        QTest::newRow("vertices cut short")
            << QByteArray("OFF\n4 0\n0 0 0\n1 0 0\n             \n") << 6 << 0 << QString("") << QList<int>{};
        QTest::newRow("face of one vertex") << "OFF\n4 1 0\n" + sq + "1 0\n# end\n"
                                            << 5 << 0 << QString("") << QList<int>{};
        QTest::newRow("face of negative count") << "OFF\n4 1 0\n" + sq + "-3 0 1 2\n"
                                                << 5 << 0 << QString("") << QList<int>{};
        QTest::newRow("face of 100 vertices") << "OFF\n4 1 0\n" + sq + "100 0 1 2\n"
                                              << 8 << 0 << QString("") << QList<int>{};
        QTest::newRow("face with too few indices") << "OFF\n4 1 0\n" + sq + "4 0 1 2\n"
                                                   << 6 << 0 << QString("") << QList<int>{};
        QTest::newRow("face count alone") << "OFF\n4 1 0\n" + sq + "3\n"
                                          << 6 << 0 << QString("") << QList<int>{};
        QTest::newRow("faces cut short") << "OFF\n4 2 0\n" + sq + "3 0 1 2\n"
                                         << 6 << 0 << QString("") << QList<int>{};
        QTest::newRow("index past the end") << "OFF\n4 1 0\n" + sq + "3 0 1 4\n"
                                            << 1 << 0 << QString("") << QList<int>{};
        QTest::newRow("negative index") << "OFF\n4 1 0\n" + sq + "3 -1 1 2\n"
                                        << 1 << 0 << QString("") << QList<int>{};
        // A real index is cut to an integer (readsValues reads 2.9 as 2). Here 4.5 becomes 4,
        // which is past the last of four vertices.
        QTest::newRow("real index past the end") << "OFF\n4 1 0\n" + sq + "3 0 1 4.5\n"
                                                 << 1 << 0 << QString("") << QList<int>{};
        // COFF expects a value after each vertex's coordinates; the plain square lines lack it.
        QTest::newRow("COFF without value") << "COFF\n4 0\n" + sq << 6 << 0 << QString("") << QList<int>{};
        // An NOFF line with only two colour values after the coordinates is too short.
        QTest::newRow("NOFF with two colours")
            << QByteArray("NOFF\n1 0\n0 0 0 1 0\n") << 6 << 0 << QString("") << QList<int>{};
    }
    void read() {
        QFETCH(QByteArray, text);
        QFETCH(int, code);
        QFETCH(int, vertices);
        QFETCH(QString, kinds);
        QFETCH(QList<int>, materials);
        ModelClass model;
        QCOMPARE(parseOFF(&model, text), code);
        // Any failure must leave no zones and no function names behind.
        if (code != 0) {
            QCOMPARE(model.zoneCount(), 0);
            QVERIFY(model.functionNames.isEmpty());
            return;
        }
        QCOMPARE(model.meshes.size(), 1);
        QCOMPARE(model.grids.size(), 0);
        const Mesh& m = *model.meshes[0];
        QCOMPARE(m.CountOfVertices, vertices);
        QCOMPARE(int(m.Vertices.size()), 3 * vertices);
        QCOMPARE(kindSummary(m), kinds);
        // Each kind's index array must hold exactly its count times the corners of that kind.
        for (int k = 0; k < KIND_COUNT; ++k)
            QCOMPARE(int(m.Primitives[size_t(k)].size()), m.CountOfPrimitives[size_t(k)] * verticesOfKind(k));
        QCOMPARE(m.hasMaterials(), !materials.isEmpty());
        if (!materials.isEmpty()) {
            // Only triangle materials are checked, since every row with materials reads triangles
            // alone.
            const std::vector<int>& got = m.Materials[3];
            QCOMPARE(QList<int>(got.begin(), got.end()), materials);
        }
        QCOMPARE(m.CountOfFunctions, 0);
        QVERIFY(model.functionNames.isEmpty());
    }

    void readsValues() {
        ModelClass model;
        // The z written as "x" reads 0. The face indices 2.9 and 3.2 are cut to 2 and 3, and "+1"
        // reads as 1.
        QCOMPARE(parseOFF(&model, "OFF\n4 2\n0 0 0\n1.5 -2 +3e1\n1 1 0\n0 1 x\n4 0 1 2.9 3\n3 3.2 0 +1\n"),
                 0);
        const Mesh& m = *model.meshes[0];
        QCOMPARE(QList<double>(m.Vertices.begin() + 3, m.Vertices.begin() + 6), (QList<double>{1.5, -2, 30}));
        QCOMPARE(m.Vertices[11], 0.0);  // a non-number reads 0
        QCOMPARE(QList<int>(m.Primitives[4].begin(), m.Primitives[4].end()), (QList<int>{0, 1, 2, 3}));
        QCOMPARE(QList<int>(m.Primitives[3].begin(), m.Primitives[3].end()), (QList<int>{3, 0, 1}));
    }

    // Coordinates take a fast path for plain decimals; every spelling must read as toDouble does.
    void coordinatesReadAsReals() {
        const QList<QByteArray> fields{"0.1",
                                       "-12.375",
                                       "123456789012345",
                                       "1234567890123456",
                                       "3.14159265358979",
                                       "-0.0",
                                       "1e5",
                                       "+.5",
                                       "-.5",
                                       "5.",
                                       ".",
                                       "-",
                                       "+-1",
                                       "1.2.3",
                                       "0x10",
                                       "00000000000000000001.5",
                                       "99999999999999999999999.5",
                                       "7,5",
                                       "1e400"};
        // The counts line declares one vertex per field and no faces.
        QByteArray text = "OFF\n" + QByteArray::number(fields.size()) + " 0\n";
        // Each vertex is 0 for x and the same field for y and z, split by a tab, so both
        // separators reach the same reader.
        for (const QByteArray& f : fields) text += "0 " + f + "\t" + f + "\n";
        ModelClass model;
        QCOMPARE(parseOFF(&model, text), 0);
        const Mesh& m = *model.meshes[0];
        for (int i = 0; i < fields.size(); ++i) {
            const double expected =
                toDouble(std::string_view(fields[i].constData(), size_t(fields[i].size())));
            for (int a = 1; a <= 2; ++a)
                QVERIFY2(std::memcmp(&m.Vertices[size_t(3 * i + a)], &expected, sizeof expected) == 0,
                         fields[i].constData());
        }
    }

    void scalarPerVertex() {
        ModelClass model;
        // RGBA-style lines keep only the first value; a later line without one reads 0.
        QCOMPARE(parseOFF(&model, "Coff\n3 1\n0 0 0 0.5 0.2 0.3 1\n1 0 0 -2\n0 1 0\n3 0 1 2\n"), 0);
        const Mesh& m = *model.meshes[0];
        QCOMPARE(m.CountOfColorComponents, 1);
        QCOMPARE(model.functionNames, QStringList{"Variable0"});
        QCOMPARE(m.CountOfFunctions, 1);
        QCOMPARE(QList<double>(m.Functions[0].begin(), m.Functions[0].end()), (QList<double>{0.5, -2, 0}));
        // The single per-vertex function is not marked as a material.
        QCOMPARE(m.FunctionIsMaterial, std::vector<unsigned char>{0});
    }

    void colourHues() {
        ModelClass model;
        // The colours read as hues in degrees: red 0, green 120, blue 240, grey 0 and magenta 300.
        // The last vertex, without a colour, reads 0.
        QCOMPARE(parseOFF(&model,
                          "NOFF\n6 0\n0 0 0 1 0 0\n0 0 0 0 1 0\n0 0 0 0 0 1\n0 0 0 0.5 0.5 0.5\n"
                          "0 0 0 1 0 1\n0 0 0\n"),
                 0);
        const Mesh& m = *model.meshes[0];
        QCOMPARE(m.CountOfColorComponents, 3);
        // 18 is six vertices times three components, so the vertex without a colour still takes
        // three entries.
        QCOMPARE(int(m.VertexColors.size()), 18);
        QCOMPARE(QList<double>(m.Functions[0].begin(), m.Functions[0].end()),
                 (QList<double>{0, 120, 240, 0, 300, 0}));
        QCOMPARE(model.functionNames, QStringList{"Variable0"});
    }

    void dispatchSetsVertexFunctionLocation() {
        ModelClass model;
        // Loading through the file-name path sets functionLocation to 1, which parseOFF alone is
        // not checked for.
        QCOMPARE(testutil::loadText(model, "c.off", "COFF\n1 0\n0 0 0 4\n"), 0);
        QCOMPARE(model.functionLocation, 1);
    }

    void writesMeshAndGrid() {
        ModelClass model;
        model.meshes.append(makeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, -0.25, 1, 0}, 3, {0, 1, 2, 0, 2, 3}));
        model.grids.append(makeGrid(2, 2, 1));
        // The mesh's four vertices come before the grid's. The counts line declares eight vertices
        // and three faces. Mesh face lines end in a space where the material column is empty. The
        // grid quadrilateral is offset by 4 and ordered 4 5 7 6.
        QCOMPARE(writeToBytes(model), QByteArray("OFF\n8 3 0\n"
                                                 "0 0 0\n"
                                                 "1 0 0\n"
                                                 "1 1 0\n"
                                                 "-0.25 1 0\n"
                                                 "0 0 0\n"
                                                 "1 0 0\n"
                                                 "0 1 0\n"
                                                 "1 1 0\n"
                                                 "3 0 1 2 \n3 0 2 3 \n4 4 5 7 6\n"));
    }

    // Face lines of the volume cells, with and without the material column.
    void volumeCells_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("materials");
        QTest::addColumn<int>("faceCount");
        QTest::addColumn<QByteArray>("faces");
        QTest::newRow("tetrahedron") << int(KIND_TETRAHEDRON) << true << 4
                                     << QByteArray("3 0 1 2 2\n3 1 2 3 2\n3 2 3 0 2\n3 3 0 1 2\n");
        QTest::newRow("tetrahedron, no materials")
            << int(KIND_TETRAHEDRON) << false << 4 << QByteArray("3 0 1 2 \n3 1 2 3 \n3 2 3 0 \n3 3 0 1 \n");
        QTest::newRow("pyramid") << int(KIND_PYRAMID) << true << 5
                                 << QByteArray("3 0 1 4 2\n3 1 2 4 2\n3 2 3 4 2\n3 3 0 4 2\n4 0 1 2 3 2\n");
        QTest::newRow("prism") << int(KIND_PRISM) << true << 5
                               << QByteArray("3 0 1 2 2\n3 3 4 5 2\n4 0 2 5 3 2\n4 2 1 4 5 2\n4 1 0 3 4 2\n");
        QTest::newRow("hexahedron") << int(KIND_HEXAHEDRON) << true << 6
                                    << QByteArray(
                                           "4 0 1 2 3 2\n4 5 4 7 6 2\n4 4 5 1 0 2\n4 5 6 2 1 2\n"
                                           "4 6 7 3 2 2\n4 7 4 0 3 2\n");
    }
    void volumeCells() {
        QFETCH(int, kind);
        QFETCH(bool, materials);
        QFETCH(int, faceCount);
        QFETCH(QByteArray, faces);
        // One cell of the kind over vertices 0 to n - 1, all at the origin, carrying material 2.
        const int n = verticesOfKind(kind);
        std::vector<int> corners;
        for (int i = 0; i < n; ++i) corners.push_back(i);
        ModelClass model;
        model.meshes.append(makeMesh(std::vector<double>(size_t(3 * n), 0.0), kind, corners, {2}));
        SaveOptions options;
        options.saveMatInOFF = materials;
        // Header: n vertices, one face line per face of the cell and 0 edges. Every vertex line
        // reads "0 0 0".
        QByteArray expected = "OFF\n" + QByteArray::number(n) + " " + QByteArray::number(faceCount) + " 0\n";
        for (int i = 0; i < n; ++i) expected += "0 0 0\n";
        QCOMPARE(writeToBytes(model, options), expected + faces);
    }

    void writesPerVertexValues_data() {
        QTest::addColumn<int>("components");
        QTest::addColumn<QByteArray>("expected");
        // One component writes COFF with a single value, and three or four write NOFF with every
        // component. Two or five components write plain OFF with no per-vertex values.
        QTest::newRow("scalar") << 1
                                << QByteArray(
                                       "COFF\n1 0 0\n1 2 3 "
                                       "0.5\n");
        QTest::newRow("rgb") << 3
                             << QByteArray(
                                    "NOFF\n1 0 0\n1 2 3 "
                                    "0.5 0.25 0\n");
        QTest::newRow("rgba") << 4
                              << QByteArray(
                                     "NOFF\n1 0 0\n1 2 3 "
                                     "0.5 0.25 0 1\n");
        QTest::newRow("two components") << 2 << QByteArray("OFF\n1 0 0\n1 2 3\n");
        QTest::newRow("five components") << 5
                                         << QByteArray(
                                                "OFF\n1 0 0\n1 2 "
                                                "3\n");
    }
    void writesPerVertexValues() {
        QFETCH(int, components);
        QFETCH(QByteArray, expected);
        ModelClass model;
        // A single vertex at (1, 2, 3) with no faces, so only the header and the vertex line are
        // written.
        Mesh* m = makeMesh({1, 2, 3}, 3, {});
        m->CountOfColorComponents = components;
        const float values[] = {0.5f, 0.25f, 0, 1, 7};
        // The first `components` entries of the five values are copied.
        m->VertexColors.assign(values, values + components);
        model.meshes.append(m);
        QCOMPARE(writeToBytes(model), expected);
    }

    // The material column holds the first material function; a zone without it writes 0.
    void materialColumn() {
        ModelClass model;
        // The second function is the material one, so its values 3 and 12.5 fill the vertex
        // column. The second mesh has no such function, so its vertex writes 0, while the segment
        // line carries its primitive material 4.
        Mesh* a = makeMesh({0, 0, 0, 1, 0, 0}, 2, {0, 1}, {4});
        a->CountOfFunctions = 2;
        a->Functions = {{9, 9}, {3, 12.5}};
        a->FunctionIsMaterial = {0, 1};
        model.meshes.append(a);
        model.meshes.append(makeMesh({0, 1, 0}, 3, {}));
        QCOMPARE(writeToBytes(model), QByteArray("OFF\n3 1 0\n"
                                                 "0 0 0 3\n"
                                                 "1 0 0 12.5\n"
                                                 "0 1 0 0\n"
                                                 "2 0 1 4\n"));
        // With both options off, the vertex column disappears and the segment line keeps a
        // trailing space for its empty material.
        SaveOptions off;
        off.saveColorAsMat = false;
        off.saveMatInOFF = false;
        QCOMPARE(writeToBytes(model, off), QByteArray("OFF\n3 1 0\n"
                                                      "0 0 0\n"
                                                      "1 0 0\n"
                                                      "0 1 0\n"
                                                      "2 0 1 \n"));
    }

    // Later zones are numbered after the earlier ones; the OBJ style uses "f " and base 1.
    void faceWriterStyles() {
        ModelClass model;
        model.meshes.append(makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2}, {6}));
        model.meshes.append(makeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 4, {0, 1, 2, 3}));
        model.grids.append(makeGrid(2, 1, 2));
        std::string obj;
        // The OBJ call prefixes "f " and numbers from 1. The first mesh takes 1 to 3, the second 4
        // to 7, and the grid starts at 8.
        writeFaces(model, obj, false, 1, false);
        QCOMPARE(QString::fromStdString(obj), QString("f 1 2 3 \nf 4 5 6 7 \nf 8 9 11 10\n"));
        std::string off;
        // The OFF call prefixes the corner count, numbers from 0 and appends mesh materials. The
        // second mesh has none, so its line ends in a space, and the grid line has no column.
        writeFaces(model, off, true, 0, true);
        QCOMPARE(QString::fromStdString(off), QString("3 0 1 2 6\n4 3 4 5 6 \n4 7 8 10 9\n"));
    }

    // Grid face groups in their loop order, counted as the counts line declares.
    void gridFaces() {
        std::unique_ptr<Grid> g(makeGrid(2, 2, 2));
        std::string out;
        // Vertex (i, j, k) of the 2 x 2 x 2 grid is 10 + i + 2j + 4k. The two quadrilaterals at k
        // = 0 and k = 1 come first, then j = 0 and 1, then i = 0 and 1.
        writeGridFaces(out, *g, 10, true);
        QCOMPARE(QString::fromStdString(out), QString("4 10 11 13 12\n4 14 15 17 16\n"
                                                      "4 10 11 15 14\n4 12 13 17 16\n"
                                                      "4 10 14 16 12\n4 11 15 17 13\n"));
        QCOMPARE(gridFaceLineCount(*g), 6LL);
        std::unique_ptr<Grid> big(makeGrid(3, 4, 5));
        out.clear();
        writeGridFaces(out, *big, 0, false, 1);
        QCOMPARE(std::count(out.begin(), out.end(), '\n'), gridFaceLineCount(*big));
        QCOMPARE(gridFaceLineCount(*big), 2LL * 3 * 5 + 2 * 4 * 4 + 3 * 3 * 4);
    }

    void outputNameAndFailure() {
        QTemporaryDir dir;
        ModelClass model;
        model.meshes.append(makeMesh({0, 0, 0}, 3, {}));
        QVERIFY(QDir(dir.path()).mkdir("v1.2"));
        // The writer replaces the extension of the file name, so "model.old.off" becomes
        // "model.off". The dot in the directory "v1.2" is left alone, so "v1.off" is never made.
        QCOMPARE(writeOFF(&model, dir.filePath("v1.2/model.old.off"), SaveOptions()), 0);
        QVERIFY(QFile::exists(dir.filePath("v1.2/model.off")));
        QVERIFY(!QFile::exists(dir.filePath("v1.off")));
        // A path in a directory that does not exist fails with 2, both for writing and for
        // reading.
        QCOMPARE(writeOFF(&model, dir.filePath("missing/model.off"), SaveOptions()), 2);
        QCOMPARE(readOFF(&model, dir.filePath("missing/model.off"), ViewConfig()), 2);
    }

    void roundTrips() {
        ModelClass model;
        // A quadrilateral with material 5 plus two triangles with materials 1 and 2. The fourth
        // vertex's z of 0.1 is compared as float below, so the text form only has to hold float
        // precision.
        Mesh* m = makeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0.1}, 4, {0, 1, 2, 3}, {5});
        m->CountOfPrimitives[3] = 2;
        m->Primitives[3] = {0, 1, 2, 2, 3, 0};
        m->Materials[3] = {1, 2};
        model.meshes.append(m);
        ModelClass back;
        QCOMPARE(testutil::roundTrip(model, "OFF(*.off)", "r.off", back), 0);
        QCOMPARE(back.meshes.size(), 1);
        const Mesh& b = *back.meshes[0];
        QCOMPARE(b.CountOfVertices, 4);
        for (int i = 0; i < 12; ++i) QCOMPARE(float(b.Vertices[size_t(i)]), float(m->Vertices[size_t(i)]));
        QCOMPARE(b.Primitives[3], m->Primitives[3]);
        QCOMPARE(b.Primitives[4], m->Primitives[4]);
        QCOMPARE(b.Materials[3], m->Materials[3]);
        QCOMPARE(b.Materials[4], m->Materials[4]);

        // A scalar per vertex survives as COFF.
        ModelClass scalar, scalarBack;
        QCOMPARE(parseOFF(&scalar, "COFF\n3 1\n0 0 0 1.5\n1 0 0 -4\n0 1 0 0.25\n3 0 1 2\n"), 0);
        QByteArray written;
        QCOMPARE(testutil::roundTrip(scalar, "OFF(*.off)", "s.off", scalarBack, &written), 0);
        // The scalar makes the writer choose the COFF header, declaring three vertices, one face
        // and 0 edges.
        QVERIFY(written.startsWith("COFF\n3 1 0\n"));
        QCOMPARE(scalarBack.meshes[0]->Functions, scalar.meshes[0]->Functions);

        // A hexahedron comes back as its six quadrilaterals.
        ModelClass hex, hexBack;
        std::vector<double> corners;
        // Bits 0, 1 and 2 of i give x, y and z. The corner order 0 1 3 2 4 5 7 6 walks each square
        // face round, and the cell comes back as six quadrilaterals that all carry material 3.
        for (int i = 0; i < 8; ++i)
            corners.insert(corners.end(), {double(i & 1), double((i >> 1) & 1), double(i >> 2)});
        hex.meshes.append(makeMesh(corners, KIND_HEXAHEDRON, {0, 1, 3, 2, 4, 5, 7, 6}, {3}));
        QCOMPARE(testutil::roundTrip(hex, "OFF(*.off)", "h.off", hexBack), 0);
        QCOMPARE(kindSummary(*hexBack.meshes[0]), QString("4:6"));
        QCOMPARE(hexBack.meshes[0]->Materials[4], std::vector<int>(6, 3));
    }
};

QTEST_GUILESS_MAIN(OffTest)
#include "test_off.moc"
