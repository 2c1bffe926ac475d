/*
 * Puts the shell's device services behind one object whose virtual calls hand the on-screen
 * keyboard, Game Center, local notifications and remote notifications to the free functions and
 * records that do the work. The object keeps no fields of its own: state travels in the record or
 * holder passed in, or lives behind the called functions. Arguments are adapted where the two
 * sides differ, such as engine strings to C text, a managed array to identifiers, or a changed
 * argument order. Callback objects are passed on untouched, and the host's frame step reaches the
 * Game Center queue through here.
 */
#include "Classes/Korva/GameCenterShellServices.h"

#include "Classes/Korva/DeviceInfo.h"
#include "Classes/Korva/GameCenter.h"
#include "Classes/Korva/Notifications.h"
#include "Classes/UI/Keyboard/Keyboard.h"

namespace
{
// Many members share their name with the free function they call. Inside the class an unqualified
// name finds the member first, so the leading :: is what reaches the free function; without it the
// member would call itself or fail to compile. Calls written without :: go to functions that have
// no member of the same name.
class GameCenterShellPage final : public ShellDeviceServices
{
public:
    const char* const* GetLocaleFontRecord() override { return KorvaGetLocaleFontRecord(); }

    // The on-screen keyboard: one shared keyboard, whichever record asks.
    void TouchScreenKeyboardCreate(TouchScreenKeyboardRecord& record, const EngineString& text, uint32_t keyboardType, bool autocorrection,
                                   bool multiline, bool secure, bool alert, const EngineString& placeholder) override
    {
        ::TouchScreenKeyboardCreate(record, text, keyboardType, autocorrection, multiline, secure, alert, placeholder);
    }
    // Create and Destroy are the two keyboard calls that pass their record on; the reads and
    // writes below leave it unnamed, because they act on the shared keyboard.
    void TouchScreenKeyboardDestroy(TouchScreenKeyboardRecord& record) override { ::TouchScreenKeyboardDestroy(record); }
    // With two records alive, both read the same text here, whichever of them was created last.
    EngineString TouchScreenKeyboardGetText(TouchScreenKeyboardRecord&) override { return ::TouchScreenKeyboardGetText(); }
    void TouchScreenKeyboardSetText(TouchScreenKeyboardRecord&, const EngineString& text) override { ::TouchScreenKeyboardSetText(text); }
    void TouchScreenKeyboardSetHideInput(bool hide) override { ::TouchScreenKeyboardSetHideInput(hide); }
    bool TouchScreenKeyboardGetActive(TouchScreenKeyboardRecord&) override { return ::TouchScreenKeyboardGetActive(); }
    void TouchScreenKeyboardSetActive(TouchScreenKeyboardRecord&, bool active) override { ::TouchScreenKeyboardSetActive(active); }
    bool TouchScreenKeyboardGetDone(TouchScreenKeyboardRecord&) override { return ::TouchScreenKeyboardGetDone(); }
    bool TouchScreenKeyboardGetWasCanceled(TouchScreenKeyboardRecord&) override { return ::TouchScreenKeyboardGetWasCanceled(); }
    void HideKeyboard() override { TouchScreenKeyboardHideForSceneLoad(); }
    void GameCenterAuthenticate() override { ::GameCenterAuthenticate(); }
    bool GameCenterAuthenticated() override { return ::GameCenterAuthenticated(); }
    EngineString GameCenterUserName() override { return ::GameCenterUserName(); }
    EngineString GameCenterUserID() override { return ::GameCenterUserID(); }
    bool GameCenterUnderage() override { return ::GameCenterUnderage(); }
    ScriptingObjectPtr GameCenterUserImage() override { return ::GameCenterUserImage(); }
    void GameCenterLoadFriends(ScriptingObjectPtr callback) override { ::GameCenterLoadFriends(callback); }
    // The free function has two overloads; the managed array's type picks the one that takes the
    // array itself, so the strings are not extracted here as they are for GcLeaderboardLoadScores.
    void GameCenterLoadUsers(ScriptingArrayPtr userIDs, ScriptingObjectPtr callback) override { ::GameCenterLoadUsers(userIDs, callback); }
    void GameCenterLoadAchievementDescriptions(ScriptingObjectPtr callback) override { ::GameCenterLoadAchievementDescriptions(callback); }
    void GameCenterLoadAchievements(ScriptingObjectPtr callback) override { ::GameCenterLoadAchievements(callback); }
    // The argument order differs between the two sides: the interface puts the callback before the
    // progress, the free function puts the percent before the callback. The text goes through
    // c_str() into a temporary std::string that ends at the first NUL and lives until the call
    // returns, so a body that needs the identifier for a later completion must copy it.
    void GameCenterReportProgress(const EngineString& achievementID, ScriptingObjectPtr callback, double progress) override
    {
        ::GameCenterReportProgress(achievementID.c_str(), progress, callback);
    }
    // The score stays a 64-bit value on this path, while GcScoreData carries a loaded score back
    // as a low and a high 32-bit half.
    void GameCenterReportScore(int64_t score, const EngineString& leaderboardID, ScriptingObjectPtr callback) override
    {
        ::GameCenterReportScore(score, leaderboardID.c_str(), callback);
    }
    void GameCenterLoadScores(const EngineString& leaderboardID, ScriptingObjectPtr callback) override
    {
        ::GameCenterLoadScores(leaderboardID.c_str(), callback);
    }
    void GameCenterShowAchievementsUI() override { ::GameCenterShowAchievementsUI(); }
    void GameCenterShowLeaderboardUI() override { ::GameCenterShowLeaderboardUI(); }
    // The time scope is passed as the plain integer it arrived as, with no range check at this
    // level.
    void GameCenterShowSpecificLeaderboardUI(const EngineString& leaderboardID, int32_t timeScope) override
    {
        ::GameCenterShowSpecificLeaderboardUI(leaderboardID.c_str(), timeScope);
    }
    void GameCenterResetAllAchievements() override { ::GameCenterResetAllAchievements(); }
    void GameCenterShowDefaultAchievementBanner(bool show) override { ::GameCenterShowDefaultAchievementBanner(show); }
    // GameCenterIdentifiers turns the managed array into text before the call, so the leaderboard
    // code works without the array. A null array becomes an empty optional, which stays distinct
    // from an empty array's empty list.
    void GcLeaderboardLoadScores(GcLeaderboardNative& record, ScriptingArrayPtr userIDs, const EngineString& leaderboardID, int32_t from,
                                 int32_t count, int32_t playerScope, int32_t timeScope, ScriptingObjectPtr callback) override
    {
        ::GcLeaderboardLoadScores(record, GameCenterIdentifiers(userIDs), leaderboardID.c_str(), from, count, playerScope, timeScope,
                                  callback);
    }
    bool GcLeaderboardLoading(GcLeaderboardNative& record) override { return ::GcLeaderboardLoading(record); }
    void GcLeaderboardDispose(GcLeaderboardNative& record) override { ::GcLeaderboardDispose(record); }
    // Despite the plural name, one call delivers at most one queued entry: with three entries
    // waiting, three frames are needed to empty the queue.
    void DeliverGameCenterCallbacks() override { DeliverGameCenterCallback(); }

