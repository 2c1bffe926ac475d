#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

// The engine's thread object. Every engine thread runs inside its entry wrapper,
// which gives the thread its own temporary stack allocator and its system name
// before the entry function runs, and releases the allocator after it returns.
//
// Threads: the owner calls Run, SetPriority, SignalQuit and WaitForExit; the
// running flag is written by the thread itself and read by the owner.
class Thread
{
public:
    using ThreadID = pthread_t;
    using EntryFunction = void* (*)(void* userData);

    // Scheduling priorities, lowest first.
    enum Priority : int32_t
    {
        kLowestPriority = 0,
        kBelowNormalPriority = 1,
        kNormalPriority = 2,
        kAboveNormalPriority = 3,
        kHighestPriority = 4,
    };

    static constexpr uint64_t kDefaultTempAllocatorSize = 0x10000;

    // Normal priority, 64 KiB temporary allocator, no name, not running.
    Thread();
    // Releases nothing of the system: a running thread must be joined first.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread on the entry function. A stack size of 0 takes the
    // system's default; the affinity mask (-1 for none) is recorded only. A
    // priority other than normal is applied at once. Returns false, with an
    // error logged and the thread left not running, when the system cannot
    // create the thread.
    bool Run(EntryFunction entry, void* userData, uint32_t stackSize = 0, int32_t affinityMask = -1);
    // Joins the thread; with signalQuit a still running thread is first asked
    // to quit.
    void WaitForExit(bool signalQuit = true);
    // Asks the thread to finish; its entry function polls IsQuitSignaled.
    void SignalQuit();

    bool IsRunning() const { return m_Running.load(); }
    bool IsQuitSignaled() const { return m_QuitRequested.load(); }

    // 0 to 4. Applied at once to a running thread, otherwise at Run.
    void SetPriority(int32_t priority);
    int32_t GetPriority() const { return m_Priority; }

    // The name must be set before Run. The engine keeps the whole name; the
    // system thread gets at most its first 15 characters.
    void SetName(const char* name);
    // Null when no name is set.
    const char* GetName() const { return m_Name; }

    void SetTempAllocatorSize(uint64_t size) { m_TempAllocatorSize = size; }
    uint64_t GetTempAllocatorSize() const { return m_TempAllocatorSize; }

    // True when called on this thread while it runs.
    bool IsCurrentThread() const;

    // The calling thread's handle.
    static ThreadID GetCurrentThreadID();
    // Records the caller as the main thread (the main thread's start-up).
    static void InitMainThreadID();
    static ThreadID GetMainThreadID();
    static bool CurrentThreadIsMainThread();
    static bool EqualsCurrentThreadID(ThreadID id);

    // Sleeps once for the interval at microsecond resolution; an interruption
    // by a signal ends it early. Zero, negative and NaN durations give a zero
    // interval, which still yields the processor to the system.
    static void Sleep(double seconds);

private:
    static void* EntryWrapper(void* self);
    void ApplyPriority();

    // Fields in this order: system handle and what was read of it at creation,
    // the entry, the two flags that cross threads, then the configuration the
    // owner sets before Run.
    pthread_t m_Thread;
    bool m_HasThread;
    int32_t m_PriorityAtCreation;
    int32_t m_AffinityMask;
    void* m_UserData;
    EntryFunction m_Entry;
    std::atomic<bool> m_Running;
    std::atomic<bool> m_QuitRequested;
    int32_t m_Priority;
    uint64_t m_TempAllocatorSize;
    char* m_Name;
};

// A processor hint for the body of a spin loop.
inline void YieldProcessor()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The "may only be called from main thread" checks consult this; it is never
// bypassed in this engine, so such a check that fails stops the program.
bool IsMainThreadCheckBypassed();
