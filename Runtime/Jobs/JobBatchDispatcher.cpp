/*
 * Links one-job groups through their holders into a private list and hands the whole list to the
 * queue at once. Scheduling appends to the list; a kick empties it and restarts the count. Without
 * a queue each job runs immediately on the calling thread and the list stays empty.
 */
#include "Runtime/Jobs/JobBatchDispatcher.h"

#include "Runtime/Jobs/Internal/JobGroup.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"

JobBatchDispatcher::JobBatchDispatcher(uint32_t flags, int32_t maxJobsPerKick)
    : m_Queue(GetJobQueue()), m_First(nullptr), m_Last(nullptr), m_DependencyGroup(nullptr), m_DependencyVersion(0),
      m_MaxJobsPerKick(maxJobsPerKick), m_JobsSinceKick(0)
{
    if (m_Queue != nullptr && (flags & kJobFlagNullDependency) == 0)
    {
        // The empty group is never scheduled, so depending on it holds nothing back.
        m_DependencyGroup = m_Queue->GetEmptyGroup();
        m_DependencyVersion = m_Queue->GetEmptyGroupVersion();
    }
    if (m_MaxJobsPerKick == -2)
    {
        const int32_t workers = m_Queue != nullptr ? m_Queue->GetWorkerCount() : 0;
        m_MaxJobsPerKick = workers < 1 ? 1 : workers;
    }
}

JobBatchDispatcher::~JobBatchDispatcher()
{
    KickJobs();
}

void JobBatchDispatcher::ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, const JobFence& dependency)
{
    // The fence is overwritten below, so what it still stands for is synced first.
    SyncFence(fence);
    if (m_Queue == nullptr)
    {
        SyncFenceNoClear(dependency);
        function(userData);
        return;
    }
    JobGroup* dependencyGroup = m_DependencyGroup;
    uint64_t dependencyVersion = m_DependencyVersion;
    if (dependency.group != nullptr && dependency.version != JobDetail::kFenceListVersion)
    {
        dependencyGroup = dependency.group;
        dependencyVersion = dependency.version;
    }
    else if (dependency.group != nullptr)
    {
        // A fence list is no group to attach to, so it is synced here, on the scheduling thread,
        // and the job keeps the default dependency.
        SyncFenceNoClear(dependency);
    }
    JobGroup* group = m_Queue->CreateBatchGroup(function, userData, dependencyGroup, dependencyVersion, fence);
    if (m_Last != nullptr)
        m_Last->holder->SetNext(group->holder);
    else
        m_First = group;
    m_Last = group;
    ++m_JobsSinceKick;
    // A limit of 0 or 1 kicks after each job.
    if (m_MaxJobsPerKick != -1 && m_JobsSinceKick >= m_MaxJobsPerKick)
        KickJobs();
}

void JobBatchDispatcher::KickJobs()
{
    if (m_Queue == nullptr || m_First == nullptr)
        return;
    // Each batch group holds one job. Counting them here rather than reading the
    // groups' counts keeps the pending count right for a group that a waiter
    // already ran before the kick.
    m_Queue->KickBatch(m_First, m_Last, m_JobsSinceKick);
    // Once kicked, the groups may run and be recycled at any moment, so no pointer to them may
    // stay.
    m_First = nullptr;
    m_Last = nullptr;
    m_JobsSinceKick = 0;
}
