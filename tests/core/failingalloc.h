// Include in exactly one file of a test binary: it replaces the global allocation functions so
// a test can make large requests fail (bad_alloc) while small ones, such as the test's own
// bookkeeping and debug lines, still succeed.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace testutil {
inline std::atomic<size_t> failFrom{0};  // 0: nothing fails

// Requests of 64 KiB and more fail while it lives.
struct LargeAllocationsFail {
    LargeAllocationsFail() { failFrom = 64 * 1024; }
    ~LargeAllocationsFail() { failFrom = 0; }
};
}  // namespace testutil

void* operator new(std::size_t n) {
    const size_t limit = testutil::failFrom.load(std::memory_order_relaxed);
    if (limit != 0 && n >= limit) throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return operator new(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return operator new(n, std::nothrow); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
