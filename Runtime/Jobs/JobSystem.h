#pragma once

#include <cstdint>

#include "Runtime/Jobs/JobTypes.h"

class JobQueue;

// The process-wide job queue "Korva Job System" and the fence-level calls that
// most code uses. Every scheduling call first waits for and clears a fence
// argument that still holds a job. Without a job system the jobs run at once
// on the calling thread and the fence comes back empty.

// Creates the global queue with one worker per processor less one.
void CreateJobSystem();
// The worker count CreateJobSystem gives the queue (-1, the default: the
// processors less one). Before the job system is made.
void SetJobSystemWorkerCount(int32_t workerCount);
// Shuts the global queue down, joining its workers, and deletes it.
void DestroyJobSystem();
// Makes the global queue: workerCount -1 means processors - 1; the count is
// clamped to 0..128 and 0 becomes 1; 256 KiB temporary allocator per worker.
// An existing global queue is kept and returned.
JobQueue* CreateJobQueue(const char* name, const char* workerThreadName, int32_t workerCount);
JobQueue* GetJobQueue();
// The global queue's worker count, 0 without one.
int32_t GetJobQueueThreadCount();

void ScheduleJob(JobFence& fence, JobFunc function, void* userData, uint32_t flags = kJobFlagNone);
void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, const JobFence& dependency, uint32_t flags = kJobFlagNone);
void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, int32_t count, JobFunc combine = nullptr,
                        uint32_t flags = kJobFlagNone);
void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc function, void* userData, int32_t count, const JobFence& dependency,
                               JobFunc combine = nullptr, uint32_t flags = kJobFlagNone);
void ScheduleMultipleJobs(JobFence& fence, const JobDescription* jobs, int32_t count, uint32_t flags = kJobFlagNone);
void ScheduleMultipleJobsDepends(JobFence& fence, const JobDescription* jobs, int32_t count, const JobFence& dependency,
                                 uint32_t flags = kJobFlagNone);

// Waits, running other jobs meanwhile, then clears the fence.
void SyncFence(JobFence& fence);
void SyncFenceNoClear(const JobFence& fence);
void ClearFenceWithoutSync(JobFence& fence);
// True for an empty fence or a complete group.
bool IsFenceDone(const JobFence& fence);

// Runs one group queued for the main thread (the frame loop's step); false when
// there was none.
bool ExecuteOneMainThreadJob();
// Runs one ready job or starts one queued group on the calling thread; false
// without a global queue or when there was nothing to run.
bool ExecuteOneJob();

// Holds a work burst on the global queue for its scope (JobQueue::BeginWorkBurst:
// idle workers stay awake a while for the next schedule); nothing without one.
class JobWorkBurstScope
{
public:
    JobWorkBurstScope();
    ~JobWorkBurstScope();
    JobWorkBurstScope(const JobWorkBurstScope&) = delete;
    JobWorkBurstScope& operator=(const JobWorkBurstScope&) = delete;

private:
    JobQueue* m_Queue;
};

// Fence lists: a fence slot that holds, for a while, a list of fences made with
// room for capacity fences (from TempJobAlloc). BeginJobFenceList waits for
// what the slot held; ScheduleJobForEachIntoFenceList adds a parallel-for
// group's fence to the list; CombineJobFenceList replaces the list by the fence
// of one job that waits for all of them and frees the list.
void BeginJobFenceList(JobFence& slot, int32_t capacity);
void ScheduleJobForEachIntoFenceList(JobFence& slot, JobForEachFunc function, void* userData, int32_t count, const JobFence& dependency,
                                     JobFunc combine = nullptr, uint32_t flags = kJobFlagNone);
void CombineJobFenceList(JobFence& slot, uint32_t flags = kJobFlagNone);
