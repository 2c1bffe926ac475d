// The asset-bundle object installed as class 142: its written stream, its lookup
// tables, the older stored forms and hostile preload ranges.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/EngineClasses/Fuzz/AssetBundleFuzzForms.h"
#include "Runtime/EngineClasses/Tests/Common/PathReferences.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Objects/ClassIDs.h"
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
// Makes an in-memory bundle that the caller must destroy. The tests also use such bundles as plain
// assets, since any object can stand behind an asset reference.
AssetBundle& MakeBundle(const char* name)
{
    Object* object = CreateObjectFromClassRecord(FindClassByClassID(AssetBundle::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault);
    EXPECT_NE(object, nullptr);
    object->SetName(name);
    return static_cast<AssetBundle&>(*object);
}

// The index and size name a range of m_PreloadTable. Nothing is checked here and the lookups do
// not change until BuildLookups runs, so tests can add ranges that do not fit.
void AddAsset(AssetBundle& bundle, const char* path, Object& asset, int32_t index, int32_t size)
{
    bundle.m_Container.emplace(path, AssetInfo{index, size, PPtr<Object>(&asset)});
}

// Gives a test its own persistent manager and a temporary folder as current directory, so files
// are written through m_Folder and read back by bare name.
class AssetBundleFileTest : public ::testing::Test
{
protected:
    // Instance identifiers start over with each manager: objects an earlier
    // manager loaded would answer for the new files' identifiers.
    static void DestroyLoadedObjects()
    {
        dynamic_array<Object*> alive(MemLabel::BaseObject);
        Object::FindObjectsOfType(Object::GetClassRecordStatic(), alive, false);
        for (Object* object : alive)
        {
            // Objects that came from a file are persistent. Those made by MakeBundle are not, and
            // stay for their test to destroy.
            if (object->IsPersistent())
                DestroySingleObject(object);
        }
    }
    void SetUp() override
    {
        // Leftovers go before the new manager exists, because its first identifiers could equal
        // theirs.
        DestroyLoadedObjects();
        CreateAsyncReadManager();
        m_Manager = CreatePersistentManager();
        SetCurrentDirectory(m_Folder.Path().c_str());
    }
    void TearDown() override
    {
        // The loaded objects go while their manager still exists, and the current directory is
        // reset before m_Folder is destroyed with the fixture.
        DestroyLoadedObjects();
        ResetCurrentDirectory();
        DestroyPersistentManager();
    }
    // Expects the bundle to be object 1 of the file. Null means either that the load failed, which
    // is also reported as a test failure, or that object 1 is not a bundle in memory.
    AssetBundle* ReadBundle(const char* path)
    {
        const int result = m_Manager->LoadFileCompletelyByPath(path);
        EXPECT_EQ(result, 0) << path;
        if (result != 0)
            return nullptr;
        return dynamic_cast<AssetBundle*>(Object::IDToPointer(m_Manager->InstanceIDFromPathAndLocalID(path, 1)));
    }

    // Declared before the folder, so it is destroyed after it: members go in reverse order.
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
    EXPECT_TRUE(bundle.IsDerivedFrom(*FindClassByClassID(ClassID::kNamedObject)));
    EXPECT_TRUE(bundle.IgnoreInDependencyTracking());
    EXPECT_EQ(bundle.GetHideFlags(), 61u);

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectBytes(bundle, bytes));
    // Name, preload table, container, main asset (0, 0, null), compatibility 1,
    // bundle name, dependencies, flag and padding.
    std::vector<uint8_t> expected(4 + 4 + 4 + 20 + 4 + 4 + 4 + 4, 0);
    // The fields before it take 4 + 4 + 4 + 20 = 32 bytes, so byte 32 is the low byte of the
    // little-endian compatibility number. The remaining bytes of the 48 are zero.
    expected[32] = 1;
    EXPECT_EQ(bytes, expected);
    DestroySingleObject(&bundle);
}

