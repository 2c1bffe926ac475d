#pragma once

#include <cstdint>

// A block sink behind a CachedWriter.
class CacheWriterBase
{
public:
    CacheWriterBase() = default;
    virtual ~CacheWriterBase() = default;
    CacheWriterBase(const CacheWriterBase&) = delete;
    CacheWriterBase& operator=(const CacheWriterBase&) = delete;

    // The writing ended after size bytes.
    virtual bool CompleteWriting(uint64_t size);
    // Makes a block writable in [start, end). False when it cannot be had: start and
    // end then point at the same empty place and the bytes are lost.
    virtual bool LockCacheBlock(int32_t block, uint8_t** start, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int32_t block) = 0;
    virtual uint64_t GetCacheSize() const = 0;
    virtual const char* GetPathName() const = 0;
    // Contiguous memory where the sink has it; others log and return null.
    virtual void* GetAddressOfMemory();
    // The byte count given to CompleteWriting.
    virtual uint64_t GetFileLength() const = 0;
};
