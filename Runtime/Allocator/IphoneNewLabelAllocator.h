#pragma once

#include "Runtime/Allocator/AddressTracker.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/Internal/SpinMutex.h"

// The allocator of the NewDelete label: plain system-heap blocks, sized by
// malloc_size. It keeps no statistics.
//
// The system heap here cannot answer "is this one of yours" for an arbitrary
// pointer, so the allocator tracks the addresses it handed out and asks the heap
// for sizes of its own blocks only. The mutex guards the tracker.
class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    IphoneNewLabelAllocator();
    ~IphoneNewLabelAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* block, size_t size, size_t alignment) override;
    void Deallocate(void* block) override;
    // The ownership test and the untracking in one step.
    bool TryDeallocate(void* block) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* block) const override;
    void HoldForWorldStop(LockRank pass) override
    {
        if (pass == LockRank::kAddressTracker)
            m_Mutex.HoldForWorldStop();
    }
    void ReleaseAfterWorldStop() override { m_Mutex.ReleaseAfterWorldStop(); }

private:
    bool Track(void* block);
    bool Untrack(void* block);

    mutable SpinMutex m_Mutex;
    AddressTracker m_Tracker;
};
