#include "Runtime/Hashing/SHA1.h"

#include "Platform/CommonCrypto/CommonDigest.h"
#include "Runtime/Logging/LogAssert.h"

EngineString ComputeSHA1Hex(const void* data, size_t length)
{
    // The digest takes 32-bit lengths; larger buffers go in pieces so that
    // nothing beyond 4 GiB is silently dropped from the digest.
    constexpr size_t kMaxPiece = 0x40000000u;

    unsigned char digest[CC_SHA1_DIGEST_LENGTH];
    CC_SHA1_CTX context;
    bool ok = CC_SHA1_Init(&context) == 1;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    size_t remaining = length;
    while (ok && remaining > 0)
    {
        const size_t piece = remaining < kMaxPiece ? remaining : kMaxPiece;
        ok = CC_SHA1_Update(&context, p, static_cast<CC_LONG>(piece)) == 1;
        if (!ok)
            break;
        p += piece;
        remaining -= piece;
    }
    // Final also releases the context after a failed update.
    ok = CC_SHA1_Final(digest, &context) == 1 && ok;
    if (!ok)
    {
        ErrorString("ComputeSHA1Hex: the SHA-1 digest could not be computed");
        return EngineString();
    }

    static const char kDigits[] = "0123456789abcdef";
    EngineString text(CC_SHA1_DIGEST_LENGTH * 2, '0');
    for (int i = 0; i < CC_SHA1_DIGEST_LENGTH; ++i)
    {
        text[i * 2] = kDigits[digest[i] >> 4];
        text[i * 2 + 1] = kDigits[digest[i] & 0xF];
    }
    return text;
}
