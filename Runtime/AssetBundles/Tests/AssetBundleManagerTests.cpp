// The preload ordering and the scene lookup that scene loads ask of the
// asset-bundle registry while no bundle is loaded.

#include "Runtime/AssetBundles/AssetBundleManager.h"

#include <gtest/gtest.h>

#include "Runtime/Objects/ClassIDs.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/PersistenceTestSupport.h"

namespace
{
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new PersistenceEnvironment());

// Writes two small serialized files and keeps the instance IDs of their objects, so that the tests
// can state an expected order by name.
class AssetBundleManagerTest : public PersistentManagerFixture
{
protected:
    void SetUp() override
    {
        PersistentManagerFixture::SetUp();
        // "first.assets" is registered first, so its file index is the lower one.
        ASSERT_TRUE(WriteTestFile(PathOf("first.assets"),
                                  {{9, ClassID::kTextAsset, {}}, {4, ClassID::kMonoScript, {}}, {2, ClassID::kTextAsset, {}}}));
        // Local identifier 1 sits in the second file on purpose: it is the lowest of all, so a
        // sort that ignored the file would put it first.
        ASSERT_TRUE(WriteTestFile(PathOf("second.assets"), {{1, ClassID::kTextAsset, {}}, {7, ClassID::kMonoScript, {}}}));
        m_Text9 = ID("first.assets", 9);
        m_Script4 = ID("first.assets", 4);
        m_Text2 = ID("first.assets", 2);
        m_Text1 = ID("second.assets", 1);
        m_Script7 = ID("second.assets", 7);
    }

    InstanceID ID(const char* name, int64_t localID) { return m_Manager->InstanceIDFromPathAndLocalID(PathOf(name).c_str(), localID); }

    // Runs CollectPreloadData on a copy of the IDs and returns the list it leaves behind, since
    // the call sorts and filters in place.
    static std::vector<InstanceID> Collect(std::vector<InstanceID> ids, bool withDependency, bool scriptsOnly)
    {
        dynamic_array<InstanceID> list(MemLabel::TempAlloc);
        for (InstanceID id : ids)
            list.push_back(id);
        std::vector<ConstantString> dependencies;
        if (withDependency)
        {
            // One named dependency is enough to start the dependency walk. No bundle is loaded, so
            // it adds no IDs of its own.
            dependencies.resize(1);
            dependencies[0].Create("some bundle", MemLabel::String);
        }
        GetAssetBundleManager().CollectPreloadData(nullptr, dependencies, scriptsOnly, list, false);
        return std::vector<InstanceID>(list.begin(), list.end());
    }

    InstanceID m_Text9 = 0, m_Script4 = 0, m_Text2 = 0, m_Text1 = 0, m_Script7 = 0;
};
} // namespace

TEST_F(AssetBundleManagerTest, PreloadListsSortScriptsFirstThenByFileAndLocalIdentifier)
{
    // Neither sorted nor unique: m_Text9 appears twice. Scripts come out first (4, then 7), then
    // the texts of the first file (2, 9, 9), then 1 from the second file.
    const std::vector<InstanceID> mixed = {m_Text1, m_Text9, m_Script7, m_Text2, m_Script4, m_Text9};
    // Without dependencies repeats stay; the walk of a dependency list drops them.
    EXPECT_EQ(Collect(mixed, false, false), (std::vector<InstanceID>{m_Script4, m_Script7, m_Text2, m_Text9, m_Text9, m_Text1}));
    EXPECT_EQ(Collect(mixed, true, false), (std::vector<InstanceID>{m_Script4, m_Script7, m_Text2, m_Text9, m_Text1}));
    // The scripts-only list drops the four text entries and keeps the order of the two scripts.
    EXPECT_EQ(Collect(mixed, false, true), (std::vector<InstanceID>{m_Script4, m_Script7}));
    EXPECT_TRUE(Collect({}, true, false).empty());
    // An object no file lists sorts as one of no file.
    EXPECT_EQ(Collect({m_Text2, 12345}, false, false).size(), 2u);
    // An ID that belongs to no file does not count as a script, so both entries go.
    EXPECT_TRUE(Collect({m_Text2, 12345}, false, true).empty());
}

TEST_F(AssetBundleManagerTest, NoSceneResolvesToABundle)
{
    // The marker text shows that a failed lookup leaves both output strings untouched.
    EngineString scenePath("kept");
    EngineString filePath("kept");
    // Asked once by bare scene name and once by full path, as both forms must fail alike.
    EXPECT_FALSE(GetAssetBundleManager().GetSceneFilePath("Level1", scenePath, filePath));
    EXPECT_FALSE(GetAssetBundleManager().GetSceneFilePath("Assets/Scenes/Level1.korva", scenePath, filePath));
    EXPECT_EQ(scenePath, "kept");
    EXPECT_EQ(filePath, "kept");
}
