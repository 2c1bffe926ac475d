// The controller's display link, frame pacing and rendering-API choice, and
// the free functions through which the graphics device reaches them.
#include <algorithm>
#include <memory>
#include <string>

#include "Classes/Korva/DisplaySurfaceGLES.h"
#include "Classes/Korva/DisplaySurfaceMTL.h"
#include "Classes/Korva/EAGLShellServices.h"
#include "Classes/Korva/SurfaceGlue.h"
#include "Classes/Korva/EngineGlue.h"
#include "Classes/Korva/KorvaMetalShellServices.h"
#include "Classes/Korva/ObjCRuntime.h"
#include "Classes/Korva/ShellServices.h"
#include "Classes/KorvaAppController.h"
#include "Platform/EAGL/EAGL.h"
#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/QuartzCore/DisplayLink.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/GfxDevice/opengles/GLESShellServices.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Settings/BuildSettings.h"

namespace
{
const char kRenderingSource[] = "Classes/KorvaAppController+Rendering";
const char kMetalFrameworkPath[] = "/System/Library/Frameworks/Metal.framework";

// The API chosen at launch and what the choice kept, for the process.
int32_t s_SelectedRenderingAPI = 0;
// Zero means no API is forced, and the choice falls to the build settings' list.
int32_t s_ForcedRenderingAPI = 0;
std::unique_ptr<EAGL::Context> s_ProbeContext;
NSBundle* s_MetalBundle = nullptr;
void* s_MetalDevice = nullptr;

// The input pump's mode and date, fixed on its first use (the date is then in
// the past, so later pumps never wait).
const char* s_InputPumpMode = nullptr;

// The main display's GL context current for the frame, the previous one back after.
class ScopedMainDisplayContext
{
public:
    // Whether GL is in use is decided once here, so the destructor undoes exactly what the
    // constructor did. Under Metal no context is touched.
    ScopedMainDisplayContext() : m_Shell(GetGLESShellServices()), m_Active(s_SelectedRenderingAPI != apiMetal)
    {
        if (!m_Active)
            return;
        // Read before the main context is made current, since afterwards the caller's context
        // could no longer be found.
        m_Previous = m_Shell.GetCurrentEAGLContext();
        m_Shell.MakeMainDisplayContextCurrent();
    }
    ~ScopedMainDisplayContext()
    {
        // Only a change is undone: the main context usually stays current between frames.
        if (m_Active && m_Previous != m_Shell.GetCurrentEAGLContext())
            m_Shell.MakeEAGLContextCurrent(m_Previous);
    }
    ScopedMainDisplayContext(const ScopedMainDisplayContext&) = delete;
    ScopedMainDisplayContext& operator=(const ScopedMainDisplayContext&) = delete;

private:
    GLESShellServices& m_Shell;
    bool m_Active;
    void* m_Previous = nullptr;
};

bool ProbeEAGL(int32_t api)
{
    std::string error;
    // A failed probe leaves the pointer null, which lets the selection go on to its next
    // candidate. A successful one stays alive for the displays' contexts, which share its group.
    s_ProbeContext.reset(EAGL::Context::Create(api, nullptr, error));
    // The device's own start says no more: the reason is told here.
    if (s_ProbeContext == nullptr)
        PrintConsoleError("%s\n", error.c_str());
    return s_ProbeContext != nullptr;
}

bool ProbeMetal()
{
    s_MetalBundle = NSBundle::BundleWithPath(kMetalFrameworkPath);
    if (s_MetalBundle == nullptr)
        return false;
    s_MetalBundle->Load();
    using CreateDevice = void* (*)();
    // The function is looked up by name at run time, so a system without the framework or the
    // symbol only fails this probe and the next API can be tried.
    const auto create = reinterpret_cast<CreateDevice>(s_MetalBundle->LookupFunction("MTLCreateSystemDefaultDevice"));
    s_MetalDevice = create != nullptr ? create() : nullptr;
    if (s_MetalDevice == nullptr)
        s_MetalBundle->Unload();
    return s_MetalDevice != nullptr;
}
} // namespace

void KorvaAppController::createDisplayLink()
{
    // The link must exist before the rate is applied, because callbackFramerateChange sets the
    // interval only on an existing link. The common modes keep frames coming while the user
    // scrolls or tracks a touch.
    m_DisplayLink = std::make_unique<CADisplayLink>(this, "repaintDisplayLink");
    callbackFramerateChange(GetDisplayLinkFrameRate());
    m_DisplayLink->AddToRunLoop(NSRunLoop::Main(), NSRunLoopCommonModes);
}

