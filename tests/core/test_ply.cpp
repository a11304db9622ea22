// ASCII PLY: reader cases, exact writer text and write-then-read.
#include "testutil.h"

namespace {

// "kind:count" for every kind that holds primitives, e.g. "3:2 4:1".
QString kinds(const Mesh& m) {
    QStringList parts;
    for (int k = 0; k < KIND_COUNT; ++k)
        if (m.CountOfPrimitives[size_t(k)])
            parts << QStringLiteral("%1:%2").arg(k).arg(m.CountOfPrimitives[size_t(k)]);
    return parts.join(QLatin1Char(' '));
}

const QByteArray kHeader = "ply\nformat ascii 1.0\n";

}  // namespace

class PlyTest : public QObject {
    Q_OBJECT
private slots:
    void reader_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("vertices");
        QTest::addColumn<QString>("kinds");
        auto row = [](const char* name, const QByteArray& text, int code, int vertices = 0,
                      const QString& kinds = QString()) {
            QTest::newRow(name) << text << code << vertices << kinds;
        };

        const QByteArray square =
            "element vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
            "element face 2\nproperty list uchar int vertex_index\nend_header\n"
            "0 0 0\n1 0 0\n1 1 0\n0 1 0\n";
        row("triangle and quad", kHeader + square + "3 0 1 2\n4 0 1 2 3\n", 0, 4, "3:1 4:1");
        row("comments, blank lines, tabs",
            "ply\nformat ascii 1.0\ncomment made by hand\nelement vertex 3\nproperty float x\n"
            "property float y\nproperty float z\nelement face 1\nproperty list uchar int vertex_indices\n"
            "end_header\n0\t0\t0\n\n1 0 0\n0 1 0\n3\t0\t1\t2\n",
            0, 3, "3:1");
        row("segment face is kind 2", kHeader + square + "2 0 1\n3 1 2 3\n", 0, 4, "2:1 3:1");
        row("vertices only", kHeader + "element vertex 1\nend_header\n1 2 3\n", 0, 1, "");
        row("other element's lines skipped",
            kHeader +
                "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
                "element edge 2\nproperty int vertex1\nproperty int vertex2\n"
                "element face 1\nproperty list uchar int vertex_index\nend_header\n"
                "0 0 0\n1 0 0\n0 1 0\n0 1\n1 2\n3 0 1 2\n",
            0, 3, "3:1");
        row("faces before vertices",
            kHeader +
                "element face 1\nproperty list uchar int vertex_index\nelement vertex 3\n"
                "property float x\nproperty float y\nproperty float z\nend_header\n"
                "3 0 1 2\n0 0 0\n1 0 0\n0 1 0\n",
            0, 3, "3:1");
        row("faces before vertices, index out of range",
            kHeader +
                "element face 1\nproperty list uchar int vertex_index\nelement vertex 3\n"
                "end_header\n3 0 1 3\n0 0 0\n1 0 0\n0 1 0\n",
            1);

