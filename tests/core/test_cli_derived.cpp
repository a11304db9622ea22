// polyvane-cli cut and isosurface as a user runs them: exit codes, messages and the files
// written, read back through the loaders.
#include <cmath>

#include "testutil.h"

namespace {

using Run = testutil::CliRun;
// Each call runs the tool and returns its exit code, stdout and stderr.
const auto cli = testutil::runCli;

// A 3 x 3 x 3 Tecplot grid on [0, 2]^3 with f = x.
QByteArray gridText() {
    // The header names four variables and one 3 x 3 x 3 zone in point layout, 27 data lines in
    // all; f equals x, so a level of f is a plane of constant x.
    QByteArray t = "VARIABLES = \"X\" \"Y\" \"Z\" \"f\"\nZONE I=3, J=3, K=3, F=POINT\n";
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                t += QByteArray::number(i) + ' ' + QByteArray::number(j) + ' ' + QByteArray::number(k) + ' ' +
                     QByteArray::number(i) + '\n';
    return t;
}

// Sums the primitives of one kind over every zone; kind is 3 for triangles, 4 for quads, or one of
// the KIND_ values.
int count(const ModelClass& m, int kind) {
    int n = 0;
    for (const Mesh* z : m.meshes) n += z->CountOfPrimitives[size_t(kind)];
    return n;
}

}  // namespace

class CliDerivedTest : public QObject {
    Q_OBJECT
private slots:
    void cutsWriteTheirResult_data() {
        // Options follow "cut IN OUT".
        QTest::addColumn<QStringList>("args");  // after IN OUT
        QTest::addColumn<QString>("out");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("primitives");
        // The grid: cells behind x = 1 as hexahedra, or the section at x = 0.5.
        QTest::newRow("plain") << QStringList{"--point", "1,0,0", "--normal", "1,0,0"} << "cut.vtk"
                               << int(KIND_HEXAHEDRON) << 4;
        // Kind 0 means no cell count: the result is a section, checked by the positions of its
        // points.
        QTest::newRow("smooth") << QStringList{"--point", "0.5,0,0", "--normal", "1,0,0", "--smooth"}
                                << "cut.off" << 0 << 0;
    }

