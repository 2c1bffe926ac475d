// The Metal display surface over the stand-in: the textures each
// configuration makes, what the engine's records wrap, the final blit and the
// presents, checked by the stand-in's recorded calls and the presented
// drawables' bytes (no Metal pixels exist here beyond clears and copies).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/Korva/DisplayManager.h"
#include "Classes/Korva/DisplaySurfaceMTL.h"
#include "Classes/Korva/EAGLShellServices.h"
#include "Classes/Korva/KorvaMetalShellServices.h"
#include "Classes/Korva/ScreenManagerIPhone.h"
#include "Classes/Korva/SurfaceGlue.h"
#include "Classes/Korva/Tests/RecordingCameras.h"
#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalObject.h"
#include "Platform/Metal/MetalResources.h"
#include "Platform/QuartzCore/Layers.h"
#include "Platform/QuartzCore/MetalDrawables.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Device.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalDisplay.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Textures/LowerResBlitTexture.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
// The screen's blit texture is a texture object.
const ::testing::Environment* const s_BlitEnvironment = KORVA_TEST_ENVIRONMENT(new texture_testing::TextureClassesEnvironment());

// What the present listener keeps of one drawable. The first pixel and the uniform flag together
// stand for the whole image, so no copy of the pixels is needed.
struct PresentedFrame
{
    uint64_t width = 0;
    uint64_t height = 0;
    uint32_t pixelFormat = 0;
    // The first four bytes as they lie in memory, blue first for the BGRA formats used here.
    std::vector<uint8_t> firstPixel;
    // Starts true and is cleared for good by the first pixel that differs from the first one.
    bool uniform = true;
};

// The clear colour of ClearFrame times 255 in BGRA order: 0.6 gives 153, 0.4 gives 102, 0.2 gives
// 51 and alpha 0.8 gives 204. Change it together with the colours passed to Clear.
const std::vector<uint8_t> kClearBGRA = {153, 102, 51, 204};

// Counts lines that contain the part, not occurrences: a line holding it twice counts once.
size_t CountLines(const std::vector<std::string>& trace, const std::string& part)
{
    return static_cast<size_t>(
        std::count_if(trace.begin(), trace.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; }));
}

// Views an engine record as the Metal one to reach its textures. The cast is unchecked, so the
// record must come from the Metal device, and a null surface must not be passed.
const RenderSurfaceMetal& Real(const RenderSurfaceBase* surface)
{
    return *static_cast<const RenderSurfaceMetal*>(surface);
}

