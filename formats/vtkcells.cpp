#include "formats/vtkcells.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "formats/recordpieces.h"
#include "model/zone.h"

namespace {

// Pixels and voxels number their corners row by row; quadrilaterals and hexahedra go round.
constexpr int kPixelOrder[4] = {0, 1, 3, 2};
constexpr int kVoxelOrder[8] = {0, 1, 3, 2, 4, 5, 7, 6};

struct Row {
    int type;
    VtkCellType cell;
};

constexpr Row kRows[] = {
    {5, {3, 3, 3, nullptr}},                // triangle
    {7, {kVtkPolygonKind, 0, 0, nullptr}},  // polygon
    {8, {4, 4, 4, kPixelOrder}},            // pixel
    {9, {4, 4, 4, nullptr}},                // quad
    {10, {KIND_TETRAHEDRON, 4, 4, nullptr}},
    {11, {KIND_HEXAHEDRON, 8, 8, kVoxelOrder}},  // voxel
    {12, {KIND_HEXAHEDRON, 8, 8, nullptr}},
    {13, {KIND_PRISM, 6, 6, nullptr}},  // wedge
    {14, {KIND_PYRAMID, 5, 5, nullptr}},
    {22, {3, 3, 6, nullptr}},                  // quadratic triangle
    {23, {4, 4, 8, nullptr}},                  // quadratic quad
    {24, {KIND_TETRAHEDRON, 4, 10, nullptr}},  // quadratic tetra
    {25, {KIND_HEXAHEDRON, 8, 20, nullptr}},   // quadratic hexahedron
    {26, {KIND_PRISM, 6, 15, nullptr}},        // quadratic wedge
    {27, {KIND_PYRAMID, 5, 13, nullptr}},      // quadratic pyramid
    {28, {4, 4, 9, nullptr}},                  // biquadratic quad
    {29, {KIND_HEXAHEDRON, 8, 27, nullptr}},   // triquadratic hexahedron
    {30, {4, 4, 6, nullptr}},                  // quadratic-linear quad
    {31, {KIND_PRISM, 6, 12, nullptr}},        // quadratic-linear wedge
    {32, {KIND_PRISM, 6, 18, nullptr}},        // biquadratic-quadratic wedge
    {33, {KIND_HEXAHEDRON, 8, 24, nullptr}},   // biquadratic-quadratic hexahedron
    {34, {3, 3, 7, nullptr}},                  // biquadratic triangle
};

}  // namespace

namespace {

// Indexed by type: readers look a type up once per cell.
struct Lookup {
    VtkCellType byType[64] = {};
    constexpr Lookup() {
        for (const Row& row : kRows) byType[row.type] = row.cell;
    }
};
constexpr Lookup kLookup;

}  // namespace

VtkCellType vtkCellType(int type) { return type >= 0 && type < 64 ? kLookup.byType[type] : VtkCellType(); }

int vtkTypeOfKind(int kind) {
    switch (kind) {
        case 1:
            return 1;
        case 2:
            return 3;
        case 3:
            return 5;
        case 4:
            return 9;
        case KIND_TETRAHEDRON:
            return 10;
        case KIND_PYRAMID:
            return 14;
        case KIND_PRISM:
            return 13;
        case KIND_HEXAHEDRON:
            return 12;
        default:
            return kind >= 5 && kind < POLYGON_KINDS ? 7 : 0;
    }
}

// Read once per cell: the switch costs little there.
long long storedInteger(const StoredIntegers& a, size_t i) {
    const char* p = a.data + i * size_t(scalarSize(a.type));
    switch (a.type) {
        case Scalar::Int8:
            return loadScalar<int8_t>(p, a.swap);
        case Scalar::UInt8:
            return loadScalar<uint8_t>(p, a.swap);
        case Scalar::Int16:
            return loadScalar<int16_t>(p, a.swap);
        case Scalar::UInt16:
            return loadScalar<uint16_t>(p, a.swap);
        case Scalar::Int32:
            return loadScalar<int32_t>(p, a.swap);
        case Scalar::UInt32:
            return loadScalar<uint32_t>(p, a.swap);
        case Scalar::Int64:
            return loadScalar<int64_t>(p, a.swap);
        case Scalar::UInt64: {
            const uint64_t u = loadScalar<uint64_t>(p, a.swap);
            return u > uint64_t(INT64_MAX) ? -1 : (long long)u;
        }
        default:
            return -1;
    }
}

