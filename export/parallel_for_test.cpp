/*
 * Checks that ParallelFor runs each index exactly once within its thread limit, and that an
 * exception from one call reaches the caller only when no call is still running. The callbacks
 * count in atomics shared by the threads, and the totals are read after ParallelFor has returned
 * or thrown.
 */
#include "resources/parallel_for.h"

#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <thread>

namespace folivo::resources {
namespace {

TEST(ParallelForTest, CallsEveryIndexOnceOnAtMostTheThreadsAskedFor) {
    const std::size_t counts[] = {0, 1, 7, 500};
    const int threads[] = {0, 1, 3, 64};
    for (std::size_t count : counts) {
        for (int asked : threads) {
            SCOPED_TRACE(testing::Message() << count << " on " << asked);
            std::vector<std::atomic<int>> calls(count);
            std::mutex lock;
            std::set<std::thread::id> seen;
            ParallelFor(count, asked, [&](std::size_t i) {
                ++calls[i];
                // The counters are atomic, but a std::set must not be changed by two threads at
                // once.
                const std::lock_guard<std::mutex> guard(lock);
                seen.insert(std::this_thread::get_id());
            });
            for (std::size_t i = 0; i < count; ++i) {
                EXPECT_EQ(calls[i], 1) << i;
            }
            EXPECT_LE(seen.size(), std::size_t(ThreadCountFor(asked)));
            // With a count of 0 no call is made, so the set is empty and its begin() must not be
            // dereferenced.
            if (asked == 1 && count > 0) {
                EXPECT_EQ(*seen.begin(), std::this_thread::get_id()); // no helper at all
            }
        }
    }
}

TEST(ParallelForTest, PassesTheFirstExceptionOnAfterTheOthersFinish) {
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        std::atomic<int> running{0};
        std::atomic<int> done{0};
        EXPECT_THROW(ParallelFor(1000, threads,
                                 [&](std::size_t i) {
                                     ++running;
                                     if (i == 10) {
                                         // The failing call also takes itself off the count, or
                                         // running would end at 1.
                                         --running;
                                         throw std::runtime_error("index 10");
                                     }
                                     ++done;
                                     --running;
                                 }),
                     std::runtime_error);
        EXPECT_EQ(running, 0); // every call that started has returned
        // One thread finishes indexes 0 to 9 before 10 throws. With four, how many others finish
        // depends on timing, so done is not checked.
        if (threads == 1) {
            EXPECT_EQ(done, 10); // and no index was started after the failure
        }
    }
}

} // namespace
} // namespace folivo::resources
