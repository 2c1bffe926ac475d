// The OpenGL ES surface on llvmpipe: which GL objects each configuration
// makes, where the multisample resolve lands and what a present reads back.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Korva/CVTextureCache.h"
#include "Classes/Korva/DisplaySurfaceGLES.h"
#include "Classes/Korva/EAGLShellServices.h"
#include "Classes/Korva/SurfaceGlue.h"
#include "Classes/Korva/Tests/GLESMainDisplayFixture.h"
#include "Platform/CoreVideo/CoreVideo.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTestSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesFactorySetup.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesGoldenImage.h"
#include "Platform/EAGL/PNGImage.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// Filled by KeepImage: how many presents were reported and a copy of the last image, which each
// further present overwrites.
struct Presented
{
    int32_t count = 0;
    EAGL::Image image;
};

void KeepImage(const KorvaDisplaySurfaceGLES&, const EAGL::Image& image, void* user)
{
    // The listener is a plain function, so the fixture passes the address of its own record
    // through the user pointer.
    auto* presented = static_cast<Presented*>(user);
    ++presented->count;
    presented->image = image;
}

// The pixel at (x, y) of what framebuffer holds, as RGBA bytes.
uint32_t PixelOf(uint32_t framebuffer, int32_t x, int32_t y)
{
    // Binds the read target and leaves it bound, while the draw binding stays as it was.
    // Multisampled framebuffers can't be read with glReadPixels, so the tests pass a layer, a
    // target or a framebuffer over a texture.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    uint8_t rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    uint32_t value = 0;
    std::memcpy(&value, rgba, 4);
    return value;
}

// The four bytes are copied into the word in memory order, so on a little-endian machine red is
// the lowest byte and alpha the highest. Opaque blue, bytes 00 00 FF FF, thus reads as 0xFFFF0000.
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kBlue = 0xFFFF0000u;

