/*
 * Keeps one process-wide queue whose workers run long jobs and pass callbacks back to the main
 * thread. A job adds its callback to a list under the mutex; the main thread swaps the whole list
 * out and runs it unlocked. Start publishes the worker queue and then the running flag, and Stop
 * withdraws both under the mutex before it joins the workers.
 */
#include "Runtime/BackgroundJobs/BackgroundJobQueue.h"

#include <new>

#include "Platform/libSystem/ThreadScheduling.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
constexpr uint64_t kWorkerTempAllocatorSize = 32768;
constexpr uint32_t kQueueFlags = 2;

std::atomic<BackgroundJobQueue*> s_BackgroundJobQueue{nullptr};
OrderedMutex s_CreationMutex(LockRank::kBackgroundJobQueueCreation);

void DestroyBackgroundJobQueue(void*)
{
    // Taken out of the global first, so a second clean-up finds null and returns.
    BackgroundJobQueue* queue = s_BackgroundJobQueue.exchange(nullptr);
    if (queue == nullptr)
        return;
    queue->Stop();
    DeleteObjectWithLabel(queue, MemLabel::JobScheduler);
}

const InitCleanupRegistration s_Registration(nullptr, &DestroyBackgroundJobQueue, 0);
} // namespace

BackgroundJobQueue::BackgroundJobQueue() : m_JobQueue(nullptr), m_Running(false)
{
}

BackgroundJobQueue::~BackgroundJobQueue()
{
    Stop();
}

bool BackgroundJobQueue::Start()
{
    OrderedMutex::AutoLock lock(m_Mutex);
    if (m_Running.load())
        return false;
    m_JobQueue = KORVA_NEW(JobQueue, MemLabel::JobScheduler, GetSystemProcessorCount(), kWorkerTempAllocatorSize, -1, kQueueFlags,
                           "Background Workers", "BackgroundWorker");
    m_JobQueue->SetThreadPriority(Thread::kLowestPriority);
    m_Running.store(true);
    return true;
}

void BackgroundJobQueue::Stop()
{
    // Joining the workers with the mutex held could deadlock, since a last job may be waiting for
    // that mutex in ScheduleMainThreadCallback. Taking the pointer under the lock also means that
    // only one caller destroys the queue.
    JobQueue* queue;
    {
        OrderedMutex::AutoLock lock(m_Mutex);
        if (!m_Running.load())
            return;
        m_Running.store(false);
        queue = m_JobQueue;
        m_JobQueue = nullptr;
    }
    // Outside the lock: the workers' last jobs may still hand back callbacks,
    // which are dropped now that the queue is stopped.
    queue->Shutdown(JobQueue::kQuitNow);
    KORVA_DELETE(queue, MemLabel::JobScheduler);
}

void BackgroundJobQueue::ScheduleMainThreadCallback(MainThreadCallback function, void* userData)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    // Tested under the lock, so nothing is added once Stop has cleared the flag.
    if (!m_Running.load() || function == nullptr)
        return;
    m_Callbacks.push_back(Callback{function, userData});
}

void BackgroundJobQueue::ExecuteMainThreadCallbacks()
{
    if (!m_Running.load())
        return;
    CallbackArray callbacks;
    {
        OrderedMutex::AutoLock lock(m_Mutex);
        // The swap leaves an empty list for new callbacks, so one scheduled during the loop below
        // cannot invalidate the iteration.
        callbacks.swap(m_Callbacks);
    }
    for (const Callback& callback : callbacks)
        callback.function(callback.userData);
}

BackgroundJobQueue& GetBackgroundJobQueue()
{
    BackgroundJobQueue* queue = s_BackgroundJobQueue.load();
    if (queue != nullptr)
        return *queue;
    OrderedMutex::AutoLock lock(s_CreationMutex);
    // Looked up again, as another thread may have created the queue while this one waited for the
    // mutex.
    queue = s_BackgroundJobQueue.load();
    if (queue == nullptr)
    {
        void* storage = NewWithLabel(sizeof(BackgroundJobQueue), MemLabel::JobScheduler, 16, __FILE__, __LINE__);
        queue = new (storage) BackgroundJobQueue();
        s_BackgroundJobQueue.store(queue);
    }
    return *queue;
}
