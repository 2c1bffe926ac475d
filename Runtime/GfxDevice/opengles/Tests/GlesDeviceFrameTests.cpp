// One frame of the OpenGL ES device on Mesa, headless at level 2 with a 64 x 64
// back buffer: a clear, a render surface blitted into the lower-left quadrant
// and an uploaded texture into the upper-right one, read back and compared with
// the golden beside this file (KORVA_UPDATE_GOLDEN=1 rewrites it after a
// reviewed change; never in CI). Then the context-loss path.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/EAGL/PNGImage.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxSubProgram.h"
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESTestContext.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesGoldenImage.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Strings/Format.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// The quadrant checks and the blit rectangles use the literals 32 and 16, half and quarter of this
// side. A new value here means new literals there and a new golden.
constexpr int32_t kSide = 64;
// ARGB4444 texels, alpha full: the engine's format 2.
constexpr std::array<uint16_t, 4> kTexels = {0xF123, 0xF456, 0xF789, 0xFABC};

// Returns the texel as RGBA bytes, the order the capture is compared in. Multiplying a nibble by
// 17 maps 0..15 exactly onto 0..255, so 0xF123 gives 17, 34, 51 and alpha 255.
std::array<uint8_t, 4> ExpandTexel(uint16_t texel)
{
    return {static_cast<uint8_t>(((texel >> 8) & 0xF) * 17), static_cast<uint8_t>(((texel >> 4) & 0xF) * 17),
            static_cast<uint8_t>((texel & 0xF) * 17), static_cast<uint8_t>(((texel >> 12) & 0xF) * 17)};
}

// Owns a device, one render surface and one uploaded texture for each test. The device reaches its
// shell and its caps through process-wide pointers, so both are installed before the device is
// made and removed after it is gone.
class GlesDeviceFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        m_Shell.SetDisplaySize(kSide, kSide);
        SetGLESShellServices(&m_Shell);
        m_Device = static_cast<GfxDeviceGLES*>(MakeGfxDeviceGLES(kGLLevelES3));
        // A failed assertion here leaves SetUp at once. GoogleTest then skips the test body but
        // still runs TearDown, which is why that checks m_Device for null.
        ASSERT_NE(m_Device, nullptr) << m_Shell.GetLastError();
        m_SurfaceTexture = m_Device->CreateTextureID();
        m_Texture = m_Device->CreateTextureID();
        // The surface is 16 x 16 and is blitted to 32 x 32, so the blit has to scale. It holds one
        // flat colour, which keeps the result the same under any filter.
        m_Surface = m_Device->CreateRenderColorSurface(m_SurfaceTexture, 16, 16, 1, 1, 2, 0, 0);
        uint8_t data[8];
        for (size_t i = 0; i < kTexels.size(); ++i)
        {
            // The low byte goes first, as a little-endian 16-bit texel lies in memory: 0xF123
            // becomes 0x23, 0xF1.
            data[2 * i] = static_cast<uint8_t>(kTexels[i] & 0xFF);
            data[2 * i + 1] = static_cast<uint8_t>(kTexels[i] >> 8);
        }
        m_Device->UploadTexture2D(m_Texture, 2, data, sizeof(data), 2, 2, 2, 1, 0, 0, 0);
        // Filter 0 and wrap 1 give nearest and clamped sampling. Stretched to 32 x 32, each of the
        // four texels is then a hard-edged 16 x 16 block; bilinear filtering would blend the
        // borders and fail the exact comparison.
        m_Device->SetTextureParams(m_Texture, 2, 0, 1, 0, 0.0f, false, 0, 0);
    }
    // Deletes the GL objects through the device, then the device, while the shell is still up. The
    // services pointer is cleared before m_Shell itself is destroyed with the fixture, so nothing
    // global is left pointing at it.
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            m_Device->DestroyRenderSurface(m_Surface);
            m_Device->DeleteTexture(m_Texture);
            KORVA_DELETE(m_Device, MemLabel::GfxDevice);
        }
        m_Shell.Shutdown();
        SetGLESShellServices(nullptr);
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
    }

    // Zero initialisation leaves the other colour slots null and the mip level at 0. A null depth
    // gives a target with colour alone, as the surface pass in RunFrame uses.
    void SetTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        RenderTargetSetup setup = {};
        setup.color[0] = color;
        setup.depth = depth;
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        m_Device->SetRenderTargets(setup);
    }

    // The frame of the check, read back with CaptureScreenshot (rows bottom first).
    std::vector<uint8_t> RunFrame()
    {
        m_Device->BeginFrame();
        m_Device->SetViewport({0, 0, kSide, kSide});
        m_Device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 1.0f, 0);

        // The surface gets its red from a clear on the device and not from an upload, so red in
        // the final image shows that rendering into it worked.
        SetTarget(m_Surface, nullptr);
        m_Device->SetViewport({0, 0, 16, 16});
        m_Device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);

        // The shell's surfaces must be the target again before the blits, or the first one would
        // read and write the same texture. The viewport is set anew too, as the pass before left
        // it at 16 x 16.
        SetTarget(m_Device->GetShellColorSurface(), m_Device->GetShellDepthSurface());
        m_Device->SetViewport({0, 0, kSide, kSide});
        m_Device->BlitTexture(m_SurfaceTexture, {0, 0, 32, 32});
        m_Device->BlitTexture(m_Texture, {32, 32, 32, 32});

        std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
        // ASSERT_TRUE cannot be used in a function that returns a value. A failed capture is
        // therefore recorded and the frame still runs to its end, so the device is not left inside
        // an open frame.
        EXPECT_TRUE(m_Device->CaptureScreenshot(0, 0, kSide, kSide, pixels.data()));
        m_Device->EndFrame();
        m_Device->PresentFrame();
        return pixels;
    }

    GLESTestShell m_Shell;
    GfxDeviceGLES* m_Device = nullptr;
    TextureID m_SurfaceTexture = 0;
    TextureID m_Texture = 0;
    RenderSurfaceHandle m_Surface = nullptr;
};

