/*
 * Builds a raw video in memory, a 32-byte header and then each frame's time and pixels, and writes
 * those bytes to a file. A 2 x 2 video of one frame takes 32 + 8 + 16 = 56 bytes.
 */
#include "tools/TestSupport/RawVideoWriter.h"

#include <fstream>

namespace
{
template <typename T> void Put(std::vector<uint8_t>& out, T value)
{
    // Shifting picks the bytes lowest first, so the output is little-endian on any host; 0x0102 as
    // uint16_t gives 02 01.
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
}
} // namespace

uint32_t RawVideoTestPixel(size_t frame, uint32_t x, uint32_t y)
{
    // Only low bytes are kept, so frame 258 has the same blue as frame 2.
    return static_cast<uint32_t>(frame & 0xff) | ((x & 0xff) << 8) | ((y & 0xff) << 16) | 0xff000000u;
}

std::vector<uint8_t> MakeRawVideo(const RawVideoLayout& layout)
{
    std::vector<uint8_t> out = {'K', 'R', 'V', 'V'};
    Put<uint16_t>(out, 1);
    Put<uint16_t>(out, layout.audioTrack ? 1 : 0);
    Put<uint32_t>(out, layout.width);
    Put<uint32_t>(out, layout.height);
    Put<uint32_t>(out, static_cast<uint32_t>(layout.times.size()));
    Put<int32_t>(out, layout.timescale);
    Put<int64_t>(out, layout.duration);
    for (size_t frame = 0; frame < layout.times.size(); ++frame)
    {
        Put<int64_t>(out, layout.times[frame]);
        for (uint32_t y = 0; y < layout.height; ++y)
            for (uint32_t x = 0; x < layout.width; ++x)
                Put<uint32_t>(out, RawVideoTestPixel(frame, x, y));
    }
    return out;
}

bool WriteRawVideoFile(const std::string& path, const RawVideoLayout& layout)
{
    const std::vector<uint8_t> bytes = MakeRawVideo(layout);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
