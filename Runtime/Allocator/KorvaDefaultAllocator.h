#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/AddressTracker.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/Internal/CombiningLock.h"

// The allocator of most heap labels: padded blocks straight from the system heap,
// with an address tracker that answers ownership without touching the block.
// The mutex guards the statistics and the tracker only; the system heap is
// thread-safe by itself.
//
// Every tracker and statistics change is one section record run through a
// combining lock: a thread that finds the mutex held leaves its record to the
// holder, which applies it before it releases. Sections stay exclusive and in
// one order, so the peak and the counts stay exact.
//
// Layout, by cache line: the first holds what every caller reads (the virtual
// table pointer, the name); then the lock word, which waiters read, and the
// waiters' slots, one line each; then the statistics and the tracker, which
// only the holder writes (the tracker's windows and upper tables change only
// when a table comes or goes). A holder that applies a batch of sections thus
// finds everything it writes in its own cache. The statistics are kept here
// rather than in the base for that reason; the getters read them without the
// lock.
template <class LLAllocator> class alignas(64) KorvaDefaultAllocator : public BaseAllocator
{
public:
    explicit KorvaDefaultAllocator(const char* name);
    ~KorvaDefaultAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* block, size_t size, size_t alignment) override;
    void Deallocate(void* block) override;
    // The ownership test, the untracking and the statistics in one section.
    bool TryDeallocate(void* block) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* block) const override;

    size_t GetAllocatedMemorySize() const override { return m_Used.load(std::memory_order_relaxed); }
    size_t GetReservedMemorySize() const override { return m_Reserved.load(std::memory_order_relaxed); }
    size_t GetPeakAllocatedMemorySize() const override { return m_Peak.load(std::memory_order_relaxed); }
    size_t GetBookKeepingMemorySize() const override { return m_BookKeeping.load(std::memory_order_relaxed); }
    uint32_t GetNumberOfAllocations() const override { return m_Allocations.load(std::memory_order_relaxed); }

    // Per block: the 23 bytes of pad and header counted by the statistics.
    static constexpr size_t kBlockOverhead = 23;

private:
    // One section under the mutex: what to do, and its answers.
    struct Section
    {
        enum class Kind : uint8_t
        {
            // Track and count a block of size bytes.
            kAdd,
            // The same, first handing the tracker the tables in spare.
            kAddWithTables,
            // Uncount and untrack a block of size bytes.
            kRemove,
            // The same for a block whose size is read once the tracker vouched
            // for it (size is an answer then).
            kRemoveBlock,
            kContains,
        };
        Kind kind;
        // Added, removed or contained.
        bool answer = false;
        bool openedExtraWindow = false;
        AddressTracker::AddResult added = AddressTracker::AddResult::kRefused;
        const void* address;
        size_t size;
        // Adds: what tables are missing. Removes: released tables to free
        // outside the lock. Tables handed in: what the tracker did not take.
        AddressTracker::Needs* needs = nullptr;
        AddressTracker::Spare* spare = nullptr;
    };
    struct ApplySection
    {
        KorvaDefaultAllocator* owner;
        void operator()(Section& section) const;
        // Only a hint to the cache, which never faults and decides nothing: a
        // block's header, read once the tracker vouched for the block, is then
        // on its way while the batch's earlier sections run.
        void Prepare(const Section& section) const
        {
            if (section.kind == Section::Kind::kRemoveBlock)
                __builtin_prefetch(static_cast<const char*>(section.address) - 16);
        }
    };

    void Apply(Section& section);
    // Track and count a block, or uncount and untrack it. Track returns false
    // when the tracker could not take the block, Untrack when the block was not
    // tracked (nothing is counted then).
    bool Track(void* user, size_t size);
    bool TrackWithNewTables(void* user, size_t size, AddressTracker::Needs needs);
    bool Untrack(void* user, size_t size);
    // Under the mutex. Relaxed loads and stores: one writer at a time.
    void Count(size_t size, int64_t tableBytes);
    void Uncount(size_t size, int64_t tableBytes);

    alignas(64) mutable CombiningLock<Section, ApplySection> m_Lock{ApplySection{this}};
    alignas(64) std::atomic<uint32_t> m_Allocations{0};
    std::atomic<uint64_t> m_Used{0};
    std::atomic<uint64_t> m_Reserved{0};
    std::atomic<uint64_t> m_Peak{0};
    std::atomic<uint64_t> m_BookKeeping{0};
    AddressTracker m_Tracker;
};
