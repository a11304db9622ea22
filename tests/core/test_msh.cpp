// gmsh .msh reader: one small model written in every version and encoding, cell orientation
// per kind, data blocks, and damaged files.
#include <array>
#include <cmath>
#include <cstring>

#include "testutil.h"

namespace {

// One node as the writer emits it: its gmsh tag, which need not match its position in the list,
// and its three coordinates.
struct Node {
    long long tag;
    double x, y, z;
};
// One element as the writer emits it: `type` is the gmsh element type number, `dim` (0 to 3)
// indexes the per-dimension entity lists, and `nodes` holds node tags rather than positions.
struct Element {
    long long tag;
    int type, dim, entity, physical;  // physical 0: none
    std::vector<long long> nodes;
};
// One $NodeData or $ElementData block: each entry pairs a node or element tag with exactly
// `components` values, and `step` is written as the block's time-step integer.
struct Data {
    bool perElement;
    const char* name;
    int step, components;
    std::vector<std::pair<long long, std::vector<double>>> entries;
};
struct Fixture {
    std::vector<Node> nodes;
    std::vector<Element> elements;
    std::vector<Data> data;
};

// Selects the file variant to write. `sizeWidth` only affects 4.1 size fields, since 2.2 headers
// always say 8.
struct Encoding {
    int version;  // 2 or 4
    bool binary, bigEndian;
    int sizeWidth;  // 4.1 binary only
    // Binary 4.1: consecutive elements of one entity and type share a block, as gmsh writes
    // them; binary 2.2: consecutive elements of one type share a header. Otherwise each element
    // has a block (a header) of its own.
    bool blocks = false;
};

// Writes `f` as gmsh would: text header lines, binary blocks in the chosen byte order.
class Writer {
public:
    explicit Writer(Encoding e) : e_(e) {}
    // Sections are written in a fixed order: format header, $Entities for 4.1 only, nodes,
    // elements, then each data block in fixture order.
    QByteArray write(const Fixture& f) {
        const bool v4 = e_.version == 4;
        text(v4 ? "$MeshFormat\n4.1 " : "$MeshFormat\n2.2 ");
        text(e_.binary ? "1 " : "0 ");
        // The data-size field: 4 or 8 in 4.1 as chosen, always 8 in 2.2.
        text(QByteArray::number(v4 ? e_.sizeWidth : 8) + "\n");
        if (e_.binary) {
            // The binary byte-order check value 1 goes through the same byte order as the body, so
            // a big-endian file carries 00 00 00 01; the damaged-file test shows a 2 here is
            // rejected with code 3.
            i32(1);
            text("\n");
        }
        text("$EndMeshFormat\n");
        if (v4) entities(f);
        nodes(f);
        elements(f);
        for (const Data& d : f.data) data(d);
        return out_;
    }

private:
    void text(const QByteArray& t) { out_ += t; }
    template <class T>
    void bin(T v) {
        char b[sizeof v];
        std::memcpy(b, &v, sizeof v);
        if (e_.bigEndian) std::reverse(b, b + sizeof v);
        out_.append(b, int(sizeof v));
    }
    // Truncates to 32 bits. Every tag the tests use fits, the largest being 2000000001 in the
    // sparse set.
    void i32(long long v) { bin(int32_t(v)); }
    void size(long long v) {
        if (e_.sizeWidth == 4)
            bin(uint32_t(v));
        else
            bin(uint64_t(v));
    }
    // Text reals use 17 significant digits so each double reads back exactly; the trailing space
    // separates fields on a line.
    void real(double v) {
        if (e_.binary)
            bin(v);
        else
            text(QByteArray::number(v, 'g', 17) + ' ');
    }
    // A 4.1 int or size_t: text fields or binary values.
    void num(long long v, bool isSize) {
        // Text fields end in a space. Binary values are either size_t-wide (4 or 8 bytes per
        // sizeWidth) or 32-bit ints, as the 4.1 layout prescribes for that field.
        if (!e_.binary)
            text(QByteArray::number(v) + ' ');
        else if (isSize)
            size(v);
        else
            i32(v);
    }
    // Binary blocks have no line breaks between records; only text files end each record with one.
    void endLine() {
        if (!e_.binary) text("\n");
    }

