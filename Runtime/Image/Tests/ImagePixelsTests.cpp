/*
 * Checks how single texels, bilinear samples and rectangles are read from raw level bytes, for
 * plain, float and block-compressed formats. Small levels have hand-worked answers, while
 * compressed levels are compared with a whole-level decode of the same blocks. Failing reads are
 * checked through both the result and the messages that LogCapture records.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Image/ImagePixels.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Image/Tests/BlockTestData.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
const char* const kUnsupported = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, RGBAFloat, RGBAHalf or "
                                 "one of supported compressed formats.";

// A 3x2 RGBA32 level whose texel (x, y) has red 10 x + 100 y.
std::vector<uint8_t> SmallLevel()
{
    // Red alone names the texel, so an expected value shows which one was read: 120 is x = 2, y =
    // 1.
    std::vector<uint8_t> level(3 * 2 * 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            uint8_t* p = &level[(y * 3 + x) * 4];
            p[0] = static_cast<uint8_t>(10 * x + 100 * y);
            p[1] = 0;
            p[2] = 0;
            p[3] = 255;
        }
    return level;
}

TEST(ImagePixelsTests, SingleAndBilinearReads)
{
    const std::vector<uint8_t> level = SmallLevel();
    // Adding 0.5 before the cut rounds to the nearest byte, so a float just below 20 / 255 still
    // gives 20.
    auto red = [](const ColorRGBAf& c) { return static_cast<int>(c.r * 255.0f + 0.5f); };
    EXPECT_EQ(GetImagePixelBilinear(level.data(), 3, 2, kTexFormatRGBA32, true, 0.0f, 0.0f),
              GetImagePixel(level.data(), 3, 2, 4, true, 0, 0));
    // The bool picks clamping (true) or repeating (false). At u = 1 the position is x = 3, one
    // past the end: clamping gives texel 2 with red 20, repeating gives texel 0 with red 0.
    EXPECT_EQ(red(GetImagePixelBilinear(level.data(), 3, 2, kTexFormatRGBA32, true, 1.0f, 0.0f)), 20);
    EXPECT_EQ(red(GetImagePixelBilinear(level.data(), 3, 2, kTexFormatRGBA32, false, 1.0f, 0.0f)), 0);
    // The position is u times the width with no half-texel shift: 0.5 / 3 lands at x = 0.5,
    // halfway between red 0 and 10.
    EXPECT_EQ(red(GetImagePixelBilinear(level.data(), 3, 2, kTexFormatRGBA32, true, 0.5f / 3.0f, 0.0f)), 5);
    // Repeating must also work for negative positions: x = -1 becomes 2, and (-4, 3) becomes (2,
    // 1), whose red is 20 + 100.
    EXPECT_EQ(red(GetImagePixel(level.data(), 3, 2, kTexFormatRGBA32, false, -1, 0)), 20);
    EXPECT_EQ(red(GetImagePixel(level.data(), 3, 2, kTexFormatRGBA32, false, -4, 3)), 120);
    // Clamping treats each axis alone: 9 goes to the last column and -9 to row 0.
    EXPECT_EQ(red(GetImagePixel(level.data(), 3, 2, kTexFormatRGBA32, true, 9, -9)), 20);
}

TEST(ImagePixelsTests, RectangleErrors)
{
    const std::vector<uint8_t> level = SmallLevel();
    std::vector<ColorRGBA32> out(16);
    LogCapture capture;
    // Both x and y are negative here, yet one message is expected: the checks stop at the first
    // failure.
    EXPECT_FALSE(GetImagePixels32(level.data(), 3, 2, 4, -1, -1, 1, 1, out.data()));
    EXPECT_FALSE(GetImagePixels32(level.data(), 3, 2, 4, 0, 0, 0, 1, out.data()));
    EXPECT_FALSE(GetImagePixels32(level.data(), 3, 2, 4, 2, 0, 2, 1, out.data()));
    EXPECT_FALSE(GetImagePixels32(level.data(), 3, 2, 4, 0, 1, 1, 2, out.data()));
    EXPECT_FALSE(GetImagePixels32(level.data(), 3, 2, kTexFormatRGBA4444, 0, 0, 1, 1, out.data()));
    // The order matters, as the whole message list is compared: one entry for each of the five
    // failing calls above.
    const std::vector<std::string> expected = {"Texture rectangle is out of bounds (-1 < 0)", "Width and height must be positive",
                                               "Texture rectangle is out of bounds (2 + 2 > 3)",
                                               "Texture rectangle is out of bounds (1 + 2 > 2)", kUnsupported};
    EXPECT_EQ(LogCapture::Messages(), expected);
    // The result is packed at the rectangle's width, so out[3] is its second row and column, texel
    // (2, 1) of the level.
    ASSERT_TRUE(GetImagePixels32(level.data(), 3, 2, 4, 1, 0, 2, 2, out.data()));
    EXPECT_EQ(out[0], ColorRGBA32(10, 0, 0, 255));
    EXPECT_EQ(out[3], ColorRGBA32(120, 0, 0, 255));
}

TEST(ImagePixelsTests, FormatReads)
{
    const uint8_t alpha = 77;
    // Alpha8 stores no colour, and the missing channels read as full white.
    EXPECT_EQ(ReadPixelAsColorRGBA32(&alpha, kTexFormatAlpha8), ColorRGBA32(255, 255, 255, 77));
    EXPECT_EQ(ReadPixelAsColorRGBAf(&alpha, kTexFormatAlpha8), ColorRGBAf(1, 1, 1, 77 / 255.0f));
    // Alpha comes first in memory, so the 0.5 is alpha; as a byte it is 127.5, which rounds up to
    // 128.
    const float argb[4] = {0.5f, 1.0f, 0.0f, 0.0f};
    EXPECT_EQ(ReadPixelAsColorRGBAf(reinterpret_cast<const uint8_t*>(argb), kTexFormatARGBFloat), ColorRGBAf(1, 0, 0, 0.5f));
    EXPECT_EQ(ReadPixelAsColorRGBA32(reinterpret_cast<const uint8_t*>(argb), kTexFormatARGBFloat), ColorRGBA32(255, 0, 0, 128));
    // The low byte comes first, giving 0xF81F; a five-bit 31 widens to 255.
    const uint8_t rgb565[2] = {0x1F, 0xF8}; // red 31, blue 31
    EXPECT_EQ(ReadPixelAsColorRGBA32(rgb565, kTexFormatRGB565), ColorRGBA32(255, 0, 255, 255));
    // The value is 0x4321, with alpha in the top nibble. Multiplying by 17 widens a nibble so that
    // 15 becomes 255.
    const uint8_t argb4444[2] = {0x21, 0x43};
    EXPECT_EQ(ReadPixelAsColorRGBA32(argb4444, kTexFormatARGB4444), ColorRGBA32(3 * 17, 2 * 17, 1 * 17, 4 * 17));
    const uint8_t rhalf[2] = {0x00, 0x38}; // 0.5
    EXPECT_EQ(ReadPixelAsColorRGBAf(rhalf, kTexFormatRHalf), ColorRGBAf(0.5f, 1, 1, 1));
    LogCapture capture;
    // A format the reader can't handle returns opaque white and logs once.
    EXPECT_EQ(ReadPixelAsColorRGBA32(&alpha, kTexFormatR16), ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(LogCapture::Count(kUnsupported), 1);
}

TEST(ImagePixelsTests, CompressedReads)
{
    // PVRTC: the whole level reads, a part does not.
    const std::vector<uint8_t> pvrtc = MakeRandomBlocks(4, 8, 21);
    std::vector<ColorRGBA32> whole(8 * 8);
    ASSERT_TRUE(GetImagePixels32(pvrtc.data(), 8, 8, kTexFormatPVRTC_RGBA4, 0, 0, 8, 8, whole.data()));
    std::vector<uint8_t> decoded(8 * 8 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGBA4, 8, 8, pvrtc.data(), 8, 8, decoded.data()));
    EXPECT_EQ(0, std::memcmp(whole.data(), decoded.data(), decoded.size()));
    {
        // A capture of its own keeps this count apart from the reads around it.
        LogCapture capture;
        EXPECT_FALSE(GetImagePixels32(pvrtc.data(), 8, 8, kTexFormatPVRTC_RGBA4, 0, 0, 4, 4, whole.data()));
        EXPECT_EQ(LogCapture::Count(kUnsupported), 1);
        // A single texel is a partial read too, so PVRTC gives white whatever the blocks hold.
        EXPECT_EQ(GetImagePixel(pvrtc.data(), 8, 8, kTexFormatPVRTC_RGBA4, true, 0, 0), ColorRGBAf(1, 1, 1, 1));
    }

    // ETC2 RGBA 12x8: every texel of a rectangle across blocks reads what the whole decode holds.
    const std::vector<uint8_t> etc = MakeRandomBlocks(3 * 2, 16, 22);
    std::vector<uint8_t> etcWhole(12 * 8 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGBA8, 12, 8, etc.data(), 12, 8, etcWhole.data()));
    std::vector<ColorRGBA32> part(5 * 3);
    // The rectangle covers x 3 to 7 and y 2 to 4, so it crosses the block edges at x = 4 and y = 4
    // and touches four blocks.
    ASSERT_TRUE(GetImagePixels32(etc.data(), 12, 8, kTexFormatETC2_RGBA8, 3, 2, 5, 3, part.data()));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(0, std::memcmp(&part[y * 5 + x], &etcWhole[((y + 2) * 12 + x + 3) * 4], 4)) << x << "," << y;

    // ASTC 6x6: texel (7, 3) lies in the second block and reads its texel.
    const std::vector<uint8_t> card = MakeRGBATestCard(12, 12, 23);
    const std::vector<uint8_t> astc = CompressASTCTestCard(card, 12, 12, 6);
    const std::vector<uint8_t> direct = DecodeASTCDirectly(astc, 12, 12, 6);
    // Column 7 is column 1 of the second block, as 7 = 6 + 1.
    const ColorRGBAf texel = GetImagePixel(astc.data(), 12, 12, 56, true, 7, 3);
    const uint8_t* expected = &direct[(3 * 12 + 7) * 4];
    EXPECT_EQ(texel, ColorRGBAf(expected[0] / 255.0f, expected[1] / 255.0f, expected[2] / 255.0f, expected[3] / 255.0f));
    // The bilinear read of the 2x2 footprint inside the level agrees with four single reads.
    const ColorRGBAf mixed = GetImagePixelBilinear(astc.data(), 12, 12, 56, true, 5.5f / 12.0f, 2.25f / 12.0f);
    const ColorRGBAf a = GetImagePixel(astc.data(), 12, 12, 56, true, 5, 2), b = GetImagePixel(astc.data(), 12, 12, 56, true, 6, 2);
    const ColorRGBAf c = GetImagePixel(astc.data(), 12, 12, 56, true, 5, 3), d = GetImagePixel(astc.data(), 12, 12, 56, true, 6, 3);
    EXPECT_NEAR(mixed.g, ((a.g + b.g) * 0.5f) * 0.75f + ((c.g + d.g) * 0.5f) * 0.25f, 1e-6f);
}
} // namespace