// A 32 x 16 main screen whose game view has the QuartzCore framework's Metal
// layer, the shell's Metal services installed and the device made by the
// test (direct unless asked).
class MetalDisplaySurface : public ::testing::Test
{
protected:
    // The order matters: the Metal API is chosen before the view is made, so that the view gets a
    // Metal layer, and the services and the device factory are in place before a test calls
    // StartDevice.
    void SetUp() override
    {
        ResetMetalStandInForTests();
        // The baseline for the leak check in TearDown, taken after the reset and before the
        // fixture makes its view and services.
        m_Live = MetalLiveObjectsTotal();
        DisplayManager::Destroy();
        InstallQuartzCoreFramework();
        GetEAGLShellServices().SetSelectedRenderingAPI(apiMetal);
        KorvaRenderingView::InitializeForAPI(apiMetal);
        // The system size behind the 32 and 16 in the tests. The view copies these bounds, so a
        // test that turns the screen has to set both.
        UIScreen::Main().bounds = UIRect{0.0, 0.0, 32.0, 16.0};
        m_View = std::make_unique<KorvaRenderingView>();
        m_View->bounds = UIScreen::Main().bounds;
        m_Main = DisplayManager::Instance().mainDisplay();
        m_Main->createWithWindowAndView(&m_Window, m_View.get());
        m_Page = std::make_unique<KorvaMetalShellServices>();
        m_Page->SetPresentListener(
            [this](const uint8_t* pixels, uint64_t width, uint64_t height, uint64_t bytesPerRow, uint32_t format)
            {
                // Built in a local without the lock, which is then held just for the push.
                PresentedFrame frame;
                frame.width = width;
                frame.height = height;
                frame.pixelFormat = format;
                frame.firstPixel.assign(pixels, pixels + 4);
                // Rows are stepped by bytesPerRow and not by width * 4, so padding at a row's end
                // is not compared. The pixel x = 3, y = 2 is read at 2 * bytesPerRow + 12.
                for (uint64_t y = 0; y < height; ++y)
                {
                    for (uint64_t x = 0; x < width; ++x)
                        frame.uniform = frame.uniform && std::equal(pixels, pixels + 4, pixels + y * bytesPerRow + x * 4);
                }
                const std::lock_guard<std::mutex> lock(m_Mutex);
                m_Frames.push_back(frame);
            });
        SetMetalShellServices(m_Page.get());
        GfxDeviceHostHooks hooks;
        // Only the factory is installed here. The device is made by StartDevice, so each test
        // picks its threading mode.
        hooks.createMetalDevice = &CreateGfxDeviceMetal;
        SetGfxDeviceHostHooks(hooks);
        InitRenderingMTL();
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test body early with its device still running, and TearDown
        // runs even then, so the device is stopped here.
        if (IsGfxDevice())
            StopDevice();
        // The display was given a bare pointer to the view, so the displays go before the view is
        // destroyed.
        DisplayManager::Destroy();
        SetDisplaySurfaceSteps(apiMetal, DisplaySurfaceSteps());
        m_View.reset();
        SetGfxDeviceHostHooks(GfxDeviceHostHooks());
        // The services are unregistered first, so the global pointer does not outlive the page.
        SetMetalShellServices(nullptr);
        m_Page.reset();
        RemoveQuartzCoreFramework();
        UIScreen::Main() = UIScreen();
        GetEAGLShellServices().SetSelectedRenderingAPI(0);
        // The result is dropped: the call empties the record of this test's lines.
        TakeMetalTrace();
        // A texture, drawable or other Metal object that a test retained and did not release shows
        // up here as a higher count.
        EXPECT_EQ(MetalLiveObjectsTotal(), m_Live);
        const std::vector<std::string> errors = TakeMetalValidationErrors();
        // The message is evaluated just on failure, so front() is not reached with an empty list.
        EXPECT_TRUE(errors.empty()) << errors.front();
    }

    // Keeps the current threading mode for StopDevice to put back. Pair each call with a
    // StopDevice: a second start in between would overwrite the kept mode. Callers check the
    // result for null.
    GfxDevice* StartDevice(int32_t mode = kGfxThreadingModeDirect)
    {
        SetSelectedRenderingAPI(apiMetal);
        m_Mode = GetCurrentGfxThreadingMode();
        SetGfxThreadingMode(mode);
        return InitializeGfxDevice(0);
    }
    // Finish comes first so that frames still queued on the worker are carried out before the
    // device is destroyed. The blitter is released after the device and before the services shut
    // down.
    void StopDevice()
    {
        GetGfxDevice().Finish();
        DestroyGfxDevice();
        ReleaseMetalBlitter();
        SetGfxThreadingMode(m_Mode);
        SetSelectedRenderingAPI(0);
        m_Page->Shutdown();
    }
    // What the game view does on a re-creation, holding the device.
    KorvaDisplaySurfaceMTL& Recreate(int32_t samples, int32_t width, int32_t height, int32_t srgb = 0)
    {
        // Held to the end of the method, so it covers the new back buffer as well as the
        // re-creation; a threaded device has no turn between the two.
        const ScopedDisplayDeviceOwnership ownership;
        // A width and height of -1 mean the system size. The last value asks for a cache-backed
        // target and stays 0 here.
        m_Main->recreateSurface(RenderingSurfaceParams{samples, width, height, srgb, 0, 0});
        KorvaDisplaySurfaceMTL& surface = *m_Main->surfaceMTL();
        // The device is pointed at the records the re-creation left in the surface, so the next
        // frame draws into them.
        KorvaSetDisplayBackBuffer(surface.engineColorBuffer, surface.engineDepthBuffer);
        return surface;
    }
    // One whole frame. Its clear colour is the one kClearBGRA expects.
    static void ClearFrame(GfxDevice& device)
    {
        device.BeginFrame();
        device.Clear(7, ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f), 1.0f, 0);
        device.PresentFrame();
    }
    std::vector<PresentedFrame> Frames()
    {
        // Presents may reach the listener after PresentFrame has returned, so the device is waited
        // for before the frames are read.
        if (m_Page->KorvaGetMetalDevice() != nullptr)
            m_Page->KorvaGetMetalDevice()->WaitUntilIdle();
        const std::lock_guard<std::mutex> lock(m_Mutex);
        // Returned by value under the lock, so the caller's list does not change with later
        // presents.
        return m_Frames;
    }
    // An unchecked cast that relies on SetUp having chosen the Metal API before it made the view.
    CAMetalLayer& Layer() { return *static_cast<CAMetalLayer*>(m_View->layer()); }
    // The next case of a table starts from a display of its own.
    void NewMainDisplay()
    {
        DisplayManager::Destroy();
        // The old pointer belonged to the destroyed manager and is fetched anew. Surface
        // references from Recreate end here too, which is why each case takes its own. The view is
        // kept, and with it the layer.
        m_Main = DisplayManager::Instance().mainDisplay();
        m_Main->createWithWindowAndView(&m_Window, m_View.get());
    }

    int64_t m_Live = 0;
    // The threading mode from before StartDevice; it has a meaning only between StartDevice and
    // StopDevice.
    int32_t m_Mode = 0;
    UIWindow m_Window;
    std::unique_ptr<KorvaRenderingView> m_View;
    // Not owned: it belongs to the DisplayManager and is replaced by NewMainDisplay.
    DisplayConnection* m_Main = nullptr;
    std::unique_ptr<KorvaMetalShellServices> m_Page;
    // Guards m_Frames between the listener's push and the copy in Frames. The tests' loops clear
    // the list before they start a device.
    std::mutex m_Mutex;
    std::vector<PresentedFrame> m_Frames;
};

