// Wavefront OBJ: reader cases, exact writer text and write-then-read.
#include "testutil.h"

namespace {

// Builds one "kind:count" word for each kind that has primitives, in ascending kind order and
// joined by spaces. A triangle plus a quadrilateral gives "3:1 4:1", and a mesh with no primitives
// gives an empty string.
QString kinds(const Mesh& m) {
    QStringList parts;
    for (int k = 0; k < KIND_COUNT; ++k)
        if (m.CountOfPrimitives[size_t(k)])
            parts << QStringLiteral("%1:%2").arg(k).arg(m.CountOfPrimitives[size_t(k)]);
    return parts.join(QLatin1Char(' '));
}

// Flattens the index lists of every kind below POLYGON_KINDS in kind order, so volume kinds never
// appear. A triangle 0 1 2 and a quadrilateral 0 1 2 3 read as "0 1 2 0 1 2 3".
QString indices(const Mesh& m) {
    QStringList parts;
    for (int k = 0; k < POLYGON_KINDS; ++k)
        for (int i : m.Primitives[size_t(k)]) parts << QString::number(i);
    return parts.join(QLatin1Char(' '));
}

// Four corners of a unit square, which face lines reference as 1 to 4 because OBJ references are
// 1-based.
const QByteArray kSquare = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

}  // namespace

class ObjTest : public QObject {
    Q_OBJECT
private slots:
    void reader_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("vertices");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("indices");  // all polygon indices, in kind order
        // The defaults let failure rows give only a name, text and code; reader() fetches the
        // other columns only after a 0 code.
        auto row = [](const char* name, const QByteArray& text, int code, int vertices = 0,
                      const QString& kinds = QString(), const QString& indices = QString()) {
            QTest::newRow(name) << text << code << vertices << kinds << indices;
        };

        row("triangle and quad", kSquare + "f 1 2 3\nf 1 2 3 4\n", 0, 4, "3:1 4:1", "0 1 2 0 1 2 3");
        row("texture and normal references",
            kSquare + "vt 0 0\nvn 0 0 1\nf 1/1/1 2/2/2 3/3/3\nf 4//1 3//1 2//1\n", 0, 4, "3:2",
            "0 1 2 3 2 1");
        row("comments, groups, tabs, other records",
            "# made by hand\nmtllib a.mtl\no thing\ng part\n\nv\t0 0 0\nv 1\t0 0\nv 0 1 0 1.0\n"
            "usemtl red\ns off\nl 1 2\nf\t1\t2\t3\n",
            0, 3, "3:1", "0 1 2");
        // After four vertices, "-4 -3 -2" names vertices 1 2 3, stored as 0 1 2. After the fifth
        // vertex, "-1 -2 1" names 5 4 1, stored as 4 3 0.
        row("relative references", kSquare + "f -4 -3 -2\nv 5 5 5\nf -1 -2 1\n", 0, 5, "3:2", "0 1 2 4 3 0");
        // An absolute reference may name a vertex that appears later in the file. A relative one
        // may not, as the row "relative reference counts only vertices read so far" shows.
        row("forward reference", "f 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\n", 0, 3, "3:1", "0 1 2");
        row("segment", kSquare + "f 1 2\n", 0, 4, "2:1", "0 1");
        row("face of one vertex ignored", kSquare + "f 1\nf\nf 1 2 3\n", 0, 4, "3:1", "0 1 2");

