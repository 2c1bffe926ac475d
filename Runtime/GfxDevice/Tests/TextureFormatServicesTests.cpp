// The default texture-format services' conversions: every image format a
// readback or an upload converts, to and from 8-bit RGBA.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/TextureFormatServices.h"

namespace
{
std::vector<uint8_t> Floats(std::initializer_list<float> values)
{
    std::vector<uint8_t> bytes(values.size() * sizeof(float));
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

struct PixelCase
{
    int32_t format;
    std::vector<uint8_t> pixel;
    std::vector<uint8_t> rgba;
    // Whether RGBA back into the format gives the pixel again.
    bool exact;
};
} // namespace

TEST(TextureFormatServices, ConvertsEachImageFormatToAndFromRGBA32)
{
    const std::vector<PixelCase> cases = {
        {5, {0x40, 0x10, 0x20, 0x30}, {0x10, 0x20, 0x30, 0x40}, true},                           // ARGB32
        {14, {0x30, 0x20, 0x10, 0x40}, {0x10, 0x20, 0x30, 0x40}, true},                          // BGRA32
        {3, {0x10, 0x20, 0x30}, {0x10, 0x20, 0x30, 0xFF}, true},                                 // RGB24
        {8, {0x30, 0x20, 0x10}, {0x10, 0x20, 0x30, 0xFF}, true},                                 // BGR24
        {13, {0x34, 0x12}, {0x11, 0x22, 0x33, 0x44}, true},                                      // RGBA4444: r in the top nibble
        {2, {0x23, 0x41}, {0x11, 0x22, 0x33, 0x44}, true},                                       // ARGB4444: a in the top nibble
        {7, {0x1F, 0xF8}, {0xFF, 0x00, 0xFF, 0xFF}, true},                                       // RGB565: red and blue full
        {1, {0x80}, {0x00, 0x00, 0x00, 0x80}, true},                                             // Alpha8: black
        {17, {0x00, 0x3C, 0x00, 0x00, 0x00, 0x3C, 0x00, 0x3C}, {0xFF, 0x00, 0xFF, 0xFF}, true},  // RGBAHalf
        {17, {0x00, 0x38, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3C}, {0x80, 0x00, 0x00, 0xFF}, false}, // 0.5 rounds up
        {20, Floats({1.0f, 0.0f, 1.0f, 1.0f}), {0xFF, 0x00, 0xFF, 0xFF}, true},                  // RGBAFloat
        {20, Floats({2.0f, -1.0f, 0.5f, 1.0f}), {0xFF, 0x00, 0x80, 0xFF}, false},                // clamped
        {6, Floats({1.0f, 0.0f, 1.0f, 0.0f}), {0x00, 0xFF, 0x00, 0xFF}, true},                   // ARGBFloat
    };
    TextureFormatServices services;
    for (const PixelCase& c : cases)
    {
        std::vector<uint8_t> rgba(4);
        ASSERT_TRUE(services.BlitImage(c.format, c.pixel.data(), 4, rgba.data(), 1, 1)) << c.format;
        EXPECT_EQ(rgba, c.rgba) << "format " << c.format << " to RGBA32";
        if (!c.exact)
            continue;
        std::vector<uint8_t> back(c.pixel.size(), 0xEE);
        ASSERT_TRUE(services.BlitImage(4, c.rgba.data(), c.format, back.data(), 1, 1)) << c.format;
        EXPECT_EQ(back, c.pixel) << "RGBA32 to format " << c.format;
    }

    // Several pixels convert each in its place.
    const uint8_t two[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t bgra[8] = {};
    ASSERT_TRUE(services.BlitImage(4, two, 14, bgra, 2, 1));
    EXPECT_EQ(std::vector<uint8_t>(bgra, bgra + 8), (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8}));

    // No conversion for compressed formats or empty sizes.
    uint8_t out[16] = {};
    EXPECT_FALSE(services.BlitImage(4, two, 24, out, 1, 1));
    EXPECT_FALSE(services.BlitImage(10, two, 4, out, 1, 1));
    EXPECT_FALSE(services.BlitImage(4, two, 5, out, 0, 1));
}

TEST(TextureFormatServices, AnImageViewKeepsItsPixelsOnlyForAShapeItCanHold)
{
    uint8_t pixels[16] = {};
    struct ViewCase
    {
        int32_t width, height, format;
        bool kept;
    };
    for (const ViewCase& c : {ViewCase{2, 2, 4, true}, ViewCase{0, 2, 4, false}, ViewCase{2, -1, 4, false}, ViewCase{2, 2, 24, false},
                              ViewCase{1, 1, 1000, true}})
    {
        const ImageReference image(c.width, c.height, c.width * 4, c.format, pixels);
        EXPECT_EQ(image.data != nullptr, c.kept) << c.width << " x " << c.height << " format " << c.format;
    }
    EXPECT_EQ(ImageReference(1, 1, 4, 4, nullptr).data, nullptr);
}
