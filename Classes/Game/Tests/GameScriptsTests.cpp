// The game's Game Center use, progress and save file, sounds, settings and
// languages (Converted/Game) called as the engine calls them, over the
// player's fakes of audio, analytics and Game Center, a preferences page and
// a documents folder of the test's own: tables of the edge rows that matter.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "Classes/Game/Tests/GameScriptsTestSupport.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Runtime/Math/Random.h"
#include "libtarvic/include/vm/Array.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
using game_testing::Documents;
using game_testing::GameClass;
using game_testing::ManagedString;
using game_testing::RaisedBy;
using game_testing::SavePath;
using game_testing::StaticsOf;
using game_testing::Utf8;

class GameScripts : public game_testing::GameScriptsTest
{
};

// The bytes of a save record with the two values, written by the core
// library's formatter as the game writes them.
std::string SavedRecord(TarvicObject* record)
{
    // Object::New is followed by a separate constructor call for the stream, and likewise for the
    // formatter below, because the managed constructors have to be invoked by hand when C++ makes
    // the objects.
    auto* stream = reinterpret_cast<System_IO_MemoryStream*>(tarvic::vm::Object::New(GameClass("System.IO", "MemoryStream")));
    System_IO_MemoryStream_ctor_0(stream, nullptr);
    auto* formatter = reinterpret_cast<System_Runtime_Serialization_Formatters_Binary_BinaryFormatter*>(
        tarvic::vm::Object::New(GameClass("System.Runtime.Serialization.Formatters.Binary", "BinaryFormatter")));
    System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_ctor(formatter, nullptr);
    System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_Serialize(formatter, reinterpret_cast<System_IO_Stream*>(stream),
                                                                             reinterpret_cast<System_Object*>(record), nullptr);
    TarvicArray* bytes = System_IO_MemoryStream_ToArray(stream, nullptr);
    const char* first = reinterpret_cast<const char*>(tarvic::vm::Array::GetFirstElementAddress(bytes));
    // The string is built from a pointer pair and the array's length, not as a C string: a binary
    // record contains zero bytes, and the first of them would cut it short.
    return std::string(first, first + tarvic::vm::Array::GetLength(bytes));
}

// Gives the exact bytes expected in the save file, so the tests compare whole files instead of
// decoding them. The two values are not checked here, which lets the damaged-save table build
// records such as language 11 with level 99.
std::string SaveDataBytes(int32_t languageIndex, int32_t highestLevel)
{
    auto* data = reinterpret_cast<SaveData*>(tarvic::vm::Object::New(GameClass("", "SaveData")));
    data->languageIndex = languageIndex;
    data->highestLevel = highestLevel;
    return SavedRecord(reinterpret_cast<TarvicObject*>(data));
}
} // namespace

// ---- Game Center ------------------------------------------------------------------------

