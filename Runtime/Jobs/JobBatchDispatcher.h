#pragma once

#include <cstdint>

#include "Runtime/Jobs/JobTypes.h"

class JobQueue;

// Collects single jobs as queued groups of the global queue and queues them in
// one operation per kick, so that scheduling many small jobs costs one queue
// operation and one wake-up instead of one each. Each job has its own fence,
// valid at once (waiting on it before the kick runs the job on the waiting
// thread). The destructor kicks what is left.
class JobBatchDispatcher
{
public:
    // flags: kJobFlagNullDependency to depend on nothing by default. A maximum
    // of -1 kicks only when asked; -2 means the worker count (at least 1).
    explicit JobBatchDispatcher(uint32_t flags = kJobFlagNone, int32_t maxJobsPerKick = -1);
    ~JobBatchDispatcher();
    JobBatchDispatcher(const JobBatchDispatcher&) = delete;
    JobBatchDispatcher& operator=(const JobBatchDispatcher&) = delete;

    // An empty dependency fence means the dispatcher's default.
    void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, const JobFence& dependency);
    void KickJobs();

private:
    JobQueue* m_Queue;
    JobGroup* m_First;
    JobGroup* m_Last;
    JobGroup* m_DependencyGroup;
    uint64_t m_DependencyVersion;
    int32_t m_MaxJobsPerKick;
    int32_t m_JobsSinceKick;
};
