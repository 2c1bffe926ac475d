#pragma once

#include <cstdint>

#include "Runtime/Strings/EngineString.h"

// A 128-bit content identity. A value is built by hashing data into it: the two
// words are the two in/out seeds of SpookyHash::Hash128, so hashing several
// values in turn into the same Hash128 chains them.
struct Hash128
{
    uint64_t u64[2];

    Hash128() : u64{0, 0} {}

    bool operator==(const Hash128& other) const = default;
};

// 32 lower-case hexadecimal characters: the 16 bytes of the two words in memory
// order, first word first, each word's least significant byte first.
EngineString Hash128ToString(const Hash128& hash);