TEST(AssetBundle, LookupsAnswerByAssetAndShortName)
{
    AssetBundle& bundle = MakeBundle("b");
    AssetBundle& a = MakeBundle("a");
    AssetBundle& c = MakeBundle("c");
    // The table becomes a, c, a, so the range (0, 2) gives a and c, (2, 1) gives the last a, and
    // (1, 1) gives c.
    for (Object* object : {&a, &c, &a})
        bundle.m_PreloadTable.push_back(PPtr<Object>(object));
    AddAsset(bundle, "Assets/Prefabs/Cube.prefab", a, 0, 2);
    AddAsset(bundle, "Assets/Prefabs/Cube.prefab", c, 2, 1); // equal path, kept after
    AddAsset(bundle, "plain", a, 1, 1);                      // same asset: the first entry answers
    bundle.BuildLookups();

    ASSERT_EQ(bundle.m_Container.size(), 3u);
    // Entries with equal paths keep their order of insertion, so a, added first, comes before c.
    auto it = bundle.m_Container.begin();
    EXPECT_EQ(it->second.asset.GetInstanceID(), a.GetInstanceID());
    EXPECT_EQ((++it)->second.asset.GetInstanceID(), c.GetInstanceID());

    dynamic_array<InstanceID> ids(MemLabel::TempAlloc);
    EXPECT_TRUE(bundle.GetPreloadData(a.GetInstanceID(), ids));
    // The asset a is listed under two paths. The answer a, c comes from the range (0, 2) of the
    // first entry; the range of "plain" would have given c alone.
    EXPECT_EQ(std::vector<InstanceID>(ids.begin(), ids.end()), (std::vector<InstanceID>{a.GetInstanceID(), c.GetInstanceID()}));
    ids.clear();
    // The bundle itself is not in its container, so the lookup fails and adds nothing to the list.
    EXPECT_FALSE(bundle.GetPreloadData(bundle.GetInstanceID(), ids));
    EXPECT_TRUE(ids.empty());

    // The short name drops folder and extension, so both Cube.prefab entries answer to "Cube". A
    // path with neither, such as "plain", is its own short name.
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
    // The two names differ so that the check of the message below shows which one the error
    // reports.
    bundle.m_AssetBundleName.Create("hostile", MemLabel::String);
    AssetBundle& asset = MakeBundle("asset");
    // With one element in the table, a range fits when index and size are not negative and their
    // sum is at most 1. That keeps (0, 1) and the empty range (1, 0), and drops (1, 1), whose sum
    // is 2.
    bundle.m_PreloadTable.push_back(PPtr<Object>(&asset));
    AddAsset(bundle, "inside", asset, 0, 1);
    AddAsset(bundle, "empty-at-end", asset, 1, 0);
    AddAsset(bundle, "negative-index", asset, -1, 1);
    AddAsset(bundle, "negative-size", asset, 0, -1);
    AddAsset(bundle, "past-end", asset, 1, 1);
    // The sum is 0xfffffffe, which reads as -2 in a signed 32-bit number. A check that adds the
    // two in 32 bits would take it for a range that fits.
    AddAsset(bundle, "wraps", asset, 0x7fffffff, 0x7fffffff);
    // The main asset has a range too, and 0 + 2 goes past the single element.
    bundle.m_MainAsset = AssetInfo{0, 2, PPtr<Object>(&asset)};

    LogRecorder log;
    bundle.BuildLookups();
    const auto entries = log.Entries();
    // Four container entries and the main asset are rejected, yet the bundle logs one error, not
    // one for each.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].message.find("'hostile'"), std::string::npos) << entries[0].message;
    std::vector<std::string> kept;
    for (const auto& entry : bundle.m_Container)
        kept.emplace_back(entry.first.c_str());
    EXPECT_EQ(kept, (std::vector<std::string>{"empty-at-end", "inside"}));
    // The main asset is a field and cannot be dropped like an entry, so it is reset to an empty
    // range and a null reference.
    EXPECT_EQ(bundle.m_MainAsset.preloadSize, 0);
    EXPECT_EQ(bundle.m_MainAsset.asset.GetInstanceID(), 0);
    DestroySingleObject(&bundle);
    DestroySingleObject(&asset);
}