// Row 0 is the bottom row, four bytes to a pixel: x = 1, y = 2 starts at byte (2 * 64 + 1) * 4 =
// 516. The coordinates are not checked, so callers stay within 0..63.
std::array<uint8_t, 4> PixelAt(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
{
    const size_t at = (static_cast<size_t>(y) * kSide + static_cast<size_t>(x)) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}
} // namespace

TEST_F(GlesDeviceFrame, QuadrantsHoldTheClearTheSurfaceAndTheTexels)
{
    const std::vector<uint8_t> pixels = RunFrame();
    const std::array<uint8_t, 4> red = {255, 0, 0, 255};
    // The clear colour in 8 bits: 0.25 * 255 = 63.75 rounds to 64, 127.5 to 128 and 191.25 to 191.
    const std::array<uint8_t, 4> background = {64, 128, 191, 255};
    for (int32_t y = 0; y < kSide; ++y)
    {
        for (int32_t x = 0; x < kSide; ++x)
        {
            std::array<uint8_t, 4> expected = background;
            // The other two quadrants keep the clear colour. In the upper right, x = 40 and y = 50
            // give 18 / 16 * 2 + 8 / 16 = 2, the texel 0xF789; the first uploaded row is thus the
            // lower one.
            if (x < 32 && y < 32)
                expected = red;
            else if (x >= 32 && y >= 32)
                expected = ExpandTexel(kTexels[static_cast<size_t>((y - 32) / 16 * 2 + (x - 32) / 16)]);
            ASSERT_EQ(PixelAt(pixels, x, y), expected) << "at " << x << ", " << y;
        }
    }
}

TEST_F(GlesDeviceFrame, PresentedImageEqualsItsGolden)
{
    // The returned capture is dropped on purpose: this test compares the image the shell received
    // from PresentFrame, a different path from the read-back.
    RunFrame();
    const EAGL::Image& image = m_Shell.GetMainDisplayImage();
    ASSERT_EQ(image.width, kSide);
    ASSERT_EQ(image.height, kSide);
    const std::string path = std::string(KORVA_GLES_GOLDEN_DIR) + "/device-frame.png";
    const EAGL::PNGText text = {{"GL_RENDERER", m_Device->GetApi().GetDriverString(1)},
                                {"GL_VERSION", m_Device->GetApi().GetDriverString(2)}};
    const GlesGoldenComparison golden = CompareWithGoldenPNG(path, image, text);
    ASSERT_TRUE(golden.error.empty()) << golden.error;
    // A golden that was just rewritten comes from this very image, so comparing the two would
    // prove nothing.
    if (golden.rewritten)
        return;
    EXPECT_EQ(golden.golden.width, image.width);
    EXPECT_EQ(golden.golden.height, image.height);
    EXPECT_TRUE(golden.same) << "golden made on " << golden.madeOn;
}

