// The monitor protocol under contention, on plain object headers and without
// the collector, so that it also runs under ThreadSanitizer: mutual exclusion
// while records move between objects, time-outs of contended enters, and Wait
// and Pulse handing a turn back and forth.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "libtarvic/include/vm/Monitor.h"
#include "libtarvic/include/vm/ObjectHeader.h"

namespace
{
using tarvic::vm::Monitor;

TEST(MonitorConcurrency, EntersExcludeEachOtherWhileRecordsMoveBetweenObjects)
{
    // Few objects and many short holds: records are detached and attached to
    // another object all the time, so stale header reads are common.
    constexpr int kObjects = 3;
    constexpr int kThreads = 4;
    constexpr int kRounds = 4000;
    TarvicObject objects[kObjects] = {};
    int64_t counters[kObjects] = {};
    std::atomic<int> timedOut{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < kRounds; ++round)
                {
                    const int i = (round + t) % kObjects;
                    // Every fourth round takes the timed path.
                    if (round % 4 == 3)
                    {
                        if (!Monitor::TryEnter(&objects[i], 1))
                        {
                            timedOut.fetch_add(1, std::memory_order_relaxed);
                            continue;
                        }
                    }
                    else
                    {
                        Monitor::Enter(&objects[i]);
                    }
                    Monitor::Enter(&objects[i]); // nested
                    counters[i] = counters[i] + 1;
                    Monitor::Exit(&objects[i]);
                    Monitor::Exit(&objects[i]);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    int64_t total = 0;
    for (int i = 0; i < kObjects; ++i)
    {
        total += counters[i];
        EXPECT_EQ(nullptr, objects[i].monitor) << "object " << i << " keeps a record with nobody holding it";
    }
    EXPECT_EQ(int64_t(kThreads) * kRounds, total + timedOut.load());
}

TEST(MonitorConcurrency, WaitAndPulseHandATurnBackAndForth)
{
    constexpr int kRounds = 500;
    TarvicObject object = {};
    int turn = 0; // guarded by the monitor
    auto player = [&](int me)
    {
        for (int round = 0; round < kRounds; ++round)
        {
            Monitor::Enter(&object);
            while (turn % 2 != me)
                Monitor::Wait(&object, -1);
            ++turn;
            Monitor::Pulse(&object);
            Monitor::Exit(&object);
        }
    };
    std::thread first(player, 0);
    std::thread second(player, 1);
    first.join();
    second.join();
    EXPECT_EQ(2 * kRounds, turn);
    EXPECT_EQ(nullptr, object.monitor);
}

TEST(MonitorConcurrency, PulseAllWakesEveryWaiter)
{
    constexpr int kWaiters = 4;
    TarvicObject object = {};
    bool open = false; // guarded by the monitor
    int waiting = 0;   // guarded by the monitor
    std::vector<std::thread> threads;
    for (int i = 0; i < kWaiters; ++i)
    {
        threads.emplace_back(
            [&]
            {
                Monitor::Enter(&object);
                ++waiting;
                while (!open)
                    Monitor::Wait(&object, -1);
                Monitor::Exit(&object);
            });
    }
    for (;;)
    {
        Monitor::Enter(&object);
        if (waiting == kWaiters)
            break;
        Monitor::Exit(&object);
        std::this_thread::yield();
    }
    open = true;
    Monitor::PulseAll(&object);
    Monitor::Exit(&object);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(nullptr, object.monitor);
}
} // namespace
