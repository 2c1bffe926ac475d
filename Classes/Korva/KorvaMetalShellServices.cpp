/*
 * Supplies the engine's Metal device with what it needs from the shell: one lazily made device,
 * and the queue, surfaces and frame steps of the main display. Most queries go through the display
 * manager's main display at the time of the call, so they answer null until its Metal surface
 * exists. Setup installs the Metal display steps, makes the main display's record and then
 * attaches the present listener. Each frame then starts, presents and ends over the displays, and
 * shutdown forgets the displays' device before releasing it.
 */
#include "Classes/Korva/KorvaMetalShellServices.h"

#include <cstdlib>
#include <string>

#include "Classes/Korva/DisplayManager.h"
#include "Classes/Korva/DisplaySurfaceMTL.h"
#include "Classes/Korva/ScreenManagerIPhone.h"
#include "Classes/Korva/SurfaceGlue.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/QuartzCore/Layers.h"
#include "Platform/UIKit/Device.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"

namespace
{
// Yields null when there is no manager, main display or surface, or when the surface renders with
// another API. The API test must come before surfaceMTL(), whose result is used as a Metal
// surface.
KorvaDisplaySurfaceMTL* MainSurface()
{
    DisplayManager* manager = DisplayManager::Existing();
    DisplayConnection* main = manager != nullptr ? manager->mainDisplay() : nullptr;
    if (main == nullptr || main->surface() == nullptr || main->surface()->renderingAPI != apiMetal)
        return nullptr;
    return main->surfaceMTL();
}
} // namespace

KorvaMetalShellServices::~KorvaMetalShellServices()
{
    Shutdown();
}

// The built-in shaders' MSL texts as baked into the default resources,
// compiled as C++ (korva_add_msl_sources), so that `--gfx metal` draws them.
void KorvaRegisterMsl_builtin_shaders();

// Repeated calls keep the first device. After Shutdown has cleared the pointer, the next request
// makes a new one and registers the shader texts again.
void KorvaMetalShellServices::MakeDevice()
{
    if (m_Device != nullptr)
        return;
    KorvaRegisterMsl_builtin_shaders();
    m_Device = new MTLDevice();
}

MTLDevice* KorvaMetalShellServices::KorvaGetMetalDevice()
{
    MakeDevice();
    return m_Device;
}

MTLCommandQueue* KorvaMetalShellServices::KorvaGetMainDisplayMetalObject()
{
    const KorvaDisplaySurfaceMTL* surface = MainSurface();
    return surface != nullptr ? surface->metalQueue : nullptr;
}

NSBundle* KorvaMetalShellServices::KorvaGetMetalBundle()
{
    return MetalStandInBundle();
}

void KorvaMetalShellServices::KorvaInitMainDisplayRendering()
{
    // Asking through the getter rather than reading m_Device makes the device if needed, so the
    // display steps receive a live one before initRendering runs.
    SetDisplaySurfaceSteps(apiMetal, GetMetalDisplaySurfaceSteps(KorvaGetMetalDevice()));
    InstallSurfaceSettingsAnswers();
    if (DisplayConnection* main = DisplayManager::Instance().mainDisplay())
        main->initRendering();
    // The main surface's layer can be reached only once its record exists, so a listener set
    // earlier is attached here.
    ApplyPresentListener();
    // The engine's records over the displays are the device's: they go before it.
    GetGfxDeviceCleanupCallbacks().Unregister(&KorvaTeardownDisplays);
    // Removing the entry before adding it leaves one registration however often this setup runs,
    // so the teardown is not called twice.
    GetGfxDeviceCleanupCallbacks().Register(&KorvaTeardownDisplays);
}

void KorvaMetalShellServices::KorvaStartFrameRendering()
{
    if (DisplayManager* manager = DisplayManager::Existing())
        manager->startFrameRendering();
}

void KorvaMetalShellServices::KorvaEndFrameRendering()
{
    // The device commits right after this call and tells of the present only
    // once the frame has its slot: the displays' presents (the final blit,
    // presentDrawable:) must be encoded here, before their drawables go.
    if (m_DisplayPresent != nullptr)
        m_DisplayPresent();
    else if (DisplayManager* manager = DisplayManager::Existing())
        manager->present();
    // Runs after either way of presenting: the callback replaces the present alone, not the end of
    // the frame.
    if (DisplayManager* manager = DisplayManager::Existing())
        manager->endFrameRendering();
}

