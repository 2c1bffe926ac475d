#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Platform/RakNet/RakNetTypes.h"

namespace RakNet
{
// A message as bits, packed from the most significant bit of each byte down,
// fields one after the other without alignment. Numbers of 16 bits and more and
// floats travel big-endian; an n-bit field from memory takes the value's bytes
// low-order first, each most significant bit first, then the n mod 8 low bits
// of the next byte. Every read checks its length: a read past the end fails,
// leaves the value as it was and moves nothing.
class BitStream
{
public:
    BitStream() = default;
    // A copy of the bytes, read from the start.
    BitStream(const uint8_t* data, size_t length);

    void Reset();
    void ResetReadPointer() { m_ReadBits = 0; }
    // Replaces the content with a copy of the bytes and reads from the start.
    void SetData(const uint8_t* data, size_t length);

    void WriteBits(const uint8_t* input, size_t bitCount, bool rightAligned = true);
    bool ReadBits(uint8_t* output, size_t bitCount, bool rightAligned = true);
    void WriteBytes(const void* input, size_t byteCount);
    bool ReadBytes(void* output, size_t byteCount);

    void Write(bool value) { AppendBits(value ? 1u : 0u, 1); }
    void Write0() { AppendBits(0, 1); }
    void Write1() { AppendBits(1, 1); }
    bool Read(bool& value);

    // 8-, 16-, 32- and 64-bit integers and floats; multi-byte ones big-endian.
    template <typename T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) void Write(T value)
    {
        // Most significant bit first is big-endian: no byte swap needed.
        if constexpr (sizeof(T) == 8)
        {
            uint64_t bits = 0;
            std::memcpy(&bits, &value, 8);
            AppendBits(bits >> 32, 32);
            AppendBits(bits & 0xFFFFFFFFu, 32);
        }
        else
            AppendBits(UnsignedOf(value), sizeof(T) * 8);
    }
    template <typename T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) bool Read(T& value)
    {
        if (GetNumberOfUnreadBits() < sizeof(T) * 8)
            return false;
        if constexpr (sizeof(T) == 8)
        {
            const uint64_t high = TakeBits(32);
            const uint64_t bits = (high << 32) | TakeBits(32);
            std::memcpy(&value, &bits, 8);
        }
        else
        {
            const auto bits = static_cast<UnsignedFor<T>>(TakeBits(sizeof(T) * 8));
            std::memcpy(&value, &bits, sizeof(T));
        }
        return true;
    }

    // The complemented IPv4 address as stored, then the port.
    void Write(const SystemAddress& address);
    bool Read(SystemAddress& address);
    void Write(const RakNetGUID& guid) { Write(guid.g); }
    bool Read(RakNetGUID& guid) { return Read(guid.g); }

    // Another stream's written bits, from its start.
    void Write(const BitStream& other);

    bool IgnoreBits(size_t bitCount);
    bool IgnoreBytes(size_t byteCount) { return IgnoreBits(byteCount * 8); }
    // Moves the read position; false when it lies past the written bits.
    bool SetReadOffset(size_t bitOffset);
    size_t GetReadOffset() const { return m_ReadBits; }

    size_t GetNumberOfBitsUsed() const { return m_WriteBits; }
    size_t GetNumberOfBytesUsed() const { return (m_WriteBits + 7) / 8; }
    size_t GetNumberOfUnreadBits() const { return m_WriteBits - m_ReadBits; }
    const uint8_t* GetData() const { return m_Data.data(); }

private:
    template <typename T>
    using UnsignedFor = std::conditional_t<sizeof(T) == 1, uint8_t, std::conditional_t<sizeof(T) == 2, uint16_t, uint32_t>>;

    template <typename T> static uint64_t UnsignedOf(T value)
    {
        UnsignedFor<T> bits = 0;
        std::memcpy(&bits, &value, sizeof(T));
        return bits;
    }

    // Appends the low count bits of the value (at most 32), most significant
    // first. Inline: the packer writes one bit per unchanged value.
    void AppendBits(uint64_t value, size_t count)
    {
        const size_t end = m_WriteBits + count;
        while (m_Data.size() < (end + 7) / 8)
            m_Data.push_back(0);
        size_t index = m_WriteBits / 8;
        size_t offset = m_WriteBits % 8;
        while (count > 0)
        {
            const size_t take = std::min(8 - offset, count);
            const auto chunk = static_cast<unsigned>((value >> (count - take)) & ((1u << take) - 1));
            m_Data[index] = static_cast<uint8_t>(m_Data[index] | (chunk << (8 - offset - take)));
            count -= take;
            offset = 0;
            ++index;
        }
        m_WriteBits = end;
    }

    // Takes count bits (at most 32); the caller checked that they are there.
    uint64_t TakeBits(size_t count)
    {
        uint64_t value = 0;
        size_t index = m_ReadBits / 8;
        size_t offset = m_ReadBits % 8;
        m_ReadBits += count;
        while (count > 0)
        {
            const size_t take = std::min(8 - offset, count);
            const unsigned chunk = (static_cast<unsigned>(m_Data[index]) >> (8 - offset - take)) & ((1u << take) - 1);
            value = (value << take) | chunk;
            count -= take;
            offset = 0;
            ++index;
        }
        return value;
    }

    std::vector<uint8_t> m_Data;
    size_t m_WriteBits = 0;
    size_t m_ReadBits = 0;
};
} // namespace RakNet