void KorvaAppController::destroyDisplayLink()
{
    // Invalidating takes the link off its run loop, so it no longer fires at this controller once
    // the object is gone.
    if (m_DisplayLink != nullptr)
        m_DisplayLink->Invalidate();
    m_DisplayLink.reset();
}

namespace
{
// Each present's resolve, to the render delegate when it answers (the
// presenting thread; the delegate is set before the graphics start).
void ForwardFrameResolved()
{
    KorvaAppController* controller = GetKorvaAppController();
    // Both the controller and the delegate may be absent, and a delegate need not implement the
    // selector; in each of these cases the notice is dropped.
    ObjCObject* delegate = controller != nullptr ? controller->renderDelegate() : nullptr;
    if (delegate != nullptr && delegate->RespondsToSelector("onFrameResolved"))
        delegate->PerformSelector("onFrameResolved");
}
} // namespace

void KorvaAppController::repaintDisplayLink()
{
    // The link is paused during the frame because the input pump inside it runs the main run loop,
    // from which the link could otherwise start a nested frame. The raw pointer is compared with
    // the current link before it is used again, since the frame may have destroyed it.
    CADisplayLink* link = m_DisplayLink.get();
    if (link != nullptr)
        link->SetPaused(true);
    if (!KorvaShellState.renderingSuspended)
        repaint();
    // The frame may have ended the link (a quit).
    if (link != nullptr && m_DisplayLink.get() == link)
        link->SetPaused(false);
}

void KorvaAppController::repaint()
{
    // Orientation, surface and keyboard are brought up to date before the frame that depends on
    // them. They are handled even while the player is paused; only the frame itself is left out.
    checkOrientationRequest();
    if (m_KorvaView != nullptr)
        m_KorvaView->recreateGLESSurfaceIfNeeded();
    KorvaUpdateKeyboardBeforeFrame();
    if (!KorvaGetPaused())
        KorvaDisplayLinkFrame();
}

void KorvaAppController::callbackGfxInited()
{
    // The API's rendering setup comes before the graphics are marked initialized and before the
    // view builds its surface on it.
    if (s_SelectedRenderingAPI == apiMetal)
        InitRenderingMTL();
    else if (s_SelectedRenderingAPI == apiOpenGLES2 || s_SelectedRenderingAPI == apiOpenGLES3)
        InitRenderingGLES(s_SelectedRenderingAPI, &KorvaGLESHasExtension);
    KorvaShellState.graphicsInitialized = true;
    // The first real surface, whatever the records say.
    if (m_KorvaView != nullptr)
        m_KorvaView->recreateGLESSurface();
    // The delegate is attached before the resolve callback is set, because ForwardFrameResolved
    // reads it on the presenting thread without a lock.
    shouldAttachRenderDelegate();
    KorvaSetFrameResolvedCallback(&ForwardFrameResolved);
    if (m_RenderDelegate != nullptr && m_MainDisplay != nullptr)
        m_RenderDelegate->PerformSelector("mainDisplayInited:", m_MainDisplay->surface());
}

void KorvaAppController::callbackPresent(const KorvaFrameStats*)
{
    if (KorvaShellState.skipPresent || KorvaShellState.renderingSuspended)
        return;
    DisplayManager::Instance().present();
}

int32_t KorvaFrameIntervalForRate(int32_t rate)
{
    if (rate < 1)
        return 1;
    // The link counts in screen refreshes, 60 a second. A rate of 30 gives 2, and 25 gives 2.4,
    // cut to 2, so the link then fires 30 times a second. A rate of 100 gives 0.6, cut to 0 and
    // raised to 1 below.
    const int32_t interval = static_cast<int32_t>(60.0f / static_cast<float>(rate));
    return interval < 1 ? 1 : interval;
}

void KorvaAppController::callbackFramerateChange(int32_t rate)
{
    const int32_t interval = KorvaFrameIntervalForRate(rate);
    // Extra input pumping is kept for the full rate on devices with more than one processor. The
    // flag is set even when no link exists yet.
    KorvaShellState.pumpInputEachFrame = interval == 1 && GetProcessorCount() > 1;
    if (m_DisplayLink != nullptr)
        m_DisplayLink->SetFrameInterval(interval);
}