TEST_F(GlesDeviceFrame, ContextLossReleasesOnceAndTheNextFrameMatches)
{
    // Taken before the loss as the reference. The test makes no new textures or surface
    // afterwards, so the second frame can match only if the old handles still work on the
    // recovered device.
    const std::vector<uint8_t> first = RunFrame();
    m_Shell.SetContextCheckForTests({true, true});
    LogCapture log;
    ASSERT_TRUE(m_Device->HandleInvalidState());
    EXPECT_EQ(m_Device->GetContextReleaseCount(), 1);
    EXPECT_EQ(LogCapture::Count("Cannot reload shaders on this platform"), 1);
    EXPECT_EQ(RunFrame(), first);

    // With the check reporting no loss, the call returns false and the release count stays at 1,
    // so a healthy context is not torn down again.
    m_Shell.SetContextCheckForTests({false, false});
    EXPECT_FALSE(m_Device->HandleInvalidState());
    EXPECT_EQ(m_Device->GetContextReleaseCount(), 1);
}

TEST_F(GlesDeviceFrame, ShortUploadLogsAndUploadsNothing)
{
    LogCapture log;
    // Two bytes short: 2 x 2 texels of 2 bytes need 8.
    const uint8_t data[6] = {};
    const TextureID texture = m_Device->CreateTextureID();
    m_Device->UploadTexture2D(texture, 2, data, sizeof(data), 2, 2, 2, 1, 0, 0, 0);
    EXPECT_EQ(LogCapture::Count(Format("Texture upload of %d: 6 bytes given, 8 needed", static_cast<int>(texture)).c_str()), 1);
    const TextureRecordGLES* record = m_Device->FindTexture(texture);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->width, 1) << "the record keeps its defaults";
    m_Device->DeleteTexture(texture);
}

// The device leaves out a parameter set of the value the texture has: what GL
// reports must still follow every call, also after an upload's storage
// allocation set the filters to nearest behind it.
TEST_F(GlesDeviceFrame, TextureParamsFollowEveryCallAndTheStorageAllocation)
{
    GLESApi& api = m_Device->GetApi();
    // Returns the min filter, mag filter and S wrap as GL itself reports them, bypassing the
    // device's record. Unit 0 is made active again at the end, since the device goes on working
    // there.
    const auto read = [&](TextureID texture)
    {
        const TextureRecordGLES* record = m_Device->FindTexture(texture);
        EXPECT_NE(record, nullptr);
        // On a unit of its own, so the device's binding of unit 0 stays true.
        api.BindTexture(GLESApi::kTextureUnits - 1, record != nullptr ? record->name : 0, 2);
        std::array<GLint, 3> values = {};
        api.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &values[0]);
        api.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &values[1]);
        api.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &values[2]);
        api.ActiveTextureUnit(0);
        return values;
    };
    using Values = std::array<GLint, 3>;
    EXPECT_EQ(read(m_Texture), (Values{GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE})) << "the fixture's point, clamped set";

    struct Step
    {
        int32_t filter, wrap;
        Values expected;
    };
    // The repeated first step takes the path where nothing changed. The next ones change the wrap
    // alone, then the filter alone, and the last changes both, so a comparison that missed one
    // field would show.
    const Step steps[] = {
        {1, 0, {GL_LINEAR, GL_LINEAR, GL_REPEAT}},        {1, 0, {GL_LINEAR, GL_LINEAR, GL_REPEAT}},
        {1, 1, {GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE}}, {0, 1, {GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE}},
        {1, 0, {GL_LINEAR, GL_LINEAR, GL_REPEAT}},
    };
    for (const Step& step : steps)
    {
        m_Device->SetTextureParams(m_Texture, 2, step.filter, step.wrap, 1, 0.0f, false, 0, 0);
        EXPECT_EQ(read(m_Texture), step.expected) << "filter " << step.filter << ", wrap " << step.wrap;
    }

    // Parameters set before the first upload: its allocation makes the
    // filters nearest, and the same set afterwards must make them bilinear.
    const TextureID fresh = m_Device->CreateTextureID();
    m_Device->SetTextureParams(fresh, 2, 1, 0, 1, 0.0f, false, 0, 0);
    const uint8_t data[8] = {};
    m_Device->UploadTexture2D(fresh, 2, data, sizeof(data), 2, 2, 2, 1, 0, 0, 0);
    // The allocation replaces the filters but leaves the wrap at repeat, as it was set before the
    // upload.
    EXPECT_EQ(read(fresh), (Values{GL_NEAREST, GL_NEAREST, GL_REPEAT}));
    // The same arguments as before the upload. If the record still held bilinear from that first
    // call, this one would be skipped and GL would stay at nearest.
    m_Device->SetTextureParams(fresh, 2, 1, 0, 1, 0.0f, false, 0, 0);
    EXPECT_EQ(read(fresh), (Values{GL_LINEAR, GL_LINEAR, GL_REPEAT}));
    m_Device->DeleteTexture(fresh);

    // A render surface's texture, its parameters set by the surface layer.
    m_Device->SetTextureParams(m_SurfaceTexture, 2, 0, 0, 1, 0.0f, false, 0, 0);
    EXPECT_EQ(read(m_SurfaceTexture), (Values{GL_NEAREST, GL_NEAREST, GL_REPEAT}));
}

