/*
 * Tracks the screen's size and orientation in one global record and turns engine requests into
 * changes of it. Resolution requests are kept twice: in the manager's members, where -1 means
 * nothing asked, and in the record, where the size is turned to suit the orientation. A surface
 * report with a known orientation corrects that orientation against the real size, then derives
 * the rendering size from the record's request. The end-of-frame step only consumes the members,
 * and the sleep timeout goes straight to the application's idle timer.
 */
#include "Classes/Korva/ScreenManagerIPhone.h"

#include <cstdio>
#include <utility>

#include "Platform/UIKit/Application.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Settings/PlayerSettings.h"

KorvaScreenStateRecord KorvaScreenState;

namespace
{
bool IsPortrait(int32_t orientation)
{
    return orientation == 1 || orientation == 2;
}

bool IsLandscape(int32_t orientation)
{
    return orientation == 3 || orientation == 4;
}
} // namespace

void OrientRequestedResolution(int32_t orientation)
{
    KorvaScreenStateRecord& state = KorvaScreenState;
    if (state.requestedWidth < 1 || state.requestedHeight < 1)
        return;
    // Swaps only when the long side lies across the orientation: 1280x720 becomes 720x1280 for
    // portrait (1 or 2), and a second call leaves it alone. Orientations 0 and 5 match neither
    // test, so the size stays as asked.
    if ((IsPortrait(orientation) && state.requestedHeight < state.requestedWidth) ||
        (IsLandscape(orientation) && state.requestedWidth < state.requestedHeight))
        std::swap(state.requestedWidth, state.requestedHeight);
}

int32_t UpdateScreenFromSurface(int32_t width, int32_t height, int32_t orientation)
{
    KorvaScreenStateRecord& state = KorvaScreenState;
    state.screenWidth = width;
    state.screenHeight = height;
    state.orientation = orientation;
    if (orientation == 0)
        return 0;
    // The measured size wins over the reported orientation: 1024x768 with 1 gives 3 and with 2
    // gives 4, while 768x1024 with 3 gives 2 and with 4 gives 1. A square surface keeps what was
    // reported.
    if (height < width && IsPortrait(orientation))
        orientation = orientation == 1 ? 3 : 4;
    else if (width < height && IsLandscape(orientation))
        orientation = orientation == 3 ? 2 : 1;
    state.orientation = orientation;
    // Needs the corrected orientation, and must run before the rendering size is taken from the
    // request below.
    OrientRequestedResolution(orientation);
    if (state.requestedOrientation != 5)
        state.requestedOrientation = orientation;
    state.renderingWidth = state.requestedWidth > 0 ? state.requestedWidth : width;
    state.renderingHeight = state.requestedHeight > 0 ? state.requestedHeight : height;
    return orientation;
}

int32_t GetEffectiveOrientation()
{
    return KorvaScreenState.orientationRequestPending != 0 ? KorvaScreenState.requestedOrientation : KorvaScreenState.orientation;
}

void UpdateRenderingResolution(int32_t width, int32_t height)
{
    KorvaScreenState.renderingWidth = width;
    KorvaScreenState.renderingHeight = height;
    GetCameraServices().RefreshImplicitAspects();
}

void ScreenManagerIPhone::RequestResolution(int32_t width, int32_t height, int32_t fullScreen, int32_t refreshRate)
{
    m_RequestWidth = width;
    m_RequestHeight = height;
    m_RequestFullScreen = fullScreen;
    m_RequestRefreshRate = refreshRate;
    KorvaScreenState.requestedWidth = width;
    KorvaScreenState.requestedHeight = height;
    OrientRequestedResolution(GetEffectiveOrientation());
}

