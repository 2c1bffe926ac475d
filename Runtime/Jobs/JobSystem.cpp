/*
 * Puts fences in front of the one global job queue. The schedule calls end in two depends forms,
 * which wait for the fence's old work, resolve the dependency and store the queue's new fence.
 * While the queue pointer is null they wait for the dependency and run the jobs inline, leaving
 * the fence empty. A fence slot may instead own a list of fences, marked by its version value;
 * such a list is begun, filled and then combined, which hands it to a job that frees it.
 */
#include "Runtime/Jobs/JobSystem.h"

#include <atomic>

#include "Platform/libSystem/ThreadScheduling.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/Internal/JobGroup.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

using namespace JobDetail;

namespace
{
std::atomic<JobQueue*> s_JobQueue{nullptr};

constexpr uint64_t kWorkerTempAllocatorSize = 0x40000;

// The record a fence slot points at while it holds a fence list: a 32-byte
// header and then room for capacity fences.
struct JobFenceList
{
    uint64_t capacity;
    uint64_t length;
    uint64_t sealed;
    uint64_t reserved;

    // The fences start right behind the header, so an allocation must cover both; room for 3 takes
    // 32 + 3 * 16 = 80 bytes.
    JobFence* Fences() { return reinterpret_cast<JobFence*>(this + 1); }
};
static_assert(sizeof(JobFenceList) == 32, "the list header is 32 bytes");
static_assert(sizeof(JobFence) == 16, "a fence is 16 bytes");

// Ask this before using fence.group as a job group: with this version the pointer leads to a
// JobFenceList. An empty fence is not a list.
bool IsFenceList(const JobFence& fence)
{
    return fence.group != nullptr && fence.version == kFenceListVersion;
}

JobFenceList* FenceListOf(const JobFence& fence)
{
    return reinterpret_cast<JobFenceList*>(fence.group);
}

void FreeFenceList(JobFenceList* list)
{
    FreeWithLabel(list, MemLabel::TempJobAlloc);
}

// Dependencies of the fence-level calls: an empty dependency fence means the
// queue's empty group, or none with kJobFlagNullDependency. A fence list cannot
// be depended on; it is waited for here instead.
void ResolveDependency(JobQueue& queue, const JobFence& dependency, uint32_t flags, JobGroup*& group, uint64_t& version)
{
    if (IsFenceList(dependency))
        SyncFenceNoClear(dependency);
    // A list that was just waited for still carries its mark, so it falls through to the branches
    // for no dependency.
    if (dependency.group != nullptr && !IsFenceList(dependency))
    {
        group = dependency.group;
        version = dependency.version;
    }
    else if ((flags & kJobFlagNullDependency) != 0)
    {
        group = nullptr;
        version = 0;
    }
    else
    {
        group = queue.GetEmptyGroup();
        version = queue.GetEmptyGroupVersion();
    }
}

uint32_t KindOf(uint32_t flags)
{
    return flags & ~static_cast<uint32_t>(kJobFlagNullDependency);
}

// Owns the list and frees it at the end. CombineJobFenceList makes this job depend on the first
// fence, so that one is already complete when the loop starts.
void WaitForFenceListJob(void* userData)
{
    JobFenceList* list = static_cast<JobFenceList*>(userData);
    JobFence* fences = list->Fences();
    for (uint64_t i = 0; i < list->length; ++i)
        SyncFenceNoClear(fences[i]);
    FreeFenceList(list);
}
} // namespace

JobQueue* CreateJobQueue(const char* name, const char* workerThreadName, int32_t workerCount)
{
    if (JobQueue* existing = s_JobQueue.load())
        return existing;
    // In this order 8 processors give 7 workers, 200 give 128, and a single one gives 0, which is
    // raised to 1.
    if (workerCount < 0)
        workerCount = GetSystemProcessorCount() - 1;
    if (workerCount > 128)
        workerCount = 128;
    if (workerCount < 1)
        workerCount = 1;
    JobQueue* queue = KORVA_NEW(JobQueue, MemLabel::JobScheduler, workerCount, kWorkerTempAllocatorSize, -1, 0u, name, workerThreadName);
    s_JobQueue.store(queue);
    return queue;
}

namespace
{
int32_t s_JobSystemWorkerCount = -1;
} // namespace

