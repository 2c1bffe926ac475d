#pragma once

#include <atomic>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Threads/LockOrder.h"

class JobQueue;

// The engine's second job queue, "Background Workers", for long work off the
// main thread, and the list of callbacks such work hands back to the main
// thread (run once per frame). Started when the engine initialises its
// graphics, stopped at engine clean-up; while stopped it takes no callbacks and
// runs none.
//
// Threads: Start, Stop and ExecuteMainThreadCallbacks on the main thread;
// ScheduleMainThreadCallback from any thread. The mutex guards only the
// callback list and the running flag's changes; callbacks run outside it, so a
// callback may schedule another (it runs next frame).
class BackgroundJobQueue
{
public:
    using MainThreadCallback = void (*)(void* userData);

    BackgroundJobQueue();
    ~BackgroundJobQueue();
    BackgroundJobQueue(const BackgroundJobQueue&) = delete;
    BackgroundJobQueue& operator=(const BackgroundJobQueue&) = delete;

    // One worker per processor at the lowest priority; false when already running.
    bool Start();
    // Wakes and joins the workers and destroys the queue.
    void Stop();
    bool IsRunning() const { return m_Running.load(); }

    // Dropped unless running.
    void ScheduleMainThreadCallback(MainThreadCallback function, void* userData);
    // Runs, in the order of scheduling, the callbacks queued so far.
    void ExecuteMainThreadCallbacks();

    // The queue to schedule background jobs on; null while stopped.
    JobQueue* GetJobQueue() const { return m_JobQueue; }

private:
    struct Callback
    {
        MainThreadCallback function;
        void* userData;
    };
    using CallbackArray = std::vector<Callback, stl_allocator<Callback, MemLabel::DynamicArray>>;

    JobQueue* m_JobQueue;
    CallbackArray m_Callbacks;
    OrderedMutex m_Mutex{LockRank::kBackgroundJobQueue};
    std::atomic<bool> m_Running;
};

// The one background queue, created on first use; the clean-up of the start-up
// registry stops and destroys it.
BackgroundJobQueue& GetBackgroundJobQueue();
