/*
 * Checks mipmap generation byte for byte against a plain reference that halves one level at a
 * time. Levels lie one after another in a single buffer, so the tests index later levels by the
 * summed sizes of those before them. Marker bytes in the unwritten part show whether a level was
 * missed or a write ran past the chain.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/MipMaps.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Image/Tests/ImageTestCard.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// The truncating average of a 2x2 block as the bilinear halving gives it.
uint8_t BlockAverage(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    // Each step rounds down, which can differ from a quarter of the sum: 0, 1, 0, 3 gives 0 and 1,
    // then 0, though the sum is 4.
    return static_cast<uint8_t>((((a + b) >> 1) + ((c + d) >> 1)) >> 1);
}

std::vector<uint8_t> Halve(const std::vector<uint8_t>& level, int32_t w, int32_t h, int32_t bytes, size_t offset = 0)
{
    // An odd last row or column is dropped, and a side of 1 would give an empty result, so this
    // serves only levels with both sides at least 2. The offset picks a slice of a volume.
    std::vector<uint8_t> out(static_cast<size_t>(w / 2) * (h / 2) * bytes);
    for (int32_t y = 0; y < h / 2; ++y)
        for (int32_t x = 0; x < w / 2; ++x)
            for (int32_t c = 0; c < bytes; ++c)
            {
                auto at = [&](int32_t px, int32_t py) { return level[offset + (static_cast<size_t>(py) * w + px) * bytes + c]; };
                out[(static_cast<size_t>(y) * (w / 2) + x) * bytes + c] =
                    BlockAverage(at(2 * x, 2 * y), at(2 * x + 1, 2 * y), at(2 * x, 2 * y + 1), at(2 * x + 1, 2 * y + 1));
            }
    return out;
}

TEST(MipMapTests, TwoDimensionalChains)
{
    std::vector<uint8_t> pixels = MakeImageTestCard(4, 4, kTexFormatRGBA32, 11);
    // The chain is 64 + 16 + 4 bytes; the fill below overwrites everything behind level 0 with the
    // marker.
    pixels.resize(static_cast<size_t>(CalculateImageSizeWithFullMipChain(4, 4, kTexFormatRGBA32)));
    std::fill(pixels.begin() + 64, pixels.end(), 0xEE);
    GenerateMipMaps(pixels.data(), 4, 4, 1, kTexFormatRGBA32);
    const std::vector<uint8_t> level0(pixels.begin(), pixels.begin() + 64);
    const std::vector<uint8_t> level1 = Halve(level0, 4, 4, 4);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 64, pixels.begin() + 80), level1);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 80, pixels.end()), Halve(level1, 2, 2, 4));

    // 5x3: levels 2x1 and 1x1, nothing written past the chain.
    const size_t chain = static_cast<size_t>(CalculateImageSizeWithFullMipChain(5, 3, kTexFormatAlpha8));
    EXPECT_EQ(chain, 15u + 2u + 1u);
    std::vector<uint8_t> odd = MakeImageTestCard(5, 3, kTexFormatAlpha8, 12);
    // The card's zero padding must go first: resize sets only the bytes it adds, and the padding
    // would otherwise stay in place of markers.
    odd.resize(15);
    odd.resize(chain + 1, 0xEE);
    GenerateMipMaps(odd.data(), 5, 3, 1, kTexFormatAlpha8);
    EXPECT_EQ(odd[chain], 0xEE);
    // Level 1 is bytes 15 and 16 and level 2 is byte 17. With one row left, the average is taken
    // over the pair alone.
    EXPECT_EQ(odd[17], static_cast<uint8_t>((odd[15] + odd[16]) >> 1));

    // 256x1: nine levels of height 1, the last the mean of its pair.
    std::vector<uint8_t> wide(static_cast<size_t>(CalculateImageSizeWithFullMipChain(256, 1, kTexFormatAlpha8)) + 1, 0xEE);
    for (int i = 0; i < 256; ++i)
        wide[i] = static_cast<uint8_t>(i);
    GenerateMipMaps(wide.data(), 256, 1, 1, kTexFormatAlpha8);
    EXPECT_EQ(wide.size() - 1, 511u);
    EXPECT_EQ(wide[256], 0);   // (0 + 1) >> 1
    EXPECT_EQ(wide[257], 2);   // (2 + 3) >> 1
    EXPECT_EQ(wide[510], 127); // the 1x1 level: (63 + 191) >> 1
    EXPECT_EQ(wide[511], 0xEE);
}

TEST(MipMapTests, VolumesAverageSlicePairs)
{
    const size_t slice = 4 * 4 * 4;
    // A 4x16 card has the same bytes as four 4x4 slices.
    std::vector<uint8_t> volume = MakeImageTestCard(4, 16, kTexFormatRGBA32, 13);
    volume.resize(slice * 4);
    // Behind level 0 come the 2x2x2 level of 32 bytes and the 1x1x1 level of 4.
    volume.resize(slice * 4 + 2 * 2 * 2 * 4 + 4, 0xEE);
    GenerateMipMaps(volume.data(), 4, 4, 4, kTexFormatRGBA32);
    const std::vector<uint8_t> level0(volume.begin(), volume.begin() + static_cast<long>(slice * 4));
    for (int n = 0; n < 2; ++n)
    {
        // Slices 2n and 2n + 1 are halved separately and then averaged, with the fraction cut at
        // each step; another order could differ by one.
        const std::vector<uint8_t> a = Halve(level0, 4, 4, 4, slice * (2 * n));
        const std::vector<uint8_t> b = Halve(level0, 4, 4, 4, slice * (2 * n + 1));
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(volume[slice * 4 + 16 * n + i], static_cast<uint8_t>((a[i] + b[i]) >> 1)) << n << " " << i;
    }

    // RGB565 averages byte by byte, not field by field.
    std::vector<uint8_t> packed = {0x00, 0xFF, 0x00, 0xFF, 0xFF, 0x01, 0xFF, 0x01, 0, 0};
    GenerateMipMaps(packed.data(), 2, 1, 2, kTexFormatRGB565);
    EXPECT_EQ(packed[8], 0x7F);
    EXPECT_EQ(packed[9], 0x80);
}

TEST(MipMapTests, ZeroWidthWarnsAndWritesNothing)
{
    LogCapture capture;
    std::vector<uint8_t> pixels(16, 0xAB);
    GenerateMipMaps(pixels.data(), 0, 4, 1, kTexFormatRGBA32);
    EXPECT_EQ(pixels, std::vector<uint8_t>(16, 0xAB));
    EXPECT_EQ(LogCapture::Count("Invalid width (0) or height (4) used for creating mipmaps."), 1);
    // A block-compressed format can't be averaged as pixels, so its bytes stay as they are.
    GenerateMipMaps(pixels.data(), 4, 1, 1, kTexFormatDXT1);
    EXPECT_EQ(pixels, std::vector<uint8_t>(16, 0xAB));
}
} // namespace
