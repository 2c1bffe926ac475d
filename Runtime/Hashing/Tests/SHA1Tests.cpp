/*
 * Checks the engine's SHA-1 text against known digests and against OpenSSL, and checks the empty
 * result for missing data. The OpenSSL helper writes lower-case hexadecimal too, so the texts
 * compare directly.
 */
#include "Runtime/Hashing/SHA1.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <vector>

namespace
{
// SHA-1 through OpenSSL's one-shot digest, independent of the engine's path.
std::string OpenSSLSHA1Hex(const unsigned char* data, size_t length)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EXPECT_EQ(EVP_Digest(data, length, digest, &digestLength, EVP_sha1(), nullptr), 1);
    std::string text;
    // Two digits and the terminator.
    char byte[3];
    for (unsigned int i = 0; i < digestLength; ++i)
    {
        snprintf(byte, sizeof(byte), "%02x", digest[i]);
        text += byte;
    }
    return text;
}
} // namespace

TEST(SHA1, KnownDigests)
{
    EXPECT_EQ(ComputeSHA1Hex("", 0), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(ComputeSHA1Hex(nullptr, 0), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(ComputeSHA1Hex("abc", 3), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(SHA1, AgreesWithOpenSSL)
{
    std::vector<unsigned char> data(1 << 20);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>((i * 131u) ^ (i >> 7));
    // SHA-1 pads with one byte and an 8-byte length, so 55 bytes still fit one 64-byte block and
    // 56 need a second.
    for (size_t length : {1u, 55u, 56u, 63u, 64u, 65u, 191u, 192u, 193u, 65536u, 1u << 20})
    {
        const EngineString hex = ComputeSHA1Hex(data.data(), length);
        EXPECT_EQ(std::string(hex.c_str()), OpenSSLSHA1Hex(data.data(), length)) << "length " << length;
    }
}

TEST(SHA1, MissingDataGivesEmptyText)
{
    // Null fails only with a nonzero length; with length 0 it hashes as empty input.
    EXPECT_EQ(ComputeSHA1Hex(nullptr, 16), "");
}
