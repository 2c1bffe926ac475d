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
// Game Center signed in as "Tester" (id "T:1"): an authentication answers
// success, a score or progress report says "gamecenter: score <value>
// '<board>'" or "gamecenter: progress '<id>' <percent>" and answers success,
// each at the next delivery through the managed wrappers with the request's
// callback; the achievements view says "gamecenter: show achievements", the
// banner switch "gamecenter: banner <0|1>". Failing (gamecenter-fail): signed
// out, and every answer is a failure.
class FakeGameCenterPage : public ShellDeviceServices
{
public:
    explicit FakeGameCenterPage(bool failing) : m_Failing(failing) {}
    ~FakeGameCenterPage() override;

    void GameCenterAuthenticate() override;
    bool GameCenterAuthenticated() override { return !m_Failing; }
    EngineString GameCenterUserName() override { return EngineString(m_Failing ? "" : "Tester"); }
    EngineString GameCenterUserID() override { return EngineString(m_Failing ? "" : "T:1"); }
    void GameCenterReportProgress(const EngineString& achievementID, ScriptingObjectPtr callback, double progress) override;
    void GameCenterReportScore(int64_t score, const EngineString& leaderboardID, ScriptingObjectPtr callback) override;
    void GameCenterShowAchievementsUI() override;
    void GameCenterShowDefaultAchievementBanner(bool show) override;
    void DeliverGameCenterCallbacks() override;

private:
    bool m_Failing;
    GameCenterAnswers m_Answers;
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
