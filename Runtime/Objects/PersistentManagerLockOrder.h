#pragma once

#include <cstdint>

#include "Runtime/Threads/Mutex.h"

// The four locks of loading as one order, first taken first. A thread may take a
// lock while it holds only locks that come before it; taking again one it holds
// already is always allowed (each is recursive). The object-creation lock lives
// with the object model, the others with the persistent manager; both sides
// reach the order here, the lowest module that owns one of them.
enum class PersistentManagerLock : uint8_t
{
    // Path registry, stream table, per-file maps, remapper, current files.
    kManager = 0,
    // The map of objects awaiting integration.
    kIntegration = 1,
    // The instance-identifier map and object destruction (Object.h), briefly.
    kObjectCreation = 2,
    // The loaded-streams set; nothing is taken inside it.
    kStreams = 3,
};
constexpr int kPersistentManagerLockCount = 4;

// "manager lock", "integration lock", "object-creation lock", "streams lock".
const char* GetPersistentManagerLockName(PersistentManagerLock lock);

// A recursive mutex with its place in the order. Debug builds keep, per thread,
// how often each lock of the order is held; a blocking acquisition while a lock
// that comes later is held logs "Lock order: the <taken> was taken while the
// <held> was held; ..." as an assert entry. A try-lock cannot wait, so it is only
// recorded, never reported.
class OrderedMutex
{
public:
    explicit OrderedMutex(PersistentManagerLock lock) : m_Lock(lock) {}
    OrderedMutex(const OrderedMutex&) = delete;
    OrderedMutex& operator=(const OrderedMutex&) = delete;

    void Lock();
    bool TryLock();
    void Unlock();

    class AutoLock
    {
    public:
        explicit AutoLock(OrderedMutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        OrderedMutex& m_Mutex;
    };

private:
    Mutex m_Mutex;
    PersistentManagerLock m_Lock;
};
