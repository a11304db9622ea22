// gmsh MSH files, versions 2.x and 4.1, ASCII and binary, as one mesh zone. Physical groups
// (else elementary entities) become materials; $NodeData and $ElementData (last time step)
// become vertex and cell functions. Higher-order elements keep their corners.
#include <QDebug>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "formats/binaryio.h"
#include "formats/formats.h"
#include "formats/recordpieces.h"
#include "formats/textio.h"
#include "model/modelclass.h"

namespace {

const char kErrorLabel[] = "Error number: ";

// The element types kept, by the slot they fill locally (gmsh type numbers index the table).
enum Slot { SegmentSlot, TriangleSlot, QuadSlot, TetSlot, PyramidSlot, PrismSlot, HexSlot, SlotCount };
constexpr int kSlotKind[SlotCount] = {2, 3, 4, KIND_TETRAHEDRON, KIND_PYRAMID, KIND_PRISM, KIND_HEXAHEDRON};
constexpr int kSlotCorners[SlotCount] = {2, 3, 4, 4, 5, 6, 8};

struct ElementType {
    int nodes = 0;  // 0: not a type this reader knows
    int slot = -1;  // -1: a point, known but not kept
};

// Node counts of the element types gmsh documents; corners always come first, so a
// higher-order element is its linear one followed by nodes the model has no place for.
ElementType elementType(long long type) {
    struct Row {
        int type, nodes, slot;
    };
    static constexpr Row kTypes[] = {
        {1, 2, SegmentSlot},    {2, 3, TriangleSlot},   {3, 4, QuadSlot},
        {4, 4, TetSlot},        {5, 8, HexSlot},        {6, 6, PrismSlot},
        {7, 5, PyramidSlot},    {8, 3, SegmentSlot},    {9, 6, TriangleSlot},
        {10, 9, QuadSlot},      {11, 10, TetSlot},      {12, 27, HexSlot},
        {13, 18, PrismSlot},    {14, 14, PyramidSlot},  {15, 1, -1},
        {16, 8, QuadSlot},      {17, 20, HexSlot},      {18, 15, PrismSlot},
        {19, 13, PyramidSlot},  {20, 9, TriangleSlot},  {21, 10, TriangleSlot},
        {22, 12, TriangleSlot}, {23, 15, TriangleSlot}, {24, 15, TriangleSlot},
        {25, 21, TriangleSlot}, {26, 4, SegmentSlot},   {27, 5, SegmentSlot},
        {28, 6, SegmentSlot},   {29, 20, TetSlot},      {30, 35, TetSlot},
        {31, 56, TetSlot},      {92, 64, HexSlot},      {93, 125, HexSlot},
    };
    for (const Row& r : kTypes)
        if (r.type == type) return {r.nodes, r.slot};
    return {};
}

// gmsh's prism runs 0, 1, 2 counter-clockwise seen from 3, 4, 5; the model's runs clockwise.
constexpr int kPrismOrder[6] = {0, 2, 1, 3, 5, 4};

inline bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Node (or element) tags to 0-based positions. gmsh numbers 1..n in order almost always: that
// costs nothing; tags within a few times their count use a table, anything sparser a hash map.
class TagMap {
public:
    void build(const std::vector<long long>& tags) {
        table_.clear();
        hash_.clear();
        count_ = (long long)tags.size();
        if (tags.empty()) return;
        first_ = tags[0];
        contiguous_ = true;
        // Tags are compared as unsigned differences: a damaged file may hold any 64-bit value.
        for (size_t i = 0; i < tags.size(); ++i)
            if (diff(tags[i], first_) != i) {
                contiguous_ = false;
                break;
            }
        if (contiguous_) return;
        const auto [lo, hi] = std::minmax_element(tags.begin(), tags.end());
        first_ = *lo;
        // Duplicate tags: the later one wins.
        if (diff(*hi, *lo) < 4ULL * tags.size() + 1024) {
            table_.assign(size_t(diff(*hi, *lo)) + 1, -1);
            for (size_t i = 0; i < tags.size(); ++i) table_[size_t(diff(tags[i], first_))] = int(i);
        } else {
            hash_.reserve(tags.size());
            for (size_t i = 0; i < tags.size(); ++i) hash_[tags[i]] = int(i);
        }
    }
    // Whether the tags are first..first+count-1 in order, and if so `first` and `count`.
    bool consecutive(long long& first, long long& count) const {
        first = first_;
        count = count_;
        return contiguous_;
    }
    // -1 when the tag is not known.
    int find(long long tag) const {
        if (contiguous_) {
            const unsigned long long at = diff(tag, first_);
            return tag >= first_ && at < (unsigned long long)count_ ? int(at) : -1;
        }
        if (!table_.empty()) {
            const unsigned long long at = diff(tag, first_);
            return tag >= first_ && at < table_.size() ? table_[size_t(at)] : -1;
        }
        const auto it = hash_.find(tag);
        return it == hash_.end() ? -1 : it->second;
    }

private:
    static unsigned long long diff(long long a, long long b) {
        return (unsigned long long)a - (unsigned long long)b;
    }
    bool contiguous_ = true;
    long long first_ = 0, count_ = 0;
    std::vector<int> table_;
    std::unordered_map<long long, int> hash_;
};

// One $NodeData or $ElementData block, kept until the end: the vertices and elements it refers
// to may be renumbered, and a later time step replaces it.
struct DataBlock {
    QString name;
    long long step = 0;
    int components = 1;
    std::vector<long long> tags;
    std::vector<double> values;  // `components` per tag
};

class MshReader {
public:
    explicit MshReader(ByteSpan bytes) : begin_(bytes.data), p_(bytes.data), end_(bytes.data + bytes.size) {}

