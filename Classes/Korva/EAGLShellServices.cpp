/*
 * Gives the GL device one of two main displays: a headless context and layer owned here, or the
 * display manager's own surface, whose context is only borrowed. InitGLESContextFromPlatform picks
 * the route, and a non-null m_DisplayContext marks the second one for the other methods. On the
 * headless route a present reads the layer back itself; on the display route the image returns
 * through ForwardDisplayImage. Both end in the same image, count and listener. Shutdown undoes
 * either route and runs before another is set up.
 */
#include "Classes/Korva/EAGLShellServices.h"

#include "Classes/Korva/DisplayManager.h"
#include "Classes/Korva/DisplaySurfaceGLES.h"
#include "Classes/Korva/SystemInfo.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/Logging/LogAssert.h"

EAGLShellServices::~EAGLShellServices()
{
    // Runs while all members are alive, because the layer has to be released with its context
    // current, which plain member destruction would not arrange.
    Shutdown();
}

namespace
{
// Counts the displays' presented images and hands each to the listener.
void ForwardDisplayImage(const KorvaDisplaySurfaceGLES&, const EAGL::Image& image, void* user)
{
    static_cast<EAGLShellServices*>(user)->OnDisplayImage(image);
}
} // namespace

void EAGLShellServices::OnDisplayImage(const EAGL::Image& image)
{
    // Count and image are stored before the listener runs, so a listener that asks this object for
    // them sees the present it is being told about.
    ++m_Presents;
    m_Image = image;
    if (m_PresentListener != nullptr)
        m_PresentListener(image, m_PresentUser);
}

bool EAGLShellServices::InitGLESContextFromPlatform(int32_t renderingAPI)
{
    // With the display steps installed the device renders into the main
    // display's surface, in the display's context.
    if (m_InitMainDisplay != nullptr)
        m_InitMainDisplay();
    DisplayManager* manager = DisplayManager::Existing();
    DisplayConnection* main = manager != nullptr ? manager->mainDisplay() : nullptr;
    if (main != nullptr && GetDisplaySurfaceSteps(renderingAPI).createRecord != nullptr)
    {
        // Drops the headless context and layer, or an earlier display route, so that the two
        // routes are never set up together.
        Shutdown();
        main->initRendering();
        m_DisplayContext = KorvaGetMainDisplayContextGLES();
        if (m_DisplayContext != nullptr)
        {
            m_RenderingAPI = renderingAPI;
            SetGLESPresentListener(&ForwardDisplayImage, this);
            SetGLESPresentPixelsWanted([](void* user) { return static_cast<EAGLShellServices*>(user)->PresentPixelsWanted(); }, this);
            // The engine's records over the displays are the device's: they go before it.
            GetGfxDeviceCleanupCallbacks().Unregister(&KorvaTeardownDisplays);
            // Unregistering first keeps a repeated initialisation from adding the callback a
            // second time.
            GetGfxDeviceCleanupCallbacks().Register(&KorvaTeardownDisplays);
            EAGL::SetCurrentContext(m_DisplayContext);
            return true;
        }
    }
    // The same API keeps the existing context and layer, so a size given to SetDisplaySize
    // meanwhile waits until the layer is made again.
    if (m_Context != nullptr && m_RenderingAPI == renderingAPI)
    {
        MakeMainDisplayContextCurrent();
        return true;
    }
    Shutdown();
    m_Context.reset(EAGL::Context::Create(renderingAPI, nullptr, m_Error));
    if (m_Context == nullptr)
    {
        PrintConsoleError("%s\n", m_Error.c_str());
        return false;
    }
    // The context must be current before the layer is created, since its framebuffer is made in
    // the current context. On failure it is unset before it is destroyed.
    if (!EAGL::SetCurrentContext(m_Context.get()) || !m_Layer.Create(m_Width, m_Height))
    {
        m_Error = "EGL: the main display's context or framebuffer could not be made";
        PrintConsoleError("%s\n", m_Error.c_str());
        EAGL::SetCurrentContext(nullptr);
        m_Context.reset();
        return false;
    }
    m_RenderingAPI = renderingAPI;
    return true;
}

