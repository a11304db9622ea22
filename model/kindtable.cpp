/*
 * Out-of-line members of three one-word per-kind containers, plus their explicit instantiations.
 * The header's inline write accessors call `add` when a kind is new, `compact` calls
 * `compactList`, and the destructors call `release`, so this file owns every allocation and free.
 * Copy assignments build a complete copy before touching the target, so a `bad_alloc` leaves the
 * target as it was.
 */
#include "model/kindtable.h"

#include <algorithm>
#include <memory>

#include "model/zone.h"

// The header's extern declarations spell out 110 and 100, so changing either constant must change
// them too.
static_assert(KIND_COUNT == 110 && POLYGON_KINDS == 100, "kindtable.h declares the instantiations by number");

template <class T, int N, bool Nullable>
KindTable<T, N, Nullable>::KindTable(const KindTable& other) {
    *this = other;
}

template <class T, int N, bool Nullable>
KindTable<T, N, Nullable>& KindTable<T, N, Nullable>::operator=(const KindTable& other) {
    if (this == &other) return *this;
    KindTable copy;
    // Only the presence bit is copied; each slot then goes through the write accessor, and if that
    // throws, `copy`'s destructor frees what was made.
    copy.word_ = other.word_ & kPresent;
    other.forEach([&](int kind, const Slot& slot) { copy[size_t(kind)] = slot; });
    swap(copy);
    return *this;
}

template <class T, int N, bool Nullable>
KindTable<T, N, Nullable>& KindTable<T, N, Nullable>::operator=(KindTable&& other) noexcept {
    // The temporary takes `other`'s word, leaving it default; after the swap, the temporary's
    // destructor frees this table's old slots.
    KindTable(std::move(other)).swap(*this);
    return *this;
}

template <class T, int N, bool Nullable>
void KindTable<T, N, Nullable>::assign(size_t n, const Slot& value) {
    clear();
    // Presence is set even when `value` is empty; the slots are then left unmade, since an unmade
    // slot reads empty anyway.
    if (n > 0) word_ = kPresent;
    if (!value.empty())
        for (size_t k = 0; k < n && k < size_t(N); ++k) (*this)[k] = value;
}

template <class T, int N, bool Nullable>
void KindTable<T, N, Nullable>::compactList() noexcept {
    const int held = count();
    Entry* list = many() + 1;
    int at = 0;
    // Kept entries slide down in place over the dropped ones, so no new array is needed and
    // nothing can throw.
    for (int i = 0; i < held; ++i) {
        if (!list[i].slot->empty())
            list[at++] = list[i];
        else
            delete list[i].slot;
    }
    if (at == 0) {
        delete[] many();  // the slots went in the loop
        word_ &= kPresent;
    } else if (at == 1 && taggable(list[0].slot)) {
        const Entry kept = list[0];
        delete[] many();
        setOne(kept.slot, kept.kind);
    } else {
        many()[0].kind = at;
    }
}

template <class T, int N, bool Nullable>
typename KindTable<T, N, Nullable>::Slot& KindTable<T, N, Nullable>::add(int kind) {
    const int held = count();
    int at = 0;
    while (at < held && kindAt(at) < kind) ++at;
    std::unique_ptr<Slot> slot(new Slot());
    // The `unique_ptr` frees the new slot if allocating the entry array throws.
    if (held == 0 && taggable(slot.get())) {
        setOne(slot.get(), kind);
        return *slot.release();
    }
    // Kinds stay sorted so iteration runs in kind order; entry 0 holds the count.
    Entry* next = new Entry[size_t(held) + 2];
    next[0] = {held + 1, nullptr};
    // For example, with kinds 3 and 7 held, adding 5 gives at = 1 and the array {3 count, 3, 5,
    // 7}. The old lone slot's pointer moves into the array, and only an old array is freed.
    for (int i = 0; i < held; ++i) next[1 + (i < at ? i : i + 1)] = {kindAt(i), slotAt(i)};
    next[1 + at] = {kind, slot.release()};
    if (form() == kMany) delete[] many();
    setMany(next);
    return *next[1 + at].slot;
}

template <class T, int N, bool Nullable>
void KindTable<T, N, Nullable>::release() noexcept {
    const int held = count();
    for (int i = 0; i < held; ++i) delete slotAt(i);
    if (form() == kMany) delete[] many();
    word_ &= kPresent;
}

template <class T, int N, bool Nullable>
bool KindTable<T, N, Nullable>::taggable(const void* p) {
    const std::uint64_t a = std::uintptr_t(p);
    // The low three bits must be clear too; the alignment `static_assert` in the header guarantees
    // that for pointers from `new`.
    return (a & ~kAddressMask) == 0;
}

template <class T, int N, bool Nullable>
void KindTable<T, N, Nullable>::setOne(Slot* slot, int kind) {
    word_ = (word_ & kPresent) | std::uintptr_t(slot) | kOne | (std::uint64_t(kind) << kKindShift);
}

