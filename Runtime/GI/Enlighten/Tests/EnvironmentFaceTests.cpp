/*
 * Checks how ConvertEnvironmentFace turns an image into the four-float texels of one face in a
 * six-face buffer. Face builds sources of a single colour; the first test covers colour, intensity
 * and the two gamma curves, the second which texels are written and how source rows are stepped.
 * Where texels must stay untouched, the buffer starts at -1, which no expected result equals.
 */
#include "Runtime/GI/Enlighten/EnvironmentFace.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/Image/ImageReference.h"

namespace
{
constexpr int32_t kARGB32 = 5;
constexpr int32_t kARGBFloat = 6;
constexpr int32_t kRGB24 = 4;

// One face of n × n texels, every texel the same red.
struct Face
{
    // 16 bytes per texel suit the float format; the byte format uses only the first quarter.
    Face(int32_t format, int32_t n, float red) : bytes(size_t(n) * n * 16, 0)
    {
        // The texels are filled in after this, so the image has to refer to the vector's memory,
        // and the vector must keep its size while the image is in use.
        image = ImageReference(n, n, n * (format == kARGBFloat ? 16 : 4), format, bytes.data());
        for (int32_t t = 0; t < n * n; ++t)
        {
            if (format == kARGBFloat)
            {
                // Alpha comes first in the source. Its 0.5 here, and 7 in the byte format, differ
                // from the expected 1, so a copied alpha would fail the test.
                const float argb[4] = {0.5f, red, 0.0f, 1.0f};
                std::memcpy(bytes.data() + size_t(t) * 16, argb, 16);
            }
            else
            {
                const uint8_t argb[4] = {7, static_cast<uint8_t>(red), 0, 255};
                std::memcpy(bytes.data() + size_t(t) * 4, argb, 4);
            }
        }
    }
    std::vector<uint8_t> bytes;
    ImageReference image;
};

TEST(EnvironmentFaceTest, FacesTurnLinearWithTheIntensityAppliedInGammaSpace)
{
    struct Case
    {
        int32_t format;
        float red; // a byte for format 5
        bool gamma;
        float intensity;
        float expected;
        float tolerance;
    };
    // Gamma 0.5 corresponds to linear 0.2140. Full red at intensity 0.5 is therefore 0.2140, not
    // 0.5, and linear 0.2140 at intensity 2 goes to gamma 0.5, doubles to 1 and ends as linear 1.
    const Case cases[] = {
        {kARGB32, 255, true, 1.0f, 1.0f, 0.0f},           {kARGB32, 255, true, 0.5f, 0.2140f, 0.0005f},
        {kARGB32, 255, false, 1.0f, 1.0f, 0.0f},          {kARGBFloat, 0.2140f, false, 1.0f, 0.2140f, 0.0005f},
        {kARGBFloat, 0.2140f, false, 2.0f, 1.0f, 0.002f}, {kARGBFloat, 1.0f, false, 1.0f, 1.0f, 0.0f},
        {kARGBFloat, 0.0f, true, 3.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        Face face(c.format, 2, c.red);
        std::vector<float> texels(6 * 4 * 4, -1.0f);
        GIEnvironmentBuffer buffer{texels.data(), 2, c.intensity};
        ConvertEnvironmentFace(buffer, face.image, 0, c.gamma);
        for (int t = 0; t < 4; ++t)
        {
            EXPECT_NEAR(texels[t * 4 + 0], c.expected, c.tolerance) << c.format << " red " << c.red << " intensity " << c.intensity;
            EXPECT_EQ(texels[t * 4 + 1], 0.0f);
            EXPECT_EQ(texels[t * 4 + 3], 1.0f) << "alpha is always 1";
        }
        // Face 0 takes 4 texels of 4 floats, so index 16 is the first float of face 1.
        EXPECT_EQ(texels[4 * 4], -1.0f) << "face 1 untouched";
    }

    // Above 1 the power curves hold, and with intensity 1 colours stay above 1.
    Face bright(kARGBFloat, 2, 4.0f);
    std::vector<float> texels(6 * 4 * 4, 0.0f);
    GIEnvironmentBuffer buffer{texels.data(), 2, 1.0f};
    ConvertEnvironmentFace(buffer, bright.image, 0, false);
    EXPECT_NEAR(texels[0], 4.0f, 1e-4f);
    EXPECT_GT(GammaToLinearSpace(1.5f), 1.0f);
    EXPECT_NEAR(GammaToLinearSpace(2.0f), std::pow(2.0f, 2.2f), 1e-5f);
    EXPECT_NEAR(LinearToGammaSpace(2.0f), std::pow(2.0f, 1 / 2.2f), 1e-5f);
    // Negative input is clamped to 0.
    EXPECT_EQ(LinearToGammaSpace(-1.0f), 0.0f);
    // Near black the curve is a straight line: 0.002 × 12.92 = 0.02584.
    EXPECT_NEAR(LinearToGammaSpace(0.002f), 0.02584f, 1e-6f);
    EXPECT_NEAR(GammaToLinearSpace(0.04f), 0.04f / 12.92f, 1e-7f);
}

TEST(EnvironmentFaceTest, OnlyTheGivenFaceOfAFormatFiveOrSixImageIsWritten)
{
    constexpr int32_t n = 16;
    std::vector<float> texels(6 * n * n * 4, -1.0f);
    GIEnvironmentBuffer buffer{texels.data(), n, 1.0f};
    Face face(kARGB32, n, 255);
    ConvertEnvironmentFace(buffer, face.image, 5, true);
    // The last texel of face 4, as 5 × 16 × 16 = 1280.
    EXPECT_EQ(texels[1279 * 4], -1.0f);
    EXPECT_EQ(texels[1280 * 4], 1.0f) << "face 5 of 16 × 16 starts at texel 1280";
    EXPECT_EQ(texels.back(), 1.0f);

    // Other formats, and images that do not fit the face, leave it as it was.
    std::vector<float> before = texels;
    Face rgb(kRGB24, n, 255);
    ConvertEnvironmentFace(buffer, rgb.image, 0, true);
    Face small(kARGB32, 8, 255);
    ConvertEnvironmentFace(buffer, small.image, 0, true);
    // Faces run from 0 to 5, so 6 must be ignored.
    ConvertEnvironmentFace(buffer, face.image, 6, true);
    EXPECT_EQ(texels, before);

    // Rows are the row length apart, read from the first row without a flip.
    Face rows(kARGB32, 2, 0);
    // Each row holds 8 bytes of texels and 4 of padding. Byte 12 + 6 is in row 1, past the 4 bytes
    // of texel 0, at offset 2 of texel 1, which is green after alpha and red.
    std::vector<uint8_t> padded(2 * 12, 0);
    padded[1] = 255;      // texel (0, 0) red
    padded[12 + 6] = 255; // texel (1, 1) green
    rows.image = ImageReference(2, 2, 12, kARGB32, padded.data());
    std::vector<float> out(6 * 4 * 4, 0.0f);
    GIEnvironmentBuffer small2{out.data(), 2, 1.0f};
    ConvertEnvironmentFace(small2, rows.image, 0, true);
    EXPECT_EQ(out[0], 1.0f);
    // Texel 3 is (1, 1). Stepping by 8 bytes would miss its green, and a vertical flip would move
    // it to texel 1.
    EXPECT_EQ(out[3 * 4 + 1], 1.0f);
    EXPECT_EQ(out[1 * 4 + 0], 0.0f);
}
} // namespace
