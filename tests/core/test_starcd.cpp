// StarCD vertex and cell pairs: reader cases, the pair naming, exact writer text and
// write-then-read.
#include <QDir>

#include "testutil.h"

namespace {

// Joins the ints with single spaces so a whole corner list compares as one readable string; an
// empty vector gives an empty string, which the "no cell file" row expects.
QString join(const std::vector<int>& v) {
    QStringList parts;
    for (int i : v) parts << QString::number(i);
    return parts.join(QLatin1Char(' '));
}

// Eight vertex lines of the form "id x y z", with ids 1 to 8 at the corners of the unit cube; rows
// below add header lines or swap out the first line.
const QByteArray kCubeVertices = "1 0 0 0\n2 1 0 0\n3 0 1 0\n4 1 1 0\n5 0 0 1\n6 1 0 1\n7 0 1 1\n8 1 1 1\n";

}  // namespace

class StarCDTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the vertex and cell file contents and the expected return code; on success it
    // also gives the vertex count and every hexahedron's corners as zero-based indices in stored
    // order.
    void reader_data() {
        QTest::addColumn<QByteArray>("vrt");
        QTest::addColumn<QByteArray>("cel");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("vertices");
        QTest::addColumn<QString>("corners");  // every hexahedron's corners

        // The cell line is a cell id, eight vertex ids and a trailing field. Stored corners take
        // the file positions 5, 6, 8, 7, 1, 2, 4, 3 in turn, so ids 5 6 8 7 1 2 4 3 become indices
        // 4 5 7 6 0 1 3 2.
        QTest::newRow("one cell") << kCubeVertices << QByteArray("1 1 2 3 4 5 6 7 8 1\n") << 0 << 8
                                  << "4 5 7 6 0 1 3 2";
        QTest::newRow("header lines and tabs skipped")
            << "PROSTAR_VERTEX\n" + kCubeVertices << QByteArray("PROSTAR_CELL\n1\t1 2 3 4 5 6 7 8\n") << 0
            << 8 << "4 5 7 6 0 1 3 2";
        // Ids map to indices by their order in the vertex file, not by value: 10 becomes 0 and 80
        // becomes 7. The reversed second cell, put through the same position order, gives 3 2 0 1
        // 7 6 4 5.
        QTest::newRow("ids not consecutive")
            << QByteArray("10 0 0 0\n20 1 0 0\n30 0 1 0\n40 1 1 0\n50 0 0 1\n60 1 0 1\n70 0 1 1\n80 1 1 1\n")
            << QByteArray("1 10 20 30 40 50 60 70 80\n2 80 70 60 50 40 30 20 10\n") << 0 << 8
            << "4 5 7 6 0 1 3 2 3 2 0 1 7 6 4 5";
        // Ids may be huge, negative and repeated. 1000000007, 2 and -3 become 0, 1 and 2, and the
        // cell's positions read 1 1 2 2 0 1 1 1. Reordered, they yield 0 1 1 1 1 1 2 2, though the
        // file has only three vertices.
        QTest::newRow("sparse large ids")
            << QByteArray("1000000007 0 0 0\n2 1 0 0\n-3 0 1 0\n")
            << QByteArray("5 2 2 -3 -3 1000000007 2 2 2\n") << 0 << 3 << "0 1 1 1 1 1 2 2";
        // A missing cell file is no error: the vertices load and no hexahedron is made.
        QTest::newRow("no cell file") << kCubeVertices << QByteArray() << 0 << 8 << "";

        // Id 9 is not in the vertex file, so the read fails with code 1 and no zone is kept.
        QTest::newRow("unknown id") << kCubeVertices << QByteArray("1 1 2 3 4 5 6 7 9\n") << 1 << 0 << "";
        // No vertex has id 0 here, so 0 is as unknown as the 9 above.
        QTest::newRow("id 0") << kCubeVertices << QByteArray("1 0 2 3 4 5 6 7 8\n") << 1 << 0 << "";
        // With a vertex of id 0, an id that is no number must not become that vertex.
        QTest::newRow("id x beside a vertex 0")
            << "0 0 0 0\n" + kCubeVertices.mid(8) << QByteArray("1 x 2 3 4 5 6 7 8\n") << 1 << 0 << "";
        // A cell line with fewer than eight vertex ids fails with code 6, a different code from an
        // unknown id.
        QTest::newRow("cell of 7 vertices")
            << kCubeVertices << QByteArray("1 1 2 3 4 5 6 7\n") << 6 << 0 << "";
        // Without any vertex the read gives code 7, whatever the cell file holds.
        QTest::newRow("empty vertex file")
            << QByteArray() << QByteArray("1 1 2 3 4 5 6 7 8\n") << 7 << 0 << "";
        // Header lines are skipped, so a file of only headers holds no vertex and gives code 7,
        // not 6.
        QTest::newRow("only header lines")
            << QByteArray("PROSTAR_VERTEX\nx y z\n") << QByteArray() << 7 << 0 << "";
        // A vertex line with only two coordinates can't be cut into three numbers, unlike the
        // touching numbers below, so it fails with code 6.
        QTest::newRow("vertex line not repairable")
            << QByteArray("1 0 0 0\n2 1.0 2.0\n") << QByteArray() << 6 << 0 << "";
    }
    // Any failure must leave the model without zones; on success exactly one mesh holds all
    // vertices and every cell as a hexahedron.
    void reader() {
        QFETCH(QByteArray, vrt);
        QFETCH(QByteArray, cel);
        QFETCH(int, code);
        ModelClass model;
        QCOMPARE(parseStarCD(&model, vrt, cel), code);
        if (code != 0) {
            QCOMPARE(model.zoneCount(), 0);
            return;
        }
        QFETCH(int, vertices);
        QFETCH(QString, corners);
        QCOMPARE(model.meshes.size(), 1);
        const Mesh& m = *model.meshes[0];
        QCOMPARE(m.CountOfVertices, vertices);
        QCOMPARE(int(m.Vertices.size()), 3 * vertices);
        QCOMPARE(join(m.Primitives[KIND_HEXAHEDRON]), corners);
        // Each hexahedron has eight corner indices, so its count must equal the array length
        // divided by 8.
        QCOMPARE(m.CountOfPrimitives[KIND_HEXAHEDRON], int(m.Primitives[KIND_HEXAHEDRON].size() / 8));
        // Hexahedra are the only primitives the reader makes.
        QCOMPARE(m.primitiveCount(), m.CountOfPrimitives[KIND_HEXAHEDRON]);
    }

    // Numbers written without separating spaces are cut apart again at signs and decimal points.
    void touchingNumbers_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("z");
        // The minus sign starts a new number, so "0.5-0.25" gives 0.5 and -0.25.
        QTest::newRow("minus sign") << QByteArray("1 0.5-0.25 1.0") << 0.5 << -0.25 << 1.0;
        QTest::newRow("all touching") << QByteArray("1 -1.5-2.5-3.5") << -1.5 << -2.5 << -3.5;
        // A second decimal point starts a new number, so "1.5.25" gives 1.5 and .25.
        QTest::newRow("second decimal point") << QByteArray("1 1.5.25 2") << 1.5 << 0.25 << 2.0;
        // A sign right after e or E stays in the exponent, so "1.0e-2-2.0E+1" is cut only before
        // the second minus: 0.01 and -20.
        QTest::newRow("exponent sign stays") << QByteArray("1 1.0e-2-2.0E+1 3") << 0.01 << -20.0 << 3.0;
    }
    void touchingNumbers() {
        QFETCH(QByteArray, line);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, z);
        ModelClass model;
        // An empty cell file still reads, so a single vertex line is enough to check the split
        // coordinates.
        QCOMPARE(parseStarCD(&model, line + "\n", QByteArray()), 0);
        QCOMPARE(model.meshes[0]->Vertices, (std::vector<double>{x, y, z}));
    }

    // Either file of the pair opens both; the pair is named within the file-name part only.
    void pairNames() {
        QTemporaryDir dir;
        // The folder name holds a dot, so the partner's name must come from the file name, not
        // from the whole path.
        QVERIFY(QDir(dir.path()).mkdir("my.data"));
        testutil::writeFile(dir, "my.data/cube.vrt", kCubeVertices);
        testutil::writeFile(dir, "my.data/cube.cel", "1 1 2 3 4 5 6 7 8\n");
        // Opening either extension must find the other file and load the same eight vertices and
        // one cell.
        for (const char* name : {"my.data/cube.vrt", "my.data/cube.cel"}) {
            ModelClass model;
            QCOMPARE(loadModelFile(&model, dir.filePath(name), ViewConfig()), 0);
            QCOMPARE(model.meshes[0]->CountOfVertices, 8);
            QCOMPARE(model.meshes[0]->CountOfPrimitives[KIND_HEXAHEDRON], 1);
        }
        ModelClass model;
        testutil::writeFile(dir, "lonely.cel", "1 1 2 3 4 5 6 7 8\n");
        // A cell file whose vertex partner is absent fails with code 2 and leaves no zone.
        QCOMPARE(loadModelFile(&model, dir.filePath("lonely.cel"), ViewConfig()), 2);
        QCOMPARE(model.zoneCount(), 0);
    }

    // Every volume kind leaves as a hexahedron (lower kinds collapsed), surface polygons stay
    // behind, vertices of all zones are numbered on; reading the pair back restores the corners.
    void writerText() {
        // Six vertices: the tetrahedron uses the first four, the pyramid five and the prism all
        // six, while kind 3 is the triangle that must not be written.
        ModelClass model;
        Mesh* mesh = testutil::makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2},
                                        KIND_TETRAHEDRON, {0, 1, 2, 3});
        mesh->CountOfPrimitives[KIND_PRISM] = 1;
        mesh->Primitives[KIND_PRISM] = {0, 1, 2, 3, 4, 5};
        mesh->CountOfPrimitives[KIND_PYRAMID] = 1;
        mesh->Primitives[KIND_PYRAMID] = {0, 1, 2, 3, 4};
        mesh->CountOfPrimitives[3] = 1;
        mesh->Primitives[3] = {0, 1, 2};
        model.meshes.append(mesh);
        // The 2x2x2 grid adds eight vertices and one cell, numbered on after the mesh as ids 7 to
        // 14.
        model.grids.append(testutil::makeGrid(2, 2, 2));
        ModelClass back;
        QByteArray cel;
        QTemporaryDir dir;
        // The chosen name has two dots, yet the pair is expected as out.vrt and out.cel.
        const QString chosen = dir.filePath("out.x.vrt");
        QCOMPARE(saveModelFile(&model, "StarCD(*.vrt)", chosen, SaveOptions()), 0);
        const QByteArray vrt = testutil::readFile(dir.filePath("out.vrt"));
        QVERIFY(
            vrt.startsWith("1 0 0 0\n"
                           "2 1 0 0\n"));
        // The last line is the grid's last vertex, with id 14 = 6 + 8.
        QVERIFY(vrt.endsWith("14 1 1 1\n"));
        QCOMPARE(vrt.count('\n'), 14);
        // There is one line per cell with a running cell id: tetrahedron, pyramid, prism, then the
        // grid cell. Lower kinds repeat corners to fill eight ids, so the tetrahedron's ids 1 2 3
        // 4 appear as 4 4 4 4 1 2 3 3.
        QCOMPARE(testutil::readFile(dir.filePath("out.cel")), QByteArray("1 4 4 4 4 1 2 3 3\n"
                                                                         "2 5 5 5 5 1 2 4 3\n"
                                                                         "3 4 5 6 6 1 2 3 3\n"
                                                                         "4 13 14 9 10 11 12 7 8\n"));

        QCOMPARE(loadModelFile(&back, dir.filePath("out.cel"), ViewConfig()), 0);
        const Mesh& m = *back.meshes[0];
        QCOMPARE(m.CountOfVertices, 14);
        // Put through the reader's position order, the tetrahedron's ids 4 4 4 4 1 2 3 3 become
        // indices 3 3 3 3 0 1 2 2, which are stored as 0 1 2 2 3 3 3 3.
        QCOMPARE(join(m.Primitives[KIND_HEXAHEDRON]), QStringLiteral("0 1 2 2 3 3 3 3 "
                                                                     "0 1 2 3 4 4 4 4 "
                                                                     "0 1 2 2 3 4 5 5 "
                                                                     "10 11 7 6 12 13 9 8"));
        // Index 39 is the x of vertex 13, the grid's last corner at (1, 1, 1).
        QCOMPARE(m.Vertices[3 * 13], 1.0);
    }

    // A hexahedral mesh comes back unchanged; flat grids contribute vertices but no cells.
    void roundTrip() {
        ModelClass model;
        model.meshes.append(
            testutil::makeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1},
                               KIND_HEXAHEDRON, {0, 1, 2, 3, 4, 5, 6, 7}));
        // The 3x3x1 and 1x2x1 grids are flat, so they add 9 and 2 vertices but no cell.
        model.grids.append(testutil::makeGrid(3, 3, 1));
        model.grids.append(testutil::makeGrid(1, 2, 1));
        ModelClass back;
        QCOMPARE(testutil::roundTrip(model, "StarCD(*.vrt)", "hex.vrt", back), 0);
        const Mesh& m = *back.meshes[0];
        QCOMPARE(m.CountOfVertices, 8 + 9 + 2);
        QCOMPARE(m.Primitives[KIND_HEXAHEDRON], (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
        // The mesh's 24 coordinates come back first and unchanged, so mesh vertices precede grid
        // vertices.
        for (int i = 0; i < 24; ++i) QCOMPARE(m.Vertices[size_t(i)], model.meshes[0]->Vertices[size_t(i)]);
    }

    // Neither file is left behind when one of the pair cannot be created.
    void pairWrittenWholeOrNotAtAll() {
        QTemporaryDir dir;
        // A folder named like the cell file makes that file impossible to create.
        QVERIFY(QDir(dir.path()).mkdir("blocked.cel"));
        ModelClass model;
        model.grids.append(testutil::makeGrid(2, 2, 2));
        // The save fails with code 2, and the vertex file must not remain either.
        QCOMPARE(saveModelFile(&model, "StarCD(*.vrt)", dir.filePath("blocked.vrt"), SaveOptions()), 2);
        QVERIFY(!QFile::exists(dir.filePath("blocked.vrt")));
        // A missing folder also fails with code 2.
        QCOMPARE(saveModelFile(&model, "StarCD(*.vrt)", dir.filePath("missing/x.vrt"), SaveOptions()), 2);
    }
};

QTEST_GUILESS_MAIN(StarCDTest)
#include "test_starcd.moc"
