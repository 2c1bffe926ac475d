/*
 * Moves bits, bytes and addresses in and out of one growing buffer with separate write and read
 * positions. Writes end in AppendBits, except whole bytes at a byte boundary, which are copied
 * directly. Reads compare the full length with the unread bits before touching the output or the
 * position, so a failed read can be followed by another attempt.
 */
#include "Platform/RakNet/BitStream.h"

#include <algorithm>

namespace RakNet
{
BitStream::BitStream(const uint8_t* data, size_t length)
{
    SetData(data, length);
}

void BitStream::Reset()
{
    m_Data.clear();
    m_WriteBits = 0;
    m_ReadBits = 0;
}

void BitStream::SetData(const uint8_t* data, size_t length)
{
    m_Data.assign(data, data + length);
    m_WriteBits = length * 8;
    m_ReadBits = 0;
}

void BitStream::WriteBits(const uint8_t* input, size_t bitCount, bool rightAligned)
{
    for (size_t byteIndex = 0; bitCount > 0; ++byteIndex)
    {
        const size_t take = std::min<size_t>(bitCount, 8);
        // A partial last byte gives its low bits (right-aligned) or its high bits.
        const unsigned value = rightAligned || take == 8 ? input[byteIndex] : static_cast<unsigned>(input[byteIndex]) >> (8 - take);
        // AppendBits drops bits above the count, so a right-aligned byte needs no mask. Twelve
        // left-aligned bits from AB C0 append AB, then C0 >> 4 = C.
        AppendBits(value, take);
        bitCount -= take;
    }
}

bool BitStream::ReadBits(uint8_t* output, size_t bitCount, bool rightAligned)
{
    if (bitCount > GetNumberOfUnreadBits())
        return false;
    for (size_t byteIndex = 0; bitCount > 0; ++byteIndex)
    {
        const size_t take = std::min<size_t>(bitCount, 8);
        const auto value = static_cast<unsigned>(TakeBits(take));
        // A last piece of four bits 1100 is stored as 0C right-aligned, or as C0 otherwise.
        output[byteIndex] = static_cast<uint8_t>(rightAligned ? value : value << (8 - take));
        bitCount -= take;
    }
    return true;
}

void BitStream::WriteBytes(const void* input, size_t byteCount)
{
    // At a byte boundary a plain copy gives the same bits as the slower path below.
    if (m_WriteBits % 8 == 0)
    {
        const auto* bytes = static_cast<const uint8_t*>(input);
        m_Data.resize(m_WriteBits / 8);
        m_Data.insert(m_Data.end(), bytes, bytes + byteCount);
        m_WriteBits += byteCount * 8;
        return;
    }
    WriteBits(static_cast<const uint8_t*>(input), byteCount * 8, true);
}

bool BitStream::ReadBytes(void* output, size_t byteCount)
{
    if (byteCount * 8 > GetNumberOfUnreadBits())
        return false;
    if (m_ReadBits % 8 == 0)
    {
        // An empty stream's data pointer may be null, which memcpy must not be given even for zero
        // bytes.
        if (byteCount > 0)
            std::memcpy(output, m_Data.data() + m_ReadBits / 8, byteCount);
        m_ReadBits += byteCount * 8;
        return true;
    }
    return ReadBits(static_cast<uint8_t*>(output), byteCount * 8, true);
}

bool BitStream::Read(bool& value)
{
    if (GetNumberOfUnreadBits() < 1)
        return false;
    value = TakeBits(1) != 0;
    return true;
}

void BitStream::Write(const SystemAddress& address)
{
    // The stored address's bytes, complemented, travel in memory order.
    const uint32_t complemented = ~address.binaryAddress;
    WriteBits(reinterpret_cast<const uint8_t*>(&complemented), 32, true);
    // The port goes through the number template, so it is big-endian, unlike the address bytes
    // before it.
    Write(address.port);
}

bool BitStream::Read(SystemAddress& address)
{
    // 32 address bits and 16 port bits are checked together, so the two reads below cannot fail
    // and the address is never half filled.
    if (GetNumberOfUnreadBits() < 48)
        return false;
    uint32_t complemented = 0;
    uint16_t port = 0;
    ReadBits(reinterpret_cast<uint8_t*>(&complemented), 32, true);
    Read(port);
    address.binaryAddress = ~complemented;
    address.port = port;
    return true;
}

void BitStream::Write(const BitStream& other)
{
    // The other stream's last byte is filled from the top, so its bits are left-aligned: with 3
    // bits written, the top 3 are taken.
    WriteBits(other.m_Data.data(), other.m_WriteBits, false);
}

bool BitStream::IgnoreBits(size_t bitCount)
{
    if (bitCount > GetNumberOfUnreadBits())
        return false;
    m_ReadBits += bitCount;
    return true;
}

bool BitStream::SetReadOffset(size_t bitOffset)
{
    // The end itself is allowed and leaves nothing to read. Past it, the unsigned count of unread
    // bits would wrap to a huge number and every length check would pass.
    if (bitOffset > m_WriteBits)
        return false;
    m_ReadBits = bitOffset;
    return true;
}
} // namespace RakNet
