// ParallelFor: one loop spread over a few threads, for work that needs no Qt objects shared
// between them (decoding pictures, reading headers).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace folivo::resources {

// The threads a loop gets when asked for requested: requested itself when above 0, else one
// for each core.
inline int ThreadCountFor(int requested) {
    if (requested > 0) {
        return requested;
    }
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Calls body(i) once for every i in [0, count), on up to ThreadCountFor(threads) threads of
// which the calling thread is one; indices are handed out in order as threads come free.
// Returns when every call has returned. The first exception a call throws is thrown here
// after the others have finished; no index is started after it.
template <class Body> void ParallelFor(std::size_t count, int threads, Body&& body) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorLock;
    auto run = [&] {
        for (std::size_t i = next++; i < count && !failed; i = next++) {
            try {
                body(i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(errorLock);
                if (!error) {
                    error = std::current_exception();
                }
                failed = true;
            }
        }
    };
    const std::size_t helpers =
        std::min(static_cast<std::size_t>(ThreadCountFor(threads)), count) - (count > 0 ? 1 : 0);
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t) {
        pool.emplace_back(run);
    }
    run();
    for (std::thread& t : pool) {
        t.join();
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

} // namespace folivo::resources
