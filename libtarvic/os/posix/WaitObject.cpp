/*
 * Builds mutexes, events and semaphores on one count guarded by a pthread mutex and condition:
 * zero blocks, anything else lets a waiter through. Wait sleeps until the count is non-zero, then
 * consumes it according to the type, while Unlock, Set and Post raise it and wake waiters. An
 * interruptible wait also runs the thread's queued callbacks, which can end it by throwing.
 */
#include "os/WaitObject.h"

#include <cerrno>
#include <ctime>

#include "os/Thread.h"
#include "posix/PosixLocks.h"
#include "posix/ThreadImpl.h"

// Queued callbacks leave waits by throwing; a build without exceptions would
// turn a thread abort into a process abort.
#if !defined(__cpp_exceptions)
#error "The operating-system layer must be built with C++ exceptions"
#endif

namespace tarvic::os
{
namespace
{
timespec MonotonicDeadline(uint32_t timeoutMs)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The fraction may exceed a second and is carried: 2500 ms from 10.8 s gives 1300000000 ns,
    // hence 10 + 2 + 1 = 13 s and 300000000 ns.
    const long long nanoseconds = static_cast<long long>(now.tv_nsec) + static_cast<long long>(timeoutMs % 1000) * 1000000;
    timespec deadline;
    deadline.tv_sec = now.tv_sec + static_cast<time_t>(timeoutMs / 1000) + static_cast<time_t>(nanoseconds / 1000000000);
    deadline.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
    return deadline;
}

// Records the object as the one the thread is blocked in, and clears it
// however the wait ends (an exception of a callback included).
class RecordedWait : utils::NonCopyable
{
public:
    RecordedWait(ThreadImpl* thread, WaitObject* object) : m_Thread(thread)
    {
        if (m_Thread != nullptr)
            m_Thread->SetWaitObject(object);
    }
    ~RecordedWait()
    {
        if (m_Thread != nullptr)
            m_Thread->SetWaitObject(nullptr);
    }

private:
    ThreadImpl* m_Thread;
};
} // namespace

WaitObject::WaitObject(Type type, uint32_t count) : m_Type(type), m_Count(count), m_WaitingThreadCount(0)
{
    pthread_mutex_init(&m_Mutex, nullptr);
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // Must be the clock MonotonicDeadline reads, or timed waits would compare their deadline with
    // a different time base.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&m_Condition, &attributes);
    pthread_condattr_destroy(&attributes);
}

WaitObject::~WaitObject()
{
    // Waits for a poster that may still be using this object's mutex to wake a thread.
    PosixMutexGuard lock(GetWaitObjectDestructionLock(), LockRank::kWaitObjectDestruction);
    pthread_cond_destroy(&m_Condition);
    pthread_mutex_destroy(&m_Mutex);
}

void WaitObject::WakeOne()
{
    pthread_cond_signal(&m_Condition);
}

void WaitObject::WakeAll()
{
    pthread_cond_broadcast(&m_Condition);
}

WaitStatus WaitObject::Wait(bool interruptible)
{
    return Wait(kInfinite, interruptible);
}

WaitStatus WaitObject::Wait(uint32_t timeoutMs, bool interruptible)
{
    ThreadImpl* const thread = interruptible ? Thread::GetCurrentThread()->GetImpl() : nullptr;
    // A zero timeout is a pure poll: it runs no callbacks and never sleeps.
    if (thread != nullptr && timeoutMs != 0)
        thread->CheckForUserAPCAndHandle();

    PosixMutexGuard lock(&m_Mutex, LockRank::kWaitObject);
    if (m_Count == 0)
    {
        if (timeoutMs == 0)
            return kWaitStatusTimeout;
        const bool limited = timeoutMs != kInfinite;
        // An absolute deadline, taken once, so wake-ups and callbacks do not extend the timeout.
        const timespec deadline = limited ? MonotonicDeadline(timeoutMs) : timespec{};
        // Must come before the first queue check, or a poster could find no object to wake after
        // that check had passed.
        RecordedWait recorded(thread, this);
        for (;;)
        {
            // The queue is checked under this object's lock, and a poster
            // broadcasts under it too, so a callback queued after this check
            // finds the thread asleep in the wait below and wakes it.
            if (thread != nullptr && thread->HasPendingAPC())
            {
                // Callbacks run without the lock, as they may use this very object. The count may
                // have changed by then, so the loop starts over.
                lock.Unlock();
                thread->CheckForUserAPCAndHandle();
                lock.Lock();
                continue;
            }
            if (m_Count != 0)
                break;
            ++m_WaitingThreadCount;
            int result;
            do
            {
                result = limited ? pthread_cond_timedwait(&m_Condition, &m_Mutex, &deadline) : pthread_cond_wait(&m_Condition, &m_Mutex);
            } while (result == EINTR);
            --m_WaitingThreadCount;
            // If the count was raised just as the time ran out, the loop goes round and the wait
            // succeeds.
            if (result == ETIMEDOUT && m_Count == 0)
                return kWaitStatusTimeout;
            if (result != 0 && result != ETIMEDOUT)
                return kWaitStatusFailure;
        }
    }

    switch (m_Type)
    {
    case kMutex:
    case kAutoResetEvent:
        m_Count = 0;
        break;
    case kManualResetEvent:
        break;
    case kSemaphore:
        // Passes the wake-up on, as Post signals one waiter however many units it adds. After
        // Post(3) with two waiters, the first leaves 2 and wakes the second, which leaves 1.
        if (--m_Count > 0 && m_WaitingThreadCount > 0)
            WakeOne();
        break;
    }
    return kWaitStatusSuccess;
}