TEST_F(GameScripts, EachAnswerCallbackIsMadeAtTheFirstReportAndKeptForTheRun)
{
    // NewProgress has to bring up the Game Center manager as well, since its instance is read from
    // the statics straight afterwards. The sign-in callback is already set at that point, before
    // any answer has arrived.
    NewProgress();
    auto* statics = StaticsOf<GameCenterManager_StaticFields>("GameCenterManager");
    GameCenterManager* manager = statics->instance;
    ASSERT_NE(nullptr, manager);
    ASSERT_NE(nullptr, statics->authenticateCallback);
    // The sign-in answer is delivered before the reports start. A player who is not signed in gets
    // the failure texts instead, as the next test shows.
    m_GameCenter.DeliverGameCenterCallbacks();
    EXPECT_EQ((std::vector<std::string>{"Game Center: signed in"}), TakeLogged());

    struct Report
    {
        const char* name;
        std::function<void()> report;
        // The address of the static field, not its value, so that a row can see it null before the
        // first report and filled after it.
        System_Action_System_Boolean** callback;
        const char* said;
        std::vector<std::string> logged;
    };
    // The second report finds the achievement at 100 in the shell's cache the
    // first report's load built, so it is skipped and answers not reported,
    // before the first one's report has come back.
    const Report reports[] = {
        {"score",
         [&] { GameCenterManager_ReportScore(manager, 12, nullptr); },
         &statics->scoreCallback,
         "gamecenter: score 12 'best_level'",
         {"Game Center: score reported", "Game Center: score reported"}},
        {"achievement",
         [&] { GameCenterManager_ReportAchievement(manager, ManagedString("achievement_level_8"), nullptr); },
         &statics->progressCallback,
         "gamecenter: progress 'achievement_level_8' 100",
         {"Game Center: achievement not reported", "Game Center: achievement reported"}},
    };
    // Drops what was said while starting up, so that the first row's list holds just its own two
    // reports.
    TakeSaid();
    for (const Report& report : reports)
    {
        SCOPED_TRACE(report.name);
        EXPECT_EQ(nullptr, *report.callback);
        report.report();
        System_Action_System_Boolean* first = *report.callback;
        ASSERT_NE(nullptr, first);
        // The second report goes out while the first is still unanswered, so two answers are
        // waiting when the deliveries below begin.
        report.report();
        EXPECT_EQ(first, *report.callback) << "the later report reuses the delegate";
        // One answer per frame.
        m_GameCenter.DeliverGameCenterCallbacks();
        m_GameCenter.DeliverGameCenterCallbacks();
        // The request line appears for both calls, including the achievement report that ends as
        // not reported. The outcomes can be told apart only in the log, whose order is the order
        // of the answers.
        EXPECT_EQ((std::vector<std::string>{report.said, report.said}), TakeSaid());
        EXPECT_EQ(report.logged, TakeLogged());
    }
}

TEST_F(GameScripts, ReportsOfAPlayerNotSignedInLogTheFailureTexts)
{
    FakeGameCenterPage refusing(true);
    // The refusing page must be in place before NewProgress, because starting the progress is what
    // begins the sign-in.
    SetShellDeviceServices(&refusing);
    NewProgress();
    refusing.DeliverGameCenterCallbacks();
    GameCenterManager* manager = StaticsOf<GameCenterManager_StaticFields>("GameCenterManager")->instance;
    GameCenterManager_ReportScore(manager, 3, nullptr);
    GameCenterManager_ReportAchievement(manager, ManagedString("achievement_level_16"), nullptr);
    // One delivery follows the two reports here, where the test above makes two, and both failure
    // texts are still expected in the log afterwards.
    refusing.DeliverGameCenterCallbacks();
    std::vector<std::string> logged = TakeLogged();
    std::vector<std::string> texts;
    for (const std::string& line : logged)
    {
        // rfind with position 0 can match only at the start of the line, so this keeps the lines
        // with the prefix and ignores anything else that was logged.
        if (line.rfind("Game Center: ", 0) == 0)
            texts.push_back(line);
    }
    EXPECT_EQ((std::vector<std::string>{"Game Center: sign-in failed", "Game Center: score not reported",
                                        "Game Center: achievement not reported"}),
              texts);
    // The refusing page is a local object, so the fixture's page goes back before it leaves scope
    // and the services pointer is not left dangling. The check above is an EXPECT, so a mismatch
    // still reaches this line.
    SetShellDeviceServices(&m_GameCenter);
}

// ---- Progress and the save file ----------------------------------------------------------

