// A material's shared live data: copy-on-write against held snapshots, the
// state refresh and its dirty marks, the sorted tag list, clones and the two
// hashes.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Materials/Tests/MaterialTestSupport.h"

namespace
{
using MaterialTesting::PropertyID;
// Installs the material classes before any test runs, whichever of the suites is selected.
const bool s_SharedDataEnvironment = (InstallTestEnvironmentOnce<MaterialTesting::MaterialClassesEnvironment>(), true);

class SharedMaterialDataTest : public MaterialTesting::MaterialTest
{
};

// Flattens the list in iteration order, so one comparison checks both the contents and the
// sorting.
std::vector<std::pair<int32_t, int32_t>> TagsOf(const SortedTagList& tags)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const SortedTagList::Tag& tag : tags)
        out.emplace_back(tag.name, tag.value);
    return out;
}

// Reads straight from the given data, so a held snapshot can be inspected apart from its material.
// The id must name a float that the sheet holds, as the found position is used as it is.
float SheetFloat(const SharedMaterialData& data, int32_t id)
{
    return data.properties.GetFloatAt(data.properties.FindInType(id, kShaderPropertyFloat));
}
} // namespace

TEST_F(SharedMaterialDataTest, AHeldSnapshotKeepsItsValuesWhileTheMaterialWritesToAClone)
{
    Material& material = Make(Lit());
    const int32_t cutoff = PropertyID("_Cutoff");
    // Nobody else holds the data: written in place.
    const SharedMaterialData* alone = material.GetSharedMaterialData();
    // The plain getter above took no reference, so the count is still one and the same object is
    // written.
    material.SetFloat(cutoff, 0.3f);
    EXPECT_EQ(material.GetSharedMaterialData(), alone);
    EXPECT_EQ(SheetFloat(*alone, cutoff), 0.3f);

    // The material's reference and this one make a count of two, which is what turns the next
    // write into a clone.
    SharedMaterialData* held = material.AcquireSharedMaterialData();
    ASSERT_EQ(held, alone);
    EXPECT_EQ(held->GetRefCount(), 2);
    material.SetFloat(cutoff, 0.9f);
    ASSERT_NE(material.GetSharedMaterialData(), held);
    EXPECT_EQ(SheetFloat(*held, cutoff), 0.3f) << "the holder's snapshot";
    EXPECT_EQ(SheetFloat(*material.GetSharedMaterialData(), cutoff), 0.9f);
    EXPECT_EQ(held->GetRefCount(), 1) << "the material let go of it";
    EXPECT_TRUE(held->IsBuilt());
    // The material has moved on to its clone, so this gives back the last reference.
    held->Release();
}

