// The thread pool: the "Worker Pool" and "Async I/O Pool" compartments, the
// socket polling thread, and the asynchronous delegate calls on them.
//
// Locks: a compartment's lock guards its queue and worker list; the polling
// record's lock guards its queue and the start of its thread. Neither is held
// while managed code runs. An AsyncResult's monitor orders its completion
// against an EndInvoke that decides whether to wait.

#include "libtarvic/include/vm/ThreadPool.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/LockRank.h"
#include "gc/GCHandle.h"
#include "gc/GarbageCollector.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Domain.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/include/vm/Monitor.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/Thread.h"
#include "libtarvic/include/vm/TypeRecords.h"
#include "libtarvic/include/vm/WaitHandle.h"
#include "libtarvic/os/Environment.h"
#include "libtarvic/os/Handle.h"
#include "libtarvic/os/Socket.h"
#include "libtarvic/os/Thread.h"
#include "libtarvic/vm/Internal/ThreadPoolCompartment.h"

namespace tarvic::vm
{
struct AsyncResultQueue::Node
{
    TarvicObject* item;
    Node* next;
};

AsyncResultQueue::~AsyncResultQueue()
{
    while (Pop() != nullptr)
    {
    }
    while (Node* spare = m_Spare)
    {
        m_Spare = spare->next;
        gc::GarbageCollector::FreeFixed(spare);
    }
}

void AsyncResultQueue::Push(TarvicObject* asyncResult)
{
    Node* node = m_Spare;
    if (node != nullptr)
    {
        m_Spare = node->next;
        --m_SpareCount;
    }
    else
        node = static_cast<Node*>(gc::GarbageCollector::AllocateFixed(sizeof(Node), 0));
    node->item = asyncResult;
    node->next = nullptr;
    if (m_Tail != nullptr)
        m_Tail->next = node;
    else
        m_Head = node;
    m_Tail = node;
    ++m_Length;
}

TarvicObject* AsyncResultQueue::Pop()
{
    Node* const node = m_Head;
    if (node == nullptr)
        return nullptr;
    m_Head = node->next;
    if (m_Head == nullptr)
        m_Tail = nullptr;
    --m_Length;
    TarvicObject* const item = node->item;
    // A few nodes are kept for the next pushes: the collector's allocation
    // lock is then not taken under the owner's lock.
    if (m_SpareCount < kMaxSpareNodes)
    {
        node->item = nullptr;
        node->next = m_Spare;
        m_Spare = node;
        ++m_SpareCount;
    }
    else
        gc::GarbageCollector::FreeFixed(node);
    return item;
}

namespace
{
constexpr const char* kRepeatedEndInvokeMessage = "Cannot call EndInvoke() repeatedly or concurrently on the same AsyncResult!";
constexpr uint32_t kIdleTimeoutMs = 5000;
// How long an idle worker or an EndInvoke watches before it sleeps: about the
// cost of the wake-up it saves, far below the idle rules' time-outs.
constexpr std::chrono::microseconds kSpinTime{50};
constexpr int32_t kPollAllEvents = 0xFFFF;
// Delegate parameters whose argument pointers a work item keeps on the stack.
constexpr int32_t kInlineParameters = 8;

// Operation codes of a socket request.
constexpr int32_t kSocketOperationAccept = 1;
constexpr int32_t kSocketOperationReceive = 2;
constexpr int32_t kSocketOperationSend = 4;
constexpr int32_t kSocketOperationsPolled = 10;

ThreadPoolCompartment* s_WorkerPool = nullptr;
ThreadPoolCompartment* s_IoPool = nullptr;
// Native threads started as workers whose body has not yet returned, of every
// compartment. Shutdown waits for none to be left: a worker started just
// before it may still be in its attach, on runtime state shutdown frees.
std::atomic<int32_t> s_RunningWorkerThreads{0};
thread_local bool t_OnWorkerThread = false;

// A delegate class the pool treats apart, recognised by its name, its nesting
// class's name and its image; the first match is remembered and later classes
// are compared by identity.
struct KnownDelegateClass
{
    const char* name;
    const char* nestingName;
    std::atomic<TarvicClass*> found{nullptr};

    bool Is(TarvicClass* klass)
    {
        TarvicClass* known = found.load(std::memory_order_acquire);
        if (known != nullptr)
            return known == klass;
        if (!Matches(klass))
            return false;
        found.compare_exchange_strong(known, klass, std::memory_order_acq_rel, std::memory_order_acquire);
        return known == nullptr || known == klass;
    }