TEST_F(GameScripts, ANewBestSavesReportsMovesTheQuickActionAndSendsItsEvent)
{
    UserDefaults::SetStorageFolder(Documents().Path().c_str());
    struct Row
    {
        const char* name;
        int32_t best;
        const char* scene;
        int32_t platform;
        std::vector<std::string> said;
        int32_t saved;  // the best on disk afterwards; -1 for no file
        int64_t action; // "roomName" afterwards, 0 kept from before
    };
    // A row counts as a new best when the scene's number is above the stored best. Level55 over 54
    // saves 55 and points the quick action at room 56. Level56 saves and reports too, but no room
    // 57 exists, so the action stays 0. Platform 9 does the same work for Level2 and leaves the
    // action alone.
    const Row rows[] = {
        {"first run", 0, "Level1", 8, {"gamecenter: score 1 'best_level'", "analytics: Level1_complete"}, 1, 2},
        {"a replay", 5, "Level3", 8, {}, -1, 0},
        {"the same level", 5, "Level5", 8, {}, -1, 0},
        {"the last level", 55, "Level56", 8, {"gamecenter: score 56 'best_level'", "analytics: Level56_complete"}, 56, 0},
        {"level 55", 54, "Level55", 8, {"gamecenter: score 55 'best_level'", "analytics: Level55_complete"}, 55, 56},
        {"another platform", 0, "Level2", 9, {"gamecenter: score 2 'best_level'", "analytics: Level2_complete"}, 2, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Without this the next NewProgress would load the previous row's record, and the check
        // for a missing file could not tell who wrote it.
        std::remove(SavePath().c_str());
        UserDefaults::Standard().SetInteger("roomName", 0);
        s_GamePlatform = row.platform;
        GameProgress* progress = NewProgress();
        // The best is set in memory only, so a row that saves nothing leaves no file at all, not
        // an old one.
        progress->highestLevel = row.best;
        TakeSaid();
        GameProgress_LevelCompleted(progress, ManagedString(row.scene), nullptr);
        EXPECT_EQ(row.said, TakeSaid());
        EXPECT_EQ(row.saved < 0 ? row.best : row.saved, progress->highestLevel);
        if (row.saved < 0)
            EXPECT_FALSE(PathExists(SavePath()));
        else
            EXPECT_EQ(SaveDataBytes(0, row.saved), ReadFileBytes(SavePath()));
        // Starts at -1, a value no row expects, so a read that stores nothing fails the comparison
        // instead of passing as 0.
        int64_t action = -1;
        UserDefaults::Standard().GetInteger("roomName", action);
        EXPECT_EQ(row.action, action);
        // Saving writes to a ".tmp" file first. It must be gone afterwards, whether the row saved
        // or not.
        EXPECT_FALSE(PathExists(SavePath() + ".tmp"));
    }
}

TEST_F(GameScripts, AFailureIsSentEveryTimeAndANameWithoutDigitsChangesNothing)
{
    GameProgress* progress = NewProgress();
    TakeSaid();
    GameProgress_TrackLevelFailed(progress, ManagedString("Level4"), nullptr);
    // The same failure twice gives two analytics lines, so failures are not filtered as repeats
    // the way a level that is no new best is.
    GameProgress_TrackLevelFailed(progress, ManagedString("Level4"), nullptr);
    EXPECT_EQ((std::vector<std::string>{"analytics: Level4_fail", "analytics: Level4_fail"}), TakeSaid());
    // The level number comes from the digits in the scene's name, and "Title" has none. The
    // exception has to come before any change: the best, the reports and the file are all checked
    // to be untouched.
    EXPECT_EQ("FormatException", RaisedBy([&] { GameProgress_LevelCompleted(progress, ManagedString("Title"), nullptr); }).className);
    EXPECT_EQ(0, progress->highestLevel);
    EXPECT_TRUE(TakeSaid().empty());
    EXPECT_FALSE(PathExists(SavePath()));
}

// A record that does not load, or holds values outside the game's ranges, is
// kept aside as "progress.dat.damaged" (an older one replaced) with a warning
// naming both files; the progress starts as if there were no save.
TEST_F(GameScripts, ASavedRecordLoadsAsItIsAndADamagedOneIsKeptAsideWhileTheGameStartsFresh)
{
    // A well-formed record of the wrong class: the stream reads correctly and the failure comes
    // from the cast to SaveData, unlike the record that is cut short.
    auto* other = reinterpret_cast<TarvicObject*>(tarvic::vm::Object::New(GameClass("Fixtures.Bench", "Leaf")));
    // Both values are above the largest ones that load in the table, language 10 and level 56. The
    // first half of the same bytes also serves as the record that is cut short.
    const std::string whole = SaveDataBytes(11, 99);
    struct Row
    {
        const char* name;
        std::string bytes;
        const char* reason; // empty when the record loads
        int32_t language;
        int32_t best;
    };
    const Row rows[] = {
        {"no file", "", "", 4, 0},
        {"a record in range", SaveDataBytes(10, 56), "", 10, 56},
        {"values outside the game's ranges", whole, "language 11, highest level 99 out of range", 4, 0},
        {"a negative language", SaveDataBytes(-1, 3), "language -1, highest level 3 out of range", 4, 0},
        {"the largest values", SaveDataBytes(903304938, 2147483647), "language 903304938, highest level 2147483647 out of range", 4, 0},
        {"cut short", whole.substr(0, whole.size() / 2), "Invalid binary stream at offset ", 4, 0},
        {"another class", SavedRecord(other), "Unable to cast object of type 'Leaf' to type 'SaveData'.", 4, 0},
    };
    int folder = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each row gets its own folder, run0, run1 and so on, so no row sees a save or a damaged
        // file left by another.
        DocumentsPath() = Documents().Path() + "/run" + std::to_string(folder++);
        MakeFolder(DocumentsPath());
        const std::string save = DocumentsPath() + "/progress.dat";
        if (!row.bytes.empty())
            WriteFileBytes(save, row.bytes);
        // An older damaged file is there from the start, to show that a good load leaves it alone
        // and a bad one replaces it.
        WriteFileBytes(save + ".damaged", "an older damaged save");
        // Cleared so that the new script becomes the instance, which is checked further down.
        StaticsOf<GameProgress_StaticFields>("GameProgress")->instance = nullptr;
        // Made inactive, so the scene's values are in place before Awake.
        GameObject& holder = NewObject("Progress");
        holder.SetActive(false);
        auto* progress = NewScript<GameProgress>("GameProgress", &holder);
        // The scene's values 4 and 7 make the outcomes distinct. A good record replaces both,
        // giving 10 and 56. A missing or damaged one keeps the language at 4 but sets the best to
        // 0, not 7.
        progress->languageIndex = 4;
        progress->highestLevel = 7;
        s_KeptAcrossLoads = 0;
        s_GameExceptions.clear();
        TakeLogged();
        // Activating the object runs Awake, which loads the save and asks once for the object to
        // be kept across scene loads. The counters and logs were emptied just before, so what
        // follows belongs to this step.
        holder.SetActive(true);
        EXPECT_TRUE(s_GameExceptions.empty());
        EXPECT_EQ(row.language, progress->languageIndex);
        EXPECT_EQ(row.best, progress->highestLevel);
        EXPECT_EQ(1, s_KeptAcrossLoads);
        EXPECT_EQ(progress, StaticsOf<GameProgress_StaticFields>("GameProgress")->instance);
        const std::vector<std::string> logged = TakeLogged();
        if (std::string(row.reason).empty())
        {
            EXPECT_TRUE(logged.empty());
            // The two good rows differ here: with no file at the start none may appear, and a
            // record that loaded must still be in its place.
            EXPECT_EQ(row.bytes.empty(), !PathExists(save));
            EXPECT_EQ("an older damaged save", ReadFileBytes(save + ".damaged"));
            continue;
        }
        ASSERT_EQ(1u, logged.size());
        EXPECT_EQ(logged[0].rfind("The save '" + save + "' did not load (", 0), 0u) << logged[0];
        EXPECT_NE(logged[0].find(row.reason), std::string::npos) << logged[0];
        const std::string kept = "); kept as '" + save + ".damaged'";
        // Compares the end of the message. The min keeps the start position from wrapping below
        // zero when the log line is shorter than the expected ending, which would make substr
        // throw.
        EXPECT_EQ(logged[0].substr(logged[0].size() - std::min(logged[0].size(), kept.size())), kept) << logged[0];
        EXPECT_FALSE(PathExists(save));
        // The damaged bytes are moved unchanged: the save is gone from its old name, and the kept
        // file holds the row's bytes instead of the older text.
        EXPECT_EQ(row.bytes, ReadFileBytes(save + ".damaged"));
        GameProgress_Save(progress, nullptr);
        EXPECT_EQ(SaveDataBytes(4, 0), ReadFileBytes(save)) << "a fresh save beside the damaged one";
        EXPECT_EQ(row.bytes, ReadFileBytes(save + ".damaged"));
    }
}

