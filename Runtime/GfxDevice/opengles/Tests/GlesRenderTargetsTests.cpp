// The OpenGL ES device's render-target layer over the recording table on Mesa:
// renderbuffers and depth textures, discards, resolves, grabs, readback into
// images, sRGB writes and the sparse-texture slots. The calls show what the
// device asks of GL; the pixels read back show that Mesa did it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesRecordedDevice.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// Surfaces made through Color and Depth are squares of this side. The expected call texts spell
// the size out as 16, so a change here must be carried into them. The back buffer is 64 x 64, as
// Start asks.
constexpr int32_t kSide = 16;
constexpr int32_t kRGBA8 = 0;        // render-texture format
constexpr int32_t kRGBAHalf = 2;     // render-texture format
constexpr int32_t kRGBAFloat = 11;   // render-texture format
constexpr int32_t kDepthStencil = 2; // depth format

// The fixture starts a device at the ES3 level for each test and keeps the handles of the surfaces
// made through Color and Depth, which TearDown destroys. A test that destroys such a surface
// itself must first take its handle out of m_Surfaces, or it would be destroyed twice.
class GlesRenderTargets : public ::testing::Test
{
protected:
    void SetUp() override { Start(kGLLevelES3); }
    void Start(GLDeviceLevel level)
    {
        // The result is asserted last: the device and the recording table exist even when Init
        // fails, and with m_Device set TearDown still stops them.
        const bool started = m_Gles.Start(level, 64, 64);
        m_Device = &m_Gles.Device();
        m_Record = &m_Gles.Record();
        ASSERT_TRUE(started);
    }
    void TearDown() override
    {
        // A null device means it is already stopped. The ES2 test calls TearDown in its own body
        // and then starts again, and gtest calls TearDown once more after the test.
        if (m_Device == nullptr)
            return;
        // The surfaces go while the device that destroys them still exists; Stop frees the device
        // and the recording table that both pointers refer to.
        for (RenderSurfaceHandle& surface : m_Surfaces)
            m_Device->DestroyRenderSurface(surface);
        m_Surfaces.clear();
        m_Device = nullptr;
        m_Record = nullptr;
        m_Gles.Stop();
    }

    GLESApi& Api() { return m_Device->GetApi(); }
    GraphicsCaps& Caps() { return *GetGraphicsCaps(); }
    // Compares the whole recorded text, arguments included. GL enums are recorded in decimal,
    // which is why expected texts are built with std::to_string(GL_...) or hold plain numbers.
    bool Called(const std::string& call) const
    {
        const auto& calls = m_Record->Calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    // For calls whose last arguments a test cannot know beforehand, such as a pixel pointer. The
    // rfind at position 0 looks at the start of the text and nowhere else.
    bool CalledWithPrefix(const std::string& prefix) const
    {
        for (const std::string& call : m_Record->Calls())
        {
            if (call.rfind(prefix, 0) == 0)
                return true;
        }
        return false;
    }
    // One call per line, used as the message of failed expectations so that the log shows what was
    // recorded since the last Clear.
    std::string AllCalls() const
    {
        std::string all;
        for (const std::string& call : m_Record->Calls())
            all += call + "\n";
        return all;
    }
    // With texture set, the surface gets a new texture id and is backed by a GL texture; otherwise
    // id 0 makes it a renderbuffer. The list keeps the handle, and the returned pointer stays good
    // until that surface is destroyed, however much the list grows.
    RenderSurfaceGLES* Color(bool texture, int32_t samples, int32_t format = kRGBA8, uint32_t flags = 0)
    {
        m_Surfaces.push_back(
            m_Device->CreateRenderColorSurface(texture ? m_Device->CreateTextureID() : 0, kSide, kSide, samples, 1, 2, format, flags));
        return static_cast<RenderSurfaceGLES*>(m_Surfaces.back());
    }
    // The depth format is fixed to kDepthStencil, so these surfaces carry a stencil too, in the
    // depth buffer or in a buffer of its own as the capabilities say.
    RenderSurfaceGLES* Depth(bool texture, int32_t samples, uint32_t flags = 0)
    {
        m_Surfaces.push_back(
            m_Device->CreateRenderDepthSurface(texture ? m_Device->CreateTextureID() : 0, kSide, kSide, samples, 2, kDepthStencil, flags));
        return static_cast<RenderSurfaceGLES*>(m_Surfaces.back());
    }
    // A null colour gives a colour count of 0, which makes a depth-only target. Tests that look at
    // attachments or at the framebuffer status clear or call BeforeDrawCall after this and then
    // ask GL.
    void SetTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth = nullptr)
    {
        RenderTargetSetup setup = {};
        setup.color[0] = color;
        setup.depth = depth;
        setup.colorCount = color != nullptr ? 1 : 0;
        setup.cubemapFace = -1;
        setup.depthSlice = -1;
        m_Device->SetRenderTargets(setup);
    }
    // Leaves the surface as the active target. Later steps rely on that: ReadPixel and
    // GrabIntoRenderTexture take their pixels from whatever target is active.
    void ClearTo(RenderSurfaceBase* color, const ColorRGBAf& value, int32_t side = kSide)
    {
        SetTarget(color);
        m_Device->SetViewport({0, 0, side, side});
        m_Device->Clear(kGfxClearColor, value, 1.0f, 0);
    }
    // Also the way to end rendering to a texture: leaving the target is what flushes its pending
    // discard and makes its automatic mip chain.
    void BackBuffer() { SetTarget(m_Device->GetShellColorSurface(), m_Device->GetShellDepthSurface()); }
    // The active target's pixel at (x, y) as 8-bit RGBA.
    std::array<uint8_t, 4> ReadPixel(int32_t x, int32_t y)
    {
        // The image wraps this array as one pixel with a 4-byte row, so the readback writes
        // straight into it. A failed readback is reported but does not stop the test, and the
        // array starts as zeros.
        std::array<uint8_t, 4> pixel = {};
        ImageReference image(1, 1, 4, 4, pixel.data());
        EXPECT_TRUE(m_Device->ReadbackImage(image, x, y, 1, 1, 0, 0));
        return pixel;
    }

    GlesRecordedDevice m_Gles;
    // The started device's parts, null once stopped.
    GfxDeviceGLES* m_Device = nullptr;
    GLESRecordingTable* m_Record = nullptr;
    // The handles still to be destroyed by TearDown. Surfaces that a test destroys itself are
    // erased or popped first.
    std::vector<RenderSurfaceHandle> m_Surfaces;
};

// Decodes sign, 5 exponent bits and 10 mantissa bits. Exponent 0 is a subnormal, mantissa times
// 2^-24; otherwise the implied 1024 is added and scaled by 2^(exponent - 25). For 0x3800 the
// exponent is 14 and the mantissa 0, so 1024 * 2^-11 = 0.5. Exponent 31 has no case of its own, so
// the input must be finite.
float HalfToFloat(uint16_t half)
{
    const int exponent = (half >> 10) & 0x1F;
    const float mantissa = static_cast<float>(half & 0x3FF);
    const float value = exponent == 0 ? std::ldexp(mantissa, -24) : std::ldexp(mantissa + 1024.0f, exponent - 25);
    return (half & 0x8000) != 0 ? -value : value;
}
} // namespace

