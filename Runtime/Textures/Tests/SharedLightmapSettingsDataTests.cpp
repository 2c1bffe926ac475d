// The lightmap snapshot: its empty form, copies that own their storage, and
// release through the shared count.
#include <gtest/gtest.h>

#include "Runtime/Textures/SharedLightmapSettingsData.h"

namespace
{
TEST(SharedLightmapSettingsData, AnEmptySnapshotHasBothWordsOneAndNoStorage)
{
    SharedLightmapSettingsData* data = new SharedLightmapSettingsData();
    EXPECT_EQ(data->GetRefCount(), 1);
    EXPECT_EQ(data->lightmapsMode, 1);
    EXPECT_EQ(data->directionalityMode, 1);
    EXPECT_EQ(data->GetLightmaps(), nullptr);
    EXPECT_EQ(data->GetLightmapCount(), 0u);
    EXPECT_EQ(data->GetDynamicLightmaps(), nullptr);
    EXPECT_EQ(data->GetDynamicLightmapCount(), 0u);

    // A copy of an empty snapshot stays without storage.
    SharedLightmapSettingsData* copy = new SharedLightmapSettingsData(*data);
    EXPECT_EQ(copy->GetLightmaps(), nullptr);
    EXPECT_EQ(copy->GetDynamicLightmaps(), nullptr);
    copy->Release();
    data->Release();
}

TEST(SharedLightmapSettingsData, ACopyOwnsItsElementsAndOutlivesTheSource)
{
    SharedLightmapSettingsData* source = new SharedLightmapSettingsData();
    source->lightmapsMode = 2;
    source->directionalityMode = 0;
    const LightmapPair pairs[] = {{11, 12}, {21, 22}};
    const DynamicLightmapTriple triples[] = {{31, 32, 33}};
    source->SetLightmaps(pairs, 2);
    source->SetDynamicLightmaps(triples, 1);
    source->AddRef();

    SharedLightmapSettingsData* copy = new SharedLightmapSettingsData(*source);
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(copy->lightmapsMode, 2);
    EXPECT_EQ(copy->directionalityMode, 0);
    ASSERT_EQ(copy->GetLightmapCount(), 2u);
    ASSERT_EQ(copy->GetDynamicLightmapCount(), 1u);
    EXPECT_NE(copy->GetLightmaps(), source->GetLightmaps());

    // Changing and dropping the source leaves the copy as it was.
    const LightmapPair other[] = {{99, 98}};
    source->SetLightmaps(other, 1);
    source->Release();
    source->Release();
    EXPECT_EQ(copy->GetLightmaps()[1].lightmap, 21u);
    EXPECT_EQ(copy->GetLightmaps()[1].directional, 22u);
    EXPECT_EQ(copy->GetDynamicLightmaps()[0].normal, 33u);
    copy->Release();
}
} // namespace
