#pragma once

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/QuartzCore/MetalDrawables.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalDrawableFrame.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"

// A presented drawable as CaptureScreenshot reads the display: RGBA, the
// bottom row first. It is taken on the GPU's thread at the present, so it
// waits for nothing; a format other than the 8-bit BGRA ones gives nothing.
inline std::vector<uint8_t> PresentedScreenshot(const uint8_t* pixels, uint64_t width, uint64_t height, uint64_t rowBytes,
                                                uint32_t pixelFormat)
{
    std::vector<uint8_t> rgba;
    if ((pixelFormat != MTLPixelFormatBGRA8Unorm && pixelFormat != MTLPixelFormatBGRA8Unorm_sRGB) || rowBytes < width * 4)
        return rgba;
    rgba.resize(width * height * 4);
    for (uint64_t y = 0; y < height; ++y)
    {
        const uint8_t* from = pixels + (height - 1 - y) * rowBytes;
        uint8_t* to = rgba.data() + y * width * 4;
        for (uint64_t x = 0; x < width; ++x, from += 4, to += 4)
        {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = from[3];
        }
    }
    return rgba;
}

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
            [this](const uint8_t* pixels, uint64_t width, uint64_t height, uint64_t rowBytes, uint32_t pixelFormat)
            {
                const std::lock_guard<std::mutex> lock(mutex);
                presentedFirstPixels.emplace_back(pixels, pixels + 4);
                if (keepPresentedFrames)
                    presentedFrames.push_back(PresentedScreenshot(pixels, width, height, rowBytes, pixelFormat));
            });
        std::memset(&color, 0, sizeof(color));
        color.colorSurface = 1;
        color.backBuffer = 1;
        color.width = 16;
        color.height = 8;
        color.samples = 1;
    }

    ~StandInMetalShell() override
    {
        MTLRelease(depth.texture);
        MTLRelease(depth.stencilTexture);
    }

    // A depth and stencil back buffer of the size (Depth32Float and
    // Stencil8), as the OpenGL ES test context has.
    void EnableDepthAndStencil(uint64_t width, uint64_t height)
    {
        std::memset(&depth, 0, sizeof(depth));
        depth.backBuffer = 1;
        depth.width = static_cast<int32_t>(width);
        depth.height = static_cast<int32_t>(height);
        depth.samples = 1;
        depth.depthFormat = 2;
        auto* descriptor = static_cast<MTLTextureDescriptor*>(
            static_cast<const MTLClassHandle*>(MetalStandInBundle()->ClassNamed("MTLTextureDescriptor"))->New());
        descriptor->width = width;
        descriptor->height = height;
        descriptor->usage = 4;
        descriptor->pixelFormat = MTLPixelFormatDepth32Float;
        depth.texture = m_Device->newTextureWithDescriptor(descriptor);
        descriptor->pixelFormat = MTLPixelFormatStencil8;
        depth.stencilTexture = m_Device->newTextureWithDescriptor(descriptor);
        descriptor->release();
        m_HasDepth = true;
    }

    MTLDevice* KorvaGetMetalDevice() override { return m_Device; }
    RenderSurfaceBase* KorvaGetMainDisplayDepthSurface() override { return m_HasDepth ? &depth : nullptr; }
    MTLCommandQueue* KorvaGetMainDisplayMetalObject() override { return m_Queue; }
    NSBundle* KorvaGetMetalBundle() override { return MetalStandInBundle(); }
    void KorvaStartFrameRendering() override { m_Frame.Start(*drawables, color); }
    void KorvaEndFrameRendering() override { m_Frame.End(color); }
    RenderSurfaceBase* KorvaGetMainDisplayColorSurface() override { return &color; }
    void KorvaNotifyPresent() override { ++presents; }

    std::shared_ptr<CAMetalDrawablePool> drawables;
    RenderSurfaceMetal color;
    RenderSurfaceMetal depth{};
    std::atomic<int32_t> presents{0};
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> presentedFirstPixels;
    // Set under the mutex: every presented drawable is kept as a screenshot.
    bool keepPresentedFrames = false;
    std::vector<std::vector<uint8_t>> presentedFrames;

private:
    MTLDevice* m_Device;
    MTLCommandQueue* m_Queue;
    MetalDrawableFrame m_Frame;
    bool m_HasDepth = false;
};

// The Metal device made over the shell as start-up makes it
// (InitializeGfxDevice with Metal selected), in a threading mode; the
// destructor destroys it and undoes the selection.
class StandInMetalStart
{
public:
    StandInMetalStart(StandInMetalShell& shell, int32_t mode) : m_Mode(GetCurrentGfxThreadingMode())
    {
        SetMetalShellServices(&shell);
        GfxDeviceHostHooks hooks;
        hooks.createMetalDevice = &CreateGfxDeviceMetal;
        SetGfxDeviceHostHooks(hooks);
        RegisterGfxDeviceMetal();
        SetSelectedRenderingAPI(4);
        SetGfxThreadingMode(mode);
        device = InitializeGfxDevice(0);
    }
    ~StandInMetalStart()
    {
        if (device != nullptr)
            DestroyGfxDevice();
        SetGfxThreadingMode(m_Mode);
        SetSelectedRenderingAPI(0);
        SetGpuProgramMakers({});
        SetGfxDeviceHostHooks(GfxDeviceHostHooks());
        SetMetalShellServices(nullptr);
    }
    StandInMetalStart(const StandInMetalStart&) = delete;
    StandInMetalStart& operator=(const StandInMetalStart&) = delete;

    GfxDevice* device = nullptr;

private:
    int32_t m_Mode;
};
