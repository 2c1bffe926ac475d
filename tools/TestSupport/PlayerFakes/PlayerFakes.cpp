#include "tools/TestSupport/PlayerFakes/PlayerFakes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Loading/KorvaScene.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Classes/Korva/GameCenter.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/UIKit/ShortcutItems.h"

namespace
{
PlayerFakeOutput s_PlayerFakeOutput;

// Non-null exactly while the fake is installed; RemovePlayerFakes uses this to decide what to
// undo.
FakeAnalyticsPage* s_FakeAnalytics = nullptr;
FakeUrlPage* s_FakeUrls = nullptr;
// The page that was set before the fake one, or null when the default was in force. It is borrowed
// and not deleted here.
ApplicationShellServices* s_ReplacedShellPage = nullptr;
FakeGameCenterPage* s_FakeGameCenter = nullptr;
ShellDeviceServices* s_ReplacedDevicePage = nullptr;
bool s_FakeScenes = false;
bool s_FakeLog = false;
bool s_FakeShortcuts = false;
// The analytics client the fake hands out: the handlers only hold it.
char s_FakeAnalyticsClientToken;

// Gives an empty string for a component without a game object, so the report lines can format it
// directly.
const char* HolderName(const Korva::Component& component)
{
    const GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : "";
}

} // namespace

void SetPlayerFakeOutput(PlayerFakeOutput output)
{
    s_PlayerFakeOutput = std::move(output);
}

void PlayerFakeSay(const std::string& line)
{
    // An empty function counts as no sink, so setting one brings back the printing.
    if (s_PlayerFakeOutput)
    {
        s_PlayerFakeOutput(line);
        return;
    }
    std::printf("%s\n", line.c_str());
    // Flushed per line so that a reader on a pipe sees each report at once, and so that lines
    // survive an abrupt end.
    std::fflush(stdout);
}

// ---- audio -----------------------------------------------------------------------------

