#pragma once

#include <cstdint>

// Austin Appleby's MurmurHash2A, the incremental-friendly variant of MurmurHash2.
// Callers pass their own fixed seeds.
uint32_t MurmurHash2A(const void* data, uint32_t length, uint32_t seed);
