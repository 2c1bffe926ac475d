#include "Classes/Korva/GameCenterShellServices.h"

#include "Classes/Korva/DeviceInfo.h"
#include "Classes/Korva/GameCenter.h"
#include "Classes/UI/Keyboard/Keyboard.h"

namespace
{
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
    void TouchScreenKeyboardDestroy(TouchScreenKeyboardRecord& record) override { ::TouchScreenKeyboardDestroy(record); }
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
    void GameCenterLoadUsers(ScriptingArrayPtr userIDs, ScriptingObjectPtr callback) override { ::GameCenterLoadUsers(userIDs, callback); }
    void GameCenterLoadAchievementDescriptions(ScriptingObjectPtr callback) override { ::GameCenterLoadAchievementDescriptions(callback); }
    void GameCenterLoadAchievements(ScriptingObjectPtr callback) override { ::GameCenterLoadAchievements(callback); }
    void GameCenterReportProgress(const EngineString& achievementID, ScriptingObjectPtr callback, double progress) override
    {
        ::GameCenterReportProgress(achievementID.c_str(), progress, callback);
    }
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
    void GameCenterShowSpecificLeaderboardUI(const EngineString& leaderboardID, int32_t timeScope) override
    {
        ::GameCenterShowSpecificLeaderboardUI(leaderboardID.c_str(), timeScope);
    }
    void GameCenterResetAllAchievements() override { ::GameCenterResetAllAchievements(); }
    void GameCenterShowDefaultAchievementBanner(bool show) override { ::GameCenterShowDefaultAchievementBanner(show); }
    void GcLeaderboardLoadScores(GcLeaderboardNative& record, ScriptingArrayPtr userIDs, const EngineString& leaderboardID, int32_t from,
                                 int32_t count, int32_t playerScope, int32_t timeScope, ScriptingObjectPtr callback) override
    {
        ::GcLeaderboardLoadScores(record, GameCenterIdentifiers(userIDs), leaderboardID.c_str(), from, count, playerScope, timeScope,
                                  callback);
    }
    bool GcLeaderboardLoading(GcLeaderboardNative& record) override { return ::GcLeaderboardLoading(record); }
    void GcLeaderboardDispose(GcLeaderboardNative& record) override { ::GcLeaderboardDispose(record); }
    void DeliverGameCenterCallbacks() override { DeliverGameCenterCallback(); }
};

GameCenterShellPage s_GameCenterShellPage;
} // namespace

ShellDeviceServices& GetGameCenterShellServices()
{
    return s_GameCenterShellPage;
}