namespace {

bool isIntegerType(Scalar t) { return t != Scalar::None && t != Scalar::Float32 && t != Scalar::Float64; }

// Indices of one type and byte order known at compile time, so the per-index loops vectorise.
template <class T, bool Swap>
struct IndexReader {
    const char* p;
    long long operator[](size_t i) const {
        if constexpr (std::is_same_v<T, uint64_t>) {
            const uint64_t u = loadScalar<uint64_t>(p + 8 * i, Swap);
            return u > uint64_t(INT64_MAX) ? -1 : (long long)u;
        } else {
            return (long long)loadScalar<T>(p + sizeof(T) * i, Swap);
        }
    }
};

template <class F>
void withIndexReader(const StoredIntegers& a, F&& f) {
    auto go = [&](auto zero) {
        using T = decltype(zero);
        if (a.swap)
            f(IndexReader<T, true>{a.data});
        else
            f(IndexReader<T, false>{a.data});
    };
    switch (a.type) {
        case Scalar::Int8:
            return go(int8_t());
        case Scalar::UInt8:
            return go(uint8_t());
        case Scalar::Int16:
            return go(int16_t());
        case Scalar::UInt16:
            return go(uint16_t());
        case Scalar::Int32:
            return go(int32_t());
        case Scalar::UInt32:
            return go(uint32_t());
        case Scalar::Int64:
            return go(int64_t());
        default:
            return go(uint64_t());
    }
}

// The cell's table entry when it can be stored as it is listed, else null.
inline const VtkCellType* linearCell(long long type, long long listed) {
    if (type < 0 || type >= 64) return nullptr;
    const VtkCellType& t = kLookup.byType[type];
    return t.kind > 0 && t.nodes == t.corners && listed == t.nodes ? &t : nullptr;
}

// Cells all of one linear type (nearly every large file): the table is sized from the types
// alone, and each cell's place follows from its number, so the ends or counts are checked as
// the corners are written, in pieces on the cores. 1: stored; 0: the types differ (nothing
// done); -1: a cell that lists other than its type's nodes, runs past the indices or names a
// vertex that is not there (nothing stored).
int storeOneKind(const StoredCells& cells, long long vertexCount, Mesh& mesh,
                 std::vector<unsigned char>* kindOf) {
    const bool withEnds = cells.ends.data != nullptr;
    const StoredIntegers& indices = withEnds ? cells.connectivity : cells.list;
    const size_t count = cells.types.count;
    if (count == 0) return 0;
    const long long type = storedInteger(cells.types, 0);
    bool same = true;
    withIndexReader(cells.types, [&](auto at) {
        for (size_t c = 1; c < count; ++c) same &= at[c] == type;
    });
    if (!same) return 0;
    if (type < 0 || type >= 64) return -1;
    const VtkCellType& t = kLookup.byType[type];
    if (t.kind <= 0 || t.nodes != t.corners) return -1;
    const size_t nodes = size_t(t.nodes), stride = withEnds ? nodes : nodes + 1;
    if (count > size_t(INT_MAX) / nodes || count > indices.count / stride) return -1;

    std::vector<int>& prims = mesh.Primitives[size_t(t.kind)];
    reserveLarge(prims, count * nodes);
    prims.resize(count * nodes);
    const int pieces = recordPieces(count);
    std::unique_ptr<bool[]> bad(new bool[size_t(pieces)]());
    const unsigned long long limit = (unsigned long long)vertexCount;
    forEachRecordPiece(count, [&](int k, size_t begin, size_t end) {
        bool wrong = false;
        if (withEnds)
            withIndexReader(cells.ends, [&](auto at) {
                for (size_t c = begin; c < end; ++c) wrong |= at[c] != (long long)((c + 1) * nodes);
            });
        int* dst = prims.data() + begin * nodes;
        withIndexReader(indices, [&](auto at) {
            if (withEnds && !t.order) {
                for (size_t i = begin * nodes; i < end * nodes; ++i) {
                    const long long v = at[i];
                    wrong |= (unsigned long long)v >= limit;
                    *dst++ = int(v);
                }
                return;
            }
            // The older layout in natural order: each cell its count, then its corners. The
            // usual node counts are constants here, so the copy of a cell unrolls.
            if (!withEnds && !t.order) {
                auto copyCells = [&](auto perCell) {
                    const size_t n = perCell;
                    for (size_t c = begin; c < end; ++c) {
                        const size_t first = c * (n + 1);
                        wrong |= at[first] != (long long)n;
                        for (size_t i = 1; i <= n; ++i) {
                            const long long v = at[first + i];
                            wrong |= (unsigned long long)v >= limit;
                            *dst++ = int(v);
                        }
                    }
                };
                if (nodes == 3)
                    copyCells(std::integral_constant<size_t, 3>());
                else if (nodes == 4)
                    copyCells(std::integral_constant<size_t, 4>());
                else if (nodes == 8)
                    copyCells(std::integral_constant<size_t, 8>());
                else
                    copyCells(nodes);
                return;
            }
            for (size_t c = begin; c < end; ++c) {
                const size_t first = c * stride + (withEnds ? 0 : 1);
                if (!withEnds) wrong |= at[first - 1] != (long long)nodes;
                for (size_t i = 0; i < nodes; ++i) {
                    const long long v = at[first + size_t(t.order ? t.order[i] : int(i))];
                    wrong |= (unsigned long long)v >= limit;
                    *dst++ = int(v);
                }
            }
        });
        bad[size_t(k)] = wrong;
    });
    for (int k = 0; k < pieces; ++k) {
        if (!bad[size_t(k)]) continue;
        prims.clear();
        mesh.Primitives.compact();
        return -1;
    }
    mesh.CountOfPrimitives[size_t(t.kind)] = int(count);
    if (kindOf) kindOf->assign(count, (unsigned char)t.kind);
    return 1;
}

}  // namespace

