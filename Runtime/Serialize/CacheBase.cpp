/*
 * Holds the defaults that block sources and sinks inherit, and ReadFileCache, which copies a byte
 * range by locking and unlocking one block after another.
 */
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/CacheWriterBase.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"

void* CacheReaderBase::GetAddressOfMemory()
{
    LogMessage("GetAddressOfMemory called on CacheReaderBase which does not support it", 0, "", __LINE__, kLogModeError);
    return nullptr;
}

bool CacheWriterBase::CompleteWriting(uint64_t)
{
    return true;
}

void* CacheWriterBase::GetAddressOfMemory()
{
    LogMessage("GetAddressOfMemory called on CacheWriterBase which does not support it", 0, "", __LINE__, kLogModeError);
    return nullptr;
}

uint8_t* EmptyCacheBlock()
{
    static uint8_t s_Empty[16] = {};
    return s_Empty;
}

bool ReadFileCache(CacheReaderBase& source, void* buffer, uint64_t position, uint64_t size)
{
    // Returning here keeps end - 1 below from wrapping when size and position are both 0.
    if (size == 0)
        return true;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    // Zeroed up front, so the early returns and short blocks leave zeros where nothing was copied.
    memset(out, 0, size);
    const uint64_t blockSize = source.GetCacheSize();
    const uint64_t end = position + size;
    if (blockSize == 0 || end < position)
        return false;

    bool complete = true;
    // With 256-byte blocks, 10 bytes at 250 end at 260: block 0 gives 6 bytes to out, block 1
    // gives 4 to out + 6.
    for (uint64_t block = position / blockSize; block <= (end - 1) / blockSize; ++block)
    {
        if (block > static_cast<uint64_t>(INT32_MAX))
            return false;
        uint8_t* start = nullptr;
        uint8_t* stop = nullptr;
        const bool locked = source.LockCacheBlock(static_cast<int32_t>(block), &start, &stop);
        const uint64_t blockBegin = block * blockSize;
        const uint64_t validEnd = blockBegin + static_cast<uint64_t>(stop - start);
        const uint64_t from = std::max(position, blockBegin);
        const uint64_t to = std::min(end, validEnd);
        if (locked && from < to)
            memcpy(out + (from - position), start + (from - blockBegin), to - from);
        // A block that ends too early clears the result, but the loop goes on and still copies
        // what later blocks have.
        complete = complete && locked && to == std::min(end, blockBegin + blockSize);
        source.UnlockCacheBlock(static_cast<int32_t>(block));
    }
    return complete;
}
