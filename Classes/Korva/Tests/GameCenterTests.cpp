// The shell's Game Center over the local GameKit kit, on the EngineScripts
// program's managed GameCenterPlatform: every call the bridge makes is
// recorded as text ("ClearUsers(3)"), frames are the bridge's delivery step.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Classes/Korva/GameCenter.h"
#include "Platform/GameKit/GameKit.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Services/Textures.h"

namespace
{
// Drives the Game Center bridge against a local kit and compares the managed calls it makes,
// written as text. An observer passes the calls to GameCenterTest::Record(), which appends them to
// a list guarded by a mutex, and Take(), Frame() and Settle() empty that list. Completions of the
// kit and queued entries move on with frames, so a test opens a store, usually signs in, makes a
// request and then settles. Textures made for photos land in RecordingTextures, which notes their
// sizes and contents. The last parts check the store's parser and the native structs against the
// managed field layouts.
std::string Text(ScriptingStringPtr string)
{
    return string != nullptr ? std::string(ScriptingStringToEngineString(string).c_str()) : std::string("null");
}

// Stand-in 2D textures: records their sizes and the colour of each image decoded into them.
class RecordingTextures final : public TextureServices
{
public:
    Object* ConstructTexture2D(MemoryLabel label, ObjectCreationMode mode) override
    {
        Object* texture = ProduceObject<ObjectStandIns::Texture2D>(label, mode);
        // Remembered so that TearDown() can destroy the texture, as nothing else in the fixture
        // owns it.
        made.push_back(texture);
        return texture;
    }
    bool TextureInitTexture(Object&, int32_t width, int32_t height, int32_t format, bool mipmap, int32_t imageCount, int32_t mipCount,
                            intptr_t) override
    {
        // Gives texts such as "76x76 f5 i1 m-1": size, format, image count and mip count, with "
        // mips" added after the format when mipmaps are asked for.
        inits.push_back(std::to_string(width) + "x" + std::to_string(height) + " f" + std::to_string(format) + (mipmap ? " mips" : "") +
                        " i" + std::to_string(imageCount) + " m" + std::to_string(mipCount));
        // Refusing a zero size stands for an initialization that fails. The caller is then
        // expected to skip decoding.
        return width > 0 && height > 0;
    }
    // Zero bytes count as a failed decode. A length of 1 to 49 is noted as "empty" but still
    // succeeds, because byte 49 can be read only from 50 bytes on.
    bool TextureLoadImage(Object&, const uint8_t* bytes, size_t length) override
    {
        // The presets' 1 x 1 PNGs hold their red value at byte 49, in a stored deflate block.
        decoded.push_back(length > 49 ? std::to_string(bytes[49]) : "empty");
        return length > 0;
    }
    std::vector<Object*> made;
    std::vector<std::string> inits;
    std::vector<std::string> decoded;
};

// Each test gets a fresh bridge state and an empty list of calls. The kit is not opened here: a
// test picks its store itself, through OpenPreset() or from a file.
class GameCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTextureServices(&m_Textures);
        // The bridge keeps its state outside the fixture, so what an earlier test left, such as a
        // signed-in player, is cleared before recording starts.
        ResetGameCenterState();
        SetGameCenterCallbackObserver(&Record, this);
    }
    void TearDown() override
    {
        // The observer goes first, so that nothing is recorded into this fixture while the kit
        // closes and the state is cleared. The textures are destroyed last, once the bridge has
        // been reset.
        SetGameCenterCallbackObserver(nullptr, nullptr);
        GameKit::CloseLocalKit();
        ResetGameCenterState();
        SetTextureServices(nullptr);
        for (Object* texture : m_Textures.made)
            DestroySingleObject(texture);
    }

    // The edit runs on the store before the kit opens with it, so the kit starts from the changed
    // data. It is a plain function pointer, so a lambda passed here can capture nothing.
    void OpenPreset(const char* preset, void (*edit)(GameKit::Store&) = nullptr)
    {
        GameKit::Store store;
        ASSERT_TRUE(GameKit::MakePresetStore(preset, store));
        if (edit != nullptr)
            edit(store);
        GameKit::OpenLocalKitInMemory(store);
    }

    // One frame's Game Center step; what the bridge called in it.
    std::vector<std::string> Frame()
    {
        // Runs one delivery step. The list may also hold calls made directly since the last
        // Take(), and they are returned together with this frame's.
        DeliverGameCenterCallback();
        return Take();
    }
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(m_CallsMutex);
        std::vector<std::string> calls;
        // Swapping under the lock empties the list in one step, so a call recorded by another
        // thread lands in this result or the next one, but not in both.
        calls.swap(m_Calls);
        return calls;
    }
    // Frames until the kit and the queue are idle; every call in order.
    std::vector<std::string> Settle()
    {
        std::vector<std::string> all;
        // Runs a fixed 20 frames and does not look at the kit's state, so a sequence that needs
        // more frames than that would come back cut short.
        for (int i = 0; i < 20; ++i)
        {
            for (std::string& call : Frame())
                all.push_back(std::move(call));
        }
        return all;
    }
    // Throws away the calls of the sign-in, so that a test's next Settle() shows just what its own
    // request caused. The local player's photo is decoded on the way.
    void SignIn()
    {
        GameCenterAuthenticate();
        Settle();
    }

    // Static because the observer is a plain function with a user pointer, which carries the
    // fixture. Texts look like "SetUserImage(obj,0)": the method's name, then its arguments
    // separated by commas.
    static void Record(const char* method, const ScriptingArguments& arguments, void* userData)
    {
        auto* self = static_cast<GameCenterTest*>(userData);
        const std::string name = method;
        std::string text = name + "(";
        for (int32_t i = 0; i < arguments.GetCount(); ++i)
        {
            if (i > 0)
                text += ",";
            void* argument = arguments.arguments[i];
            switch (arguments.GetKind(i))
            {
            case ScriptingArguments::kArgumentInt:
                text += std::to_string(*static_cast<int32_t*>(argument));
                break;
            case ScriptingArguments::kArgumentString:
                text += Text(static_cast<ScriptingStringPtr>(argument));
                break;
            case ScriptingArguments::kArgumentObject:
                // An object is noted just as present or missing, since its identity differs
                // between runs.
                text += argument != nullptr ? "obj" : "null";
                break;
            case ScriptingArguments::kArgumentArray:
                // An array is noted by its length, such as "[10]", and a null array as "null", so
                // an empty result and a missing one stay apart.
                text += argument != nullptr ? "[" + std::to_string(scripting_array_length(static_cast<ScriptingArrayPtr>(argument))) + "]"
                                            : "null";
                break;
            case ScriptingArguments::kArgumentStruct:
                // The argument says that it is a struct but not which one, so the method's name
                // decides the cast. A new method with a struct argument gives "{}" until it gets a
                // branch here.
                if (name == "SetFriends" || name == "SetUser")
                {
                    const auto* data = static_cast<const GcUserProfileData*>(argument);
                    text += "{" + Text(data->userName) + " " + Text(data->userID) + " " + std::to_string(data->isFriend) + "}";
                }
                else if (name == "SetAchievementDescription")
                    text += "{" + Text(static_cast<const GcAchievementDescriptionData*>(argument)->identifier) + "}";
                else if (name == "SetLocalScore")
                {
                    const auto* data = static_cast<const GcScoreData*>(argument);
                    // The score arrives as two 32-bit halves, low first. A score of 2^32 + 5 of
                    // rank 1 gives "{5 1 r1}".
                    text += "{" + std::to_string(data->valueLow) + " " + std::to_string(data->valueHigh) + " r" +
                            std::to_string(data->rank) + "}";
                }
                else
                    text += "{}";
                break;
            default:
                text += "?";
                break;
            }
        }
        // Foreign threads record too.
        std::lock_guard<std::mutex> lock(self->m_CallsMutex);
        self->m_Calls.push_back(text + ")");
    }

    RecordingTextures m_Textures;
    // Guards m_Calls, which the bridge can fill from other threads while the test reads it.
    std::mutex m_CallsMutex;
    std::vector<std::string> m_Calls;
};

