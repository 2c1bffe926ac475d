#include "Platform/RakNet/BitStream.h"

#include <algorithm>
#include <bit>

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

void BitStream::SwapToNetwork(uint8_t* bytes, size_t count)
{
    static_assert(std::endian::native == std::endian::little, "the stream swaps from little-endian memory");
    std::reverse(bytes, bytes + count);
}

void BitStream::WriteBit(bool bit)
{
    const size_t byteIndex = m_WriteBits / 8;
    if (byteIndex >= m_Data.size())
        m_Data.push_back(0);
    if (bit)
        m_Data[byteIndex] = static_cast<uint8_t>(m_Data[byteIndex] | (0x80u >> (m_WriteBits % 8)));
    ++m_WriteBits;
}

void BitStream::WriteBits(const uint8_t* input, size_t bitCount, bool rightAligned)
{
    for (size_t byteIndex = 0; bitCount > 0; ++byteIndex)
    {
        const size_t take = std::min<size_t>(bitCount, 8);
        // A partial last byte gives its low bits (right-aligned) or its high bits.
        const unsigned value = rightAligned ? static_cast<unsigned>(input[byteIndex]) << (8 - take) : input[byteIndex];
        for (size_t bit = 0; bit < take; ++bit)
            WriteBit(((value << bit) & 0x80u) != 0);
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
        unsigned value = 0;
        for (size_t bit = 0; bit < take; ++bit)
        {
            const bool set = (m_Data[m_ReadBits / 8] & (0x80u >> (m_ReadBits % 8))) != 0;
            value = (value << 1) | (set ? 1u : 0u);
            ++m_ReadBits;
        }
        output[byteIndex] = static_cast<uint8_t>(rightAligned ? value : value << (8 - take));
        bitCount -= take;
    }
    return true;
}

void BitStream::WriteBytes(const void* input, size_t byteCount)
{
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
        if (byteCount > 0)
            std::memcpy(output, m_Data.data() + m_ReadBits / 8, byteCount);
        m_ReadBits += byteCount * 8;
        return true;
    }
    return ReadBits(static_cast<uint8_t*>(output), byteCount * 8, true);
}

void BitStream::Write(bool value)
{
    WriteBit(value);
}

bool BitStream::Read(bool& value)
{
    uint8_t bit = 0;
    if (!ReadBits(&bit, 1, true))
        return false;
    value = bit != 0;
    return true;
}

void BitStream::Write(const SystemAddress& address)
{
    // The stored address's bytes, complemented, travel in memory order.
    const uint32_t complemented = ~address.binaryAddress;
    WriteBits(reinterpret_cast<const uint8_t*>(&complemented), 32, true);
    Write(address.port);
}

bool BitStream::Read(SystemAddress& address)
{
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
    if (bitOffset > m_WriteBits)
        return false;
    m_ReadBits = bitOffset;
    return true;
}
} // namespace RakNet
