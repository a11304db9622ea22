// The view's camera maths without a GL context: viewport box, stereo frusta, model placement
// and the mapping between model and window coordinates.
#include <QtTest>
#include <cmath>

#include "model/camera.h"
#include "model/modellist.h"
#include "testutil.h"

namespace {
// Identity in the same column-major layout as the matrices below, where elements 12 to 14 hold the
// translation; used as modelview and projection, it makes project map normalized coordinates
// straight onto the viewport.
const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}  // namespace

class TestCamera : public QObject {
    Q_OBJECT
private slots:
    void lookAtUsable_data() {
        QTest::addColumn<QVector<double>>("eyeAndCentre");
        QTest::addColumn<bool>("usable");
        const double nan = std::nan("");
        // Each row holds eye then centre; the view is unusable when eye equals centre, when it
        // looks straight along the up axis (eye (0,1,0) to centre (0,3,0)), or when any coordinate
        // is NaN.
        QTest::newRow("along -z") << QVector<double>{0, 0, 1, 0, 0, -1} << true;
        QTest::newRow("oblique eye") << QVector<double>{-0.5, 0, 2, 0, 0, 0} << true;
        QTest::newRow("eye on centre") << QVector<double>{0, 0, 0, 0, 0, 0} << false;
        QTest::newRow("along up") << QVector<double>{0, 1, 0, 0, 3, 0} << false;
        QTest::newRow("not finite") << QVector<double>{nan, 0, 1, 0, 0, 0} << false;
    }
    void lookAtUsable() {
        QFETCH(QVector<double>, eyeAndCentre);
        // One vector supplies both points: its first three numbers are the eye, its last three the
        // centre.
        QTEST(Camera::lookAtUsable(eyeAndCentre.data(), eyeAndCentre.data() + 3), "usable");
    }

