#pragma once

// Managed threads: the thread object's fields the runtime reads, attaching and
// detaching OS threads, thread-static blocks, threads started by managed code
// and the shutdown that stops them.

#include <cstdint>

#include "libtarvic/include/vm/ObjectHeader.h"

struct TarvicAppContext;
struct TarvicDomain;

namespace tarvic::os
{
class FastMutex;
}

// An instance of System.Threading.Thread.
struct TarvicThread
{
    TarvicObject obj;
    void* nativeThread;
    int32_t state;
    intptr_t osThreadId;
    int32_t managedId;
    void* synchronisationLock;
    uint8_t apartmentState;
    char16_t* name;
    int32_t nameLength;
    void** threadStaticData;
    int32_t stackSize;
    TarvicObject* startArgument;
    uint8_t interruptionRequested;
    uint8_t threadPoolThread;
    TarvicArray* cachedCultureInfo;
    TarvicArray* serializedCultureInfo;
    int32_t serializedCultureInfoLength;
    TarvicArray* serializedUiCultureInfo;
    int32_t serializedUiCultureInfoLength;
    TarvicAppContext* currentAppContext;
};

namespace tarvic::vm
{
// Bits of TarvicThread::state, the class library's thread states.
enum ThreadStateBits : int32_t
{
    kThreadStateBackground = 4,
    kThreadStateUnstarted = 8,
    kThreadStateStopped = 16,
    kThreadStateWaitSleepJoin = 32,
    kThreadStateAborted = 256,
};

class Thread
{
public:
    // Thrown by a queued abort callback out of an interruptible wait; caught at
    // the entry of the thread the runtime started.
    struct NativeThreadAbortException
    {
    };

    // Start-up and shutdown of the layer, on the main thread: the clean-up of
    // threads that end attached, and the attached-thread list.
    static void Initialize();
    static void Uninitialize();

    // Attaches the calling OS thread (once; later calls give the same object).
    // Throws NativeThreadAbortException once shutdown has blocked new threads.
    // startedByRuntime marks a thread the runtime started, which shutdown may
    // abort and join; the state bits are set before shutdown can see it.
    static TarvicThread* Attach(TarvicDomain* domain, bool startedByRuntime = false, int32_t initialState = 0);
    // On the attached thread itself: undoes Attach.
    static void Detach(TarvicThread* thread);
    // The managed thread of the calling OS thread, null when not attached.
    static TarvicThread* Current();

    static int32_t GetNewManagedId();
    // The thread object's own lock, made on first use: it guards the state,
    // name, interruption flag and culture fields.
    static os::FastMutex* GetSynchronisationLock(TarvicThread* thread);
    // For a thread object going away; shutdown frees the locks still left.
    static void FreeSynchronisationLock(TarvicThread* thread);
    // At the runtime's shutdown, once no managed code runs: every thread
    // object's lock not freed yet (their objects must not be used after).
    static void FreeSynchronisationLocks();
    static int32_t GetState(TarvicThread* thread);
    static void SetState(TarvicThread* thread, int32_t bits);
    static void ClrState(TarvicThread* thread, int32_t bits);
    // Raises System.InvalidOperationException on a thread that has a name.
    static void SetName(TarvicThread* thread, const char16_t* name, int32_t length);

    // Raised at the thread's next interruptible wait in wait-sleep-join state.
    static void RequestInterrupt(TarvicThread* thread);
    static void CheckCurrentThreadForInterruptAndThrowIfNecessary();
    static void MemoryBarrier();

    // Reserves a thread-static block of the size: its index in every thread's
    // table; every attached thread gets its zeroed block at once. Past
    // kMaxThreadStaticSlots blocks the process ends with a fatal error.
    static int32_t RegisterThreadStatic(int32_t size);
    // Size of the block at an index, 0 for one not registered.
    static int32_t GetThreadStaticSize(int32_t index);
    // The calling thread's block of that index; no lock, no check.
    static void* GetThreadStaticData(int32_t index);

    // Starts the thread object on a new native thread running the delegate's
    // Invoke with the thread's start argument. The native thread, null when
    // it cannot be started.
    static void* StartManagedThread(TarvicThread* thread, TarvicObject* startDelegate);

    // Shutdown: aborts, every 10 ms until they end, the background threads the
    // runtime started, and joins the foreground ones it started. Threads
    // attached from outside are left alone: the runtime can neither join nor
    // abort what it did not start.
    static void KillAllBackgroundThreadsAndWaitForForegroundThreads();

    // On the thread itself: makes it current, lists it and gives it its
    // thread-static blocks; startedByRuntime marks a thread shutdown may abort.
    static void InitializeThread(TarvicThread* thread, TarvicDomain* domain, bool startedByRuntime);
    // On the thread itself: the reverse, and its collector registration.
    static void UninitializeThread(TarvicThread* thread);

    static constexpr int32_t kMaxThreadStaticSlots = 2048;
};
} // namespace tarvic::vm
