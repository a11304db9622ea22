// polyvane-cli as a user runs it: the info report, exit codes and convert's naming rules.
#include <dirent.h>
#include <unistd.h>

#include <QTextCodec>
#include <algorithm>

#include "formats/textio.h"
#include "testutil.h"

namespace {

using Run = testutil::CliRun;
// Each call runs the tool with the given arguments and returns its exit code, stdout and stderr.
const auto cli = testutil::runCli;

// A unit square of 4 points and 2 triangles; each point line carries one extra number, read as the
// one vertex function, and each face line one extra number, read back as materials 5 and 6.
const QByteArray kScalarSquare = "COFF\n4 2\n0 0 0 1\n1 0 0 2\n1 1 0 3\n0 1 0 4\n3 0 1 2 5\n3 0 2 3 6\n";

}  // namespace

class CliTest : public QObject {
    Q_OBJECT
private slots:
    void infoReport() {
        QTemporaryDir dir;
        const QString path = testutil::writeFile(dir, "square.off", kScalarSquare);
        const Run r = cli({"info", path});
        QCOMPARE(r.code, 0);
        // The report names the file without its folder; each triangle has area 0.5, and 4 points,
        // 5 edges and 2 faces give Euler characteristic 4 - 5 + 2 = 1, with all 4 points and the 4
        // outer edges on the boundary.
        QCOMPARE(r.out, QString("Model: square.off\n"
                                "File info:\n"
                                "Count of zones = 1\n"
                                "Count of points = 4\n"
                                "Count of 3 -gons = 2\n"
                                "Count of functions = 1\n"
                                "\n"
                                "Model info:\n"
                                "Min area of N-gon = 0.5\n"
                                "Max area of N-gon = 0.5\n"
                                "Euler characteristic = 1\n"
                                "Count of lost vertices = 0\n"
                                "Count of outer vertices = 4\n"
                                "Count of inner vertices = 0\n"
                                "Count of boundary edges = 4\n"
                                "Count of boundary vertices = 4\n"
                                "Vertex function #0 = \"Variable0\"\n"
                                "\n"));
        // A successful run writes nothing to stderr.
        QCOMPARE(r.err, QString());
    }

