// What every writer owes the user: numbers that read back unchanged, no file replaced by a
// failed write, Medit companions that match their mesh, and a word about what a format drops.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTextCodec>
#include <QtTest>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "formats/loadresult.h"
#include "formats/textio.h"
#include "testutil.h"

namespace {

// A tetrahedron whose vertex 0 has x = `value`, with one vertex function equal to x.
ModelClass* tetraWith(double value) {
    auto* model = new ModelClass;
    Mesh* m = testutil::makeMesh({value, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, KIND_TETRAHEDRON, {0, 1, 2, 3});
    m->CountOfFunctions = 1;
    m->Functions = {{value, 1, 0, 0}};
    m->FunctionIsMaterial = {0};
    model->meshes.append(m);
    model->functionNames << "f";
    return model;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The writers and every file each one writes for the chosen name "model.x".
struct WriterRow {
    const char* filter;
    bool binary;
    QStringList files;
};
const WriterRow kWriterRows[] = {
    {"OFF(*.off)", false, {"model.off"}},
    {"MESH(*.mesh)", false, {"model.mesh", "model.bb"}},
    {"VTK(*.vtk)", false, {"model.vtk"}},
    {"OBJ(*.obj)", false, {"model.obj"}},
    {"PLY(*.ply)", false, {"model.ply"}},
    {"DAT(*.dat)", false, {"model.dat"}},
    {"StarCD(*.vrt)", false, {"model.vrt", "model.cel"}},
    {"STL(*.stl)", false, {"model.stl"}},
    {"STL(*.stl)", true, {"model.stl"}},
};

// A small file system that is full: every write to it fails once the data reach the disk.
class FullDisk {
public:
    FullDisk() {
        if (geteuid() != 0) {
            why_ = "mounting a small file system needs root";
            return;
        }
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", dir_.path()}) != 0) {
            why_ = "mount -t tmpfs failed";
            return;
        }
        mounted_ = true;
    }
    ~FullDisk() {
        if (mounted_) QProcess::execute("umount", {dir_.path()});
    }
    // Empty when the disk is there; otherwise why not.
    const char* unavailable() const { return why_; }
    QString path(const QString& name) const { return dir_.filePath(name); }
    bool fill() {
        QFile filler(path("filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size()) {
        }
        return true;
    }
    QStringList entries() const {
        return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    const char* why_ = nullptr;
};

// Every name in a folder as the system spells it, hidden files and links included.
QList<QByteArray> rawEntries(const QString& folder) {
    QList<QByteArray> names;
    if (DIR* d = opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names << e->d_name;
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

mode_t modeOf(const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

class WritersTest : public QObject {
    Q_OBJECT
private slots:
    // Values a float or six digits would change, written and read back bit for bit.
    void numbersSurvive_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("withFunction");  // the format keeps vertex functions
        const struct {
            const char* filter;
            bool functions;
        } writers[] = {{"OFF(*.off)", false},    {"MESH(*.mesh)", true}, {"VTK(*.vtk)", true},
                       {"OBJ(*.obj)", false},    {"PLY(*.ply)", false},  {"DAT(*.dat)", true},
                       {"StarCD(*.vrt)", false}, {"STL(*.stl)", false}};
        const struct {
            const char* name;
            double value;
        } values[] = {{"geo", 6378137.123},
                      {"0.1", 0.1},
                      {"subnormal", 1e-310},
                      {"beyond float", 1e39},
                      {"-0", -0.0},
                      {"largest", 1.7976931348623157e308},
                      {"17 digits", -0.30000000000000004}};
        for (const auto& w : writers)
            for (const auto& v : values)
                QTest::newRow(qPrintable(QString("%1 %2").arg(w.filter, v.name)))
                    << QString(w.filter) << v.value << w.functions;
    }
    void numbersSurvive() {
        QFETCH(QString, filter);
        QFETCH(double, value);
        QFETCH(bool, withFunction);
        std::unique_ptr<ModelClass> model(tetraWith(value));
        ModelClass back;
        QByteArray written;
        QCOMPARE(testutil::roundTrip(*model, filter, "n.x", back, &written), 0);
        QVERIFY(!back.meshes.isEmpty());
        const Mesh& r = *back.meshes[0];
        QVERIFY2(sameBits(r.Vertices[0], value), qPrintable(QString::number(r.Vertices[0], 'g', 17)));
        if (withFunction) {
            // The VTK reader keeps a blank after a scalar's name.
            int f = -1;
            for (int i = 0; i < back.functionNames.size(); ++i)
                if (back.functionNames[i].trimmed() == (filter.startsWith("MESH") ? "Variable0" : "f")) f = i;
            QVERIFY2(f >= 0, qPrintable(back.functionNames.join(',')));
            QVERIFY(sameBits(r.Functions[size_t(f)][0], value));
        }
        // A double stays a double wherever the header names the type.
        QVERIFY(!written.contains("float"));
    }

    // A full disk fails the save with 2 and leaves every old file as it was, no temporary
    // file behind; small outputs fail only at their final flush.
    void fullDiskKeepsOldFiles_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(kWriterRows)); ++i)
            QTest::newRow(
                qPrintable(QString(kWriterRows[i].filter) + (kWriterRows[i].binary ? " binary" : "")))
                << i;
    }
    void fullDiskKeepsOldFiles() {
        QFETCH(int, row);
        const WriterRow& w = kWriterRows[row];
        FullDisk disk;
        if (disk.unavailable()) QSKIP(disk.unavailable());
        for (const QString& name : w.files) {
            QFile old(disk.path(name));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old " + name.toUtf8());
        }
        QVERIFY(disk.fill());
        const QStringList before = disk.entries();
        std::unique_ptr<ModelClass> model(tetraWith(0.5));
        SaveOptions options;
        options.binary = w.binary;
        QCOMPARE(saveModelFile(model.get(), w.filter, disk.path("model.x"), options),
                 int(LoadResult::OpenError));
        for (const QString& name : w.files)
            QCOMPARE(testutil::readFile(disk.path(name)), "old " + name.toUtf8());
        QCOMPARE(disk.entries(), before);
    }

    // A name that is not UTF-8 is written under its very bytes, companions included, and
    // reads back.
    void nonUtf8Names_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<QByteArray>>("files");
        QTest::newRow("OFF") << "OFF(*.off)" << QList<QByteArray>{"caf\xe9.off"};
        QTest::newRow("MESH") << "MESH(*.mesh)" << QList<QByteArray>{"caf\xe9.bb", "caf\xe9.mesh"};
        QTest::newRow("StarCD") << "StarCD(*.vrt)" << QList<QByteArray>{"caf\xe9.cel", "caf\xe9.vrt"};
    }
    void nonUtf8Names() {
        QFETCH(QString, filter);
        QFETCH(QList<QByteArray>, files);
        // Qt's own conversion would pass Latin-1 bytes through in a Latin-1 locale.
        QTextCodec::setCodecForLocale(QTextCodec::codecForMib(106));
        QTemporaryDir dir;
        const QString chosen = decodeFileName(QFile::encodeName(dir.path()) + "/caf\xe9.x");
        std::unique_ptr<ModelClass> model(tetraWith(0.5));
        QCOMPARE(saveModelFile(model.get(), filter, chosen, SaveOptions()), 0);
        QCOMPARE(rawEntries(dir.path()), files);
        ModelClass back;
        const QString written = decodeFileName(QFile::encodeName(dir.path()) + '/' + files.last());
        QCOMPARE(loadModelFile(&back, written, ViewConfig()), 0);
        QCOMPARE(back.meshes.size(), 1);
        QCOMPARE(back.meshes[0]->CountOfVertices, 4);
        // QTemporaryDir cannot remove a name Qt cannot spell.
        for (const QByteArray& name : files)
            ::unlink((QFile::encodeName(dir.path()) + '/' + name).constData());
    }

    // When a later file of a set cannot take its place (a folder with files in it stands
    // there), the files already replaced get their old bytes back and the failure names the
    // later file. A stale companion that cannot go undoes the save the same way.
    void laterFailureRestoresEarlierFiles_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("values");  // the model has vertex values (a MESH companion)
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("folder");
        QTest::newRow("MESH companion") << "MESH(*.mesh)" << true << "model.mesh"
                                        << "model.bb";
        QTest::newRow("MESH stale companion") << "MESH(*.mesh)" << false << "model.mesh"
                                              << "model.bb";
        QTest::newRow("StarCD cells") << "StarCD(*.vrt)" << true << "model.vrt"
                                      << "model.cel";
    }
    void laterFailureRestoresEarlierFiles() {
        QFETCH(QString, filter);
        QFETCH(bool, values);
        QFETCH(QString, kept);
        QFETCH(QString, folder);
        QTemporaryDir dir;
        const QByteArray old = "old bytes\n";
        testutil::writeFile(dir, kept, old);
        QVERIFY(QFile::setPermissions(dir.filePath(kept), QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(QDir(dir.path()).mkpath(folder + "/inside"));
        std::unique_ptr<ModelClass> model(tetraWith(0.5));
        if (!values) {
            model->meshes[0]->CountOfFunctions = 0;
            model->meshes[0]->Functions.clear();
            model->meshes[0]->FunctionIsMaterial.clear();
            model->functionNames.clear();
        }
        takeFailedFile();
        QCOMPARE(saveModelFile(model.get(), filter, dir.filePath("model.x"), SaveOptions()),
                 int(LoadResult::OpenError));
        QCOMPARE(takeFailedFile(), dir.filePath(folder));
        QCOMPARE(testutil::readFile(dir.filePath(kept)), old);
        QCOMPARE(modeOf(dir.filePath(kept)), mode_t(0600));
        QCOMPARE(rawEntries(dir.path()), (QList<QByteArray>{folder.toUtf8(), kept.toUtf8()}));
        QCOMPARE(rawEntries(dir.filePath(folder)), QList<QByteArray>{"inside"});
    }

    // Where an old file cannot take a second name (link fails as on a file system without hard
    // links, or on a file at its link limit) it is moved aside instead: a pair still saves
    // whole with nothing left beside it, and a later failure (a folder standing at the second
    // name) puts the first old file back, bytes and mode.
    void withoutHardLinks_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("laterFails");
        QTest::newRow("no links, saved") << int(EPERM) << false;
        QTest::newRow("no links, later failure") << int(EPERM) << true;
        QTest::newRow("link limit, saved") << int(EMLINK) << false;
        QTest::newRow("link limit, later failure") << int(EMLINK) << true;
    }
    void withoutHardLinks() {
        QFETCH(int, error);
        QFETCH(bool, laterFails);
        static int linkError;
        static int linkCalls;
        linkError = error;
        linkCalls = 0;
        const LinkCall failingLink = [](const char*, const char*) {
            ++linkCalls;
            errno = linkError;
            return -1;
        };
        QTemporaryDir dir;
        const QByteArray old = "old vertices\n";
        testutil::writeFile(dir, "model.vrt", old);
        QVERIFY(QFile::setPermissions(dir.filePath("model.vrt"), QFile::ReadOwner | QFile::WriteOwner));
        if (laterFails)
            QVERIFY(QDir(dir.path()).mkpath("model.cel/inside"));
        else
            testutil::writeFile(dir, "model.cel", "old cells\n");
        const std::string vertices = "new vertices\n", cells = "new cells\n";
        takeFailedFile();
        const int result = writeFiles(
            {{dir.filePath("model.vrt"), &vertices}, {dir.filePath("model.cel"), &cells}}, failingLink);
        QVERIFY(linkCalls > 0);
        QCOMPARE(rawEntries(dir.path()), (QList<QByteArray>{"model.cel", "model.vrt"}));
        if (laterFails) {
            QCOMPARE(result, int(LoadResult::OpenError));
            QCOMPARE(takeFailedFile(), dir.filePath("model.cel"));
            QCOMPARE(testutil::readFile(dir.filePath("model.vrt")), old);
            QCOMPARE(rawEntries(dir.filePath("model.cel")), QList<QByteArray>{"inside"});
        } else {
            QCOMPARE(result, 0);
            QCOMPARE(testutil::readFile(dir.filePath("model.vrt")), QByteArray("new vertices\n"));
            QCOMPARE(testutil::readFile(dir.filePath("model.cel")), QByteArray("new cells\n"));
        }
        QCOMPARE(modeOf(dir.filePath("model.vrt")), mode_t(0600));
    }

    // A replaced file keeps its permission bits, a new one gets those of any new file, and a
    // save through a symbolic link replaces the file it names and leaves the link a link.
    void replaceKeepsModeAndLinks() {
        QTemporaryDir dir;
        std::unique_ptr<ModelClass> model(tetraWith(0.5));
        const QString kept = testutil::writeFile(dir, "kept.off", "old");
        QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QCOMPARE(saveModelFile(model.get(), "OFF(*.off)", kept, SaveOptions()), 0);
        QCOMPARE(modeOf(kept), mode_t(0640));
        QVERIFY(testutil::readFile(kept).startsWith("OFF"));

        const mode_t mask = ::umask(027);
        const int made = saveModelFile(model.get(), "OFF(*.off)", dir.filePath("new.off"), SaveOptions());
        ::umask(mask);
        QCOMPARE(made, 0);
        QCOMPARE(modeOf(dir.filePath("new.off")), mode_t(0640));

        testutil::writeFile(dir, "real.off", "old");
        QVERIFY(QFile::link("real.off", dir.filePath("link.off")));
        QCOMPARE(saveModelFile(model.get(), "OFF(*.off)", dir.filePath("link.off"), SaveOptions()), 0);
        QCOMPARE(QFileInfo(dir.filePath("link.off")).symLinkTarget(), dir.filePath("real.off"));
        QVERIFY(testutil::readFile(dir.filePath("real.off")).startsWith("OFF"));
        QCOMPARE(rawEntries(dir.path()), (QList<QByteArray>{"kept.off", "link.off", "new.off", "real.off"}));
    }

    // A file its owner made read-only is not replaced, though the folder would allow it.
    void readOnlyFileIsKept() {
        QTemporaryDir dir;
        const QString path = testutil::writeFile(dir, "ro.off", "old");
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
        std::unique_ptr<ModelClass> model(tetraWith(0.5));
        // Root may write anything: save as nobody, who may write the folder but not the file.
        const bool root = geteuid() == 0;
        if (root) QVERIFY(::seteuid(65534) == 0);
        const int result = saveModelFile(model.get(), "OFF(*.off)", path, SaveOptions());
        if (root) QVERIFY(::seteuid(0) == 0);
        QCOMPARE(result, int(LoadResult::OpenError));
        QCOMPARE(testutil::readFile(path), QByteArray("old"));
        QCOMPARE(rawEntries(dir.path()), QList<QByteArray>{"ro.off"});
    }

    // Converting a file onto itself on a full disk: exit 1 with the code's message, file kept.
    void fullDiskCli() {
        FullDisk disk;
        if (disk.unavailable()) QSKIP(disk.unavailable());
        const QByteArray text = "OFF\n4 1 0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 1 2\n";
        QFile file(disk.path("a.off"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        QVERIFY(disk.fill());
        const testutil::CliRun r = testutil::runCli({"convert", disk.path("a.off"), disk.path("a.off")});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, disk.path("a.off") + ": " + loadResultText(LoadResult::OpenError) + "\n");
        QCOMPARE(testutil::readFile(disk.path("a.off")), text);
    }

    // A companion that cannot be written leaves the mesh file as it was.
    void meditWritesBothOrNeither() {
        QTemporaryDir dir;
        testutil::writeFile(dir, "model.mesh", "old mesh");
        QVERIFY(QDir(dir.path()).mkdir("model.bb"));  // nothing can replace a folder
        std::unique_ptr<ModelClass> model(tetraWith(0.5));
        QCOMPARE(saveModelFile(model.get(), "MESH(*.mesh)", dir.filePath("model.mesh"), SaveOptions()),
                 int(LoadResult::OpenError));
        QCOMPARE(testutil::readFile(dir.filePath("model.mesh")), QByteArray("old mesh"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"model.mesh"});
    }

    // A model without values replacing one that had them takes the old companion with it:
    // it would otherwise be read back as functions of the new model.
    void meditDropsTheReplacedCompanion() {
        QTemporaryDir dir;
        testutil::writeFile(dir, "model.mesh", "old mesh");
        testutil::writeFile(dir, "model.bb", "3 1 4 2\n1 2 3 4\n");
        ModelClass model;
        model.meshes.append(testutil::makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, 3, {0, 1, 2}));
        QCOMPARE(saveModelFile(&model, "MESH(*.mesh)", dir.filePath("model.mesh"), SaveOptions()), 0);
        QVERIFY(!QFile::exists(dir.filePath("model.bb")));
        ModelClass back;
        QCOMPARE(loadModelFile(&back, dir.filePath("model.mesh"), ViewConfig()), 0);
        QVERIFY(back.functionNames.isEmpty());
    }

    // Converting a Medit file onto itself again and again changes nothing: the reference goes
    // out as the reference only, not once more into the companion.
    void meditSelfConversionIsStable() {
        QTemporaryDir dir;
        const QString path = testutil::writeFile(dir, "m.mesh",
                                                 "MeshVersionFormatted 1\nDimension\n3\nVertices\n3\n"
                                                 "0 0 0 1\n1 0 0 2\n0 1 0 2\nTriangles\n1\n1 2 3 4\nEnd\n");
        testutil::writeFile(dir, "m.bb", "3 1 3 2\n0.5 -1.25 7\n");
        for (int pass = 0; pass < 3; ++pass) {
            ModelClass model;
            QCOMPARE(loadModelFile(&model, path, ViewConfig()), 0);
            QCOMPARE(model.functionNames, (QStringList{"Material", "Variable0"}));
            QCOMPARE(model.meshes[0]->Functions[0], (std::vector<double>{1, 2, 2}));
            QCOMPARE(model.meshes[0]->Functions[1], (std::vector<double>{0.5, -1.25, 7}));
            QCOMPARE(writeMESH(&model, path, SaveOptions()), 0);
        }
    }

    // The companion follows the written zones, grids included, whenever they carry values.
    void meditCompanionOfGrids() {
        ModelClass model;
        Grid* g = testutil::makeGrid(2, 2, 2);
        g->CountOfFunctions = 1;
        g->Functions = {{0, 1, 2, 3, 4, 5, 6, 7.5}};
        g->FunctionIsMaterial = {0};
        model.grids.append(g);
        model.functionNames << "p";
        ModelClass back;
        QCOMPARE(testutil::roundTrip(model, "MESH(*.mesh)", "g.mesh", back), 0);
        QCOMPARE(back.functionNames, QStringList{"Variable0"});
        QCOMPARE(back.meshes[0]->Functions[0], g->Functions[0]);
    }

    // Cell functions of meshes and grids read back from the formats that hold them.
    void cellFunctionsSurvive_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("grid");
        for (const char* filter : {"VTK(*.vtk)", "DAT(*.dat)"}) {
            QTest::newRow(qPrintable(QString(filter) + " mesh")) << QString(filter) << false;
            QTest::newRow(qPrintable(QString(filter) + " grid")) << QString(filter) << true;
        }
    }
    void cellFunctionsSurvive() {
        QFETCH(QString, filter);
        QFETCH(bool, grid);
        ModelClass model;
        model.cellFunctionNames << "a"
                                << "b";
        model.functionNames << "v";
        std::vector<double> a, b;
        if (grid) {
            Grid* g = testutil::makeGrid(3, 2, 2);
            g->CountOfCellFunctions = 2;
            g->CellFunctions = {{1.5, -2.25}, {1e-310, 6378137.123}};
            g->CountOfFunctions = 1;
            g->Functions = {std::vector<double>(12, 0.25)};
            g->FunctionIsMaterial = {0};
            model.grids.append(g);
            a = g->CellFunctions[0];
            b = g->CellFunctions[1];
        } else {
            Mesh* m = testutil::makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, 3, {0, 1, 2, 1, 3, 2});
            m->CountOfCellFunctions = 2;
            m->CellFunctions.assign(KIND_COUNT, {});
            m->CellFunctions[3] = {1.5, 10, -2.25, 20};  // per triangle: a, b
            m->CountOfFunctions = 1;
            m->Functions = {{0.25, 0.25, 0.25, 0.25}};
            m->FunctionIsMaterial = {0};
            model.meshes.append(m);
            a = {1.5, -2.25};
            b = {10, 20};
        }
        ModelClass back;
        QCOMPARE(testutil::roundTrip(model, filter, "c.x", back), 0);
        QCOMPARE(back.cellFunctionNames, (QStringList{"a", "b"}));
        QCOMPARE(back.functionNames.size(), 1);
        QCOMPARE(back.functionNames[0].trimmed(), QString("v"));
        std::vector<double> readA, readB;
        if (!back.grids.isEmpty()) {
            readA = back.grids[0]->CellFunctions[0];
            readB = back.grids[0]->CellFunctions[1];
        } else {
            const Mesh& r = *back.meshes[0];
            const int kind = grid ? KIND_HEXAHEDRON : 3;
            for (size_t p = 0; p < r.CellFunctions[size_t(kind)].size() / 2; ++p) {
                readA.push_back(r.CellFunctions[size_t(kind)][2 * p]);
                readB.push_back(r.CellFunctions[size_t(kind)][2 * p + 1]);
            }
        }
        QCOMPARE(readA, a);
        QCOMPARE(readB, b);
    }

