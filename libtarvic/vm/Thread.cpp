// Managed threads: the attached-thread list, the thread-static tables, threads
// started by managed code, and the shutdown that stops them.
//
// Locks: the threads lock guards the attached list, the started set, the
// shutdown flag, the thread-static sizes and every thread's table. A thread's
// own lock (its synchronisation lock) guards its state, name and interruption
// flag; it is never held while the threads lock is taken.

#include "libtarvic/include/vm/Thread.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <unordered_set>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/LockRank.h"
#include "gc/GarbageCollector.h"
#include "libtarvic/include/utils/Memory.h"
#include "libtarvic/include/utils/StringUtils.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Domain.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/StackTrace.h"
#include "libtarvic/os/FastMutex.h"
#include "libtarvic/os/Thread.h"
#include "libtarvic/os/ThreadLocalValue.h"
#include "libtarvic/os/WaitObject.h"
#include "libtarvic/vm/Internal/FatalError.h"
#include "libtarvic/vm/Internal/FixedList.h"

namespace tarvic::vm
{
namespace
{
// The registered block sizes, shared by the whole process. Entries 0 to count - 1 are in use, and
// an index means the same slot here and in each thread's own table. Slots are handed out in order
// and not given back, so an index stays valid once issued.
struct ThreadStaticTable
{
    int32_t sizes[Thread::kMaxThreadStaticSlots];
    int32_t count;
};

ThreadStaticTable s_ThreadStatics;

using ThreadList = FixedList<TarvicThread>;

// Null before Initialize and after Uninitialize.
ThreadList* s_AttachedThreads = nullptr;
// The threads the runtime started itself (keys only; the list keeps them alive).
std::unordered_set<const TarvicThread*>* s_StartedThreads = nullptr;
// Set by the shutdown and cleared by Initialize. InitializeThread reads it under the threads lock,
// so a thread is either listed before the shutdown takes its copy or refused.
bool s_NewThreadsBlocked = false;
std::atomic<int32_t> s_ManagedIdCounter{0};

// A function-local static is made on first use, so the lock is ready even for code that runs
// during static initialisation. Its rank differs from that of the per-thread locks, in line with
// the order described at the top.
os::FastMutex& ThreadsLock()
{
    static os::FastMutex s_Lock(LockRank::kManagedThreads);
    return s_Lock;
}

// The slot is deliberately never deleted, so a thread that ends while statics are being destroyed
// can still read it.
os::ThreadLocalValue& CurrentThreadSlot()
{
    static os::ThreadLocalValue* const s_Slot = new os::ThreadLocalValue();
    return *s_Slot;
}

// Under the threads lock: every thread lock made and not yet freed. A thread
// object lives in collector memory and may be collected without freeing its
// lock, so the locks go at shutdown, when no managed code runs any more.
std::unordered_set<os::FastMutex*>* s_ThreadLocks = nullptr;

// Creates a lock and records it in s_ThreadLocks so that it can be freed at shutdown. It takes the
// threads lock, so the caller must not hold that one.
os::FastMutex* MakeThreadLock()
{
    auto* made = new os::FastMutex(LockRank::kManagedThread);
    os::FastAutoLock lock(&ThreadsLock());
    if (s_ThreadLocks == nullptr)
        s_ThreadLocks = new std::unordered_set<os::FastMutex*>();
    s_ThreadLocks->insert(made);
    return made;
}

// The lock leaves the set before it is deleted; otherwise FreeSynchronisationLocks would delete it
// a second time.
void FreeThreadLock(os::FastMutex* made)
{
    if (made == nullptr)
        return;
    {
        os::FastAutoLock lock(&ThreadsLock());
        if (s_ThreadLocks != nullptr)
            s_ThreadLocks->erase(made);
    }
    delete made;
}

// Made on first use for a thread object that has none yet (one made by managed
// code); the first of two racing threads wins.
os::FastMutex* ThreadLock(TarvicThread* thread)
{
    // The field is a plain pointer in the thread object, so it is accessed through an atomic_ref.
    // The acquire load makes sure that a thread which sees the pointer also sees the finished
    // mutex behind it.
    std::atomic_ref<void*> slot(thread->synchronisationLock);
    void* lock = slot.load(std::memory_order_acquire);
    if (lock != nullptr)
        return static_cast<os::FastMutex*>(lock);
    os::FastMutex* const made = MakeThreadLock();
    // If two threads arrive together, the loser's exchange fails and puts the winner's pointer
    // into lock. The loser then frees its own mutex and returns the winner's, so both end up
    // locking the same one.
    if (slot.compare_exchange_strong(lock, made, std::memory_order_acq_rel))
        return made;
    FreeThreadLock(made);
    return static_cast<os::FastMutex*>(lock);
}

// The record GetCurrentThread made for a thread the runtime did not start is
// the attach's own; the thread object stops naming it under its lock, since
// other threads reach the record through it.
void FreeAdoptedNativeThread(TarvicThread* thread)
{
    auto* native = static_cast<os::Thread*>(thread->nativeThread);
    // Nothing is freed if there is no record, if the record was made by StartManagedThread, or if
    // the caller is some other thread.
    if (native == nullptr || !native->IsAdopted() || native != os::Thread::GetCurrentThread())
        return;
    {
        // Only the clearing needs the lock. RequestInterrupt reads nativeThread under the same
        // lock, so once it is null no later request can reach the record, and the delete can
        // follow outside.
        os::FastAutoLock lock(ThreadLock(thread));
        thread->nativeThread = nullptr;
    }
    delete native;
}

void SetCurrent(TarvicThread* thread)
{
    CurrentThreadSlot().SetValue(thread);
}

// Under the threads lock: a zeroed block for every registered size whose slot
// in the thread's table is still empty.
void AllocateThreadStaticData(TarvicThread* thread)
{
    // The table gets its full number of slots at once, although only count of them are filled. It
    // therefore never has to move when a further size is registered, and a thread can go on
    // reading its own slots.
    if (thread->threadStaticData == nullptr)
        thread->threadStaticData = static_cast<void**>(utils::Memory::Calloc(Thread::kMaxThreadStaticSlots, sizeof(void*)));
    if (thread->threadStaticData == nullptr)
        FatalError("out of memory while making a thread-static table");
    // Filled slots are skipped, so the function can be called again for a thread that already has
    // a table. With two blocks in place and a third size just registered, only slot 2 is
    // allocated.
    for (int32_t i = 0; i < s_ThreadStatics.count; ++i)
    {
        if (thread->threadStaticData[i] == nullptr)
            thread->threadStaticData[i] = gc::GarbageCollector::AllocateFixed(size_t(s_ThreadStatics.sizes[i]), 0);
    }
}

// Called under the threads lock, so RegisterThreadStatic can't fill the table while it is being
// freed. Clearing the pointer makes a second call harmless and lets a later attach start with a
// new table.
void FreeThreadStaticData(TarvicThread* thread)
{
    if (thread->threadStaticData == nullptr)
        return;
    for (int32_t i = 0; i < Thread::kMaxThreadStaticSlots; ++i)
    {
        if (thread->threadStaticData[i] != nullptr)
            gc::GarbageCollector::FreeFixed(thread->threadStaticData[i]);
    }
    utils::Memory::Free(thread->threadStaticData);
    thread->threadStaticData = nullptr;
}

// Needs both a native thread and a name, which can arrive in either order. A name set before the
// start is applied by InitializeThread, and one set on a running thread is applied by SetName.
void NameNativeThread(TarvicThread* thread)
{
    if (thread->nativeThread == nullptr || thread->name == nullptr)
        return;
    const std::string name = utils::StringUtils::Utf16ToUtf8(thread->name, thread->nameLength);
    static_cast<os::Thread*>(thread->nativeThread)->SetName(name.c_str());
}

// Queued to a background thread at shutdown and run on that thread. The exception unwinds its
// stack up to ManagedThreadStart, which records the abort and cleans up.
void AbortCallback(void*)
{
    throw Thread::NativeThreadAbortException();
}

// The flag and the state are examined again on the target thread, so a callback that arrives after
// its request was served does nothing.
void InterruptCallback(void*)
{
    Thread::CheckCurrentThreadForInterruptAndThrowIfNecessary();
}

// Run by the thread library for a thread that ends while still attached.
void CleanUpEndedThread(void* value)
{
    // This is for threads that end without detaching. A regular detach unregisters the cleanup as
    // its first step, so the two paths don't both run.
    Thread::UninitializeThread(static_cast<TarvicThread*>(value));
}

// What a managed start hands to its new thread. In fixed memory: it holds the
// thread, delegate and argument while nothing else may.
struct StartData
{
    TarvicThread* thread;
    TarvicDomain* domain;
    TarvicObject* startDelegate;
    TarvicObject* startArgument;
    // Starts at zero and is posted once StartManagedThread has filled in the thread object. If the
    // native thread can't be started, the starter frees this record; otherwise the new thread
    // does.
    os::Semaphore* started;
};

void InvokeStartDelegate(TarvicObject* startDelegate, TarvicObject* startArgument)
{
    const TarvicMethodInfo* invoke = Class::GetMethodFromName(startDelegate->klass, "Invoke", -1);
    // A start object that can't be invoked is logged and the function returns normally, so the
    // thread still goes through the usual clean-up.
    if (invoke == nullptr || invoke->invoker == nullptr)
    {
        ErrorString((std::string("A managed thread was started with an object of class ") + startDelegate->klass->name +
                     ", which has no Invoke method; the thread ends at once")
                        .c_str());
        return;
    }
    void* arguments[] = {startArgument};
    // An exception from the delegate comes back through this pointer instead of being thrown, and
    // is reported as unhandled here. The catch in ManagedThreadStart deals with exceptions from
    // outside the call.
    TarvicObject* exception = nullptr;
    Runtime::Invoke(invoke, startDelegate, arguments, &exception);
    if (exception != nullptr)
        Runtime::UnhandledException(exception);
}

// The native entry point of a managed thread: it waits for its starter, registers with the
// collector, attaches itself, runs the delegate and then undoes all of this in turn. It owns the
// start record and frees it at the end.
void ManagedThreadStart(void* argument)
{
    auto* start = static_cast<StartData*>(argument);
    // Until the post, the starter may still be writing the native record and the ids, which the
    // set-up below relies on.
    start->started->Wait(false);
    TarvicThread* const thread = start->thread;
    int stackMarker = 0;
    gc::GarbageCollector::RegisterThread(&stackMarker);
    try
    {
        // Passing true puts the thread in the started set, which is how the shutdown knows that it
        // must abort or join it.
        Thread::InitializeThread(thread, start->domain, true);
        InvokeStartDelegate(start->startDelegate, start->startArgument);
    }
    catch (const TarvicExceptionWrapper& raised)
    {
        // Raised outside the delegate call (thread set-up).
        if (raised.exception != nullptr)
            Runtime::UnhandledException(raised.exception);
    }
    catch (const Thread::NativeThreadAbortException&)
    {
        Thread::SetState(thread, kThreadStateAborted);
    }
    // The state bits add up, so an aborted thread ends as both aborted and stopped. This is set
    // before the clean-up, while the thread is still registered with the collector.
    Thread::SetState(thread, kThreadStateStopped);
    // If InitializeThread refused the thread, it has already cleared the current thread, and only
    // the collector registration remains to be undone. In the other case UninitializeThread does
    // that along with the rest.
    if (Thread::Current() == thread)
        Thread::UninitializeThread(thread);
    else
        gc::GarbageCollector::UnregisterThread();
    delete start->started;
    // Freed last, because this record is what keeps the thread object alive after it has left the
    // attached list.
    gc::GarbageCollector::FreeFixed(start);
}
} // namespace

// Can be called again after Uninitialize: missing lists are made anew, existing ones are kept, and
// threads may attach once more after a shutdown has blocked them.
void Thread::Initialize()
{
    os::Thread::SetNativeThreadCleanup(&CleanUpEndedThread);
    os::FastAutoLock lock(&ThreadsLock());
    if (s_AttachedThreads == nullptr)
        s_AttachedThreads = new ThreadList();
    if (s_StartedThreads == nullptr)
        s_StartedThreads = new std::unordered_set<const TarvicThread*>();
    s_NewThreadsBlocked = false;
}

// The cleanup hook goes first, so threads that end from now on no longer call into this code. With
// the list gone, InitializeThread refuses new threads. The thread locks stay until
// FreeSynchronisationLocks.
void Thread::Uninitialize()
{
    os::Thread::SetNativeThreadCleanup(nullptr);
    os::FastAutoLock lock(&ThreadsLock());
    if (s_AttachedThreads != nullptr)
        s_AttachedThreads->Release();
    delete s_AttachedThreads;
    s_AttachedThreads = nullptr;
    delete s_StartedThreads;
    s_StartedThreads = nullptr;
}

// Thread objects still hold pointers to these locks afterwards, so nothing that locks a thread may
// run after this. The locks are deleted directly, because FreeThreadLock would take the threads
// lock again and change the set during the loop.
void Thread::FreeSynchronisationLocks()
{
    os::FastAutoLock lock(&ThreadsLock());
    if (s_ThreadLocks != nullptr)
    {
        for (os::FastMutex* made : *s_ThreadLocks)
            delete made;
    }
    delete s_ThreadLocks;
    s_ThreadLocks = nullptr;
}

// Makes a managed thread object for the calling OS thread. Attaching twice is harmless: the
// existing object is returned and the arguments are ignored. If the runtime is shutting down,
// NativeThreadAbortException is passed on to the caller.
TarvicThread* Thread::Attach(TarvicDomain* domain, bool startedByRuntime, int32_t initialState)
{
    if (TarvicThread* current = Current())
        return current;
    int stackMarker = 0;
    // The OS thread has to be known to the collector before it allocates the thread object below.
    gc::GarbageCollector::RegisterThread(&stackMarker);
    os::Thread* const native = os::Thread::GetCurrentThread();
    auto* thread = reinterpret_cast<TarvicThread*>(Object::New(g_CoreClasses.threadClass));
    thread->nativeThread = native;
    thread->state = initialState;
    thread->osThreadId = intptr_t(native->Id());
    thread->managedId = GetNewManagedId();
    thread->synchronisationLock = MakeThreadLock();
    thread->apartmentState = uint8_t(os::kApartmentStateUnknown);
    try
    {
        InitializeThread(thread, domain, startedByRuntime);
    }
    catch (const NativeThreadAbortException&)
    {
        // InitializeThread has already reset the current thread when it throws, so the collector
        // registration is all that is left to undo.
        gc::GarbageCollector::UnregisterThread();
        throw;
    }
    return thread;
}

// The part of attaching shared by Attach and ManagedThreadStart. It must run on the thread being
// attached, since the current-thread slot and the cleanup registration belong to the calling
// thread.
void Thread::InitializeThread(TarvicThread* thread, TarvicDomain* domain, bool startedByRuntime)
{
    SetCurrent(thread);
    if (domain != nullptr)
        thread->currentAppContext = reinterpret_cast<TarvicAppContext*>(domain->defaultContext);
    {
        os::FastAutoLock lock(&ThreadsLock());
        // The test and the append happen under one hold of the lock. Were it released in between,
        // a shutdown could take its copy of the list and miss a thread that joins right after.
        if (s_NewThreadsBlocked || s_AttachedThreads == nullptr)
        {
            // The thread never joins the list; it leaves no trace behind.
            SetCurrent(nullptr);
            throw NativeThreadAbortException();
        }
        s_AttachedThreads->Append(thread);
        if (startedByRuntime)
            s_StartedThreads->insert(thread);
        // Still under the lock: a size registered at the same time is either in the table already,
        // and allocated here, or registered later, when the thread is in the list and
        // RegisterThreadStatic reaches it.
        AllocateThreadStaticData(thread);
    }
    NameNativeThread(thread);
    thread->apartmentState = uint8_t(os::kApartmentStateUnknown);
    os::Thread::RegisterCurrentThreadForCleanup(thread);
    // An interrupt requested before the start could only set the flag, because there was no native
    // thread to queue to. Asking again now queues the callback.
    if (thread->interruptionRequested != 0)
        RequestInterrupt(thread);
}

// Undoes InitializeThread and the collector registration. It has to run on the thread itself,
// since several steps act on whichever thread calls them.
void Thread::UninitializeThread(TarvicThread* thread)
{
    os::Thread::UnregisterCurrentThreadForCleanup();
    gc::GarbageCollector::UnregisterThread();
    {
        os::FastAutoLock lock(&ThreadsLock());
        if (s_AttachedThreads != nullptr)
            s_AttachedThreads->RemoveFirst(thread);
        if (s_StartedThreads != nullptr)
            s_StartedThreads->erase(thread);
        FreeThreadStaticData(thread);
    }
    // The serialised cultures are managed arrays; dropping them frees them.
    thread->serializedCultureInfo = nullptr;
    thread->serializedCultureInfoLength = 0;
    StackTrace::CleanupStackTracesForCurrentThread();
    // Must come before the native detach, because it compares the record with the current native
    // thread to decide whether it may be deleted.
    FreeAdoptedNativeThread(thread);
    os::Thread::DetachCurrentThread();
    SetCurrent(nullptr);
}

// After a successful detach Current() is null, so a second call for the same thread ends in this
// error rather than freeing things twice.
void Thread::Detach(TarvicThread* thread)
{
    if (thread == nullptr || thread != Current())
    {
        ErrorString("A managed thread can only be detached by its own OS thread while it is attached; nothing was detached");
        return;
    }
    UninitializeThread(thread);
}

TarvicThread* Thread::Current()
{
    void* value = nullptr;
    CurrentThreadSlot().GetValue(&value);
    return static_cast<TarvicThread*>(value);
}

// fetch_add returns the old value, so the first id is 1 and 0 is not handed out at the start.
// Relaxed order is enough, since the ids only have to differ.
int32_t Thread::GetNewManagedId()
{
    return s_ManagedIdCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

os::FastMutex* Thread::GetSynchronisationLock(TarvicThread* thread)
{
    return ThreadLock(thread);
}

// Only for a thread object whose lock nobody holds or waits for. With the field cleared, a later
// use of ThreadLock would make a new lock.
void Thread::FreeSynchronisationLock(TarvicThread* thread)
{
    FreeThreadLock(static_cast<os::FastMutex*>(thread->synchronisationLock));
    thread->synchronisationLock = nullptr;
}

int32_t Thread::GetState(TarvicThread* thread)
{
    os::FastAutoLock lock(ThreadLock(thread));
    return thread->state;
}

// Adds bits and leaves the others as they are; leaving a state takes a separate call to ClrState.
void Thread::SetState(TarvicThread* thread, int32_t bits)
{
    os::FastAutoLock lock(ThreadLock(thread));
    thread->state |= bits;
}

void Thread::ClrState(TarvicThread* thread, int32_t bits)
{
    os::FastAutoLock lock(ThreadLock(thread));
    thread->state &= ~bits;
}

// The name is copied, so the caller keeps its buffer. A second call raises an exception even if
// the first name was empty, because the test is on the pointer and an empty name still gets a
// buffer.
void Thread::SetName(TarvicThread* thread, const char16_t* name, int32_t length)
{
    os::FastAutoLock lock(ThreadLock(thread));
    if (thread->name != nullptr)
        Exception::Raise(Exception::GetInvalidOperationException("Thread name can only be set once."));
    const int32_t units = std::max(length, 0);
    // One extra zeroed unit ends the string: a name of 6 units takes 7 units, or 14 bytes, while
    // nameLength stays 6. A negative length counts as 0, and then name is not read.
    auto* copy = static_cast<char16_t*>(utils::Memory::Calloc(size_t(units) + 1, sizeof(char16_t)));
    if (copy == nullptr)
        Exception::RaiseOutOfMemoryException();
    if (units != 0)
        std::memcpy(copy, name, size_t(units) * sizeof(char16_t));
    thread->name = copy;
    thread->nameLength = units;
    NameNativeThread(thread);
}

// The flag is set before the callback is queued, since the callback acts only if it finds the
// flag. Holding the lock also keeps an adopted native record from being deleted in between.
void Thread::RequestInterrupt(TarvicThread* thread)
{
    os::FastAutoLock lock(ThreadLock(thread));
    thread->interruptionRequested = 1;
    if (thread->nativeThread != nullptr)
        static_cast<os::Thread*>(thread->nativeThread)->QueueUserAPC(&InterruptCallback, nullptr);
}

void Thread::CheckCurrentThreadForInterruptAndThrowIfNecessary()
{
    TarvicThread* const thread = Current();
    if (thread == nullptr)
        return;
    {
        os::FastAutoLock lock(ThreadLock(thread));
        // Both conditions are needed. If the thread is not waiting, sleeping or joining, the flag
        // stays set and the request is kept for a later check.
        if (thread->interruptionRequested == 0 || (thread->state & kThreadStateWaitSleepJoin) == 0)
            return;
        // Clearing the flag under the lock makes one request raise one exception. The raise itself
        // follows after the block, so the lock is free by then.
        thread->interruptionRequested = 0;
        thread->state &= ~kThreadStateWaitSleepJoin;
    }
    Exception::Raise(Exception::GetThreadInterruptedException());
}

void Thread::MemoryBarrier()
{
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer does not model fences; a sequentially consistent
    // read-modify-write is one it follows.
    static std::atomic<int32_t> s_BarrierWord{0};
    s_BarrierWord.fetch_add(0, std::memory_order_seq_cst);
#else
    // A sequentially consistent fence also keeps an earlier store ahead of a later load, which
    // acquire and release fences do not.
    std::atomic_thread_fence(std::memory_order_seq_cst);
#endif
}

// Reserves a block of the given size in every thread and returns its index. Threads already
// attached get the block here, later ones in InitializeThread. Running out of slots is a fatal
// error.
int32_t Thread::RegisterThreadStatic(int32_t size)
{
    os::FastAutoLock lock(&ThreadsLock());
    if (s_ThreadStatics.count >= kMaxThreadStaticSlots)
    {
        FatalError((std::string("no thread-static block of ") + std::to_string(size) + " bytes can be registered: all " +
                    std::to_string(kMaxThreadStaticSlots) + " slots are taken")
                       .c_str());
    }
    // The size and the count must be in place before the loop, because AllocateThreadStaticData
    // reads both. The third registration writes sizes[2], returns 2 and leaves the count at 3.
    s_ThreadStatics.sizes[s_ThreadStatics.count] = size;
    const int32_t index = s_ThreadStatics.count++;
    for (size_t i = 0; s_AttachedThreads != nullptr && i < s_AttachedThreads->count; ++i)
        AllocateThreadStaticData(s_AttachedThreads->items[i]);
    return index;
}

// An index that was not registered gives 0 instead of an error.
int32_t Thread::GetThreadStaticSize(int32_t index)
{
    os::FastAutoLock lock(&ThreadsLock());
    return index >= 0 && index < s_ThreadStatics.count ? s_ThreadStatics.sizes[index] : 0;
}

// The calling thread must be attached and the index must come from RegisterThreadStatic. No lock
// is taken: the table doesn't move while the thread is attached, and the slot was filled before
// the index was returned.
void* Thread::GetThreadStaticData(int32_t index)
{
    return Current()->threadStaticData[index];
}

// Returns the native thread, or null if it could not be started, in which case the state is
// unchanged. The thread's lock is held throughout, so others see the native record, state and ids
// change together.
void* Thread::StartManagedThread(TarvicThread* thread, TarvicObject* startDelegate)
{
    os::FastAutoLock lock(ThreadLock(thread));
    // A thread aborted before its start is never run; the caller gets whatever native record it
    // has.
    if ((thread->state & kThreadStateAborted) != 0)
        return thread->nativeThread;
    auto* start = static_cast<StartData*>(gc::GarbageCollector::AllocateFixed(sizeof(StartData), 0));
    start->thread = thread;
    start->domain = Domain::GetCurrent();
    start->startDelegate = startDelegate;
    start->startArgument = thread->startArgument;
    start->started = new os::Semaphore(0, 1);

    auto* native = new os::Thread();
    native->SetStackSize(size_t(std::max(thread->stackSize, 0)));
    // Once Run succeeds, the start record belongs to the new thread. On failure nobody else has
    // seen it, so everything is freed here.
    if (native->Run(&ManagedThreadStart, start) != os::kErrorCodeSuccess)
    {
        delete native;
        delete start->started;
        gc::GarbageCollector::FreeFixed(start);
        return nullptr;
    }
    thread->nativeThread = native;
    thread->state &= ~kThreadStateUnstarted;
    thread->osThreadId = intptr_t(native->Id());
    thread->managedId = GetNewManagedId();
    // Comes after the fields are filled in, because the new thread uses nativeThread for its name
    // and for a pending interrupt as soon as it is let go.
    start->started->Post(1);
    return native;
}

// Blocks new threads, copies the list, aborts the background threads until they have ended, waits
// for the foreground ones, and then rebuilds the list from the threads that remain.
void Thread::KillAllBackgroundThreadsAndWaitForForegroundThreads()
{
    TarvicThread* const current = Current();
    TarvicThread* finalizer = nullptr;
    // All three lists live in fixed memory: they keep their threads alive.
    ThreadList snapshot;
    // Threads that attached themselves are neither aborted nor joined, since the runtime did not
    // start them.
    ThreadList foreign;
    {
        // The lock is held only for the copy. A thread that ends takes it to leave the list, so
        // joining threads with the lock held would never finish.
        os::FastAutoLock lock(&ThreadsLock());
        s_NewThreadsBlocked = true;
        for (size_t i = 0; s_AttachedThreads != nullptr && i < s_AttachedThreads->count; ++i)
        {
            TarvicThread* const thread = s_AttachedThreads->items[i];
            if (gc::GarbageCollector::IsFinalizerThread(thread))
                finalizer = thread;
            else if (thread == current)
                continue;
            else if (s_StartedThreads->count(thread) != 0)
                snapshot.Append(thread);
            else
                foreign.Append(thread);
        }
    }

    ThreadList background;
    ThreadList foreground;
    for (size_t i = snapshot.count; i-- > 0;)
    {
        TarvicThread* const thread = snapshot.items[i];
        // GetState takes the thread's own lock, which is another reason to sort the copy only
        // after the threads lock is released.
        if ((GetState(thread) & kThreadStateBackground) != 0)
        {
            static_cast<os::Thread*>(thread->nativeThread)->QueueUserAPC(&AbortCallback, nullptr);
            background.Append(thread);
        }
        else
            foreground.Append(thread);
    }

    // Works from the end of the list. Each round waits briefly for the last thread, drops it once
    // it has ended, and otherwise queues another abort and tries again, so the loop lasts until
    // all of them are gone.
    while (background.count != 0)
    {
        TarvicThread* const thread = background.items[background.count - 1];
        auto* native = static_cast<os::Thread*>(thread->nativeThread);
        if (native->Join(10) == os::kWaitStatusSuccess)
            background.items[--background.count] = nullptr;
        else
            native->QueueUserAPC(&AbortCallback, nullptr);
    }
    // Foreground threads get no abort and no time limit: the shutdown lasts as long as their own
    // work does.
    for (size_t i = 0; i < foreground.count; ++i)
        static_cast<os::Thread*>(foreground.items[i]->nativeThread)->Join();

    {
        os::FastAutoLock lock(&ThreadsLock());
        if (s_AttachedThreads != nullptr)
        {
            s_AttachedThreads->count = 0;
            if (finalizer != nullptr)
                s_AttachedThreads->Append(finalizer);
            if (current != nullptr)
                s_AttachedThreads->Append(current);
            // Threads attached from outside are still attached: they stay listed.
            for (size_t i = 0; i < foreign.count; ++i)
                s_AttachedThreads->Append(foreign.items[i]);
        }
    }
    snapshot.Release();
    foreign.Release();
    background.Release();
    foreground.Release();
}
} // namespace tarvic::vm
