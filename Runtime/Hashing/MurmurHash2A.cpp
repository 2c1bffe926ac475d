/*
 * Hashes a buffer word by word, then mixes in the tail and the length as two further words.
 */
#include "Runtime/Hashing/MurmurHash2A.h"

#include "Runtime/Hashing/Internal/HashLoad.h"
#include "Runtime/Hashing/Internal/Murmur2Mix.h"

uint32_t MurmurHash2A(const void* data, uint32_t length, uint32_t seed)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint32_t h = seed;
    uint32_t remaining = length;
    while (remaining >= 4)
    {
        Murmur2Mix::Word(h, HashLoad::Little32(p));
        p += 4;
        remaining -= 4;
    }

    // Stays 0 when no bytes are left, yet is still mixed, since Word multiplies h even then.
    uint32_t t = 0;
    switch (remaining)
    {
    case 3:
        t ^= static_cast<uint32_t>(p[2]) << 16;
        [[fallthrough]];
    case 2:
        t ^= static_cast<uint32_t>(p[1]) << 8;
        [[fallthrough]];
    case 1:
        t ^= p[0];
        break;
    default:
        break;
    }
    Murmur2Mix::Word(h, t);
    // Mixed last, so the starting state depends on the seed alone.
    Murmur2Mix::Word(h, length);

    return Murmur2Mix::Finish(h);
}
