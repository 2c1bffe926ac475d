#pragma once

#include "Runtime/Serialize/CacheReaderBase.h"

// A source over blocks of memory that somebody else owns (for example the blocks
// of a BlockMemoryCacheWriter). Block i holds bytes [i * block size, ...) of the
// total length.
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t** blocks, uint64_t totalLength, uint64_t blockSize);

    bool DirectRead(void* buffer, uint64_t position, uint64_t size) override;
    bool LockCacheBlock(int32_t block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(int32_t) override {}
    uint64_t GetCacheSize() const override { return m_BlockSize; }
    const char* GetPathName() const override { return "none"; }
    uint64_t GetFileLength() const override { return m_TotalLength; }
    void* GetAddressOfMemory() override { return m_Blocks != nullptr ? m_Blocks[0] : nullptr; }

private:
    uint8_t** m_Blocks;
    uint64_t m_TotalLength;
    uint64_t m_BlockSize;
};
