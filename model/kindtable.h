// Per-kind tables of a mesh that hold only the kinds in use. Files of many small zones give
// each mesh one or two kinds, so 110 (or 100) slots per table per mesh would outweigh the data.
// Header-only. Every allocation may throw std::bad_alloc. A write access that throws leaves the
// held slots as they were (a nullable table may have become present); assign and fill may stop
// halfway.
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
    // Deep: every held slot is copied, and whether the table is present.
    KindTable(const KindTable& other) { *this = other; }
    // A moved-from table is absent (plain: present with no slots held).
    KindTable(KindTable&& other) noexcept { swap(other); }
    // Copy-and-swap: on bad_alloc this table keeps what it held.
    KindTable& operator=(const KindTable& other) {
        if (this == &other) return *this;
        KindTable copy;
        copy.present_ = other.present_;
        other.forEach([&](int kind, const Slot& slot) { copy[size_t(kind)] = slot; });
        swap(copy);
        return *this;
    }
    // `other` is left absent (plain: present with no slots held).
    KindTable& operator=(KindTable&& other) noexcept {
        KindTable(std::move(other)).swap(*this);
        return *this;
    }

    // True only for a nullable table that is absent; says nothing about the slots' contents.
    bool empty() const { return !present(); }
    // N when present, however few slots are held; 0 when absent.
    size_t size() const { return present() ? size_t(N) : 0; }

    // assign(N, {}) makes a present table of empty slots; assign(0, {}) an absent one. Slots
    // from `n` on (and all when n > N) hold nothing; a non-empty `value` is copied to each.
    void assign(size_t n, const Slot& value = Slot()) {
        clear();
        present_ = n > 0;
        if (!value.empty())
            for (size_t k = 0; k < n && k < size_t(N); ++k) (*this)[k] = value;
    }
    // Drops every slot; a nullable table becomes absent. References into it die.
    void clear() {
        nodes_.reset();
        count_ = 0;
        present_ = false;
    }
    // Drops the slots that hold nothing; indexing is unchanged. References to the dropped slots
    // die; those to the kept ones stay valid.
    void compact() {
        int at = 0;
        for (int i = 0; i < count_; ++i)
            if (!nodes_[size_t(i)]->slot.empty()) nodes_[size_t(at++)] = std::move(nodes_[size_t(i)]);
        for (int i = at; i < count_; ++i) nodes_[size_t(i)].reset();
        count_ = at;
        if (at == 0) nodes_.reset();
    }
    // Exchanges the slots and presence; references follow their slots into the other table.
    void swap(KindTable& other) noexcept {
        std::swap(nodes_, other.nodes_);
        std::swap(count_, other.count_);
        std::swap(present_, other.present_);
    }

    // A kind not held reads as a shared empty vector: a reference to it does not see a slot
    // that a later write makes, so read again after writing.
    // Linear in the number of held kinds, which is small for real files (one or two per mesh).
    const Slot& operator[](size_t kind) const {
        for (int i = 0; i < count_; ++i)
            if (nodes_[size_t(i)]->kind == int(kind)) return nodes_[size_t(i)]->slot;
        return emptySlot();
    }
    // Each slot lives in its own node, so a reference to one stays valid while other kinds are
    // added (builds hold the triangle and quadrilateral slots at once). Makes the table present
    // and the slot held even if nothing is then written to it; `compact` drops it again.
    Slot& operator[](size_t kind) {
        present_ = true;
        int at = 0;
        while (at < count_ && nodes_[size_t(at)]->kind < int(kind)) ++at;
        if (at < count_ && nodes_[size_t(at)]->kind == int(kind)) return nodes_[size_t(at)]->slot;
        std::unique_ptr<Node> node(new Node{int(kind), Slot()});
        // Kinds stay sorted so iteration runs in kind order.
        std::unique_ptr<std::unique_ptr<Node>[]> next(new std::unique_ptr<Node>[size_t(count_) + 1]);
        for (int i = 0; i < at; ++i) next[size_t(i)] = std::move(nodes_[size_t(i)]);
        for (int i = at; i < count_; ++i) next[size_t(i) + 1] = std::move(nodes_[size_t(i)]);
        next[size_t(at)] = std::move(node);
        nodes_ = std::move(next);
        ++count_;
        return nodes_[size_t(at)]->slot;
    }

    // Calls f(kind, slot) for the held slots in kind order, empty held slots included. `f` must
    // not add kinds to this table.
    // f(int kind, Slot& slot).
    template <class F>
    void forEach(F f) {
        for (int i = 0; i < count_; ++i) f(nodes_[size_t(i)]->kind, nodes_[size_t(i)]->slot);
    }
    // f(int kind, const Slot& slot).
    template <class F>
    void forEach(F f) const {
        for (int i = 0; i < count_; ++i) f(nodes_[size_t(i)]->kind, std::as_const(nodes_[size_t(i)]->slot));
    }

    // Iteration visits the held slots in kind order (absent kinds are empty anyway). The
    // position in the loop is not the kind: use forEach where the kind matters.
    // One held slot with its kind; nodes never move, so references to `slot` stay valid.
    struct Node {
        int kind;
        Slot slot;
    };
    // Forward iteration over the held slots only; dereferencing gives the slot, not the kind.
    template <class S>
    struct Iter {
        const std::unique_ptr<Node>* n;
        S& operator*() const { return (*n)->slot; }
        Iter& operator++() {
            ++n;
            return *this;
        }
        bool operator!=(const Iter& o) const { return n != o.n; }
        bool operator==(const Iter& o) const { return n == o.n; }
    };
    // Adding a kind invalidates iterators (the node array is replaced), not slot references.
    Iter<Slot> begin() { return {nodes_.get()}; }
    Iter<Slot> end() { return {nodes_.get() + count_}; }
    Iter<const Slot> begin() const { return {nodes_.get()}; }
    Iter<const Slot> end() const { return {nodes_.get() + count_}; }

