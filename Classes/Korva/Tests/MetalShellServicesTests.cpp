#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/Korva/MetalShellServicesPage.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalObject.h"
#include "Platform/UIKit/Device.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

namespace
{
struct PresentedFrame
{
    uint64_t width = 0;
    uint64_t height = 0;
    std::vector<uint8_t> firstPixel;
    bool uniform = true;
};

class MetalShellPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetMetalStandInForTests();
        m_Live = MetalLiveObjectsTotal();
        m_Page = std::make_unique<KorvaMetalShellServices>();
        m_Page->SetDisplaySize(32, 16);
        m_Page->SetPresentListener(
            [this](const uint8_t* pixels, uint64_t width, uint64_t height, uint64_t bytesPerRow, uint32_t)
            {
                PresentedFrame frame;
                frame.width = width;
                frame.height = height;
                frame.firstPixel.assign(pixels, pixels + 4);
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
        hooks.createMetalDevice = &CreateGfxDeviceMetal;
        SetGfxDeviceHostHooks(hooks);
    }
    void TearDown() override
    {
        SetGfxDeviceHostHooks(GfxDeviceHostHooks());
        SetMetalShellServices(nullptr);
        m_Page.reset();
        EXPECT_EQ(MetalLiveObjectsTotal(), m_Live);
        const std::vector<std::string> errors = TakeMetalValidationErrors();
        EXPECT_TRUE(errors.empty()) << errors.front();
    }

    int64_t m_Live = 0;
    std::unique_ptr<KorvaMetalShellServices> m_Page;
    std::mutex m_Mutex;
    std::vector<PresentedFrame> m_Frames;
};

// Every frame's drawable holds the frame's clear, whole, in BGRA8, direct and
// threaded alike.
TEST_F(MetalShellPage, FramesPresentTheClearInTheDrawable)
{
    struct Case
    {
        int32_t mode;
        int32_t clientState;
    };
    const Case cases[] = {{kGfxThreadingModeDirect, 0}, {kGfxThreadingModeThreaded, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        m_Frames.clear();
        SetSelectedRenderingAPI(4);
        const int32_t mode = GetCurrentGfxThreadingMode();
        SetGfxThreadingMode(c.mode);
        GfxDevice* device = InitializeGfxDevice(0);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(GetClientThreadingState(), c.clientState);
        for (int32_t frame = 0; frame < 5; ++frame)
        {
            device->BeginFrame();
            device->Clear(7, ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f), 1.0f, 0);
            device->PresentFrame();
        }
        device->Finish();
        DestroyGfxDevice();
        SetGfxThreadingMode(mode);
        SetSelectedRenderingAPI(0);
        m_Page->Shutdown();
        const std::lock_guard<std::mutex> lock(m_Mutex);
        ASSERT_EQ(m_Frames.size(), 5u);
        for (const PresentedFrame& frame : m_Frames)
        {
            EXPECT_EQ(frame.width, 32u);
            EXPECT_EQ(frame.height, 16u);
            EXPECT_EQ(frame.firstPixel, (std::vector<uint8_t>{153, 102, 51, 204}));
            EXPECT_TRUE(frame.uniform);
        }
    }
    EXPECT_EQ(m_Page->GetPresentCount(), 10);
}

TEST_F(MetalShellPage, AnswersTheScreenAndSystemVersion)
{
    uint32_t width = 0, height = 0;
    m_Page->GetScreenSize(width, height);
    EXPECT_EQ(width, 32u);
    EXPECT_EQ(height, 16u);
    const std::string before = UIKitDevice::GetSystemVersion();
    const struct
    {
        const char* version;
        bool later;
    } cases[] = {{"8.0", false}, {"8.1", true}, {"8.1.2", true}, {"9.0", true}, {"7.9", false}, {"", false}};
    for (const auto& c : cases)
    {
        UIKitDevice::SetSystemVersion(c.version);
        EXPECT_EQ(m_Page->IsSystemVersion81OrLater(), c.later) << c.version;
    }
    UIKitDevice::SetSystemVersion(before);
}
} // namespace
