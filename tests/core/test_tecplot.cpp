// Tecplot files: reader cases (old and new headers, ordered and finite-element zones, block and
// point data, cell-centred variables, the companion solution file), exact writer text and
// write-then-read.
#include <QDir>

#include "testutil.h"

namespace {

// One line per model: the title, every zone with its counts, and the function names.
QString describe(const ModelClass& m) {
    // The model's title comes first, then the meshes, then the grids, whatever their zone numbers,
    // so a grid of zone 0 still follows a mesh of zone 1.
    QStringList parts{QStringLiteral("title=") + m.name};
    for (const Mesh* z : m.meshes) {
        QString s =
            QStringLiteral("M#%1 \"%2\" n=%3").arg(z->ZoneNumber).arg(z->Name).arg(z->CountOfVertices);
        // Only kinds that hold primitives appear, as kind:count; "3:2" means two triangles.
        for (int k = 0; k < KIND_COUNT; ++k)
            if (z->CountOfPrimitives[size_t(k)])
                s += QStringLiteral(" %1:%2").arg(k).arg(z->CountOfPrimitives[size_t(k)]);
        parts << s + QStringLiteral(" f=%1 cf=%2").arg(z->CountOfFunctions).arg(z->CountOfCellFunctions);
    }
    for (const Grid* g : m.grids)
        parts << QStringLiteral("G#%1 \"%2\" %3x%4x%5 f=%6 cf=%7")
                     .arg(g->ZoneNumber)
                     .arg(g->Name)
                     .arg(g->SizeI)
                     .arg(g->SizeJ)
                     .arg(g->SizeK)
                     .arg(g->CountOfFunctions)
                     .arg(g->CountOfCellFunctions);
    // Node function names come first, then "|", then cell function names, so "P|C" means one of
    // each.
    parts << QStringLiteral("vars=") + m.functionNames.join(QLatin1Char(',')) + QLatin1Char('|') +
                 m.cellFunctionNames.join(QLatin1Char(','));
    return parts.join(QStringLiteral("; "));
}

// Every array a zone holds agrees with its counts, and every index is a vertex of the zone.
void checkShapes(const ModelClass& m) {
    // A mesh holds one function array per function, each with one value per vertex.
    for (const Mesh* z : m.meshes) {
        QCOMPARE(int(z->Vertices.size()), 3 * z->CountOfVertices);
        QCOMPARE(int(z->Functions.size()), z->CountOfFunctions);
        QCOMPARE(int(z->FunctionIsMaterial.size()), z->CountOfFunctions);
        for (const auto& f : z->Functions) QCOMPARE(int(f.size()), z->CountOfVertices);
        for (int k = 0; k < KIND_COUNT; ++k) {
            const int count = z->CountOfPrimitives[size_t(k)];
            // Each kind's index array holds count × verticesOfKind(k) entries, and every index
            // must be a vertex of the same zone.
            QCOMPARE(int(z->Primitives[size_t(k)].size()), count * verticesOfKind(k));
            for (int v : z->Primitives[size_t(k)]) QVERIFY(v >= 0 && v < z->CountOfVertices);
            if (count) QCOMPARE(int(z->Materials[size_t(k)].size()), count);
            // Mesh cell values are kept per kind as one block of count × functions values. Grids
            // instead keep one array per cell function, with one value per cell.
            if (count && z->CountOfCellFunctions)
                QCOMPARE(int(z->CellFunctions[size_t(k)].size()), count * z->CountOfCellFunctions);
        }
    }
    for (const Grid* g : m.grids) {
        QCOMPARE(g->CountOfVertices, g->SizeI * g->SizeJ * g->SizeK);
        QCOMPARE(int(g->Vertices.size()), 3 * g->CountOfVertices);
        QCOMPARE(int(g->Functions.size()), g->CountOfFunctions);
        for (const auto& f : g->Functions) QCOMPARE(int(f.size()), g->CountOfVertices);
        QCOMPARE(int(g->CellFunctions.size()), g->CountOfCellFunctions);
        for (const auto& f : g->CellFunctions) QCOMPARE((long long)f.size(), g->cellCount());
    }
}

const QByteArray kPointGrid =
    "TITLE = \"Wing\"\n"
    "VARIABLES = \"X\", \"Y\", \"Z\", \"P\"\n"
    "ZONE T=\"block\", I=3, J=2, K=1, F=POINT\n"
    "0 0 0 1\n1 0 0 2\n2 0 0 3\n0 1 0 4\n1 1 0 5\n2 1 0 6\n";

// Block packing gives one line per variable over all six vertices for X, Y, Z and P. C then has
// one value for each of the (3 - 1) × (2 - 1) = 2 cells.
const QByteArray kBlockGridCell =
    "VARIABLES = \"X\" \"Y\" \"Z\" \"P\" \"C\"\n"
    "ZONE I=3, J=2, K=1, DATAPACKING=BLOCK, VARLOCATION=([5]=CELLCENTERED)\n"
    "0 1 2 0 1 2\n0 0 0 1 1 1\n0 0 0 0 0 0\n1 2 3 4 5 6\n7 8\n";

// Two triangles over four nodes in point packing, whose element lines give 1-based node numbers.
const QByteArray kTriangles =
    "VARIABLES = \"X\" \"Y\" \"Z\" \"T\"\n"
    "ZONE T=\"tri\", NODES=4, ELEMENTS=2, DATAPACKING=POINT, ZONETYPE=FETRIANGLE\n"
    "0 0 0 10\n1 0 0 11\n1 1 0 12\n0 1 0 13\n1 2 3\n1 3 4\n";

// A comment that keeps a cut-short file above the size bound, so the walk itself meets the end.
const QByteArray kPadding = "# padding that keeps the file above its size bound\n";
const QByteArray kXYZ = "VARIABLES = \"X\" \"Y\" \"Z\"\n";
const QByteArray kUnitTriangle = "0 0 0\n1 0 0\n0 1 0\n";
const QByteArray kUnitTetra = "0 0 0\n1 0 0\n0 1 0\n0 0 1\n";
const QByteArray kUnitCube = "0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n";

}  // namespace