// Every frame's drawable holds the frame's clear, whole, in BGRA8, direct and
// threaded alike: the engine renders straight into the drawable.
TEST_F(MetalDisplaySurface, FramesPresentTheClearInTheDrawable)
{
    struct Case
    {
        int32_t mode;
        // The client threading state expected once the device runs: 0 when direct, 1 with a
        // worker.
        int32_t clientState;
    };
    const Case cases[] = {{kGfxThreadingModeDirect, 0}, {kGfxThreadingModeThreaded, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        m_Frames.clear();
        GfxDevice* device = StartDevice(c.mode);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(GetClientThreadingState(), c.clientState);
        // No samples at the system size needs neither a target nor a multisampled texture, so the
        // clear lands in the drawable itself.
        Recreate(0, -1, -1);
        for (int32_t frame = 0; frame < 5; ++frame)
            ClearFrame(*device);
        // Stopping finishes the device first, so all five frames have been carried out, in
        // threaded mode too, when they are counted.
        StopDevice();
        const std::vector<PresentedFrame> frames = Frames();
        ASSERT_EQ(frames.size(), 5u);
        for (const PresentedFrame& frame : frames)
        {
            EXPECT_EQ(frame.width, 32u);
            EXPECT_EQ(frame.height, 16u);
            EXPECT_EQ(frame.firstPixel, kClearBGRA);
            EXPECT_TRUE(frame.uniform);
        }
        NewMainDisplay();
    }
    // The page's own count runs on across both cases and both stops, while m_Frames starts empty
    // in each: 2 cases of 5 frames make 10.
    EXPECT_EQ(m_Page->GetPresentCount(), 10);
}

// A turned screen while the device runs on its worker: the re-creation takes
// the device's ownership, and the frames after it are of the new size.
TEST_F(MetalDisplaySurface, ARecreationWhileThreadedChangesTheFrameSize)
{
    GfxDevice* device = StartDevice(kGfxThreadingModeThreaded);
    ASSERT_NE(device, nullptr);
    Recreate(0, -1, -1);
    ClearFrame(*device);
    ClearFrame(*device);
    UIScreen::Main().bounds = UIRect{0.0, 0.0, 16.0, 32.0};
    // The view does not follow the screen by itself here, so its bounds are set as well before the
    // surface is re-created.
    m_View->bounds = UIScreen::Main().bounds;
    KorvaDisplaySurfaceMTL& surface = Recreate(0, -1, -1);
    EXPECT_EQ(surface.systemWidth, 16u);
    EXPECT_EQ(surface.engineColorBuffer->height, 32);
    ClearFrame(*device);
    ClearFrame(*device);
    StopDevice();
    const std::vector<PresentedFrame> frames = Frames();
    ASSERT_EQ(frames.size(), 4u);
    // Frames arrive in the order they were presented: 0 and 1 are from before the turn at 32 x 16,
    // 2 and 3 from after it at 16 x 32.
    for (size_t i = 0; i < frames.size(); ++i)
    {
        EXPECT_EQ(frames[i].width, i < 2 ? 32u : 16u) << i;
        EXPECT_EQ(frames[i].height, i < 2 ? 16u : 32u) << i;
        EXPECT_EQ(frames[i].firstPixel, kClearBGRA) << i;
        EXPECT_TRUE(frames[i].uniform) << i;
    }
}

// The configurations of the surface's rows: which textures exist, what the
// engine's colour record renders into and resolves to, whether the final blit
// runs, the pixel format throughout.
TEST_F(MetalDisplaySurface, EachConfigurationRendersWhereItShould)
{
    struct Case
    {
        const char* name;
        int32_t samples;
        int32_t width;
        int32_t height;
        int32_t srgb;
        // Whether the device says it supports 2 samples, which matters to the row that asks for 2.
        bool deviceHasTwo;
        // Whether a separate target texture, and with it the final blit, is expected. That is so
        // in the rows whose size differs from the screen's.
        bool target;
        // The sample count the textures should really get, which can differ from the one asked
        // for; 0 means no multisampled texture.
        uint64_t msaaSamples;
        uint32_t format;
    };
    // The third row traced: 2 samples are asked for and refused, so the textures get 4. At 16 x 8
    // the engine renders into the multisampled texture, resolves into the target, and the blit
    // draws the target into the 32 x 16 drawable.
    const Case cases[] = {
        {"system size, no samples: the drawable itself", 0, -1, -1, 0, true, false, 0, 80},
        {"system size, 4 samples: resolved into the drawable", 4, -1, -1, 0, true, false, 4, 80},
        {"half size, 2 samples, the device has no 2: 4", 2, 16, 8, 0, false, true, 4, 80},
        {"sRGB: 81 throughout", 4, 16, 8, 1, true, true, 4, 81},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Frames.clear();
        // Set before the surface is created, because the sample count is settled there.
        m_Page->KorvaGetMetalDevice()->SetSampleCountSupported(2, c.deviceHasTwo);
        GfxDevice* device = StartDevice();
        ASSERT_NE(device, nullptr);
        KorvaDisplaySurfaceMTL& surface = Recreate(c.samples, c.width, c.height, c.srgb);
        EXPECT_EQ(surface.layerPixelFormat, c.format);
        EXPECT_EQ(Layer().pixelFormat, c.format);
        EXPECT_FALSE(Layer().framebufferOnly);
        EXPECT_EQ(Layer().device, m_Page->KorvaGetMetalDevice());
        // Fatal on a mismatch, since the block below dereferences the target.
        ASSERT_EQ(surface.targetTexture != nullptr, c.target);
        ASSERT_EQ(surface.msaaTexture != nullptr, c.msaaSamples != 0);
        if (c.target)
        {
            EXPECT_EQ(surface.targetTexture->label(), "targetColorRT");
            EXPECT_EQ(surface.targetTexture->pixelFormat(), c.format);
        }
        if (c.msaaSamples != 0)
        {
            EXPECT_EQ(surface.msaaTexture->label(), "targetAAColorRT");
            EXPECT_EQ(surface.msaaTexture->sampleCount(), c.msaaSamples);
            EXPECT_EQ(surface.msaaTexture->pixelFormat(), c.format);
            EXPECT_EQ(surface.depthTexture->sampleCount(), c.msaaSamples);
        }
        ASSERT_NE(surface.depthTexture, nullptr);
        EXPECT_EQ(surface.depthTexture->pixelFormat(), 252u);
        EXPECT_EQ(surface.stencilTexture->pixelFormat(), 253u);
        EXPECT_EQ(Real(surface.engineDepthBuffer).texture, surface.depthTexture);
        EXPECT_EQ(Real(surface.engineDepthBuffer).stencilTexture, surface.stencilTexture);

        // The drawable is taken here and given up in PresentFrame, so the records that point at
        // its texture can be checked just between the two.
        device->BeginFrame();
        ASSERT_NE(surface.drawableTexture, nullptr);
        const RenderSurfaceMetal& color = Real(surface.engineColorBuffer);
        EXPECT_EQ(Real(surface.systemColorBuffer).texture, surface.drawableTexture);
        if (c.target)
        {
            // With samples the engine draws into the multisampled texture and the target receives
            // the resolve; without them it draws into the target and nothing is resolved.
            EXPECT_EQ(color.texture, c.msaaSamples != 0 ? surface.msaaTexture : surface.targetTexture);
            EXPECT_EQ(color.resolveTexture, c.msaaSamples != 0 ? surface.targetTexture : nullptr);
            EXPECT_EQ(color.width, c.width);
        }
        else
        {
            EXPECT_EQ(color.texture, c.msaaSamples != 0 ? surface.msaaTexture : surface.drawableTexture);
            EXPECT_EQ(color.resolveTexture, c.msaaSamples != 0 ? surface.drawableTexture : nullptr);
            EXPECT_EQ(color.width, 32);
        }
        EXPECT_EQ(device->GetBackBufferColorSurface(), surface.engineColorBuffer);
        EXPECT_EQ(surface.drawableTexture->pixelFormat(), c.format);
        device->Clear(7, ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f), 1.0f, 0);
        // Drops the lines up to and including the clear, so the trace below holds what
        // PresentFrame did and no more.
        TakeMetalTrace();
        device->PresentFrame();
        const std::vector<std::string> trace = TakeMetalTrace();
        EXPECT_EQ(surface.currentDrawable, nullptr);
        EXPECT_EQ(surface.drawableTexture, nullptr);
        // The blit's pass and its six indices, before the present and the commit.
        EXPECT_EQ(
            CountLines(trace, "newRenderPipelineStateWithDescriptor:(vertex vprog fragment fshader color0 " + std::to_string(c.format)),
            c.target ? 1u : 0u);
        if (c.target)
        {
            EXPECT_EQ(CountLines(trace, "setFragmentTexture:" + MetalTraceObject(surface.targetTexture) + " atIndex:0"), 1u)
                << "the blit samples the resolved target";
        }
        EXPECT_EQ(CountLines(trace, "drawIndexedPrimitives"), c.target ? 1u : 0u);
        // Finds the first line with the part. The iterators point into one vector, so comparing
        // them compares the order of the calls.
        const auto at = [&](const std::string& part)
        { return std::find_if(trace.begin(), trace.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; }); };
        ASSERT_NE(at("presentDrawable"), trace.end());
        ASSERT_NE(at("commit"), trace.end());
        EXPECT_LT(at("presentDrawable"), at("commit"));
        if (c.target)
        {
            // A missing draw would give end(), which lies after the present, so this fails then as
            // well.
            EXPECT_LT(at("drawIndexedPrimitives"), at("presentDrawable"));
        }
        StopDevice();
        const std::vector<PresentedFrame> frames = Frames();
        ASSERT_EQ(frames.size(), 1u);
        // 32 even in the rows that render at 16: the drawable keeps the system size.
        EXPECT_EQ(frames[0].width, 32u);
        EXPECT_EQ(frames[0].pixelFormat, c.format);
        // Without a target the clear (resolved when multisampled) is the
        // drawable's; the blit's draw is recorded only.
        if (!c.target)
        {
            EXPECT_EQ(frames[0].firstPixel, kClearBGRA);
        }
        NewMainDisplay();
    }
}