private:
    // A plain table is present whatever `present_` says.
    bool present() const { return !Nullable || present_; }
    static const Slot& emptySlot() {
        static const Slot none;
        return none;
    }

    // The held nodes sorted by kind, `count_` of them; null when none. `present_` marks a nullable
    // table present.
    std::unique_ptr<std::unique_ptr<Node>[]> nodes_;
    int count_ = 0;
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
    KindCounts(const KindCounts& other) { *this = other; }
    // On bad_alloc this table keeps what it held.
    KindCounts& operator=(const KindCounts& other) {
        if (this == &other) return *this;
        std::unique_ptr<Pair[]> copy(other.count_ ? new Pair[other.count_] : nullptr);
        std::copy(other.pairs_.get(), other.pairs_.get() + other.count_, copy.get());
        pairs_ = std::move(copy);
        count_ = other.count_;
        return *this;
    }

    // fill(0) drops every pair; any other value writes all N kinds.
    void fill(int value) {
        pairs_.reset();
        count_ = 0;
        if (value != 0)
            for (int k = 0; k < N; ++k) (*this)[size_t(k)] = value;
    }
    // Drops the kinds whose count is 0; they read as 0 all the same.
    void compact() {
        int at = 0;
        for (int i = 0; i < count_; ++i)
            if (pairs_[size_t(i)].count != 0) pairs_[size_t(at++)] = pairs_[size_t(i)];
        count_ = at;
        if (at == 0) pairs_.reset();
    }
    // Linear in the number of kinds written.
    int operator[](size_t kind) const {
        for (int i = 0; i < count_; ++i)
            if (pairs_[size_t(i)].kind == int(kind)) return pairs_[size_t(i)].count;
        return 0;
    }
    // Write access holds the kind at 0 first. The reference dies when another kind is added
    // or on `compact`: take it, write, let go.
    int& operator[](size_t kind) {
        int at = 0;
        while (at < count_ && pairs_[size_t(at)].kind < int(kind)) ++at;
        if (at < count_ && pairs_[size_t(at)].kind == int(kind)) return pairs_[size_t(at)].count;
        std::unique_ptr<Pair[]> next(new Pair[size_t(count_) + 1]);
        std::copy(pairs_.get(), pairs_.get() + at, next.get());
        std::copy(pairs_.get() + at, pairs_.get() + count_, next.get() + at + 1);
        next[size_t(at)] = {int(kind), 0};
        pairs_ = std::move(next);
        ++count_;
        return pairs_[size_t(at)].count;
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
    Iter begin() const { return {pairs_.get()}; }
    Iter end() const { return {pairs_.get() + count_}; }

private:
    // The written kinds sorted by kind, `count_` of them; null when none.
    std::unique_ptr<Pair[]> pairs_;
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
    void fill(unsigned char value) {
        if (value)
            bits_.set();
        else
            bits_.reset();
    }
    // Reads 0 or 1; the write form is a bitset reference that stores value != 0.
    unsigned char operator[](size_t kind) const { return bits_[kind] ? 1 : 0; }
    typename std::bitset<N>::reference operator[](size_t kind) { return bits_[kind]; }

private:
    // Bit k is the flag of kind k.
    std::bitset<N> bits_;
};