        row("reference 0", kSquare + "f 0 1 2\n", 1);
        row("reference past the end", kSquare + "f 1 2 5\n", 1);
        row("relative reference before the first vertex", kSquare + "f -5 1 2\n", 1);
        row("relative reference counts only vertices read so far", "v 0 0 0\nf -1 -2 1\nv 1 0 0\n", 1);
        row("reference not a number", kSquare + "f a 1 2\n", 1);
        row("face of 100 vertices", kSquare + "f" + QByteArray(" 1").repeated(100) + "\n", 8);
        row("vertex of 2 coordinates", "v 0 0 0\nv 1 2\n", 6);
        row("no vertex", "# nothing\nvn 0 0 1\n", 7);
        row("empty file", QByteArray(), 7);
    }
    void reader() {
        QFETCH(QByteArray, text);
        QFETCH(int, code);
        ModelClass model;
        QCOMPARE(parseOBJ(&model, text), code);
        // Every failing row must leave the model without zones, so no partly read mesh is kept.
        if (code != 0) {
            QCOMPARE(model.zoneCount(), 0);
            return;
        }
        QFETCH(int, vertices);
        QFETCH(QString, kinds);
        QFETCH(QString, indices);
        QCOMPARE(model.meshes.size(), 1);
        const Mesh& m = *model.meshes[0];
        QCOMPARE(m.CountOfVertices, vertices);
        QCOMPARE(int(m.Vertices.size()), 3 * vertices);
        // Qualified because the fetched QString kinds hides the helper function of the same name.
        QCOMPARE(::kinds(m), kinds);
        QCOMPARE(::indices(m), indices);
    }

    void coordinates() {
        ModelClass model;
        // The fourth value 0.5 on the first line is ignored. On the second line "x" reads as 0,
        // giving the vertex 0 4 5.
        QCOMPARE(parseOBJ(&model, "v 1.5 -2e1 +3 0.5\nv x 4 5\n"), 0);
        QCOMPARE(model.meshes[0]->Vertices, (std::vector<double>{1.5, -20, 3, 0, 4, 5}));
    }

    // Enough vertices and faces that every array grows several times.
    void largeFile() {
        QByteArray text;
        for (int i = 0; i < 5000; ++i) text += "v " + QByteArray::number(i) + " 0 0\n";
        for (int i = 0; i < 3000; ++i)
            text += "f " + QByteArray::number(i + 1) + ' ' + QByteArray::number(i + 2) + ' ' +
                    QByteArray::number(i + 3) + '\n';
        ModelClass model;
        QCOMPARE(testutil::loadText(model, "big.obj", text), 0);
        const Mesh& m = *model.meshes[0];
        QCOMPARE(m.CountOfVertices, 5000);
        // Index 3 * 4999 is the x of the last vertex, which equals its line number 4999.
        QCOMPARE(m.Vertices[3 * 4999], 4999.0);
        QCOMPARE(m.CountOfPrimitives[3], 3000);
        // The last face, i = 2999, names vertices 3000 3001 3002 in the file; stored 0-based, its
        // third index is 3001.
        QCOMPARE(m.Primitives[3][3 * 2999 + 2], 3001);
    }

    // A mesh and a grid: "v" lines for both, then 1-based faces, the grid's after the mesh's.
    void writerText() {
        ModelClass model;
        model.meshes.append(testutil::makeMesh({0, 0, 0, 1, 0, 0, 0.125, 1, -3.5}, 3, {0, 1, 2}));
        // A 2 x 2 x 1 grid adds four vertices after the mesh's three. Its quadrilateral is
        // numbered from 4 and written in the order 4 5 7 6.
        model.grids.append(testutil::makeGrid(2, 2, 1));
        ModelClass back;
        QByteArray written;
        QCOMPARE(testutil::roundTrip(model, "OBJ(*.obj)", "out.obj", back, &written), 0);
        // Line by line, so a failure names the first line that differs.
        QCOMPARE(written.split('\n'), QByteArray("v 0 0 0\nv 1 0 0\nv 0.125 1 -3.5\n"
                                                 "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
                                                 "f 1 2 3 \nf 4 5 7 6\n")
                                          .split('\n'));
        const Mesh& m = *back.meshes[0];
        QCOMPARE(m.CountOfVertices, 7);
        QCOMPARE(kinds(m), QStringLiteral("3:1 4:1"));
        // Read back, the file forms one mesh of seven vertices, and the grid quadrilateral becomes
        // 0-based 3 4 6 5.
        QCOMPARE(indices(m), QStringLiteral("0 1 2 3 4 6 5"));
        // Index 8 is the z of the third vertex, so -3.5 must survive writing as text.
        QCOMPARE(m.Vertices[8], -3.5);
    }
};

QTEST_GUILESS_MAIN(ObjTest)
#include "test_obj.moc"