void KorvaAppController::selectRenderingAPI()
{
    if (s_SelectedRenderingAPI != 0)
        KorvaAssertionFailure("[KorvaAppController selectRenderingApi] called twice", kRenderingSource);
    // A forced API fills the first slot and is the only candidate, without a fallback if its probe
    // fails. Otherwise the list call overwrites the slots.
    int32_t candidates[3] = {s_ForcedRenderingAPI};
    const int32_t count = s_ForcedRenderingAPI != 0 ? 1 : KorvaGetRenderingAPIList(3, candidates);
    // The first candidate that can be created wins, so the list's order is the preference. With
    // Metal, OpenGL ES 3 and OpenGL ES 2 listed on a system at 7.0 but below 8.0, Metal is passed
    // over unprobed and OpenGL ES 3 is tried next. If nothing works the choice stays 0.
    for (int32_t i = 0; i < count && s_SelectedRenderingAPI == 0; ++i)
    {
        const int32_t api = candidates[i];
        bool made = false;
        if (api == apiOpenGLES2)
            made = ProbeEAGL(EAGL::kRenderingAPIOpenGLES2);
        else if (api == apiOpenGLES3 && KorvaSystemVersion.atLeast70)
            made = ProbeEAGL(EAGL::kRenderingAPIOpenGLES3);
        else if (api == apiMetal && KorvaSystemVersion.atLeast80)
            made = ProbeMetal();
        if (made)
            s_SelectedRenderingAPI = api;
    }
    // The graphics device's start reads the choice.
    SetSelectedRenderingAPI(s_SelectedRenderingAPI);
    GetEAGLShellServices().SetSelectedRenderingAPI(s_SelectedRenderingAPI);
    // These hooks let the shell services reach the controller without knowing it. The present
    // hooks pass no statistics, which callbackPresent ignores anyway.
    GetEAGLShellServices().SetMainDisplayRenderingInit(&KorvaInitMainDisplayRendering);
    GetEAGLShellServices().SetDisplayPresent([] { KorvaNotifyPresent(nullptr); });
    GetKorvaMetalShellServices().SetDisplayPresent([] { KorvaNotifyPresent(nullptr); });
}

int32_t KorvaAppController::renderingAPI() const
{
    // Zero is the unselected state, so asking too early is reported instead of passing for an
    // answer.
    if (s_SelectedRenderingAPI == 0)
        KorvaAssertionFailure("[KorvaAppController renderingAPI] called before [KorvaAppController selectRenderingApi]", kRenderingSource);
    return s_SelectedRenderingAPI;
}

void KorvaDisplayLinkFrame()
{
    // Declared before the context guard, so it is destroyed after it: the previous GL context is
    // restored first, then the frame's autoreleased objects go.
    AutoreleasePool pool;
    ScopedMainDisplayContext context;
    KorvaUpdateInputBeforeFrame();
    KorvaRunFrame();
    // Input is taken in after the frame, ready for the next one, and is left alone while the
    // application ignores interaction events.
    if (KorvaShellState.pumpInputEachFrame && !UIApplication::Shared().IsIgnoringInteractionEvents())
    {
        if (s_InputPumpMode == nullptr)
            s_InputPumpMode = KorvaSystemVersion.atLeast90 ? NSDefaultRunLoopMode : NSRunLoopCommonModes;
        NSRunLoop::Main().AcceptInputForMode(s_InputPumpMode);
    }
}

int32_t GetDisplayLinkFrameRate()
{
    // An unset rate (0 or less) becomes 30, which the link runs as every second refresh. Rates
    // above 60 are capped, so 120 gives 60 and an interval of 1.
    const int32_t rate = GetTargetFrameRate();
    if (rate <= 0)
        return 30;
    return rate > 60 ? 60 : rate;
}

void KorvaSetForcedRenderingAPI(int32_t api)
{
    s_ForcedRenderingAPI = api;
}

int32_t KorvaGetRenderingAPIList(int32_t maxCount, int32_t* out)
{
    int32_t written = 0;
    const BuildSettings* settings = GetBuildSettingsPtr();
    if (settings != nullptr && out != nullptr)
    {
        // The limit applies to the entries looked at, not to those written. With a limit of 3 and
        // the settings 16, 5, 8, 11, the result is Metal and OpenGL ES 2: the 5 is skipped but
        // uses up a place, and the 11 is not reached.
        const size_t considered = std::min(settings->m_GraphicsAPIs.size(), static_cast<size_t>(maxCount > 0 ? maxCount : 0));
        for (size_t i = 0; i < considered; ++i)
        {
            const int32_t entry = settings->m_GraphicsAPIs[i];
            const int32_t api = entry == 16 ? apiMetal : entry == 11 ? apiOpenGLES3 : entry == 8 ? apiOpenGLES2 : 0;
            if (api != 0)
                out[written++] = api;
        }
    }
    // Missing settings or a list without a known entry still give one candidate, so the selection
    // has something to probe.
    if (written == 0 && out != nullptr && maxCount > 0)
    {
        out[0] = apiOpenGLES2;
        written = 1;
    }
    return written;
}