class TecplotTest : public QObject {
    Q_OBJECT
private slots:
    void reader_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("model");

        // The title and the variable names reach the model, and only P, beyond X, Y and Z, becomes
        // a function.
        QTest::newRow("point grid, sizes on the ZONE line")
            << kPointGrid << 0 << "title=Wing; G#0 \"block\" 3x2x1 f=1 cf=0; vars=P|";
        QTest::newRow("no title") << QByteArray(kPointGrid).replace("TITLE = \"Wing\"\n", "") << 0
                                  << "title=; G#0 \"block\" 3x2x1 f=1 cf=0; vars=P|";
        QTest::newRow("title on the next line")
            << QByteArray(kPointGrid).replace("TITLE = \"Wing\"", "TITLE =\n\"Wing\"") << 0
            << "title=Wing; G#0 \"block\" 3x2x1 f=1 cf=0; vars=P|";
        QTest::newRow("I and J only: two coordinates")
            << QByteArray(
                   "VARIABLES = \"X\" \"Y\" \"P\"\nZONE I=2, J=2, F=POINT\n0 0 1\n1 0 2\n0 1 3\n1 1 4\n")
            << 0 << "title=; G#0 \"\" 2x2x1 f=1 cf=0; vars=P|";
        QTest::newRow("triangles, point packing")
            << kTriangles << 0 << "title=; M#0 \"tri\" n=4 3:2 f=1 cf=0; vars=T|";
        // The old header style of N, E, F=FEPOINT and ET reads like NODES, ELEMENTS and ZONETYPE.
        QTest::newRow("old header ET=QUADRILATERAL, F=FEPOINT")
            << kXYZ + "ZONE N=4, E=1, F=FEPOINT, ET=QUADRILATERAL\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n1 2 3 4\n"
            << 0 << "title=; M#0 \"\" n=4 4:1 f=0 cf=0; vars=|";
        // Old files name their elements without the FE prefix; these are not ordered grids.
        QTest::newRow("old name TRIANGLE")
            << kXYZ + "ZONE N=3, E=1, F=FEPOINT, ET=TRIANGLE\n" + kUnitTriangle + "1 2 3\n"
            << 0 << "title=; M#0 \"\" n=3 3:1 f=0 cf=0; vars=|";
        // The old names TETRAHEDRON and BRICK are read as tetrahedra and hexahedra.
        QTest::newRow("old name TETRAHEDRON")
            << kXYZ + "ZONE N=4, E=1, F=FEPOINT, ET=TETRAHEDRON\n" + kUnitTetra + "1 2 3 4\n"
            << 0 << "title=; M#0 \"\" n=4 101:1 f=0 cf=0; vars=|";
        QTest::newRow("old name BRICK")
            << kXYZ + "ZONE N=8, E=1, F=FEPOINT, ET=BRICK\n" + kUnitCube + "1 2 3 4 5 6 7 8\n"
            << 0 << "title=; M#0 \"\" n=8 108:1 f=0 cf=0; vars=|";
        // A polygon zone whose faces have four nodes is read as quadrilaterals.
        QTest::newRow("FEPOLYGON reads quadrilaterals")
            << kXYZ +
                   "ZONE NODES=4, ELEMENTS=1, FACES=4, ZONETYPE=FEPOLYGON, DATAPACKING=POINT\n"
                   "0 0 0\n1 0 0\n1 1 0\n0 1 0\n1 2 3 4\n"
            << 0 << "title=; M#0 \"\" n=4 4:1 f=0 cf=0; vars=|";
        // Line segments are skipped, also as the last zone, and do not take a zone number.
        QTest::newRow("line-segment zones skipped")
            << kXYZ +
                   "ZONE N=2, E=1, ZONETYPE=FELINESEG, DATAPACKING=POINT\n0 0 0\n1 0 0\n1 2\n"
                   "ZONE T=\"tri\", N=3, E=1, ZONETYPE=FETRIANGLE, DATAPACKING=POINT\n" +
                   kUnitTriangle + "1 2 3\nZONE N=2, E=1, F=FEPOINT, ET=LINESEG\n0 0 0\n1 0 0\n1 2\n"
            << 0 << "title=; M#0 \"tri\" n=3 3:1 f=0 cf=0; vars=|";
        // The zone header as common writers split it; keys at line starts and trailing commas.
        QTest::newRow("header over two lines, block elements")
            << QByteArray(
                   "VARIABLES = \"X\" \"Y\" \"Z\" \"P\"\nZONE NODES=4, ELEMENTS=1,\n"
                   "ZONETYPE=FEQUADRILATERAL, DATAPACKING=BLOCK\n0 1 1 0\n0 0 1 1\n0 0 0 0\n5 6 7 8\n1 2 3 "
                   "4\n")
            << 0 << "title=; M#0 \"\" n=4 4:1 f=1 cf=0; vars=P|";
        // The zone header can continue on the following line.
        QTest::newRow("sizes on the line after the title")
            << QByteArray(kPointGrid).replace("ZONE T=\"block\", I=3", "ZONE T=\"block\"\nI=3") << 0
            << "title=Wing; G#0 \"block\" 3x2x1 f=1 cf=0; vars=P|";
        // Keys may come in any order and need no space after the comma.
        QTest::newRow("keys in any order, title after the sizes")
            << QByteArray(kPointGrid)
                   .replace("ZONE T=\"block\", I=3, J=2, K=1, F=POINT",
                            "ZONE F=POINT, K=1, J=2,I=3,T=\"block\"")
            << 0 << "title=Wing; G#0 \"block\" 3x2x1 f=1 cf=0; vars=P|";
        // STRANDID contains a T, and the title key may have blanks around its "="; the zone must
        // still be named "block".
        QTest::newRow("title with spaces around =, after a key holding T")
            << QByteArray(kPointGrid).replace("ZONE T=\"block\", I=3", "ZONE STRANDID=1, T =\t\"block\", I=3")
            << 0 << "title=Wing; G#0 \"block\" 3x2x1 f=1 cf=0; vars=P|";
        // Keywords and packing names also match in lower case.
        QTest::newRow("lower-case keys")
            << QByteArray(
                   "variables = \"x\" \"y\" \"z\"\nzone t=\"low\", i=2, j=1, k=1, f=point\n0 0 0\n1 0 0\n")
            << 0 << "title=; G#0 \"low\" 2x1x1 f=0 cf=0; vars=|";
        // Quoted text is never read as keys: not in the title, the zone title or a name.
        QTest::newRow("keys inside quoted text")
            << QByteArray(
                   "TITLE = \"ZONE I=9 test\"\nVARIABLES = \"X\" \"Y\" \"Z\" \"zone\"\n"
                   "ZONE T=\"I=7, J=7 [x]\" I=2, J=1, K=1, F=POINT\n0 0 0 1\n1 0 0 2\n")
            << 0 << "title=ZONE I=9 test; G#0 \"I=7, J=7 [x]\" 2x1x1 f=1 cf=0; vars=zone|";
        // Names may be spread over several lines, and auxiliary data lines are skipped.
        QTest::newRow("variables over several lines, auxiliary data")
            << QByteArray(
                   "TITLE = \"t\"\nVARIABLES = \"X\"\n\"Y\"\n\"Z\", \"P\"\nDATASETAUXDATA Time=\"1.5\"\n"
                   "ZONE I=2, J=1, K=1, F=POINT\n0 0 0 1\n1 0 0 2\n")
            << 0 << "title=t; G#0 \"\" 2x1x1 f=1 cf=0; vars=P|";
        // In data, commas and tabs separate values, and comment and blank lines are skipped.
        QTest::newRow("tabs, commas, comments and blank lines in data")
            << QByteArray(
                   "VARIABLES = \"X\" \"Y\" \"Z\" \"P\"\nZONE I=2, J=1, K=1, F=POINT\n# first\n\n"
                   "0,\t0,\t0,\t1\n1\t0\t0\t2\n")
            << 0 << "title=; G#0 \"\" 2x1x1 f=1 cf=0; vars=P|";
        // Unquoted names beyond X, Y and Z are not kept, so P doesn't become a function.
        QTest::newRow("unquoted variables: coordinates only")
            << QByteArray("VARIABLES = X Y Z P\nZONE I=2, J=1, K=1, F=POINT\n0 0 0 1\n1 0 0 2\n") << 0
            << "title=; G#0 \"\" 2x1x1 f=0 cf=0; vars=|";

