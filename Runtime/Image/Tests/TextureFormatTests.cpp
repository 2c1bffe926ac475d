/*
 * Pins the answers of the format queries: which numbers are valid or compressed, how large rows
 * and minimum sizes are, and how a texture's side is adjusted to what the graphics device
 * supports. Formats are given mostly as plain numbers, so a changed table entry shows up here.
 */
#include <gtest/gtest.h>

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
TEST(TextureFormatTests, ValidityAndCompressionSets)
{
    // Having a block size doesn't make a format valid: 28 has one and is still refused.
    EXPECT_EQ(GetTextureFormatBlockSize(28), 4);
    EXPECT_FALSE(IsValidTextureFormat(28));
    EXPECT_FALSE(IsValidTextureFormat(29));
    for (int32_t format = 37; format <= 40; ++format)
    {
        EXPECT_FALSE(IsValidTextureFormat(format)) << format;
        EXPECT_FALSE(IsCompressedTextureFormat(format)) << format;
    }
    EXPECT_FALSE(IsValidTextureFormat(0));
    EXPECT_FALSE(IsValidTextureFormat(62));
    EXPECT_TRUE(IsValidTextureFormat(22));
    EXPECT_TRUE(IsValidTextureFormat(61));
    EXPECT_FALSE(IsCompressedTextureFormat(60));
    EXPECT_TRUE(IsHDRTextureFormat(24));
    // HDR is the wider group: 16 belongs to it without being a float format.
    EXPECT_TRUE(IsHDRTextureFormat(16));
    EXPECT_FALSE(IsFloatTextureFormat(16));
    EXPECT_TRUE(HasAlphaTextureFormat(9));
    EXPECT_FALSE(HasAlphaTextureFormat(3));
    EXPECT_TRUE(IsDepthRTFormat(3));
    EXPECT_FALSE(IsDepthRTFormat(2));
}

TEST(TextureFormatTests, CompressedFormatsHaveNoRowSize)
{
    for (int32_t format = 0; format < kTexFormatTableCount; ++format)
        if (IsCompressedTextureFormat(format))
        {
            // Compressed data has no size per pixel, so these calls answer 0 and can't be used to
            // size it.
            EXPECT_EQ(GetBytesPerPixel(format), 0) << format;
            EXPECT_EQ(GetRowSize(64, format), 0) << format;
            EXPECT_EQ(GetTextureDataPaddingBytes(format), 0) << format;
        }
    EXPECT_EQ(GetRowSize(10, kTexFormatRGBAHalf), 80);
    EXPECT_EQ(GetRowSize(3, kTexFormatYUY2), 6);
    EXPECT_EQ(GetMinimumTextureSize(30), 16);
    EXPECT_EQ(GetMinimumTextureSize(33), 8);
    EXPECT_EQ(GetMinimumTextureSize(61), 8);
    EXPECT_EQ(GetMinimumTextureSize(47), 4);
    EXPECT_EQ(GetMinimumTextureSize(50), 1);
}

TEST(TextureFormatTests, GPUTextureSizeFollowsTheNonPowerOfTwoLevel)
{
    GraphicsCaps caps;
    GraphicsCaps* saved = GetGraphicsCapsHolder().record;
    // The global holder points at a local record until the last line puts the old one back. The
    // checks between must not leave the test early, as a failed ASSERT would, or the holder would
    // keep a dangling pointer.
    GetGraphicsCapsHolder().record = &caps;
    struct Case
    {
        int32_t level;
        bool mips;
        int32_t expected;
    };
    // Level 0 rounds 100 up to 128, level 1 does so only with mips, and level 2 keeps 100.
    const Case cases[] = {{2, false, 100}, {2, true, 100}, {0, false, 128}, {0, true, 128}, {1, false, 100}, {1, true, 128}};
    for (const Case& c : cases)
    {
        caps.npotTextureSupport = c.level;
        EXPECT_EQ(GetGPUTextureSize(100, c.mips, kTexFormatRGBA32), c.expected) << c.level << " " << c.mips;
    }
    for (int32_t level = 0; level <= 2; ++level)
        for (bool restricted : {false, true})
        {
            caps.npotTextureSupport = level;
            caps.npotRestrictedFormatCheck = restricted;
            // Side 6 isn't a whole number of 4-texel blocks, so it becomes 8 at every level.
            EXPECT_EQ(GetGPUTextureSize(6, false, kTexFormatDXT1), 8) << level;
            EXPECT_EQ(GetGPUTextureSize(6, true, kTexFormatDXT5), 8) << level;
        }
    caps.npotTextureSupport = 1;
    caps.npotRestrictedFormatCheck = true;
    // 12 is a whole number of blocks, yet at level 1 the restricted check still takes DXT1 to the
    // next power of two; RGBA32 keeps 12.
    EXPECT_EQ(GetGPUTextureSize(12, false, kTexFormatDXT1), 16);
    EXPECT_EQ(GetGPUTextureSize(12, false, kTexFormatRGBA32), 12);
    EXPECT_EQ(GetGPUTextureSize(1, true, kTexFormatRGBA32), 1);
    GetGraphicsCapsHolder().record = saved;
}
} // namespace