// Runs without the fixture and so installs the caps, hooks and factory itself. The API number
// chosen in the shell is mapped to a device type, and the device made from it must report the
// matching renderer and level.
TEST(GlesDeviceCreation, FactoryMakesTheDeviceForTheSelectedAPI)
{
    struct Case
    {
        int32_t api;
        int32_t type;
        GLDeviceLevel level;
    };
    const Case cases[] = {{3, kGfxRendererOpenGLES3, kGLLevelES3}, {2, kGfxRendererOpenGLES2, kGLLevelES2}};
    GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
    GfxDeviceHostHooks hooks;
    hooks.createGLESDevice = &CreateGfxDeviceGLES;
    SetGfxDeviceHostHooks(hooks);
    RegisterGfxDeviceGLES();
    for (const Case& c : cases)
    {
        GLESTestShell shell;
        shell.SetSelectedRenderingAPI(c.api);
        SetGLESShellServices(&shell);
        GfxDevice* device = CreateGfxDeviceOfType(GetGfxDeviceTypeForRenderingAPI(c.api));
        ASSERT_NE(device, nullptr) << c.api;
        EXPECT_EQ(device->GetRenderer(), c.type);
        EXPECT_EQ(static_cast<GfxDeviceGLES*>(device)->GetLevel(), c.level);
        // The device is deleted before its shell shuts down, and the pointer is cleared before the
        // shell leaves scope at the end of the pass.
        KORVA_DELETE(device, MemLabel::GfxDevice);
        shell.Shutdown();
        SetGLESShellServices(nullptr);
    }
    // The maker and the hooks outlive this test unless they are cleared, and a later test in the
    // same process would find them set.
    SetGfxDeviceGLESMaker(nullptr);
    SetGfxDeviceHostHooks({});
    GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
}

// The device takes ownership of the pointer it is given. The destructor counts into a local of the
// test, so the check needs no access to the freed object; a null pointer must be accepted as well.
TEST_F(GlesDeviceFrame, DestroySubProgramFreesIt)
{
    struct CountedSubProgram : SubProgram
    {
        explicit CountedSubProgram(int& destroyed) : m_Destroyed(destroyed) {}
        ~CountedSubProgram() override { ++m_Destroyed; }
        int& m_Destroyed;
    };
    int destroyed = 0;
    m_Device->DestroySubProgram(new CountedSubProgram(destroyed));
    EXPECT_EQ(destroyed, 1);
    m_Device->DestroySubProgram(nullptr);
}
