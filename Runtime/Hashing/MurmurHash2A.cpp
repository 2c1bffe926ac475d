#include "Runtime/Hashing/MurmurHash2A.h"

#include "Runtime/Hashing/Internal/HashLoad.h"

namespace
{
constexpr uint32_t kM = 0x5BD1E995u;
constexpr int kR = 24;

inline void MMix(uint32_t& h, uint32_t k)
{
    k *= kM;
    k ^= k >> kR;
    k *= kM;
    h *= kM;
    h ^= k;
}
} // namespace

uint32_t MurmurHash2A(const void* data, uint32_t length, uint32_t seed)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint32_t h = seed;
    uint32_t remaining = length;
    while (remaining >= 4)
    {
        MMix(h, HashLoad::Little32(p));
        p += 4;
        remaining -= 4;
    }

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
    MMix(h, t);
    MMix(h, length);

    h ^= h >> 13;
    h *= kM;
    h ^= h >> 15;
    return h;
}