    bool Matches(const TarvicClass* klass) const
    {
        const TarvicClass* nesting = klass->declaringType;
        const TarvicImage* image = klass->image;
        if (nesting == nullptr || image == nullptr || std::strcmp(klass->name, name) != 0 || std::strcmp(nesting->name, nestingName) != 0)
            return false;
        return std::strcmp(image->name, "System") == 0 || std::strcmp(image->name, "System.dll") == 0;
    }
};

KnownDelegateClass s_SocketAsyncCall{"SocketAsyncCall", "Socket"};
KnownDelegateClass s_ProcessAsyncReadHandler{"AsyncReadHandler", "Process"};
KnownDelegateClass s_FileStreamWrite{"WriteDelegate", "FileStream"};
KnownDelegateClass s_FileStreamRead{"ReadDelegate", "FileStream"};

void SpinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Watches until the condition holds or the spin time has passed; the result is
// the condition's last value.
template <class Condition> bool SpinUntil(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + kSpinTime;
    for (uint32_t round = 1;; ++round)
    {
        if (condition())
            return true;
        SpinPause();
        if ((round & 63) != 0)
            continue;
        if (std::chrono::steady_clock::now() >= end)
            return condition();
        // Gives the processor to a thread that waits for one, such as the one
        // that queues, when there are more threads than processors.
        sched_yield();
    }
}

// At most this many workers of a compartment watch its queue: none when the
// process may run on one processor only, where watching only delays the
// thread that queues.
int32_t MaxSpinningWorkers()
{
    static const int32_t s_Count = []
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        const int processors = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
        return std::clamp(processors - 1, 0, 4);
    }();
    return s_Count;
}

bool IsPoolThread()
{
    const TarvicThread* const current = Thread::Current();
    return current != nullptr && current->threadPoolThread != 0;
}

TarvicObject** Elements(TarvicArray* array)
{
    return reinterpret_cast<TarvicObject**>(Array::GetFirstElementAddress(array));
}

const TarvicMethodInfo* DelegateInvokeMethod(TarvicObject* delegate)
{
    const TarvicMethodInfo* invoke = Runtime::GetDelegateInvoke(delegate->klass);
    if (invoke == nullptr)
        Exception::Raise(Exception::GetMissingMethodException("The delegate class has no Invoke method"));
    return invoke;
}

// Holds a monitor for a scope.
class MonitorScope
{
public:
    explicit MonitorScope(TarvicObject* object) : m_Object(object) { Monitor::Enter(object); }
    ~MonitorScope() { Exit(); }
    MonitorScope(const MonitorScope&) = delete;
    MonitorScope& operator=(const MonitorScope&) = delete;
    void Exit()
    {
        if (m_Object != nullptr)
            Monitor::Exit(m_Object);
        m_Object = nullptr;
    }

private:
    TarvicObject* m_Object;
};

// The call's exception is replaced by its callback's after completion, while
// an end-invoke that saw the flag may be reading it.
std::atomic_ref<TarvicObject*> ExceptionSlot(TarvicAsyncCall* call)
{
    return std::atomic_ref<TarvicObject*>(call->exception);
}

// Completion: the result and exception are stored before the flag, the wait
// handle is signalled under the AsyncResult's monitor.
void Complete(TarvicAsyncResult* asyncResult, TarvicObject* result, TarvicObject* exception)
{
    TarvicAsyncCall* const call = asyncResult->objectData;
    call->result = result;
    ExceptionSlot(call).store(exception, std::memory_order_relaxed);
    Thread::MemoryBarrier();
    std::atomic_ref<uint8_t>(asyncResult->completed).store(1, std::memory_order_release);
}

void WakeEndInvoke(TarvicAsyncResult* asyncResult)
{
    MonitorScope monitor(&asyncResult->obj);
    if (asyncResult->handle != nullptr)
    {
        if (os::Handle* handle = WaitHandle::GetPlatformHandle(asyncResult->handle))
            handle->Signal();
    }
}

bool IsCompleted(TarvicAsyncResult* asyncResult)
{
    return std::atomic_ref<uint8_t>(asyncResult->completed).load(std::memory_order_acquire) != 0;
}

void RunSocketTransfer(TarvicAsyncResult* asyncResult)
{
    auto* request = reinterpret_cast<TarvicSocketAsyncResult*>(asyncResult->asyncState);
    if (request == nullptr)
        return;
    int32_t error = 0;
    if (request->operation == kSocketOperationSend)
        request->total =
            SocketTransfer::Send(request->handle, request->buffer, request->offset, request->count, request->socketFlags, &error);
    else if (request->operation == kSocketOperationReceive)
        request->total =
            SocketTransfer::Receive(request->handle, request->buffer, request->offset, request->count, request->socketFlags, &error);
    else
        return;
    request->error = error;
}

bool IsThreadAbort(const TarvicObject* exception)
{
    return exception != nullptr && std::strcmp(exception->klass->name, "ThreadAbortException") == 0;
}

// After an exception escaped the processing of an item: the item completes
// with it unless it already completed, so its EndInvoke does not wait forever.
void CompleteAfterEscape(TarvicObject* item, TarvicObject* exception)
{
    auto* asyncResult = reinterpret_cast<TarvicAsyncResult*>(item);
    if (asyncResult == nullptr || asyncResult->objectData == nullptr || IsCompleted(asyncResult))
        return;
    gc::GCHandle::Free(uint32_t(asyncResult->data));
    asyncResult->data = 0;
    try
    {
        Complete(asyncResult, nullptr, exception);
        WakeEndInvoke(asyncResult);
    }
    catch (const TarvicExceptionWrapper&)
    {
    }
}

// ---- socket polling thread ------------------------------------------------

class SocketPollingThread
{
public:
    void Submit(TarvicObject* asyncResult);
    void Stop();

private:
    static void Start(void* argument) { static_cast<SocketPollingThread*>(argument)->Run(); }
    void Run();
    void Loop();
    TarvicObject* TakeLeftOver()
    {
        os::FastAutoLock lock(&m_Lock);
        return m_Queue.Pop();
    }
    // Queued requests move into the poll set; one with an unknown socket goes
    // to the I/O pool at once (a descriptor of -1 would never become ready).
    void TakeQueued(std::vector<pollfd>& set, std::vector<uint32_t>& handles, FixedList<TarvicObject>& items);

