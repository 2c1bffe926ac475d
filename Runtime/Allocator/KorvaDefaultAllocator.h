#pragma once

#include "Runtime/Allocator/AddressTracker.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

// The allocator of most heap labels: padded blocks straight from the system heap,
// with an address tracker that answers ownership without touching the block.
// The mutex guards the statistics and the tracker only; the system heap is
// thread-safe by itself.
//
// Aligned to a cache line so that the statistics share their line with the
// mutex word that every allocation and free takes anyway, and nothing of
// another object rides on the lines threads pass between them.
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

    // Per block: the 23 bytes of pad and header counted by the statistics.
    static constexpr size_t kBlockOverhead = 23;

private:
    // Track and count a block, or uncount and untrack it, under one lock. Track
    // returns false when the tracker could not take the block, Untrack when the
    // block was not tracked (nothing is counted then).
    bool Track(void* user, size_t size);
    bool Untrack(void* user, size_t size);

    mutable Mutex m_Mutex;
    AddressTracker m_Tracker;
};
