/*
 * Gives threads a steady index and lets them claim shares of split work, one flag per share. All
 * threads that are not workers share the last index, the worker count. Reset must come before the
 * first claim; after it, one atomic exchange per flag decides each winner.
 */
#include "Runtime/Jobs/JobShares.h"

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"

int32_t GetJobShareThreadIndex()
{
    JobQueue* queue = GetJobQueue();
    if (queue == nullptr)
        return 0;
    const int32_t worker = queue->GetCurrentThreadWorkerIndex();
    return worker >= 0 ? worker : queue->GetWorkerCount();
}

int32_t GetJobShareThreadCount()
{
    JobQueue* queue = GetJobQueue();
    return queue != nullptr ? queue->GetWorkerCount() + 1 : 1;
}

void JobShareClaims::Reset(uint32_t shareCount, uint32_t threadCount)
{
    m_Count = shareCount < kMaxShares ? shareCount : kMaxShares;
    m_Threads = threadCount != 0 ? threadCount : 1;
    for (uint32_t i = 0; i < m_Count; ++i)
        m_Claimed[i].store(0, std::memory_order_relaxed);
}

bool JobShareClaims::TryClaim(uint32_t share)
{
    // A load first: a taken flag is never written again, so its line is only
    // shared while threads look for a free share.
    return m_Claimed[share].load(std::memory_order_relaxed) == 0 && m_Claimed[share].exchange(1, std::memory_order_acq_rel) == 0;
}

int32_t JobShareClaims::Claim(uint32_t threadIndex)
{
    if (m_Count == 0)
        return -1;
    // With 10 shares, 4 threads and index 2, the thread tries 2 and 6, then 3, 4, 5 and on round
    // to 1. With only 3 shares, index 3 wraps to first share 0.
    const uint32_t first = threadIndex % m_Threads % m_Count;
    for (uint32_t share = first; share < m_Count; share += m_Threads)
    {
        if (TryClaim(share))
            return static_cast<int32_t>(share);
    }
    for (uint32_t i = 1; i < m_Count; ++i)
    {
        const uint32_t share = (first + i) % m_Count;
        if (TryClaim(share))
            return static_cast<int32_t>(share);
    }
    return -1;
}

int32_t JobShareClaims::ClaimForCurrentThread()
{
    return Claim(static_cast<uint32_t>(GetJobShareThreadIndex()));
}