class SurfacesGLES : public GLESMainDisplayFixture
{
protected:
    void SetUp() override
    {
        GLESMainDisplayFixture::SetUp();
        SetGLESPresentListener(KeepImage, &m_Presented);
    }
    void TearDown() override
    {
        // The listener goes first because it points into this fixture, so a present during the
        // base clean-up can't write through it any more.
        SetGLESPresentListener(nullptr, nullptr);
        GLESMainDisplayFixture::TearDown();
    }
    // Clears the framebuffer the engine renders into to red.
    static void ClearEngineTarget(const KorvaDisplaySurfaceGLES& surface)
    {
        // The order matters when several framebuffers exist. Make(4, 16, 16) has both a
        // multisample and a target framebuffer, and drawing goes into the samples, from which the
        // target is resolved. Make(0, 16, 16) falls through to the target, and Make(0, -1, -1) to
        // the layer.
        const uint32_t framebuffer = surface.msaaFramebuffer != 0     ? surface.msaaFramebuffer
                                     : surface.targetFramebuffer != 0 ? surface.targetFramebuffer
                                                                      : surface.layerFramebuffer;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    static GLint DepthAttachmentOf(uint32_t framebuffer)
    {
        // Leaves the framebuffer bound, so callers that go on with another one must bind it
        // themselves. The result is 0 when no depth buffer is attached.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        GLint name = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        return name;
    }

    Presented m_Presented;
};

TEST_F(SurfacesGLES, FourSamplesAtTheSystemSizeResolveIntoTheLayer)
{
    // The arguments are the sample count, the width and the height, where -1 asks for the system
    // size. At that size the layer itself can take the resolve, so no separate target is made.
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
    // Read before the present, the layer must not be red yet. This shows that the clear went into
    // the samples alone and that the red found afterwards comes from the resolve.
    EXPECT_NE(PixelOf(surface.layerFramebuffer, 5, 5), kRed);
    DisplayManager::Instance().present();
    EXPECT_EQ(PixelOf(surface.layerFramebuffer, 5, 5), kRed);
    ASSERT_EQ(m_Presented.count, 1);
    EXPECT_EQ(m_Presented.image.width, 32);
    EXPECT_EQ(m_Presented.image.height, 32);
    uint32_t first = 0;
    // The image stores its pixels as bytes, so they are copied into a word that can be compared
    // with kRed.
    std::memcpy(&first, m_Presented.image.pixels.data(), 4);
    EXPECT_EQ(first, kRed);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// What the frame-resolved callback saw: the calls, and the layer's pixel then.
int s_Resolved = 0;
uint32_t s_ResolvedPixel = 0;
uint32_t s_ResolvedLayer = 0;

TEST_F(SurfacesGLES, EachPresentTellsTheResolvedFrameOnceAfterTheResolve)
{
    KorvaDisplaySurfaceGLES& surface = Make(4, -1, -1);
    s_Resolved = 0;
    // The callback captures nothing, so it finds the layer's name in this variable, which must be
    // set before the first present.
    s_ResolvedLayer = surface.layerFramebuffer;
    KorvaSetFrameResolvedCallback(
        []
        {
            ++s_Resolved;
            s_ResolvedPixel = PixelOf(s_ResolvedLayer, 5, 5);
        });
    ClearEngineTarget(surface);
    DisplayManager::Instance().present();
    EXPECT_EQ(s_Resolved, 1);
    EXPECT_EQ(s_ResolvedPixel, kRed) << "the samples are resolved into the layer first";
    // Nothing was drawn since the last present, but the callback must still run once more.
    DisplayManager::Instance().present();
    EXPECT_EQ(s_Resolved, 2);
    // Without this, later tests would still run the callback and read a layer name that may no
    // longer exist. The third present proves that null really ends the calls.
    KorvaSetFrameResolvedCallback(nullptr);
    DisplayManager::Instance().present();
    EXPECT_EQ(s_Resolved, 2);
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
    // Pixel (15, 15) is the far corner of the 16 x 16 target, so a smaller target would not pass.
    EXPECT_EQ(PixelOf(surface.targetFramebuffer, 15, 15), kRed);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SurfacesGLES, SamplesWithAnOffscreenTargetResolveIntoTheTarget)
{
    KorvaDisplaySurfaceGLES& surface = Make(4, 16, 16);
    EXPECT_NE(surface.msaaFramebuffer, 0u);
    EXPECT_NE(surface.targetFramebuffer, 0u);
    // Depth goes with the multisample framebuffer and not with the target, because the attachments
    // of one framebuffer must agree in their sample count.
    EXPECT_EQ(DepthAttachmentOf(surface.msaaFramebuffer), static_cast<GLint>(surface.depthRenderbuffer));
    ClearEngineTarget(surface);
    DisplayManager::Instance().present();
    // GL names and the error flag belong to a context, so the display's context is made current
    // before anything is read after the present.
    EAGL::SetCurrentContext(surface.glContext);
    EXPECT_EQ(PixelOf(surface.targetFramebuffer, 8, 8), kRed);
    // This fixture installs no engine device and so has no engine surfaces to blit with. The
    // present therefore stops at the target and the layer keeps its old content.
    EXPECT_NE(PixelOf(surface.layerFramebuffer, 8, 8), kRed) << "the final blit is the engine surfaces'";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SurfacesGLES, NoDepthAndStencilMakesNoDepthRenderbufferAndRemakingFreesTheOldObjects)
{
    KorvaDisplaySurfaceGLES& surface = Make(4, 16, 16);
    // The names are copied because the next Make works on the same surface object: from then on,
    // surface shows the new configuration.
    const uint32_t oldMsaa = surface.msaaRenderbuffer;
    const uint32_t oldTexture = surface.targetTexture;
    const uint32_t oldDepth = surface.depthRenderbuffer;
    // The fourth argument switches depth and stencil off. This setup needs no samples, no target
    // and no depth buffer, so the three old names must all be gone.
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
    // One round would miss slow leaks. Three rounds with exact live counts show an object that is
    // kept, since the count would grow, and one that is released twice.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        // The fifth argument turns the texture cache on. The target then exists even at the system
        // size, since its texture is the one that the cache made over a pixel buffer.
        KorvaDisplaySurfaceGLES& surface = Make(0, -1, -1, 0, 1);
        ASSERT_NE(surface.textureCache, nullptr);
        ASSERT_NE(surface.cacheTexture, nullptr);
        EXPECT_EQ(surface.targetTexture, GetGLTextureFromCVTextureCache(surface.cacheTexture)) << "the target is the cache's texture";
        EXPECT_EQ(CVGetLiveObjects().caches, 1);
        EXPECT_EQ(CVGetLiveObjects().textures, 1);
        EXPECT_EQ(CVGetLiveObjects().pixelBuffers, 1);
        glBindFramebuffer(GL_FRAMEBUFFER, surface.targetFramebuffer);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        // Kept by value, because the Make that switches the cache off also sets the field to 0.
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

// A released buffer's block serves the next buffer of its size, cleared, and
// no buffer of another size.
TEST(SurfacesPixelBuffers, ReleasedBytesServeTheNextBufferOfTheirSizeCleared)
{
    CVPixelBuffer* first = nullptr;
    ASSERT_EQ(CVPixelBufferCreate(8, 4, kCVPixelFormatType_32BGRA, &first), kCVReturnSuccess);
    // The pattern is not zero, so a block handed on without clearing would show up in the check
    // below.
    std::fill(first->bytes.begin(), first->bytes.end(), uint8_t(0xAB));
    // Serves only as an address to compare. After the release it must not be read through.
    const uint8_t* block = first->bytes.data();
    CVPixelBufferRelease(first);
    CVPixelBuffer* other = nullptr;
    // At four bytes a pixel, 8 x 4 and 4 x 8 both need 128 bytes, so either may get the kept
    // block, while 16 x 4 needs 256. The size in bytes decides, not the shape.
    ASSERT_EQ(CVPixelBufferCreate(4, 8, kCVPixelFormatType_32BGRA, &other), kCVReturnSuccess) << "the same size in bytes";
    CVPixelBuffer* again = nullptr;
    ASSERT_EQ(CVPixelBufferCreate(8, 4, kCVPixelFormatType_32BGRA, &again), kCVReturnSuccess);
    EXPECT_EQ(other->bytes.size(), 128u);
    EXPECT_EQ(again->bytes.size(), 128u);
    EXPECT_TRUE(other->bytes.data() == block || again->bytes.data() == block) << "one of them takes the kept block";
    for (const CVPixelBuffer* buffer : {other, again})
        EXPECT_TRUE(std::all_of(buffer->bytes.begin(), buffer->bytes.end(), [](uint8_t b) { return b == 0; }));
    CVPixelBuffer* wider = nullptr;
    ASSERT_EQ(CVPixelBufferCreate(16, 4, kCVPixelFormatType_32BGRA, &wider), kCVReturnSuccess);
    EXPECT_EQ(wider->bytes.size(), 256u);
    for (CVPixelBuffer* buffer : {other, again, wider})
        CVPixelBufferRelease(buffer);
}

// A pixel buffer's BGRA bytes come out of its texture as the same colours.
TEST_F(SurfacesGLES, ACacheTextureHoldsThePixelBuffersColours)
{
    KorvaDisplaySurfaceGLES& surface = Make(0, -1, -1);
    void* cache = CreateCVTextureCache();
    ASSERT_NE(cache, nullptr);
    CVPixelBuffer* buffer = nullptr;
    ASSERT_EQ(CVPixelBufferCreate(2, 1, kCVPixelFormatType_32BGRA, &buffer), kCVReturnSuccess);
    // Each pixel is blue, green, red, alpha. The first, 10 20 30 FF, has red 30, so it reads back
    // as the bytes 30 20 10 FF, which form the word 0xFF102030. The second turns into 0x80A0B0C0
    // in the same way.
    buffer->bytes = {0x10, 0x20, 0x30, 0xFF, 0xA0, 0xB0, 0xC0, 0x80};
    void* texture = CreateTextureFromCVTextureCache(cache, buffer, 2, 1);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(GetTextureFromCVTextureCache(texture), GetGLTextureFromCVTextureCache(texture));
    GLuint framebuffer = 0;
    // OpenGL ES reads pixels from framebuffers and not from textures, so a temporary framebuffer
    // is put around the texture.
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GetGLTextureFromCVTextureCache(texture), 0);
    EXPECT_EQ(PixelOf(framebuffer, 0, 0), 0xFF102030u);
    EXPECT_EQ(PixelOf(framebuffer, 1, 0), 0x80A0B0C0u);
    glDeleteFramebuffers(1, &framebuffer);

    // Failures print their status without a line feed and give null.
    testing::internal::CaptureStdout();
    // The buffer is 2 x 1, so asking for a 4 x 4 texture must fail. The output is captured to
    // compare the message exactly, with no line feed at its end.
    EXPECT_EQ(CreateTextureFromCVTextureCache(cache, buffer, 4, 4), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6661");
    // The objects are released while the display's context still exists. After
    // DisplayManager::Destroy the same creation call has no context to work with and must give
    // null.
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
    // In this style the child process starts the binary again and runs only this test, which
    // avoids forking a process that may already have driver threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GetEAGLShellServices().SetSelectedRenderingAPI(4);
    // The doubled backslashes escape the parentheses, since the expected text is a regular
    // expression. The statement runs in the child, so the parent goes on and can try the opposite
    // case.
    EXPECT_DEATH(GetGLTextureFromCVTextureCache(nullptr), "KorvaSelectedRenderingAPI\\(\\) != apiMetal");
    GetEAGLShellServices().SetSelectedRenderingAPI(3);
    EXPECT_DEATH(GetMetalTextureFromCVTextureCache(nullptr), "KorvaSelectedRenderingAPI\\(\\) == apiMetal");
    GetEAGLShellServices().SetSelectedRenderingAPI(0);
}

TEST_F(SurfacesGLES, OpenGLES2FlagsComeFromTheExtensions)
{
    // The predicate plays the part of the driver's extension list and null means that there are
    // none, so the flags can be tested without depending on the real driver.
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
    // At version 3 multisampling is part of the API, so the flag must be set even without an
    // extension list.
    InitRenderingGLES(3, nullptr);
    EXPECT_TRUE(GetGLESSurfaceCaps().supportsMSAA);
}

TEST_F(SurfacesGLES, TheContextScopePutsTheCallersContextBack)
{
    KorvaDisplaySurfaceGLES& surface = Make(0, -1, -1);
    // A context other than the display's is made current first. If the display's own were current
    // already, a scope that restored nothing would pass too.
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
        // A fatal failure here skips the test body but not TearDown, which is why the clean-up
        // checks the device for null.
        ASSERT_NE(m_Device, nullptr);
        InstallGfxDeviceForTests(m_Device);
    }
    void TearDown() override
    {
        // The device's clean-up releases the engine records; the displays go after it.
        if (m_Device != nullptr)
            DestroyGfxDevice();
        DisplayManager::Destroy();
        m_Setup.reset();
        SurfacesGLES::TearDown();
    }
    std::unique_ptr<GlesFactorySetup> m_Setup;
    GfxDevice* m_Device = nullptr;
};

TEST_F(SurfacesGLESEngine, TheEngineRendersIntoTheTargetAndTheSystemPairStandsForTheLayer)
{
    // The sides differ so that a swap of width and height would be noticed.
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
    // The value 64 is also what CreateEmptyEngineSurface leaves in a record, so the system pair
    // has a depth surface with nothing behind it.
    EXPECT_EQ(surface.systemDepthBuffer->flags, 64u);
    EXPECT_EQ(surface.resolvedColorBuffer, nullptr);

    // With samples the roles split: the engine draws into the multisample renderbuffer, which has
    // no texture, and the resolved surface now carries the target's texture.
    KorvaDisplaySurfaceGLES& both = Make(4, 16, 8);
    ASSERT_NE(both.resolvedColorBuffer, nullptr);
    EXPECT_EQ(GetGLTextureName(both.resolvedColorBuffer->textureID), both.targetTexture);
    EXPECT_EQ(both.engineColorBuffer->samples, 4);
    EXPECT_EQ(both.engineColorBuffer->textureID, 0) << "the multisample renderbuffer";

    // At the system size the engine's colour surface stands for the layer itself, so there is no
    // system pair and nothing to resolve into.
    KorvaDisplaySurfaceGLES& plain = Make(0, -1, -1, 1);
    EXPECT_EQ(plain.systemColorBuffer, nullptr);
    EXPECT_EQ(plain.resolvedColorBuffer, nullptr);
    EXPECT_EQ(plain.engineDepthBuffer->flags, 64u) << "no depth renderbuffer: an empty surface";
    EXPECT_EQ(plain.engineColorBuffer->width, 32);
}

TEST_F(SurfacesGLESEngine, ReCreatingAnOffscreenTargetLeavesNoOldRecordBehind)
{
    Make(0, 16, 16);
    // The baseline is taken with an off-screen target in place. Each pass ends in the same kind of
    // configuration, so the count must return to it whatever the size, or records of the
    // multisample step were left behind.
    const size_t framebuffers = GetGLESFramebufferCount();
    for (int32_t size : {8, 12, 16, 20})
    {
        KorvaDisplaySurfaceGLES& surface = Make(4, size, size);
        Make(0, size, size);
        EXPECT_EQ(GetGLESFramebufferCount(), framebuffers) << "at " << size;
        EXPECT_TRUE(glIsFramebuffer(surface.layerFramebuffer)) << "the display's framebuffer is never the device's to delete";
    }
}

// The present's final blit leaves the system pair bound; the next re-creation
// destroys that pair, which is the display's and no render texture of a user.
TEST_F(SurfacesGLESEngine, ReCreatingAfterTheFinalBlitLogsNoActiveRenderTextureWarning)
{
    const KorvaDisplaySurfaceGLES& surface = Make(0, 16, 16);
    KorvaSetDisplayBackBuffer(surface.engineColorBuffer, surface.engineDepthBuffer);
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    device.Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    device.EndFrame();
    device.PresentFrame();
    // Made after the present, so that what it collects comes from the two re-creations that
    // follow.
    LogCapture capture;
    Make(4, 16, 16);
    Make(0, -1, -1);
    EXPECT_EQ(LogCapture::AllText().find("RenderTexture warning"), std::string::npos) << LogCapture::AllText();
}

TEST_F(SurfacesGLESEngine, AnEmptySurfaceOverARecordWithATextureDeletesItOnce)
{
    KorvaDisplaySurfaceGLES& surface = Make(0, 16, 16);
    RenderSurfaceBase* color = surface.engineColorBuffer;
    // Copied because the reset sets the record's field to 0, and the old identifier is needed to
    // ask whether its mapping is gone.
    const TextureID texture = color->textureID;
    ASSERT_NE(GetGLTextureName(texture), 0u);
    DisplaySurfaceDesc desc;
    desc.width = 4;
    desc.height = 2;
    // The record passed in is reused, so the same pointer comes back and its holders stay valid.
    // The device forgets the texture identifier, but the GL texture behind it is not deleted.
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

namespace
{
// The device's clear of the display's engine colour surface, then a present
// of the displays as the device's present makes it.
const EAGL::Image& ClearAndPresent(EAGLShellServices& shell, const KorvaDisplaySurfaceGLES& surface, const ColorRGBAf& color)
{
    // Make can replace the engine surfaces, so they are handed over again for each frame, before
    // the device begins to draw.
    KorvaSetDisplayBackBuffer(surface.engineColorBuffer, surface.engineDepthBuffer);
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    device.Clear(kGfxClearColor, color, 1.0f, 0);
    device.EndFrame();
    device.PresentFrame();
    return shell.GetMainDisplayImage();
}

uint32_t ImagePixel(const EAGL::Image& image, int32_t x, int32_t y)
{
    uint32_t value = 0;
    // Rows are packed without padding, four bytes a pixel. In an image 32 wide, pixel (16, 9)
    // starts at (9 * 32 + 16) * 4 = 1216. Nothing checks the range, so callers must stay inside
    // the image.
    std::memcpy(&value, image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * 4, 4);
    return value;
}

TEST_F(SurfacesGLESEngine, TheDeviceRendersIntoTheDisplayAndAnOffscreenTargetIsBlitIntoTheLayer)
{
    EAGLShellServices& shell = m_Setup->Shell();
    ASSERT_TRUE(shell.UsesDisplaySurfaces());
    struct Row
    {
        int32_t samples;
        int32_t width;
    };
    // Target = system, 4 samples, an off-screen target, both.
    for (const Row row : {Row{0, -1}, Row{4, -1}, Row{0, 16}, Row{4, 16}})
    {
        SCOPED_TRACE(::testing::Message() << row.samples << " samples, width " << row.width);
        const KorvaDisplaySurfaceGLES& surface = Make(row.samples, row.width, row.width);
        // The shell keeps counting over all rows, so only the difference is compared.
        const int32_t presents = shell.GetPresentCount();
        const EAGL::Image& image = ClearAndPresent(shell, surface, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_EQ(shell.GetPresentCount(), presents + 1);
        ASSERT_EQ(image.width, 32);
        ASSERT_EQ(image.height, 32);
        EXPECT_EQ(ImagePixel(image, 0, 0), kRed);
        // The far corner proves that a 16 x 16 target was stretched over the whole 32 x 32 layer
        // and not copied into one corner of it.
        EXPECT_EQ(ImagePixel(image, 31, 31), kRed);
        EXPECT_EQ(ImagePixel(image, 16, 9), kRed);
    }
}

// Frame after frame the device draws where the display resolves from: a
// present's own framebuffer bindings must not leave the device drawing into
// the layer, under a resolve of the first frame's samples.
TEST_F(SurfacesGLESEngine, EachPresentShowsItsOwnFrame)
{
    EAGLShellServices& shell = m_Setup->Shell();
    struct Row
    {
        int32_t samples;
        int32_t width;
    };
    for (const Row row : {Row{0, -1}, Row{2, -1}, Row{4, -1}, Row{0, 16}, Row{4, 16}})
    {
        SCOPED_TRACE(::testing::Message() << row.samples << " samples, width " << row.width);
        const KorvaDisplaySurfaceGLES& surface = Make(row.samples, row.width, row.width);
        EXPECT_EQ(ImagePixel(ClearAndPresent(shell, surface, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)), 16, 9), kRed);
        // The first frame was red, so red in a later one means that the old samples or the old
        // layer were shown again. The third frame catches a binding that goes wrong only after the
        // second present.
        for (int frame = 2; frame <= 3; ++frame)
        {
            const EAGL::Image& image = ClearAndPresent(shell, surface, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
            EXPECT_EQ(ImagePixel(image, 0, 0), kBlue) << "frame " << frame;
            EXPECT_EQ(ImagePixel(image, 31, 31), kBlue) << "frame " << frame;
        }
    }
}

// Binding the device's back buffer, as a camera rendering to the screen does,
// reaches the display's surfaces once the display has handed them over.
TEST_F(SurfacesGLESEngine, TheDevicesBackBufferIsTheDisplaysSurfaceAfterTheHandOver)
{
    EAGLShellServices& shell = m_Setup->Shell();
    const KorvaDisplaySurfaceGLES& surface = Make(0, -1, -1);
    KorvaSetDisplayBackBuffer(surface.engineColorBuffer, surface.engineDepthBuffer);
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    // Asked for after the hand-over, since the surface must be the display's and not one the
    // device had before.
    RenderSurfaceBase* color = device.GetBackBufferColorSurface();
    GraphicsHelper::SetRenderTargets(device, 1, &color, device.GetBackBufferDepthSurface(), 0, -1, 0, 0);
    device.Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    device.EndFrame();
    device.PresentFrame();
    const EAGL::Image& image = shell.GetMainDisplayImage();
    // Guards the last check, where an empty image would give -1 as a coordinate.
    ASSERT_GT(image.width, 0);
    EXPECT_EQ(ImagePixel(image, 0, 0), kRed);
    EXPECT_EQ(ImagePixel(image, image.width - 1, image.height - 1), kRed);
}
} // namespace

namespace
{
// The presented frames of a 128 x 128 main screen against reviewed PNGs: the
// engine colour surface cleared blue, a green square over its middle half and
// a red column one target pixel wide at a quarter of its width (scissored
// clears through the device), then presented as the device presents.
class SurfaceGoldenTests : public SurfacesGLESEngine
{
protected:
    void SetUp() override
    {
        SurfacesGLESEngine::SetUp();
        // Set after the base has made its displays; the tests call Make afterwards, which builds
        // the surfaces at the new size. The view must match the screen.
        UIScreen::Main().bounds = UIRect{0.0, 0.0, 128.0, 128.0};
        m_View.bounds = UIScreen::Main().bounds;
    }
    const EAGL::Image& Frame(const KorvaDisplaySurfaceGLES& surface)
    {
        KorvaSetDisplayBackBuffer(surface.engineColorBuffer, surface.engineDepthBuffer);
        GfxDevice& device = GetGfxDevice();
        const int32_t w = static_cast<int32_t>(surface.targetWidth);
        const int32_t h = static_cast<int32_t>(surface.targetHeight);
        device.BeginFrame();
        device.SetViewport({0, 0, w, h});
        device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
        // For a 128 wide target this is the square from 32 to 96, for a 64 wide one from 16 to 48,
        // so both fill the same part of the screen.
        device.SetScissorRect({w / 4, h / 4, w / 2, h / 2});
        device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
        // Drawn last, so it covers the left edge of the square. In a 64 wide target the single
        // column stands for two columns of the 128 wide screen, which makes the scaling of the
        // blit visible.
        device.SetScissorRect({w / 4, 0, 1, h});
        device.Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        // The scissor also limits blits, so leaving it on would cut the final blit down to the
        // column.
        device.DisableScissor();
        device.EndFrame();
        device.PresentFrame();
        return m_Setup->Shell().GetMainDisplayImage();
    }
    void ExpectGolden(const EAGL::Image& image, const std::string& name)
    {
        GLESApi& api = GetGfxDeviceGLESApi(GetRealGfxDevice());
        // The renderer and version strings travel with the image as PNG text, so a picture can be
        // traced to the driver that drew it.
        const EAGL::PNGText text = {{"GL_RENDERER", api.GetDriverString(1)}, {"GL_VERSION", api.GetDriverString(2)}};
        const std::string failure = CheckGoldenPNG(KORVA_SURFACES_GOLDEN_DIR, KORVA_SURFACES_FAILURE_DIR, name, image, text);
        EXPECT_TRUE(failure.empty()) << failure;
    }
};

TEST_F(SurfaceGoldenTests, TheFourConfigurationsPresentTheirGoldens)
{
    struct Row
    {
        const char* name;
        int32_t samples;
        int32_t side;
    };
    // The names pick the golden files, so renaming a row means renaming its picture. A side of -1
    // gives a target of 128 pixels.
    const Row rows[] = {{"surface-target-system", 0, -1},
                        {"surface-samples-4", 4, -1},
                        {"surface-offscreen-64", 0, 64},
                        {"surface-samples-4-offscreen-64", 4, 64}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const EAGL::Image& image = Frame(Make(row.samples, row.side, row.side));
        ASSERT_EQ(image.width, 128);
        ASSERT_EQ(image.height, 128);
        ExpectGolden(image, row.name);
    }
}
} // namespace

namespace
{
// What the OpenGL ES 2 extension entry points were called with, one line a call.
std::vector<std::string> s_ExtensionCalls;

GLESSurfaceExtensionCalls RecordingExtensionCalls()
{
    GLESSurfaceExtensionCalls calls;
    // The recorders only write down their arguments and make no GL call. They capture nothing, so
    // they append to the file-scope list, which tests must clear between steps.
    calls.renderbufferStorageMultisampleAPPLE = [](uint32_t, int32_t samples, uint32_t format, int32_t width, int32_t height)
    {
        char line[64];
        std::snprintf(line, sizeof(line), "storage %d %04X %dx%d", samples, format, width, height);
        s_ExtensionCalls.emplace_back(line);
    };
    calls.resolveMultisampleFramebufferAPPLE = [] { s_ExtensionCalls.emplace_back("resolve"); };
    calls.discardFramebufferEXT = [](uint32_t target, int32_t count, const uint32_t*)
    {
        char line[64];
        // Notes the target and the number of attachments, not which attachments they are.
        std::snprintf(line, sizeof(line), "discard %04X %d", target, count);
        s_ExtensionCalls.emplace_back(line);
    };
    return calls;
}

// The main display's surface in a context made at OpenGL ES 2 (Mesa gives
// it the full API; the surfaces go by the API asked for), with the extension
// list each row scripts and recording extension calls.
class SurfacesGLES2 : public SurfacesGLES
{
protected:
    void SetUp() override
    {
        SurfacesGLES::SetUp();
        std::string error;
        // The base has already set up the displays for its own API. They are dropped so that the
        // next ones are built from the version 2 context and steps chosen below.
        DisplayManager::Destroy();
        m_Probe2.reset(EAGL::Context::Create(EAGL::kRenderingAPIOpenGLES2, nullptr, error));
        ASSERT_NE(m_Probe2, nullptr) << error;
        GetEAGLShellServices().SetSelectedRenderingAPI(2);
        SetGLESProbeContext(m_Probe2.get());
        SetDisplaySurfaceSteps(2, GetGLESDisplaySurfaceSteps());
    }
    void TearDown() override
    {
        DisplayManager::Destroy();
        SetDisplaySurfaceSteps(2, DisplaySurfaceSteps());
        SetGLESSurfaceExtensionCalls(GLESSurfaceExtensionCalls());
        s_ExtensionCalls.clear();
        SurfacesGLES::TearDown();
        // Freed last, because SetGLESProbeContext was given its raw pointer and the base clean-up
        // still runs before this.
        m_Probe2.reset();
    }
    void Start(bool (*hasExtension)(const char*))
    {
        DisplayManager::Destroy();
        InitRenderingGLES(2, hasExtension);
        // Must follow InitRenderingGLES, which looks up the driver's own entry points and would
        // replace the recorders. Both must precede the window, because creating it can already
        // make surfaces.
        SetGLESSurfaceExtensionCalls(RecordingExtensionCalls());
        s_ExtensionCalls.clear();
        m_Main = DisplayManager::Instance().mainDisplay();
        m_Main->createWithWindowAndView(&m_Window, &m_View);
    }
    std::unique_ptr<EAGL::Context> m_Probe2;
};

bool MesasExtensions(const char* name)
{
    // Claims every extension name but this one, so code that asks for further extensions gets a
    // yes as well.
    return std::strcmp(name, "GL_APPLE_framebuffer_multisample") != 0;
}

bool MultisampleWithoutDiscard(const char* name)
{
    return std::strcmp(name, "GL_EXT_discard_framebuffer") != 0;
}

// 4 samples and a 16 x 16 target asked for on a 32 x 32 screen: what each
// extension list makes, and what the present resolves and discards.
TEST_F(SurfacesGLES2, TheExtensionsDecideTheStorageResolveAndDiscards)
{
    // The sample count is what the surface ends up with, not what was asked for. The two lists
    // hold the calls expected while the surface is made and during one present.
    struct Row
    {
        const char* name;
        bool (*hasExtension)(const char*);
        int32_t samples;
        uint32_t depthFormat;
        std::vector<std::string> made;
        std::vector<std::string> presented;
    };
    // Without the multisample extension, the request for 4 samples falls to 0, and neither storage
    // nor resolve is called. With every extension, colour and depth storage are made at 16 x 16,
    // and the resolve stands between the discards. The packed depth format changes only in the row
    // without extensions.
    const Row rows[] = {
        {"no-extensions", nullptr, 0, 0x81A6u, {}, {}},
        {"Mesa's", &MesasExtensions, 0, 0x88F0u, {}, {"discard 8D40 3", "discard 8D40 2"}},
        {"all",
         [](const char*) { return true; },
         4,
         0x88F0u,
         {"storage 4 8058 16x16", "storage 4 88F0 16x16"},
         {"discard 8CA8 2", "resolve", "discard 8CA8 3", "discard 8D40 3", "discard 8D40 2"}},
        // Storage without the discard extension too: a multisample renderbuffer
        // without storage leaves the framebuffer the engine draws into incomplete.
        {"multisample without discard",
         &MultisampleWithoutDiscard,
         4,
         0x88F0u,
         {"storage 4 8058 16x16", "storage 4 88F0 16x16"},
         {"resolve"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Start(row.hasExtension);
        KorvaDisplaySurfaceGLES& surface = Make(4, 16, 16);
        EXPECT_EQ(surface.glContext->GetAPI(), 2);
        EXPECT_EQ(surface.antiAliasingSamples, row.samples);
        EXPECT_EQ(surface.msaaFramebuffer != 0, row.samples > 0);
        EXPECT_NE(surface.targetFramebuffer, 0u);
        EXPECT_EQ(surface.depthInternalFormat, row.depthFormat);
        EXPECT_EQ(DepthAttachmentOf(surface.msaaFramebuffer != 0 ? surface.msaaFramebuffer : surface.targetFramebuffer),
                  static_cast<GLint>(surface.depthRenderbuffer));
        EXPECT_EQ(s_ExtensionCalls, row.made);
        // Cleared so that the present's calls are compared on their own.
        s_ExtensionCalls.clear();
        DisplayManager::Instance().present();
        EXPECT_EQ(s_ExtensionCalls, row.presented);
        EAGL::SetCurrentContext(surface.glContext);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// Mesa's own discard entry point, as InitRenderingGLES looks it up.
TEST_F(SurfacesGLES2, MesasDiscardRunsWithoutAnError)
{
    // Repeats the steps of Start without the recorders, so the discard calls really reach the
    // driver and could raise a GL error.
    DisplayManager::Destroy();
    InitRenderingGLES(2, &MesasExtensions);
    m_Main = DisplayManager::Instance().mainDisplay();
    m_Main->createWithWindowAndView(&m_Window, &m_View);
    KorvaDisplaySurfaceGLES& surface = Make(0, 16, 16);
    ClearEngineTarget(surface);
    DisplayManager::Instance().present();
    EAGL::SetCurrentContext(surface.glContext);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(m_Presented.count, 1);
}

// Without a driver's entry points (Mesa has no APPLE ones) nothing is called.
TEST_F(SurfacesGLES2, MissingEntryPointsAreNotCalled)
{
    Start([](const char*) { return true; });
    // Replaces the recorders with an empty set before any storage is made. The extension flags
    // stay on, so the surface still reports 4 samples, and the code must test each entry point
    // before calling it.
    SetGLESSurfaceExtensionCalls(GLESSurfaceExtensionCalls());
    KorvaDisplaySurfaceGLES& surface = Make(4, 16, 16);
    EXPECT_EQ(surface.antiAliasingSamples, 4);
    DisplayManager::Instance().present();
    EXPECT_EQ(m_Presented.count, 1);
    EXPECT_TRUE(s_ExtensionCalls.empty());
}
} // namespace
