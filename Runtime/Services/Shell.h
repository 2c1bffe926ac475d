#pragma once

#include <cstdint>
#include <optional>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Strings/EngineString.h"

class Object;

// What the internal calls of the screen, display, application and preferences
// classes need of the application shell beyond the engine's own screen
// manager, frame loop and touch records: the screen's dots per inch and
// orientation, the size of a display surface, opening a URL and the integer
// preferences; and what the frame loop, start-up and shutdown ask of the
// shell: displays, events flagged since the last frame, download streams, input
// hooks and storing the preferences. The host passes its own to
// InstallEngineModules; the defaults stand for a player without one: one
// display, nothing known, nothing opened, nothing stored. Main thread.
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

    // ---- Frame loop, start-up and shutdown ----

    virtual int32_t GetDisplayCount() { return 1; }
    virtual void DeliverApplicationEvents() {}
    virtual void CompleteDownloadStreams() {}
    virtual void InputResumed() {}
    virtual void InputFocusLost() {}
    virtual void ShutdownPlatformInput() {}
    virtual void SyncPlayerPrefs() {}
    // Rebuilds the rendering surface at the current resolution, with the
    // current quality level's multisampling and synchronisation.
    virtual void ReapplyCurrentResolution() {}

    // ---- Device and application facts (the cloud services' reports) ----

    // "name version" of the system; empty, 0 or false when unknown.
    virtual EngineString GetOperatingSystem() { return {}; }
    virtual EngineString GetProcessorType() { return {}; }
    virtual EngineString GetDeviceModel() { return {}; }
    // The device identifier the reports send: a random identifier kept by the
    // shell, never a hardware address.
    virtual EngineString GetVendorIdentifier() { return {}; }
    virtual EngineString GetSystemLanguageName() { return {}; }
    virtual int32_t GetProcessorCount() { return 0; }
    virtual int32_t GetPhysicalMemoryMB() { return 0; }
    virtual bool IsGyroscopeAvailable() { return false; }
    virtual bool IsCompassAvailable() { return false; }
    virtual bool IsMultiTouchEnabled() { return false; }
    virtual bool IsTouchPressureAvailable() { return false; }
    virtual EngineString GetBundleIdentifier() { return {}; }
    virtual EngineString GetBundleVersion() { return {}; }
    // 1 to 5 the install modes the reports name; 0 unknown.
    virtual int32_t GetInstallMode() { return 0; }
    virtual EngineString GetInstallStore() { return {}; }
    virtual EngineString GetPersistentDataPath() { return {}; }
    // The string preferences: storing answers true; reading gives the default
    // when the key holds no string.
    virtual bool SetPlayerPrefsString(const EngineString& /*key*/, const EngineString& /*value*/) { return true; }
    virtual EngineString GetPlayerPrefsString(const EngineString& /*key*/, const EngineString& defaultValue) { return defaultValue; }
    // The advertising identifier (empty when there is none) and the tracking
    // flag, asked again on every call; any thread.
    virtual bool RequestAdvertisingIdentifier(EngineString& identifier, bool& trackingEnabled)
    {
        identifier.clear();
        trackingEnabled = false;
        return true;
    }
};

// The installed ApplicationShellServices or the default; null restores the default; the
// default answers as an engine without the provider. Main thread.
ApplicationShellServices& GetApplicationShellServices();
// For the members that say "any thread" (the provider is installed before
// other threads start and stays while they run).
ApplicationShellServices& GetApplicationShellServicesFromAnyThread();
void SetApplicationShellServices(ApplicationShellServices* services);
bool IsDefaultApplicationShellServices();

// What the internal calls of the on-screen keyboard, Game Center and the
// notification classes need of the application shell. The shell installs its
// own at start-up; the defaults stand for a device without any of them: a
// keyboard that keeps its text and never shows, no player, no scores, no
// notifications. Main thread, except where a method says otherwise.
//
// Managed callbacks and arrays are handed over as they are. The collector does
// not scan the shell's memory: whatever keeps one past the call holds it in a
// GC handle (scripting_gchandle_new). The shell delivers results later, from
// the frame loop or from a thread of its own; such a thread attaches through
// ScopedThreadAttach before it calls managed code.

