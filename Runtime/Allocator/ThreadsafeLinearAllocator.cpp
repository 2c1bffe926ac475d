/*
 * Serves short-lived allocations from a few equal blocks by moving a used mark forward; single
 * frees give no space back, but a block whose live count reaches 0 can be started again. Allocate
 * and Deallocate work on atomics and take m_Mutex only to change the current block. Requests that
 * are too large, or that find every block busy, go to the TempOverflow label. A header before each
 * allocation records its size, frame, origin and a live marker, and Deallocate relies on it alone.
 * FrameMaintenance, called once a frame, reports allocations that live too long.
 */
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/HeapPoison.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The alignment must be a power of two: 147 at 16 becomes 160, and 160 stays.
uintptr_t AlignAddressUp(uintptr_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(static_cast<uintptr_t>(alignment) - 1);
}

// The header keeps the distance to the region start in 23 bits and the block index
// in 8.
constexpr size_t kMaxAlignment = size_t(1) << 22;
// The 8-bit index can name blocks 0 to 255, so the constructor cuts a larger maxBlocks down to
// this.
constexpr uint32_t kMaxBlockRecords = 256;
} // namespace

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(uint32_t blockSize, uint32_t maxBlocks, const char* name)
    : BaseAllocator(name), m_Blocks(nullptr), m_CurrentBlock(-1), m_BlocksCreated(0), m_LiveOverflow(0), m_BlockSize(blockSize),
      m_MaxBlocks(maxBlocks < kMaxBlockRecords ? maxBlocks : kMaxBlockRecords), m_FrameIndex(0), m_FrameAllocations{}
{
    m_Blocks = static_cast<Block*>(LowLevelAllocator::Malloc(sizeof(Block) * (m_MaxBlocks != 0 ? m_MaxBlocks : 1)));
    // Without the table no block can exist. The current index stays -1, so every request goes to
    // the overflow label.
    if (m_Blocks == nullptr)
    {
        m_MaxBlocks = 0;
        return;
    }
    for (uint32_t i = 0; i < m_MaxBlocks; ++i)
        new (&m_Blocks[i]) Block{nullptr, {0}, {0}};
    OrderedMutex::AutoLock lock(m_Mutex);
    AcquireBlock();
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    OrderedMutex::AutoLock lock(m_Mutex);
    const int created = m_BlocksCreated.load();
    for (int i = 0; i < created; ++i)
    {
        // The memory must be open again before it goes back, since whoever gets it next knows
        // nothing of this poisoning.
        HeapPoison::Unpoison(m_Blocks[i].memory, m_BlockSize);
        LowLevelAllocator::Free(m_Blocks[i].memory, m_BlockSize);
    }
    LowLevelAllocator::Free(m_Blocks, sizeof(Block) * m_MaxBlocks);
}

// Starts an empty block again and makes it current; callers hold m_Mutex. The exchange succeeds
// only from 0, so a block with a live allocation, or one that an allocating thread has just
// entered, is left alone.
bool ThreadsafeLinearAllocator::ResetBlock(int index)
{
    Block& b = m_Blocks[index];
    uint32_t expected = 0;
    if (!b.live.compare_exchange_strong(expected, kClaimBit))
        return false;
    b.used.store(0);
    // Nothing lives in the block now, and the claim keeps allocations out.
    HeapPoison::Poison(b.memory, m_BlockSize);
    // Subtracted, not stored as 0: a thread in Allocate may have raised the count meanwhile and
    // will lower it itself, and a store would lose that step.
    b.live.fetch_sub(kClaimBit);
    m_CurrentBlock.store(index);
    return true;
}

