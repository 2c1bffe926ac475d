#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Threads/LockRank.h"

class StackAllocator;

// The interface of every allocator the memory manager routes labels to.
//
// Statistics are written by one thread at a time (each allocator serialises its
// writers with its own lock, or belongs to one thread) and may be read from any
// thread, so they are relaxed atomics updated by load and store.
class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator();
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    virtual void* Allocate(size_t size, size_t alignment) = 0;
    // On failure null is returned and the block stays valid.
    virtual void* Reallocate(void* block, size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* block) = 0;
    // Frees the block when this allocator owns it.
    virtual bool TryDeallocate(void* block);
    virtual bool Contains(const void* pointer) const = 0;
    virtual size_t GetPtrSize(const void* block) const = 0;
    // Whether the allocator is usable on the calling thread.
    virtual bool IsAssigned() const { return true; }
    virtual bool CheckIntegrity() { return true; }

    virtual size_t GetAllocatedMemorySize() const { return m_UsedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetReservedMemorySize() const { return m_ReservedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetPeakAllocatedMemorySize() const { return m_PeakUsedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetBookKeepingMemorySize() const { return m_BookKeepingBytes.load(std::memory_order_relaxed); }
    virtual uint32_t GetNumberOfAllocations() const { return m_NumberOfAllocations.load(std::memory_order_relaxed); }

    virtual void ThreadInitialize(StackAllocator*) {}
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool /*cleanup*/) {}

    // The world stop's hold of the allocator's lock (WorldStop.cpp), in the
    // pass of that lock's rank; the holding thread's own calls then pass. An
    // allocator without a lock, or of one thread, takes nothing.
    virtual void HoldForWorldStop(LockRank /*pass*/) {}
    virtual void ReleaseAfterWorldStop() {}

    const char* GetName() const { return m_Name; }
    uint32_t GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

protected:
    // Callers hold the allocator's lock or are its only thread. Inline: they sit
    // on every allocation path.
    void RegisterAllocation(size_t usedBytes, size_t bookKeepingBytes, size_t reservedBytes)
    {
        const uint64_t used = m_UsedBytes.load(std::memory_order_relaxed) + usedBytes;
        m_UsedBytes.store(used, std::memory_order_relaxed);
        Add(m_BookKeepingBytes, static_cast<int64_t>(bookKeepingBytes));
        if (reservedBytes != 0)
            Add(m_ReservedBytes, static_cast<int64_t>(reservedBytes));
        m_NumberOfAllocations.store(m_NumberOfAllocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        if (used > m_PeakUsedBytes.load(std::memory_order_relaxed))
            m_PeakUsedBytes.store(used, std::memory_order_relaxed);
    }
    void RegisterDeallocation(size_t usedBytes, size_t bookKeepingBytes, size_t reservedBytes)
    {
        Add(m_UsedBytes, -static_cast<int64_t>(usedBytes));
        Add(m_BookKeepingBytes, -static_cast<int64_t>(bookKeepingBytes));
        if (reservedBytes != 0)
            Add(m_ReservedBytes, -static_cast<int64_t>(reservedBytes));
        m_NumberOfAllocations.store(m_NumberOfAllocations.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    }
    static void Add(std::atomic<uint64_t>& counter, int64_t delta)
    {
        counter.store(counter.load(std::memory_order_relaxed) + static_cast<uint64_t>(delta), std::memory_order_relaxed);
    }
    void UpdatePeak()
    {
        const uint64_t used = m_UsedBytes.load(std::memory_order_relaxed);
        if (used > m_PeakUsedBytes.load(std::memory_order_relaxed))
            m_PeakUsedBytes.store(used, std::memory_order_relaxed);
    }

    const char* m_Name;
    uint32_t m_AllocatorIdentifier;
    std::atomic<uint32_t> m_NumberOfAllocations{0};
    std::atomic<uint64_t> m_UsedBytes{0};
    std::atomic<uint64_t> m_ReservedBytes{0};
    std::atomic<uint64_t> m_PeakUsedBytes{0};
    std::atomic<uint64_t> m_BookKeepingBytes{0};
};
