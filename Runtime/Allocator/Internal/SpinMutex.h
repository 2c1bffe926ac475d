#pragma once

#include <atomic>
#include <cstdint>

// A mutex for sections of a few table and counter writes that never block,
// allocate or log (the address trackers of the heap allocators).
//
// Taking it is one atomic exchange and releasing it one store; a system mutex
// costs two atomic operations and sends a contended waiter to sleep and back
// for far longer than the section it waits for.
//
// Waiting is built for throughput: every look at the lock word takes its cache
// line from the holder, which then waits to get it back, and a lock that changes
// hands moves the line with it. So a waiter backs off before each try, doubling
// the wait up to a ceiling, and starts from about the wait it needed last time:
// under steady contention the holder keeps the line for a run of sections, and
// a passing collision costs one short wait. A waiter that is still shut out
// after the ceiling gives its processor away between tries (the holder was
// descheduled).
//
// Bias. Even uncontended, the exchange is a full barrier that costs as much as
// the section itself. A thread that has taken the mutex many times in a row
// with nobody else in between is given the bias: its sections then skip the
// lock word and only mark themselves in a flag of their own. Any other thread
// takes the lock word as usual and then revokes the bias: it clears it, makes
// every thread of the process pass a memory barrier (the membarrier system
// call), and waits for the flag to clear. After that barrier the biased thread
// either is seen inside, and is waited for, or sees the bias gone and takes the
// lock word too, so the two never overlap. A revocation costs microseconds;
// each one doubles the run needed for the next grant, so threads that share
// the mutex soon stop being given it. Without the system call (or under the
// thread sanitizer, which cannot follow that barrier) no bias is given.
class SpinMutex
{
public:
    SpinMutex() = default;
    SpinMutex(const SpinMutex&) = delete;
    SpinMutex& operator=(const SpinMutex&) = delete;

    // True when the section was entered on the calling thread's bias; Unlock
    // takes the answer.
    bool Lock()
    {
        if (kBiasBuilt)
        {
            const uint64_t self = t_ThreadToken;
            if (m_Bias.load(std::memory_order_relaxed) == self)
            {
                m_BiasedInside.store(1, std::memory_order_relaxed);
                // The processor's store-to-load order here comes from the
                // revoker's barrier; only the compiler must be kept from it.
                std::atomic_signal_fence(std::memory_order_seq_cst);
                if (m_Bias.load(std::memory_order_acquire) == self)
                    return true;
                m_BiasedInside.store(0, std::memory_order_release);
            }
        }
        if (__builtin_expect(m_Locked.exchange(1, std::memory_order_acquire) != 0, 0))
        {
            // The world stop's holder passes; its Unlock(true) leaves the word.
            if (LockContended())
                return true;
        }
        if (kBiasBuilt)
            AfterLocking();
        return false;
    }
    void Unlock(bool biased)
    {
        if (biased)
            m_BiasedInside.store(0, std::memory_order_release);
        else
            m_Locked.store(0, std::memory_order_release);
    }

    // The world stop's hold (WorldStop.cpp): takes the lock word and revokes
    // any bias, so every other section waits at the word; the holding thread's
    // own sections pass until ReleaseAfterWorldStop. Only the contended path
    // looks at the holder, so sections cost what they did.
    void HoldForWorldStop();
    void ReleaseAfterWorldStop();

    class AutoLock
    {
    public:
        explicit AutoLock(SpinMutex& mutex) : m_Mutex(mutex), m_Biased(mutex.Lock()) {}
        ~AutoLock() { m_Mutex.Unlock(m_Biased); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        SpinMutex& m_Mutex;
        const bool m_Biased;
    };

private:
#if defined(__SANITIZE_THREAD__)
    static constexpr bool kBiasBuilt = false;
#else
    static constexpr bool kBiasBuilt = true;
#endif
    // No thread's token; tokens count from 1, and 0 is a thread's until it
    // first takes a mutex the usual way.
    static constexpr uint64_t kNoBias = ~uint64_t(0);

    // Under the lock word: revokes another thread's bias, and counts the run of
    // the calling thread towards a grant.
    void AfterLocking()
    {
        const uint64_t self = t_ThreadToken;
        if (__builtin_expect(self == 0 || m_Bias.load(std::memory_order_relaxed) != kNoBias || m_LastHolder != self, 0))
        {
            NoteNewHolder();
            return;
        }
        if (__builtin_expect(++m_Run == m_RunForBias, 0))
            Grant();
    }
    // True when the calling thread holds the mutex for a world stop.
    __attribute__((noinline)) bool LockContended();
    static uint64_t ThreadToken();
    __attribute__((noinline)) void NoteNewHolder();
    __attribute__((noinline)) void Grant();

    // Constant-initialised and initial-exec (the engine's libraries are linked
    // into their programs, never loaded later), so that reading it is one load,
    // with no call to a thread-local initialiser or lookup.
    static inline constinit thread_local uint64_t t_ThreadToken __attribute__((tls_model("initial-exec"))) = 0;

    // One cache line: written by the holder of the lock word (the word, the
    // run), by the biased thread (its flag) and, rarely, by grants and
    // revocations (the bias).
    std::atomic<uint32_t> m_Locked{0};
    std::atomic<uint32_t> m_BiasedInside{0};
    std::atomic<uint64_t> m_Bias{kNoBias};
    uint64_t m_LastHolder = 0;
    uint32_t m_Run = 0;
    uint32_t m_RunForBias = kFirstRunForBias;
    // The token of the thread holding the mutex for a world stop, else 0.
    std::atomic<uint64_t> m_WorldStopHolder{0};

    static constexpr uint32_t kFirstRunForBias = 256;
};
