#include "Runtime/Math/Random.h"

#include <ctime>

void Rand::SetSeed(uint32_t seed)
{
    x = seed;
    y = 1812433253u * x + 1u;
    z = 1812433253u * y + 1u;
    w = 1812433253u * z + 1u;
}

uint32_t Rand::Get()
{
    const uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return w;
}

float Rand::GetFloat()
{
    return static_cast<float>(Get() & 0x7FFFFFu) * 1.192093e-7f;
}

Rand& GetGlobalRandom()
{
    // Seeded on first use, so a static initialiser elsewhere that draws a number
    // before this file's initialiser runs still gets a seeded state.
    static Rand s_Random(static_cast<uint32_t>(std::time(nullptr)));
    return s_Random;
}

namespace
{
[[maybe_unused]] const bool s_SeededAtLoad = (GetGlobalRandom(), true);
}