// The on-screen keyboard's record, owned by the managed TouchScreenKeyboard:
// TouchScreenKeyboardCreate fills it, TouchScreenKeyboardDestroy empties it
// before the bindings free it.
struct TouchScreenKeyboardRecord
{
    EngineString text;
    // What the script asked for: the keyboard type, a copy of the
    // placeholder and the four flags.
    int32_t keyboardType = 0;
    EngineString placeholder;
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
};

// The shell's platform objects behind a local notification, a remote
// notification and a leaderboard's score request; the shell defines them.
struct ShellLocalNotification;
struct ShellRemoteNotification;
struct ShellLeaderboardRequest;

// The one-pointer holder of a local notification: the shell's platform
// notification object, or null.
struct LocalNotificationHolder
{
    ShellLocalNotification* notification = nullptr;
};

// A leaderboard score request, owned by the managed GcLeaderboard, zeroed when
// made. The owner frees the record before it goes, so the shell may call back
// on it while the record lives.
struct GcLeaderboardNative
{
    ScriptingObjectPtr owner = nullptr;
    // The shell's platform request.
    ShellLeaderboardRequest* request = nullptr;
};

// Optional texts: none is a missing property, which scripts read as null.
using ShellText = std::optional<EngineString>;

class ShellDeviceServices
{
public:
    virtual ~ShellDeviceServices() = default;

    // ---- On-screen keyboard (the platform has one) ------------------------------

    // Shows the keyboard and fills the record.
    virtual void TouchScreenKeyboardCreate(TouchScreenKeyboardRecord& record, const EngineString& text, uint32_t keyboardType,
                                           bool autocorrection, bool multiline, bool secure, bool alert, const EngineString& placeholder)
    {
        (void)keyboardType;
        (void)autocorrection;
        (void)multiline;
        (void)secure;
        (void)alert;
        (void)placeholder;
        record.text = text;
    }
    virtual void TouchScreenKeyboardDestroy(TouchScreenKeyboardRecord& /*record*/) {}
    virtual EngineString TouchScreenKeyboardGetText(TouchScreenKeyboardRecord& record) { return record.text; }
    virtual void TouchScreenKeyboardSetText(TouchScreenKeyboardRecord& record, const EngineString& text) { record.text = text; }
    // Whether keyboards opened afterwards hide their own text line.
    virtual void TouchScreenKeyboardSetHideInput(bool /*hide*/) {}
    virtual bool TouchScreenKeyboardGetActive(TouchScreenKeyboardRecord& /*record*/) { return false; }
    virtual void TouchScreenKeyboardSetActive(TouchScreenKeyboardRecord& /*record*/, bool /*active*/) {}
    virtual bool TouchScreenKeyboardGetDone(TouchScreenKeyboardRecord& /*record*/) { return false; }
    virtual bool TouchScreenKeyboardGetWasCanceled(TouchScreenKeyboardRecord& /*record*/) { return false; }

    // ---- Game Center -------------------------------------------------------------
    // Results go to the callbacks, later.

