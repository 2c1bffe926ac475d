// The global managers' fuzz entry over the seed corpus our writer makes, over
// deterministic mutations of it, and over manager objects corrupted at known
// places, as ordinary tests under the sanitizers.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogRecorder.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/Fuzz/GlobalManagersFuzzer.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/TimeManager/TimeManagerObject.h"

namespace
{
// gtest tears an environment down once, after the last test has run, so no test can call the entry
// after its shutdown.
class FuzzerEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { ShutdownGlobalManagersFuzzer(); }
};

::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new FuzzerEnvironment);

// What the entry read, by class, with a few values of each.
struct Seen
{
    std::map<std::string, int> classes;
    size_t axisCount = 0;
    std::string firstAxisName;
    std::vector<int32_t> stackTraceTypes;
    size_t levelCount = 0;
    size_t classHashCount = 0;
    size_t preloadAssetCount = 0;
    size_t preloadDependencyCount = 0;
    float fixedTimestep = 0.0f;
    // The modes start at -1 because the tests expect 0 as well as 1: a 0 can then come only from a
    // graphics settings object that was read.
    int32_t tier1Path = -1;
    int32_t lensFlareMode = -1;
    int32_t deferredMode = -1;
    bool orthographicCamera = false;
    std::vector<std::string> shaderNames;
    bool preloadShaders = false;

    // A static function, with the Seen passed through userData, since the observer is set as a
    // function and a pointer. Each call takes one object, and at most one branch of the chain
    // copies values from it.
    static void Observe(Object& object, void* userData)
    {
        Seen& seen = *static_cast<Seen*>(userData);
        ++seen.classes[object.GetClassRecord().className];
        if (dynamic_cast<InputManager*>(&object) != nullptr)
        {
            const InputManager& input = static_cast<InputManager&>(object);
            seen.axisCount = input.GetAxes().size();
            seen.firstAxisName = input.GetAxes().empty() ? "" : input.GetAxes()[0].GetName().c_str();
        }
        else if (dynamic_cast<PlayerSettings*>(&object) != nullptr)
        {
            const PlayerSettings& settings = static_cast<PlayerSettings&>(object);
            seen.stackTraceTypes.assign(settings.m_StackTraceTypes.begin(), settings.m_StackTraceTypes.end());
        }
        else if (dynamic_cast<BuildSettings*>(&object) != nullptr)
        {
            seen.levelCount = static_cast<BuildSettings&>(object).GetLevelFileNames().size();
            seen.classHashCount = static_cast<BuildSettings&>(object).GetRuntimeClassHashes().size();
        }
        else if (auto* preload = dynamic_cast<PreloadData*>(&object))
        {
            seen.preloadAssetCount = preload->m_Assets.size();
            seen.preloadDependencyCount = preload->m_Dependencies.size();
        }
        else if (auto* graphics = dynamic_cast<GraphicsSettings*>(&object))
        {
            seen.tier1Path = graphics->GetTierSettings(0).renderingPath;
            seen.lensFlareMode = graphics->GetBuiltinShaderSettings(GraphicsSettings::kLensFlare).m_Mode;
            seen.deferredMode = graphics->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).m_Mode;
        }
        else if (auto* camera = dynamic_cast<Camera*>(&object))
            seen.orthographicCamera = camera->GetOrthographic();
        else if (auto* mapper = dynamic_cast<ScriptMapper*>(&object))
        {
            for (const auto& [name, shader] : mapper->m_Shaders.m_NameToObject)
                seen.shaderNames.emplace_back(name.c_str());
            seen.preloadShaders = mapper->m_PreloadShaders;
        }
        else if (dynamic_cast<TimeManagerObject*>(&object) != nullptr)
            seen.fixedTimestep = static_cast<TimeManagerObject&>(object).GetTime().GetFixedDeltaTime();
    }
};

// Runs the entry once and returns what the observer saw. The observer holds the address of a
// local, so it is removed before the return; a later direct call of the entry would otherwise
// write into a dead Seen. The result is checked with EXPECT, so the removal still runs after a
// failure.
Seen RunEntry(const std::vector<uint8_t>& bytes)
{
    Seen seen;
    SetGlobalManagersFuzzObserver(&Seen::Observe, &seen);
    EXPECT_EQ(GlobalManagersFuzzerEntry(bytes.data(), bytes.size()), 0);
    SetGlobalManagersFuzzObserver(nullptr, nullptr);
    return seen;
}

// Overwrites four bytes in host byte order without changing the size. If they don't fit, the test
// fails and the bytes stay as they are; the ASSERT returns from this helper, not from the caller.
void Put32(std::vector<uint8_t>& bytes, uint64_t at, uint32_t value)
{
    ASSERT_LE(at + 4, bytes.size());
    memcpy(bytes.data() + at, &value, 4);
}

