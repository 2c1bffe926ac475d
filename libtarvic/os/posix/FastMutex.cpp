/*
 * Wraps the engine's Mutex and, for a mutex with a rank, reports its use to LockOrder.
 */
#include "os/FastMutex.h"

#include "Runtime/Threads/LockRank.h"
#include "Runtime/Threads/Mutex.h"

namespace tarvic::os
{
FastMutex::FastMutex() : m_Mutex(new ::Mutex())
{
}

FastMutex::FastMutex(LockRank rank) : m_Mutex(new ::Mutex()), m_Rank(static_cast<int>(rank))
{
}

FastMutex::~FastMutex()
{
    delete m_Mutex;
}

void FastMutex::Lock()
{
    // The check comes before the thread can block, the note only once the mutex is held. A
    // negative rank skips both.
    if (m_Rank >= 0)
        LockOrder::CheckBlockingTake(static_cast<LockRank>(m_Rank));
    m_Mutex->Lock();
    if (m_Rank >= 0)
        LockOrder::NoteTaken(static_cast<LockRank>(m_Rank));
}

void FastMutex::Unlock()
{
    // Noted while the mutex is still held.
    if (m_Rank >= 0)
        LockOrder::NoteReleased(static_cast<LockRank>(m_Rank));
    m_Mutex->Unlock();
}
} // namespace tarvic::os
