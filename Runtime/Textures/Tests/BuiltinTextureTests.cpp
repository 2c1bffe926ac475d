// The built-in textures on the null device with every texture kind: what is
// made and bound, the generated pixels, the defaults per dimension, a second
// call, and the decode constants.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/LightAttenuation.h"
#include "Runtime/Shaders/Core/ShaderTextureQueries.h"
#include "Runtime/Textures/BuiltinPixelBytes.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RoughnessTable.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Textures/Texture3D.h"

namespace
{
using texture_testing::TextureTest;

const bool s_BuiltinEnvironment = (InstallTestEnvironmentOnce<texture_testing::TextureClassesEnvironment>(), true);

// Switches every texture kind on, so that no built-in is left out, and connects the shader queries
// that the tests compare with the defaults.
class BuiltinTextureTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        GraphicsCaps& caps = *GetGraphicsCaps();
        caps.has3DTextures = true;
        caps.has2DArrayTextures = true;
        caps.hasCubeArrayTextures = true;
        // A cube array with a single cube already takes six layers.
        caps.maxTextureArraySlices = 6;
        SetShaderTextureQueries(&GetTextureShaderQueries());
    }
    void TearDown() override
    {
        // Disconnected before the base teardown, so that no shader code can ask for textures while
        // the fixture goes away.
        SetShaderTextureQueries(nullptr);
        TextureTest::TearDown();
    }
};

// Reads a pixel of the first row only. The bytes are copied out because the block is a byte array,
// and reading it through a uint16_t pointer would break the aliasing rules.
uint16_t R16At(const Texture2D& texture, int32_t x)
{
    uint16_t value = 0;
    std::memcpy(&value, texture.GetTextureData()->GetData() + 2 * x, 2);
    return value;
}