    virtual void GameCenterAuthenticate() {}
    virtual bool GameCenterAuthenticated() { return false; }
    virtual EngineString GameCenterUserName() { return EngineString(); }
    virtual EngineString GameCenterUserID() { return EngineString(); }
    virtual bool GameCenterUnderage() { return false; }
    // The local player's photo (a Texture2D wrapper), or null.
    virtual ScriptingObjectPtr GameCenterUserImage() { return nullptr; }
    virtual void GameCenterLoadFriends(ScriptingObjectPtr /*callback*/) {}
    // A managed array of identifier strings.
    virtual void GameCenterLoadUsers(ScriptingArrayPtr /*userIDs*/, ScriptingObjectPtr /*callback*/) {}
    virtual void GameCenterLoadAchievementDescriptions(ScriptingObjectPtr /*callback*/) {}
    virtual void GameCenterLoadAchievements(ScriptingObjectPtr /*callback*/) {}
    virtual void GameCenterReportProgress(const EngineString& /*achievementID*/, ScriptingObjectPtr /*callback*/, double /*progress*/) {}
    virtual void GameCenterReportScore(int64_t /*score*/, const EngineString& /*leaderboardID*/, ScriptingObjectPtr /*callback*/) {}
    virtual void GameCenterLoadScores(const EngineString& /*leaderboardID*/, ScriptingObjectPtr /*callback*/) {}
    virtual void GameCenterShowAchievementsUI() {}
    virtual void GameCenterShowLeaderboardUI() {}
    virtual void GameCenterShowSpecificLeaderboardUI(const EngineString& /*leaderboardID*/, int32_t /*timeScope*/) {}
    virtual void GameCenterResetAllAchievements() {}
    virtual void GameCenterShowDefaultAchievementBanner(bool /*show*/) {}
    virtual void GcLeaderboardLoadScores(GcLeaderboardNative& /*record*/, ScriptingArrayPtr /*userIDs*/,
                                         const EngineString& /*leaderboardID*/, int32_t /*from*/, int32_t /*count*/,
                                         int32_t /*playerScope*/, int32_t /*timeScope*/, ScriptingObjectPtr /*callback*/)
    {
    }
    virtual bool GcLeaderboardLoading(GcLeaderboardNative& /*record*/) { return false; }
    // Releases the platform request; the bindings free the record afterwards.
    virtual void GcLeaderboardDispose(GcLeaderboardNative& /*record*/) {}

    // ---- Local notifications -------------------------------------------------------
    // A holder whose notification is null reads as empty and ignores writes.

    // Fills the holder with a new platform notification.
    virtual void LocalNotificationInitWrapper(LocalNotificationHolder& /*holder*/) {}
    // Releases the platform notification; the bindings free the holder afterwards.
    virtual void LocalNotificationDestroy(LocalNotificationHolder& /*holder*/) {}
    // Seconds since 2001-01-01 00:00:00 UTC.
    virtual double LocalNotificationGetFireDate(LocalNotificationHolder& /*holder*/) { return 0.0; }
    virtual void LocalNotificationSetFireDate(LocalNotificationHolder& /*holder*/, double /*seconds*/) {}
    // Text setters take none (null) to clear the property.
    virtual ShellText LocalNotificationGetTimeZone(LocalNotificationHolder& /*holder*/) { return std::nullopt; }
    virtual void LocalNotificationSetTimeZone(LocalNotificationHolder& /*holder*/, const EngineString* /*name*/) {}
    virtual ShellText LocalNotificationGetAlertBody(LocalNotificationHolder& /*holder*/) { return std::nullopt; }
    virtual void LocalNotificationSetAlertBody(LocalNotificationHolder& /*holder*/, const EngineString* /*text*/) {}
    virtual ShellText LocalNotificationGetAlertAction(LocalNotificationHolder& /*holder*/) { return std::nullopt; }
    virtual void LocalNotificationSetAlertAction(LocalNotificationHolder& /*holder*/, const EngineString* /*text*/) {}
    virtual ShellText LocalNotificationGetAlertLaunchImage(LocalNotificationHolder& /*holder*/) { return std::nullopt; }
    virtual void LocalNotificationSetAlertLaunchImage(LocalNotificationHolder& /*holder*/, const EngineString* /*text*/) {}
    virtual ShellText LocalNotificationGetSoundName(LocalNotificationHolder& /*holder*/) { return std::nullopt; }
    virtual void LocalNotificationSetSoundName(LocalNotificationHolder& /*holder*/, const EngineString* /*text*/) {}
    // Calendar unit bits.
    virtual int32_t LocalNotificationGetRepeatInterval(LocalNotificationHolder& /*holder*/) { return 0; }
    virtual void LocalNotificationSetRepeatInterval(LocalNotificationHolder& /*holder*/, int32_t /*units*/) {}
    // A calendar index.
    virtual int32_t LocalNotificationGetRepeatCalendar(LocalNotificationHolder& /*holder*/) { return 0; }
    virtual void LocalNotificationSetRepeatCalendar(LocalNotificationHolder& /*holder*/, int32_t /*calendar*/) {}
    virtual bool LocalNotificationGetHasAction(LocalNotificationHolder& /*holder*/) { return false; }
    virtual void LocalNotificationSetHasAction(LocalNotificationHolder& /*holder*/, bool /*hasAction*/) {}
    virtual int32_t LocalNotificationGetApplicationIconBadgeNumber(LocalNotificationHolder& /*holder*/) { return 0; }
    virtual void LocalNotificationSetApplicationIconBadgeNumber(LocalNotificationHolder& /*holder*/, int32_t /*number*/) {}
    // The user information as a new managed dictionary, or null.
    virtual ScriptingObjectPtr LocalNotificationGetUserInfo(LocalNotificationHolder& /*holder*/) { return nullptr; }
    virtual void LocalNotificationSetUserInfo(LocalNotificationHolder& /*holder*/, ScriptingObjectPtr /*dictionary*/) {}
    // The platform's default sound name; none when it has none.
    virtual ShellText LocalNotificationGetDefaultSoundName() { return std::nullopt; }