// Destroying the render texture the device last drew into warns once.
TEST_F(GlesRenderTargets, DestroyingTheActiveRenderTextureWarns)
{
    LogCapture capture;
    RenderSurfaceGLES* color = Color(true, 1);
    SetTarget(color);
    // The clear makes the device really draw into the surface, so that it is the active one when
    // it is destroyed.
    m_Device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    RenderSurfaceHandle handle = color;
    // The test destroys this surface itself, so its handle leaves the list before TearDown walks
    // it.
    m_Surfaces.erase(std::find(m_Surfaces.begin(), m_Surfaces.end(), handle));
    m_Device->DestroyRenderSurface(handle);
    EXPECT_EQ(LogCapture::Count("RenderTexture warning: Destroying active render texture. Switching to main context."), 1)
        << LogCapture::AllText();
}

TEST_F(GlesRenderTargets, SurfacesMakeTheirRenderbuffersAndTextures)
{
    // The common tail of the expected storage calls: format, width and height.
    const std::string storage = std::to_string(GL_RGBA8) + ", 16, 16)";
    struct ColorCase
    {
        int32_t samples;
        std::string call;
        // The sample count the surface reports afterwards. A request for 64 is held to the
        // implementation's maximum: with a maximum of 4, both the GL call and the surface say 4.
        int32_t kept;
    };
    const int32_t maxSamples = Caps().gles.maxSamples;
    // With a maximum of at least 4, the 4-sample case is not clamped and its literal 4 in the
    // expected call holds.
    ASSERT_GE(maxSamples, 4) << "llvmpipe multisamples";
    for (const ColorCase& c :
         {ColorCase{1, "glRenderbufferStorage(36161, " + storage, 1},
          ColorCase{4, "glRenderbufferStorageMultisample(36161, 4, " + storage, 4},
          ColorCase{64, "glRenderbufferStorageMultisample(36161, " + std::to_string(maxSamples) + ", " + storage, maxSamples}})
    {
        m_Record->Clear();
        RenderSurfaceGLES* surface = Color(false, c.samples);
        EXPECT_TRUE(Called(c.call)) << AllCalls();
        EXPECT_EQ(surface->samples, c.kept);
        EXPECT_TRUE(Called("glBindRenderbuffer(36161, 0)")) << "renderbuffer 0 is bound afterwards";
        SetTarget(surface);
        // The status query below is about the framebuffer bound at that moment, so the clear first
        // makes the device bind the one that holds this surface.
        m_Device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        EXPECT_EQ(Api().glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE)) << c.samples;
    }

    // Depth-stencil renderbuffers: packed, the stencil is the depth buffer; not packed, a buffer of its own.
    for (bool packed : {true, false})
    {
        // Depth creation reads this capability, so it is set before the surface is made. Packed
        // gives one renderbuffer, unpacked gives two, the second with stencil-only storage.
        Caps().gles.hasPackedDepthStencil = packed;
        m_Record->Clear();
        RenderSurfaceGLES* depth = Depth(false, 1);
        EXPECT_EQ(m_Record->Count("glGenRenderbuffers"), packed ? 1 : 2) << AllCalls();
        EXPECT_EQ(Called("glRenderbufferStorage(36161, " + std::to_string(GL_STENCIL_INDEX8) + ", 16, 16)"), !packed) << AllCalls();
        EXPECT_EQ(depth->stencilRenderbuffer != 0, !packed);
        m_Record->Clear();
        SetTarget(Color(false, 1), depth);
        m_Device->Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        // A packed surface has no stencil buffer of its own, so its depth renderbuffer must appear
        // at the stencil attachment as well.
        const uint32_t stencil = packed ? depth->renderbuffer : depth->stencilRenderbuffer;
        EXPECT_TRUE(Called("glFramebufferRenderbuffer(36160, 36128, 36161, " + std::to_string(stencil) + ")")) << AllCalls();
        // Completeness is asked for the packed form alone, because OpenGL ES 3 does not promise a
        // complete framebuffer when depth and stencil are different buffers.
        if (packed)
        {
            EXPECT_EQ(Api().glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        }
        // Both buffers go with the surface.
        const uint32_t names[2] = {depth->renderbuffer, depth->stencilRenderbuffer};
        m_Record->Clear();
        RenderSurfaceHandle handle = depth;
        m_Surfaces.erase(std::find(m_Surfaces.begin(), m_Surfaces.end(), handle));
        m_Device->DestroyRenderSurface(handle);
        EXPECT_EQ(m_Record->Count("glDeleteRenderbuffers"), packed ? 1 : 2) << AllCalls();
        EXPECT_NE(names[0], 0u);
    }
    // Put back at once, since the depth textures made below depend on it too.
    Caps().gles.hasPackedDepthStencil = true;

    // A depth texture is attached as a texture; the shadow-map flag asks for the comparison.
    for (uint32_t flags : {0u, kSurfaceShadowCompare})
    {
        m_Record->Clear();
        RenderSurfaceGLES* depth = Depth(true, 1, flags);
        const bool compare =
            Called("glTexParameteri(3553, " + std::to_string(GL_TEXTURE_COMPARE_MODE) + ", " + std::to_string(GL_COMPARE_REF_TO_TEXTURE) +
                   ")") &&
            Called("glTexParameteri(3553, " + std::to_string(GL_TEXTURE_COMPARE_FUNC) + ", " + std::to_string(GL_LEQUAL) + ")");
        // Checks both directions: the flagged texture must get the mode and the function, and the
        // plain one must not get the pair.
        EXPECT_EQ(compare, flags != 0) << AllCalls();
        ASSERT_NE(depth->glTexture, 0u);
        // The device's texture table must lead from the surface's texture id to the same GL name
        // that the surface holds.
        EXPECT_EQ(m_Device->FindTexture(depth->textureID)->name, depth->glTexture);
        m_Record->Clear();
        SetTarget(Color(true, 1), depth);
        m_Device->Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        EXPECT_TRUE(Called("glFramebufferTexture2D(36160, 36096, 3553, " + std::to_string(depth->glTexture) + ", 0)")) << AllCalls();
        EXPECT_EQ(Api().glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        if (flags != 0)
        {
            GLint mode = 0;
            // glGetTexParameteriv answers for the texture bound to the active unit, so the depth
            // texture is bound first. This asks Mesa for its state instead of trusting the
            // recorded call.
            m_Device->BindTextureUnit(depth->glTexture, 2, 0, 4);
            Api().glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &mode);
            EXPECT_EQ(mode, GL_COMPARE_REF_TO_TEXTURE) << "Mesa holds the comparison";
        }
    }
}

