// Internal calls of KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform
// and GcLeaderboard: the shell's Game Center, which answers the managed
// callbacks later. A leaderboard's record is its score request.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/ScriptingBindings/RecordStorage.h"
#include "Runtime/Services/Shell.h"

// Forwards the managed Game Center calls to the shell's device services, converting strings,
// booleans and callbacks on the way. The platform calls keep nothing here: they pass the request
// on, and results that come later arrive through the callback. A leaderboard does keep state, a
// GcLeaderboardNative record stored in its managed object from Internal_LoadScores until the next
// load or Dispose. Both of those release it through ReleaseLeaderboardRecord.
struct KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard;
struct KorvaEngine_Texture2D;
struct TarvicArray;

namespace
{
ScriptingObjectPtr GameCenterCallback(System_Object* callback)
{
    return korva::bindings::AsScriptingObject(callback);
}

// Gives back the request and frees the record; the field is cleared first, so
// a second release finds nothing.
void ReleaseLeaderboardRecord(KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard* self)
{
    // Null means that no scores were requested or that the record was already released, and there
    // is nothing to give back.
    GcLeaderboardNative* record = korva::bindings::TakeRecord<GcLeaderboardNative>(self);
    if (record == nullptr)
        return;
    // The shell has to let go of the request while the record still exists, so this comes before
    // the delete.
    GetShellDeviceServices().GcLeaderboardDispose(*record);
    KORVA_DELETE(record, MemLabel::Default);
}
} // namespace

namespace korva::icalls::KorvaEngine::SocialPlatforms::GameCenter::GameCenterPlatform
{
void Internal_Authenticate()
{
    GetShellDeviceServices().GameCenterAuthenticate();
}

int32_t Internal_Authenticated()
{
    // The shell's bool is turned into the 32-bit integer that the managed side reads as a boolean.
    return bindings::BooleanResult(GetShellDeviceServices().GameCenterAuthenticated());
}

System_String* Internal_UserName()
{
    return bindings::NewManagedString(GetShellDeviceServices().GameCenterUserName());
}

System_String* Internal_UserID()
{
    return bindings::NewManagedString(GetShellDeviceServices().GameCenterUserID());
}

int32_t Internal_Underage()
{
    return bindings::BooleanResult(GetShellDeviceServices().GameCenterUnderage());
}

KorvaEngine_Texture2D* Internal_UserImage()
{
    return bindings::AsLayout<KorvaEngine_Texture2D>(GetShellDeviceServices().GameCenterUserImage());
}

void Internal_LoadFriends(System_Object* callback)
{
    // The call itself returns no friends; the shell answers through the callback.
    GetShellDeviceServices().GameCenterLoadFriends(GameCenterCallback(callback));
}

void Internal_LoadAchievementDescriptions(System_Object* callback)
{
    GetShellDeviceServices().GameCenterLoadAchievementDescriptions(GameCenterCallback(callback));
}

void Internal_LoadAchievements(System_Object* callback)
{
    GetShellDeviceServices().GameCenterLoadAchievements(GameCenterCallback(callback));
}

void Internal_ReportProgress(System_String* id, double progress, System_Object* callback)
{
    // The service takes the callback before the progress, the reverse of the managed order.
    GetShellDeviceServices().GameCenterReportProgress(bindings::ToEngineString(id), GameCenterCallback(callback), progress);
}

void Internal_ReportScore(int64_t score, System_String* category, System_Object* callback)
{
    GetShellDeviceServices().GameCenterReportScore(score, bindings::ToEngineString(category), GameCenterCallback(callback));
}

void Internal_LoadScores(System_String* category, System_Object* callback)
{
    GetShellDeviceServices().GameCenterLoadScores(bindings::ToEngineString(category), GameCenterCallback(callback));
}

void Internal_ShowAchievementsUI()
{
    GetShellDeviceServices().GameCenterShowAchievementsUI();
}

void Internal_ShowLeaderboardUI()
{
    GetShellDeviceServices().GameCenterShowLeaderboardUI();
}

void Internal_LoadUsers(TarvicArray* userIds, System_Object* callback)
{
    // The managed array is handed over as it is, without a copy or a length check here.
    GetShellDeviceServices().GameCenterLoadUsers(userIds, GameCenterCallback(callback));
}

void Internal_ResetAllAchievements()
{
    GetShellDeviceServices().GameCenterResetAllAchievements();
}

void Internal_ShowDefaultAchievementBanner(int32_t value)
{
    // Any non-zero value turns the banner on.
    GetShellDeviceServices().GameCenterShowDefaultAchievementBanner(value != 0);
}

void Internal_ShowSpecificLeaderboardUI(System_String* leaderboardID, int32_t timeScope)
{
    GetShellDeviceServices().GameCenterShowSpecificLeaderboardUI(bindings::ToEngineString(leaderboardID), timeScope);
}
} // namespace korva::icalls::KorvaEngine::SocialPlatforms::GameCenter::GameCenterPlatform

namespace korva::icalls::KorvaEngine::SocialPlatforms::GameCenter::GcLeaderboard
{
// A leaderboard that loads again gives back its earlier request first: the
// new record takes the field, and nothing else could release the old one.
void Internal_LoadScores(KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard* self, System_String* category, int32_t from, int32_t count,
                         TarvicArray* userIDs, int32_t playerScope, int32_t timeScope, System_Object* callback)
{
    // Raised before anything is released or allocated, so a null leaderboard has no side effects.
    if (self == nullptr)
        RaiseNullExceptionObject(nullptr);
    // Converted before the release, so an exception at this point would leave the earlier request
    // in place.
    const EngineString leaderboardID = bindings::ToEngineString(category);
    ReleaseLeaderboardRecord(self);
    auto* record = KORVA_NEW(GcLeaderboardNative, MemLabel::Default);
    // The old record is already gone here, so after a failed allocation the field stays empty,
    // Loading answers false and the callback is not passed on.
    if (record == nullptr)
        return;
    // The owner is set before the shell sees the record, so the shell can find the managed
    // leaderboard from it.
    record->owner = bindings::AsScriptingObject(self);
    // Stored before the load starts, so that Loading and Dispose can find the record even if they
    // are called while the request is being made.
    bindings::StoreRecord(self, record);
    GetShellDeviceServices().GcLeaderboardLoadScores(*record, userIDs, leaderboardID, from, count, playerScope, timeScope,
                                                     GameCenterCallback(callback));
}

// Without a record nothing is loading.
int32_t Loading(KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard* self)
{
    GcLeaderboardNative* record = bindings::RecordOrNull<GcLeaderboardNative>(self);
    // The null check comes first, so the shell is not asked about a record that does not exist.
    return bindings::BooleanResult(record != nullptr && GetShellDeviceServices().GcLeaderboardLoading(*record));
}

void Dispose(KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard* self)
{
    // May be called repeatedly, or without a load before it: an empty field makes the release
    // return at once.
    ReleaseLeaderboardRecord(self);
}
} // namespace korva::icalls::KorvaEngine::SocialPlatforms::GameCenter::GcLeaderboard