    os::FastMutex m_Lock{LockRank::kSocketPolling};
    AsyncResultQueue m_Queue;
    os::Thread* m_Thread = nullptr;
    os::Event m_Started{true, false};
    std::atomic<bool> m_Failed{false};
    int m_ReadEnd = -1;
    int m_WriteEnd = -1;
};

SocketPollingThread* s_Polling = nullptr;

void WriteWakeByte(int descriptor, uint8_t byte)
{
    ssize_t written;
    do
        written = ::write(descriptor, &byte, 1);
    while (written < 0 && errno == EINTR);
    if (written != 1)
        ErrorString("The socket polling thread could not be woken: its pipe refused the byte");
}

void SocketPollingThread::Submit(TarvicObject* asyncResult)
{
    {
        os::FastAutoLock lock(&m_Lock);
        if (m_Thread == nullptr)
        {
            auto* native = new os::Thread();
            if (native->Run(&SocketPollingThread::Start, this) != os::kErrorCodeSuccess)
            {
                delete native;
                m_Failed.store(true, std::memory_order_release);
                m_Started.Set();
            }
            else
                m_Thread = native;
        }
    }
    m_Started.Wait(false);
    if (m_Failed.load(std::memory_order_acquire))
    {
        // Without the polling thread a worker runs the request at once.
        s_IoPool->QueueWorkItem(asyncResult);
        return;
    }
    os::FastAutoLock lock(&m_Lock);
    if (m_WriteEnd == -1)
    {
        // The thread has ended (shutdown): a worker runs the request at once.
        s_IoPool->QueueWorkItem(asyncResult);
        return;
    }
    m_Queue.Push(asyncResult);
    WriteWakeByte(m_WriteEnd, 1);
}

void SocketPollingThread::Stop()
{
    os::Thread* thread = nullptr;
    {
        os::FastAutoLock lock(&m_Lock);
        if (m_WriteEnd == -1)
            return;
        thread = m_Thread;
        WriteWakeByte(m_WriteEnd, 0);
    }
    thread->Join();
}

void SocketPollingThread::Run()
{
    TarvicThread* thread = nullptr;
    try
    {
        thread = Thread::Attach(Domain::GetRoot(), true, kThreadStateBackground);
    }
    catch (const Thread::NativeThreadAbortException&)
    {
        m_Failed.store(true, std::memory_order_release);
        m_Started.Set();
        return;
    }
    const uint32_t pin = gc::GCHandle::New(&thread->obj, true);
    os::Thread::GetCurrentThread()->SetName("Socket I/O Polling Thread");
    thread->threadPoolThread = 1;
    try
    {
        int ends[2];
        if (::pipe(ends) != 0)
        {
            m_Failed.store(true, std::memory_order_release);
            m_Started.Set();
            Exception::Raise(Exception::GetExecutionEngineException("Initialization socket polling thread for thread pool failed!"));
        }
        {
            os::FastAutoLock lock(&m_Lock);
            m_ReadEnd = ends[0];
            m_WriteEnd = ends[1];
        }
        Loop();
    }
    catch (const TarvicExceptionWrapper& raised)
    {
        if (raised.exception != nullptr && !IsThreadAbort(raised.exception))
            Runtime::UnhandledException(raised.exception);
    }
    catch (const Thread::NativeThreadAbortException&)
    {
    }
    catch (const std::exception& failure)
    {
        ErrorString((std::string("The socket polling thread failed: ") + failure.what()).c_str());
        m_Failed.store(true, std::memory_order_release);
        m_Started.Set();
    }
    {
        os::FastAutoLock lock(&m_Lock);
        if (m_ReadEnd != -1)
            ::close(m_ReadEnd);
        if (m_WriteEnd != -1)
            ::close(m_WriteEnd);
        m_ReadEnd = -1;
        m_WriteEnd = -1;
    }
    // Requests queued after the last wake-up still complete.
    while (TarvicObject* item = TakeLeftOver())
        s_IoPool->QueueWorkItem(item);
    gc::GCHandle::Free(pin);
    Thread::Detach(thread);
}

void SocketPollingThread::TakeQueued(std::vector<pollfd>& set, std::vector<uint32_t>& handles, FixedList<TarvicObject>& items)
{
    os::FastAutoLock lock(&m_Lock);
    while (TarvicObject* item = m_Queue.Pop())
    {
        auto* request = reinterpret_cast<TarvicSocketAsyncResult*>(reinterpret_cast<TarvicAsyncResult*>(item)->asyncState);
        const uint32_t handle = uint32_t(request->handle);
        os::Socket::HandleEntry* entry = os::Socket::AcquireSocketHandle(handle);
        if (entry == nullptr)
        {
            s_IoPool->QueueWorkItem(item);
            continue;
        }
        items.Append(item);
        handles.push_back(handle);
        set.push_back(pollfd{entry->socket->GetDescriptor(), short(kPollAllEvents), 0});
    }
}

void SocketPollingThread::Loop()
{
    // set[0] is the pipe; set[i] for i > 0 belongs to handles[i - 1] and
    // items[i - 1] (fixed memory, so the requests stay alive).
    std::vector<pollfd> set{pollfd{m_ReadEnd, POLLIN, 0}};
    std::vector<uint32_t> handles;
    FixedList<TarvicObject> items;
    m_Started.Set();
    bool running = true;
    while (running)
    {
        TakeQueued(set, handles, items);
        if (os::Socket::Poll(set.data(), int32_t(set.size()), -1) < 0)
            continue;
        if (set[0].revents != 0)
        {
            uint8_t byte = 1;
            ssize_t got;
            do
                got = ::read(m_ReadEnd, &byte, 1);
            while (got < 0 && errno == EINTR);
            running = !(got == 1 && byte == 0);
        }
        for (size_t i = 1; running && i < set.size();)
        {
            if (set[i].revents == 0)
            {
                ++i;
                continue;
            }
            TarvicObject* const item = items.items[i - 1];
            const uint32_t handle = handles[i - 1];
            set.erase(set.begin() + ptrdiff_t(i));
            handles.erase(handles.begin() + ptrdiff_t(i - 1));
            items.RemoveAt(i - 1);
            os::Socket::ReleaseSocketHandle(handle);
            s_IoPool->QueueWorkItem(item);
        }
    }
    for (const uint32_t handle : handles)
        os::Socket::ReleaseSocketHandle(handle);
    items.Release();
}

void WorkerThreadStart(void* argument)
{
    struct Running
    {
        ~Running() { s_RunningWorkerThreads.fetch_sub(1, std::memory_order_acq_rel); }
    } running;
    t_OnWorkerThread = true;
    static_cast<ThreadPoolCompartment*>(argument)->RunWorker();
}
} // namespace

