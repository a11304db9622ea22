// Zones, models, the model list and the colour helpers.
#include <QPointer>
#include <QSignalSpy>
#include <atomic>
#include <cmath>
#include <new>

#include "model/colors.h"
#include "model/modellist.h"
#include "model/parallel.h"
#include "testutil.h"

using testutil::makeMesh;

class ModelTest : public QObject {
    Q_OBJECT
private slots:
    // Zones and isosurface levels are worked on side by side: each piece runs exactly once,
    // and a failing piece reaches the caller after the others have finished.
    void parallelForRunsEveryPieceOnce() {
        // Each of the 500 indices must be counted exactly once.
        std::vector<std::atomic<int>> runs(500);
        parallelFor(int(runs.size()), [&](int i) { ++runs[size_t(i)]; });
        for (const auto& r : runs) QCOMPARE(r.load(), 1);

        std::atomic<int> done{0};
        bool caught = false;
        try {
            // Index 7 throws. The other 49 pieces must all finish before the exception reaches the
            // caller.
            parallelFor(50, [&](int i) {
                if (i == 7) throw std::bad_alloc();
                ++done;
            });
        } catch (const std::bad_alloc&) {
            caught = true;
        }
        QVERIFY(caught);
        QCOMPARE(done.load(), 49);
        // A count of 0 must run no piece at all.
        parallelFor(0, [](int) { QFAIL("no piece to run"); });
    }