        QTest::newRow("cell-centred variable, block grid")
            << kBlockGridCell << 0 << "title=; G#0 \"\" 3x2x1 f=1 cf=1; vars=P|C";
        // One range covers all three variables. A 2x2x1 grid has one cell, so A, B and C hold one
        // value each.
        QTest::newRow("cell-centred range [4-6]")
            << QByteArray(
                   "VARIABLES = \"X\" \"Y\" \"Z\" \"A\" \"B\" \"C\"\n"
                   "ZONE I=2, J=2, K=1, VARLOCATION=([4-6]=CELLCENTERED)\n"
                   "0 1 0 1\n0 0 1 1\n0 0 0 0\n1\n2\n3\n")
            << 0 << "title=; G#0 \"\" 2x2x1 f=0 cf=3; vars=|A,B,C";
        // A positional list gives one location per variable, and only the fifth, C, is
        // cell-centred.
        QTest::newRow("positional VARLOCATION, NODAL declares nothing")
            << QByteArray(kBlockGridCell)
                   .replace("([5]=CELLCENTERED)", "(NODAL, NODAL, NODAL, NODAL, CELLCENTERED)")
            << 0 << "title=; G#0 \"\" 3x2x1 f=1 cf=1; vars=P|C";
        // NODAL keeps C a node function, so it needs six values, not the two a cell-centred one
        // would have.
        QTest::newRow("VARLOCATION NODAL") << QByteArray(kBlockGridCell)
                                                  .replace("([5]=CELLCENTERED)", "([4-5]=NODAL)")
                                                  .replace("7 8\n", "7 8 9 1 2 3\n")
                                           << 0 << "title=; G#0 \"\" 3x2x1 f=2 cf=0; vars=P,C|";
        // Point packing gives every column one value per vertex line, so the cell-centred claim is
        // dropped.
        QTest::newRow("VARLOCATION ignored in point packing")
            << QByteArray(kPointGrid).replace("F=POINT", "F=POINT, VARLOCATION=([4]=CELLCENTERED)") << 0
            << "title=Wing; G#0 \"block\" 3x2x1 f=1 cf=0; vars=P|";
        // Locations given for the coordinates are ignored, and only C becomes cell-centred.
        QTest::newRow("VARLOCATION on coordinates ignored")
            << QByteArray(kBlockGridCell).replace("([5]=CELLCENTERED)", "([1-2,5]=CELLCENTERED)") << 0
            << "title=; G#0 \"\" 3x2x1 f=1 cf=1; vars=P|C";
        // The coordinate names go once, three of them because a finite-element zone is there.
        QTest::newRow("ordered and finite-element zones")
            << QByteArray(
                   "VARIABLES = \"X\" \"Y\" \"Z\" \"P\"\nZONE T=\"flat\", I=2, J=2, F=POINT\n"
                   "0 0 5 1\n1 0 5 1\n0 1 5 1\n1 1 5 1\n"
                   "ZONE T=\"tri\", N=3, E=1, F=FEPOINT, ET=TRIANGLE\n0 0 0 9\n1 0 0 9\n0 1 0 9\n1 2 3\n")
            << 0 << "title=; M#1 \"tri\" n=3 3:1 f=1 cf=0; G#0 \"flat\" 2x2x1 f=1 cf=0; vars=P|";
        // Quoted names are kept whole, "=" and keywords included, so every column keeps its name.
        QTest::newRow("names holding = and VARIABLES")
            << QByteArray(
                   "VARIABLES = \"X\", \"Y\", \"Z\", \"rho=p/RT\", \"VARIABLES seen\",\"P\"\n"
                   "ZONE I=2, J=1, K=1, F=POINT\n0 0 0 1 2 3\n1 0 0 4 5 6\n")
            << 0 << "title=; G#0 \"\" 2x1x1 f=3 cf=0; vars=rho=p/RT,VARIABLES seen,P|";
        // However the first value is spelt, its line is data, not a line of the zone header.
        QTest::newRow("first data line with a D exponent")
            << QByteArray(kPointGrid).replace("0 0 0 1\n", "0.0D+00 0 0 1\n") << 0
            << "title=Wing; G#0 \"block\" 3x2x1 f=1 cf=0; vars=P|";
        // A first data value that starts with a point is read as data, not as a header key.
        QTest::newRow("first data line starting with a point")
            << QByteArray(kPointGrid).replace("0 0 0 1\n", ".0 0 0 1\n") << 0
            << "title=Wing; G#0 \"block\" 3x2x1 f=1 cf=0; vars=P|";

