// The "GC Finalizer" thread. The collector only queues finalizers (finalize on
// demand) and calls the notifier, which posts a semaphore of maximum count 1:
// any number of notifications before the thread's next wait make one pass, and
// every pass runs all that was queued by then.
#include <atomic>

#include "gc/GarbageCollector.h"
#include "gc/Internal/FinalizerPasses.h"
#include "os/Thread.h"
#include "os/WaitObject.h"
#include "Runtime/Logging/LogAssert.h"

namespace tarvic::gc
{
namespace
{
GCRuntimeHooks s_Hooks{};

// Made on the first start and never freed: the collector may notify at any time.
std::atomic<os::Semaphore*> s_WakeUp{nullptr};
os::Event* s_Started = nullptr;
os::Thread* s_Thread = nullptr;
std::atomic<bool> s_Stop{false};
std::atomic<uint32_t> s_PassCount{0};
// The finalizer's managed thread object. Its slot is fixed memory, since the
// collector does not scan this program's data.
TarvicThread** s_ManagedThread = nullptr;

std::atomic_ref<TarvicThread*> ManagedThreadSlot()
{
    return std::atomic_ref<TarvicThread*>(*s_ManagedThread);
}
} // namespace

uint32_t GetFinalizerPassCount()
{
    return s_PassCount.load(std::memory_order_acquire);
}

void GarbageCollector::SetRuntimeHooks(const GCRuntimeHooks& hooks)
{
    s_Hooks = hooks;
}

void GarbageCollector::RunFinalizer(void* object, void* /*data*/)
{
    if (s_Hooks.runObjectFinalizer != nullptr)
        s_Hooks.runObjectFinalizer(static_cast<TarvicObject*>(object));
}

void GarbageCollector::NotifyFinalizers()
{
    // Before the thread's first start the queue waits for InitializeFinalizer. A
    // refused post (a wake-up already pending) is the coalescing, not an error.
    os::Semaphore* const wakeUp = s_WakeUp.load(std::memory_order_acquire);
    if (wakeUp != nullptr)
        wakeUp->Post(1);
}

bool GarbageCollector::IsFinalizerThread(TarvicThread* thread)
{
    return thread != nullptr && s_ManagedThread != nullptr && ManagedThreadSlot().load(std::memory_order_acquire) == thread;
}

void FinalizerThread(void* /*argument*/)
{
    TarvicThread* managedThread = nullptr;
    if (s_Hooks.attachFinalizerThread != nullptr)
    {
        managedThread = s_Hooks.attachFinalizerThread();
    }
    else
    {
        int stackMarker = 0;
        GarbageCollector::RegisterThread(&stackMarker);
    }
    ManagedThreadSlot().store(managedThread, std::memory_order_release);
    os::Thread::GetCurrentThread()->SetName("GC Finalizer");
    s_Started->Set();

    while (!s_Stop.load(std::memory_order_acquire))
    {
        s_WakeUp.load(std::memory_order_relaxed)->Wait(false);
        GarbageCollector::InvokeFinalizers();
        s_PassCount.fetch_add(1, std::memory_order_acq_rel);
    }

    if (s_Hooks.detachFinalizerThread != nullptr)
        s_Hooks.detachFinalizerThread(managedThread);
    else
        GarbageCollector::UnregisterThread();
    ManagedThreadSlot().store(nullptr, std::memory_order_release);
}

void GarbageCollector::InitializeFinalizer()
{
    if (s_Thread != nullptr)
        return;
    // Finalizers queued before the thread exists run here.
    InvokeFinalizers();
    if (s_Started == nullptr)
    {
        s_Started = new os::Event(false, false);
        s_ManagedThread = static_cast<TarvicThread**>(AllocateFixed(sizeof(TarvicThread*), 0));
        s_WakeUp.store(new os::Semaphore(0, 1), std::memory_order_release);
    }
    s_Stop.store(false, std::memory_order_release);
    os::Thread* const thread = new os::Thread();
    if (thread->Run(&FinalizerThread, nullptr) != os::kErrorCodeSuccess)
    {
        ErrorString("The finalizer thread could not be started; finalizers run only when asked for.");
        delete thread;
        return;
    }
    s_Thread = thread;
    s_Started->Wait(false);
}

void GarbageCollector::UninitializeFinalizers()
{
    if (s_Thread == nullptr)
        return;
    s_Stop.store(true, std::memory_order_release);
    s_WakeUp.load(std::memory_order_relaxed)->Post(1);
    // A join that a queued callback cut short leaves the record to the thread,
    // which may still read it.
    if (s_Thread->Join() == os::kWaitStatusSuccess)
        delete s_Thread;
    s_Thread = nullptr;
}
} // namespace tarvic::gc
