/*
 * Runs jobs on a queue with one worker thread that exists between Start and Stop. The mutex covers
 * the queue pointer and the running flag, while Stop drains the queue without holding it, so a job
 * that runs during the drain can still call ScheduleJob.
 */
#include "Runtime/CloudServices/CloudJobScheduler.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Logging/Assert.h"

namespace KorvaEngine::CloudWebService
{
namespace
{
constexpr int32_t kSchedulerWorkers = 1;
constexpr uint64_t kSchedulerTempAllocatorSize = 32768;
constexpr uint32_t kSchedulerQueueFlags = 2;
constexpr int32_t kSchedulerThreadPriority = 1;
} // namespace

CloudJobScheduler::~CloudJobScheduler()
{
    // Harmless after an explicit Stop: the second call finds m_Running false and returns.
    Stop();
}

bool CloudJobScheduler::Start()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Running)
        return false;
    m_Queue = KORVA_NEW(JobQueue, MemLabel::CloudService, kSchedulerWorkers, kSchedulerTempAllocatorSize, -1, kSchedulerQueueFlags,
                        "CloudJobScheduler", "Worker Thread");
    m_Queue->SetThreadPriority(kSchedulerThreadPriority);
    m_Running = true;
    return true;
}

bool CloudJobScheduler::Stop()
{
    JobQueue* queue = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Running)
            return false;
        queue = m_Queue;
    }
    // Outside the lock: the jobs still queued may schedule more.
    queue->Shutdown(JobQueue::kQuitWhenIdle);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The pointer is cleared only after the drain; cleared earlier, jobs scheduled by the last
        // running jobs would be dropped in ScheduleJob.
        m_Queue = nullptr;
        m_Running = false;
    }
    // The local copy is what gets deleted, since the member is already null.
    KORVA_DELETE(queue, MemLabel::CloudService);
    return true;
}

void CloudJobScheduler::ScheduleJob(JobFunction function, void* userData)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    KORVA_ASSERT(m_Queue != nullptr);
    if (m_Queue == nullptr)
        return;
    m_Queue->ScheduleJob(function, userData, nullptr, 0, kJobFlagNone);
}

bool CloudJobScheduler::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Running;
}
} // namespace KorvaEngine::CloudWebService