// A layer that gives no drawable: the frame's surfaces keep their state and
// nothing is presented; the next frame with a drawable presents again.
TEST_F(MetalDisplaySurface, AMissingDrawableKeepsTheStateAndPresentsNothing)
{
    GfxDevice* device = StartDevice();
    ASSERT_NE(device, nullptr);
    KorvaDisplaySurfaceMTL& surface = Recreate(0, -1, -1);
    // The pool's one drawable is out.
    Layer().drawables->SetWaitLimit(std::chrono::milliseconds(1));
    // With one drawable in the pool and a wait of 1 ms, the frame below gives up quickly instead
    // of blocking while the test holds it.
    Layer().drawables->SetMaximumDrawableCount(1);
    CAMetalDrawable* held = nullptr;
    {
        // The pool drops the autoreleased reference at the end of this block, which leaves the
        // test's own retain as the one released further down.
        const AutoreleasePool pool;
        held = MTLRetain(Layer().nextDrawable());
    }
    ASSERT_NE(held, nullptr);
    RenderSurfaceBase* color = surface.engineColorBuffer;
    const TextureID id = color->textureID;
    device->BeginFrame();
    EXPECT_EQ(surface.currentDrawable, nullptr);
    EXPECT_EQ(surface.engineColorBuffer, color);
    EXPECT_EQ(color->textureID, id);
    TakeMetalTrace();
    device->PresentFrame();
    EXPECT_EQ(CountLines(TakeMetalTrace(), "presentDrawable"), 0u);
    // Gives the drawable back to the pool, so the next frame can get one.
    held->release();
    ClearFrame(*device);
    StopDevice();
    // Two frames were run, and just the second had a drawable to present.
    EXPECT_EQ(Frames().size(), 1u);
}

