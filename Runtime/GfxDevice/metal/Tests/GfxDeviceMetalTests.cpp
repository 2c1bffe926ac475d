#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalResources.h"
#include "Platform/QuartzCore/MetalDrawables.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalDrawableFrame.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestDevice.h"

namespace
{
// A shell over the stand-in: one display whose layer hands out a drawable
// each frame; the colour surface wraps the drawable's texture.
class StandInMetalShell : public MetalShellServices
{
public:
    StandInMetalShell(MTLDevice* device, MTLCommandQueue* queue) : m_Device(device), m_Queue(queue)
    {
        drawables = std::make_shared<CAMetalDrawablePool>();
        drawables->SetDevice(device);
        drawables->SetDrawableSize(16, 8);
        drawables->SetPresentListener(
            [this](const uint8_t* pixels, uint64_t, uint64_t, uint64_t, uint32_t)
            {
                const std::lock_guard<std::mutex> lock(mutex);
                presentedFirstPixels.emplace_back(pixels, pixels + 4);
            });
        std::memset(&color, 0, sizeof(color));
        color.colorSurface = 1;
        color.backBuffer = 1;
        color.width = 16;
        color.height = 8;
        color.samples = 1;
    }

    MTLDevice* KorvaGetMetalDevice() override { return m_Device; }
    MTLCommandQueue* KorvaGetMainDisplayMetalObject() override { return m_Queue; }
    NSBundle* KorvaGetMetalBundle() override { return MetalStandInBundle(); }
    void KorvaStartFrameRendering() override { m_Frame.Start(*drawables, color); }
    void KorvaEndFrameRendering() override { m_Frame.End(color); }
    RenderSurfaceBase* KorvaGetMainDisplayColorSurface() override { return &color; }
    void KorvaNotifyPresent() override { ++presents; }

    std::shared_ptr<CAMetalDrawablePool> drawables;
    RenderSurfaceMetal color;
    int32_t presents = 0;
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> presentedFirstPixels;

private:
    MTLDevice* m_Device;
    MTLCommandQueue* m_Queue;
    MetalDrawableFrame m_Frame;
};

class GfxDeviceMetalFrames : public MetalTestDevice
{
protected:
    void SetUp() override
    {
        MetalTestDevice::SetUp();
        m_Shell = std::make_unique<StandInMetalShell>(m_Device, m_Queue);
        SetMetalShellServices(m_Shell.get());
        GfxDeviceHostHooks hooks;
        hooks.createMetalDevice = &CreateGfxDeviceMetal;
        SetGfxDeviceHostHooks(hooks);
    }
    void TearDown() override
    {
        SetGfxDeviceHostHooks(GfxDeviceHostHooks());
        SetMetalShellServices(nullptr);
        m_Shell.reset();
        MetalTestDevice::TearDown();
    }

    std::unique_ptr<StandInMetalShell> m_Shell;
};

TEST_F(GfxDeviceMetalFrames, FactoryMakesTheDeviceOnlyWithAMetalDevice)
{
    SetMetalShellServices(nullptr);
    EXPECT_EQ(CreateGfxDeviceOfType(kGfxRendererMetal), nullptr);
    SetMetalShellServices(m_Shell.get());
    GfxDevice* device = CreateGfxDeviceOfType(kGfxRendererMetal);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererMetal);
    EXPECT_EQ(CreateGfxDeviceOfType(kGfxRendererOpenGLES3), nullptr);
    KORVA_DELETE(device, MemLabel::GfxDevice);
}

TEST_F(GfxDeviceMetalFrames, ClearAndPresentReachTheDrawable)
{
    GfxDevice* device = CreateGfxDeviceOfType(kGfxRendererMetal);
    ASSERT_NE(device, nullptr);
    const ColorRGBAf colors[2] = {ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)};
    for (const ColorRGBAf& color : colors)
    {
        const AutoreleasePool pool;
        device->BeginFrame();
        device->BeginFrame();
        device->Clear(1, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
        // A clear inside the open pass wins.
        device->Clear(1, color, 1.0f, 0);
        device->PresentFrame();
    }
    // A frame without a clear still clears the display, to black.
    {
        const AutoreleasePool pool;
        device->BeginFrame();
        device->PresentFrame();
    }
    device->Finish();
    m_Device->WaitUntilIdle();
    EXPECT_EQ(m_Shell->presents, 3);
    EXPECT_EQ(static_cast<const GfxDeviceMetal*>(device)->GetFrameCounters().frameNumber.load(), 3);
    {
        const std::lock_guard<std::mutex> lock(m_Shell->mutex);
        ASSERT_EQ(m_Shell->presentedFirstPixels.size(), 3u);
        // BGRA8: 0.2, 0.4, 0.6, 0.8 rounded to bytes.
        EXPECT_EQ(m_Shell->presentedFirstPixels[0], (std::vector<uint8_t>{153, 102, 51, 204}));
        EXPECT_EQ(m_Shell->presentedFirstPixels[1], (std::vector<uint8_t>{0, 0, 255, 255}));
        EXPECT_EQ(m_Shell->presentedFirstPixels[2], (std::vector<uint8_t>{0, 0, 0, 255}));
    }
    KORVA_DELETE(device, MemLabel::GfxDevice);
    EXPECT_EQ(m_Shell->drawables->DrawablesOut(), 0);
}

TEST_F(GfxDeviceMetalFrames, ThreadedClientRunsTheDeviceOnTheWorker)
{
    SetSelectedRenderingAPI(4);
    const int32_t mode = GetCurrentGfxThreadingMode();
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    GfxDevice* device = InitializeGfxDevice(0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(GetClientThreadingState(), 1);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererMetal);
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        device->BeginFrame();
        device->Clear(1, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
        device->PresentFrame();
    }
    device->Finish();
    DestroyGfxDevice();
    SetGfxThreadingMode(mode);
    SetSelectedRenderingAPI(0);
    m_Device->WaitUntilIdle();
    EXPECT_EQ(m_Shell->presents, 3);
    const std::lock_guard<std::mutex> lock(m_Shell->mutex);
    ASSERT_EQ(m_Shell->presentedFirstPixels.size(), 3u);
    for (const std::vector<uint8_t>& pixel : m_Shell->presentedFirstPixels)
        EXPECT_EQ(pixel, (std::vector<uint8_t>{0, 255, 0, 255}));
}

// A blob's offset word holds zeros: the client must carry its bytes by count.
TEST_F(GfxDeviceMetalFrames, ProgramBlobsCrossTheThreadedClientByLength)
{
    const std::string source = "fragment half4 frag() { return half4(1); }\n";
    std::string blob(4, '\0');
    blob[0] = 9;
    blob += std::string("frag") + '\0';
    blob += source;
    RegisterGfxDeviceMetal();
    SetSelectedRenderingAPI(4);
    const int32_t mode = GetCurrentGfxThreadingMode();
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    GfxDevice* device = InitializeGfxDevice(0);
    ASSERT_NE(device, nullptr);
    GpuProgramCreationOutput output;
    GpuProgram* program = device->CreateGpuProgram(24, blob.data(), blob.size(), output);
    ASSERT_NE(program, nullptr);
    auto* metal = static_cast<GpuProgramMetal*>(program);
    EXPECT_NE(metal->function, nullptr);
    EXPECT_EQ(metal->stage, 2);
    device->DestroyGpuProgram(program);
    DestroyGfxDevice();
    SetGfxThreadingMode(mode);
    SetSelectedRenderingAPI(0);
    SetGpuProgramMakers({});
}
} // namespace
