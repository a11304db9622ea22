// The per-kind tables of a mesh, the zone filter and files of many small zones.
#include <QtTest>

#include "model/modelclass.h"
#include "testutil.h"

Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// The kinds a table holds a slot for, in iteration order.
template <class Table>
std::vector<int> heldKinds(const Table& t) {
    std::vector<int> kinds;
    t.forEach([&](int k, const auto&) { kinds.push_back(k); });
    return kinds;
}

}  // namespace

class KindTableTest : public QObject {
    Q_OBJECT
private slots:
    // Face builds hold the triangle slot while they add the quadrilateral one.
    void slotsStayPutWhileKindsAreAdded() {
        KindTable<int, KIND_COUNT, false> t;
        std::vector<int>& tris = t[3];
        tris = {1, 2, 3};
        t[108].assign(8, 7);
        t[4].push_back(9);
        t[0].push_back(5);
        tris.push_back(4);  // the sanitizer catches a slot that moved
        QCOMPARE(t[3], (std::vector<int>{1, 2, 3, 4}));
        QCOMPARE(heldKinds(t), (std::vector<int>{0, 3, 4, 108}));

        KindCounts<KIND_COUNT> c;
        c[104] = 2;
        ++c[3];
        c[50] += 5;
        int sum = 0;
        for (int n : c) sum += n;
        QCOMPARE(sum, 8);
        QCOMPARE(std::as_const(c)[3], 1);
        QCOMPARE(std::as_const(c)[7], 0);
    }

    // Reading a kind that is not held neither stores it nor changes what is held.
    void readsAddNoSlots() {
        KindTable<int, KIND_COUNT, true> t;
        const auto& view = t;
        QVERIFY(view[5].empty());
        QVERIFY(heldKinds(t).empty());
        QVERIFY(t.empty());
        QCOMPARE(t.size(), size_t(0));

        t.assign(KIND_COUNT);
        QVERIFY(!t.empty());
        QCOMPARE(t.size(), size_t(KIND_COUNT));
        QVERIFY(heldKinds(t).empty());
        t[3] = {1};
        t[4];  // touched, left empty
        t.compact();
        QCOMPARE(heldKinds(t), std::vector<int>{3});
        QCOMPARE(view[3], std::vector<int>{1});

        KindCounts<POLYGON_KINDS> c;
        c[4] = 0;
        c[3] = 2;
        c.compact();
        QCOMPARE(std::as_const(c)[3], 2);
        QCOMPARE(std::as_const(c)[4], 0);
        int held = 0;
        for (int n : c) {
            ++held;
            QCOMPARE(n, 2);
        }
        QCOMPARE(held, 1);
    }

    // A table or count of one kind is stored apart from one of several: going from one form to
    // the other, by adding, compacting, copying and moving, keeps every kind and value.
    void oneKindAndSeveral() {
        KindTable<int, KIND_COUNT, false> t;
        t[4] = {4};
        t[3];  // touched, left empty
        t.compact();
        QCOMPARE(heldKinds(t), std::vector<int>{4});
        std::vector<int>& four = t[4];
        t[2] = {2};
        four.push_back(5);
        KindTable<int, KIND_COUNT, false> copy = t;
        QCOMPARE(heldKinds(copy), (std::vector<int>{2, 4}));
        QCOMPARE(std::as_const(copy)[4], (std::vector<int>{4, 5}));
        t[2].clear();
        t[4].clear();
        t.compact();
        QVERIFY(heldKinds(t).empty());
        t = std::move(copy);
        QCOMPARE(std::as_const(t)[2], std::vector<int>{2});

        KindCounts<KIND_COUNT> c;
        c[7] = 1;
        KindCounts<KIND_COUNT> one = c;
        c[3] = 2;
        c[9] = 0;
        KindCounts<KIND_COUNT> several = c;
        c.compact();
        c[3] = 0;
        c.compact();
        QCOMPARE(std::as_const(c)[7], 1);
        QCOMPARE(std::as_const(c)[3], 0);
        c[7] = 0;
        c.compact();
        QVERIFY(!(c.begin() != c.end()));  // nothing held
        QCOMPARE(std::as_const(one)[7], 1);
        QCOMPARE(std::as_const(several)[3], 2);
        QCOMPARE(std::as_const(several)[7], 1);
        several = one;
        QCOMPARE(std::as_const(several)[3], 0);
        QCOMPARE(std::as_const(several)[7], 1);
    }

