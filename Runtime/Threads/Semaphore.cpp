/*
 * Wraps a libdispatch semaphore that starts at 0, so signals sent before a wait are kept for it.
 */
#include "Runtime/Threads/Semaphore.h"

#include "Platform/libdispatch/DispatchSemaphore.h"

Semaphore::Semaphore() : m_Semaphore(dispatch_semaphore_create(0))
{
}

Semaphore::~Semaphore()
{
    dispatch_release(m_Semaphore);
    m_Semaphore = nullptr;
}

void Semaphore::Signal()
{
    dispatch_semaphore_signal(m_Semaphore);
}
void Semaphore::WaitForSignal()
{
    dispatch_semaphore_wait(m_Semaphore, DISPATCH_TIME_FOREVER);
}

bool Semaphore::TryWaitForSignal()
{
    // Zero means a signal was taken; nonzero means the wait timed out at once.
    return dispatch_semaphore_wait(m_Semaphore, DISPATCH_TIME_NOW) == 0;
}

void Semaphore::Reset()
{
    dispatch_release(m_Semaphore);
    m_Semaphore = dispatch_semaphore_create(0);
}
