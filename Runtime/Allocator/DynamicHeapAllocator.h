#pragma once

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/LockOrder.h"

// Pools of Two-Level Segregated Fit blocks over the system heap, for requests
// below a quarter of the pool size; larger requests become padded system blocks
// of their own ("large blocks"). The memory manager's fallback allocator is one.
//
// Lists: two pool lists (requests rounded below the split size, and the others),
// each most recently successful pool first, and the large-block list, newest
// first. A thread-safe instance holds its recursive mutex for the whole of every
// operation.
template <class LLAllocator> class DynamicHeapAllocator : public BaseAllocator
{
public:
    DynamicHeapAllocator(size_t poolSize, size_t splitSize, bool threadSafe, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* block, size_t size, size_t alignment) override;
    void Deallocate(void* block) override;
    bool TryDeallocate(void* block) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* block) const override;
    // False when the pools' consistency check finds errors.
    bool CheckIntegrity() override;
    void HoldForWorldStop(LockRank pass) override
    {
        if (pass == LockRank::kHeapAllocator)
            Lock();
    }
    void ReleaseAfterWorldStop() override { Unlock(); }

    // For tests and reports.
    int GetPoolCount() const;
    int GetLargeBlockCount() const;

private:
    struct Pool
    {
        Pool* previous;
        Pool* next;
        void* control;
        char* memory;
        uint32_t size;
        uint32_t liveBlocks;
    };
    struct PoolList
    {
        Pool* first = nullptr;
    };
    struct LargeBlock
    {
        LargeBlock* next;
        void* systemBlock;
        void* userBlock;
        size_t systemSize;
        size_t requestedSize;
    };

    void Lock() const;
    void Unlock() const;
    void* AllocateLocked(size_t size, size_t alignment, bool& sizeOverflow);
    void* AllocateFromPools(PoolList& list, size_t size, size_t rounded, size_t alignment);
    void* AllocateLarge(size_t size, size_t alignment);
    Pool* FindPool(const void* pointer) const;
    LargeBlock* FindLarge(const void* pointer) const;
    void Unlink(PoolList& list, Pool* pool);
    void PushFront(PoolList& list, Pool* pool);
    PoolList& ListOf(Pool* pool);
    void FreeLocked(void* block, Pool* pool);

    size_t m_PoolSize;
    size_t m_SplitSize;
    bool m_ThreadSafe;
    mutable OrderedMutex m_Mutex{LockRank::kHeapAllocator};
    PoolList m_SmallPools;
    PoolList m_OtherPools;
    LargeBlock* m_LargeBlocks;
};
