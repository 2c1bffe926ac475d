#pragma once

#include <cstdint>

#include "Runtime/Strings/EngineString.h"

// What the internal calls of the screen, display, application and preferences
// classes need of the application shell beyond the engine's own screen
// manager, frame loop and touch records: the screen's dots per inch and
// orientation, the size of a display surface, opening a URL and the integer
// preferences. The shell installs its own at start-up; the defaults stand for
// a player without one: nothing known, nothing opened, nothing stored. Main
// thread.
class ApplicationShellServices
{
public:
    virtual ~ApplicationShellServices() = default;

    // 0 when unknown.
    virtual float GetScreenDPI() { return 0.0f; }
    // 0 unknown, 1 to 4 the four orientations, 5 automatic.
    virtual int32_t GetScreenOrientation() { return 0; }
    // Stores the request; the screen turns at the shell's next chance.
    virtual void RequestScreenOrientation(int32_t /*orientation*/) {}

    // The system size and the rendering size of a display surface, in pixels.
    virtual void GetDisplaySystemExtents(intptr_t /*display*/, int32_t& width, int32_t& height)
    {
        width = 0;
        height = 0;
    }
    virtual void GetDisplayRenderingExtents(intptr_t /*display*/, int32_t& width, int32_t& height)
    {
        width = 0;
        height = 0;
    }

    virtual void OpenURL(const EngineString& /*url*/) {}

    // The user defaults: storing answers true; reading gives the default when
    // the key holds no integer.
    virtual bool SetPlayerPrefsInt(const EngineString& /*key*/, int32_t /*value*/) { return true; }
    virtual int32_t GetPlayerPrefsInt(const EngineString& /*key*/, int32_t defaultValue) { return defaultValue; }
};

// The installed services or the defaults; null restores the defaults.
ApplicationShellServices& GetApplicationShellServices();
void SetApplicationShellServices(ApplicationShellServices* services);
