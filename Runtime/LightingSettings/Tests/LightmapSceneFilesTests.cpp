// Lightmaps across scene loads through the real scene loader, on scene files
// korva-data writes: the first scene starts the player, the second loads
// additively, unloads, loads again and becomes the active scene. Each run is a
// child process of its own, as the engine starts once per process.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/EngineClasses/EngineModules.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/LightingSettings/LightmapSettings.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/PlayerStartup/PlayerStartup.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Textures/ImageDecoder.h"
#include "Runtime/Textures/SharedLightmapSettingsData.h"
#include "Runtime/Threads/Thread.h"
#include "tools/DataTool/DataTool.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
// Becomes the child's exit code when all steps could run, so it has to stay 0 for the test to
// pass.
int s_Failures = 0;
// A check inside the child: a failed one is printed and fails the child's exit.
void Check(bool condition, const std::string& what)
{
    // A failure is counted and the run goes on, so one run prints every mismatch it reaches. A
    // gtest expectation that failed in the child would not be recorded in the parent process.
    if (!condition)
    {
        std::fprintf(stderr, "CHECK FAILED: %s\n", what.c_str());
        ++s_Failures;
    }
}

template <class A, class B> void CheckEqual(const A& actual, const B& expected, const std::string& what)
{
    // Both types must work with std::to_string. The message is built even when the values match.
    Check(actual == expected, what + ": " + std::to_string(actual) + " instead of " + std::to_string(expected));
}

// One expected row of a range table: {b, 2, 3} means that scene b owns the entries 2, 3 and 4.
struct Range
{
    int32_t scene;
    int32_t first;
    int32_t count;
};

void CheckRanges(const dynamic_array<SceneRange>& ranges, const std::vector<Range>& expected, const std::string& what)
{
    CheckEqual(ranges.size(), expected.size(), what + " range count");
    // Stops at the shorter list, so a wrong count is reported above without reading past either
    // end.
    for (size_t i = 0; i < ranges.size() && i < expected.size(); ++i)
    {
        Check(ranges[i].sceneHandle == expected[i].scene && ranges[i].firstIndex == expected[i].first &&
                  ranges[i].count == expected[i].count,
              what + " range " + std::to_string(i) + ": {" + std::to_string(ranges[i].sceneHandle) + ", " +
                  std::to_string(ranges[i].firstIndex) + ", " + std::to_string(ranges[i].count) + "}");
    }
}

// The snapshot's texture pairs, copied.
std::vector<LightmapPair> Pairs(const SharedLightmapSettingsData& snapshot)
{
    // A copy of the values, not a view: comparing it with the same snapshot later shows whether
    // the snapshot was written to in between.
    return std::vector<LightmapPair>(snapshot.GetLightmaps(), snapshot.GetLightmaps() + snapshot.GetLightmapCount());
}

bool SamePairs(const std::vector<LightmapPair>& a, const SharedLightmapSettingsData& snapshot)
{
    const std::vector<LightmapPair> b = Pairs(snapshot);
    if (a.size() != b.size())
        return false;
    // Compared position by position, because renderers refer to lightmaps by index; the same
    // textures in another order count as different.
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (a[i].lightmap != b[i].lightmap || a[i].directional != b[i].directional)
            return false;
    }
    return true;
}

const Renderer* RendererOf(const char* name)
{
    // The search goes over the game objects of all loaded scenes and takes the first with the
    // name, so the names looked up must be unique across the scenes. An object without a mesh
    // renderer gives null as well.
    dynamic_array<Object*> found(MemLabel::TempAlloc);
    Object::FindObjectsOfType(GameObject::GetClassRecordStatic(), found, false);
    for (Object* object : found)
    {
        auto* gameObject = static_cast<GameObject*>(object);
        if (std::string(gameObject->GetName()) == name)
            return static_cast<const Renderer*>(gameObject->QueryComponentByType(MeshRenderer::GetClassRecordStatic()));
    }
    return nullptr;
}

// The lightmap index of the named object's renderer; -1 without one.
int32_t LightmapIndexOf(const char* name)
{
    const Renderer* renderer = RendererOf(name);
    // The -1 keeps a missing renderer apart from 0xFFFF, which the checks expect as a real value
    // on Lit3.
    return renderer != nullptr ? renderer->GetLightmapIndex() : -1;
}

