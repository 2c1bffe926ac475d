#include "Runtime/Jobs/LightweightSemaphore.h"

namespace
{
// The count a destroyed semaphore is left at; a wait on it returns at once.
constexpr int32_t kDestroyedCount = static_cast<int32_t>(0x80000001u);
}

void LightweightSemaphore::Wait()
{
    int32_t before = count.load(std::memory_order_relaxed);
    for (;;)
    {
        if (before == kDestroyedCount)
            return;
        if (count.compare_exchange_weak(before, before - 1, std::memory_order_seq_cst, std::memory_order_relaxed))
            break;
    }
    if (before <= 0)
        semaphore.WaitForSignal();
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
    for (int32_t i = 0; i < sleepersWoken; ++i)
        semaphore.Signal();
}