// Finds a new current block, with m_Mutex held: first an existing one without live allocations,
// then a new one while the limit allows. False leaves the current index unchanged.
bool ThreadsafeLinearAllocator::AcquireBlock()
{
    const int created = m_BlocksCreated.load();
    const int current = m_CurrentBlock.load();
    for (int i = 0; i < created; ++i)
        if (i != current && ResetBlock(i))
            return true;
    if (static_cast<uint32_t>(created) >= m_MaxBlocks)
        return false;
    char* memory = static_cast<char*>(LowLevelAllocator::Malloc(m_BlockSize));
    if (memory == nullptr)
        return false;
    // For the sanitizer only the live blocks and their headers are open.
    HeapPoison::Poison(memory, m_BlockSize);
    // The record is filled in before the two stores that publish it, because Allocate and Contains
    // read it without the lock.
    m_Blocks[created].memory = memory;
    m_Blocks[created].used.store(0);
    m_Blocks[created].live.store(0);
    m_BlocksCreated.store(created + 1);
    m_CurrentBlock.store(created);
    return true;
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, size_t alignment)
{
    // The header words must stay aligned; the memory manager passes 16 or more anyway.
    alignment = alignment == 0 ? 16 : ((alignment - 1) | 15) + 1;
    // Rounding has made the alignment at least 16: 8 gives (7 | 15) + 1 = 16, while 64 stays 64.
    // Beyond this limit the distance would not fit its bits in the header.
    if (alignment > kMaxAlignment)
        return nullptr;
    size_t need;
    // Covers the 16-byte header and up to alignment - 1 bytes of padding: 100 bytes at alignment
    // 16 need 131.
    if (__builtin_add_overflow(size, alignment + 15, &need))
        return nullptr;

    char* region = nullptr;
    int blockIndex = -1;
    if (need < m_BlockSize)
    {
        for (;;)
        {
            const int index = m_CurrentBlock.load();
            if (index < 0)
                break;
            Block& b = m_Blocks[index];
            // Entering the block comes before taking bytes, because a count above 0 keeps
            // ResetBlock away. If the old value shows the claim bit, a reset is under way, so step
            // back and try again.
            if ((b.live.fetch_add(1) & kClaimBit) != 0)
            {
                b.live.fetch_sub(1);
                continue;
            }
            // Failed attempts are not taken back, so the mark can run past the block size and, in
            // the end, wrap around 32 bits; the second comparison rejects a wrapped sum. With
            // 262106 used of 262144, a need of 231 gives 262337 and fails.
            const uint32_t used = b.used.fetch_add(static_cast<uint32_t>(need)) + static_cast<uint32_t>(need);
            if (used <= m_BlockSize && used >= need)
            {
                region = b.memory + used - need;
                blockIndex = index;
                break;
            }
            b.live.fetch_sub(1);
            OrderedMutex::AutoLock lock(m_Mutex);
            // Another thread may have switched blocks while this one waited; then the loop simply
            // tries the new one. At -1, requests overflow until a block runs empty.
            if (m_CurrentBlock.load() == index && !AcquireBlock())
                m_CurrentBlock.store(-1);
        }
    }

    const bool overflow = region == nullptr;
    if (overflow)
    {
        // Raised before the request, because Contains asks the overflow allocator only while this
        // count is above 0.
        m_LiveOverflow.fetch_add(1);
        region = static_cast<char*>(MallocWithLabel(need, 16, MemLabel::TempOverflow, kAllocateOptionsNone, __FILE__, __LINE__));
        if (region == nullptr)
        {
            m_LiveOverflow.fetch_sub(1);
            return nullptr;
        }
    }

    // Regions start at any byte. For 100 bytes at offset 131 of a 16-aligned block, 131 + 16 = 147
    // is rounded up to 160; the data ends at 260, within the region's end at 262.
    char* block = reinterpret_cast<char*>(AlignAddressUp(reinterpret_cast<uintptr_t>(region) + sizeof(Header), alignment));
    const uint32_t frame = m_FrameIndex.load();
    const uint64_t distance = static_cast<uint64_t>(block - region);
    HeapPoison::Unpoison(block - sizeof(Header), sizeof(Header) + size);
    if (overflow)
        HeapPoison::Poison(block + size, need - static_cast<size_t>(block - region) - size);
    Header* header = HeaderOf(block);
    header->size = size;
    // From the top: frame from bit 60, marker in bits 32 to 59, distance to the region start in
    // bits 9 to 31, overflow flag in bit 8, block index in bits 0 to 7.
    header->word = (static_cast<uint64_t>(frame) << 60) | (static_cast<uint64_t>(kLiveMarker) << 32) | (distance << 9) |
                   (overflow ? 0x100u : 0u) | (overflow ? 0u : static_cast<uint64_t>(blockIndex));
    m_FrameAllocations[frame].fetch_add(1);
    return block;
}

void ThreadsafeLinearAllocator::LogInvalidPointer() const
{
    LogMessage("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!", 0, "", __LINE__, kLogModeError);
}

