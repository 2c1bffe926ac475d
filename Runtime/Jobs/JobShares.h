#pragma once

#include <atomic>
#include <cstdint>

// Work split into contiguous shares, one per thread taking part (the global
// queue's workers and the thread that schedules and waits), each share
// claimed exactly once. A thread prefers the same share frame after frame, so
// the lines a share reads and writes stay in its processor's cache; a share
// whose thread is asleep or busy is taken by whoever comes next, so no
// thread delays the work.

// The calling thread's index among the threads taking part: a worker of the
// global queue gets its own (0 to workers - 1, fixed for the queue's life),
// any other thread the worker count.
int32_t GetJobShareThreadIndex();
// Threads that take part: the global queue's workers and one more (1 without
// a queue).
int32_t GetJobShareThreadCount();

// The claim flags of one split into up to kMaxShares shares over a number of
// threads: thread t owns shares t, t + threads, t + 2 * threads and so on, so
// that a thread late to start loses only part of its work to the others.
// Reset before the jobs are scheduled; each job, run for one share, claims
// one.
class JobShareClaims
{
public:
    static constexpr uint32_t kMaxShares = 128;

    void Reset(uint32_t shareCount, uint32_t threadCount);
    uint32_t GetShareCount() const { return m_Count; }
    // The first unclaimed share of the thread's own, otherwise the next
    // unclaimed one after its first; -1 once every share is claimed.
    int32_t Claim(uint32_t threadIndex);
    // Claim for the calling thread (GetJobShareThreadIndex).
    int32_t ClaimForCurrentThread();

private:
    bool TryClaim(uint32_t share);

    std::atomic<uint8_t> m_Claimed[kMaxShares];
    uint32_t m_Count = 0;
    uint32_t m_Threads = 1;
};
