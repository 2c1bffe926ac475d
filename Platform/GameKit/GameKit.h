#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The part of GameKit the shell's Game Center layer asks for. Linux has no
// Game Center: without a store the kit is absent (no class resolves, and an
// authentication ends with the not-supported error at once). With a store file
// (KORVA_GAMEKIT_STORE, or a player's --gamekit) a local kit answers from it:
// the local player, other players, achievements and leaderboards. Reports and
// resets write the store, replacing the file whole.
//
// Completions run on the kit's worker thread, one frame later on the shell
// clock: AdvanceFrame, which the shell calls once per frame on the main
// thread, hands the completions of earlier frames to the worker and waits
// until they have run, so runs stay repeatable. A completion that starts more
// work sees it complete in a later frame.
namespace GameKit
{
// The text an authentication without Game Center ends with.
constexpr const char kNotSupportedError[] = "GameCenter is not supported";
// Where the platform keeps the framework bundle the classes come from.
constexpr const char kFrameworkPath[] = "/System/Library/Frameworks/GameKit.framework";
// The environment variable naming the store.
constexpr const char kStoreVariable[] = "KORVA_GAMEKIT_STORE";

// An error's localized description; none is success.
using Error = std::optional<std::string>;
// PNG bytes; none is no image.
using Image = std::optional<std::string>;

struct Player
{
    std::string alias;
    std::string playerID;
    Image photo;
};

struct LocalPlayer
{
    Player player;
    bool authenticated = false;
    bool underage = false;
    // The sign-in view must be passed before the player is authenticated.
    bool signInNeeded = false;
    std::vector<std::string> friendIDs;
};

struct AchievementDescription
{
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool hidden = false;
    int32_t maximumPoints = 0;
    Image image;
};

struct Achievement
{
    std::string identifier;
    double percentComplete = 0.0;
    bool hidden = false;
    // Seconds since 1970; 0 until reported.
    double lastReportedDate = 0.0;
    bool showsCompletionBanner = false;
    bool IsCompleted() const { return percentComplete >= 100.0; }
};

struct Score
{
    std::string leaderboardID;
    std::string playerID;
    int64_t value = 0;
    // Seconds since 1970.
    double date = 0.0;
    // From 1, by value, highest first; set when loaded.
    int32_t rank = 0;
    // The value as text (the kit formats plain integers).
    std::string FormattedValue() const { return std::to_string(value); }
};

struct Leaderboard
{
    std::string identifier;
    std::string title;
    // One per player, the best reported.
    std::vector<Score> scores;
};

// The whole store as the file holds it.
struct Store
{
    LocalPlayer localPlayer;
    std::vector<Player> players;
    std::vector<AchievementDescription> descriptions;
    std::vector<Achievement> achievements;
    std::vector<Leaderboard> leaderboards;
    // Authentication and reports fail (the failing preset).
    bool failing = false;
};

// The store file (an XML property list). False with the error for bytes that
// are no store; fields of the wrong kind are errors, missing ones defaults.
bool ReadStore(const void* bytes, size_t size, Store& out, std::string& error);
std::string WriteStore(const Store& store);
// "signed-in", "sign-in needed", "failing" and "empty" (no local player); false for another name.
bool MakePresetStore(const std::string& name, Store& out);

// Opens the local kit on the store file; false with the error when it cannot
// be read. A kit already open is closed first.
bool OpenLocalKit(const std::string& path, std::string& error);
// The local kit on a store kept in memory only; with latency 0 completions
// run in the same frame's step as their request (the players' fakes).
void OpenLocalKitInMemory(const Store& store, int32_t latencyFrames = 1);
// The kit absent again; completions not yet run are dropped.
void CloseLocalKit();
// A copy of the store as it stands.
Store GetStoreSnapshot();

bool IsAvailable();
// Whether the framework bundle loads: only with a kit.
bool LoadFramework(const char* path);
// Whether one of the nine classes ("GKLocalPlayer", ...) resolves.
bool ClassResolves(const char* name);

LocalPlayer GetLocalPlayer();

// The handler runs with whether a sign-in view is given and the error; the
// kit keeps it and runs it again when the sign-in finishes. Absent kit: at
// once, no view, kNotSupportedError.
using AuthenticateHandler = std::function<void(bool signInView, const Error& error)>;
void SetAuthenticateHandler(AuthenticateHandler handler);

void LoadPhoto(const std::string& playerID, std::function<void(const Image& photo, const Error& error)> completion);
void LoadFriendPlayers(std::function<void(const std::vector<Player>& players, const Error& error)> completion);
// Unknown identifiers are left out; none known is an error.
void LoadPlayersForIdentifiers(const std::vector<std::string>& identifiers,
                               std::function<void(const std::vector<Player>& players, const Error& error)> completion);

void LoadAchievementDescriptions(
    std::function<void(const std::vector<AchievementDescription>& descriptions, const Error& error)> completion);
// A description without an image is an error.
void LoadAchievementImage(const std::string& identifier, std::function<void(const Image& image, const Error& error)> completion);
void LoadAchievements(std::function<void(const std::vector<Achievement>& achievements, const Error& error)> completion);
void ReportAchievements(const std::vector<Achievement>& achievements, std::function<void(const Error& error)> completion);
void ResetAchievements(std::function<void(const Error& error)> completion);

void ReportScores(const std::vector<Score>& scores, std::function<void(const Error& error)> completion);

// A score request: time scope 0 today, 1 week, 2 all time; player scope 0
// global, 1 friends only; a range of ranks from location (from 1).
struct LeaderboardQuery
{
    std::string identifier;
    int32_t timeScope = 2;
    int32_t playerScope = 0;
    int32_t rangeLocation = 1;
    int32_t rangeLength = 10;
    // Only these players when given.
    std::optional<std::vector<std::string>> playerIDs;
};
struct LeaderboardAnswer
{
    std::vector<Score> scores;
    std::optional<Score> localPlayerScore;
    uint32_t maxRange = 0;
    std::string title;
};
void LoadScores(const LeaderboardQuery& query, std::function<void(const LeaderboardAnswer& answer, const Error& error)> completion);

// ---- Views ----
// A presented Game Center view, as recorded.
struct PresentedView
{
    // "signin", "achievements" or "leaderboards".
    std::string kind;
    std::string leaderboardID;
    std::optional<int32_t> timeScope;
};
// Records the view; didFinish runs on the main thread when it is closed.
void PresentView(const PresentedView& view, std::function<void()> didFinish);
std::vector<PresentedView> GetPresentedViews();
// Whether a view is open now.
bool HasOpenView();
// What the person does: finishes the open sign-in view (the player is then
// authenticated and the handler runs again), closes the open view.
bool FinishSignIn();
bool CloseOpenView();

// ---- The shell clock ----
// Runs the completions scheduled before this frame on the worker and waits.
void AdvanceFrame();
// Runs the call on the main thread and returns when it is done: at once on any
// thread but the kit's worker, whose completions hand it to the main thread
// waiting in AdvanceFrame (as platform completions dispatch their UI work to
// the main queue).
void RunOnMainThread(const std::function<void()>& call);
// Completions waiting for a frame.
size_t GetPendingCount();
} // namespace GameKit
