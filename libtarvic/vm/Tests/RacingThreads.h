#pragma once

// Threads registered with the collector that race to make one record.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "gc/GarbageCollector.h"

namespace tarvic::vm::testing
{
// Eight threads start the call together; every one must get the same result.
template <typename Make> void ExpectOneResultFromRacingThreads(Make make)
{
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::vector<const void*> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&, i]
            {
                int stackBase = 0;
                tarvic::gc::GarbageCollector::RegisterThread(&stackBase);
                ready.fetch_add(1);
                while (ready.load() < kThreads)
                {
                }
                results[size_t(i)] = make();
                tarvic::gc::GarbageCollector::UnregisterThread();
            });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(nullptr, results[0]);
    for (const void* result : results)
        EXPECT_EQ(results[0], result);
}
} // namespace tarvic::vm::testing
