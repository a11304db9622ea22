// polyvane-cli render with no display: every image format, and the failures a user meets (a
// file that does not load, an output that cannot be written, bad options).
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QImage>
#include <algorithm>
#include <cstring>

#include "formats/loadresult.h"
#include "testutil.h"

namespace {

const QString kOctahedron = QStringLiteral(POLYVANE_SOURCE_DIR "/examples/octahedron.off");

// Runs polyvane-cli with `args` and no display in its environment, whatever the test has.
testutil::CliRun render(const QStringList& args, const QString& cli = QStringLiteral(POLYVANE_CLI)) {
    // Every test runs the CLI as a separate process through this helper. That keeps the exit code
    // and stderr apart from the test's own process. A crash and a timeout both come back as code
    // -1, so checks against 0, 1 or 2 fail for them too.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Dropping these three variables means the child finds no display, whatever the test's own
    // environment has. Every run therefore takes the headless path.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // Leak detection is off for AddressSanitizer builds, so a leak report cannot change the exit
    // code these tests compare.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    p.setProcessEnvironment(env);
    p.start(cli, QStringList{QStringLiteral("render")} + args);
    // A run still going after two minutes gives code -1 with the text "timed out" in place of
    // stderr.
    if (!p.waitForFinished(120000)) return {-1, {}, QStringLiteral("timed out")};
    // A process that did not exit normally, for example one killed by a signal, reports -1 rather
    // than its exit code.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// The names in `folder`, as the system spells them.
QList<QByteArray> namesIn(const QByteArray& folder) {
    // Lists the folder with readdir, so names come back as raw bytes with no QString decoding. An
    // unopenable folder yields an empty list.
    QList<QByteArray> names;
    if (DIR* d = opendir(folder.constData())) {
        while (const dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names << e->d_name;
        closedir(d);
    }
    // Sorting makes the result independent of readdir's order, so it can be compared with an
    // expected list.
    std::sort(names.begin(), names.end());
    return names;
}

// Opens by raw byte path with POSIX open, so the name is never converted. QFile then adopts the
// descriptor and closes it itself. Either step failing gives an empty array.
QByteArray readNative(const QByteArray& path) {
    QFile f;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return QByteArray();
    return f.readAll();
}

// printf's octal escapes for every byte outside printable ASCII.
QByteArray escaped(const QByteArray& name) {
    // Printable ASCII passes through, except backslash and percent. Every other byte becomes a
    // backslash and three octal digits: 0xE9 becomes \351, and '%' becomes \045, so printf does
    // not take it as a format.
    QByteArray out;
    for (const char c : name)
        out += uchar(c) >= 0x20 && uchar(c) < 0x7f && c != '\\' && c != '%'
                   ? QByteArray(1, c)
                   : "\\" + QByteArray::number(uchar(c), 8).rightJustified(3, '0');
    return out;
}

// Compares each of red, green and blue within tol and ignores alpha. For example, with tol 10,
// pixel (214,208,200) is near (208,208,208) because the differences are 6, 0 and 8.
bool near(QRgb c, int r, int g, int b, int tol) {
    return std::abs(qRed(c) - r) <= tol && std::abs(qGreen(c) - g) <= tol && std::abs(qBlue(c) - b) <= tol;
}

}  // namespace

class CliRenderTest : public QObject {
    Q_OBJECT
private slots:
    // Tolerance is 0 for the lossless PNG and BMP and 10 for JPEG. An empty background means the
    // CLI's default is expected.
    void rasterImages_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("background");  // empty: the default
        QTest::addColumn<int>("tolerance");       // JPEG is lossy
        QTest::newRow("png") << "out.png"
                             << "" << 0;
        QTest::newRow("jpg") << "out.jpg"
                             << "" << 10;
        QTest::newRow("jpeg, own background") << "out.jpeg"
                                              << "#204060" << 10;
        QTest::newRow("bmp, own background") << "out.bmp"
                                             << "#FF8000" << 0;
    }
    // Renders 160x120 and checks the size and two background pixels. It also checks that the
    // model's front face is blue and that no other file was created.
    void rasterImages() {
        QFETCH(QString, name);
        QFETCH(QString, background);
        QFETCH(int, tolerance);
        QTemporaryDir dir;
        const QString out = dir.filePath(name);
        QStringList args = {kOctahedron, out, "--size", "160x120"};
        // --background is passed only when the row supplies one, so the other rows exercise the
        // default.
        if (!background.isEmpty()) args << "--background" << background;
        const testutil::CliRun r = render(args);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QImage img(out);
        QCOMPARE(img.size(), QSize(160, 120));
        // #D0D0D0 is the expected default. The pixels (2,2) and (157,117) lie two pixels inside
        // opposite corners, where the fitted model is not drawn.
        const QColor bg(background.isEmpty() ? QStringLiteral("#D0D0D0") : background);
        QVERIFY(near(img.pixel(2, 2), bg.red(), bg.green(), bg.blue(), tolerance));
        QVERIFY(near(img.pixel(157, 117), bg.red(), bg.green(), bg.blue(), tolerance));
        // The octahedron fitted and centred, lit from the front: its front colour is blue (away
        // from the axes through the centre).
        const QRgb centre = img.pixel(105, 35);
        // Passes only if blue dominates: blue above 100 while red and green stay below 60. On
        // failure the pixel's colour name is printed.
        QVERIFY2(qBlue(centre) > 100 && qRed(centre) < 60 && qGreen(centre) < 60,
                 qPrintable(QColor(centre).name()));
        // Exactly the requested file remains, so no temporary or side file was left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
    }

    // The magic bytes open each format. The inside text appears only once geometry has been drawn,
    // so a bare header does not pass.
    void vectorFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("magic");
        QTest::addColumn<QByteArray>("inside");  // something only a drawn frame writes
        QTest::newRow("svg") << "out.svg" << QByteArray("<?xml") << QByteArray("<polygon");
        QTest::newRow("pdf") << "out.pdf" << QByteArray("%PDF-") << QByteArray("/Type /Page");
        QTest::newRow("ps") << "out.ps" << QByteArray("%!PS-Adobe") << QByteArray("showpage");
    }
    void vectorFiles() {
        QFETCH(QString, name);
        QFETCH(QByteArray, magic);
        QFETCH(QByteArray, inside);
        QTemporaryDir dir;
        const QString out = dir.filePath(name);
        // No --size is given here; only the iso view is chosen.
        const testutil::CliRun r = render({kOctahedron, out, "--view", "iso"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QByteArray bytes = testutil::readFile(out);
        QVERIFY(bytes.startsWith(magic));
        QVERIFY(bytes.contains(inside));
    }

    // The loader's own message, exit 1, and no picture.
    void inputThatDoesNotLoad_data() {
        // The expected code is stored as an int from the LoadResult enum.
        QTest::addColumn<QByteArray>("text");  // empty: no such file
        QTest::addColumn<int>("code");
        QTest::newRow("missing") << QByteArray() << int(LoadResult::OpenError);
        QTest::newRow("not an OFF file") << QByteArray("hello\n") << int(LoadResult::FileTypeError);
        // The header promises 3 vertices and 1 face, but only two vertex lines follow, so reading
        // runs out early.
        QTest::newRow("cut short") << QByteArray("OFF\n3 1 0\n0 0 0\n1 0 0\n")
                                   << int(LoadResult::UnexpectedEnd);
    }
    void inputThatDoesNotLoad() {
        QFETCH(QByteArray, text);
        QFETCH(int, code);
        QTemporaryDir dir;
        const QString in =
            text.isEmpty() ? dir.filePath("absent.off") : testutil::writeFile(dir, "bad.off", text);
        ModelClass model;
        // The file is loaded in-process first, so the expected code is what the library loader
        // returns. The CLI's message is then matched against the text for that same code.
        QCOMPARE(loadModelFile(&model, in, ViewConfig()), code);
        // The octahedron, which loads, comes first and the bad file second. Exit 1 with no picture
        // shows that one failing input stops the whole render.
        const testutil::CliRun r = render({kOctahedron, in, dir.filePath("out.png")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QString::fromUtf8(loadResultText(code))), qPrintable(r.err));
        QVERIFY(r.err.contains(in));
        QVERIFY(!QFile::exists(dir.filePath("out.png")));
    }

    // A message, exit 1, and nothing left behind: not even the half-written temporary file.
    void outputThatCannotBeWritten_data() {
        // "folder.png" names the directory the test creates; the other rows write into a subfolder
        // that never exists.
        QTest::addColumn<QString>("out");
        QTest::newRow("a folder") << "folder.png";
        QTest::newRow("in a missing folder") << "missing/out.png";
        QTest::newRow("vector, in a missing folder") << "missing/out.svg";
    }
    void outputThatCannotBeWritten() {
        QFETCH(QString, out);
        QTemporaryDir dir;
        // The directory is created for every row, so each row has the same starting contents.
        QVERIFY(QDir(dir.path()).mkdir("folder.png"));
        // This listing is taken before the run, so anything the CLI leaves behind, a temporary
        // file included, shows up as a difference.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const testutil::CliRun r = render({kOctahedron, dir.filePath(out)});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(dir.filePath(out) + ": cannot write the image"), qPrintable(r.err));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        // Nothing was written inside the directory that was named as the output.
        QVERIFY(QDir(dir.filePath("folder.png")).isEmpty());
    }

    // Each row gives extra options, an output name (empty means none) and a substring expected in
    // stderr.
    void usageErrors_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("message");
        QTest::newRow("no output") << QStringList() << ""
                                   << "at least one IN and OUT";
        QTest::newRow("unknown ending") << QStringList() << "out.tiff"
                                        << "OUT must end in";
        QTest::newRow("unknown view") << QStringList{"--view", "diagonal"} << "out.png"
                                      << "unknown view diagonal";
        QTest::newRow("faces mode out of range") << QStringList{"--faces", "6"} << "out.png"
                                                 << "unknown faces mode 6";
        QTest::newRow("unknown edges mode") << QStringList{"--edges", "inner"} << "out.png"
                                            << "unknown edges mode";
        QTest::newRow("background without #") << QStringList{"--background", "D0D0D0"} << "out.png"
                                              << "#RRGGBB";
        QTest::newRow("size without height") << QStringList{"--size", "800"} << "out.png"
                                             << "--size takes WxH";
        QTest::newRow("size zero") << QStringList{"--size", "0x10"} << "out.png"
                                   << "--size takes WxH";
        // The octahedron example has no functions, hence "(it has none)" in the message.
        QTest::newRow("unknown function") << QStringList{"--function", "Pressure"} << "out.png"
                                          << "has no function Pressure (it has none)";
        QTest::newRow("option without value") << QStringList{"--view"} << "out.png"
                                              << "--view needs a value";
    }
    // Exit code 2 marks usage errors, apart from the 1 used for load and write failures. The
    // folder must stay empty.
    void usageErrors() {
        QFETCH(QStringList, options);
        QFETCH(QString, out);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QStringList args{kOctahedron};
        // The no-output row passes only the input, so the CLI sees fewer than one IN and one OUT.
        if (!out.isEmpty()) args << dir.filePath(out);
        const testutil::CliRun r = render(args + options);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // The grid example is rendered twice to the same path: once coloured by its Pressure function
    // and once plain.
    void functionByName() {
        QTemporaryDir dir;
        const QString out = dir.filePath("out.png");
        const QString grid = QStringLiteral(POLYVANE_SOURCE_DIR "/examples/grid-pressure.dat");
        testutil::CliRun r = render({grid, out, "--function", "Pressure", "--size", "100x100"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The image is read now because the second render overwrites the same file.
        const QImage coloured(out);
        r = render({grid, out, "--size", "100x100"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QImage plain(out);
        // The palette runs over hues; the plain faces are one lit blue.
        QSet<QRgb> hues;
        // Fifteen pixels along row 50 (x = 20, 24, …, 76) are sampled. The 0xF0F0F0 mask keeps the
        // top four bits of each channel, so close shades count as one colour. More than 3 distinct
        // colours means a palette was applied.
        for (int x = 20; x < 80; x += 4) hues.insert(coloured.pixel(x, 50) & 0xF0F0F0);
        QVERIFY2(hues.size() > 3, qPrintable(QString::number(hues.size())));
        QVERIFY(coloured != plain);
    }

    // This goes through testutil::runCli, not render(), so no "render" word is put before the
    // arguments.
    void usageListsTheCommand() {
        const testutil::CliRun r = testutil::runCli({"--help"});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains("polyvane-cli render IN... OUT"));
        QVERIFY(r.out.contains("--view    front (default), back, left, right, top, bottom or iso"));
    }

    // Names whose bytes are not UTF-8, in and out: the picture of exactly that file goes to
    // exactly that name (a QString on the way would turn \xe9 into U+FFFD and miss both).
    void nonUtf8Names_data() {
        // The names are raw bytes. 0xE9 and 0xFF standing alone are not valid UTF-8.
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("png") << QByteArray("\xe9t\xe9.png") << QByteArray("\x89PNG");
        QTest::newRow("svg, through gl2ps") << QByteArray("\xff.svg") << QByteArray("<?xml");
    }
    void nonUtf8Names() {
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, magic);
        QTemporaryDir dir;
        // The file is copied under a plain name and then renamed with rename(2), because QFile
        // takes its names as QString.
        QVERIFY(QFile::copy(kOctahedron, dir.filePath("x")));
        // encodeName gives the folder path as bytes for the POSIX calls that follow.
        const QByteArray folder = QFile::encodeName(dir.path());
        // QTemporaryDir cannot remove names Qt cannot spell.
        struct Cleanup {
            QByteArray folder;
            ~Cleanup() {
                // Deletes every entry by its raw name, so QTemporaryDir can remove an empty
                // folder. It runs even when a QVERIFY returns early.
                for (const QByteArray& name : namesIn(folder)) ::unlink((folder + '/' + name).constData());
            }
        } cleanup{folder};
        const QByteArray in = "caf\xe9.off";
        QVERIFY(::rename((folder + "/x").constData(), (folder + '/' + in).constData()) == 0);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        // The child's locale is set to UTF-8, in which these name bytes are not valid text.
        env.insert("LC_ALL", "C.UTF-8");
        p.setProcessEnvironment(env);
        // The shell hands the bytes over as they are; QProcess would encode a QString.
        p.start("/bin/sh",
                {"-c", "exec \"$0\" render \"$1/$(printf \"$2\")\" \"$1/$(printf \"$3\")\" --size 160x120",
                 QStringLiteral(POLYVANE_CLI), dir.path(), QString::fromLatin1(escaped(in)),
                 QString::fromLatin1(escaped(out))});
        // In the shell command, $0 is the CLI and $1 the folder. $2 and $3 are the escaped names,
        // which printf turns back into raw bytes inside the command substitution.
        QVERIFY(p.waitForFinished(120000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(err));
        // Exactly the input and output names are left, compared after sorting. A file under a
        // re-encoded name would make the lists differ.
        QCOMPARE(namesIn(folder), (QList<QByteArray>{in, out}));
        // The file is read by its raw byte path, since a QString path would not reach it.
        const QByteArray bytes = readNative(folder + '/' + out);
        QVERIFY(bytes.startsWith(magic));
        if (out.endsWith(".png")) {
            const QImage img = QImage::fromData(bytes);
            QCOMPARE(img.size(), QSize(160, 120));
            const QRgb centre = img.pixel(105, 35);  // the octahedron's blue front, as above
            QVERIFY2(qBlue(centre) > 100 && qRed(centre) < 60 && qGreen(centre) < 60,
                     qPrintable(QColor(centre).name()));
        } else {
            QVERIFY(bytes.contains("<polygon"));
        }
    }

    // polyvane-cli alone, without the program that draws: a message, not a crash or a hang.
    void missingRenderProgram() {
        // Copies the CLI alone into an empty folder with only owner read and execute permission.
        // The expected message names polyvane-render beside the copy's own path.
        QTemporaryDir dir;
        const QString lone = dir.filePath("polyvane-cli");
        QVERIFY(QFile::copy(QStringLiteral(POLYVANE_CLI), lone));
        QVERIFY(QFile::setPermissions(lone, QFile::ReadOwner | QFile::ExeOwner));
        const testutil::CliRun r = render({kOctahedron, dir.filePath("out.png")}, lone);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("cannot run " + dir.filePath("polyvane-render")), qPrintable(r.err));
        QVERIFY(!QFile::exists(dir.filePath("out.png")));
    }
};

// Runs the tests with no GUI application object, matching the display-free processes they start.
QTEST_GUILESS_MAIN(CliRenderTest)
#include "test_cli_render.moc"
