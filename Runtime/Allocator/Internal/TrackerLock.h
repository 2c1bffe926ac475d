#pragma once

#include "Runtime/Allocator/AddressTracker.h"

namespace TrackerLock
{
// What Add does once the tracker lacks tables: they are made outside the mutex
// and the add is tried again, until it succeeds, is refused or the system heap
// refuses a table. Kept out of line: a steady state never gets here.
template <class MutexType, class UnderLock>
__attribute__((noinline)) bool AddWithNewTables(MutexType& mutex, AddressTracker& tracker, const void* address, bool& openedExtraWindow,
                                                AddressTracker::Needs needs, UnderLock& underLock)
{
    AddressTracker::Spare spare;
    bool added = false;
    while (AddressTracker::MakeSpare(needs, spare))
    {
        AddressTracker::AddResult result;
        {
            typename MutexType::AutoLock lock(mutex);
            int64_t bookKeeping = 0;
            tracker.Donate(spare, bookKeeping);
            result = tracker.TryAdd(address, bookKeeping, openedExtraWindow, needs);
            added = result == AddressTracker::AddResult::kAdded;
            underLock(bookKeeping, added);
        }
        if (result != AddressTracker::AddResult::kNeedsTables)
            break;
    }
    if (!spare.IsEmpty())
        AddressTracker::FreeSpare(spare);
    return added;
}

// Add once the leaf was missing: the path may have come meanwhile, or still
// lacks tables.
template <class MutexType, class UnderLock>
__attribute__((noinline)) bool AddWithPath(MutexType& mutex, AddressTracker& tracker, const void* address, bool& openedExtraWindow,
                                           UnderLock& underLock)
{
    AddressTracker::Needs needs;
    AddressTracker::AddResult result;
    {
        typename MutexType::AutoLock lock(mutex);
        int64_t bookKeeping = 0;
        result = tracker.TryAdd(address, bookKeeping, openedExtraWindow, needs);
        underLock(bookKeeping, result == AddressTracker::AddResult::kAdded);
    }
    if (result != AddressTracker::AddResult::kNeedsTables)
        return result == AddressTracker::AddResult::kAdded;
    return AddWithNewTables(mutex, tracker, address, openedExtraWindow, needs, underLock);
}

// Tracks an address under the mutex without allocating inside it. underLock
// runs under the mutex after every try with the bookkeeping bytes that try
// changed and whether the address is tracked now. Returns that last answer;
// false also when the system heap refused a table.
// Forced inline like Remove: it sits on every allocation.
template <class MutexType, class UnderLock>
__attribute__((always_inline)) inline bool Add(MutexType& mutex, AddressTracker& tracker, const void* address, bool& openedExtraWindow,
                                               UnderLock underLock)
{
    // The block's leaf exists: nothing else to set up, and the rest stays out
    // of the caller's frame.
    {
        typename MutexType::AutoLock lock(mutex);
        if (__builtin_expect(tracker.AddToLeaf(address), 1))
        {
            underLock(int64_t(0), true);
            return true;
        }
    }
    return AddWithPath(mutex, tracker, address, openedExtraWindow, underLock);
}

// Untracks an address under the mutex; underLock runs there with the
// bookkeeping bytes the removal changed, only when the address was tracked.
// Tables the reserve has no room for are freed outside. False when the address
// was not tracked.
// Forced inline: it sits on every free.
template <class MutexType, class UnderLock>
__attribute__((always_inline)) inline bool Remove(MutexType& mutex, AddressTracker& tracker, const void* address, UnderLock underLock)
{
    AddressTracker::Spare excess;
    // Only a hint to the cache, which never faults and decides nothing: an owner
    // that reads the block's header once the tracker vouched for it finds the
    // line there rather than waiting for it inside the lock.
    __builtin_prefetch(static_cast<const char*>(address) - 16);
    {
        typename MutexType::AutoLock lock(mutex);
        int64_t bookKeeping = 0;
        if (!tracker.Remove(address, bookKeeping, excess))
            return false;
        underLock(bookKeeping);
    }
    if (__builtin_expect(!excess.IsEmpty(), 0))
        AddressTracker::FreeSpare(excess);
    return true;
}
} // namespace TrackerLock