RenderSurfaceBase* KorvaMetalShellServices::KorvaGetMainDisplayColorSurface()
{
    const KorvaDisplaySurfaceMTL* surface = MainSurface();
    return surface != nullptr ? surface->engineColorBuffer : nullptr;
}

RenderSurfaceBase* KorvaMetalShellServices::KorvaGetMainDisplayDepthSurface()
{
    const KorvaDisplaySurfaceMTL* surface = MainSurface();
    return surface != nullptr ? surface->engineDepthBuffer : nullptr;
}

// Does nothing without a colour surface or a graphics device. The depth surface needs no test of
// its own, as it comes from the same main surface.
void KorvaMetalShellServices::KorvaRestoreMainDisplayRenderTarget()
{
    RenderSurfaceBase* color = KorvaGetMainDisplayColorSurface();
    if (color == nullptr || !IsGfxDevice())
        return;
    GraphicsHelper::SetRenderTargets(GetRealGfxDevice(), 1, &color, KorvaGetMainDisplayDepthSurface(), 0, -1, 0, 0);
}

void KorvaMetalShellServices::KorvaNotifyPresent()
{
    // Relaxed order is enough, since the counter stands alone and publishes no other data to its
    // readers.
    m_Presents.fetch_add(1, std::memory_order_relaxed);
}

void KorvaMetalShellServices::GetScreenSize(uint32_t& width, uint32_t& height)
{
    // Both sides must be positive, so a half-filled state falls through to the screen instead of
    // mixing two sources.
    if (KorvaScreenState.screenWidth > 0 && KorvaScreenState.screenHeight > 0)
    {
        width = static_cast<uint32_t>(KorvaScreenState.screenWidth);
        height = static_cast<uint32_t>(KorvaScreenState.screenHeight);
        return;
    }
    const UIScreen& screen = UIScreen::Main();
    // Bounds are in points and the scale makes them pixels: 320 x 480 at scale 2 gives 640 x 960.
    // Fractions are cut off, not rounded.
    const double scale = KorvaGetScreenScale(screen);
    width = static_cast<uint32_t>(screen.bounds.width * scale);
    height = static_cast<uint32_t>(screen.bounds.height * scale);
}

bool KorvaMetalShellServices::IsSystemVersion81OrLater()
{
    const std::string version = UIKitDevice::GetSystemVersion();
    char* end = nullptr;
    const long major = std::strtol(version.c_str(), &end, 10);
    // The minor number is read only if a dot ends the major one: "8.1.3" gives 8 and 1 and passes,
    // "8" gives 8 and 0 and fails, "10.0" passes on the major number.
    const long minor = (end != nullptr && *end == '.') ? std::strtol(end + 1, nullptr, 10) : 0;
    return major > 8 || (major == 8 && minor >= 1);
}

void KorvaMetalShellServices::SetPresentListener(CAMetalPresentListener listener)
{
    m_Listener = std::move(listener);
    ApplyPresentListener();
}

void KorvaMetalShellServices::ApplyPresentListener()
{
    const KorvaDisplaySurfaceMTL* surface = MainSurface();
    // The cast is valid only for a real Metal layer, so the class pointer is compared first. The
    // member is passed without being moved, which keeps it for a display made later.
    if (surface != nullptr && surface->drawableLayer != nullptr && surface->drawableLayer->isa == &CAMetalLayerClass())
        static_cast<CAMetalLayer*>(surface->drawableLayer)->drawables->SetPresentListener(m_Listener);
}

// A second call, such as the destructor's after an explicit one, stops at the null device. The
// order matters: displays let go of the device, its work finishes, and then it is released.
void KorvaMetalShellServices::Shutdown()
{
    if (m_Device == nullptr)
        return;
    ForgetMetalDisplayDevice();
    m_Device->WaitUntilIdle();
    MTLRelease(m_Device);
    m_Device = nullptr;
}

KorvaMetalShellServices& GetKorvaMetalShellServices()
{
    // Made on the first call; its destructor runs Shutdown at program exit if nobody did so
    // before.
    static KorvaMetalShellServices s_Services;
    return s_Services;
}