// A read-only documents folder: the save loads, each save is logged as not
// saved with its file and reason, and the game goes on; the same when the
// file system refuses to grow the file.
TEST_F(GameScripts, ASaveThatCannotBeWrittenIsLoggedAndTheProgressGoesOn)
{
    GameProgress* progress = NewProgress();
    progress->highestLevel = 5;
    GameProgress_Save(progress, nullptr);
    // The last whole record, used below to show that a failed write does not touch the real file.
    const std::string saved = ReadFileBytes(SavePath());
    ASSERT_EQ(SaveDataBytes(0, 5), saved);

    // Files may grow to 64 bytes: the new record's flush stops part-way.
    struct rlimit previous;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &previous));
    // Going over the size limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error that the save code can log.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be set
    // again without special rights.
    small.rlim_cur = 64;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    progress->highestLevel = 6;
    TakeLogged();
    GameProgress_Save(progress, nullptr);
    // The limit applies to the whole process, so it and the signal handler are put back before the
    // checks do anything else with files.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, handler);
    EXPECT_TRUE(s_GameExceptions.empty());
    const std::vector<std::string> logged = TakeLogged();
    ASSERT_EQ(1u, logged.size());
    EXPECT_EQ(logged[0].rfind("Progress not saved to '" + SavePath() + "': ", 0), 0u) << logged[0];
    EXPECT_EQ(64u, ReadFileBytes(SavePath() + ".tmp").size()) << "the write stopped half-way";
    // The new record goes to the ".tmp" file and would take the save's place only once complete,
    // so the file with best 5 survives the broken write.
    EXPECT_EQ(saved, ReadFileBytes(SavePath()));

    // A new run loads the last whole record; a later save replaces it whole.
    StaticsOf<GameProgress_StaticFields>("GameProgress")->instance = nullptr;
    auto* next = NewScript<GameProgress>("GameProgress");
    // The best is 5 and not 6, because the 6 whose save failed existed only in the previous
    // instance's memory.
    EXPECT_EQ(5, next->highestLevel);
    next->languageIndex = 2;
    // Quitting saves, and the 64-byte ".tmp" left by the broken write must not get in the way: it
    // is written over and gone afterwards.
    GameProgress_OnApplicationQuit(next, nullptr);
    EXPECT_EQ(SaveDataBytes(2, 5), ReadFileBytes(SavePath()));
    EXPECT_FALSE(PathExists(SavePath() + ".tmp"));
    GameProgress_OnApplicationPause(next, true, nullptr);
    EXPECT_EQ(SaveDataBytes(2, 5), ReadFileBytes(SavePath()));

    // Read-only: the record loads; the save is refused and logged, nothing raised.
    // Root writes anywhere, so it acts as an unprivileged user meanwhile.
    const std::string folder = Documents().Path();
    // Mode 0555 lets the folder be read and entered, so the record still loads, but no file can be
    // created in it.
    ASSERT_EQ(0, chmod(folder.c_str(), 0555));
    const bool root = geteuid() == 0;
    if (root)
    {
        // Changing the effective ID alone leaves the process able to return to 0 further down.
        ASSERT_EQ(0, seteuid(65534));
    }
    StaticsOf<GameProgress_StaticFields>("GameProgress")->instance = nullptr;
    auto* readOnly = NewScript<GameProgress>("GameProgress");
    TakeLogged();
    TakeSaid();
    GameProgress_LevelCompleted(readOnly, ManagedString("Level6"), nullptr);
    if (root)
    {
        // Root's rights come back before the chmod, since a mode can be changed only by the
        // folder's owner or by root.
        ASSERT_EQ(0, seteuid(0));
    }
    chmod(folder.c_str(), 0700);
    EXPECT_EQ(2, readOnly->languageIndex);
    EXPECT_EQ(6, readOnly->highestLevel) << "loaded 5, then the new best";
    EXPECT_TRUE(s_GameExceptions.empty());
    // The refused path is the ".tmp" one because that is the first file a save opens for writing.
    EXPECT_EQ(
        (std::vector<std::string>{"Progress not saved to '" + SavePath() + "': Access to the path '" + SavePath() + ".tmp' is denied."}),
        TakeLogged());
    EXPECT_EQ((std::vector<std::string>{"gamecenter: score 6 'best_level'", "analytics: Level6_complete"}), TakeSaid())
        << "the level flow goes on as if it had saved";
    EXPECT_EQ(SaveDataBytes(2, 5), ReadFileBytes(SavePath()));
}

