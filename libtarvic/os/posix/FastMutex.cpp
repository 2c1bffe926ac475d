#include "os/FastMutex.h"

#include "Runtime/Threads/Mutex.h"

namespace tarvic::os
{
FastMutex::FastMutex() : m_Mutex(new ::Mutex())
{
}

FastMutex::~FastMutex()
{
    delete m_Mutex;
}

void FastMutex::Lock()
{
    m_Mutex->Lock();
}

void FastMutex::Unlock()
{
    m_Mutex->Unlock();
}
} // namespace tarvic::os
