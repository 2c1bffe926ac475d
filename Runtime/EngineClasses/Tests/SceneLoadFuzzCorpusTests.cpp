// The scene-load fuzz entry over its own valid files and over the corruption
// cases of scene loads, as ordinary tests under the sanitizers.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/EngineClasses/Fuzz/SceneLoadFuzzer.h"
#include "Runtime/Persistence/SerializedFileFormat.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
class FuzzerEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { SceneLoadFuzzerCleanup(); }
};

::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new FuzzerEnvironment);

SceneLoadFuzzResult RunEntry(uint8_t role, const std::vector<uint8_t>& file)
{
    std::vector<uint8_t> input(1, role);
    input.insert(input.end(), file.begin(), file.end());
    SceneLoadFuzzResult result;
    bool observed = false;
    struct Seen
    {
        SceneLoadFuzzResult* result;
        bool* observed;
    } seen{&result, &observed};
    SetSceneLoadFuzzObserver(
        [](const SceneLoadFuzzResult& loaded, void* userData)
        {
            *static_cast<Seen*>(userData)->result = loaded;
            *static_cast<Seen*>(userData)->observed = true;
        },
        &seen);
    EXPECT_EQ(SceneLoadFuzzerEntry(input.data(), input.size()), 0);
    SetSceneLoadFuzzObserver(nullptr, nullptr);
    EXPECT_TRUE(observed);
    return result;
}
} // namespace

TEST(SceneLoadFuzzCorpus, TheScenePreloadsWhatItsPreloadDataListsAndNothingForAnObjectOfAnotherClass)
{
    struct Case
    {
        const char* name;
        uint8_t role;
        std::vector<uint8_t> file;
        bool preloaded;
    };
    const Case cases[] = {
        {"the valid files", kSceneLoadFuzzSceneFile, MakeSceneLoadFuzzScene(), true},
        {"object 1 of another class", kSceneLoadFuzzSharedAssets, MakeSceneLoadFuzzSharedAssets(false), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogRecorder log;
        const SceneLoadFuzzResult result = RunEntry(c.role, c.file);
        EXPECT_TRUE(result.completed);
        EXPECT_EQ(result.preloaded, c.preloaded);
        EXPECT_EQ(result.gameObjects, 2u) << "the scene loads";
        EXPECT_EQ(log.CountContaining("", kLogTypeError), 0);
    }
}

TEST(SceneLoadFuzzCorpus, ASceneFileCutInItsObjectsIsLoggedAndTheLoadCompletes)
{
    SerializedFileWriteLayout layout;
    const std::vector<uint8_t> scene = MakeSceneLoadFuzzScene(&layout);
    ASSERT_EQ(layout.objectDataAt.size(), 5u);
    ASSERT_EQ(layout.fileSize, scene.size());
    // Inside the first object, between two objects, inside the last one; as
    // the file was cut, and with its header saying the cut size.
    for (bool headerAgrees : {false, true})
    {
        for (uint64_t cut : {layout.objectDataAt[0] + 4, layout.objectDataAt[2], layout.fileSize - 2})
        {
            SCOPED_TRACE(testing::Message() << "cut at " << cut << " of " << scene.size() << (headerAgrees ? ", header agrees" : ""));
            std::vector<uint8_t> file(scene.begin(), scene.begin() + static_cast<std::ptrdiff_t>(cut));
            if (headerAgrees)
            {
                SerializedFileFormat::Header header;
                SerializedFileFormat::ParseHeader(file.data(), header);
                header.fileSize = static_cast<uint32_t>(cut);
                SerializedFileFormat::WriteHeader(header, file.data());
            }
            LogRecorder log;
            const SceneLoadFuzzResult result = RunEntry(kSceneLoadFuzzSceneFile, file);
            EXPECT_TRUE(result.completed);
            EXPECT_GE(log.CountContaining("", kLogTypeError), 1);
        }
    }
}

// Found by fuzzing: the merge of a game object's two loaded transforms built a
// hierarchy over a child that could not be loaded.
TEST(SceneLoadFuzzCorpus, TwoTransformsListingAChildThatCannotBeLoadedMergeAndTheLoadCompletes)
{
    LogRecorder log;
    const SceneLoadFuzzResult result = RunEntry(kSceneLoadFuzzSceneFile, MakeSceneLoadFuzzTwoTransformsScene());
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.gameObjects, 1u);
    EXPECT_EQ(log.Count("GameObject has multiple Transform components! Merged into single one."), 1);
    EXPECT_EQ(log.Count("CheckConsistency: Transform child can't be loaded"), 1);
}

TEST(SceneLoadFuzzCorpus, MutatedFilesRunThroughTheEntry)
{
    const std::vector<uint8_t> files[] = {MakeSceneLoadFuzzScene(), MakeSceneLoadFuzzSharedAssets(true)};
    uint32_t state = 1717;
    const auto next = [&state]()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (uint8_t role : {kSceneLoadFuzzSceneFile, kSceneLoadFuzzSharedAssets})
    {
        const std::vector<uint8_t>& file = files[role];
        for (int round = 0; round < 24; ++round)
        {
            std::vector<uint8_t> mutated = file;
            for (int flips = 1 + int(next() % 4); flips > 0; --flips)
                mutated[next() % mutated.size()] ^= uint8_t(1u << (next() % 8));
            EXPECT_TRUE(RunEntry(role, mutated).completed);
        }
    }
}

// Inputs the fuzz entry found faults with, replayed whole. A camera destroyed
// while a load was undone read its unloaded target texture from disk under the
// object-creation lock (a lock-order stop). A 2D body that its game object did
// not list was added, and so created in the physics library, by its consistency
// check before that check limited its stored values (the library aborts on a
// value out of its range).
TEST(SceneLoadFuzzCorpus, FoundInputsRunClean)
{
    for (const char* name : {"scene-load-camera-target-destroyed.bin", "scene-load-body-made-before-its-limits.bin"})
    {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(KORVA_SCENE_LOAD_REGRESSIONS) + "/" + name, std::ios::binary);
        ASSERT_TRUE(in.good());
        const std::vector<uint8_t> input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(SceneLoadFuzzerEntry(input.data(), input.size()), 0);
    }
}