    void run(ModelClass* model, QString* leftOut);
    // The line the reader stopped at, counted only when it fails.
    void noteLine() { lineCounter = 1 + int(std::count(begin_, std::min(p_, end_), '\n')); }
    int lineCounter = 0;

private:
    // Text.
    std::string_view line();
    void expectEnd(std::string_view section);
    void skipSection(std::string_view section);
    long long integer();
    double real();
    void skipSpace() {
        while (p_ < end_ && isSpace(*p_)) ++p_;
    }
    size_t left() const { return size_t(end_ - p_); }

    // Binary values in the file's byte order.
    void need(unsigned long long bytes) const {
        if (bytes > left()) throw errors(LoadResult::UnexpectedEnd);
    }
    template <class T>
    T raw() {
        T v;
        std::memcpy(&v, p_, sizeof v);
        p_ += sizeof v;
        if (swap_) {
            char* b = reinterpret_cast<char*>(&v);
            std::reverse(b, b + sizeof v);
        }
        return v;
    }
    long long binInt() {
        need(4);
        return raw<int32_t>();
    }
    double binDouble() {
        need(8);
        return raw<double>();
    }
    // A size_t of the writer's width (4.1 only).
    long long binSize() {
        need(size_t(sizeWidth_));
        if (sizeWidth_ == 4) return (long long)raw<uint32_t>();
        const uint64_t v = raw<uint64_t>();
        if (v > uint64_t(LLONG_MAX)) throw errors(LoadResult::UnknownError);
        return (long long)v;
    }
    // A 4.1 count: a size_t in binary files, text otherwise.
    long long count41() { return binary_ ? binSize() : integer(); }

    void readFormat();
    void readPhysicalNames();
    void readEntities();
    void readNodes2();
    void readNodes4();
    void readElements2();
    void readElements4();
    void readData(bool elementData);
    void addNodes(long long count);
    void finishNodes();
    void addElement(int slot, const ElementType& t, long long tag, const long long* nodes, int material);
    void readBinaryTags(long long m);
    template <class Size>
    void readBinaryBlock(const ElementType& t, long long m, int material);
    template <class Size, bool Swap>
    bool storeBinaryBlock(const ElementType& t, size_t m, int material);
    template <bool Swap>
    bool storeBinaryBlock22(const ElementType& t, size_t m, int tagCount);
    template <class Value, bool Swap>
    bool storeElements(const ElementType& t, size_t m, const char* base, size_t stride, size_t nodesAt,
                       int tagCount, int material);
    int nodeIndex(long long tag) const {
        const int i = nodeMap_.find(tag);
        if (i < 0) {
            qDebug() << "unknown node" << tag;
            throw errors(LoadResult::UnknownError);
        }
        return i;
    }
    std::vector<double> resolve(const std::vector<DataBlock>& blocks, const TagMap& map, long long count,
                                const QString& name, int* steps);

    const char* begin_;
    const char* p_;
    const char* end_;
    int major_ = 0;
    bool binary_ = false;
    bool swap_ = false;
    int sizeWidth_ = 8;

    std::vector<double> vertices_;
    std::vector<long long> nodeTags_;
    TagMap nodeMap_;
    bool nodesRead_ = false;

    // Kept elements: connectivity and materials per slot, and each one's tag and slot in
    // reading order for $ElementData.
    std::vector<int> prims_[SlotCount];
    std::vector<int> mats_[SlotCount];
    // Kept elements' tags for $ElementData, as runs of consecutive tags of one slot: gmsh
    // numbers a block's elements consecutively, so a large file holds a few runs.
    struct TagRun {
        long long first, count;
        int slot;
    };
    std::vector<TagRun> elementRuns_;
    void addTag(long long tag, int slot) {
        if (!elementRuns_.empty()) {
            TagRun& r = elementRuns_.back();
            if (r.slot == slot &&
                (unsigned long long)tag - (unsigned long long)r.first == (unsigned long long)r.count) {
                ++r.count;
                return;
            }
        }
        elementRuns_.push_back({tag, 1, slot});
    }
    // `count` consecutive tags from `first` on, as that many addTag calls would add them.
    void addTags(long long first, long long count, int slot) {
        addTag(first, slot);
        elementRuns_.back().count += count - 1;
    }
    long long highOrder_ = 0, pointsSkipped_ = 0;
    std::map<long long, long long> unknownTypes_;  // type -> elements skipped

    // (dimension, entity tag) -> first physical group, from $Entities.
    std::map<std::pair<int, int>, int> physical_;
    int physicalNames_ = 0;

