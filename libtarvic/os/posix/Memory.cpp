/*
 * Serves plain and aligned blocks from the C heap, so free can release either kind.
 */
#include "os/Memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tarvic::os
{
void* Memory::AlignedAlloc(size_t size, size_t alignment)
{
    void* memory = nullptr;
    // The alignment must be a power of two and a multiple of the pointer size; otherwise this
    // fails and the result is null.
    if (posix_memalign(&memory, alignment, size) != 0)
        return nullptr;
    return memory;
}

void* Memory::AlignedReAlloc(void* memory, size_t newSize, size_t alignment)
{
    void* reallocated = std::realloc(memory, newSize);
    // realloc does not keep a larger alignment, so a misplaced block is copied once more. It
    // already has room for newSize bytes, which keeps the copy within both blocks.
    if (reallocated == nullptr || reinterpret_cast<uintptr_t>(reallocated) % alignment == 0)
        return reallocated;
    void* aligned = AlignedAlloc(newSize, alignment);
    if (aligned == nullptr)
    {
        std::free(reallocated);
        return nullptr;
    }
    std::memcpy(aligned, reallocated, newSize);
    std::free(reallocated);
    return aligned;
}

void Memory::AlignedFree(void* memory)
{
    std::free(memory);
}

void* Memory::Malloc(size_t size)
{
    return std::malloc(size);
}

void Memory::Free(void* memory)
{
    std::free(memory);
}
} // namespace tarvic::os
