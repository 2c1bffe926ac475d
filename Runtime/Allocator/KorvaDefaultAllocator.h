#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/AddressTracker.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/Internal/SpinMutex.h"

// The allocator of most heap labels: padded blocks straight from the system heap,
// with an address tracker that answers ownership without touching the block.
// The mutex guards the statistics and the tracker only; the system heap is
// thread-safe by itself.
//
// Layout, by cache line: the first holds what every caller reads (the virtual
// table pointer, the name); the second the mutex and the statistics, which only
// the thread holding the mutex writes; then the tracker, whose windows and upper
// tables are read by all and written only when a table comes or goes. Written
// lines are thus never shared with lines other threads read on their way in,
// and a thread that takes the mutex again finds everything it writes still in
// its own cache (the tracker's memo line is written too, when a lookup misses
// it). The statistics are kept here rather than in the base for that reason;
// the getters read them without the lock.
template <class LLAllocator> class alignas(64) KorvaDefaultAllocator : public BaseAllocator
{
public:
    explicit KorvaDefaultAllocator(const char* name);
    ~KorvaDefaultAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* block, size_t size, size_t alignment) override;
    void Deallocate(void* block) override;
    // The ownership test, the untracking and the statistics under one lock.
    bool TryDeallocate(void* block) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* block) const override;
    void HoldForWorldStop(LockRank pass) override
    {
        if (pass == LockRank::kAddressTracker)
            m_Mutex.HoldForWorldStop();
    }
    void ReleaseAfterWorldStop() override { m_Mutex.ReleaseAfterWorldStop(); }

    size_t GetAllocatedMemorySize() const override { return m_Used.load(std::memory_order_relaxed); }
    // Derived when read: every block adds its overhead to both, so only the
    // used bytes, the count and the table bytes are written per operation.
    size_t GetReservedMemorySize() const override { return m_Used.load(std::memory_order_relaxed) + BlockOverheadBytes(); }
    size_t GetPeakAllocatedMemorySize() const override { return m_Peak.load(std::memory_order_relaxed); }
    size_t GetBookKeepingMemorySize() const override { return BlockOverheadBytes() + m_TableBytes.load(std::memory_order_relaxed); }
    uint32_t GetNumberOfAllocations() const override { return m_Allocations.load(std::memory_order_relaxed); }

    // Per block: the 23 bytes of pad and header counted by the statistics.
    static constexpr size_t kBlockOverhead = 23;

private:
    // Track and count a block, or uncount and untrack it, under one lock. Track
    // returns false when the tracker could not take the block, Untrack when the
    // block was not tracked (nothing is counted then).
    bool Track(void* user, size_t size);
    bool Untrack(void* user, size_t size);
    size_t BlockOverheadBytes() const { return size_t(m_Allocations.load(std::memory_order_relaxed)) * kBlockOverhead; }
    // Under the mutex. Relaxed loads and stores: one writer at a time.
    void Count(size_t size, int64_t tableBytes);
    void Uncount(size_t size, int64_t tableBytes);
    void CountTables(int64_t tableBytes);

    alignas(64) mutable SpinMutex m_Mutex;
    std::atomic<uint32_t> m_Allocations{0};
    std::atomic<uint64_t> m_Used{0};
    std::atomic<uint64_t> m_Peak{0};
    // The tracker's tables and window room.
    std::atomic<uint64_t> m_TableBytes{0};
    alignas(64) AddressTracker m_Tracker;
};
