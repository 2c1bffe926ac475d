// The OpenGL ES surface on llvmpipe: which GL objects each configuration
// makes, where the multisample resolve lands and what a present reads back.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Classes/Korva/CVTextureCache.h"
#include "Classes/Korva/DisplaySurfaceGLES.h"
#include "Classes/Korva/EAGLShellServices.h"
#include "Classes/Korva/SurfaceGlue.h"
#include "Platform/CoreVideo/CoreVideo.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesFactorySetup.h"

namespace
{
struct Presented
{
    int32_t count = 0;
    EAGL::Image image;
};

void KeepImage(const KorvaDisplaySurfaceGLES&, const EAGL::Image& image, void* user)
{
    auto* presented = static_cast<Presented*>(user);
    ++presented->count;
    presented->image = image;
}

// The pixel at (x, y) of what framebuffer holds, as RGBA bytes.
uint32_t PixelOf(uint32_t framebuffer, int32_t x, int32_t y)
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    uint8_t rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    uint32_t value = 0;
    std::memcpy(&value, rgba, 4);
    return value;
}

constexpr uint32_t kRed = 0xFF0000FFu;

class SurfacesGLES : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(EAGL::InitializeDisplay(error)) << error;
        m_Probe.reset(EAGL::Context::Create(EAGL::kRenderingAPIOpenGLES3, nullptr, error));
        ASSERT_NE(m_Probe, nullptr) << error;
        DisplayManager::Destroy();
        GetEAGLShellServices().SetSelectedRenderingAPI(3);
        InitRenderingGLES(3, nullptr);
        SetGLESProbeContext(m_Probe.get());
        SetDisplaySurfaceSteps(3, GetGLESDisplaySurfaceSteps());
        SetGLESPresentListener(KeepImage, &m_Presented);
        UIScreen::Main().bounds = UIRect{0.0, 0.0, 32.0, 32.0};
        m_View.bounds = UIScreen::Main().bounds;
        m_Main = DisplayManager::Instance().mainDisplay();
        m_Main->createWithWindowAndView(&m_Window, &m_View);
    }
    void TearDown() override
    {
        DisplayManager::Destroy();
        SetGLESPresentListener(nullptr, nullptr);
        SetDisplaySurfaceSteps(3, DisplaySurfaceSteps());
        SetGLESProbeContext(nullptr);
        GetEAGLShellServices().SetSelectedRenderingAPI(0);
        UIScreen::Main() = UIScreen();
        EAGL::SetCurrentContext(nullptr);
        m_Probe.reset();
    }
    KorvaDisplaySurfaceGLES& Make(int32_t samples, int32_t width, int32_t height, int32_t noDepth = 0, int32_t cache = 0)
    {
        m_Main->recreateSurface(RenderingSurfaceParams{samples, width, height, 0, noDepth, cache});
        KorvaDisplaySurfaceGLES& surface = *m_Main->surfaceGLES();
        EAGL::SetCurrentContext(surface.glContext);
        return surface;
    }
    // Clears the framebuffer the engine renders into to red.
    static void ClearEngineTarget(const KorvaDisplaySurfaceGLES& surface)
    {
        const uint32_t framebuffer = surface.msaaFramebuffer != 0     ? surface.msaaFramebuffer
                                     : surface.targetFramebuffer != 0 ? surface.targetFramebuffer
                                                                      : surface.layerFramebuffer;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    static GLint DepthAttachmentOf(uint32_t framebuffer)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        GLint name = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        return name;
    }

    std::unique_ptr<EAGL::Context> m_Probe;
    UIWindow m_Window;
    KorvaRenderingView m_View;
    DisplayConnection* m_Main = nullptr;
    Presented m_Presented;
};

