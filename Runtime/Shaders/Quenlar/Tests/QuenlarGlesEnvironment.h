#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/GLESRecordingTable.h"
#include "Runtime/GfxDevice/opengles/GLESShellServices.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESFactory.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESTestContext.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTestSupport.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/Quenlar/QuenlarValues.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"

namespace QuenlarTesting
{
// Pass application on the OpenGL ES device over Mesa (surfaceless EGL,
// llvmpipe): the device installed as the main one, its GL calls going
// through a recording table that forwards to Mesa (or straight to Mesa, for
// timing), its GLSL program maker,
// the property names, the Quenlar tables, the default pass context and the
// value lookups. One per test or benchmark; main thread.
class QuenlarGlesEnvironment
{
public:
    QuenlarGlesEnvironment() = default;
    QuenlarGlesEnvironment(const QuenlarGlesEnvironment&) = delete;
    QuenlarGlesEnvironment& operator=(const QuenlarGlesEnvironment&) = delete;

    // False when the context or the device could not start (the shell's
    // error says why).
    bool Start(GLDeviceLevel level, int32_t side, bool recording = true)
    {
        FastPropertyName::InitializeRegistry();
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        InitializeQuenlar();
        m_Side = side;
        m_Shell.SetDisplaySize(side, side);
        SetGLESShellServices(&m_Shell);
        GfxThreadableDevice* device = NewGfxDeviceGLESForTests();
        if (recording)
        {
            m_Record = std::make_unique<GLESRecordingTable>(true);
            m_Record->SetApi(&GetGfxDeviceGLESApi(*device));
            SetGfxDeviceGLESProcLookup(*device, &GLESRecordingTable::Lookup, m_Record.get());
        }
        if (!device->Init(level))
        {
            KORVA_DELETE(device, MemLabel::GfxDevice);
            return false;
        }
        // The factory hands out the device made here, so it is installed as
        // the main device the way start-up installs one.
        PendingDevice() = device;
        SetGfxDeviceFactoryOverride(&TakePendingDevice);
        m_Device = InitializeGfxDevice(0);
        SetGfxDeviceFactoryOverride(nullptr);
        if (m_Device == nullptr)
        {
            KORVA_DELETE(PendingDevice(), MemLabel::GfxDevice);
            return false;
        }
        SetGpuProgramMakers({&MakeGlslGpuProgramGLES, nullptr});
        CreateDefaultPassContext();
        SetShaderValueLookups(&Quenlar::GetValueLookups());
        if (m_Record != nullptr)
            m_Record->Clear();
        return true;
    }
    ~QuenlarGlesEnvironment()
    {
        SetShaderValueLookups(nullptr);
        SetGpuProgramMakers({});
        if (m_Device != nullptr)
        {
            DestroyDefaultPassContext();
            DestroyGfxDevice();
        }
        m_Record.reset();
        m_Shell.Shutdown();
        SetGLESShellServices(nullptr);
        CleanupQuenlar();
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
        FastPropertyName::CleanupRegistry();
    }

    GfxDevice& Device() { return *m_Device; }
    // A frame over the whole back buffer, cleared to opaque black, with
    // identity matrices; and its pixels read back as it ends (empty when the
    // read fails).
    void BeginBlackFrame()
    {
        m_Device->BeginFrame();
        m_Device->SetViewport({0, 0, m_Side, m_Side});
        m_Device->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        m_Device->SetWorldMatrix(Matrix4x4f::identity);
        m_Device->SetViewMatrix(Matrix4x4f::identity);
        m_Device->SetProjectionMatrix(Matrix4x4f::identity);
    }
    std::vector<uint8_t> EndFrameReadingPixels()
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(m_Side) * static_cast<size_t>(m_Side) * 4);
        if (!m_Device->CaptureScreenshot(0, 0, m_Side, m_Side, pixels.data()))
            pixels.clear();
        m_Device->EndFrame();
        return pixels;
    }
    // Only when started with recording.
    GLESRecordingTable& Record() { return *m_Record; }
    GLESTestShell& Shell() { return m_Shell; }

private:
    static GfxDevice*& PendingDevice()
    {
        static GfxDevice* pending = nullptr;
        return pending;
    }
    static GfxDevice* TakePendingDevice(int32_t)
    {
        GfxDevice* device = PendingDevice();
        PendingDevice() = nullptr;
        return device;
    }

    GLESTestShell m_Shell;
    std::unique_ptr<GLESRecordingTable> m_Record;
    GfxDevice* m_Device = nullptr;
    int32_t m_Side = 0;
};
} // namespace QuenlarTesting
