#pragma once

// One compartment of the thread pool: its queue of AsyncResult objects, its
// worker threads and the semaphore they idle on. The runtime has two; tests
// make their own with small limits.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "libtarvic/os/FastMutex.h"
#include "Runtime/Threads/LockRank.h"
#include "libtarvic/vm/Internal/FixedList.h"
#include "libtarvic/os/WaitObject.h"

struct TarvicObject;
struct TarvicThread;

namespace tarvic::vm
{
// A FIFO of AsyncResult objects whose nodes live in fixed collector memory, so
// the queued objects stay alive. Not synchronised: its owner's lock guards it.
class AsyncResultQueue
{
public:
    AsyncResultQueue() = default;
    ~AsyncResultQueue();
    AsyncResultQueue(const AsyncResultQueue&) = delete;
    AsyncResultQueue& operator=(const AsyncResultQueue&) = delete;

    void Push(TarvicObject* asyncResult);
    // Null when empty.
    TarvicObject* Pop();
    int32_t Length() const { return m_Length; }

private:
    struct Node;
    static constexpr int32_t kMaxSpareNodes = 64;
    Node* m_Head = nullptr;
    Node* m_Tail = nullptr;
    int32_t m_Length = 0;
    // Emptied nodes kept for reuse.
    Node* m_Spare = nullptr;
    int32_t m_SpareCount = 0;
};

class ThreadPoolCompartment
{
public:
    // The name is kept, not copied.
    ThreadPoolCompartment(const char* name, int32_t minimumThreads, int32_t maximumThreads);
    ~ThreadPoolCompartment();
    ThreadPoolCompartment(const ThreadPoolCompartment&) = delete;
    ThreadPoolCompartment& operator=(const ThreadPoolCompartment&) = delete;

    // Appends the AsyncResult and wakes an idle worker, or starts a new one
    // when none idles and the maximum allows it (a pool thread always may).
    void QueueWorkItem(TarvicObject* asyncResult);

    const char* Name() const { return m_Name; }
    int32_t MinimumThreads() const { return m_MinimumThreads; }
    int32_t MaximumThreads() const { return m_MaximumThreads; }
    int32_t WorkerCount();
    int32_t QueueLength();
    int32_t IdleThreads() const { return m_IdleThreads.load(std::memory_order_acquire); }

    // The worker's body, on its own native thread.
    void RunWorker();

private:
    // The first item, or null; woken: the caller's wait ended with a posted
    // wake-up, which this take counts as done.
    TarvicObject* TakeItem(bool woken);
    // Under m_Lock: the first item, or null. A worker that was not woken
    // leaves as many items as wake-ups are pending. When more is left than
    // the workers on their way cover and none is being woken, the caller posts
    // one wake-up (passWake), already counted as pending.
    TarvicObject* TakeLocked(bool woken, bool& passWake);
    // Under m_Lock: queued items that workers watching, being woken or being
    // started will take.
    int32_t CoveredItems() const { return m_SpinningWorkers + m_PendingWakes + m_StartingWorkers; }
    // A worker that found the queue empty watches it for a short while before
    // it sleeps, so that work queued meanwhile needs no semaphore round trip.
    // The item it took, or null once it stopped watching.
    TarvicObject* SpinForItem();
    // The new number of workers.
    int32_t RegisterWorker(TarvicThread* thread);
    void UnregisterWorker(TarvicThread* thread);
    bool StartWorker();

    const char* m_Name;
    int32_t m_MinimumThreads;
    int32_t m_MaximumThreads;
    std::atomic<int32_t> m_IdleThreads{0};
    os::Semaphore m_Semaphore;
    os::FastMutex m_Lock{LockRank::kThreadPool};
    // Guarded by m_Lock. Started workers count against the maximum from their
    // start, before they register.
    AsyncResultQueue m_Queue;
    FixedList<TarvicThread> m_Workers;
    int32_t m_StartingWorkers = 0;
    // Workers watching the queue (guarded by m_Lock); each takes one item
    // before it stops, so work they cover is neither posted nor given a new
    // worker.
    int32_t m_SpinningWorkers = 0;
    // Posts of the semaphore no worker has woken from yet (guarded by m_Lock).
    int32_t m_PendingWakes = 0;
    // The queue's length as last written under m_Lock, read by the watching
    // workers without it.
    std::atomic<int32_t> m_QueuedItems{0};
};

// Runs one work item on the calling thread: the call, its callback, the
// completion and the wake-up of a waiting EndInvoke.
void RunAsyncCall(TarvicObject* asyncResult);
// The AsyncResult of a call of the delegate, not queued anywhere; the
// argument pointers are those of the delegate's Invoke.
TarvicObject* NewAsyncResult(TarvicObject* delegate, void** params, TarvicObject* asyncCallback, TarvicObject* state);
// The runtime's compartments, null before the pool starts.
ThreadPoolCompartment* WorkerPoolCompartment();
ThreadPoolCompartment* AsyncIoPoolCompartment();
} // namespace tarvic::vm