// The built-ins live for the process: one test sees them made.
TEST_F(BuiltinTextureTest, TheBuiltinTexturesAreMadeBoundAndKept)
{
    // Must run before CreateBuiltinTextures, which draws from this state and advances it.
    uint32_t state[4];
    GetRandomRotationState(state);
    EXPECT_EQ(state[0], 0u);
    EXPECT_EQ(state[1], 1u);
    EXPECT_EQ(state[2], 0x6C078966u);
    EXPECT_EQ(state[3], 0x714ACB3Fu);

    // Made with two job workers running, as in the player.
    SetJobSystemWorkerCount(2);
    CreateJobSystem();
    CreateBuiltinTextures();
    DestroyJobSystem();
    SetJobSystemWorkerCount(-1);
    // Taken right after the first call, as the baseline that proves at the end of the test that a
    // second call uploads nothing.
    const size_t uploadsAfterFirst = m_Device->uploads.size() + m_Device->shapeUploads.size();
    Texture2D* white = GetWhiteTexture();
    ASSERT_NE(white, nullptr);
    EXPECT_STREQ(white->GetName(), "KorvaWhite");
    EXPECT_EQ(white->GetHideFlags(), 125u);
    EXPECT_EQ(white->GetAnisoLevel(), 0);
    EXPECT_EQ(white->GetStoredColorSpace(), 1);
    EXPECT_EQ(white->GetTextureData()->GetData()[0], 255);
    EXPECT_TRUE(white->IsUploaded());
    EXPECT_EQ(GetTexturePage().GetWhiteTexture(), white);

    // The first rotation pixel: one xorshift step of the start state.
    uint32_t x = 0, y = 1, z = 0x6C078966u, w = 0x714ACB3Fu;
    // Repeats the generator by hand instead of calling it, so an error in the generator cannot
    // cancel itself out in the comparison.
    const uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    // The low 23 bits times about 1 / 2^23 give a fraction from 0 to 1, and 6.2831855 stretches
    // that over a full turn in radians.
    const float angle = static_cast<float>(w & 0x7FFFFFu) * 1.192093e-7f * 6.2831855f;
    // Clamps to 0..1, scales to a byte and rounds by adding a half before truncating: 0.5 gives
    // 127.5 + 0.5 = 128.
    const auto q = [](float v) { return static_cast<uint8_t>(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f + 0.5f); };
    const Texture2D* rotation = dynamic_cast<const Texture2D*>(Texture::FindTextureByID(m_Device->GetBuiltinTexture(17).textureID));
    ASSERT_NE(rotation, nullptr);
    EXPECT_STREQ(rotation->GetName(), "KorvaRandomRotation");
    const uint8_t* rotationPixel = rotation->GetTextureData()->GetData();
    // The four channels are the 2 x 2 rotation matrix cos, -sin, sin, cos, each moved from -1..1
    // to 0..1 to fit a byte. The last channel therefore equals the first.
    EXPECT_EQ(rotationPixel[0], q(std::cos(angle) * 0.5f + 0.5f));
    EXPECT_EQ(rotationPixel[1], q(0.5f - std::sin(angle) * 0.5f));
    EXPECT_EQ(rotationPixel[2], q(std::sin(angle) * 0.5f + 0.5f));
    EXPECT_EQ(rotationPixel[3], rotationPixel[0]);
    GetRandomRotationState(state);
    EXPECT_NE(state[3], 0x714ACB3Fu) << "the state advanced over the 256 pixels";
    // The end state is also stored as a constant, which must match what the 256 pixels leave
    // behind.
    EXPECT_EQ(std::memcmp(state, kRandomRotationEndState, sizeof(state)), 0);

    const Texture2D* halo = GetHaloTexture();
    ASSERT_NE(halo, nullptr);
    const uint8_t* haloPixels = halo->GetTextureData()->GetData();
    // The four pixels around the centre of the 64 x 64 picture. The centre lies between them, so
    // they are equally far from it and equally bright, just short of 255.
    for (int32_t at : {31 * 64 + 31, 31 * 64 + 32, 32 * 64 + 31, 32 * 64 + 32})
        EXPECT_EQ(haloPixels[at], 254);
    // The four corners, which have to be fully dark.
    for (int32_t at : {0, 63, 63 * 64, 63 * 64 + 63})
        EXPECT_EQ(haloPixels[at], 0);
    EXPECT_EQ(halo->GetWrapMode(), 1);

    const Texture2D* attenuation = GetAttenuationTexture();
    ASSERT_NE(attenuation, nullptr);
    ASSERT_EQ(attenuation->GetTextureFormat(), kTexFormatR16) << "the device has format 9";
    EXPECT_EQ(R16At(*attenuation, 0), 65535);
    // Pixel x stands for distance x / 1024. 655 gives 0.63965, just below the fade start of
    // 0.64000005, and 656 gives 0.640625, just above it, so these neighbours pin the first faded
    // pixel.
    const float d655 = 655.0f / 1024.0f, d656 = 656.0f / 1024.0f;
    EXPECT_EQ(R16At(*attenuation, 655), static_cast<uint16_t>(1.0f / (1.0f + 25.0f * d655) * 65535.0f + 0.5f)) << "not faded yet";
    const float faded = 1.0f / (1.0f + 25.0f * d656) * (1.0f - (d656 - 0.64000005f) / 0.35999995f);
    EXPECT_EQ(R16At(*attenuation, 656), static_cast<uint16_t>(faded * 65535.0f + 0.5f)) << "the fade from pixel 656";

    // Dither layers 7 and 8, rows 28-31 and 32-35 of the 2D mask.
    const Texture2D* dither = dynamic_cast<const Texture2D*>(Texture::FindTextureByID(m_Device->GetBuiltinTexture(16).textureID));
    ASSERT_NE(dither, nullptr);
    // A layer is a 4 x 4 pattern of 16 bytes, stored one after the other, so layer 7 starts at
    // byte 112. Bytes of 255 count as set.
    const auto countSet = [&](int32_t layer)
    {
        int32_t set = 0;
        for (int32_t i = 0; i < 16; ++i)
            set += dither->GetTextureData()->GetData()[layer * 16 + i] == 255 ? 1 : 0;
        return set;
    };
    // Sixteen layers cannot show all seventeen counts from 0 to 16. Layer 7 has 7 pixels set and
    // layer 8 has 9, so the count of 8 is the one passed over there.
    EXPECT_EQ(countSet(0), 0);
    EXPECT_EQ(countSet(7), 7);
    EXPECT_EQ(countSet(8), 9);
    EXPECT_EQ(countSet(15), 16);
    EXPECT_EQ(dither->GetFilterMode(), 0);
    const auto* dither3D = dynamic_cast<const Texture3D*>(Texture::FindTextureByID(m_Device->GetBuiltinTexture(15).textureID));
    ASSERT_NE(dither3D, nullptr);
    // 16 layers * 16 bytes: the volume stacks as slices what the 2D mask stacks as rows, so both
    // hold the same data in the same order.
    EXPECT_EQ(std::memcmp(dither3D->GetData(), dither->GetTextureData()->GetData(), 256), 0) << "the same 256 bytes";

    // Defaults per dimension: dimension 1 answers the 2D default, its binding holds none.
    EXPECT_NE(GetDefaultTextureID(2), 0u);
    EXPECT_EQ(GetDefaultTextureID(1), GetDefaultTextureID(2));
    EXPECT_EQ(GetDefaultTexEnvRecord(1).textureID, 0);
    EXPECT_EQ(GetDefaultTexEnvRecord(1).dimension, 1);
    for (int32_t dimension : {2, 3, 4, 5, 6})
    {
        SCOPED_TRACE(dimension);
        EXPECT_NE(GetDefaultTextureID(dimension), 0u);
        EXPECT_EQ(static_cast<TextureID>(GetDefaultTexEnvRecord(dimension).textureID), GetDefaultTextureID(dimension));
        // The shader queries must agree with the direct lookup, or a shader would bind another
        // default than the engine reports.
        EXPECT_EQ(GetShaderTextureQueries().GetDefaultTextureID(dimension), GetDefaultTextureID(dimension));
        const Texture* found = Texture::FindTextureByID(GetDefaultTextureID(dimension));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetDimension(), dimension);
    }
    // Dimension 0 has no default and answers with ID 0.
    EXPECT_EQ(GetDefaultTextureID(0), 0u);

    struct Bound
    {
        int32_t index;
        const char* name;
        int32_t dimension;
    };
    // Slots can share a texture: 1 and 14 both hold the black one, 8 and 19 the black cube.
    const Bound bound[] = {{0, "KorvaWhite", 2},         {1, "KorvaBlack", 2},         {2, "KorvaRed", 2},
                           {4, "KorvaGrey", 2},          {6, "KorvaGrayscaleRamp", 2}, {7, "KorvaNormalMap", 2},
                           {8, "KorvaBlackCube", 4},     {14, "KorvaBlack", 2},        {15, "KorvaDitherMask3D", 3},
                           {16, "KorvaDitherMask2D", 2}, {18, "KorvaNHxRoughness", 2}, {19, "KorvaBlackCube", 4}};
    for (const Bound& b : bound)
    {
        SCOPED_TRACE(b.index);
        // The slot stores only an ID and a dimension, so the ID is resolved to a texture before
        // its name can be compared.
        const GfxDevice::BuiltinTexture& builtin = m_Device->GetBuiltinTexture(b.index);
        const Texture* texture = Texture::FindTextureByID(builtin.textureID);
        ASSERT_NE(texture, nullptr);
        EXPECT_STREQ(texture->GetName(), b.name);
        EXPECT_EQ(builtin.dimension, b.dimension);
    }
    EXPECT_EQ(m_Device->GetBuiltinTexture(20).textureID, 0u) << "the second reflection probe is not bound here";
    EXPECT_EQ(GetBlackCubeTextureID(), m_Device->GetBuiltinTexture(8).textureID);
    EXPECT_EQ(GetBlackTextureID(), m_Device->GetBuiltinTexture(1).textureID);
    const auto* blackCube = dynamic_cast<const Cubemap*>(GetBlackCubeTexture());
    ASSERT_NE(blackCube, nullptr);
    EXPECT_EQ(blackCube->GetHideFlags(), 61u);
    EXPECT_EQ(blackCube->GetWrapMode(), 1);

    const auto* table = dynamic_cast<const Texture2D*>(Texture::FindTextureByID(m_Device->GetBuiltinTexture(18).textureID));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetTextureFormat(), kTexFormatR16);
    EXPECT_EQ(texture_testing::CountSpecularTableMismatches(*table), 0);
    // Every byte as the generators have always made them.
    const std::string own = "KorvaDitherMask3D a728f8e3\n"
                            "KorvaDitherMask2D 0e73caba\n"
                            "KorvaRandomRotation 81fb7905\n"
                            "KorvaNHxRoughness 53cd7db0\n"
                            "KorvaAttenuation a9749a65\n"
                            "KorvaHalo 45cc7356\n"
                            "KorvaDefault2D 5290c017\n"
                            "KorvaDefault3D fb1369cc\n"
                            "KorvaDefaultCube b19c95ea\n"
                            "KorvaDefault2DArray fb1369cc\n"
                            "KorvaDefaultCubeArray 758c9d6a\n";
    EXPECT_EQ(texture_testing::DescribeBuiltinPixels(), texture_testing::kSolidBuiltinPixels + own);

    // Calling again has to be harmless: the pointer and the total of recorded uploads both stay as
    // they were.
    CreateBuiltinTextures();
    EXPECT_EQ(GetWhiteTexture(), white) << "a second call makes nothing";
    EXPECT_EQ(m_Device->uploads.size() + m_Device->shapeUploads.size(), uploadsAfterFirst);
    // The built-ins outlive the test's device.
    m_Made.clear();
}

