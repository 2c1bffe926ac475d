/*
 * Keeps written bytes in separately allocated blocks behind a list of pointers, so growing the
 * list moves pointers and leaves the bytes in place. Locking a block number past the end grows the
 * list up to it, and CompleteWriting cuts the list to the final size.
 */
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/CacheReaderBase.h"

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemoryLabel label) : m_Size(0), m_LockCount(0), m_Label(label), m_Blocks(label)
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    // The list holds raw pointers, so the blocks have to be freed here.
    ResizeBlocks(0);
}

bool BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    while (m_Blocks.size() > count)
    {
        KORVA_FREE(m_Label, m_Blocks.back());
        m_Blocks.pop_back();
    }
    // The pointer array doubles, so writing n blocks costs O(n) copies of it.
    if (count > m_Blocks.capacity() && !m_Blocks.reserve(count > m_Blocks.capacity() * 2 ? count : m_Blocks.capacity() * 2))
        return false;
    while (m_Blocks.size() < count)
    {
        uint8_t* block = static_cast<uint8_t*>(KORVA_MALLOC_ALIGNED(m_Label, kBlockSize, 16));
        if (block == nullptr)
            return false;
        m_Blocks.push_back(block);
    }
    return true;
}

bool BlockMemoryCacheWriter::LockCacheBlock(int32_t block, uint8_t** start, uint8_t** end)
{
    // Counted before the range check, so a failed lock needs its UnlockCacheBlock as well.
    ++m_LockCount;
    if (block < 0 || (static_cast<size_t>(block) >= m_Blocks.size() && !ResizeBlocks(static_cast<size_t>(block) + 1)))
    {
        *start = *end = EmptyCacheBlock();
        return false;
    }
    *start = m_Blocks[static_cast<size_t>(block)];
    *end = *start + kBlockSize;
    return true;
}

void BlockMemoryCacheWriter::UnlockCacheBlock(int32_t)
{
    --m_LockCount;
}

bool BlockMemoryCacheWriter::CompleteWriting(uint64_t size)
{
    m_Size = size;
    // A size of 600 keeps 600 / 256 + 1 = 3 blocks; 256 keeps 2, the second without written bytes.
    return ResizeBlocks(static_cast<size_t>(size / kBlockSize + 1));
}
