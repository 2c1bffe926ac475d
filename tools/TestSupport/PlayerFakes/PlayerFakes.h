#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Services/Audio.h"
#include "Runtime/Services/Analytics.h"
#include "Runtime/Services/Physics2D.h"
#include "Runtime/Services/Shell.h"
#include "Classes/Korva/GameCenterShellServices.h"

class BoxCollider2D;
class Collider2D;
class Rigidbody2D;

// The player's test fakes: service pages that answer scripts from the scene's
// data-only components, as far as the game relies on them. Only the test
// build of the player (korva-player-play) and tests link them. Each fake
// prints what it does through the fakes' output (stdout by default), one line
// each. Main thread only.

// Where the fakes' lines go.
using PlayerFakeOutput = std::function<void(const std::string& line)>;
void SetPlayerFakeOutput(PlayerFakeOutput output);
void PlayerFakeSay(const std::string& line);

// ---- physics2d -------------------------------------------------------------------------
//
// 2D bodies and box triggers, stepped in the frame's fixed slot 40
// (Physics2DSimulation) while the fake is installed:
//   - MovePosition of a dynamic or kinematic body is applied at the next step
//     (x and y of its transform's position); a static body logs "Cannot use
//     'MovePosition' on a static body." and does not move;
//   - an enabled box collider is a world box: its offset and size through the
//     transform's local-to-world matrix (scale, and a rotation about z giving
//     the bounds of the turned box);
//   - a pair of boxes overlaps when their interiors meet (touching edges do
//     not); a pair that newly overlaps, with at least one trigger and at least
//     one body (a Rigidbody2D on either side's game object or an ancestor),
//     says "trigger: '<a>' and '<b>'" and sends "OnTriggerEnter2D" to a's game
//     object with b's collider, then to b's with a's. Pairs go in
//     instance-identifier order (a is the lower);
//   - Raycast2D and CameraRaycast2D hit the nearest enabled box.
struct FakeBox2D
{
    Collider2D* collider = nullptr;
    Vector2f min;
    Vector2f max;
    float z = 0.0f;
};
// The world box of an enabled box collider; false for others.
bool FakeWorldBox(const BoxCollider2D& box, FakeBox2D& out);
Rigidbody2D* FakeAttachedBody(const Collider2D& collider);

class FakePhysics2DPage : public IPhysics2D
{
public:
    Physics2DWorld* GetPhysics2DWorld() override;
    int32_t Raycast2D(Physics2DWorld& world, const Vector2f& origin, const Vector2f& direction, float distance, int32_t layerMask,
                      const ContactFilter2D* filter, RaycastHit2D* results, int32_t capacity, float minDepth, float maxDepth) override;
    void MovePosition(Rigidbody2D& body, const Vector2f& position) override;
    Object* CameraRaycast2D(const Ray& ray, float distance, int32_t layerMask) override;

    // The fixed step: pending moves, then the new trigger pairs.
    void Step();

private:
    std::map<int32_t, Vector2f> m_PendingMoves;
    std::set<std::pair<int32_t, int32_t>> m_Overlapping;
};

// ---- audio -----------------------------------------------------------------------------
//
// Sources on the time manager's clock of game time: Play starts the source's
// clip, PlayOneShot adds a one-shot of another clip, Stop ends both. A source
// plays while its clip or any of its one-shots has run less than the clip's
// m_Length divided by the source's pitch (its absolute value; pitch 0 never
// ends). Each says "audio: play '<clip>' on '<object>'", "audio: one-shot
// '<clip>' on '<object>'" or "audio: stop '<object>'"; a disabled source logs
// "Can not play a disabled audio source". The listener volume is recorded and
// says "audio: listener volume <v>".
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
    void StopAllAudioSources() override;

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
    bool physics2d = false;
    bool audio = false;
    bool analytics = false;
    bool urls = false;
    bool scenes = false;
    bool log = false;
    bool gamecenter = false;
    bool gamecenterFail = false;
    bool shortcuts = false;
};
// "NAME[,NAME...]"; false with "unknown fake '<name>' (physics2d, audio,
// analytics, urls, scenes, log, gamecenter, gamecenter-fail or shortcuts)".
bool ParsePlayerFakeList(const std::string& text, PlayerFakeSelection& out, std::string& error);
// Installs the chosen fakes over the current pages; RemovePlayerFakes puts the
// defaults back. Main thread, after the engine's modules were installed.
void InstallPlayerFakes(const PlayerFakeSelection& selection);
// The fakes that must hear the launch, before the engine starts: the shortcut
// list's listener. InstallPlayerFakes installs them too.
void InstallEarlyPlayerFakes(const PlayerFakeSelection& selection);
void RemovePlayerFakes();
