#include "Runtime/Allocator/KorvaDefaultAllocator.h"

#include <atomic>
#include <cstring>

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
    Store(m_Reserved, Load(m_Reserved) + size + kBlockOverhead);
    Store(m_BookKeeping, Load(m_BookKeeping) + kBlockOverhead + static_cast<uint64_t>(tableBytes));
    Store(m_Allocations, Load(m_Allocations) + 1);
    if (used > Load(m_Peak))
        Store(m_Peak, used);
}

template <class LLAllocator>
__attribute__((always_inline)) inline void KorvaDefaultAllocator<LLAllocator>::Uncount(size_t size, int64_t tableBytes)
{
    Store(m_Used, Load(m_Used) - size);
    Store(m_Reserved, Load(m_Reserved) - size - kBlockOverhead);
    Store(m_BookKeeping, Load(m_BookKeeping) - kBlockOverhead + static_cast<uint64_t>(tableBytes));
    Store(m_Allocations, Load(m_Allocations) - 1);
}

// The one place that changes the tracker and the statistics: on the thread
// holding the mutex, for its own section or another thread's.
template <class LLAllocator> __attribute__((always_inline)) inline void KorvaDefaultAllocator<LLAllocator>::Apply(Section& section)
{
    int64_t bookKeeping = 0;
    switch (section.kind)
    {
    case Section::Kind::kAddWithTables:
        m_Tracker.Donate(*section.spare, bookKeeping);
        [[fallthrough]];
    case Section::Kind::kAdd:
        section.added = m_Tracker.TryAdd(section.address, bookKeeping, section.openedExtraWindow, *section.needs);
        section.answer = section.added == AddressTracker::AddResult::kAdded;
        if (section.answer)
            Count(section.size, bookKeeping);
        else if (bookKeeping != 0)
            Store(m_BookKeeping, Load(m_BookKeeping) + static_cast<uint64_t>(bookKeeping));
        return;
    case Section::Kind::kRemove:
    case Section::Kind::kRemoveBlock:
        section.answer = m_Tracker.Remove(section.address, bookKeeping, *section.spare);
        if (!section.answer)
            return;
        // The tracker vouches for the block before its header is read.
        if (section.kind == Section::Kind::kRemoveBlock)
            section.size = PaddedBlock::Size(section.address);
        Uncount(section.size, bookKeeping);
        return;
    case Section::Kind::kContains:
        section.answer = m_Tracker.Contains(section.address);
        return;
    }
}

// Inline at every call, so that a caller's own section is reduced to its kind.
template <class LLAllocator>
__attribute__((always_inline)) inline void KorvaDefaultAllocator<LLAllocator>::ApplySection::operator()(Section& section) const
{
    owner->Apply(section);
}

template <class LLAllocator> __attribute__((always_inline)) inline bool KorvaDefaultAllocator<LLAllocator>::Track(void* user, size_t size)
{
    AddressTracker::Needs needs;
    Section section{.kind = Section::Kind::kAdd, .address = user, .size = size, .needs = &needs};
    m_Lock.Run(section);
    if (__builtin_expect(section.added == AddressTracker::AddResult::kNeedsTables, 0))
        return TrackWithNewTables(user, size, needs);
    // Logged outside the lock: logging allocates, possibly from this allocator.
    if (section.openedExtraWindow)
        ReportExtraWindow();
    return section.answer;
}

// The tables the tracker lacks are made outside the mutex and handed over with
// the add, which is tried again until it succeeds, is refused or the system
// heap refuses a table. A steady state never gets here.
template <class LLAllocator>
__attribute__((noinline)) bool KorvaDefaultAllocator<LLAllocator>::TrackWithNewTables(void* user, size_t size, AddressTracker::Needs needs)
{
    AddressTracker::Spare spare;
    bool added = false;
    bool openedExtraWindow = false;
    while (AddressTracker::MakeSpare(needs, spare))
    {
        Section section{.kind = Section::Kind::kAddWithTables, .address = user, .size = size, .needs = &needs, .spare = &spare};
        m_Lock.Run(section);
        added = section.answer;
        openedExtraWindow |= section.openedExtraWindow;
        if (section.added != AddressTracker::AddResult::kNeedsTables)
            break;
    }
    if (!spare.IsEmpty())
        AddressTracker::FreeSpare(spare);
    if (openedExtraWindow)
        ReportExtraWindow();
    return added;
}

template <class LLAllocator> __attribute__((always_inline)) inline bool KorvaDefaultAllocator<LLAllocator>::Untrack(void* user, size_t size)
{
    AddressTracker::Spare excess;
    Section section{.kind = Section::Kind::kRemove, .address = user, .size = size, .spare = &excess};
    m_Lock.Run(section);
    if (__builtin_expect(!excess.IsEmpty(), 0))
        AddressTracker::FreeSpare(excess);
    return section.answer;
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
    // Only a hint to the cache, which never faults and decides nothing: the
    // section that reads the block's header once the tracker vouched for it then
    // finds the line there rather than waiting for it inside the lock.
    __builtin_prefetch(static_cast<const char*>(block) - 16);
    AddressTracker::Spare excess;
    Section section{.kind = Section::Kind::kRemoveBlock, .address = block, .size = 0, .spare = &excess};
    m_Lock.Run(section);
    if (__builtin_expect(!excess.IsEmpty(), 0))
        AddressTracker::FreeSpare(excess);
    if (!section.answer)
        return false;
    const size_t size = section.size;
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
    void* system = LLAllocator::Realloc(oldSystem, systemSize);
    if (system == nullptr)
    {
        // Still valid; if the tracker cannot take it back, its free is refused
        // and logged by the owner search rather than corrupting anything.
        Track(block, oldSize);
        return nullptr;
    }

    char* base = static_cast<char*>(system);
    const size_t newPad = PaddedBlock::PadFor(system, alignment);
    if (newPad != oldPad)
        memmove(base + newPad + PaddedBlock::kHeaderSize, base + oldPad + PaddedBlock::kHeaderSize, kept);
    void* user = PaddedBlock::Layout(system, size, alignment);
    // Realloc has already released the old block, so the new one is returned even
    // when the tracker cannot take it (its free then fails the owner search and is
    // logged instead of corrupting anything).
    Track(user, size);
    return user;
}

template <class LLAllocator> bool KorvaDefaultAllocator<LLAllocator>::Contains(const void* pointer) const
{
    Section section{.kind = Section::Kind::kContains, .address = pointer, .size = 0};
    m_Lock.Run(section);
    return section.answer;
}

template <class LLAllocator> size_t KorvaDefaultAllocator<LLAllocator>::GetPtrSize(const void* block) const
{
    return PaddedBlock::Size(block);
}

template class KorvaDefaultAllocator<LowLevelAllocator>;
