/*
 * Carves bubbles into equal blocks and threads the free ones into one list through their own first
 * bytes. Allocate pops the head and calls AddBubble only when the list is empty; Deallocate pushes
 * at the head, so the block freed last goes out first. The second half keeps registered pools in a
 * process-wide list, made on demand or by the init registry and destroyed together with its pools
 * at clean-up.
 */
#include "Runtime/Utilities/PoolAllocator.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
// A free block has to hold a whole pointer, 8 bytes on a 64-bit target.
constexpr uint32_t kMinimumBlockSize = 8;
constexpr uint32_t kBubbleGranule = 4096;

// Blocks of sizes that are not a multiple of 8 leave the link unaligned.
inline void* NextFree(void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof(next));
    return next;
}

inline void SetNextFree(void* block, void* next)
{
    std::memcpy(block, &next, sizeof(next));
}
} // namespace

PoolAllocator::PoolAllocator(uint32_t blockSize, uint32_t bubbleSize, MemoryLabel label, uint32_t alignment, const char*, bool)
    : m_Bubbles(label), m_FreeHead(nullptr), m_AllocationAllowed(true), m_Alignment(alignment), m_Label(label)
{
    m_BlockSize = blockSize < kMinimumBlockSize ? kMinimumBlockSize : blockSize;
    // Rounded in 64 bits, since adding 4095 to a size near the 32-bit limit would wrap. 5000
    // becomes 8192, and the result is capped at 2 GB.
    const uint64_t roundedBubble = (uint64_t(bubbleSize) + kBubbleGranule - 1) / kBubbleGranule * kBubbleGranule;
    m_BubbleSize = roundedBubble > 0x80000000u ? 0x80000000u : static_cast<uint32_t>(roundedBubble);
    // The division drops a tail too short for a block: 4096 / 12 gives 341 blocks and 4 spare
    // bytes. A block larger than the bubble gives 0.
    m_BlocksPerBubble = m_BubbleSize / m_BlockSize;
}

PoolAllocator::~PoolAllocator()
{
    FreeAllBubbles();
}

bool PoolAllocator::AddBubble()
{
    // A bubble that holds no block would be taken again on every request.
    if (!m_AllocationAllowed || m_BlocksPerBubble == 0)
        return false;

    char* bubble = static_cast<char*>(MallocWithLabel(m_BubbleSize, m_Alignment, m_Label, kAllocateOptionsNone, __FILE__, __LINE__));
    if (bubble == nullptr)
        return false;
    // A bubble missing from m_Bubbles could never be freed later, so it is given back at once.
    if (m_Bubbles.emplace_back(bubble) == nullptr)
    {
        FreeWithLabel(bubble, m_Label);
        return false;
    }

    // Chain the blocks in address order in front of the current free list.
    for (uint32_t i = 0; i + 1 < m_BlocksPerBubble; ++i)
        SetNextFree(bubble + size_t(i) * m_BlockSize, bubble + size_t(i + 1) * m_BlockSize);
    // The last block links to the old head, which is why the loop stops one block short.
    SetNextFree(bubble + size_t(m_BlocksPerBubble - 1) * m_BlockSize, m_FreeHead);
    m_FreeHead = bubble;
    return true;
}

void* PoolAllocator::Allocate(uint32_t size)
{
    if (size > m_BlockSize)
    {
        ErrorString(Format("requested larger amount than block size! requested: %d, blocksize: %d", int(size), int(m_BlockSize)));
        return nullptr;
    }
    if (m_FreeHead == nullptr)
    {
        // The result is not needed: a head that is still null says that no bubble was added.
        AddBubble();
        if (m_FreeHead == nullptr)
            ErrorString("out of memory!");
    }
    if (m_FreeHead == nullptr)
        return nullptr;
    void* block = m_FreeHead;
    m_FreeHead = NextFree(block);
    return block;
}

void PoolAllocator::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    // The block must come from this pool and be in use; the link overwrites its first bytes.
    SetNextFree(block, m_FreeHead);
    m_FreeHead = block;
}

void PoolAllocator::FreeAllBubbles()
{
    for (void* bubble : m_Bubbles)
        FreeWithLabel(bubble, m_Label);
    // The head points into the freed bubbles, so it is reset along with the array. The next
    // Allocate then starts with a new bubble.
    m_Bubbles = dynamic_array<void*>(m_Label);
    m_FreeHead = nullptr;
}

// --- The process-wide pool list --------------------------------------------

namespace
{
struct PoolList
{
    dynamic_array<PoolAllocator*> pools{MemLabel::PoolAlloc};
};

// Null before creation and again after clean-up, so a later start-up pass can make a new list.
PoolList* s_PoolList = nullptr;

void CreatePoolList(void*)
{
    if (s_PoolList == nullptr)
        s_PoolList = KORVA_NEW(PoolList, MemLabel::PoolAlloc);
}

void DestroyPoolList(void*)
{
    if (s_PoolList == nullptr)
        return;
    for (PoolAllocator* pool : s_PoolList->pools)
        KORVA_DELETE(pool, MemLabel::PoolAlloc);
    KORVA_DELETE(s_PoolList, MemLabel::PoolAlloc);
    s_PoolList = nullptr;
}

InitCleanupRegistration s_PoolListRegistration(CreatePoolList, DestroyPoolList, 0, nullptr);
} // namespace

void RegisterPoolAllocator(PoolAllocator* pool)
{
    if (pool == nullptr)
        return;
    // A pool registered before the first start-up pass still has a home.
    CreatePoolList(nullptr);
    // Still null means the list could not be allocated; the pool then stays unregistered and
    // alive.
    if (s_PoolList == nullptr)
        return;
    if (s_PoolList->pools.emplace_back(pool) == nullptr)
    {
        // The caller keeps using the pool, so it is left alive rather than destroyed.
        ErrorString("RegisterPoolAllocator: the pool list cannot grow; the pool is not registered");
    }
}
