// Per-kind tables of a mesh that hold only the kinds in use. Files of many small zones give
// each mesh one or two kinds, so 110 (or 100) slots per table per mesh would outweigh the data.
// Every allocation may throw std::bad_alloc. A write access that throws leaves the held slots
// as they were (a nullable table may have become present); assign and fill may stop halfway.
// The reads stay inline for the per-element loops; the members that allocate, free or rewrite
// the held kinds are compiled once, in kindtable.cpp, for the specialisations declared at the
// end of this file. Another element type or kind count needs its instantiation added there.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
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
    // Frees every held slot; references into the table die with it. An empty table makes no call:
    // a file of many small zones destroys millions of them.
    ~KindTable() {
        if (form()) release();
    }
    // Deep: every held slot is copied, and whether the table is present. Throws std::bad_alloc
    // with nothing made.
    KindTable(const KindTable& other);
    // A moved-from table is absent (plain: present with no slots held). Slot references follow
    // their slots into the new table.
    KindTable(KindTable&& other) noexcept { swap(other); }
    // Copy-and-swap: on bad_alloc this table keeps what it held.
    KindTable& operator=(const KindTable& other);
    // `other` is left absent (plain: present with no slots held). This table's old slots are
    // freed; references to them die, those into `other` follow their slots here.
    KindTable& operator=(KindTable&& other) noexcept;

    // True only for a nullable table that is absent; says nothing about the slots' contents.
    bool empty() const { return !present(); }
    // N when present, however few slots are held; 0 when absent.
    size_t size() const { return present() ? size_t(N) : 0; }

    // assign(N, {}) makes a present table of empty slots; assign(0, {}) an absent one. Slots
    // from `n` on (and all when n > N) hold nothing; a non-empty `value` is copied to each.
    // Every old slot is freed first, so references into the table die even when it throws.
    void assign(size_t n, const Slot& value = Slot());
    // Drops every slot; a nullable table becomes absent. References into it die.
    void clear() {
        if (form()) release();
        word_ = 0;
    }
    // Drops the slots that hold nothing; indexing is unchanged. References to the dropped slots
    // die; those to the kept ones stay valid. Never allocates or throws. Only an entry array or
    // an empty lone slot leaves the inline check, as meshes are compacted by the million.
    void compact() {
        if (form() == kMany)
            compactList();
        else if (form() == kOne && one()->empty())
            release();
    }
    // Exchanges the slots and presence; references follow their slots into the other table.
    void swap(KindTable& other) noexcept { std::swap(word_, other.word_); }

    // A kind not held reads as a shared empty vector: a reference to it does not see a slot
    // that a later write makes, so read again after writing.
    // Linear in the number of held kinds, which is small for real files (one or two per mesh).
    const Slot& operator[](size_t kind) const {
        const int held = count();
        for (int i = 0; i < held; ++i)
            if (kindAt(i) == int(kind)) return *slotAt(i);
        return emptySlot();
    }
    // Each slot has an allocation of its own, so a reference to one stays valid while other
    // kinds are added (builds hold the triangle and quadrilateral slots at once). Makes the
    // table present and the slot held even if nothing is then written to it; `compact` drops
    // it again. A held kind is found inline; only a new one leaves it for `add`.
    Slot& operator[](size_t kind) {
        word_ |= kPresent;
        const int held = count();
        for (int i = 0; i < held; ++i)
            if (kindAt(i) == int(kind)) return *slotAt(i);
        return add(int(kind));
    }

    // Calls f(kind, slot) for the held slots in kind order, empty held slots included. `f` must
    // not add kinds to this table.
    // f(int kind, Slot& slot).
    template <class F>
    void forEach(F f) {
        const int held = count();
        for (int i = 0; i < held; ++i) f(kindAt(i), *slotAt(i));
    }
    // f(int kind, const Slot& slot).
    template <class F>
    void forEach(F f) const {
        const int held = count();
        for (int i = 0; i < held; ++i) f(kindAt(i), std::as_const(*slotAt(i)));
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
    Iter<Slot> end() { return {this, count()}; }
    Iter<const Slot> begin() const { return {this, 0}; }
    Iter<const Slot> end() const { return {this, count()}; }

private:
    // One held kind of a table of several, with its slot.
    struct Entry {
        int kind;
        Slot* slot;
    };

    // A plain table is present whatever its flag says.
    bool present() const { return !Nullable || (word_ & kPresent); }
    // The i-th held kind and its slot, in kind order; i below count().
    int kindAt(int i) const { return form() == kOne ? int(word_ >> kKindShift) : many()[1 + i].kind; }
    Slot* slotAt(int i) const { return form() == kOne ? one() : many()[1 + i].slot; }
    // The number of kinds held, empty slots included.
    int count() const { return form() == kOne ? 1 : form() == kMany ? many()[0].kind : 0; }
    // Makes an empty slot for `kind`, which is not held, in its place in kind order, and
    // returns it. On bad_alloc the held slots stay as they were.
    Slot& add(int kind);
    // Frees every slot and the entry array; presence is kept. Never throws.
    void release() noexcept;
    // `compact` of an entry array: frees the empty slots, and the array when the word alone can
    // hold what is left.
    void compactList() noexcept;
    // What a kind not held reads as; shared by every table of this type, never written.
    static const Slot& emptySlot() {
        static const Slot none;
        return none;
    }

    // The whole table is one word, so a mesh's eight tables cost 64 bytes. Bit 0 marks a
    // nullable table present, bits 1-2 say what the rest holds: nothing, one slot (the usual
    // mesh of a many-zone file: its pointer, with the kind in the top bits that user-space
    // pointers leave clear), or an entry array whose entry 0 holds the count. A slot whose
    // pointer uses those top bits (tagged pointers) goes into an array of one instead.
    static constexpr std::uint64_t kPresent = 1, kFormMask = 6, kOne = 2, kMany = 4;
    static constexpr int kKindShift = 57;
    static constexpr std::uint64_t kLowBits = 7;
    static constexpr std::uint64_t kAddressMask = ((std::uint64_t(1) << kKindShift) - 1) & ~kLowBits;
    static_assert(N <= 128, "a kind fits the seven top bits");
    static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 8, "pointers from new leave the three low bits");
    // The form bits, the lone slot and the entry array; the last two valid only in their form.
    std::uint64_t form() const { return word_ & kFormMask; }
    Slot* one() const { return reinterpret_cast<Slot*>(std::uintptr_t(word_ & kAddressMask)); }
    Entry* many() const { return reinterpret_cast<Entry*>(std::uintptr_t(word_ & ~kLowBits)); }
    // True when `p` leaves the kind bits clear, so a lone slot can be held in the word.
    static bool taggable(const void* p);
    // Hold `slot` alone for `kind`, or the entry array `list`; presence is kept, nothing freed.
    void setOne(Slot* slot, int kind);
    void setMany(Entry* list);
    std::uint64_t word_ = 0;
};

