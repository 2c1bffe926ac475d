#pragma once

#include <atomic>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/LockOrder.h"

// Puts every block in its own page mapping, right before a guard page, so that an
// overrun faults at once. Addresses only increase, so freed pages are not handed
// out again soon and a late access to a freed block faults too.
//
// Guard modes: 2 makes the guard page inaccessible, 1 read-only, 0 leaves it
// writable. The mutex guards the statistics; the next address advances atomically
// so that concurrent allocations get distinct ranges.
class DebugAllocator : public BaseAllocator
{
public:
    explicit DebugAllocator(const char* name, int guardMode = 2);
    ~DebugAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* block, size_t size, size_t alignment) override;
    void Deallocate(void* block) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* block) const override;
    void HoldForWorldStop(LockRank pass) override
    {
        if (pass == LockRank::kDebugAllocator)
            m_Mutex.Lock();
    }
    void ReleaseAfterWorldStop() override { m_Mutex.Unlock(); }

    int GetGuardMode() const { return m_GuardMode; }
    static constexpr uint32_t kMarker = 0xd09f00d;

private:
    struct Header
    {
        uint64_t size;
        uint16_t offset;
        uint16_t slack;
        uint32_t marker;
    };
    static_assert(sizeof(Header) == 16, "debug block header");

    size_t m_PageSize;
    size_t m_ReservationStep;
    int m_GuardMode;
    OrderedMutex m_Mutex{LockRank::kDebugAllocator};
    std::atomic<uint64_t> m_NextAddress;
    // The span of addresses ever mapped, so that Contains reads a marker only from
    // memory this allocator mapped.
    std::atomic<uintptr_t> m_LowestMapped;
    std::atomic<uintptr_t> m_HighestMapped;
};
