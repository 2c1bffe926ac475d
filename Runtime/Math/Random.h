#pragma once

#include <cstdint>

// Marsaglia's xorshift128 generator: four 32-bit words of state.
struct Rand
{
    uint32_t x, y, z, w;

    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

    // x = seed and each following word = 1812433253 x the previous + 1 (mod 2^32).
    void SetSeed(uint32_t seed);
    // Advances the state; the new w is the output.
    uint32_t Get();
    // Advances the state and maps the low 23 bits of the output into [0, 1].
    float GetFloat();
};

// The process-wide state, seeded once from the clock during static
// initialisation. It has no lock: the main thread advances it.
Rand& GetGlobalRandom();