// ---- compartments -----------------------------------------------------------

ThreadPoolCompartment::ThreadPoolCompartment(const char* name, int32_t minimumThreads, int32_t maximumThreads)
    : m_Name(name), m_MinimumThreads(minimumThreads), m_MaximumThreads(maximumThreads), m_Semaphore(0, 0x7FFFFFFF)
{
}

ThreadPoolCompartment::~ThreadPoolCompartment()
{
    m_Workers.Release();
}

int32_t ThreadPoolCompartment::WorkerCount()
{
    os::FastAutoLock lock(&m_Lock);
    return int32_t(m_Workers.count);
}

int32_t ThreadPoolCompartment::QueueLength()
{
    os::FastAutoLock lock(&m_Lock);
    return m_Queue.Length();
}

void ThreadPoolCompartment::QueueWorkItem(TarvicObject* asyncResult)
{
    const bool poolThread = IsPoolThread();
    bool post = false;
    {
        os::FastAutoLock lock(&m_Lock);
        m_Queue.Push(asyncResult);
        m_QueuedItems.store(m_Queue.Length(), std::memory_order_release);
        // Watching workers, workers already being woken and workers being
        // started each take an item before they sleep: what they cover needs
        // no further wake-up.
        if (CoveredItems() >= m_Queue.Length())
            return;
        const int32_t idle = m_IdleThreads.load(std::memory_order_acquire);
        // A worker already being woken passes the wake-up on when it takes
        // its item and more is left (TakeLocked): one wake-up at a time, not
        // one per item, most of which would find their item taken.
        if (idle >= m_Queue.Length() && m_PendingWakes > 0)
            return;
        post = idle >= m_Queue.Length() || (int32_t(m_Workers.count) + m_StartingWorkers >= m_MaximumThreads && !poolThread);
        if (post)
            ++m_PendingWakes;
        else
            ++m_StartingWorkers;
    }
    if (post)
        m_Semaphore.Post(1);
    else if (!StartWorker())
    {
        {
            os::FastAutoLock lock(&m_Lock);
            ++m_PendingWakes;
        }
        m_Semaphore.Post(1);
    }
}

