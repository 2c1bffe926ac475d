#pragma once

#include <cstdint>

// The published verification of the 32-bit hash suites: keys {}, {0}, {0,1}, ...
// of lengths 0 to 255 hashed with seed 256 - length, the 256 results
// (little-endian) hashed again with seed 0.
inline uint32_t HashVerificationValue(uint32_t (*hash)(const void* data, uint32_t length, uint32_t seed))
{
    unsigned char key[256] = {};
    unsigned char hashes[256 * 4] = {};
    for (uint32_t i = 0; i < 256; ++i)
    {
        key[i] = static_cast<unsigned char>(i);
        const uint32_t h = hash(key, i, 256 - i);
        for (int b = 0; b < 4; ++b)
            hashes[i * 4 + b] = static_cast<unsigned char>(h >> (8 * b));
    }
    return hash(hashes, sizeof(hashes), 0);
}
