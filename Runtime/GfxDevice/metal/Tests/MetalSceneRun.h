#pragma once

// The landed test scene run through the Metal device on the stand-in: the
// fixture of the scene's trace and pixel tests.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Tests/GfxTestScene.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalScenePrograms.h"
#include "Runtime/GfxDevice/metal/Tests/MetalStandInShell.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestDevice.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

// The command buffers' and encoders' calls: what the GPU sees, in the order
// it sees them (object creation and CPU reads are left out).
inline std::vector<std::string> EncoderCalls(const std::vector<std::string>& trace)
{
    std::vector<std::string> calls;
    for (const std::string& line : trace)
    {
        if (line.rfind("MTLCommandBuffer#", 0) == 0 || line.find("CommandEncoder#") != std::string::npos)
            calls.push_back(line);
    }
    return calls;
}

struct MetalSceneRun
{
    std::vector<std::string> firstFrameCalls;
    std::vector<std::string> calls;
    std::vector<std::vector<uint8_t>> pixels;
    // With completions held: the frames the display had presented when each
    // frame had been sent.
    std::vector<int32_t> presentedAfterFrame;
};

// How far the GPU lags in a held run: each frame's command buffers complete
// once this many later frames have been sent.
constexpr int32_t kHeldFrames = 3;

class MetalSceneFixture : public MetalTestDevice
{
protected:
    void SetUp() override
    {
        MetalTestDevice::SetUp();
        FastPropertyName::InitializeRegistry();
        m_Shell = std::make_unique<StandInMetalShell>(m_Device, m_Queue);
        m_Shell->drawables->SetDrawableSize(GfxTestScene::kSide, GfxTestScene::kSide);
        m_Shell->color.width = GfxTestScene::kSide;
        m_Shell->color.height = GfxTestScene::kSide;
        SetMetalShellServices(m_Shell.get());
        GfxDeviceHostHooks hooks;
        hooks.createMetalDevice = &CreateGfxDeviceMetal;
        SetGfxDeviceHostHooks(hooks);
        RegisterGfxDeviceMetal();
        SetSelectedRenderingAPI(4);
        m_Mode = GetCurrentGfxThreadingMode();
    }
    void TearDown() override
    {
        SetGfxThreadingMode(m_Mode);
        SetSelectedRenderingAPI(0);
        SetGpuProgramMakers({});
        SetGfxDeviceHostHooks(GfxDeviceHostHooks());
        SetMetalShellServices(nullptr);
        m_Shell.reset();
        FastPropertyName::CleanupRegistry();
        MetalTestDevice::TearDown();
    }

    // The scene's frames on the device InitializeGfxDevice makes in a mode;
    // the GPU completes each frame before the next starts. Held, the GPU
    // completes each frame kHeldFrames frames later, and a frame's pixels are
    // the drawable it presented: a screenshot waits for the GPU (which would
    // wait for the held frames, and end the lag).
    MetalSceneRun Run(int32_t mode, bool held = false)
    {
        MetalSceneRun run;
        SetGfxThreadingMode(mode);
        ResetMetalStandInForTests();
        {
            const std::lock_guard<std::mutex> lock(m_Shell->mutex);
            m_Shell->keepPresentedFrames = held;
            m_Shell->presentedFrames.clear();
        }
        // The frames in flight and the one being drawn each hold a drawable.
        if (held)
            m_Shell->drawables->SetMaximumDrawableCount(kHeldFrames + 2);
        GfxDevice* device = InitializeGfxDevice(0);
        EXPECT_NE(device, nullptr);
        if (device == nullptr)
            return run;
        {
            // What building the programs autoreleased goes with the scene.
            const AutoreleasePool pool;
            std::string failure;
            GfxTestScene::SceneContext scene(*device, MetalStageProgramMaker(*device, 23, "vert", &failure),
                                             MetalStageProgramMaker(*device, 24, "frag", &failure));
            std::string error;
            EXPECT_TRUE(scene.Create(error)) << error << " " << failure;
            if (held)
            {
                // The scene's uploads complete before the lag starts.
                device->WaitOnCPUFence(device->InsertCPUFence());
                m_Device->WaitUntilIdle();
                m_Device->SetHoldCompletions(true);
            }
            TakeMetalTrace();
            // The command buffers each frame in flight committed, oldest first.
            std::deque<int32_t> inFlight;
            int32_t pending = 0;
            for (int32_t frame = 0; frame < GfxTestScene::kFrameCount; ++frame)
            {
                const AutoreleasePool pool;
                GfxTestScene::SceneFrame out;
                GfxTestScene::RenderFrame(scene, frame, out, nullptr, !held);
                device->WaitOnCPUFence(device->InsertCPUFence());
                if (held)
                {
                    const int32_t committed = m_Device->PendingCommandBuffers();
                    inFlight.push_back(committed - pending);
                    pending = committed;
                    if (inFlight.size() > size_t(kHeldFrames))
                    {
                        m_Device->ReleaseCompletions(inFlight.front());
                        pending -= inFlight.front();
                        inFlight.pop_front();
                        EXPECT_TRUE(WaitForPending(pending)) << "frame " << frame;
                    }
                    const std::lock_guard<std::mutex> lock(m_Shell->mutex);
                    run.presentedAfterFrame.push_back(int32_t(m_Shell->presentedFrames.size()));
                }
                else
                    m_Device->WaitUntilIdle();
                const std::vector<std::string> calls = EncoderCalls(TakeMetalTrace());
                if (frame == 0)
                    run.firstFrameCalls = calls;
                run.calls.insert(run.calls.end(), calls.begin(), calls.end());
                if (!held)
                    run.pixels.push_back(out.pixels);
            }
            m_Device->SetHoldCompletions(false);
            m_Device->WaitUntilIdle();
        }
        DestroyGfxDevice();
        TakeMetalValidationErrors();
        if (held)
        {
            const std::lock_guard<std::mutex> lock(m_Shell->mutex);
            run.pixels = m_Shell->presentedFrames;
            m_Shell->keepPresentedFrames = false;
        }
        return run;
    }

    // Waits (a bounded while) for the released command buffers to complete.
    bool WaitForPending(int32_t count)
    {
        for (int32_t i = 0; i < 5000 && m_Device->PendingCommandBuffers() > count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_Device->PendingCommandBuffers() <= count;
    }

    std::unique_ptr<StandInMetalShell> m_Shell;
    int32_t m_Mode = 0;
};
