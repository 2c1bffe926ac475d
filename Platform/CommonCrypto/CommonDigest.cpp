/*
 * Computes SHA-1 in pieces and MD5 in one call through OpenSSL's EVP functions. Init puts a digest
 * state into the context, updates feed it, and the final call writes the digest and frees the
 * state, or the destructor does if no final came.
 */
#include "Platform/CommonCrypto/CommonDigest.h"

#include <openssl/evp.h>

CC_SHA1_CTX::~CC_SHA1_CTX()
{
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(m_State));
}

int CC_SHA1_Init(CC_SHA1_CTX* context)
{
    if (context == nullptr)
        return 0;
    // A context that is initialised again without a final reuses its state.
    EVP_MD_CTX* state = static_cast<EVP_MD_CTX*>(context->m_State);
    if (state == nullptr)
        state = EVP_MD_CTX_new();
    if (state == nullptr)
        return 0;
    // Stored before the digest starts, so a failure there still leaves the state with an owner
    // that frees it.
    context->m_State = state;
    return EVP_DigestInit_ex(state, EVP_sha1(), nullptr) == 1 ? 1 : 0;
}

int CC_SHA1_Update(CC_SHA1_CTX* context, const void* data, CC_LONG length)
{
    if (context == nullptr || context->m_State == nullptr)
        return 0;
    // Tested before data, so a null pointer with length 0 succeeds.
    if (length == 0)
        return 1;
    if (data == nullptr)
        return 0;
    return EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context->m_State), data, length) == 1 ? 1 : 0;
}

int CC_SHA1_Final(unsigned char* digest, CC_SHA1_CTX* context)
{
    if (context == nullptr || context->m_State == nullptr)
        return 0;
    EVP_MD_CTX* state = static_cast<EVP_MD_CTX*>(context->m_State);
    // Detached before it is freed: the destructor then finds null, and a further update or final
    // returns 0.
    context->m_State = nullptr;
    int result = 0;
    if (digest != nullptr)
        result = EVP_DigestFinal_ex(state, digest, nullptr) == 1 ? 1 : 0;
    EVP_MD_CTX_free(state);
    return result;
}

unsigned char* CC_MD5(const void* data, CC_LONG length, unsigned char* digest)
{
    if (digest == nullptr)
        return nullptr;
    static const unsigned char s_Empty = 0;
    unsigned int size = 0;
    const bool ok =
        EVP_Digest(length != 0 ? data : &s_Empty, length, digest, &size, EVP_md5(), nullptr) == 1 && size == CC_MD5_DIGEST_LENGTH;
    if (!ok)
    {
        for (int i = 0; i < CC_MD5_DIGEST_LENGTH; ++i)
            digest[i] = 0;
        return nullptr;
    }
    return digest;
}
