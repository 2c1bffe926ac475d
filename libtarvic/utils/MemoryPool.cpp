/*
 * Hands out memory by moving a cursor through large regions, and gives it back only when the pool
 * is destroyed. Malloc looks at the newest region alone and adds another when the request does not
 * fit; Calloc builds on it. No lock is taken here.
 */
#include "utils/MemoryPool.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#include "utils/Memory.h"

namespace
{
constexpr size_t kGranule = 8;
constexpr size_t kPage = 4096;

// False on overflow.
bool RoundUp(size_t value, size_t multiple, size_t& rounded)
{
    // For a multiple of 8 the largest accepted value is SIZE_MAX - 7, so the addition below cannot
    // wrap. A value of 5 becomes 12 / 8 * 8 = 8.
    if (value > SIZE_MAX - (multiple - 1))
        return false;
    rounded = (value + multiple - 1) / multiple * multiple;
    return true;
}
} // namespace

namespace tarvic::utils
{
MemoryPool::MemoryPool()
{
    AddRegion(kDefaultRegionSize);
}

MemoryPool::MemoryPool(size_t initialSize)
{
    size_t rounded = kDefaultRegionSize;
    if (!RoundUp(initialSize, kPage, rounded))
        rounded = kDefaultRegionSize;
    AddRegion(rounded > kDefaultRegionSize ? rounded : kDefaultRegionSize);
}

MemoryPool::~MemoryPool()
{
    for (Region* region : m_Regions)
    {
        Memory::Free(region->start);
        Memory::Free(region);
    }
}

MemoryPool::Region* MemoryPool::AddRegion(size_t size)
{
    // Raw memory on which no constructor runs, so the fields are set by hand before the region
    // joins the list.
    Region* region = static_cast<Region*>(Memory::Malloc(sizeof(Region)));
    if (region == nullptr)
        return nullptr;
    region->start = static_cast<char*>(Memory::Malloc(size));
    if (region->start == nullptr)
    {
        Memory::Free(region);
        return nullptr;
    }
    region->cursor = region->start;
    region->size = size;
    region->free = size;
    m_Regions.push_back(region);
    return region;
}

void* MemoryPool::Malloc(size_t size)
{
    size_t rounded = 0;
    if (!RoundUp(size, kGranule, rounded))
        return nullptr;
    // The list is empty if the constructor's allocation failed; the request then tries to add a
    // region again.
    Region* region = m_Regions.empty() ? nullptr : m_Regions.back();
    if (region == nullptr || region->free < rounded)
    {
        // What is left of the old region is never used again.
        size_t regionSize = 0;
        // A request of 16385 bytes is 16392 after the granule and 20480 after the page.
        if (!RoundUp(rounded, kPage, regionSize))
            return nullptr;
        region = AddRegion(regionSize > kDefaultRegionSize ? regionSize : kDefaultRegionSize);
        if (region == nullptr)
            return nullptr;
    }
    // A zero-byte request leaves the cursor in place, so a later request may get the same address.
    void* result = region->cursor;
    region->cursor += rounded;
    region->free -= rounded;
    return result;
}

void* MemoryPool::Calloc(size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    void* block = Malloc(count * size);
    if (block != nullptr)
        std::memset(block, 0, count * size);
    return block;
}

size_t MemoryPool::GetRegionSize(size_t index) const
{
    if (index >= m_Regions.size())
        return 0;
    return (*std::next(m_Regions.begin(), static_cast<std::ptrdiff_t>(index)))->size;
}
} // namespace tarvic::utils