void SetJobSystemWorkerCount(int32_t workerCount)
{
    s_JobSystemWorkerCount = workerCount;
}

void CreateJobSystem()
{
    CreateJobQueue("Korva Job System", "Worker Thread", s_JobSystemWorkerCount);
}

void DestroyJobSystem()
{
    // Cleared first: jobs that still schedule while the workers finish run inline.
    JobQueue* queue = s_JobQueue.exchange(nullptr);
    if (queue != nullptr)
        KORVA_DELETE(queue, MemLabel::JobScheduler);
    ReleaseCurrentThreadJobWaitSemaphore();
}

JobQueue* GetJobQueue()
{
    return s_JobQueue.load();
}

int32_t GetJobQueueThreadCount()
{
    JobQueue* queue = s_JobQueue.load();
    return queue != nullptr ? queue->GetWorkerCount() : 0;
}

void ScheduleJob(JobFence& fence, JobFunc function, void* userData, uint32_t flags)
{
    ScheduleJobDepends(fence, function, userData, JobFence(), flags);
}

void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, const JobFence& dependency, uint32_t flags)
{
    // The description lives in this stack frame, so the queue must have finished reading it when
    // the scheduling call returns.
    const JobDescription job{function, userData};
    ScheduleMultipleJobsDepends(fence, &job, 1, dependency, flags);
}

void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, int32_t count, JobFunc combine, uint32_t flags)
{
    ScheduleJobForEachDepends(fence, function, userData, count, JobFence(), combine, flags);
}

void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc function, void* userData, int32_t count, const JobFence& dependency,
                               JobFunc combine, uint32_t flags)
{
    // The fence is waited for before the dependency is read, so one object may serve as both: by
    // then it is empty and its work is done.
    SyncFence(fence);
    JobQueue* queue = s_JobQueue.load();
    if (queue == nullptr)
    {
        SyncFenceNoClear(dependency);
        for (int32_t i = 0; i < count; ++i)
            function(userData, static_cast<unsigned>(i));
        if (count > 0 && combine != nullptr)
            combine(userData);
        return;
    }
    JobGroup* dependencyGroup;
    uint64_t dependencyVersion;
    ResolveDependency(*queue, dependency, flags, dependencyGroup, dependencyVersion);
    fence = queue->ScheduleJobForEach(function, userData, count, combine, dependencyGroup, dependencyVersion, KindOf(flags));
}

void ScheduleMultipleJobs(JobFence& fence, const JobDescription* jobs, int32_t count, uint32_t flags)
{
    ScheduleMultipleJobsDepends(fence, jobs, count, JobFence(), flags);
}

void ScheduleMultipleJobsDepends(JobFence& fence, const JobDescription* jobs, int32_t count, const JobFence& dependency, uint32_t flags)
{
    SyncFence(fence);
    JobQueue* queue = s_JobQueue.load();
    if (queue == nullptr)
    {
        SyncFenceNoClear(dependency);
        for (int32_t i = 0; i < count; ++i)
            jobs[i].function(jobs[i].userData);
        return;
    }
    JobGroup* dependencyGroup;
    uint64_t dependencyVersion;
    ResolveDependency(*queue, dependency, flags, dependencyGroup, dependencyVersion);
    fence = queue->ScheduleMultipleJobs(jobs, count, dependencyGroup, dependencyVersion, KindOf(flags));
}

// Waits on the queue named by the group, not on s_JobQueue, so waiting still works while
// DestroyJobSystem, having cleared that pointer, joins the workers. A list is waited for fence by
// fence and stays allocated.
void SyncFenceNoClear(const JobFence& fence)
{
    if (fence.group == nullptr)
        return;
    if (IsFenceList(fence))
    {
        JobFenceList* list = FenceListOf(fence);
        for (uint64_t i = 0; i < list->length; ++i)
            SyncFenceNoClear(list->Fences()[i]);
        return;
    }
    if (JobQueue::IsGroupDone(fence.group, fence.version))
        return;
    // Not done, so the record still serves this fence and names its queue.
    fence.group->queue.load(std::memory_order_relaxed)->WaitForJobGroup(fence.group, fence.version, true);
}

