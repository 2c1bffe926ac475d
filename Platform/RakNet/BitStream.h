#pragma once

#include <algorithm>
#include <bit>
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
    // The bits span at most five bytes: one big-endian window holds them, from
    // a single 8-byte load where the buffer has those bytes.
    uint64_t TakeBits(size_t count)
    {
        if (count == 0)
            return 0;
        const size_t first = m_ReadBits / 8;
        const size_t offset = m_ReadBits % 8;
        m_ReadBits += count;
        const uint8_t* bytes = m_Data.data() + first;
        const uint64_t mask = (uint64_t{1} << count) - 1;
        if (first + 8 <= m_Data.size())
        {
            uint64_t window = 0;
            std::memcpy(&window, bytes, 8);
            if constexpr (std::endian::native == std::endian::little)
                window = __builtin_bswap64(window);
            return (window >> (64 - offset - count)) & mask;
        }
        const size_t spanned = (offset + count + 7) / 8;
        uint64_t window = 0;
        for (size_t i = 0; i < spanned; ++i)
            window = (window << 8) | bytes[i];
        return (window >> (spanned * 8 - offset - count)) & mask;
    }

    std::vector<uint8_t> m_Data;
    size_t m_WriteBits = 0;
    size_t m_ReadBits = 0;
};
} // namespace RakNet
