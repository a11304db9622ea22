// The clip-plane polygon inside the enlarged bounding box.
#include <cmath>

#include "testutil.h"

class ClipPlanePolygon : public QObject {
    Q_OBJECT
private slots:
    void unitCubeAtHalfX() {
        ClipPlane plane;
        plane.P[0] = 0.5;
        const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
        plane.buildPlanePolygon(lo, hi);
        // The crossings of edges (0,1), (2,3), (6,7), (4,5) of the enlarged box, in that order.
        const std::vector<float> expected = {0.5f, 1.1f,  1.1f,  0.5f, -0.1f, 1.1f,
                                             0.5f, -0.1f, -0.1f, 0.5f, 1.1f,  -0.1f};
        QCOMPARE(plane.pointCount(), 4);
        for (size_t i = 0; i < expected.size(); ++i)
            QVERIFY(std::fabs(plane.polygon[i] - expected[i]) < 1e-6f);
    }

    // Any plane through the box gives a convex outline: every point on the plane and inside the
    // enlarged box, and each side (the closing one too) running along one face of the box.
    void outline_data() {
        QTest::addColumn<std::vector<double>>("point");
        QTest::addColumn<std::vector<double>>("normal");
        QTest::addColumn<int>("points");
        QTest::newRow("z = 0.5") << std::vector<double>{0, 0, 0.5} << std::vector<double>{0, 0, 1} << 4;
        QTest::newRow("diagonal hexagon")
            << std::vector<double>{1, 1, 1} << std::vector<double>{1, 1, 1} << 6;
        QTest::newRow("oblique triangle")
            << std::vector<double>{1, 0, 0} << std::vector<double>{1, 1, 1} << 3;
        QTest::newRow("slanted quadrilateral")
            << std::vector<double>{1, 1, 1} << std::vector<double>{1, 0.5, 0} << 4;
        // The plane lies in a face of the enlarged box: its four corners, in order round the face.
        QTest::newRow("on the x max face")
            << std::vector<double>{2.0 + 0.2, 0, 0} << std::vector<double>{1, 0, 0} << 4;
        QTest::newRow("through an edge")
            << std::vector<double>{2.0 + 0.2, 2.0 + 0.2, 0} << std::vector<double>{1, 1, 0} << 2;
        QTest::newRow("misses the box") << std::vector<double>{5, 0, 0} << std::vector<double>{1, 0, 0} << 0;
    }
    void outline() {
        QFETCH(std::vector<double>, point);
        QFETCH(std::vector<double>, normal);
        QFETCH(int, points);
        ClipPlane plane;
        plane.polygon = {9, 9, 9};  // replaced, never appended to
        for (int a = 0; a < 3; ++a) {
            plane.P[a] = point[size_t(a)];
            plane.N[a] = normal[size_t(a)];
        }
        const float lo[3] = {0, 0, 0}, hi[3] = {2, 2, 2};
        plane.buildPlanePolygon(lo, hi);
        QCOMPARE(plane.pointCount(), points);
        const float faces[2] = {-0.2f, 2.2f};
        for (int p = 0; p < points; ++p) {
            const float* x = &plane.polygon[size_t(3 * p)];
            const float* y = &plane.polygon[size_t(3 * ((p + 1) % points))];
            double d = 0;
            for (int a = 0; a < 3; ++a) {
                d += normal[size_t(a)] * (x[a] - point[size_t(a)]);
                QVERIFY(x[a] >= faces[0] - 1e-5f && x[a] <= faces[1] + 1e-5f);
            }
            QVERIFY(std::fabs(d) < 1e-5);
            bool sharedFace = false;
            for (int a = 0; a < 3; ++a)
                for (float f : faces)
                    sharedFace |= std::fabs(x[a] - f) < 1e-5f && std::fabs(y[a] - f) < 1e-5f;
            QVERIFY2(sharedFace, qPrintable(QStringLiteral("side %1").arg(p)));
        }
        // Convex and not self-crossing: every corner turns the same way about the normal.
        int turns[2] = {0, 0};
        for (int p = 0; points >= 3 && p < points; ++p) {
            const float* a = &plane.polygon[size_t(3 * p)];
            const float* b = &plane.polygon[size_t(3 * ((p + 1) % points))];
            const float* c = &plane.polygon[size_t(3 * ((p + 2) % points))];
            const double e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const double f[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
            const double turn = normal[0] * (e[1] * f[2] - e[2] * f[1]) +
                                normal[1] * (e[2] * f[0] - e[0] * f[2]) +
                                normal[2] * (e[0] * f[1] - e[1] * f[0]);
            ++turns[turn > 0 ? 0 : 1];
        }
        QVERIFY(turns[0] == 0 || turns[1] == 0);
    }
};

QTEST_GUILESS_MAIN(ClipPlanePolygon)
#include "test_clipplane.moc"
