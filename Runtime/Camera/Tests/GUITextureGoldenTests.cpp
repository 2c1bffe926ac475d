// DrawGUITexture on the OpenGL ES device over Mesa (llvmpipe, 128 x 128) with
// the default GUI material the built-in resources give: a 16 x 16 texture
// nine-sliced with 4-texel borders onto a rectangle three times its size.
// The corners equal the texture's texels one to one, the borders keep their
// thickness and the centre stretches only the centre texels; the frame equals
// Golden/batch/gui-nine-slice.png.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/RenderLoops/DeviceMatrices.h"
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "tools/TestSupport/DefaultResources/DefaultResourcesGlesFixture.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
constexpr int32_t kTexels = 16;
constexpr int32_t kBorder = 4;
// The rectangle in GUI pixels, y down: three times the texture.
constexpr int32_t kLeft = 16;
constexpr int32_t kTop = 24;
constexpr int32_t kSize = 3 * kTexels;

// Every texel its own colour; the border texels blue-heavy, the centre not.
ColorRGBA32 TexelColor(int32_t x, int32_t y)
{
    const bool border = x < kBorder || y < kBorder || x >= kTexels - kBorder || y >= kTexels - kBorder;
    return ColorRGBA32(uint8_t(16 * x + 8), uint8_t(16 * y + 8), uint8_t(border ? 200 : 40), 255);
}

void NineSlicePixel(Texture2D&, uint8_t* pixel, int32_t x, int32_t y, int32_t, int32_t)
{
    const ColorRGBA32 color = TexelColor(x, y);
    pixel[0] = color.r;
    pixel[1] = color.g;
    pixel[2] = color.b;
    pixel[3] = color.a;
}

uint32_t Packed(ColorRGBA32 c)
{
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
}

// The texel a border or corner pixel shows along one axis, from the
// rectangle's low edge (0 .. kSize - 1); -1 in the stretched middle.
int32_t BorderTexel(int32_t offset)
{
    if (offset < kBorder)
        return offset;
    if (offset >= kSize - kBorder)
        return kTexels - (kSize - offset);
    return -1;
}

using GUITextureGolden = DefaultResourcesGlesFixture;

