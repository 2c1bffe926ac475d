#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Threads/LockRank.h"
#include "os/ErrorCodes.h"
#include "os/FastMutex.h"
#include "os/WaitObject.h"
#include "utils/NonCopyable.h"

namespace tarvic::os
{
class ThreadImpl;

enum ThreadState : int32_t
{
    kThreadCreated = 0,
    kThreadRunning = 1,
    kThreadExited = 3,
};

// The apartment state the runtime records for every thread (unknown).
constexpr int32_t kApartmentStateUnknown = 2;

// The runtime's record of one native thread. A thread it starts is detached at
// once and joined through its manual-reset exit event; a record made for a
// thread it did not start stays running, with an automatic-reset exit event
// that nothing sets.
class Thread : utils::NonCopyable
{
public:
    using StartFunc = void (*)(void* argument);
    using CleanupFunc = void* (*)(void* argument);
    using APCFunc = void (*)(void* context);
    using NativeThreadCleanupFunc = void (*)(void* value);

    static constexpr size_t kDefaultStackSize = 1048576;

    Thread();
    ~Thread();

    // 31 when the system thread cannot be made (the caller frees the record).
    ErrorCode Run(StartFunc function, void* argument);
    // Interruptible; anything but success means the thread still runs.
    WaitStatus Join();
    WaitStatus Join(uint32_t timeoutMs);

    uint64_t Id() const;
    ThreadState GetState() const { return m_State.load(std::memory_order_acquire); }
    // Made by GetCurrentThread for a thread this layer did not start; whoever
    // detaches that thread for good frees it.
    bool IsAdopted() const { return m_Adopted; }

    // Only on the thread itself (elsewhere it does nothing): the system thread
    // gets the name cut to the system's 15 bytes, the record keeps it whole.
    void SetName(const char* name);
    std::string GetName() const;

    void SetPriority(int32_t priority);
    // 0 means the default of 1,048,576 bytes; applies at the next Run.
    void SetStackSize(size_t bytes);
    size_t GetStackSize() const;
    void SetExplicitApartment(int32_t state);
    int32_t GetExplicitApartment() const { return kApartmentStateUnknown; }

    // Runs after the thread's function returned and its joiners were released;
    // its result becomes the thread's.
    void SetCleanupFunction(CleanupFunc function, void* argument);

    // Queues a callback to run on this thread at its next interruptible wait
    // (at once, when it is blocked in one). A callback may throw.
    void QueueUserAPC(APCFunc function, void* context);

    // A wait of that time-out that nothing signals: it lasts the full time unless
    // a queued callback ends it by throwing.
    static void Sleep(uint32_t milliseconds, bool interruptible = false);
    static uint64_t CurrentThreadId();
    // The calling thread's record; a thread that the runtime did not start gets
    // one on its first call.
    static Thread* GetCurrentThread();
    // Clears the calling thread's slot (the record is not freed).
    static void DetachCurrentThread();

    // A thread that registered a value and ends without unregistering gets the
    // function called with it by the thread library. Null removes the function.
    static void SetNativeThreadCleanup(NativeThreadCleanupFunc function);
    static void RegisterCurrentThreadForCleanup(void* value);
    static void UnregisterCurrentThreadForCleanup();

    ThreadImpl* GetImpl() const { return m_Thread; }

private:
    explicit Thread(ThreadImpl* foreignThread);
    static void* StartRoutine(void* startData);

    std::atomic<ThreadState> m_State;
    ThreadImpl* m_Thread;
    Event m_ThreadExitedEvent;
    CleanupFunc m_CleanupFunc;
    void* m_CleanupArg;
    const bool m_Adopted;
    mutable FastMutex m_NameMutex{LockRank::kThreadName};
    std::string m_Name;
};
} // namespace tarvic::os
