// The runtime's lock and event against the standard library's, in one run:
// an uncontended recursive lock and unlock, and a ping-pong between two
// threads (one round trip per iteration).
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "os/FastMutex.h"
#include "os/WaitObject.h"

namespace
{
void FastMutexLockUnlock(benchmark::State& state)
{
    tarvic::os::FastMutex mutex;
    for (auto _ : state)
    {
        mutex.Lock();
        mutex.Unlock();
    }
}
BENCHMARK(FastMutexLockUnlock);

void StdRecursiveMutexLockUnlock(benchmark::State& state)
{
    std::recursive_mutex mutex;
    for (auto _ : state)
    {
        mutex.lock();
        mutex.unlock();
    }
}
BENCHMARK(StdRecursiveMutexLockUnlock);

void EventPingPong(benchmark::State& state)
{
    tarvic::os::Event ping(false, false);
    tarvic::os::Event pong(false, false);
    bool stop = false;
    std::thread partner(
        [&]()
        {
            for (;;)
            {
                ping.Wait(false);
                if (stop)
                    break;
                pong.Set();
            }
        });
    for (auto _ : state)
    {
        ping.Set();
        pong.Wait(false);
    }
    stop = true;
    ping.Set();
    partner.join();
}
BENCHMARK(EventPingPong)->UseRealTime();

// The same exchange with a standard condition variable and a turn flag.
void ConditionVariablePingPong(benchmark::State& state)
{
    std::mutex mutex;
    std::condition_variable changed;
    int turn = 0; // 0 main, 1 partner, 2 stop
    std::thread partner(
        [&]()
        {
            std::unique_lock<std::mutex> lock(mutex);
            for (;;)
            {
                changed.wait(lock, [&]() { return turn != 0; });
                if (turn == 2)
                    break;
                turn = 0;
                changed.notify_all();
            }
        });
    for (auto _ : state)
    {
        std::unique_lock<std::mutex> lock(mutex);
        turn = 1;
        changed.notify_all();
        changed.wait(lock, [&]() { return turn == 0; });
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        turn = 2;
    }
    changed.notify_all();
    partner.join();
}
BENCHMARK(ConditionVariablePingPong)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