TEST_F(GlesRenderTargets, DiscardsInvalidateOnlyTheActivatedSetupsSurfaces)
{
    struct DiscardCase
    {
        const char* what;
        bool invalidation;
        bool active;
        int invalidations;
    };
    // The three rows show that an invalidation needs both the capability and a discarded surface
    // that is in the active setup; with one of them missing the count is 0.
    for (const DiscardCase& c : {DiscardCase{"active target", true, true, 1}, DiscardCase{"another surface", true, false, 0},
                                 DiscardCase{"no invalidation", false, true, 0}})
    {
        Caps().gles.hasInvalidateFramebuffer = c.invalidation;
        // New surfaces each round, so no load action or pending discard carries over from the row
        // before.
        RenderSurfaceGLES* target = Color(true, 1);
        RenderSurfaceGLES* other = Color(true, 1);
        // Makes the target the activated setup and paints it red, so that the black read further
        // down can come from nothing but the clear the discard asked for.
        ClearTo(target, ColorRGBAf(1, 0, 0, 1));
        m_Record->Clear();
        RenderSurfaceHandle discarded = c.active ? target : other;
        m_Device->DiscardContents(discarded);
        EXPECT_EQ(static_cast<RenderSurfaceGLES*>(discarded)->glLoadAction, 2) << c.what << ": cleared at its next use";
        // Leaving the target flushes its discard.
        BackBuffer();
        m_Device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        // The discard is held until the target is left, so the invalidation shows up after the
        // switch to the back buffer, not in DiscardContents itself.
        EXPECT_EQ(m_Record->Count("glInvalidateFramebuffer"), c.invalidations) << c.what << "\n" << AllCalls();
        if (c.invalidations != 0)
        {
            EXPECT_TRUE(CalledWithPrefix("glInvalidateFramebuffer(36160, 1, ")) << AllCalls();
        }
        // The next use clears the discarded surface once, before anything is drawn.
        SetTarget(discarded);
        // Cleared after SetTarget, so the count covers what BeforeDrawCall does alone: one
        // glClear, which stands in for loading the discarded contents. It happens in all three
        // rows, whether or not GL was told of the discard.
        m_Record->Clear();
        m_Device->BeforeDrawCall();
        EXPECT_EQ(m_Record->Count("glClear"), 1) << c.what << "\n" << AllCalls();
        // The active row's surface was red, and here it reads opaque black. Without the clear
        // before the draw, it could show whatever was left in it.
        EXPECT_EQ(ReadPixel(0, 0), (std::array<uint8_t, 4>{0, 0, 0, 255})) << c.what;
        EXPECT_EQ(static_cast<RenderSurfaceGLES*>(discarded)->discardPending, 0);
    }

    // The back buffer's depth discards its stencil too.
    Caps().gles.hasInvalidateFramebuffer = true;
    BackBuffer();
    m_Device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    RenderSurfaceHandle depth = m_Device->GetShellDepthSurface();
    m_Device->DiscardContents(depth);
    // Cleared before the target changes, because the change itself must send the invalidation. The
    // 2 in the expected call counts the attachments, depth and stencil, though only the depth
    // surface was discarded.
    m_Record->Clear();
    SetTarget(Color(true, 1));
    EXPECT_TRUE(CalledWithPrefix("glInvalidateFramebuffer(36160, 2, ")) << AllCalls();
}

