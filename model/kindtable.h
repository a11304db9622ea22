// Per-kind tables of a mesh that hold only the kinds in use. Files of many small zones give
// each mesh one or two kinds, so 110 (or 100) slots per table per mesh would outweigh the data.
// The operations that add or drop slots are compiled in kindtable.cpp for the tables a zone
// holds: N of KIND_COUNT or POLYGON_KINDS, T of int, double or unsigned char; another
// combination needs its line there. Every allocation may throw std::bad_alloc. A write access
// that throws leaves the held slots as they were (a nullable table may have become present);
// assign and fill may stop halfway.
#pragma once

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// An array of N per-kind vectors, indexed like one (`table[k]`). Reading a kind it does not hold
// gives an empty vector; writing access makes the slot. A nullable table is absent (`empty()`,
// size 0) until `assign` or a write makes it present; a plain one is always present.
// Kinds run from 0 to N-1 and are not checked. The table owns its slots; copies are deep. Not
// thread-safe: concurrent reads are fine, but a write must not race any other access.
// T is the element type, N the number of kinds (KIND_COUNT or POLYGON_KINDS); Nullable tables
// (cell functions, materials, shown and selected flags) may be absent as a whole.
template <class T, int N, bool Nullable>
class KindTable {
public:
    // The vector behind one kind; callers index it as they would the slot of a flat array.
    using Slot = std::vector<T>;

    // A new table holds no slots; a nullable one is absent, a plain one present.
    KindTable() = default;
    ~KindTable() { release(); }
    // Deep: every held slot is copied, and whether the table is present.
    KindTable(const KindTable& other) { *this = other; }
    // A moved-from table is absent (plain: present with no slots held).
    KindTable(KindTable&& other) noexcept { swap(other); }
    // Copy-and-swap: on bad_alloc this table keeps what it held.
    KindTable& operator=(const KindTable& other);
    // `other` is left absent (plain: present with no slots held).
    KindTable& operator=(KindTable&& other) noexcept;

    // True only for a nullable table that is absent; says nothing about the slots' contents.
    bool empty() const { return !present(); }
    // N when present, however few slots are held; 0 when absent.
    size_t size() const { return present() ? size_t(N) : 0; }

    // assign(N, {}) makes a present table of empty slots; assign(0, {}) an absent one. Slots
    // from `n` on (and all when n > N) hold nothing; a non-empty `value` is copied to each.
    void assign(size_t n, const Slot& value = Slot());
    // Drops every slot; a nullable table becomes absent. References into it die.
    void clear();
    // Drops the slots that hold nothing; indexing is unchanged. References to the dropped slots
    // die; those to the kept ones stay valid.
    void compact();
    // Exchanges the slots and presence; references follow their slots into the other table.
    void swap(KindTable& other) noexcept;

    // A kind not held reads as a shared empty vector: a reference to it does not see a slot
    // that a later write makes, so read again after writing.
    // Linear in the number of held kinds, which is small for real files (one or two per mesh).
    const Slot& operator[](size_t kind) const {
        for (int i = 0; i < count_; ++i)
            if (kindAt(i) == int(kind)) return *slotAt(i);
        return emptySlot();
    }
    // Each slot has an allocation of its own, so a reference to one stays valid while other
    // kinds are added (builds hold the triangle and quadrilateral slots at once). Makes the
    // table present and the slot held even if nothing is then written to it; `compact` drops
    // it again.
    Slot& operator[](size_t kind) {
        present_ = true;
        int at = 0;
        while (at < count_ && kindAt(at) < int(kind)) ++at;
        if (at < count_ && kindAt(at) == int(kind)) return *slotAt(at);
        return insertSlot(at, int(kind));
    }

    // Calls f(kind, slot) for the held slots in kind order, empty held slots included. `f` must
    // not add kinds to this table.
    // f(int kind, Slot& slot).
    template <class F>
    void forEach(F f) {
        for (int i = 0; i < count_; ++i) f(kindAt(i), *slotAt(i));
    }
    // f(int kind, const Slot& slot).
    template <class F>
    void forEach(F f) const {
        for (int i = 0; i < count_; ++i) f(kindAt(i), std::as_const(*slotAt(i)));
    }

    // Iteration visits the held slots in kind order (absent kinds are empty anyway). The
    // position in the loop is not the kind: use forEach where the kind matters.
    // Forward iteration over the held slots only; dereferencing gives the slot, not the kind.
    template <class S>
    struct Iter {
        const KindTable* table;
        int at;
        S& operator*() const { return *table->slotAt(at); }
        Iter& operator++() {
            ++at;
            return *this;
        }
        bool operator!=(const Iter& o) const { return at != o.at; }
        bool operator==(const Iter& o) const { return at == o.at; }
    };
    // Adding or dropping a kind invalidates iterators, not slot references.
    Iter<Slot> begin() { return {this, 0}; }
    Iter<Slot> end() { return {this, count_}; }
    Iter<const Slot> begin() const { return {this, 0}; }
    Iter<const Slot> end() const { return {this, count_}; }

private:
    // One held kind of a table of several, with its slot.
    struct Entry {
        int kind;
        Slot* slot;
    };

