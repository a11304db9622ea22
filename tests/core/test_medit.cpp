// Medit mesh files with their ".bb" companion: reader cases, exact writer text, write-then-read.
#include <QDir>

#include "testutil.h"

namespace {

// Builds "kind:count" pairs for every kind whose count is nonzero, in ascending kind order and
// separated by spaces. One triangle (kind 3) and one tetrahedron (kind 101) give "3:1 101:1". A
// zone with no primitives gives the empty string.
QString kinds(const Mesh& m) {
    QStringList parts;
    for (int k = 0; k < KIND_COUNT; ++k)
        if (m.CountOfPrimitives[size_t(k)])
            parts << QStringLiteral("%1:%2").arg(k).arg(m.CountOfPrimitives[size_t(k)]);
    return parts.join(QLatin1Char(' '));
}

// The shared header of a three-dimensional file; most rows append their sections to it.
const QByteArray kHead = "MeshVersionFormatted 1\nDimension\n3\n";
// Four vertices with two different references, one triangle and one tetrahedron.
const QByteArray kTet = kHead +
                        "Vertices\n4\n0 0 0 1\n1 0 0 1\n0 1 0 2\n0 0 1 2\n"
                        "Triangles\n1\n1 2 3 5\nTetrahedra\n1\n1 2 3 4 6\nEnd\n";

// The text between `from` and the end, for comparing the sections of a written file.
QByteArray from(const QByteArray& text, const char* marker) {
    // A missing marker gives a null array, so the comparison fails instead of matching the whole
    // file.
    const int at = text.indexOf(marker);
    return at < 0 ? QByteArray() : text.mid(at);
}

}  // namespace

class MeditTest : public QObject {
    Q_OBJECT
private slots:
    // The code column is the expected return of parseMESH. The rows give 0 for success, 6 where
    // the text ends early or a line is short, 7 for a vertex count of 0, 1 for a bad, negative,
    // out-of-range or repeated item, and 8 for an unknown section or a missing End. The other
    // columns are checked only when the code is 0.
    void reader_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("companion");  // null: no companion file
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("vertices");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("functions");  // vertex function names, then "|", cell function names

        const QByteArray none;
        // The vertex references 1, 1, 2, 2 differ, so they become a "Material" vertex function.
        // The file holds one triangle (kind 3) and one tetrahedron (kind 101).
        QTest::newRow("tetrahedron") << kTet << none << 0 << 4 << "3:1 101:1"
                                     << "Material|";
        // All four references are equal, so no vertex function is made, even though the references
        // are not 0.
        QTest::newRow("all references equal: no function")
            << kHead + "Vertices\n3\n0 0 0 4\n1 0 0 4\n0 1 0 4\nTriangles\n1\n1 2 3 0\nEnd\n"
            << none << 0 << 3 << "3:1"
            << "|";
        // Shows that the Dimension value may share its keyword's line, and that keywords match in
        // any letter case. Edges are kind 2, and the references 1 and 2 make a Material function.
        QTest::newRow("comments, blank lines, tabs, keyword case")
            << QByteArray(
                   "# made by hand\nMeshVersionFormatted 1\n\nDimension 3\nvertices\n2\n0\t0 0 1\n\n# c\n"
                   "1 0\t0 2\nEDGES\n1\n1\t2 3\nend\n")
            << none << 0 << 2 << "2:1"
            << "Material|";
        // Hexahedra come before Quadrilaterals and are still read. Quadrilaterals are kind 4 and
        // hexahedra kind 108; all references are 0, so no function is made.
        QTest::newRow("sections in any order, quads and hexahedra")
            << kHead +
                   "Vertices\n8\n0 0 0 0\n1 0 0 0\n1 1 0 0\n0 1 0 0\n0 0 1 0\n1 0 1 0\n1 1 1 0\n0 1 1 0\n"
                   "Hexahedra\n1\n1 2 3 4 5 6 7 8 1\nQuadrilaterals\n2\n1 2 3 4 1\n5 6 7 8 1\nEnd\n"
            << none << 0 << 8 << "4:2 108:1"
            << "|";
        // A file with vertices and no element section loads with no primitives at all.
        QTest::newRow("vertices only") << kHead + "Vertices\n1\n0 0 0 0\nEnd\n"
                                       << none << 0 << 1 << ""
                                       << "|";

