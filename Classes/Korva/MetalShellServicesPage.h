#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "Platform/QuartzCore/MetalDrawables.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalDrawableFrame.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"

// The shell's Metal services over the Metal stand-in, until the display
// periphery replaces them: one device, its command queue and the stand-in's
// bundle; a main display whose drawables come from its layer's pool, the
// colour surface wrapping each frame's drawable texture and depth and stencil
// textures of the display's size. The frame's end presents the drawable on
// the current command buffer before the device commits. The thread that owns
// the device, except the present listener (the GPU thread).
class KorvaMetalShellServices : public MetalShellServices
{
public:
    KorvaMetalShellServices();
    ~KorvaMetalShellServices() override;

    MTLDevice* KorvaGetMetalDevice() override;
    MTLCommandQueue* KorvaGetMainDisplayMetalObject() override;
    NSBundle* KorvaGetMetalBundle() override;
    void KorvaInitMainDisplayRendering() override;
    void KorvaStartFrameRendering() override;
    void KorvaEndFrameRendering() override;
    RenderSurfaceBase* KorvaGetMainDisplayColorSurface() override { return &m_Color; }
    RenderSurfaceBase* KorvaGetMainDisplayDepthSurface() override { return m_Depth.texture != nullptr ? &m_Depth : nullptr; }
    void KorvaRestoreMainDisplayRenderTarget() override;
    void KorvaNotifyPresent() override { m_Presents.fetch_add(1, std::memory_order_relaxed); }
    // The landed screen manager's size, else the display's.
    void GetScreenSize(uint32_t& width, uint32_t& height) override;
    bool IsSystemVersion81OrLater() override;

    // The main display's size, before the device starts.
    void SetDisplaySize(uint32_t width, uint32_t height);
    // Gets each presented drawable's pixels on the GPU thread.
    void SetPresentListener(CAMetalPresentListener listener);
    // Counted on the thread that owns the device.
    int32_t GetPresentCount() const { return m_Presents.load(std::memory_order_relaxed); }
    const std::shared_ptr<CAMetalDrawablePool>& GetDrawables() const { return m_Drawables; }
    // Drops the device, the queue and the display's textures.
    void Shutdown();

private:
    void MakeDevice();

    MTLDevice* m_Device = nullptr;
    MTLCommandQueue* m_Queue = nullptr;
    std::shared_ptr<CAMetalDrawablePool> m_Drawables;
    MetalDrawableFrame m_Frame;
    RenderSurfaceMetal m_Color{};
    RenderSurfaceMetal m_Depth{};
    uint32_t m_Width = 1024;
    uint32_t m_Height = 768;
    std::atomic<int32_t> m_Presents{0};
};

// The shell's one instance, for InstallEngineModules.
KorvaMetalShellServices& GetKorvaMetalShellServices();
