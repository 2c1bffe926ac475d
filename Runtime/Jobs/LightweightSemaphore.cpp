#include "Runtime/Jobs/LightweightSemaphore.h"

#include <chrono>

#include <sched.h>

#include "Runtime/Threads/Thread.h"

namespace
{
// The count a destroyed semaphore is left at; a wait on it returns at once.
constexpr int32_t kDestroyedCount = static_cast<int32_t>(0x80000001u);
} // namespace

void LightweightSemaphore::Wait(int spinYields)
{
    // A unit that arrives while spinning is taken without a system call. The
    // count is only read meanwhile, so the releasing thread keeps its line, and
    // the processor is yielded between looks to any thread that can run.
    for (int look = 0; look < spinYields; ++look)
    {
        int32_t available = count.load(std::memory_order_relaxed);
        if (available == kDestroyedCount)
            return;
        if (available > 0 && count.compare_exchange_weak(available, available - 1, std::memory_order_seq_cst, std::memory_order_relaxed))
            return;
        sched_yield();
    }
    int32_t before = count.load(std::memory_order_relaxed);
    for (;;)
    {
        if (before == kDestroyedCount)
            return;
        if (count.compare_exchange_weak(before, before - 1, std::memory_order_seq_cst, std::memory_order_relaxed))
            break;
    }
    if (before > 0)
        return;
    semaphore.WaitForSignal();
    // Pass on up to two of the wakes still owed, so that many sleepers wake in
    // a tree rather than one after another.
    for (int passed = 0; passed < 2; ++passed)
    {
        int32_t owed = wakesToPass.load(std::memory_order_relaxed);
        do
        {
            if (owed <= 0)
                return;
        } while (!wakesToPass.compare_exchange_weak(owed, owed - 1, std::memory_order_acq_rel, std::memory_order_relaxed));
        semaphore.Signal();
    }
}

bool LightweightSemaphore::TryWaitSpinning(const std::atomic<int32_t>& holding, int64_t spinNanoseconds)
{
    if (holding.load(std::memory_order_relaxed) <= 0)
        return false;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::nanoseconds(spinNanoseconds);
    // The clock is read every few looks only: a look is a load of a line
    // that stays shared until a release writes it.
    constexpr int kLooksPerClockRead = 16;
    constexpr int kPausesPerLook = 4;
    for (;;)
    {
        for (int look = 0; look < kLooksPerClockRead; ++look)
        {
            int32_t available = count.load(std::memory_order_relaxed);
            if (available == kDestroyedCount)
                return true;
            if (available > 0 &&
                count.compare_exchange_weak(available, available - 1, std::memory_order_seq_cst, std::memory_order_relaxed))
                return true;
            if (holding.load(std::memory_order_relaxed) <= 0)
                return false;
            for (int i = 0; i < kPausesPerLook; ++i)
                YieldProcessor();
        }
        if (Clock::now() >= deadline)
            return false;
    }
}

void LightweightSemaphore::Release(int32_t n)
{
    if (n <= 0)
        return;
    int32_t before = count.load(std::memory_order_relaxed);
    int32_t after;
    do
    {
        const int64_t raised = static_cast<int64_t>(before) + n;
        after = static_cast<int32_t>(raised > maximumCount ? (before > maximumCount ? before : maximumCount) : raised);
    } while (!count.compare_exchange_weak(before, after, std::memory_order_seq_cst, std::memory_order_relaxed));
    // Units that lift the count from below zero belong to sleepers.
    const int32_t sleepersWoken = before < 0 ? (after < 0 ? after : 0) - before : 0;
    if (sleepersWoken == 0)
        return;
    if (sleepersWoken > 1)
        wakesToPass.fetch_add(sleepersWoken - 1, std::memory_order_acq_rel);
    semaphore.Signal();
}
