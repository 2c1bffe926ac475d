#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Services/Shell.h"

// The shell's Game Center over GameKit (Platform/GameKit): the internal-call
// bodies of GameCenterPlatform and GcLeaderboard, and the bridge that calls
// the managed side back, at once or through a queue the frame loop drains one
// entry per frame. Internal calls run on the main thread; GameKit completions
// run on the kit's worker, whose calls at once attach it to the runtime.

// ---- State ---------------------------------------------------------------------------

struct GameCenterState
{
    // The class GKLocalPlayer resolved.
    bool gameKitAvailable = false;
    // The local player's image, a Texture2D kept by a handle; 0 for none.
    ScriptingGCHandle localUserImage = 0;
    // The runtime's domain, which foreign threads attach to.
    ScriptingDomainPtr domain = nullptr;
};

// Made on first use; resolves the GameKit classes then.
GameCenterState& GetGameCenterState();
// Whether one of the GameKit classes resolved (after the framework bundle).
bool GameCenterClassResolved(const char* name);
// Forgets the state and the resolution (a new kit, in tests and the players).
void ResetGameCenterState();
// At engine shutdown, while the runtime still runs: the state, the queue's
// handles, the caches and the kit go.
void ShutdownGameCenter();

// ---- The bridge ----------------------------------------------------------------------

// The managed callback of a handle-holding entry.
struct GameCenterHandle
{
    ScriptingGCHandle handle = 0;
};

// Calls the static method of GameCenterPlatform now, attaching a foreign thread.
void InvokeGameCenterCallback(const char* method, ScriptingInvocation& invocation);
void InvokeGameCenterCallback(const char* method, ScriptingArguments& arguments);
// The five queued forms; the handle's object is the first argument, and the
// handle is freed after the delivery. A null text is passed as null.
void QueueGameCenterCallback(const char* method, int32_t first, int32_t second);
void QueueGameCenterCallback(const char* method, int32_t first, const char* text);
void QueueGameCenterCallback(const char* method, int32_t first);
void QueueGameCenterCallback(const char* method, GameCenterHandle callback, int32_t value);
void QueueGameCenterCallback(const char* method, GameCenterHandle callback);
// The frame step: delivers the oldest entry, at most one per frame.
void DeliverGameCenterCallback();
size_t GetQueuedGameCenterCallbackCount();
// Drops the queue and frees its handles.
void ClearGameCenterCallbacks();

// Sees every call the bridge makes, before it is made (a recording host).
using GameCenterCallbackObserver = void (*)(const char* method, const ScriptingArguments& arguments, void* userData);
void SetGameCenterCallbackObserver(GameCenterCallbackObserver observer, void* userData);

// ---- Managed values ------------------------------------------------------------------

struct GcUserProfileData
{
    ScriptingStringPtr userName;
    ScriptingStringPtr userID;
    int32_t isFriend;
    ScriptingObjectPtr image;
};

struct GcAchievementDescriptionData
{
    ScriptingStringPtr identifier;
    ScriptingStringPtr title;
    ScriptingObjectPtr image;
    ScriptingStringPtr achievedDescription;
    ScriptingStringPtr unachievedDescription;
    int32_t hidden;
    int32_t points;
};

struct GcAchievementData
{
    ScriptingStringPtr identifier;
    double percentCompleted;
    int32_t completed;
    int32_t hidden;
    int32_t lastReportedDate;
};

struct GcScoreData
{
    ScriptingStringPtr leaderboardID;
    int32_t valueLow;
    int32_t valueHigh;
    int32_t date;
    ScriptingStringPtr formattedValue;
    ScriptingStringPtr playerID;
    int32_t rank;
};

// ---- Images ----------------------------------------------------------------------------

// PNG bytes; none is no image.
using GameCenterImage = std::optional<std::string>;
using GameCenterError = std::optional<std::string>;

// New Texture2D wrappers: of the image's size (format 5, no mipmaps) with the
// image decoded into it; 76 x 76 and blank; a photo's, or blank after an error
// without a photo.
ScriptingObjectPtr TextureFromImage(const GameCenterImage& image);
ScriptingObjectPtr CreateBlankUserImage();
ScriptingObjectPtr PhotoToUserImage(const GameCenterImage& photo, const GameCenterError& error);

// ---- Internal-call bodies ----------------------------------------------------------------

void GameCenterAuthenticate();
bool GameCenterAuthenticated();
EngineString GameCenterUserName();
EngineString GameCenterUserID();
bool GameCenterUnderage();
ScriptingObjectPtr GameCenterUserImage();
void GameCenterLoadFriends(ScriptingObjectPtr callback);
void GameCenterLoadUsers(ScriptingArrayPtr userIDs, ScriptingObjectPtr callback);
// The same with the identifiers as text (the managed array's strings).
void GameCenterLoadUsers(const std::optional<std::vector<std::string>>& userIDs, ScriptingObjectPtr callback);

void GameCenterLoadAchievementDescriptions(ScriptingObjectPtr callback);
void GameCenterLoadAchievements(ScriptingObjectPtr callback);
void GameCenterReportProgress(const std::string& identifier, double percent, ScriptingObjectPtr callback);
void GameCenterResetAllAchievements();
void GameCenterShowDefaultAchievementBanner(bool show);
void GameCenterShowAchievementsUI();
// The achievement cache's percent for the identifier; none without a cache or an entry.
std::optional<double> GameCenterCachedAchievementPercent(const std::string& identifier);
bool GameCenterHasAchievementCache();
// Forgets the cache, the banner setting and the open views (a new kit).
void ResetGameCenterAchievements();

void GameCenterReportScore(int64_t score, const std::string& leaderboardID, ScriptingObjectPtr callback);
void GameCenterLoadScores(const std::string& leaderboardID, ScriptingObjectPtr callback);
void GameCenterShowLeaderboardUI();
void GameCenterShowSpecificLeaderboardUI(const std::string& leaderboardID, int32_t timeScope);
void GcLeaderboardLoadScores(GcLeaderboardNative& record, const std::optional<std::vector<std::string>>& userIDs,
                             const std::string& leaderboardID, int32_t from, int32_t count, int32_t playerScope, int32_t timeScope,
                             ScriptingObjectPtr callback);
bool GcLeaderboardLoading(GcLeaderboardNative& record);
void GcLeaderboardDispose(GcLeaderboardNative& record);

// The managed string array's elements as text; none for a null array.
std::optional<std::vector<std::string>> GameCenterIdentifiers(ScriptingArrayPtr userIDs);