// B's four renderers' baked and dynamic indices.
void CheckSceneBRenderers(const std::vector<uint16_t>& baked, const std::vector<uint16_t>& dynamic, const std::string& what)
{
    // The objects are named Lit0, Lit1 and so on by position; dynamic must be at least as long as
    // baked.
    for (size_t i = 0; i < baked.size(); ++i)
    {
        const std::string name = "Lit" + std::to_string(i);
        const Renderer* renderer = RendererOf(name.c_str());
        Check(renderer != nullptr, what + ": " + name + " is loaded");
        // The missing renderer is already counted as a failure; going on would dereference null.
        if (renderer == nullptr)
            continue;
        CheckEqual(renderer->GetLightmapIndex(), baked[i], what + ": " + name + "'s lightmap index");
        CheckEqual(renderer->GetDynamicLightmapIndex(), dynamic[i], what + ": " + name + "'s dynamic index");
    }
}

KorvaScene* LoadAdditively(int32_t buildIndex)
{
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    LoadSceneOperation* operation = scenes.LoadSceneAsync("", buildIndex, kSceneLoadAdditive, false);
    if (operation == nullptr)
        return nullptr;
    // The load advances through UpdatePreloading, which this loop calls in place of the player's
    // frames. The limit turns a stuck load into a null result: 20000 rounds of 0.0005 seconds
    // sleep for at least 10 seconds.
    for (int frame = 0; frame < 20000 && !operation->IsDone(); ++frame)
    {
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(0.0005);
    }
    // Read before the Release, after which the operation may be gone.
    const bool done = operation->IsDone();
    operation->Release();
    // Relies on the newly loaded scene being the last in the list.
    return done ? scenes.GetScenes().back() : nullptr;
}

