/*
 * Packs a bundle's files into one byte string and unpacks it again, with the same little-endian
 * helpers on both sides so the layouts agree. Encoding trusts its caller and checks nothing;
 * decoding treats every length as unknown and passes each path through the path check before
 * keeping the file.
 */
#include "Classes/Player/Fuzz/PlayerDataFolder.h"

#include <cstring>

namespace
{
constexpr size_t kMaxPlayerDataFiles = 64;
constexpr size_t kMaxPlayerDataBytes = 8u << 20;

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

uint32_t GetLittleEndian(const uint8_t* at, int bytes)
{
    uint32_t value = 0;
    // Widened before the shift, so a high fourth byte cannot land in the sign bit of an int.
    // Callers check that the bytes exist.
    for (int i = 0; i < bytes; ++i)
        value |= uint32_t(at[i]) << (8 * i);
    return value;
}
} // namespace

bool IsPlayerDataPath(const std::string& path)
{
    if (path.empty() || path.front() == '/' || path.back() == '/')
        return false;
    size_t start = 0;
    while (start <= path.size())
    {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // An empty part comes from a doubled slash, as in "a//b".
        if (part.empty() || part == "." || part == "..")
            return false;
        for (const char c : part)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '_' ||
                  c == '-'))
                return false;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return true;
}

// Paths must be shorter than 65536 bytes to fit their length field. "Data/a" with 3 bytes of
// content takes 2 + 6 + 4 + 3 = 15 bytes.
std::vector<uint8_t> EncodePlayerDataFiles(const std::vector<PlayerDataFile>& files)
{
    std::vector<uint8_t> out;
    for (const auto& [path, bytes] : files)
    {
        PutLittleEndian(out, uint32_t(path.size()), 2);
        out.insert(out.end(), path.begin(), path.end());
        PutLittleEndian(out, uint32_t(bytes.size()), 4);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

bool DecodePlayerDataFiles(const uint8_t* data, size_t size, std::vector<PlayerDataFile>& files)
{
    files.clear();
    size_t at = 0, total = 0;
    while (at < size)
    {
        if (files.size() == kMaxPlayerDataFiles || size - at < 2)
            return false;
        const size_t pathLength = GetLittleEndian(data + at, 2);
        at += 2;
        // at never passes size, so the subtraction cannot wrap; the 4 covers the size field read
        // next.
        if (size - at < pathLength + 4)
            return false;
        std::string path(reinterpret_cast<const char*>(data + at), pathLength);
        at += pathLength;
        const size_t length = GetLittleEndian(data + at, 4);
        at += 4;
        // Comparing with the room left avoids overflow in a sum, as total never exceeds the
        // maximum.
        if (!IsPlayerDataPath(path) || size - at < length || length > kMaxPlayerDataBytes - total)
            return false;
        total += length;
        files.emplace_back(std::move(path), std::vector<uint8_t>(data + at, data + at + length));
        at += length;
    }
    // Empty input is refused too. After false, files may still hold the entries read before the
    // failure.
    return !files.empty();
}