// The bytes the build wrote are those the computation makes in this program,
// in both formats, and each stored value is that of its pixel computed alone.
TEST(SpecularTable, TheGeneratedBytesAreTheComputation)
{
    // The step is the size of a pixel in bytes, two for R16 and one for Alpha8.
    struct Case
    {
        int32_t format, step;
        const uint8_t* generated;
    };
    const Case cases[] = {{kTexFormatR16, 2, kSpecularTableR16Bytes}, {kTexFormatAlpha8, 1, kSpecularTableAlpha8Bytes}};
    for (const Case& c : cases)
    {
        const size_t size = static_cast<size_t>(kSpecularTableWidth * kSpecularTableHeight * c.step);
        std::vector<uint8_t> made(size);
        MakeSpecularTableBytes(c.format, made.data());
        // Checks the whole table in one go, while the loop below computes each pixel by itself,
        // which shows that no value depends on the pixels made before it.
        EXPECT_EQ(std::memcmp(made.data(), c.generated, size), 0) << c.format;
        int32_t mismatches = 0;
        for (int32_t at = 0; at < kSpecularTableWidth * kSpecularTableHeight; ++at)
        {
            // Room for the wider format; with Alpha8 only the first byte is written and compared.
            uint8_t expected[2] = {};
            // The index runs row by row, so the remainder is the column and the quotient the row.
            WriteTableValue(c.format, expected, SpecularTablePixelValue(at % kSpecularTableWidth, at / kSpecularTableWidth));
            mismatches += std::memcmp(expected, c.generated + at * c.step, static_cast<size_t>(c.step)) != 0 ? 1 : 0;
        }
        EXPECT_EQ(mismatches, 0) << c.format;
        // Row 0 (roughness 0) is dark but for its last columns; the last row is lit across.
        EXPECT_EQ(c.generated[0], 0) << c.format;
        // The second pixel from the end, which lies in the last row.
        EXPECT_NE(c.generated[(kSpecularTableWidth * kSpecularTableHeight - 2) * c.step], 0) << c.format;
    }
}