TEST_F(SharedMaterialDataTest, ABlendStatePropertyMarksTheStateDirtyUntilARefresh)
{
    Material& material = Make(Lit());
    // The Try variant refuses dirty data with null. When it succeeds it hands over a reference,
    // which has to be released.
    SharedMaterialData* clean = material.TryAcquireSharedMaterialData();
    ASSERT_NE(clean, nullptr) << "built and clean";
    clean->Release();
    const uint32_t before = material.GetSharedMaterialData()->stateValuesHash;

    struct Case
    {
        const char* property;
        bool dirties;
    };
    // _SrcBlend feeds the blend state; _Color is read by the shadow caster's
    // programs; _Cutoff by neither.
    for (const Case& c : {Case{"_Cutoff", false}, Case{"_Color", true}, Case{"_SrcBlend", true}})
    {
        SCOPED_TRACE(c.property);
        // Compared as strings, since == on two char pointers would compare addresses.
        if (std::string(c.property) == "_Color")
            material.SetColor(PropertyID(c.property), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
        else
            material.SetFloat(PropertyID(c.property), 5.0f);
        SharedMaterialData* tried = material.TryAcquireSharedMaterialData();
        EXPECT_EQ(tried == nullptr, c.dirties);
        if (tried != nullptr)
            tried->Release();
        // Acquire refreshes what Try refused, so each case starts clean and its result does not
        // depend on the one before.
        SharedMaterialData* refreshed = material.AcquireSharedMaterialData();
        EXPECT_FALSE(refreshed->IsStateDirty());
        refreshed->Release();
    }
    // Compared after the loop, once _SrcBlend has been set to 5 and the state refreshed.
    EXPECT_NE(material.GetSharedMaterialData()->stateValuesHash, before) << "the new blend value is in the hash";
}

TEST_F(SharedMaterialDataTest, TagsStaySortedAndAClonesTagsAndKeywordsAreItsOwn)
{
    SortedTagList tags;
    struct Step
    {
        int32_t name;
        int32_t value;
        std::vector<std::pair<int32_t, int32_t>> after;
    };
    const Step steps[] = {
        {7, 70, {{7, 70}}},
        {3, 30, {{3, 30}, {7, 70}}},
        {5, 50, {{3, 30}, {5, 50}, {7, 70}}},
        {5, 55, {{3, 30}, {5, 55}, {7, 70}}},
    };
    for (const Step& step : steps)
    {
        // FindOrInsert gives a reference to the value, whether the tag is new or not. The last
        // step uses this to turn 50 into 55 without a second entry for 5.
        tags.FindOrInsert(step.name) = step.value;
        EXPECT_EQ(TagsOf(tags), step.after);
    }
    // 4 would belong between 3 and 5: the search must answer end(), not the place where the tag
    // would go.
    EXPECT_EQ(tags.Find(4), tags.end());
    tags.Erase(tags.Find(3));
    EXPECT_EQ(TagsOf(tags), (std::vector<std::pair<int32_t, int32_t>>{{5, 55}, {7, 70}}));

    Material& material = Make(Tint());
    // -1 as the value removes a tag, so it can never be stored as one.
    material.SetTag(9, -1);
    EXPECT_TRUE(material.GetSharedMaterialData()->tags.empty()) << "removing an absent tag changes nothing";
    for (const int32_t name : {7, 3, 5})
        material.SetTag(name, name * 10);
    material.SetTag(3, 33);
    EXPECT_EQ(TagsOf(material.GetSharedMaterialData()->tags), (std::vector<std::pair<int32_t, int32_t>>{{3, 33}, {5, 50}, {7, 70}}));
    material.EnableKeyword("TINT_ON");

    // Holding the data makes the two edits below land in a clone; the held tags and keywords must
    // stay as they were.
    SharedMaterialData* held = material.AcquireSharedMaterialData();
    material.SetTag(5, -1);
    material.DisableKeyword("TINT_ON");
    EXPECT_EQ(TagsOf(held->tags), (std::vector<std::pair<int32_t, int32_t>>{{3, 33}, {5, 50}, {7, 70}}));
    EXPECT_TRUE(held->keywords.IsEnabled(ShaderKeywordMap::Create("TINT_ON")));
    EXPECT_EQ(TagsOf(material.GetSharedMaterialData()->tags), (std::vector<std::pair<int32_t, int32_t>>{{3, 33}, {7, 70}}));
    EXPECT_FALSE(material.GetSharedMaterialData()->keywords.IsEnabled(ShaderKeywordMap::Create("TINT_ON")));
    held->Release();

    // A clone is its source's equal, flags included, with a sheet of its own.
    SharedMaterialData* source = material.AcquireSharedMaterialData();
    // A clone starts with one reference however many its source has, and it goes by Release, not
    // by delete.
    auto* clone = new SharedMaterialData(*source);
    EXPECT_EQ(clone->GetRefCount(), 1);
    EXPECT_EQ(clone->shader, source->shader);
    EXPECT_EQ(clone->flags, source->flags);
    EXPECT_EQ(clone->owner, material.GetInstanceID());
    EXPECT_EQ(clone->stateValuesHash, source->stateValuesHash);
    // Different addresses but equal sizes: the values were copied into a buffer of the clone's
    // own.
    EXPECT_NE(clone->properties.GetValueBytes(), source->properties.GetValueBytes());
    EXPECT_EQ(clone->properties.GetFlatSize(), source->properties.GetFlatSize());
    clone->Release();
    source->Release();
}

TEST_F(SharedMaterialDataTest, TheHashesStayZeroWithoutAShaderOrAShadowCaster)
{
    struct Case
    {
        const char* name;
        Shader* shader;
        bool shadowHash;
    };
    // Only Lit has a shadow caster pass, so it alone may give a shadow hash other than zero.
    const Case cases[] = {{"no shader", nullptr, false}, {"no shadow caster", Tint(), false}, {"a shadow caster", Lit(), true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Material& material = Make(c.shader);
        const SharedMaterialData& data = *material.GetSharedMaterialData();
        EXPECT_TRUE(data.IsBuilt());
        // A null shader still gives built data, pointed at the error shader, so users of the data
        // need no special case for it.
        EXPECT_EQ(data.shader, c.shader != nullptr ? c.shader : ErrorShader()) << "built against the error shader";
        EXPECT_EQ(data.shadowCasterHash != 0, c.shadowHash);
        if (c.shader == nullptr)
        {
            EXPECT_EQ(data.stateValuesHash, 0u) << "the refresh stops without a shader of the material's own";
        }
    }
}