// The base count is 1 while the mutex is free and 0 while it is held; recursion is counted apart.
Mutex::Mutex(bool initiallyOwned) : WaitObject(kMutex, 1), m_Owner(nullptr), m_RecursionCount(0)
{
    if (initiallyOwned)
        Lock(false);
}

bool Mutex::Acquire(uint32_t timeoutMs, bool interruptible)
{
    Thread* const self = Thread::GetCurrentThread();
    // Relaxed order is enough, because only the owner itself can find its own record here.
    if (m_Owner.load(std::memory_order_relaxed) == self)
    {
        m_RecursionCount.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    if (WaitObject::Wait(timeoutMs, interruptible) != kWaitStatusSuccess)
        return false;
    m_Owner.store(self, std::memory_order_relaxed);
    m_RecursionCount.store(1, std::memory_order_relaxed);
    return true;
}

void Mutex::Lock(bool interruptible)
{
    Acquire(kInfinite, interruptible);
}

bool Mutex::TryLock(uint32_t timeoutMs, bool interruptible)
{
    return Acquire(timeoutMs, interruptible);
}

void Mutex::Unlock()
{
    // An unlock of a free mutex changes nothing (the caller is not checked).
    const uint32_t recursion = m_RecursionCount.load(std::memory_order_relaxed);
    if (recursion == 0)
        return;
    m_RecursionCount.store(recursion - 1, std::memory_order_relaxed);
    // After two locks the first unlock only lowers the recursion from 2 to 1; the second frees the
    // mutex.
    if (recursion != 1)
        return;
    PosixMutexGuard lock(&m_Mutex, LockRank::kWaitObject);
    m_Count = 1;
    // Cleared under the lock, before a waiter can get through; later, it could overwrite the next
    // owner's record.
    m_Owner.store(nullptr, std::memory_order_relaxed);
    if (m_WaitingThreadCount > 0)
        WakeOne();
}

Event::Event(bool manualReset, bool signaled) : WaitObject(manualReset ? kManualResetEvent : kAutoResetEvent, signaled ? 1 : 0)
{
}

ErrorCode Event::Set()
{
    PosixMutexGuard lock(&m_Mutex, LockRank::kWaitObject);
    // The count stays at 1 however often Set is called. For an auto-reset event every waiter
    // wakes, the first to get the lock zeroes the count and the others sleep again.
    m_Count = 1;
    if (m_WaitingThreadCount > 0)
        WakeAll();
    return kErrorCodeSuccess;
}

ErrorCode Event::Reset()
{
    PosixMutexGuard lock(&m_Mutex, LockRank::kWaitObject);
    m_Count = 0;
    return kErrorCodeSuccess;
}

Semaphore::Semaphore(uint32_t initialValue, uint32_t maximumValue) : WaitObject(kSemaphore, initialValue), m_MaximumValue(maximumValue)
{
}

bool Semaphore::Post(uint32_t releaseCount, int32_t* previousCount)
{
    PosixMutexGuard lock(&m_Mutex, LockRank::kWaitObject);
    // Added in 64 bits, as 1 + 4294967295 would wrap to 0 and pass the check. A release that does
    // not fit adds nothing.
    if (static_cast<uint64_t>(m_Count) + releaseCount > m_MaximumValue)
        return false;
    const uint32_t previous = m_Count;
    m_Count += releaseCount;
    if (m_WaitingThreadCount > 0)
        WakeOne();
    if (previousCount != nullptr)
        *previousCount = static_cast<int32_t>(previous);
    return true;
}
} // namespace tarvic::os