TEST_F(GlesRenderTargets, MultisampledSurfacesResolveIntoTextures)
{
    RenderSurfaceGLES* multisampled = Color(false, 4);
    RenderSurfaceGLES* resolved = Color(true, 1);
    ClearTo(multisampled, ColorRGBAf(0, 1, 0, 1));
    m_Record->Clear();
    m_Device->ResolveColorSurface(multisampled, resolved);
    // The blit covers the full surface, 16 x 16 onto 16 x 16; a multisample resolve may not scale.
    EXPECT_TRUE(Called("glBlitFramebuffer(0, 0, 16, 16, 0, 0, 16, 16, 16384, 9728)")) << AllCalls();
    SetTarget(resolved);
    EXPECT_EQ(ReadPixel(5, 5), (std::array<uint8_t, 4>{0, 255, 0, 255}));

    // Resolves that cannot be: warnings, no GL work.
    LogCapture log;
    m_Record->Clear();
    m_Device->ResolveColorSurface(multisampled, nullptr);
    m_Device->ResolveColorSurface(multisampled, Depth(false, 1));
    m_Device->ResolveColorSurface(multisampled, Color(false, 1));
    EXPECT_EQ(m_Record->Count("glBlitFramebuffer"), 0);
    // Two of the three calls count as a missing buffer: the null destination and the colour
    // surface that has no texture to resolve into. The depth surface is refused for its kind,
    // although it has no texture either.
    EXPECT_EQ(LogCapture::Count("RenderTexture: Resolving NULL buffers."), 2) << LogCapture::AllText();
    EXPECT_EQ(LogCapture::Count("RenderTexture: Resolving non-color surfaces."), 1) << LogCapture::AllText();

    // Reading a multisampled target goes through a resolved copy, which is freed again.
    ClearTo(multisampled, ColorRGBAf(0, 0, 1, 1));
    // Reading back needs a temporary single-sampled surface and a framebuffer for it. The same
    // count before and after shows that neither read nor cleanup leaves a framebuffer behind.
    const size_t framebuffers = m_Device->GetFramebufferState()->GetFramebufferCount();
    EXPECT_EQ(ReadPixel(3, 3), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(m_Device->GetFramebufferState()->GetFramebufferCount(), framebuffers);
}

TEST_F(GlesRenderTargets, GrabsCopyTheActiveTargetIntoATexture)
{
    // A grab of the back buffer (no texture of its own) copies; one of a texture surface draws it.
    struct GrabCase
    {
        const char* what;
        bool textureSource;
        const char* call;
    };
    for (const GrabCase& c : {GrabCase{"back buffer", false, "glCopyTexSubImage2D(3553, 0, 0, 0, 4, 4, 8, 8)"},
                              GrabCase{"texture surface", true, "glDrawElements("}})
    {
        RenderSurfaceGLES* destination = Color(true, 1);
        // The black fill makes the edge of the grab visible: the 8 x 8 area lands at the
        // destination's origin, so pixel (2, 2) turns yellow while (12, 12) keeps the black.
        ClearTo(destination, ColorRGBAf(0, 0, 0, 1));
        RenderSurfaceBase* source = c.textureSource ? static_cast<RenderSurfaceBase*>(Color(true, 1)) : m_Device->GetShellColorSurface();
        if (c.textureSource)
            ClearTo(source, ColorRGBAf(1, 1, 0, 1));
        else
        {
            BackBuffer();
            m_Device->SetViewport({0, 0, 64, 64});
            m_Device->Clear(kGfxClearColor, ColorRGBAf(1, 1, 0, 1), 1.0f, 0);
        }
        m_Record->Clear();
        // The source is not an argument: it is the target that was cleared last, while the
        // destination was made and filled before it.
        m_Device->GrabIntoRenderTexture(destination, nullptr, 4, 4, 8, 8);
        EXPECT_TRUE(CalledWithPrefix(c.call)) << c.what << "\n" << AllCalls();
        SetTarget(destination);
        EXPECT_EQ(ReadPixel(2, 2), (std::array<uint8_t, 4>{255, 255, 0, 255})) << c.what;
        EXPECT_EQ(ReadPixel(12, 12), (std::array<uint8_t, 4>{0, 0, 0, 255})) << c.what << ": outside the grabbed 8 x 8";
    }

    // Formats that cannot be copied: blit when it exists, else read back into RGBA8, else the error.
    struct FormatCase
    {
        int32_t source;
        int32_t destination;
        bool blit;
        const char* call;
        const char* error;
    };
    // The error text carries the device's own table index for the format, not the render-texture
    // format number, so the expected text asks the same table.
    const std::string halfRecord = std::to_string(Api().GetTables().GetRenderTextureFormatIndex(kRGBAHalf, false));
    const std::string unsupported = "Unsupported render texture format :" + halfRecord;
    // A byte source grabbed into a float texture is first resolved into a copy
    // of its own format, which the blitter then draws.
    for (const FormatCase& c : {FormatCase{kRGBAHalf, kRGBAFloat, true, "glBlitFramebuffer(0, 0, 8, 8, 0, 0, 8, 8, 16384, 9728)", nullptr},
                                FormatCase{kRGBA8, kRGBAHalf, true, "glBlitFramebuffer(0, 0, 16, 16, 0, 0, 16, 16, 16384, 9728)", nullptr},
                                FormatCase{kRGBA8, kRGBAHalf, false, nullptr, unsupported.c_str()},
                                FormatCase{kRGBAHalf, kRGBA8, false, "glReadPixels(0, 0, 8, 8, 6408, 5121, ", nullptr}})
    {
        Caps().gles.hasFramebufferBlit = c.blit;
        RenderSurfaceGLES* destination = Color(true, 1, c.destination);
        // The source is a renderbuffer, without a texture that could be drawn, so the grab has to
        // blit, resolve or read back. The clear also makes it the active target that is grabbed.
        ClearTo(Color(false, 1, c.source), ColorRGBAf(1, 0, 1, 1));
        LogCapture log;
        m_Record->Clear();
        m_Device->GrabIntoRenderTexture(destination, nullptr, 0, 0, 8, 8);
        EXPECT_EQ(m_Record->Count("glCopyTexSubImage2D"), 0) << AllCalls();
        // The expected areas tell the paths apart. Half to float blits just the grabbed 8 x 8,
        // whereas bytes to half first copy the whole 16 x 16. With no blit, an RGBA8 destination
        // is filled by glReadPixels, and a half destination gets the error and no call to look
        // for.
        if (c.call != nullptr)
        {
            EXPECT_TRUE(CalledWithPrefix(c.call)) << AllCalls();
        }
        EXPECT_EQ(LogCapture::Count(unsupported), c.error != nullptr ? 1 : 0) << LogCapture::AllText();
    }
    // Restored because the capability record is shared by everything that follows in this test.
    Caps().gles.hasFramebufferBlit = true;

    // A back-buffer or missing destination is no grab.
    m_Record->Clear();
    m_Device->GrabIntoRenderTexture(m_Device->GetShellColorSurface(), nullptr, 0, 0, 8, 8);
    m_Device->GrabIntoRenderTexture(nullptr, nullptr, 0, 0, 8, 8);
    EXPECT_EQ(m_Record->Count("glCopyTexSubImage2D") + m_Record->Count("glBlitFramebuffer"), 0) << AllCalls();
}

TEST_F(GlesRenderTargets, ReadbackFillsImagesOfEachFormat)
{
    // The back buffer cleared to what llvmpipe stores as 64, 128, 191, 255.
    BackBuffer();
    m_Device->SetViewport({0, 0, 64, 64});
    // The stored bytes are the rounded products: 0.25 * 255 = 63.75 gives 64, 127.5 gives 128 and
    // 191.25 gives 191.
    m_Device->Clear(kGfxClearColor, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 1.0f, 0);
    struct FormatCase
    {
        int32_t format;
        std::vector<uint8_t> pixel;
    };
    // Turns four floats into the 16 bytes they occupy in memory, so that float formats can be
    // compared byte by byte like the others.
    const auto floats = [](std::array<float, 4> values)
    {
        std::vector<uint8_t> bytes(16);
        std::memcpy(bytes.data(), values.data(), 16);
        return bytes;
    };
    // The back buffer holds 8 bits per channel, so float images get the stored steps back: red is
    // 64 / 255, about 0.251, and not the 0.25 that was asked for.
    const float r = 64.0f / 255.0f, g = 128.0f / 255.0f, b = 191.0f / 255.0f;
    // The bytes of format 7 come from scaling 64, 128 and 191 to 5, 6 and 5 bits: 8, 32 and 23.
    // Packed they make 0x4417, which lies in memory as 0x17, 0x44. Formats 5 and 6 put alpha
    // first, and format 1 keeps alpha alone.
    for (const FormatCase& c : {FormatCase{4, {64, 128, 191, 255}}, FormatCase{5, {255, 64, 128, 191}}, FormatCase{3, {64, 128, 191}},
                                FormatCase{1, {255}}, FormatCase{7, {0x17, 0x44}} /* 8 << 11 | 32 << 5 | 23 */,
                                FormatCase{20, floats({r, g, b, 1.0f})}, FormatCase{6, floats({1.0f, r, g, b})}})
    {
        const int32_t bytes = static_cast<int32_t>(c.pixel.size());
        // A 2 x 2 read into a 4 x 3 image at (1, 1): the rest keeps its guard bytes.
        std::vector<uint8_t> memory(static_cast<size_t>(4 * bytes * 3), 0xEE);
        // The rows are tight, 4 pixels each. In format 4 a row is 16 bytes, so the area at (1, 1)
        // starts at byte (1 * 4 + 1) * 4 = 20, and 16 of the 48 bytes are written.
        ImageReference image(4, 3, 4 * bytes, c.format, memory.data());
        ASSERT_TRUE(m_Device->ReadbackImage(image, 10, 10, 2, 2, 1, 1)) << c.format;
        for (int32_t y = 0; y < 3; ++y)
        {
            for (int32_t x = 0; x < 4; ++x)
            {
                const uint8_t* at = memory.data() + (y * 4 + x) * bytes;
                // The written columns and rows are 1 and 2. Any other byte must still be 0xEE,
                // which catches a wrong row length, a wrong offset or a write past the area.
                const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
                for (int32_t i = 0; i < bytes; ++i)
                    ASSERT_EQ(at[i], inside ? c.pixel[static_cast<size_t>(i)] : 0xEE)
                        << "format " << c.format << " at " << x << ", " << y << " byte " << i;
            }
        }
    }

    // Half floats: each channel within the half's precision.
    std::array<uint16_t, 4> half = {};
    ImageReference halfImage(1, 1, 8, 17, half.data());
    ASSERT_TRUE(m_Device->ReadbackImage(halfImage, 0, 0, 1, 1, 0, 0));
    const float expected[4] = {r, g, b, 1.0f};
    // Between 0.5 and 1 neighbouring half values lie 2^-11 apart, about 0.0005, so 1e-3 allows for
    // rounding but not for a wrong channel.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(HalfToFloat(half[static_cast<size_t>(i)]), expected[i], 1e-3) << i;

    // Refused: a format readback does not fill, a rectangle outside the image, an image without pixels.
    std::vector<uint8_t> guard(64, 0xEE);
    ImageReference rgba4444(2, 2, 4, 13, guard.data());
    EXPECT_FALSE(m_Device->ReadbackImage(rgba4444, 0, 0, 2, 2, 0, 0));
    ImageReference small(2, 2, 8, 4, guard.data());
    LogCapture log;
    // In an image 2 pixels wide, x = 1 with width 2 would reach column 2, a width of 3 is too much
    // from the start, and -1 begins before the first pixel.
    EXPECT_FALSE(m_Device->ReadbackImage(small, 0, 0, 2, 2, 1, 0));
    EXPECT_FALSE(m_Device->ReadbackImage(small, 0, 0, 3, 1, 0, 0));
    EXPECT_FALSE(m_Device->ReadbackImage(small, 0, 0, 1, 1, -1, 0));
    // Refused reads must leave the memory alone, including the one for the format that cannot be
    // filled.
    EXPECT_TRUE(std::all_of(guard.begin(), guard.end(), [](uint8_t v) { return v == 0xEE; }));
    // An image of no size drops the pointer it is given, so data is null here even though guard
    // has bytes.
    ImageReference empty(0, 0, 0, 4, guard.data());
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_FALSE(m_Device->ReadbackImage(empty, 0, 0, 1, 1, 0, 0));

    // A depth-only target has no colour to read.
    SetTarget(nullptr, Depth(true, 1));
    std::array<uint8_t, 4> untouched = {1, 2, 3, 4};
    ImageReference depthOnly(1, 1, 4, 4, untouched.data());
    EXPECT_FALSE(m_Device->ReadbackImage(depthOnly, 0, 0, 1, 1, 0, 0));
    EXPECT_EQ(untouched, (std::array<uint8_t, 4>{1, 2, 3, 4}));

    // An RGB565 target is read in its own layout when the implementation offers it.
    RenderSurfaceGLES* rgb565 = Color(true, 1, 4);
    ClearTo(rgb565, ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f));
    std::array<uint8_t, 4> packed = {};
    ImageReference packedImage(2, 1, 4, 7, packed.data());
    m_Record->Clear();
    ASSERT_TRUE(m_Device->ReadbackImage(packedImage, 0, 0, 2, 1, 0, 0));
    EXPECT_TRUE(CalledWithPrefix("glReadPixels(0, 0, 2, 1, 6407, 33635, ")) << AllCalls();
    // Full red and full blue are 31 << 11 | 31 = 0xF81F, low byte first, once for each of the two
    // pixels.
    EXPECT_EQ(packed, (std::array<uint8_t, 4>{0x1F, 0xF8, 0x1F, 0xF8}));

    // A float target keeps values beyond 0 to 1 in a float image.
    RenderSurfaceGLES* hdr = Color(true, 1, kRGBAHalf);
    ClearTo(hdr, ColorRGBAf(2.0f, -1.0f, 0.5f, 1.0f));
    std::array<float, 4> value = {};
    ImageReference floatImage(1, 1, 16, 20, value.data());
    ASSERT_TRUE(m_Device->ReadbackImage(floatImage, 1, 1, 1, 1, 0, 0));
    // All four values can be held exactly by a half float, so exact equality is right here.
    // Clamping would turn 2 into 1 and -1 into 0.
    EXPECT_EQ(value, (std::array<float, 4>{2.0f, -1.0f, 0.5f, 1.0f}));
}