// The rotation's, the halo's and the attenuation's bytes from the build, and
// the generator state the rotation leaves, are those their computation makes
// in this program.
TEST(BuiltinPixelBytes, TheGeneratedBytesAreTheComputation)
{
    // A local copy of the start values, so this test neither depends on the process-wide state nor
    // advances it.
    uint32_t state[4] = {0u, 1u, 0x6C078966u, 0x714ACB3Fu};
    std::vector<uint8_t> rotation(sizeof(kRandomRotationBytes));
    MakeRandomRotationBytes(state, rotation.data());
    EXPECT_EQ(std::memcmp(rotation.data(), kRandomRotationBytes, rotation.size()), 0);
    EXPECT_EQ(std::memcmp(state, kRandomRotationEndState, sizeof(state)), 0);
    std::vector<uint8_t> halo(sizeof(kHaloBytes));
    MakeHaloBytes(halo.data());
    EXPECT_EQ(std::memcmp(halo.data(), kHaloBytes, halo.size()), 0);
    // Sized for R16, the wider of the two formats, so the Alpha8 run below can reuse the buffer.
    std::vector<uint8_t> attenuation(sizeof(kAttenuationR16Bytes));
    MakeAttenuationBytes(kTexFormatR16, attenuation.data());
    EXPECT_EQ(std::memcmp(attenuation.data(), kAttenuationR16Bytes, sizeof(kAttenuationR16Bytes)), 0);
    MakeAttenuationBytes(kTexFormatAlpha8, attenuation.data());
    EXPECT_EQ(std::memcmp(attenuation.data(), kAttenuationAlpha8Bytes, sizeof(kAttenuationAlpha8Bytes)), 0);
}