bool ThreadPoolCompartment::StartWorker()
{
    auto* native = new os::Thread();
    // Counted before it runs, so shutdown never misses a thread about to start.
    s_RunningWorkerThreads.fetch_add(1, std::memory_order_acq_rel);
    if (native->Run(&WorkerThreadStart, this) == os::kErrorCodeSuccess)
        return true;
    s_RunningWorkerThreads.fetch_sub(1, std::memory_order_acq_rel);
    delete native;
    {
        os::FastAutoLock lock(&m_Lock);
        --m_StartingWorkers;
    }
    ErrorString((std::string("No thread could be started for the ") + m_Name + "; its queued work waits for a running worker").c_str());
    return false;
}

TarvicObject* ThreadPoolCompartment::TakeLocked(bool woken, bool& passWake)
{
    // Items that posted wake-ups are the woken workers' to take: a worker
    // that took one meanwhile would leave its woken one nothing, and a woken
    // worker above the minimum that finds nothing leaves the pool, to be
    // started again by the next burst.
    if (woken && m_PendingWakes > 0)
        --m_PendingWakes;
    TarvicObject* const item = woken || m_Queue.Length() > m_PendingWakes ? m_Queue.Pop() : nullptr;
    m_QueuedItems.store(m_Queue.Length(), std::memory_order_release);
    passWake =
        item != nullptr && m_PendingWakes == 0 && CoveredItems() < m_Queue.Length() && m_IdleThreads.load(std::memory_order_acquire) > 0;
    if (passWake)
        ++m_PendingWakes;
    return item;
}

TarvicObject* ThreadPoolCompartment::TakeItem(bool woken)
{
    // An empty queue is seen without the lock, as it would have been a moment
    // earlier under it; a worker back from its call mostly finds it empty. A
    // woken worker always counts its wake-up as taken.
    if (!woken && m_QueuedItems.load(std::memory_order_acquire) == 0)
        return nullptr;
    bool passWake = false;
    TarvicObject* item = nullptr;
    {
        os::FastAutoLock lock(&m_Lock);
        item = TakeLocked(woken, passWake);
    }
    if (passWake)
        m_Semaphore.Post(1);
    return item;
}

TarvicObject* ThreadPoolCompartment::SpinForItem()
{
    {
        os::FastAutoLock lock(&m_Lock);
        if (m_SpinningWorkers >= MaxSpinningWorkers())
            return nullptr;
        ++m_SpinningWorkers;
    }
    SpinUntil([this] { return m_QueuedItems.load(std::memory_order_acquire) > 0; });
    // Leaving under the lock: an item queued while this worker counted as
    // watching is taken here.
    bool passWake = false;
    TarvicObject* item = nullptr;
    {
        os::FastAutoLock lock(&m_Lock);
        --m_SpinningWorkers;
        item = TakeLocked(false, passWake);
    }
    if (passWake)
        m_Semaphore.Post(1);
    return item;
}

