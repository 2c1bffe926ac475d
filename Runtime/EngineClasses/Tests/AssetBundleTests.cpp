// The asset-bundle object installed as class 142: its written stream, its lookup
// tables, the older stored forms and hostile preload ranges.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/LogRecorder.h"
#include "tools/TestSupport/TypeTreeFileBuilder.h"

namespace
{
class PathReferences : public IPersistentManager
{
public:
    void Map(const Object& object, int64_t pathID) { m_Map[object.GetInstanceID()] = pathID; }
    void InstanceIDToLocalFileIdentifier(int32_t instanceID, FileIDAndPathID& out) override
    {
        const auto found = m_Map.find(instanceID);
        out.fileID = 0;
        out.pathID = found != m_Map.end() ? found->second : 0;
    }

private:
    std::map<int32_t, int64_t> m_Map;
};

AssetBundle& MakeBundle(const char* name)
{
    Object* object = CreateObjectFromClassRecord(FindClassByClassID(AssetBundle::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault);
    EXPECT_NE(object, nullptr);
    object->SetName(name);
    return static_cast<AssetBundle&>(*object);
}

void AddAsset(AssetBundle& bundle, const char* path, Object& asset, int32_t index, int32_t size)
{
    bundle.m_Container.emplace(path, AssetInfo{index, size, PPtr<Object>(&asset)});
}

// The stored bundle of the oldest form: paths straight to assets.
struct AssetBundleVersion1
{
    static const char* GetTypeString() { return "AssetBundle"; }
    EngineString m_Name;
    std::multimap<EngineString, PPtr<Object>> m_Container;
    PPtr<Object> m_MainAsset;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Container, "m_Container");
        transfer.Transfer(m_MainAsset, "m_MainAsset");
    }
};

// The second form: ranges, but no compatibility field.
struct AssetBundleVersion2
{
    static const char* GetTypeString() { return "AssetBundle"; }
    EngineString m_Name;
    dynamic_array<PPtr<Object>> m_PreloadTable{MemLabel::TempAlloc};
    std::multimap<EngineString, AssetInfo> m_Container;
    AssetInfo m_MainAsset;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_PreloadTable, "m_PreloadTable");
        transfer.Transfer(m_Container, "m_Container");
        transfer.Transfer(m_MainAsset, "m_MainAsset");
    }
};

class AssetBundleFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateAsyncReadManager();
        m_Manager = CreatePersistentManager();
        SetCurrentDirectory(m_Folder.Path().c_str());
    }
    void TearDown() override
    {
        // Instance identifiers start over with the next manager: leave no object behind.
        dynamic_array<Object*> alive(MemLabel::BaseObject);
        Object::FindObjectsOfType(AssetBundle::GetClassRecordStatic(), alive, false);
        for (Object* object : alive)
            DestroySingleObject(object);
        ResetCurrentDirectory();
        DestroyPersistentManager();
    }
    AssetBundle* ReadBundle(const char* path)
    {
        const int result = m_Manager->LoadFileCompletelyByPath(path);
        EXPECT_EQ(result, 0) << path;
        if (result != 0)
            return nullptr;
        return dynamic_cast<AssetBundle*>(Object::IDToPointer(m_Manager->InstanceIDFromPathAndLocalID(path, 1)));
    }

    FileSystemScope m_FileSystem;
    TempFolder m_Folder;
    PersistentManager* m_Manager = nullptr;
};
} // namespace

TEST(AssetBundle, IsRegisteredBelowNamedObjectAndWritesItsDefaults)
{
    const ClassRecord* record = FindClassByClassID(AssetBundle::kClassID);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->className, "AssetBundle");
    EXPECT_STREQ(record->base->className, "NamedObject");
    AssetBundle& bundle = MakeBundle("");
    EXPECT_EQ(&bundle.GetClassRecord(), &AssetBundle::GetClassRecordStatic());
    EXPECT_TRUE(bundle.IsDerivedFrom(*FindClassByClassID(130)));
    EXPECT_TRUE(bundle.IgnoreInDependencyTracking());
    EXPECT_EQ(bundle.GetHideFlags(), 61u);

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectBytes(bundle, bytes));
    // Name, preload table, container, main asset (0, 0, null), compatibility 1,
    // bundle name, dependencies, flag and padding.
    std::vector<uint8_t> expected(4 + 4 + 4 + 20 + 4 + 4 + 4 + 4, 0);
    expected[32] = 1;
    EXPECT_EQ(bytes, expected);
    DestroySingleObject(&bundle);
}

