#pragma once

#include <cstdint>

// Stand-in for the platform's SHA-1 digest functions, with the same shape: a
// caller-owned context, init, any number of updates, final. Each update takes a
// 32-bit length, so callers feed larger buffers in pieces.

using CC_LONG = uint32_t;

constexpr int CC_SHA1_DIGEST_LENGTH = 20;
constexpr int CC_MD5_DIGEST_LENGTH = 16;

struct CC_SHA1_CTX
{
    CC_SHA1_CTX() = default;
    // The state lives in the backing library: a copy would share it, so there is
    // none; a context dropped without a final releases it here.
    CC_SHA1_CTX(const CC_SHA1_CTX&) = delete;
    CC_SHA1_CTX& operator=(const CC_SHA1_CTX&) = delete;
    ~CC_SHA1_CTX();

    // The digest state of the backing library; set by CC_SHA1_Init, released by CC_SHA1_Final.
    void* m_State = nullptr;
};

// Each returns 1 on success and 0 on failure. A context is released by
// CC_SHA1_Final whether or not the digest could be produced.
int CC_SHA1_Init(CC_SHA1_CTX* context);
int CC_SHA1_Update(CC_SHA1_CTX* context, const void* data, CC_LONG length);
int CC_SHA1_Final(unsigned char* digest, CC_SHA1_CTX* context);

// The one-shot MD5 digest of length bytes into 16 bytes; returns digest, or
// null when the backing library failed (digest then holds zeros).
unsigned char* CC_MD5(const void* data, CC_LONG length, unsigned char* digest);