// A drawable without a texture: the cameras drawing into the display go to the
// back buffer, the drawable is still presented (without pixels), and with the
// next drawable the back buffer they follow is that drawable's texture.
TEST_F(MetalDisplaySurface, ADrawableWithoutATextureDetachesTheCameras)
{
    struct Case
    {
        const char* name;
        // Whether an ordinary frame comes first, so that the records already hold a texture from
        // an earlier drawable.
        bool normalFrameFirst;
    };
    const Case cases[] = {{"after a frame", true}, {"the first frame", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Frames.clear();
        GfxDevice* device = StartDevice();
        ASSERT_NE(device, nullptr);
        KorvaDisplaySurfaceMTL& surface = Recreate(0, -1, -1);
        if (c.normalFrameFirst)
            ClearFrame(*device);
        RecordingCameras cameras;
        RenderSurfaceBase elsewhere = {};
        // Camera 0 uses both display buffers, camera 1 neither, camera 2 the depth buffer alone.
        // Sharing either buffer is enough to be detached, hence the expected indices 0 and 2.
        cameras.cameras = {
            {surface.engineColorBuffer, surface.engineDepthBuffer}, {&elsewhere, nullptr}, {nullptr, surface.engineDepthBuffer}};
        SetCameraServices(&cameras);
        // An ordinary frame's present must be counted before the number is read, or the difference
        // at the end would be one too high.
        m_Page->KorvaGetMetalDevice()->WaitUntilIdle();
        const int64_t presented = Layer().drawables->PresentedCount();
        // Affects one drawable: the frame after it gets a texture again.
        Layer().drawablesWithoutTexture = 1;
        RenderSurfaceBase* color = surface.engineColorBuffer;
        const TextureID id = color->textureID;
        device->BeginFrame();
        EXPECT_NE(surface.currentDrawable, nullptr);
        EXPECT_EQ(surface.drawableTexture, nullptr);
        EXPECT_EQ(cameras.reset, (std::vector<size_t>{0, 2}));
        // With nothing: the camera follows the device's back buffer.
        EXPECT_EQ(cameras.cameras[0].color, nullptr);
        EXPECT_EQ(cameras.cameras[0].depth, nullptr);
        EXPECT_EQ(cameras.cameras[2].depth, nullptr);
        EXPECT_EQ(cameras.cameras[1].color, &elsewhere);
        EXPECT_EQ(surface.engineColorBuffer, color);
        EXPECT_EQ(color->textureID, id) << "the frame's surfaces are left as they were";
        device->Clear(7, ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f), 1.0f, 0);
        TakeMetalTrace();
        device->PresentFrame();
        EXPECT_EQ(CountLines(TakeMetalTrace(), "presentDrawable"), 1u);
        EXPECT_EQ(surface.currentDrawable, nullptr);

        cameras.reset.clear();
        device->BeginFrame();
        ASSERT_NE(surface.drawableTexture, nullptr);
        EXPECT_TRUE(cameras.reset.empty()) << "a drawable with a texture detaches nothing";
        // The camera is not attached again; its empty target already leads to the back buffer,
        // which now has the new drawable's texture.
        EXPECT_EQ(cameras.cameras[0].color, nullptr);
        ASSERT_EQ(device->GetBackBufferColorSurface(), surface.engineColorBuffer);
        EXPECT_EQ(Real(surface.engineColorBuffer).texture, surface.drawableTexture) << "the back buffer is the new drawable's";
        device->Clear(7, ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f), 1.0f, 0);
        device->PresentFrame();
        // The services are a local of this case, so the global pointer is cleared before they go
        // out of scope.
        SetCameraServices(nullptr);
        StopDevice();
        const std::vector<PresentedFrame> frames = Frames();
        ASSERT_EQ(frames.size(), c.normalFrameFirst ? 2u : 1u) << "the texture-less drawable hands no pixels";
        EXPECT_EQ(frames.back().firstPixel, kClearBGRA);
        EXPECT_EQ(Layer().drawables->PresentedCount() - presented, 2) << "the texture-less drawable and the next";
        EXPECT_EQ(Layer().drawables->DrawablesOut(), 0);
        NewMainDisplay();
    }
}

