// Render textures on the OpenGL ES device over Mesa (surfaceless EGL,
// llvmpipe, 128 x 128): a multisampled texture cleared and resolved when the
// back buffer is bound, a grab partly off the left edge, and the release of
// every texture with its re-creation on the next binding. Pixels are read
// back with texelFetch, so sampling state plays no part.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "Runtime/Curves/Color.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Tests/TexelFetchPass.h"
#include "Runtime/Textures/TexturePage.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
using texture_testing::TexelFetchPass;

const ::testing::Environment* const s_GlesRenderTextureEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

constexpr int32_t kGlesRenderTextureSide = 128;

class RenderTextureGles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, kGlesRenderTextureSide)) << m_Gles.Shell().GetLastError();
        std::printf("GL_RENDERER: %s\nGL_VERSION: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                    reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        RenderTexture::CreateSurfaceRegistry();
        // ReloadGraphicsResources reaches the textures through their page.
        if (IsDefaultTextureServices())
            SetTextureServices(&GetTexturePage());
    }
    void TearDown() override
    {
        // The device binds targets when it next draws: clearing applies the back buffer.
        RenderTexture::SetActive(nullptr);
        Clear(0.0f, 0.0f, 0.0f);
        for (Object* object : m_Made)
            DestroySingleObject(object);
        m_Made.clear();
        RenderTexture::DestroySurfaceRegistry();
        if (&GetTextureServices() == &GetTexturePage())
            SetTextureServices(nullptr);
    }

    RenderTexture& Make(int32_t width, int32_t height, int32_t antiAliasing, int32_t depthFormat)
    {
        auto* texture = static_cast<RenderTexture*>(
            Object::AllocateAndAssignInstanceID(ProduceObject<RenderTexture>(MemLabel::BaseObject, kCreateObjectDefault)));
        texture->ResetToDefaults();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetAntiAliasing(antiAliasing);
        texture->SetDepthFormat(depthFormat);
        texture->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        m_Made.push_back(texture);
        return *texture;
    }
    static void Clear(float r, float g, float b)
    {
        GetGfxDevice().Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(r, g, b, 1.0f), 1.0f, 0);
    }
    // Pixels of the texture's colour ID whose RGBA differs from the value.
    static int32_t CountOther(const std::vector<uint8_t>& pixels, uint32_t rgba, int32_t width, int32_t firstColumn, int32_t lastColumn)
    {
        int32_t other = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            const int32_t column = static_cast<int32_t>((i / 4) % static_cast<size_t>(width));
            if (column < firstColumn || column > lastColumn)
                continue;
            const uint32_t value = pixels[i] | (pixels[i + 1] << 8) | (pixels[i + 2] << 16) | (uint32_t(pixels[i + 3]) << 24);
            other += value != rgba ? 1 : 0;
        }
        return other;
    }

    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    std::vector<Object*> m_Made;
};

TEST_F(RenderTextureGles, AMultisampledTextureIsResolvedWhenTheBackBufferIsBound)
{
    RenderTexture& texture = Make(kGlesRenderTextureSide, kGlesRenderTextureSide, 8, 2);
    RenderTexture::SetActive(&texture);
    ASSERT_TRUE(texture.IsCreated());
    // The most samples up to 8 that both of the device's masks allow.
    const GraphicsCaps& caps = *GetGraphicsCaps();
    int32_t allowed = 8;
    while (allowed > 1 && ((caps.msaaSampleMasks[0] >> allowed) & (caps.msaaSampleMasksDepth[2] >> allowed) & 1u) == 0)
        allowed /= 2;
    std::printf("samples allowed: %d (colour mask 0x%x, depth mask 0x%x)\n", allowed, caps.msaaSampleMasks[0],
                caps.msaaSampleMasksDepth[2]);
    EXPECT_GE(allowed, 4);
    EXPECT_EQ(texture.GetCreatedSamples(), allowed);
    ASSERT_NE(texture.GetResolveSurface(), nullptr);
    EXPECT_EQ(RenderTexture::GetActive(), &texture);
    Clear(1.0f, 0.0f, 1.0f);
    RenderTexture::SetActive(nullptr); // resolves the outgoing target
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);

    TexelFetchPass pass;
    const std::vector<uint8_t> pixels =
        pass.Fetch(GetGfxDevice(), texture.GetTextureID(), 0, kGlesRenderTextureSide, kGlesRenderTextureSide);
    EXPECT_EQ(CountOther(pixels, 0xFFFF00FFu, kGlesRenderTextureSide, 0, kGlesRenderTextureSide - 1), 0);
}

TEST_F(RenderTextureGles, AGrabPartlyOffTheLeftEdgeTakesTheColumnsInside)
{
    RenderTexture& target = Make(kGlesRenderTextureSide, kGlesRenderTextureSide, 1, 0);
    RenderTexture::SetActive(&target);
    Clear(0.0f, 0.0f, 1.0f);
    RenderTexture::SetActive(nullptr);
    Clear(0.0f, 1.0f, 0.0f); // the back buffer, which is grabbed
    target.GrabPixels(-10, 0, 100, kGlesRenderTextureSide);

    TexelFetchPass pass;
    const std::vector<uint8_t> pixels =
        pass.Fetch(GetGfxDevice(), target.GetTextureID(), 0, kGlesRenderTextureSide, kGlesRenderTextureSide);
    EXPECT_EQ(CountOther(pixels, 0xFF00FF00u, kGlesRenderTextureSide, 0, 89), 0) << "90 columns grabbed from 0";
    EXPECT_EQ(CountOther(pixels, 0xFFFF0000u, kGlesRenderTextureSide, 90, kGlesRenderTextureSide - 1), 0) << "the rest kept";
}

TEST_F(RenderTextureGles, ReleasingEveryTextureReCreatesItOnTheNextBinding)
{
    RenderTexture& texture = Make(64, 64, 1, 2);
    RenderTexture::SetActive(&texture);
    Clear(1.0f, 0.0f, 0.0f);
    RenderSurfaceBase* first = texture.GetColorSurface();
    ASSERT_NE(first, nullptr);
    ReloadGraphicsResources(1);
    EXPECT_FALSE(texture.IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);

    RenderTexture::SetActive(&texture);
    ASSERT_TRUE(texture.IsCreated());
    Clear(1.0f, 0.0f, 0.0f); // drawn again
    RenderTexture::SetActive(nullptr);
    TexelFetchPass pass;
    const std::vector<uint8_t> pixels = pass.Fetch(GetGfxDevice(), texture.GetTextureID(), 0, 64, 64);
    EXPECT_EQ(CountOther(pixels, 0xFF0000FFu, 64, 0, 63), 0);
}
} // namespace
