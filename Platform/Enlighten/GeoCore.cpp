/*
 * Routes the kit's allocations through one replaceable allocator and reads streams piece by piece
 * into byte vectors. The allocator pointer is shared by the whole process and unguarded, so a
 * block has to be freed under the allocator that supplied it.
 */
#include "Platform/Enlighten/GeoCore.h"

#include <cstdlib>

namespace Geo
{
namespace
{
AnsiAllocator s_DefaultAllocator;
IGeoMemoryAllocator* s_Allocator = &s_DefaultAllocator;
constexpr size_t kReadPiece = 1024;
} // namespace

void* AnsiAllocator::Allocate(size_t size, size_t alignment, const char*)
{
    // aligned_alloc wants a size that is a multiple of the alignment.
    const size_t rounded = (size + alignment - 1) & ~(alignment - 1);
    // A size near the top of size_t wraps to a small number when rounded up; otherwise 20 bytes at
    // alignment 16 become 32.
    if (rounded < size)
        return nullptr;
    return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}

void AnsiAllocator::Free(void* pointer, const char*)
{
    std::free(pointer);
}

void SetMemoryAllocator(IGeoMemoryAllocator* allocator)
{
    s_Allocator = allocator != nullptr ? allocator : &s_DefaultAllocator;
}

IGeoMemoryAllocator* GetMemoryAllocator()
{
    return s_Allocator;
}

void* GeoAlignedMalloc(size_t size, size_t alignment, const char* tag)
{
    return s_Allocator->Allocate(size, alignment, tag);
}

void GeoAlignedFree(void* pointer, const char* tag)
{
    if (pointer != nullptr)
        s_Allocator->Free(pointer, tag);
}

const char* GetPlatformTag(int32_t platform)
{
    switch (platform)
    {
    case -1:
    case 5:
        return "neo";
    case 0:
        return "ref";
    case 1:
        return "sse";
    default:
        return "nil";
    }
}

bool IGeoStream::ReadToEnd(std::vector<uint8_t>& bytes)
{
    return ReadStreamBytes(*this, -1, bytes);
}

bool ReadStreamBytes(IGeoStream& stream, int64_t limit, std::vector<uint8_t>& bytes)
{
    uint64_t left = limit < 0 ? UINT64_MAX : static_cast<uint64_t>(limit);
    while (left > 0)
    {
        const size_t want = left < kReadPiece ? static_cast<size_t>(left) : kReadPiece;
        const size_t start = bytes.size();
        bytes.resize(start + want);
        const size_t got = stream.Read(bytes.data() + start, 1, want);
        // Drops the part of the piece that was not filled, so only delivered bytes remain.
        bytes.resize(start + got);
        left -= got;
        // A short read before the limit is a failure even at the end of the stream; without a
        // limit, the end is the only good way out.
        if (got < want)
            return limit < 0 && stream.IsEof();
    }
    return true;
}
} // namespace Geo
