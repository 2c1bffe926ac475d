#include "Runtime/Allocator/Internal/SpinMutex.h"

#include <sched.h>

#include "Runtime/Threads/Thread.h"

namespace
{
// In processor pause hints, each some tens of cycles.
constexpr uint32_t kMinimumWait = 16;
constexpr uint32_t kMaximumWait = 4096;
// Waits at the ceiling before a waiter starts giving its processor away.
constexpr int kWaitsAtCeiling = 4;

// The wait the calling thread needed to get in last time, halved.
thread_local uint32_t s_StartingWait = kMinimumWait;
} // namespace

void SpinMutex::LockContended()
{
    uint32_t wait = s_StartingWait;
    int waitsAtCeiling = 0;
    for (;;)
    {
        if (waitsAtCeiling < kWaitsAtCeiling)
        {
            for (uint32_t i = 0; i < wait; ++i)
                YieldProcessor();
        }
        else
            sched_yield();
        if (m_Locked.load(std::memory_order_relaxed) == 0 && m_Locked.exchange(1, std::memory_order_acquire) == 0)
            break;
        if (wait < kMaximumWait)
            wait *= 2;
        else
            ++waitsAtCeiling;
    }
    s_StartingWait = wait / 2 > kMinimumWait ? wait / 2 : kMinimumWait;
}
