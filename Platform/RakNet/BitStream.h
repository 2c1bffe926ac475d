#pragma once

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

    void Write(bool value);
    void Write0() { Write(false); }
    void Write1() { Write(true); }
    bool Read(bool& value);

    // 8-, 16-, 32- and 64-bit integers and floats; multi-byte ones big-endian.
    template <typename T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) void Write(T value)
    {
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        SwapToNetwork(bytes, sizeof(T));
        WriteBits(bytes, sizeof(T) * 8, true);
    }
    template <typename T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) bool Read(T& value)
    {
        uint8_t bytes[sizeof(T)];
        if (!ReadBits(bytes, sizeof(T) * 8, true))
            return false;
        SwapToNetwork(bytes, sizeof(T));
        std::memcpy(&value, bytes, sizeof(T));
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
    static void SwapToNetwork(uint8_t* bytes, size_t count);
    void WriteBit(bool bit);

    std::vector<uint8_t> m_Data;
    size_t m_WriteBits = 0;
    size_t m_ReadBits = 0;
};
} // namespace RakNet
