// Render textures on the OpenGL ES device over Mesa (surfaceless EGL,
// llvmpipe, 128 x 128): a multisampled texture with depth, a mesh drawn into
// it under the built-in colored pass, resolved when the back buffer is bound
// and sampled into the back buffer, exact against Golden/, which records
// GL_RENDERER and GL_VERSION (KORVA_UPDATE_GOLDEN=1 rewrites it after a
// reviewed change; a failure writes the frame and a difference image under the
// build tree); a depth texture and a cube face drawn into; a grab partly off
// the left edge; the pool across frames of the frame loop's collection; and
// the release of every texture with its re-creation on the next binding.
// Pixels are read back with texelFetch, so sampling state plays no part.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "Runtime/CoreSteps/CoreFrameSteps.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Tests/MeshGlesFixture.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Player/PlayerLoopSlots.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Textures/Tests/TexelFetchPass.h"
#include "Runtime/Textures/Tests/TextureGolden.h"
#include "Runtime/Textures/TexturePage.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
using texture_testing::TexelFetchPass;

const ::testing::Environment* const s_GlesRenderTextureEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

constexpr int32_t kGlesRenderTextureSide = kMeshGlesSide;
constexpr int32_t kDimensionCube = 4;

class RenderTextureGles : public MeshGlesFixture<>
{
protected:
    void SetUp() override
    {
        MeshGlesFixture<>::SetUp();
        if (HasFatalFailure())
            return;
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
        MeshGlesFixture<>::TearDown();
    }

