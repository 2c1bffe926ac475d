#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The frame every kit block shares (README.md): a magic word, a version word,
// the block's fixed fields, then sections of (bit, byte length, payload) to
// the end of the block. Little-endian throughout.
namespace Geo::BlockFormat
{
constexpr uint32_t kVersion = 1;

constexpr uint32_t Magic(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

class Writer
{
public:
    explicit Writer(uint32_t magic)
    {
        U32(magic);
        U32(kVersion);
    }
    void U32(uint32_t value) { Bytes(&value, 4); }
    void I32(int32_t value) { Bytes(&value, 4); }
    void U64(uint64_t value) { Bytes(&value, 8); }
    void Bytes(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
    }
    void Section(uint32_t bit, const void* data, size_t size)
    {
        U32(bit);
        U32(static_cast<uint32_t>(size));
        Bytes(data, size);
    }
    std::vector<uint8_t>& Result() { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

// Reads a block held in memory; every read checks the bytes left and a failed
// one leaves the reader failed.
class Reader
{
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : m_Data(bytes.data()), m_Left(bytes.size()) {}

    // The magic and the version; false for a foreign or short block.
    bool Header(uint32_t magic)
    {
        uint32_t found = 0, version = 0;
        return U32(found) && U32(version) && found == magic && version == kVersion;
    }
    bool U32(uint32_t& value) { return Bytes(&value, 4); }
    bool I32(int32_t& value) { return Bytes(&value, 4); }
    bool U64(uint64_t& value) { return Bytes(&value, 8); }
    bool Bytes(void* out, size_t size)
    {
        if (!m_Ok || size > m_Left)
            return m_Ok = false;
        std::memcpy(out, m_Data, size);
        m_Data += size;
        m_Left -= size;
        return true;
    }
    // The next section; false at the end of the block or when it is cut.
    bool NextSection(uint32_t& bit, const uint8_t*& payload, uint32_t& length)
    {
        if (!m_Ok || m_Left == 0)
            return false;
        if (!U32(bit) || !U32(length) || length > m_Left)
            return m_Ok = false;
        payload = m_Data;
        m_Data += length;
        m_Left -= length;
        return true;
    }
    bool Ok() const { return m_Ok; }

private:
    const uint8_t* m_Data;
    size_t m_Left;
    bool m_Ok = true;
};

// count × stride in 64 bits equals the length.
inline bool SizeMatches(uint64_t count, uint64_t stride, uint32_t length)
{
    uint64_t total = 0;
    return !__builtin_mul_overflow(count, stride, &total) && total == length;
}
} // namespace Geo::BlockFormat
