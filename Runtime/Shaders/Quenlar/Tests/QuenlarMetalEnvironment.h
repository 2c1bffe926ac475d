#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/Tests/MetalStandInShell.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/Quenlar/QuenlarValues.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"

namespace QuenlarTesting
{
// Pass application on the Metal device over the stand-in GPU, direct or
// behind the threaded client: a fresh stand-in device and a square display with a depth and stencil back
// buffer (as the OpenGL ES test context has), the device installed as the
// main one the way start-up installs it, the property names, the Quenlar
// tables, the default pass context and the value lookups. The MSL texts the
// passes run are registered by the caller. The destructor undoes it all and
// expects no validation error. One per test; main thread.
class QuenlarMetalEnvironment
{
public:
    QuenlarMetalEnvironment() = default;
    QuenlarMetalEnvironment(const QuenlarMetalEnvironment&) = delete;
    QuenlarMetalEnvironment& operator=(const QuenlarMetalEnvironment&) = delete;

    // False when the device could not start.
    bool Start(int32_t side, int32_t threadingMode = kGfxThreadingModeDirect)
    {
        ResetMetalStandInForTests();
        FastPropertyName::InitializeRegistry();
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        InitializeQuenlar();
        m_Side = side;
        m_Metal = new MTLDevice();
        m_Queue = m_Metal->newCommandQueue();
        m_Shell = std::make_unique<StandInMetalShell>(m_Metal, m_Queue);
        m_Shell->drawables->SetDrawableSize(uint64_t(side), uint64_t(side));
        m_Shell->color.width = side;
        m_Shell->color.height = side;
        m_Shell->EnableDepthAndStencil(uint64_t(side), uint64_t(side));
        m_Start = std::make_unique<StandInMetalStart>(*m_Shell, threadingMode);
        if (m_Start->device == nullptr)
            return false;
        CreateDefaultPassContext();
        SetShaderValueLookups(&Quenlar::GetValueLookups());
        return true;
    }
    ~QuenlarMetalEnvironment()
    {
        if (m_Metal == nullptr)
            return;
        SetShaderValueLookups(nullptr);
        if (m_Start->device != nullptr)
            DestroyDefaultPassContext();
        m_Start.reset();
        m_Shell.reset();
        m_Metal->WaitUntilIdle();
        m_Queue->release();
        m_Metal->release();
        CleanupQuenlar();
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
        FastPropertyName::CleanupRegistry();
        const std::vector<std::string> errors = TakeMetalValidationErrors();
        EXPECT_TRUE(errors.empty()) << errors.front();
    }

    GfxDevice& Device() { return *m_Start->device; }
    // A frame over the whole back buffer, cleared to opaque black, with
    // identity matrices; and its pixels as CaptureScreenshot reads them as it
    // ends (empty when the read fails), then presented.
    void BeginBlackFrame()
    {
        GfxDevice& device = Device();
        device.BeginFrame();
        device.SetViewport({0, 0, m_Side, m_Side});
        device.Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        device.SetWorldMatrix(Matrix4x4f::identity);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetProjectionMatrix(Matrix4x4f::identity);
    }
    std::vector<uint8_t> EndFrameReadingPixels()
    {
        std::vector<uint8_t> pixels(size_t(m_Side) * size_t(m_Side) * 4);
        if (!Device().CaptureScreenshot(0, 0, m_Side, m_Side, pixels.data()))
            pixels.clear();
        Device().EndFrame();
        Device().PresentFrame();
        return pixels;
    }

private:
    MTLDevice* m_Metal = nullptr;
    MTLCommandQueue* m_Queue = nullptr;
    std::unique_ptr<StandInMetalShell> m_Shell;
    std::unique_ptr<StandInMetalStart> m_Start;
    int32_t m_Side = 0;
};
} // namespace QuenlarTesting