TEST_F(SurfacesGLES, FourSamplesAtTheSystemSizeResolveIntoTheLayer)
{
    KorvaDisplaySurfaceGLES& surface = Make(4, -1, -1);
    EXPECT_NE(surface.msaaFramebuffer, 0u);
    EXPECT_NE(surface.msaaRenderbuffer, 0u);
    EXPECT_EQ(surface.targetTexture, 0u);
    EXPECT_EQ(surface.targetFramebuffer, 0u);
    EXPECT_EQ(surface.depthInternalFormat, 0x88F0u);
    EXPECT_EQ(DepthAttachmentOf(surface.msaaFramebuffer), static_cast<GLint>(surface.depthRenderbuffer));
    glBindFramebuffer(GL_FRAMEBUFFER, surface.msaaFramebuffer);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    ClearEngineTarget(surface);
    EXPECT_NE(PixelOf(surface.layerFramebuffer, 5, 5), kRed);
    DisplayManager::Instance().present();
    EXPECT_EQ(PixelOf(surface.layerFramebuffer, 5, 5), kRed);
    ASSERT_EQ(m_Presented.count, 1);
    EXPECT_EQ(m_Presented.image.width, 32);
    EXPECT_EQ(m_Presented.image.height, 32);
    uint32_t first = 0;
    std::memcpy(&first, m_Presented.image.pixels.data(), 4);
    EXPECT_EQ(first, kRed);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SurfacesGLES, AnOffscreenTargetWithoutSamplesIsATextureFramebuffer)
{
    KorvaDisplaySurfaceGLES& surface = Make(0, 16, 16);
    EXPECT_NE(surface.targetTexture, 0u);
    EXPECT_NE(surface.targetFramebuffer, 0u);
    EXPECT_EQ(surface.msaaFramebuffer, 0u);
    EXPECT_EQ(DepthAttachmentOf(surface.targetFramebuffer), static_cast<GLint>(surface.depthRenderbuffer));
    glBindFramebuffer(GL_FRAMEBUFFER, surface.targetFramebuffer);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    ClearEngineTarget(surface);
    EXPECT_EQ(PixelOf(surface.targetFramebuffer, 15, 15), kRed);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SurfacesGLES, SamplesWithAnOffscreenTargetResolveIntoTheTarget)
{
    KorvaDisplaySurfaceGLES& surface = Make(4, 16, 16);
    EXPECT_NE(surface.msaaFramebuffer, 0u);
    EXPECT_NE(surface.targetFramebuffer, 0u);
    EXPECT_EQ(DepthAttachmentOf(surface.msaaFramebuffer), static_cast<GLint>(surface.depthRenderbuffer));
    ClearEngineTarget(surface);
    DisplayManager::Instance().present();
    EAGL::SetCurrentContext(surface.glContext);
    EXPECT_EQ(PixelOf(surface.targetFramebuffer, 8, 8), kRed);
    EXPECT_NE(PixelOf(surface.layerFramebuffer, 8, 8), kRed) << "the final blit is the engine surfaces'";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SurfacesGLES, NoDepthAndStencilMakesNoDepthRenderbufferAndRemakingFreesTheOldObjects)
{
    KorvaDisplaySurfaceGLES& surface = Make(4, 16, 16);
    const uint32_t oldMsaa = surface.msaaRenderbuffer;
    const uint32_t oldTexture = surface.targetTexture;
    const uint32_t oldDepth = surface.depthRenderbuffer;
    Make(0, -1, -1, 1);
    EXPECT_EQ(surface.depthRenderbuffer, 0u);
    EXPECT_EQ(surface.targetTexture, 0u);
    EXPECT_EQ(surface.msaaFramebuffer, 0u);
    EXPECT_FALSE(glIsRenderbuffer(oldMsaa));
    EXPECT_FALSE(glIsTexture(oldTexture));
    EXPECT_FALSE(glIsRenderbuffer(oldDepth));
    EXPECT_EQ(DepthAttachmentOf(surface.layerFramebuffer), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SurfacesGLES, TogglingTheTextureCacheReleasesEachObjectOnce)
{
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        KorvaDisplaySurfaceGLES& surface = Make(0, -1, -1, 0, 1);
        ASSERT_NE(surface.textureCache, nullptr);
        ASSERT_NE(surface.cacheTexture, nullptr);
        EXPECT_EQ(surface.targetTexture, GetGLTextureFromCVTextureCache(surface.cacheTexture)) << "the target is the cache's texture";
        EXPECT_EQ(CVGetLiveObjects().caches, 1);
        EXPECT_EQ(CVGetLiveObjects().textures, 1);
        EXPECT_EQ(CVGetLiveObjects().pixelBuffers, 1);
        glBindFramebuffer(GL_FRAMEBUFFER, surface.targetFramebuffer);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        const uint32_t cacheName = surface.targetTexture;
        Make(0, -1, -1, 0, 0);
        EXPECT_EQ(surface.textureCache, nullptr);
        EXPECT_EQ(surface.targetTexture, 0u) << "the system size needs no target without the cache";
        EXPECT_FALSE(glIsTexture(cacheName));
        EXPECT_EQ(CVGetLiveObjects().caches, 0);
        EXPECT_EQ(CVGetLiveObjects().textures, 0);
        EXPECT_EQ(CVGetLiveObjects().pixelBuffers, 0);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A pixel buffer's BGRA bytes come out of its texture as the same colours.
TEST_F(SurfacesGLES, ACacheTextureHoldsThePixelBuffersColours)
{
    KorvaDisplaySurfaceGLES& surface = Make(0, -1, -1);
    void* cache = CreateCVTextureCache();
    ASSERT_NE(cache, nullptr);
    CVPixelBuffer* buffer = nullptr;
    ASSERT_EQ(CVPixelBufferCreate(2, 1, kCVPixelFormatType_32BGRA, &buffer), kCVReturnSuccess);
    buffer->bytes = {0x10, 0x20, 0x30, 0xFF, 0xA0, 0xB0, 0xC0, 0x80};
    void* texture = CreateTextureFromCVTextureCache(cache, buffer, 2, 1);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(GetTextureFromCVTextureCache(texture), GetGLTextureFromCVTextureCache(texture));
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GetGLTextureFromCVTextureCache(texture), 0);
    EXPECT_EQ(PixelOf(framebuffer, 0, 0), 0xFF102030u);
    EXPECT_EQ(PixelOf(framebuffer, 1, 0), 0x80A0B0C0u);
    glDeleteFramebuffers(1, &framebuffer);

    // Failures print their status without a line feed and give null.
    testing::internal::CaptureStdout();
    EXPECT_EQ(CreateTextureFromCVTextureCache(cache, buffer, 4, 4), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6661");
    ReleaseCVTexture(texture);
    CVPixelBufferRelease(buffer);
    ReleaseCVTextureCache(cache);
    (void)surface;
    DisplayManager::Destroy();
    testing::internal::CaptureStdout();
    EXPECT_EQ(CreateCVTextureCache(), nullptr) << "no main display context";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error at CVOpenGLESTextureCacheCreate: -6661");
    EXPECT_EQ(CVGetLiveObjects().textures, 0);
}

TEST(SurfacesGLESDeathTest, TheOtherAPIsTextureStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GetEAGLShellServices().SetSelectedRenderingAPI(4);
    EXPECT_DEATH(GetGLTextureFromCVTextureCache(nullptr), "KorvaSelectedRenderingAPI\\(\\) != apiMetal");
    GetEAGLShellServices().SetSelectedRenderingAPI(3);
    EXPECT_DEATH(GetMetalTextureFromCVTextureCache(nullptr), "KorvaSelectedRenderingAPI\\(\\) == apiMetal");
    GetEAGLShellServices().SetSelectedRenderingAPI(0);
}

TEST_F(SurfacesGLES, OpenGLES2FlagsComeFromTheExtensions)
{
    struct Row
    {
        const char* name;
        bool (*hasExtension)(const char*);
        GLESSurfaceCaps expected;
    };
    const Row rows[] = {
        {"no-extensions", nullptr, {false, false, false}},
        {"Mesa's", [](const char* name) { return std::strcmp(name, "GL_APPLE_framebuffer_multisample") != 0; }, {true, false, true}},
        {"all", [](const char*) { return true; }, {true, true, true}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        InitRenderingGLES(2, row.hasExtension);
        EXPECT_EQ(GetGLESSurfaceCaps().supportsDiscard, row.expected.supportsDiscard);
        EXPECT_EQ(GetGLESSurfaceCaps().supportsMSAA, row.expected.supportsMSAA);
        EXPECT_EQ(GetGLESSurfaceCaps().supportsPackedDepthStencil, row.expected.supportsPackedDepthStencil);
    }
    InitRenderingGLES(3, nullptr);
    EXPECT_TRUE(GetGLESSurfaceCaps().supportsMSAA);
}

TEST_F(SurfacesGLES, TheContextScopePutsTheCallersContextBack)
{
    KorvaDisplaySurfaceGLES& surface = Make(0, -1, -1);
    EAGL::SetCurrentContext(m_Probe.get());
    {
        ScopedContextGLES scope(surface);
        EXPECT_EQ(EAGL::GetCurrentContext(), surface.glContext);
    }
    EXPECT_EQ(EAGL::GetCurrentContext(), m_Probe.get());
    EXPECT_EQ(surface.glContext->GetAPI(), 3) << "the probe's API";
}
} // namespace

namespace
{
// The display surfaces with the OpenGL ES device as the main device, so the
// engine's records over them are made.
class SurfacesGLESEngine : public SurfacesGLES
{
protected:
    void SetUp() override
    {
        SurfacesGLES::SetUp();
        m_Setup = std::make_unique<GlesFactorySetup>(32, 32, 3);
        m_Device = CreateClientGfxDevice(kGfxRendererOpenGLES3, kGfxCreateDirect);
        ASSERT_NE(m_Device, nullptr);
        InstallGfxDeviceForTests(m_Device);
    }
    void TearDown() override
    {
        // The records go with the displays, while the device lives.
        DisplayManager::Destroy();
        if (m_Device != nullptr)
            DestroyGfxDevice();
        m_Setup.reset();
        SurfacesGLES::TearDown();
    }
    std::unique_ptr<GlesFactorySetup> m_Setup;
    GfxDevice* m_Device = nullptr;
};

TEST_F(SurfacesGLESEngine, TheEngineRendersIntoTheTargetAndTheSystemPairStandsForTheLayer)
{
    KorvaDisplaySurfaceGLES& surface = Make(0, 16, 8);
    ASSERT_NE(surface.engineColorBuffer, nullptr);
    ASSERT_NE(surface.engineDepthBuffer, nullptr);
    EXPECT_EQ(surface.engineColorBuffer->width, 16);
    EXPECT_EQ(surface.engineColorBuffer->height, 8);
    EXPECT_EQ(surface.engineColorBuffer->backBuffer, 1);
    ASSERT_NE(surface.engineColorBuffer->textureID, 0);
    EXPECT_EQ(GetGLTextureName(surface.engineColorBuffer->textureID), surface.targetTexture);
    ASSERT_NE(surface.systemColorBuffer, nullptr);
    EXPECT_EQ(surface.systemColorBuffer->width, 32);
    EXPECT_EQ(surface.systemColorBuffer->textureID, 0) << "the layer is a renderbuffer";
    ASSERT_NE(surface.systemDepthBuffer, nullptr);
    EXPECT_EQ(surface.systemDepthBuffer->flags, 64u);
    EXPECT_EQ(surface.resolvedColorBuffer, nullptr);

    KorvaDisplaySurfaceGLES& both = Make(4, 16, 8);
    ASSERT_NE(both.resolvedColorBuffer, nullptr);
    EXPECT_EQ(GetGLTextureName(both.resolvedColorBuffer->textureID), both.targetTexture);
    EXPECT_EQ(both.engineColorBuffer->samples, 4);
    EXPECT_EQ(both.engineColorBuffer->textureID, 0) << "the multisample renderbuffer";

    KorvaDisplaySurfaceGLES& plain = Make(0, -1, -1, 1);
    EXPECT_EQ(plain.systemColorBuffer, nullptr);
    EXPECT_EQ(plain.resolvedColorBuffer, nullptr);
    EXPECT_EQ(plain.engineDepthBuffer->flags, 64u) << "no depth renderbuffer: an empty surface";
    EXPECT_EQ(plain.engineColorBuffer->width, 32);
}

TEST_F(SurfacesGLESEngine, ReCreatingAnOffscreenTargetLeavesNoOldRecordBehind)
{
    Make(0, 16, 16);
    const size_t framebuffers = GetGLESFramebufferCount();
    for (int32_t size : {8, 12, 16, 20})
    {
        KorvaDisplaySurfaceGLES& surface = Make(4, size, size);
        Make(0, size, size);
        EXPECT_EQ(GetGLESFramebufferCount(), framebuffers) << "at " << size;
        EXPECT_TRUE(glIsFramebuffer(surface.layerFramebuffer)) << "the display's framebuffer is never the device's to delete";
    }
}

TEST_F(SurfacesGLESEngine, AnEmptySurfaceOverARecordWithATextureDeletesItOnce)
{
    KorvaDisplaySurfaceGLES& surface = Make(0, 16, 16);
    RenderSurfaceBase* color = surface.engineColorBuffer;
    const TextureID texture = color->textureID;
    ASSERT_NE(GetGLTextureName(texture), 0u);
    DisplaySurfaceDesc desc;
    desc.width = 4;
    desc.height = 2;
    EXPECT_EQ(CreateEmptyEngineSurface(color, true, desc), color);
    EXPECT_EQ(color->textureID, 0);
    EXPECT_EQ(GetGLTextureName(texture), 0u);
    EXPECT_EQ(color->flags, 64u);
    EXPECT_EQ(color->width, 4);
    EXPECT_EQ(color->samples, 1);
    // The GL texture stays the display's; a second reset deletes nothing more.
    EAGL::SetCurrentContext(surface.glContext);
    EXPECT_TRUE(glIsTexture(surface.targetTexture));
    EXPECT_EQ(CreateEmptyEngineSurface(color, true, desc), color);
    EXPECT_TRUE(glIsTexture(surface.targetTexture));
}
} // namespace