TEST_F(GlesRenderTargets, SRGBWritesFollowTheTargetWithTheWriteControl)
{
    const std::string enable = "glEnable(" + std::to_string(GL_FRAMEBUFFER_SRGB_EXT) + ")";
    const std::string disable = "glDisable(" + std::to_string(GL_FRAMEBUFFER_SRGB_EXT) + ")";
    // Without the control, no GL call and no sRGB write reported.
    Caps().gles.hasSRGBWriteControl = false;
    m_Device->SetSRGBWrite(true);
    EXPECT_FALSE(m_Device->GetSRGBWrite());
    EXPECT_EQ(m_Record->Count("glEnable") + m_Record->Count("glDisable"), 0) << AllCalls();
    // The request is taken back before the control is switched on, so that the enable in the first
    // step comes from that step's own request.
    m_Device->SetSRGBWrite(false);

    Caps().gles.hasSRGBWriteControl = true;
    RenderSurfaceGLES* linear = Color(true, 1);
    RenderSurfaceGLES* sRGB = Color(true, 1, kRGBA8, kSurfaceSRGB);
    struct Step
    {
        const char* what;
        RenderSurfaceBase* target; // null: keep the target
        int32_t write;             // -1: keep the request
        std::string call;          // empty: nothing
    };
    // The order matters: each step starts from the target and the request the one before left
    // behind. The fourth step sends an enable without a new request because the request from the
    // first still stands.
    const std::vector<Step> steps = {
        {"sRGB on the back buffer", m_Device->GetShellColorSurface(), 1, enable},
        {"the same again", nullptr, 1, ""},
        {"a linear target turns it off", linear, -1, disable},
        {"an sRGB target on", sRGB, -1, enable},
        {"the request off", nullptr, 0, disable},
        {"a linear target while off", linear, -1, ""},
    };
    for (const Step& step : steps)
    {
        m_Record->Clear();
        if (step.target != nullptr)
            SetTarget(step.target);
        // The request follows the target change. In the first step the back buffer is therefore
        // bound while the request is still off, and a single enable is sent.
        if (step.write >= 0)
            m_Device->SetSRGBWrite(step.write != 0);
        // Target changes make other GL calls too, so just the ones naming the sRGB switch are
        // joined. A repeated enable would make the text longer than the expected one and fail.
        std::string calls;
        for (const std::string& call : m_Record->Calls())
        {
            if (call.find(std::to_string(GL_FRAMEBUFFER_SRGB_EXT)) != std::string::npos)
                calls += call;
        }
        EXPECT_EQ(calls, step.call) << step.what;
    }
    m_Device->SetSRGBWrite(true);
    // The linear surface is still the target, so the getter reports what was requested and not
    // whether GL has the switch on at the moment.
    EXPECT_TRUE(m_Device->GetSRGBWrite());

    // A resolve copies the texels as they are: sRGB writes pause around its blit.
    RenderSurfaceGLES* multisampled = Color(false, 4, kRGBA8, kSurfaceSRGB);
    // With the request on, clearing this sRGB target leaves the switch enabled in GL, and so the
    // resolve has something to pause.
    ClearTo(multisampled, ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    m_Record->Clear();
    m_Device->ResolveColorSurface(multisampled, Color(true, 1, kRGBA8, kSurfaceSRGB));
    std::vector<std::string> order;
    for (const std::string& call : m_Record->Calls())
    {
        // Keeps the function name and marks the sRGB switch with + or -, dropping the other
        // arguments, so that the order of the three calls can be compared as a list.
        if (call == enable || call == disable || call.rfind("glBlitFramebuffer(", 0) == 0)
            order.push_back(call.substr(0, call.find('(')) + (call == enable ? "+" : call == disable ? "-" : ""));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"glDisable-", "glBlitFramebuffer", "glEnable+"})) << AllCalls();
}