// The final blit through the screen's blit texture: the source's size, its
// texel height negative on Metal (positive on OpenGL ES), the target sampled
// under the blit texture's identifier.
TEST_F(MetalDisplaySurface, TheBlitTextureTakesTheSourceWithANegativeTexelHeight)
{
    GfxDevice* device = StartDevice();
    ASSERT_NE(device, nullptr);
    SetScreenManagerFactory(&ScreenManagerIPhone::Create);
    CreateScreenManager();
    // Made with the device, which gives its identifier.
    LowerResBlitTexture* blit = GetScreenManager().GetLowerResBlitTexture();
    ASSERT_NE(blit, nullptr);
    const KorvaDisplaySurfaceMTL& surface = Recreate(0, 16, 8);
    ASSERT_NE(surface.targetTexture, nullptr);
    TakeMetalTrace();
    ClearFrame(*device);
    const std::vector<std::string> trace = TakeMetalTrace();
    EXPECT_EQ(blit->GetDataWidth(), 16);
    EXPECT_EQ(blit->GetDataHeight(), 8);
    // One over the source's size: 16 wide gives 1/16, 8 high gives 1/8, with the sign turned for
    // Metal.
    EXPECT_EQ(blit->GetTexelSize(), Vector2f(1.0f / 16.0f, -1.0f / 8.0f));
    EXPECT_EQ(CountLines(trace, "setFragmentTexture:" + MetalTraceObject(surface.targetTexture) + " atIndex:0"), 1u);
    EXPECT_EQ(CountLines(trace, "drawIndexedPrimitives"), 1u);

    struct Case
    {
        int32_t api;
        float texelHeight;
    };
    // A source of 2 x 4 gives a texel of 0.5 by 0.25; between the APIs just the sign of the height
    // changes.
    const Case cases[] = {{apiMetal, -0.25f}, {3, 0.25f}, {2, 0.25f}};
    for (const Case& c : cases)
    {
        SetBlitTextureSource(*blit, c.api, 0, 2, 4);
        EXPECT_EQ(blit->GetTexelSize(), Vector2f(0.5f, c.texelHeight)) << c.api;
    }
    // Destroyed while the device still exists, because the blit texture's identifier came from it.
    DestroyScreenManager();
    SetScreenManagerFactory(nullptr);
    StopDevice();
}

