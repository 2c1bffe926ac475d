#pragma once

#include <cstddef>
#include <cstdint>

// Bob Jenkins' SpookyHash V2, 128-bit form.
class SpookyHash
{
public:
    // Hashes the bytes with *hash1 and *hash2 as seeds and overwrites both with
    // the hash. Inputs shorter than 192 bytes take the short form.
    static void Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);
};
