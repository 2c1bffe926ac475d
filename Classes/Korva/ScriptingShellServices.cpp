#include "Classes/Korva/ScriptingShellServices.h"

#include "Classes/Korva/DisplayManager.h"
#include "Classes/Korva/NativeSendMessages.h"
#include "Classes/Korva/PlayerPrefs.h"
#include "Classes/Korva/WWWAssetBundleStream.h"
#include "Classes/Korva/WebViewController.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Services/Shell.h"

namespace
{
// Scripts hand the screen of the display list they were given; cameras hand
// their display index. The main screen answers only once the controller gave
// it its view (a host without the shell has none: zero sizes).
const UIScreen* ScreenOfDisplay(intptr_t display)
{
    const UIScreen* screen = reinterpret_cast<const UIScreen*>(display);
    if (!KorvaIsDisplayAvailable(screen))
    {
        const std::vector<UIScreen*>& screens = UIScreen::Screens();
        screen = display >= 0 && display < static_cast<intptr_t>(screens.size()) ? screens[static_cast<size_t>(display)] : nullptr;
    }
    const DisplayConnection* connection = DisplayManager::Instance().display(screen);
    if (connection == nullptr || (screen == &UIScreen::Main() && connection->view() == nullptr))
        return nullptr;
    return screen;
}

// The integer preferences, URLs said, never opened, and the screen
// orientation last asked for; the rest stays on the defaults: this shell has
// no screen of its own.
class ShellApplicationServices final : public ApplicationShellServices
{
public:
    // Nothing turns here: a request is only recorded, and answered from then
    // on (unknown until the first).
    int32_t GetScreenOrientation() override { return m_Orientation; }
    void RequestScreenOrientation(int32_t orientation) override { m_Orientation = orientation; }
    // The text comes from scene data: a headless host starts no browser or
    // process for it, it only says what it was asked.
    void OpenURL(const EngineString& url) override { ::OpenURL(url); }
    bool SetPlayerPrefsInt(const EngineString& key, int32_t value) override { return PlayerPrefs::SetInt(key, value); }
    int32_t GetPlayerPrefsInt(const EngineString& key, int32_t defaultValue) override { return PlayerPrefs::GetInt(key, defaultValue); }
    // Frame slot 28: what the shell learned of outside the frame.
    void DeliverApplicationEvents() override { DeliverPlatformEvents(); }
    int32_t GetDisplayCount() override { return KorvaGetDisplayCount(); }
    void GetDisplaySystemExtents(intptr_t display, int32_t& width, int32_t& height) override
    {
        KorvaGetDisplaySystemExtents(ScreenOfDisplay(display), width, height);
    }
    void GetDisplayRenderingExtents(intptr_t display, int32_t& width, int32_t& height) override
    {
        KorvaGetDisplayRenderingExtents(ScreenOfDisplay(display), width, height);
    }
    // Frame slot 17: streamed bundles whose feed has finished.
    void CompleteDownloadStreams() override { CompleteFinishedAssetBundleStreams(); }

private:
    int32_t m_Orientation = 0;
};

ShellApplicationServices s_ShellApplicationServices;
} // namespace

ApplicationShellServices& GetScriptingShellServices()
{
    return s_ShellApplicationServices;
}
