// Legacy VTK files: the reader's datasets, sections and failures, the writer's exact text and
// the write-then-read round trip.
#include <cmath>

#include "testutil.h"

using testutil::makeGrid;
using testutil::makeMesh;

namespace {

const QByteArray kHead = "# vtk DataFile Version 3.0\ntitle\nASCII\n";

// Eight corners of the unit cube, in file order.
const QByteArray kCubePoints = "POINTS 8 float\n0 0 0 1 0 0 0 1 0 1 1 0\n0 0 1 1 0 1 0 1 1 1 1 1\n";

int parse(ModelClass& model, const QByteArray& text, bool asCellFunctions = true) {
    ViewConfig config;
    config.loadAsCellFunc = asCellFunctions;
    return parseVTK(&model, text, config);
}

std::vector<int> ints(std::initializer_list<int> v) { return v; }

}  // namespace

class VtkTest : public QObject {
    Q_OBJECT
private slots:
    void failuresLeaveNoZone_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("code");
        const QByteArray ug = kHead + "DATASET UNSTRUCTURED_GRID\n";
        const QByteArray sp = kHead + "DATASET STRUCTURED_POINTS\n";
        const QByteArray sg = kHead + "DATASET STRUCTURED_GRID\n";
        QTest::newRow("binary") << QByteArray("# vtk DataFile Version 3.0\nt\nBINARY\nDATASET POLYDATA\n")
                                << 2;
        QTest::newRow("ascii is case-sensitive") << QByteArray("# vtk\nt\nascii\nDATASET POLYDATA\n") << 2;
        QTest::newRow("unknown dataset") << kHead + "DATASET RECTILINEAR_GRID\n" << 3;
        QTest::newRow("no POINTS line") << ug + "CELLS 0 0\n" << 7;
        QTest::newRow("POINTS 0") << ug + "POINTS 0 float\n" << 7;
        QTest::newRow("coordinates cut short") << ug + "POINTS 2 float\n0 0 0\n1 1          \n" << 7;
        QTest::newRow("negative POINTS") << ug + "POINTS -4 float\n0 0 0\n" << 1;
        QTest::newRow("POINTS beyond the file") << ug + "POINTS 100000000 float\n0 0 0\n" << 6;
        QTest::newRow("POINTS without count") << ug + "POINTS\n0 0 0\n" << 6;
        QTest::newRow("CELLS cut short") << ug + kCubePoints + "CELLS 2 10\n4 0 1 2 3\n4 0\n" << 6;
        QTest::newRow("index out of range") << ug + kCubePoints + "CELLS 1 5\n4 0 1 2 8\nCELL_TYPES 1\n10\n"
                                            << 1;
        QTest::newRow("negative index") << ug + kCubePoints + "CELLS 1 5\n4 0 1 -2 3\nCELL_TYPES 1\n10\n"
                                        << 1;
        QTest::newRow("POINTS nan") << ug + "POINTS nan float\n0 0 0\n" << 1;
        QTest::newRow("index x") << ug + kCubePoints + "CELLS 1 5\n4 0 x 2 3\nCELL_TYPES 1\n10\n" << 1;
        QTest::newRow("cell size 1e300") << ug + kCubePoints + "CELLS 1 5\n1e300 0 1 2 3\n" << 1;
        QTest::newRow("negative cell size") << ug + kCubePoints + "CELLS 1 5\n-4 0 1 2 3\n" << 1;
        QTest::newRow("strip index out of range")
            << kHead + "DATASET POLYDATA\n" + kCubePoints + "TRIANGLE_STRIPS 1 5\n4 0 1 2 9\n"
            << 1;
        QTest::newRow("CELL_TYPES in structured points") << sp + "DIMENSIONS 2 2 2\nCELL_TYPES 1\n12\n" << 8;
        QTest::newRow("POLYGONS in structured grid")
            << sg + "DIMENSIONS 2 2 2\n" + kCubePoints + "POLYGONS 1 4\n3 0 1 2\n"
            << 8;
        QTest::newRow("TRIANGLE_STRIPS in structured points")
            << sp + "DIMENSIONS 2 2 2\nTRIANGLE_STRIPS 1 4\n3 0 1 2\n"
            << 8;
        QTest::newRow("structured grid POINTS other than IJK")
            << sg + "DIMENSIONS 2 2 1\n" + kCubePoints << 1;
        QTest::newRow("structured grid without DIMENSIONS") << sg + kCubePoints << 1;
        QTest::newRow("DIMENSIONS 0") << sp + "DIMENSIONS 3 0 2\n" << 1;
        QTest::newRow("DIMENSIONS negative") << sg + "DIMENSIONS 2 -2 2\n" + kCubePoints << 1;
        QTest::newRow("DIMENSIONS short") << sp + "DIMENSIONS 3 2\n" << 6;
        QTest::newRow("DIMENSIONS beyond int") << sp + "DIMENSIONS 100000 100000 1000\n" << 6;
        // A generated grid far larger than anything the file could carry data for.
        QTest::newRow("huge generated grid") << sp + "DIMENSIONS 3000 3000 3\n" << 6;
        QTest::newRow("OFFSETS not starting at 0")
            << ug + kCubePoints + "CELLS 2 4\nOFFSETS vtktypeint64\n1 4\nCONNECTIVITY vtktypeint64\n0 1 2 3\n"
            << 1;
        QTest::newRow("OFFSETS falling")
            << ug + kCubePoints +
                   "CELLS 3 4\nOFFSETS vtktypeint64\n0 4 2\nCONNECTIVITY vtktypeint64\n0 1 2 3\n"
            << 1;
    }
    void failuresLeaveNoZone() {
        QFETCH(QByteArray, text);
        QFETCH(int, code);
        ModelClass model;
        QCOMPARE(parse(model, text), code);
        QCOMPARE(model.zoneCount(), 0);
    }

    void missingFileGivesOpenError() {
        ModelClass model;
        QCOMPARE(readVTK(&model, QStringLiteral("/nonexistent/none.vtk"), ViewConfig()), 2);
        QCOMPARE(model.zoneCount(), 0);
    }

    void hexahedronAndVoxelCorners_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<std::vector<int>>("stored");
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
        QCOMPARE(testutil::loadText(model, QStringLiteral("cube.vtk"), text), 0);
        QCOMPARE(model.name, QStringLiteral("title"));
        QCOMPARE(model.meshes.size(), 1);
        const Mesh* m = model.meshes[0];
        QCOMPARE(m->CountOfVertices, 8);
        QCOMPARE(m->Vertices[3 * 7 + 2], 1.0);
        QCOMPARE(m->primitiveCount(), 1);
        QCOMPARE(m->Primitives[KIND_HEXAHEDRON], stored);
    }

    // Cells are taken from CELLS with their own sizes; a cell of an unknown type or of the
    // wrong size is skipped together with its cell data, and the layout of the numbers across
    // lines does not matter.
    void cellsSkipWithTheirData_data() {
        QTest::addColumn<QByteArray>("cells");
        QTest::newRow("one cell a line") << QByteArray(
            "CELLS 5 21\n2 0 7\n4 0 1 2 4\n3 1 2 3\n4 4 5 6 7\n3 5 6 7\n"
            "CELL_TYPES 5\n3\n10\n10\n9\n5\n");
        QTest::newRow("one number a line") << QByteArray(
            "CELLS 5 21\n2\n0\n7\n4\n0\n1\n2\n4\n3\n1\n2\n3\n4\n4\n5\n6\n7\n3\n5\n6\n7\n"
            "CELL_TYPES 5\n3 10 10\n9 5\n");
        QTest::newRow("offsets and connectivity") << QByteArray(
            "CELLS 6 16\nOFFSETS vtktypeint64\n0 2 6 9 13 16\nCONNECTIVITY vtktypeint64\n"
            "0 7 0 1 2 4 1 2 3 4 5 6 7 5 6 7\nCELL_TYPES 5\n3\n10\n10\n9\n5\n");
    }
    void cellsSkipWithTheirData() {
        QFETCH(QByteArray, cells);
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
        QCOMPARE(m->Materials[3], ints({5}));
        QVERIFY(withMaterials.cellFunctionNames.isEmpty());
        QCOMPARE(m->CountOfCellFunctions, 0);

        ModelClass withFunctions;
        QCOMPARE(parse(withFunctions, text, true), 0);
        const Mesh* f = withFunctions.meshes[0];
        QVERIFY(f->Materials.empty());
        QCOMPARE(withFunctions.cellFunctionNames, QStringList{QStringLiteral("mat")});
        QCOMPARE(f->CountOfCellFunctions, 1);
        QCOMPARE(f->CellFunctions[3], std::vector<double>{5.5});
        QCOMPARE(f->CellFunctions[KIND_TETRAHEDRON], std::vector<double>{2});
    }

    void cellTypesShorterThanCells() {
        ModelClass model;
        QCOMPARE(parse(model, kHead + "DATASET UNSTRUCTURED_GRID\n" + kCubePoints +
                                  "CELLS 2 10\n4 0 1 2 3\n4 4 5 6 7\nCELL_TYPES 1\n10\n"),
                 0);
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
        QCOMPARE(m->CountOfPrimitives[3], 4);
        QCOMPARE(m->Primitives[3], ints({0, 1, 2, 0, 1, 2, 1, 2, 3, 2, 3, 4}));
        QCOMPARE(m->CountOfPrimitives[4], 1);
        QCOMPARE(m->Primitives[4], ints({4, 5, 7, 6}));
        QCOMPARE(m->CountOfPrimitives[5], 0);
        QCOMPARE(m->primitiveCount(), 5);
        // The vertex cell counts in the cell data too.
        QCOMPARE(m->Materials[4], ints({3}));
        QCOMPARE(m->Materials[3], ints({1, 4, 4, 4}));
    }

    void pointScalars() {
        const QByteArray body = kHead + "DATASET POLYDATA\n" + kCubePoints + "POLYGONS 1 4\n3 0 1 2\n";
        ModelClass model;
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
        QCOMPARE(m->Functions[1][0], 8.0);
        QCOMPARE(m->Functions[2][7], 1.5);
        QCOMPARE(m->Functions[3][7], 8.0);
        QCOMPARE(m->FunctionIsMaterial, (std::vector<unsigned char>{0, 0, 0, 0}));
        QCOMPARE(m->primitiveCount(), 1);

        ModelClass ignored;
        QCOMPARE(
            parse(ignored, body + "POINT_DATA 7\nSCALARS temp float\nLOOKUP_TABLE default\n1 2 3 4 5 6 7\n"),
            0);
        QVERIFY(ignored.functionNames.isEmpty());
        QCOMPARE(ignored.meshes[0]->CountOfFunctions, 0);
    }

    void shortCellDataIsDroppedWithItsName() {
        ModelClass model;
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
        QCOMPARE(g->Vertices[3 * 6 + 1], 1.0);
        QCOMPARE(model.cellFunctionNames, QStringList{QStringLiteral("heat")});
        QCOMPARE(g->CellFunctions[0], std::vector<double>{2.5});
        QCOMPARE(g->Functions[0][0], 8.0);
    }

    void blankTitleKeepsFileName() {
        ModelClass model;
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
        QCOMPARE(writeVTK(&model, dir.filePath("out.old.txt"), SaveOptions()), 0);
        const QByteArray text = testutil::readFile(dir.filePath("out.vtk"));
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
        QVERIFY(text.endsWith("CELLS 1 9\n8 4 5 1 0 6 7 3 2\nCELL_TYPES 1\n12\n"));
        QVERIFY(!text.contains("POINT_DATA"));

        std::vector<int> tris, mats(12, 2);
        for (int t = 0; t < 12; ++t) tris.insert(tris.end(), {0, 1, 2});
        ModelClass twelve;
        twelve.meshes.append(makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, tris, mats));
        QCOMPARE(writeVTK(&twelve, dir.filePath("m.vtk"), SaveOptions()), 0);
        QVERIFY(testutil::readFile(dir.filePath("m.vtk"))
                    .endsWith("material 1 12 int\n2 2 2 2 2 2 2 2 2 2 \n2 2 \n"));

        ModelClass nowhere;
        nowhere.meshes.append(makeMesh({0, 0, 0}, 3, {}));
        QCOMPARE(writeVTK(&nowhere, QStringLiteral("/nonexistent/dir/x.vtk"), SaveOptions()), 2);
    }

    void roundTrip() {
        ModelClass model;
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
        QCOMPARE(b->CountOfVertices, 9 + 12);
        for (int i = 0; i < 27; ++i)
            QVERIFY(std::fabs(b->Vertices[size_t(i)] - m->Vertices[size_t(i)]) < 1e-6);
        QCOMPARE(b->Primitives[KIND_HEXAHEDRON].size(), size_t(8 * 3));  // one hexahedron and the grid's two
        QCOMPARE(b->Primitives[KIND_PYRAMID], m->Primitives[KIND_PYRAMID]);
        QCOMPARE(b->Primitives[4], m->Primitives[4]);
        QCOMPARE(back.functionNames, QStringList{QStringLiteral("f ")});
        QCOMPARE(b->Functions[0][8], -1.5e-7);
        QCOMPARE(b->Functions[0][20], 0.0);
        QCOMPARE(back.cellFunctionNames, QStringList{QStringLiteral("material")});
        QCOMPARE(b->CellFunctions[4], std::vector<double>{5});
        QCOMPARE(b->CellFunctions[KIND_PYRAMID], std::vector<double>{-4});
        QCOMPARE(b->CellFunctions[KIND_HEXAHEDRON], (std::vector<double>{3, 0, 0}));
    }
};

QTEST_GUILESS_MAIN(VtkTest)
#include "test_vtk.moc"