        // With the text ending right after the header, the reader returns 6, the same code as for
        // a short line.
        QTest::newRow("end of file before Vertices") << kHead << none << 6 << 0 << ""
                                                     << "";
        QTest::newRow("no vertex count") << kHead + "Vertices\n"
                                         << none << 6 << 0 << ""
                                         << "";
        // A vertex count of 0 has its own code, 7, unlike a negative count, which gives 1.
        QTest::newRow("vertex count 0") << kHead + "Vertices\n0\nEnd\n"
                                        << none << 7 << 0 << ""
                                        << "";
        QTest::newRow("negative vertex count") << kHead + "Vertices\n-2\nEnd\n"
                                               << none << 1 << 0 << ""
                                               << "";
        // A count far above the lines that follow is reported as the end of the text (6).
        QTest::newRow("vertex count beyond the file") << kHead + "Vertices\n900000000\n0 0 0 0\nEnd\n"
                                                      << none << 6 << 0 << ""
                                                      << "";
        QTest::newRow("vertex lines missing") << kHead + "Vertices\n3\n0 0 0 0\n1 0 0 0\n"
                                              << none << 6 << 0 << ""
                                              << "";
        // Repeating a section is refused with code 1, even when both copies are valid.
        QTest::newRow("section given twice") << kHead +
                                                    "Vertices\n3\n0 0 0 0\n1 0 0 0\n0 1 0 0\nTriangles\n1\n1 "
                                                    "2 3 0\nTriangles\n1\n1 2 3 0\nEnd\n"
                                             << none << 1 << 0 << ""
                                             << "";
        // An unknown keyword gives 8, the same code as a file without End.
        QTest::newRow("unknown section") << kHead + "Vertices\n1\n0 0 0 0\nCorners\n1\n1\nEnd\n"
                                         << none << 8 << 0 << ""
                                         << "";
        QTest::newRow("end of file before End")
            << kHead + "Vertices\n3\n0 0 0 0\n1 0 0 0\n0 1 0 0\nTriangles\n1\n1 2 3 0\n"
            << none << 8 << 0 << ""
            << "";
        QTest::newRow("element count missing") << kHead + "Vertices\n1\n0 0 0 0\nTriangles\n"
                                               << none << 6 << 0 << ""
                                               << "";
        // An element line needs its reference field; three numbers for a triangle are one too few.
        QTest::newRow("element line without reference")
            << kHead + "Vertices\n3\n0 0 0 0\n1 0 0 0\n0 1 0 0\nTriangles\n1\n1 2 3\nEnd\n"
            << none << 6 << 0 << ""
            << "";
        // One line present against a count of 100000 is treated as the end of the text, as for
        // vertices.
        QTest::newRow("element count beyond the file")
            << kHead + "Vertices\n3\n0 0 0 0\n1 0 0 0\n0 1 0 0\nTriangles\n100000\n1 2 3 0\nEnd\n"
            << none << 6 << 0 << ""
            << "";
        QTest::newRow("negative element count")
            << kHead + "Vertices\n3\n0 0 0 0\n1 0 0 0\n0 1 0 0\nTriangles\n-1\nEnd\n"
            << none << 1 << 0 << ""
            << "";
        // Vertex numbers are 1-based in the file, so 0 is out of range.
        QTest::newRow("vertex number 0")
            << kHead + "Vertices\n3\n0 0 0 0\n1 0 0 0\n0 1 0 0\nTriangles\n1\n0 1 2 0\nEnd\n"
            << none << 1 << 0 << ""
            << "";
        // Counts and vertex numbers must be integers in range, never 0 by default.
        QTest::newRow("vertex count nan") << kHead + "Vertices\nnan\n0 0 0 0\nEnd\n"
                                          << none << 1 << 0 << ""
                                          << "";
        // 2^63 is one past the largest 64-bit signed integer and is refused, not wrapped.
        QTest::newRow("element count 2^63")
            << kHead + "Vertices\n3\n0 0 0 0\n1 0 0 0\n0 1 0 0\nTriangles\n9223372036854775808\nEnd\n"
            << none << 1 << 0 << ""
            << "";
        QTest::newRow("vertex number x")
            << kHead + "Vertices\n3\n0 0 0 0\n1 0 0 0\n0 1 0 0\nTriangles\n1\n1 x 3 0\nEnd\n"
            << none << 1 << 0 << ""
            << "";
        // The most negative 64-bit value is refused like any vertex number below 1.
        QTest::newRow("vertex number int64 min")
            << kHead +
                   "Vertices\n3\n0 0 0 0\n1 0 0 0\n0 1 0 0\nTriangles\n1\n1 -9223372036854775808 3 0\nEnd\n"
            << none << 1 << 0 << ""
            << "";
        // With 3 vertices, vertex number 4 is one past the last.
        QTest::newRow("vertex number above the count")
            << kHead + "Vertices\n3\n0 0 0 0\n1 0 0 0\n0 1 0 0\nTriangles\n1\n1 2 4 0\nEnd\n"
            << none << 1 << 0 << ""
            << "";

