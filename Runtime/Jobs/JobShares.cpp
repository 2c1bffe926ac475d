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

void JobShareClaims::Reset(uint32_t shareCount)
{
    m_Count = shareCount < kMaxShares ? shareCount : kMaxShares;
    for (uint32_t i = 0; i < m_Count; ++i)
        m_Claimed[i].store(0, std::memory_order_relaxed);
}

int32_t JobShareClaims::Claim(uint32_t preferred)
{
    if (m_Count == 0)
        return -1;
    const uint32_t first = preferred % m_Count;
    for (uint32_t i = 0; i < m_Count; ++i)
    {
        const uint32_t share = (first + i) % m_Count;
        // A load first: a taken flag is not written again, so the line is
        // only shared while a thread looks for a free share.
        if (m_Claimed[share].load(std::memory_order_relaxed) == 0 && m_Claimed[share].exchange(1, std::memory_order_acq_rel) == 0)
            return static_cast<int32_t>(share);
    }
    return -1;
}

int32_t JobShareClaims::ClaimForCurrentThread()
{
    JobQueue* queue = GetJobQueue();
    const int32_t worker = queue != nullptr ? queue->GetCurrentThreadWorkerIndex() : -1;
    return Claim(worker >= 0 ? static_cast<uint32_t>(worker) : (m_Count != 0 ? m_Count - 1 : 0));
}
