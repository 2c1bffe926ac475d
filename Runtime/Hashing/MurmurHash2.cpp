/*
 * Hashes a buffer four bytes at a time, then folds in the tail and finishes.
 */
#include "Runtime/Hashing/MurmurHash2.h"

#include "Runtime/Hashing/Internal/HashLoad.h"
#include "Runtime/Hashing/Internal/Murmur2Mix.h"

uint32_t MurmurHash2(const void* data, uint32_t length, uint32_t seed)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    // The length is part of the starting state, so it must be known before any data is mixed.
    uint32_t h = seed ^ length;
    uint32_t remaining = length;
    while (remaining >= 4)
    {
        Murmur2Mix::Word(h, HashLoad::Little32(p));
        p += 4;
        remaining -= 4;
    }

    // Only case 1 multiplies, so longer tails must fall through to it.
    switch (remaining)
    {
    case 3:
        h ^= static_cast<uint32_t>(p[2]) << 16;
        [[fallthrough]];
    case 2:
        h ^= static_cast<uint32_t>(p[1]) << 8;
        [[fallthrough]];
    case 1:
        h ^= p[0];
        h *= Murmur2Mix::kMultiplier;
        break;
    default:
        break;
    }
    return Murmur2Mix::Finish(h);
}