    void entities(const Fixture& f) {
        // Collects distinct (dim, entity, physical) triples per dimension. For prismAndTet this
        // gives one entity each in dimensions 0, 1 and 2, and two (entities 1 and 2) in dimension
        // 3, so the counts written are 1 1 1 2.
        std::vector<std::tuple<int, int, int>> ents[4];
        for (const Element& el : f.elements) {
            auto& list = ents[el.dim];
            if (std::find(list.begin(), list.end(), std::make_tuple(el.dim, el.entity, el.physical)) ==
                list.end())
                list.emplace_back(el.dim, el.entity, el.physical);
        }
        text("$Entities\n");
        // The four entity counts, one per dimension from points to volumes.
        for (int d = 0; d < 4; ++d) num((long long)ents[d].size(), true);
        endLine();
        for (int d = 0; d < 4; ++d)
            for (const auto& [dim, tag, phys] : ents[d]) {
                num(tag, false);
                // Bounding box is written as zeros: three reals for a point entity, six for the
                // others.
                for (int r = 0; r < (dim == 0 ? 3 : 6); ++r) real(0);
                // Number of physical tags (0 or 1), then the tag itself when there is one.
                num(phys ? 1 : 0, true);
                if (phys) num(phys, false);
                // Curves, surfaces and volumes also carry a count of bounding entities, written
                // here as zero.
                if (dim > 0) num(0, true);
                endLine();
            }
        // In binary, a newline separates the last record from the closing marker.
        if (e_.binary) text("\n");
        text("$EndEntities\n");
    }
    void nodes(const Fixture& f) {
        const long long n = (long long)f.nodes.size();
        text("$Nodes\n");
        // 2.2 layout: the count as text, then per node its tag and three coordinates. In binary,
        // that is a 32-bit tag followed by three doubles, 28 bytes per node.
        if (e_.version == 2) {
            text(QByteArray::number(n) + "\n");
            for (const Node& v : f.nodes) {
                if (e_.binary) {
                    i32(v.tag);
                    for (double c : {v.x, v.y, v.z}) bin(c);
                } else {
                    text(QByteArray::number(v.tag) + ' ');
                    for (double c : {v.x, v.y, v.z}) real(c);
                    text("\n");
                }
            }
        } else {
            // One block of the volume; tags, then coordinates.
            for (long long v : {1LL, n, 1LL, n}) num(v, true);
            endLine();
            // Block header: dimension 3, entity 1, no parametric coordinates, n nodes.
            num(3, false);
            num(1, false);
            num(0, false);
            num(n, true);
            endLine();
            for (const Node& v : f.nodes) {
                num(v.tag, true);
                endLine();
            }
            for (const Node& v : f.nodes) {
                for (double c : {v.x, v.y, v.z}) real(c);
                endLine();
            }
        }
        if (e_.binary) text("\n");
        text("$EndNodes\n");
    }
    void elements(const Fixture& f) {
        const long long n = (long long)f.elements.size();
        text("$Elements\n");
        // 2.2 layout: the element count, then each element with two tags (physical, then entity)
        // before its node tags.
        if (e_.version == 2) {
            text(QByteArray::number(n) + "\n");
            for (size_t i = 0; i < f.elements.size(); ++i) {
                const Element& el = f.elements[i];
                if (e_.binary) {
                    // With blocks, one header for the run of elements of this type.
                    if (!e_.blocks || i == 0 || f.elements[i - 1].type != el.type) {
                        size_t run = 1;
                        while (e_.blocks && i + run < f.elements.size() &&
                               f.elements[i + run].type == el.type)
                            ++run;
                        // Binary 2.2 header: type, number of elements under it, and 2 tags per
                        // element.
                        for (long long v : {(long long)el.type, (long long)run, 2LL}) i32(v);
                    }
                    for (long long v : {el.tag, (long long)el.physical, (long long)el.entity}) i32(v);
                    for (long long t : el.nodes) i32(t);
                } else {
                    // Text 2.2 line: tag, type, tag count 2, physical, entity, node tags.
                    text(QByteArray::number(el.tag) + ' ' + QByteArray::number(el.type) + " 2 " +
                         QByteArray::number(el.physical) + ' ' + QByteArray::number(el.entity));
                    for (long long t : el.nodes) text(' ' + QByteArray::number(t));
                    text("\n");
                }
            }
        } else {
            // 4.1 layout: elements are grouped into blocks. With `blocks` set, an element joins
            // the open block when dim, entity and type all match its first element; otherwise each
            // element opens its own block. In largeBlocks this yields exactly two blocks: the
            // tetrahedra (entity 1, type 4) and the prisms (entity 2, type 6).
            std::vector<std::pair<size_t, size_t>> blocks;  // first element, count
            for (size_t i = 0; i < f.elements.size(); ++i) {
                const Element& el = f.elements[i];
                if (e_.blocks && !blocks.empty()) {
                    const Element& first = f.elements[blocks.back().first];
                    if (first.dim == el.dim && first.entity == el.entity && first.type == el.type) {
                        ++blocks.back().second;
                        continue;
                    }
                }
                blocks.emplace_back(i, 1);
            }
            // Section header: block count, element count, and 1 and n as the tag range.
            for (long long v : {(long long)blocks.size(), n, 1LL, n}) num(v, true);
            endLine();
            for (const auto& [first, count] : blocks) {
                const Element& head = f.elements[first];
                num(head.dim, false);
                num(head.entity, false);
                num(head.type, false);
                // Block header: dim, entity, type, then the element count as a size.
                num((long long)count, true);
                endLine();
                for (size_t i = first; i < first + count; ++i) {
                    // Each element record is its tag followed by its node tags, all size-width in
                    // binary.
                    num(f.elements[i].tag, true);
                    for (long long t : f.elements[i].nodes) num(t, true);
                    endLine();
                }
            }
        }
        if (e_.binary) text("\n");
        text("$EndElements\n");
    }
    void data(const Data& d) {
        const QByteArray section = d.perElement ? "ElementData" : "NodeData";
        // String tag: the quoted name; real tag: time 0.5 for every block; three integer tags:
        // step, component count, entry count.
        text("$" + section + "\n1\n\"" + d.name + "\"\n1\n0.5\n3\n" + QByteArray::number(d.step) + "\n" +
             QByteArray::number(d.components) + "\n" + QByteArray::number(qsizetype(d.entries.size())) +
             "\n");
        for (const auto& [tag, values] : d.entries) {
            if (e_.binary) {
                // Binary entry: 32-bit tag, then the component doubles.
                i32(tag);
                for (double v : values) bin(v);
            } else {
                text(QByteArray::number(tag));
                for (double v : values) text(' ' + QByteArray::number(v, 'g', 17));
                text("\n");
            }
        }
        if (e_.binary) text("\n");
        text("$End" + section + "\n");
    }

