// Bodies of the game's Game Center use, written as converted code calls its callees.

#include "Converted/Game/GameSupport.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

// if (instance == null) instance = this;
// GameCenterPlatform.ShowDefaultAchievementCompletionBanner(true);
// if (authenticateCallback == null) authenticateCallback = OnAuthenticated;
// Social.localUser.Authenticate(authenticateCallback);
TV_BODY(GameCenterManager_Start)
{
    TV_METHOD_INIT(GameCenterManager_Start);
    (void)method;
    // The static fields are shared by all GameCenterManager objects: the instance that
    // GameProgress_LevelCompleted reads and the three cached callbacks.
    auto* statics = tarvic::codegen::StaticFieldsOf<GameCenterManager_StaticFields>(TV_CLASS(GameCenterManager));
    // The first object to run Start becomes the instance; a later one leaves it in place while it
    // compares unequal to null. The test calls the engine's own equality operator, not a pointer
    // comparison, so the engine decides what counts as null.
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(statics->instance), nullptr,
                                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        statics->instance = self;
    // From here on the steps do not depend on the test above: an object that did not become the
    // instance still sets the banner and authenticates.
    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ShowDefaultAchievementCompletionBanner(
        true, TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::ShowDefaultAchievementCompletionBanner(System.Boolean)));
    // The callback is built once and then reused by each later Start. Unlike the instance, it is
    // tested with a plain pointer comparison.
    if (statics->authenticateCallback == nullptr)
    {
        auto* made = reinterpret_cast<System_Action_System_Boolean*>(tarvic::vm::Object::New(TV_CLASS(System.Action<System.Boolean>)));
        // The target is null because OnAuthenticated is static and its body needs no object. The
        // method's handle, cast to an integer, tells the delegate what to call.
        System_Action_System_Boolean_ctor(made, nullptr,
                                          reinterpret_cast<intptr_t>(TV_METHOD(GameCenterManager::OnAuthenticated(System.Boolean))),
                                          TV_METHOD(System.Action<System.Boolean>::.ctor(System.Object, System.IntPtr)));
        // Stored only after the constructor has returned, so if that raises, the field stays null
        // and the next Start builds the delegate again.
        statics->authenticateCallback = made;
    }
    System_Object* user = KorvaEngine_Social_get_localUser(TV_METHOD(KorvaEngine.Social::get_localUser()));
    // Authenticate reports its outcome through the callback, not through a result read here. Start
    // therefore ends without knowing whether sign-in worked.
    KorvaEngine_SocialPlatforms_LocalUser_Authenticate(
        game_code::Checked(reinterpret_cast<KorvaEngine_SocialPlatforms_LocalUser*>(user)), statics->authenticateCallback,
        TV_METHOD(KorvaEngine.SocialPlatforms.LocalUser::Authenticate(System.Action<System.Boolean>)));
}

// if (scoreCallback == null) scoreCallback = OnScoreReported;
// Social.ReportScore((long)score, leaderboardId, scoreCallback);
TV_BODY(GameCenterManager_ReportScore)
{
    TV_METHOD_INIT(GameCenterManager_ReportScore);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<GameCenterManager_StaticFields>(TV_CLASS(GameCenterManager));
    // Same build-once pattern as in Start, with a field of its own, because each kind of report
    // logs a different message.
    if (statics->scoreCallback == nullptr)
    {
        auto* made = reinterpret_cast<System_Action_System_Boolean*>(tarvic::vm::Object::New(TV_CLASS(System.Action<System.Boolean>)));
        System_Action_System_Boolean_ctor(made, nullptr,
                                          reinterpret_cast<intptr_t>(TV_METHOD(GameCenterManager::OnScoreReported(System.Boolean))),
                                          TV_METHOD(System.Action<System.Boolean>::.ctor(System.Object, System.IntPtr)));
        statics->scoreCallback = made;
    }
    // The score is widened from 32 to 64 bits, which keeps its value. GameProgress_LevelCompleted
    // passes the new highest level after saving it, so a first completion of a scene named
    // "Level12" sends 12. The leaderboard id comes from this object, not from the static fields.
    KorvaEngine_Social_ReportScore(static_cast<int64_t>(score), game_code::Checked(self)->leaderboardId, statics->scoreCallback,
                                   TV_METHOD(KorvaEngine.Social::ReportScore(System.Int64, System.String, System.Action<System.Boolean>)));
}

