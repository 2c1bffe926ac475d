#pragma once

#include <cstdint>

// The mixing steps MurmurHash2 and MurmurHash2A share.
namespace Murmur2Mix
{
constexpr uint32_t kMultiplier = 0x5BD1E995u;

// One 32-bit word into the running hash.
inline void Word(uint32_t& h, uint32_t k)
{
    k *= kMultiplier;
    k ^= k >> 24;
    k *= kMultiplier;
    h *= kMultiplier;
    h ^= k;
}

inline uint32_t Finish(uint32_t h)
{
    h ^= h >> 13;
    h *= kMultiplier;
    h ^= h >> 15;
    return h;
}
} // namespace Murmur2Mix