    // fill starts from any form (nothing held, one pair in place, a pair array) and leaves every
    // kind at the value; the sanitizer catches an array that is leaked or freed twice.
    void countsFillFromEveryForm_data() {
        QTest::addColumn<std::vector<int>>("heldKinds");
        QTest::addColumn<int>("value");
        for (int value : {0, 5}) {
            const QByteArray v = " to " + QByteArray::number(value);
            QTest::newRow("none" + v) << std::vector<int>{} << value;
            QTest::newRow("one" + v) << std::vector<int>{7} << value;
            QTest::newRow("several" + v) << std::vector<int>{3, 7, 9} << value;
        }
    }
    void countsFillFromEveryForm() {
        QFETCH(std::vector<int>, heldKinds);
        QFETCH(int, value);
        KindCounts<KIND_COUNT> c;
        for (int k : heldKinds) c[size_t(k)] = k + 1;
        c.fill(value);
        long long sum = 0;
        for (auto it = c.begin(); it != c.end(); ++it) sum += *it;
        QCOMPARE(sum, (long long)value * KIND_COUNT);
        for (int k : {0, 3, 7, KIND_COUNT - 1}) QCOMPARE(std::as_const(c)[size_t(k)], value);
        c[2] = 1;  // the filled table still takes writes
        c.compact();
        QCOMPARE(std::as_const(c)[2], 1);
        QCOMPARE(std::as_const(c)[7], value);
    }

    // The kind of a lone slot is kept beside its pointer and the slots of several in an entry
    // array: a slot taken by reference keeps its place and its kind while the table goes from
    // one kind to several and back (either way round, by compact or by swap), and copies and
    // moves carry every kind. The sanitizer catches a slot that was freed or moved.
    void slotsKeepTheirKindAcrossForms() {
        static_assert(sizeof(void*) != 8 || sizeof(KindTable<int, KIND_COUNT, true>) == 8,
                      "a mesh holds seven tables");
        // A file of a million zones holds a million meshes: one in malloc's 624-byte chunk.
        static_assert(sizeof(void*) != 8 || sizeof(Mesh) <= 616, "a mesh grew past its chunk");
        KindTable<int, KIND_COUNT, true> t;
        const auto& view = t;
        std::vector<int>& cell = t[KIND_HEXAHEDRON];
        cell = {8};
        std::vector<int>& tri = t[3];  // one kind to two, the new one first
        t[KIND_TETRAHEDRON];           // touched, left empty, between them
        cell.push_back(9);
        tri.push_back(3);
        QCOMPARE(heldKinds(t), (std::vector<int>{3, KIND_TETRAHEDRON, KIND_HEXAHEDRON}));

        KindTable<int, KIND_COUNT, true> several = t;
        tri.clear();
        t.compact();  // three to one: the last kind is kept
        QCOMPARE(heldKinds(t), std::vector<int>{KIND_HEXAHEDRON});
        cell.push_back(10);
        QCOMPARE(view[KIND_HEXAHEDRON], (std::vector<int>{8, 9, 10}));
        QVERIFY(view[3].empty());
        QVERIFY(view[KIND_TETRAHEDRON].empty());
        int held = 0;
        for (const std::vector<int>& s : view) {
            ++held;
            QCOMPARE(s, (std::vector<int>{8, 9, 10}));
        }
        QCOMPARE(held, 1);

        KindTable<int, KIND_COUNT, true> one = t;
        one[KIND_HEXAHEDRON].push_back(11);  // deep: the original keeps its three
        QCOMPARE(view[KIND_HEXAHEDRON].size(), size_t(3));
        t.swap(several);  // a reference follows its slot into the other table
        cell.push_back(12);
        QCOMPARE(std::as_const(several)[KIND_HEXAHEDRON], (std::vector<int>{8, 9, 10, 12}));
        QCOMPARE(heldKinds(t), (std::vector<int>{3, KIND_TETRAHEDRON, KIND_HEXAHEDRON}));
        QCOMPARE(view[3], std::vector<int>{3});
        QCOMPARE(view[KIND_HEXAHEDRON], (std::vector<int>{8, 9}));

        std::vector<int>& last = t[KIND_HEXAHEDRON];
        t[3].clear();
        t.compact();  // three to one: a kind other than the one this table was first given
        last.push_back(4);
        QCOMPARE(heldKinds(t), std::vector<int>{KIND_HEXAHEDRON});
        QCOMPARE(view[KIND_HEXAHEDRON], (std::vector<int>{8, 9, 4}));
        QVERIFY(view[3].empty());
        t[2] = {2};  // one to two, in front of the kept kind
        QCOMPARE(heldKinds(t), (std::vector<int>{2, KIND_HEXAHEDRON}));
        QCOMPARE(view[KIND_HEXAHEDRON], (std::vector<int>{8, 9, 4}));

        KindTable<int, KIND_COUNT, true> moved(std::move(one));
        QVERIFY(one.empty());
        QVERIFY(heldKinds(one).empty());
        QCOMPARE(std::as_const(moved)[KIND_HEXAHEDRON], (std::vector<int>{8, 9, 10, 11}));
        moved = std::move(t);  // the one-kind table's slot is freed, the two arrive
        QCOMPARE(heldKinds(moved), (std::vector<int>{2, KIND_HEXAHEDRON}));
        last.push_back(5);
        QCOMPARE(std::as_const(moved)[KIND_HEXAHEDRON], (std::vector<int>{8, 9, 4, 5}));
        moved = several;  // two replaced by a copy of one
        QCOMPARE(heldKinds(moved), std::vector<int>{KIND_HEXAHEDRON});
        QCOMPARE(std::as_const(moved)[KIND_HEXAHEDRON], (std::vector<int>{8, 9, 10, 12}));
        moved[KIND_HEXAHEDRON].clear();
        moved.compact();  // one to none; the table stays present
        QVERIFY(heldKinds(moved).empty());
        QVERIFY(!moved.empty());
        QVERIFY(!(moved.begin() != moved.end()));
    }

