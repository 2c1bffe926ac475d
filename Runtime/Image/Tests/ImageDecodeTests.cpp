/*
 * Checks the software texture decoders without a GPU, by feeding them small blocks whose result is
 * known or can be worked out by hand. The first test swaps in its own graphics caps to drive the
 * choice of whether a format needs decoding, and captures the console to check the warnings. The
 * others call DecompressNativeTextureFormat directly, on random blocks where only sizes, clipping
 * or refusal matter and on built blocks where exact colours do. Buffers prefilled with 0x5A show
 * which bytes a call wrote. ASTC has no hand-made values and is compared with a direct library
 * decode instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Image/Internal/BlockDecoders.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Image/Tests/BlockTestData.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// Points the global caps holder at its own record for the length of a scope and puts the earlier
// pointer back at the end. The holder keeps the address of the caps member, so the object must
// stay where it is while in use.
class ScopedCaps
{
public:
    ScopedCaps() : m_Saved(GetGraphicsCapsHolder().record) { GetGraphicsCapsHolder().record = &caps; }
    ~ScopedCaps() { GetGraphicsCapsHolder().record = m_Saved; }
    GraphicsCaps caps;

private:
    GraphicsCaps* m_Saved;
};

TEST(ImageDecodeTests, SupportTestAndWarnings)
{
    ScopedCaps scoped;
    EXPECT_FALSE(NeedsSoftwareDecompression(kTexFormatRGBA32));
    EXPECT_TRUE(NeedsSoftwareDecompression(kTexFormatETC_RGB4));
    // The answer follows the caps for a compressed format only: ETC stops needing decompression
    // once marked supported, while RGBA32 never needs it, even when marked unsupported. Number 60
    // is also answered with false.
    scoped.caps.supportsTextureFormat[kTexFormatETC_RGB4] = true;
    scoped.caps.supportsTextureFormat[kTexFormatRGBA32] = false;
    EXPECT_FALSE(NeedsSoftwareDecompression(kTexFormatETC_RGB4));
    EXPECT_FALSE(NeedsSoftwareDecompression(kTexFormatRGBA32));
    EXPECT_FALSE(NeedsSoftwareDecompression(60));

    LogCapture capture;
    // One format stands for each family, since the text names the family and not the exact format.
    // Number 60 matches none and gets the general text with its number in it.
    const struct
    {
        int32_t format;
        const char* text;
    } cases[] = {
        {11, "WARNING: DXT texture format is not supported, decompressing texture\n"},
        {31, "WARNING: PVRTC texture format is not supported, decompressing texture\n"},
        {34, "WARNING: ETC texture format is not supported, decompressing texture\n"},
        {36, "WARNING: ATC texture format is not supported, decompressing texture\n"},
        {42, "WARNING: EAC texture format is not supported, decompressing texture\n"},
        {46, "WARNING: ETC2 texture format is not supported, decompressing texture\n"},
        {57, "WARNING: ASTC texture format is not supported, decompressing texture\n"},
        {24, "WARNING: BC6H/BC7 texture format is not supported, decompressing texture\n"},
        {27, "WARNING: BC4/BC5 texture format is not supported, decompressing texture\n"},
        {28, "WARNING: Crunch texture format is not supported, decompressing texture\n"},
        {60, "WARNING: Compressed texture format (60) is not supported, decompressing texture\n"},
    };
    for (const auto& c : cases)
        PrintSoftwareDecompressionWarning(c.format);
    const std::vector<std::string> lines = LogCapture::ConsoleLines();
    // The sizes must match before the loop, which indexes both lists with the same i. It also
    // proves that each call printed exactly one line, in call order.
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], cases[i].text);
    // The warnings go to the console output only and must not show up as logged messages.
    EXPECT_TRUE(LogCapture::Messages().empty());
}

TEST(ImageDecodeTests, UndecodedFormatsWriteNothing)
{
    const std::vector<uint8_t> blocks = MakeRandomBlocks(4, 16, 1);
    // Several of these, such as 11, 24 and 36, do get a "decompressing texture" warning in the
    // test above, so that text does not mean a decoder exists. The return value is what a caller
    // has to check.
    for (int32_t format : {10, 11, 12, 24, 25, 26, 27, 28, 35, 36, 41, 42, 43, 44, 60, 61, 4})
    {
        // The fill value makes any write visible: a refused format must leave every byte of the
        // output as it was, not cleared to zero.
        std::vector<uint8_t> out(8 * 8 * 4, 0x5A);
        EXPECT_FALSE(DecompressNativeTextureFormat(format, 8, 8, blocks.data(), 8, 8, out.data())) << format;
        EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0x5A)) << format;
    }
}

TEST(ImageDecodeTests, ETCWritesTheDestinationsBlocks)
{
    const std::vector<uint8_t> blocks = MakeRandomBlocks(4, 8, 2);
    std::vector<uint8_t> whole(8 * 8 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC_RGB4, 8, 8, blocks.data(), 8, 8, whole.data()));
    // An edge of 6 still takes two blocks, so the same four blocks are used and the outer ones are
    // cut off. Rows are 6 * 4 = 24 bytes apart here and 32 in the whole image, hence the two
    // strides in the comparison.
    std::vector<uint8_t> six(6 * 6 * 4, 0x5A);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC_RGB4, 6, 6, blocks.data(), 6, 6, six.data()));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6 * 4; ++x)
            EXPECT_EQ(six[y * 24 + x], whole[y * 32 + x]) << x / 4 << "," << y;
    // With a 6x6 source but an 8x8 destination, the blocks are written out in full. The result
    // equals the 8x8 decode, and no 0x5A is left in the padding.
    std::vector<uint8_t> padded(8 * 8 * 4, 0x5A);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC_RGB4, 6, 6, blocks.data(), 8, 8, padded.data()));
    EXPECT_EQ(padded, whole);
}

TEST(ImageDecodeTests, ETCKnownBlocks)
{
    struct Case
    {
        int32_t format;
        std::vector<uint8_t> block;
        uint8_t texel00[4];
    };
    // The expected bytes can be worked out by hand. The 4-bit base 0x8 widens to 0x88 = 136, and
    // 136 + 2 = 138. A step of -183 takes the second case below zero, where it clamps to 0. The
    // EAC alpha is 100 + (-3) * 1 = 97.
    const Case cases[] = {
        // Individual mode, both sub-blocks 0x8 (136), table 0, index 0: +2.
        {34, {0x88, 0x88, 0x88, 0x00, 0x00, 0x00, 0x00, 0x00}, {138, 138, 138, 255}},
        // Differential, base 16 (132), index 3 of table 7: -183.
        {45, {0x80, 0x80, 0x80, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 255}},
        // Punch-through, opaque bit clear, index 2: transparent black.
        {46, {0x80, 0x80, 0x80, 0x00, 0xFF, 0xFF, 0x00, 0x00}, {0, 0, 0, 0}},
        // EAC alpha base 100, multiplier 1, table 0, index 0 (-3); colour as the first case.
        {47, {100, 0x10, 0, 0, 0, 0, 0, 0, 0x88, 0x88, 0x88, 0x00, 0x00, 0x00, 0x00, 0x00}, {138, 138, 138, 97}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> out(4 * 4 * 4);
        ASSERT_TRUE(DecompressNativeTextureFormat(c.format, 4, 4, c.block.data(), 4, 4, out.data()));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], c.texel00[i]) << c.format << " channel " << i;
    }
}

TEST(ImageDecodeTests, PVRTCReadsTwoByTwoBlocksAtLeast)
{
    for (int32_t side : {4, 8})
    {
        // Exactly 32 bytes: the sanitizer stops any read past them.
        const std::vector<uint8_t> blocks = MakeRandomBlocks(4, 8, 3);
        std::vector<uint8_t> out(static_cast<size_t>(side) * side * 4);
        // At 4 bits a pixel a 4x4 level would fill a single 8-byte block, but the decoder blends
        // between neighbouring blocks and the size is never less than 2 x 2 of them, 32 bytes.
        EXPECT_EQ(PVRTCLevelBytes(false, side, side), 32);
        EXPECT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, side, side, blocks.data(), side, side, out.data()));
    }
    // At 2 bits a pixel a block covers 8x4 pixels, so 8x8 needs only two and is raised to four, 32
    // bytes. 32x16 takes 4 x 4 blocks, 128 bytes, and is above the minimum.
    EXPECT_EQ(PVRTCLevelBytes(true, 8, 8), 32);
    EXPECT_EQ(PVRTCLevelBytes(true, 32, 16), 128);
}

// Every block has the same colours, so the bilinear step gives the colours
// themselves and the modulation weights show exactly.
TEST(ImageDecodeTests, PVRTCModulationWeights)
{
    const uint8_t a[4] = {255, 0, 0, 255};
    const uint8_t b[4] = {0, 255, 255, 255};
    // The weight is the share of colour b in eighths, and the division truncates. Weight 3 gives
    // red 255 * 5 / 8 = 159 and green 255 * 3 / 8 = 95.
    auto blend = [&](int w, int c) { return (a[c] * (8 - w) + b[c] * w) / 8; };
    struct Case
    {
        bool punchThrough;
        int weights[4];
    };
    // In punch-through mode indices 1 and 2 share the even mix, and index 2 also makes the pixel
    // transparent.
    for (const Case& c : {Case{false, {0, 3, 5, 8}}, Case{true, {0, 4, 4, 8}}})
    {
        // Pixel x of each row has modulation index x.
        const std::vector<uint8_t> blocks = MakePVRTCBlocks(2,
                                                            [&](uint32_t, uint32_t, uint32_t& modulation, uint32_t& colors)
                                                            {
                                                                // Each pixel has two bits, starting at bit 2 * (4 *
                                                                // y + x). A row with indices 0, 1, 2, 3 packs to
                                                                // 0xE4, so the whole word is 0xE4E4E4E4.
                                                                modulation = 0;
                                                                for (int y = 0; y < 4; ++y)
                                                                    for (int x = 0; x < 4; ++x)
                                                                        modulation |= static_cast<uint32_t>(x) << (2 * (4 * y + x));
                                                                colors = PVRTCOpaqueColors(31, 0, 0, 0, 31, 31, c.punchThrough);
                                                            });
        std::vector<uint8_t> out(8 * 8 * 4);
        ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGBA4, 8, 8, blocks.data(), 8, 8, out.data()));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const int index = x % 4;
                const uint8_t* p = &out[(y * 8 + x) * 4];
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_EQ(p[ch], blend(c.weights[index], ch)) << x << "," << y << " punch " << c.punchThrough;
                // Only alpha drops to 0 for the punch-through index; the loop above still expects
                // the mixed colour under it.
                EXPECT_EQ(p[3], c.punchThrough && index == 2 ? 0 : 255) << x << "," << y;
            }
    }

    // 2 bpp without interpolation: one bit a pixel, weight 0 or 8.
    const std::vector<uint8_t> two = MakePVRTCBlocks(2,
                                                     [](uint32_t, uint32_t, uint32_t& modulation, uint32_t& colors)
                                                     {
                                                         // A set bit picks the second colour, whose red is 0,
                                                         // and a clear bit the first, whose red is 255. A row
                                                         // is 8 bits, so the pattern is the same in every row
                                                         // and block.
                                                         modulation = 0xAAAAAAAAu; // odd columns set
                                                         colors = PVRTCOpaqueColors(31, 0, 0, 0, 31, 31, false);
                                                     });
    std::vector<uint8_t> out(16 * 8 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB2, 16, 8, two.data(), 16, 8, out.data()));
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(out[x * 4], x % 2 == 1 ? 0 : 255) << x;
}

// Two colours: blocks of the left half black, of the right half red 31, A
// and B equal. Pixel x interpolates between the block centres 4 apart
// (wrapping), the 5-bit sum widened to 8 bits.
TEST(ImageDecodeTests, PVRTCWorkedInterpolation)
{
    const std::vector<uint8_t> blocks = MakePVRTCBlocks(4,
                                                        [](uint32_t bx, uint32_t, uint32_t& modulation, uint32_t& colors)
                                                        {
                                                            // With both colours equal the modulation has no
                                                            // effect, so only the interpolation between blocks
                                                            // shows.
                                                            modulation = 0;
                                                            const uint32_t red = bx >= 2 ? 31 : 0;
                                                            colors = PVRTCOpaqueColors(red, 0, 0, red, 0, 0, false);
                                                        });
    std::vector<uint8_t> out(16 * 16 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, 16, 16, blocks.data(), 16, 16, out.data()));
    // Block centres lie at x = 2, 6, 10 and 14. Pixel 0 is halfway between the red block at 14 and
    // the black one at 2, across the wrap, which gives 127. Pixel 1 has a quarter of the red left,
    // 63, and pixel 2 sits on the black centre. Pixel 9 is three quarters of the way to red, 191.
    const uint8_t expected[16] = {127, 63, 0, 0, 0, 0, 0, 63, 127, 191, 255, 255, 255, 255, 255, 191};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // Blocks in a column are alike, so every row must give the same values, including the
            // top and bottom ones that wrap.
            EXPECT_EQ(out[(y * 16 + x) * 4], expected[x]) << x << "," << y;
            EXPECT_EQ(out[(y * 16 + x) * 4 + 1], 0);
            EXPECT_EQ(out[(y * 16 + x) * 4 + 3], 255);
        }
}

TEST(ImageDecodeTests, ASTCEqualsTheLibrarysDecode)
{
    constexpr int32_t kWidth = 60, kHeight = 44;
    const std::vector<uint8_t> card = MakeRGBATestCard(kWidth, kHeight, 9);
    for (int32_t format = 48; format <= 59; ++format)
    {
        const ASTCTestCardDecode decode = DecodeASTCTestCard(card, kWidth, kHeight, format);
        // Decoding must have succeeded before the outputs are compared, since two empty results
        // would also be equal. The comparison itself does not stop the loop, so one failing format
        // does not hide the others.
        ASSERT_TRUE(decode.decoded) << format;
        EXPECT_EQ(decode.ours, decode.direct) << format;
    }
}
} // namespace
