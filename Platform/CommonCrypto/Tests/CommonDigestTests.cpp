/*
 * Checks the piecewise SHA-1 calls against OpenSSL's one-shot digest, then their results when they
 * are misused. The first test splits one buffer unevenly and also restarts a context halfway; the
 * second leaves out the init, passes null arguments and drops a context without a final.
 */
#include "Platform/CommonCrypto/CommonDigest.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>

TEST(CommonDigest, PiecesGiveTheOneShotDigest)
{
    unsigned char data[1000];
    // The cast wraps the product to a byte, which gives varied data, so a lost or misplaced piece
    // changes the digest.
    for (size_t i = 0; i < sizeof(data); ++i)
        data[i] = static_cast<unsigned char>(i * 7);
    unsigned char expected[EVP_MAX_MD_SIZE];
    unsigned int expectedLength = 0;
    ASSERT_EQ(EVP_Digest(data, sizeof(data), expected, &expectedLength, EVP_sha1(), nullptr), 1);
    ASSERT_EQ(expectedLength, static_cast<unsigned>(CC_SHA1_DIGEST_LENGTH));

    CC_SHA1_CTX context;
    ASSERT_EQ(CC_SHA1_Init(&context), 1);
    ASSERT_EQ(CC_SHA1_Update(&context, data, 1), 1);
    // The pieces are 1, 0, 998 and 1 bytes, 1000 together; the empty one must succeed and change
    // nothing.
    ASSERT_EQ(CC_SHA1_Update(&context, data + 1, 0), 1);
    ASSERT_EQ(CC_SHA1_Update(&context, data + 1, 998), 1);
    ASSERT_EQ(CC_SHA1_Update(&context, data + 999, 1), 1);
    unsigned char digest[CC_SHA1_DIGEST_LENGTH];
    ASSERT_EQ(CC_SHA1_Final(digest, &context), 1);
    EXPECT_EQ(std::memcmp(digest, expected, CC_SHA1_DIGEST_LENGTH), 0);

    // A second init of the same context starts over.
    ASSERT_EQ(CC_SHA1_Init(&context), 1);
    // These bytes must be discarded by the init that follows, or the digest would differ from the
    // expected one.
    ASSERT_EQ(CC_SHA1_Update(&context, "zzz", 3), 1);
    ASSERT_EQ(CC_SHA1_Init(&context), 1);
    ASSERT_EQ(CC_SHA1_Update(&context, data, sizeof(data)), 1);
    ASSERT_EQ(CC_SHA1_Final(digest, &context), 1);
    EXPECT_EQ(std::memcmp(digest, expected, CC_SHA1_DIGEST_LENGTH), 0);
}

TEST(CommonDigest, MisuseFailsWithoutCrashing)
{
    CC_SHA1_CTX context;
    unsigned char digest[CC_SHA1_DIGEST_LENGTH];
    // No init has run, so m_State is null and both calls refuse.
    EXPECT_EQ(CC_SHA1_Update(&context, "a", 1), 0);
    EXPECT_EQ(CC_SHA1_Final(digest, &context), 0);
    EXPECT_EQ(CC_SHA1_Init(nullptr), 0);

    // Missing data fails the update; the final still releases the context.
    ASSERT_EQ(CC_SHA1_Init(&context), 1);
    EXPECT_EQ(CC_SHA1_Update(&context, nullptr, 4), 0);
    EXPECT_EQ(CC_SHA1_Final(nullptr, &context), 0);
    EXPECT_EQ(context.m_State, nullptr);

    // A context dropped after init without a final leaks nothing.
    CC_SHA1_CTX abandoned;
    ASSERT_EQ(CC_SHA1_Init(&abandoned), 1);
    ASSERT_EQ(CC_SHA1_Update(&abandoned, "a", 1), 1);
}
