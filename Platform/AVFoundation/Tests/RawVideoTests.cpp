// The raw video container: what our writer makes reads back frame for frame,
// and every damaged or dishonest header is refused with its reason.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/AVFoundation/RawVideo.h"
#include "tools/TestSupport/RawVideoWriter.h"

namespace
{
TEST(PeripheryRawVideo, TheWritersFilesReadBackFrameForFrame)
{
    // The times are unevenly spaced, so a reader that derived them from the frame index would fail
    // the check on frame 2.
    const RawVideoLayout layout{3, 2, 10, 40, true, {0, 10, 25}};
    const std::vector<uint8_t> bytes = MakeRawVideo(layout);
    RawVideo::Header header;
    std::vector<RawVideo::FrameEntry> frames;
    std::string error;
    ASSERT_TRUE(RawVideo::Parse(bytes.data(), bytes.size(), header, frames, error)) << error;
    EXPECT_EQ(header.width, 3u);
    EXPECT_EQ(header.height, 2u);
    EXPECT_EQ(header.timescale, 10);
    EXPECT_EQ(header.duration, 40);
    EXPECT_TRUE(header.HasAudioTrack());
    // An assertion rather than an expectation, because frames[2] is read next and must exist.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2].time, 25);
    uint32_t pixel = 0;
    // Picks column 2 of row 1 in the last frame: (1 * 3 + 2) * 4 is byte 20, the last pixel of a
    // 24-byte frame. A wrong offset, row order or record size would therefore show up here.
    std::memcpy(&pixel, bytes.data() + frames[2].offset + (1 * 3 + 2) * 4, 4);
    EXPECT_EQ(pixel, RawVideoTestPixel(2, 2, 1));
}

TEST(PeripheryRawVideo, DamagedFilesAreRefusedWithTheirReason)
{
    // This valid file has 80 bytes: a header of 32 and two records of 8 + 16. Each row below
    // damages one thing in it, so the reason found belongs to that damage.
    const std::vector<uint8_t> good = MakeRawVideo(RawVideoLayout{2, 2, 1, 5, false, {0, 1}});
    struct Row
    {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Overwrites bytes in a copy, so the good file stays intact for the next row and the length
    // does not change. The patch must fit inside the file.
    auto patched = [&](size_t at, std::vector<uint8_t> with)
    {
        std::vector<uint8_t> bytes = good;
        std::copy(with.begin(), with.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        return bytes;
    };
    // Numbers are little-endian: 01 40 is 16385, one above the largest side. The second frame's
    // time lies at 32 + 8 + 16 = 56; writing 0 there repeats the first time, and 9 exceeds the
    // duration of 5. The 20-byte row starts with the right magic but is shorter than a header, so
    // it gets the same reason as a wrong magic.
    const Row rows[] = {
        {"another magic", 0, patched(0, {'K', 'R', 'V', 'X'}), "no KRVV header"},
        {"version 2", 4, patched(4, {2, 0}), "unknown raw video version 2"},
        {"an unknown flag", 6, patched(6, {2, 0}), "unknown raw video flags"},
        {"a zero timescale", 20, patched(20, {0, 0, 0, 0}), "bad raw video timescale"},
        {"a side over the limit", 8, patched(8, {0x01, 0x40, 0, 0}), "bad raw video size 16385 x 2"},
        {"more frames than bytes", 16, patched(16, {3, 0, 0, 0}), "frames do not fill the file"},
        {"a frame count that wraps the size", 16, patched(16, {0xff, 0xff, 0xff, 0xff}), "frames do not fill the file"},
        {"times out of order", 32 + 8 + 16, patched(32 + 8 + 16, {0, 0, 0, 0, 0, 0, 0, 0}), "time out of order"},
        {"a time past the duration", 32 + 8 + 16, patched(32 + 8 + 16, {9, 0, 0, 0, 0, 0, 0, 0}), "past the duration"},
        {"cut inside a frame", 0, std::vector<uint8_t>(good.begin(), good.end() - 1), "frames do not fill the file"},
        {"a header only", 0, std::vector<uint8_t>(good.begin(), good.begin() + 20), "no KRVV header"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        RawVideo::Header header;
        std::vector<RawVideo::FrameEntry> frames;
        std::string error;
        EXPECT_FALSE(RawVideo::Parse(row.bytes.data(), row.bytes.size(), header, frames, error));
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
        // This matters most for the two time rows: frame 0 is already listed when frame 1 is
        // refused, so Parse has to clear the list again.
        EXPECT_TRUE(frames.empty());
    }
}

TEST(PeripheryRawVideo, AFileWithoutFramesHasNoVideoTrack)
{
    // With no frames the sides must be 0 and the file is just its 32-byte header.
    const std::vector<uint8_t> bytes = MakeRawVideo(RawVideoLayout{0, 0, 1, 5, true, {}});
    RawVideo::Header header;
    std::vector<RawVideo::FrameEntry> frames;
    std::string error;
    ASSERT_TRUE(RawVideo::Parse(bytes.data(), bytes.size(), header, frames, error)) << error;
    EXPECT_EQ(header.frameCount, 0u);
    RawVideo::File file;
    // The path does not exist, so ReadFile stops at opening and Parse is not reached.
    EXPECT_FALSE(RawVideo::ReadFile("/nonexistent/movie.krvv", file, error));
    EXPECT_NE(error.find("cannot open '/nonexistent/movie.krvv'"), std::string::npos) << error;
}
} // namespace
