// The real-time GI scene mapping's lookups, appends and removals, and the
// lightmap settings' snapshot and stored forms.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/LightingSettings/EnlightenSceneMapping.h"
#include "Runtime/LightingSettings/LightmapSettings.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogRecorder.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
// The lightmap settings cases make their manager through the class registry.
const ::testing::Environment* const s_MappingEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesTestEnvironment());

// Only the first 64-bit half carries the value, so distinct values give distinct hashes while the
// other half stays as the default constructor left it.
Hash128 HashOf(uint64_t value)
{
    Hash128 hash;
    hash.u64[0] = value;
    return hash;
}

// systems × renderers each, one atlas per atlasStride systems; renderers named from firstRenderer.
EnlightenSceneMapping MakeMapping(int32_t systems, int32_t renderersPerSystem, int32_t atlases, int32_t firstRenderer, uint64_t hashBase)
{
    EnlightenSceneMapping mapping;
    for (int32_t s = 0; s < systems; ++s)
    {
        EnlightenSystemInformation system;
        // Read before the inner loop appends, so it is the start of this system's contiguous run
        // of renderers.
        system.rendererIndex = static_cast<uint32_t>(mapping.GetRendererInformation().size());
        system.rendererSize = static_cast<uint32_t>(renderersPerSystem);
        // Integer division spreads the systems over the atlases in order: 5 systems over 3 atlases
        // get indices 0, 0, 1, 1, 2.
        system.atlasIndex = s * atlases / systems;
        system.inputSystemHash = HashOf(hashBase + static_cast<uint64_t>(s));
        // The offset of 100 keeps the two hash families apart for mappings of up to 100 systems.
        // With a base of 1000, system 4 has input hash 1004 and radiosity hash 1104.
        system.radiositySystemHash = HashOf(hashBase + 100 + static_cast<uint64_t>(s));
        mapping.GetSystems().push_back(system);
        for (int32_t r = 0; r < renderersPerSystem; ++r)
        {
            EnlightenRendererInformation renderer;
            // The array size is read before the push, so identifiers grow by two per record across
            // all systems: from 2 they run 2, 4, 6. The gaps leave odd identifiers that belong to
            // no renderer, which the terrain case uses.
            renderer.renderer.SetInstanceID(firstRenderer + static_cast<int32_t>(mapping.GetRendererInformation().size()) * 2);
            renderer.systemId = s;
            mapping.GetRendererInformation().push_back(renderer);
        }
    }
    for (int32_t a = 0; a < atlases; ++a)
    {
        EnlightenSystemAtlasInformation atlas;
        atlas.firstSystemId = a * systems / atlases;
        mapping.GetSystemAtlases().push_back(atlas);
    }
    mapping.BuildRendererIndex();
    return mapping;
}

// A 7-renderer mapping of 5 systems over 3 atlases, like a baked scene's.
EnlightenSceneMapping MakeSceneA()
{
    // Gives renderers 2, 4, 6, 8, 10, one per system, and input hashes 1000 to 1004.
    EnlightenSceneMapping mapping = MakeMapping(5, 1, 3, 2, 1000);
    EnlightenRendererInformation extra;
    extra.renderer.SetInstanceID(500);
    extra.systemId = 4;
    // The same identifier goes in twice, as records 5 and 6, so that lookups have a duplicate to
    // settle.
    mapping.GetRendererInformation().push_back(extra);
    mapping.GetRendererInformation().push_back(extra);
    // System 4 starts at record 4 and the two extras directly follow its own renderer, so widening
    // the range to records 4 to 6 keeps it contiguous.
    mapping.GetSystems()[4].rendererSize = 3;
    mapping.GetProbesets().push_back(HashOf(7));
    // MakeMapping built its index before the extras were appended, so it has to be built again for
    // 500 to be found.
    mapping.BuildRendererIndex();
    return mapping;
}
// GISettings as version 1 stored them.
struct OldGI
{
    // Uses the current class's type name, so the tree built from this struct describes an older
    // layout of that same class.
    static const char* GetTypeString() { return "GISettings"; }
    bool stored = true;
    bool dynamicEnvironment = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        float scale = 2.0f;
        transfer.Transfer(scale, "m_BounceScale");
        // Both the type tree and the data are produced through this function, so a false flag
        // leaves the field out of the two alike.
        if (stored)
            transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
        // Pads after the one-byte bool, so the record ends on an aligned boundary.
        transfer.Align();
    }
};
} // namespace