    void releasedZonesAreEmpty() {
        Mesh* m = makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2}, {4});
        // Hiding kind 101 here checks that release() sets its visibility back to 1.
        m->KindVisible[101] = 0;
        // Both builds return 0 on success.
        QCOMPARE(m->buildSurfaceFaces({}), 0);
        QCOMPARE(m->buildDrawBuffers(0, 0, 0, 0), 0);
        QVERIFY(m->hasDrawData());
        m->release();
        QVERIFY(!m->hasDrawData());
        QCOMPARE(m->facePointCount(), 0);
        QCOMPARE(m->CountOfVertices, 0);
        QCOMPARE(m->primitiveCount(), 0);
        QVERIFY(m->Materials.empty() && m->Vertices.empty());
        QCOMPARE(int(m->KindVisible[101]), 1);
        delete m;
        Grid* g = testutil::makeGrid(2, 2, 1);
        g->release();
        // A released grid's SizeI is set to -1.
        QCOMPARE(g->SizeI, -1);
        QCOMPARE(g->CountOfVertices, 0);
        delete g;
    }

    void computeSizeMeasuresBoxAndRanges() {
        Mesh* m = makeMesh({0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 6}, 3, {0, 1, 2});
        m->CountOfFunctions = 1;
        // The infinite value must be left out of the range, which stays from -3 to 2.
        m->Functions = {{1, qInf(), -3, 2}};
        QCOMPARE(m->computeSize(), 0);
        QCOMPARE(m->BoxMax[2], 6.0f);
        QCOMPARE(m->HalfSize[1], 2.0f);
        // The expected centre in x is the mean of the four vertex x values, 0.5, not the middle of
        // the box.
        QCOMPARE(m->Center[0], 0.5f);
        // A non-finite value does not stretch the range.
        QCOMPARE(m->FunctionsMin[0], -3.0f);
        QCOMPARE(m->FunctionsMax[0], 2.0f);
        // The expected extent is the length of (1,2,3), which is HalfSize, plus the length of
        // (2,4,6), which is BoxMax.
        QVERIFY(std::fabs(m->Extent - float(std::sqrt(1 + 4 + 9) + std::sqrt(4 + 16 + 36))) < 1e-5f);
        delete m;

        Mesh empty;
        QCOMPARE(empty.computeSize(), 0);
        // A zone with no vertices still succeeds, with a zero radius and extent.
        QCOMPARE(empty.Radius, 0.0f);
        QCOMPARE(empty.Extent, 0.0f);
    }

    // Only "#" followed by six hex digits is applied. In every other row the red value stays at
    // 0.125.
    void applyColorsAcceptsOnlyHashAndSixDigits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("red");
        QTest::newRow("red") << "#FF0000" << 1.0f;
        // The hex pair 80 is 128, giving 128/255.
        QTest::newRow("lower case") << "#80ff00" << 128 / 255.0f;
        QTest::newRow("no hash") << "FF0000" << 0.125f;
        QTest::newRow("short") << "#FF00" << 0.125f;
        QTest::newRow("not hex") << "#GG0000" << 0.125f;
        QTest::newRow("sign") << "#+F0000" << 0.125f;
        QTest::newRow("empty") << "" << 0.125f;
    }
    void applyColorsAcceptsOnlyHashAndSixDigits() {
        QFETCH(QString, text);
        QFETCH(float, red);
        Mesh m;
        m.PointsColor[3] = 0.5f;
        ViewConfig config;
        config.points = text;
        m.applyColors(config);
        QCOMPARE(m.PointsColor[0], red);
        // Parsing the colour never touches alpha.
        QCOMPARE(m.PointsColor[3], 0.5f);
    }

    void opacityChangesOnlyFaceAlphas() {
        Mesh m;
        // Only the four face colours take the opacity; the point and line colours keep alpha 1.
        m.setOpacity(0.5);
        QCOMPARE(m.FrontColor[3], 0.5f);
        QCOMPARE(m.BackColor[3], 0.5f);
        QCOMPARE(m.BothColor[3], 0.5f);
        QCOMPARE(m.OwnColor[3], 0.5f);
        QCOMPARE(m.PointsColor[3], 1.0f);
        QCOMPARE(m.LinesColor[3], 1.0f);
    }

    void displayNameAndFileNameText() {
        ModelClass m;
        // With no name and no file name, the display name starts with "0x".
        QVERIFY(m.displayName().startsWith("0x"));
        m.name = "a";
        // An empty file name is shown as "-".
        QCOMPARE(m.FileName(), QString("Name: a\nFileName: -\n"));
        m.fileName = "/x/a.off";
        m.name.clear();
        QCOMPARE(m.displayName(), QString("/x/a.off"));
    }

    void switchVisibleEmitsEachTime() {
        ModelClass m;
        QSignalSpy spy(&m, &ModelClass::changeVisible);
        // Each call emits the signal, and two calls bring the model back to visible.
        m.switchVisible();
        m.switchVisible();
        QCOMPARE(spy.count(), 2);
        QVERIFY(m.visible);
    }

    void pickedFaceMaterialWithoutMaterialsIsZero() {
        ModelClass m;
        m.meshes.append(makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2}));
        m.meshes[0]->TriangleSources = {3, 0};
        m.pickMode = 2;
        m.pickList = 1;
        m.pickZone = 0;
        m.pickElement = 0;
        // With pick mode 2 and no material table, the picked face's material is 0.
        QCOMPARE(m.pickedFaceMaterial(), 0);
        m.meshes[0]->Materials.assign(KIND_COUNT, {});
        m.meshes[0]->Materials[3] = {7};
        QCOMPARE(m.pickedFaceMaterial(), 7);
        m.pickMode = 1;
        // In any other pick mode the result is -1.
        QCOMPARE(m.pickedFaceMaterial(), -1);
    }

    void refreshMaterialsSkipsHiddenPrimitives() {
        ModelClass m;
        m.meshes.append(makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2, 0, 2, 1, 1, 2, 0}, {5, 2, 9}));
        m.meshes.append(makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2}));
        m.meshes[0]->ShownPrimitives.assign(KIND_COUNT, {});
        // The third triangle, with material 9, is hidden. The second zone has no materials and
        // adds nothing, which leaves 2 and 5 in ascending order.
        m.meshes[0]->ShownPrimitives[3] = {1, 1, 0};
        m.resetShownZones();
        m.refreshMaterials();
        QCOMPARE(m.materials, QList<int>({2, 5}));
    }

    void transformRotatesAboutViewAxes() {
        ModelTransform t;
        t.moveX(1);
        // After the 90-degree turn, the translation (1,0) becomes (0,-1).
        t.rotateZ(float(M_PI / 2));
        // The translation turns with the model: rotation by -90 degrees about z.
        QVERIFY(std::fabs(t.matrix[12]) < 1e-6f);
        QVERIFY(std::fabs(t.matrix[13] + 1) < 1e-6f);
        t.scaleBy(2);
        QCOMPARE(t.scale, 2.0f);
        // Scaling by 2 doubles the translation to -2.
        QVERIFY(std::fabs(t.matrix[13] + 2) < 1e-6f);
        t.updateUnscaled();
        QVERIFY(std::fabs(t.unscaledMatrix[1] + 1) < 1e-6f);
        // The unscaled matrix keeps the rotation but has no translation here.
        QCOMPARE(t.unscaledMatrix[13], 0.0f);
    }

    void derivedModelSharesTransform() {
        ModelClass* source = new ModelClass;
        ModelClass* derived = new ModelClass;
        derived->derived = true;
        delete derived->transform;
        // The derived model shares the source's transform.
        derived->transform = source->transform;
        source->transform->rotateX(0.5f);
        QCOMPARE(derived->transform->matrix[5], source->transform->matrix[5]);
        delete derived;
        // Deleting the derived model must leave the shared transform alive.
        source->transform->rotateX(0.5f);  // still owned and alive (ASan would catch a double free)
        delete source;
    }

    void listStartsWithRoot() {
        ModelListClass list;
        // A new list holds only its root, "Scene", as current.
        QCOMPARE(list.count(), 1);
        QCOMPARE(list.currentIndex(), 0);
        QCOMPARE(list.current()->name, QString("Scene"));
        QSignalSpy spy(&list, &ModelListClass::updateList);
        list.setCurrent(5);
        // An out-of-range index is ignored and emits nothing.
        QCOMPARE(spy.count(), 0);
        QCOMPARE(list.at(-1), nullptr);
    }

    void appendWithParentHidesIt() {
        ModelListClass list;
        auto* a = new ModelClass;
        auto* b = new ModelClass;
        list.append(a);
        // Giving a as b's parent hides a, while the root stays visible.
        list.append(b, a);
        QCOMPARE(a->parentModel, list.root());
        QCOMPARE(b->parentModel, a);
        QVERIFY(!a->visible);
        QVERIFY(list.root()->visible);
        QSignalSpy repaint(&list, &ModelListClass::_repaint);
        b->switchVisible();
        // A child's visibility change reaches the list as one repaint.
        QCOMPARE(repaint.count(), 1);
        QCOMPARE(list.root()->descendantCount(), 2);
    }

    void removeAtDeletesSubtreeAndClampsCurrent() {
        ModelListClass list;
        auto* a = new ModelClass;
        auto* b = new ModelClass;
        auto* c = new ModelClass;
        list.append(a);
        list.append(b, a);
        list.append(c);
        // Current is 3, the last of root, a, b and c.
        list.setCurrent(3);
        QPointer<ModelClass> pb(b);
        list.removeAt(1);  // a and its child b
        QVERIFY(pb.isNull());
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.at(1), c);
        // After removing two entries the current index is clamped to 1, which is now c.
        QCOMPARE(list.currentIndex(), 1);
        list.removeAt(0);  // the root stays
        list.removeAt(9);
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.root()->children, QList<ModelClass*>({c}));
    }

    void hsvSectors_data() {
        QTest::addColumn<double>("hue");
        QTest::addColumn<float>("r");
        QTest::addColumn<float>("g");
        QTest::addColumn<float>("b");
        QTest::newRow("red") << 0.0 << 1.0f << 0.0f << 0.0f;
        QTest::newRow("green") << 120.0 << 0.0f << 1.0f << 0.0f;
        QTest::newRow("blue") << 240.0 << 0.0f << 0.0f << 1.0f;
        // -100 lands in sector 4, giving red 1/3 and blue 1.
        QTest::newRow("-100 is sector 4") << -100.0 << 1.0f / 3 << 0.0f << 1.0f;
        // A NaN hue is treated as 0, which is red.
        QTest::newRow("nan counts as 0") << double(NAN) << 1.0f << 0.0f << 0.0f;
    }
    void hsvSectors() {
        QFETCH(double, hue);
        QFETCH(float, r);
        QFETCH(float, g);
        QFETCH(float, b);
        float rgb[3];
        hsvToRgb(hue, 1, 1, rgb);
        QVERIFY2(
            std::fabs(rgb[0] - r) < 1e-5f && std::fabs(rgb[1] - g) < 1e-5f && std::fabs(rgb[2] - b) < 1e-5f,
            qPrintable(QString("%1 %2 %3").arg(rgb[0]).arg(rgb[1]).arg(rgb[2])));
    }

    void materialColors() {
        unsigned char c[4];
        materialColor(0, 200, c);
        // Material 0 is full red, with the given 200 as alpha.
        QCOMPARE(QByteArray((char*)c, 4), QByteArray("\xff\x00\x00\xc8", 4));
        materialColor(3, 255, c);  // hue 160
        QCOMPARE(int(c[0]), 0);
        QCOMPARE(int(c[1]), 255);
        QCOMPARE(int(c[2]), 170);
        materialColor(4, 255, c);  // hue -100 lands in sector 4
        QCOMPARE(int(c[0]), 85);
        QCOMPARE(int(c[1]), 0);
        QCOMPARE(int(c[2]), 255);
        materialColor(13, 255, c);  // f doubles to 24: value 0.75
        QCOMPARE(int(std::max({c[0], c[1], c[2]})), 191);
    }

    void paletteSweepsFromBlueToRed() {
        Palette p;
        p.size = p.period = 4;
        buildPalette(p);
        // Four bytes per entry.
        QCOMPARE(int(p.rgba.size()), 16);
        // Entry 0 is blue at 229 and entry 3 is red at 229, with alpha 255.
        QCOMPARE(int(p.rgba[2]), 229);   // entry 0 blue
        QCOMPARE(int(p.rgba[12]), 229);  // entry 3 red
        QCOMPARE(int(p.rgba[15]), 255);
        p.size = 10;
        p.period = 5;
        buildPalette(p);
        // With size 10 and period 5, entries 4 and 9 are red at 229 and entry 5 is blue again, so
        // the sweep repeats every 5 entries.
        QCOMPARE(int(p.rgba[9 * 4]), 229);
        QCOMPARE(int(p.rgba[4 * 4]), 229);
        QCOMPARE(int(p.rgba[5 * 4 + 2]), 229);
        p.period = 1;  // one hue, no division by zero
        buildPalette(p);
        QCOMPARE(int(p.rgba[0]), 229);
    }
};

QTEST_GUILESS_MAIN(ModelTest)
#include "test_model.moc"