    // Local notifications: the platform's objects, by property.
    void LocalNotificationInitWrapper(LocalNotificationHolder& holder) override { ::LocalNotificationInitWrapper(holder); }
    void LocalNotificationDestroy(LocalNotificationHolder& holder) override { ::LocalNotificationDestroy(holder); }
    double LocalNotificationGetFireDate(LocalNotificationHolder& holder) override { return ::LocalNotificationGetFireDate(holder); }
    void LocalNotificationSetFireDate(LocalNotificationHolder& holder, double seconds) override
    {
        ::LocalNotificationSetFireDate(holder, seconds);
    }
    ShellText LocalNotificationGetTimeZone(LocalNotificationHolder& holder) override { return ::LocalNotificationGetTimeZone(holder); }
    // The name comes as a pointer and is forwarded as such, so a null stays distinguishable from
    // an empty text; the text setters below do the same.
    void LocalNotificationSetTimeZone(LocalNotificationHolder& holder, const EngineString* name) override
    {
        ::LocalNotificationSetTimeZone(holder, name);
    }
    ShellText LocalNotificationGetAlertBody(LocalNotificationHolder& holder) override
    {
        // A pointer to member selects the property, so one helper pair serves the four text
        // properties: body, action, launch image and sound name. A getter and its setter must name
        // the same member, or a written value would not be read back.
        return LocalNotificationGetText(holder, &UILocalNotification::alertBody);
    }
    void LocalNotificationSetAlertBody(LocalNotificationHolder& holder, const EngineString* text) override
    {
        LocalNotificationSetText(holder, &UILocalNotification::alertBody, text);
    }
    ShellText LocalNotificationGetAlertAction(LocalNotificationHolder& holder) override
    {
        return LocalNotificationGetText(holder, &UILocalNotification::alertAction);
    }
    void LocalNotificationSetAlertAction(LocalNotificationHolder& holder, const EngineString* text) override
    {
        LocalNotificationSetText(holder, &UILocalNotification::alertAction, text);
    }
    ShellText LocalNotificationGetAlertLaunchImage(LocalNotificationHolder& holder) override
    {
        return LocalNotificationGetText(holder, &UILocalNotification::alertLaunchImage);
    }
    void LocalNotificationSetAlertLaunchImage(LocalNotificationHolder& holder, const EngineString* text) override
    {
        LocalNotificationSetText(holder, &UILocalNotification::alertLaunchImage, text);
    }
    ShellText LocalNotificationGetSoundName(LocalNotificationHolder& holder) override
    {
        return LocalNotificationGetText(holder, &UILocalNotification::soundName);
    }
    void LocalNotificationSetSoundName(LocalNotificationHolder& holder, const EngineString* text) override
    {
        LocalNotificationSetText(holder, &UILocalNotification::soundName, text);
    }
    int32_t LocalNotificationGetRepeatInterval(LocalNotificationHolder& holder) override
    {
        // The holder points to an outer object that contains the platform's notification, hence
        // the two steps. A holder without one reads as 0, which a caller cannot tell from a stored
        // interval of 0.
        return holder.notification != nullptr ? static_cast<int32_t>(holder.notification->notification.repeatInterval) : 0;
    }
    void LocalNotificationSetRepeatInterval(LocalNotificationHolder& holder, int32_t units) override
    {
        // Without a notification the write is dropped silently. The cast keeps the bits rather
        // than checking the range: -1 would become 4294967295.
        if (holder.notification != nullptr)
            holder.notification->notification.repeatInterval = static_cast<uint32_t>(units);
    }
    int32_t LocalNotificationGetRepeatCalendar(LocalNotificationHolder& holder) override
    {
        // Unlike the interval, the calendar goes through a free function in both directions
        // instead of a direct field access.
        return ::LocalNotificationGetRepeatCalendar(holder);
    }
    void LocalNotificationSetRepeatCalendar(LocalNotificationHolder& holder, int32_t calendar) override
    {
        ::LocalNotificationSetRepeatCalendar(holder, calendar);
    }
    bool LocalNotificationGetHasAction(LocalNotificationHolder& holder) override
    {
        // The null test comes first and short-circuits, so an absent notification reads as having
        // no action.
        return holder.notification != nullptr && holder.notification->notification.hasAction;
    }
    void LocalNotificationSetHasAction(LocalNotificationHolder& holder, bool hasAction) override
    {
        if (holder.notification != nullptr)
            holder.notification->notification.hasAction = hasAction;
    }
    int32_t LocalNotificationGetApplicationIconBadgeNumber(LocalNotificationHolder& holder) override
    {
        // An absent notification and a badge number of 0 give the same answer.
        return holder.notification != nullptr ? holder.notification->notification.applicationIconBadgeNumber : 0;
    }
    void LocalNotificationSetApplicationIconBadgeNumber(LocalNotificationHolder& holder, int32_t number) override
    {
        if (holder.notification != nullptr)
            holder.notification->notification.applicationIconBadgeNumber = number;
    }
    ScriptingObjectPtr LocalNotificationGetUserInfo(LocalNotificationHolder& holder) override
    {
        return ::LocalNotificationGetUserInfo(holder);
    }
    void LocalNotificationSetUserInfo(LocalNotificationHolder& holder, ScriptingObjectPtr dictionary) override
    {
        ::LocalNotificationSetUserInfo(holder, dictionary);
    }
    // Takes no holder, because the name is a platform constant and not a property of one
    // notification; it is wrapped in a fresh engine string.
    ShellText LocalNotificationGetDefaultSoundName() override { return EngineString(UILocalNotificationDefaultSoundName); }