// N per-kind counts, indexed like int[N]; kinds never written read as 0. Kinds run from 0 to
// N-1 and are not checked. Owns its pairs; copies are deep; not thread-safe for writes.
// N is the number of kinds, as for KindTable.
template <int N>
class KindCounts {
public:
    // Every kind reads 0 until written.
    KindCounts() = default;
    // Frees the pair array, if any; count references die.
    ~KindCounts() {
        if (many()) release();
    }
    // Deep; throws std::bad_alloc with nothing made.
    KindCounts(const KindCounts& other);
    // On bad_alloc this table keeps what it held.
    KindCounts& operator=(const KindCounts& other);

    // fill(0) drops every pair; any other value writes all N kinds. May throw std::bad_alloc
    // after the old pairs were dropped, leaving some kinds written. Clearing counts that hold
    // no array, the usual case, makes no call.
    void fill(int value) {
        if (value != 0 || many())
            refill(value);
        else
            word_ = Word{};
    }
    // Drops the kinds whose count is 0; they read as 0 all the same. Never allocates or throws.
    // A pair held in place is dealt with inline.
    void compact() {
        if (many())
            compactList();
        else if (inPlace() && word_.hi == 0)
            word_ = Word{};
    }
    // Linear in the number of kinds written.
    int operator[](size_t kind) const {
        const int held = count();
        for (int i = 0; i < held; ++i)
            if (kindAt(i) == int(kind)) return countAt(i);
        return 0;
    }
    // Write access holds the kind at 0 first. The reference dies when another kind is added
    // or on `compact`: take it, write, let go. A held kind is found inline; a new one goes
    // through `add`, which may throw std::bad_alloc and then keeps the counts as they were.
    int& operator[](size_t kind) {
        if (inPlace() && kindInPlace() == int(kind)) return word_.hi;
        const int held = count();
        for (int i = 0; i < held; ++i)
            if (kindAt(i) == int(kind)) return many()[1 + i].count;
        return add(int(kind));
    }
    // Sums and scans over the counts: the kinds never written add nothing. The position in the
    // loop is not the kind.
    // One written kind with its count.
    struct Pair {
        int kind;
        int count;
    };
    // Forward iteration in kind order: `*it` is the count, `it.p->kind` its kind.
    struct Iter {
        Iter(const KindCounts* t, int a) : table(t), at(a) { load(); }
        const KindCounts* table;
        int at;
        // The pair at the position, for loops that need its kind (`it.p->kind`): a copy, as a
        // pair held in place is no Pair in memory.
        struct Current {
            Pair pair{0, 0};
            const Pair* operator->() const { return &pair; }
        } p;
        int operator*() const { return p.pair.count; }
        Iter& operator++() {
            ++at;
            load();
            return *this;
        }
        bool operator!=(const Iter& o) const { return at != o.at; }