    Encoding e_;
    QByteArray out_;
};

// A prism with a tetrahedron on its top face, a bottom triangle, an edge and a corner point.
Fixture prismAndTet(const std::vector<long long>& tags) {
    // tags[i] is the tag of local node i, so exactly seven tags are needed. Element nodes are
    // mapped through it, so every element names nodes by tag.
    Fixture f;
    const double xyz[7][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0},      {0, 0, 1},
                              {1, 0, 1}, {0, 1, 1}, {0.25, 0.25, 2}};
    for (int i = 0; i < 7; ++i) f.nodes.push_back({tags[size_t(i)], xyz[i][0], xyz[i][1], xyz[i][2]});
    auto t = [&](std::initializer_list<int> local) {
        std::vector<long long> out;
        for (int i : local) out.push_back(tags[size_t(i)]);
        return out;
    };
    // Element tags 50, 10, 30, 20, 40 are deliberately out of list order. The point is type 15,
    // the line type 1, the triangle type 2 (physical 21), the prism type 6 (entity 1, physical
    // 31), and the tetrahedron type 4 (entity 2, no physical).
    f.elements = {{50, 15, 0, 9, 0, t({0})},
                  {10, 1, 1, 4, 0, t({0, 1})},
                  {30, 2, 2, 2, 21, t({0, 2, 1})},
                  {20, 6, 3, 1, 31, t({0, 1, 2, 3, 4, 5})},
                  {40, 4, 3, 2, 0, t({3, 4, 5, 6})}};
    // Node data for the tests: temp at step 0 is 1 everywhere, and temp at step 1 covers only the
    // first six nodes with 10..60. Velocity is (3, 4, 0) with length 5, and stress has 9
    // components.
    std::vector<std::pair<long long, std::vector<double>>> early, late, velocity, stress;
    for (int i = 0; i < 7; ++i) {
        early.push_back({tags[size_t(i)], {1.0}});
        if (i < 6) late.push_back({tags[size_t(i)], {10.0 * (i + 1)}});
        velocity.push_back({tags[size_t(i)], {3, 4, 0}});
        stress.push_back({tags[size_t(i)], std::vector<double>(9, 1.0)});
    }
    f.data = {{false, "temp", 0, 1, early},
              {false, "velocity", 0, 3, velocity},
              {false, "temp", 1, 1, late},
              {false, "stress", 0, 9, stress},
              {true, "quality", 0, 1, {{50, {9}}, {10, {1}}, {30, {3}}, {20, {2}}, {40, {4}}}}};
    return f;
}

// Signed volume enclosed by the outer faces the topology derives: the cell's volume when every
// face points out, negative (or smaller) when the vertex order is wrong.
double enclosedVolume(ModelClass& model) {
    // A NaN result makes the caller's tolerance check fail whenever preparation reports an error.
    if (model.prepareData() != 0) return std::nan("");
    const Mesh& m = *model.meshes[0];
    const double* v = m.Vertices.data();
    double volume = 0;
    // Each face of N vertices occupies N + 3 ints; only the first N, used here as vertex indices,
    // contribute.
    for (int N = 3; N < POLYGON_KINDS; ++N) {
        const std::vector<int>& faces = m.SurfaceFaces[size_t(N)];
        for (int f = 0; f < m.SurfaceFaceCount[size_t(N)]; ++f) {
            const int* r = &faces[size_t(f) * size_t(N + 3)];
            // Fan-triangulates the face from its first vertex. Each triangle adds det(a, b, c) /
            // 6, the signed volume of the tetrahedron it forms with the origin. By the divergence
            // theorem, outward faces sum to the cell's volume; the unit tetrahedron gives 1/6.
            for (int k = 1; k + 1 < N; ++k) {
                const double *a = v + 3 * r[0], *b = v + 3 * r[k], *c = v + 3 * r[k + 1];
                volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                           a[2] * (b[0] * c[1] - b[1] * c[0])) /
                          6;
            }
        }
    }
    return volume;
}