    std::vector<DataBlock> nodeData_, elementData_;
    bool elementNodeData_ = false;
};

std::string_view MshReader::line() {
    const char* start = p_;
    const void* nl = std::memchr(p_, '\n', left());
    const char* stop = nl ? static_cast<const char*>(nl) : end_;
    p_ = nl ? stop + 1 : end_;
    return trimmed(std::string_view(start, size_t(stop - start)));
}

long long MshReader::integer() {
    skipSpace();
    if (p_ >= end_) throw errors(LoadResult::UnexpectedEnd);
    long long v = 0;
    const auto [ptr, ec] = std::from_chars(p_, end_, v);
    if (ec != std::errc() || (ptr < end_ && !isSpace(*ptr))) throw errors(LoadResult::UnknownError);
    p_ = ptr;
    return v;
}

double MshReader::real() {
    skipSpace();
    if (p_ >= end_) throw errors(LoadResult::UnexpectedEnd);
    double v = 0;
    const auto [ptr, ec] = std::from_chars(p_, end_, v, std::chars_format::general);
    if (ec == std::errc() && (ptr == end_ || isSpace(*ptr))) {
        p_ = ptr;
        return v;
    }
    // A '+' sign, a value beyond the double range: the shared conversion knows these.
    const char* stop = p_;
    while (stop < end_ && !isSpace(*stop)) ++stop;
    if (!parseReal(std::string_view(p_, size_t(stop - p_)), v)) throw errors(LoadResult::UnknownError);
    p_ = stop;
    return v;
}

// After a section's data: its end line, possibly after the newline that closes binary data.
void MshReader::expectEnd(std::string_view section) {
    skipSpace();
    const std::string_view l = line();
    if (l.size() != section.size() + 4 || l.substr(0, 4) != "$End" || l.substr(4) != section) {
        if (l.empty() && p_ >= end_) throw errors(LoadResult::UnexpectedEnd);
        qDebug() << "msh: expected $End" << QByteArray(section.data(), int(section.size()));
        throw errors(LoadResult::UnknownError);
    }
}

void MshReader::skipSection(std::string_view section) {
    while (p_ < end_) {
        const std::string_view l = line();
        if (l.size() == section.size() + 4 && l.substr(0, 4) == "$End" && l.substr(4) == section) return;
    }
    throw errors(LoadResult::UnexpectedEnd);
}

void MshReader::readFormat() {
    const std::string_view l = line();
    std::vector<std::string_view> f;
    requireFields(splitFields(l, f), 3);
    double version = 0;
    if (!parseReal(f[0], version)) throw errors(LoadResult::FileTypeError);
    const long long type = countField(f[1]), size = countField(f[2]);
    // 4.0 lays its blocks out differently and 3 never existed.
    if (!((version >= 2 && version < 3) || version == 4.1) || type < 0 || type > 1)
        throw errors(LoadResult::FileTypeError);
    major_ = version < 3 ? 2 : 4;
    binary_ = type == 1;
    if (major_ == 2 && size != 8) throw errors(LoadResult::FileTypeError);
    if (major_ == 4 && size != 4 && size != 8) throw errors(LoadResult::FileTypeError);
    sizeWidth_ = int(size);
    if (binary_) {
        need(4);
        int32_t one;
        std::memcpy(&one, p_, 4);
        p_ += 4;
        if (one == 1)
            swap_ = false;
        else if (one == 0x01000000)
            swap_ = true;
        else
            throw errors(LoadResult::FileTypeError);
    }
    expectEnd("MeshFormat");
}

void MshReader::readPhysicalNames() {
    const long long n = countField(line());
    checkCount(n, 3, left());
    for (long long i = 0; i < n; ++i)
        if (line().empty() && p_ >= end_) throw errors(LoadResult::UnexpectedEnd);
    physicalNames_ += int(n);
    expectEnd("PhysicalNames");
}

void MshReader::readEntities() {
    if (major_ != 4) return skipSection("Entities");
    long long counts[4];
    for (long long& c : counts) c = count41();
    for (int dim = 0; dim < 4; ++dim) {
        // A point is a tag and 3 coordinates, anything else a tag and a box of 6.
        const int reals = dim == 0 ? 3 : 6;
        checkCount(counts[dim], binary_ ? 4 + 8 * reals + sizeWidth_ : 2 + 2 * reals, left(), 1);
        for (long long e = 0; e < counts[dim]; ++e) {
            const long long tag = binary_ ? binInt() : integer();
            for (int r = 0; r < reals; ++r) binary_ ? binDouble() : real();
            const long long groups = count41();
            checkCount(groups, binary_ ? 4 : 2, left(), 1);
            for (long long g = 0; g < groups; ++g) {
                const long long group = binary_ ? binInt() : integer();
                if (g == 0 && tag >= INT_MIN && tag <= INT_MAX && group >= INT_MIN && group <= INT_MAX)
                    physical_[{dim, int(tag)}] = int(group);
            }
            if (dim > 0) {
                const long long bounds = count41();
                checkCount(bounds, binary_ ? 4 : 2, left(), 1);
                for (long long b = 0; b < bounds; ++b) binary_ ? binInt() : integer();
            }
        }
    }
    expectEnd("Entities");
}

// Room for `count` more vertices, checked against what the rest of the file can hold.
void MshReader::addNodes(long long count) {
    const long long total = (long long)nodeTags_.size() + count;
    checkCount(total, 3, left() + vertices_.size() * 8, binary_ ? 8 : 2);
    nodeTags_.reserve(size_t(total));
    if (vertices_.empty())
        reserveLarge(vertices_, size_t(total) * 3);
    else
        vertices_.reserve(size_t(total) * 3);
}

void MshReader::finishNodes() {
    nodeMap_.build(nodeTags_);
    nodesRead_ = true;
}

void MshReader::readNodes2() {
    const long long n = countField(line());
    addNodes(n);
    if (binary_) {
        need((unsigned long long)n * 28);
        for (long long i = 0; i < n; ++i) {
            nodeTags_.push_back(raw<int32_t>());
            for (int c = 0; c < 3; ++c) vertices_.push_back(raw<double>());
        }
    } else {
        for (long long i = 0; i < n; ++i) {
            nodeTags_.push_back(integer());
            for (int c = 0; c < 3; ++c) vertices_.push_back(real());
        }
    }
    finishNodes();
    expectEnd("Nodes");
}

void MshReader::readNodes4() {
    const long long blocks = count41(), n = count41();
    count41();  // the smallest and largest tags: the tags themselves are what counts
    count41();
    checkCount(blocks, binary_ ? 12 + sizeWidth_ : 8, left(), 1);
    addNodes(n);
    long long seen = 0;
    for (long long b = 0; b < blocks; ++b) {
        const long long dim = binary_ ? binInt() : integer();
        if (binary_)
            binInt();
        else
            integer();
        const long long parametric = binary_ ? binInt() : integer();
        const long long m = count41();
        if (m < 0 || m > n - seen) {
            qDebug() << "msh: node blocks hold more than" << n << "nodes";
            throw errors(LoadResult::UnknownError);
        }
        // Parametric coordinates follow x, y, z: one per dimension of the entity.
        const int extra = parametric ? int(std::clamp<long long>(dim, 0, 3)) : 0;
        if (binary_) {
            need((unsigned long long)m * (unsigned long long)(sizeWidth_ + 8 * (3 + extra)));
            readBinaryTags(m);
            if (!swap_ && extra == 0) {
                // An empty block may leave the vector without storage: no copy from or to null.
                if (m > 0) {
                    const size_t at = vertices_.size();
                    vertices_.resize(at + size_t(m) * 3);
                    std::memcpy(vertices_.data() + at, p_, size_t(m) * 24);
                    p_ += size_t(m) * 24;
                }
            } else {
                for (long long i = 0; i < m; ++i) {
                    for (int c = 0; c < 3; ++c) vertices_.push_back(raw<double>());
                    p_ += 8 * extra;
                }
            }
        } else {
            for (long long i = 0; i < m; ++i) nodeTags_.push_back(integer());
            for (long long i = 0; i < m; ++i) {
                for (int c = 0; c < 3; ++c) vertices_.push_back(real());
                for (int c = 0; c < extra; ++c) real();
            }
        }
        seen += m;
    }
    if (seen != n) {
        qDebug() << "msh: node blocks hold" << seen << "of" << n << "nodes";
        throw errors(LoadResult::UnknownError);
    }
    finishNodes();
    expectEnd("Nodes");
}

void MshReader::addElement(int slot, const ElementType& t, long long tag, const long long* nodes,
                           int material) {
    std::vector<int>& prims = prims_[slot];
    const int corners = kSlotCorners[slot];
    if (slot == PrismSlot)
        for (int c : kPrismOrder) prims.push_back(nodeIndex(nodes[c]));
    else
        for (int c = 0; c < corners; ++c) prims.push_back(nodeIndex(nodes[c]));
    mats_[slot].push_back(material);
    addTag(tag, slot);
    if (t.nodes > corners) ++highOrder_;
}

// A 4.1 node block's tags, whose bytes were checked against the bytes left: decoded in one
// loop. A tag beyond the signed range is read again by binSize, which fails where it lies.
void MshReader::readBinaryTags(long long m) {
    const size_t at = nodeTags_.size(), count = size_t(m);
    nodeTags_.resize(at + count);
    long long* out = nodeTags_.data() + at;
    bool bad = false;
    for (size_t i = 0; i < count; ++i) {
        const uint64_t v = sizeWidth_ == 4 ? loadScalar<uint32_t>(p_ + 4 * i, swap_)
                                           : loadScalar<uint64_t>(p_ + 8 * i, swap_);
        bad |= v > uint64_t(LLONG_MAX);
        out[i] = (long long)v;
    }
    if (bad) {
        nodeTags_.resize(at);
        for (size_t i = 0; i < count; ++i) nodeTags_.push_back(binSize());
    }
    p_ += count * size_t(sizeWidth_);
}

// A 4.1 binary element block, whose size was checked against the bytes left: the bulk of a
// large file. It is stored in one pass when every value is sound; otherwise the element-by-element
// walk below reads it again and fails at the first bad value, as it always has.
template <class Size>
void MshReader::readBinaryBlock(const ElementType& t, long long m, int material) {
    if (swap_ ? storeBinaryBlock<Size, true>(t, size_t(m), material)
              : storeBinaryBlock<Size, false>(t, size_t(m), material))
        return;
    const int slot = t.slot, corners = kSlotCorners[slot];
    const size_t stride = sizeof(Size) * size_t(1 + t.nodes);
    std::vector<int>& prims = prims_[slot];
    const size_t first = prims.size();
    prims.resize(first + size_t(m) * size_t(corners));
    int* out = prims.data() + first;
    mats_[slot].insert(mats_[slot].end(), size_t(m), material);
    auto load = [this](const char* q) {
        const uint64_t v = loadScalar<Size>(q, swap_);
        if (v > uint64_t(LLONG_MAX)) throw errors(LoadResult::UnknownError);
        return (long long)v;
    };
    const char* q = p_;
    for (long long e = 0; e < m; ++e, q += stride) {
        addTag(load(q), slot);
        const char* nodes = q + sizeof(Size);
        for (int c = 0; c < corners; ++c) {
            const int local = slot == PrismSlot ? kPrismOrder[c] : c;
            *out++ = nodeIndex(load(nodes + sizeof(Size) * size_t(local)));
        }
    }
    if (t.nodes > corners) highOrder_ += m;
    p_ = q;
}

// A tag or node number of a binary block; `outside` is set for a 64-bit one beyond the signed
// range, which the element-by-element read rejects.
template <class Value, bool Swap>
inline long long blockValue(const char* p, bool& outside) {
    const Value v = loadScalar<Value>(p, Swap);
    if constexpr (std::is_same_v<Value, uint64_t>) outside |= v > uint64_t(LLONG_MAX);
    return (long long)v;
}

// The m elements of a binary block straight into the slot's tables, split between the cores,
// every tag and node checked as it is stored. Element e lies at base + e * stride: its tag,
// then (2.2) `tagCount` int tags whose first non-zero of the first two is its material, and
// its nodes from `nodesAt` on. With no tags every element takes `material`. False, with the
// tables as they were, when any value is out of range or names no node; the position is the
// caller's to move.
template <class Value, bool Swap>
bool MshReader::storeElements(const ElementType& t, size_t m, const char* base, size_t stride, size_t nodesAt,
                              int tagCount, int material) {
    if (m == 0) return true;
    const int slot = t.slot, corners = kSlotCorners[slot];
    std::vector<int>& prims = prims_[slot];
    std::vector<int>& mats = mats_[slot];
    const size_t firstPrim = prims.size(), firstMat = mats.size();
    if (prims.empty()) reserveLarge(prims, m * size_t(corners));
    prims.resize(firstPrim + m * size_t(corners));
    if (mats.empty()) reserveLarge(mats, m);
    mats.resize(firstMat + m, material);

    static constexpr int kInOrder[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    const int* order = slot == PrismSlot ? kPrismOrder : kInOrder;
    long long firstNode = 0, nodeCount = 0;
    const bool consecutive = nodeMap_.consecutive(firstNode, nodeCount);
    bool ignored = false;
    const long long firstTag = blockValue<Value, Swap>(base, ignored);
    const int pieces = recordPieces(m);
    // Per piece: a value out of range, and element tags that do not run on from the first.
    std::unique_ptr<bool[]> bad(new bool[size_t(pieces)]()), gaps(new bool[size_t(pieces)]());
    forEachRecordPiece(m, [&](int k, size_t begin, size_t end) {
        bool outside = false, gap = false;
        int* out = prims.data() + firstPrim + begin * size_t(corners);
        const char* q = base + begin * stride;
        for (size_t e = begin; e < end; ++e, q += stride) {
            const long long tag = blockValue<Value, Swap>(q, outside);
            gap |= (unsigned long long)tag - (unsigned long long)firstTag != e;
            if (tagCount > 0) {
                const int32_t first = loadScalar<int32_t>(q + 4, Swap);
                mats[firstMat + e] = first != 0 || tagCount < 2 ? first : loadScalar<int32_t>(q + 8, Swap);
            }
            const char* nodes = q + nodesAt;
            for (int c = 0; c < corners; ++c) {
                const long long node =
                    blockValue<Value, Swap>(nodes + sizeof(Value) * size_t(order[c]), outside);
                int index;
                if (consecutive) {
                    const unsigned long long at = (unsigned long long)node - (unsigned long long)firstNode;
                    outside |= at >= (unsigned long long)nodeCount;
                    index = int(at);
                } else {
                    index = nodeMap_.find(node);
                    outside |= index < 0;
                }
                *out++ = index;
            }
        }
        bad[size_t(k)] = outside;
        gaps[size_t(k)] = gap;
    });
    bool anyGap = false;
    for (int k = 0; k < pieces; ++k) {
        if (bad[size_t(k)]) {
            prims.resize(firstPrim);
            mats.resize(firstMat);
            return false;
        }
        anyGap |= gaps[size_t(k)];
    }
    if (!anyGap) {
        addTags(firstTag, (long long)m, slot);
    } else {
        for (size_t e = 0; e < m; ++e) addTag(blockValue<Value, Swap>(base + e * stride, ignored), slot);
    }
    if (t.nodes > corners) highOrder_ += (long long)m;
    return true;
}

// 4.1: a size_t tag and the nodes per element, one material for the block.
template <class Size, bool Swap>
bool MshReader::storeBinaryBlock(const ElementType& t, size_t m, int material) {
    const size_t stride = sizeof(Size) * size_t(1 + t.nodes);
    if (!storeElements<Size, Swap>(t, m, p_, stride, sizeof(Size), 0, material)) return false;
    p_ += m * stride;
    return true;
}

// 2.2: an int tag, `tagCount` int tags (the material among them) and the nodes per element.
template <bool Swap>
bool MshReader::storeBinaryBlock22(const ElementType& t, size_t m, int tagCount) {
    const size_t nodesAt = 4 * size_t(1 + tagCount), stride = nodesAt + 4 * size_t(t.nodes);
    if (!storeElements<int32_t, Swap>(t, m, p_, stride, nodesAt, tagCount, 0)) return false;
    p_ += m * stride;
    return true;
}

void MshReader::readElements2() {
    if (!nodesRead_) {
        qDebug() << "msh: $Elements before $Nodes";
        throw errors(LoadResult::UnknownError);
    }
    const long long n = countField(line());
    checkCount(n, 1, left(), binary_ ? 16 : 8);
    long long nodes[125];
    if (binary_) {
        long long read = 0;
        while (read < n) {
            const long long type = binInt(), following = binInt(), tagCount = binInt();
            const ElementType t = elementType(type);
            if (t.nodes == 0) {
                qDebug() << "msh: element type" << type << "cannot be skipped in a binary file";
                throw errors(LoadResult::UnknownPrimitive);
            }
            if (following < 1 || following > n - read || tagCount < 0 || tagCount > 1000)
                throw errors(LoadResult::UnknownError);
            const long long ints = 1 + tagCount + t.nodes;
            need((unsigned long long)following * (unsigned long long)ints * 4);
            if (t.slot < 0) {
                pointsSkipped_ += following;
                p_ += size_t(following) * size_t(ints) * 4;
                read += following;
                continue;
            }
            if (swap_ ? storeBinaryBlock22<true>(t, size_t(following), int(tagCount))
                      : storeBinaryBlock22<false>(t, size_t(following), int(tagCount))) {
                read += following;
                continue;
            }
            // A bad node: read element by element, which fails where it always has.
            for (long long e = 0; e < following; ++e) {
                const long long tag = raw<int32_t>();
                int tags[2] = {0, 0};
                for (long long k = 0; k < tagCount; ++k) {
                    const int v = raw<int32_t>();
                    if (k < 2) tags[k] = v;
                }
                for (int k = 0; k < t.nodes; ++k) nodes[k] = raw<int32_t>();
                if (t.slot < 0)
                    ++pointsSkipped_;
                else
                    addElement(t.slot, t, tag, nodes, tags[0] != 0 ? tags[0] : tags[1]);
            }
            read += following;
        }
    } else {
        for (long long e = 0; e < n; ++e) {
            const long long tag = integer(), type = integer(), tagCount = integer();
            if (tagCount < 0) throw errors(LoadResult::UnknownError);
            long long tags[2] = {0, 0};
            for (long long k = 0; k < tagCount; ++k) {
                const long long v = integer();
                if (k < 2) tags[k] = v;
            }
            const ElementType t = elementType(type);
            if (t.nodes == 0) {
                // Text gives the node list its own line, so an unknown type can be passed over.
                ++unknownTypes_[type];
                line();
                continue;
            }
            for (int k = 0; k < t.nodes; ++k) nodes[k] = integer();
            const long long material = tags[0] != 0 ? tags[0] : tags[1];
            if (t.slot < 0)
                ++pointsSkipped_;
            else
                addElement(t.slot, t, tag, nodes,
                           material < INT_MIN || material > INT_MAX ? 0 : int(material));
        }
    }
    expectEnd("Elements");
}

void MshReader::readElements4() {
    if (!nodesRead_) {
        qDebug() << "msh: $Elements before $Nodes";
        throw errors(LoadResult::UnknownError);
    }
    const long long blocks = count41(), n = count41();
    count41();
    count41();
    checkCount(blocks, binary_ ? 12 + sizeWidth_ : 8, left(), 1);
    checkCount(n, 1, left(), binary_ ? 2 * sizeWidth_ : 4);
    long long nodes[125];
    long long seen = 0;
    for (long long b = 0; b < blocks; ++b) {
        const long long dim = binary_ ? binInt() : integer();
        const long long entity = binary_ ? binInt() : integer();
        const long long type = binary_ ? binInt() : integer();
        const long long m = count41();
        if (m < 0 || m > n - seen) {
            qDebug() << "msh: element blocks hold more than" << n << "elements";
            throw errors(LoadResult::UnknownError);
        }
        seen += m;
        int material = entity >= INT_MIN && entity <= INT_MAX ? int(entity) : 0;
        if (dim >= 0 && dim <= 3 && entity >= INT_MIN && entity <= INT_MAX) {
            const auto it = physical_.find({int(dim), int(entity)});
            if (it != physical_.end()) material = it->second;
        }
        const ElementType t = elementType(type);
        if (t.nodes == 0) {
            if (binary_) {
                qDebug() << "msh: element type" << type << "cannot be skipped in a binary file";
                throw errors(LoadResult::UnknownPrimitive);
            }
            unknownTypes_[type] += m;
            line();  // the rest of the block's header line
            for (long long e = 0; e < m; ++e) line();
            continue;
        }
        if (t.slot < 0) pointsSkipped_ += m;
        if (binary_) {
            need((unsigned long long)m * (unsigned long long)(1 + t.nodes) * (unsigned long long)sizeWidth_);
            if (t.slot < 0) {
                p_ += size_t(m) * size_t(1 + t.nodes) * size_t(sizeWidth_);
                continue;
            }
            if (sizeWidth_ == 8)
                readBinaryBlock<uint64_t>(t, m, material);
            else
                readBinaryBlock<uint32_t>(t, m, material);
        } else {
            if (t.slot >= 0) {
                // A block's elements take 4 bytes each at least: reserve no more than that.
                const size_t room = std::min<size_t>(size_t(m), left() / 4);
                prims_[t.slot].reserve(prims_[t.slot].size() + room * size_t(kSlotCorners[t.slot]));
                mats_[t.slot].reserve(mats_[t.slot].size() + room);
            }
            for (long long e = 0; e < m; ++e) {
                const long long tag = integer();
                for (int k = 0; k < t.nodes; ++k) nodes[k] = integer();
                if (t.slot >= 0) addElement(t.slot, t, tag, nodes, material);
            }
        }
    }
    if (seen != n) {
        qDebug() << "msh: element blocks hold" << seen << "of" << n << "elements";
        throw errors(LoadResult::UnknownError);
    }
    expectEnd("Elements");
}

// The header is text in every encoding: string tags (the name first), real tags (the time),
// integer tags (time step, components, entries); then the entries, text or binary.
void MshReader::readData(bool elementData) {
    const char* section = elementData ? "ElementData" : "NodeData";
    DataBlock block;
    const long long strings = countField(line());
    checkCount(strings, 1, left());
    for (long long i = 0; i < strings; ++i) {
        std::string_view s = line();
        if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
        if (i == 0) block.name = QString::fromUtf8(s.data(), int(s.size()));
    }
    const long long reals = countField(line());
    checkCount(reals, 1, left());
    for (long long i = 0; i < reals; ++i) line();
    const long long ints = countField(line());
    checkCount(ints, 1, left());
    long long intTags[3] = {0, 1, 0};
    for (long long i = 0; i < ints; ++i) {
        const long long v = countField(line());
        if (i < 3) intTags[i] = v;
    }
    if (ints < 3) {
        qDebug() << "msh: data block without its integer tags";
        throw errors(LoadResult::UnknownError);
    }
    block.step = intTags[0];
    const long long components = intTags[1], n = intTags[2];
    if (components < 1 || components > 9) throw errors(LoadResult::UnknownError);
    block.components = int(components);
    checkCount(n, 1 + components, left(), binary_ ? 4 : 2);
    block.tags.resize(size_t(n));
    block.values.resize(size_t(n) * size_t(components));
    double* v = block.values.data();
    if (binary_) {
        need((unsigned long long)n * (4 + 8 * (unsigned long long)components));
        for (long long i = 0; i < n; ++i) {
            block.tags[size_t(i)] = raw<int32_t>();
            for (long long c = 0; c < components; ++c) *v++ = raw<double>();
        }
    } else {
        for (long long i = 0; i < n; ++i) {
            block.tags[size_t(i)] = integer();
            for (long long c = 0; c < components; ++c) *v++ = real();
        }
    }
    expectEnd(section);
    (elementData ? elementData_ : nodeData_).push_back(std::move(block));
}

// One function from the blocks of one name: the last time step, its partitions merged (a later
// entry wins). Scalars stay, vectors become their length; entries not in the file read 0.
std::vector<double> MshReader::resolve(const std::vector<DataBlock>& blocks, const TagMap& map,
                                       long long count, const QString& name, int* steps) {
    long long last = LLONG_MIN;
    for (const DataBlock& b : blocks)
        if (b.name == name) last = std::max(last, b.step);
    std::vector<long long> earlier;
    std::vector<double> out(size_t(count), 0.0);
    for (const DataBlock& b : blocks) {
        if (b.name != name) continue;
        if (b.step != last) {
            if (std::find(earlier.begin(), earlier.end(), b.step) == earlier.end()) earlier.push_back(b.step);
            continue;
        }
        const int c = b.components;
        for (size_t i = 0; i < b.tags.size(); ++i) {
            const int at = map.find(b.tags[i]);
            if (at < 0) continue;
            const double* v = &b.values[i * size_t(c)];
            double s = v[0];
            if (c == 3) s = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            out[size_t(at)] = s;
        }
    }
    *steps += int(earlier.size());
    return out;
}

void MshReader::run(ModelClass* model, QString* leftOut) {
    // The first line decides the format: anything else is not a mesh file of this kind.
    skipSpace();
    if (line() != "$MeshFormat") throw errors(LoadResult::FileTypeError);
    readFormat();
    while (p_ < end_) {
        const std::string_view l = line();
        if (l.empty()) continue;
        if (l[0] != '$') {
            qDebug() << "msh: text outside a section";
            throw errors(LoadResult::UnknownError);
        }
        const std::string_view name = l.substr(1);
        if (name == "PhysicalNames")
            readPhysicalNames();
        else if (name == "Entities")
            readEntities();
        else if (name == "Nodes")
            major_ == 4 ? readNodes4() : readNodes2();
        else if (name == "Elements")
            major_ == 4 ? readElements4() : readElements2();
        else if (name == "NodeData")
            readData(false);
        else if (name == "ElementData")
            readData(true);
        else if (name == "MeshFormat")
            throw errors(LoadResult::UnknownError);
        else {
            if (name == "ElementNodeData") elementNodeData_ = true;
            skipSection(name);
        }
    }
    if (vertices_.empty()) throw errors(LoadResult::NoPoints);

    auto mesh = std::make_unique<Mesh>();
    const int vertexCount = int(nodeTags_.size());

    // Functions, one per name in the order of first appearance.
    auto names = [](const std::vector<DataBlock>& blocks) {
        QStringList out;
        for (const DataBlock& b : blocks)
            if (!out.contains(b.name)) out << b.name;
        return out;
    };
    int earlierSteps = 0;
    QStringList tensors, vectors;
    QStringList vertexNames, cellNames;
    std::vector<std::vector<double>> functions, cellValues;
    auto componentsOf = [](const std::vector<DataBlock>& blocks, const QString& name) {
        int c = 1;
        for (const DataBlock& b : blocks)
            if (b.name == name) c = b.components;
        return c;
    };
    for (const QString& name : names(nodeData_)) {
        const int c = componentsOf(nodeData_, name);
        if (c != 1 && c != 3) {
            tensors << name;
            continue;
        }
        functions.push_back(resolve(nodeData_, nodeMap_, vertexCount, name, &earlierSteps));
        vertexNames << name;
        if (c == 3) vectors << name;
    }
    std::vector<long long> elementTags;
    std::vector<unsigned char> elementSlots;
    if (!elementData_.empty()) {
        for (const TagRun& r : elementRuns_)
            for (long long i = 0; i < r.count; ++i) {
                elementTags.push_back((long long)((unsigned long long)r.first + (unsigned long long)i));
                elementSlots.push_back((unsigned char)r.slot);
            }
    }
    const long long elementCount = (long long)elementTags.size();
    if (!elementData_.empty()) {
        TagMap elementMap;
        elementMap.build(elementTags);
        for (const QString& name : names(elementData_)) {
            const int c = componentsOf(elementData_, name);
            if (c != 1 && c != 3) {
                tensors << name;
                continue;
            }
            cellValues.push_back(resolve(elementData_, elementMap, elementCount, name, &earlierSteps));
            cellNames << name;
            if (c == 3) vectors << name;
        }
    }

    // Higher-order nodes would stay as loose vertices: keep only the vertices the corners use.
    std::vector<int> newIndex;
    int kept = vertexCount;
    QStringList notes;
    if (highOrder_ > 0) {
        newIndex.assign(size_t(vertexCount), -1);
        for (const std::vector<int>& prims : prims_)
            for (int v : prims) newIndex[size_t(v)] = 0;
        kept = 0;
        for (int& v : newIndex)
            if (v == 0) v = kept++;
        for (std::vector<int>& prims : prims_)
            for (int& v : prims) v = newIndex[size_t(v)];
        auto compact = [&](std::vector<double>& values, int per) {
            for (int v = 0; v < vertexCount; ++v)
                if (newIndex[size_t(v)] >= 0)
                    for (int c = 0; c < per; ++c)
                        values[size_t(newIndex[size_t(v)]) * per + c] = values[size_t(v) * per + c];
            values.resize(size_t(kept) * size_t(per));
        };
        compact(vertices_, 3);
        for (std::vector<double>& f : functions) compact(f, 1);
        notes
            << QStringLiteral("%1 higher-order nodes of %2 elements").arg(vertexCount - kept).arg(highOrder_);
    }

    mesh->CountOfVertices = kept;
    mesh->Vertices = std::move(vertices_);
    mesh->CountOfFunctions = int(functions.size());
    mesh->Functions = std::move(functions);
    mesh->FunctionIsMaterial.assign(size_t(mesh->CountOfFunctions), 0);
    mesh->Materials.assign(KIND_COUNT, {});
    const int cellFunctions = int(cellValues.size());
    if (cellFunctions > 0) {
        mesh->CountOfCellFunctions = cellFunctions;
        mesh->CellFunctions.assign(KIND_COUNT, {});
        long long position[SlotCount] = {};
        std::vector<double>* tables[SlotCount];
        for (int s = 0; s < SlotCount; ++s) {
            tables[s] = &mesh->CellFunctions[size_t(kSlotKind[s])];
            tables[s]->resize(mats_[s].size() * size_t(cellFunctions));
        }
        // Values follow the elements in reading order, so each slot's index is a running count.
        for (size_t e = 0; e < elementTags.size(); ++e) {
            const int s = elementSlots[e];
            double* out = tables[s]->data() + size_t(position[s]++) * size_t(cellFunctions);
            for (int f = 0; f < cellFunctions; ++f) out[f] = cellValues[size_t(f)][e];
        }
        for (int s = 0; s < SlotCount; ++s)
            if (tables[s]->empty()) mesh->CellFunctions[size_t(kSlotKind[s])].clear();
    }
    for (int s = 0; s < SlotCount; ++s) {
        if (mats_[s].empty()) continue;
        const size_t kind = size_t(kSlotKind[s]);
        mesh->CountOfPrimitives[kind] = int(mats_[s].size());
        mesh->Primitives[kind] = std::move(prims_[s]);
        mesh->Materials[kind] = std::move(mats_[s]);
    }
    mesh->ZoneNumber = 0;

    if (pointsSkipped_) notes << QStringLiteral("%1 point elements").arg(pointsSkipped_);
    for (const auto& [type, count] : unknownTypes_)
        notes << QStringLiteral("%1 elements of type %2").arg(count).arg(type);
    if (physicalNames_) notes << QStringLiteral("%1 physical group names").arg(physicalNames_);
    if (earlierSteps) notes << QStringLiteral("%1 earlier time steps").arg(earlierSteps);
    for (const QString& name : vectors)
        notes << QStringLiteral("the components of the vector \"%1\" (its length is shown)").arg(name);
    for (const QString& name : tensors) notes << QStringLiteral("the tensor \"%1\"").arg(name);
    if (elementNodeData_) notes << QStringLiteral("element node data");

    model->functionNames += vertexNames;
    model->cellFunctionNames += cellNames;
    model->meshes.append(mesh.release());
    if (leftOut) *leftOut = notes.join(QStringLiteral(", "));
}

}  // namespace

int parseMSH(ModelClass* model, const QByteArray& bytes, QString* leftOut) {
    return parseMSH(model, ByteSpan(bytes), leftOut);
}

int parseMSH(ModelClass* model, ByteSpan bytes, QString* leftOut) {
    MshReader reader(bytes);
    if (leftOut) leftOut->clear();
    return guardedRun(kErrorLabel, reader.lineCounter, [&] {
        try {
            reader.run(model, leftOut);
        } catch (...) {
            reader.noteLine();
            throw;
        }
    });
}

int readMSH(ModelClass* model, const QString& path, const ViewConfig&) {
    FileBytes file;
    if (const int opened = file.open(path)) return opened;
    file.mapAllPages();
    QString leftOut;
    const int result = parseMSH(model, file.bytes(), &leftOut);
    if (result == LoadResult::Ok && !leftOut.isEmpty()) {
        qWarning().noquote() << fileNamePart(path) + QStringLiteral(": left out ") + leftOut;
        model->loadNotes << QStringLiteral("Left out on loading: %1.").arg(leftOut);
    }
    return result;
}