int32_t ThreadPoolCompartment::RegisterWorker(TarvicThread* thread)
{
    os::FastAutoLock lock(&m_Lock);
    --m_StartingWorkers;
    m_Workers.Append(thread);
    return int32_t(m_Workers.count);
}

void ThreadPoolCompartment::UnregisterWorker(TarvicThread* thread)
{
    os::FastAutoLock lock(&m_Lock);
    m_Workers.RemoveFirst(thread);
}

void ThreadPoolCompartment::RunWorker()
{
    TarvicThread* thread = nullptr;
    try
    {
        thread = Thread::Attach(Domain::GetRoot(), true, kThreadStateBackground);
    }
    catch (const Thread::NativeThreadAbortException&)
    {
        // Shutdown has begun; the thread never counted as a worker.
        os::FastAutoLock lock(&m_Lock);
        --m_StartingWorkers;
        return;
    }
    const uint32_t pin = gc::GCHandle::New(&thread->obj, true);
    thread->threadPoolThread = 1;
    const int32_t number = RegisterWorker(thread);
    char name[96];
    std::snprintf(name, sizeof(name), "%s Thread #%i", m_Name, number - 1);
    os::Thread::GetCurrentThread()->SetName(name);

    bool idledOnce = false;
    bool woken = false;
    bool running = true;
    while (running)
    {
        TarvicObject* item = nullptr;
        try
        {
            item = TakeItem(woken);
            woken = false;
            if (item == nullptr)
                item = SpinForItem();
            if (item == nullptr)
            {
                bool surplus = false;
                {
                    os::FastAutoLock lock(&m_Lock);
                    surplus = m_MinimumThreads < int32_t(m_Workers.count);
                }
                if (surplus && idledOnce)
                {
                    // A wake-up posted as its wait ended is still this
                    // worker's to take.
                    if (m_Semaphore.Wait(0, false) != os::kWaitStatusSuccess)
                        break;
                    woken = true;
                    continue;
                }
                struct Idle
                {
                    std::atomic<int32_t>& count;
                    explicit Idle(std::atomic<int32_t>& c) : count(c) { count.fetch_add(1, std::memory_order_acq_rel); }
                    ~Idle() { count.fetch_sub(1, std::memory_order_acq_rel); }
                } idle(m_IdleThreads);
                const os::WaitStatus status = surplus || idledOnce ? m_Semaphore.Wait(kIdleTimeoutMs, true) : m_Semaphore.Wait(true);
                woken = status == os::kWaitStatusSuccess;
                if (surplus)
                    idledOnce = true;
                continue;
            }
            RunAsyncCall(item);
            idledOnce = false;
        }
        catch (const Thread::NativeThreadAbortException&)
        {
            running = false;
        }
        catch (const TarvicExceptionWrapper& raised)
        {
            if (IsThreadAbort(raised.exception))
                running = false;
            else
            {
                CompleteAfterEscape(item, raised.exception);
                if (raised.exception != nullptr)
                    Runtime::UnhandledException(raised.exception);
            }
        }
        catch (const std::exception& failure)
        {
            CompleteAfterEscape(item, nullptr);
            ErrorString((std::string("A work item of the ") + m_Name + " failed: " + failure.what()).c_str());
        }
    }
    UnregisterWorker(thread);
    gc::GCHandle::Free(pin);
    Thread::Detach(thread);
}