// Elements per test file of the large-block test: enough for each of its two blocks to be
// split between two cores or more.
constexpr int kBlockElements = 80000;

// Builds a minimal 4.1 text file without an $Entities section. The caller supplies the node and
// element section bodies.
QByteArray asciiV4(const QByteArray& nodes, const QByteArray& elements) {
    return "$MeshFormat\n4.1 0 8\n$EndMeshFormat\n$Nodes\n" + nodes + "$EndNodes\n$Elements\n" + elements +
           "$EndElements\n";
}

}  // namespace

// Lets Encoding be a QTest data column and be read back by QFETCH.
Q_DECLARE_METATYPE(Encoding)

class MshTest : public QObject {
    Q_OBJECT
private slots:
    // The same model in every version and encoding, with node tags in order, shuffled
    // (a table) and sparse (a hash map).
    void encodings_data() {
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<std::vector<long long>>("tags");
        // The sparse tags reach 2000000001, still within the writer's 32-bit binary ints.
        const std::vector<long long> inOrder{1, 2, 3, 4, 5, 6, 7}, shuffled{7, 3, 1, 6, 2, 4, 5},
            sparse{5, 2000000001, 17, 900000000, 3, 1234567, 42};
        const struct {
            const char* name;
            Encoding e;
        } encodings[] = {
            {"2.2 text", {2, false, false, 8}},
            {"2.2 binary", {2, true, false, 8}},
            {"2.2 binary big-endian", {2, true, true, 8}},
            {"4.1 text", {4, false, false, 8}},
            {"4.1 binary", {4, true, false, 8}},
            {"4.1 binary, 4-byte sizes", {4, true, false, 4}},
            {"4.1 binary big-endian", {4, true, true, 8}},
        };
        // Seven encodings times three tag sets gives 21 rows. `blocks` stays false in all of them,
        // so every element has its own block or header.
        for (const auto& row : encodings)
            for (const auto& [label, tags] :
                 {std::make_pair("in order", inOrder), std::make_pair("shuffled", shuffled),
                  std::make_pair("sparse", sparse)})
                QTest::addRow("%s, %s tags", row.name, label) << row.e << tags;
    }
    void encodings() {
        QFETCH(Encoding, encoding);
        QFETCH(std::vector<long long>, tags);
        // Vertices come back in file order whatever their tags, so index 6 is the apex (0.25,
        // 0.25, 2) in every row.
        const QByteArray bytes = Writer(encoding).write(prismAndTet(tags));
        ModelClass model;
        QString leftOut;
        QCOMPARE(parseMSH(&model, bytes, &leftOut), 0);
        QCOMPARE(model.meshes.size(), 1);
        const Mesh& m = *model.meshes[0];
        QCOMPARE(m.CountOfVertices, 7);
        QCOMPARE(m.Vertices[3 * 6 + 0], 0.25);
        QCOMPARE(m.Vertices[3 * 6 + 2], 2.0);
        QCOMPARE(m.Vertices[3 * 4 + 0], 1.0);
        // Four primitives: the point element is not counted.
        QCOMPARE(m.primitiveCount(), 4);
        QCOMPARE(m.Primitives[2], (std::vector<int>{0, 1}));
        QCOMPARE(m.Primitives[3], (std::vector<int>{0, 2, 1}));
        // The prism's corners come back reordered from 0..5 to 0 2 1 3 5 4, while the triangle
        // keeps 0 2 1 as written.
        QCOMPARE(m.Primitives[KIND_PRISM], (std::vector<int>{0, 2, 1, 3, 5, 4}));
        QCOMPARE(m.Primitives[KIND_TETRAHEDRON], (std::vector<int>{3, 4, 5, 6}));
        // Physical groups, else the elementary entity.
        QCOMPARE(m.material(2, 0), 4);
        QCOMPARE(m.material(3, 0), 21);
        QCOMPARE(m.material(KIND_PRISM, 0), 31);
        QCOMPARE(m.material(KIND_TETRAHEDRON, 0), 2);

        // The last time step of temp (vertex 6 has no value there), velocity as its length.
        QCOMPARE(model.functionNames, (QStringList{"temp", "velocity"}));
        QCOMPARE(m.CountOfFunctions, 2);
        // Only the later temp step is kept: the first six vertices get 10..60 and the uncovered
        // apex gets 0. Velocity becomes its length, sqrt(9 + 16) = 5.
        QCOMPARE(m.Functions[0], (std::vector<double>{10, 20, 30, 40, 50, 60, 0}));
        QCOMPARE(m.Functions[1], std::vector<double>(7, 5.0));
        QCOMPARE(model.cellFunctionNames, QStringList{"quality"});
        QCOMPARE(m.CountOfCellFunctions, 1);
        // Cell values are matched through element tags: the line (tag 10) gets 1, the triangle
        // (30) gets 3, the prism (20) gets 2, the tetrahedron (40) gets 4.
        QCOMPARE(m.CellFunctions[2], std::vector<double>{1});
        QCOMPARE(m.CellFunctions[3], std::vector<double>{3});
        QCOMPARE(m.CellFunctions[KIND_PRISM], std::vector<double>{2});
        QCOMPARE(m.CellFunctions[KIND_TETRAHEDRON], std::vector<double>{4});
        QCOMPARE(leftOut,
                 QStringLiteral("1 point elements, 1 earlier time steps, the components of the vector "
                                "\"velocity\" (its length is shown), the tensor \"stress\""));
    }

