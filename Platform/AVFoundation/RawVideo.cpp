/*
 * Reads a movie of uncompressed frames into memory and checks it before its pixels are used.
 * ReadFile loads the bytes and hands them to Parse, which decodes the header, checks its fields,
 * makes sure the frames fill the file exactly and then lists each frame's time and pixel offset. A
 * failure returns false with a reason in error.
 */
#include "Platform/AVFoundation/RawVideo.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace RawVideo
{
namespace
{
// Assembles the value byte by byte, lowest first, so neither alignment nor host byte order
// matters. The bytes 01 40 00 00 give 0x4001, which is 16385. The caller makes sure that sizeof(T)
// bytes are there.
template <typename T> T Read(const uint8_t* at)
{
    T value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value = static_cast<T>(value | static_cast<T>(static_cast<uint64_t>(at[i]) << (8 * i)));
    return value;
}

constexpr size_t kMaxFileSize = size_t{1} << 30;
} // namespace

bool Parse(const uint8_t* data, size_t size, Header& header, std::vector<FrameEntry>& frames, std::string& error)
{
    // Cleared ahead of the first check, so an early refusal also empties a vector the caller
    // reuses.
    frames.clear();
    // The size test must come first: the fixed offsets below reach up to byte 31.
    if (data == nullptr || size < kHeaderSize || std::memcmp(data, kMagic, 4) != 0)
    {
        error = "not a raw video file (no KRVV header)";
        return false;
    }
    if (Read<uint16_t>(data + 4) != kVersion)
    {
        error = "unknown raw video version " + std::to_string(Read<uint16_t>(data + 4));
        return false;
    }
    header.flags = Read<uint16_t>(data + 6);
    header.width = Read<uint32_t>(data + 8);
    header.height = Read<uint32_t>(data + 12);
    header.frameCount = Read<uint32_t>(data + 16);
    header.timescale = static_cast<int32_t>(Read<uint32_t>(data + 20));
    header.duration = static_cast<int64_t>(Read<uint64_t>(data + 24));
    if ((header.flags & ~kFlagAudioTrack) != 0)
    {
        error = "unknown raw video flags";
        return false;
    }
    if (header.timescale <= 0 || header.duration < 0)
    {
        error = "bad raw video timescale or duration";
        return false;
    }
    // A file without frames has no video track; its sides must be zero.
    const bool noVideo = header.frameCount == 0;
    if (noVideo ? (header.width != 0 || header.height != 0)
                : (header.width == 0 || header.height == 0 || header.width > kMaxSide || header.height > kMaxSide))
    {
        error = "bad raw video size " + std::to_string(header.width) + " x " + std::to_string(header.height);
        return false;
    }
    const size_t record = 8 + header.FrameBytes();
    const size_t available = size - kHeaderSize;
    // The division bounds frameCount before the multiplication, which therefore cannot wrap. Two
    // frames of 2 x 2 need 2 * (8 + 16) = 48 bytes; a count of 3 fails because 48 / 24 is 2. With
    // no frames, nothing may follow the header.
    if (header.frameCount > available / record || available != record * header.frameCount)
    {
        error = "raw video frames do not fill the file";
        return false;
    }
    frames.reserve(header.frameCount);
    // Starting at -1 allows a first time of 0 and refuses negative ones.
    int64_t previous = -1;
    for (size_t i = 0, at = kHeaderSize; i < header.frameCount; ++i, at += record)
    {
        const auto time = static_cast<int64_t>(Read<uint64_t>(data + at));
        if (time <= previous || time > header.duration)
        {
            frames.clear();
            error = "raw video frame " + std::to_string(i) + " has a time out of order or past the duration";
            return false;
        }
        previous = time;
        frames.push_back(FrameEntry{time, at + 8});
    }
    return true;
}

bool ReadFile(const std::string& path, File& file, std::string& error)
{
    // Opened at the end, so tellg gives the length; seekg then goes back for the read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
    {
        error = "cannot open '" + path + "'";
        return false;
    }
    const std::streamoff length = in.tellg();
    if (length < 0 || static_cast<uint64_t>(length) > kMaxFileSize)
    {
        error = "'" + path + "' is too large for a raw video";
        return false;
    }
    file.bytes.resize(static_cast<size_t>(length));
    in.seekg(0);
    if (length > 0 && !in.read(reinterpret_cast<char*>(file.bytes.data()), length))
    {
        error = "cannot read '" + path + "'";
        return false;
    }
    if (!Parse(file.bytes.data(), file.bytes.size(), file.header, file.frames, error))
    {
        error = "'" + path + "': " + error;
        return false;
    }
    return true;
}
} // namespace RawVideo