bool storeLinearCells(const StoredCells& cells, long long vertexCount, Mesh& mesh,
                      std::vector<unsigned char>* kindOf) {
    const bool withEnds = cells.ends.data != nullptr;
    const StoredIntegers& indices = withEnds ? cells.connectivity : cells.list;
    const size_t count = cells.types.count;
    if (!isIntegerType(cells.types.type) || !isIntegerType(indices.type)) return false;
    if (withEnds && (!isIntegerType(cells.ends.type) || cells.ends.count != count)) return false;
    if (const int one = storeOneKind(cells, vertexCount, mesh, kindOf)) return one > 0;

    // First pass, over types and offsets only: whether every cell qualifies, and the size of
    // every kind's table, so each is allocated once at its final size.
    long long counts[KIND_COUNT] = {};
    long long previous = 0;
    for (size_t c = 0; c < count; ++c) {
        long long listed;
        if (withEnds) {
            const long long end = storedInteger(cells.ends, c);
            if (end < previous || end > (long long)indices.count) return false;
            listed = end - previous;
            previous = end;
        } else {
            if (previous >= (long long)indices.count) return false;
            listed = storedInteger(indices, size_t(previous));
            if (listed < 0 || listed > (long long)indices.count - previous - 1) return false;
            previous += 1 + listed;
        }
        const VtkCellType* t = linearCell(storedInteger(cells.types, c), listed);
        if (!t) return false;
        ++counts[t->kind];
    }
    int* cursor[KIND_COUNT] = {};
    int kinds = 0, onlyKind = 0;
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        if (counts[kind] == 0) continue;
        const long long values = counts[kind] * verticesOfKind(kind);
        if (counts[kind] > INT_MAX || values > INT_MAX) return false;
        ++kinds;
        onlyKind = kind;
    }
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        if (counts[kind] == 0) continue;
        std::vector<int>& prims = mesh.Primitives[size_t(kind)];
        reserveLarge(prims, size_t(counts[kind]) * size_t(verticesOfKind(kind)));
        prims.resize(size_t(counts[kind]) * size_t(verticesOfKind(kind)));
        cursor[kind] = prims.data();
    }
    if (kindOf) kindOf->resize(count);

    // Second pass: the corners, each index checked as it is stored.
    bool inRange = true;
    const unsigned long long limit = (unsigned long long)vertexCount;
    withIndexReader(indices, [&](auto at) {
        // One kind in natural order, listed back to back: the corners are the connectivity.
        if (withEnds && kinds == 1 && !kLookup.byType[storedInteger(cells.types, 0)].order) {
            int* dst = cursor[onlyKind];
            const size_t n = size_t(previous);
            bool bad = false;
            for (size_t i = 0; i < n; ++i) {
                const long long v = at[i];
                bad |= (unsigned long long)v >= limit;
                dst[i] = int(v);
            }
            inRange = !bad;
            if (kindOf) std::fill(kindOf->begin(), kindOf->end(), (unsigned char)onlyKind);
            return;
        }
        size_t start = 0;
        for (size_t c = 0; c < count && inRange; ++c) {
            const VtkCellType& t = kLookup.byType[storedInteger(cells.types, c)];
            if (!withEnds) ++start;  // past the vertex count
            int*& dst = cursor[t.kind];
            for (int i = 0; i < t.corners; ++i) {
                const long long v = at[start + size_t(t.order ? t.order[i] : i)];
                inRange &= (unsigned long long)v < limit;
                *dst++ = int(v);
            }
            start += size_t(t.nodes);
            if (kindOf) (*kindOf)[c] = (unsigned char)t.kind;
        }
    });
    if (inRange) {
        for (int kind = 0; kind < KIND_COUNT; ++kind)
            if (counts[kind] > 0) mesh.CountOfPrimitives[size_t(kind)] = int(counts[kind]);
        return true;
    }
    for (int kind = 0; kind < KIND_COUNT; ++kind)
        if (counts[kind] > 0) mesh.Primitives[size_t(kind)].clear();
    mesh.Primitives.compact();
    if (kindOf) kindOf->clear();
    return false;
}

bool indicesBelow(const StoredIntegers& a, long long count) {
    if (!isIntegerType(a.type)) return false;
    bool bad = false;
    const unsigned long long limit = (unsigned long long)count;
    withIndexReader(a, [&](auto at) {
        for (size_t i = 0; i < a.count; ++i) bad |= (unsigned long long)at[i] >= limit;
    });
    return !bad;
}
