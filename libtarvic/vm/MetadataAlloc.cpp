/*
 * Hands out memory for metadata records from three pools: one for general blocks and two for
 * fixed-size generic records. Blocks are not freed singly; cleanup drops the pools together and
 * raises the generation, so code that kept a pointer can tell that its memory is gone.
 */
#include "libtarvic/include/vm/MetadataAlloc.h"

#include <atomic>
#include <cstring>

#include "libtarvic/include/utils/MemoryPool.h"
#include "libtarvic/include/vm/ClassRecords.h"

namespace tarvic::vm
{
namespace
{
constexpr size_t kGeneralPoolInitialSize = 512 * 1024;
constexpr size_t kGenericClassSize = 32;
constexpr size_t kGenericMethodSize = 24;

// The pool calls use these constants as record sizes, so a field added to either struct stops the
// build here until its constant is updated.
static_assert(sizeof(TarvicGenericClass) == kGenericClassSize);
static_assert(sizeof(TarvicGenericMethod) == kGenericMethodSize);

utils::MemoryPool* s_GeneralPool = nullptr;
utils::MemoryPool* s_GenericClassPool = nullptr;
utils::MemoryPool* s_GenericMethodPool = nullptr;
std::atomic<uint32_t> s_Generation{0};

// Records are made from metadata before start-up has set the pools up only in
// tests that drive parts alone; the pools then come into being on first use.
void EnsurePools()
{
    if (s_GeneralPool == nullptr)
        MetadataAllocInitialize();
}
} // namespace

void MetadataAllocInitialize()
{
    // The general pool stands for all three: they are created and deleted together, so a second
    // call does nothing.
    if (s_GeneralPool != nullptr)
        return;
    s_GeneralPool = new utils::MemoryPool(kGeneralPoolInitialSize);
    s_GenericClassPool = new utils::MemoryPool();
    s_GenericMethodPool = new utils::MemoryPool();
}

void MetadataAllocCleanup()
{
    delete s_GeneralPool;
    delete s_GenericClassPool;
    delete s_GenericMethodPool;
    s_GeneralPool = nullptr;
    s_GenericClassPool = nullptr;
    s_GenericMethodPool = nullptr;
    // Raised after the pools are gone; the release pairs with the acquire in MetadataGeneration.
    s_Generation.fetch_add(1, std::memory_order_release);
}

uint32_t MetadataGeneration()
{
    return s_Generation.load(std::memory_order_acquire);
}

void* MetadataMalloc(size_t size)
{
    EnsurePools();
    return s_GeneralPool->Malloc(size);
}

void* MetadataCalloc(size_t count, size_t size)
{
    EnsurePools();
    return s_GeneralPool->Calloc(count, size);
}

void* MetadataAllocGenericClass()
{
    EnsurePools();
    return s_GenericClassPool->Calloc(1, kGenericClassSize);
}

void* MetadataAllocGenericMethod()
{
    EnsurePools();
    return s_GenericMethodPool->Calloc(1, kGenericMethodSize);
}
} // namespace tarvic::vm
