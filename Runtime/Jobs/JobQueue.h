#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Strings/EngineString.h"

struct AtomicNode;
struct AtomicPair;
class AtomicQueue;
class AtomicStack;
class Thread;
struct JobInfo;
struct LightweightSemaphore;

// A pool of worker threads running groups of jobs. Any thread may schedule and
// wait; a waiting thread runs other ready jobs meanwhile. Groups are scheduled
// in one of three kinds: queued (a worker starts the group when it takes it
// from the queued-groups queue, first in first out), ready (its jobs go on the
// ready stack at once, last in first out) or main thread (run only by the main
// thread, one group per ExecuteOneMainThreadJob). A group may depend on another
// group's fence and then starts only after that group completed.
//
// Job, group and holder records are recycled through process-wide lock-free
// free stacks shared by all queues, so scheduling in steady state allocates
// nothing. The free stacks live while any queue does.
class alignas(kJobCacheLine) JobQueue
{
public:
    enum QuitState : int32_t
    {
        kRunning = 0,
        kQuitNow = 1,
        kQuitWhenIdle = 2,
    };

    // Starts the workers (1 to 128), each a Thread with the given name and
    // temporary allocator size. firstCore (-1 for none) only records processor
    // affinities.
    JobQueue(int32_t workerCount, uint64_t tempAllocatorSize, int32_t firstCore, uint32_t flags, const char* name,
             const char* workerThreadName);
    // Shuts down with kQuitNow.
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // kQuitNow: workers leave after their current job; kQuitWhenIdle: they leave
    // once nothing is left to run. Either way the workers are joined, and work
    // still left is then run by the calling thread, so no fence stays
    // incomplete. Only the first call has an effect.
    void Shutdown(QuitState quitState);
    void SetThreadPriority(int32_t priority);

    JobFence ScheduleJob(JobFunc function, void* userData, JobGroup* dependency, uint64_t dependencyVersion, uint32_t kind);
    // count jobs, function(userData, i) for i in [0, count), then combine(userData)
    // once after all of them when given.
    JobFence ScheduleJobForEach(JobForEachFunc function, void* userData, int32_t count, JobFunc combine, JobGroup* dependency,
                                uint64_t dependencyVersion, uint32_t kind);
    // One group of count single jobs.
    JobFence ScheduleMultipleJobs(const JobDescription* jobs, int32_t count, JobGroup* dependency, uint64_t dependencyVersion,
                                  uint32_t kind);
    // Returns when the group's use named by the version is complete.
    void WaitForJobGroup(JobGroup* group, uint64_t version, bool runMainThreadJobs);
    // True when the fence holds no job or its group's use is complete.
    static bool IsGroupDone(const JobGroup* group, uint64_t version);

    // Runs one queued main-thread group on the calling thread; false when none.
    bool ExecuteOneMainThreadJob();
    // Runs one ready job or starts one queued group; false when there was none.
    bool ExecuteOneJob();

    // The group a dependency on which means none, and the version to name it by.
    JobGroup* GetEmptyGroup() const { return m_EmptyGroup; }
    uint64_t GetEmptyGroupVersion() const { return m_EmptyGroupVersion; }

    int32_t GetWorkerCount() const { return m_WorkerCount; }
    // The calling thread's index among this queue's workers (0 to the count
    // less one, fixed while the queue lives); -1 on any other thread.
    int32_t GetCurrentThreadWorkerIndex() const;
    const char* GetName() const { return m_Name.c_str(); }
    uint32_t GetFlags() const { return m_Flags; }

    // A burst: a run of schedules a few microseconds apart (a batched draw's
    // job sets, each waited for before the next). While one is held an idle
    // worker spins a bounded while before it sleeps, so the next schedule
    // finds it awake and wakes nobody; the first begin also wakes the
    // sleepers, to be up by the burst's first jobs. Elsewhere idle workers
    // sleep as before. Held by any thread, nested or not; each begin needs
    // its end.
    void BeginWorkBurst();
    void EndWorkBurst();
    bool IsWorkBurstHeld() const { return m_WorkBursts.load(std::memory_order_relaxed) > 0; }

    // The batch dispatcher's path: a one-job queued group, not yet queued, whose
    // holder the dispatcher links to the next and queues with KickBatch.
    JobGroup* CreateBatchGroup(JobFunc function, void* userData, JobGroup* dependency, uint64_t dependencyVersion, JobFence& fence);
    // Queues the groups whose holders are linked from first to last (jobCount
    // jobs in all) and wakes workers for them.
    void KickBatch(JobGroup* first, JobGroup* last, int32_t jobCount);

private:
    static void* WorkLoopEntry(void* queue);
    void WorkLoop();

    JobGroup* CreateGroup(int32_t jobCount, JobGroup* dependency, uint64_t dependencyVersion);
    JobFence ScheduleGroup(JobGroup* group, uint32_t kind);
    bool IsRealDependency(const JobGroup* dependency) const;

    bool StartGroup(JobGroup* group, const AtomicPair& expected, bool runFirstHere, uint32_t queueReference);
    void StartGroupFromQueue(AtomicNode* carrier);
    void DropQueueReference(JobGroup* group);
    void AttachChain(JobInfo* first, JobInfo* last, int32_t jobCount, JobGroup* dependency, uint64_t dependencyVersion);
    bool RunJob(JobInfo* job, uint32_t decrement);
    void WaitForDependency(JobGroup* dependency, uint64_t version);
    void CompleteGroup(JobGroup* group);
    bool RunOneReadyJob();
    void PushReady(JobInfo* first, JobInfo* last, int32_t jobCount);
    void WakeWorkers(int32_t jobCount);

    // Fields in this order: the three containers, the empty group, the workers,
    // the counters every scheduling touches, then the names. The pending count
    // changes with every job on every thread, so it has a cache line of its
    // own; the fields before it are read on every job and written only at
    // construction and shutdown.
    AtomicStack* m_ReadyJobs;
    AtomicQueue* m_QueuedGroups;
    AtomicQueue* m_MainThreadGroups;
    JobGroup* m_EmptyGroup;
    uint64_t m_EmptyGroupVersion;
    int32_t m_WorkerCount;
    Thread* m_Workers;
    LightweightSemaphore* m_IdleSemaphore;
    alignas(kJobCacheLine) std::atomic<int32_t> m_PendingJobs;
    alignas(kJobCacheLine) std::atomic<int32_t> m_AwakeWorkers;
    // Read by every idle worker; written by a burst's begin and end.
    alignas(kJobCacheLine) std::atomic<int32_t> m_WorkBursts;
    std::atomic<int32_t> m_QuitState;
    // Handed out to the workers as they start.
    std::atomic<int32_t> m_NextWorkerIndex;
    uint32_t m_Flags;
    EngineString m_Name;
    EngineString m_WorkerThreadName;
};

// Frees the calling thread's wait semaphore, if it made one. Other threads' go
// with the thread; the main thread's when the job system is destroyed.
void ReleaseCurrentThreadJobWaitSemaphore();