TEST(AssetBundle, MountPathsFollowTheFirstNode)
{
    // The first two prefixes keep the whole node name. A BuildPlayer node loses its .sharedAssets
    // ending, so a level and its shared assets mount at the same path. Prefixes are
    // case-sensitive: "cab-abc" gets the bare root, as an unknown or empty name does.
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
        // References are written as local identifiers, so the objects a file names are mapped
        // before they are added to it.
        references.Map(bundle, 1);
        references.Map(asset, 2);
        TypeTreeFileBuilder file(false);
        file.AddObject(1, AssetBundle::kClassID, "AssetBundle", bundle, references);
        file.AddObject(2, AssetBundle::kClassID, "AssetBundle", asset, references);
        ASSERT_TRUE(file.Write(m_Folder / "bundle.assets"));
        // The originals are destroyed before the read, so the checks below see what came from the
        // file.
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
    // Nothing here calls BuildLookups: reading the bundle has already built the table that answers
    // this.
    ASSERT_TRUE(read->GetPreloadData(asset, ids));
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], asset);
}

// Writes one file in each of two older layouts and checks what the current class makes of them,
// including the values those layouts do not store.
TEST_F(AssetBundleFileTest, OlderFormsReadAsOldRuntime)
{
    {
        AssetBundle& asset = MakeBundle("asset");
        PathReferences references;
        references.Map(asset, 2);
        AssetBundleVersion1 old;
        old.m_Name = "old";
        // This form maps a path straight to a reference, without a preload range. The same path is
        // added twice, and the check on the first entry below shows that the order survives the
        // conversion.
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
        // The range 0 + 5 goes past a table of one element, so this entry is to be dropped on
        // reading while "a" stays.
        second.m_Container.emplace("bad", AssetInfo{0, 5, PPtr<Object>(&asset)});
        TypeTreeFileBuilder file2(false);
        file2.AddObject(1, AssetBundle::kClassID, "AssetBundle", second, references);
        ASSERT_TRUE(file2.Write(m_Folder / "v2.assets"));
        DestroySingleObject(&asset);
    }
    AssetBundle* v1 = ReadBundle("v1.assets");
    ASSERT_NE(v1, nullptr);
    EXPECT_STREQ(v1->GetName(), "old");
    // A new bundle starts with compatibility 1; one read from an older form must end with 0, not
    // with that default.
    EXPECT_EQ(v1->m_RuntimeCompatibility, 0u);
    ASSERT_EQ(v1->m_Container.size(), 2u);
    const InstanceID asset = m_Manager->InstanceIDFromPathAndLocalID("v1.assets", 2);
    EXPECT_EQ(v1->m_Container.begin()->second.asset.GetInstanceID(), asset);
    EXPECT_EQ(v1->m_MainAsset.asset.GetInstanceID(), asset);
    dynamic_array<InstanceID> ids(MemLabel::TempAlloc);
    // The asset is known but has no range, so the call succeeds and adds nothing. An asset outside
    // the container would give false.
    EXPECT_TRUE(v1->GetPreloadData(asset, ids));
    EXPECT_TRUE(ids.empty());

    // Starts after the first bundle was read, so the count below covers the second file alone.
    LogRecorder log;
    AssetBundle* v2 = ReadBundle("v2.assets");
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(v2->m_RuntimeCompatibility, 0u);
    ASSERT_EQ(v2->m_Container.size(), 1u);
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST(AssetBundleManager, RegistersBundlesByNameAndScenesByPathAndName)
{
    // The manager is shared by the whole process, so what is registered here must be unregistered
    // before the bundles are destroyed.
    AssetBundleManager& manager = GetAssetBundleManager();
    AssetBundle& first = MakeBundle("first");
    AssetBundle& second = MakeBundle("second");
    for (AssetBundle* bundle : {&first, &second})
        bundle->m_AssetBundleName.Create("shared-name", MemLabel::String);
    AssetBundle& scenes = MakeBundle("scenes");
    // Gets no m_AssetBundleName, so the 'more-scenes' in the expected message is its object name.
    AssetBundle& moreScenes = MakeBundle("more-scenes");
    scenes.m_IsStreamedSceneAssetBundle = true;
    moreScenes.m_IsStreamedSceneAssetBundle = true;
    scenes.m_AssetBundleName.Create("scenes", MemLabel::String);
    scenes.m_Container.emplace("Assets/Scenes/Level1.korva", AssetInfo());
    moreScenes.m_Container.emplace("Assets/Scenes/Level1.korva", AssetInfo());
    moreScenes.m_Container.emplace("Assets/Other/Level2.korva", AssetInfo());

    LogRecorder log;
    manager.RegisterAssetBundle(&first);
    manager.RegisterAssetBundle(&second);
    manager.RegisterAssetBundle(&scenes);
    manager.RegisterAssetBundle(&moreScenes);
    {
        // The name lookups run under the manager's read lock. The block releases it before the
        // registrations change again.
        OrderedReadWriteLock::AutoReadLock lock(manager.GetLock());
        EXPECT_EQ(manager.FindAssetBundleByName("shared-name"), &second); // the later registration wins
        EXPECT_EQ(manager.FindAssetBundleByName("scenes"), nullptr);      // scene bundles have no name entry
        EXPECT_EQ(manager.FindAssetBundleByName("shared"), nullptr);
    }
    const auto entries = log.Entries();
    // Two bundles sharing a name raise no message; the one entry is for the scene path that both
    // scene bundles list.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message,
              "Scene 'Assets/Scenes/Level1.korva' from AssetBundle 'more-scenes' is already registered with another AssetBundle 'scenes'.");

    // Without an archive a scene resolves to no file.
    EngineString scenePath = "kept";
    EngineString filePath;
    // The path starts as "kept" to show that a failed lookup leaves the caller's string alone.
    EXPECT_FALSE(manager.GetSceneFilePath("Level1", scenePath, filePath));
    EXPECT_EQ(scenePath, "kept");

    manager.UnregisterAssetBundle(&first); // removes the name, whichever bundle holds it
    {
        OrderedReadWriteLock::AutoReadLock lock(manager.GetLock());
        EXPECT_EQ(manager.FindAssetBundleByName("shared-name"), nullptr);
    }
    // The name of second is already gone by now, so unregistering has to cope with a missing
    // entry.
    for (AssetBundle* bundle : {&second, &scenes, &moreScenes})
        manager.UnregisterAssetBundle(bundle);
    for (AssetBundle* bundle : {&first, &second, &scenes, &moreScenes})
        DestroySingleObject(bundle);
}

