#pragma once

#include "Runtime/Allocator/AddressTracker.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

namespace TrackerLock
{
// Holds a tracker's mutex for a scope. The sections it guards are a few table
// reads and writes, so a contended lock is usually free again within a few
// hundred cycles: trying a while first keeps the waiter off the system's
// sleep-and-wake path, which costs far more than the section itself.
class Guard
{
public:
    explicit Guard(Mutex& mutex) : m_Mutex(mutex)
    {
        if (m_Mutex.TryLock())
            return;
        // Waiting only reads the lock until it looks free, and backs off longer
        // after each miss: the lock's line stays with the thread that holds it,
        // which may then go on to its next section without a hand-over.
        int pauses = 1;
        for (int attempt = 0; attempt < kAttempts; ++attempt)
        {
            for (int i = 0; i < pauses; ++i)
                YieldProcessor();
            pauses = pauses < kMaxPauses ? pauses * 2 : pauses;
            if (!m_Mutex.LooksLocked() && m_Mutex.TryLock())
                return;
        }
        m_Mutex.Lock();
    }
    ~Guard() { m_Mutex.Unlock(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    static constexpr int kAttempts = 16;
    static constexpr int kMaxPauses = 512;
    Mutex& m_Mutex;
};

// Tracks an address under the mutex without allocating inside it: the tables
// the tracker lacks are made outside and the add is tried again. underLock runs
// under the mutex after every try with the bookkeeping bytes that try changed
// and whether the address is tracked now. Returns that last answer; false also
// when the system heap refused a table.
template <class UnderLock>
bool Add(Mutex& mutex, AddressTracker& tracker, const void* address, bool& openedExtraWindow, UnderLock underLock)
{
    AddressTracker::Spare spare;
    bool added = false;
    for (;;)
    {
        AddressTracker::Needs needs;
        AddressTracker::AddResult result;
        {
            Guard lock(mutex);
            int64_t bookKeeping = 0;
            if (!spare.IsEmpty())
                tracker.Donate(spare, bookKeeping);
            result = tracker.TryAdd(address, bookKeeping, openedExtraWindow, needs);
            added = result == AddressTracker::AddResult::kAdded;
            underLock(bookKeeping, added);
        }
        if (result != AddressTracker::AddResult::kNeedsTables || !AddressTracker::MakeSpare(needs, spare))
            break;
    }
    if (!spare.IsEmpty())
        AddressTracker::FreeSpare(spare);
    return added;
}
// Untracks an address under the mutex; underLock runs there with the
// bookkeeping bytes the removal changed, only when the address was tracked.
// Tables the reserve has no room for are freed outside. False when the address
// was not tracked.
template <class UnderLock> bool Remove(Mutex& mutex, AddressTracker& tracker, const void* address, UnderLock underLock)
{
    AddressTracker::Spare excess;
    // Only a hint to the cache, which never faults and decides nothing: an owner
    // that reads the block's header once the tracker vouched for it finds the
    // line there rather than waiting for it inside the lock.
    __builtin_prefetch(static_cast<const char*>(address) - 16);
    {
        Guard lock(mutex);
        int64_t bookKeeping = 0;
        if (!tracker.Remove(address, bookKeeping, excess))
            return false;
        underLock(bookKeeping);
    }
    if (!excess.IsEmpty())
        AddressTracker::FreeSpare(excess);
    return true;
}
} // namespace TrackerLock
