/*
 * Pins the behaviour of image views and owning images: which shapes keep a data pointer, and how
 * clipping, flipping, reformatting, clearing and edge extension treat the bytes. It also covers
 * the size arithmetic, compressed block copies, normal map unpacking and the format descriptors.
 * Most buffers hold counting bytes, so a moved byte can be told by its value, and some carry extra
 * bytes at the end that must stay as they were.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
std::vector<uint8_t> CountingBytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    // Byte i holds i + 1, so no byte of these short buffers is zero and a cleared one stands out.
    std::iota(bytes.begin(), bytes.end(), uint8_t(1));
    return bytes;
}

TEST(ImageTests, ViewsKeepDataOnlyForImageShapes)
{
    uint8_t pixels[64] = {};
    EXPECT_EQ(ImageReference(2, 2, 8, kTexFormatRGBA32, pixels).data, pixels);
    // An empty size, a block-compressed format or a format that images don't support drops the
    // pointer, so callers can test data alone.
    EXPECT_EQ(ImageReference(0, 2, 8, kTexFormatRGBA32, pixels).data, nullptr);
    EXPECT_EQ(ImageReference(2, 2, 8, kTexFormatDXT1, pixels).data, nullptr);
    EXPECT_EQ(ImageReference(2, 2, 8, kTexFormatR16, pixels).data, nullptr);
    EXPECT_EQ(ImageReference(2, 2, 8, kTexFormatABGR32, pixels).data, pixels);
    Image owned(3, 2, kTexFormatRGB24);
    ASSERT_NE(owned.data, nullptr);
    // Rows are packed without alignment: 3 pixels of 3 bytes make 9.
    EXPECT_EQ(owned.rowBytes, 9);
    // The padding starts right after the 2 rows of 9 bytes and must be zeroed.
    for (int i = 0; i < GetImageAllocationPadding(); ++i)
        EXPECT_EQ(owned.data[18 + i], 0);
    EXPECT_EQ(Image(4, 4, kTexFormatETC_RGB4).data, nullptr);
}

TEST(ImageTests, ClipImage)
{
    Image image(100, 100, kTexFormatRGBA32);
    // A negative x moves to 0 but doesn't shrink the width: the view covers columns 0 to 9, not 0
    // to 4.
    const ImageReference left = image.ClipImage(-5, 0, 10, 10);
    EXPECT_EQ(left.width, 10);
    EXPECT_EQ(left.height, 10);
    EXPECT_EQ(left.data, image.data);
    // A clipped view shares the image's storage and keeps its row stride of 100 x 4 bytes, so it
    // is valid only as long as that storage.
    EXPECT_EQ(left.rowBytes, 400);
    // Past the far edges the size does shrink: 100 - 95 = 5 columns and 100 - 98 = 2 rows.
    const ImageReference inner = image.ClipImage(95, 98, 10, 10);
    EXPECT_EQ(inner.width, 5);
    EXPECT_EQ(inner.height, 2);
    EXPECT_EQ(inner.data, image.data + 98 * 400 + 95 * 4);
    const ImageReference outside = image.ClipImage(200, 0, 10, 10);
    EXPECT_EQ(outside.width, 0);
    EXPECT_EQ(outside.data, nullptr);
    const ImageReference none = ImageReference().ClipImage(0, 0, 1, 1);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.rowBytes, 0);
}

TEST(ImageTests, FlipImageY)
{
    std::vector<uint8_t> row = CountingBytes(12);
    const std::vector<uint8_t> original = row;
    // With a single row there is nothing to swap.
    ImageReference(3, 1, 12, kTexFormatRGBA32, row.data()).FlipImageY();
    EXPECT_EQ(row, original);

    // RHalf of odd width: every byte of each row moves.
    std::vector<uint8_t> half = CountingBytes(3 * 2 * 3);
    // Rows are 6 bytes: the first and last change places and the middle one, 7 to 12, stays.
    ImageReference(3, 3, 6, kTexFormatRHalf, half.data()).FlipImageY();
    const std::vector<uint8_t> expected = {13, 14, 15, 16, 17, 18, 7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(half, expected);

    // YUY2 is two bytes a pixel: the flip touches only the rows' bytes.
    std::vector<uint8_t> yuy2 = CountingBytes(2 * 2 * 2 + 4);
    ImageReference(2, 2, 4, kTexFormatYUY2, yuy2.data()).FlipImageY();
    const std::vector<uint8_t> flipped = {5, 6, 7, 8, 1, 2, 3, 4, 9, 10, 11, 12};
    EXPECT_EQ(yuy2, flipped);
}

TEST(ImageTests, ReformatImageKeepsStorageUnlessExact)
{
    Image image(8, 8, kTexFormatRGBA32);
    uint8_t* storage = image.data;
    // Without the exact flag a smaller image reuses the block it has, while the stride follows the
    // new width: 4 x 4 = 16.
    image.ReformatImage(4, 4, kTexFormatRGBA32, false);
    EXPECT_EQ(image.data, storage);
    EXPECT_EQ(image.rowBytes, 16);
    image.ReformatImage(4, 4, kTexFormatRGBA32, false);
    // With the exact flag the storage may move, so only a non-null pointer is expected.
    image.ReformatImage(2, 2, kTexFormatRGBA32, true);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.rowBytes, 8);
    EXPECT_NE(image.data, nullptr);
    // An empty size ends with no data, even without the exact flag.
    image.ReformatImage(0, 2, kTexFormatRGBA32, false);
    EXPECT_EQ(image.data, nullptr);
}

TEST(ImageTests, SetImageAndReformat)
{
    std::vector<uint8_t> pixels = CountingBytes(2 * 2 * 4);
    const ImageReference source(2, 2, 8, kTexFormatRGBA32, pixels.data());
    Image copy;
    copy.SetImage(source);
    ASSERT_NE(copy.data, nullptr);
    EXPECT_EQ(std::memcmp(copy.data, pixels.data(), pixels.size()), 0);
    // The conversion reorders each pixel's bytes: RGBA 1, 2, 3, 4 becomes ARGB 4, 1, 2, 3.
    copy.Reformat(2, 2, kTexFormatARGB32, ImageBlitMode::Exact);
    EXPECT_EQ(copy.format, kTexFormatARGB32);
    EXPECT_EQ(copy.data[0], 4);
    EXPECT_EQ(copy.data[1], 1);
}

TEST(ImageTests, CalculateImageSize)
{
    struct Case
    {
        int32_t width, height, format;
        int64_t bytes;
    };
    // Block formats round up to whole blocks: 13x7 in format 50, with 6x6 blocks, is 3 x 2 blocks
    // of 16 bytes, or 96. PVRTC has a minimum size too: 1x1 in format 33 counts as 8x8 at half a
    // byte each, or 32. Empty and negative sizes give 0.
    const Case cases[] = {
        {3, 3, 10, 8},   {1, 1, 30, 32},   {0, 5, 4, 0},
        {6, 6, 34, 18},  {5, 5, 12, 64},   {1, 1, 33, 32},
        {4, 4, 47, 16},  {2, 2, 61, 16},   {3, 2, kTexFormatYUY2, 12},
        {13, 7, 50, 96}, {12, 12, 59, 16}, {3, 3, 22, 0},
        {2, 3, 20, 96},  {-1, 3, 4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.bytes) << c.width << "x" << c.height << " in " << c.format;
    EXPECT_EQ(CalculateMipMapCount(256, 1, 1), 9);
    // The largest side sets the count, each level halving it downwards: 5, 2, 1.
    EXPECT_EQ(CalculateMipMapCount(5, 3, 1), 3);
    // Depth counts as a side: 16, 8, 4, 2, 1 makes five levels.
    EXPECT_EQ(CalculateMipMapCount(1, 1, 16), 5);
    EXPECT_EQ(CalculateImageSizeWithMips(4, 4, kTexFormatRGBA32, 3), 64 + 16 + 4);
    EXPECT_EQ(CalculateImageSizeWithMips(0, 4, kTexFormatRGBA32, 3), 0);
    // Sides stop at 1 while the others go on: 8x2, 4x1, 2x1 and 1x1.
    EXPECT_EQ(CalculateImageSizeWithFullMipChain(8, 2, kTexFormatAlpha8), 16 + 4 + 2 + 1);
}

TEST(ImageTests, ClearImage)
{
    std::vector<uint8_t> pixels = CountingBytes(2 * 2 * 2);
    const std::vector<uint8_t> original = pixels;
    ImageReference rgb565(2, 2, 4, kTexFormatRGB565, pixels.data());
    // Flag 2 clears alpha only, and RGB565 has none, so nothing changes.
    rgb565.ClearImage(0x80FFFFFFu, 2);
    EXPECT_EQ(pixels, original);
    // Flag 1 clears the colour. Red is the lowest byte of the clear value, so 0x00FF0000 is blue
    // and packs to 0x001F.
    rgb565.ClearImage(0x00FF0000u, 1); // blue
    EXPECT_EQ(pixels[0], 0x1F);
    EXPECT_EQ(pixels[1], 0x00);

    // ARGB4444, alpha alone: the colour nibbles stay.
    uint8_t argb4444[2] = {0x34, 0x12};
    ImageReference(1, 1, 2, kTexFormatARGB4444, argb4444).ClearImage(0xA0FFFFFFu, 2);
    EXPECT_EQ(argb4444[0], 0x34);
    EXPECT_EQ(argb4444[1], 0xA2);

    LogCapture capture;
    float value[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    ImageReference(1, 1, 16, kTexFormatRGBAFloat, value).ClearImage(0xFFFFFFFFu, 3);
    EXPECT_EQ(value[0], 0.25f);
    EXPECT_EQ(LogCapture::Count("Clearing float images not supported in player"), 1);
}

TEST(ImageTests, ExtendImageEdges)
{
    std::vector<uint8_t> pixels = CountingBytes(3 * 3);
    const std::vector<uint8_t> original = pixels;
    const ImageReference image(3, 3, 3, kTexFormatAlpha8, pixels.data());
    // When the used area is the whole image there is no edge to extend.
    ExtendImageEdges(image, 3, 3);
    EXPECT_EQ(pixels, original);
    // Only the first 2 columns and 1 row count as used: column 1 spreads to the right, giving 1,
    // 2, 2, and that row is then repeated downwards.
    ExtendImageEdges(image, 2, 1);
    const std::vector<uint8_t> expected = {1, 2, 2, 1, 2, 2, 1, 2, 2};
    EXPECT_EQ(pixels, expected);
}

TEST(ImageTests, CopyCompressedImageBlocks)
{
    // 8x4 ETC (two 8-byte blocks a row) into a 16x8 layout, rest cleared.
    std::vector<uint8_t> source = CountingBytes(16);
    std::vector<uint8_t> destination(4 * 8 * 2, 0xEE);
    // The wider layout has 4 x 2 blocks in 64 bytes: the source fills the first 16, and the flag
    // clears the other 48.
    CopyCompressedImageBlocks(kTexFormatETC_RGB4, source.data(), 8, 4, destination.data(), 16, 8, true);
    EXPECT_EQ(std::vector<uint8_t>(destination.begin(), destination.begin() + 16), source);
    for (size_t i = 16; i < destination.size(); ++i)
        EXPECT_EQ(destination[i], 0) << i;
    // ASTC 6x6 blocks: 7 wide is two blocks.
    std::vector<uint8_t> astc = CountingBytes(32);
    std::vector<uint8_t> wide(48, 0xEE);
    // 13 wide is three blocks; with the flag off, the third keeps its old bytes.
    CopyCompressedImageBlocks(50, astc.data(), 7, 6, wide.data(), 13, 6, false);
    EXPECT_EQ(std::vector<uint8_t>(wide.begin(), wide.begin() + 32), astc);
    EXPECT_EQ(wide[32], 0xEE);
}

TEST(ImageTests, UnpackAlphaGreenNormalMap)
{
    // The normal's x comes from alpha and y from green. A byte of 128 stands for 2 x 128 / 255 - 1
    // = 1 / 255, and the negative square of z is held at 0.
    uint8_t pixel[4] = {0, 128, 0, 255};
    UnpackAlphaGreenNormalMap(ImageReference(1, 1, 4, kTexFormatRGBA32, pixel));
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 128);
    EXPECT_EQ(pixel[2], 0); // 1 - 1 - (1/255)^2 < 0
    EXPECT_EQ(pixel[3], 255);
    uint8_t flat[4] = {0, 128, 0, 128};
    UnpackAlphaGreenNormalMap(ImageReference(1, 1, 4, kTexFormatRGBA32, flat));
    EXPECT_EQ(flat[0], 128);
    // Here x and y are both 1 / 255, so z x 255 is about 254.996 and is cut to 254. Blue holds z
    // itself, not z moved into the 0 to 1 range.
    EXPECT_EQ(flat[2], 254);
}

TEST(ImageTests, DescriptorsDescribeEveryImageFormat)
{
    // YUY2 (21) is left out because its descriptor and its image size disagree, as the last two
    // checks show.
    const int32_t formats[] = {1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 17, 18, 19, 20, 23, kTexFormatABGR32};
    for (int32_t format : formats)
    {
        const PixelFormatDescriptor& d = GetPixelFormatDescriptor(format);
        // Exactly one of the three kinds may be set, since code branches on them.
        EXPECT_EQ(d.isInteger + d.isFloat + d.isHalf, 1) << format;
        EXPECT_EQ(static_cast<int32_t>(d.bytesPerPixel), GetImageBytesPerPixel(format)) << format;
        EXPECT_EQ(d.luminance.bits, 0u) << format;
    }
    EXPECT_EQ(GetPixelFormatDescriptor(kTexFormatRGB565).green.mask, 0x07E0u);
    // For half formats the shift is the component's position; in bits, alpha would start at 48.
    EXPECT_EQ(GetPixelFormatDescriptor(kTexFormatRGBAHalf).alpha.shift, 3u);
    EXPECT_EQ(GetPixelFormatDescriptor(kTexFormatYUY2).bytesPerPixel, 4u); // the RGBA32 record
    EXPECT_EQ(GetImageBytesPerPixel(kTexFormatYUY2), 2);
}
} // namespace
