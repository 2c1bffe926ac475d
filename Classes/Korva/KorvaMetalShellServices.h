#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/QuartzCore/MetalDrawables.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"

class DisplayConnection;

// The shell's Metal services: the system's one device (the stand-in's) and
// the stand-in's bundle; everything of the main display comes from its Metal
// display surface (Classes/Korva/DisplaySurfaceMTL.h): its queue, its engine
// surfaces, the frame's start and end over every display's drawable, and the
// present, which runs the displays' presents before the device commits. The
// thread that owns the device, except the present listener (the GPU thread).
class KorvaMetalShellServices : public MetalShellServices
{
public:
    KorvaMetalShellServices() = default;
    ~KorvaMetalShellServices() override;

    MTLDevice* KorvaGetMetalDevice() override;
    // The main display's command queue; nil before its record exists.
    MTLCommandQueue* KorvaGetMainDisplayMetalObject() override;
    NSBundle* KorvaGetMetalBundle() override;
    // The Metal display steps installed and the main display's record made.
    void KorvaInitMainDisplayRendering() override;
    void KorvaStartFrameRendering() override;
    // Presents the displays (through the controller's present callback when
    // one is set), then ends every display's frame.
    void KorvaEndFrameRendering() override;
    RenderSurfaceBase* KorvaGetMainDisplayColorSurface() override;
    RenderSurfaceBase* KorvaGetMainDisplayDepthSurface() override;
    // The main display's engine pair becomes the device's render target.
    void KorvaRestoreMainDisplayRenderTarget() override;
    // Counts the device's presents.
    void KorvaNotifyPresent() override;
    // The landed screen manager's size, else the main screen's pixels.
    void GetScreenSize(uint32_t& width, uint32_t& height) override;
    bool IsSystemVersion81OrLater() override;

    // What a present of the displays runs; null presents the display
    // manager's displays directly.
    void SetDisplayPresent(void (*present)()) { m_DisplayPresent = present; }
    // Gets each drawable the main display presents, on the GPU thread; kept
    // for a display made later.
    void SetPresentListener(CAMetalPresentListener listener);
    int32_t GetPresentCount() const { return m_Presents.load(std::memory_order_relaxed); }
    // Drops the device once it is idle (the displays' records first).
    void Shutdown();

private:
    void MakeDevice();
    void ApplyPresentListener();

    MTLDevice* m_Device = nullptr;
    CAMetalPresentListener m_Listener;
    void (*m_DisplayPresent)() = nullptr;
    std::atomic<int32_t> m_Presents{0};
};

// The shell's one instance, for InstallEngineModules.
KorvaMetalShellServices& GetKorvaMetalShellServices();
