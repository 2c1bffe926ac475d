/*
 * Provides the memory for JSON nodes, either from an arena that moves a cursor through growing
 * chunks or directly from the engine's heap. JsonAllocator chooses by whether it has an arena, and
 * asks JsonArena::Owns where a given block came from. Arena blocks are not freed singly: they live
 * until the arena is destroyed, so nothing may use them after that.
 */
#include "Runtime/JSON/JsonNode.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/HeapPoison.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
constexpr size_t kJsonBlockAlignment = 16;
// Behind a chunk's 24-byte header, blocks sized in sixteens start 8 past a
// boundary (JsonArena::Owns); its last 8 bytes stay unused, so that the end
// keeps that offset too.
constexpr size_t kJsonChunkHeader = 24;
constexpr size_t kJsonChunkTail = 8;
constexpr size_t kJsonMinChunk = 1024;
constexpr size_t kJsonMaxFirstChunk = size_t(64) << 20;
static_assert((kJsonChunkHeader + kJsonChunkTail) % kJsonBlockAlignment == 0 && kJsonChunkHeader % kJsonBlockAlignment == 8);

// Rounds up to a multiple of 16: 1 gives 16, 16 stays 16, 17 gives 32.
size_t RoundToBlock(size_t size)
{
    return (size + kJsonBlockAlignment - 1) & ~(kJsonBlockAlignment - 1);
}

void* EngineMalloc(size_t size)
{
    return MallocWithLabel(size, kJsonBlockAlignment, MemLabel::TempAlloc, kAllocateOptionsNone, __FILE__, __LINE__);
}
} // namespace

JsonArena::JsonArena(size_t firstChunkSize) : m_NextChunkSize(RoundToBlock(std::clamp(firstChunkSize, kJsonMinChunk, kJsonMaxFirstChunk)))
{
}

JsonArena::~JsonArena()
{
    while (m_Chunks != nullptr)
    {
        Chunk* const previous = m_Chunks->previous;
        // The whole chunk is unpoisoned before it returns to the engine, since its unused parts
        // are still poisoned.
        HeapPoison::Unpoison(m_Chunks, m_Chunks->size);
        FreeWithLabel(m_Chunks, MemLabel::TempAlloc);
        m_Chunks = previous;
    }
}

void JsonArena::AddChunk(size_t roundedSize)
{
    // An oversized request gets a chunk that fits it: with 1024 next, 2000 bytes need 2000 + 24 +
    // 8 = 2032, and the following chunk is at least 4064. Space left in the older chunk is not
    // used again.
    const size_t size = std::max(m_NextChunkSize, roundedSize + kJsonChunkHeader + kJsonChunkTail);
    char* const memory = static_cast<char*>(EngineMalloc(size));
    Chunk* const chunk = reinterpret_cast<Chunk*>(memory);
    chunk->previous = m_Chunks;
    chunk->size = size;
    m_Chunks = chunk;
    m_Cursor = memory + kJsonChunkHeader;
    m_End = memory + size - kJsonChunkTail;
    m_Newest = nullptr;
    m_NextChunkSize = size * 2;
    // Starts behind the header, which must stay readable for the destructor's walk.
    HeapPoison::Poison(m_Cursor, size - kJsonChunkHeader);
}

void* JsonArena::Allocate(size_t size)
{
    const size_t rounded = RoundToBlock(size);
    if (rounded < size || static_cast<size_t>(m_End - m_Cursor) < rounded)
        AddChunk(rounded);
    char* const block = m_Cursor;
    m_Cursor += rounded;
    m_Newest = block;
    // Only the requested bytes are opened: of the 32 taken for a request of 20, the last 12 stay
    // poisoned.
    HeapPoison::Unpoison(block, size);
    return block;
}

void* JsonArena::Reallocate(void* block, size_t oldSize, size_t newSize)
{
    // Only the newest block can change size in place, as nothing lies behind it. Shrinking gives
    // space back too: from 100 bytes to 20, the cursor moves from 112 to 32 past the block's
    // start.
    if (block != nullptr && block == m_Newest)
    {
        const size_t rounded = RoundToBlock(newSize);
        if (rounded >= newSize && static_cast<size_t>(m_End - m_Newest) >= rounded)
        {
            // Poison first, then open the new size; after a shrink the part cut off stays
            // poisoned.
            HeapPoison::Poison(m_Newest, static_cast<size_t>(m_Cursor - m_Newest));
            HeapPoison::Unpoison(m_Newest, newSize);
            m_Cursor = m_Newest + rounded;
            return block;
        }
    }
    // The old block's space is not reclaimed before the arena goes.
    void* const moved = Allocate(newSize);
    if (block != nullptr)
        memcpy(moved, block, std::min(oldSize, newSize));
    return moved;
}

// The library asks for zero bytes for empty arrays and strings and expects null.
void* JsonAllocator::Malloc(size_t size)
{
    if (size == 0)
        return nullptr;
    return m_Arena != nullptr ? m_Arena->Allocate(size) : EngineMalloc(size);
}

// A block moves between the engine and an arena by copy: the engine never sees
// an arena's block.
void* JsonAllocator::Realloc(void* block, size_t oldSize, size_t newSize)
{
    if (newSize == 0)
    {
        Free(block);
        return nullptr;
    }
    if (m_Arena != nullptr)
    {
        if (block == nullptr || JsonArena::Owns(block))
            return m_Arena->Reallocate(block, oldSize, newSize);
        void* const moved = m_Arena->Reallocate(nullptr, 0, newSize);
        memcpy(moved, block, std::min(oldSize, newSize));
        Free(block);
        return moved;
    }
    if (JsonArena::Owns(block))
    {
        // The source block stays with its arena, which must still be alive for this copy.
        void* const moved = EngineMalloc(newSize);
        memcpy(moved, block, std::min(oldSize, newSize));
        return moved;
    }
    return ReallocWithLabel(block, newSize, kJsonBlockAlignment, MemLabel::TempAlloc, kAllocateOptionsNone, __FILE__, __LINE__);
}

// Does nothing for an arena's block, whose memory goes with its chunk.
void JsonAllocator::Free(void* block)
{
    if (block != nullptr && !JsonArena::Owns(block))
        FreeWithLabel(block, MemLabel::TempAlloc);
}
