// The current function range, the function row a build falls back to and the evenly spaced
// isosurface levels, which the panels, the draw buffers, the builds and polyvane-cli share.
#include <QtTest>
#include <vector>

#include "model/functionrange.h"
#include "model/modelclass.h"

Q_DECLARE_METATYPE(std::vector<double>)

namespace {

// Two vertex functions with ranges 0..4 and 10..20, one cell function with range -1..1.
void giveRanges(ModelClass& m) {
    m.functionsMin = {0, 10};
    m.functionsMax = {4, 20};
    m.cellFunctionsMin = {-1};
    m.cellFunctionsMax = {1};
}

}  // namespace

class FunctionRangeTest : public QObject {
    Q_OBJECT
private slots:
    void currentRange_data() {
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("maxCount");  // functionsMax cut to this many entries
        QTest::addColumn<bool>("known");
        QTest::addColumn<float>("min");
        QTest::addColumn<float>("max");
        QTest::newRow("vertex function 1") << 1 << 1 << 2 << true << 10.0f << 20.0f;
        QTest::newRow("no location reads vertex ranges") << 0 << 0 << 2 << true << 0.0f << 4.0f;
        QTest::newRow("cell function 0") << 2 << 0 << 2 << true << -1.0f << 1.0f;
        // No fallback to another function: colours would follow a range the user did not pick.
        QTest::newRow("index past the cell ranges") << 2 << 1 << 2 << false << 0.0f << 0.0f;
        QTest::newRow("negative index") << 1 << -1 << 2 << false << 0.0f << 0.0f;
        QTest::newRow("maxima shorter than minima") << 1 << 1 << 1 << false << 0.0f << 0.0f;
    }
    void currentRange() {
        QFETCH(int, location);
        QFETCH(int, current);
        QFETCH(int, maxCount);
        QFETCH(bool, known);
        QFETCH(float, min);
        QFETCH(float, max);
        ModelClass m;
        giveRanges(m);
        m.functionsMax.resize(size_t(maxCount));
        m.functionLocation = location;
        m.currentFunction = current;
        const FunctionRange r = currentFunctionRange(m);
        QCOMPARE(r.known, known);
        QCOMPARE(r.min, min);
        QCOMPARE(r.max, max);
    }

    // Isosurfaces are built from vertex functions: an index that names a cell function (or
    // none) falls back to the first vertex function, and the levels follow that function.
    void isoLevelsFollowTheBuiltFunction_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("ranges");
        QTest::addColumn<int>("row");
        QTest::addColumn<std::vector<double>>("levels");
        QTest::newRow("current vertex function") << 1 << true << 1 << std::vector<double>{12.5, 15, 17.5};
        QTest::newRow("index past the vertex ranges") << 2 << true << 0 << std::vector<double>{1, 2, 3};
        QTest::newRow("negative index") << -3 << true << 0 << std::vector<double>{1, 2, 3};
        QTest::newRow("no ranges at all") << 0 << false << 0 << std::vector<double>{};
    }
    void isoLevelsFollowTheBuiltFunction() {
        QFETCH(int, current);
        QFETCH(bool, ranges);
        QFETCH(int, row);
        QFETCH(std::vector<double>, levels);
        ModelClass m;
        if (ranges) giveRanges(m);
        m.functionLocation = 2;
        m.currentFunction = current;
        QCOMPARE(isoFunctionRow(m), row);
        QCOMPARE(uniformIsoLevels(m, 3), levels);
    }

    void uniformValues() {
        QCOMPARE(uniformIsoValues(0, 4, 3), (std::vector<double>{1, 2, 3}));
        QCOMPARE(uniformIsoValues(-2, 6, 1), (std::vector<double>{2}));
        QCOMPARE(uniformIsoValues(0, 4, 0), (std::vector<double>{2}));  // at least one level
    }
};

QTEST_GUILESS_MAIN(FunctionRangeTest)
#include "test_functionrange.moc"