TEST_F(GUITextureGolden, ANineSliceKeepsItsBordersAndStretchesItsCentre)
{
    Texture2D* texture = CreateBuiltinTexture2D("NineSlice", kTexels, kTexels, kTexFormatRGBA32, &NineSlicePixel, 0, false);
    ASSERT_NE(texture, nullptr);
    texture->SetFilterMode(0);

    m_Gles.BeginBlackFrame();
    // GUI pixels: y runs down from the top of the frame.
    LoadPixelMatrix(Rectf{0.0f, float(kSide), float(kSide), -float(kSide)}, GetGfxDevice(), true);
    DrawGUITextureWithBorders(Rectf{float(kLeft), float(kTop), float(kSize), float(kSize)}, texture, kBorder, kBorder, kBorder, kBorder,
                              ColorRGBA32(255, 255, 255, 255), nullptr, -1);
    const std::vector<uint8_t> frame = m_Gles.EndFrameReadingPixels();
    ASSERT_EQ(frame.size(), size_t(4 * kSide * kSide));

    // The frame is bottom-up; the texture's row 0 is the rectangle's bottom.
    const auto at = [&](int32_t gx, int32_t gy)
    {
        const uint8_t* p = &frame[size_t(4 * ((kSide - 1 - gy) * kSide + gx))];
        return ColorRGBA32(p[0], p[1], p[2], p[3]);
    };
    std::set<uint32_t> centreColors;
    std::set<uint32_t> allowedCentre;
    for (int32_t y = kBorder; y < kTexels - kBorder; ++y)
        for (int32_t x = kBorder; x < kTexels - kBorder; ++x)
            allowedCentre.insert(Packed(TexelColor(x, y)));
    int32_t wrong = 0;
    for (int32_t oy = 0; oy < kSize; ++oy)
    {
        for (int32_t ox = 0; ox < kSize; ++ox)
        {
            const ColorRGBA32 shown = at(kLeft + ox, kTop + oy);
            const int32_t tx = BorderTexel(ox);
            const int32_t ty = BorderTexel(kSize - 1 - oy);
            if (tx >= 0 && ty >= 0)
            {
                wrong += !(shown == TexelColor(tx, ty)) ? 1 : 0;
                continue;
            }
            if (tx < 0 && ty < 0)
            {
                centreColors.insert(Packed(shown));
                wrong += allowedCentre.count(Packed(shown)) == 0 ? 1 : 0;
                continue;
            }
            // A border strip: its own axis one to one, the other stretched
            // over the centre texels.
            bool found = false;
            for (int32_t s = kBorder; s < kTexels - kBorder && !found; ++s)
                found = shown == (tx >= 0 ? TexelColor(tx, s) : TexelColor(s, ty));
            wrong += found ? 0 : 1;
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels of the rectangle not from the texels they should show";
    // All 8 x 8 centre texels appear, each over about 5 x 5 pixels.
    EXPECT_EQ(centreColors.size(), allowedCentre.size());
    // Nothing outside the rectangle.
    EXPECT_EQ(Packed(at(kLeft - 1, kTop + 10)) & 0xFFFFFFu, 0u);
    EXPECT_EQ(Packed(at(kLeft + 10, kTop + kSize)) & 0xFFFFFFu, 0u);
    ExpectGoldenFrame(frame, kSide, KORVA_BATCH_GOLDEN_DIR, KORVA_BATCH_FAILURE_DIR, "gui-nine-slice");
}

// What the GUI placement asks of a texture, answered from a row.
struct PlacementRow
{
    const char* name;
    int32_t dimension, dataWidth, dataHeight, gpuWidth, gpuHeight, usageMode;
    bool noScaling;
    float scaleX, scaleY;
};
class PlacementTextures : public TextureServices
{
public:
    PlacementRow row{};
    int32_t TextureGetDataWidth(Object&) override { return row.dataWidth; }
    int32_t TextureGetDataHeight(Object&) override { return row.dataHeight; }
    Vector2f TextureGetTexelSize(Object&) override { return Vector2f(1.0f / float(row.gpuWidth), 1.0f / float(row.gpuHeight)); }
    int32_t TextureGetGPUWidth(Object&) override { return row.gpuWidth; }
    int32_t TextureGetGPUHeight(Object&) override { return row.gpuHeight; }
    int32_t TextureGetDimension(Object&) override { return row.dimension; }
    int32_t TextureGetUsageMode(Object&) override { return row.usageMode; }
    bool TextureIsNoScaling(Object&) override { return row.noScaling; }
};

// A 2D texture whose data is padded into a larger stored texture draws its
// "_MainTex" scaled to the data's part; not when it asks for no scaling, is
// padded data by kind (6), is a power of two or not 2D.
TEST_F(GUITextureGolden, APaddedTexturePlacesMainTexOverItsData)
{
    Texture2D* texture = CreateBuiltinTexture2D("Padded", kTexels, kTexels, kTexFormatRGBA32, &NineSlicePixel, 0, false);
    ASSERT_NE(texture, nullptr);
    Material* material = GetDefaultGUIMaterial();
    ASSERT_NE(material, nullptr);
    FastPropertyName st;
    st.Init("_MainTex_ST");
    PlacementTextures textures;
    SetTextureServices(&textures);
    const PlacementRow rows[] = {
        {"padded", 2, 100, 50, 128, 64, 0, false, 100.0f / 128.0f, 50.0f / 64.0f},
        {"no scaling", 2, 100, 50, 128, 64, 0, true, 1.0f, 1.0f},
        {"padded data kind", 2, 100, 50, 128, 64, 6, false, 1.0f, 1.0f},
        {"power of two", 2, 64, 32, 128, 64, 0, false, 1.0f, 1.0f},
        {"not 2D", 3, 100, 50, 128, 64, 0, false, 1.0f, 1.0f},
        {"one stored side padded", 2, 128, 50, 128, 64, 0, false, 1.0f, 50.0f / 64.0f},
    };
    m_Gles.BeginBlackFrame();
    for (const PlacementRow& row : rows)
    {
        textures.row = row;
        // Another placement first, so each row writes its own.
        material->SetTextureScaleAndOffset(GetRenderPipelineProperties().mainTex.index, Vector2f(3.0f, 3.0f), Vector2f(0.0f, 0.0f));
        DrawGUITextureDefaultSourceRect(Rectf{0.0f, 0.0f, 8.0f, 8.0f}, texture, ColorRGBA32(255, 255, 255, 255), nullptr, -1);
        const ShaderVector4f placed = material->GetVector(st.index);
        EXPECT_FLOAT_EQ(placed.x, row.scaleX) << row.name;
        EXPECT_FLOAT_EQ(placed.y, row.scaleY) << row.name;
        EXPECT_EQ(placed.z, 0.0f) << row.name;
        EXPECT_EQ(placed.w, 0.0f) << row.name;
    }
    m_Gles.EndFrameReadingPixels();
    SetTextureServices(&GetTexturePage());
}
// The pass argument against a two-pass material: -1 draws both, one in range
// draws that one, the count logs and draws nothing.
TEST_F(GUITextureGolden, PassMinusOneDrawsEveryPassAndThePassCountNone)
{
    std::string error;
    Shader* shader = LoadBakedShaderForTest(KORVA_BATCH_SHADER_FILE, "Test/BatchTwoPasses", error);
    ASSERT_NE(shader, nullptr) << error;
    Material* material = Material::CreateMaterial(shader, 0);
    ASSERT_EQ(material->GetPassCount(), 2);
    Texture2D* texture = CreateBuiltinTexture2D("TwoPasses", kTexels, kTexels, kTexFormatRGBA32, &NineSlicePixel, 0, false);
    ASSERT_NE(texture, nullptr);

    struct Case
    {
        int32_t pass;
        int32_t setPasses;
        int32_t draws;
        int32_t logs;
    };
    const std::string text =
        std::string("Invalid pass number (2) for Graphics.DrawTexture. Material=") + material->GetName() + ", npasses=2";
    for (const Case& c : {Case{-1, 2, 2, 0}, Case{1, 1, 1, 0}, Case{2, 0, 0, 1}})
    {
        LogCapture capture;
        m_Gles.BeginBlackFrame();
        LoadPixelMatrix(Rectf{0.0f, float(kSide), float(kSide), -float(kSide)}, GetGfxDevice(), true);
        const GfxDeviceStats before = GetGfxDevice().GetFrameStats();
        DrawGUITextureWithBorders(Rectf{float(kLeft), float(kTop), float(kSize), float(kSize)}, texture, kBorder, kBorder, kBorder, kBorder,
                                  ColorRGBA32(255, 255, 255, 255), material, c.pass);
        const GfxDeviceStats after = GetGfxDevice().GetFrameStats();
        m_Gles.EndFrameReadingPixels();
        EXPECT_EQ(after.setPassCalls - before.setPassCalls, c.setPasses) << "pass " << c.pass;
        EXPECT_EQ(after.batches - before.batches, c.draws) << "pass " << c.pass;
        EXPECT_EQ(LogCapture::Count(text), c.logs) << "pass " << c.pass << LogCapture::AllText();
    }
    DestroySingleObject(material);
    DestroySingleObject(shader);
}
} // namespace
