#pragma once

#include <atomic>
#include <cstdint>

// A mutex for sections of a few table and counter writes that never block,
// allocate or log. Taking it is one atomic exchange and releasing it one store;
// a system mutex costs two atomic operations and sends a contended waiter to
// sleep and back for far longer than the section it waits for.
//
// Waiting is built for throughput: every look at the lock word takes its cache
// line from the holder, which then waits to get it back, and a lock that changes
// hands moves the line with it. So a waiter backs off before each try, doubling
// the wait up to a ceiling, and starts from about the wait it needed last time:
// under steady contention the holder keeps the line for a run of sections, and
// a passing collision costs one short wait. A waiter that is still shut out
// after the ceiling gives its processor away between tries (the holder was
// descheduled).
class SpinMutex
{
public:
    void Lock()
    {
        if (__builtin_expect(m_Locked.exchange(1, std::memory_order_acquire) == 0, 1))
            return;
        LockContended();
    }
    void Unlock() { m_Locked.store(0, std::memory_order_release); }

    class AutoLock
    {
    public:
        explicit AutoLock(SpinMutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        SpinMutex& m_Mutex;
    };

private:
    __attribute__((noinline)) void LockContended();

    std::atomic<uint32_t> m_Locked{0};
};