TEST_F(AssetBundleFileTest, PreloadDataFollowsDependenciesIntoOtherBundles)
{
    // b0 holds asset 2 with preload (2, 3); b1 holds asset 2 with preload (2, 3)
    // and names b0's asset, and depends on b0.
    PathReferences references;
    {
        AssetBundle& b0 = MakeBundle("b0");
        AssetBundle& b0Asset = MakeBundle("b0-asset");
        AssetBundle& b0Child = MakeBundle("b0-child");
        b0.m_AssetBundleName.Create("b0", MemLabel::String);
        references.Map(b0, 1);
        references.Map(b0Asset, 2);
        references.Map(b0Child, 3);
        TypeTreeFileBuilder file0(false);
        b0.m_PreloadTable.push_back(PPtr<Object>(&b0Asset));
        b0.m_PreloadTable.push_back(PPtr<Object>(&b0Child));
        AddAsset(b0, "assets/b0.prefab", b0Asset, 0, 2);
        for (AssetBundle* object : {&b0, &b0Asset, &b0Child})
            file0.AddObject(references.PathOf(*object), AssetBundle::kClassID, "AssetBundle", *object, references);
        ASSERT_TRUE(file0.Write(m_Folder / "b0.assets"));
        for (AssetBundle* object : {&b0, &b0Asset, &b0Child})
            DestroySingleObject(object);
    }
    // Loads b0 for real, so that its objects have identifiers tied to a file and its lookups are
    // built by the read.
    ASSERT_EQ(m_Manager->LoadFileCompletelyByPath("b0.assets"), 0);
    auto* b0 = dynamic_cast<AssetBundle*>(Object::IDToPointer(m_Manager->InstanceIDFromPathAndLocalID("b0.assets", 1)));
    ASSERT_NE(b0, nullptr);
    const InstanceID b0Asset = m_Manager->InstanceIDFromPathAndLocalID("b0.assets", 2);
    const InstanceID b0Child = m_Manager->InstanceIDFromPathAndLocalID("b0.assets", 3);
    // The assets are out of memory again, as before their first load.
    DestroySingleObject(Object::IDToPointer(b0Asset));
    DestroySingleObject(Object::IDToPointer(b0Child));

    // This bundle is never written. Its asset is an identifier for object 2 of a file that does
    // not exist, which is enough because collecting works on identifiers and needs no loaded
    // asset.
    AssetBundle& b1 = MakeBundle("b1");
    b1.m_AssetBundleName.Create("b1", MemLabel::String);
    b1.m_Dependencies.resize(1);
    b1.m_Dependencies[0].Create("b0", MemLabel::String);
    const InstanceID b1Asset = m_Manager->InstanceIDFromPathAndLocalID("b1.assets", 2);
    b1.m_PreloadTable.push_back(PPtr<Object>(b1Asset));
    b1.m_PreloadTable.push_back(PPtr<Object>(b0Asset));
    b1.m_Container.emplace("assets/b1.prefab", AssetInfo{0, 2, PPtr<Object>(b1Asset)});
    // Needed by hand here, as b1 does not go through a read.
    b1.BuildLookups();

    AssetBundleManager& manager = GetAssetBundleManager();
    manager.RegisterAssetBundle(b0);
    manager.RegisterAssetBundle(&b1);
    dynamic_array<InstanceID> ids(MemLabel::TempAlloc);
    ids.push_back(b1Asset);
    // The list holds the wanted assets on entry and their preload set on return. b1's asset brings
    // itself and b0's asset; that one belongs to the dependency b0, whose range adds b0's child.
    // The three come back without repeats, ordered by file and not by discovery, so b1's asset
    // moves from first to last.
    manager.CollectBundlePreloadData(b1.GetInstanceID(), false, ids);
    // b0's file was registered first; b1's file after it.
    EXPECT_EQ(std::vector<InstanceID>(ids.begin(), ids.end()), (std::vector<InstanceID>{b0Asset, b0Child, b1Asset}));

    LogRecorder log;
    dynamic_array<InstanceID> unchanged(MemLabel::TempAlloc);
    unchanged.push_back(b1Asset);
    // No bundle has identifier 0, so the call logs one message and leaves the list as it was.
    manager.CollectBundlePreloadData(0, false, unchanged);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Asset bundle was already unloaded.");
    EXPECT_EQ(unchanged.size(), 1u);

    // Both leave the shared manager before they are destroyed. b1 was made in memory and is
    // destroyed here; b0 came from a file, so TearDown destroys it.
    manager.UnregisterAssetBundle(b0);
    manager.UnregisterAssetBundle(&b1);
    DestroySingleObject(&b1);
}
