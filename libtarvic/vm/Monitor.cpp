#include "libtarvic/include/vm/Monitor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>

#include "libtarvic/include/utils/AtomicStack.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Thread.h"
#include "libtarvic/os/Thread.h"
#include "libtarvic/os/WaitObject.h"

// The owner word, the object's monitor word, the waiter count and the wait
// list are the only words threads share without a lock. Every access names its
// order: an enter that finds the owner free and an exit that looks for
// waiters each write one word and then read the other, so those pairs are
// sequentially consistent (acquire and release alone would let both miss each
// other on a weakly ordered processor, leaving a waiter asleep).

namespace tarvic::vm
{
namespace
{
constexpr uint64_t kUnowned = 0;
// In the free list or being detached.
constexpr uint64_t kRetired = ~uint64_t(0);
constexpr uint32_t kMaximumSemaphoreCount = 0x7FFFFFFF;

// One thread in Wait: pulsed through its event.
struct MonitorWaitRecord
{
    MonitorWaitRecord() { freeLink.SetData(0, this); }

    AtomicNode freeLink;
    std::atomic<MonitorWaitRecord*> next{nullptr};
    os::Event event{true, false};
    std::atomic<int32_t> inUse{0};
};
} // namespace
} // namespace tarvic::vm

struct TarvicMonitorData
{
    TarvicMonitorData() { freeLink.SetData(0, this); }

    AtomicNode freeLink;
    std::atomic<uint64_t> owner{tarvic::vm::kRetired};
    // Read and written by the owner only.
    uint32_t recursion = 1;
    tarvic::os::Semaphore semaphore{0, tarvic::vm::kMaximumSemaphoreCount};
    std::atomic<uint32_t> enterWaiters{0};
    // Set by a waiter that leaves a record being detached.
    tarvic::os::Event detachedEvent{true, false};
    // Newest first; changed only by the thread that holds the monitor.
    std::atomic<tarvic::vm::MonitorWaitRecord*> waitList{nullptr};
};