        row("PLY in capitals", "PLY\nformat ascii 1.0\n" + square + "3 0 1 2\n4 0 1 2 3\n", 3);
        row("binary", "ply\nformat binary_little_endian 1.0\n" + square, 3);
        row("empty file", QByteArray(), 3);
        row("vertex count 0", kHeader + "element vertex 0\nend_header\n", 7);
        row("no vertex element", kHeader + "element face 0\nend_header\n", 7);
        row("no end_header", kHeader + "element vertex 1\nproperty float x\n", 6);
        row("element line without count", kHeader + "element vertex\nend_header\n", 6);
        row("vertex lines missing", kHeader + "element vertex 3\nend_header\n0 0 0\n1 0 0\n", 6);
        row("vertex line of 2 fields", kHeader + "element vertex 1\nend_header\n0 0\n", 6);
        row("face lines missing", kHeader + square + "3 0 1 2\n", 6);
        row("face line short", kHeader + square + "3 0 1 2\n4 0 1 2\n", 6);
        // Counts and indices must be integers in range, never 0 by default.
        row("vertex count nan", kHeader + "element vertex nan\nend_header\n0 0 0\n", 1);
        row("face count 2^63",
            kHeader + QByteArray(square).replace("element face 2", "element face 9223372036854775808") +
                "3 0 1 2\n",
            1);
        row("face size x", kHeader + square + "x 0 1 2\n3 0 1 2\n", 1);
        row("index nan", kHeader + square + "3 nan 1 2\n3 0 1 2\n", 1);
        // The field count is checked before any index of the line.
        row("face line short, an index out of range", kHeader + square + "3 0 1 2\n4 0 9 2\n", 6);
        row("other element's lines missing",
            kHeader + "element vertex 1\nelement edge 2\nend_header\n0 0 0\n0 1\n", 6);
        row("count beyond the file", kHeader + "element vertex 2000000000\nend_header\n0 0 0\n", 6);
        row("negative face count", kHeader + "element vertex 1\nelement face -1\nend_header\n0 0 0\n", 1);
        row("face of 100 vertices", kHeader + square + "3 0 1 2\n100 0 1 2\n", 8);
        row("face of 1 vertex", kHeader + square + "3 0 1 2\n1 0\n", 5);
        row("negative vertex count in a face", kHeader + square + "3 0 1 2\n-3 0 1 2\n", 5);
        row("index = vertex count", kHeader + square + "3 0 1 2\n3 0 1 4\n", 1);
        row("negative index", kHeader + square + "3 0 1 2\n3 0 -1 2\n", 1);
    }
    void reader() {
        QFETCH(QByteArray, text);
        QFETCH(int, code);
        ModelClass model;
        QCOMPARE(parsePLY(&model, text), code);
        if (code != 0) {
            QCOMPARE(model.zoneCount(), 0);
            return;
        }
        QFETCH(int, vertices);
        QFETCH(QString, kinds);
        QCOMPARE(model.meshes.size(), 1);
        QCOMPARE(model.grids.size(), 0);
        const Mesh& m = *model.meshes[0];
        QCOMPARE(m.CountOfVertices, vertices);
        QCOMPARE(int(m.Vertices.size()), 3 * vertices);
        QCOMPARE(::kinds(m), kinds);
        for (int k = 0; k < POLYGON_KINDS; ++k)
            QCOMPARE(int(m.Primitives[size_t(k)].size()), k * m.CountOfPrimitives[size_t(k)]);
    }

    // Coordinates come from the x, y, z properties wherever they stand among the scalars; extra
    // properties (normals, colours) and a flags property before the index list are passed over.
    void valuesAndPropertyLayout() {
        ModelClass model;
        const QByteArray text = kHeader +
                                "element vertex 3\nproperty float nx\nproperty float x\nproperty float y\n"
                                "property float z\nproperty uchar red\n"
                                "element face 1\nproperty uchar flags\nproperty list uchar int vertex_index\n"
                                "end_header\n"
                                "9 1.5 -2 3e2 255\n9 4 abc 6 0\n9 7 8 9 1\n"
                                "7 3 2 1 0\n";
        QCOMPARE(parsePLY(&model, text), 0);
        const Mesh& m = *model.meshes[0];
        QCOMPARE(m.Vertices, (std::vector<double>{1.5, -2, 300, 4, 0, 6, 7, 8, 9}));
        QCOMPARE(m.Primitives[3], (std::vector<int>{2, 1, 0}));
    }

    void readThroughDispatch() {
        ModelClass model;
        QCOMPARE(testutil::loadText(model, "Tri.PLY",
                                    kHeader + "element vertex 3\nelement face 1\nend_header\n"
                                              "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"),
                 0);
        QCOMPARE(model.meshes.size(), 1);
        QCOMPARE(model.meshes[0]->CountOfPrimitives[3], 1);
        ModelClass missing;
        QCOMPARE(loadModelFile(&missing, "/nonexistent/folder/x.ply", ViewConfig()), 2);
    }

    // Two meshes and a grid: the counts add up and later zones' indices are offset.
    void writerText() {
        ModelClass model;
        model.meshes.append(testutil::makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2}));
        model.meshes.append(
            testutil::makeMesh({0.5, 0.25, -1, 2, 0, 0, 2, 2, 0, 0, 2, 1e-7}, 4, {0, 1, 2, 3}));
        model.grids.append(testutil::makeGrid(2, 2, 1));
        ModelClass back;
        QByteArray written;
        QCOMPARE(testutil::roundTrip(model, "PLY(*.ply)", "out.ply", back, &written), 0);
        // Line by line, so a failure names the first line that differs.
        QCOMPARE(written.split('\n'),
                 QByteArray("ply\nformat ascii 1.0\nelement vertex 11\n"
                            "property double x\nproperty double y\nproperty double z\n"
                            "element face 3\nproperty list uchar int vertex_index\nend_header\n"
                            "0 0 0\n1 0 0\n0 1 0\n"
                            "0.5 0.25 -1\n2 0 0\n2 2 0\n0 2 1e-07\n"
                            "0 0 0\n1 0 0\n0 1 0\n1 1 0\n"
                            "3 0 1 2 \n4 3 4 5 6 \n4 7 8 10 9\n")
                     .split('\n'));
        QCOMPARE(back.meshes.size(), 1);
        const Mesh& m = *back.meshes[0];
        QCOMPARE(m.CountOfVertices, 11);
        QCOMPARE(kinds(m), QStringLiteral("3:1 4:2"));
        QCOMPARE(m.Primitives[4], (std::vector<int>{3, 4, 5, 6, 7, 8, 10, 9}));
        QCOMPARE(m.Vertices[3 * 6 + 2], 1e-7);
    }

    // Volume cells leave as their faces and come back as polygons on the same vertices.
    void writeVolumeCells() {
        ModelClass model;
        model.meshes.append(
            testutil::makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, KIND_TETRAHEDRON, {0, 1, 2, 3}));
        ModelClass back;
        QCOMPARE(testutil::roundTrip(model, "PLY(*.ply)", "tet.model.ply", back), 0);
        QCOMPARE(kinds(*back.meshes[0]), QStringLiteral("3:4"));
        QCOMPARE(back.meshes[0]->Primitives[3], (std::vector<int>{0, 1, 2, 1, 2, 3, 2, 3, 0, 3, 0, 1}));
    }
};

QTEST_GUILESS_MAIN(PlyTest)
#include "test_ply.moc"
