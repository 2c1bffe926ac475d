#include "Runtime/Hashing/MurmurHash2.h"

#include "Runtime/Hashing/Internal/HashLoad.h"

namespace
{
constexpr uint32_t kMurmur2Multiplier = 0x5BD1E995u;
constexpr int kMurmur2Shift = 24;
} // namespace

uint32_t MurmurHash2(const void* data, uint32_t length, uint32_t seed)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint32_t h = seed ^ length;
    uint32_t remaining = length;
    while (remaining >= 4)
    {
        uint32_t k = HashLoad::Little32(p);
        k *= kMurmur2Multiplier;
        k ^= k >> kMurmur2Shift;
        k *= kMurmur2Multiplier;
        h *= kMurmur2Multiplier;
        h ^= k;
        p += 4;
        remaining -= 4;
    }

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
        h *= kMurmur2Multiplier;
        break;
    default:
        break;
    }

    h ^= h >> 13;
    h *= kMurmur2Multiplier;
    h ^= h >> 15;
    return h;
}