TEST_F(GlesRenderTargets, SparseTexturesCommitAndUploadTiles)
{
    // Mesa has no sparse textures: the tile and level queries, storage and page commitment are scripted.
    const TextureID unsupported = m_Device->CreateTextureID();
    // Without support the answer is a tile size of 1 x 1; the same answer marks a refused texture
    // size further down.
    RectInt none = m_Device->CreateSparseTexture(unsupported, 2, 1024, 1024, 4, 11);
    EXPECT_EQ(none.width, 1);
    EXPECT_EQ(none.height, 1);
    EXPECT_EQ(m_Record->Count("glGetInternalformativ"), 0) << "nothing asked of GL without support";

    Caps().hasSparseTextures = 1;
    // The name is added first so that the lookup can find it, and the result is stored by hand
    // because the device resolved its functions back in Init, before this one was on offer.
    m_Record->AddName("glTexPageCommitmentEXT");
    m_Record->Script<kGLES_glTexPageCommitment>([](GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLboolean) {});
    Api().glTexPageCommitment =
        reinterpret_cast<PFNGLTEXPAGECOMMITMENTEXTPROC>(GLESRecordingTable::Lookup("glTexPageCommitmentEXT", m_Record));
    ASSERT_NE(Api().glTexPageCommitment, nullptr);
    // These answers set the geometry for the rest of the test: both tile sides are 256, and 3
    // levels are sparse. Levels 0 to 2 are handled by tile and the mip tail starts at level 3.
    m_Record->Script<kGLES_glGetInternalformativ>([](GLenum, GLenum, GLenum, GLsizei, GLint* value) { *value = 256; });
    m_Record->Script<kGLES_glGetTexParameteriv>([](GLenum, GLenum, GLint* value) { *value = 3; });
    // Storage and uploads do nothing, as Mesa has no sparse texture behind the name. The test
    // therefore checks calls and not pixels.
    m_Record->Script<kGLES_glTexStorage2D>([](GLenum, GLsizei, GLenum, GLsizei, GLsizei) {});
    m_Record->Script<kGLES_glTexSubImage2D>([](GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*) {});

    LogCapture log;
    const TextureID texture = m_Device->CreateTextureID();
    // 1000 is 3 * 256 + 232, not a whole number of tiles, so the texture is refused with a log
    // line. The same id can still be used for the valid size afterwards.
    const RectInt refused = m_Device->CreateSparseTexture(texture, 2, 1024, 1000, 4, 11);
    EXPECT_EQ(refused.width, 1);
    EXPECT_EQ(LogCapture::Count("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is 256x256; trying to "
                                "create texture of size 1024x1000"),
              1);
    m_Record->Clear();
    const RectInt tile = m_Device->CreateSparseTexture(texture, 2, 1024, 1024, 4, 11);
    EXPECT_EQ(tile.width, 256);
    EXPECT_EQ(tile.height, 256);
    EXPECT_EQ(m_Device->GetSparseLevelCount(texture), 3);
    // Level 3 of a 1024 texture is 1024 >> 3 = 128 on a side, smaller than a tile, so the tail is
    // committed whole when the texture is created.
    EXPECT_TRUE(Called("glTexPageCommitment(3553, 3, 0, 0, 0, 128, 128, 1, 1)")) << "the mip tail\n" << AllCalls();

    const std::vector<uint8_t> pixels(256 * 256 * 4, 0x5A);
    struct TileCase
    {
        const char* what;
        // The position counts tiles of the given mip, not texels.
        int32_t x, y, mip;
        bool data;
        size_t size;
        std::string commit; // empty: none
        bool upload;
    };
    for (const TileCase& c : {
             // Tile (1, 2) starts at texel 1 * 256, 2 * 256 = (256, 512). The last argument of the
             // commitment is 1 to commit and 0 to free, and null data asks for the free. A tile in
             // the tail needs no commitment of its own, as creation made it.
             TileCase{"a tile", 1, 2, 0, true, pixels.size(), "glTexPageCommitment(3553, 0, 256, 512, 0, 256, 256, 1, 1)", true},
             TileCase{"a tile freed", 1, 2, 0, false, 0, "glTexPageCommitment(3553, 0, 256, 512, 0, 256, 256, 1, 0)", false},
             TileCase{"in the tail", 0, 0, 3, true, pixels.size(), "", true},
             TileCase{"short data", 0, 0, 1, true, pixels.size() - 1, "glTexPageCommitment(3553, 1, 0, 0, 0, 256, 256, 1, 1)", false},
         })
    {
        m_Record->Clear();
        // The last argument is the length of a source row, 256 texels of 4 bytes. A full tile
        // needs 256 * 256 * 4 = 262144 bytes, and the short row gives one less: its page is still
        // committed, but the upload is turned down with a log line.
        m_Device->UploadSparseTextureTile(texture, c.x, c.y, c.mip, c.data ? pixels.data() : nullptr, c.size, 256 * 4);
        EXPECT_EQ(m_Record->Count("glTexPageCommitment"), c.commit.empty() ? 0 : 1) << c.what << "\n" << AllCalls();
        if (!c.commit.empty())
        {
            EXPECT_TRUE(Called(c.commit)) << c.what << "\n" << AllCalls();
        }
        EXPECT_EQ(m_Record->Count("glTexSubImage2D"), c.upload ? 1 : 0) << c.what << "\n" << AllCalls();
        if (c.upload)
        {
            EXPECT_TRUE(CalledWithPrefix("glTexSubImage2D(3553, " + std::to_string(c.mip) + ", " + std::to_string(c.x * 256) + ", " +
                                         std::to_string(c.y * 256) + ", 256, 256, "))
                << c.what << "\n"
                << AllCalls();
        }
    }
    EXPECT_EQ(LogCapture::Count("Texture upload of " + std::to_string(texture) + ": 262143 bytes given, 262144 needed"), 1)
        << LogCapture::AllText();

    // Deleting the texture forgets its tiles.
    m_Device->DeleteTexture(texture);
    // -1 means the device has no sparse record for the id, so the upload below finds nothing to
    // commit or fill.
    EXPECT_EQ(m_Device->GetSparseLevelCount(texture), -1);
    m_Record->Clear();
    m_Device->UploadSparseTextureTile(texture, 0, 0, 0, pixels.data(), pixels.size(), 256 * 4);
    EXPECT_EQ(m_Record->Count("glTexPageCommitment") + m_Record->Count("glTexSubImage2D"), 0) << AllCalls();
    // The scripted entries and the hand-set function pointer are taken out before TearDown, which
    // still works with the same device and table.
    for (int index :
         {kGLES_glGetInternalformativ, kGLES_glGetTexParameteriv, kGLES_glTexStorage2D, kGLES_glTexSubImage2D, kGLES_glTexPageCommitment})
        m_Record->Unscript(index);
    Api().glTexPageCommitment = nullptr;
}