    // ---- Remote notifications --------------------------------------------------------
    // The shell makes them with their managed wrappers; the platform object is
    // the record.

    // Releases the platform object and whatever the shell allocated for it.
    virtual void RemoteNotificationDestroy(ShellRemoteNotification& /*notification*/) {}
    virtual ShellText RemoteNotificationGetAlertBody(ShellRemoteNotification& /*notification*/) { return std::nullopt; }
    virtual bool RemoteNotificationGetHasAction(ShellRemoteNotification& /*notification*/) { return false; }
    virtual int32_t RemoteNotificationGetApplicationIconBadgeNumber(ShellRemoteNotification& /*notification*/) { return 0; }
    virtual ShellText RemoteNotificationGetSoundName(ShellRemoteNotification& /*notification*/) { return std::nullopt; }
    virtual ScriptingObjectPtr RemoteNotificationGetUserInfo(ShellRemoteNotification& /*notification*/) { return nullptr; }

    // ---- Frame loop and loading ----

    // Delivers the Game Center callbacks that came in since the last frame.
    virtual void DeliverGameCenterCallbacks() {}
    // Hides the on-screen keyboard, when a scene replaces the world.
    virtual void HideKeyboard() {}

    // ---- Device facts ----

    // The system's font families for fallbacks, most wanted first, ending in a
    // null entry; null when the platform names none.
    virtual const char* const* GetLocaleFontRecord() { return nullptr; }
    // The machine's processor count, at least 1.
    virtual int32_t GetProcessorCount();
    // Marks a file as one the device's backups leave out; true when marked.
    // Nothing is marked by default.
    virtual bool KorvaSetExcludedFromBackup(const char* /*path*/, bool /*exclude*/) { return false; }
};

// The installed ShellDeviceServices or the default; null restores the default;
// the default answers as a device without keyboard, Game Center or
// notifications. Any thread: some methods say they are called from others.
ShellDeviceServices& GetShellDeviceServices();
void SetShellDeviceServices(ShellDeviceServices* services);
bool IsDefaultShellDeviceServices();

// ---- Ending the process ----------------------------------------------------------------

// Ends the process at once: through the shell's crash hook when one is
// installed (a crash reporter, or a test that records the call), else with the
// trap instruction (SIGILL on x86-64). Returns only when a hook returns.
void KorvaForceCrash();

using KorvaForceCrashHook = void (*)();
// Null restores the trap instruction.
void SetKorvaForceCrashHook(KorvaForceCrashHook hook);