void RunAsyncCall(TarvicObject* item)
{
    auto* asyncResult = reinterpret_cast<TarvicAsyncResult*>(item);
    TarvicObject* const delegate = asyncResult->asyncDelegate;
    TarvicAsyncCall* const call = asyncResult->objectData;
    if (delegate == nullptr || call == nullptr)
        Exception::RaiseNullReferenceException();
    if (s_SocketAsyncCall.Is(delegate->klass))
        RunSocketTransfer(asyncResult);

    const TarvicMethodInfo* invoke = DelegateInvokeMethod(delegate);
    const int32_t count = invoke->parametersCount;
    auto* arguments = reinterpret_cast<TarvicArray*>(gc::GCHandle::GetTarget(uint32_t(asyncResult->data)));
    int32_t byRefCount = 0;
    for (int32_t i = 0; i < count; ++i)
        byRefCount += invoke->parameters[i].parameterType->byref ? 1 : 0;
    if (byRefCount != 0)
        call->outArgs = Array::New(g_CoreClasses.objectClass, byRefCount);

    // Scanned by the collector, on this attached thread's stack or in
    // collected memory: it is all that refers to the values of missing
    // arguments while the call runs. A few fit on the stack, which spares
    // each call an allocation.
    void* inlineParams[kInlineParameters];
    void** params = inlineParams;
    if (count == 0)
        params = nullptr;
    else if (count > kInlineParameters)
        params = static_cast<void**>(gc::GarbageCollector::Allocate(sizeof(void*) * size_t(count)));
    int32_t nextOut = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const TarvicType* type = invoke->parameters[i].parameterType;
        TarvicClass* klass = Class::FromType(type);
        TarvicObject* argument = arguments != nullptr && uint32_t(i) < Array::GetLength(arguments) ? Elements(arguments)[i] : nullptr;
        const bool valueType = Class::IsValuetype(klass);
        if (type->byref && valueType)
        {
            // The box is the out-argument: EndInvoke copies the value from it.
            if (argument == nullptr)
                argument = Object::New(klass);
            params[i] = Object::Unbox(argument);
            Elements(call->outArgs)[nextOut++] = argument;
        }
        else if (type->byref)
        {
            TarvicObject** slot = Elements(call->outArgs) + nextOut++;
            *slot = argument;
            params[i] = slot;
        }
        else if (valueType)
            params[i] = argument != nullptr ? Object::Unbox(argument) : Object::Unbox(Object::New(klass));
        else
            params[i] = argument;
    }

    TarvicObject* exception = nullptr;
    TarvicObject* const result = Runtime::DelegateInvoke(delegate, params, &exception);
    gc::GCHandle::Free(uint32_t(asyncResult->data));
    asyncResult->data = 0;
    Complete(asyncResult, result, exception);

    if (call->callback != nullptr)
    {
        void* callbackArgs[] = {item};
        TarvicObject* callbackException = nullptr;
        Runtime::DelegateInvoke(call->callback, callbackArgs, &callbackException);
        // A callback that returns normally keeps the call's own exception.
        if (callbackException != nullptr)
            ExceptionSlot(call).store(callbackException, std::memory_order_relaxed);
    }
    WakeEndInvoke(asyncResult);
}

// ---- the pool ---------------------------------------------------------------

ThreadPoolCompartment* WorkerPoolCompartment()
{
    return s_WorkerPool;
}

ThreadPoolCompartment* AsyncIoPoolCompartment()
{
    return s_IoPool;
}

void ThreadPool::Initialize()
{
    if (s_WorkerPool != nullptr)
        return;
    const int32_t processors = std::max(os::Environment::GetProcessorCount(), 1);
    s_Polling = new SocketPollingThread();
    s_WorkerPool = new ThreadPoolCompartment("Worker Pool", processors, processors * 10 + 20);
    s_IoPool = new ThreadPoolCompartment("Async I/O Pool", processors, processors * 10 + 20);
}

void ThreadPool::Cleanup()
{
    // The compartments stay: their background workers run until the thread
    // shutdown that follows ends them.
    if (s_Polling != nullptr)
        s_Polling->Stop();
}

void ThreadPool::WaitForWorkerThreads()
{
    // Attached workers have been ended and joined by now; the others were
    // refused their attach and are leaving. A worker that shuts the runtime
    // down does not wait for itself.
    const int32_t self = t_OnWorkerThread ? 1 : 0;
    while (s_RunningWorkerThreads.load(std::memory_order_acquire) > self)
        os::Thread::Sleep(1);
}

TarvicObject* NewAsyncResult(TarvicObject* delegate, void** params, TarvicObject* asyncCallback, TarvicObject* state)
{
    if (delegate == nullptr)
        Exception::RaiseNullReferenceException();
    if (s_ProcessAsyncReadHandler.Is(delegate->klass))
    {
        Exception::Raise(Exception::GetNotSupportedException("libtarvic/vm/ThreadPool(1035) : Unsupported internal call for "
                                                             "TARVIC:AsyncReadHandler - \"Async Process operations are not "
                                                             "supported by Tarvic\""));
    }
    const TarvicMethodInfo* invoke = DelegateInvokeMethod(delegate);

    auto* call = reinterpret_cast<TarvicAsyncCall*>(Object::New(g_CoreClasses.asyncCallClass));
    call->callback = asyncCallback;
    call->state = state;

    // Each argument pointer points to the value (a value type, or the slot of
    // a by-reference parameter) or is the reference; the array holds objects.
    const int32_t count = invoke->parametersCount;
    TarvicArray* arguments = Array::New(g_CoreClasses.objectClass, count);
    for (int32_t i = 0; i < count; ++i)
    {
        const TarvicType* type = invoke->parameters[i].parameterType;
        TarvicClass* klass = Class::FromType(type);
        if (params[i] == nullptr)
            continue;
        if (Class::IsValuetype(klass) || type->byref)
            Elements(arguments)[i] = Object::Box(klass, params[i]);
        else
            Elements(arguments)[i] = static_cast<TarvicObject*>(params[i]);
    }

    auto* asyncResult = reinterpret_cast<TarvicAsyncResult*>(Object::New(g_CoreClasses.asyncResultClass));
    asyncResult->asyncDelegate = delegate;
    asyncResult->data = intptr_t(gc::GCHandle::New(&arguments->obj, true));
    asyncResult->objectData = call;
    asyncResult->asyncState = state;

    return &asyncResult->obj;
}

