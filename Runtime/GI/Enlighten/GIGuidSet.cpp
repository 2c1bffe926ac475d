/*
 * Chains one hash over the 16-byte key that must start each entry; stepping by stride keeps
 * payloads out.
 */
#include "Runtime/GI/Enlighten/GIGuidSet.h"

#include "Runtime/Hashing/SpookyHash.h"

Hash128 HashGIGuidKeys(const void* entries, size_t count, size_t stride)
{
    Hash128 hash;
    const auto* bytes = static_cast<const uint8_t*>(entries);
    for (size_t i = 0; i < count; ++i)
        SpookyHash::Hash128(bytes + i * stride, sizeof(Hash128), &hash.u64[0], &hash.u64[1]);
    return hash;
}
