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
// `body` is called as body(int) and its result, if any, is ignored. Runs on at most as many
// threads as the machine reports cores (one when it reports none), never more than `count`.
// A body may call parallelFor again: the inner call starts threads of its own, so nesting
// multiplies the threads.
// Exception: with one worker (one core, or a count of 1) the pieces run in order on the
// calling thread and the first exception leaves at once; the pieces after it do not run.
template <class Body>
void parallelFor(int count, Body&& body) {
    // One worker, or one piece: no thread is worth starting.
    const int workers = std::min(count, int(std::max(1u, std::thread::hardware_concurrency())));
    if (workers <= 1) {
        for (int i = 0; i < count; ++i) body(i);
        return;
    }
    // Pieces are handed out one at a time from a shared counter, so zones of very different
    // sizes still keep every thread busy until the last one is taken.
    std::atomic<int> next{0};
    // Only the first exception is kept; pieces on other threads may fail at the same moment.
    std::exception_ptr failure;
    std::mutex failureLock;
    // A worker takes pieces until none are left; a failed piece does not end the worker.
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
    // The calling thread is worker 0; it starts the others and then works beside them.
    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w) {
        try {
            threads.emplace_back(run);
        } catch (const std::system_error&) {
            break;  // the pieces left go to the threads already running
        }
    }
    // Every started thread is joined before anything is rethrown, so no piece outlives the call.
    run();
    for (std::thread& t : threads) t.join();
    if (failure) std::rethrow_exception(failure);
}
