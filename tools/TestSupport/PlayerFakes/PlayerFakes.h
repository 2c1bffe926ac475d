#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Services/Audio.h"
#include "Runtime/Services/Analytics.h"
#include "Runtime/Services/Shell.h"
#include "Classes/Korva/GameCenterShellServices.h"

// The player's test fakes: service pages that answer scripts from the scene's
// data-only components, as far as the game relies on them. Only the test
// build of the player (korva-player-play) and tests link them. Each fake
// prints what it does through the fakes' output (stdout by default), one line
// each. Main thread only.

// Where the fakes' lines go.
using PlayerFakeOutput = std::function<void(const std::string& line)>;
void SetPlayerFakeOutput(PlayerFakeOutput output);
void PlayerFakeSay(const std::string& line);

// ---- audio -----------------------------------------------------------------------------
//
// Sources on the time manager's clock of game time: Play starts the source's
// clip, PlayOneShot adds a one-shot of another clip, Stop ends both. A source
// plays while its clip or any of its one-shots has run less than the clip's
// m_Length divided by the source's pitch (its absolute value; pitch 0 never
// ends). Each says "audio: play '<clip>' on '<object>'", "audio: one-shot
// '<clip>' on '<object>'" or "audio: stop '<object>'"; a disabled source logs
// "Can not play a disabled audio source". The listener volume is recorded and
// says "audio: listener volume <v>". The game's script tests install it; the
// players play real sound.
class FakeAudioPage : public IAudio
{
public:
    Object* GetAudioManager() override;
    void SetVolume(Object& manager, float volume) override;
    void SetPitch(AudioSource& source, float pitch) override;
    void Stop(AudioSource& source, int32_t mode) override;
    bool IsPlaying(AudioSource& source) override;
    void PlayOneShot(AudioSource& source, AudioClip& clip, float volumeScale) override;
    void Play(AudioSource& source, double time) override;
    void StopPlaybackObjects() override;

    float GetListenerVolume() const { return m_ListenerVolume; }
    // The game time the page reads; null for the time manager's.
    void SetClock(std::function<double()> clock) { m_Clock = std::move(clock); }

private:
    struct Sound
    {
        double start;
        float length;
    };
    struct SourceState
    {
        bool hasMain = false;
        Sound main{0.0, 0.0f};
        std::vector<Sound> oneShots;
    };
    double Now() const;
    bool Runs(const Sound& sound, float pitch) const;

    std::map<int32_t, SourceState> m_Sources;
    float m_ListenerVolume = 1.0f;
    std::function<double()> m_Clock;
};

// ---- analytics, urls, scenes, log --------------------------------------------------------
//
// analytics: enabled, with a client, every custom event sent says "analytics:
// <event name>" and succeeds. urls: "url: <text>" for each URL opened, which
// is never opened; the rest of the shell's page is the page it replaced.
// scenes: "scene: loaded '<name>'" when a scene load completes. log: "log:
// <message>" for every log entry.
class FakeAnalyticsPage : public AnalyticsServices
{
public:
    bool IsAnalyticsEnabled() override { return true; }
    Object* GetAnalyticsManager() override;
    KorvaAnalytics* GetAnalyticsClient(Object& manager) override;
    int32_t AnalyticsHandlerSendCustomEventName(KorvaAnalytics& client, const EngineString& name) override;
    int32_t AnalyticsHandlerSendCustomEvent(KorvaAnalytics& client, UserCustomEvent& event) override;
    UserCustomEvent* CustomEventDataCreate(const EngineString& name) override;
};

class FakeUrlPage : public ApplicationShellServices
{
public:
    explicit FakeUrlPage(ApplicationShellServices& replaced) : m_Replaced(replaced) {}

    void OpenURL(const EngineString& url) override;

