#pragma once

#include <pthread.h>

#include "utils/NonCopyable.h"

namespace tarvic::os
{
// Holds a plain POSIX mutex for its scope and may give it up and take it back
// in between; every lock of the layer goes through one, so an exception from a
// queued callback never leaves a lock held.
class PosixMutexGuard : utils::NonCopyable
{
public:
    explicit PosixMutexGuard(pthread_mutex_t* mutex) : m_Mutex(mutex) { Lock(); }
    ~PosixMutexGuard()
    {
        if (m_Locked)
            pthread_mutex_unlock(m_Mutex);
    }

    void Lock()
    {
        pthread_mutex_lock(m_Mutex);
        m_Locked = true;
    }
    void Unlock()
    {
        m_Locked = false;
        pthread_mutex_unlock(m_Mutex);
    }

private:
    pthread_mutex_t* m_Mutex;
    bool m_Locked = false;
};

// The process-wide wait-object lock: held by a callback poster while it
// broadcasts on the target's recorded wait object, and by every wait object's
// destruction.
pthread_mutex_t* GetWaitObjectDestructionLock();
} // namespace tarvic::os