TEST(AssetBundle, LookupsAnswerByAssetAndShortName)
{
    AssetBundle& bundle = MakeBundle("b");
    AssetBundle& a = MakeBundle("a");
    AssetBundle& c = MakeBundle("c");
    for (Object* object : {&a, &c, &a})
        bundle.m_PreloadTable.push_back(PPtr<Object>(object));
    AddAsset(bundle, "Assets/Prefabs/Cube.prefab", a, 0, 2);
    AddAsset(bundle, "Assets/Prefabs/Cube.prefab", c, 2, 1); // equal path, kept after
    AddAsset(bundle, "plain", a, 1, 1);                      // same asset: the first entry answers
    bundle.BuildLookups();

    ASSERT_EQ(bundle.m_Container.size(), 3u);
    auto it = bundle.m_Container.begin();
    EXPECT_EQ(it->second.asset.GetInstanceID(), a.GetInstanceID());
    EXPECT_EQ((++it)->second.asset.GetInstanceID(), c.GetInstanceID());

    dynamic_array<InstanceID> ids(MemLabel::TempAlloc);
    EXPECT_TRUE(bundle.GetPreloadData(a.GetInstanceID(), ids));
    EXPECT_EQ(std::vector<InstanceID>(ids.begin(), ids.end()), (std::vector<InstanceID>{a.GetInstanceID(), c.GetInstanceID()}));
    ids.clear();
    EXPECT_FALSE(bundle.GetPreloadData(bundle.GetInstanceID(), ids));
    EXPECT_TRUE(ids.empty());

    const auto cubes = bundle.FindByShortName("Cube");
    EXPECT_EQ(std::distance(cubes.first, cubes.second), 2);
    const auto plain = bundle.FindByShortName("plain");
    EXPECT_EQ(std::distance(plain.first, plain.second), 1);
    for (Object* object : {static_cast<Object*>(&bundle), static_cast<Object*>(&a), static_cast<Object*>(&c)})
        DestroySingleObject(object);
}

TEST(AssetBundle, RangesOutsideThePreloadTableAreDroppedWithOneError)
{
    AssetBundle& bundle = MakeBundle("object-name");
    bundle.m_AssetBundleName.Create("hostile", MemLabel::String);
    AssetBundle& asset = MakeBundle("asset");
    bundle.m_PreloadTable.push_back(PPtr<Object>(&asset));
    AddAsset(bundle, "inside", asset, 0, 1);
    AddAsset(bundle, "empty-at-end", asset, 1, 0);
    AddAsset(bundle, "negative-index", asset, -1, 1);
    AddAsset(bundle, "negative-size", asset, 0, -1);
    AddAsset(bundle, "past-end", asset, 1, 1);
    AddAsset(bundle, "wraps", asset, 0x7fffffff, 0x7fffffff);
    bundle.m_MainAsset = AssetInfo{0, 2, PPtr<Object>(&asset)};

    LogRecorder log;
    bundle.BuildLookups();
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].message.find("'hostile'"), std::string::npos) << entries[0].message;
    std::vector<std::string> kept;
    for (const auto& entry : bundle.m_Container)
        kept.emplace_back(entry.first.c_str());
    EXPECT_EQ(kept, (std::vector<std::string>{"empty-at-end", "inside"}));
    EXPECT_EQ(bundle.m_MainAsset.preloadSize, 0);
    EXPECT_EQ(bundle.m_MainAsset.asset.GetInstanceID(), 0);
    DestroySingleObject(&bundle);
    DestroySingleObject(&asset);
}

TEST(AssetBundle, MountPathsFollowTheFirstNode)
{
    const std::pair<const char*, const char*> cases[] = {
        {"CAB-abc", "archive:/CAB-abc/"},
        {"CustomAssetBundle-1", "archive:/CustomAssetBundle-1/"},
        {"BuildPlayer-Level1.sharedAssets", "archive:/BuildPlayer-Level1/"},
        {"BuildPlayer-Level1", "archive:/BuildPlayer-Level1/"},
        {"cab-abc", "archive:/"},
        {"Other", "archive:/"},
        {"", "archive:/"},
    };
    for (const auto& [node, mount] : cases)
        EXPECT_EQ(std::string(GetArchiveMountPath(node).c_str()), mount) << node;
    EXPECT_EQ(std::string(GetArchiveFolderName("Other").c_str()), "");
}

