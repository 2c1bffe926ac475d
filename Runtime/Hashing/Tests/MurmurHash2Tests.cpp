/*
 * Checks MurmurHash2 against one published verification value and against a bytewise reference.
 * Both sides get the same pseudo-random bytes, lengths, seeds and start offsets, so a difference
 * points to word loading, tail handling or the final mix.
 */
#include "Runtime/Hashing/MurmurHash2.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Hashing/Tests/HashVerification.h"

namespace
{
// A plain transcription of the algorithm's published description: bytes are
// assembled one at a time, no word loads.
uint32_t ReferenceMurmur2(const unsigned char* data, uint32_t length, uint32_t seed)
{
    const uint32_t m = 0x5BD1E995u;
    // The length enters here, before the first block, and is not mixed in again at the end.
    uint32_t h = seed ^ length;
    uint32_t i = 0;
    for (; i + 4 <= length; i += 4)
    {
        uint32_t k = data[i] | (data[i + 1] << 8) | (data[i + 2] << 16) | (static_cast<uint32_t>(data[i + 3]) << 24);
        k *= m;
        k ^= k >> 24;
        k *= m;
        h = (h * m) ^ k;
    }
    const uint32_t tail = length - i;
    // Without a tail the multiplication is skipped as well, so length 8 goes straight to the final
    // shifts. For length 7, bytes 4, 5 and 6 are shifted by 0, 8 and 16.
    if (tail > 0)
    {
        for (uint32_t j = 0; j < tail; ++j)
            h ^= static_cast<uint32_t>(data[i + j]) << (8 * j);
        h *= m;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}
} // namespace

TEST(MurmurHash2, MatchesPublishedVerificationValue)
{
    EXPECT_EQ(HashVerificationValue(&MurmurHash2), 0x27864C1Eu);
}

TEST(MurmurHash2, AgreesWithReferenceOnLengthsSeedsAndAlignment)
{
    std::vector<unsigned char> data(4099 + 16);
    uint32_t x = 0x2468ACE1u;
    for (unsigned char& byte : data)
    {
        x = x * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(x >> 24);
    }
    for (uint32_t length : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 16u, 31u, 4099u})
    {
        for (uint32_t seed : {0u, 0xD00DD00Du, 0x1A21CAC4u})
        {
            for (size_t offset : {0u, 1u, 3u})
                EXPECT_EQ(MurmurHash2(data.data() + offset, length, seed), ReferenceMurmur2(data.data() + offset, length, seed))
                    << "length " << length << " seed " << seed << " offset " << offset;
        }
    }
}