// The index against a stable sort of the same pairs keeping the first of
// equal identifiers: identifiers over every byte and both signs, repeated.
TEST(SceneMapping, TheRendererIndexIsTheStableSortsFirstOfEqualIdentifiers)
{
    // Multiplying by an odd constant modulo 2^32 maps distinct inputs to distinct outputs. The
    // 3000 records therefore hold 2000 different identifiers, and the first 1000 of them appear a
    // second time.
    std::vector<int32_t> scrambled;
    for (uint32_t i = 0; i < 3000; ++i)
        scrambled.push_back(static_cast<int32_t>((i % 2000) * 2654435761u));
    const std::vector<std::vector<int32_t>> rows = {
        {}, {42}, {7, 7, 7}, {3, -1, 0x100, -0x10000, INT32_MIN, INT32_MAX, 3, -1, 0x1000000, 0}, scrambled};
    for (const std::vector<int32_t>& ids : rows)
    {
        EnlightenSceneMapping mapping;
        std::vector<std::pair<int32_t, int32_t>> expected;
        for (size_t i = 0; i < ids.size(); ++i)
        {
            EnlightenRendererInformation renderer;
            renderer.renderer.SetInstanceID(ids[i]);
            mapping.GetRendererInformation().push_back(renderer);
            expected.emplace_back(ids[i], static_cast<int32_t>(i));
        }
        // Sorting by identifier alone keeps equal ones in record order, and unique keeps the first
        // of each run, so the lowest record index survives. {7, 7, 7} becomes the single pair (7,
        // 0), and the ten-entry row shrinks to eight pairs.
        std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        expected.erase(std::unique(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                       expected.end());
        mapping.BuildRendererIndex();
        const EnlightenSceneMapping::RendererIndex& index = mapping.GetRendererIndex();
        // Copied out in iteration order, so the comparison checks the index's ordering as well as
        // its contents.
        const std::vector<std::pair<int32_t, int32_t>> built(index.begin(), index.end());
        EXPECT_EQ(built, expected) << ids.size() << " records";
    }
}

TEST(SceneMapping, LookupsAnswerNullOutsideTheirArrays)
{
    EnlightenSceneMapping mapping = MakeSceneA();
    ASSERT_TRUE(mapping.CheckConsistency());
    const EnlightenRendererInformation* twice = mapping.GetRendererInformation(500);
    ASSERT_NE(twice, nullptr);
    // Records 5 and 6 share identifier 500, and the earlier one has to win.
    EXPECT_EQ(twice, &mapping.GetRendererInformation()[5]);
    // Valid systems are 0 to 4, so -1 and 5 are the nearest indices outside on either side.
    EXPECT_EQ(mapping.GetRenderers(-1), nullptr);
    EXPECT_EQ(mapping.GetRenderers(5), nullptr);
    EXPECT_EQ(mapping.GetRendererSize(-1), 0);
    EXPECT_EQ(mapping.GetRendererSize(5), 0);
    EXPECT_EQ(mapping.GetRendererSize(4), 3);
    EXPECT_EQ(mapping.GetInputSystemHash(12345), Hash128());
    // Identifier 500 leads to record 5, whose systemId is 4, and that system's input hash is 1000
    // + 4.
    EXPECT_EQ(mapping.GetInputSystemHash(500), HashOf(1004));
    EXPECT_EQ(mapping.FindSystemIndex(HashOf(1003)), 3);
    EXPECT_EQ(mapping.FindSystemIndex(HashOf(1)), -1);
    // System 4 lies in atlas 4 * 3 / 5 = 2.
    EXPECT_EQ(mapping.FindSystemAtlas(HashOf(1004)), &mapping.GetSystemAtlases()[2]);
    dynamic_array<Hash128> hashes;
    mapping.GetRadiositySystemHashes(hashes);
    ASSERT_EQ(hashes.size(), 5u);
    EXPECT_EQ(hashes[4], HashOf(1104));
}

TEST(SceneMapping, TerrainChunkUVSTAndCounts)
{
    EnlightenSceneMapping mapping = MakeMapping(7, 1, 1, 2, 0);
    // The terrain begins at system 1 and has 3 by 2 chunks, so it covers systems 1 to 6, exactly
    // up to the last of the seven.
    mapping.GetTerrainChunks().push_back(EnlightenTerrainChunksInformation{1, 3, 2});
    Vector4f uvst;
    const int32_t terrain = mapping.GetRendererInformation()[1].renderer.GetInstanceID();
    // Hash 5 belongs to system 5, which is chunk 5 - 1 = 4 of the terrain. Counted along rows of
    // three, that is column 1, row 1, hence a scale of 1/3 and 1/2 and an offset of the same
    // values.
    ASSERT_TRUE(mapping.GetTerrainChunkUVST(terrain, HashOf(5), uvst));
    EXPECT_FLOAT_EQ(uvst.x, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(uvst.y, 0.5f);
    EXPECT_FLOAT_EQ(uvst.z, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(uvst.w, 0.5f);
    int32_t x = 0, y = 0, first = -1;
    EXPECT_TRUE(mapping.GetTerrainChunkCounts(HashOf(1), x, y));
    // Packs both counts into one number, 3 and 2 giving 32, so swapped counts would fail too.
    EXPECT_EQ(x * 10 + y, 32);
    EXPECT_TRUE(mapping.GetTerrainChunks(terrain, first));
    EXPECT_EQ(first, 1);
    // Identifiers in this mapping are all even, so the next one up names no renderer.
    EXPECT_FALSE(mapping.GetTerrainChunkUVST(terrain + 1, HashOf(5), uvst));
}

TEST(SceneMapping, AppendAndRemoveScenes)
{
    EnlightenSceneMapping mapping = MakeSceneA();
    // Turns the existing five systems into a scene range of their own, so the append below
    // produces the second range.
    mapping.AssignAllToScene(1);
    mapping.AppendScene(2, MakeMapping(2, 1, 1, 900, 2000));
    ASSERT_EQ(mapping.GetSystems().size(), 7u);
    // Appended indices are shifted by what was already there: 7 renderers, 5 systems and 3
    // atlases. The new scene's second system becomes system 6 in atlas 3, and its renderer becomes
    // record 8.
    EXPECT_EQ(mapping.GetSystems()[5].rendererIndex, 7u);
    EXPECT_EQ(mapping.GetSystems()[6].atlasIndex, 3);
    EXPECT_EQ(mapping.GetRendererInformation()[8].systemId, 6);
    ASSERT_EQ(mapping.GetSceneRanges().size(), 2u);
    EXPECT_EQ(mapping.GetSceneRanges()[1].firstIndex, 5);
    EXPECT_EQ(mapping.GetSceneRanges()[1].count, 2);
    EXPECT_EQ(mapping.GetProbesets().size(), 1u);
    // Adds system 7 with records 9 and 10 in atlas 4, behind the scene that is removed next, so
    // the removal has something to move.
    mapping.AppendScene(3, MakeMapping(1, 2, 1, 800, 3000));
    EXPECT_TRUE(mapping.CheckConsistency());

    // The middle scene: atlas 3 removed, the later ones move down by one.
    const uint64_t moved = mapping.RemoveSceneRange(1);
    // The result packs two signed numbers: the low half is the first atlas index that moved, the
    // high half the distance. Here atlas 4 moves by -1 to become atlas 3.
    EXPECT_EQ(static_cast<int32_t>(moved & 0xFFFFFFFF), 4);
    EXPECT_EQ(static_cast<int32_t>(moved >> 32), -1);
    ASSERT_EQ(mapping.GetSystems().size(), 6u);
    // The removed scene held two systems and two renderers, so the last scene slides from system 7
    // to 5 and its first record from 9 to 7.
    EXPECT_EQ(mapping.GetSystems()[5].rendererIndex, 7u);
    EXPECT_EQ(mapping.GetSystems()[5].atlasIndex, 3);
    EXPECT_EQ(mapping.GetSceneRanges()[1].firstIndex, 5);
    EXPECT_EQ(mapping.GetRendererInformation(800)->systemId, 5);
    EXPECT_EQ(mapping.GetRendererInformation(900), nullptr);
    EXPECT_TRUE(mapping.CheckConsistency());
    // Position 1 now holds the last scene. No atlas follows its own, so nothing has to move, and
    // the mapping is back to the first scene's sizes.
    EXPECT_EQ(mapping.RemoveSceneRange(1), EnlightenSceneMapping::kNothingMoved);
    EXPECT_EQ(mapping.GetSystems().size(), 5u);
    EXPECT_EQ(mapping.GetSystemAtlases().size(), 3u);
    EXPECT_EQ(mapping.GetRendererInformation().size(), 7u);
}

TEST(SceneMapping, AnInconsistentMappingIsDroppedWithOneError)
{
    struct Row
    {
        const char* what;
        void (*damage)(EnlightenSceneMapping&);
    };
    // Each row breaks one rule of a mapping with 5 systems and 7 renderers. For example, a
    // rendererSize of 4 from record 4 would end at 8, past the seventh record.
    const Row rows[] = {
        {"systemId", [](EnlightenSceneMapping& m) { m.GetRendererInformation()[0].systemId = 5; }},
        {"renderer range", [](EnlightenSceneMapping& m) { m.GetSystems()[4].rendererSize = 4; }},
        {"atlas", [](EnlightenSceneMapping& m) { m.GetSystems()[0].atlasIndex = -1; }},
        {"firstSystemId", [](EnlightenSceneMapping& m) { m.GetSystemAtlases()[0].firstSystemId = 9; }},
        {"terrain",
         [](EnlightenSceneMapping& m) {
             // Four chunks from system 3 would reach system 6, while the last one is 4.
             m.GetTerrainChunks().push_back({3, 2, 2});
         }},
    };
    for (const Row& row : rows)
    {
        // Built afresh for each row, so one row's damage can't cause another row's error.
        EnlightenSceneMapping mapping = MakeSceneA();
        row.damage(mapping);
        MemoryStream stream;
        stream.Write(mapping);
        EnlightenSceneMapping read;
        // Made after the write, so the count covers only what the read logs.
        LogRecorder log;
        stream.Read(read);
        EXPECT_TRUE(read.GetSystems().empty()) << row.what;
        EXPECT_TRUE(read.GetRendererInformation().empty()) << row.what;
        // The identifier lookup has to be emptied along with the records, or it would still answer
        // for a dropped renderer.
        EXPECT_EQ(read.GetRendererInformation(500), nullptr) << row.what;
        EXPECT_EQ(log.Count("Dropped an inconsistent real-time GI scene mapping."), 1) << row.what;
    }
}

TEST(SceneMapping, StaticallyBatchedRenderersTransformTheirSTBack)
{
    EnlightenRendererInformation information;
    information.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.25f, 0.1f, 0.2f);
    const Vector4f d(2.0f, 4.0f, 0.5f, 1.0f);
    const Vector4f own = GetDynamicLightmapSTInSystem(false, d, information);
    EXPECT_EQ(own.x, 0.5f);
    const Vector4f batched = GetDynamicLightmapSTInSystem(true, d, information);
    // The batched transform undoes d, so that applying d first gives the system's own transform
    // again. For x the scale is 0.5 / 2 = 0.25 and the offset 0.1 - 0.25 * 0.5 = -0.025, and 0.25
    // * (2u + 0.5) - 0.025 = 0.5u + 0.1.
    EXPECT_FLOAT_EQ(batched.x, 0.25f);
    EXPECT_FLOAT_EQ(batched.y, 0.0625f);
    EXPECT_FLOAT_EQ(batched.z, 0.1f - 0.25f * 0.5f);
    EXPECT_FLOAT_EQ(batched.w, 0.2f - 0.25f * 0.25f);
}

struct LightmapSettingsTest : ::testing::Test
{
    void SetUp() override
    {
        settings = static_cast<LightmapSettings*>(
            CreateObjectFromClassRecord(FindClassByClassID(LightmapSettings::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
        // A fatal failure in SetUp makes gtest skip the test body, so the cases use the pointer
        // without checking it.
        ASSERT_NE(settings, nullptr);
        settings->ResetToDefaults();
    }
    void TearDown() override { DestroyObjectHighLevel(settings, false); }
    LightmapSettings* settings = nullptr;
};

TEST_F(LightmapSettingsTest, TheSnapshotIsCopiedWhileAJobHoldsIt)
{
    settings->RefreshLightmapTextureIDs();
    float decode[4];
    settings->GetLightmapDecodeValues(decode);
    // Folds the four values into one decimal number, so 1100 stands for 1, 1, 0, 0.
    EXPECT_EQ(decode[0] * 1000 + decode[1] * 100 + decode[2] * 10 + decode[3], 1100.0f);
    EXPECT_EQ(settings->GetSharedData().GetLightmapCount(), 0u);

    settings->GetLightmaps().resize(2);
    // The extra reference makes the next refresh publish a new snapshot instead of changing this
    // one, which must still report no lightmaps afterwards.
    SharedLightmapSettingsData* held = settings->AcquireSharedData();
    settings->RefreshLightmapTextureIDs();
    EXPECT_EQ(held->GetLightmapCount(), 0u);
    EXPECT_NE(held, &settings->GetSharedData());
    ASSERT_EQ(settings->GetSharedData().GetLightmapCount(), 2u);
    EXPECT_EQ(settings->GetSharedData().GetLightmaps()[1].lightmap, GetBlackTextureID());
    EXPECT_EQ(settings->GetSharedData().GetLightmaps()[1].directional, GetBlackTextureID());
    // Gives back the reference taken by AcquireSharedData. The settings already use another
    // snapshot, so held must not be touched after this.
    held->Release();

    const DynamicLightmapTriple triples[2] = {{1, 2, 3}, {4, 5, 6}};
    settings->SetRealtimeLightmapTextures(triples, 2);
    EXPECT_EQ(settings->GetSharedData().GetDynamicLightmapCount(), 2u);
    // A count of zero clears the list even though the pointer passed is valid, and the getter then
    // answers null.
    settings->SetRealtimeLightmapTextures(triples, 0);
    EXPECT_EQ(settings->GetSharedData().GetDynamicLightmapCount(), 0u);
    EXPECT_EQ(settings->GetSharedData().GetDynamicLightmaps(), nullptr);

    LightmapSettings::GetRealtimeLightmapDecodeValues(decode);
    EXPECT_EQ(decode[0], 5.0f);
    EXPECT_EQ(decode[1], 1.0f);
}

TEST_F(LightmapSettingsTest, GISettingsStoredFormAndOldVersions)
{
    GISettings gi;
    gi.m_EnvironmentLightingMode = 1;
    gi.m_EnableBakedLightmaps = false;
    MemoryStream stream;
    stream.Write(gi);
    GISettings read;
    // Starting from 1 shows that the 0 expected below is produced by the round trip and isn't just
    // an untouched default.
    read.m_EnvironmentLightingMode = 1;
    stream.Read(read);
    EXPECT_EQ(read.m_EnvironmentLightingMode, 0u);
    EXPECT_FALSE(read.m_EnableBakedLightmaps);
    EXPECT_TRUE(read.UsesRealtimeEnvironmentLighting());
    read.m_EnableRealtimeLightmaps = false;
    EXPECT_FALSE(read.UsesRealtimeEnvironmentLighting());

    // Version 1 with and without "m_DynamicEnv".
    const std::pair<OldGI, uint32_t> rows[] = {{OldGI{true, false}, 1u}, {OldGI{true, true}, 0u}, {OldGI{false, false}, 0u}};
    // A stored false becomes mode 1, while a stored true and an absent field both become mode 0.
    // Binding by value gives a mutable copy, which the non-const Transfer needs.
    for (auto [old, mode] : rows)
    {
        TypeTree tree;
        BuildObjectTypeTree(old, "GISettings", tree, 0);
        MemoryStream oldStream;
        oldStream.Write(old);
        GISettings converted;
        // No row expects 7, so a conversion that left the field alone would fail in every row.
        converted.m_EnvironmentLightingMode = 7;
        oldStream.ConvertingRead(converted, tree, 0);
        EXPECT_EQ(converted.m_EnvironmentLightingMode, mode);
        EXPECT_EQ(converted.m_BounceScale, 2.0f);
    }
}

TEST_F(LightmapSettingsTest, TheManagerRoundTripsItsMappingAndMode)
{
    settings->GetEnlightenSceneMapping() = MakeSceneA();
    settings->SetLightmapsMode(2);
    settings->GetLightmaps().resize(3);
    MemoryStream stream;
    stream.Write(*settings);
    LightmapSettings& copy = *static_cast<LightmapSettings*>(
        CreateObjectFromClassRecord(FindClassByClassID(LightmapSettings::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
    stream.Read(copy);
    EXPECT_EQ(copy.GetLightmapsMode(), 2);
    EXPECT_EQ(copy.GetLightmaps().size(), 3u);
    EXPECT_EQ(copy.GetRuntimeCPUUsage(), 25);
    EXPECT_EQ(copy.GetEnlightenSceneMapping().GetSystems().size(), 5u);
    // The lookup has to lead into the copy's own array, and again to the first of the two records
    // named 500.
    EXPECT_EQ(copy.GetEnlightenSceneMapping().GetRendererInformation(500), &copy.GetEnlightenSceneMapping().GetRendererInformation()[5]);
    EXPECT_EQ(copy.GetEnlightenSceneMapping().GetProbesets()[0], HashOf(7));
    // The fixture destroys only its own manager, so the second one is destroyed here.
    DestroyObjectHighLevel(&copy, false);
}