// Without a documents folder there is no place to save: refused, logged.
TEST_F(GameScripts, WithoutAPersistentDataFolderASaveIsRefused)
{
    GameProgress* progress = NewProgress();
    DocumentsPath() = "";
    TakeLogged();
    GameProgress_Save(progress, nullptr);
    EXPECT_EQ((std::vector<std::string>{"Progress not saved: no persistent data folder"}), TakeLogged());
    EXPECT_TRUE(s_GameExceptions.empty());
    // An empty folder joined with the file name would give a path in the root directory, so this
    // checks that no write was tried there.
    EXPECT_FALSE(PathExists("/progress.dat.tmp"));
    Documents();
}

// ---- Sounds -------------------------------------------------------------------------------

TEST_F(GameScripts, OneShotsTakeTheSecondSourceWhileTheFirstPlaysAndTheSwipeCutsIt)
{
    GameSounds* sounds = NewSounds();
    EXPECT_EQ(sounds, StaticsOf<GameSounds_StaticFields>("GameSounds")->instance);
    GameSounds_PlayPickupSound(sounds, nullptr);
    m_Now = 0.02;
    GameSounds_PlayClickSound(sounds, nullptr);
    // Fail goes to Effects2 right after click because the pickup sound still occupies Effects at
    // 0.05. By 0.11 that source is free again, and complete returns to it.
    m_Now = 0.05;
    GameSounds_PlayFailSound(sounds, nullptr);
    m_Now = 0.11;
    GameSounds_PlayCompleteSound(sounds, nullptr);
    EXPECT_EQ((std::vector<std::string>{"audio: one-shot 'pickup' on 'Effects'", "audio: one-shot 'click' on 'Effects2'",
                                        "audio: one-shot 'fail' on 'Effects2'", "audio: one-shot 'complete' on 'Effects'"}),
              TakeSaid());
    // The swipe takes the first source whatever is playing: complete is cut with a stop line. At
    // 0.5 the source is silent, so the second swipe has no stop before it.
    GameSounds_PlaySwipeSound(sounds, nullptr);
    m_Now = 0.5;
    GameSounds_PlaySwipeSound(sounds, nullptr);
    GameSounds_PlayMusic(sounds, nullptr);
    EXPECT_EQ((std::vector<std::string>{"audio: stop 'Effects'", "audio: one-shot 'swipe' on 'Effects'",
                                        "audio: one-shot 'swipe' on 'Effects'", "audio: play '' on 'Music'"}),
              TakeSaid());

    // A second GameSounds does not take over while the first lives.
    NewScript<GameSounds>("GameSounds");
    EXPECT_EQ(sounds, StaticsOf<GameSounds_StaticFields>("GameSounds")->instance);
}