    // Remote notifications: their parsed records.
    void RemoteNotificationDestroy(ShellRemoteNotification& notification) override { notification.data = RemoteNotificationData(); }
    // RemoteNotificationDestroy assigns a default record instead of freeing anything, so reading
    // after it is still valid and gives the default fields.
    ShellText RemoteNotificationGetAlertBody(ShellRemoteNotification& notification) override { return notification.data.alertBody; }
    // The parsed flag is a number, and any nonzero value counts as true.
    bool RemoteNotificationGetHasAction(ShellRemoteNotification& notification) override { return notification.data.hasAction != 0; }
    int32_t RemoteNotificationGetApplicationIconBadgeNumber(ShellRemoteNotification& notification) override
    {
        // The record is held by value inside the notification, so no null test is needed as it is
        // for the local ones.
        return notification.data.applicationIconBadgeNumber;
    }
    ShellText RemoteNotificationGetSoundName(ShellRemoteNotification& notification) override { return notification.data.soundName; }
    ScriptingObjectPtr RemoteNotificationGetUserInfo(ShellRemoteNotification& notification) override
    {
        return ::RemoteNotificationGetUserInfo(notification.data);
    }
};

// Static storage keeps the reference returned below valid while the program runs; the host does
// not own the object and must not delete it.
GameCenterShellPage s_GameCenterShellPage;
} // namespace

ShellDeviceServices& GetGameCenterShellServices()
{
    return s_GameCenterShellPage;
}