// if (progressCallback == null) progressCallback = OnProgressReported;
// Social.ReportProgress(achievementId, 100.0, progressCallback);
TV_BODY(GameCenterManager_ReportAchievement)
{
    TV_METHOD_INIT(GameCenterManager_ReportAchievement);
    (void)method;
    (void)self;
    auto* statics = tarvic::codegen::StaticFieldsOf<GameCenterManager_StaticFields>(TV_CLASS(GameCenterManager));
    // Built on the first achievement report and reused for the later ones, whichever achievement
    // they name.
    if (statics->progressCallback == nullptr)
    {
        auto* made = reinterpret_cast<System_Action_System_Boolean*>(tarvic::vm::Object::New(TV_CLASS(System.Action<System.Boolean>)));
        System_Action_System_Boolean_ctor(made, nullptr,
                                          reinterpret_cast<intptr_t>(TV_METHOD(GameCenterManager::OnProgressReported(System.Boolean))),
                                          TV_METHOD(System.Action<System.Boolean>::.ctor(System.Object, System.IntPtr)));
        statics->progressCallback = made;
    }
    // The progress is a constant 100.0, so callers choose only which achievement to report and
    // cannot send a partial value. The id is passed on unchanged.
    KorvaEngine_Social_ReportProgress(
        achievementId, 100.0, statics->progressCallback,
        TV_METHOD(KorvaEngine.Social::ReportProgress(System.String, System.Double, System.Action<System.Boolean>)));
}

// Social.ShowAchievementsUI();
TV_BODY(GameCenterManager_ShowAchievements)
{
    TV_METHOD_INIT(GameCenterManager_ShowAchievements);
    (void)method;
    (void)self;
    KorvaEngine_Social_ShowAchievementsUI(TV_METHOD(KorvaEngine.Social::ShowAchievementsUI()));
}

// DebugLog.Log(success ? "Game Center: signed in" : "Game Center: sign-in failed");
TV_BODY(GameCenterManager_OnAuthenticated)
{
    TV_METHOD_INIT(GameCenterManager_OnAuthenticated);
    (void)method;
    // The outcome is only logged. No field records it, so the reporting methods above do not
    // consult it.
    KorvaEngine_DebugLog_Log(
        reinterpret_cast<System_Object*>(success ? TV_STR("Game Center: signed in") : TV_STR("Game Center: sign-in failed")),
        TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

// DebugLog.Log(success ? "Game Center: score reported" : "Game Center: score not reported");
TV_BODY(GameCenterManager_OnScoreReported)
{
    TV_METHOD_INIT(GameCenterManager_OnScoreReported);
    (void)method;
    // A failed report is logged and not sent again from here; the level was saved before the score
    // was reported, so the local progress does not depend on this result.
    KorvaEngine_DebugLog_Log(
        reinterpret_cast<System_Object*>(success ? TV_STR("Game Center: score reported") : TV_STR("Game Center: score not reported")),
        TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

// DebugLog.Log(success ? "Game Center: achievement reported" : "Game Center: achievement not reported");
TV_BODY(GameCenterManager_OnProgressReported)
{
    TV_METHOD_INIT(GameCenterManager_OnProgressReported);
    (void)method;
    // Both texts leave out the achievement's id, because the callback receives nothing but the
    // success flag.
    KorvaEngine_DebugLog_Log(reinterpret_cast<System_Object*>(success ? TV_STR("Game Center: achievement reported")
                                                                      : TV_STR("Game Center: achievement not reported")),
                             TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}