TEST_F(GameScripts, TheTapDrawsItsPitchFromTheEnginesGeneratorAndTakesTheFreeSource)
{
    GameSounds* sounds = NewSounds();
    for (uint32_t seed : {1u, 77u})
    {
        SCOPED_TRACE(seed);
        // The engine's generator and the local Rand get the same seed, so the draw the tap makes
        // can be predicted.
        GetGlobalRandom().SetSeed(seed);
        Rand expected(seed);
        // The low 23 bits are scaled to 0..1 with both ends possible: 0x7FFFFF is 8388607 and
        // gives 1.
        const float f = static_cast<float>(expected.Get() & 0x7FFFFFu) * (1.0f / 8388607.0f);
        GameSounds_PlayTapSound(sounds, nullptr);
        // The draw runs down from the upper end: 0 gives pitch 1.0, 1 gives 0.5, and 0.25 gives
        // 0.125 + 0.75 = 0.875. The comparison is exact, so the arithmetic has to keep this form
        // to round the same way.
        EXPECT_EQ(f * 0.5f + (1.0f - f) * 1.0f, sounds->lastPitch);
        EXPECT_GE(sounds->lastPitch, 0.5f);
        EXPECT_LE(sounds->lastPitch, 1.0f);
    }
    // The tap's clip is missing here, so its source does not play: tap again.
    EXPECT_EQ((std::vector<std::string>{"audio: play '' on 'Tap'", "audio: play '' on 'Tap'"}), TakeSaid());
    const AudioSource* tap = static_cast<AudioSource*>(GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(sounds->tap)));
    EXPECT_EQ(sounds->lastPitch, tap->GetPitch());
}

