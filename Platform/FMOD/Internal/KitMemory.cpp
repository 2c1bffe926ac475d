/*
 * Routes the kit's allocations through replaceable callbacks and counts the bytes in use. Allocate
 * stores the block's size in a header ahead of the pointer it returns; Free steps back to that
 * header to subtract the size and release the whole block. Callbacks can be swapped only while the
 * count is zero, because a block has to return to the allocator it came from.
 */
#include "Platform/FMOD/Internal/KitMemory.h"

#include <atomic>
#include <cstdlib>

namespace
{
void* KitMallocDefault(unsigned int size, FMOD_MEMORY_TYPE)
{
    return std::malloc(size);
}
void* KitReallocDefault(void* pointer, unsigned int size, FMOD_MEMORY_TYPE)
{
    return std::realloc(pointer, size);
}
void KitFreeDefault(void* pointer, FMOD_MEMORY_TYPE)
{
    std::free(pointer);
}

std::atomic<FMOD_MEMORY_ALLOCCALLBACK> s_KitAlloc{&KitMallocDefault};
std::atomic<FMOD_MEMORY_REALLOCCALLBACK> s_KitRealloc{&KitReallocDefault};
std::atomic<FMOD_MEMORY_FREECALLBACK> s_KitFree{&KitFreeDefault};
std::atomic<int> s_KitCurrent{0};
std::atomic<int> s_KitMax{0};
} // namespace

namespace FMOD
{
namespace Kit
{
void* Allocate(size_t size, FMOD_MEMORY_TYPE type)
{
    if (size == 0)
        size = 1;
    // Keeps the size within the int counters, and size + 16 within the callback's unsigned int.
    if (size > 0x7FFFFFFFu)
        return nullptr;
    // A size word ahead of the block keeps the statistics; 16 bytes keep the
    // callback's alignment.
    void* block = s_KitAlloc.load()(static_cast<unsigned int>(size + 16), type);
    if (!block)
        return nullptr;
    *static_cast<size_t*>(block) = size;
    const int now = s_KitCurrent.fetch_add(static_cast<int>(size)) + static_cast<int>(size);
    int seen = s_KitMax.load();
    // A failed exchange reloads seen, so the loop ends once this peak is stored or another thread
    // has stored one at least as high.
    while (now > seen && !s_KitMax.compare_exchange_weak(seen, now))
    {
    }
    return static_cast<char*>(block) + 16;
}

void Free(void* pointer, FMOD_MEMORY_TYPE type)
{
    if (!pointer)
        return;
    void* block = static_cast<char*>(pointer) - 16;
    // The size must be read before the callback releases the block that holds it.
    s_KitCurrent.fetch_sub(static_cast<int>(*static_cast<size_t*>(block)));
    s_KitFree.load()(block, type);
}
} // namespace Kit

FMOD_RESULT Memory_Initialize(void* poolmem, int poollen, FMOD_MEMORY_ALLOCCALLBACK useralloc, FMOD_MEMORY_REALLOCCALLBACK userrealloc,
                              FMOD_MEMORY_FREECALLBACK userfree, FMOD_MEMORY_TYPE)
{
    // A fixed pool is not offered: the callbacks are the only allocator.
    if (poolmem || poollen)
        return FMOD_ERR_UNSUPPORTED;
    if (s_KitCurrent.load() != 0)
        return FMOD_ERR_INVALID_PARAM; // blocks of the old allocator are still live
    if (!useralloc && !userrealloc && !userfree)
    {
        s_KitAlloc = &KitMallocDefault;
        s_KitRealloc = &KitReallocDefault;
        s_KitFree = &KitFreeDefault;
        return FMOD_OK;
    }
    // Allocation and release must be replaced as a pair; only the reallocation callback may be
    // left out.
    if (!useralloc || !userfree)
        return FMOD_ERR_INVALID_PARAM;
    s_KitAlloc = useralloc;
    s_KitRealloc = userrealloc ? userrealloc : &KitReallocDefault;
    s_KitFree = userfree;
    return FMOD_OK;
}

// Either pointer may be null. The figures are requested bytes, without the 16-byte headers.
FMOD_RESULT Memory_GetStats(int* currentalloced, int* maxalloced)
{
    if (currentalloced)
        *currentalloced = s_KitCurrent.load();
    if (maxalloced)
        *maxalloced = s_KitMax.load();
    return FMOD_OK;
}
} // namespace FMOD
