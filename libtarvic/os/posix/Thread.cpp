/*
 * Starts, names, joins and interrupts threads on top of pthreads. Run hands a heap-allocated
 * StartData to StartRoutine, which puts the Thread record in a thread-local slot, runs the
 * function, then sets the exit event that Join waits on. A thread not started by Run gets an
 * adopted record the first time it asks for GetCurrentThread. Callbacks go into the ThreadImpl
 * queue and run on the target thread, when it enters or is woken from an interruptible wait. A
 * separate pthread key calls a clean-up function as registered native threads exit.
 */
#include "os/Thread.h"

#include <pthread.h>
#include <sched.h>

#include <cstring>
#include <new>

#include "Platform/libSystem/ThreadScheduling.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/ThreadLocalKey.h"
#include "posix/PosixLocks.h"
#include "posix/ThreadImpl.h"

namespace tarvic::os
{
namespace
{
// Runtime threads get the same temporary allocator engine threads have.
constexpr size_t kTemporaryAllocatorSize = 0x10000;

// The slot of the current Thread record; made by a static initialiser and kept
// for the process (threads may still read it while statics are destroyed).
ThreadLocalKey& CurrentThreadSlot()
{
    static ThreadLocalKey* const s_Slot = new ThreadLocalKey();
    return *s_Slot;
}
[[maybe_unused]] ThreadLocalKey& s_CurrentThreadSlotAtStart = CurrentThreadSlot();

// The event Sleep waits on; nothing ever sets it.
Event& SleepEvent()
{
    static Event* const s_Event = new Event(false, false);
    return *s_Event;
}
[[maybe_unused]] Event& s_SleepEventAtStart = SleepEvent();

pthread_mutex_t s_WaitObjectDestructionLock = PTHREAD_MUTEX_INITIALIZER;

// Native-thread clean-up: the function and the key whose destructor calls it.
pthread_mutex_t s_NativeCleanupLock = PTHREAD_MUTEX_INITIALIZER;
std::atomic<Thread::NativeThreadCleanupFunc> s_NativeCleanupFunc{nullptr};
pthread_key_t s_NativeCleanupKey;
std::atomic<bool> s_HasNativeCleanupKey{false};

// The destructor of s_NativeCleanupKey: pthreads calls it at thread exit, and only for a value
// that is not null. The function is loaded anew because SetNativeThreadCleanup may have cleared it
// meanwhile.
void CallNativeCleanup(void* value)
{
    const Thread::NativeThreadCleanupFunc function = s_NativeCleanupFunc.load(std::memory_order_acquire);
    if (function != nullptr)
        function(value);
}

// Belongs to the new thread once pthread_create succeeds: StartRoutine deletes it after copying
// its fields, while Run deletes it only when the start fails.
struct StartData
{
    Thread* thread;
    Thread::StartFunc function;
    void* argument;
};
} // namespace

// Shared by posters and the WaitObject destructor: while a poster holds it, the object it found in
// m_CurrentWaitObject cannot have its mutex and condition destroyed.
pthread_mutex_t* GetWaitObjectDestructionLock()
{
    return &s_WaitObjectDestructionLock;
}

ThreadImpl::ThreadImpl() : m_Handle(pthread_t()), m_StackSize(Thread::kDefaultStackSize), m_CurrentWaitObject(nullptr)
{
    pthread_mutex_init(&m_PendingAPCsMutex, nullptr);
}

ThreadImpl::~ThreadImpl()
{
    pthread_mutex_destroy(&m_PendingAPCsMutex);
}

void ThreadImpl::QueueUserAPC(Thread::APCFunc function, void* context)
{
    {
        // The callback must be queued before the wait object is read. A waiter records its object
        // first and checks its queue second, so either it sees the callback or this thread sees
        // the object. The queue lock is dropped before the next locks, because a waiter takes it
        // while holding its object's lock.
        PosixMutexGuard queueLock(&m_PendingAPCsMutex, LockRank::kPendingCallbacks);
        m_PendingAPCs.emplace_back(function, context);
    }
    PosixMutexGuard destructionLock(GetWaitObjectDestructionLock(), LockRank::kWaitObjectDestruction);
    WaitObject* const waitObject = m_CurrentWaitObject.load(std::memory_order_seq_cst);
    if (waitObject != nullptr)
    {
        // Under the object's lock: the waiter either has not yet checked its
        // queue (and will see the callback) or sleeps and gets this wake-up.
        PosixMutexGuard objectLock(&waitObject->m_Mutex, LockRank::kWaitObject);
        waitObject->WakeAll();
    }
}

bool ThreadImpl::HasPendingAPC()
{
    PosixMutexGuard queueLock(&m_PendingAPCsMutex, LockRank::kPendingCallbacks);
    return !m_PendingAPCs.empty();
}

void ThreadImpl::CheckForUserAPCAndHandle()
{
    for (;;)
    {
        std::pair<Thread::APCFunc, void*> apc;
        {
            PosixMutexGuard queueLock(&m_PendingAPCsMutex, LockRank::kPendingCallbacks);
            if (m_PendingAPCs.empty())
                return;
            // Removed before it runs, so a callback that throws is not run again and those behind
            // it stay queued for the next check.
            apc = m_PendingAPCs.front();
            m_PendingAPCs.pop_front();
        }
        apc.first(apc.second);
    }
}

// The exit event is manual-reset, so one exit releases every joiner, including those that call
// Join later.
Thread::Thread()
    : m_State(kThreadCreated), m_Thread(new ThreadImpl()), m_ThreadExitedEvent(true, false), m_CleanupFunc(nullptr), m_CleanupArg(nullptr),
      m_Adopted(false)
{
}

// Takes ownership of the ThreadImpl. The state starts as running, so Run refuses an adopted
// record.
Thread::Thread(ThreadImpl* foreignThread)
    : m_State(kThreadRunning), m_Thread(foreignThread), m_ThreadExitedEvent(false, false), m_CleanupFunc(nullptr), m_CleanupArg(nullptr),
      m_Adopted(true)
{
}

Thread::~Thread()
{
    delete m_Thread;
}

// Succeeds only from the created state, which StartRoutine, not Run, moves on to running.
ErrorCode Thread::Run(StartFunc function, void* argument)
{
    if (m_State.load(std::memory_order_acquire) != kThreadCreated)
        return kErrorCodeGenFailure;
    StartData* data = new StartData{this, function, argument};
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
    {
        delete data;
        return kErrorCodeGenFailure;
    }
    pthread_t handle;
    // A stack size that pthreads refuses fails the start here, before any thread exists.
    bool created = pthread_attr_setstacksize(&attributes, m_Thread->GetStackSize()) == 0;
    created = created && pthread_create(&handle, &attributes, &Thread::StartRoutine, data) == 0;
    const bool released = pthread_attr_destroy(&attributes) == 0;
    if (!created)
    {
        delete data;
        return kErrorCodeGenFailure;
    }
    m_Thread->SetHandle(handle);
    return released ? kErrorCodeSuccess : kErrorCodeGenFailure;
}

void* Thread::StartRoutine(void* startData)
{
    StartData* const data = static_cast<StartData*>(startData);
    Thread* const thread = data->thread;
    // Run stores the same handle once pthread_create returns, which may be later than this;
    // storing it here too makes Id valid before the thread function runs.
    thread->m_Thread->SetHandle(pthread_self());
    // Never joined through the thread library: Join waits on the exit event.
    pthread_detach(pthread_self());

    GetMemoryManager().ThreadInitialize(kTemporaryAllocatorSize);
    const StartFunc function = data->function;
    void* const argument = data->argument;
    delete data;

    // Must precede the function, or GetCurrentThread inside it would build a second, adopted
    // record for this thread.
    CurrentThreadSlot().SetValue(thread);
    thread->m_ThreadExitedEvent.Reset();
    thread->m_State.store(kThreadRunning, std::memory_order_release);
    function(argument);

    // A joiner may free the record as soon as the exit event is set, so
    // everything still needed of it is read before, and the slot no longer
    // names it.
    const CleanupFunc cleanup = thread->m_CleanupFunc;
    void* const cleanupArgument = thread->m_CleanupArg;
    CurrentThreadSlot().SetValue(nullptr);
    // Stored before the event is set, so a joiner that wakes up already reads the exited state.
    thread->m_State.store(kThreadExited, std::memory_order_release);
    thread->m_ThreadExitedEvent.Set();

    void* result = nullptr;
    // Runs after joiners are released, so it works from the copied pointer and argument and not
    // from the record. The memory manager's per-thread state is torn down after it.
    if (cleanup != nullptr)
        result = cleanup(cleanupArgument);
    GetMemoryManager().ThreadCleanup();
    return result;
}

WaitStatus Thread::Join()
{
    return m_ThreadExitedEvent.Wait(true);
}

WaitStatus Thread::Join(uint32_t timeoutMs)
{
    return m_ThreadExitedEvent.Wait(timeoutMs, true);
}

uint64_t Thread::Id() const
{
    return static_cast<uint64_t>(m_Thread->GetHandle());
}

// Works only on the calling thread, since the system call names the thread that makes it; a null
// name or another thread's record is ignored.
void Thread::SetName(const char* name)
{
    if (name == nullptr || GetCurrentThread() != this)
        return;
    SetCurrentSystemThreadName(name);
    FastAutoLock lock(&m_NameMutex);
    m_Name = name;
}

std::string Thread::GetName() const
{
    FastAutoLock lock(&m_NameMutex);
    return m_Name;
}

void Thread::SetPriority(int32_t)
{
}

// Takes effect at the next Run, which reads the size; zero selects the default size.
void Thread::SetStackSize(size_t bytes)
{
    m_Thread->SetStackSize(bytes);
}

size_t Thread::GetStackSize() const
{
    return m_Thread->GetStackSize();
}

void Thread::SetExplicitApartment(int32_t)
{
}

// StartRoutine reads the pair once, after the thread function returns, so a thread may still set
// it while running.
void Thread::SetCleanupFunction(CleanupFunc function, void* argument)
{
    m_CleanupFunc = function;
    m_CleanupArg = argument;
}

void Thread::QueueUserAPC(APCFunc function, void* context)
{
    m_Thread->QueueUserAPC(function, context);
}

// As the event is never set, the wait ends by timeout, or by an exception from a callback when
// interruptible. A callback that returns normally does not cut the sleep short.
void Thread::Sleep(uint32_t milliseconds, bool interruptible)
{
    SleepEvent().Wait(milliseconds, interruptible);
}

uint64_t Thread::CurrentThreadId()
{
    return static_cast<uint64_t>(pthread_self());
}

// Does not return null: an unknown thread is adopted, and its record stays in the slot until
// DetachCurrentThread clears it.
Thread* Thread::GetCurrentThread()
{
    Thread* thread = static_cast<Thread*>(CurrentThreadSlot().GetValue());
    if (thread != nullptr)
        return thread;
    ThreadImpl* impl = new ThreadImpl();
    impl->SetHandle(pthread_self());
    thread = new Thread(impl);
    CurrentThreadSlot().SetValue(thread);
    return thread;
}

// Clears the slot without deleting the record. A later GetCurrentThread on this thread adopts it
// afresh.
void Thread::DetachCurrentThread()
{
    CurrentThreadSlot().SetValue(nullptr);
}

void Thread::SetNativeThreadCleanup(NativeThreadCleanupFunc function)
{
    PosixMutexGuard lock(&s_NativeCleanupLock, LockRank::kNativeThreadCleanup);
    if (function != nullptr)
    {
        // The function is published before the key, so a destructor call finds it in place. A
        // later call with another function reuses the key and only swaps the pointer.
        s_NativeCleanupFunc.store(function, std::memory_order_release);
        if (!s_HasNativeCleanupKey.load(std::memory_order_acquire) && pthread_key_create(&s_NativeCleanupKey, &CallNativeCleanup) == 0)
            s_HasNativeCleanupKey.store(true, std::memory_order_release);
    }
    else
    {
        // Deleting a key runs no destructors, so values that threads have registered are dropped
        // without a clean-up call.
        if (s_HasNativeCleanupKey.load(std::memory_order_acquire))
            pthread_key_delete(s_NativeCleanupKey);
        s_HasNativeCleanupKey.store(false, std::memory_order_release);
        s_NativeCleanupFunc.store(nullptr, std::memory_order_release);
    }
}

void Thread::RegisterCurrentThreadForCleanup(void* value)
{
    if (s_HasNativeCleanupKey.load(std::memory_order_acquire))
        pthread_setspecific(s_NativeCleanupKey, value);
}

void Thread::UnregisterCurrentThreadForCleanup()
{
    // A null value keeps pthreads from calling the destructor when this thread exits.
    if (s_HasNativeCleanupKey.load(std::memory_order_acquire) && pthread_getspecific(s_NativeCleanupKey) != nullptr)
        pthread_setspecific(s_NativeCleanupKey, nullptr);
}
} // namespace tarvic::os