template <class T, int N, bool Nullable>
void KindTable<T, N, Nullable>::setMany(Entry* list) {
    word_ = (word_ & kPresent) | std::uintptr_t(list) | kMany;
}

template <int N>
KindCounts<N>::KindCounts(const KindCounts& other) {
    *this = other;
}

template <int N>
KindCounts<N>& KindCounts<N>::operator=(const KindCounts& other) {
    if (this == &other) return *this;
    Word copy = other.word_;
    // A pair held in place needs no allocation and is copied with the word as it stands.
    if (Pair* list = other.many()) {
        const int held = list[0].count;
        Pair* next = new Pair[size_t(held) + 1];
        std::copy(list, list + held + 1, next);
        copy = pointerWord(next);
    }
    // The old array is freed only once the clone exists.
    release();
    word_ = copy;
    return *this;
}

template <int N>
void KindCounts<N>::refill(int value) {
    release();
    if (value != 0)
        for (int k = 0; k < N; ++k) (*this)[size_t(k)] = value;
}

template <int N>
void KindCounts<N>::compactList() noexcept {
    Pair* list = many();
    const int held = list[0].count;
    int at = 0;
    for (int i = 1; i <= held; ++i)
        if (list[i].count != 0) list[++at] = list[i];
    if (at < 2) {
        // One remaining pair folds back into the word and zero pairs clear it, so `many()` is
        // never left pointing at an array of one.
        const Word kept = at == 1 ? inPlaceWord(list[1]) : Word{};
        delete[] list;
        word_ = kept;
    } else {
        list[0].count = at;
    }
}

template <int N>
int& KindCounts<N>::add(int kind) {
    const int held = count();
    if (held == 0) {
        word_ = inPlaceWord({kind, 0});
        return word_.hi;
    }
    int at = 0;
    while (at < held && kindAt(at) < kind) ++at;
    // Entry 0 of the array holds the number of pairs.
    Pair* next = new Pair[size_t(held) + 2];
    // The count entry uses only its `count` field; its `kind` is 0.
    next[0] = {0, held + 1};
    for (int i = 0; i < held; ++i) next[1 + (i < at ? i : i + 1)] = {kindAt(i), countAt(i)};
    next[1 + at] = {kind, 0};
    // With one pair held in place, `many()` is null and `delete[]` does nothing.
    release();
    word_ = pointerWord(next);
    return next[1 + at].count;
}

template <int N>
void KindCounts<N>::release() noexcept {
    delete[] many();
    word_ = Word{};
}

template <int N>
typename KindCounts<N>::Word KindCounts<N>::inPlaceWord(Pair p) {
    // The set low bit marks the pair as held in place: kind 5 with count 2 gives lo 11 and hi 2.
    return {(std::uint32_t(p.kind) << 1) | 1, p.count};
}

template <int N>
typename KindCounts<N>::Word KindCounts<N>::pointerWord(Pair* list) {
    const std::uint64_t a = std::uintptr_t(list);
    // Aligned arrays leave `lo` even, so `inPlace` reads false.
    return {std::uint32_t(a), int(std::uint32_t(a >> 32))};
}

template <int N>
KindFlags<N>::KindFlags(const KindFlags& other) : word_(other.word_) {
    if (const Bits* b = other.bits()) word_ = std::uintptr_t(new Bits(*b));
}

template <int N>
KindFlags<N>& KindFlags<N>::operator=(const KindFlags& other) {
    KindFlags copy(other);
    std::swap(word_, copy.word_);
    return *this;
}

template <int N>
void KindFlags<N>::fill(unsigned char value) {
    drop();
    word_ = value ? kAllSet : kAllClear;
}

template <int N>
void KindFlags<N>::set(size_t kind, bool on) {
    if (!(word_ & 1)) {
        (*reinterpret_cast<Bits*>(word_))[kind] = on;
        return;
    }
    // While every flag is alike, a write that matches them allocates nothing; for example, `set(k,
    // false)` on all-set flags allocates the bits, sets them all, and then clears k.
    if (on == (word_ == kAllSet)) return;
    Bits* b = new Bits;
    if (word_ == kAllSet) b->set();
    (*b)[kind] = on;
    word_ = std::uintptr_t(b);
}

template <int N>
void KindFlags<N>::drop() noexcept {
    // `bits()` is null while the flags are alike, so this deletes nothing in that case.
    delete bits();
    word_ = kAllClear;
}

template class KindTable<int, KIND_COUNT, false>;
template class KindTable<int, KIND_COUNT, true>;
template class KindTable<double, KIND_COUNT, true>;
template class KindTable<unsigned char, KIND_COUNT, true>;
template class KindTable<int, POLYGON_KINDS, false>;
template class KindCounts<KIND_COUNT>;
template class KindCounts<POLYGON_KINDS>;
template class KindFlags<KIND_COUNT>;