    float GetScreenDPI() override { return m_Replaced.GetScreenDPI(); }
    int32_t GetScreenOrientation() override { return m_Replaced.GetScreenOrientation(); }
    void RequestScreenOrientation(int32_t orientation) override { m_Replaced.RequestScreenOrientation(orientation); }
    void GetDisplaySystemExtents(intptr_t display, int32_t& width, int32_t& height) override
    {
        m_Replaced.GetDisplaySystemExtents(display, width, height);
    }
    void GetDisplayRenderingExtents(intptr_t display, int32_t& width, int32_t& height) override
    {
        m_Replaced.GetDisplayRenderingExtents(display, width, height);
    }
    bool SetPlayerPrefsInt(const EngineString& key, int32_t value) override { return m_Replaced.SetPlayerPrefsInt(key, value); }
    int32_t GetPlayerPrefsInt(const EngineString& key, int32_t defaultValue) override
    {
        return m_Replaced.GetPlayerPrefsInt(key, defaultValue);
    }
    int32_t GetDisplayCount() override { return m_Replaced.GetDisplayCount(); }
    void DeliverApplicationEvents() override { m_Replaced.DeliverApplicationEvents(); }
    void CompleteDownloadStreams() override { m_Replaced.CompleteDownloadStreams(); }
    void InputResumed() override { m_Replaced.InputResumed(); }
    void InputFocusLost() override { m_Replaced.InputFocusLost(); }
    void ShutdownPlatformInput() override { m_Replaced.ShutdownPlatformInput(); }
    void SyncPlayerPrefs() override { m_Replaced.SyncPlayerPrefs(); }

private:
    ApplicationShellServices& m_Replaced;
};

// ---- gamecenter ------------------------------------------------------------------------
//
// Game Center from the local kit on a store in memory, the preset "signed-in"
// (the player "Tester", id "T:1") or, failing (gamecenter-fail), "failing":
// the authentication and every report fail. A score or progress report says
// "gamecenter: score <value> '<board>'" or "gamecenter: progress '<id>'
// <percent>", the achievements view "gamecenter: show achievements", the
// banner switch "gamecenter: banner <0|1>"; the answers come through the
// shell's Game Center as the kit gives them. The keyboard and the rest are
// the replaced page's.
class FakeGameCenterPage : public ShellDeviceServices
{
public:
    FakeGameCenterPage(bool failing, ShellDeviceServices& replaced);
    // Over the installed page.
    explicit FakeGameCenterPage(bool failing) : FakeGameCenterPage(failing, GetShellDeviceServices()) {}
    ~FakeGameCenterPage() override;

    void TouchScreenKeyboardCreate(TouchScreenKeyboardRecord& record, const EngineString& text, uint32_t keyboardType, bool autocorrection,
                                   bool multiline, bool secure, bool alert, const EngineString& placeholder) override
    {
        m_Replaced.TouchScreenKeyboardCreate(record, text, keyboardType, autocorrection, multiline, secure, alert, placeholder);
    }
    void TouchScreenKeyboardDestroy(TouchScreenKeyboardRecord& record) override { m_Replaced.TouchScreenKeyboardDestroy(record); }
    EngineString TouchScreenKeyboardGetText(TouchScreenKeyboardRecord& record) override
    {
        return m_Replaced.TouchScreenKeyboardGetText(record);
    }
    void TouchScreenKeyboardSetText(TouchScreenKeyboardRecord& record, const EngineString& text) override
    {
        m_Replaced.TouchScreenKeyboardSetText(record, text);
    }
    void TouchScreenKeyboardSetHideInput(bool hide) override { m_Replaced.TouchScreenKeyboardSetHideInput(hide); }
    bool TouchScreenKeyboardGetActive(TouchScreenKeyboardRecord& record) override
    {
        return m_Replaced.TouchScreenKeyboardGetActive(record);
    }
    void TouchScreenKeyboardSetActive(TouchScreenKeyboardRecord& record, bool active) override
    {
        m_Replaced.TouchScreenKeyboardSetActive(record, active);
    }
    bool TouchScreenKeyboardGetDone(TouchScreenKeyboardRecord& record) override { return m_Replaced.TouchScreenKeyboardGetDone(record); }
    bool TouchScreenKeyboardGetWasCanceled(TouchScreenKeyboardRecord& record) override
    {
        return m_Replaced.TouchScreenKeyboardGetWasCanceled(record);
    }
    void HideKeyboard() override { m_Replaced.HideKeyboard(); }
    const char* const* GetLocaleFontRecord() override { return m_Replaced.GetLocaleFontRecord(); }

