/*
 * Checks MurmurHash2A against one published verification value and against a bytewise reference.
 * The verification covers keys of up to 255 bytes, while the comparison adds longer inputs,
 * several seeds and odd start addresses.
 */
#include "Runtime/Hashing/MurmurHash2A.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Hashing/Tests/HashVerification.h"

namespace
{
// A plain transcription of the algorithm's published description: bytes are
// assembled one at a time, no word loads.
uint32_t ReferenceMurmur2A(const unsigned char* data, uint32_t length, uint32_t seed)
{
    constexpr uint32_t m = 0x5BD1E995u;
    auto mix = [](uint32_t k)
    {
        k *= m;
        k ^= k >> 24;
        return k * m;
    };
    uint32_t h = seed;
    uint32_t i = 0;
    for (; i + 4 <= length; i += 4)
    {
        // The fourth byte is widened first, since a shift by 24 in int could reach the sign bit.
        const uint32_t k = data[i] | (data[i + 1] << 8) | (data[i + 2] << 16) | (static_cast<uint32_t>(data[i + 3]) << 24);
        h = (h * m) ^ mix(k);
    }
    // The tail word is mixed in even when no bytes remain and t is 0. For length 6, byte 4 fills
    // bits 0 to 7 and byte 5 bits 8 to 15.
    uint32_t t = 0;
    for (uint32_t shift = 0; i < length; ++i, shift += 8)
        t ^= static_cast<uint32_t>(data[i]) << shift;
    h = (h * m) ^ mix(t);
    h = (h * m) ^ mix(length);
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}
} // namespace

TEST(MurmurHash2A, MatchesPublishedVerificationValue)
{
    EXPECT_EQ(HashVerificationValue(&MurmurHash2A), 0x7FBD4396u);
}

TEST(MurmurHash2A, AgreesWithReferenceOnLengthsSeedsAndAlignment)
{
    // The 16 spare bytes let the longest input start at offset 3.
    std::vector<unsigned char> data(65536 + 16);
    uint32_t x = 0x12345678u;
    for (unsigned char& byte : data)
    {
        x = x * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(x >> 24);
    }
    for (uint32_t length : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 11u, 12u, 15u, 16u, 31u, 32u, 193u, 4099u, 65536u})
    {
        for (uint32_t seed : {0u, 1u, 0x9747B28Cu})
        {
            for (size_t offset : {0u, 1u, 3u})
                EXPECT_EQ(MurmurHash2A(data.data() + offset, length, seed), ReferenceMurmur2A(data.data() + offset, length, seed))
                    << "length " << length << " seed " << seed << " offset " << offset;
        }
    }
    // An empty input reads nothing: the hash of t = 0 and length 0.
    EXPECT_EQ(MurmurHash2A(nullptr, 0, 0), ReferenceMurmur2A(nullptr, 0, 0));
}