int32_t KorvaSelectedRenderingAPI()
{
    return GetGLESShellServices().GetSelectedRenderingAPI();
}

void KorvaNotifyGfxInited()
{
    // Without a controller the notice is dropped, as in the two functions below.
    if (KorvaAppController* controller = GetKorvaAppController())
        controller->callbackGfxInited();
}

void KorvaNotifyPresent(const KorvaFrameStats* stats)
{
    if (KorvaAppController* controller = GetKorvaAppController())
        controller->callbackPresent(stats);
}

void KorvaNotifyFramerateChange(int32_t rate)
{
    if (KorvaAppController* controller = GetKorvaAppController())
        controller->callbackFramerateChange(rate);
}

void KorvaInitMainDisplayRendering()
{
    // The OpenGL ES device renders into the main display's own surface.
    if (s_SelectedRenderingAPI != apiOpenGLES2 && s_SelectedRenderingAPI != apiOpenGLES3)
        return;
    // The probe context and the surface steps are handed over before initRendering, which builds
    // the main display's surface with them.
    SetGLESProbeContext(s_ProbeContext.get());
    SetDisplaySurfaceSteps(s_SelectedRenderingAPI, GetGLESDisplaySurfaceSteps());
    InstallSurfaceSettingsAnswers();
    if (DisplayConnection* main = DisplayManager::Instance().mainDisplay())
        main->initRendering();
}

NSBundle* KorvaGetMetalBundle()
{
    return s_MetalBundle;
}

void* KorvaGetMetalDevice()
{
    return s_MetalDevice;
}

EAGL::Context* KorvaGetApiProbeEAGLContext()
{
    return s_ProbeContext.get();
}

void KorvaReleaseApiProbeEAGLContext()
{
    // The displays' contexts share the probe's group: they go first, and the
    // shell stops naming the main one.
    GetEAGLShellServices().Shutdown();
    DisplayManager::Destroy();
    s_ProbeContext.reset();
}

void KorvaEndFrameRendering()
{
    // Metal ends its frames here (DisplayManager::endFrameRendering); OpenGL ES has nothing to end.
}

bool KorvaGLESHasExtension(const char* name)
{
    const GLESApi* api = GetGLESApi();
    // False until the GL API exists. callbackGfxInited passes this function on as the extension
    // test for the OpenGL ES setup.
    return api != nullptr && name != nullptr && api->HasExtension(name);
}

void KorvaResetShellStateForTests()
{
    // Back to 0, so that selectRenderingAPI can run again without its assertion. The forced API
    // and the input pump's mode are kept across a reset.
    s_SelectedRenderingAPI = 0;
    GetEAGLShellServices().SetMainDisplayRenderingInit(nullptr);
    GetEAGLShellServices().SetDisplayPresent(nullptr);
    GetKorvaMetalShellServices().SetDisplayPresent(nullptr);
    SetDisplaySurfaceSteps(apiOpenGLES3, DisplaySurfaceSteps());
    SetDisplaySurfaceSteps(apiMetal, DisplaySurfaceSteps());
    // The displays go before the probe context, whose share group their contexts belong to.
    DisplayManager::Destroy();
    s_ProbeContext.reset();
    s_MetalBundle = nullptr;
    s_MetalDevice = nullptr;
    SetSelectedRenderingAPI(0);
    GetEAGLShellServices().SetSelectedRenderingAPI(0);
    UIKitResetOrientationForTests();
    KorvaSetFrameResolvedCallback(nullptr);
    KorvaShellState.gameUIShown = false;
    KorvaShellState.renderingSuspended = false;
    KorvaShellState.wasPausedAtResign = false;
    KorvaShellState.startScheduled = false;
    KorvaShellState.displayLinkDestroyed = false;
    KorvaShellState.rootViewsRemoved = false;
    KorvaShellState.graphicsInitialized = false;
    KorvaShellState.skipPresent = false;
    KorvaShellState.pumpInputEachFrame = false;
}