void EAGLShellServices::MakeMainDisplayContextCurrent()
{
    if (m_DisplayContext != nullptr)
        EAGL::SetCurrentContext(m_DisplayContext);
    else if (m_Context != nullptr)
        EAGL::SetCurrentContext(m_Context.get());
}

void EAGLShellServices::MakeEAGLContextCurrent(void* context)
{
    // GLESNoContext() stands for "no context" in both directions, so a value from
    // GetCurrentEAGLContext can be handed back here to restore that state.
    EAGL::SetCurrentContext(context == GLESNoContext() ? nullptr : static_cast<EAGL::Context*>(context));
}

void* EAGLShellServices::GetCurrentEAGLContext()
{
    EAGL::Context* current = EAGL::GetCurrentContext();
    return current != nullptr ? current : GLESNoContext();
}

void EAGLShellServices::PresentMainDisplayGLES()
{
    // Nothing is counted on this route: each image a display presents arrives at OnDisplayImage,
    // which counts it.
    if (m_DisplayContext != nullptr)
    {
        if (m_DisplayPresent != nullptr)
            m_DisplayPresent();
        else if (DisplayManager* displays = DisplayManager::Existing())
            displays->present();
        return;
    }
    if (m_Context == nullptr)
        return;
    // One read-back a frame; the rows are put top first only when the image is
    // asked for (GetMainDisplayImage), and a listener writing PNG files takes
    // them as read.
    if (!m_Layer.ReadBack(m_Image))
        return;
    // Reached only after a successful read-back; a failed one leaves the count alone and the
    // listener uncalled.
    ++m_Presents;
    if (m_PresentListener != nullptr)
        m_PresentListener(m_Image, m_PresentUser);
}

bool EAGLShellServices::GetMainDisplaySurface(uint32_t& framebuffer, int32_t& width, int32_t& height)
{
    // The display's surfaces come with its first re-creation (KorvaSetDisplayBackBuffer).
    if (m_DisplayContext != nullptr)
    {
        const UIScreen& screen = UIScreen::Main();
        framebuffer = 0;
        // Points times scale gives pixels, and the cast drops any fraction: 100.5 points at scale
        // 1.5 is 150.75, so 150.
        width = static_cast<int32_t>(screen.bounds.width * KorvaGetScreenScale(screen));
        height = static_cast<int32_t>(screen.bounds.height * KorvaGetScreenScale(screen));
        return true;
    }
    framebuffer = m_Layer.GetFramebuffer();
    width = m_Layer.GetWidth();
    height = m_Layer.GetHeight();
    return m_Context != nullptr;
}

void EAGLShellServices::ReleasePlatformBlitter()
{
    if (m_ReleaseBlitter != nullptr)
        m_ReleaseBlitter();
}

int32_t EAGLShellServices::GetGraphicsMemoryMB()
{
    return SystemInfo::GetGraphicsMemoryMB();
}

bool EAGLShellServices::CheckGLESContext(bool& recreated)
{
    recreated = m_Check.recreated;
    return m_Check.usable;
}

void EAGLShellServices::Shutdown()
{
    // The display's context is let go but not destroyed, as it belongs to the display manager.
    // Calling this again, or before any set-up, does nothing.
    if (m_DisplayContext != nullptr)
    {
        SetGLESPresentListener(nullptr, nullptr);
        SetGLESPresentPixelsWanted(nullptr, nullptr);
        m_DisplayContext = nullptr;
        m_RenderingAPI = 0;
    }
    if (m_Context == nullptr)
        return;
    EAGL::SetCurrentContext(m_Context.get());
    m_Layer.Release();
    EAGL::SetCurrentContext(nullptr);
    m_Context.reset();
    m_RenderingAPI = 0;
}

EAGLShellServices& GetEAGLShellServices()
{
    static EAGLShellServices services;
    return services;
}
