#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/libSystem/AtomicPair.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Threads/AtomicNode.h"

class JobQueue;
class Semaphore;

// One job record (label Thread; recycled through the process-wide free stack,
// freed only when the last job queue goes). The link is the stack node's. One
// cache line each: the thread that fills a record and the one that runs it
// then pass one line between them, and neighbours do not ride along.
struct alignas(kJobCacheLine) JobInfo : AtomicNode
{
    union
    {
        JobFunc single;
        JobForEachFunc forEach;
    } function;
    void* userData;
    // Bit 31 set for a parallel-for job; its index is in bits 0-30.
    uint32_t index;
    // Null for a waiter record, whose user data is the waiting thread's semaphore.
    JobGroup* group;
};

// One group of jobs (label Thread, 16-byte aligned; recycled, never freed before
// the last job queue goes).
//
// head is the only field that changes while other threads may look: {pointer,
// version}, swapped as a whole. Before the group starts the pointer is its first
// job record; while it runs, the list of continuations attached to it (jobs of
// dependent groups, waiter records); once complete, null. The version is even
// while scheduled or complete and odd while running, and grows by 2 per use.
//
// count: jobs not yet finished, plus 1 for a combine function; bit 31 set while
// a queue still refers to the group (through its holder), which keeps the
// record from being recycled.
//
// The other fields are written by the thread that makes the group before it is
// published (pushed, queued or attached) and only read afterwards.
//
// The head, which waiters poll, has a cache line to itself; the count, which
// every finishing job decrements, starts the next one, together with the fields
// a finishing job reads anyway.
struct alignas(kJobCacheLine) JobGroup
{
    AtomicPair head;
    alignas(kJobCacheLine) std::atomic<uint32_t> count;
    JobInfo* last;
    JobFunc combine;
    void* combineUserData;
    // The container node that stands for the group on the free stack and in the
    // queues; its data word 0 is the group.
    AtomicNode* holder;
    JobGroup* dependency;
    uint64_t dependencyVersion;
    // Read by waiters that may hold a stale fence, hence atomic.
    std::atomic<uint32_t> kind;
    // The queue whose ready stack and counters the group's jobs use. Atomic
    // because a waiter holding a stale fence may read it while the record is
    // reused.
    std::atomic<JobQueue*> queue;
    // A main-thread group's jobs, kept aside: the group counts as running from
    // its scheduling on, so that dependants and waiters can attach to it.
    JobInfo* mainThreadJobs;
};

namespace JobDetail
{
constexpr uint32_t kQueueReference = 0x80000000u;
constexpr uint32_t kForEachIndex = 0x80000000u;
// The version word of a fence slot that holds a fence list instead of a group.
constexpr uint64_t kFenceListVersion = 1;

inline JobInfo* HeadJob(const AtomicPair& head)
{
    return reinterpret_cast<JobInfo*>(head.pointer);
}
inline AtomicPair MakeHead(JobInfo* job, uint64_t version)
{
    return AtomicPair{reinterpret_cast<uintptr_t>(job), version};
}
inline bool IsScheduled(const AtomicPair& head)
{
    return head.pointer != 0 && (head.counter & 1) == 0;
}
} // namespace JobDetail
