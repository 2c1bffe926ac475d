/*
 * Checks SpookyHash and the Hash128 value that holds its result. Fixed reference outputs cover the
 * short and the block form, with zero and nonzero seeds, and further tests compare unaligned with
 * aligned input, chain calls and print the value as text. The two hash words are both input and
 * output, so each independent hash must start from freshly set seeds, while a chained one
 * deliberately keeps the previous result.
 */
#include "Runtime/Hashing/Hash128.h"
#include "Runtime/Hashing/SpookyHash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The reference input pattern: byte i is (i + 128) mod 256.
std::vector<unsigned char> Pattern(size_t length)
{
    std::vector<unsigned char> bytes(length);
    // The cast wraps the sum, so byte 0 is 128, byte 127 is 255 and byte 128 is 0. A shorter
    // pattern is thus a prefix of a longer one.
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(i + 128);
    return bytes;
}

struct SpookyVector
{
    size_t length;
    uint64_t hash1;
    uint64_t hash2;
};

// Outputs of the reference SpookyHash V2 source over Pattern(length) with both
// seeds 0. The low 32 bits of hash1 for lengths below 32 are the published V2
// test vectors. 191 is the last short-form length, 192 the first block form.
const SpookyVector kVectors[] = {
    {0, 0x232706fc6bf50919ull, 0x8b72ee65b4e851c7ull},     {1, 0xa3bf77d970de1d26ull, 0x7585c07813503b1bull},
    {11, 0xaca7c8509ed60886ull, 0x9da172f57c48fa06ull},    {12, 0xa8f791b35f23d1daull, 0xa13de5a092ad7b9eull},
    {15, 0x68e09c3383ec01f9ull, 0x03fc84b7e6beb112ull},    {16, 0x8d4789b8f274736cull, 0x571fc8b06e34f05dull},
    {31, 0xf99c41b7027bca7cull, 0xb7f22776b43a1e77ull},    {32, 0x8382f14fe5cfc8b6ull, 0x97bee62a5b8d415eull},
    {95, 0x792b56723abae1cbull, 0xb490b0d4269e5fd1ull},    {96, 0x37d30c651499b81aull, 0x045532f32c53d362ull},
    {191, 0x57067b56e13d9e19ull, 0x2f4af0dc8be304d6ull},   {192, 0x246ed6ee77e012bdull, 0xd3aeed226839e477ull},
    {193, 0x2cc90c582d05114cull, 0x8d535d63e790b65cull},   {287, 0xae8b1714c22c642dull, 0x40c6aadcaa589c12ull},
    {288, 0x4371099947880140ull, 0x34556b92bc6745a9ull},   {511, 0x7195ceb7cc1c8250ull, 0x2e1729409b8fd713ull},
    {1000, 0xa7b4843f78852c1bull, 0x6644df49ececbd74ull},  {4096, 0x6724aef8c0ffff4eull, 0xc058aa0322f84935ull},
    {65537, 0xdbba65f88e9a8c0bull, 0x2cf48b89f1a80f1full},
};

// The published V2 32-bit vectors (low word of hash1, seeds 0) for lengths 0 to 31.
// clang-format off
const uint32_t kPublished32[32] = {
    0x6bf50919, 0x70de1d26, 0xa2b37298, 0x35bc5fbf, 0x8223b279, 0x5bcb315e, 0x53fe88a1, 0xf9f1a233,
    0xee193982, 0x54f86f29, 0xc8772d36, 0x9ed60886, 0x5f23d1da, 0x1ed9f474, 0xf2ef0c89, 0x83ec01f9,
    0xf274736c, 0x7e9ac0df, 0xc7aed250, 0xb1015811, 0xe23470f5, 0x48ac20c4, 0xe2ab3cd5, 0x608f8363,
    0xd0639e68, 0xc4e8e7ab, 0x863c7c5b, 0x4ea63579, 0x99ae8622, 0x170c658b, 0x149ba493, 0x027bca7c,
};
// clang-format on
} // namespace

TEST(SpookyHash, MatchesReferenceAtBlockBoundaries)
{
    // One buffer of the greatest length serves all vectors, because each needs just a prefix of
    // the pattern.
    const std::vector<unsigned char> input = Pattern(65537);
    for (const SpookyVector& v : kVectors)
    {
        // Declared inside the loop so that both seeds are 0 again; otherwise the result of one
        // length would seed the next.
        uint64_t h1 = 0, h2 = 0;
        SpookyHash::Hash128(input.data(), v.length, &h1, &h2);
        EXPECT_EQ(h1, v.hash1) << "length " << v.length;
        EXPECT_EQ(h2, v.hash2) << "length " << v.length;
    }
}

