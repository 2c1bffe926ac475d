/*
 * Reads words in little-endian order on any host, so that hashes built on them do not vary with
 * byte order.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// Unaligned little-endian loads shared by the word-at-a-time hashes.
namespace HashLoad
{
inline uint64_t Little64(const unsigned char* p)
{
    // Copied because dereferencing a cast, unaligned p would be undefined.
    uint64_t v;
    std::memcpy(&v, p, sizeof(v));
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

inline uint32_t Little32(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap32(v);
    return v;
}
} // namespace HashLoad