    void GameCenterAuthenticate() override { m_GameCenter.GameCenterAuthenticate(); }
    bool GameCenterAuthenticated() override { return m_GameCenter.GameCenterAuthenticated(); }
    EngineString GameCenterUserName() override { return m_GameCenter.GameCenterUserName(); }
    EngineString GameCenterUserID() override { return m_GameCenter.GameCenterUserID(); }
    bool GameCenterUnderage() override { return m_GameCenter.GameCenterUnderage(); }
    ScriptingObjectPtr GameCenterUserImage() override { return m_GameCenter.GameCenterUserImage(); }
    void GameCenterLoadFriends(ScriptingObjectPtr callback) override { m_GameCenter.GameCenterLoadFriends(callback); }
    void GameCenterLoadUsers(ScriptingArrayPtr userIDs, ScriptingObjectPtr callback) override
    {
        m_GameCenter.GameCenterLoadUsers(userIDs, callback);
    }
    void GameCenterLoadAchievementDescriptions(ScriptingObjectPtr callback) override
    {
        m_GameCenter.GameCenterLoadAchievementDescriptions(callback);
    }
    void GameCenterLoadAchievements(ScriptingObjectPtr callback) override { m_GameCenter.GameCenterLoadAchievements(callback); }
    void GameCenterReportProgress(const EngineString& achievementID, ScriptingObjectPtr callback, double progress) override;
    void GameCenterReportScore(int64_t score, const EngineString& leaderboardID, ScriptingObjectPtr callback) override;
    void GameCenterLoadScores(const EngineString& leaderboardID, ScriptingObjectPtr callback) override
    {
        m_GameCenter.GameCenterLoadScores(leaderboardID, callback);
    }
    void GameCenterShowAchievementsUI() override;
    void GameCenterShowLeaderboardUI() override { m_GameCenter.GameCenterShowLeaderboardUI(); }
    void GameCenterShowSpecificLeaderboardUI(const EngineString& leaderboardID, int32_t timeScope) override
    {
        m_GameCenter.GameCenterShowSpecificLeaderboardUI(leaderboardID, timeScope);
    }
    void GameCenterResetAllAchievements() override { m_GameCenter.GameCenterResetAllAchievements(); }
    void GameCenterShowDefaultAchievementBanner(bool show) override;
    void GcLeaderboardLoadScores(GcLeaderboardNative& record, ScriptingArrayPtr userIDs, const EngineString& leaderboardID, int32_t from,
                                 int32_t count, int32_t playerScope, int32_t timeScope, ScriptingObjectPtr callback) override
    {
        m_GameCenter.GcLeaderboardLoadScores(record, userIDs, leaderboardID, from, count, playerScope, timeScope, callback);
    }
    bool GcLeaderboardLoading(GcLeaderboardNative& record) override { return m_GameCenter.GcLeaderboardLoading(record); }
    void GcLeaderboardDispose(GcLeaderboardNative& record) override { m_GameCenter.GcLeaderboardDispose(record); }
    void DeliverGameCenterCallbacks() override { m_GameCenter.DeliverGameCenterCallbacks(); }

private:
    ShellDeviceServices& m_Replaced;
    ShellDeviceServices& m_GameCenter;
};

// ---- shortcuts -------------------------------------------------------------------------
//
// Each home-screen action the application installs says "shortcut: installed
// '<title>'".

// ---- the selection ---------------------------------------------------------------------

// The fakes one run chooses, by name.
struct PlayerFakeSelection
{
    bool analytics = false;
    bool urls = false;
    bool scenes = false;
    bool log = false;
    bool gamecenter = false;
    bool gamecenterFail = false;
    bool shortcuts = false;
};
// "NAME[,NAME...]"; false with "unknown fake '<name>' (analytics, urls,
// scenes, log, gamecenter, gamecenter-fail or shortcuts)".
bool ParsePlayerFakeList(const std::string& text, PlayerFakeSelection& out, std::string& error);
// Installs the chosen fakes over the current pages; RemovePlayerFakes puts the
// defaults back. Main thread, after the engine's modules were installed.
void InstallPlayerFakes(const PlayerFakeSelection& selection);
// The fakes that must hear the launch, before the engine starts: the shortcut
// list's listener. InstallPlayerFakes installs them too.
void InstallEarlyPlayerFakes(const PlayerFakeSelection& selection);
void RemovePlayerFakes();
