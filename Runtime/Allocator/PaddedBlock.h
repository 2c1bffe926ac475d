#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/HeapPoison.h"

// The padded block layout shared by the default allocator and the large blocks of
// the dynamic heap allocator. A system block of size + alignment - 1 + 8 bytes holds
// [pad of 0xAA bytes][8-byte header][user block]; the pad aligns the user block.
// A non-zero pad stores its length in the 4 bytes before the header. The header is
// the requested size shifted left by 1, bit 0 set when there is a pad.
namespace PaddedBlock
{
constexpr size_t kHeaderSize = 8;

// False when the system block size does not fit in 64 bits.
inline bool SystemSize(size_t size, size_t alignment, size_t& systemSize)
{
    return !__builtin_add_overflow(size, alignment - 1 + kHeaderSize, &systemSize);
}

inline size_t PadFor(const void* systemBlock, size_t alignment)
{
    return (alignment - 1) & (0 - reinterpret_cast<uintptr_t>(systemBlock) - kHeaderSize);
}

inline uint64_t& Header(void* user)
{
    return *reinterpret_cast<uint64_t*>(static_cast<char*>(user) - kHeaderSize);
}
// Plain loads, not memcpy: the pad and header are poisoned for the sanitizer
// (see Poison), and only these reads may see them.
KORVA_HEAP_UNCHECKED inline uint64_t Header(const void* user)
{
    return *reinterpret_cast<const uint64_t*>(static_cast<const char*>(user) - kHeaderSize);
}

KORVA_HEAP_UNCHECKED inline size_t Pad(const void* user)
{
    if ((Header(user) & 1) == 0)
        return 0;
    return *reinterpret_cast<const uint32_t*>(static_cast<const char*>(user) - kHeaderSize - sizeof(uint32_t));
}

inline size_t Size(const void* user)
{
    return static_cast<size_t>(Header(user) >> 1);
}
inline void* SystemBlock(void* user)
{
    return static_cast<char*>(user) - kHeaderSize - Pad(user);
}

// Where Layout puts the user block.
inline void* UserBlockFor(void* systemBlock, size_t alignment)
{
    return static_cast<char*>(systemBlock) + PadFor(systemBlock, alignment) + kHeaderSize;
}

// Writes pad and header into a system block and returns the user block.
inline void* Layout(void* systemBlock, size_t size, size_t alignment)
{
    char* base = static_cast<char*>(systemBlock);
    const size_t pad = PadFor(systemBlock, alignment);
    // 8 is the pad of every 16-aligned request over a 16-aligned system heap.
    if (pad == 8)
    {
        const uint64_t filler = 0xAAAAAAAAAAAAAAAAull;
        memcpy(base, &filler, sizeof(filler));
    }
    else
        memset(base, 0xAA, pad);
    if (pad != 0)
    {
        const uint32_t pad32 = static_cast<uint32_t>(pad);
        memcpy(base + pad - sizeof(pad32), &pad32, sizeof(pad32));
    }
    void* user = base + pad + kHeaderSize;
    Header(user) = (static_cast<uint64_t>(size) << 1) | (pad != 0 ? 1u : 0u);
    return user;
}

// For the sanitizer: everything of the system block but the user block is
// out of bounds. Undone with Unpoison before the system block is handed back.
inline void Poison(void* systemBlock, size_t systemSize, const void* user, size_t size)
{
    HeapPoison::PoisonAround(systemBlock, systemSize, user, size);
}
inline void Unpoison(void* user)
{
    HeapPoison::Unpoison(SystemBlock(user), Pad(user) + kHeaderSize + Size(user));
}
} // namespace PaddedBlock
