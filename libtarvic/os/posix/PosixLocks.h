#pragma once

#include <pthread.h>

#include "Runtime/Threads/LockRank.h"
#include "utils/NonCopyable.h"

namespace tarvic::os
{
// Holds a plain POSIX mutex for its scope and may give it up and take it back
// in between; every lock of the layer goes through one, so an exception from a
// queued callback never leaves a lock held. Each names the lock's rank in the
// engine's lock order; a condition wait inside counts as holding it.
class PosixMutexGuard : utils::NonCopyable
{
public:
    PosixMutexGuard(pthread_mutex_t* mutex, LockRank rank) : m_Mutex(mutex), m_Rank(rank) { Lock(); }
    ~PosixMutexGuard()
    {
        if (m_Locked)
            Unlock();
    }

    void Lock()
    {
        LockOrder::CheckBlockingTake(m_Rank);
        pthread_mutex_lock(m_Mutex);
        LockOrder::NoteTaken(m_Rank);
        m_Locked = true;
    }
    void Unlock()
    {
        m_Locked = false;
        LockOrder::NoteReleased(m_Rank);
        pthread_mutex_unlock(m_Mutex);
    }

private:
    pthread_mutex_t* m_Mutex;
    LockRank m_Rank;
    bool m_Locked = false;
};

// The process-wide wait-object lock: held by a callback poster while it
// broadcasts on the target's recorded wait object, and by every wait object's
// destruction.
pthread_mutex_t* GetWaitObjectDestructionLock();
} // namespace tarvic::os