    // Flags all alike take no bits of their own; a write that makes them differ does, reads
    // through the write form change nothing, copies are deep and fill makes them alike again.
    void kindFlagsLikeBytes() {
        KindFlags<KIND_COUNT> f;
        QCOMPARE(int(std::as_const(f)[3]), 0);
        f.fill(1);
        QCOMPARE(int(f[KIND_HEXAHEDRON]), 1);  // read through the write form
        f[4] = 1;                              // same as all: still alike
        f[KIND_TETRAHEDRON] = 0;
        QCOMPARE(int(std::as_const(f)[KIND_TETRAHEDRON]), 0);
        QCOMPARE(int(std::as_const(f)[KIND_HEXAHEDRON]), 1);
        QCOMPARE(int(std::as_const(f)[4]), 1);
        KindFlags<KIND_COUNT> copy = f;
        copy[KIND_HEXAHEDRON] = false;
        f[3] = f[KIND_TETRAHEDRON];  // one flag to another
        QCOMPARE(int(std::as_const(f)[3]), 0);
        QCOMPARE(int(std::as_const(f)[KIND_HEXAHEDRON]), 1);
        QCOMPARE(int(std::as_const(copy)[KIND_HEXAHEDRON]), 0);
        QCOMPARE(int(std::as_const(copy)[3]), 1);
        f = copy;
        QCOMPARE(int(std::as_const(f)[3]), 1);
        f.fill(0);
        QCOMPARE(int(std::as_const(f)[KIND_HEXAHEDRON]), 0);
        f[7] = 5;  // any non-zero value sets
        QCOMPARE(int(std::as_const(f)[7]), 1);
        QCOMPARE(int(std::as_const(f)[8]), 0);
        static_assert(sizeof(void*) != 8 || sizeof(f) == 8, "one word per mesh");
    }