namespace tarvic::vm
{
namespace
{
utils::AtomicStack& FreeRecords()
{
    static utils::AtomicStack* s_Stack = new utils::AtomicStack();
    return *s_Stack;
}

utils::AtomicStack& FreeWaitRecords()
{
    static utils::AtomicStack* s_Stack = new utils::AtomicStack();
    return *s_Stack;
}

// A recycled record of the free list, else a new one; records keep themselves
// in their node's first data word.
template <typename Record> Record* TakeFrom(utils::AtomicStack& freeList)
{
    if (AtomicNode* node = freeList.Pop())
        return static_cast<Record*>(node->GetData(0));
    return new Record();
}

std::atomic_ref<TarvicMonitorData*> MonitorWord(TarvicObject* object)
{
    return std::atomic_ref<TarvicMonitorData*>(object->monitor);
}

void SetWaitSleepJoin(bool waiting)
{
    TarvicThread* const thread = Thread::Current();
    if (thread == nullptr)
        return;
    if (waiting)
        Thread::SetState(thread, kThreadStateWaitSleepJoin);
    else
        Thread::ClrState(thread, kThreadStateWaitSleepJoin);
}

uint32_t WaitTime(int32_t timeoutMs)
{
    return timeoutMs < 0 ? os::kInfinite : uint32_t(timeoutMs);
}

// Frees the owner word and wakes one thread waiting to enter, if any.
void HandOver(TarvicMonitorData* record)
{
    record->owner.store(kUnowned, std::memory_order_seq_cst);
    if (record->enterWaiters.load(std::memory_order_seq_cst) != 0)
        record->semaphore.Post(1);
}

// Takes a free record for the object. The caller read the record from the
// object's header earlier and it may have moved to another object since; the
// header is read again once the record is ours (its attachment cannot change
// then), and a record of another object is given back.
bool TryTakeOwner(TarvicMonitorData* record, TarvicObject* object, uint64_t self)
{
    uint64_t expected = kUnowned;
    if (!record->owner.compare_exchange_strong(expected, self, std::memory_order_seq_cst, std::memory_order_relaxed))
        return false;
    if (MonitorWord(object).load(std::memory_order_seq_cst) == record)
        return true;
    HandOver(record);
    return false;
}

TarvicMonitorData* OwnedRecord(TarvicObject* object)
{
    TarvicMonitorData* record = MonitorWord(object).load(std::memory_order_acquire);
    if (record == nullptr)
        Exception::Raise(Exception::GetSynchronizationLockException("Object is not locked."));
    if (record->owner.load(std::memory_order_relaxed) != os::Thread::CurrentThreadId())
        Exception::Raise(Exception::GetSynchronizationLockException("Object has not been locked by this thread."));
    return record;
}

// The last holder leaves with nobody waiting: the record leaves the object and
// goes back to the free list once every thread still counted as waiting to
// enter has seen that.
void Detach(TarvicObject* object, TarvicMonitorData* record)
{
    MonitorWord(object).exchange(nullptr, std::memory_order_seq_cst);
    // The event only paces the loop below, so the common detach with nobody
    // counted skips it. A stale signal ends one pause early and nothing more.
    uint32_t waiters = record->enterWaiters.load(std::memory_order_seq_cst);
    if (waiters != 0)
        record->detachedEvent.Reset();
    for (; waiters != 0; waiters = record->enterWaiters.load(std::memory_order_seq_cst))
    {
        record->semaphore.Post(waiters);
        record->detachedEvent.Wait(1, false);
    }
    record->owner.store(kRetired, std::memory_order_release);
    FreeRecords().Push(&record->freeLink);
}

enum class EnterWait
{
    Entered,
    TimedOut,
    Detached,
};

// Waits on the record's semaphore until the monitor is ours, the time-out
// passes or the record leaves the object. The waiter count and the state bit
// are undone on every way out, an exception of the wait included.
EnterWait WaitToEnter(TarvicMonitorData* record, TarvicObject* object, uint64_t self, int32_t timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    record->enterWaiters.fetch_add(1, std::memory_order_seq_cst);
    SetWaitSleepJoin(true);
    auto leave = [record]
    {
        const uint32_t before = record->enterWaiters.fetch_sub(1, std::memory_order_seq_cst);
        SetWaitSleepJoin(false);
        return before == 1;
    };
    while (MonitorWord(object).load(std::memory_order_seq_cst) == record)
    {
        if (TryTakeOwner(record, object, self))
        {
            leave();
            return EnterWait::Entered;
        }
        // Each retry waits only for what is left of the time-out.
        uint32_t wait = os::kInfinite;
        if (timeoutMs >= 0)
        {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = uint32_t(std::max<int64_t>(left, 0));
        }
        os::WaitStatus status = os::kWaitStatusTimeout;
        if (wait != 0)
        {
            try
            {
                status = record->semaphore.Wait(wait, true);
            }
            catch (...)
            {
                leave();
                throw;
            }
        }
        if (status != os::kWaitStatusTimeout)
            continue;
        const bool lastWaiter = leave();
        if (lastWaiter && MonitorWord(object).load(std::memory_order_seq_cst) == record && TryTakeOwner(record, object, self))
            return EnterWait::Entered;
        if (MonitorWord(object).load(std::memory_order_seq_cst) != record)
            record->detachedEvent.Set();
        return EnterWait::TimedOut;
    }
    leave();
    record->detachedEvent.Set();
    return EnterWait::Detached;
}

void UnlinkWaiter(TarvicMonitorData* record, MonitorWaitRecord* waiter)
{
    std::atomic<MonitorWaitRecord*>* link = &record->waitList;
    for (MonitorWaitRecord* entry = link->load(std::memory_order_acquire); entry != nullptr; entry = link->load(std::memory_order_acquire))
    {
        if (entry == waiter)
        {
            link->store(waiter->next.load(std::memory_order_relaxed), std::memory_order_release);
            return;
        }
        link = &entry->next;
    }
}
} // namespace

bool Monitor::TryEnter(TarvicObject* object, int32_t timeoutMs)
{
    const uint64_t self = os::Thread::CurrentThreadId();
    for (;;)
    {
        TarvicMonitorData* record = MonitorWord(object).load(std::memory_order_acquire);
        if (record == nullptr)
        {
            record = TakeFrom<TarvicMonitorData>(FreeRecords());
            // The record is private until the exchange below publishes it.
            record->owner.exchange(self, std::memory_order_relaxed);
            TarvicMonitorData* expected = nullptr;
            if (MonitorWord(object).compare_exchange_strong(expected, record, std::memory_order_seq_cst, std::memory_order_acquire))
                return true;
            record->owner.store(kRetired, std::memory_order_relaxed);
            FreeRecords().Push(&record->freeLink);
            continue;
        }
        // Only this thread writes its own id, so reading it back needs no order.
        if (record->owner.load(std::memory_order_relaxed) == self)
        {
            if (MonitorWord(object).load(std::memory_order_acquire) != record)
                continue;
            ++record->recursion;
            return true;
        }
        if (TryTakeOwner(record, object, self))
            return true;
        if (timeoutMs == 0)
            return false;
        switch (WaitToEnter(record, object, self, timeoutMs))
        {
        case EnterWait::Entered:
            return true;
        case EnterWait::TimedOut:
            return false;
        case EnterWait::Detached:
            break;
        }
    }
}

void Monitor::Exit(TarvicObject* object)
{
    TarvicMonitorData* record = OwnedRecord(object);
    if (record->recursion > 1)
    {
        --record->recursion;
        return;
    }
    if (record->enterWaiters.load(std::memory_order_seq_cst) == 0 && record->waitList.load(std::memory_order_acquire) == nullptr)
        Detach(object, record);
    else
        HandOver(record);
}

bool Monitor::Wait(TarvicObject* object, int32_t timeoutMs)
{
    TarvicMonitorData* record = OwnedRecord(object);
    const uint32_t savedRecursion = record->recursion;
    record->recursion = 1;

    bool signalled = true;
    std::exception_ptr heldBack;
    MonitorWaitRecord* waiter = nullptr;
    if (timeoutMs != 0)
    {
        waiter = TakeFrom<MonitorWaitRecord>(FreeWaitRecords());
        waiter->inUse.store(1, std::memory_order_relaxed);
        MonitorWaitRecord* head = record->waitList.load(std::memory_order_relaxed);
        do
            waiter->next.store(head, std::memory_order_relaxed);
        while (!record->waitList.compare_exchange_weak(head, waiter, std::memory_order_release, std::memory_order_relaxed));
        Exit(object);
        SetWaitSleepJoin(true);
        try
        {
            signalled = waiter->event.Wait(WaitTime(timeoutMs), true) != os::kWaitStatusTimeout;
        }
        catch (...)
        {
            heldBack = std::current_exception();
        }
        SetWaitSleepJoin(false);
    }
    else
    {
        Exit(object);
    }

    // The monitor is held again before anything leaves: an exception of this
    // wait too is held back until then.
    for (;;)
    {
        try
        {
            Enter(object);
            break;
        }
        catch (...)
        {
            if (!heldBack)
                heldBack = std::current_exception();
        }
    }

    // While this thread's wait record was listed the record stayed attached, so
    // the record held now is the one to unlink from.
    TarvicMonitorData* held = MonitorWord(object).load(std::memory_order_acquire);
    held->recursion = savedRecursion;
    if (waiter != nullptr)
    {
        UnlinkWaiter(held, waiter);
        waiter->inUse.store(0, std::memory_order_relaxed);
        waiter->event.Reset();
        FreeWaitRecords().Push(&waiter->freeLink);
    }
    if (heldBack)
        std::rethrow_exception(heldBack);
    return signalled;
}

void Monitor::Pulse(TarvicObject* object)
{
    TarvicMonitorData* record = OwnedRecord(object);
    MonitorWaitRecord* head = record->waitList.load(std::memory_order_acquire);
    while (head != nullptr && !record->waitList.compare_exchange_weak(head, head->next.load(std::memory_order_relaxed),
                                                                      std::memory_order_acq_rel, std::memory_order_acquire))
    {
    }
    if (head != nullptr)
        head->event.Set();
}

void Monitor::PulseAll(TarvicObject* object)
{
    TarvicMonitorData* record = OwnedRecord(object);
    MonitorWaitRecord* waiter = record->waitList.exchange(nullptr, std::memory_order_acq_rel);
    while (waiter != nullptr)
    {
        // The waiter cannot reuse its record before this thread leaves the
        // monitor, but read the link first all the same.
        MonitorWaitRecord* next = waiter->next.load(std::memory_order_relaxed);
        waiter->event.Set();
        waiter = next;
    }
}

bool Monitor::IsAcquired(TarvicObject* object)
{
    const TarvicMonitorData* record = MonitorWord(object).load(std::memory_order_acquire);
    if (record == nullptr)
        return false;
    const uint64_t owner = record->owner.load(std::memory_order_acquire);
    return owner != kUnowned && owner != kRetired;
}
} // namespace tarvic::vm