// ---- Settings and languages -----------------------------------------------------------------

TEST_F(GameScripts, TheSoundKeySetsTheIconsAndTheListenerAndEachSwitchWritesIt)
{
    NewSounds();
    auto* settings = NewScript<SettingsMenu>("SettingsMenu");
    GameObject* icons[4];
    const char* const names[4] = {"MutedA", "MutedB", "SoundA", "SoundB"};
    for (int i = 0; i < 4; ++i)
        icons[i] = &NewObject(names[i]);
    settings->mutedIconA = reinterpret_cast<KorvaEngine_GameObject*>(ScriptingWrapperFor(icons[0]));
    settings->mutedIconB = reinterpret_cast<KorvaEngine_GameObject*>(ScriptingWrapperFor(icons[1]));
    settings->soundIconA = reinterpret_cast<KorvaEngine_GameObject*>(ScriptingWrapperFor(icons[2]));
    settings->soundIconB = reinterpret_cast<KorvaEngine_GameObject*>(ScriptingWrapperFor(icons[3]));
    // One digit per icon in the order of the names, the two muted icons first: "1100" is the muted
    // state and "0011" the one with sound.
    const auto shown = [&]
    {
        std::string text;
        for (GameObject* icon : icons)
            text += icon->IsSelfActive() ? "1" : "0";
        return text;
    };
    struct Row
    {
        const char* name;
        std::function<void()> act;
        const char* icons;
        float volume;
        int32_t key; // -1 when not written
    };
    const Row rows[] = {
        {"key 1 at start", [&] { SettingsMenu_Start(settings, nullptr); }, "1100", 0.0f, -1},
        {"sound on", [&] { SettingsMenu_SoundOn(settings, nullptr); }, "0011", 1.0f, 0},
        {"sound off", [&] { SettingsMenu_SoundOff(settings, nullptr); }, "1100", 0.0f, 1},
    };
    // The key is set before the first row because Start takes the state from it. 1 means muted, so
    // the listener's volume goes to 0. The rows then run in order on the same menu, each from the
    // state the last one left.
    m_Preferences.values["sound_muted"] = 1;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        row.act();
        EXPECT_EQ(row.icons, shown());
        EXPECT_EQ(row.volume, m_Audio.GetListenerVolume());
        // For the row marked -1, the 1 put there before the loop must still stand.
        EXPECT_EQ(row.key < 0 ? 1 : row.key, m_Preferences.values["sound_muted"]);
    }
    SettingsMenu_OpenLink(settings, ManagedString("https://example.org/more"), nullptr);
    EXPECT_EQ(std::vector<std::string>{"https://example.org/more"}, m_Preferences.opened);
}