using Calls = std::vector<std::string>;

// ---- The bridge and the players -----------------------------------------------------------

TEST_F(GameCenterTest, WithoutGameKitTheAuthenticationAnswersAtOnceAndNothingElseComes)
{
    GameKit::CloseLocalKit();
    EXPECT_FALSE(GameCenterClassResolved("GKLocalPlayer"));
    GameCenterAuthenticate();
    // Take() is enough here: without the kit the answer is made inside the call itself, with no
    // frame in between.
    EXPECT_EQ(Take(), (Calls{"AuthenticateCallbackWrapper(0,GameCenter is not supported)"}));
    EXPECT_FALSE(GameCenterAuthenticated());
    EXPECT_EQ(GameCenterUserName(), EngineString());
    EXPECT_FALSE(GameCenterUnderage());
    GameCenterUserImage();
    EXPECT_EQ(m_Textures.inits, (std::vector<std::string>{"76x76 f5 i1 m-1"})) << "a blank image";
    GameCenterLoadFriends(nullptr);
    // A list with an identifier gets no answer at all without the kit, while the set but empty
    // list below completes. The bridge has to check for an empty list before it looks for the kit.
    GameCenterLoadUsers(std::optional<std::vector<std::string>>(std::vector<std::string>{"G:2"}), nullptr);
    EXPECT_EQ(Settle(), Calls{}) << "no friends callback, no players callback";
    GameCenterLoadUsers(std::optional<std::vector<std::string>>(std::vector<std::string>{}), nullptr);
    EXPECT_EQ(Settle(), (Calls{"TriggerUsersCallbackWrapper(null)"})) << "an empty list still completes";
}