TEST_F(GlesRenderTargets, DepthResolvesAndMipChainsOfRenderTextures)
{
    // The bound target's depth and stencil are blitted into the depth texture's own framebuffer.
    RenderSurfaceGLES* color = Color(false, 1);
    RenderSurfaceGLES* depth = Depth(false, 1);
    // Both depth surfaces have the same size and format, as a depth blit needs: OpenGL ES 3
    // rejects one between different depth formats.
    RenderSurfaceGLES* into = Depth(true, 1);
    SetTarget(color, depth);
    m_Device->SetViewport({0, 0, kSide, kSide});
    m_Device->Clear(kGfxClearDepth | kGfxClearStencil, ColorRGBAf(0, 0, 0, 1), 0.25f, 3);
    // glGetError hands out one recorded error at a time, so the loop empties them all. The check
    // after the resolve then speaks for the resolve alone.
    while (Api().glGetError() != GL_NO_ERROR)
    {
    }
    m_Record->Clear();
    m_Device->ResolveDepthIntoTexture(color, into);
    EXPECT_EQ(Api().glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "Mesa accepted the blit";
    EXPECT_TRUE(
        Called("glBlitFramebuffer(0, 0, 16, 16, 0, 0, 16, 16, " + std::to_string(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT) + ", 9728)"))
        << AllCalls();
    EXPECT_TRUE(Called("glViewport(0, 0, 16, 16)")) << "the viewport again after the blit\n" << AllCalls();
    Caps().gles.hasFramebufferBlit = false;
    m_Record->Clear();
    m_Device->ResolveDepthIntoTexture(color, into);
    // With no framebuffer blit the depth resolve sends no blit at all.
    EXPECT_EQ(m_Record->Count("glBlitFramebuffer"), 0);
    Caps().gles.hasFramebufferBlit = true;

    // A texture with mips gets the whole chain; with automatic mips, the chain is made when rendering to it ends.
    struct MipCase
    {
        uint32_t flags;
        int32_t mips;
        int generated;
    };
    // A side of 16 gives the levels 16, 8, 4, 2 and 1, hence 5. Having mips makes room for the
    // chain; it takes the automatic flag as well for the device to fill it.
    for (const MipCase& c : {MipCase{0, 1, 0}, MipCase{kSurfaceHasMips, 5, 0}, MipCase{kSurfaceHasMips | kSurfaceAutoMips, 5, 1}})
    {
        RenderSurfaceGLES* surface = Color(true, 1, kRGBA8, c.flags);
        EXPECT_EQ(m_Device->FindTexture(surface->textureID)->mipCount, c.mips) << c.flags;
        ClearTo(surface, ColorRGBAf(1, 0, 0, 1));
        m_Record->Clear();
        // A second clear of the same target must not make the chain yet, because each further draw
        // would make it stale. Leaving for the back buffer makes it once and empties the queue.
        ClearTo(surface, ColorRGBAf(0, 1, 0, 1));
        EXPECT_EQ(m_Record->Count("glGenerateMipmap"), 0) << "still rendering to it";
        BackBuffer();
        EXPECT_EQ(m_Record->Count("glGenerateMipmap"), c.generated) << c.flags << "\n" << AllCalls();
        EXPECT_EQ(m_Device->GetPendingMipCount(), 0u);
    }

    // A queued surface destroyed before its chain was made leaves the queue.
    RenderSurfaceGLES* doomed = Color(true, 1, kRGBA8, kSurfaceHasMips | kSurfaceAutoMips);
    ClearTo(doomed, ColorRGBAf(1, 0, 0, 1));
    // Drawing into the surface is what queued it. Destroying it must remove the entry, since the
    // queue would otherwise refer to a surface that is gone.
    EXPECT_EQ(m_Device->GetPendingMipCount(), 1u);
    RenderSurfaceHandle handle = doomed;
    m_Surfaces.erase(std::find(m_Surfaces.begin(), m_Surfaces.end(), handle));
    m_Device->DestroyRenderSurface(handle);
    EXPECT_EQ(m_Device->GetPendingMipCount(), 0u);
    m_Device->BeginFrame();
    m_Device->EndFrame();
}

TEST_F(GlesRenderTargets, NativeTexturesAndCopiesBetweenTextures)
{
    // An outside texture is known by its GL name and never deleted by the device.
    GLuint outside = 0;
    // Made directly through GL, so the test owns this name and has to delete it itself at the end
    // of this part.
    Api().glGenTextures(1, &outside);
    const TextureID native = m_Device->CreateTextureID();
    m_Device->RegisterNativeTexture(native, static_cast<intptr_t>(outside), 2);
    // The native pointer is the GL name widened to pointer size, not an address to read from.
    EXPECT_EQ(m_Device->GetNativeTexturePointer(native), reinterpret_cast<void*>(static_cast<uintptr_t>(outside)));
    m_Record->Clear();
    m_Device->DeleteTexture(native);
    EXPECT_EQ(m_Record->Count("glDeleteTextures"), 0) << AllCalls();
    EXPECT_EQ(m_Device->FindTexture(native), nullptr);
    // DeleteTexture forgot the id without touching the GL texture, so the same id and name can be
    // registered again.
    m_Device->RegisterNativeTexture(native, static_cast<intptr_t>(outside), 2);
    m_Device->UnregisterNativeTexture(native);
    EXPECT_EQ(m_Device->FindTexture(native), nullptr);
    EXPECT_EQ(m_Device->GetNativeTexturePointer(native), nullptr);
    Api().glDeleteTextures(1, &outside);

    // A surface's GL texture follows it to a new texture id.
    RenderSurfaceGLES* moved = Color(true, 1);
    const TextureID previous = moved->textureID;
    const uint32_t name = m_Device->FindTexture(previous)->name;
    // The surface must already carry its new id when the rebind is called; the old id goes in as
    // an argument so that its table entry can be moved.
    moved->textureID = m_Device->CreateTextureID();
    m_Device->RebindRenderSurfaceTexture(moved, previous);
    EXPECT_EQ(m_Device->FindTexture(previous), nullptr);
    ASSERT_NE(m_Device->FindTexture(moved->textureID), nullptr);
    EXPECT_EQ(m_Device->FindTexture(moved->textureID)->name, name);

    // An alias shares the GL objects: destroying it leaves the source whole; the last one frees them.
    RenderSurfaceGLES* original = Color(true, 1);
    // The original was the last surface added, so popping takes exactly it off the list. The test
    // destroys both it and the alias itself, in an order that matters here.
    m_Surfaces.pop_back();
    RenderSurfaceHandle alias = m_Device->CreateAliasedRenderSurface(m_Device->CreateTextureID(), original);
    const TextureID aliasID = alias->textureID;
    // Counts the surfaces that share the GL objects: 2 with the alias. The objects are freed when
    // the last of them is destroyed, whichever that is.
    EXPECT_EQ(*original->sharedCount, 2u);
    ASSERT_NE(m_Device->FindTexture(aliasID), nullptr);
    EXPECT_EQ(m_Device->FindTexture(aliasID)->name, original->glTexture);
    m_Record->Clear();
    m_Device->DestroyRenderSurface(alias);
    EXPECT_EQ(m_Record->Count("glDeleteTextures") + m_Record->Count("glDeleteRenderbuffers"), 0) << AllCalls();
    EXPECT_EQ(m_Device->FindTexture(aliasID), nullptr);
    ASSERT_NE(m_Device->FindTexture(original->textureID), nullptr);
    // Drawing to the original and reading it back shows that its texture outlived the alias.
    ClearTo(original, ColorRGBAf(0, 1, 1, 1));
    EXPECT_EQ(ReadPixel(1, 1), (std::array<uint8_t, 4>{0, 255, 255, 255}));
    m_Record->Clear();
    RenderSurfaceHandle last = original;
    m_Device->DestroyRenderSurface(last);
    EXPECT_EQ(m_Record->Count("glDeleteTextures"), 1) << AllCalls();

    // One element copied between two render textures, then a region of it; Mesa holds the pixels.
    RenderSurfaceGLES* source = Color(true, 1);
    RenderSurfaceGLES* destination = Color(true, 1);
    ClearTo(source, ColorRGBAf(1, 0, 0, 1));
    ClearTo(destination, ColorRGBAf(0, 0, 1, 1));
    m_Record->Clear();
    m_Device->CopyTextureElement(source->textureID, 0, 0, 0, destination->textureID, 0, 0, 0);
    EXPECT_TRUE(CalledWithPrefix("glCopyImageSubData(" + std::to_string(source->glTexture) + ", 3553, 0, 0, 0, 0, " +
                                 std::to_string(destination->glTexture) + ", 3553, 0, 0, 0, 0, 16, 16, 1)"))
        << AllCalls();
    SetTarget(destination);
    EXPECT_EQ(ReadPixel(8, 8), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    // The source turns green so that the region copy can be told from the full copy, which left
    // the destination red.
    ClearTo(source, ColorRGBAf(0, 1, 0, 1));
    // A 4 x 4 area goes to (12, 12) and just reaches the edge at 16. Pixel (13, 13) lies inside it
    // and turns green, while (8, 8) stays red.
    m_Device->CopyTextureRegion(source->textureID, 0, 0, 0, 0, 0, 4, 4, destination->textureID, 0, 0, 0, 12, 12);
    SetTarget(destination);
    EXPECT_EQ(ReadPixel(13, 13), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(ReadPixel(8, 8), (std::array<uint8_t, 4>{255, 0, 0, 255}));

    // Regions outside either texture copy nothing.
    LogCapture log;
    m_Record->Clear();
    // 8 texels from x = 12 would end at 20 in a texture 16 wide. The two calls after it ask the
    // source for a second level or element, which a plain 2D texture without mips does not have.
    m_Device->CopyTextureRegion(source->textureID, 0, 0, 0, 0, 0, 8, 8, destination->textureID, 0, 0, 0, 12, 0);
    m_Device->CopyTextureRegion(source->textureID, 0, 1, 0, 0, 0, 4, 4, destination->textureID, 0, 0, 0, 0, 0);
    m_Device->CopyTextureRegion(source->textureID, 1, 0, 0, 0, 0, 4, 4, destination->textureID, 0, 0, 0, 0, 0);
    EXPECT_EQ(m_Record->Count("glCopyImageSubData"), 0) << AllCalls();
    EXPECT_EQ(LogCapture::Count("Graphics.CopyTexture region"), 3) << LogCapture::AllText();
}

TEST_F(GlesRenderTargets, FramebuffersTakeTheLabelTheirTexturesShare)
{
    ASSERT_TRUE(Caps().gles.hasDebugLabels) << "Mesa labels objects";
    struct LabelCase
    {
        const char* first;
        const char* second;
        // The framebuffer takes a label when all its textures carry the same one; a different or a
        // missing second name leaves it without.
        std::string framebuffer; // empty: none
    };
    for (const LabelCase& c : {LabelCase{"bloom", "bloom", "bloom"}, LabelCase{"bloom", "blur", ""}, LabelCase{"bloom", nullptr, ""}})
    {
        RenderSurfaceGLES* first = Color(true, 1);
        RenderSurfaceGLES* second = Color(true, 1);
        m_Device->SetRenderSurfaceName(first, c.first);
        if (c.second != nullptr)
            m_Device->SetRenderSurfaceName(second, c.second);
        RenderTargetSetup setup = {};
        setup.color[0] = first;
        setup.color[1] = second;
        setup.colorCount = 2;
        setup.cubemapFace = -1;
        setup.depthSlice = -1;
        m_Device->SetRenderTargets(setup);
        // Binds the framebuffer for the two textures, so that the query below gets its name. The
        // names were given to the surfaces earlier, in time for the framebuffer to take them.
        m_Device->BeforeDrawCall();
        GLint bound = 0;
        Api().glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        char text[129] = {};
        int length = 0;
        Api().GetObjectLabel(9, static_cast<uint32_t>(bound), sizeof(text), &length, text);
        // The length is held at 0 or more before it becomes a size, and a framebuffer without a
        // label compares as the empty text.
        EXPECT_EQ(std::string(text, static_cast<size_t>(std::max(length, 0))), c.framebuffer)
            << c.first << " / " << (c.second ? c.second : "-") << "\n"
            << AllCalls();
    }
}

TEST_F(GlesRenderTargets, AtES2AMultisampledSourceResolvesThroughTheExtensionCall)
{
    // SetUp has already started a device at the ES3 level, so that one is taken down in full
    // before the ES2 one starts.
    TearDown();
    Start(kGLLevelES2);
    // Mesa's ES2 level has no multisampling extension: its resolve call is scripted.
    Caps().hasMultiSample = true;
    // With automatic resolve the device would have no need of a separate resolve call, so this is
    // off to bring the grab to the extension function.
    Caps().hasMultiSampleAutoResolve = false;
    Caps().gles.maxSamples = 4;
    m_Record->AddName("glResolveMultisampleFramebufferAPPLE");
    // The scripted call does nothing, so the test counts calls and reads no pixels.
    m_Record->Script<kGLES_glResolveMultisampleFramebufferAPPLE>([] {});
    Api().glResolveMultisampleFramebufferAPPLE = reinterpret_cast<PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC>(
        GLESRecordingTable::Lookup("glResolveMultisampleFramebufferAPPLE", m_Record));
    ASSERT_NE(Api().glResolveMultisampleFramebufferAPPLE, nullptr);
    RenderSurfaceGLES* multisampled = Color(false, 4);
    RenderSurfaceGLES* destination = Color(true, 1);
    ClearTo(multisampled, ColorRGBAf(1, 0, 0, 1));
    m_Record->Clear();
    m_Device->GrabIntoRenderTexture(destination, nullptr, 0, 0, kSide, kSide);
    EXPECT_EQ(m_Record->Count("glResolveMultisampleFramebufferAPPLE"), 1) << AllCalls();
    // The extension call must be the whole path: neither a blit nor a copy may come on top of it.
    EXPECT_EQ(m_Record->Count("glBlitFramebuffer") + m_Record->Count("glCopyTexSubImage2D"), 0) << AllCalls();
    m_Record->Unscript(kGLES_glResolveMultisampleFramebufferAPPLE);
    Api().glResolveMultisampleFramebufferAPPLE = nullptr;
}