TEST_F(GameScripts, NextWrapsToTheFirstLabelAndStoresTheIndexInTheProgress)
{
    NewSounds();
    GameProgress* progress = NewProgress();
    auto* selector = NewScript<LanguageSelector>("LanguageSelector");
    ASSERT_NE(nullptr, selector->labels);
    EXPECT_EQ(10u, tarvic::vm::Array::GetLength(selector->labels)) << "the constructor's ten labels";
    auto* textA = NewScript<KorvaEngine_UI_Text>("Text");
    auto* textB = NewScript<KorvaEngine_UI_Text>("Text");
    selector->textA = textA;
    selector->textB = textB;
    // Three labels replace the ten, so that from index 1 two steps are enough to pass the end: 1
    // to 2 shows Deutsch, then 2 to 0 shows English.
    TarvicArray* labels = tarvic::vm::Array::New(GameClass("System", "String"), 3);
    const char* const names[] = {"English", "Français", "Deutsch"};
    for (int i = 0; i < 3; ++i)
        reinterpret_cast<System_String**>(tarvic::vm::Array::GetFirstElementAddress(labels))[i] = ManagedString(names[i]);
    selector->labels = labels;
    progress->languageIndex = 1;
    LanguageSelector_Start(selector, nullptr);
    EXPECT_EQ("Français", Utf8(KorvaEngine_UI_Text_get_text(textB, nullptr)));
    for (const char* expected : {"Deutsch", "English"})
    {
        LanguageSelector_Next(selector, nullptr);
        EXPECT_EQ(expected, Utf8(KorvaEngine_UI_Text_get_text(textA, nullptr)));
        EXPECT_EQ(expected, Utf8(KorvaEngine_UI_Text_get_text(textB, nullptr)));
    }
    EXPECT_EQ(0, selector->index);
    EXPECT_EQ(0, progress->languageIndex);

    // A saved index beyond the labels fails the start and keeps the texts.
    progress->languageIndex = 3;
    // Index 3 is one past the last of three labels. The lookup raises before either text is set,
    // so the label shown earlier stays.
    EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { LanguageSelector_ShowCurrentLanguage(selector, nullptr); }).className);
    EXPECT_EQ("English", Utf8(KorvaEngine_UI_Text_get_text(textA, nullptr)));
}

TEST_F(GameScripts, ALocalizedTextShowsItsLanguageWithLineBreaksAndEnglishOutsideTheIndices)
{
    GameProgress* progress = NewProgress();
    struct Row
    {
        int32_t language;
        const char* shown;
    };
    // Indices 0 to 10 choose a language, with Russian at 10. Both 11 and -1 fall outside and show
    // English. The "<br>" in the English text comes out as a line break.
    const Row rows[] = {{0, "Tap\nto turn"}, {1, "Touchez"}, {10, "Нажмите"}, {11, "Tap\nto turn"}, {-1, "Tap\nto turn"}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.language);
        GameObject& holder = NewUIObject("Label");
        // The text and the localized script share one object, which is how the script reaches the
        // text it fills. Each row makes a new pair, so no earlier text can pass as the result.
        auto* text = NewScript<KorvaEngine_UI_Text>("Text", &holder);
        auto* localized = NewScript<LocalizedText>("LocalizedText", &holder);
        localized->english = ManagedString("Tap<br>to turn");
        localized->french = ManagedString("Touchez");
        localized->russian = ManagedString("Нажмите");
        progress->languageIndex = row.language;
        LocalizedText_Start(localized, nullptr);
        EXPECT_EQ(row.shown, Utf8(KorvaEngine_UI_Text_get_text(text, nullptr)));
    }
    // An empty text for the language fails at the replacement.
    GameObject& holder = NewUIObject("Empty");
    auto* text = NewScript<KorvaEngine_UI_Text>("Text", &holder);
    KorvaEngine_UI_Text_set_text(text, ManagedString("kept"), nullptr);
    auto* localized = NewScript<LocalizedText>("LocalizedText", &holder);
    // No string was set for language 2 on this object, so the line-break replacement works on null
    // and raises before the text is written.
    progress->languageIndex = 2;
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { LocalizedText_Start(localized, nullptr); }).className);
    EXPECT_EQ("kept", Utf8(KorvaEngine_UI_Text_get_text(text, nullptr)));
}
