#include "Runtime/Allocator/Internal/SpinMutex.h"

#include <linux/membarrier.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "Runtime/Threads/Thread.h"

namespace
{
// In processor pause hints, each some tens of cycles.
constexpr uint32_t kMinimumWait = 64;
constexpr uint32_t kMaximumWait = 8192;
// Waits at the ceiling before a waiter starts giving its processor away.
constexpr int kWaitsAtCeiling = 4;
// Grants stop once a mutex has been revoked this often.
constexpr uint32_t kLastRunForBias = uint32_t(1) << 30;

// The wait the calling thread needed to get in last time, halved.
thread_local uint32_t t_StartingWait = kMinimumWait;

std::atomic<uint64_t> s_NextThreadToken{1};

int Membarrier(int command)
{
    return static_cast<int>(syscall(__NR_membarrier, command, 0u, 0));
}

// Whether the process may use the expedited barrier: asked and registered once.
bool BarrierAvailable()
{
    static const bool s_Available = []
    {
        const int commands = Membarrier(MEMBARRIER_CMD_QUERY);
        return commands > 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
               Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
    }();
    return s_Available;
}

// A full memory barrier on every running thread of the process. Should the
// expedited barrier fail after all (it was registered before any grant), it is
// registered again; last comes the global barrier, slower, which needs no
// registration.
void BarrierOnAllThreads()
{
    if (Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0)
        return;
    if (Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0 && Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0)
        return;
    Membarrier(MEMBARRIER_CMD_GLOBAL);
}
} // namespace

uint64_t SpinMutex::ThreadToken()
{
    if (t_ThreadToken == 0)
        t_ThreadToken = s_NextThreadToken.fetch_add(1, std::memory_order_relaxed);
    return t_ThreadToken;
}

bool SpinMutex::LockContended()
{
    const uint64_t self = t_ThreadToken;
    if (self != 0 && m_WorldStopHolder.load(std::memory_order_relaxed) == self)
        return true;
    uint32_t wait = t_StartingWait;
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
    t_StartingWait = wait / 2 > kMinimumWait ? wait / 2 : kMinimumWait;
    return false;
}

void SpinMutex::HoldForWorldStop()
{
    const uint64_t self = ThreadToken();
    if (m_Locked.exchange(1, std::memory_order_acquire) != 0)
        LockContended();
    // The biased thread, this one included, must meet the word from now on.
    if (kBiasBuilt && m_Bias.load(std::memory_order_relaxed) != kNoBias)
    {
        m_Bias.store(kNoBias, std::memory_order_relaxed);
        BarrierOnAllThreads();
        while (m_BiasedInside.load(std::memory_order_acquire) != 0)
            sched_yield();
    }
    m_WorldStopHolder.store(self, std::memory_order_relaxed);
}

void SpinMutex::ReleaseAfterWorldStop()
{
    m_WorldStopHolder.store(0, std::memory_order_relaxed);
    m_Locked.store(0, std::memory_order_release);
}

void SpinMutex::NoteNewHolder()
{
    const uint64_t self = ThreadToken();

    const uint64_t bias = m_Bias.load(std::memory_order_relaxed);
    if (bias != kNoBias && bias != self)
    {
        m_Bias.store(kNoBias, std::memory_order_relaxed);
        BarrierOnAllThreads();
        // The biased thread is either inside one section, or will see the bias
        // gone and queue on the lock word.
        int pauses = 0;
        while (m_BiasedInside.load(std::memory_order_acquire) != 0)
        {
            if (++pauses < 1024)
                YieldProcessor();
            else
                sched_yield();
        }
        if (m_RunForBias < kLastRunForBias)
            m_RunForBias *= 2;
    }

    if (m_LastHolder == self)
    {
        if (++m_Run == m_RunForBias)
            Grant();
        return;
    }
    m_LastHolder = self;
    m_Run = 1;
}

void SpinMutex::Grant()
{
    if (m_RunForBias >= kLastRunForBias || m_Bias.load(std::memory_order_relaxed) != kNoBias || !BarrierAvailable())
        return;
    // Effective from the thread's next section; this one holds the lock word.
    m_Bias.store(m_LastHolder, std::memory_order_relaxed);
}