        // Companion files.
        QTest::newRow("per-vertex companion")
            << kTet << QByteArray("3 1 4 2\n10 11 12 13\n") << 0 << 4 << "3:1 101:1"
            << "Material,Variable0|";
        // A header of "3 s n t" where t is 2 reads s values for each of n vertices. Values may
        // span lines and skip "#" lines, and two functions are named Variable0 and Variable1.
        QTest::newRow("per-vertex companion across lines, comments")
            << kTet << QByteArray("3 2 4 2\n# values\n1 2 3\n4\n5 6 7 8\n") << 0 << 4 << "3:1 101:1"
            << "Material,Variable0,Variable1|";
        // With t equal to 1 the values belong to elements. Here there are 2 elements, a triangle
        // and a tetrahedron, and the function is named Function0.
        QTest::newRow("per-element companion")
            << kTet << QByteArray("3 1 2 1\n0.5 0.25\n") << 0 << 4 << "3:1 101:1"
            << "Material|Function0";
        // The companion claims 5 entries for 4 vertices, so it is ignored while the mesh still
        // loads with code 0.
        QTest::newRow("companion count differs: dropped")
            << kTet << QByteArray("3 1 5 2\n1 2 3 4 5\n") << 0 << 4 << "3:1 101:1"
            << "Material|";
        // The companion gives 3 per-element entries for 2 elements.
        QTest::newRow("per-element count differs: dropped")
            << kTet << QByteArray("3 1 3 1\n1 2 3\n") << 0 << 4 << "3:1 101:1"
            << "Material|";
        // A header needs four numbers; with three it is not read.
        QTest::newRow("companion header of 3 fields: dropped")
            << kTet << QByteArray("1 4 2\n1 2 3 4\n") << 0 << 4 << "3:1 101:1"
            << "Material|";
        // Two functions over 4 vertices need 8 values; only 5 are given.
        QTest::newRow("companion cut short: dropped")
            << kTet << QByteArray("3 2 4 2\n1 2 3 4 5\n") << 0 << 4 << "3:1 101:1"
            << "Material|";
        // A non-null empty array is an empty companion file, unlike the null array, which means no
        // companion.
        QTest::newRow("empty companion: dropped") << kTet << QByteArray("") << 0 << 4 << "3:1 101:1"
                                                  << "Material|";
        // A count of 1000000000 does not match the 2 vertices. The mesh loads with no elements,
        // and the references 0 and 1 still make a Material function.
        QTest::newRow("huge companion count: dropped")
            << kHead + "Vertices\n2\n0 0 0 0\n1 0 0 1\nEnd\n"
            << QByteArray("3 1000000000 2 2\n1 2\n") << 0 << 2 << ""
            << "Material|";
    }
    void reader() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, companion);
        QFETCH(int, code);
        ModelClass model;
        // The null test keeps "no companion file" apart from an empty one.
        QCOMPARE(parseMESH(&model, text, companion.isNull() ? nullptr : &companion), code);
        if (code != 0) {
            // A failed parse must leave the model with no zones and no function names.
            QCOMPARE(model.zoneCount(), 0);
            QVERIFY(model.functionNames.isEmpty());
            return;
        }
        QFETCH(int, vertices);
        QFETCH(QString, kinds);
        QFETCH(QString, functions);
        QCOMPARE(model.meshes.size(), 1);
        const Mesh& m = *model.meshes[0];
        QCOMPARE(m.CountOfVertices, vertices);
        // Coordinates are stored three per vertex.
        QCOMPARE(int(m.Vertices.size()), 3 * vertices);
        QCOMPARE(::kinds(m), kinds);
        QCOMPARE(
            model.functionNames.join(QLatin1Char(',')) + "|" + model.cellFunctionNames.join(QLatin1Char(',')),
            functions);
        // The zone's function counts must agree with the model's name lists.
        QCOMPARE(m.CountOfFunctions, model.functionNames.size());
        QCOMPARE(int(m.Functions.size()), m.CountOfFunctions);
        QCOMPARE(m.CountOfCellFunctions, model.cellFunctionNames.size());
        // Each vertex function holds exactly one value per vertex.
        for (const auto& column : m.Functions) QCOMPARE(int(column.size()), vertices);
    }

    // Vertex lines of 4 fields (x y z ref) and of 3 fields (x y ref, two-dimensional files);
    // vertex numbers stored 0-based; element references become materials.
    void valuesAndReferences() {
        ModelClass model;
        // Dimension 2 makes each vertex line x y ref, and z is filled with 0.
        QCOMPARE(parseMESH(&model,
                           "MeshVersionFormatted 1\nDimension\n2\nVertices\n3\n1.5 -2 7\n3 4 8\n5 6 7\n"
                           "Triangles\n1\n3 1 2 9\nEdges\n2\n1 2 4\n2 3 5\nEnd\n",
                           nullptr),
                 0);
        const Mesh& m = *model.meshes[0];
        QCOMPARE(m.Vertices, (std::vector<double>{1.5, -2, 0, 3, 4, 0, 5, 6, 0}));
        // The references 7, 8, 7 differ, so they become the Material column.
        QCOMPARE(m.Functions, (std::vector<std::vector<double>>{{7, 8, 7}}));
        QCOMPARE(m.FunctionIsMaterial, (std::vector<unsigned char>{1}));
        // The file's "3 1 2" is stored 0-based as 2, 0, 1, and the element reference 9 becomes its
        // material.
        QCOMPARE(m.Primitives[3], (std::vector<int>{2, 0, 1}));
        QCOMPARE(m.Materials[3], (std::vector<int>{9}));
        QCOMPARE(m.Primitives[2], (std::vector<int>{0, 1, 1, 2}));
        QCOMPARE(m.Materials[2], (std::vector<int>{4, 5}));

        ModelClass three;
        QCOMPARE(parseMESH(&three, kTet, nullptr), 0);
        // Index 11 is the z of the fourth vertex (3*3+2), taken from its line "0 0 1 2".
        QCOMPARE(three.meshes[0]->Vertices[11], 1.0);
        QCOMPARE(three.meshes[0]->Functions[0], (std::vector<double>{1, 1, 2, 2}));
    }

    // Per-vertex values are taken s per vertex; per-element values follow the elements in
    // file order, section after section.
    void companionValues() {
        // There are two values per vertex, read in order: vertex 0 gets 1 and 2, vertex 1 gets 3
        // and 4, and so on. Column 0 stays the Material function from the references.
        const QByteArray bb = "3 2 4 2\n1 2 3\n4\n5 6 7 8\n";
        ModelClass model;
        QCOMPARE(parseMESH(&model, kTet, &bb), 0);
        const Mesh& m = *model.meshes[0];
        QCOMPARE(m.Functions[1], (std::vector<double>{1, 3, 5, 7}));
        QCOMPARE(m.Functions[2], (std::vector<double>{2, 4, 6, 8}));
        QCOMPARE(m.FunctionIsMaterial, (std::vector<unsigned char>{1, 0, 0}));
        // A per-vertex companion sets functionLocation to 1.
        QCOMPARE(model.functionLocation, 1);

        const QByteArray text = kHead +
                                "Vertices\n4\n0 0 0 0\n1 0 0 0\n0 1 0 0\n0 0 1 0\n"
                                "Tetrahedra\n1\n1 2 3 4 0\nTriangles\n2\n1 2 3 0\n1 2 4 0\nEnd\n";
        // There are 3 elements in file order, the tetrahedron and then two triangles, with two
        // values each. The tetrahedron takes 10 and 11, and the triangles take 20, 21 and 30, 31,
        // stored element after element.
        const QByteArray cells = "3 2 3 1\n10 11\n20 21 30\n31\n";
        ModelClass perElement;
        QCOMPARE(parseMESH(&perElement, text, &cells), 0);
        const Mesh& e = *perElement.meshes[0];
        QCOMPARE(e.CountOfCellFunctions, 2);
        QCOMPARE(e.CellFunctions[101], (std::vector<double>{10, 11}));
        QCOMPARE(e.CellFunctions[3], (std::vector<double>{20, 21, 30, 31}));
        // A per-element companion sets functionLocation to 2.
        QCOMPARE(perElement.functionLocation, 2);
    }

    // The companion sits beside the mesh file, named within the file-name part only.
    void companionPathThroughDispatch() {
        QTemporaryDir dir;
        // The folder name contains a dot, so the companion name must come from the file name
        // alone: "model.old.mesh" pairs with "model.bb".
        QVERIFY(QDir(dir.path()).mkdir("my.data"));
        const QString folder = dir.filePath("my.data");
        QFile mesh(folder + "/model.old.mesh"), bb(folder + "/model.bb");
        QVERIFY(mesh.open(QIODevice::WriteOnly) && bb.open(QIODevice::WriteOnly));
        mesh.write(kTet);
        bb.write("3 1 4 2\n1 2 3 4\n");
        mesh.close();
        bb.close();
        ModelClass model;
        QCOMPARE(loadModelFile(&model, folder + "/model.old.mesh", ViewConfig()), 0);
        QCOMPARE(model.functionNames, (QStringList{"Material", "Variable0"}));
        QCOMPARE(model.functionLocation, 1);

        ModelClass missing;
        // A mesh file that does not exist returns 2.
        QCOMPARE(loadModelFile(&missing, folder + "/absent.mesh", ViewConfig()), 2);
    }

    // A pyramid has no Medit keyword: its sides go under Triangles and its base under
    // Quadrilaterals.
    void writePyramid() {
        ModelClass model;
        // Corners 0 to 3 form the base and 4 is the apex; the single pyramid has material 7.
        model.meshes.append(testutil::makeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5, 0.5, 1},
                                               KIND_PYRAMID, {0, 1, 2, 3, 4}, {7}));
        ModelClass back;
        QByteArray written;
        QCOMPARE(testutil::roundTrip(model, "MESH(*.mesh)", "pyr.mesh", back, &written), 0);
        // Each side is a corner, the next corner (wrapping from 4 back to 1) and the apex. Vertex
        // references are 0 because the zone has no material function.
        QCOMPARE(written, QByteArray("MeshVersionFormatted 1\nDimension\n3\nVertices\n5\n"
                                     "0 0 0 0\n"
                                     "1 0 0 0\n"
                                     "1 1 0 0\n"
                                     "0 1 0 0\n"
                                     "0.5 0.5 1 0\n"
                                     "Triangles\n4\n1 2 5 7\n2 3 5 7\n3 4 5 7\n4 1 5 7\n"
                                     "Quadrilaterals\n1\n1 2 3 4 7\nEnd\n"));
        // Reading back gives four triangles and one quadrilateral; no pyramid comes back.
        QCOMPARE(kinds(*back.meshes[0]), QString("3:4 4:1"));
    }

    // A damaged count or material table is not trusted: a negative count writes nothing and
    // counts for nothing in the section sizes; a primitive past the material table has 0.
    void writeDamagedTables_data() {
        QTest::addColumn<int>("pyramids");
        QTest::addColumn<QVector<int>>("materials");
        QTest::addColumn<QByteArray>("triangles");
        // A pyramid count of -1 adds nothing, so Triangles still says 2.
        QTest::newRow("negative count") << -1 << QVector<int>{5, 6} << QByteArray("1 2 3 5\n1 3 4 6\n");
        // The second triangle has no entry in the material table and is written with reference 0.
        QTest::newRow("short material table") << 0 << QVector<int>{5} << QByteArray("1 2 3 5\n1 3 4 0\n");
    }
    void writeDamagedTables() {
        QFETCH(int, pyramids);
        QFETCH(QVector<int>, materials);
        QFETCH(QByteArray, triangles);
        ModelClass model;
        // Two triangles, 0-1-2 and 0-2-3, cover the four corners of a unit square.
        Mesh* m = testutil::makeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 3, {0, 1, 2, 0, 2, 3},
                                     std::vector<int>(materials.begin(), materials.end()));
        m->CountOfPrimitives[KIND_PYRAMID] = pyramids;
        model.meshes.append(m);
        QTemporaryDir dir;
        QCOMPARE(saveModelFile(&model, "MESH(*.mesh)", dir.filePath("d.mesh"), SaveOptions()), 0);
        const QByteArray head(
            "MeshVersionFormatted 1\nDimension\n3\nVertices\n4\n"
            "0 0 0 0\n1 0 0 0\n1 1 0 0\n0 1 0 0\nTriangles\n2\n");
        QCOMPARE(testutil::readFile(dir.filePath("d.mesh")), head + triangles + "End\n");
    }

    // Triangles of every zone first, then prism and pyramid pieces, then the fans of larger
    // polygons; vertex numbers continue across zones.
    void writeSectionOrder() {
        ModelClass model;
        // Zone a has six vertices, with one triangle, a prism, a pyramid, a five-vertex kind-5
        // element and an edge. The edge has no material, so its reference is 0.
        Mesh* a =
            testutil::makeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1}, 3, {0, 1, 2}, {1});
        a->CountOfPrimitives[KIND_PRISM] = 1;
        a->Primitives[KIND_PRISM] = {0, 1, 2, 3, 4, 5};
        a->Materials[KIND_PRISM] = {2};
        a->CountOfPrimitives[KIND_PYRAMID] = 1;
        a->Primitives[KIND_PYRAMID] = {0, 1, 2, 3, 4};
        a->Materials[KIND_PYRAMID] = {3};
        a->CountOfPrimitives[5] = 1;
        a->Primitives[5] = {0, 1, 2, 3, 4};
        a->Materials[5] = {4};
        a->CountOfPrimitives[2] = 1;
        a->Primitives[2] = {4, 5};
        model.meshes.append(a);
        // Zone b's vertices are numbered 7 to 9 in the file, after zone a's six.
        model.meshes.append(testutil::makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2}));
        ModelClass back;
        QByteArray written;
        QCOMPARE(testutil::roundTrip(model, "MESH(*.mesh)", "order.mesh", back, &written), 0);
        // The 11 triangles are: a's triangle and b's triangle; the prism's two ends (material 2);
        // the pyramid's four sides (material 3); and the five-vertex element fanned from its first
        // vertex into three (material 4). The four quadrilaterals are the prism's three sides and
        // the pyramid's base.
        QCOMPARE(from(written, "Edges"),
                 QByteArray("Edges\n1\n5 6 0\n"
                            "Triangles\n11\n1 2 3 1\n7 8 9 0\n1 2 3 2\n4 5 6 2\n"
                            "1 2 5 3\n2 3 5 3\n3 4 5 3\n4 1 5 3\n1 2 3 4\n1 3 4 4\n1 4 5 4\n"
                            "Quadrilaterals\n4\n1 2 5 4 2\n2 3 6 5 2\n3 1 4 6 2\n1 2 3 4 3\n"
                            "End\n"));
        // Both zones are read back as a single zone with all 9 vertices.
        QCOMPARE(back.meshes[0]->CountOfVertices, 9);
    }

    void writeGridCells_data() {
        QTest::addColumn<int>("I");
        QTest::addColumn<int>("J");
        QTest::addColumn<int>("K");
        QTest::addColumn<QByteArray>("sections");
        QTest::newRow("2x2x2") << 2 << 2 << 2 << QByteArray("Hexahedra\n1\n5 6 2 1 7 8 4 3 0\nEnd\n");
        QTest::newRow("3x2x2, k innermost")
            << 3 << 2 << 2 << QByteArray("Hexahedra\n2\n7 8 2 1 10 11 5 4 0\n8 9 3 2 11 12 6 5 0\nEnd\n");
        // Grids with one axis of size 1 keep their cells as quadrilaterals.
        QTest::newRow("3x2x1") << 3 << 2 << 1 << QByteArray("Quadrilaterals\n2\n1 2 5 4 0\n2 3 6 5 0\nEnd\n");
        QTest::newRow("2x1x2") << 2 << 1 << 2 << QByteArray("Quadrilaterals\n1\n1 2 4 3 0\nEnd\n");
        QTest::newRow("1x2x2") << 1 << 2 << 2 << QByteArray("Quadrilaterals\n1\n1 2 4 3 0\nEnd\n");
        // With two axes of size 1 there are no cells, so the file ends right after its last vertex
        // line.
        QTest::newRow("1x1x3: no cells") << 1 << 1 << 3 << QByteArray("\n0 0 2 0\nEnd\n");
    }
    void writeGridCells() {
        QFETCH(int, I);
        QFETCH(int, J);
        QFETCH(int, K);
        QFETCH(QByteArray, sections);
        ModelClass model;
        model.grids.append(testutil::makeGrid(I, J, K));
        QTemporaryDir dir;
        QCOMPARE(saveModelFile(&model, "MESH(*.mesh)", dir.filePath("g.mesh"), SaveOptions()), 0);
        const QByteArray written = testutil::readFile(dir.filePath("g.mesh"));
        QVERIFY2(written.endsWith(sections), written.constData());
        // Every grid point is written as a vertex, I*J*K of them.
        QVERIFY(written.contains(QByteArray("Vertices\n") + QByteArray::number(I * J * K) + "\n"));
    }

    // Each zone writes the reference of its own material function; without one, a single
    // colour value per vertex when saveColorAsMat is set; otherwise 0.
    void writeReferences() {
        ModelClass model;
        Mesh* a = testutil::makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2});
        a->CountOfFunctions = 2;
        // The second column is the material function, so zone a's references are 3, 1500000 and
        // -2. The large value is written as a whole number.
        a->Functions = {{0.5, 0.5, 0.5}, {3, 1500000, -2}};
        a->FunctionIsMaterial = {0, 1};
        Mesh* b = testutil::makeMesh({0, 0, 0}, 3, {});
        b->CountOfFunctions = 1;
        b->Functions = {{9}};
        b->FunctionIsMaterial = {1};
        Mesh* c = testutil::makeMesh({0, 0, 0, 1, 1, 1}, 3, {});
        // Zone c has no material function, only one colour component per vertex. Its colours 2.7
        // and 4.0 are written as 2 and 4.
        c->CountOfColorComponents = 1;
        c->VertexColors = {2.7f, 4.0f};
        model.meshes << a << b << c;

        auto references = [&](bool saveColorAsMat) {
            QTemporaryDir dir;
            SaveOptions options;
            options.saveColorAsMat = saveColorAsMat;
            if (saveModelFile(&model, "MESH(*.mesh)", dir.filePath("r.mesh"), options) != 0)
                return QStringList();
            QStringList refs;
            const QList<QByteArray> lines = testutil::readFile(dir.filePath("r.mesh")).split('\n');
            // The line after "Vertices" holds the count, and the vertex lines follow it.
            const int first = lines.indexOf("Vertices") + 2;
            // The last field of each vertex line is its reference. value() gives an empty array,
            // read as 0, if the count line is missing.
            for (int i = first; i < first + lines.value(first - 1).toInt(); ++i)
                refs << lines[i].split(' ').last();
            return refs;
        };
        QCOMPARE(references(true), (QStringList{"3", "1500000", "-2", "9", "2", "4"}));
        QCOMPARE(references(false), (QStringList{"3", "1500000", "-2", "9", "0", "0"}));
    }

    // Per-vertex values for every vertex of every zone, 0 where a zone lacks a function.
    void writeVertexCompanion() {
        ModelClass model;
        Mesh* a = testutil::makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2});
        a->CountOfFunctions = 2;
        a->Functions = {{1, 2, 3}, {-1, -2, -3}};
        // Neither function is a material, so both go to the companion, and the vertex references
        // stay 0.
        a->FunctionIsMaterial = {0, 0};
        Mesh* b = testutil::makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2});
        b->CountOfFunctions = 1;
        b->Functions = {{7, 8, 9}};
        model.meshes << a << b;
        QTemporaryDir dir;
        QCOMPARE(saveModelFile(&model, "MESH(*.mesh)", dir.filePath("v.x.mesh"), SaveOptions()), 0);
        // The header says 2 values for each of 6 vertices, counted across both zones. Zone b has
        // no second function, so it gets 0. The companion is named from "v.x.mesh" up to its first
        // dot.
        QCOMPARE(testutil::readFile(dir.filePath("v.bb")), QByteArray("3 2 6 2\n"
                                                                      " 1 -1\n 2 -2\n"
                                                                      " 3 -3\n 7 0\n"
                                                                      " 8 0\n 9 0\n"));
        ModelClass back;
        QCOMPARE(loadModelFile(&back, dir.filePath("v.mesh"), ViewConfig()), 0);
        // With no material function there is no Material column, only the two companion functions.
        QCOMPARE(back.functionNames, (QStringList{"Variable0", "Variable1"}));
        // The zones come back merged, so the second function runs over all six vertices.
        QCOMPARE(back.meshes[0]->Functions[1], (std::vector<double>{-1, -2, -3, 0, 0, 0}));
    }

    // Per-element values follow the written elements, grid cells included, and read back.
    void writeElementCompanion() {
        ModelClass model;
        Mesh* a = testutil::makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2});
        a->CountOfCellFunctions = 1;
        a->CellFunctions.assign(KIND_COUNT, {});
        // Only the triangle kind carries a cell value, 0.5.
        a->CellFunctions[3] = {0.5};
        Grid* g = testutil::makeGrid(2, 2, 2);
        g->CountOfCellFunctions = 1;
        g->CellFunctions = {{7}};
        model.meshes << a;
        model.grids << g;
        ModelClass back;
        QTemporaryDir dir;
        QCOMPARE(saveModelFile(&model, "MESH(*.mesh)", dir.filePath("e.mesh"), SaveOptions()), 0);
        // There are 2 elements with 1 value each: the zone's triangle first, then the grid's
        // single hexahedron.
        QCOMPARE(testutil::readFile(dir.filePath("e.bb")), QByteArray("3 1 2 1\n 0.5\n 7\n"));
        QCOMPARE(loadModelFile(&back, dir.filePath("e.mesh"), ViewConfig()), 0);
        QCOMPARE(back.cellFunctionNames, QStringList{"Function0"});
        QCOMPARE(back.meshes[0]->CellFunctions[3], std::vector<double>{0.5});
        // The grid cell comes back as a hexahedron (kind 108) carrying its value.
        QCOMPARE(back.meshes[0]->CellFunctions[108], std::vector<double>{7});

        // The grid's values alone still make a companion; without any, none is written.
        model.meshes[0]->CellFunctions.clear();
        model.meshes[0]->CountOfCellFunctions = 0;
        QVERIFY(QFile::remove(dir.filePath("e.bb")));
        QCOMPARE(saveModelFile(&model, "MESH(*.mesh)", dir.filePath("e.mesh"), SaveOptions()), 0);
        // The zone without cell values gets 0 for its triangle.
        QCOMPARE(testutil::readFile(dir.filePath("e.bb")), QByteArray("3 1 2 1\n 0\n 7\n"));
        g->CellFunctions.clear();
        g->CountOfCellFunctions = 0;
        QVERIFY(QFile::remove(dir.filePath("e.bb")));
        QCOMPARE(saveModelFile(&model, "MESH(*.mesh)", dir.filePath("e.mesh"), SaveOptions()), 0);
        // When no zone or grid has cell values, no companion is written.
        QVERIFY(!QFile::exists(dir.filePath("e.bb")));
    }

    void roundTripVolume() {
        ModelClass model;
        // 1.25 and -0.375 are exact binary fractions, so the read-back coordinates can be compared
        // for exact equality.
        Mesh* m = testutil::makeMesh({0, 0, 0, 1.25, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, -0.375}, KIND_TETRAHEDRON,
                                     {0, 1, 2, 3, 1, 2, 3, 4}, {1, 2});
        m->CountOfPrimitives[3] = 1;
        m->Primitives[3] = {0, 1, 2};
        m->Materials[3] = {5};
        m->CountOfFunctions = 1;
        // The per-vertex materials 1, 1, 2, 3, 1 are written as references and read back as the
        // Material function.
        m->Functions = {{1, 1, 2, 3, 1}};
        m->FunctionIsMaterial = {1};
        model.meshes.append(m);
        ModelClass back;
        QCOMPARE(testutil::roundTrip(model, "MESH(*.mesh)", "vol.mesh", back), 0);
        const Mesh& r = *back.meshes[0];
        QCOMPARE(r.Vertices, m->Vertices);
        QCOMPARE(r.Primitives[101], m->Primitives[101]);
        QCOMPARE(r.Materials[101], m->Materials[101]);
        QCOMPARE(r.Primitives[3], m->Primitives[3]);
        QCOMPARE(r.Materials[3], m->Materials[3]);
        QCOMPARE(back.functionNames.first(), QString("Material"));
        QCOMPARE(r.Functions[0], m->Functions[0]);
    }

    void writeFailure() {
        ModelClass model;
        model.meshes.append(testutil::makeMesh({0, 0, 0}, 3, {}));
        // An output folder that does not exist makes writeMESH return 2.
        QCOMPARE(writeMESH(&model, "/nonexistent-folder/x.mesh", SaveOptions()), 2);
    }
};

QTEST_GUILESS_MAIN(MeditTest)
#include "test_medit.moc"
