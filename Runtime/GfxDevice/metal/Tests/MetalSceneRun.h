#pragma once

// The landed test scene run through the Metal device on the stand-in: the
// fixture of the scene's trace and pixel tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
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
};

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
    // the GPU completes each frame before the next starts.
    MetalSceneRun Run(int32_t mode)
    {
        MetalSceneRun run;
        SetGfxThreadingMode(mode);
        ResetMetalStandInForTests();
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
            TakeMetalTrace();
            for (int32_t frame = 0; frame < GfxTestScene::kFrameCount; ++frame)
            {
                const AutoreleasePool pool;
                GfxTestScene::SceneFrame out;
                GfxTestScene::RenderFrame(scene, frame, out);
                device->WaitOnCPUFence(device->InsertCPUFence());
                m_Device->WaitUntilIdle();
                const std::vector<std::string> calls = EncoderCalls(TakeMetalTrace());
                if (frame == 0)
                    run.firstFrameCalls = calls;
                run.calls.insert(run.calls.end(), calls.begin(), calls.end());
                run.pixels.push_back(out.pixels);
            }
        }
        DestroyGfxDevice();
        TakeMetalValidationErrors();
        return run;
    }

    std::unique_ptr<StandInMetalShell> m_Shell;
    int32_t m_Mode = 0;
};
