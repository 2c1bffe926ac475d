#include "Classes/Korva/ScriptingShellServices.h"

#include "Classes/Korva/DeviceInfo.h"
#include "Classes/Korva/DisplayManager.h"
#include "Classes/Korva/NativeSendMessages.h"
#include "Classes/Korva/PlayerPrefs.h"
#include "Classes/Korva/ScreenManagerIPhone.h"
#include "Classes/Korva/ShellServices.h"
#include "Classes/Korva/SystemInfo.h"
#include "Classes/Korva/WWWAssetBundleStream.h"
#include "Classes/Korva/WebViewController.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/PlatformQueries/PlatformQueries.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Utilities/PhysicalMemory.h"

namespace
{
ShellDeviceFacts s_DeviceFacts;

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

// The shell's screen, when the engine made one (a host may keep the headless screen).
ScreenManagerIPhone* ShellScreen()
{
    return dynamic_cast<ScreenManagerIPhone*>(GetScreenManagerPtr());
}

// The integer preferences, URLs said, never opened, the screen page over the
// shell's screen; the rest stays on the defaults.
class ShellApplicationServices final : public ApplicationShellServices
{
public:
    // Without the shell's screen a request is only recorded, and answered
    // from then on (unknown until the first).
    float GetScreenDPI() override
    {
        const ScreenManagerIPhone* screen = ShellScreen();
        return screen != nullptr ? screen->GetDPI() : 0.0f;
    }
    int32_t GetScreenOrientation() override
    {
        const ScreenManagerIPhone* screen = ShellScreen();
        return screen != nullptr ? screen->GetScreenOrientation() : m_Orientation;
    }
    void RequestScreenOrientation(int32_t orientation) override
    {
        if (ScreenManagerIPhone* screen = ShellScreen())
            screen->RequestOrientation(orientation);
        else
            m_Orientation = orientation;
    }
    // The quality level changed: the surface is rebuilt at the present size.
    void ReapplyCurrentResolution() override
    {
        if (ScreenManagerIPhone* screen = ShellScreen())
            screen->ReapplyCurrentResolution();
    }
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

    // The device and application facts of the cloud reports.
    EngineString GetOperatingSystem() override { return SystemInfo::GetOperatingSystem(); }
    EngineString GetProcessorType() override
    {
        return !s_DeviceFacts.processorType.empty() ? s_DeviceFacts.processorType : SystemInfo::GetProcessorType();
    }
    EngineString GetDeviceModel() override { return SystemInfo::GetDeviceModel(); }
    // A random identifier kept in the preferences folder.
    EngineString GetVendorIdentifier() override { return SystemInfo::GetMACAddress(); }
    // The language tag ("en", "pt-BR"): the system gives no name of its own.
    EngineString GetSystemLanguageName() override
    {
        const char* language = KorvaQuerySystemLanguage();
        return language != nullptr ? EngineString(language) : EngineString();
    }
    int32_t GetProcessorCount() override { return s_DeviceFacts.processorCount > 0 ? s_DeviceFacts.processorCount : ::GetProcessorCount(); }
    int32_t GetPhysicalMemoryMB() override
    {
        return s_DeviceFacts.memoryMB > 0 ? s_DeviceFacts.memoryMB : static_cast<int32_t>(::GetPhysicalMemoryMB());
    }
    // No gyroscope, compass or pressure-sensitive screen here; the game view
    // enables multiple touch when it is made.
    bool IsMultiTouchEnabled() override { return true; }
    EngineString GetBundleIdentifier() override { return ::GetBundleIdentifier(m_BundleInfo); }
    EngineString GetBundleVersion() override { return ::GetBundleVersion(m_BundleInfo); }
    int32_t GetInstallMode() override { return ::GetInstallMode(m_BundleInfo); }
    EngineString GetInstallStore() override { return ::GetInstallStore(m_BundleInfo); }
    EngineString GetPersistentDataPath() override { return ::GetPersistentDataPath(); }
    bool SetPlayerPrefsString(const EngineString& key, const EngineString& value) override { return PlayerPrefs::SetString(key, value); }
    EngineString GetPlayerPrefsString(const EngineString& key, const EngineString& defaultValue) override
    {
        return PlayerPrefs::GetString(key, defaultValue);
    }
    bool RequestAdvertisingIdentifier(EngineString& identifier, bool& trackingEnabled) override
    {
        AdvertisingIdentifierRequest request;
        const bool answered = ::RequestAdvertisingIdentifier(request);
        identifier = request.identifier;
        trackingEnabled = request.trackingEnabled;
        return answered;
    }

private:
    int32_t m_Orientation = 0;
    BundleInfoRecord m_BundleInfo;
};

ShellApplicationServices s_ShellApplicationServices;
} // namespace

ApplicationShellServices& GetScriptingShellServices()
{
    return s_ShellApplicationServices;
}

void SetShellDeviceFacts(const ShellDeviceFacts& facts)
{
    s_DeviceFacts = facts;
}