        // An empty file or one without a zone gives code 7.
        QTest::newRow("empty file") << QByteArray() << 7 << "";
        QTest::newRow("no zone") << kXYZ << 7 << "";
        // An ordered zone needs its sizes; a zone without them, or with a zero size, gives code 7.
        QTest::newRow("ordered zone without sizes") << kXYZ + "ZONE T=\"a\", F=POINT\n0 0 0\n" << 7 << "";
        QTest::newRow("size 0") << kXYZ + "ZONE I=0, J=1, K=1, F=POINT\n0 0 0\n" << 7 << "";
        // A negative size fails with code 1, as do the other out-of-range counts below.
        QTest::newRow("negative size") << kXYZ + "ZONE I=-2, J=1, K=1, F=POINT\n0 0 0\n1 0 0\n" << 1 << "";
        // 100000 × 100000 is beyond int. This fails with code 6, the same code as a file too short
        // for its sizes.
        QTest::newRow("sizes beyond int") << kXYZ + "ZONE I=100000, J=100000, K=1, F=POINT\n0 0 0\n"
                                          << 6 << "";
        // A million vertices can't fit in a file with one data line, so the read gives code 6.
        QTest::newRow("sizes beyond the file") << kXYZ + "ZONE I=1000, J=1000, K=1, F=POINT\n0 0 0\n"
                                               << 6 << "";
        // A point line with three values where four are due fails with code 6.
        QTest::newRow("point line short")
            << QByteArray(kPointGrid).replace("1 1 0 5", "1.0 1.0 0.0") << 6 << "";
        // The last vertex line is replaced by a comment line, so the zone runs out of data at the
        // end of the file.
        QTest::newRow("point lines missing")
            << QByteArray(kPointGrid).replace("2 1 0 6\n", kPadding) << 6 << "";
        // One cell value is missing at the end of the block data.
        QTest::newRow("block data cut short")
            << QByteArray(kBlockGridCell).replace("7 8\n", "7\n" + kPadding) << 6 << "";
        // A triangle needs three node numbers, so two fail with code 6.
        QTest::newRow("element line short") << QByteArray(kTriangles).replace("1 3 4", "1 3") << 6 << "";
        QTest::newRow("element lines missing")
            << QByteArray(kTriangles).replace("1 3 4\n", kPadding) << 6 << "";
        // Node numbers start at 1, so 0 is out of range and gives code 1.
        QTest::newRow("node number 0") << QByteArray(kTriangles).replace("1 3 4", "0 3 4") << 1 << "";
        // 5 is beyond NODES=4.
        QTest::newRow("node number beyond NODES")
            << QByteArray(kTriangles).replace("1 3 4", "1 3 5") << 1 << "";
        // A finite-element zone without its element count fails with code 1.
        QTest::newRow("no element count") << QByteArray(kTriangles).replace(" ELEMENTS=2,", "") << 1 << "";
        QTest::newRow("negative node count")
            << QByteArray(kTriangles).replace("NODES=4", "NODES=-4") << 1 << "";
        // Counts and node numbers must be integers in range, not read as 0.
        QTest::newRow("size nan") << kXYZ + "ZONE I=nan, J=1, K=1, F=POINT\n0 0 0\n" << 1 << "";
        // 2^63 is just beyond a signed 64-bit integer, so it can't be taken as a size.
        QTest::newRow("size 2^63") << kXYZ + "ZONE I=9223372036854775808, F=POINT\n0 0 0\n" << 1 << "";
        // 1e300 parses as a number but is not an integer count.
        QTest::newRow("node count 1e300")
            << QByteArray(kTriangles).replace("NODES=4", "NODES=1e300") << 1 << "";
        QTest::newRow("element count x")
            << QByteArray(kTriangles).replace("ELEMENTS=2", "ELEMENTS=x") << 1 << "";
        QTest::newRow("element count 2^63")
            << QByteArray(kTriangles).replace("ELEMENTS=2", "ELEMENTS=9223372036854775808") << 1 << "";
        QTest::newRow("node number nan") << QByteArray(kTriangles).replace("1 3 4", "nan 3 4") << 1 << "";
        // A node number written with a decimal point is rejected, not rounded.
        QTest::newRow("node number 1.0") << QByteArray(kTriangles).replace("1 3 4", "1.0 3 4") << 1 << "";
        // The most negative 64-bit value must not wrap into range.
        QTest::newRow("node number int64 min")
            << QByteArray(kTriangles).replace("1 3 4", "-9223372036854775808 3 4") << 1 << "";
        // Two million elements can't fit in the remaining text, so the read gives code 6.
        QTest::newRow("element count beyond the file")
            << QByteArray(kTriangles).replace("ELEMENTS=2", "ELEMENTS=2000000") << 6 << "";
    }

    void reader() {
        QFETCH(QByteArray, text);
        QFETCH(int, code);
        QFETCH(QString, model);
        ModelClass m;
        QCOMPARE(parseTecplot(&m, text, nullptr), code);
        if (code != 0) {
            // Every failure must leave the model without zones.
            QCOMPARE(m.zoneCount(), 0);
            return;
        }
        QCOMPARE(describe(m), model);
        checkShapes(m);
    }

    void values() {
        ModelClass grid;
        QCOMPARE(parseTecplot(&grid, kPointGrid, nullptr), 0);
        // Point data fills the coordinates from the first three numbers of each line, in line
        // order.
        QCOMPARE(grid.grids[0]->Vertices,
                 (std::vector<double>{0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0}));
        QCOMPARE(grid.grids[0]->Functions, (std::vector<std::vector<double>>{{1, 2, 3, 4, 5, 6}}));

        // Two sizes: x and y from the file, z is 0, the third column is the first function.
        ModelClass flat;
        QCOMPARE(parseTecplot(&flat, "VARIABLES = \"X\" \"Y\" \"P\"\nZONE I=2, F=POINT, J=1\n3 4 7\n5 6 8\n",
                              nullptr),
                 0);
        // z is filled with 0 for each vertex of the two-coordinate zone.
        QCOMPARE(flat.grids[0]->Vertices, (std::vector<double>{3, 4, 0, 5, 6, 0}));
        QCOMPARE(flat.grids[0]->Functions, (std::vector<std::vector<double>>{{7, 8}}));

        // Finite-element block data of X and Y only: flat, z is 0, the elements follow.
        ModelClass flatBlock;
        QCOMPARE(parseTecplot(&flatBlock,
                              "VARIABLES = \"X\", \"Y\"\nZONE N=3, E=1, ET=TRIANGLE\n0 1 0\n2 3 4\n3 2 1\n",
                              nullptr),
                 0);
        // The X line gives the x of all three nodes and the Y line their y; the element 3 2 1
        // becomes 2 1 0.
        QCOMPARE(flatBlock.meshes[0]->Vertices, (std::vector<double>{0, 2, 0, 1, 3, 0, 0, 4, 0}));
        QCOMPARE(flatBlock.meshes[0]->Primitives[3], (std::vector<int>{2, 1, 0}));

        // Fortran exponents in every column, the first line too; a number beyond the double range
        // is infinite, not 0.
        ModelClass fortran;
        QCOMPARE(parseTecplot(&fortran,
                              "VARIABLES = \"X\" \"Y\" \"Z\" \"P\"\nZONE I=2, J=1, K=1, F=POINT\n"
                              "1.5D+00 -2.5d-1 1D2 3.0D0\n0 0 1e400 -7.5E+00\n",
                              nullptr),
                 0);
        // D or d marks an exponent like E, so 1D2 is 100. 1e400 overflows double and must read as
        // infinity.
        QCOMPARE(fortran.grids[0]->Vertices, (std::vector<double>{1.5, -0.25, 100, 0, 0, qInf()}));
        QCOMPARE(fortran.grids[0]->Functions, (std::vector<std::vector<double>>{{3, -7.5}}));
        ModelClass fortranBlock;
        QCOMPARE(parseTecplot(&fortranBlock,
                              "VARIABLES = \"X\" \"Y\" \"P\"\nZONE I=2, J=1, DATAPACKING=BLOCK\n"
                              "1.0D+00 2.0D+00\n0 0\n5.0D-01 6D0\n",
                              nullptr),
                 0);
        // Block packing with two coordinates: X is 1 2, Y is 0 0, and the third line is P.
        QCOMPARE(fortranBlock.grids[0]->Vertices, (std::vector<double>{1, 0, 0, 2, 0, 0}));
        QCOMPARE(fortranBlock.grids[0]->Functions, (std::vector<std::vector<double>>{{0.5, 6}}));

        // A flat grid beside a volume zone: its Z column is its z, P stays P.
        ModelClass mixed;
        QCOMPARE(parseTecplot(
                     &mixed,
                     "VARIABLES = \"X\" \"Y\" \"Z\" \"P\"\nZONE T=\"flat\", I=2, J=1, DATAPACKING=BLOCK\n"
                     "0 1\n0 0\n5 6\n1 2\n"
                     "ZONE T=\"tri\", N=3, E=1, F=FEPOINT, ET=TRIANGLE\n0 0 0 9\n1 0 0 9\n0 1 0 9\n1 2 3\n",
                     nullptr),
                 0);
        QCOMPARE(mixed.functionNames, QStringList{"P"});
        // With Z declared, the flat grid's Z values 5 and 6 become its z, and P stays its only
        // function.
        QCOMPARE(mixed.grids[0]->Vertices, (std::vector<double>{0, 0, 5, 1, 0, 6}));
        QCOMPARE(mixed.grids[0]->Functions, (std::vector<std::vector<double>>{{1, 2}}));
        QCOMPARE(mixed.meshes[0]->Functions, (std::vector<std::vector<double>>{{9, 9, 9}}));

        // Each quoted name names its own column.
        ModelClass named;
        QCOMPARE(
            parseTecplot(&named,
                         "VARIABLES = \"X\" \"Y\" \"a=b\" \"P\"\nZONE I=2, J=1, F=POINT\n0 0 7 1\n1 0 8 2\n",
                         nullptr),
            0);
        // A quoted name holding "=" names its own column, so both a=b and P are functions.
        QCOMPARE(named.functionNames, (QStringList{"a=b", "P"}));
        QCOMPARE(named.grids[0]->Functions, (std::vector<std::vector<double>>{{7, 8}, {1, 2}}));

        ModelClass block;
        QCOMPARE(parseTecplot(&block, kBlockGridCell, nullptr), 0);
        const Grid& g = *block.grids[0];
        QCOMPARE(g.Vertices, (std::vector<double>{0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0}));
        QCOMPARE(g.Functions, (std::vector<std::vector<double>>{{1, 2, 3, 4, 5, 6}}));
        // The two cells of the 3x2x1 grid take C's values 7 and 8.
        QCOMPARE(g.CellFunctions, (std::vector<std::vector<double>>{{7, 8}}));
        QCOMPARE(block.functionLocation, 0);  // set by the dispatch, not the parse

        ModelClass tri;
        QCOMPARE(parseTecplot(&tri, kTriangles, nullptr), 0);
        // The node numbers 1 2 3 and 1 3 4 become zero-based indices.
        QCOMPARE(tri.meshes[0]->Primitives[3], (std::vector<int>{0, 1, 2, 0, 2, 3}));
        QCOMPARE(tri.meshes[0]->Functions, (std::vector<std::vector<double>>{{10, 11, 12, 13}}));
        // Each element gets material 0.
        QCOMPARE(tri.meshes[0]->Materials[3], (std::vector<int>{0, 0}));

        // Finite-element block data: node values per variable, one value per element for a
        // cell-centred one, then the element lines.
        ModelClass feBlock;
        QCOMPARE(parseTecplot(&feBlock,
                              "VARIABLES = \"X\" \"Y\" \"Z\" \"P\" \"Q\" \"R\"\n"
                              "ZONE NODES=4, ELEMENTS=2, ZONETYPE=FETRIANGLE, DATAPACKING=BLOCK,\n"
                              "VARLOCATION=([5-6]=CELLCENTERED)\n"
                              "0 1 1 0\n0 0 1 1\n0 0 0 0\n5 6 7 8\n0.5 1.5\n2.5 3.5\n1 2 3\n1 3 4\n",
                              nullptr),
                 0);
        const Mesh& m = *feBlock.meshes[0];
        QCOMPARE(describe(feBlock), QStringLiteral("title=; M#0 \"\" n=4 3:2 f=1 cf=2; vars=P|Q,R"));
        QCOMPARE(m.Vertices, (std::vector<double>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
        QCOMPARE(m.Functions, (std::vector<std::vector<double>>{{5, 6, 7, 8}}));
        // Cell values are stored element by element: element 0's Q and R (0.5 and 2.5), then
        // element 1's (1.5 and 3.5).
        QCOMPARE(m.CellFunctions[3], (std::vector<double>{0.5, 2.5, 1.5, 3.5}));
        QCOMPARE(m.Primitives[3], (std::vector<int>{0, 1, 2, 0, 2, 3}));
    }

    // The companion solution file: found beside the grid file, named within the file-name part.
    void companion_data() {
        QTest::addColumn<QByteArray>("grid");
        QTest::addColumn<QByteArray>("solution");  // null: no companion file
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("model");

        // A grid file of two block zones holding coordinates only, marked by FILETYPE as a grid.
        const QByteArray twoGrids =
            "TITLE = \"g\"\nFILETYPE = GRID\nVARIABLES = \"X\" \"Y\" \"Z\"\n"
            "ZONE T=\"a\", I=2, J=2, K=1\n0 1 0 1\n0 0 1 1\n0 0 0 0\n"
            "ZONE T=\"b\", I=2, J=1, K=1\n0 1\n0 0\n0 0\n";
        // For each zone the companion holds P at the nodes and C per cell: four values and one for
        // the 2x2x1 zone, two and one for the 2x1x1 zone.
        const QByteArray solution =
            "FILETYPE = SOLUTION\nVARIABLES = \"P\" \"C\"\n"
            "ZONE I=2, J=2, K=1, VARLOCATION=([2]=CELLCENTERED)\n1 2 3 4\n9\n"
            "ZONE I=2, J=1, K=1, VARLOCATION=([2]=CELLCENTERED)\n5 6\n8\n";
        const QString filled = "title=g; G#0 \"a\" 2x2x1 f=1 cf=1; G#1 \"b\" 2x1x1 f=1 cf=1; vars=P|C";
        const QString bare = "title=g; G#0 \"a\" 2x2x1 f=0 cf=0; G#1 \"b\" 2x1x1 f=0 cf=0; vars=|";
        QTest::newRow("functions from the companion") << twoGrids << solution << 0 << filled;
        QTest::newRow("no companion") << twoGrids << QByteArray() << 0 << bare;
        // A companion zone beyond the grid's zones is ignored.
        QTest::newRow("more companion zones than grids") << twoGrids << solution + "ZONE I=3, J=3, K=3\n1\n"
                                                         << 0 << filled;
        // Without VARIABLES the companion adds nothing, and the grid loads bare.
        QTest::newRow("companion without VARIABLES")
            << twoGrids << QByteArray("ZONE I=2\n1 2\n") << 0 << bare;
        // A companion zone whose size differs from its grid zone fails the load with code 7.
        QTest::newRow("companion size differs")
            << twoGrids << QByteArray(solution).replace("J=1", "J=3") << 7 << "";
        // The second zone's cell value is missing, so the load gives code 6.
        QTest::newRow("companion values cut short")
            << twoGrids << QByteArray(solution).replace("5 6\n8\n", "5 6\n") << 6 << "";
        // A point-packed last zone holds its own values; the companion is not read.
        QTest::newRow("last zone point-packed")
            << QByteArray(twoGrids).replace("ZONE T=\"b\", I=2, J=1, K=1\n0 1\n0 0\n0 0\n",
                                            "ZONE T=\"b\", I=2, J=1, K=1, F=POINT\n0 0 0\n1 0 0\n")
            << solution << 0 << bare;
    }

    void companion() {
        QFETCH(QByteArray, grid);
        QFETCH(QByteArray, solution);
        QFETCH(int, code);
        QFETCH(QString, model);
        QTemporaryDir dir;
        // A dot in the folder name must not move the companion out of the folder.
        QVERIFY(QDir(dir.path()).mkdir("run.1"));
        const QString path = testutil::writeFile(dir, "run.1/grid.dat", grid);
        // The companion is named after the grid file with "_data" before the extension, in the
        // same folder.
        if (!solution.isNull()) testutil::writeFile(dir, "run.1/grid_data.dat", solution);
        ModelClass m;
        QCOMPARE(loadModelFile(&m, path, ViewConfig()), code);
        if (code != 0) {
            QCOMPARE(m.zoneCount(), 0);
            return;
        }
        QCOMPARE(describe(m), model);
        checkShapes(m);
        // Only rows loaded with companion values check the values themselves.
        if (model.contains("cf=1")) {
            QCOMPARE(m.grids[0]->Functions, (std::vector<std::vector<double>>{{1, 2, 3, 4}}));
            QCOMPARE(m.grids[0]->CellFunctions, (std::vector<std::vector<double>>{{9}}));
            QCOMPARE(m.grids[1]->Functions, (std::vector<std::vector<double>>{{5, 6}}));
            QCOMPARE(m.grids[1]->CellFunctions, (std::vector<std::vector<double>>{{8}}));
            // Loading the companion sets functionLocation to 1, unlike the plain parse in
            // values().
            QCOMPARE(m.functionLocation, 1);
        }
    }

    void openError() {
        ModelClass m;
        // A file in a missing folder gives code 2.
        QCOMPARE(loadModelFile(&m, QDir::tempPath() + "/polyvane-absent/none.tec", ViewConfig()), 2);
    }

    // ------------------------------------------------------------------------------------------
    // Writer

    void writerText() {
        ModelClass model;
        model.name = "demo";
        model.functionNames = QStringList{"T"};
        Mesh* mesh = testutil::makeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 3, {0, 1, 2});
        mesh->Name = "plate";
        mesh->CountOfPrimitives[4] = 1;
        mesh->Primitives[4] = {0, 1, 2, 3};
        mesh->CountOfFunctions = 1;
        mesh->Functions = {{1, 2, 3, 4.5}};
        model.meshes.append(mesh);

        QTemporaryDir dir;
        // The name out.old.txt is expected to be written as out.dat, the name cut at its first
        // dot.
        QCOMPARE(writeTecplot(&model, dir.filePath("out.old.txt"), SaveOptions()), 0);
        // Each vertex line holds x, y, z and the function value, followed by a space.
        const QByteArray vertices =
            "0 0 0 1 \n"
            "1 0 0 2 \n"
            "1 1 0 3 \n"
            "0 1 0 4.5 \n";
        // Each kind becomes its own zone with the full vertex list repeated, and node numbers in
        // the element lines are 1-based.
        QCOMPARE(testutil::readFile(dir.filePath("out.dat")),
                 "TITLE = \"demo\"\nVARIABLES = \"x\" \"y\" \"z\" \"T\"\n"
                 "ZONE T=\"plate\"\nNODES=4 ELEMENTS=1 DATAPACKING=POINT, ZONETYPE=FETRIANGLE\n" +
                     vertices + "1 2 3 \n" +
                     "ZONE T=\"plate\"\nNODES=4 ELEMENTS=1 DATAPACKING=POINT, ZONETYPE=FEQUADRILATERAL\n" +
                     vertices + "1 2 3 4 \n");
    }

    // Kinds without a Tecplot element type of their own.
    void writerKinds() {
        ModelClass model;
        model.name = "k";
        // A pyramid, a prism, a five-corner polygon and a segment: kinds without an element type
        // of their own.
        Mesh* mesh = testutil::makeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1}, KIND_PYRAMID,
                                        {0, 1, 2, 3, 4});
        mesh->CountOfPrimitives[KIND_PRISM] = 1;
        mesh->Primitives[KIND_PRISM] = {0, 1, 2, 3, 4, 5};
        mesh->CountOfPrimitives[5] = 1;
        mesh->Primitives[5] = {0, 1, 2, 3, 4};
        mesh->CountOfPrimitives[2] = 1;
        mesh->Primitives[2] = {4, 5};
        model.meshes.append(mesh);

        QByteArray text;
        ModelClass back;
        QCOMPARE(testutil::roundTrip(model, "DAT(*.dat)", "kinds.dat", back, &text), 0);
        QStringList zones, elements;
        // Each zone: its header, its six vertex lines, then its element lines.
        const QList<QByteArray> lines = text.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (!lines[i].startsWith("ZONE")) continue;
            zones << lines[i];
            // The third space-separated field is "ELEMENTS=n". These zones have no title line, so
            // their element lines start seven lines on, after the header and six vertex lines.
            const int count = lines[i].split(' ')[2].mid(int(strlen("ELEMENTS="))).toInt();
            for (int e = 0; e < count; ++e) elements << lines.value(i + 7 + e);
        }
        // The segment is written as a line-segment zone and the polygon as a fan of three
        // triangles; the pyramid and prism become bricks with repeated corners.
        QCOMPARE(zones, (QStringList{
                            "ZONE NODES=6 ELEMENTS=1 DATAPACKING=POINT, ZONETYPE=FELINESEG",
                            "ZONE NODES=6 ELEMENTS=3 DATAPACKING=POINT, ZONETYPE=FETRIANGLE",
                            "ZONE NODES=6 ELEMENTS=1 DATAPACKING=POINT, ZONETYPE=FEBRICK",
                            "ZONE NODES=6 ELEMENTS=1 DATAPACKING=POINT, ZONETYPE=FEBRICK",
                        }));
        // The pyramid repeats its apex four times, and the prism repeats its third and sixth
        // corners.
        QCOMPARE(elements,
                 (QStringList{"5 6 ", "1 2 3 ", "1 3 4 ", "1 4 5 ", "1 2 3 4 5 5 5 5 ", "1 2 3 3 4 5 6 6 "}));
        // Read back: the segments are skipped, the rest arrive as triangles and bricks.
        QCOMPARE(describe(back),
                 QStringLiteral("title=k; M#0 \"\" n=6 3:3 f=0 cf=0; M#1 \"\" n=6 108:1 f=0 cf=0; "
                                "M#2 \"\" n=6 108:1 f=0 cf=0; vars=|"));
        // The pyramid's brick comes back as 0 1 2 3 4 4 4 4.
        QCOMPARE(back.meshes[1]->Primitives[KIND_HEXAHEDRON], (std::vector<int>{0, 1, 2, 3, 4, 4, 4, 4}));
    }

    // Grids come first, then the meshes; a zone without a function writes 0 in its column.
    void writerMixed() {
        ModelClass model;
        model.functionNames = QStringList{"P"};
        Grid* grid = testutil::makeGrid(2, 1, 1);
        grid->Name = "g";
        grid->CountOfFunctions = 1;
        grid->Functions = {{-0.25, 8}};
        model.meshes.append(testutil::makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2}));
        model.grids.append(grid);
        model.name = "mixed";

        QByteArray text;
        ModelClass back;
        QCOMPARE(testutil::roundTrip(model, "DAT(*.dat)", "mixed.dat", back, &text), 0);
        // The grid is written first in I, J, K form; the mesh has no function, so 0 fills its P
        // column.
        QCOMPARE(text, QByteArray("TITLE = \"mixed\"\nVARIABLES = \"x\" \"y\" \"z\" \"P\"\n"
                                  "ZONE T=\"g\"\nI=2 J=1 K=1 DATAPACKING=POINT\n"
                                  "0 0 0 -0.25 \n"
                                  "1 0 0 8 \n"
                                  "ZONE NODES=3 ELEMENTS=1 DATAPACKING=POINT, ZONETYPE=FETRIANGLE\n"
                                  "0 0 0 0 \n"
                                  "1 0 0 0 \n"
                                  "0 1 0 0 \n"
                                  "1 2 3 \n"));
        // Because it was written first, the grid is zone 0 and the mesh zone 1.
        QCOMPARE(describe(back),
                 QStringLiteral("title=mixed; M#1 \"\" n=3 3:1 f=1 cf=0; G#0 \"g\" 2x1x1 f=1 cf=0; vars=P|"));
        QCOMPARE(back.grids[0]->Functions, grid->Functions);
    }

    // Names holding "=" or the keyword come back with their own values.
    void roundTripNames() {
        ModelClass model;
        model.functionNames = QStringList{"p=rho*R*T", "VARIABLES", "Mach"};
        Grid* grid = testutil::makeGrid(2, 2, 1);
        grid->CountOfFunctions = 3;
        grid->Functions = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
        grid->FunctionIsMaterial.assign(3, 0);
        model.grids.append(grid);
        ModelClass back;
        QCOMPARE(testutil::roundTrip(model, "DAT(*.dat)", "names.dat", back), 0);
        // Names holding "=" or the keyword must come back unchanged and keep their own columns.
        QCOMPARE(back.functionNames, model.functionNames);
        QCOMPARE(back.grids[0]->Functions, grid->Functions);
    }

    void roundTripVolume() {
        ModelClass model;
        model.name = "vol";
        model.functionNames = QStringList{"T", "U"};
        Mesh* mesh = testutil::makeMesh({0.1, 0.2, 0.3, 1e-7, -5, 2, 3.25, 1, 1e6, 0, 0, 1}, KIND_TETRAHEDRON,
                                        {0, 1, 2, 3});
        mesh->CountOfPrimitives[3] = 2;
        mesh->Primitives[3] = {0, 1, 2, 0, 2, 3};
        mesh->Name = "solid";
        mesh->CountOfFunctions = 2;
        mesh->Functions = {{1, 2, 3, 4}, {0.5, -0.5, 1e-3, 7}};
        model.meshes.append(mesh);
        // The grid has no function, yet it shares the file's T and U columns.
        model.grids.append(testutil::makeGrid(3, 2, 2));

        ModelClass back;
        QCOMPARE(testutil::roundTrip(model, "DAT(*.dat)", "vol.dat", back), 0);
        QCOMPARE(describe(back),
                 QStringLiteral("title=vol; M#1 \"solid\" n=4 3:2 f=2 cf=0; "
                                "M#2 \"solid\" n=4 101:1 f=2 cf=0; G#0 \"\" 3x2x2 f=2 cf=0; vars=T,U|"));
        for (const Mesh* m : back.meshes) {
            QCOMPARE(int(m->Vertices.size()), 12);
            // Coordinates and function values only need to agree as floats after the trip through
            // text.
            for (int i = 0; i < 12; ++i)
                QCOMPARE(float(m->Vertices[size_t(i)]), float(mesh->Vertices[size_t(i)]));
            for (int f = 0; f < 2; ++f)
                for (int i = 0; i < 4; ++i)
                    QCOMPARE(float(m->Functions[size_t(f)][size_t(i)]),
                             float(mesh->Functions[size_t(f)][size_t(i)]));
        }
        // The triangles go to the first mesh zone and the tetrahedron to the second.
        QCOMPARE(back.meshes[0]->Primitives[3], mesh->Primitives[3]);
        QCOMPARE(back.meshes[1]->Primitives[KIND_TETRAHEDRON], mesh->Primitives[KIND_TETRAHEDRON]);
        QCOMPARE(back.grids[0]->Vertices, model.grids[0]->Vertices);
        // The grid's columns come back as zeros, twelve per function for its 3 × 2 × 2 vertices.
        QCOMPARE(back.grids[0]->Functions,
                 (std::vector<std::vector<double>>(2, std::vector<double>(12, 0.0))));
    }

    void writerCannotCreate() {
        ModelClass model;
        model.meshes.append(testutil::makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2}));
        // A missing folder makes the writer return code 2.
        QCOMPARE(writeTecplot(&model, QDir::tempPath() + "/polyvane-absent/dir/out.dat", SaveOptions()), 2);
    }
};

QTEST_GUILESS_MAIN(TecplotTest)
#include "test_tecplot.moc"