TEST(SpookyHash, MatchesPublishedShortVectors)
{
    const std::vector<unsigned char> input = Pattern(32);
    for (size_t length = 0; length < 32; ++length)
    {
        uint64_t h1 = 0, h2 = 0;
        SpookyHash::Hash128(input.data(), length, &h1, &h2);
        // The cast keeps the low word: for length 1 the full value ends in 70de1d26, which is
        // entry 1 of the table.
        EXPECT_EQ(static_cast<uint32_t>(h1), kPublished32[length]) << "length " << length;
    }
}

TEST(SpookyHash, SeedsAreReadInBothForms)
{
    // Reference outputs with seeds 0x0123456789abcdef and 0xfedcba9876543210.
    const struct
    {
        // Lengths 10 and 100 take the short form and 300 the block form, so a seed ignored in
        // either of them shows up.
        size_t length;
        uint64_t hash1;
        uint64_t hash2;
    } kSeeded[] = {
        {10, 0x8b0cb787aaa23b50ull, 0x2dd700524230c07dull},
        {100, 0xac4f399152604e02ull, 0x85de321b25697025ull},
        {300, 0xd15499d426d39739ull, 0xa67a2acc9484efe9ull},
    };
    const std::vector<unsigned char> input = Pattern(300);
    for (const auto& v : kSeeded)
    {
        uint64_t h1 = 0x0123456789abcdefull, h2 = 0xfedcba9876543210ull;
        SpookyHash::Hash128(input.data(), v.length, &h1, &h2);
        EXPECT_EQ(h1, v.hash1) << "length " << v.length;
        EXPECT_EQ(h2, v.hash2) << "length " << v.length;
    }
}

TEST(SpookyHash, UnalignedInputHashesLikeAligned)
{
    const std::vector<unsigned char> input = Pattern(400);
    for (size_t length : {7u, 13u, 40u, 191u, 192u, 300u})
    {
        uint64_t a1 = 0, a2 = 0;
        SpookyHash::Hash128(input.data(), length, &a1, &a2);
        // Offsets 1 to 7 cover the other positions within an 8-byte word. Each copy holds the same
        // bytes as the aligned input, so just the address differs and the hash must not change.
        for (size_t offset = 1; offset < 8; ++offset)
        {
            std::vector<unsigned char> shifted(length + offset);
            std::memcpy(shifted.data() + offset, input.data(), length);
            uint64_t u1 = 0, u2 = 0;
            SpookyHash::Hash128(shifted.data() + offset, length, &u1, &u2);
            EXPECT_EQ(u1, a1) << "length " << length << " offset " << offset;
            EXPECT_EQ(u2, a2) << "length " << length << " offset " << offset;
        }
    }
}

TEST(Hash128, ChainsValuesThroughItsWords)
{
    // 8, then 4, then 1 byte into one Hash128; the reference chains the same way.
    const std::vector<unsigned char> input = Pattern(13);
    // A new Hash128 must start as zero, since its words serve as the seeds of the first call
    // below.
    Hash128 hash;
    EXPECT_EQ(hash.u64[0], 0u);
    EXPECT_EQ(hash.u64[1], 0u);
    // Each call reads the words left by the one before as seeds and overwrites them, so the order
    // and the sizes of the pieces are part of the result.
    SpookyHash::Hash128(input.data(), 8, &hash.u64[0], &hash.u64[1]);
    SpookyHash::Hash128(input.data() + 8, 4, &hash.u64[0], &hash.u64[1]);
    SpookyHash::Hash128(input.data() + 12, 1, &hash.u64[0], &hash.u64[1]);
    EXPECT_EQ(hash.u64[0], 0x702be2cb8a9da2c8ull);
    EXPECT_EQ(hash.u64[1], 0x5947c37950e27f37ull);

    // The same 13 bytes in one piece give another value.
    Hash128 whole;
    SpookyHash::Hash128(input.data(), 13, &whole.u64[0], &whole.u64[1]);
    // The low word, 1ed9f474, is also entry 13 of the published table, as this is the plain
    // 13-byte hash with seeds 0.
    EXPECT_EQ(whole.u64[0], 0x8bbb937f1ed9f474ull);
    EXPECT_FALSE(whole == hash);
}

TEST(Hash128, ToStringWritesBytesInMemoryOrder)
{
    // The text follows the bytes as a little-endian machine stores them, not the way the numbers
    // are written. The value 1 therefore prints as 01 first, and the top byte ff of the second
    // word comes last.
    const struct
    {
        uint64_t first;
        uint64_t second;
        const char* text;
    } kCases[] = {
        {0, 0, "00000000000000000000000000000000"},
        {1, 0, "01000000000000000000000000000000"},
        {0, 0xFF00000000000000ull, "000000000000000000000000000000ff"},
        {0x0123456789abcdefull, 0xfedcba9876543210ull, "efcdab89674523011032547698badcfe"},
    };
    for (const auto& c : kCases)
    {
        Hash128 hash;
        hash.u64[0] = c.first;
        hash.u64[1] = c.second;
        EXPECT_EQ(Hash128ToString(hash), c.text);
    }
}
