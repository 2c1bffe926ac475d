#pragma once

#include "utils/NonCopyable.h"

class Mutex;

namespace tarvic::os
{
// The runtime's lock for its own data (type caches, the thread list, the
// open-file list, GC handle tables, ...). Despite the name it is recursive:
// it is the engine's recursive mutex, kept on the heap and owned here.
class FastMutex : utils::NonCopyable
{
public:
    FastMutex();
    ~FastMutex();

    void Lock();
    void Unlock();

private:
    ::Mutex* m_Mutex;
};

// Holds a FastMutex for its scope, so an exception leaving the scope unlocks.
class FastAutoLock : utils::NonCopyable
{
public:
    explicit FastAutoLock(FastMutex* mutex) : m_Mutex(mutex) { m_Mutex->Lock(); }
    ~FastAutoLock() { m_Mutex->Unlock(); }

private:
    FastMutex* m_Mutex;
};
} // namespace tarvic::os
