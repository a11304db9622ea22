#include "model/kindtable.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "model/zone.h"

template <class T, int N, bool Nullable>
KindTable<T, N, Nullable>& KindTable<T, N, Nullable>::operator=(const KindTable& other) {
    if (this == &other) return *this;
    KindTable copy;
    copy.present_ = other.present_;
    other.forEach([&](int kind, const Slot& slot) { copy[size_t(kind)] = slot; });
    swap(copy);
    return *this;
}

template <class T, int N, bool Nullable>
KindTable<T, N, Nullable>& KindTable<T, N, Nullable>::operator=(KindTable&& other) noexcept {
    KindTable(std::move(other)).swap(*this);
    return *this;
}

template <class T, int N, bool Nullable>
void KindTable<T, N, Nullable>::swap(KindTable& other) noexcept {
    std::swap(store_, other.store_);
    std::swap(kind_, other.kind_);
    std::swap(count_, other.count_);
    std::swap(present_, other.present_);
}

template <class T, int N, bool Nullable>
void KindTable<T, N, Nullable>::assign(size_t n, const Slot& value) {
    clear();
    present_ = n > 0;
    if (!value.empty())
        for (size_t k = 0; k < n && k < size_t(N); ++k) (*this)[k] = value;
}

template <class T, int N, bool Nullable>
void KindTable<T, N, Nullable>::clear() {
    release();
    present_ = false;
}

template <class T, int N, bool Nullable>
void KindTable<T, N, Nullable>::compact() {
    if (count_ == 1) {
        if (store_.one->empty()) release();
        return;
    }
    Entry* list = store_.many;
    int at = 0;
    for (int i = 0; i < count_; ++i) {
        if (!list[i].slot->empty())
            list[at++] = list[i];
        else
            delete list[i].slot;
    }
    if (count_ > 1 && at < 2) {
        const Entry kept = at == 1 ? list[0] : Entry{0, nullptr};
        delete[] list;
        store_.one = kept.slot;
        kind_ = kept.kind;
    }
    count_ = static_cast<unsigned short>(at);
}

template <class T, int N, bool Nullable>
typename KindTable<T, N, Nullable>::Slot& KindTable<T, N, Nullable>::insertSlot(int at, int kind) {
    std::unique_ptr<Slot> slot(new Slot());
    if (count_ == 0) {
        store_.one = slot.release();
        kind_ = kind;
        count_ = 1;
        return *store_.one;
    }
    // Kinds stay sorted so iteration runs in kind order.
    Entry* next = new Entry[size_t(count_) + 1];
    for (int i = 0; i < count_; ++i) next[i < at ? i : i + 1] = {kindAt(i), slotAt(i)};
    next[at] = {kind, slot.release()};
    if (count_ > 1) delete[] store_.many;
    store_.many = next;
    ++count_;
    return *next[at].slot;
}

template <class T, int N, bool Nullable>
void KindTable<T, N, Nullable>::release() noexcept {
    for (int i = 0; i < count_; ++i) delete slotAt(i);
    if (count_ > 1) delete[] store_.many;
    store_.one = nullptr;
    kind_ = 0;
    count_ = 0;
}

template <int N>
KindCounts<N>& KindCounts<N>::operator=(const KindCounts& other) {
    if (this == &other) return *this;
    Store copy{nullptr};
    if (other.count_ == 1) {
        copy.one = other.store_.one;
    } else if (other.count_ > 1) {
        copy.many = new Pair[size_t(other.count_)];
        std::copy(other.store_.many, other.store_.many + other.count_, copy.many);
    }
    release();
    store_ = copy;
    count_ = other.count_;
    return *this;
}

template <int N>
void KindCounts<N>::fill(int value) {
    release();
    if (value != 0)
        for (int k = 0; k < N; ++k) (*this)[size_t(k)] = value;
}

template <int N>
void KindCounts<N>::compact() {
    Pair* list = count_ == 1 ? &store_.one : store_.many;
    int at = 0;
    for (int i = 0; i < count_; ++i)
        if (list[i].count != 0) list[at++] = list[i];
    if (count_ > 1 && at < 2) {
        const Pair kept = at == 1 ? list[0] : Pair{0, 0};
        delete[] store_.many;
        store_.one = kept;
    }
    count_ = at;
}

template <int N>
int& KindCounts<N>::insertPair(int at, int kind) {
    Pair* list = count_ == 1 ? &store_.one : store_.many;
    if (count_ == 0) {
        store_.one = {kind, 0};
        count_ = 1;
        return store_.one.count;
    }
    Pair* next = new Pair[size_t(count_) + 1];
    std::copy(list, list + at, next);
    std::copy(list + at, list + count_, next + at + 1);
    next[at] = {kind, 0};
    if (count_ > 1) delete[] store_.many;
    store_.many = next;
    ++count_;
    return next[at].count;
}

template <int N>
void KindCounts<N>::release() noexcept {
    if (count_ > 1) delete[] store_.many;
    store_.many = nullptr;
    count_ = 0;
}

template <int N>
void KindFlags<N>::fill(unsigned char value) {
    if (value)
        bits_.set();
    else
        bits_.reset();
}

// The tables a zone holds; another element type or kind count needs its line here.
template class KindTable<int, KIND_COUNT, false>;
template class KindTable<int, KIND_COUNT, true>;
template class KindTable<double, KIND_COUNT, true>;
template class KindTable<unsigned char, KIND_COUNT, true>;
template class KindTable<int, POLYGON_KINDS, false>;
template class KindCounts<KIND_COUNT>;
template class KindCounts<POLYGON_KINDS>;
template class KindFlags<KIND_COUNT>;
