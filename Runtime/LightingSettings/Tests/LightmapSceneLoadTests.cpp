// Lightmaps across scene loads: additive merges into the active scene's
// lightmap settings, unloads, the limit, the modes and the hand-over.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/LightingSettings/LightmapSettings.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Persistence/LoadedObjectQueue.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Services/GI.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
// Nothing below reads the pointer; the variable exists so that its initialiser runs at static
// initialisation, before the test bodies.
const ::testing::Environment* const s_SceneLoadEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesTestEnvironment());

constexpr int32_t kSceneA = 11;
constexpr int32_t kSceneB = 12;
constexpr int32_t kSceneC = 13;

// Turns the GI callbacks into strings in one vector, so a single comparison checks which calls
// came, with what arguments and in what order. SetEmissive leaves no trace in it.
class RecordingEnlighten : public IEnlighten
{
public:
    bool SetEmissive(Object*, const ColorRGBAf&) override { return false; }
    void OnSceneLoaded(int32_t sceneHandle) override { calls.push_back("loaded " + std::to_string(sceneHandle)); }
    void LoadSceneData(const EngineString& folder) override { calls.push_back(std::string("data '") + folder.c_str() + "'"); }
    std::vector<std::string> calls;
};

// The cast is unchecked, so the class record found for T::kClassID must create a T. The caller has
// to get the result destroyed; the fixture does that in TearDown for active and for everything in
// made.
template <class T> T* Make()
{
    return static_cast<T*>(CreateObjectFromClassRecord(FindClassByClassID(T::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
}

// A mapping of the given systems, one renderer each plus extra on the last, one atlas per system up to atlases.
EnlightenSceneMapping MakeMapping(int32_t systems, int32_t renderers, int32_t atlases)
{
    EnlightenSceneMapping mapping;
    for (int32_t s = 0; s < systems; ++s)
    {
        EnlightenSystemInformation system;
        system.rendererIndex = static_cast<uint32_t>(s);
        // The last system takes the renderers that are left: with 5 systems and 7 renderers,
        // systems 0 to 3 have one each and system 4 has 7 - 4 = 3. This needs at least as many
        // renderers as systems, or the subtraction goes negative and wraps in the cast.
        system.rendererSize = s + 1 == systems ? static_cast<uint32_t>(renderers - s) : 1u;
        // Systems beyond the atlas count share the last atlas: 5 systems on 3 atlases get 0, 1, 2,
        // 2, 2.
        system.atlasIndex = std::min(s, atlases - 1);
        mapping.GetSystems().push_back(system);
    }
    for (int32_t r = 0; r < renderers; ++r)
    {
        EnlightenRendererInformation renderer;
        // Every mapping numbers its renderers from 1000 in steps of two, so the IDs of two
        // mappings overlap once they are merged.
        renderer.renderer.SetInstanceID(1000 + r * 2);
        // Mirrors the ranges given to the systems above: renderers 4, 5 and 6 of the 5/7/3 mapping
        // all belong to system 4.
        renderer.systemId = std::min(r, systems - 1);
        mapping.GetRendererInformation().push_back(renderer);
    }
    for (int32_t a = 0; a < atlases; ++a)
    {
        EnlightenSystemAtlasInformation atlas;
        atlas.firstSystemId = a;
        mapping.GetSystemAtlases().push_back(atlas);
    }
    // Has to follow the last push_back, since the lookup by instance ID must cover all the
    // renderers.
    mapping.BuildRendererIndex();
    return mapping;
}

// Scene A is the active scene, with 2 lightmaps, 5 systems, 7 renderer entries and 3 atlases; the
// numbers differ so that an offset taken from the wrong array shows up. A test fills a queue
// through Loaded, passes it to OnLightmapSceneLoaded and then checks active, which the scene
// functions reach through the manager table, together with the renderers from the queue.
struct LightmapSceneLoad : ::testing::Test
{
    void SetUp() override
    {
        active = Make<LightmapSettings>();
        active->ResetToDefaults();
        active->GetLightmaps().resize(2);
        active->GetEnlightenSceneMapping() = MakeMapping(5, 7, 3);
        active->RefreshLightmapTextureIDs();
        SetGameManagerInTable(LightmapSettings::kManagerTableIndex, active);
        // Comes after the lightmaps and the mapping are filled, so that scene A's first range
        // covers them and a later scene is appended behind it.
        active->AssignAllToScene(kSceneA);
        SetIEnlighten(&enlighten);
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture and dies with it, so the global pointer is
        // cleared first. In the same way, active leaves the manager table before it is destroyed.
        SetIEnlighten(nullptr);
        ClearGameManagerFromTable(active);
        for (Object* object : made)
            DestroyObjectHighLevel(object, false);
        DestroyObjectHighLevel(active, false);
    }

    // A loaded scene's queue: its settings (when lightmaps >= 0) and renderers with the given indices.
    LightmapSettings* Loaded(LoadedObjectQueue& queue, int32_t lightmaps, int32_t systems, const std::vector<uint16_t>& indices)
    {
        // Stays null for a negative count, which stands for a scene without settings. A count of 0
        // would still create and queue a settings object, just without lightmaps.
        LightmapSettings* settings = nullptr;
        if (lightmaps >= 0)
        {
            settings = Make<LightmapSettings>();
            settings->ResetToDefaults();
            settings->GetLightmaps().resize(static_cast<size_t>(lightmaps));
            if (systems > 0)
                settings->GetEnlightenSceneMapping() = MakeMapping(systems, systems, 1);
            made.push_back(settings);
            queue.Add(settings);
        }
        for (uint16_t index : indices)
        {
            MeshRenderer* renderer = Make<MeshRenderer>();
            renderer->SetLightmapIndex(index);
            // Both indices start out equal, so that the different offsets for static and dynamic
            // lightmaps can be told apart after the merge.
            renderer->SetDynamicLightmapIndex(index);
            made.push_back(renderer);
            // Keeps growing over several Loaded calls, so tests address renderers by creation
            // order, not by scene.
            renderers.push_back(renderer);
            queue.Add(renderer);
        }
        return settings;
    }

    LightmapSettings* active = nullptr;
    RecordingEnlighten enlighten;
    std::vector<Object*> made;
    std::vector<MeshRenderer*> renderers;
};
} // namespace

TEST_F(LightmapSceneLoad, AnAdditiveLoadMergesAndItsUnloadGivesBack)
{
    // Holds the shared data from before the merge. It must still report 2 lightmaps afterwards
    // while active reports 5: a merge gives active new data and leaves a block that someone else
    // holds unchanged.
    SharedLightmapSettingsData* before = active->AcquireSharedData();
    LoadedObjectQueue queue(MemLabel::BaseObject);
    Loaded(queue, 3, 2, {0, 1, 2, 0xFFFF});
    OnLightmapSceneLoaded(kSceneB, queue, 1);

    ASSERT_EQ(active->GetLightmaps().size(), 5u);
    ASSERT_EQ(active->GetLightmapSceneRanges().size(), 2u);
    EXPECT_EQ(active->GetLightmapSceneRanges()[1].sceneHandle, kSceneB);
    EXPECT_EQ(active->GetLightmapSceneRanges()[1].firstIndex, 2);
    EXPECT_EQ(active->GetLightmapSceneRanges()[1].count, 3);
    // Static indices move by the 2 lightmaps already there, so 0 becomes 2. 0xFFFF means no
    // lightmap and must not be shifted.
    const uint16_t expected[] = {2, 3, 4, 0xFFFF};
    // Dynamic indices move by scene A's 3 atlases, not by its 2 lightmaps or 5 systems, so 0
    // becomes 3.
    const uint16_t expectedDynamic[] = {3, 4, 5, 0xFFFF};
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        EXPECT_EQ(renderers[i]->GetLightmapIndex(), expected[i]) << i;
        EXPECT_EQ(renderers[i]->GetDynamicLightmapIndex(), expectedDynamic[i]) << i;
    }
    const EnlightenSceneMapping& mapping = active->GetEnlightenSceneMapping();
    ASSERT_EQ(mapping.GetSystems().size(), 7u);
    // System 5 is scene B's first. Its renderer index 0 moves by the 7 renderer entries of scene
    // A, and the atlas index 0 of system 6 moves by the 3 atlases.
    EXPECT_EQ(mapping.GetSystems()[5].rendererIndex, 7u);
    EXPECT_EQ(mapping.GetSystems()[6].atlasIndex, 3);
    ASSERT_EQ(mapping.GetSceneRanges().size(), 2u);
    EXPECT_EQ(mapping.GetSceneRanges()[1].firstIndex, 5);
    EXPECT_EQ(mapping.GetSceneRanges()[1].count, 2);
    EXPECT_EQ(before->GetLightmapCount(), 2u);
    EXPECT_EQ(active->GetSharedData().GetLightmapCount(), 5u);
    before->Release();

    SharedLightmapSettingsData* merged = active->AcquireSharedData();
    OnLightmapSceneUnloaded(kSceneB);
    EXPECT_EQ(active->GetLightmaps().size(), 2u);
    EXPECT_EQ(active->GetEnlightenSceneMapping().GetSystems().size(), 5u);
    EXPECT_EQ(active->GetEnlightenSceneMapping().GetRendererInformation().size(), 7u);
    EXPECT_EQ(active->GetEnlightenSceneMapping().GetSystemAtlases().size(), 3u);
    EXPECT_EQ(merged->GetLightmapCount(), 5u);
    merged->Release();
    // Checked after the unload as well, so the unload must not have added a call.
    const std::vector<std::string> calls = {"loaded 12", "data ''"};
    EXPECT_EQ(enlighten.calls, calls);
}

TEST_F(LightmapSceneLoad, LightmapsPastTheLimitAreRefused)
{
    // Leaves room for 3 more: 65530 + 10 = 65540 is over 65533. The range is assigned again
    // because the resize made the one from SetUp too short.
    active->GetLightmaps().resize(65530);
    active->AssignAllToScene(kSceneA);
    LoadedObjectQueue queue(MemLabel::BaseObject);
    Loaded(queue, 10, 2, {0, 3});
    LogRecorder log;
    OnLightmapSceneLoaded(kSceneB, queue, 5);
    EXPECT_EQ(log.Count("Can't append 10 lightmaps, since that would exceed the 65533 lightmaps limit. ", kLogTypeError), 1);
    EXPECT_EQ(active->GetLightmaps().size(), 65530u);
    EXPECT_EQ(active->GetLightmapSceneRanges().size(), 1u);
    // After a refusal the static index is cleared even when it was valid within its own scene;
    // kept as it was, 0 would point at a lightmap of scene A.
    EXPECT_EQ(renderers[0]->GetLightmapIndex(), 0xFFFF);
    EXPECT_EQ(renderers[1]->GetLightmapIndex(), 0xFFFF);
    // Only the static lightmaps are refused. The systems still merge, 5 + 2 = 7, and the dynamic
    // index still moves by the 3 atlases, 3 + 3 = 6.
    EXPECT_EQ(renderers[1]->GetDynamicLightmapIndex(), 6);
    EXPECT_EQ(active->GetEnlightenSceneMapping().GetSystems().size(), 7u);
}

TEST_F(LightmapSceneLoad, TheMiddleOfThreeScenesUnloads)
{
    LoadedObjectQueue queueB(MemLabel::BaseObject);
    Loaded(queueB, 3, 0, {});
    OnLightmapSceneLoaded(kSceneB, queueB, 1);
    LoadedObjectQueue queueC(MemLabel::BaseObject);
    Loaded(queueC, 2, 0, {0, 1});
    OnLightmapSceneLoaded(kSceneC, queueC, 1);
    // Scene C starts behind A's 2 and B's 3 lightmaps, so its index 1 becomes 6.
    ASSERT_EQ(renderers[1]->GetLightmapIndex(), 6);
    OnLightmapSceneUnloaded(kSceneB);
    EXPECT_EQ(active->GetLightmaps().size(), 4u);
    ASSERT_EQ(active->GetLightmapSceneRanges().size(), 2u);
    // Removing B's 3 lightmaps closes the gap: C's range moves from 5 to 2, and its renderers must
    // follow from 5 and 6 to 2 and 3.
    EXPECT_EQ(active->GetLightmapSceneRanges()[1].firstIndex, 2);
    EXPECT_EQ(renderers[0]->GetLightmapIndex(), 2);
    EXPECT_EQ(renderers[1]->GetLightmapIndex(), 3);
    // The last range moves nobody.
    OnLightmapSceneUnloaded(kSceneC);
    EXPECT_EQ(renderers[1]->GetLightmapIndex(), 3);
    EXPECT_EQ(active->GetLightmaps().size(), 2u);
}

TEST_F(LightmapSceneLoad, ModesScenesWithoutSettingsAndTheHandOver)
{
    LoadedObjectQueue none(MemLabel::BaseObject);
    Loaded(none, -1, 0, {0});
    OnLightmapSceneLoaded(kSceneB, none, 1);
    EXPECT_EQ(active->GetLightmaps().size(), 2u);
    // With no settings in the queue nothing is merged, and the renderer keeps its index instead of
    // being shifted by 2.
    EXPECT_EQ(renderers[0]->GetLightmapIndex(), 0);

    LoadedObjectQueue queue(MemLabel::BaseObject);
    LightmapSettings* loaded = Loaded(queue, 1, 0, {});
    loaded->SetLightmapsMode(2);
    LogRecorder log;
    OnLightmapSceneLoaded(kSceneC, queue, 1);
    EXPECT_EQ(log.Count("The loaded level has a different lightmaps mode than the current one. Current: Directional. Loaded: Directional "
                        "Specular. Will use: Directional.",
                        kLogTypeWarning),
              1);
    // The active mode wins over the loaded one. The mismatch costs a warning only, and the
    // lightmap is still appended, 2 + 1 = 3.
    EXPECT_EQ(active->GetLightmapsMode(), 1);
    EXPECT_EQ(active->GetLightmaps().size(), 3u);

    // The new active scene's settings take everything but their own mode and GI settings.
    const DynamicLightmapTriple triple{4, 5, 6};
    active->SetRealtimeLightmapTextures(&triple, 1);
    loaded->GetGISettings().m_BounceScale = 3.0f;
    loaded->TakeOver(*active);
    EXPECT_EQ(loaded->GetLightmaps().size(), 3u);
    EXPECT_EQ(loaded->GetEnlightenSceneMapping().GetSystems().size(), 5u);
    // The lookup must return an entry of the new owner's own array; an index still referring to
    // the old settings would fail this pointer comparison.
    EXPECT_EQ(loaded->GetEnlightenSceneMapping().GetRendererInformation(1000),
              &loaded->GetEnlightenSceneMapping().GetRendererInformation()[0]);
    // The ranges are those of scenes A and C. Scene B brought no settings and so has no range.
    EXPECT_EQ(loaded->GetLightmapSceneRanges().size(), 2u);
    EXPECT_EQ(loaded->GetSharedData().GetLightmapCount(), 3u);
    ASSERT_EQ(loaded->GetSharedData().GetDynamicLightmapCount(), 1u);
    EXPECT_EQ(loaded->GetSharedData().GetDynamicLightmaps()[0].normal, 6u);
    EXPECT_EQ(loaded->GetLightmapsMode(), 2);
    EXPECT_EQ(loaded->GetGISettings().m_BounceScale, 3.0f);
}
