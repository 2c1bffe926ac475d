#pragma once

#include <cstddef>
#include <cstdint>

// The reflected IEEE 802.3 CRC-32 (polynomial 0xEDB88320). A complete CRC is
// CRC32End(UpdateCRC32(CRC32Begin(), data, length)); feeding the data in pieces
// gives the same result.
inline uint32_t CRC32Begin()
{
    return 0xFFFFFFFFu;
}

uint32_t UpdateCRC32(uint32_t crc, const void* data, size_t length);

inline uint32_t CRC32End(uint32_t crc)
{
    return ~crc;
}