    // A plain table is present whatever `present_` says.
    bool present() const { return !Nullable || present_; }
    // The i-th held kind and its slot, in kind order; i below `count_`.
    int kindAt(int i) const { return count_ == 1 ? kind_ : store_.many[i].kind; }
    Slot* slotAt(int i) const { return count_ == 1 ? store_.one : store_.many[i].slot; }
    void release() noexcept;
    // Holds an empty slot for `kind` at position `at` of the sorted kinds and returns it.
    Slot& insertSlot(int at, int kind);
    static const Slot& emptySlot() {
        static const Slot none;
        return none;
    }

    // A single held slot (the usual mesh of a many-zone file) is pointed to directly, its kind
    // kept in `kind_` beside the pointer; several go through an array of (kind, slot) entries.
    // A slot alone is 24 bytes, which malloc serves from its 32-byte chunk where a slot with
    // its kind took a 48-byte one; the kind fits in what was the table's padding, so the table
    // stays 16 bytes. `count_` tells which member is in use; `present_` marks a nullable table
    // present.
    union Store {
        Slot* one;
        Entry* many;
    };
    static_assert(N <= 0xffff, "count_ holds up to N kinds");
    Store store_{nullptr};
    int kind_ = 0;
    unsigned short count_ = 0;
    bool present_ = false;
};

// N per-kind counts, indexed like int[N]; kinds never written read as 0. Kinds run from 0 to
// N-1 and are not checked. Owns its pairs; copies are deep; not thread-safe for writes.
// N is the number of kinds, as for KindTable.
template <int N>
class KindCounts {
public:
    // Every kind reads 0 until written.
    KindCounts() = default;
    ~KindCounts() { release(); }
    KindCounts(const KindCounts& other) { *this = other; }
    // On bad_alloc this table keeps what it held.
    KindCounts& operator=(const KindCounts& other);

    // fill(0) drops every pair; any other value writes all N kinds.
    void fill(int value);
    // Drops the kinds whose count is 0; they read as 0 all the same.
    void compact();
    // Linear in the number of kinds written.
    int operator[](size_t kind) const {
        const Pair* list = pairs();
        for (int i = 0; i < count_; ++i)
            if (list[i].kind == int(kind)) return list[i].count;
        return 0;
    }
    // Write access holds the kind at 0 first. The reference dies when another kind is added
    // or on `compact`: take it, write, let go.
    int& operator[](size_t kind) {
        Pair* list = count_ == 1 ? &store_.one : store_.many;
        int at = 0;
        while (at < count_ && list[at].kind < int(kind)) ++at;
        if (at < count_ && list[at].kind == int(kind)) return list[at].count;
        return insertPair(at, int(kind));
    }
    // Sums and scans over the counts: the kinds never written add nothing. The position in the
    // loop is not the kind.
    // One written kind with its count.
    struct Pair {
        int kind;
        int count;
    };
    struct Iter {
        const Pair* p;
        int operator*() const { return p->count; }
        Iter& operator++() {
            ++p;
            return *this;
        }
        bool operator!=(const Iter& o) const { return p != o.p; }
    };
    // The counts of the kinds held, in kind order; a kind held at 0 is visited too.
    Iter begin() const { return {pairs()}; }
    Iter end() const { return {pairs() + count_}; }

private:
    const Pair* pairs() const { return count_ == 0 ? nullptr : count_ == 1 ? &store_.one : store_.many; }
    void release() noexcept;
    // Holds `kind` at 0 at position `at` of the sorted kinds and returns its count.
    int& insertPair(int at, int kind);

    // One pair (a mesh of one kind) is held in place of the pointer, so it costs no allocation;
    // `count_` tells which member is in use.
    union Store {
        Pair* many;
        Pair one;
    };
    Store store_{nullptr};
    int count_ = 0;
};

// N per-kind byte flags stored as bits; reads and writes go through `flags[k]` as with bytes.
// All start at 0. A kind of N or more is undefined behaviour (unchecked bitset access); a write
// stores only whether the value is non-zero.
template <int N>
class KindFlags {
public:
    // Any non-zero value sets every flag.
    // Never allocates or throws; the flags are a fixed-size bitset inside the object.
    void fill(unsigned char value);
    // Reads 0 or 1; the write form is a bitset reference that stores value != 0.
    unsigned char operator[](size_t kind) const { return bits_[kind] ? 1 : 0; }
    typename std::bitset<N>::reference operator[](size_t kind) { return bits_[kind]; }

private:
    // Bit k is the flag of kind k.
    std::bitset<N> bits_;
};