// The description beside the lightmaps' pictures it names, five small PNGs
// of different colours, then the bundle.
bool BuildTheScenes(const std::string& folder, const std::string& bundle)
{
    DataDescription description;
    std::string error, summary;
    const std::string copy = folder + "/lightmap-scenes.txt";
    WriteFileBytes(copy, ReadFileBytes(KORVA_LIGHTMAP_SCENES_DESCRIPTION));
    // Five pictures for the five lightmaps of the run: two belong to scene A and three to scene B.
    for (int i = 0; i < 5; ++i)
    {
        Image picture(2, 2, kTexFormatRGBA32);
        for (int32_t p = 0; p < 4; ++p)
        {
            // Walks the 2 by 2 picture: p = 3 is row 1, column 1, so it lands at one rowBytes plus
            // 4 bytes. Using rowBytes keeps this right if rows are padded.
            uint8_t* pixel = picture.data + (p / 2) * picture.rowBytes + (p % 2) * 4;
            // Red is 0, 40, 80, 120 or 160, which tells the pictures apart.
            pixel[0] = static_cast<uint8_t>(40 * i);
            pixel[3] = 255;
        }
        dynamic_array<uint8_t> png(MemLabel::TempAlloc);
        if (!EncodeImageToPNGBytes(picture, png))
        {
            std::fprintf(stderr, "the picture %d could not be encoded\n", i);
            return false;
        }
        WriteFileBytes(folder + "/light" + std::to_string(i) + ".png", std::string(png.begin(), png.end()));
    }
    // The bundle is built only if the description could be read; a failure of either step leaves
    // its message in error.
    if (ReadDataDescription(copy, description, error) && BuildDataBundle(description, bundle, DataBuildOptions(), summary, error))
        return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

// The scenario on the started player: 0, or the first step that could not run.
int LoadTheScenes()
{
    // The steps build on each other: every load, switch and unload starts from the state the one
    // before left. A failed check doesn't stop the run, but a missing scene or manager does, with
    // a code of its own.
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    KorvaScene* sceneA = scenes.GetActiveScene();
    LightmapSettings* active = GetLightmapSettings();
    if (sceneA == nullptr || active == nullptr)
        return 102;
    const int32_t a = sceneA->GetHandle();
    CheckEqual(active->GetLightmaps().size(), 2u, "A's lightmaps");
    // The baseline for the rest of the run: A's texture IDs before anything else is loaded.
    const std::vector<LightmapPair> pairsA = Pairs(active->GetSharedData());
    Check(pairsA.size() == 2 && pairsA[0].lightmap != 0 && pairsA[1].lightmap != 0 && pairsA[0].lightmap != pairsA[1].lightmap,
          "A's lightmaps are two textures");
    CheckRanges(active->GetLightmapSceneRanges(), {{a, 0, 2}}, "A");
    CheckEqual(active->GetEnlightenSceneMapping().GetSystems().size(), 5u, "A's systems");

    // C has no lightmap settings in its file: its load and unload change nothing.
    KorvaScene* sceneC = LoadAdditively(2);
    if (sceneC == nullptr)
        return 107;
    CheckEqual(active->GetLightmaps().size(), 2u, "A's lightmaps after C's load");
    CheckRanges(active->GetLightmapSceneRanges(), {{a, 0, 2}}, "after C's load");
    CheckEqual(active->GetEnlightenSceneMapping().GetSystems().size(), 5u, "A's systems after C's load");
    // Nothing was appended for C, so its renderer's index gets no offset.
    CheckEqual(LightmapIndexOf("Plain"), 1, "C's renderer");
    Check(scenes.UnloadScene(*sceneC), "C unloads");
    CheckEqual(active->GetLightmaps().size(), 2u, "A's lightmaps after C's unload");

    // B additively: its lightmaps and mapping join A's, its renderers move past them.
    SharedLightmapSettingsData* beforeB = active->AcquireSharedData();
    const std::vector<LightmapPair> pairsBeforeB = Pairs(*beforeB);
    KorvaScene* sceneB = LoadAdditively(1);
    if (sceneB == nullptr)
        return 103;
    const int32_t b = sceneB->GetHandle();
    Check(GetLightmapSettings() == active && scenes.GetActiveScene() == sceneA, "A stays active");
    CheckEqual(active->GetLightmaps().size(), 5u, "merged lightmaps");
    CheckRanges(active->GetLightmapSceneRanges(), {{a, 0, 2}, {b, 2, 3}}, "merged");
    // Baked indices move by A's 2 lightmaps, so 0, 1, 2 become 2, 3, 4. Dynamic indices move by
    // A's 3 atlases, so 0, 1, 0 become 3, 4, 3. The value 0xFFFF must not be shifted.
    CheckSceneBRenderers({2, 3, 4, 0xFFFF}, {3, 4, 3, 0xFFFF}, "merged");
    // A's part stays in front, so its renderers keep their indices.
    CheckEqual(LightmapIndexOf("Floor"), 1, "A's renderer");
    const EnlightenSceneMapping& mapping = active->GetEnlightenSceneMapping();
    // The sums of both scenes: 5 + 2 systems, 7 + 2 renderer records and 3 + 2 atlases.
    CheckEqual(mapping.GetSystems().size(), 7u, "merged systems");
    CheckEqual(mapping.GetRendererInformation().size(), 9u, "merged renderer records");
    CheckEqual(mapping.GetSystemAtlases().size(), 5u, "merged atlases");
    if (mapping.GetSystems().size() == 7)
    {
        // B's systems carry indices into the joined arrays: 0 and 1 move by A's 7 renderer records
        // to 7 and 8, and the atlas indices 0 and 1 move by A's 3 atlases to 3 and 4.
        CheckEqual(mapping.GetSystems()[5].rendererIndex, 7u, "B's first system's renderers");
        CheckEqual(mapping.GetSystems()[6].rendererIndex, 8u, "B's second system's renderers");
        CheckEqual(mapping.GetSystems()[5].atlasIndex, 3, "B's first system's atlas");
        CheckEqual(mapping.GetSystems()[6].atlasIndex, 4, "B's second system's atlas");
    }
    // The mapping's ranges count systems, not lightmaps, hence 5 and 2 here against 2 and 3 above.
    CheckRanges(mapping.GetSceneRanges(), {{a, 0, 5}, {b, 5, 2}}, "mapping");
    CheckEqual(beforeB->GetLightmapCount(), 2u, "the snapshot before B's lightmaps");
    Check(SamePairs(pairsBeforeB, *beforeB), "the snapshot before B keeps its pairs");
    const std::vector<LightmapPair> pairsAB = Pairs(active->GetSharedData());
    Check(pairsAB.size() == 5 && pairsAB[0].lightmap == pairsA[0].lightmap && pairsAB[1].lightmap == pairsA[1].lightmap &&
              pairsAB[4].lightmap != 0 && pairsAB[4].lightmap != pairsAB[2].lightmap,
          "the manager's snapshot holds A's textures, then B's");
    // Released only after the comparisons, since this reference is what keeps the old snapshot
    // alive.
    beforeB->Release();

    // Unloading B gives A back its own.
    SharedLightmapSettingsData* merged = active->AcquireSharedData();
    const std::vector<LightmapPair> mergedPairs = Pairs(*merged);
    Check(scenes.UnloadScene(*sceneB), "B unloads");
    CheckEqual(active->GetLightmaps().size(), 2u, "A's lightmaps after B's unload");
    CheckRanges(active->GetLightmapSceneRanges(), {{a, 0, 2}}, "after B's unload");
    // The reference taken before the unload still refers to A's live manager, so it shows the
    // reduced mapping.
    CheckEqual(mapping.GetSystems().size(), 5u, "A's systems after B's unload");
    CheckEqual(mapping.GetRendererInformation().size(), 7u, "A's renderer records after B's unload");
    CheckEqual(mapping.GetSystemAtlases().size(), 3u, "A's atlases after B's unload");
    CheckRanges(mapping.GetSceneRanges(), {{a, 0, 5}}, "A's mapping after B's unload");
    CheckEqual(LightmapIndexOf("Floor"), 1, "A's renderer after B's unload");
    Check(SamePairs(mergedPairs, *merged) && merged->GetLightmapCount() == 5, "the merged snapshot keeps its pairs");
    // The IDs must equal the first baseline, not merely match in number: A's textures are back at
    // their old positions.
    Check(SamePairs(pairsA, active->GetSharedData()), "A's own pairs again after B's unload");
    merged->Release();

    // B again, made active: B's own settings take everything over, and A's
    // unload then cuts A's part out of them.
    sceneB = LoadAdditively(1);
    if (sceneB == nullptr)
        return 104;
    // The handle is read again because this is a new load of the scene; the checks below don't
    // rely on the earlier one.
    const int32_t b2 = sceneB->GetHandle();
    SharedLightmapSettingsData* beforeSwitch = active->AcquireSharedData();
    const std::vector<LightmapPair> pairsBeforeSwitch = Pairs(*beforeSwitch);
    Check(scenes.SetActiveScene(*sceneB), "B becomes active");
    LightmapSettings* settingsB = GetLightmapSettings();
    // B's file brought its own manager, which was loaded but not active until now. After the
    // switch the lookup must find that object and no longer A's.
    Check(settingsB != nullptr && settingsB != active, "B's own settings are the active ones");
    if (settingsB == nullptr)
        return 105;
    CheckEqual(settingsB->GetLightmaps().size(), 5u, "B's settings after the switch");
    const std::vector<LightmapPair> pairsSwitched = Pairs(settingsB->GetSharedData());
    Check(pairsSwitched.size() == 5 && pairsSwitched[0].lightmap == pairsA[0].lightmap && pairsSwitched[1].lightmap == pairsA[1].lightmap,
          "B's settings hold A's textures first after the switch");
    // A's entries still come first although B is active, so the renderers of both scenes keep the
    // indices they had before the switch.
    CheckRanges(settingsB->GetLightmapSceneRanges(), {{a, 0, 2}, {b2, 2, 3}}, "B's settings after the switch");
    CheckEqual(settingsB->GetEnlightenSceneMapping().GetSystems().size(), 7u, "B's systems after the switch");
    Check(SamePairs(pairsBeforeSwitch, *beforeSwitch) && beforeSwitch->GetLightmapCount() == 5,
          "the snapshot before the switch keeps its pairs");
    beforeSwitch->Release();

    // From here on sceneA and the old manager pointer belong to an unloaded scene; the code below
    // uses settingsB alone.
    Check(scenes.UnloadScene(*sceneA), "A unloads");
    CheckEqual(settingsB->GetLightmaps().size(), 3u, "B's lightmaps after A's unload");
    const std::vector<LightmapPair> pairsB = Pairs(settingsB->GetSharedData());
    // The sizes are tested first so that the indexing is valid. B's entries 2 to 4 of the joined
    // list must now be 0 to 2, with the same textures.
    Check(pairsB.size() == 3 && pairsSwitched.size() == 5 && pairsB[0].lightmap == pairsSwitched[2].lightmap &&
              pairsB[2].lightmap == pairsSwitched[4].lightmap,
          "B's own textures after A's unload");
    CheckRanges(settingsB->GetLightmapSceneRanges(), {{b2, 0, 3}}, "after A's unload");
    // The merge undone: 2, 3, 4 go back to 0, 1, 2, and the dynamic 3, 4, 3 to 0, 1, 0. The 0xFFFF
    // of the last renderer again stays as it is.
    CheckSceneBRenderers({0, 1, 2, 0xFFFF}, {0, 1, 0, 0xFFFF}, "after A's unload");
    const EnlightenSceneMapping& mappingB = settingsB->GetEnlightenSceneMapping();
    CheckEqual(mappingB.GetSystems().size(), 2u, "B's systems after A's unload");
    CheckEqual(mappingB.GetSystemAtlases().size(), 2u, "B's atlases after A's unload");
    if (mappingB.GetSystems().size() == 2)
    {
        // With A's 7 renderer records and 3 atlases cut away, 8 becomes 1 and 4 becomes 1.
        CheckEqual(mappingB.GetSystems()[1].rendererIndex, 1u, "B's second system's renderers after A's unload");
        CheckEqual(mappingB.GetSystems()[1].atlasIndex, 1, "B's second system's atlas after A's unload");
    }
    CheckRanges(mappingB.GetSceneRanges(), {{b2, 0, 2}}, "B's mapping after A's unload");
    // Says that all steps ran, not that all checks passed; those are counted in s_Failures.
    return 0;
}

// The whole run in the child, started as the player's shell starts it; its
// exit code is the number of failed checks, or 100 and more for a step that
// could not run.
int PlayTheScenes(const char* folder, const char* bundle)
{
    if (!BuildTheScenes(folder, bundle))
        return 100;
    InstallEngineModules();
    RuntimeInitialize();
    char data[4096];
    std::snprintf(data, sizeof(data), "%s/Data", bundle);
    // The order matters and each step runs only if the one before succeeded: engine data, then the
    // null device, then the graphics part that needs a device, then the first scene.
    if (!PlayerInitEngineNoGraphics(data, bundle) || InitializeNullGfxDevice() == nullptr || !PlayerInitEngineGraphics() ||
        !PlayerStartFirstScene(false))
        return 101;
    // Kept instead of returned at once, so that the player is cleaned up after a failed step too.
    const int step = LoadTheScenes();
    if (!PlayerCleanup(true))
        return 106;
    // Teardown mirrors the start in reverse: device, runtime, then modules.
    DestroyGfxDevice();
    RuntimeCleanup();
    RemoveEngineModules();
    // A step that could not run takes precedence over the count of failed checks.
    return step != 0 ? step : s_Failures;
}
} // namespace

TEST(LightmapSceneFiles, AdditiveLoadsMergeUnloadsGiveBackAndTheActiveSceneTakesOver)
{
    // Created in the parent, so the folder outlives the child that fills it.
    TempFolder folder;
    const std::string bundle = folder.Path() + "/bundle";
    // This style forks and runs the statement directly, without starting the test program again,
    // so the child works on the folder made above.
    GTEST_FLAG_SET(death_test_style, "fast");
    // std::exit turns the returned number into the child's exit status; 0 means that every step
    // ran and no check failed.
    EXPECT_EXIT(std::exit(PlayTheScenes(folder.Path().c_str(), bundle.c_str())), ::testing::ExitedWithCode(0), "");
}
