// Runs independent pieces of work (the zones of a model, the levels of an isosurface) on the
// machine's cores. Every piece must touch only its own data.
#pragma once

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// Calls body(i) for every i in [0, count), each exactly once, in no fixed order. The first
// exception a piece throws is rethrown here after all pieces have stopped; a machine that
// cannot start a thread runs the pieces on the calling thread.
// A throwing piece does not stop the others: every piece still runs, and later exceptions are
// dropped. The calling thread runs pieces too and returns only when all are done, so `body`
// may capture locals by reference. Pieces may run at the same time: anything they share must
// be read-only or guarded. A count of 0 or less runs nothing.
template <class Body>
void parallelFor(int count, Body&& body) {
    const int workers = std::min(count, int(std::max(1u, std::thread::hardware_concurrency())));
    if (workers <= 1) {
        for (int i = 0; i < count; ++i) body(i);
        return;
    }
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto run = [&] {
        for (int i; (i = next++) < count;) {
            try {
                body(i);
            } catch (...) {
                std::lock_guard<std::mutex> hold(failureLock);
                if (!failure) failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w) {
        try {
            threads.emplace_back(run);
        } catch (const std::system_error&) {
            break;  // the pieces left go to the threads already running
        }
    }
    run();
    for (std::thread& t : threads) t.join();
    if (failure) std::rethrow_exception(failure);
}
