#include "Classes/Korva/ScriptingShellServices.h"

#include "Classes/Korva/NativeSendMessages.h"
#include "Classes/Korva/PlayerPrefs.h"
#include "Classes/Korva/WWWAssetBundleStream.h"
#include "Classes/Korva/WebViewController.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Services/Shell.h"

namespace
{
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
