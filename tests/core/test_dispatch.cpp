// Choosing a reader by extension and a writer by save filter, and what loading does to the
// model around the reader.
#include <fcntl.h>

#include <QStorageInfo>

#include "formats/droppaths.h"
#include "formats/textio.h"
#include "testutil.h"

class DispatchTest : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a path with the extension of the reader row that should be chosen. The match
    // uses only the file name's own extension and ignores case, so "A.OFF", "a.Tec" and "a.STL"
    // reach the lower-case rows.
    void extensions_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("row");  // extension of the reader row chosen, empty for none
        QTest::newRow("off") << "/d/a.off"
                             << ".off";
        QTest::newRow("capitals") << "/d/A.OFF"
                                  << ".off";
        QTest::newRow("mesh") << "a.mesh"
                              << ".mesh";
        QTest::newRow("dat") << "a.dat"
                             << ".dat";
        QTest::newRow("tec") << "a.Tec"
                             << ".tec";
        QTest::newRow("vtk") << "a.vtk"
                             << ".vtk";
        QTest::newRow("ply") << "a.ply"
                             << ".ply";
        QTest::newRow("obj") << "a.obj"
                             << ".obj";
        QTest::newRow("stl") << "a.STL"
                             << ".stl";
        QTest::newRow("vrt") << "a.vrt"
                             << ".vrt";
        QTest::newRow("cel") << "a.cel"
                             << ".cel";
        // A longer extension that starts with a known one must not match: ".offx" finds no reader.
        QTest::newRow("offx") << "a.offx"
                              << "";
        // The ".off" sits in a folder name, and the file itself has no extension, so no reader is
        // chosen.
        QTest::newRow("extension in folder only") << "/d.off/a"
                                                  << "";
        // A ".bb" file has no reader row of its own; the nonUtf8FileName test shows it is read
        // only as the companion of a ".mesh" file.
        QTest::newRow("bb companion") << "a.bb"
                                      << "";
    }
    // Checks two things together: the extension of the row findReader returns (or an empty string
    // for null), and isModelFile, which must be true exactly when some row was found.
    void extensions() {
        QFETCH(QString, path);
        QFETCH(QString, row);
        const ReaderEntry* entry = findReader(path);
        QCOMPARE(entry ? QString(entry->extension) : QString(), row);
        QCOMPARE(isModelFile(path), !row.isEmpty());
    }

    // Paired extensions reach the same reader.
    void pairedExtensions() {
        // Compares the read function pointers, so ".dat"/".tec" and ".vrt"/".cel" are separate
        // rows that call one reader each.
        QVERIFY(findReader("a.dat")->read == findReader("a.tec")->read);
        QVERIFY(findReader("a.vrt")->read == findReader("a.cel")->read);
    }

    // The text is a valid OFF model, but "a.offx" has no reader, so loadText returns 1 before
    // anything touches the model.
    void rejectedBeforeAnyReader() {
        ModelClass model;
        model.name = "kept";
        // moveX(2) puts 2 into matrix[12]; the later compare proves the rejected load did not
        // reset the transform.
        model.transform->moveX(2);
        QCOMPARE(testutil::loadText(model, "a.offx", "OFF\n1 0\n0 0 0\n"), 1);
        QCOMPARE(model.name, QString("kept"));
        QCOMPARE(model.transform->matrix[12], 2.0f);
        QVERIFY(model.fileName.isEmpty());
    }

    // A successful load names the model after the file name as given, keeping its case
    // ("first.OFF"). fileName holds a path ending in that name.
    void loadResetsAndReplaces() {
        ModelClass model;
        QCOMPARE(testutil::loadText(model, "first.OFF", "OFF\n1 0\n0 0 0\n"), 0);
        QCOMPARE(model.name, QString("first.OFF"));
        // The moved transform has to be back at 0 after the second load, so each load resets the
        // model before the reader fills it.
        model.transform->moveX(2);
        // COFF carries one extra value per vertex. The second load replaces the one-vertex mesh
        // with a single two-vertex mesh, sets functionLocation to 1, and shows only zone 0.
        QCOMPARE(testutil::loadText(model, "second.off", "COFF\n2 0\n0 0 0 1\n1 0 0 2\n"), 0);
        QCOMPARE(model.name, QString("second.off"));
        QVERIFY(model.fileName.endsWith("/second.off"));
        QCOMPARE(model.meshes.size(), 1);
        QCOMPARE(model.meshes[0]->CountOfVertices, 2);
        QCOMPARE(model.transform->matrix[12], 0.0f);
        QCOMPARE(model.functionLocation, 1);
        QCOMPARE(model.shownZones, QList<int>{0});
    }

    // A load that brings no functions leaves a preset functionLocation of 2 as it was.
    void functionLocationUnchangedWithoutFunctions() {
        ModelClass model;
        model.functionLocation = 2;
        QCOMPARE(testutil::loadText(model, "a.off", "OFF\n1 0\n0 0 0\n"), 0);
        QCOMPARE(model.functionLocation, 2);
        ModelClass failed;
        // With zero vertices the OFF load fails with 7. The failed model ends with no zones and
        // with functionLocation at 0.
        QCOMPARE(testutil::loadText(failed, "a.off", "OFF\n0 0\n"), 7);
        QCOMPARE(failed.zoneCount(), 0);
        QCOMPARE(failed.functionLocation, 0);
    }

    // findWriterByTag looks for a writer's tag in the dialog filter text, ignoring case. "stl
    // files" therefore finds STL, and a filter naming no writer gives null.
    void saveTags_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("tag");
        QTest::newRow("off") << "OFF(*.off)"
                             << "OFF";
        QTest::newRow("mesh") << "MESH(*.mesh)"
                              << "MESH";
        QTest::newRow("vtk") << "VTK(*.vtk)"
                             << "VTK";
        QTest::newRow("obj") << "OBJ(*.obj)"
                             << "OBJ";
        QTest::newRow("ply") << "PLY(*.ply)"
                             << "PLY";
        QTest::newRow("dat") << "DAT(*.dat)"
                             << "DAT";
        // The StarCD filter must resolve to the StarCD writer and not to STL.
        QTest::newRow("starcd is not stl") << "StarCD(*.vrt)"
                                           << "StarCD";
        QTest::newRow("stl") << "STL(*.stl)"
                             << "STL";
        QTest::newRow("case ignored") << "stl files"
                                      << "STL";
        QTest::newRow("none") << "Images(*.png)"
                              << "";
    }
    void saveTags() {
        QFETCH(QString, filter);
        QFETCH(QString, tag);
        const WriterEntry* entry = findWriterByTag(filter);
        QCOMPARE(entry ? QString(entry->tag) : QString(), tag);
    }

    // The writer is chosen by the path's extension, ignoring case. ".vrt" goes to StarCD and
    // ".dat" to DAT, but ".tec", which has a reader, has no writer, and neither does ".txt".
    void writerByExtension() {
        QCOMPARE(QString(findWriterByExtension("/d/out.OFF")->tag), QString("OFF"));
        QCOMPARE(QString(findWriterByExtension("out.vrt")->tag), QString("StarCD"));
        QCOMPARE(QString(findWriterByExtension("out.dat")->tag), QString("DAT"));
        QVERIFY(!findWriterByExtension("out.tec"));
        QVERIFY(!findWriterByExtension("out.txt"));
    }

    // Files from 2 GiB on are mapped, not read into a QByteArray (which returns nothing there):
    // a sparse 3 GiB file whose model sits in its first bytes loads, and the whole size is seen.
    void fileOf3GiB() {
        QTemporaryDir dir;
        // 3 << 30 is 3221225472 bytes, above the 2 GiB limit named in the comment above.
        const qint64 size = 3LL << 30;
        // The test is skipped unless twice the file size is free.
        if (QStorageInfo(dir.path()).bytesAvailable() < 2 * size) QSKIP("not enough room for a 3 GiB file");
        const QString path =
            testutil::writeFile(dir, "big.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
        QFile file(path);
        // Growing the file leaves only the small OFF text as real data.
        QVERIFY(file.resize(size));  // sparse: the rest reads as zero bytes
        FileBytes bytes;
        // FileBytes::open returns 0 on success; the byte view covers all 3221225472 bytes, and the
        // model text is at its start.
        QCOMPARE(bytes.open(path), 0);
        QCOMPARE(bytes.bytes().size, size_t(size));
        QCOMPARE(QByteArray(bytes.bytes().data, 4), QByteArray("OFF\n"));
        ModelClass model;
        // The full loader reads the three vertices and one triangle (primitive kind 3) from the
        // start of the file.
        QCOMPARE(loadModelFile(&model, path, ViewConfig()), 0);
        QCOMPARE(model.meshes.size(), 1);
        QCOMPARE(model.meshes[0]->CountOfPrimitives[3], 1);

        FileBytes missing;
        // A file that does not exist makes FileBytes::open return 2.
        QCOMPARE(missing.open(dir.filePath("none.off")), 2);
    }

    // A file name that is not valid UTF-8 still names its file, companion included.
    void nonUtf8FileName() {
        QTemporaryDir dir;
        // The folder is kept as raw bytes so that names can be joined without passing through
        // QString.
        const QByteArray folder = QFile::encodeName(dir.path()) + '/';
        // POSIX open takes the raw byte path, so bytes that are not UTF-8 reach the file system
        // unchanged. QFile adopts the descriptor and closes it (AutoCloseHandle) when it goes out
        // of scope.
        auto create = [&](const QByteArray& name, const QByteArray& text) {
            QFile f;
            const int fd = ::open((folder + name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            QVERIFY(fd >= 0);
            QVERIFY(f.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
            QCOMPARE(f.write(text), qint64(text.size()));
        };
        // A mesh of three vertices and one triangle, saved under a name containing bytes that are
        // not valid UTF-8.
        create("m\xff\xe9.mesh",
               "MeshVersionFormatted 1\nDimension 3\nVertices\n3\n0 0 0 0\n1 0 0 0\n0 1 0 0\n"
               "Triangles\n1\n1 2 3 0\nEnd\n");
        // The companion shares the same byte name with ".bb" and supplies one value per vertex,
        // which shows up as CountOfFunctions 1.
        create("m\xff\xe9.bb", "3 1 3 2\n1 2 3\n");
        ModelClass model;
        // decodeFileName turns the raw bytes into the QString that loadModelFile takes. The load
        // then finds both the ".mesh" file and its ".bb" companion.
        QCOMPARE(loadModelFile(&model, decodeFileName(folder + "m\xff\xe9.mesh"), ViewConfig()), 0);
        QCOMPARE(model.meshes[0]->CountOfPrimitives[3], 1);
        QCOMPARE(model.meshes[0]->CountOfFunctions, 1);  // from the companion
        ModelClass missing;
        // A missing file with a non-UTF-8 name still gives the missing-file code 2.
        QCOMPARE(loadModelFile(&missing, decodeFileName(folder + "m\xfe.off"), ViewConfig()), 2);
    }

    void saveWithoutMatchingTag() {
        QTemporaryDir dir;
        ModelClass model;
        model.meshes.append(testutil::makeMesh({0, 0, 0}, 3, {}));
        // A filter that matches no writer makes saveModelFile return 1.
        QCOMPARE(saveModelFile(&model, "Images(*.png)", dir.filePath("a.png"), SaveOptions()), 1);
        // The file name is cut at its first dot and given the writer's extension, so "a.v1.off" is
        // written as "a.off".
        QCOMPARE(saveModelFile(&model, "OFF(*.off)", dir.filePath("a.v1.off"), SaveOptions()), 0);
        QVERIFY(QFile::exists(dir.filePath("a.off")));
        // Only the file name part is cut: the dot in the folder "my.data" stays, and the path
        // comes back unchanged.
        QCOMPARE(savedFileName(*findWriterByTag("OFF"), "C:/my.data/model.off"),
                 QString("C:/my.data/model.off"));
    }

    // A failed load keeps the line its reader stopped at, blank lines counted; a success or a
    // failure without a line leaves 0, even when a parse outside the dispatch left a line.
    void failureLine_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("line");
        QTest::newRow("off header") << "a.off" << QByteArray("OFX\n3 1 0\n") << 3 << 1;
        QTest::newRow("off face after a blank line")
            << "a.off" << QByteArray("OFF\n3 1 0\n0 0 0\n1 0 0\n\n0 1 0\n1 0\n") << 5 << 7;
        QTest::newRow("ply format") << "a.ply" << QByteArray("ply\nformat binary_middle_endian 1.0\n") << 3
                                    << 2;
        QTest::newRow("vtk dataset") << "a.vtk"
                                     << QByteArray("# vtk DataFile Version 2.0\nt\nASCII\nDATASET FOO\n") << 3
                                     << 4;
        QTest::newRow("loaded") << "a.off" << QByteArray("OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n") << 0
                                << 0;
        // ".txt" has no reader, so the load fails with 1 and no reader line, leaving 0.
        QTest::newRow("not a model file") << "a.txt" << QByteArray("OFF\n") << 1 << 0;
    }
    void failureLine() {
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QFETCH(int, code);
        QFETCH(int, line);
        ModelClass model;
        QCOMPARE(testutil::loadText(model, name, text), code);
        QCOMPARE(model.loadFailureLine, line);
    }

    void missingFileHasNoLine() {
        ModelClass earlier;
        QCOMPARE(parseOFF(&earlier, "OFX\n"), 3);  // leaves line 1 behind
        ModelClass missing;
        QCOMPARE(loadModelFile(&missing, "/nonexistent/a.off", ViewConfig()), 2);
        QCOMPARE(missing.loadFailureLine, 0);
    }

    // A folder gives the model files beside each other in name order, a StarCD pair once;
    // a single file goes to the loader whatever its extension; only local URLs count.
    void droppedFiles() {
        QTemporaryDir dir;
        // Every file holds only "x", so which files are chosen depends only on their names.
        for (const char* name :
             {"c.off", "a.stl", "B.ply", "notes.txt", "pair.vrt", "pair.cel", "lone.cel", "x.bb"})
            testutil::writeFile(dir, QLatin1String(name), "x");
        // A folder named "sub.off" holding "inner.off" appears in no result. A dropped folder is
        // therefore neither taken as a model nor searched into.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub.off")));
        testutil::writeFile(dir, QStringLiteral("sub.off/inner.off"), "x");
        const QString d = dir.path() + QLatin1Char('/');
        const QStringList folder = droppedFilesToOpen({QUrl::fromLocalFile(dir.path())});
        // Order is by name with capitals first ("B.ply" before "a.stl"). "notes.txt" and "x.bb"
        // are left out, "pair.cel" gives way to "pair.vrt", and "lone.cel", which has no ".vrt",
        // stays.
        QCOMPARE(folder,
                 (QStringList{d + "B.ply", d + "a.stl", d + "c.off", d + "lone.cel", d + "pair.vrt"}));
        const QStringList mixed =
            droppedFilesToOpen({QUrl(QStringLiteral("https://example.org/a.off")),
                                QUrl::fromLocalFile(d + "notes.txt"), QUrl::fromLocalFile(d + "pair.cel")});
        // The https URL is dropped. The two local files are kept as they are, even ".txt" and a
        // ".cel" whose ".vrt" was not dropped with it.
        QCOMPARE(mixed, (QStringList{d + "notes.txt", d + "pair.cel"}));
        // A drop holding only a non-local URL gives an empty list.
        QVERIFY(droppedFilesToOpen({QUrl(QStringLiteral("ftp://host/x.off"))}).isEmpty());
    }

    // The open dialog offers every extension the reader table reads, grouped by format.
    void openFilter() {
        const QString filter = openDialogFilter();
        QVERIFY(filter.startsWith("All models(*.off *.mesh *.dat *.tec *.vtk "));
        QVERIFY(filter.endsWith(";;All(*)"));
        int count = 0;
        // readerTable returns the reader rows and writes their number into count.
        const ReaderEntry* rows = readerTable(&count);
        // The first ";;"-separated section is the "All models" group.
        const QString all = filter.section(QLatin1String(";;"), 0, 0);
        // Each extension must appear as "*ext" followed by a space or ")". This counts a whole
        // pattern only, so ".off" is not found inside a longer one.
        for (int i = 0; i < count; ++i)
            QVERIFY2(all.contains(QLatin1Char('*') + QLatin1String(rows[i].extension) + QLatin1Char(' ')) ||
                         all.contains(QLatin1Char('*') + QLatin1String(rows[i].extension) + QLatin1Char(')')),
                     rows[i].extension);
        QVERIFY(filter.contains(";;Tecplot file(*.dat *.tec);;"));
        QVERIFY(filter.contains(";;StarCD(*.vrt *.cel);;"));
        QVERIFY(filter.contains(";;VTK XML(*.vtu *.vtp *.vts *.vti);;"));
        QCOMPARE(filter.count(QLatin1String(";;")), 12);  // 11 formats and all files
    }
};

// QTEST_GUILESS_MAIN builds main with a QCoreApplication, so these tests run without a GUI.
QTEST_GUILESS_MAIN(DispatchTest)
#include "test_dispatch.moc"