TEST(LightAttenuation, TheFalloffAndItsFade)
{
    struct Case
    {
        float d, expected;
    };
    // At 0.64 the falloff is 1 / (1 + 25 * 0.64) = 1/17. From 0.64000005 on it is also multiplied
    // by a factor that drops linearly to 0 at distance 1: 0.82 is halfway, so the factor is about
    // 0.5. Past 1 the result stays 0.
    const Case cases[] = {
        {0.0f, 1.0f},
        {0.64f, 1.0f / 17.0f}, // below the fade's start, the float above 0.64
        {0.64000005f, 1.0f / (1.0f + 25.0f * 0.64000005f)},
        {0.82f, 1.0f / (1.0f + 25.0f * 0.82f) * (1.0f - (0.82f - 0.64000005f) / 0.35999995f)},
        {1.0f, 1.0f / 26.0f * (1.0f - (1.0f - 0.64000005f) / 0.35999995f)},
        {1.5f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(LightAttenuateNormalized(c.d), c.expected) << c.d;
}

TEST(TextureDecodeValues, EveryUsageMode)
{
    struct Case
    {
        int32_t usageMode;
        bool linear;
        float expected[4];
    };
    // Modes 1 and 7 share a row of values, as do 2 and 5. In linear the first value is the gamma
    // one raised to 2.2: 2 becomes 4.5947938 and 5 becomes 34.493244. Modes 2 and 5 also return
    // the exponent 2.2 as their second value there, and 1 in gamma.
    const Case cases[] = {
        {0, false, {1, 1, 0, 0}},
        {1, false, {2, 1, 0, 0}},
        {1, true, {4.5947938f, 1, 0, 0}},
        {7, true, {4.5947938f, 1, 0, 0}},
        {2, false, {5, 1, 0, 1}},
        {2, true, {34.493244f, 2.2f, 0, 1}},
        {5, true, {34.493244f, 2.2f, 0, 1}},
        {4, true, {2, 1, -1, 0}},
        {3, true, {1, 1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        float out[4];
        ComputeTextureDecodeValues(c.usageMode, c.linear, out);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(out[i], c.expected[i]) << c.usageMode << " " << c.linear << " " << i;
    }
}

TEST(TextureDecodeValues, WithIntensity)
{
    // The sRGB curve, linear near black and a power above: 0.5 becomes about 0.214.
    const auto gammaToLinear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    struct Case
    {
        int32_t usageMode;
        bool linear;
        int32_t activeColorSpace;
        float intensity;
        float expected[4];
    };
    // In modes 1 and 7 the intensity is doubled before it is converted: 0.25 gives 0.5 and then
    // 0.214, while an intensity of 1 gives 2, which is above 1 and uses the power 2.2. Modes 2 and
    // 5 convert the intensity alone and multiply afterwards, so 34.493244 * 0.214 is about 7.38.
    // Modes 4 and 6 ignore it.
    const Case cases[] = {
        {0, false, kGammaColorSpace, 0.5f, {0.5f, 1, 0, 0}},
        {0, false, kLinearColorSpace, 0.5f, {gammaToLinear(0.5f), 1, 0, 0}},
        {1, false, kGammaColorSpace, 0.25f, {0.5f, 1, 0, 0}},
        {1, true, kLinearColorSpace, 0.25f, {gammaToLinear(0.5f), 1, 0, 0}},
        {7, true, kLinearColorSpace, 0.5f, {1.0f, 1, 0, 0}},
        {1, true, kLinearColorSpace, 1.0f, {std::pow(2.0f, 2.2f), 1, 0, 0}},
        {2, true, kLinearColorSpace, 0.5f, {34.493244f * gammaToLinear(0.5f), 2.2f, 0, 1}},
        {5, false, kLinearColorSpace, 0.5f, {5.0f * gammaToLinear(0.5f), 1, 0, 1}},
        {2, false, kGammaColorSpace, 0.5f, {2.5f, 1, 0, 1}},
        {4, false, kGammaColorSpace, 0.5f, {2, 1, -1, 0}},
        {6, false, kGammaColorSpace, 0.5f, {1, 1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        float out[4];
        // The linear flag and the active colour space are separate inputs: with mode 5, a false
        // flag selects the factor 5, while the linear colour space still converts the intensity,
        // giving about 1.07.
        ComputeTextureDecodeValuesWithIntensity(c.usageMode, c.linear, c.activeColorSpace, c.intensity, out);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(out[i], c.expected[i]) << c.usageMode << " " << c.linear << " " << c.intensity << " " << i;
    }
}
} // namespace