TEST(GlobalManagersFuzzCorpus, EverySeedReadsItsManagers)
{
    const std::vector<std::vector<uint8_t>> corpus = MakeGlobalManagersSeedCorpus();
    ASSERT_EQ(corpus.size(), 5u);
    TakeGlobalManagersFuzzExits();
    for (size_t i = 0; i < corpus.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "seed " << i);
        const Seen seen = RunEntry(corpus[i]);
        // map::count gives 0 or 1, so this checks that each class turned up, not how many objects
        // of it did.
        for (const char* name : {"PlayerSettings", "InputManager", "TimeManager", "BuildSettings", "GraphicsSettings", "ScriptMapper"})
            EXPECT_EQ(seen.classes.count(name), 1u) << name;
        // The entry's file is in no persistent manager, so every reference reads
        // as null: one key, and the first entry read keeps it.
        EXPECT_EQ(seen.shaderNames, (std::vector<std::string>{"UI/Default"}));
        EXPECT_TRUE(seen.preloadShaders);
        EXPECT_EQ(seen.stackTraceTypes, (std::vector<int32_t>{1, 1, 2, 1, 1, 1}));
        EXPECT_EQ(seen.fixedTimestep, 0.02f);
        // Seeds 0 to 3 share one set of expected values. Seed 4 holds older data, so it is checked
        // for what the conversion adds or keeps: its 21 axes are the 18 of the others plus 3.
        if (i < 4)
        {
            EXPECT_EQ(seen.axisCount, 18u);
            EXPECT_EQ(seen.levelCount, 2u);
            EXPECT_EQ(seen.classHashCount, 2u);
            EXPECT_EQ(TakeGlobalManagersFuzzExits(), 0);
            EXPECT_EQ(seen.tier1Path, 1);
            EXPECT_EQ(seen.deferredMode, 1);
        }
        else
        {
            EXPECT_EQ(seen.deferredMode, 0) << "the stored record";
            EXPECT_EQ(seen.lensFlareMode, 1) << "the missing record keeps its value";
            EXPECT_EQ(seen.tier1Path, 0);
            EXPECT_TRUE(seen.orthographicCamera) << "\"is ortho graphic\" read as \"orthographic\"";
            EXPECT_EQ(seen.axisCount, 21u) << "version 1 gains Submit, Submit and Cancel";
            EXPECT_EQ(TakeGlobalManagersFuzzExits(), 1) << "build settings of an older engine";
        }
    }
}

TEST(GlobalManagersFuzzCorpus, MutatedSeedsRunThroughTheEntry)
{
    const std::vector<std::vector<uint8_t>> corpus = MakeGlobalManagersSeedCorpus();
    uint32_t state = 4242;
    // A linear congruential generator that relies on unsigned wraparound. Multiplier and increment
    // are both odd, so the lowest bit of state merely alternates; the shift drops the eight
    // weakest bits before % 4 and % 8 use the low end. The fixed start value repeats the same
    // mutations on each run.
    const auto next = [&state]()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (const std::vector<uint8_t>& seed : corpus)
    {
        // Feeds truncated seeds, from length 0 to just below the full length. The step exceeds
        // size / 24, so there are at most 24 cuts: 2400 bytes give a step of 101 and cuts 0 to
        // 2323. The added 1 keeps a seed under 24 bytes from looping forever at 0.
        for (size_t cut = 0; cut < seed.size(); cut += 1 + seed.size() / 24)
            GlobalManagersFuzzerEntry(seed.data(), cut);
        for (int round = 0; round < 64; ++round)
        {
            std::vector<uint8_t> mutated = seed;
            // One to four flips, where two on the same bit cancel out. Since C++17 the right side
            // of ^= is evaluated first, so the bit is drawn before the position and the order of
            // draws is fixed.
            for (int flips = 1 + int(next() % 4); flips > 0; --flips)
                mutated[next() % mutated.size()] ^= uint8_t(1u << (next() % 8));
            GlobalManagersFuzzerEntry(mutated.data(), mutated.size());
        }
    }
    // A mutation may damage the engine version and so count an exit, which must not reach the next
    // test's count.
    TakeGlobalManagersFuzzExits();
}

// Objects in local-identifier order: player settings 1, input manager 2,
// graphics settings 7, time manager 8, build settings 11, ...
enum SeedObject : size_t
{
    // These are positions in objectDataAt, not local identifiers: the build settings have
    // identifier 11 but come fifth, after 1, 2, 7 and 8, hence 4.
    kPlayerSettingsObject = 0,
    kInputManagerObject = 1,
    kBuildSettingsObject = 4,
};