bool ScreenManagerIPhone::ApplyRequestedResolution()
{
    if (m_RequestWidth == -1 && m_RequestHeight == -1 && m_RequestFullScreen == -1 && m_RequestRefreshRate == -1)
        return false;
    const int32_t width = m_RequestWidth != -1 ? m_RequestWidth : GetWidth();
    const int32_t height = m_RequestHeight != -1 ? m_RequestHeight : GetHeight();
    const bool fullScreen = m_RequestFullScreen == -1 ? GetIsFullscreen() : m_RequestFullScreen == 1;
    const int32_t refresh = m_RequestRefreshRate != -1 ? m_RequestRefreshRate : GetCurrentResolution().refreshRate;
    SetResolutionImmediate(width, height, fullScreen, refresh);
    // Back to -1, so later calls return false until a new request arrives. The record's requested
    // size stays, since the surface update reads it.
    m_RequestWidth = m_RequestHeight = m_RequestFullScreen = m_RequestRefreshRate = -1;
    return true;
}

bool ScreenManagerIPhone::SetResolutionImmediate(int32_t, int32_t, bool, int32_t)
{
    // The record's requested size reaches the surface at the next view layout.
    return true;
}

ScreenResolution ScreenManagerIPhone::GetCurrentResolution() const
{
    return ScreenResolution{KorvaScreenState.renderingWidth, KorvaScreenState.renderingHeight, 60};
}

void ScreenManagerIPhone::RequestCurrentResolution()
{
    // Resolves each open value to its present one, so the repeated request holds concrete values
    // and the end-of-frame step sees it as waiting.
    const int32_t width = m_RequestWidth != -1 ? m_RequestWidth : GetWidth();
    const int32_t height = m_RequestHeight != -1 ? m_RequestHeight : GetHeight();
    const int32_t fullScreen = m_RequestFullScreen != -1 ? m_RequestFullScreen : (GetIsFullscreen() ? 1 : 0);
    const int32_t refresh = m_RequestRefreshRate != -1 ? m_RequestRefreshRate : GetCurrentResolution().refreshRate;
    RequestResolution(width, height, fullScreen, refresh);
}

int32_t ScreenManagerIPhone::GetSleepTimeout() const
{
    // Only on or off is known here: after SetSleepTimeout(30) this still gives 15.
    return UIApplication::Shared().IsIdleTimerDisabled() ? -1 : 15;
}

void ScreenManagerIPhone::SetSleepTimeout(int32_t value)
{
    UIApplication::Shared().SetIdleTimerDisabled(value == -1);
}

void ScreenManagerIPhone::RequestOrientation(int32_t orientation)
{
    m_RequestedOrientation = orientation;
    KorvaScreenState.requestedOrientation = orientation;
    KorvaScreenState.autorotation = orientation == 5 ? 1 : 0;
    KorvaScreenState.orientationRequestPending = 1;
    OrientRequestedResolution(orientation);
}

void ScreenManagerIPhone::SetScreenOrientation(int32_t)
{
    std::printf("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
    std::fflush(stdout);
}

void ScreenManagerIPhone::SetAllowedOrientation(int32_t bit, bool allowed)
{
    if (allowed)
        m_AllowedOrientations |= bit;
    else
        m_AllowedOrientations &= ~bit;
    UIViewController::AttemptRotationToDeviceOrientation();
}

void ScreenManagerIPhone::ApplyAllowedOrientationsFromSettings()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return;
    // The bits follow 1 << (orientation - 1), so landscape left (3) is 4 and landscape right (4)
    // is 8.
    SetAllowedOrientation(1, settings->allowedAutorotateToPortrait);
    SetAllowedOrientation(2, settings->allowedAutorotateToPortraitUpsideDown);
    SetAllowedOrientation(8, settings->allowedAutorotateToLandscapeRight);
    SetAllowedOrientation(4, settings->allowedAutorotateToLandscapeLeft);
}

void ScreenManagerIPhone::ApplyDefaultOrientation(int32_t setting)
{
    // Indexed by the setting, with the landscape pair crossed: setting 2 requests orientation 4
    // and setting 3 requests 3.
    static constexpr int32_t kOrientations[] = {1, 2, 4, 3};
    if (setting >= 0 && setting < 4)
        RequestOrientation(kOrientations[setting]);
}
