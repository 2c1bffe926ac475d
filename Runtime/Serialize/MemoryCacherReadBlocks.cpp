/*
 * Serves reads from a caller-owned list of memory blocks: DirectRead passes the request to
 * ReadFileCache with itself as the source, and LockCacheBlock yields one block's range.
 */
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

#include <algorithm>

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t** blocks, uint64_t totalLength, uint64_t blockSize)
    : m_Blocks(blocks), m_TotalLength(totalLength), m_BlockSize(blockSize)
{
}

bool MemoryCacherReadBlocks::DirectRead(void* buffer, uint64_t position, uint64_t size)
{
    return ReadFileCache(*this, buffer, position, size);
}

bool MemoryCacherReadBlocks::LockCacheBlock(int32_t block, uint8_t** start, uint8_t** end)
{
    // Only blocks that hold bytes are touched: the block list need not go further.
    const uint64_t begin = static_cast<uint64_t>(block) * m_BlockSize;
    // With length 10 and block size 4, block 2 starts at 8 and spans two bytes; block 3 would
    // start at 12 and is refused.
    if (block < 0 || m_BlockSize == 0 || begin >= m_TotalLength)
    {
        *start = *end = EmptyCacheBlock();
        return false;
    }
    *start = m_Blocks[block];
    *end = *start + std::min(m_BlockSize, m_TotalLength - begin);
    return true;
}
