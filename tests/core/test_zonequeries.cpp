// What a zone really holds, as every reader of a zone (topology, draw buffers, writers, the
// CLI) asks it: primitives stored per kind, the material of a primitive, a grid's cell shape.
#include <QtTest>
#include <vector>

#include "model/zone.h"

// Data-driven Qt tests of three zone queries against tables of edge cases: how many primitives a
// mesh really stores per kind, the material of one primitive, and a grid's shape with its element
// and cell counts. Each `_data` slot lists rows and its partner slot fetches one row, builds a
// fresh zone, sets only the fields under test and compares a single query result.
class ZoneQueriesTest : public QObject {
    Q_OBJECT
private slots:
    // The stored count is the declared count capped by the whole primitives the index array holds.
    // Kind 3 takes three indices each, so 6 indices hold 2 even when 3 are declared. A
    // hexahedron's 8 corners fit once in 15 indices.
    void storedCount_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("declared");
        QTest::addColumn<int>("indices");
        QTest::addColumn<int>("stored");
        QTest::newRow("as declared") << 3 << 2 << 6 << 2;
        QTest::newRow("index array longer") << 3 << 1 << 6 << 1;
        QTest::newRow("count beyond the index array") << 3 << 3 << 6 << 2;
        QTest::newRow("partial last primitive") << int(KIND_HEXAHEDRON) << 2 << 15 << 1;
        QTest::newRow("negative count") << 4 << -1 << 8 << 0;
        QTest::newRow("kind without corners") << 0 << 3 << 3 << 0;
        QTest::newRow("unused volume slot") << 105 << 1 << 0 << 0;
        QTest::newRow("kind below the table") << -1 << 0 << 0 << 0;
        QTest::newRow("kind past the table") << 200 << 0 << 0 << 0;
    }
    void storedCount() {
        QFETCH(int, kind);
        QFETCH(int, declared);
        QFETCH(int, indices);
        QFETCH(int, stored);
        Mesh m;
        // Kinds outside the table have no slot to fill, yet the query must still return 0 without
        // indexing past it.
        if (kind >= 0 && kind < KIND_COUNT) {
            m.CountOfPrimitives[size_t(kind)] = declared;
            m.Primitives[size_t(kind)].assign(size_t(indices), 0);
        }
        QCOMPARE(m.storedCount(kind), stored);
    }

    void material_data() {
        QTest::addColumn<bool>("table");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("material");
        // A table of two materials for a kind declaring three primitives makes index 2 fall past
        // the table, which reads as material 0, not an error.
        QTest::newRow("stored") << true << 3 << 1 << 8;
        QTest::newRow("past a short table") << true << 3 << 2 << 0;
        QTest::newRow("kind with an empty slot") << true << 4 << 0 << 0;
        QTest::newRow("negative index") << true << 3 << -1 << 0;
        QTest::newRow("negative kind") << true << -1 << 0 << 0;
        QTest::newRow("kind past the table") << true << int(KIND_COUNT) << 0 << 0;
        QTest::newRow("no material table") << false << 3 << 0 << 0;
    }
    void material() {
        QFETCH(bool, table);
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(int, material);
        Mesh m;
        m.CountOfPrimitives[3] = 3;
        m.Primitives[3].assign(9, 0);
        // Without the table every query must give 0, the value readers give files that carry no
        // materials.
        if (table) {
            m.Materials.assign(KIND_COUNT, {});
            m.Materials[3] = {7, 8};
        }
        QCOMPARE(m.material(kind, index), material);
    }

    // Writers turn volume grids into hexahedra and grids flat on one axis into quadrilaterals;
    // a grid flat on two axes still numbers cells for its cell functions but writes none.
    void gridShape_data() {
        QTest::addColumn<int>("I");
        QTest::addColumn<int>("J");
        QTest::addColumn<int>("K");
        QTest::addColumn<int>("shape");
        QTest::addColumn<long long>("elements");
        QTest::addColumn<long long>("cells");
        // Elements are the products of the axis sizes minus one, with axes of size 1 left out.
        // 3×4×2 gives 2·3·1 = 6, and 1×3×4 gives 2·3 = 6.
        QTest::newRow("volume") << 3 << 4 << 2 << int(Grid::Shape::Volume) << 6LL << 6LL;
        QTest::newRow("one cell") << 2 << 2 << 2 << int(Grid::Shape::Volume) << 1LL << 1LL;
        QTest::newRow("flat in k") << 3 << 3 << 1 << int(Grid::Shape::Flat) << 4LL << 4LL;
        QTest::newRow("flat in i") << 1 << 3 << 4 << int(Grid::Shape::Flat) << 6LL << 6LL;
        // A line has no elements to write, but it still numbers 3 cells for cell functions.
        QTest::newRow("a line") << 4 << 1 << 1 << int(Grid::Shape::None) << 0LL << 3LL;
        QTest::newRow("a point") << 1 << 1 << 1 << int(Grid::Shape::None) << 0LL << 1LL;
        // An axis of size 0 leaves no cells at all, unlike size 1, which only flattens the grid.
        QTest::newRow("empty axis") << 0 << 3 << 3 << int(Grid::Shape::None) << 0LL << 0LL;
    }
    void gridShape() {
        QFETCH(int, I);
        QFETCH(int, J);
        QFETCH(int, K);
        QFETCH(int, shape);
        QFETCH(long long, elements);
        QFETCH(long long, cells);
        Grid g;
        g.SizeI = I;
        g.SizeJ = J;
        g.SizeK = K;
        QCOMPARE(int(g.shape()), shape);
        QCOMPARE(g.elementCount(), elements);
        QCOMPARE(g.cellCount(), cells);
    }
};

QTEST_GUILESS_MAIN(ZoneQueriesTest)
#include "test_zonequeries.moc"
