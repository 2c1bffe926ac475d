#pragma once

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/Metal/MetalDevice.h"
#include "Platform/QuartzCore/MetalDrawables.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalDrawableFrame.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"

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
    std::atomic<int32_t> presents{0};
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> presentedFirstPixels;

private:
    MTLDevice* m_Device;
    MTLCommandQueue* m_Queue;
    MetalDrawableFrame m_Frame;
};
