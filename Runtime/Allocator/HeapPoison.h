#pragma once

#include <cstddef>

// Tells AddressSanitizer which bytes of the allocators' own regions a caller may
// touch: the allocators carve blocks out of larger system blocks (pools, stack
// buffers, padded blocks), which the sanitizer would otherwise see as one
// addressable whole. Without the sanitizer these are empty.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVA_HEAP_POISONING 1
#endif
#endif
#if !defined(KORVA_HEAP_POISONING) && defined(__SANITIZE_ADDRESS__)
#define KORVA_HEAP_POISONING 1
#endif

#if defined(KORVA_HEAP_POISONING)
#include <sanitizer/asan_interface.h>
#endif

namespace HeapPoison
{
#if defined(KORVA_HEAP_POISONING)
constexpr bool kEnabled = true;
inline void Poison(const void* begin, size_t size)
{
    if (size != 0)
        __asan_poison_memory_region(begin, size);
}
inline void Unpoison(const void* begin, size_t size)
{
    if (size != 0)
        __asan_unpoison_memory_region(begin, size);
}
#else
constexpr bool kEnabled = false;
inline void Poison(const void*, size_t)
{
}
inline void Unpoison(const void*, size_t)
{
}
#endif

// Poisons [begin, end) less [keep, keep + keepSize): a block's surroundings
// inside the region that holds it.
inline void PoisonAround(const void* begin, size_t regionSize, const void* keep, size_t keepSize)
{
    const char* b = static_cast<const char*>(begin);
    const char* k = static_cast<const char*>(keep);
    Poison(b, static_cast<size_t>(k - b));
    Poison(k + keepSize, regionSize - static_cast<size_t>(k - b) - keepSize);
}
} // namespace HeapPoison

// Reads of the allocators' own headers, which sit in poisoned bytes.
#if defined(KORVA_HEAP_POISONING)
#define KORVA_HEAP_UNCHECKED __attribute__((no_sanitize("address")))
#else
#define KORVA_HEAP_UNCHECKED
#endif