    void cutsWriteTheirResult() {
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        QFETCH(int, kind);
        QFETCH(int, primitives);
        QTemporaryDir dir;
        const QString in = testutil::writeFile(dir, "grid.dat", gridText());
        // The command, input and output come first, the options after them.
        const Run r = cli(QStringList{"cut", in, dir.filePath(out)} + args);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, dir.filePath(out) + '\n');
        ModelClass back;
        QCOMPARE(loadModelFile(&back, dir.filePath(out), ViewConfig()), 0);
        if (kind != 0) {
            // The grid has 2 x 2 x 2 cells, and the 4 with x of at least 1 are kept as hexahedra.
            QCOMPARE(count(back, kind), primitives);
            return;
        }
        // The section must hold triangles or quads, with every point at x = 0.5 within 1e-6.
        QVERIFY(count(back, 3) + count(back, 4) > 0);
        for (const Mesh* m : back.meshes)
            for (int v = 0; v < m->CountOfVertices; ++v)
                QVERIFY(std::fabs(m->Vertices[3 * size_t(v)] - 0.5) < 1e-6);
    }

    // A derived model saved where its format cannot hold all of it says what was left out, as
    // convert does; the file still counts as written.
    void derivedSavesWarnOfWhatIsLeftOut_data() {
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("warning");
        // STL keeps neither the function nor the volume cells, so one warning line; the exit code
        // is still 0.
        QTest::newRow("STL")
            << "cut.stl"
            << "Not saved in the STL file: vertex functions, volume cells (written as their faces).";
        QTest::newRow("VTK keeps it all") << "cut.vtk"
                                          << "";
    }
    void derivedSavesWarnOfWhatIsLeftOut() {
        QFETCH(QString, out);
        QFETCH(QString, warning);
        QTemporaryDir dir;
        const QString in = testutil::writeFile(dir, "grid.dat", gridText());
        const Run r = cli({"cut", in, dir.filePath(out), "--point", "1,0,0", "--normal", "1,0,0"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, dir.filePath(out) + '\n');
        QCOMPARE(r.err, warning.isEmpty() ? QString() : dir.filePath(out) + ": " + warning + '\n');
    }

    void meshCutKeepsShownCells() {
        // 12 tetrahedra around the centre of a unit cube; z >= 0.5 keeps the two whose
        // vertices are all on the top face or the centre.
        QTemporaryDir dir;
        // The example mesh comes from the source tree, not from a temporary folder.
        const QString in = QStringLiteral(POLYVANE_SOURCE_DIR "/examples/tetra-block.mesh");
        const Run r =
            cli({"cut", in, dir.filePath("top.mesh"), "--point", "0.5,0.5,0.5", "--normal", "0,0,1"});
        QCOMPARE(r.code, 0);
        ModelClass back;
        QCOMPARE(loadModelFile(&back, dir.filePath("top.mesh"), ViewConfig()), 0);
        QCOMPARE(count(back, KIND_TETRAHEDRON), 2);
    }

    void isosurfaceValues_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QVector<double>>("levels");
        // The values are given out of order; the check below needs each level hit, not any order.
        QTest::newRow("values") << QStringList{"--values", "1.5,0.5"} << QVector<double>{0.5, 1.5};
        // Three values evenly inside [0, 2], never its ends.
        QTest::newRow("count") << QStringList{"--count", "3", "--function", "f"}
                               << QVector<double>{0.5, 1, 1.5};
    }

    void isosurfaceValues() {
        QFETCH(QStringList, args);
        QFETCH(QVector<double>, levels);
        QTemporaryDir dir;
        const QString in = testutil::writeFile(dir, "grid.dat", gridText());
        const Run r = cli(QStringList{"isosurface", in, dir.filePath("iso.vtk")} + args);
        QCOMPARE(r.code, 0);
        ModelClass back;
        QCOMPARE(loadModelFile(&back, dir.filePath("iso.vtk"), ViewConfig()), 0);
        // Counts the points found at each level: every point must lie on some level and every
        // level needs at least one point.
        QVector<int> seen(levels.size(), 0);
        for (const Mesh* m : back.meshes)
            for (int v = 0; v < m->CountOfVertices; ++v) {
                const double x = m->Vertices[3 * size_t(v)];
                int hit = -1;
                for (int l = 0; l < levels.size(); ++l)
                    if (std::fabs(x - levels[l]) < 1e-6) hit = l;
                QVERIFY2(hit >= 0, qPrintable(QString("point at x = %1").arg(x)));
                ++seen[hit];
            }
        for (int n : seen) QVERIFY(n > 0);
    }

    void failures_data() {
        QTest::addColumn<QStringList>("args");  // after the command, IN and OUT
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Code 2 marks options the tool rejects before loading; code 1 marks a run that loads but
        // yields nothing, such as a plane outside [0, 2] or a level beyond f's range.
        QTest::newRow("zero normal") << QStringList{"--point", "0,0,0", "--normal", "0,0,0"} << "cut" << 2
                                     << "Invalid normal";
        QTest::newRow("two numbers") << QStringList{"--point", "0,0,0", "--normal", "1,0"} << "cut" << 2
                                     << "--normal";
        QTest::newRow("no normal") << QStringList{"--point", "0,0,0"} << "cut" << 2 << "--normal";
        QTest::newRow("plane misses")
            << QStringList{"--point", "-1,0,0", "--normal", "1,0,0"} << "cut" << 1 << "There is no points";
        QTest::newRow("no level inside")
            << QStringList{"--values", "5"} << "isosurface" << 1 << "There is no points";
        QTest::newRow("only nan") << QStringList{"--values", "nan"} << "isosurface" << 1
                                  << "There is no points";
        QTest::newRow("values and count")
            << QStringList{"--values", "1", "--count", "2"} << "isosurface" << 2 << "either";
        QTest::newRow("count 0") << QStringList{"--count", "0"} << "isosurface" << 2 << "--count";
        QTest::newRow("not a number") << QStringList{"--values", "1,x"} << "isosurface" << 2 << "--values";
        QTest::newRow("empty value") << QStringList{"--values", "1,,2"} << "isosurface" << 2 << "--values";
        QTest::newRow("trailing comma") << QStringList{"--values", "1,"} << "isosurface" << 2 << "--values";
        // Four numbers for a point, one of them empty, is rejected as a bad --point.
        QTest::newRow("empty coordinate")
            << QStringList{"--point", "-5,,0,0", "--normal", "1,0,0"} << "cut" << 2 << "--point";
        QStringList many;
        // i runs from 0 to 1000 inclusive, so 1001 values, one past the bound.
        for (int i = 0; i <= 1000; ++i) many << QString::number(i * 0.001);
        QTest::newRow("1001 values") << QStringList{"--values", many.join(',')} << "isosurface" << 2
                                     << "--values needs 1 to 1000 numbers";
        QTest::newRow("count 1001") << QStringList{"--count", "1001"} << "isosurface" << 2
                                    << "--count needs a whole number from 1 to 1000";
        // Once an overflow in the level loop, and a memory abort.
        QTest::newRow("count int max")
            << QStringList{"--count", "2147483647"} << "isosurface" << 2 << "--count";
        // 3e8 fits in an int but is over 1000, so it is rejected as usage.
        QTest::newRow("count 3e8") << QStringList{"--count", "300000000"} << "isosurface" << 2 << "--count";
        // 2147483648 does not fit in an int and is rejected rather than wrapped.
        QTest::newRow("count beyond int")
            << QStringList{"--count", "2147483648"} << "isosurface" << 2 << "--count";
        // A function name the model does not have fails with code 1 after loading.
        QTest::newRow("unknown function")
            << QStringList{"--count", "2", "--function", "g"} << "isosurface" << 1 << "no vertex function";
    }

    // The bound itself is allowed: every one of 1000 levels inside the range gives a zone.
    void countAtTheBound() {
        QTemporaryDir dir;
        const QString in = testutil::writeFile(dir, "grid.dat", gridText());
        // 1000 is the largest count allowed and must succeed.
        const Run r = cli({"isosurface", in, dir.filePath("iso.vtk"), "--count", "1000"});
        QCOMPARE(r.code, 0);
        ModelClass back;
        QCOMPARE(loadModelFile(&back, dir.filePath("iso.vtk"), ViewConfig()), 0);
        // Every level inside f's range gives a zone of at least one triangle or quad, so 1000
        // levels give at least 1000.
        QVERIFY(count(back, 3) + count(back, 4) >= 1000);
    }

    void failures() {
        QFETCH(QStringList, args);
        QFETCH(QString, command);
        QFETCH(int, code);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString in = testutil::writeFile(dir, "grid.dat", gridText());
        // Every row writes to out.off, whatever command it uses.
        const Run r = cli(QStringList{command, in, dir.filePath("out.off")} + args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // No failing run, whether usage or after loading, may leave an output file behind.
        QVERIFY(!QFile::exists(dir.filePath("out.off")));
    }
};

// Runs with a core application and no GUI.
QTEST_GUILESS_MAIN(CliDerivedTest)
#include "test_cli_derived.moc"
