#pragma once

#include <cstddef>
#include <list>

#include "utils/NonCopyable.h"

namespace tarvic::utils
{
// A region allocator for long-lived records: allocations are carved from the
// last region only and never freed one by one; destroying the pool frees every
// region. Not thread-safe: owners that share a pool serialise access.
class MemoryPool : NonCopyable
{
public:
    static constexpr size_t kDefaultRegionSize = 16384;

    // One region of 16,384 bytes.
    MemoryPool();
    // The first region holds at least the initial size rounded up to 4,096.
    explicit MemoryPool(size_t initialSize);
    ~MemoryPool();

    // Eight-byte granules from the last region; a request that does not fit
    // opens a new region of at least 16,384 bytes. Null when the region or the
    // size cannot be had.
    void* Malloc(size_t size);
    // Malloc of count x size with the bytes zeroed; null on overflow.
    void* Calloc(size_t count, size_t size);

    size_t GetRegionCount() const { return m_Regions.size(); }
    // Size of the region at the index, in order of creation.
    size_t GetRegionSize(size_t index) const;

private:
    struct Region
    {
        char* start;
        char* cursor;
        size_t size;
        size_t free;
    };

    Region* AddRegion(size_t size);

    std::list<Region*> m_Regions;
};
} // namespace tarvic::utils