double FakeAudioPage::Now() const
{
    // A clock given to the page wins over the engine's time. Without either, time stands at 0 and
    // a started sound of positive length does not end.
    if (m_Clock)
        return m_Clock();
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// Tells whether a sound is still within its length at the given pitch. A 3 second clip at pitch
// 1.5 runs for 2 seconds; at exactly 2 it has ended. Pitch -1.5 gives the same, since the
// magnitude counts.
bool FakeAudioPage::Runs(const Sound& sound, float pitch) const
{
    const float speed = std::fabs(pitch);
    // Pitch 0 holds the sound in place, so it counts as running, and the division below is
    // avoided.
    if (speed == 0.0f)
        return true;
    return Now() - sound.start < static_cast<double>(sound.length) / speed;
}

Object* FakeAudioPage::GetAudioManager()
{
    return GetManagerByIndex(ManagerContext::kAudioManager);
}

void FakeAudioPage::SetVolume(Object&, float volume)
{
    m_ListenerVolume = volume;
    PlayerFakeSay(Format("audio: listener volume %g", volume).c_str());
}

void FakeAudioPage::SetPitch(AudioSource& source, float pitch)
{
    source.SetPitch(pitch);
}

// Erasing the entry ends the main sound and the one-shots together. The line is reported even if
// the source had nothing playing.
void FakeAudioPage::Stop(AudioSource& source, int32_t)
{
    m_Sources.erase(source.GetInstanceID());
    PlayerFakeSay(Format("audio: stop '%s'", HolderName(source)).c_str());
}

bool FakeAudioPage::IsPlaying(AudioSource& source)
{
    const auto found = m_Sources.find(source.GetInstanceID());
    if (found == m_Sources.end())
        return false;
    // The pitch is read at the time of the question and applied to the whole sound, so a change of
    // pitch also rescales the part already played.
    const float pitch = source.GetPitch();
    const SourceState& state = found->second;
    if (state.hasMain && Runs(state.main, pitch))
        return true;
    return std::any_of(state.oneShots.begin(), state.oneShots.end(), [&](const Sound& sound) { return Runs(sound, pitch); });
}

// Adds to the sounds of the source without touching its main one, so several can overlap. The
// volume is not used.
void FakeAudioPage::PlayOneShot(AudioSource& source, AudioClip& clip, float)
{
    if (!source.GetEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", source.GetInstanceID());
        return;
    }
    m_Sources[source.GetInstanceID()].oneShots.push_back(Sound{Now(), clip.GetLength()});
    PlayerFakeSay(Format("audio: one-shot '%s' on '%s'", clip.GetName(), HolderName(source)).c_str());
}

void FakeAudioPage::Play(AudioSource& source, double)
{
    if (!source.GetEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", source.GetInstanceID());
        return;
    }
    const AudioClip* clip = source.GetClip();
    // Creates the entry if needed and keeps its one-shots; a main sound that was running is
    // replaced and starts anew. The delay is ignored.
    SourceState& state = m_Sources[source.GetInstanceID()];
    // Without a clip the source has no main sound, so IsPlaying goes by the one-shots alone.
    state.hasMain = clip != nullptr;
    state.main = Sound{Now(), clip != nullptr ? clip->GetLength() : 0.0f};
    PlayerFakeSay(Format("audio: play '%s' on '%s'", clip != nullptr ? clip->GetName() : "", HolderName(source)).c_str());
}

// Forgets the sounds of all sources at once and, unlike Stop, reports nothing.
void FakeAudioPage::StopPlaybackObjects()
{
    m_Sources.clear();
}

// ---- analytics, urls, scenes, log --------------------------------------------------------

namespace
{
// A custom event that keeps its name for the send.
class FakeCustomEvent : public UserCustomEvent
{
public:
    explicit FakeCustomEvent(const EngineString& name) : m_Name(name) {}
    const EngineString& GetName() const { return m_Name; }

private:
    EngineString m_Name;
};

void FakeSceneLoaded(SceneHandle handle, LoadedObjectQueue&, int32_t)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr();
    // The manager or the scene may be absent; the line is then reported with an empty name.
    const KorvaScene* scene = scenes != nullptr ? scenes->GetSceneByHandle(handle) : nullptr;
    PlayerFakeSay(Format("scene: loaded '%s'", scene != nullptr ? scene->GetName().c_str() : "").c_str());
}

// Reports the message text alone; the other arguments, the log type among them, do not show in the
// line.
void FakeLogEntry(const char* message, const char*, LogType, bool)
{
    PlayerFakeSay(std::string("log: ") + (message != nullptr ? message : ""));
}

void FakeShortcutsInstalled(const std::vector<UIKitShortcutItem>& items)
{
    for (const UIKitShortcutItem& item : items)
        PlayerFakeSay("shortcut: installed '" + item.localizedTitle + "'");
}
} // namespace

Object* FakeAnalyticsPage::GetAnalyticsManager()
{
    return GetManagerByIndex(ManagerContext::kKorvaAnalyticsManager);
}

KorvaAnalytics* FakeAnalyticsPage::GetAnalyticsClient(Object&)
{
    // A unique non-null address that serves as a handle. There is no KorvaAnalytics behind it, so
    // it must not be dereferenced.
    return reinterpret_cast<KorvaAnalytics*>(&s_FakeAnalyticsClientToken);
}

int32_t FakeAnalyticsPage::AnalyticsHandlerSendCustomEventName(KorvaAnalytics&, const EngineString& name)
{
    PlayerFakeSay(std::string("analytics: ") + name.c_str());
    return 0;
}

int32_t FakeAnalyticsPage::AnalyticsHandlerSendCustomEvent(KorvaAnalytics&, UserCustomEvent& event)
{
    // Every event this page made is one of its own.
    PlayerFakeSay(std::string("analytics: ") + static_cast<FakeCustomEvent&>(event).GetName().c_str());
    return 0;
}

