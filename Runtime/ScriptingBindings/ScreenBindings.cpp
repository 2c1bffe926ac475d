// Internal calls of KorvaEngine.Screen, KorvaEngine.Cursor and
// KorvaEngine.Display: the engine's screen manager and the shell's screen.

#include "Runtime/Player/ScreenManager.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/Services/Shell.h"

namespace korva::icalls::KorvaEngine::Screen
{
int32_t get_width()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetWidth() : 0;
}

int32_t get_height()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetHeight() : 0;
}

float get_dpi()
{
    return GetApplicationShellServices().GetScreenDPI();
}

int32_t get_orientation()
{
    return GetApplicationShellServices().GetScreenOrientation();
}

void set_orientation(int32_t value)
{
    GetApplicationShellServices().RequestScreenOrientation(value);
}

// Takes effect at the end of the frame; the shell's screen rebuilds its
// surface at the next present. No preferred refresh rate.
void SetResolution(int32_t width, int32_t height, int32_t fullscreen)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestResolution(width, height, fullscreen != 0 ? 1 : 0, 0);
}
} // namespace korva::icalls::KorvaEngine::Screen

namespace korva::icalls::KorvaEngine::Cursor
{
// 0 none or 1 locked; nothing locks the cursor on a touch screen.
int32_t get_lockState()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->IsCursorLocked() ? 1 : 0;
}
} // namespace korva::icalls::KorvaEngine::Cursor

namespace korva::icalls::KorvaEngine::Display
{
// The display's native surface comes from managed code as it is.
void GetSystemExtImpl(intptr_t nativeDisplay, int32_t* w, int32_t* h)
{
    GetApplicationShellServices().GetDisplaySystemExtents(nativeDisplay, *w, *h);
}

void GetRenderingExtImpl(intptr_t nativeDisplay, int32_t* w, int32_t* h)
{
    GetApplicationShellServices().GetDisplayRenderingExtents(nativeDisplay, *w, *h);
}

// The platform has one display and no pointer: display 0, at 0, 0.
int32_t RelativeMouseAtImpl(int32_t x, int32_t y, int32_t* rx, int32_t* ry)
{
    (void)x;
    (void)y;
    *rx = 0;
    *ry = 0;
    return 0;
}
} // namespace korva::icalls::KorvaEngine::Display
