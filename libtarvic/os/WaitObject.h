#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "os/ErrorCodes.h"
#include "utils/NonCopyable.h"

namespace tarvic::os
{
class Thread;
class ThreadImpl;

// The common core of the waitable kinds. The count is 1 when a mutex or an
// event is signalled, 0 when not, and the number of free units of a
// semaphore. The object's own lock guards its count and its number of blocked
// threads; waiters sleep on its condition variable, which measures time-outs
// on the monotonic clock (a wall-clock step never changes a wait).
//
// An interruptible wait runs the calling thread's queued callbacks (never
// with a lock of this layer held) and lets their exceptions leave the wait.
class WaitObject : utils::NonCopyable
{
public:
    enum Type : int32_t
    {
        kMutex = 0,
        kManualResetEvent = 1,
        kAutoResetEvent = 2,
        kSemaphore = 3,
    };

    // No limit.
    WaitStatus Wait(bool interruptible);
    // Milliseconds; 0 only looks, kInfinite never times out.
    WaitStatus Wait(uint32_t timeoutMs, bool interruptible);

    Type GetType() const { return m_Type; }

protected:
    WaitObject(Type type, uint32_t count);
    // Runs under the process-wide wait-object lock, so a callback poster never
    // broadcasts on a condition variable being destroyed.
    ~WaitObject();

    // Wakes one or every blocked thread; the caller holds m_Mutex.
    void WakeOne();
    void WakeAll();

    Type m_Type;
    uint32_t m_Count;
    uint32_t m_WaitingThreadCount;
    pthread_mutex_t m_Mutex;
    pthread_cond_t m_Condition;

    friend class ThreadImpl;
    friend class MutexGuard;
};

// The mutex of the class library's wait handles: recursive for its owner, whose
// record is the calling thread's Thread. Unlock does not check the caller.
class Mutex : public WaitObject
{
public:
    explicit Mutex(bool initiallyOwned = false);

    void Lock(bool interruptible = false);
    // False when the wait did not succeed.
    bool TryLock(uint32_t timeoutMs, bool interruptible = false);
    void Unlock();

private:
    bool Acquire(uint32_t timeoutMs, bool interruptible);

    // Written by the owner only (the final Unlock under the object's lock);
    // other threads read it to learn that they are not the owner.
    std::atomic<Thread*> m_Owner;
    std::atomic<uint32_t> m_RecursionCount;
};

class Event : public WaitObject
{
public:
    explicit Event(bool manualReset = false, bool signaled = false);

    ErrorCode Set();
    ErrorCode Reset();
    WaitStatus Wait(bool interruptible = false) { return WaitObject::Wait(interruptible); }
    WaitStatus Wait(uint32_t timeoutMs, bool interruptible) { return WaitObject::Wait(timeoutMs, interruptible); }
};

class Semaphore : public WaitObject
{
public:
    Semaphore(uint32_t initialValue = 0, uint32_t maximumValue = 1);

    // False, changing nothing, when the count would pass the maximum.
    bool Post(uint32_t releaseCount = 1, int32_t* previousCount = nullptr);
    WaitStatus Wait(bool interruptible = false) { return WaitObject::Wait(interruptible); }
    WaitStatus Wait(uint32_t timeoutMs, bool interruptible) { return WaitObject::Wait(timeoutMs, interruptible); }

private:
    uint32_t m_MaximumValue;
};
} // namespace tarvic::os