    RenderTexture& Make(int32_t width, int32_t height, int32_t antiAliasing, int32_t depthFormat, int32_t colorFormat = 0,
                        int32_t dimension = 2)
    {
        auto* texture = static_cast<RenderTexture*>(
            Object::AllocateAndAssignInstanceID(ProduceObject<RenderTexture>(MemLabel::BaseObject, kCreateObjectDefault)));
        texture->ResetToDefaults();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetAntiAliasing(antiAliasing);
        texture->SetDepthFormat(depthFormat);
        texture->SetColorFormat(colorFormat);
        texture->SetDimension(dimension);
        texture->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        m_Made.push_back(texture);
        return *texture;
    }
    static void Clear(float r, float g, float b)
    {
        GetGfxDevice().Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(r, g, b, 1.0f), 1.0f, 0);
    }
    // One triangle per entry of the mesh, each in one colour.
    Mesh& TriangleMesh(const std::vector<Vector3f>& corners, const std::vector<ColorRGBA32>& colors)
    {
        Mesh& mesh = NewGlesMesh();
        std::vector<ColorRGBA32> vertexColors;
        std::vector<uint32_t> indices;
        for (size_t i = 0; i < corners.size(); ++i)
        {
            vertexColors.push_back(colors[i / 3]);
            indices.push_back(static_cast<uint32_t>(i));
        }
        mesh.SetVertices(corners.data(), corners.size());
        mesh.SetColors32(vertexColors.data(), vertexColors.size());
        EXPECT_TRUE(mesh.SetTriangles(indices.data(), static_cast<int32_t>(indices.size()), 0, kPrimitiveTriangles, true));
        mesh.UploadMeshData();
        return mesh;
    }
    // The lower-left half of the target at depth 0 (0.5 in the buffer), in the colour.
    Mesh& HalfMesh(ColorRGBA32 color) { return TriangleMesh({{-1.0f, -1.0f, 0}, {1.0f, -1.0f, 0}, {-1.0f, 1.0f, 0}}, {color}); }
    void Draw(Mesh& mesh) { DrawSubMeshes(mesh, 0, {{0, 0, 0}}); }
    static uint32_t PixelAt(const std::vector<uint8_t>& pixels, int32_t width, int32_t x, int32_t y)
    {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return pixels[i] | (pixels[i + 1] << 8) | (pixels[i + 2] << 16) | (uint32_t(pixels[i + 3]) << 24);
    }
    // RGBA8 rows, bottom first, of one face of a cube texture's first level.
    static std::vector<uint8_t> ReadCubeFace(TextureID texture, int32_t face, int32_t side)
    {
        const GLuint name = static_cast<GLuint>(reinterpret_cast<uintptr_t>(GetGfxDevice().GetNativeTexturePointer(texture)));
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), name, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        std::vector<uint8_t> pixels(static_cast<size_t>(side) * static_cast<size_t>(side) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
        glDeleteFramebuffers(1, &framebuffer);
        return pixels;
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

TEST_F(RenderTextureGles, AMeshDrawnIntoAMultisampledTextureIsResolvedAndSampledIntoTheBackBuffer)
{
    RenderTexture& texture = Make(kGlesRenderTextureSide, kGlesRenderTextureSide, 8, 2);
    // A vertex-coloured triangle in front; a yellow one behind it, drawn
    // second, shows only where the depth buffer lets it.
    Mesh& mesh = TriangleMesh(
        {{-0.8f, -0.8f, 0.0f}, {0.6f, -0.6f, 0.0f}, {-0.2f, 0.8f, 0.0f}, {-0.4f, -0.2f, 0.5f}, {0.9f, 0.0f, 0.5f}, {0.5f, 0.9f, 0.5f}},
        {{255, 64, 32, 255}, {255, 255, 0, 255}});
    m_Environment.BeginBlackFrame();
    RenderTexture::SetActive(&texture);
    ASSERT_TRUE(texture.IsCreated());
    ASSERT_NE(texture.GetResolveSurface(), nullptr);
    // The device's surfaces hold what llvmpipe's GL_MAX_SAMPLES allows.
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    EXPECT_EQ(maxSamples, 4);
    EXPECT_EQ(texture.GetColorSurface()->samples, 4);
    EXPECT_EQ(texture.GetDepthSurface()->samples, 4);
    Clear(0.1f, 0.2f, 0.4f);
    Draw(mesh);
    RenderTexture::SetActive(nullptr); // resolves the outgoing target
    Clear(0.0f, 0.0f, 0.0f);           // binds the back buffer

    TexelFetchPass pass;
    pass.Draw(GetGfxDevice(), texture.GetTextureID(), 0, kGlesRenderTextureSide, kGlesRenderTextureSide);
    const std::vector<uint8_t> frame = m_Environment.EndFrameReadingPixels();
    ASSERT_EQ(frame.size(), static_cast<size_t>(kGlesRenderTextureSide) * kGlesRenderTextureSide * 4);
    // Edge pixels blend the clear and the triangles: the samples were resolved.
    int32_t blended = 0;
    for (int32_t i = 0; i < kGlesRenderTextureSide * kGlesRenderTextureSide; ++i)
    {
        const uint32_t value = PixelAt(frame, kGlesRenderTextureSide, i % kGlesRenderTextureSide, i / kGlesRenderTextureSide);
        blended += value != 0xFF66331Au && value != 0xFF2040FFu && value != 0xFF00FFFFu ? 1 : 0;
    }
    EXPECT_GT(blended, 100);
    texture_testing::ExpectTextureGolden(frame, kGlesRenderTextureSide, KORVA_TEXTURE_GOLDEN_DIR, KORVA_TEXTURE_FAILURE_DIR,
                                         "render-texture-msaa-mesh");
}

TEST_F(RenderTextureGles, ADepthTextureAndACubeFaceAreDrawnInto)
{
    constexpr int32_t kSide = 64;
    Mesh& half = HalfMesh({255, 0, 0, 255});
    m_Environment.BeginBlackFrame();

    // Depth (colour format 1): the half at depth 0.5, the rest cleared to 1.
    RenderTexture& depth = Make(kSide, kSide, 1, 2, RenderTexture::kFormatDepth);
    RenderTexture::SetActive(&depth);
    ASSERT_TRUE(depth.IsCreated());
    EXPECT_TRUE(depth.HasDepthFormat());
    Clear(0.0f, 0.0f, 0.0f);
    Draw(half);
    RenderTexture::SetActive(nullptr);
    Clear(0.0f, 0.0f, 0.0f);
    TexelFetchPass pass;
    const std::vector<uint8_t> depths = pass.Fetch(GetGfxDevice(), depth.GetTextureID(), 0, kSide, kSide);
    // Row 32 lies inside the half on the left and outside on the right
    // whether or not the texture's rows are flipped.
    const uint32_t inside = PixelAt(depths, kSide, 8, kSide / 2);
    EXPECT_NEAR(static_cast<int32_t>(inside & 0xFFu), 128, 1) << std::hex << inside;
    EXPECT_EQ(PixelAt(depths, kSide, kSide - 8, kSide / 2) & 0xFFu, 0xFFu);

    // Cube: face 0 cleared blue, face 2 green with the red half.
    RenderTexture& cube = Make(kSide, kSide, 1, 2, 0, kDimensionCube);
    RenderTexture::SetActive(&cube, 0, 0);
    ASSERT_TRUE(cube.IsCreated());
    Clear(0.0f, 0.0f, 1.0f);
    RenderTexture::SetActive(&cube, 0, 2);
    Clear(0.0f, 1.0f, 0.0f);
    Draw(half);
    RenderTexture::SetActive(nullptr);
    Clear(0.0f, 0.0f, 0.0f);
    const std::vector<uint8_t> face0 = ReadCubeFace(cube.GetTextureID(), 0, kSide);
    const std::vector<uint8_t> face2 = ReadCubeFace(cube.GetTextureID(), 2, kSide);
    EXPECT_EQ(CountOther(face0, 0xFFFF0000u, kSide, 0, kSide - 1), 0) << "face 0 keeps its clear";
    EXPECT_EQ(PixelAt(face2, kSide, 8, kSide / 2), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(face2, kSide, kSide - 8, kSide / 2), 0xFF00FF00u);
    const int32_t notGreen = CountOther(face2, 0xFF00FF00u, kSide, 0, kSide - 1);
    const int32_t notRed = CountOther(face2, 0xFF0000FFu, kSide, 0, kSide - 1);
    EXPECT_EQ(notGreen + notRed, kSide * kSide) << "face 2 is the half and its clear only";
    EXPECT_NEAR(notGreen, kSide * kSide / 2, kSide);
    m_Environment.EndFrameReadingPixels();
}

TEST_F(RenderTextureGles, ThePoolAcrossFramesOfTheFrameLoop)
{
    // The frame loop's steps as the engine registers them, put back afterwards.
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    const PlayerLoopCallbacks saved = loop;
    RegisterPlayerLoopCallbacks();
    const PlayerLoopStep collection = loop.steps[PlayerLoopSlot::RenderTextureCollectionAndText];
    loop = saved;
    ASSERT_NE(collection, nullptr);
    ASSERT_EQ(PlayerLoopSlot::RenderTextureCollectionAndText, 20);

    TemporaryRenderTexturePool::Create();
    RenderTexturePool& pool = *GetRenderTexturePool();
    const auto get = [&pool](int32_t side) { return pool.GetTempBuffer(side, side, 2, 0, 0, 0, 0, 1); };
    RenderTexture* first = nullptr;
    RenderTexture* dropped = get(32); // free from frame 0: 16 collections by frame 15
    RenderTexture* kept = get(16);    // free from frame 1: 15 collections by frame 15
    ASSERT_NE(dropped, nullptr);
    ASSERT_NE(kept, nullptr);
    const InstanceID droppedID = dropped->GetInstanceID();
    const InstanceID keptID = kept->GetInstanceID();
    for (int32_t frame = 0; frame < 20; ++frame)
    {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        m_Environment.BeginBlackFrame();
        RenderTexture* texture = get(64);
        ASSERT_NE(texture, nullptr);
        if (first == nullptr)
            first = texture;
        EXPECT_EQ(texture, first) << "the same descriptor, the same texture";
        RenderTexture::SetActive(texture);
        EXPECT_TRUE(texture->IsCreated());
        Clear(static_cast<float>(frame) / 20.0f, 0.0f, 1.0f);
        RenderTexture::SetActive(nullptr);
        pool.ReleaseTempBuffer(texture);
        if (frame == 0)
            pool.ReleaseTempBuffer(dropped);
        if (frame == 1)
            pool.ReleaseTempBuffer(kept);
        m_Environment.EndFrameReadingPixels();

        const size_t live = Object::GetLoadedObjectCount();
        collection();
        const size_t expected = frame == 15 || frame == 16 ? live - 1 : live;
        EXPECT_EQ(Object::GetLoadedObjectCount(), expected);
        if (frame == 15)
        {
            EXPECT_EQ(Object::IDToPointer(droppedID), nullptr) << "free for 16 frames";
            EXPECT_NE(Object::IDToPointer(keptID), nullptr) << "free for 15 frames";
        }
    }
    EXPECT_EQ(Object::IDToPointer(keptID), nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 1);
    pool.ReleaseAll();
    TemporaryRenderTexturePool::Destroy();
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