TEST_F(GameCenterTest, TheNineClassesResolveWithTheLocalKit)
{
    OpenPreset("signed-in");
    for (const char* name : {"GKLocalPlayer", "GKPlayer", "GKScore", "GKLeaderboard", "GKAchievement", "GKAchievementDescription",
                             "GKGameCenterViewController", "GKLeaderboardViewController", "GKAchievementViewController"})
        EXPECT_TRUE(GameCenterClassResolved(name)) << name;
    // The kit is open, yet a class outside the supported set must not resolve.
    EXPECT_FALSE(GameCenterClassResolved("GKTurnBasedMatch"));
}

TEST_F(GameCenterTest, AuthenticatingTwiceAfterSuccessAnswersAtOnceWithoutAskingTheKit)
{
    OpenPreset("signed-in");
    GameCenterAuthenticate();
    // The answer takes three frames: the kit's reply in the first, the photo in the second and the
    // callback in the third. The three expectations fix that order.
    EXPECT_EQ(Frame(), Calls{}) << "the kit answers a frame later";
    EXPECT_EQ(Frame(), Calls{}) << "then the photo loads";
    EXPECT_EQ(Frame(), (Calls{"AuthenticateCallbackWrapper(1,null)"}));
    EXPECT_TRUE(GameCenterAuthenticated());
    EXPECT_EQ(GameCenterUserName(), EngineString("Tester"));
    EXPECT_EQ(m_Textures.decoded, (std::vector<std::string>{"200"})) << "the local player's photo";

    GameCenterAuthenticate();
    // The second answer comes within the call, without a frame, and the kit has nothing pending,
    // which shows that it was not asked again.
    EXPECT_EQ(Take(), (Calls{"AuthenticateCallbackWrapper(1,null)"}));
    EXPECT_EQ(GameKit::GetPendingCount(), 0u);
}

TEST_F(GameCenterTest, ASignInShowsTheViewLosesFocusAndQueuesTheResultOnlyAfterTheViewCloses)
{
    OpenPreset("sign-in needed");
    GameCenterAuthenticate();
    Settle();
    ASSERT_EQ(GameKit::GetPresentedViews().size(), 1u);
    EXPECT_EQ(GameKit::GetPresentedViews()[0].kind, "signin");
    EXPECT_FALSE(GameCenterAuthenticated());
    // While the sign-in view is open, not even a queued result may exist. It is checked after 20
    // frames, so a result that was merely late would have shown up.
    EXPECT_EQ(GetQueuedGameCenterCallbackCount(), 0u);

    ASSERT_TRUE(GameKit::FinishSignIn());
    EXPECT_EQ(Settle(), (Calls{"AuthenticateCallbackWrapper(1,null)"}));
    EXPECT_TRUE(GameCenterAuthenticated());
}