TEST_F(AssetBundleFileTest, ReadsBackTheCurrentForm)
{
    {
        AssetBundle& bundle = MakeBundle("bundle");
        AssetBundle& asset = MakeBundle("asset");
        bundle.m_PreloadTable.push_back(PPtr<Object>(&asset));
        AddAsset(bundle, "assets/a.prefab", asset, 0, 1);
        bundle.m_MainAsset = AssetInfo{0, 1, PPtr<Object>(&asset)};
        bundle.m_AssetBundleName.Create("b0", MemLabel::String);
        bundle.m_Dependencies.resize(1);
        bundle.m_Dependencies[0].Create("base", MemLabel::String);
        bundle.m_IsStreamedSceneAssetBundle = true;
        PathReferences references;
        references.Map(bundle, 1);
        references.Map(asset, 2);
        TypeTreeFileBuilder file(false);
        file.AddObject(1, AssetBundle::kClassID, "AssetBundle", bundle, references);
        file.AddObject(2, AssetBundle::kClassID, "AssetBundle", asset, references);
        ASSERT_TRUE(file.Write(m_Folder / "bundle.assets"));
        DestroySingleObject(&bundle);
        DestroySingleObject(&asset);
    }
    AssetBundle* read = ReadBundle("bundle.assets");
    ASSERT_NE(read, nullptr);
    const InstanceID asset = m_Manager->InstanceIDFromPathAndLocalID("bundle.assets", 2);
    EXPECT_STREQ(read->m_AssetBundleName.c_str(), "b0");
    ASSERT_EQ(read->m_Dependencies.size(), 1u);
    EXPECT_STREQ(read->m_Dependencies[0].c_str(), "base");
    EXPECT_TRUE(read->m_IsStreamedSceneAssetBundle);
    EXPECT_EQ(read->m_MainAsset.asset.GetInstanceID(), asset);
    dynamic_array<InstanceID> ids(MemLabel::TempAlloc);
    ASSERT_TRUE(read->GetPreloadData(asset, ids));
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], asset);
}

TEST_F(AssetBundleFileTest, OlderFormsReadAsOldRuntime)
{
    {
        AssetBundle& asset = MakeBundle("asset");
        PathReferences references;
        references.Map(asset, 2);
        AssetBundleVersion1 old;
        old.m_Name = "old";
        old.m_Container.emplace("a", PPtr<Object>(&asset));
        old.m_Container.emplace("a", PPtr<Object>());
        old.m_MainAsset = PPtr<Object>(&asset);
        TypeTreeFileBuilder first(false);
        first.AddObject(1, AssetBundle::kClassID, "AssetBundle", old, references);
        first.AddObject(2, AssetBundle::kClassID, "AssetBundle", asset, references);
        ASSERT_TRUE(first.Write(m_Folder / "v1.assets"));

        AssetBundleVersion2 second;
        second.m_Name = "second";
        second.m_PreloadTable.push_back(PPtr<Object>(&asset));
        second.m_Container.emplace("a", AssetInfo{0, 1, PPtr<Object>(&asset)});
        second.m_Container.emplace("bad", AssetInfo{0, 5, PPtr<Object>(&asset)});
        TypeTreeFileBuilder file2(false);
        file2.AddObject(1, AssetBundle::kClassID, "AssetBundle", second, references);
        ASSERT_TRUE(file2.Write(m_Folder / "v2.assets"));
        DestroySingleObject(&asset);
    }
    AssetBundle* v1 = ReadBundle("v1.assets");
    ASSERT_NE(v1, nullptr);
    EXPECT_STREQ(v1->GetName(), "old");
    EXPECT_EQ(v1->m_RuntimeCompatibility, 0u);
    ASSERT_EQ(v1->m_Container.size(), 2u);
    const InstanceID asset = m_Manager->InstanceIDFromPathAndLocalID("v1.assets", 2);
    EXPECT_EQ(v1->m_Container.begin()->second.asset.GetInstanceID(), asset);
    EXPECT_EQ(v1->m_MainAsset.asset.GetInstanceID(), asset);
    dynamic_array<InstanceID> ids(MemLabel::TempAlloc);
    EXPECT_TRUE(v1->GetPreloadData(asset, ids));
    EXPECT_TRUE(ids.empty());

    LogRecorder log;
    AssetBundle* v2 = ReadBundle("v2.assets");
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(v2->m_RuntimeCompatibility, 0u);
    ASSERT_EQ(v2->m_Container.size(), 1u);
    EXPECT_EQ(log.Entries().size(), 1u);
}
