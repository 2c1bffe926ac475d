#pragma once

#include <atomic>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/LockOrder.h"

// The frame-scoped job allocator: any thread bumps a shared block with one atomic
// add; a block is reused once all its allocations are freed. Requests that do not
// fit (or when every block is busy) go to TempOverflow. Allocations must be freed
// within four frames; the per-frame maintenance warns about older ones.
//
// The mutex is taken only to change the current block. Each block's live count
// carries a claim bit while the block is being reset, so that an allocation that
// raced with the reset backs off instead of landing in the reset block.
//
// Each block is preceded by a 16-byte header: the requested size, then a word of
// frame index (bits 60-63), marker (bits 32-59: 0xd06f00d live, 0xdcdcdcd freed),
// distance from the reserved region's start (bits 9-31), overflow flag (bit 8) and
// block index (bits 0-7).
class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    ThreadsafeLinearAllocator(uint32_t blockSize, uint32_t maxBlocks, const char* name);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* block, size_t size, size_t alignment) override;
    void Deallocate(void* block) override;
    bool TryDeallocate(void* block) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* block) const override;
    void FrameMaintenance(bool cleanup) override;
    void HoldForWorldStop(LockRank pass) override
    {
        if (pass == LockRank::kLinearAllocator)
            m_Mutex.Lock();
    }
    void ReleaseAfterWorldStop() override { m_Mutex.Unlock(); }

    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;

    static constexpr uint32_t kLiveMarker = 0xd06f00d;
    static constexpr uint32_t kFreedMarker = 0xdcdcdcd;

    // For tests.
    int GetCurrentBlockIndex() const { return m_CurrentBlock.load(); }
    int GetBlocksCreated() const { return m_BlocksCreated.load(); }
    int GetLiveOverflowCount() const { return m_LiveOverflow.load(); }
    uint32_t GetFrameIndex() const { return m_FrameIndex.load(); }

private:
    struct Block
    {
        char* memory;
        std::atomic<uint32_t> used;
        std::atomic<uint32_t> live;
    };
    struct Header
    {
        uint64_t size;
        uint64_t word;
    };
    static constexpr uint32_t kClaimBit = 0x80000000u;

    static Header* HeaderOf(const void* block)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(block)) - sizeof(Header));
    }
    static bool IsLive(const void* block) { return ((HeaderOf(block)->word >> 32) & 0x0FFFFFFF) == kLiveMarker; }
    // Under the mutex.
    bool AcquireBlock();
    bool ResetBlock(int index);
    void LogInvalidPointer() const;

    Block* m_Blocks;
    std::atomic<int32_t> m_CurrentBlock;
    std::atomic<int32_t> m_BlocksCreated;
    std::atomic<int32_t> m_LiveOverflow;
    uint32_t m_BlockSize;
    uint32_t m_MaxBlocks;
    OrderedMutex m_Mutex{LockRank::kLinearAllocator};
    std::atomic<uint32_t> m_FrameIndex;
    std::atomic<int32_t> m_FrameAllocations[4];
};
