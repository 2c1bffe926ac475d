/*
 * Checks the engine's CRC-32 against the standard check value, against zlib and against itself. A
 * noise generator supplies repeatable input, and two helpers reduce a buffer to a finished CRC,
 * one through the engine and one through zlib. A running value has to pass through begin, update
 * and end in that order, because only the ended value can be compared with zlib's.
 */
#include "Runtime/Hashing/CRC32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

namespace
{
std::vector<unsigned char> NoiseBytes(size_t length)
{
    std::vector<unsigned char> bytes(length);
    // An xorshift generator needs a nonzero start, as zero would stay zero.
    uint32_t x = 0xC0FFEEu;
    for (unsigned char& byte : bytes)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = static_cast<unsigned char>(x);
    }
    return bytes;
}

uint32_t CompleteCRC(const void* data, size_t length)
{
    return CRC32End(UpdateCRC32(CRC32Begin(), data, length));
}

uint32_t ZlibCRC(const unsigned char* data, size_t length)
{
    return static_cast<uint32_t>(crc32_z(crc32_z(0, Z_NULL, 0), data, length));
}
} // namespace

TEST(CRC32, CheckValueOfDigitString)
{
    EXPECT_EQ(CompleteCRC("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(CompleteCRC(nullptr, 0), 0u);
}

TEST(CRC32, AgreesWithZlib)
{
    const std::vector<unsigned char> data = NoiseBytes(1 << 20);
    for (size_t length : {0u, 1u, 7u, 8u, 9u, 11u, 12u, 15u, 16u, 31u, 32u, 95u, 96u, 191u, 192u, 193u, 65536u, 1u << 20})
        EXPECT_EQ(CompleteCRC(data.data(), length), ZlibCRC(data.data(), length)) << "length " << length;
    // Eight bytes at a time from any address.
    for (size_t start : {1u, 3u, 5u})
        EXPECT_EQ(CompleteCRC(data.data() + start, 1000), ZlibCRC(data.data() + start, 1000)) << "start " << start;
}

TEST(CRC32, PiecesGiveTheWholeResult)
{
    const std::vector<unsigned char> data = NoiseBytes(10000);
    const uint32_t whole = CompleteCRC(data.data(), data.size());
    for (size_t pieceSize : {1u, 3u, 64u, 4095u})
    {
        uint32_t crc = CRC32Begin();
        // The last piece is cut to what is left: pieces of 4095 cover 10000 bytes as 4095, 4095
        // and 1810.
        for (size_t at = 0; at < data.size(); at += pieceSize)
            crc = UpdateCRC32(crc, data.data() + at, std::min(pieceSize, data.size() - at));
        EXPECT_EQ(CRC32End(crc), whole) << "piece " << pieceSize;
    }
}
