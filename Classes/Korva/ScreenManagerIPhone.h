#pragma once

#include <cstdint>

#include "Classes/Korva/DeviceInfo.h"
#include "Runtime/Player/ScreenManager.h"

// The shell's screen record: what the game view last reported and what the
// engine asked for. Zero at start; main thread, no locks.
struct KorvaScreenStateRecord
{
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int32_t renderingWidth = 0;
    int32_t renderingHeight = 0;
    // 0 undetermined, 1 portrait, 2 upside down, 3 landscape left, 4 landscape right.
    int32_t orientation = 0;
    // 0 or less: none.
    int32_t requestedWidth = 0;
    int32_t requestedHeight = 0;
    // 5: auto-rotation.
    int32_t requestedOrientation = 0;
    uint8_t orientationRequestPending = 0;
    uint8_t autorotation = 0;
};
extern KorvaScreenStateRecord KorvaScreenState;

// The view's new surface size and orientation; gives the orientation
// corrected against the size (0 changes nothing but the three fields).
int32_t UpdateScreenFromSurface(int32_t width, int32_t height, int32_t orientation);
// The pending request's orientation, else the current one.
int32_t GetEffectiveOrientation();
// Puts a requested size's long side along the orientation.
void OrientRequestedResolution(int32_t orientation);
// The size the engine renders at, after the main surface was re-created; the
// on-screen cameras of implicit aspect recompute it.
void UpdateRenderingResolution(int32_t width, int32_t height);

struct ScreenResolution
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
};

// The engine's screen on this platform: sizes and orientation from the
// record, requests stored for the next view layout, the sleep timeout over
// the application's idle timer.
class ScreenManagerIPhone : public ScreenManager
{
public:
    static ScreenManager* Create() { return new ScreenManagerIPhone(); }

    void RequestResolution(int32_t width, int32_t height) override { RequestResolution(width, height, -1, -1); }
    void RequestResolution(int32_t width, int32_t height, int32_t fullScreen, int32_t refreshRate) override;
    // The player loop's end-of-frame step: false, calling nothing, when no request waits.
    bool ApplyPendingResolutionRequest() override { return ApplyRequestedResolution(); }
    bool ApplyRequestedResolution();
    bool SetResolutionImmediate(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate) override;
    ScreenResolution GetCurrentResolution() const;
    int32_t GetWidth() const override { return KorvaScreenState.renderingWidth; }
    int32_t GetHeight() const override { return KorvaScreenState.renderingHeight; }
    // The present width, height, full-screen flag and refresh rate requested
    // again (pending values first): the surface is rebuilt.
    void RequestCurrentResolution();
    void ReapplyCurrentResolution() { RequestCurrentResolution(); }
    bool GetIsFullscreen() const { return m_FullScreen; }

    // 15 while the idle timer runs, -1 while it is disabled.
    int32_t GetSleepTimeout() const override;
    void SetSleepTimeout(int32_t value) override;
    float GetDPI() const override { return KorvaQueryScreenDPI(); }

    void RequestOrientation(int32_t orientation) override;
    int32_t GetScreenOrientation() const override { return KorvaScreenState.orientation; }
    // Refused: the view controller turns the screen.
    void SetScreenOrientation(int32_t orientation) override;
    void SetAllowedOrientation(int32_t bit, bool allowed);
    int32_t GetAllowedOrientationMask() const { return m_AllowedOrientations; }
    void ApplyAllowedOrientationsFromSettings();
    // The player setting defaultScreenOrientation 0 to 3 (4, auto-rotation, is the caller's).
    void ApplyDefaultOrientation(int32_t setting);

private:
    int32_t m_RequestWidth = -1;
    int32_t m_RequestHeight = -1;
    int32_t m_RequestFullScreen = -1;
    int32_t m_RequestRefreshRate = -1;
    bool m_FullScreen = false;
    int32_t m_AllowedOrientations = 0;
};