    private:
        void load() {
            if (at < table->count()) p.pair = {table->kindAt(at), table->countAt(at)};
        }
    };
    // The counts of the kinds held, in kind order; a kind held at 0 is visited too. Adding or
    // dropping a kind invalidates iterators.
    Iter begin() const { return {this, 0}; }
    Iter end() const { return {this, count()}; }

private:
    // The table is one 8-byte word, so a mesh's four count tables cost 32 bytes. One pair (a
    // mesh of one kind) is held in place: `lo` is the kind times two plus one, `hi` the count,
    // so a count reference is a plain int. Several pairs go through an array whose entry 0
    // holds their number; the word then holds its pointer split in halves, `lo` even (new
    // aligns to 8 at least). Both zero: nothing held.
    struct Word {
        std::uint32_t lo = 0;
        int hi = 0;
    };
    static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 2, "an array pointer is even");
    // Whether one pair is held in place, and its kind (valid only then).
    bool inPlace() const { return word_.lo & 1; }
    int kindInPlace() const { return int(word_.lo >> 1); }
    // The pair array, or null when one pair is held in place or none.
    Pair* many() const {
        if (inPlace()) return nullptr;
        const std::uint64_t a = (std::uint64_t(std::uint32_t(word_.hi)) << 32) | word_.lo;
        return reinterpret_cast<Pair*>(std::uintptr_t(a));
    }
    // The number of kinds held, those at 0 included.
    int count() const {
        if (inPlace()) return 1;
        const Pair* list = many();
        return list ? list[0].count : 0;
    }
    // The i-th held kind and its count, in kind order; i below count().
    int kindAt(int i) const { return inPlace() ? kindInPlace() : many()[1 + i].kind; }
    int countAt(int i) const { return inPlace() ? word_.hi : many()[1 + i].count; }
    // The word that holds pair `p` in place, or that points to the pair array `list`.
    static Word inPlaceWord(Pair p);
    static Word pointerWord(Pair* list);
    // Holds `kind`, which is not held, at 0 in its place in kind order and returns its count.
    int& add(int kind);
    // Frees the pair array and holds nothing. Never throws.
    void release() noexcept;
    // The work of `fill` when there is an array to free or a value to write.
    void refill(int value);
    // `compact` of a pair array: drops the zero counts and the array when at most one is left.
    void compactList() noexcept;

    Word word_;
};

// N per-kind byte flags stored as bits; reads and writes go through `flags[k]` as with bytes.
// All start at 0. A kind of N or more is undefined behaviour (unchecked bitset access); a write
// stores only whether the value is non-zero. Owns its bits; copies are deep.
template <int N>
class KindFlags {
public:
    KindFlags() = default;
    // Frees the bits, if any.
    ~KindFlags() {
        if (bits()) drop();
    }
    // Deep; throws std::bad_alloc with nothing made.
    KindFlags(const KindFlags& other);
    // On bad_alloc these flags keep what they held.
    KindFlags& operator=(const KindFlags& other);

    // Any non-zero value sets every flag.
    // Never allocates or throws.
    void fill(unsigned char value);
    // Reads 0 or 1.
    unsigned char operator[](size_t kind) const {
        const Bits* b = bits();
        return b ? ((*b)[kind] ? 1 : 0) : word_ == kAllSet ? 1 : 0;
    }
    // The write form stores value != 0; it reads as the const form does. Writing a value that
    // differs from flags all alike allocates the bits, and may throw std::bad_alloc.
    // A Ref is valid while its flags live; it holds no bits of its own.
    class Ref {
    public:
        operator unsigned char() const { return std::as_const(*flags_)[kind_]; }
        Ref& operator=(unsigned char value) {
            flags_->set(kind_, value != 0);
            return *this;
        }
        // Copies the flag's value, not the reference.
        Ref& operator=(const Ref& other) { return *this = static_cast<unsigned char>(other); }

    private:
        friend class KindFlags;
        Ref(KindFlags* flags, size_t kind) : flags_(flags), kind_(kind) {}
        KindFlags* flags_;
        size_t kind_;
    };
    // Write access to the flag of `kind`: the Ref reads and writes through these flags.
    Ref operator[](size_t kind) { return Ref(this, kind); }

private:
    using Bits = std::bitset<N>;
    // One word, as flags are nearly always all set (a mesh's kinds all shown): an odd word says
    // every flag is alike (kAllClear, kAllSet); a filter that shows some kinds and not others
    // points it to a bitset (bit k is the flag of kind k). A mesh saves 8 bytes.
    static constexpr std::uintptr_t kAllClear = 1, kAllSet = 3;
    // The bits, or null while every flag is alike.
    const Bits* bits() const { return (word_ & 1) ? nullptr : reinterpret_cast<const Bits*>(word_); }
    // Stores one flag; allocates the bits (may throw std::bad_alloc, changing nothing) when the
    // flags were all alike and `on` differs from them.
    void set(size_t kind, bool on);
    // Frees the bits and clears every flag. Never throws.
    void drop() noexcept;
    std::uintptr_t word_ = kAllClear;
};

// The specialisations the meshes use, compiled once in kindtable.cpp; 110 and 100 are
// KIND_COUNT and POLYGON_KINDS (model/zone.h, which includes this file), checked there.
extern template class KindTable<int, 110, false>;
extern template class KindTable<int, 110, true>;
extern template class KindTable<double, 110, true>;
extern template class KindTable<unsigned char, 110, true>;
extern template class KindTable<int, 100, false>;
extern template class KindCounts<110>;
extern template class KindCounts<100>;
extern template class KindFlags<110>;
