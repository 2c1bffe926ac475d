#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <utility>

#include "os/Thread.h"
#include "utils/NonCopyable.h"

namespace tarvic::os
{
class WaitObject;

// The POSIX side of a Thread: its handle, the stack size of the next start, the
// wait object it is blocked in and its queue of pending callbacks.
//
// Lock order: a wait object's lock, then a queue lock; a poster takes the queue
// lock alone, then the process-wide wait-object lock and the target object's lock.
class ThreadImpl : utils::NonCopyable
{
public:
    ThreadImpl();
    ~ThreadImpl();

    // Appends the callback, then wakes the thread when it is blocked in a wait.
    void QueueUserAPC(Thread::APCFunc function, void* context);
    // Runs queued callbacks in arrival order, those queued meanwhile included,
    // without any lock held while one runs. Exceptions propagate.
    void CheckForUserAPCAndHandle();
    bool HasPendingAPC();

    // Written by the thread itself only; read by posters.
    void SetWaitObject(WaitObject* waitObject) { m_CurrentWaitObject.store(waitObject, std::memory_order_seq_cst); }

    void SetHandle(pthread_t handle) { m_Handle.store(handle, std::memory_order_release); }
    pthread_t GetHandle() const { return m_Handle.load(std::memory_order_acquire); }
    void SetStackSize(size_t bytes) { m_StackSize = bytes == 0 ? Thread::kDefaultStackSize : bytes; }
    size_t GetStackSize() const { return m_StackSize; }

private:
    std::atomic<pthread_t> m_Handle;
    size_t m_StackSize;
    std::atomic<WaitObject*> m_CurrentWaitObject;
    std::deque<std::pair<Thread::APCFunc, void*>> m_PendingAPCs;
    pthread_mutex_t m_PendingAPCsMutex;
};
} // namespace tarvic::os
