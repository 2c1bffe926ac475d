#pragma once

#include <cstdint>

// A block source behind a CachedReader: lends out fixed-size blocks of bytes one
// at a time and reads byte ranges directly.
class CacheReaderBase
{
public:
    CacheReaderBase() = default;
    virtual ~CacheReaderBase() = default;
    CacheReaderBase(const CacheReaderBase&) = delete;
    CacheReaderBase& operator=(const CacheReaderBase&) = delete;

    // Reads size bytes at the position without going through the blocks. False
    // when they could not all be read; what was not read is zero.
    virtual bool DirectRead(void* buffer, uint64_t position, uint64_t size) = 0;
    // Makes a block's bytes available in [start, end), end being the start plus the
    // block's valid length. False when the block has no readable bytes (beyond the
    // end, or a failed read): start and end then point at the same empty place.
    virtual bool LockCacheBlock(int32_t block, uint8_t** start, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int32_t block) = 0;
    // The block size in bytes, a multiple of 4.
    virtual uint64_t GetCacheSize() const = 0;
    // The path shown in messages.
    virtual const char* GetPathName() const = 0;
    virtual uint64_t GetFileLength() const = 0;
    // Contiguous memory where the source has it; others log and return null.
    virtual void* GetAddressOfMemory();
};

// Reads any byte range of a source through its blocks, without a cursor (headers
// and metadata). False when part of the range could not be read; that part is zero.
bool ReadFileCache(CacheReaderBase& source, void* buffer, uint64_t position, uint64_t size);

// The place an unreadable block points at: no bytes.
uint8_t* EmptyCacheBlock();