// A load is expected to clear with the number of entries, set each one by index, set the images
// and trigger once at the end. The trigger must come last, because it tells the managed side that
// the list is complete.
TEST_F(GameCenterTest, PlayerLoadsReportClearSetsImagesAndOneTrigger)
{
    struct Case
    {
        const char* name;
        void (*edit)(GameKit::Store&);
        bool friends;
        std::vector<std::string> ids;
        Calls calls;
        std::vector<std::string> photos;
    };
    // In the row with three players the indexes follow the requested order, G:3, T:1, G:2, and the
    // images use the same indexes. The last digit in the braces is the friend flag. Identifiers
    // the kit does not know bring the trigger alone, with no clear before it.
    const Case cases[] = {
        {"no friends",
         [](GameKit::Store& store) { store.localPlayer.friendIDs.clear(); },
         true,
         {},
         {"ClearFriends(0)", "TriggerFriendsCallbackWrapper(null,1)"},
         {}},
        {"a friend",
         nullptr,
         true,
         {},
         {"ClearFriends(1)", "SetFriends({Friend G:2 1},0)", "SetFriendImage(obj,0)", "TriggerFriendsCallbackWrapper(null,1)"},
         {"40"}},
        {"an empty identifier array", nullptr, false, {}, {"TriggerUsersCallbackWrapper(null)"}, {}},
        {"three players",
         nullptr,
         false,
         {"G:3", "T:1", "G:2"},
         {"ClearUsers(3)", "SetUser({Rival G:3 0},0)", "SetUser({Tester T:1 0},1)", "SetUser({Friend G:2 1},2)", "SetUserImage(obj,0)",
          "SetUserImage(obj,1)", "SetUserImage(obj,2)", "TriggerUsersCallbackWrapper(null)"},
         {"40", "200", "40"}},
        {"unknown players only", nullptr, false, {"X:9"}, {"TriggerUsersCallbackWrapper(null)"}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The sign-in state outlives the kit, so it is cleared before each case. Otherwise
        // SignIn() would answer from the case before.
        ResetGameCenterState();
        OpenPreset("signed-in", c.edit);
        SignIn();
        // The sign-in has already decoded the local player's photo. Clearing the list leaves just
        // the photos of the load under test.
        m_Textures.decoded.clear();
        if (c.friends)
            GameCenterLoadFriends(nullptr);
        else
            GameCenterLoadUsers(std::optional<std::vector<std::string>>(c.ids), nullptr);
        EXPECT_EQ(Settle(), c.calls);
        EXPECT_EQ(m_Textures.decoded, c.photos);
    }
}

// Tells two missing images apart: with neither photo nor error a 0 x 0 texture is tried and
// refused, while an error without a photo gives a blank 76 x 76 one.
TEST_F(GameCenterTest, APhotoCompletionWithoutErrorOrPhotoGivesTheTextureOfAFailedDecode)
{
    m_Textures.inits.clear();
    TextureFromImage(std::nullopt);
    EXPECT_EQ(m_Textures.inits, (std::vector<std::string>{"0x0 f5 i1 m-1"}));
    EXPECT_TRUE(m_Textures.decoded.empty()) << "an initialisation that fails decodes nothing";
    PhotoToUserImage(std::nullopt, std::string("no photo"));
    EXPECT_EQ(m_Textures.inits.back(), "76x76 f5 i1 m-1") << "an error without a photo is blank";
}

// Two queued entries take two frames and the third frame finds nothing. A change that delivered
// the whole queue in one frame would fail here.
TEST_F(GameCenterTest, QueuedEntriesComeOnePerFrameOldestFirst)
{
    OpenPreset("signed-in");
    QueueGameCenterCallback("TriggerResetAchievementCallback", 1);
    QueueGameCenterCallback("ClearUsers", 7);
    EXPECT_EQ(Frame(), (Calls{"TriggerResetAchievementCallback(1)"}));
    EXPECT_EQ(Frame(), (Calls{"ClearUsers(7)"}));
    EXPECT_EQ(Frame(), Calls{});
}

// A foreign thread's completion attaches for its call at once; entries queued
// from several threads all arrive, one per frame.
TEST_F(GameCenterTest, ForeignThreadsCallAtOnceAttachedAndQueueFromAnyThread)
{
    OpenPreset("signed-in");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [t]
            {
                ScriptingArguments arguments;
                arguments.AddInt(t);
                // Invoked on this thread and recorded straight away, whereas the queued entry
                // after it waits for a frame on the main thread.
                InvokeGameCenterCallback("ClearFriends", arguments);
                QueueGameCenterCallback("ClearUsers", t);
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The threads have been joined and no frame has run, so these four are the direct calls. Their
    // order is open, so they are only counted.
    EXPECT_EQ(Take().size(), 4u);
    size_t delivered = 0;
    // Stops at the first empty frame. That counts the whole queue, since one entry is delivered
    // per frame until none is left.
    while (!Frame().empty())
        ++delivered;
    EXPECT_EQ(delivered, 4u);
}

// ---- Achievements -----------------------------------------------------------------------

TEST_F(GameCenterTest, ProgressReportsGoThroughTheCache)
{
    OpenPreset("signed-in",
               [](GameKit::Store& store) {
                   // The two achievements are put in before the kit opens, at 50 and 100 percent,
                   // so that the first cases have stored progress to be compared with.
                   store.achievements = {GameKit::Achievement{"half", 50.0, false, 0.0, false},
                                         GameKit::Achievement{"done", 100.0, false, 0.0, false}};
               });
    SignIn();
    struct Case
    {
        const char* id;
        double percent;
        int success;
        double cached;
    };
    // The rows build on one another, so their order matters. A report succeeds only if it is above
    // the cached value: half at 50 is refused, at 60 accepted; done at 60 is refused against 100;
    // fresh is new at 30 and refused at 20.
    const Case cases[] = {
        {"half", 50.0, 0, 50.0}, {"half", 60.0, 1, 60.0}, {"done", 60.0, 0, 100.0}, {"fresh", 30.0, 1, 30.0}, {"fresh", 20.0, 0, 30.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.percent));
        GameCenterReportProgress(c.id, c.percent, nullptr);
        EXPECT_EQ(Settle(), (Calls{"ProgressCallbackWrapper(null," + std::to_string(c.success) + ")"}));
        // A refused report must leave the higher cached value in place, so fresh still reads 30
        // after the report of 20.
        EXPECT_EQ(GameCenterCachedAchievementPercent(c.id), c.cached);
    }
    const GameKit::Store store = GameKit::GetStoreSnapshot();
    ASSERT_EQ(store.achievements.size(), 3u) << "the first report of an unknown id is stored";
    EXPECT_EQ(store.achievements[0].percentComplete, 60.0);
    EXPECT_EQ(store.achievements[2].identifier, "fresh");
}

TEST_F(GameCenterTest, AReportBeforeAnyLoadLoadsFirstAndTheBannerSettingIsCopied)
{
    OpenPreset("signed-in");
    SignIn();
    EXPECT_FALSE(GameCenterHasAchievementCache());
    GameCenterShowDefaultAchievementBanner(true);
    GameCenterReportProgress("achievement_level_8", 100.0, nullptr);
    // With no cache yet, the bridge has to load the achievements before it can compare the report,
    // so these frames bring no callback.
    EXPECT_EQ(Frame(), Calls{});
    EXPECT_EQ(Frame(), Calls{}) << "the load's completion builds the cache";
    EXPECT_TRUE(GameCenterHasAchievementCache());
    EXPECT_EQ(Settle(), (Calls{"ProgressCallbackWrapper(null,1)"}));
    const GameKit::Achievement reported = GameKit::GetStoreSnapshot().achievements.at(0);
    EXPECT_EQ(reported.percentComplete, 100.0);
    // The banner setting was switched on before the report. It is read back from the kit's store,
    // so it must have been copied into the achievement that was sent.
    EXPECT_TRUE(reported.showsCompletionBanner);
}

TEST_F(GameCenterTest, AResetKeepsTheCachedPercentagesUntilTheNextLoad)
{
    OpenPreset("signed-in", [](GameKit::Store& store) { store.achievements = {GameKit::Achievement{"a", 80.0, false, 0.0, false}}; });
    SignIn();
    GameCenterLoadAchievements(nullptr);
    EXPECT_EQ(Settle(), (Calls{"AchievementCallbackWrapper(null,[1])"}));
    GameCenterResetAllAchievements();
    EXPECT_EQ(Settle(), (Calls{"TriggerResetAchievementCallback(1)"}));
    EXPECT_TRUE(GameKit::GetStoreSnapshot().achievements.empty());
    // The reset empties the kit's store but leaves the bridge's cache. The report of 70 below is
    // therefore refused against the old 80, although the store holds nothing.
    EXPECT_EQ(GameCenterCachedAchievementPercent("a"), 80.0);
    GameCenterReportProgress("a", 70.0, nullptr);
    EXPECT_EQ(Settle(), (Calls{"ProgressCallbackWrapper(null,0)"})) << "the cache still says 80";
    GameCenterLoadAchievements(nullptr);
    EXPECT_EQ(Settle(), (Calls{"AchievementCallbackWrapper(null,[0])"}));
    // Loading from the empty store replaces the cache, so the old entry is gone and not merely set
    // to zero.
    EXPECT_EQ(GameCenterCachedAchievementPercent("a"), std::nullopt);
}

// The first half has descriptions without images, and the trigger must still come once although no
// image call does. The second half uses the preset's own description, whose image does load.
TEST_F(GameCenterTest, DescriptionsWhoseImagesFailGetNoImageCallAndOneTrigger)
{
    OpenPreset("signed-in",
               [](GameKit::Store& store)
               {
                   store.descriptions = {GameKit::AchievementDescription{"one", "One", "", "", false, 5, std::nullopt},
                                         GameKit::AchievementDescription{"two", "Two", "", "", true, 5, std::nullopt}};
               });
    SignIn();
    GameCenterLoadAchievementDescriptions(nullptr);
    EXPECT_EQ(Settle(), (Calls{"ClearAchievementDescriptions(2)", "SetAchievementDescription({one},0)",
                               "SetAchievementDescription({two},1)", "TriggerAchievementDescriptionCallback(null)"}));
    // The state is reset before the second store opens, so the new sign-in really asks the new
    // kit.
    ResetGameCenterState();
    OpenPreset("signed-in");
    SignIn();
    GameCenterLoadAchievementDescriptions(nullptr);
    EXPECT_EQ(Settle(), (Calls{"ClearAchievementDescriptions(1)", "SetAchievementDescription({achievement_level_8},0)",
                               "SetAchievementDescriptionImage(obj,0)", "TriggerAchievementDescriptionCallback(null)"}));
}

TEST_F(GameCenterTest, TheAchievementsViewIsRecordedAndClosingItGivesFocusBack)
{
    OpenPreset("signed-in");
    GameCenterShowAchievementsUI();
    ASSERT_EQ(GameKit::GetPresentedViews().size(), 1u);
    EXPECT_EQ(GameKit::GetPresentedViews()[0].kind, "achievements");
    // Closing reports success because a view was open, and afterwards none may be left open.
    EXPECT_TRUE(GameKit::CloseOpenView());
    EXPECT_FALSE(GameKit::HasOpenView());
}

// ---- Scores and leaderboards --------------------------------------------------------------

TEST_F(GameCenterTest, ScoresSplitInHalvesAndTheTopScoreLoadAsksRankOneOfAllTime)
{
    OpenPreset("signed-in");
    SignIn();
    GameCenterLoadScores("best_level", nullptr);
    EXPECT_EQ(Settle(), (Calls{"ScoreLoaderCallbackWrapper(null,[0])"})) << "an empty board";
    // The value is 4294967301, which does not fit 32 bits. The cast must come before the shift,
    // since shifting a plain int by 32 is undefined.
    GameCenterReportScore((int64_t(1) << 32) + 5, "best_level", nullptr);
    EXPECT_EQ(Settle(), (Calls{"ScoreCallbackWrapper(null,1)"}));

    GcLeaderboardNative record;
    GcLeaderboardLoadScores(record, std::nullopt, "best_level", 1, 10, 0, 2, nullptr);
    // The record counts as loading from the request until the final callback, and the check after
    // Settle() sees it cleared.
    EXPECT_TRUE(GcLeaderboardLoading(record));
    // The scores, the local score, the range and the title are set before the callback, so a
    // managed handler finds the record complete when it is called.
    EXPECT_EQ(Settle(), (Calls{"SetScores([1])", "SetLocalScore({5 1 r1})", "SetMaxRange(1)", "SetTitle(Best level)",
                               "LeaderboardCallbackWrapper(null,1)"}));
    EXPECT_FALSE(GcLeaderboardLoading(record));
    // Disposing clears the request pointer in the record. It is done after the load has finished.
    GcLeaderboardDispose(record);
    EXPECT_EQ(record.request, nullptr);
}

TEST_F(GameCenterTest, ALeaderboardPageWithoutALocalScoreGetsItsRangeAndTitleOnly)
{
    OpenPreset("signed-in",
               [](GameKit::Store& store)
               {
                   // Adds 25 scores from 100 down to 76, all by the friend G:2. The local player
                   // has none, so no SetLocalScore may appear below.
                   for (int i = 0; i < 25; ++i)
                       store.leaderboards[0].scores.push_back(GameKit::Score{"best_level", "G:2", 100 - i, 2e9, 0});
               });
    SignIn();
    GcLeaderboardNative record;
    GcLeaderboardLoadScores(record, std::nullopt, "best_level", 11, 10, 0, 2, nullptr);
    // Starting at rank 11 with a count of 10 gives ranks 11 to 20, so 10 scores. The range still
    // reports the full 25 entries of the board.
    EXPECT_EQ(Settle(), (Calls{"SetScores([10])", "SetMaxRange(25)", "SetTitle(Best level)", "LeaderboardCallbackWrapper(null,1)"}));
    GcLeaderboardDispose(record);

    GcLeaderboardNative filtered;
    // The kit does not know this player. The load still succeeds with the first 5 scores of the
    // whole board, not with an empty page.
    GcLeaderboardLoadScores(filtered, std::optional<std::vector<std::string>>(std::vector<std::string>{"X:9"}), "best_level", 1, 5, 0, 2,
                            nullptr);
    EXPECT_EQ(Settle(), (Calls{"SetScores([5])", "SetMaxRange(25)", "SetTitle(Best level)", "LeaderboardCallbackWrapper(null,1)"}))
        << "a failed player load falls back to the unfiltered board";
    GcLeaderboardDispose(filtered);

    GcLeaderboardNative missing;
    GcLeaderboardLoadScores(missing, std::nullopt, "no_board", 1, 5, 0, 2, nullptr);
    // An unknown board ends in the callback with 0 and sets nothing before it, so scores shown
    // earlier are not overwritten.
    EXPECT_EQ(Settle(), (Calls{"LeaderboardCallbackWrapper(null,0)"}));
    GcLeaderboardDispose(missing);
}

TEST_F(GameCenterTest, TheSpecificLeaderboardViewShowsItsScopeAndThePlainOneNone)
{
    OpenPreset("signed-in");
    GameCenterShowSpecificLeaderboardUI("best_level", 1);
    // The first view is closed before the second is requested. The kit's list keeps closed views,
    // so both are found below.
    ASSERT_TRUE(GameKit::CloseOpenView());
    GameCenterShowLeaderboardUI();
    const std::vector<GameKit::PresentedView> views = GameKit::GetPresentedViews();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].leaderboardID, "best_level");
    EXPECT_EQ(views[0].timeScope, 1);
    EXPECT_EQ(views[1].kind, "leaderboards");
    // The plain view must record no scope at all, which is different from a scope of 0.
    EXPECT_EQ(views[1].timeScope, std::nullopt);
}