// Makes the type that AnalyticsHandlerSendCustomEvent casts back to, which is what makes its
// unchecked cast valid.
UserCustomEvent* FakeAnalyticsPage::CustomEventDataCreate(const EngineString& name)
{
    // The managed owner deletes it as a UserCustomEvent under the same label.
    return KORVA_NEW(FakeCustomEvent, MemLabel::Default, name);
}

void FakeUrlPage::OpenURL(const EngineString& url)
{
    PlayerFakeSay(std::string("url: ") + url.c_str());
}

// ---- gamecenter ------------------------------------------------------------------------

FakeGameCenterPage::FakeGameCenterPage(bool failing, ShellDeviceServices& replaced)
    : m_Replaced(replaced), m_GameCenter(GetGameCenterShellServices())
{
    GameKit::Store store;
    GameKit::MakePresetStore(failing ? "failing" : "signed-in", store);
    // Clears what earlier use left behind before the new kit opens, so that the preset store meets
    // a fresh state.
    ResetGameCenterState();
    // Answers in the frame of their request, as the fake always gave them.
    GameKit::OpenLocalKitInMemory(store, 0);
}

FakeGameCenterPage::~FakeGameCenterPage()
{
    // The state is reset while the kit is still open, then the kit closes.
    ResetGameCenterState();
    GameKit::CloseLocalKit();
}

void FakeGameCenterPage::GameCenterReportProgress(const EngineString& achievementID, ScriptingObjectPtr callback, double progress)
{
    // Reported ahead of the forwarded call, so the request's line comes before any output that the
    // answer causes.
    PlayerFakeSay(Format("gamecenter: progress '%s' %g", achievementID.c_str(), progress).c_str());
    m_GameCenter.GameCenterReportProgress(achievementID, callback, progress);
}

void FakeGameCenterPage::GameCenterReportScore(int64_t score, const EngineString& leaderboardID, ScriptingObjectPtr callback)
{
    PlayerFakeSay(Format("gamecenter: score %lld '%s'", static_cast<long long>(score), leaderboardID.c_str()).c_str());
    m_GameCenter.GameCenterReportScore(score, leaderboardID, callback);
}

void FakeGameCenterPage::GameCenterShowAchievementsUI()
{
    PlayerFakeSay("gamecenter: show achievements");
    m_GameCenter.GameCenterShowAchievementsUI();
}

void FakeGameCenterPage::GameCenterShowDefaultAchievementBanner(bool show)
{
    PlayerFakeSay(show ? "gamecenter: banner 1" : "gamecenter: banner 0");
    m_GameCenter.GameCenterShowDefaultAchievementBanner(show);
}

// ---- the selection ---------------------------------------------------------------------

bool ParsePlayerFakeList(const std::string& text, PlayerFakeSelection& out, std::string& error)
{
    size_t start = 0;
    // With "urls,log" the start goes 0, 5, 9 and the loop ends past size 8. The <= lets an empty
    // last name through: "urls," reaches start 5 at size 5, and the empty name is refused as
    // unknown. An empty text fails in the same way.
    while (start <= text.size())
    {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string name = text.substr(start, end - start);
        if (name == "analytics")
            out.analytics = true;
        else if (name == "urls")
            out.urls = true;
        else if (name == "scenes")
            out.scenes = true;
        else if (name == "log")
            out.log = true;
        else if (name == "gamecenter")
            out.gamecenter = true;
        else if (name == "gamecenter-fail")
            out.gamecenterFail = true;
        else if (name == "shortcuts")
            out.shortcuts = true;
        else
        {
            // Names ahead of the unknown one have already set their flags in out, so a caller
            // should not use the selection after a false.
            error = "unknown fake '" + name + "' (analytics, urls, scenes, log, gamecenter, gamecenter-fail or shortcuts)";
            return false;
        }
        start = end + 1;
    }
    return true;
}

