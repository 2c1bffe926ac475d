/*
 * Forwards the waits and signals of a handle to the mutex or event it owns, passing true to make
 * each wait interruptible.
 */
#include "os/Handle.h"

#include "os/WaitObject.h"

namespace tarvic::os
{
MutexHandle::~MutexHandle()
{
    delete m_Mutex;
}

bool MutexHandle::Wait()
{
    m_Mutex->Lock(true);
    // Without a time limit, returning at all means the lock was taken.
    return true;
}

bool MutexHandle::Wait(uint32_t timeoutMs)
{
    return m_Mutex->TryLock(timeoutMs, true);
}

void MutexHandle::Signal()
{
    m_Mutex->Unlock();
}

EventHandle::~EventHandle()
{
    delete m_Event;
}

bool EventHandle::Wait()
{
    m_Event->Wait(true);
    return true;
}

bool EventHandle::Wait(uint32_t timeoutMs)
{
    // Only kWaitStatusTimeout (2) gives false; every other status counts as a finished wait.
    return m_Event->Wait(timeoutMs, true) != kWaitStatusTimeout;
}

void EventHandle::Signal()
{
    m_Event->Set();
}
} // namespace tarvic::os