    // VTK keeps materials beside cell functions: the material field is the one a reader that
    // takes cell data as materials reads.
    void vtkMaterialsBesideCellFunctions() {
        ModelClass model;
        Mesh* m = testutil::makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, 3, {0, 1, 2, 1, 3, 2}, {4, 9});
        m->CountOfCellFunctions = 1;
        m->CellFunctions.assign(KIND_COUNT, {});
        m->CellFunctions[3] = {0.5, 0.75};
        model.meshes.append(m);
        model.cellFunctionNames << "q";
        QTemporaryDir dir;
        QCOMPARE(saveModelFile(&model, "VTK(*.vtk)", dir.filePath("m.vtk"), SaveOptions()), 0);
        ViewConfig asMaterials;
        asMaterials.loadAsCellFunc = false;
        ModelClass back;
        QCOMPARE(loadModelFile(&back, dir.filePath("m.vtk"), asMaterials), 0);
        QCOMPARE(back.meshes[0]->Materials[3], (std::vector<int>{4, 9}));
        ModelClass functions;
        QCOMPARE(loadModelFile(&functions, dir.filePath("m.vtk"), ViewConfig()), 0);
        QCOMPARE(functions.cellFunctionNames, (QStringList{"material", "q"}));
        QCOMPARE(functions.meshes[0]->CellFunctions[3], (std::vector<double>{4, 0.5, 9, 0.75}));
    }

    // One line per save naming what the format could not take; nothing for what it keeps.
    void lossWarnings_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("saveMatInOFF");
        QTest::addColumn<QString>("warning");
        const QString all = "all";
        QTest::newRow("OFF, all")
            << "OFF(*.off)" << all << true
            << "Not saved in the OFF file: vertex functions, cell functions, volume cells "
               "(written as their faces), grid cells.";
        QTest::newRow("OFF without materials")
            << "OFF(*.off)"
            << "materials" << false << "Not saved in the OFF file: materials.";
        QTest::newRow("OFF, material function as column") << "OFF(*.off)"
                                                          << "material function" << true << "";
        QTest::newRow("MESH, all") << "MESH(*.mesh)" << all << true
                                   << "Not saved in the MESH file: cell functions, polygons (written as "
                                      "triangles).";
        QTest::newRow("MESH, cell functions alone") << "MESH(*.mesh)"
                                                    << "cell functions" << true << "";
        QTest::newRow("VTK, all") << "VTK(*.vtk)" << all << true << "";
        QTest::newRow("OBJ, all")
            << "OBJ(*.obj)" << all << true
            << "Not saved in the OBJ file: vertex functions, cell functions, materials, "
               "volume cells (written as their faces), grid cells.";
        QTest::newRow("PLY, vertex functions")
            << "PLY(*.ply)"
            << "vertex functions" << true << "Not saved in the PLY file: vertex functions, materials.";
        QTest::newRow("DAT, all") << "DAT(*.dat)" << all << true
                                  << "Not saved in the DAT file: materials, polygons (written as triangles).";
        QTest::newRow("StarCD, all") << "StarCD(*.vrt)" << all << true
                                     << "Not saved in the StarCD file: vertex functions, cell functions, "
                                        "materials, segments, polygons.";
        QTest::newRow("StarCD, flat grid")
            << "StarCD(*.vrt)"
            << "flat grid" << true << "Not saved in the StarCD file: grid cells.";
        QTest::newRow("STL, all")
            << "STL(*.stl)" << all << true
            << "Not saved in the STL file: vertex functions, cell functions, materials, "
               "volume cells (written as their faces), grid cells, segments, polygons "
               "(written as triangles).";
        // Materials all 0 are what readers give files without any: nothing to lose.
        for (const char* filter : {"OFF(*.off)", "MESH(*.mesh)", "VTK(*.vtk)", "OBJ(*.obj)", "PLY(*.ply)",
                                   "DAT(*.dat)", "STL(*.stl)"})
            QTest::newRow(qPrintable(QString(filter) + ", triangles")) << filter << "triangles" << true << "";
    }
    void lossWarnings() {
        QFETCH(QString, filter);
        QFETCH(QString, model);
        QFETCH(bool, saveMatInOFF);
        QFETCH(QString, warning);
        ModelClass m;
        Mesh* mesh = testutil::makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1}, 3, {0, 1, 2},
                                        {model == "triangles" ? 0 : 3});
        if (model == "all") {
            mesh->CountOfPrimitives[2] = 1;
            mesh->Primitives[2] = {0, 4};
            mesh->CountOfPrimitives[5] = 1;
            mesh->Primitives[5] = {0, 1, 4, 3, 2};
            mesh->CountOfPrimitives[KIND_TETRAHEDRON] = 1;
            mesh->Primitives[KIND_TETRAHEDRON] = {0, 1, 2, 3};
            m.grids.append(testutil::makeGrid(2, 2, 2));
        }
        if (model == "all" || model == "vertex functions") {
            mesh->CountOfFunctions = 1;
            mesh->Functions = {{1, 2, 3, 4, 5}};
            mesh->FunctionIsMaterial = {0};
            m.functionNames << "f";
        }
        if (model == "material function") {
            mesh->CountOfFunctions = 1;
            mesh->Functions = {{1, 2, 3, 4, 5}};
            mesh->FunctionIsMaterial = {1};
            m.functionNames << "Material";
        }
        if (model == "all" || model == "cell functions") {
            mesh->CountOfCellFunctions = 1;
            mesh->CellFunctions.assign(KIND_COUNT, {});
            mesh->CellFunctions[3] = {0.5};
            m.cellFunctionNames << "c";
        }
        if (model == "flat grid") {
            delete mesh;
            mesh = nullptr;
            m.grids.append(testutil::makeGrid(3, 2, 1));
        }
        if (mesh) m.meshes.prepend(mesh);
        SaveOptions options;
        options.saveMatInOFF = saveMatInOFF;
        const WriterEntry* writer = findWriterByTag(filter);
        QVERIFY(writer);
        QCOMPARE(saveLossWarning(*writer, options, m), warning);
    }
};

QTEST_GUILESS_MAIN(WritersTest)
#include "test_writers.moc"
