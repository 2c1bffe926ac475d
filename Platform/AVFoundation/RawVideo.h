#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The only movie container the media stand-in plays: no codec is linked, so
// frames are stored decoded. Little-endian:
//   "KRVV", version (u16, 1), flags (u16; bit 0: an audio track marker),
//   width, height, frame count (u32 each), timescale (i32, above 0),
//   duration value (i64, 0 or more), then per frame its presentation time
//   value (i64, increasing, within the duration) and width × height × 4 BGRA
//   bytes, rows top first.
// The reader trusts no stored size: the frames must fill the file exactly.
namespace RawVideo
{
constexpr char kMagic[4] = {'K', 'R', 'V', 'V'};
constexpr uint16_t kVersion = 1;
constexpr uint16_t kFlagAudioTrack = 1;
constexpr size_t kHeaderSize = 32;
// The largest side accepted, as the image readers'.
constexpr uint32_t kMaxSide = 16384;

struct Header
{
    uint16_t flags = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frameCount = 0;
    int32_t timescale = 0;
    int64_t duration = 0;
    bool HasAudioTrack() const { return (flags & kFlagAudioTrack) != 0; }
    size_t FrameBytes() const { return static_cast<size_t>(width) * height * 4; }
};

// Where frame i lies in the bytes: its time and the offset of its pixels.
struct FrameEntry
{
    int64_t time = 0;
    size_t offset = 0;
};

// Checks the header and every frame's place and time; false with the reason.
bool Parse(const uint8_t* data, size_t size, Header& header, std::vector<FrameEntry>& frames, std::string& error);

// A movie file read whole and checked.
struct File
{
    Header header;
    std::vector<FrameEntry> frames;
    std::vector<uint8_t> bytes;
    const uint8_t* Pixels(size_t frame) const { return bytes.data() + frames[frame].offset; }
};
// Files over 1 GiB are refused.
bool ReadFile(const std::string& path, File& file, std::string& error);
} // namespace RawVideo