TarvicObject* ThreadPool::BeginInvoke(TarvicObject* delegate, void** params, TarvicObject* asyncCallback, TarvicObject* state)
{
    if (s_WorkerPool == nullptr)
        Exception::Raise(Exception::GetInvalidOperationException("The thread pool is not running"));
    TarvicObject* const item = NewAsyncResult(delegate, params, asyncCallback, state);
    if (s_SocketAsyncCall.Is(delegate->klass) && state != nullptr)
    {
        auto* request = reinterpret_cast<TarvicSocketAsyncResult*>(state);
        request->asyncResult = item;
        const int32_t operation = request->operation;
        if ((operation == kSocketOperationAccept && request->blocking == 0) ||
            (operation < kSocketOperationsPolled && operation != kSocketOperationAccept))
            s_Polling->Submit(item);
        else
            s_IoPool->QueueWorkItem(item);
    }
    else if (s_SocketAsyncCall.Is(delegate->klass) || s_FileStreamWrite.Is(delegate->klass) || s_FileStreamRead.Is(delegate->klass))
        s_IoPool->QueueWorkItem(item);
    else
        s_WorkerPool->QueueWorkItem(item);
    return item;
}

TarvicObject* ThreadPool::EndInvoke(TarvicObject* item, void** outArgs)
{
    if (item == nullptr)
        Exception::RaiseNullReferenceException();
    auto* asyncResult = reinterpret_cast<TarvicAsyncResult*>(item);
    {
        MonitorScope monitor(item);
        if (asyncResult->endInvokeCalled != 0)
        {
            monitor.Exit();
            Exception::Raise(Exception::GetInvalidOperationException(kRepeatedEndInvokeMessage));
        }
        asyncResult->endInvokeCalled = 1;
    }
    // A call about to complete is waited for without an event: watch briefly,
    // then decide again under the monitor, which orders the decision against
    // the worker's wake-up.
    if (!SpinUntil([asyncResult] { return IsCompleted(asyncResult); }))
    {
        MonitorScope monitor(item);
        if (!IsCompleted(asyncResult))
        {
            if (asyncResult->handle == nullptr)
                asyncResult->handle = WaitHandle::NewManualResetEvent(false);
            os::Handle* handle = WaitHandle::GetPlatformHandle(asyncResult->handle);
            monitor.Exit();
            if (handle != nullptr)
                handle->Wait();
        }
    }

    TarvicAsyncCall* const call = asyncResult->objectData;
    if (TarvicObject* const exception = ExceptionSlot(call).load(std::memory_order_relaxed))
        Exception::Raise(exception);
    if (call->outArgs != nullptr && outArgs != nullptr)
    {
        const TarvicMethodInfo* invoke = DelegateInvokeMethod(asyncResult->asyncDelegate);
        int32_t next = 0;
        for (int32_t i = 0; i < invoke->parametersCount && uint32_t(next) < Array::GetLength(call->outArgs); ++i)
        {
            const TarvicType* type = invoke->parameters[i].parameterType;
            if (!type->byref)
                continue;
            TarvicObject* const value = Elements(call->outArgs)[next];
            void* const destination = outArgs[next++];
            if (destination == nullptr)
                continue;
            TarvicClass* klass = Class::FromType(type);
            if (Class::IsValuetype(klass))
            {
                if (value != nullptr)
                    std::memcpy(destination, Object::Unbox(value), size_t(Class::GetValueSize(klass)));
            }
            else
                *static_cast<TarvicObject**>(destination) = value;
        }
    }
    return call->result;
}
} // namespace tarvic::vm