    // Large element blocks are stored in pieces on several cores: node tags in order, in a
    // table or a hash map, element tags that run on or skip, and a bad node anywhere must come
    // out as an element-by-element read gives them.
    void largeBlocks_data() {
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<int>("nodeTags");  // 0 in order from 1, 1 shuffled, 2 sparse
        QTest::addColumn<int>("tagGapAt");  // the element from which tags skip ahead; -1: none
        QTest::addColumn<int>("badAt");     // the element naming an unknown node; -1: none
        QTest::addColumn<int>("code");
        // Every encoding here has `blocks` set, so each file holds exactly two large element
        // blocks.
        const Encoding little{4, true, false, 8, true}, narrow{4, true, false, 4, true},
            big{4, true, true, 8, true}, little22{2, true, false, 8, true}, big22{2, true, true, 8, true};
        // With 80000 elements, late is element 60000, inside the prism block.
        const int late = kBlockElements * 3 / 4;
        QTest::newRow("in order") << little << 0 << -1 << -1 << 0;
        QTest::newRow("4-byte sizes, shuffled nodes") << narrow << 1 << -1 << -1 << 0;
        QTest::newRow("big-endian, sparse nodes") << big << 2 << -1 << -1 << 0;
        QTest::newRow("element tags skip in the last piece") << little << 0 << late << -1 << 0;
        QTest::newRow("element tags skip at once, sparse nodes") << big << 2 << 1 << -1 << 0;
        // The reader's failure code for an unknown node tag is 1.
        QTest::newRow("unknown node in the first piece") << little << 0 << -1 << 3 << 1;
        QTest::newRow("unknown node in the last element") << narrow << 1 << -1 << kBlockElements - 1 << 1;
        QTest::newRow("unknown node, sparse") << big << 2 << late << late << 1;
        QTest::newRow("2.2, in order") << little22 << 0 << -1 << -1 << 0;
        QTest::newRow("2.2 big-endian, sparse nodes, tags skip") << big22 << 2 << late << -1 << 0;
        QTest::newRow("2.2, unknown node in the last element")
            << little22 << 1 << -1 << kBlockElements - 1 << 1;
    }
    void largeBlocks() {
        QFETCH(Encoding, encoding);
        QFETCH(int, nodeTags);
        QFETCH(int, tagGapAt);
        QFETCH(int, badAt);
        QFETCH(int, code);
        const int nodes = 500;
        std::vector<long long> tags(nodes);
        // Shuffled tags are (7i mod 500) + 1, a permutation of 1..500 because 7 and 500 share no
        // factor: i = 1 gives 8, i = 72 gives 6. Sparse tags are 1000003 (i + 1), at most
        // 500001500.
        for (int i = 0; i < nodes; ++i)
            tags[size_t(i)] = nodeTags == 0   ? i + 1
                              : nodeTags == 1 ? (i * 7) % nodes + 1
                                              : 1000003LL * (i + 1);
        Fixture f;
        for (int i = 0; i < nodes; ++i) f.nodes.push_back({tags[size_t(i)], double(i), 0, 0});
        // A block of tetrahedra and one of prisms (the kind whose corners the reader reorders).
        std::vector<int> tets, prisms;
        Data quality{true, "quality", 0, 1, {}};
        for (int i = 0; i < kBlockElements; ++i) {
            const bool prism = i >= kBlockElements / 2;
            const int corners = prism ? 6 : 4;
            std::vector<long long> ids;
            std::vector<int> local;
            for (int k = 0; k < corners; ++k) {
                // Corners (i + 3k) mod 500 for k below 6 are always distinct, since 3k stays under
                // 500.
                local.push_back((i + 3 * k) % nodes);
                ids.push_back(tags[size_t(local.back())]);
            }
            // 999 is not among the in-order or shuffled tags (1..500) nor a multiple of 1000003.
            if (i == badAt) ids[1] = 999;  // no node has this tag
            // From tagGapAt on, tags jump by 100000, so they stop running on from 1. Element 60000
            // then has tag 160001.
            const long long tag = 1 + i + (tagGapAt >= 0 && i >= tagGapAt ? 100000 : 0);
            // The prisms' physical group is their material, the tetrahedra have their entity's.
            f.elements.push_back({tag, prism ? 6 : 4, 3, prism ? 2 : 1, prism ? 7 : 0, ids});
            quality.entries.push_back({tag, {double(i)}});
            if (prism)
                for (int c : {0, 2, 1, 3, 5, 4}) prisms.push_back(local[size_t(c)]);
            else
                tets.insert(tets.end(), local.begin(), local.end());
        }
        f.data.push_back(quality);
        ModelClass model;
        QCOMPARE(parseMSH(&model, Writer(encoding).write(f)), code);
        if (code != 0) {
            // A failed read must leave no zone behind.
            QCOMPARE(model.zoneCount(), 0);
            return;
        }
        const Mesh& m = *model.meshes[0];
        QCOMPARE(m.CountOfPrimitives[KIND_TETRAHEDRON], kBlockElements / 2);
        QCOMPARE(m.CountOfPrimitives[KIND_PRISM], kBlockElements / 2);
        QVERIFY(m.Primitives[KIND_TETRAHEDRON] == tets);
        QVERIFY(m.Primitives[KIND_PRISM] == prisms);
        // The tetrahedra have no physical group and take their entity 1; the prisms take physical
        // 7.
        QCOMPARE(m.material(KIND_TETRAHEDRON, kBlockElements / 2 - 1), 1);
        QCOMPARE(m.material(KIND_PRISM, kBlockElements / 2 - 1), 7);
        // Element data found through the element tags: each element's own number.
        const std::vector<double>& tetValues = m.CellFunctions[KIND_TETRAHEDRON];
        const std::vector<double>& prismValues = m.CellFunctions[KIND_PRISM];
        QCOMPARE(tetValues.size(), size_t(kBlockElements / 2));
        QCOMPARE(prismValues.size(), size_t(kBlockElements / 2));
        for (int i = 0; i < kBlockElements / 2; ++i) {
            // Element i was given quality i, so prism j (element 40000 + j) must read 40000 + j.
            if (tetValues[size_t(i)] != i || prismValues[size_t(i)] != i + kBlockElements / 2)
                QFAIL(qPrintable(QStringLiteral("element data of element %1").arg(i)));
        }
    }