    // A path of bytes that are not UTF-8, as a shell passes it.
    void nonUtf8Argument() {
        QTemporaryDir dir;
        // writeFile returns the path it wrote, empty when it failed.
        QVERIFY(!testutil::writeFile(dir, "x", kScalarSquare).isEmpty());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Leak reports of a sanitizer build are switched off, so they can neither change the exit
        // code nor add to stderr.
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        // A fixed locale makes the tool turn the name bytes into a path the same way on every
        // machine.
        env.insert("LC_ALL", "C.UTF-8");
        p.setProcessEnvironment(env);
        // The shell renames x to a name with the bytes FF and E9, then runs the tool on it.
        p.start(
            "/bin/sh",
            {"-c", "f=$(printf '%s/\\377\\351.off' \"$1\") && mv \"$1/x\" \"$f\" && exec \"$0\" info \"$f\"",
             QStringLiteral(POLYVANE_CLI), dir.path()});
        // A tool that hangs fails the test after 60 s instead of blocking the run.
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // Both a normal exit and code 0 are needed; stderr is shown when they are not.
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(err));
        // A report with the face count proves the file was opened under its raw byte name.
        QVERIFY(p.readAllStandardOutput().contains("Count of 3 -gons = 2\n"));
    }

    // Converting to a name of bytes that are not UTF-8 writes a file of exactly that name.
    void nonUtf8Output() {
        // The test process uses the same locale codec as the tool, so encodeName and
        // decodeFileName below give the bytes the tool itself uses.
        QTextCodec::setCodecForLocale(QTextCodec::codecForMib(106));  // as the tool runs
        QTemporaryDir dir;
        QVERIFY(!testutil::writeFile(dir, "in.off", kScalarSquare).isEmpty());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        env.insert("LC_ALL", "C.UTF-8");
        p.setProcessEnvironment(env);
        p.start("/bin/sh", {"-c", "exec \"$0\" convert \"$1/in.off\" \"$(printf '%s/\\351.off' \"$1\")\"",
                            QStringLiteral(POLYVANE_CLI), dir.path()});
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(err));
        // Opened by its bytes: the file is there under exactly that name.
        const QByteArray written = QFile::encodeName(dir.path()) + "/\xe9.off";
        // access works on raw bytes, so this checks the exact name without going through QString.
        QVERIFY(::access(written.constData(), R_OK) == 0);
        ModelClass back;
        // decodeFileName turns the raw bytes into a QString that loadModelFile opens as the same
        // file.
        QCOMPARE(loadModelFile(&back, decodeFileName(written), ViewConfig()), 0);
        QCOMPARE(back.meshes[0]->CountOfVertices, 4);
        // Nothing else beside the input: no temporary, no name spelled another way.
        QList<QByteArray> names;
        // readdir lists raw names, so a copy under another spelling or a leftover temporary would
        // appear as an extra entry.
        if (DIR* d = opendir(QFile::encodeName(dir.path()).constData())) {
            while (const dirent* e = readdir(d)) names << e->d_name;
            closedir(d);
        }
        // Sorted bytewise, so the list compares in one fixed order.
        std::sort(names.begin(), names.end());
        QCOMPARE(names, (QList<QByteArray>{".", "..", "in.off", "\xe9.off"}));
        ::unlink(written.constData());  // QTemporaryDir cannot remove a name Qt cannot spell
    }

    // A failing file is reported on stderr, the others still print; any failure gives 1.
    void infoFailures() {
        QTemporaryDir dir;
        const QString good = testutil::writeFile(dir, "good.off", kScalarSquare);
        const QString bad =
            testutil::writeFile(dir, "bad.off", "OFF\n4 1\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n1 0\n# pad\n");
        // The bad file comes first: its error must not stop the good one being reported, and the
        // missing file is reported too.
        const Run r = cli({"info", "--timing", bad, good, dir.filePath("missing.off")});
        // One failure among several files is enough for exit code 1.
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.startsWith("Model: good.off\n"));
        QVERIFY2(r.err.contains(bad + ": Error: there are less than two points in the face. (line 7)\n"),
                 qPrintable(r.err));
        QVERIFY2(r.err.contains(dir.filePath("missing.off") + ": Error opening file.\n"), qPrintable(r.err));
        // --timing adds one line of phase times to stderr for the file that loaded.
        QVERIFY2(
            r.err.contains(QRegularExpression(": load [0-9.]+ s, topology [0-9.]+ s, draw buffers [0-9.]+ s, "
                                              "report [0-9.]+ s")),
            qPrintable(r.err));
        // notes.txt does not exist, yet the message differs from that of missing.off, so its
        // unknown extension is judged before any opening.
        const Run unknown = cli({"info", dir.filePath("notes.txt")});
        QCOMPARE(unknown.code, 1);
        QVERIFY(unknown.err.contains("Unknown error open file."));
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no command") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"show", "a.off"};
        QTest::newRow("info without files") << QStringList{"info", "--timing"};
        QTest::newRow("unknown option") << QStringList{"info", "--fast", "a.off"};
        // --force belongs to convert only, so info rejects it like any unknown option.
        QTest::newRow("option of the other command") << QStringList{"info", "--force", "a.off"};
        QTest::newRow("convert with one path") << QStringList{"convert", "a.off"};
        QTest::newRow("convert with three paths") << QStringList{"convert", "a.off", "b.off", "c.off"};
    }
    void usageErrors() {
        QFETCH(QStringList, args);
        const Run r = cli(args);
        QCOMPARE(r.code, 2);
        // Every usage error is exactly one line on stderr, with code 2 and nothing on stdout.
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(r.out.isEmpty());
    }

    void help() {
        const Run r = cli({"--help"});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains("polyvane-cli info"));
        QVERIFY(r.out.contains("polyvane-cli convert"));
        // convert's format list is the writer table's.
        int count = 0;
        // writerTable gives the table of writers and sets `count`; the help text must name every
        // extension in it.
        const WriterEntry* writers = writerTable(&count);
        for (int i = 0; i < count; ++i) QVERIFY2(r.out.contains(writers[i].extension), writers[i].extension);
    }

    void convertWritesAndNames() {
        QTemporaryDir dir;
        const QString in = testutil::writeFile(dir, "in.off", kScalarSquare);
        const QString out = dir.filePath("copy.off");
        Run r = cli({"convert", in, out});
        QCOMPARE(r.code, 0);
        // On success convert prints the path it wrote, followed by a newline.
        QCOMPARE(r.out, out + "\n");
        ModelClass back;
        QCOMPARE(loadModelFile(&back, out, ViewConfig()), 0);
        // Index 3 holds the triangles; the two face numbers 5 and 6 come back as their materials.
        QCOMPARE(back.meshes[0]->CountOfPrimitives[3], 2);
        QCOMPARE(back.meshes[0]->Materials[3], (std::vector<int>{5, 6}));

        // Converting onto the very name chosen is a plain overwrite.
        QCOMPARE(cli({"convert", in, out}).code, 0);

        // "copy.v2.off" is written as "copy.off", which exists: refused unless forced.
        const QString dotted = dir.filePath("copy.v2.off");
        // copy.off is replaced by a file the refused conversion must leave untouched.
        QFile::remove(out);
        QVERIFY(testutil::writeFile(dir, "copy.off", "keep me").size() > 0);
        // The part between the dots is dropped, so copy.v2.off would become the existing copy.off;
        // without --force this fails with code 1 and names the option.
        r = cli({"convert", in, dotted});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("--force"), qPrintable(r.err));
        QCOMPARE(testutil::readFile(out), QByteArray("keep me"));
        r = cli({"convert", "--force", in, dotted});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, out + "\n");
        // Forced, the square overwrites copy.off, whose header now also carries an edge count of
        // 0, and no file under the dotted name is made.
        QVERIFY(testutil::readFile(out).startsWith("COFF\n4 2 0\n"));
        QVERIFY(!QFile::exists(dotted));
    }

    // What the target format cannot hold is one line on stderr; the conversion still succeeds.
    void convertWarnsOfWhatIsLeftOut_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("warning");
        // PLY and STL cannot hold the vertex function or the materials, so each gives one warning
        // line; VTK keeps both and stderr stays empty.
        QTest::newRow("PLY drops the function and the materials")
            << "out.ply"
            << "Not saved in the PLY file: vertex functions, materials.";
        QTest::newRow("STL drops them too") << "out.stl"
                                            << "Not saved in the STL file: vertex functions, materials.";
        QTest::newRow("VTK keeps both") << "out.vtk"
                                        << "";
    }
    void convertWarnsOfWhatIsLeftOut() {
        QFETCH(QString, name);
        QFETCH(QString, warning);
        QTemporaryDir dir;
        const QString in = testutil::writeFile(dir, "in.off", kScalarSquare);
        const QString out = dir.filePath(name);
        const Run r = cli({"convert", in, out});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, out + "\n");
        // A warning is prefixed with the output path and ": ".
        QCOMPARE(r.err, warning.isEmpty() ? QString() : out + ": " + warning + "\n");
    }

    void convertFailures() {
        QTemporaryDir dir;
        const QString in = testutil::writeFile(dir, "in.off", kScalarSquare);
        // An extension no writer knows fails with code 1 and some message.
        Run r = cli({"convert", in, dir.filePath("out.xyz")});
        QCOMPARE(r.code, 1);
        QVERIFY(!r.err.isEmpty());
        r = cli({"convert", dir.filePath("missing.off"), dir.filePath("out.off")});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("Error opening file."));
        // A missing input leaves no output file behind.
        QVERIFY(!QFile::exists(dir.filePath("out.off")));
        // A missing folder for the output gives the same opening error as a missing input.
        r = cli({"convert", in, dir.filePath("no/such/folder/out.off")});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("Error opening file."));
        // The companion of a Medit mesh cannot be written: the message names it, not the mesh.
        QVERIFY(QDir(dir.path()).mkdir("out.bb"));
        r = cli({"convert", in, dir.filePath("out.mesh")});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, dir.filePath("out.bb") + ": Error opening file.\n");
        QVERIFY(!QFile::exists(dir.filePath("out.mesh")));
    }
};

// Runs with a core application and no GUI.
QTEST_GUILESS_MAIN(CliTest)
#include "test_cli.moc"
