/*
 * Wraps the two lock types so that blocking takes are checked against the lock order and holds are
 * counted per thread. The check runs before the wait, because a deadlocked thread could no longer
 * report anything; the count goes up only once the lock is held. Locks that share a rank share one
 * count, so the order knows ranks, not single locks. With asserts off the LockOrder calls are
 * empty and the plain lock is left.
 */
#pragma once

#include "Runtime/Threads/LockRank.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"

// A recursive mutex with its rank in the order.
class OrderedMutex
{
public:
    explicit OrderedMutex(LockRank rank) : m_Rank(rank) {}
    OrderedMutex(const OrderedMutex&) = delete;
    OrderedMutex& operator=(const OrderedMutex&) = delete;

    void Lock()
    {
        LockOrder::CheckBlockingTake(m_Rank);
        m_Mutex.Lock();
        LockOrder::NoteTaken(m_Rank);
    }
    bool TryLock()
    {
        // No order check here, since a failed try returns instead of waiting. A successful one is
        // still counted, so later blocking takes are judged against it.
        if (!m_Mutex.TryLock())
            return false;
        LockOrder::NoteTaken(m_Rank);
        return true;
    }
    void Unlock()
    {
        // Noted first, so that the assert on the hold count fires before the mutex itself is
        // touched.
        LockOrder::NoteReleased(m_Rank);
        m_Mutex.Unlock();
    }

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
    LockRank m_Rank;
};

// A ReadWriteLock (not recursive) with its rank in the order; reading and
// writing count alike.
class OrderedReadWriteLock
{
public:
    explicit OrderedReadWriteLock(LockRank rank) : m_Rank(rank) {}
    OrderedReadWriteLock(const OrderedReadWriteLock&) = delete;
    OrderedReadWriteLock& operator=(const OrderedReadWriteLock&) = delete;

    void ReadLock()
    {
        LockOrder::CheckBlockingTake(m_Rank);
        m_Lock.ReadLock();
        LockOrder::NoteTaken(m_Rank);
    }
    void ReadUnlock()
    {
        LockOrder::NoteReleased(m_Rank);
        m_Lock.ReadUnlock();
    }
    // A thread must not call this while it already holds the lock: it would wait for its own hold,
    // and the check lets a rank that is already held pass.
    void WriteLock()
    {
        LockOrder::CheckBlockingTake(m_Rank);
        m_Lock.WriteLock();
        LockOrder::NoteTaken(m_Rank);
    }
    void WriteUnlock()
    {
        LockOrder::NoteReleased(m_Rank);
        m_Lock.WriteUnlock();
    }

    class AutoReadLock
    {
    public:
        explicit AutoReadLock(OrderedReadWriteLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
        ~AutoReadLock() { m_Lock.ReadUnlock(); }
        AutoReadLock(const AutoReadLock&) = delete;
        AutoReadLock& operator=(const AutoReadLock&) = delete;

    private:
        OrderedReadWriteLock& m_Lock;
    };

    class AutoWriteLock
    {
    public:
        explicit AutoWriteLock(OrderedReadWriteLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
        ~AutoWriteLock() { m_Lock.WriteUnlock(); }
        AutoWriteLock(const AutoWriteLock&) = delete;
        AutoWriteLock& operator=(const AutoWriteLock&) = delete;

    private:
        OrderedReadWriteLock& m_Lock;
    };

private:
    ReadWriteLock m_Lock;
    LockRank m_Rank;
};
