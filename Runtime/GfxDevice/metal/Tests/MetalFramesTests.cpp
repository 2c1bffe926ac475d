// The Metal device's frames through the threaded client with the GPU's
// completions held: at most four frames in flight, each drawable holding its
// clear, the constant ring growing while the GPU lags and trimming once it
// catches up, and nothing of a replayed command left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/ConstantBufferRing.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalStandInShell.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestDevice.h"

namespace
{
class MetalFrames : public MetalTestDevice
{
protected:
    void SetUp() override
    {
        MetalTestDevice::SetUp();
        m_Shell = std::make_unique<StandInMetalShell>(m_Device, m_Queue);
        m_Shell->drawables->SetMaximumDrawableCount(8);
        SetMetalShellServices(m_Shell.get());
        GfxDeviceHostHooks hooks;
        hooks.createMetalDevice = &CreateGfxDeviceMetal;
        SetGfxDeviceHostHooks(hooks);
        SetSelectedRenderingAPI(4);
        m_Mode = GetCurrentGfxThreadingMode();
        SetGfxThreadingMode(kGfxThreadingModeThreaded);
    }
    void TearDown() override
    {
        SetGfxThreadingMode(m_Mode);
        SetSelectedRenderingAPI(0);
        SetGfxDeviceHostHooks(GfxDeviceHostHooks());
        SetMetalShellServices(nullptr);
        m_Shell.reset();
        MetalTestDevice::TearDown();
    }

    // Waits (a bounded while) for the worker's presents to reach count.
    bool WaitForPresents(int32_t count)
    {
        for (int32_t i = 0; i < 2000 && m_Shell->presents.load() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_Shell->presents.load() >= count;
    }

    std::unique_ptr<StandInMetalShell> m_Shell;
    int32_t m_Mode = 0;
};

TEST_F(MetalFrames, FourFramesInFlightEachDrawableItsClearAndTheRingFollowsTheGPU)
{
    const int64_t shellObjects = MetalLiveObjectsTotal();
    GfxDevice* device = InitializeGfxDevice(0);
    ASSERT_NE(device, nullptr);
    auto& metal = static_cast<GfxDeviceMetal&>(GetRealGfxDevice());
    m_Device->SetHoldCompletions(true);
    const ColorRGBAf clear(0.2f, 0.4f, 0.6f, 0.8f);
    // The GPU's side: what the worker presented while completions were held,
    // then one released, then the rest. The client may wait for the worker,
    // so the frames are sent from this thread meanwhile.
    int32_t presentedHeld = 0, presentedAfterOne = 0, mostInFlight = 0;
    bool reachedFour = false, reachedFive = false;
    std::thread gpu(
        [&]
        {
            reachedFour = WaitForPresents(4);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            presentedHeld = m_Shell->presents.load();
            mostInFlight = m_Device->PendingCommandBuffers();
            m_Device->ReleaseCompletions(1);
            reachedFive = WaitForPresents(5);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            presentedAfterOne = m_Shell->presents.load();
            mostInFlight = std::max(mostInFlight, m_Device->PendingCommandBuffers());
            m_Device->ReleaseCompletions(9);
        });
    for (int32_t frame = 0; frame < 10; ++frame)
    {
        device->BeginFrame();
        device->Clear(1, clear, 1.0f, 0);
        device->PresentFrame();
    }
    device->Flush();
    gpu.join();
    EXPECT_TRUE(reachedFour);
    EXPECT_TRUE(reachedFive);
    EXPECT_EQ(presentedHeld, 4);
    EXPECT_EQ(presentedAfterOne, 5);
    EXPECT_LE(mostInFlight, 4);
    ASSERT_TRUE(WaitForPresents(10));
    device->WaitOnCPUFence(device->InsertCPUFence());
    m_Device->WaitUntilIdle();
    // The GPU lagged: the ring grew past its four slots.
    const int32_t grown = metal.GetConstantBufferRing().RingSize();
    EXPECT_GT(grown, 4);

    // With the GPU keeping up every slot but the current one is reusable:
    // the trim after 60 such checks (the count runs from the device's start,
    // at most two rounds) drops one slot.
    m_Device->SetHoldCompletions(false);
    int32_t frames = 10;
    for (; frames < 130 && metal.GetConstantBufferRing().RingSize() == grown; ++frames)
    {
        device->BeginFrame();
        device->Clear(1, clear, 1.0f, 0);
        device->PresentFrame();
        device->WaitOnCPUFence(device->InsertCPUFence());
        m_Device->WaitUntilIdle();
    }
    EXPECT_EQ(metal.GetConstantBufferRing().RingSize(), grown - 1);
    EXPECT_EQ(frames % 60, 0) << "the trim runs every 60 checks";
    {
        const std::lock_guard<std::mutex> lock(m_Shell->mutex);
        ASSERT_EQ(m_Shell->presentedFirstPixels.size(), static_cast<size_t>(frames));
        // BGRA8 of the clear.
        for (const std::vector<uint8_t>& pixel : m_Shell->presentedFirstPixels)
            EXPECT_EQ(pixel, (std::vector<uint8_t>{153, 102, 51, 204}));
    }
    // What the replayed commands autoreleased went with them.
    EXPECT_EQ(MetalLiveObjects("MTLRenderCommandEncoder"), 0);
    EXPECT_EQ(MetalLiveObjects("MTLRenderPassDescriptor"), 0);
    DestroyGfxDevice();
    EXPECT_EQ(MetalLiveObjectsTotal(), shellObjects);
}
} // namespace