void InstallPlayerFakes(const PlayerFakeSelection& selection)
{
    // Earlier fakes go first; otherwise the pages noted below as replaced could be fakes
    // themselves, and their pointers would be overwritten. This also drops a shortcut listener set
    // early, which is set again below if selected.
    RemovePlayerFakes();
    if (selection.analytics)
    {
        s_FakeAnalytics = new FakeAnalyticsPage();
        SetAnalyticsServices(s_FakeAnalytics);
    }
    if (selection.urls)
    {
        // Must be noted before the fake is set. Null stands for the default page, and it is what
        // RemovePlayerFakes passes back in that case.
        s_ReplacedShellPage = IsDefaultApplicationShellServices() ? nullptr : &GetApplicationShellServices();
        s_FakeUrls = new FakeUrlPage(GetApplicationShellServices());
        SetApplicationShellServices(s_FakeUrls);
    }
    // Keeps the result of Register, so that removal unregisters a callback only when registration
    // reported success.
    if (selection.scenes)
        s_FakeScenes = GetGlobalCallbacks().sceneLoaded.Register(&FakeSceneLoaded);
    if (selection.log)
        s_FakeLog = GetGlobalCallbacks().logMessage.Register(&FakeLogEntry);
    if (selection.gamecenter || selection.gamecenterFail)
    {
        s_ReplacedDevicePage = IsDefaultShellDeviceServices() ? nullptr : &GetShellDeviceServices();
        // If both names are selected, the failing preset wins. The fake takes the page now in
        // force as the one it replaces, so it is built before it is set.
        s_FakeGameCenter = new FakeGameCenterPage(selection.gamecenterFail, GetShellDeviceServices());
        SetShellDeviceServices(s_FakeGameCenter);
    }
    if (selection.shortcuts)
    {
        UIKitApplication::SetShortcutItemsListener(&FakeShortcutsInstalled);
        s_FakeShortcuts = true;
    }
}

// Sets the shortcut listener alone and removes nothing, for a point in the start before the full
// installation. InstallPlayerFakes may follow with the same selection.
void InstallEarlyPlayerFakes(const PlayerFakeSelection& selection)
{
    if (selection.shortcuts)
    {
        UIKitApplication::SetShortcutItemsListener(&FakeShortcutsInstalled);
        s_FakeShortcuts = true;
    }
}

// Can be called with nothing installed or twice in a row: every step is guarded by its own pointer
// or flag, which is cleared afterwards.
void RemovePlayerFakes()
{
    if (s_FakeAnalytics != nullptr)
    {
        SetAnalyticsServices(nullptr);
        delete s_FakeAnalytics;
        s_FakeAnalytics = nullptr;
    }
    if (s_FakeUrls != nullptr)
    {
        // The former page goes back before the fake is deleted, so the services do not point at a
        // freed object in between.
        SetApplicationShellServices(s_ReplacedShellPage);
        delete s_FakeUrls;
        s_FakeUrls = nullptr;
        s_ReplacedShellPage = nullptr;
    }
    if (s_FakeScenes)
        GetGlobalCallbacks().sceneLoaded.Unregister(&FakeSceneLoaded);
    if (s_FakeLog)
        GetGlobalCallbacks().logMessage.Unregister(&FakeLogEntry);
    s_FakeScenes = false;
    s_FakeLog = false;
    if (s_FakeShortcuts)
        UIKitApplication::SetShortcutItemsListener(nullptr);
    s_FakeShortcuts = false;
    if (s_FakeGameCenter != nullptr)
    {
        SetShellDeviceServices(s_ReplacedDevicePage);
        // The destructor also resets the GameCenter state and closes the in-memory kit, so this
        // comes after the device page has been put back.
        delete s_FakeGameCenter;
        s_FakeGameCenter = nullptr;
        s_ReplacedDevicePage = nullptr;
    }
}