    // An absent table is null to every caller; a write, a copy and a clear behave as for arrays.
    void nullableTableLifecycle() {
        KindTable<unsigned char, KIND_COUNT, true> mask;
        mask[101] = {1, 0};
        QVERIFY(!mask.empty());
        KindTable<unsigned char, KIND_COUNT, true> copy = mask;
        copy[101][1] = 1;
        QCOMPARE(std::as_const(mask)[101], (std::vector<unsigned char>{1, 0}));
        QCOMPARE(std::as_const(copy)[101], (std::vector<unsigned char>{1, 1}));
        mask.clear();
        QVERIFY(mask.empty());
        QVERIFY(heldKinds(mask).empty());
        QVERIFY(!copy.empty());

        Mesh* m = testutil::makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2}, {4});
        QVERIFY(m->hasMaterials());
        QCOMPARE(m->material(3, 0), 4);
        QCOMPARE(m->material(4, 0), 0);
        m->Materials.clear();
        QCOMPARE(m->material(3, 0), 0);
        delete m;
    }

    // The filter is looked up through a sorted copy: every way of changing the list shows.
    void zoneFilterFollowsTheList() {
        ModelClass model;
        for (int z = 0; z < 4; ++z) {
            Mesh* m = testutil::makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2});
            m->ZoneNumber = 3 - z;
            model.meshes.append(m);
        }
        auto shown = [&] {
            QList<int> out;
            for (const Mesh* m : model.meshes)
                if (model.zoneShown(*m)) out << m->ZoneNumber;
            return out;
        };
        model.resetShownZones();
        QCOMPARE(shown(), (QList<int>{3, 2, 1, 0}));
        model.shownZones.removeAll(2);
        QCOMPARE(shown(), (QList<int>{3, 1, 0}));
        model.shownZones[0] = 2;  // was 3
        QCOMPARE(shown(), (QList<int>{2, 1, 0}));
        model.shownZones.append(3);
        QCOMPARE(shown(), (QList<int>{3, 2, 1, 0}));
        model.shownZones = {1};
        QCOMPARE(shown(), QList<int>{1});
        model.shownZones.clear();
        QVERIFY(shown().isEmpty());

        // One zone in all is always shown.
        ModelClass single;
        single.meshes.append(testutil::makeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 1, 2}));
        QVERIFY(single.zoneShown(*single.meshes[0]));
    }

    // Many one-triangle zones: every zone gets its own buffers, and the builds and the report
    // leave each mesh holding table slots only for the kinds it uses.
    void manySmallZonesKeepOnlyTheirKinds() {
        const int zones = 300;
        QByteArray text = "VARIABLES = \"X\", \"Y\", \"Z\"\n";
        for (int z = 0; z < zones; ++z)
            text +=
                QStringLiteral(
                    "ZONE N=3, E=1, ZONETYPE=FETRIANGLE, DATAPACKING=POINT\n%1 0 0\n%2 0 0\n%1 1 0\n1 2 3\n")
                    .arg(z)
                    .arg(z + 1)
                    .toLatin1();
        ModelClass model;
        QCOMPARE(testutil::loadText(model, "zones.dat", text), 0);
        QCOMPARE(model.meshes.size(), zones);
        QCOMPARE(model.prepareData(), 0);
        model.drawDataFlag = true;
        model.prepareDataForDraw();
        const QString report = modelStatistics(model);
        QVERIFY(!report.isEmpty());
        model.shownZones.removeAll(7);
        model.meshes[7]->release();  // a zone the filter hides is not rebuilt
        model.prepareDataForDraw();
        for (int z = 0; z < zones; ++z) {
            const Mesh& m = *model.meshes[z];
            if (z == 7) {
                QVERIFY(m.draw().FaceTriangles.empty());
                continue;
            }
            QCOMPARE(m.draw().FaceTriangles,
                     (std::vector<float>{float(z), 0, 0, float(z + 1), 0, 0, float(z), 1, 0}));
            QCOMPARE(m.TriangleSources, (std::vector<int>{3, 0}));
            QCOMPARE(heldKinds(m.Primitives), std::vector<int>{3});
            QCOMPARE(heldKinds(m.Materials), std::vector<int>{3});
            QCOMPARE(heldKinds(m.SurfaceFaces), std::vector<int>{3});
            QVERIFY(heldKinds(m.SelectedFaces).empty());
            QVERIFY(m.ShownPrimitives.empty() && m.SelectedPrimitives.empty() && m.CellFunctions.empty());
        }
    }
};

QTEST_GUILESS_MAIN(KindTableTest)
#include "test_kindtable.moc"