// The engine's display queries find the Metal record set up between frames
// (no drawable held then): they re-create nothing.
TEST_F(MetalDisplaySurface, DisplayQueriesBetweenFramesKeepTheSurface)
{
    ASSERT_NE(StartDevice(), nullptr);
    KorvaDisplaySurfaceMTL& surface = Recreate(4, 16, 8);
    MTLTexture* target = surface.targetTexture;
    int32_t width = 0, height = 0;
    // The answer is the 16 x 8 the engine renders at, not the screen's 32 x 16.
    KorvaGetDisplayRenderingExtents(&UIScreen::Main(), width, height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    // The same pointer as before the query shows that the target was not made again.
    EXPECT_EQ(surface.targetTexture, target);
    EXPECT_EQ(surface.antiAliasingSamples, 4);
    StopDevice();
}

// No Metal texture cache exists on this platform: a cache-backed target is a
// texture of its own, at the system size too.
TEST_F(MetalDisplaySurface, ACacheTargetFallsBackToAnOwnTexture)
{
    ASSERT_NE(StartDevice(), nullptr);
    {
        const ScopedDisplayDeviceOwnership ownership;
        // Called directly because Recreate passes 0 for the last value; the 1 asks for the
        // cache-backed target.
        m_Main->recreateSurface(RenderingSurfaceParams{0, -1, -1, 0, 0, 1});
    }
    const KorvaDisplaySurfaceMTL& surface = *m_Main->surfaceMTL();
    EXPECT_EQ(surface.textureCache, nullptr);
    // Without the cache request this size gets no target at all, as in the first row of the
    // configurations test.
    ASSERT_NE(surface.targetTexture, nullptr);
    EXPECT_EQ(surface.targetTexture->label(), "targetColorRT");
    EXPECT_EQ(surface.targetTexture->width(), 32u);
    EXPECT_EQ(Real(surface.engineColorBuffer).texture, surface.targetTexture);
    StopDevice();
}

// When the device answers the query, its answer counts. When it does not, 1 and 4 are taken as
// supported and the other counts tried here are not.
TEST_F(MetalDisplaySurface, TheSampleCountQueryFallsBackToOneAndFour)
{
    MTLDevice* device = m_Page->KorvaGetMetalDevice();
    struct Case
    {
        bool answers;
        int32_t count;
        bool supported;
    };
    // A count of 2 shows the difference: true when the device answers, false when it does not.
    const Case cases[] = {{true, 2, true}, {true, 8, false}, {false, 1, true}, {false, 2, false}, {false, 4, true}, {false, 8, false}};
    for (const Case& c : cases)
    {
        device->SetAnswersSampleCountQuery(c.answers);
        EXPECT_EQ(SupportsSampleCountMTL(device, c.count), c.supported) << c.answers << " " << c.count;
    }
    device->SetAnswersSampleCountQuery(true);
}

// The device's records over outside textures: the empty form, the wrapped
// form with its identifier bound, and the outside-texture reset.
TEST_F(MetalDisplaySurface, NativeRecordsTakeTheDescriptorAndTheIdentifier)
{
    ASSERT_NE(StartDevice(), nullptr);
    DisplaySurfaceDesc desc;
    desc.width = 8;
    desc.height = 4;
    // Above the limit on purpose: the empty record below reports 1 sample, and the wrapped one is
    // cut from 9 to 4.
    desc.samples = 9;
    RenderSurfaceBase* empty = CreateRenderSurfaceForNativeMetal(true, desc);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->flags, 0x40u);
    EXPECT_EQ(empty->samples, 1);
    EXPECT_EQ(empty->depth, 0);
    EXPECT_EQ(empty->backBuffer, 1);
    auto* descriptor = new MTLTextureDescriptor();
    MTLTexture* texture = m_Page->KorvaGetMetalDevice()->newTextureWithDescriptor(descriptor);
    // The texture is already made, so the test's reference to the descriptor is no longer needed.
    descriptor->release();
    // Fills the existing record in place and returns the same pointer, so whoever holds the record
    // sees the texture.
    RenderSurfaceBase* wrapped = WrapColorTextureMTL(empty, texture, nullptr, desc);
    EXPECT_EQ(wrapped, empty);
    EXPECT_NE(wrapped->textureID, 0u);
    EXPECT_EQ(wrapped->flags, 0u);
    EXPECT_EQ(wrapped->samples, 4) << "clamped to 4";
    EXPECT_EQ(wrapped->depth, 1);
    EXPECT_EQ(Real(wrapped).texture, texture);
    // Kept in a local because the reset below sets the record's identifier to 0, while the test
    // still has to delete the texture under it.
    const TextureID id = wrapped->textureID;
    EXPECT_EQ(WrapColorTextureMTL(wrapped, texture, nullptr, desc)->textureID, id) << "the identifier is kept";
    EXPECT_EQ(UpdateRenderSurfaceFromNativeMetal(wrapped, true, 2, 0, 0, 0x40, desc)->flags, 0x40u);
    EXPECT_EQ(wrapped->textureID, 0u);
    GetGfxDevice().DeleteTexture(id);
    DestroyEngineSurface(wrapped);
    // The test's own reference from newTextureWithDescriptor; left out, it would raise the live
    // object count that TearDown compares.
    texture->release();
    StopDevice();
}
} // namespace