TEST(GlobalManagersFuzzCorpus, CorruptPreloadDataAndRunOnLoadTables)
{
    const GlobalManagersSeed seed = MakeGlobalManagersSeed(false, true);
    const std::vector<uint64_t>& objectAt = seed.layout.objectDataAt;
    ASSERT_GE(objectAt.size(), 2u);
    // The preload data and the run-on-load table are the last two objects; the
    // preload data's empty name takes 4 bytes before the asset count.
    const uint64_t preloadAt = objectAt[objectAt.size() - 2];
    {
        LogRecorder log;
        const Seen seen = RunEntry(seed.bytes);
        EXPECT_EQ(seen.preloadAssetCount, 2u);
        EXPECT_EQ(seen.preloadDependencyCount, 1u);
        EXPECT_EQ(log.CountContaining("index 1000 is outside its table of 2", kLogTypeError), 1) << "skipped with one error";
    }
    {
        SCOPED_TRACE("an asset count of 2^31");
        std::vector<uint8_t> bytes = seed.bytes;
        Put32(bytes, preloadAt + 4, 0x80000000u);
        LogRecorder log;
        const Seen seen = RunEntry(bytes);
        EXPECT_EQ(seen.preloadAssetCount, 0u);
        EXPECT_EQ(seen.preloadDependencyCount, 0u);
        EXPECT_GE(log.Count("is corrupted!"), 1);
    }
    {
        SCOPED_TRACE("a dependency name running past the object");
        std::vector<uint8_t> bytes = seed.bytes;
        // Skips the name (4), the asset count (4), two asset references of 12 bytes (24) and the
        // dependency count (4), so byte 36 is the length of the first dependency name. The new
        // length, 16777215, runs far past the object.
        Put32(bytes, preloadAt + 4 + 4 + 2 * 12 + 4, 0x00FFFFFFu);
        LogRecorder log;
        const Seen seen = RunEntry(bytes);
        EXPECT_EQ(seen.preloadDependencyCount, 0u);
        EXPECT_GE(log.Count("is corrupted!"), 1);
    }
}

TEST(GlobalManagersFuzzCorpus, CorruptManagerObjects)
{
    const GlobalManagersSeed seed = MakeGlobalManagersSeed(false, true);
    const std::vector<uint64_t>& objectAt = seed.layout.objectDataAt;
    ASSERT_GT(objectAt.size(), size_t(kBuildSettingsObject));
    uint32_t axisCount = 0;
    // Reading the count back checks both the offset and the byte order that Put32 relies on;
    // memcpy avoids an unaligned read.
    memcpy(&axisCount, seed.bytes.data() + objectAt[kInputManagerObject], 4);
    ASSERT_EQ(axisCount, 18u) << "the input manager's data starts with its axis count";
    TakeGlobalManagersFuzzExits();

    {
        SCOPED_TRACE("an axis count of 2^31 and one just below");
        // 0x80000000 is negative when taken as a signed 32-bit value and 0x7FFFFFFF is the largest
        // positive one, so the count has to be refused on either side of the sign.
        for (uint32_t count : {0x80000000u, 0x7FFFFFFFu})
        {
            std::vector<uint8_t> bytes = seed.bytes;
            Put32(bytes, objectAt[kInputManagerObject], count);
            LogRecorder log;
            const Seen seen = RunEntry(bytes);
            EXPECT_EQ(seen.axisCount, 0u);
            EXPECT_GE(log.Count("is corrupted!"), 1);
        }
    }
    {
        SCOPED_TRACE("an axis name running past the object");
        std::vector<uint8_t> bytes = seed.bytes;
        Put32(bytes, objectAt[kInputManagerObject] + 4, 0x00FFFFFFu);
        LogRecorder log;
        const Seen seen = RunEntry(bytes);
        EXPECT_EQ(seen.firstAxisName, "");
        EXPECT_GE(log.Count("is corrupted!"), 1);
    }
    {
        SCOPED_TRACE("a million stack-trace entries");
        std::vector<uint8_t> bytes = seed.bytes;
        Put32(bytes, objectAt[kPlayerSettingsObject] + 104, 1000000u);
        LogRecorder log;
        const Seen seen = RunEntry(bytes);
        // The seed stores 1, 1, 2, 1, 1, 1, so six ones show that the stored entries were dropped
        // and defaults took their place.
        EXPECT_EQ(seen.stackTraceTypes, (std::vector<int32_t>{1, 1, 1, 1, 1, 1})) << "repaired to six entries";
        EXPECT_GE(log.Count("is corrupted!"), 1);
    }
    {
        SCOPED_TRACE("a garbage engine version");
        std::vector<uint8_t> bytes = seed.bytes;
        // The object ends where the next one starts, or at the end of the file for the last.
        // Searching just this range keeps a match elsewhere in the file from being patched
        // instead.
        const uint64_t end = kBuildSettingsObject + 1 < objectAt.size() ? objectAt[kBuildSettingsObject + 1] : bytes.size();
        const std::string data(bytes.begin() + static_cast<std::ptrdiff_t>(objectAt[kBuildSettingsObject]),
                               bytes.begin() + static_cast<std::ptrdiff_t>(end));
        const size_t version = data.find("5.5.1p1");
        ASSERT_NE(version, std::string::npos);
        // The literal has six characters and its closing zero is the seventh byte copied, so all
        // of "5.5.1p1" is overwritten while the stored length and everything after it stay in
        // place.
        memcpy(bytes.data() + objectAt[kBuildSettingsObject] + version, "\x7f?zz!\xff", 7);
        LogRecorder log;
        const Seen seen = RunEntry(bytes);
        EXPECT_EQ(log.Count("Incompatible build settings.", kLogTypeError), 1);
        EXPECT_EQ(TakeGlobalManagersFuzzExits(), 1);
        EXPECT_EQ(seen.classHashCount, 0u) << "nothing after the version is read";
    }
}
} // namespace
