/*
 * The tests build real settings objects through the class record, push them through an in-memory
 * stream and compare the bytes or the values that come back. One test reads a stream plainly and
 * by its type tree, another reads an older layout that lacks two records, and the last covers
 * lookups, reset and shader warm-up. Settings objects are owned by the test that makes them and
 * destroyed at its end. The warm-up part goes through a global service pointer, so the recorder
 * must be installed before the call and removed after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/Common/OlderStoredForms.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Services/Shaders.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
// Hands ownership to the caller, who ends it with DestroySingleObject; the reference only saves
// the tests a dereference.
GraphicsSettings& MakeSettings()
{
    return *static_cast<GraphicsSettings*>(
        CreateObjectFromClassRecord(&GraphicsSettings::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
}

// Writes into a fresh stream, so two objects compare equal exactly when everything they serialize
// is equal.
std::string SettingsBytes(GraphicsSettings& settings)
{
    MemoryStream stream;
    stream.Write(settings);
    return stream.Bytes();
}

// Keeps only addresses, in call order, and owns none of the objects.
class WarmUpRecorder : public ShaderServices
{
public:
    std::vector<Object*> warmed;
    void WarmUpShaderVariantCollection(Object& collection) override { warmed.push_back(&collection); }
};

TEST(GraphicsSettingsTest, StoredFormRoundTripsAndHasOneAlignment)
{
    GraphicsSettings& original = MakeSettings();
    // Mode 0 and tier {1, true} differ from the defaults of 1 and {0, false}, so a read that left
    // its target untouched would not match.
    original.GetBuiltinShaderSettings(GraphicsSettings::kMotionVectors).m_Mode = 0;
    original.GetTierSettings(1) = TierGraphicsSettings{1, true};
    MemoryStream stream;
    // The expected sum is 128 + 4 + 4 + 12 + 24 = 172 bytes.
    stream.Write(original);
    // 8 records of 16 bytes, two empty arrays, the material, three tiers of 8.
    EXPECT_EQ(stream.Bytes().size(), 8u * 16u + 4u + 4u + 12u + 3u * 8u);

    TypeTree tree;
    // The tree describes the layout just written; ConvertingRead matches the stream against it,
    // while Read takes the layout as given.
    FindObjectTransferFunctions(GraphicsSettings::kClassID)->generateTypeTree(original, tree, 0);
    GraphicsSettings& plain = MakeSettings();
    stream.Read(plain);
    EXPECT_EQ(SettingsBytes(plain), stream.Bytes());
    GraphicsSettings& converted = MakeSettings();
    stream.ConvertingRead(converted, tree);
    EXPECT_EQ(SettingsBytes(converted), stream.Bytes());
    // Equal bytes alone would also result if a field were dropped on writing, so the changed
    // values are checked by name too.
    EXPECT_EQ(converted.GetBuiltinShaderSettings(GraphicsSettings::kMotionVectors).m_Mode, 0);
    EXPECT_EQ(converted.GetTierSettings(1).renderingPath, 1);
    EXPECT_TRUE(converted.GetTierSettings(1).useCascadedShadowMaps);
    for (GraphicsSettings* settings : {&original, &plain, &converted})
        DestroySingleObject(settings);
}

TEST(GraphicsSettingsTest, AFileWithoutTheLastTwoRecordsKeepsThem)
{
    GraphicsSettingsWithoutLastTwo old;
    // Only the first record is changed; it must arrive as kDeferredShading, which shows that
    // stored records land in their own places.
    old.records[0].m_Mode = 0;
    TypeTree tree;
    // The old struct is described under the current class name, so its tree passes for one of
    // GraphicsSettings.
    BuildObjectTypeTree(old, "GraphicsSettings", tree);
    MemoryStream stream;
    stream.Write(old);
    GraphicsSettings& settings = MakeSettings();
    stream.ConvertingRead(settings, tree);
    EXPECT_EQ(settings.GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).m_Mode, 0);
    for (int32_t type : {GraphicsSettings::kLightHalo, GraphicsSettings::kLensFlare})
    {
        // Fields the tree does not contain keep what the new object already had: mode 1 and no
        // shader.
        EXPECT_EQ(settings.GetBuiltinShaderSettings(type).m_Mode, 1);
        EXPECT_EQ(settings.GetBuiltinShaderSettings(type).m_Shader.instanceID, 0);
    }
    DestroySingleObject(&settings);
}

TEST(GraphicsSettingsTest, LookupsResetAndWarmUp)
{
    GraphicsSettings& settings = MakeSettings();
    // With eight records the valid types are 0 to 7, so 8 is the first one past the end. Addresses
    // are compared because two different records could hold equal values.
    for (int32_t type : {8, -1, 1000})
        EXPECT_EQ(&settings.GetBuiltinShaderSettings(type), &settings.GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading)) << type;
    EXPECT_NE(&settings.GetBuiltinShaderSettings(GraphicsSettings::kLensFlare),
              &settings.GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading));

    // Everything resettable and everything that must survive is changed first, so the checks after
    // the reset can tell the two groups apart.
    settings.GetBuiltinShaderSettings(GraphicsSettings::kDepthNormals).m_Mode = 0;
    settings.GetBuiltinShaderSettings(GraphicsSettings::kDepthNormals).m_Shader.instanceID = 42;
    settings.GetAlwaysIncludedShaders().resize(2);
    settings.SetSpritesDefaultMaterial(77);
    for (int32_t tier = 0; tier < 3; ++tier)
        settings.GetTierSettings(tier) = TierGraphicsSettings{3, true};
    settings.ResetToDefaults();
    EXPECT_EQ(settings.GetBuiltinShaderSettings(GraphicsSettings::kDepthNormals).m_Mode, 1);
    // The reset restores modes and tiers but leaves shader references, the always-included list
    // and the sprite material alone.
    EXPECT_EQ(settings.GetBuiltinShaderSettings(GraphicsSettings::kDepthNormals).m_Shader.instanceID, 42);
    EXPECT_EQ(settings.GetAlwaysIncludedShaders().size(), 2u);
    EXPECT_EQ(settings.GetSpritesDefaultMaterial(0), 77);
    // The stored 77 is returned for argument 0 only; argument 1 gives 0 although a material is
    // set.
    EXPECT_EQ(settings.GetSpritesDefaultMaterial(1), 0);
    for (int32_t tier = 0; tier < 3; ++tier)
    {
        EXPECT_EQ(settings.GetTierSettings(tier).renderingPath, 0);
        EXPECT_FALSE(settings.GetTierSettings(tier).useCascadedShadowMaps);
    }

    // Any live object stands for a collection here; a null entry and a gone
    // one are skipped, the entries after them still warmed.
    GraphicsSettings& first = MakeSettings();
    GraphicsSettings& second = MakeSettings();
    auto& preloaded = settings.GetPreloadedShaders();
    preloaded.resize(4);
    preloaded[0].instanceID = first.GetInstanceID();
    preloaded[1].instanceID = 0;
    // This ID must belong to no live object, otherwise the entry would be warmed as well.
    preloaded[2].instanceID = 999999;
    preloaded[3].instanceID = second.GetInstanceID();
    WarmUpRecorder recorder;
    SetShaderServices(&recorder);
    settings.WarmUpPreloadedShaders();
    // The recorder is a local, so the global pointer is cleared before it goes out of scope.
    SetShaderServices(nullptr);
    EXPECT_EQ(recorder.warmed, (std::vector<Object*>{&first, &second}));
    for (GraphicsSettings* each : {&settings, &first, &second})
        DestroySingleObject(each);
}
} // namespace
