#pragma once

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Serialize/CacheWriterBase.h"

// A sink of 256-byte blocks in memory (16-byte aligned, under the writer's label).
// Written bytes never move; read them back with MemoryCacherReadBlocks over
// GetCacheBlocks and GetFileLength.
class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr uint64_t kBlockSize = 256;

    explicit BlockMemoryCacheWriter(MemoryLabel label);
    ~BlockMemoryCacheWriter() override;

    // Keeps size / 256 + 1 blocks and frees the rest.
    bool CompleteWriting(uint64_t size) override;
    bool LockCacheBlock(int32_t block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(int32_t block) override;
    uint64_t GetCacheSize() const override { return kBlockSize; }
    const char* GetPathName() const override { return "MemoryStream"; }
    uint64_t GetFileLength() const override { return m_Size; }

    uint8_t** GetCacheBlocks() { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }
    int32_t GetLockCount() const { return m_LockCount; }

private:
    // False when a block could not be allocated (the list keeps what it had).
    bool ResizeBlocks(size_t count);

    uint64_t m_Size;
    int32_t m_LockCount;
    MemoryLabel m_Label;
    dynamic_array<uint8_t*> m_Blocks;
};
