// The raw video container's reader: the bytes are a movie file. A file that
// parses has every frame's pixels inside it and times that increase within
// the duration; one that does not says why and keeps no frames.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/AVFoundation/RawVideo.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_ENTRY(RawVideoFuzzer)(const uint8_t* data, size_t size)
{
    RawVideo::Header header;
    std::vector<RawVideo::FrameEntry> frames;
    std::string error;
    if (!RawVideo::Parse(data, size, header, frames, error))
    {
        KORVA_FUZZ_CHECK(!error.empty(), "a refused file says why");
        KORVA_FUZZ_CHECK(frames.empty(), "a refused file keeps no frames");
        return 0;
    }
    KORVA_FUZZ_CHECK(frames.size() == header.frameCount, "every frame is listed");
    int64_t previous = -1;
    uint64_t sum = 0;
    for (const RawVideo::FrameEntry& frame : frames)
    {
        KORVA_FUZZ_CHECK(frame.offset >= RawVideo::kHeaderSize && frame.offset <= size && header.FrameBytes() <= size - frame.offset,
                         "a frame's pixels lie within the file");
        KORVA_FUZZ_CHECK(frame.time > previous && frame.time <= header.duration, "frame times increase within the duration");
        previous = frame.time;
        // Touch the first and last byte of the frame, for the sanitizers.
        if (header.FrameBytes() > 0)
            sum += data[frame.offset] + data[frame.offset + header.FrameBytes() - 1];
    }
    (void)sum;
    return 0;
}
