#pragma once

#include "Runtime/Allocator/AddressTracker.h"
#include "Runtime/Threads/Mutex.h"

namespace TrackerLock
{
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
            Mutex::AutoLock lock(mutex);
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
        Mutex::AutoLock lock(mutex);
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
