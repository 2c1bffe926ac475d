#include "Runtime/Allocator/KorvaDefaultAllocator.h"

#include <atomic>
#include <cstring>

#include "Runtime/Allocator/Internal/TrackerLock.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/PaddedBlock.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Reported once per process: on a large address space (and under the sanitizers'
// allocators, whose size classes sit in separate regions) blocks spread over
// many 4 GiB windows; they are still tracked.
std::atomic<bool> s_ReportedExtraWindow{false};

void ReportExtraWindow()
{
    if (!s_ReportedExtraWindow.exchange(true))
        LogMessage("Using memoryadresses from more that 16GB of memory", 0, "", __LINE__, kLogModeError);
}

template <class T> void Store(std::atomic<T>& counter, T value)
{
    counter.store(value, std::memory_order_relaxed);
}
template <class T> T Load(const std::atomic<T>& counter)
{
    return counter.load(std::memory_order_relaxed);
}
} // namespace

template <class LLAllocator> KorvaDefaultAllocator<LLAllocator>::KorvaDefaultAllocator(const char* name) : BaseAllocator(name)
{
}

template <class LLAllocator> KorvaDefaultAllocator<LLAllocator>::~KorvaDefaultAllocator() = default;

// The helpers below are forced inline: they sit on every allocation and free.
template <class LLAllocator>
__attribute__((always_inline)) inline void KorvaDefaultAllocator<LLAllocator>::Count(size_t size, int64_t tableBytes)
{
    const uint64_t used = Load(m_Used) + size;
    Store(m_Used, used);
    Store(m_Allocations, Load(m_Allocations) + 1);
    if (used > Load(m_Peak))
        Store(m_Peak, used);
    CountTables(tableBytes);
}

template <class LLAllocator>
__attribute__((always_inline)) inline void KorvaDefaultAllocator<LLAllocator>::Uncount(size_t size, int64_t tableBytes)
{
    Store(m_Used, Load(m_Used) - size);
    Store(m_Allocations, Load(m_Allocations) - 1);
    CountTables(tableBytes);
}

template <class LLAllocator> __attribute__((always_inline)) inline void KorvaDefaultAllocator<LLAllocator>::CountTables(int64_t tableBytes)
{
    // Tables come and go seldom: most operations skip the store.
    if (__builtin_expect(tableBytes != 0, 0))
        Store(m_TableBytes, Load(m_TableBytes) + static_cast<uint64_t>(tableBytes));
}

template <class LLAllocator> __attribute__((always_inline)) inline bool KorvaDefaultAllocator<LLAllocator>::Track(void* user, size_t size)
{
    bool openedExtraWindow = false;
    const bool tracked = TrackerLock::Add(m_Mutex, m_Tracker, user, openedExtraWindow,
                                          [&](int64_t bookKeeping, bool added)
                                          {
                                              if (added)
                                                  Count(size, bookKeeping);
                                              else
                                                  CountTables(bookKeeping);
                                          });
    // Logged outside the lock: logging allocates, possibly from this allocator.
    if (openedExtraWindow)
        ReportExtraWindow();
    return tracked;
}

template <class LLAllocator> __attribute__((always_inline)) inline bool KorvaDefaultAllocator<LLAllocator>::Untrack(void* user, size_t size)
{
    return TrackerLock::Remove(m_Mutex, m_Tracker, user, [&](int64_t bookKeeping) { Uncount(size, bookKeeping); });
}

template <class LLAllocator> void* KorvaDefaultAllocator<LLAllocator>::Allocate(size_t size, size_t alignment)
{
    size_t systemSize;
    if (!PaddedBlock::SystemSize(size, alignment, systemSize))
        return nullptr;
    void* system = LLAllocator::Malloc(systemSize);
    if (system == nullptr)
        return nullptr;
    // Tracked before the pad and header are written: nobody else knows the
    // address yet, and the lock then does not wait for those stores.
    void* user = PaddedBlock::UserBlockFor(system, alignment);
    if (!Track(user, size))
    {
        LLAllocator::Free(system, systemSize);
        return nullptr;
    }
    PaddedBlock::Layout(system, size, alignment);
    PaddedBlock::Poison(system, systemSize, user, size);
    return user;
}

template <class LLAllocator> void KorvaDefaultAllocator<LLAllocator>::Deallocate(void* block)
{
    TryDeallocate(block);
}

template <class LLAllocator> bool KorvaDefaultAllocator<LLAllocator>::TryDeallocate(void* block)
{
    if (block == nullptr)
        return true;
    size_t size = 0;
    // The tracker vouches for the block before its header is read.
    const bool owned = TrackerLock::Remove(m_Mutex, m_Tracker, block,
                                           [&](int64_t bookKeeping)
                                           {
                                               size = PaddedBlock::Size(block);
                                               Uncount(size, bookKeeping);
                                           });
    if (!owned)
        return false;
    PaddedBlock::Unpoison(block);
    LLAllocator::Free(PaddedBlock::SystemBlock(block), size);
    return true;
}

template <class LLAllocator> void* KorvaDefaultAllocator<LLAllocator>::Reallocate(void* block, size_t size, size_t alignment)
{
    if (block == nullptr)
        return Allocate(size, alignment);
    size_t systemSize;
    if (!PaddedBlock::SystemSize(size, alignment, systemSize))
        return nullptr;
    const size_t oldSize = PaddedBlock::Size(block);
    const size_t oldPad = PaddedBlock::Pad(block);
    void* oldSystem = PaddedBlock::SystemBlock(block);
    const size_t kept = oldSize < size ? oldSize : size;
    // With a smaller alignment than before the old pad may be longer than the new
    // block's slack: the system block must still reach the end of the payload that
    // is moved into place.
    if (systemSize < oldPad + PaddedBlock::kHeaderSize + kept)
        systemSize = oldPad + PaddedBlock::kHeaderSize + kept;

    // The old address leaves the tracker before realloc can hand it to another
    // thread; on failure it is tracked again.
    Untrack(block, oldSize);
    PaddedBlock::Unpoison(block);
    void* system = LLAllocator::Realloc(oldSystem, systemSize);
    if (system == nullptr)
    {
        // Still valid; if the tracker cannot take it back, its free is refused
        // and logged by the owner search rather than corrupting anything.
        Track(block, oldSize);
        PaddedBlock::Poison(oldSystem, oldPad + PaddedBlock::kHeaderSize + oldSize, block, oldSize);
        return nullptr;
    }

    char* base = static_cast<char*>(system);
    const size_t newPad = PaddedBlock::PadFor(system, alignment);
    if (newPad != oldPad)
        memmove(base + newPad + PaddedBlock::kHeaderSize, base + oldPad + PaddedBlock::kHeaderSize, kept);
    void* user = PaddedBlock::Layout(system, size, alignment);
    PaddedBlock::Poison(system, systemSize, user, size);
    // Realloc has already released the old block, so the new one is returned even
    // when the tracker cannot take it (its free then fails the owner search and is
    // logged instead of corrupting anything).
    Track(user, size);
    return user;
}

template <class LLAllocator> bool KorvaDefaultAllocator<LLAllocator>::Contains(const void* pointer) const
{
    SpinMutex::AutoLock lock(m_Mutex);
    return m_Tracker.Contains(pointer);
}

template <class LLAllocator> size_t KorvaDefaultAllocator<LLAllocator>::GetPtrSize(const void* block) const
{
    return PaddedBlock::Size(block);
}

template class KorvaDefaultAllocator<LowLevelAllocator>;