    void viewportBox_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<float>("radius");
        QTest::addColumn<QVector<float>>("box");  // left, right, bottom, top, depth
        // The shorter side spans [-1, 1] and the longer one grows by the aspect: 100 x 200 gives x
        // in [-1, 1] and y in 200 / 100 = 2, so [-2, 2]; depth follows the radius, 5.
        QTest::newRow("tall") << 100 << 200 << 5.0f << QVector<float>{-1, 1, -2, 2, 5};
        // Radius 0.5 still gives depth 1, and 200 x 100 puts the ±2 on x.
        QTest::newRow("wide, small scene") << 200 << 100 << 0.5f << QVector<float>{-2, 2, -1, 1, 1};
        // A zero or negative size and a NaN radius give the unit box with depth 1.
        QTest::newRow("empty, no radius") << 0 << -3 << std::nanf("") << QVector<float>{-1, 1, -1, 1, 1};
    }
    void viewportBox() {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(float, radius);
        QFETCH(QVector<float>, box);
        Camera camera;
        camera.setViewport(w, h, radius);
        const Camera::Ortho& o = camera.ortho();
        QCOMPARE((QVector<float>{o.left, o.right, o.bottom, o.top, o.depth}), box);
        // Width and height are clamped to at least 1, so 0 and -3 both become 1 and the aspect is
        // that of 1 x 1.
        QCOMPARE(camera.width(), std::max(w, 1));
        QCOMPARE(camera.height(), std::max(h, 1));
    }

    // The box reaches the current model; perspective models get the aspect and their frusta,
    // which a stereo separation pulls apart in opposite directions.
    void boxAndFrustaReachTheModels() {
        ModelListClass list;
        auto* flat = new ModelClass;
        auto* deep = new ModelClass;
        deep->orthoMode = false;
        deep->eyeSeparation = 0.5;
        list.append(flat);
        list.append(deep);
        list.setCurrent(flat);
        Camera camera;
        // 300 x 100 gives aspect 3, so the current orthographic model gets half width 3 and depth
        // equal to the radius, 2.
        camera.setViewport(300, 100, 2);
        camera.applyTo(list);
        QCOMPARE(flat->halfWidth, 3.0);
        QCOMPARE(flat->orthoDepth, 2.0);
        QCOMPARE(flat->aspect, 1.0);  // orthographic models keep theirs
        // `deep` is not the current model yet still gets aspect 3, so applyTo reaches every
        // perspective model in the list.
        QCOMPARE(deep->aspect, 3.0);
        QCOMPARE(deep->nearPlane, 0.01 * deep->eyeXDiff);
        const Frustum& l = deep->leftEyeFrustum;
        const Frustum& r = deep->rightEyeFrustum;
        // Each frustum is symmetric vertically, and its width over height equals the aspect, 3.
        QCOMPARE(l.top, -l.bottom);
        QVERIFY(l.top > 0);
        QVERIFY(std::fabs((l.right - l.left) / (l.top - l.bottom) - 3.0) < 1e-12);
        // The separation 0.5 splits into shifts of +0.25 and -0.25; both edges move by the same
        // amount, so the frusta keep one width and the left eye's lies further right.
        QVERIFY(l.right > r.right);
        QCOMPARE(l.left - r.left, l.right - r.right);
        QCOMPARE(l.shift, 0.25f);
        QCOMPARE(r.shift, -0.25f);
    }

    void factors_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("zoom");
        // Each 120 wheel units is one step of sqrt(2): 240 is two steps, 2; 119 is under a step
        // and gives 1; -120 gives 1 / sqrt(2).
        QTest::newRow("zoom two steps") << 240.0 << 2.0 << true;
        QTest::newRow("zoom less than a step") << 119.0 << 1.0 << true;
        QTest::newRow("zoom out a step") << -120.0 << 1 / std::sqrt(2.0) << true;
        // The fit factor is 3 / r, so radius 1.5 gives 2; zero, negative, infinite or NaN radii
        // give 1, as does a radius so small that 3 / r overflows.
        QTest::newRow("fit radius 1.5") << 1.5 << 2.0 << false;
        QTest::newRow("fit radius 0") << 0.0 << 1.0 << false;
        QTest::newRow("fit negative radius") << -2.0 << 1.0 << false;
        QTest::newRow("fit infinite radius") << double(INFINITY) << 1.0 << false;
        QTest::newRow("fit tiny radius") << 1e-320 << 1.0 << false;  // 3 / r overflows
        QTest::newRow("fit no radius") << std::nan("") << 1.0 << false;
    }
    void factors() {
        QFETCH(double, value);
        QFETCH(double, expected);
        QFETCH(bool, zoom);
        // The wheel rows pass their value as a whole number of wheel units.
        const double got = zoom ? Camera::zoomFactor(int(value)) : Camera::fitFactor(value);
        QVERIFY2(std::fabs(got - expected) < 1e-12, qPrintable(QString::number(got)));
    }

    void scaleRange() {
        // A scale of 1 may grow by 1e19 but not by 1e21, a scale of 1e-10 may not shrink by a
        // further 1e-11, and a NaN factor is never in range.
        QVERIFY(Camera::scaleInRange(1.0f, 1e19));
        QVERIFY(!Camera::scaleInRange(1.0f, 1e21));
        QVERIFY(!Camera::scaleInRange(1e-10f, 1e-11));
        QVERIFY(!Camera::scaleInRange(1.0f, std::nan("")));
    }

    // Rescale centres the model on its box centre and gives it radius 3; a model without
    // extent is centred and keeps scale 1.
    void rescaleCentresAndFits() {
        ModelClass model;
        // Three points in the plane z = 30; prepareData must return 0 so the centre and radius
        // exist before rescale.
        model.meshes.append(testutil::makeMesh({10, 20, 30, 12, 20, 30, 10, 22, 30}, 3, {0, 1, 2}));
        QCOMPARE(model.prepareData(), 0);
        // A rotation added first shows that rescale sets the whole matrix anew rather than adding
        // to it.
        model.transform->rotateX(0.3f);
        Camera::rescale(model);
        const float* M = model.transform->matrix;
        const double c[3] = {model.center[0], model.center[1], model.center[2]};
        for (int i = 0; i < 3; ++i) {
            // Column-major product M * c; after rescale the centre must land at the origin within
            // 1e-4.
            const double at = M[i] * c[0] + M[4 + i] * c[1] + M[8 + i] * c[2] + M[12 + i];
            QVERIFY2(std::fabs(at) < 1e-4, qPrintable(QString::number(at)));
        }
        // The scale brings the centred radius to 3, as fitFactor gives.
        QCOMPARE(model.transform->scale, float(3.0 / model.centredRadius()));
        QCOMPARE(M[1], 0.0f);  // the rotation is gone

        ModelClass point;
        Mesh* one = testutil::makeMesh({2, 3, 4}, 1, {0});
        // One point as its own box: radius 0, so the scale stays 1 and the translation is minus
        // the centre, -2 in x and -4 in z.
        for (int a = 0; a < 3; ++a) point.center[a] = one->BoxMin[a] = one->BoxMax[a] = float(2 + a);
        point.meshes.append(one);
        Camera::rescale(point);
        QCOMPARE(point.transform->scale, 1.0f);
        QCOMPARE(point.transform->matrix[12], -2.0f);
        QCOMPARE(point.transform->matrix[14], -4.0f);
    }

    void projectAndUnproject() {
        // Viewport x 10, y 20, width 200, height 100: normalized (0,0,0) maps to 10 + 200 / 2 =
        // 110, 20 + 100 / 2 = 70 and depth (0 + 1) / 2 = 0.5.
        const int viewport[4] = {10, 20, 200, 100};
        const double origin[3] = {0, 0, 0}, corner[3] = {1, 1, 1};
        double w[3];
        QVERIFY(Camera::project(origin, kIdentity, kIdentity, viewport, w));
        QCOMPARE(QVector<double>(w, w + 3), (QVector<double>{110, 70, 0.5}));
        // (1,1,1) maps to the far corner: 10 + 200 = 210, 20 + 100 = 120, depth 1.
        QVERIFY(Camera::project(corner, kIdentity, kIdentity, viewport, w));
        QCOMPARE(QVector<double>(w, w + 3), (QVector<double>{210, 120, 1}));

        // A perspective projection and a turned, moved model: window and back.
        const double n = 1, f = 10;
        // A perspective matrix with near 1 and far 10, x scale 1 and y scale 2; element 11 is -1,
        // so the clip w is minus the eye-space z.
        const double projection[16] = {
            1, 0, 0, 0, 0, 2, 0, 0, 0, 0, -(f + n) / (f - n), -1, 0, 0, -2 * f * n / (f - n), 0};
        const double c = std::cos(0.4), s = std::sin(0.4);
        // A turn of 0.4 radians about y, then a move to z = -5, puts p in front of the eye.
        const double modelview[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0.5, -0.25, -5, 1};
        const double p[3] = {0.3, -0.7, 1.1};
        QVERIFY(Camera::project(p, modelview, projection, viewport, w));
        double back[3];
        // unproject inverts the product of both matrices and must give p back within 1e-9.
        QVERIFY(Camera::unproject(w, modelview, projection, viewport, back));
        for (int a = 0; a < 3; ++a)
            QVERIFY2(std::fabs(back[a] - p[a]) < 1e-9, qPrintable(QString::number(back[a])));

        // A point in the eye plane has no window position; a flat projection has no inverse.
        const double inEyePlane[3] = {0, 0, 5 * c};
        // The translation -5c takes z = 5c to eye-space z 0, so w is 0 there and project must
        // fail.
        const double eyePlaneModelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5 * c, 1};
        QVERIFY(!Camera::project(inEyePlane, eyePlaneModelview, projection, viewport, w));
        // With its third row and column zero this matrix is singular, so unproject must report
        // failure.
        const double flat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        QVERIFY(!Camera::unproject(w, kIdentity, flat, viewport, back));
    }
};

// Runs with a core application and no GUI; the camera maths needs no GL context.
QTEST_GUILESS_MAIN(TestCamera)
#include "test_camera.moc"