// ---- The store ---------------------------------------------------------------------------

TEST_F(GameCenterTest, ReportsReplaceTheStoreFileWholeAndTheNextKitReadsThem)
{
    const std::string path = ::testing::TempDir() + "korva-gamecenter-store.plist";
    GameKit::Store store;
    GameKit::MakePresetStore("signed-in", store);
    {
        // The inner block closes the stream, so the whole store is on disk before the kit opens
        // the path.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << GameKit::WriteStore(store);
    }
    std::string error;
    ASSERT_TRUE(GameKit::OpenLocalKit(path, error)) << error;
    SignIn();
    GameCenterReportScore(3, "best_level", nullptr);
    GameCenterReportProgress("achievement_level_8", 100.0, nullptr);
    Settle();
    // The bridge's state is cleared and the kit opened again from the same path, so the values
    // checked below have come from the file and not from memory.
    ResetGameCenterState();
    ASSERT_TRUE(GameKit::OpenLocalKit(path, error)) << error;
    const GameKit::Store read = GameKit::GetStoreSnapshot();
    ASSERT_EQ(read.leaderboards.at(0).scores.size(), 1u);
    EXPECT_EQ(read.leaderboards[0].scores[0].value, 3);
    ASSERT_EQ(read.achievements.size(), 1u);
    EXPECT_EQ(read.achievements[0].percentComplete, 100.0);
    // Opening the name with ".tmp" for reading must fail, which shows that no such file remains
    // beside the store after the two reports.
    std::ifstream temporary(path + ".tmp");
    EXPECT_FALSE(temporary.good()) << "no temporary file is left";

    EXPECT_FALSE(GameKit::OpenLocalKit(path + ".missing", error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
    std::remove(path.c_str());
}

// Needs no fixture, because the parser works on bytes alone and neither the bridge nor the kit is
// involved.
TEST(GameKitStore, BadStoresAreRefusedWithTheirReason)
{
    struct Case
    {
        const char* bytes;
        const char* reason;
    };
    // Goes from the outside in: no data, no property list, a wrong outer type, a wrong type for a
    // known key, a wrong array element and a wrong type for a nested value. The reasons are
    // fragments, so the full messages may say more.
    const Case cases[] = {
        {"", "empty"},
        {"not a plist", "no property-list dictionary"},
        {"<plist><array/></plist>", "no property-list dictionary"},
        {"<plist><dict><key>players</key><string>x</string></dict></plist>", "'players' is of the wrong kind"},
        {"<plist><dict><key>players</key><array><string>x</string></array></dict></plist>", "no dictionary"},
        {"<plist><dict><key>localPlayer</key><dict><key>alias</key><integer>1</integer></dict></dict></plist>", "'alias'"},
    };
    for (const Case& c : cases)
    {
        GameKit::Store store;
        std::string error;
        EXPECT_FALSE(GameKit::ReadStore(c.bytes, std::strlen(c.bytes), store, error)) << c.bytes;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.bytes << ": " << error;
    }
    // A string holding a zero byte (found by fuzzing: the library's copying
    // getter asserted on it) is refused by name.
    const std::string zero =
        std::string("<plist><dict><key>localPlayer</key><dict><key>alias</key><string>a", 66) + '\0' + "b</string></dict></dict></plist>";
    GameKit::Store store;
    std::string error;
    // The real size is passed, because strlen(), used for the cases above, would stop at the zero
    // byte after 66 characters.
    EXPECT_FALSE(GameKit::ReadStore(zero.data(), zero.size(), store, error));
    EXPECT_NE(error.find("'alias' holds a zero byte"), std::string::npos) << error;
}
} // namespace

namespace
{
// The native mirrors of the managed values lay their fields out as the runtime does.
TEST(GameCenterValues, TheMirrorsMatchTheManagedLayouts)
{
    struct Field
    {
        ScriptingClassPtr klass;
        // The name of the managed struct's first field. Its offset is subtracted from the others,
        // so the result can be compared with a plain offsetof.
        const char* first;
        const char* name;
        size_t offset;
    };
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    // Each mirror is checked at a few fields on the way to its end. A field inserted, removed or
    // resized before one of them shifts its offset and fails the row that names it.
    const Field fields[] = {
        {classes.gcUserProfileData, "userName", "userName", offsetof(GcUserProfileData, userName)},
        {classes.gcUserProfileData, "userName", "isFriend", offsetof(GcUserProfileData, isFriend)},
        {classes.gcUserProfileData, "userName", "image", offsetof(GcUserProfileData, image)},
        {classes.gcAchievementDescriptionData, "m_Identifier", "m_Identifier", offsetof(GcAchievementDescriptionData, identifier)},
        {classes.gcAchievementDescriptionData, "m_Identifier", "m_Image", offsetof(GcAchievementDescriptionData, image)},
        {classes.gcAchievementDescriptionData, "m_Identifier", "m_Points", offsetof(GcAchievementDescriptionData, points)},
        {classes.gcAchievementData, "m_Identifier", "m_Identifier", offsetof(GcAchievementData, identifier)},
        {classes.gcAchievementData, "m_Identifier", "m_PercentCompleted", offsetof(GcAchievementData, percentCompleted)},
        {classes.gcAchievementData, "m_Identifier", "m_LastReportedDate", offsetof(GcAchievementData, lastReportedDate)},
        {classes.gcScoreData, "m_Category", "m_Category", offsetof(GcScoreData, leaderboardID)},
        {classes.gcScoreData, "m_Category", "m_ValueHigh", offsetof(GcScoreData, valueHigh)},
        {classes.gcScoreData, "m_Category", "m_FormattedValue", offsetof(GcScoreData, formattedValue)},
        {classes.gcScoreData, "m_Category", "m_Rank", offsetof(GcScoreData, rank)},
    };
    for (const Field& field : fields)
    {
        ASSERT_NE(field.klass, nullptr) << field.name;
        // Offsets count from the boxed object's start; the first field marks the value's.
        const ScriptingFieldPtr first = scripting_class_get_field_from_name(field.klass, field.first);
        const ScriptingFieldPtr found = scripting_class_get_field_from_name(field.klass, field.name);
        ASSERT_NE(first, nullptr) << field.first;
        ASSERT_NE(found, nullptr) << field.name;
        // If the first field sits at 16 in the boxed object and another at 32, the difference of
        // 16 must equal the native offset.
        EXPECT_EQ(static_cast<size_t>(scripting_field_get_offset(found) - scripting_field_get_offset(first)), field.offset) << field.name;
    }
    // The total sizes are compared as well, because an extra field at the end would move none of
    // the offsets above but would break arrays and copies of the struct.
    EXPECT_EQ(static_cast<size_t>(scripting_class_value_size(classes.gcScoreData)), sizeof(GcScoreData));
    EXPECT_EQ(static_cast<size_t>(scripting_class_value_size(classes.gcUserProfileData)), sizeof(GcUserProfileData));
    EXPECT_EQ(static_cast<size_t>(scripting_class_value_size(classes.gcAchievementData)), sizeof(GcAchievementData));
    EXPECT_EQ(static_cast<size_t>(scripting_class_value_size(classes.gcAchievementDescriptionData)), sizeof(GcAchievementDescriptionData));
}
} // namespace