void SyncFence(JobFence& fence)
{
    SyncFenceNoClear(fence);
    ClearFenceWithoutSync(fence);
}

// Pending jobs still run, but can no longer be waited for through this fence. A list is freed
// first, since the reset drops the slot's pointer to it.
void ClearFenceWithoutSync(JobFence& fence)
{
    if (IsFenceList(fence))
        FreeFenceList(FenceListOf(fence));
    fence = JobFence();
}

bool IsFenceDone(const JobFence& fence)
{
    if (IsFenceList(fence))
    {
        JobFenceList* list = FenceListOf(fence);
        for (uint64_t i = 0; i < list->length; ++i)
        {
            if (!IsFenceDone(list->Fences()[i]))
                return false;
        }
        return true;
    }
    return JobQueue::IsGroupDone(fence.group, fence.version);
}

bool ExecuteOneMainThreadJob()
{
    JobQueue* queue = s_JobQueue.load();
    return queue != nullptr && queue->ExecuteOneMainThreadJob();
}

bool ExecuteOneJob()
{
    JobQueue* queue = s_JobQueue.load();
    return queue != nullptr && queue->ExecuteOneJob();
}

// Keeps the queue found here, so that begin and end reach the same one even if the global pointer
// changes in between. That queue must outlive the scope.
JobWorkBurstScope::JobWorkBurstScope() : m_Queue(s_JobQueue.load())
{
    if (m_Queue != nullptr)
        m_Queue->BeginWorkBurst();
}

JobWorkBurstScope::~JobWorkBurstScope()
{
    if (m_Queue != nullptr)
        m_Queue->EndWorkBurst();
}

void BeginJobFenceList(JobFence& slot, int32_t capacity)
{
    SyncFence(slot);
    if (capacity <= 0)
        return;
    const size_t size = static_cast<size_t>(capacity) * sizeof(JobFence) + sizeof(JobFenceList);
    JobFenceList* list = static_cast<JobFenceList*>(KORVA_MALLOC_ALIGNED(MemLabel::TempJobAlloc, size, 16));
    // Without a list the slot stays empty, and ScheduleJobForEachIntoFenceList then uses it as a
    // plain fence, waiting for the previous group before each new one.
    if (list == nullptr)
        return;
    list->capacity = static_cast<uint64_t>(capacity);
    list->length = 0;
    list->sealed = 0;
    list->reserved = 0;
    slot.group = reinterpret_cast<JobGroup*>(list);
    slot.version = kFenceListVersion;
}

void ScheduleJobForEachIntoFenceList(JobFence& slot, JobForEachFunc function, void* userData, int32_t count, const JobFence& dependency,
                                     JobFunc combine, uint32_t flags)
{
    if (!IsFenceList(slot))
    {
        // No list was begun (capacity 0): the slot takes the fence itself.
        ScheduleJobForEachDepends(slot, function, userData, count, dependency, combine, flags);
        return;
    }
    JobFenceList* list = FenceListOf(slot);
    JobFence fence;
    ScheduleJobForEachDepends(fence, function, userData, count, dependency, combine, flags);
    // Nothing is left to wait for, as when there is no queue and the jobs already ran inside the
    // call.
    if (fence.group == nullptr)
        return;
    // Waiting at once means the combined fence need not cover this group, which is finished before
    // the call returns.
    if (list->length == list->capacity)
    {
        ErrorString(Format("Job fence list is full (%d fences): the job is waited for at once", static_cast<int>(list->capacity)));
        SyncFence(fence);
        return;
    }
    list->Fences()[list->length++] = fence;
}

void CombineJobFenceList(JobFence& slot, uint32_t flags)
{
    if (!IsFenceList(slot))
        return;
    JobFenceList* list = FenceListOf(slot);
    // Emptied before it is scheduled into: ScheduleJobDepends first syncs its fence, and with the
    // list still in the slot that would wait for every group here and free the list the job is
    // about to use.
    slot = JobFence();
    list->sealed = 1;
    if (list->length == 0)
    {
        FreeFenceList(list);
        return;
    }
    // Copied out, because the job frees the list and may do so before the scheduling call returns.
    const JobFence first = list->Fences()[0];
    ScheduleJobDepends(slot, &WaitForFenceListJob, list, first, flags);
}
