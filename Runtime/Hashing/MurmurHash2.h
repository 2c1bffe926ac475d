#pragma once

#include <cstdint>

// Austin Appleby's 32-bit MurmurHash2 (multiplier 0x5bd1e995, shifts 24, 13
// and 15). Callers pass their own fixed seeds.
uint32_t MurmurHash2(const void* data, uint32_t length, uint32_t seed);