    // One cell of each kind in gmsh's own vertex order: the outer faces the model derives must
    // point out, so they enclose the cell's volume. The second-order tetrahedron keeps its
    // corners and drops its edge nodes.
    void orientation_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("volume");
        QTest::addColumn<int>("vertices");
        QTest::addColumn<QString>("leftOut");
        // Builds a 4.1 node section: one block of n nodes tagged 1..n, then their coordinates.
        auto nodes = [](const std::vector<std::array<double, 3>>& xyz) {
            QByteArray out = "1 " + QByteArray::number(qsizetype(xyz.size())) + " 1 " +
                             QByteArray::number(qsizetype(xyz.size())) + "\n3 1 0 " +
                             QByteArray::number(qsizetype(xyz.size())) + "\n";
            for (size_t i = 0; i < xyz.size(); ++i) out += QByteArray::number(qsizetype(i + 1)) + "\n";
            for (const auto& p : xyz)
                out += QByteArray::number(p[0]) + ' ' + QByteArray::number(p[1]) + ' ' +
                       QByteArray::number(p[2]) + "\n";
            return out;
        };
        // Builds a 4.1 element section with one element, tag 1, naming nodes 1..n in gmsh order.
        auto element = [](int type, int n) {
            QByteArray out = "1 1 1 1\n3 1 " + QByteArray::number(type) + " 1\n1";
            for (int i = 1; i <= n; ++i) out += ' ' + QByteArray::number(i);
            return out + "\n";
        };
        const std::vector<std::array<double, 3>> tet{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        // Expected volumes: the unit tetrahedron 1/6, the 2 by 1 by 3 box 6, the prism with base
        // area 0.5 and height 2 gives 1, and the pyramid with base 1 and height 3 gives 1.
        QTest::newRow("tetrahedron") << asciiV4(nodes(tet), element(4, 4)) << 1.0 / 6 << 4 << QString();
        QTest::newRow("hexahedron") << asciiV4(nodes({{0, 0, 0},
                                                      {2, 0, 0},
                                                      {2, 1, 0},
                                                      {0, 1, 0},
                                                      {0, 0, 3},
                                                      {2, 0, 3},
                                                      {2, 1, 3},
                                                      {0, 1, 3}}),
                                               element(5, 8))
                                    << 6.0 << 8 << QString();
        QTest::newRow("prism")
            << asciiV4(nodes({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}, {1, 0, 2}, {0, 1, 2}}),
                       element(6, 6))
            << 1.0 << 6 << QString();
        QTest::newRow("pyramid") << asciiV4(
                                        nodes({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 3}}),
                                        element(7, 5))
                                 << 1.0 << 5 << QString();
        std::vector<std::array<double, 3>> tet10 = tet;
        // Edge midpoints in the order gmsh lists the six edge nodes of a 10-node tetrahedron.
        const std::pair<int, int> edges[] = {{0, 1}, {1, 2}, {2, 0}, {3, 0}, {3, 2}, {3, 1}};
        for (const auto& e : edges)
            tet10.push_back({(tet[size_t(e.first)][0] + tet[size_t(e.second)][0]) / 2,
                             (tet[size_t(e.first)][1] + tet[size_t(e.second)][1]) / 2,
                             (tet[size_t(e.first)][2] + tet[size_t(e.second)][2]) / 2});
        // Only the 4 corners become vertices; the six edge nodes are reported as left out.
        QTest::newRow("second-order tetrahedron") << asciiV4(nodes(tet10), element(11, 10)) << 1.0 / 6 << 4
                                                  << QStringLiteral("6 higher-order nodes of 1 elements");
    }
    void orientation() {
        QFETCH(QByteArray, text);
        QFETCH(double, volume);
        QFETCH(int, vertices);
        QFETCH(QString, leftOut);
        ModelClass model;
        QString note;
        QCOMPARE(parseMSH(&model, text, &note), 0);
        QCOMPARE(model.meshes[0]->CountOfVertices, vertices);
        QCOMPARE(note, leftOut);
        // enclosedVolume is evaluated again only to show the measured value in the failure
        // message.
        QVERIFY2(std::fabs(enclosedVolume(model) - volume) < 1e-12,
                 qPrintable(QString::number(enclosedVolume(model))));
    }

    void damaged_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("code");
        // Three nodes tagged 1..3 in one block; the triangle is one block of one element, tag 1,
        // over nodes 1 2 3.
        const QByteArray nodes = "1 3 1 3\n3 1 0 3\n1\n2\n3\n0 0 0\n1 0 0\n0 1 0\n";
        const QByteArray triangle = "1 1 1 1\n2 1 2 1\n1 1 2 3\n";
        QTest::newRow("valid") << asciiV4(nodes, triangle) << 0;
        QTest::newRow("not a mesh file") << QByteArray("solid x\n") << 3;
        QTest::newRow("empty") << QByteArray() << 3;
        // Unsupported format versions, data sizes and byte-order values are all rejected with code
        // 3.
        QTest::newRow("version 4.0") << QByteArray(asciiV4(nodes, triangle)).replace("4.1 0 8", "4.0 0 8")
                                     << 3;
        QTest::newRow("data size 6") << QByteArray(asciiV4(nodes, triangle)).replace("4.1 0 8", "4.1 0 6")
                                     << 3;
        QTest::newRow("byte-order check 2")
            << QByteArray("$MeshFormat\n2.2 1 8\n") + QByteArray("\x02\0\0\0", 4) + "\n$EndMeshFormat\n"
            << 3;
        QTest::newRow("no nodes") << QByteArray("$MeshFormat\n2.2 0 8\n$EndMeshFormat\n") << 7;
        QTest::newRow("elements before nodes")
            << QByteArray("$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Elements\n0\n$EndElements\n") << 1;
        // Node 4 does not exist, so the triangle cannot be resolved.
        QTest::newRow("unknown node tag") << asciiV4(nodes, "1 1 1 1\n2 1 2 1\n1 1 2 4\n") << 1;
        QTest::newRow("node blocks short of the total")
            << asciiV4(QByteArray(nodes).replace("1 3 1 3", "1 4 1 4"), triangle) << 1;
        QTest::newRow("element block beyond the total")
            << asciiV4(nodes, QByteArray(triangle).replace("2 1 2 1\n", "2 1 2 2\n")) << 1;
        // A count larger than the file can hold gives 6, the same as a truncated file.
        QTest::newRow("node count beyond the file")
            << asciiV4(QByteArray(nodes).replace("1 3 1 3\n3 1 0 3", "1 3000000 1 3\n3 1 0 3000000"),
                       triangle)
            << 6;
        // The first 80 bytes end right after "0 1", partway through the third node's coordinates.
        QTest::newRow("cut in the coordinates") << asciiV4(nodes, triangle).left(80) << 6;
        QTest::newRow("no $EndNodes") << asciiV4(nodes, triangle).replace("$EndNodes", "$End") << 1;
        QTest::newRow("count not a number")
            << asciiV4(QByteArray(nodes).replace("3 1 0 3", "3 1 0 x"), triangle) << 1;
        // Binary: sizes come first and are checked against the bytes that follow.
        const QByteArray one = QByteArray("\x01\0\0\0", 4);
        // 2.2 binary with 2 nodes declared needs 2 × 28 bytes, but only 28 follow.
        QByteArray binary = "$MeshFormat\n2.2 1 8\n" + one + "\n$EndMeshFormat\n$Nodes\n2\n";
        binary += QByteArray(28, '\0');
        QTest::newRow("binary nodes cut short") << binary << 6;
        QByteArray binaryNodes = "$MeshFormat\n4.1 1 8\n" + one + "\n$EndMeshFormat\n$Nodes\n";
        // Values are appended in host memory order; the header count is 2^40 nodes, far beyond the
        // bytes present.
        for (uint64_t v : {uint64_t(1), uint64_t(1) << 40, uint64_t(1), uint64_t(1)})
            binaryNodes.append(reinterpret_cast<const char*>(&v), 8);
        QTest::newRow("binary node count 2^40") << binaryNodes << 6;
        Fixture unknown = prismAndTet({1, 2, 3, 4, 5, 6, 7});
        unknown.data.clear();
        // In binary the reader cannot skip the element's node tags without knowing how many there
        // are, so the read fails with 8.
        unknown.elements[2].type = 99;  // a type without a node count
        QTest::newRow("unknown type, binary") << Writer({4, true, false, 8}).write(unknown) << 8;
    }
    void damaged() {
        QFETCH(QByteArray, text);
        QFETCH(int, code);
        ModelClass model;
        QCOMPARE(parseMSH(&model, text), code);
        // A successful read makes exactly one zone; a failed one makes none.
        QCOMPARE(model.zoneCount(), code == 0 ? 1 : 0);
    }

    // Text files name each element's nodes on its line, so unknown types are passed over.
    void unknownTypeInText() {
        Fixture f = prismAndTet({1, 2, 3, 4, 5, 6, 7});
        f.data.clear();
        f.elements[2].type = 99;
        for (int version : {2, 4}) {
            ModelClass model;
            QString leftOut;
            // Both text versions must succeed. The type-99 triangle is skipped, leaving line,
            // prism and tetrahedron, and no triangles.
            QCOMPARE(parseMSH(&model, Writer({version, false, false, 8}).write(f), &leftOut), 0);
            QCOMPARE(model.meshes[0]->primitiveCount(), 3);
            QCOMPARE(model.meshes[0]->CountOfPrimitives[3], 0);
            QCOMPARE(leftOut, QStringLiteral("1 point elements, 1 elements of type 99"));
        }
    }

    // Through the dispatch: the file is read, and what was left out is said once.
    void loadsByExtension() {
        QTemporaryDir dir;
        // The upper-case extension must still reach the gmsh reader. The point element and the
        // physical-group name are left out, and the triangle keeps physical tag 5 as its material.
        const QString path = testutil::writeFile(
            dir, "box.MSH",
            "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$PhysicalNames\n1\n2 5 \"wall\"\n$EndPhysicalNames\n"
            "$Nodes\n3\n1 0 0 0\n2 1 0 0\n3 0 1 0\n$EndNodes\n$Elements\n2\n1 15 2 0 1 1\n2 2 2 5 1 1 2 3\n"
            "$EndElements\n");
        ModelClass model;
        // The warning must be emitted exactly once, with the file name prefixed.
        QTest::ignoreMessage(QtWarningMsg, "box.MSH: left out 1 point elements, 1 physical group names");
        QCOMPARE(loadModelFile(&model, path, ViewConfig()), 0);
        QCOMPARE(model.meshes[0]->material(3, 0), 5);
        // The information report carries the same line.
        QCOMPARE(model.loadNotes,
                 QStringList{"Left out on loading: 1 point elements, 1 physical group names."});
        QVERIFY(modelStatistics(model, nullptr)
                    .endsWith("Left out on loading: 1 point elements, 1 physical group names."));
    }

    void failureLine() {
        ModelClass model;
        QTemporaryDir dir;
        const QString path = testutil::writeFile(
            dir, "bad.msh", asciiV4("1 2 1 2\n3 1 0 2\n1\n2\n0 0 0\n1 0 x\n", "0 0 0 0\n"));
        QCOMPARE(loadModelFile(&model, path, ViewConfig()), 1);
        QCOMPARE(model.loadFailureLine, 10);
    }
};

// Runs the tests with a core application only, without a GUI.
QTEST_GUILESS_MAIN(MshTest)
#include "test_msh.moc"
