#pragma once

#include <cstdint>

#include "utils/NonCopyable.h"

class Mutex;
enum class LockRank : uint8_t;

namespace tarvic::os
{
// The runtime's lock for its own data (type caches, the thread list, the
// open-file list, GC handle tables, ...). Despite the name it is recursive:
// it is the engine's recursive mutex, kept on the heap and owned here. A lock
// that other locks are taken under has a rank in the engine's lock order
// (Runtime/Threads/LockRanks.inc); an unranked one is not checked.
class FastMutex : utils::NonCopyable
{
public:
    FastMutex();
    explicit FastMutex(LockRank rank);
    ~FastMutex();

    void Lock();
    void Unlock();

private:
    ::Mutex* m_Mutex;
    int m_Rank = -1;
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