void ThreadsafeLinearAllocator::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    Header* header = HeaderOf(block);
    const uint64_t word = header->word;
    if (!IsLive(block))
    {
        LogInvalidPointer();
        return;
    }
    // Only the marker changes. The header stays readable after the free, so a second free of the
    // same pointer is noticed as long as the space has not been reused.
    header->word = (word & ~(uint64_t(0x0FFFFFFF) << 32)) | (static_cast<uint64_t>(kFreedMarker) << 32);
    m_FrameAllocations[word >> 60].fetch_sub(1);
    HeapPoison::Poison(block, static_cast<size_t>(header->size));

    if ((word & 0x100) != 0)
    {
        // The overflow label must get back the address it returned, which is the region start and
        // not the aligned block.
        char* region = static_cast<char*>(block) - ((word >> 9) & 0x7FFFFF);
        HeapPoison::Unpoison(region, static_cast<size_t>(static_cast<char*>(block) - region) + static_cast<size_t>(header->size));
        FreeWithLabel(region, MemLabel::TempOverflow);
        m_LiveOverflow.fetch_sub(1);
        return;
    }

    const int index = static_cast<int>(word & 0xFF);
    // Once the count is lowered the block may be reset by another thread, so the header is not
    // read after this. An empty block is reset here only if none is current; otherwise it waits
    // for AcquireBlock. The index is tested again under the lock because another thread may have
    // set it.
    if (m_Blocks[index].live.fetch_sub(1) == 1 && m_CurrentBlock.load() == -1)
    {
        OrderedMutex::AutoLock lock(m_Mutex);
        if (m_CurrentBlock.load() == -1)
            ResetBlock(index);
    }
}

// The result is true even for a pointer that Deallocate refused and logged, so it says nothing
// about ownership.
bool ThreadsafeLinearAllocator::TryDeallocate(void* block)
{
    Deallocate(block);
    return true;
}

void* ThreadsafeLinearAllocator::Reallocate(void* block, size_t size, size_t alignment)
{
    if (block == nullptr)
        return Allocate(size, alignment);
    // A foreign or freed pointer has no size to trust.
    if (!IsLive(block))
    {
        LogInvalidPointer();
        return nullptr;
    }
    const size_t oldSize = HeaderOf(block)->size;
    // A block that stays keeps its recorded size, so GetPtrSize still gives the old, larger value.
    // Alignment 0 makes the mask all ones, so the block then moves.
    if (oldSize >= size && (reinterpret_cast<uintptr_t>(block) & (alignment - 1)) == 0)
        return block;
    void* fresh = Allocate(size, alignment);
    // The old block is still live and unchanged when no new one can be had.
    if (fresh == nullptr)
        return nullptr;
    memcpy(fresh, block, oldSize < size ? oldSize : size);
    Deallocate(block);
    return fresh;
}

// A test of address ranges: freed space inside a block counts as contained too.
bool ThreadsafeLinearAllocator::Contains(const void* pointer) const
{
    const char* p = static_cast<const char*>(pointer);
    const int created = m_BlocksCreated.load();
    for (int i = 0; i < created; ++i)
        if (p >= m_Blocks[i].memory && p < m_Blocks[i].memory + m_BlockSize)
            return true;
    if (m_LiveOverflow.load() > 0)
    {
        const BaseAllocator* overflow = GetMemoryManager().GetAllocator(MemLabel::TempOverflow);
        return overflow != nullptr && overflow->Contains(pointer);
    }
    return false;
}

// The header is read unchecked, so the pointer must come from this allocator.
size_t ThreadsafeLinearAllocator::GetPtrSize(const void* block) const
{
    return static_cast<size_t>(HeaderOf(block)->size);
}

size_t ThreadsafeLinearAllocator::GetAllocatedMemorySize() const
{
    size_t total = 0;
    const int created = m_BlocksCreated.load();
    for (int i = 0; i < created; ++i)
    {
        if ((m_Blocks[i].live.load() & ~kClaimBit) == 0)
            continue;
        // Counts headers, padding and already freed neighbours, since the mark only falls on a
        // reset. Failed attempts can push it past the end, hence the cap.
        const uint32_t used = m_Blocks[i].used.load();
        total += used < m_BlockSize ? used : m_BlockSize;
    }
    return total;
}

size_t ThreadsafeLinearAllocator::GetReservedMemorySize() const
{
    return static_cast<size_t>(m_BlockSize) * static_cast<size_t>(m_BlocksCreated.load());
}

void ThreadsafeLinearAllocator::FrameMaintenance(bool cleanup)
{
    // The slot entered now was last current four frames ago, so what it still counts was never
    // freed. It is cleared before it becomes current, or new allocations would be wiped from the
    // count.
    const uint32_t next = (m_FrameIndex.load() + 1) % 4;
    if (m_FrameAllocations[next].exchange(0) > 0)
        LogMessage("Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak", 0, "",
                   __LINE__, kLogWarning);
    m_FrameIndex.store(next);

    if (!cleanup)
        return;
    const int created = m_BlocksCreated.load();
    for (int i = 0; i < created; ++i)
    {
        if ((m_Blocks[i].live.load() & ~kClaimBit) != 0)
        {
            LogMessage("Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance", 0, "",
                       __LINE__, kLogWarning);
            // One message per call is enough, however many blocks are still in use.
            break;
        }
    }
}
