// Bundles written by our writers loaded through the preload manager: two prefab
// bundles that depend on each other, a scene bundle through the scene manager,
// every refusal and the unload.

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/AssetBundleLoad/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/BundleAssetLoadOperation.h"
#include "Runtime/AssetBundleLoad/Fuzz/BundleFiles.h"
#include "Runtime/AssetBundleLoad/Tests/BundleTestSupport.h"
#include "Runtime/EngineClasses/Fuzz/AssetBundleFuzzForms.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Loading/KorvaScene.h"
#include "Runtime/Loading/LoadSceneOperation.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Loading/Tests/LoadingTestSupport.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Transform/Transform.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/GameObjectTestSupport.h"
#include "tools/TestSupport/LogRecorder.h"
#include "tools/TestSupport/TypeTreeFileBuilder.h"

namespace
{
// Registers the engine classes and type converters once for the whole run, before the first
// fixture SetUp, which already writes serialized objects through them.
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new BundleEnvironment);

using BundleLoad = AssetBundleLoadFromAsyncOperation;

// A file that can't be opened gives an empty vector, not an error, so a caller has to check that
// the file was written.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test a clean world, a new persistent manager and the nodes of both prefab bundles.
// Whatever Load brings in is noted in m_Loaded, so TearDown can unload it even when a fatal
// assertion ended the test early.
class AssetBundleLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Some tests count the objects alive, as BundlesWithoutAUsableBundleObject does, so
        // nothing may remain from an earlier test.
        DestroyAllObjects();
        CreateAsyncReadManager();
        m_Manager = CreatePersistentManager();
        ASSERT_TRUE(MakePrefabBundles(m_Prefabs));
    }

    void TearDown() override
    {
        // Bundles go first, while the persistent manager that holds their files is still there;
        // the manager itself goes last.
        for (InstanceID bundle : m_Loaded)
            UnloadAssetBundle(dynamic_cast<AssetBundle*>(Object::IDToPointer(bundle)), true);
        // SceneBundleLoadsThroughTheSceneManager has already made this call in its body, so it
        // runs a second time there.
        DestroyPreloadManager();
        DestroyAllObjects();
        DestroyPersistentManager();
    }

    std::string Write(const char* name, const std::vector<BundleNode>& nodes, int compression = kCompressionNone, bool streamed = false)
    {
        const std::string path = m_Folder / name;
        EXPECT_TRUE(WriteBundleArchive(path, nodes, compression, streamed));
        return path;
    }

    // Opens the archive (expecting OpenArchive's result), queues the operation
    // and runs frames until it is done. The caller releases the operation.
    BundleLoad* Load(const std::string& path, const char* name, uint32_t crc, bool checks = true, int opened = 0)
    {
        auto* operation = new BundleLoad(name);
        operation->Release(); // the managed request's reference
        // Has to come before OpenArchive, which compares the CRC itself: a mismatch already shows
        // as -1 from opening.
        operation->SetExpectedCRC(crc);
        if (!checks)
            operation->DisableCompatibilityChecks();
        EXPECT_EQ(operation->OpenArchive(path.c_str(), 0), opened) << name;
        // Queued even when opening failed, so a refusal also has to come to its end through the
        // preload frames.
        GetPreloadManager().AddToQueue(operation);
        EXPECT_GT(RunPreloadFrames(*operation), 0);
        EXPECT_TRUE(RunPreloadFramesUntilIdle());
        // An ID of 0 means the load produced no bundle, so there is nothing for TearDown to
        // unload.
        if (operation->GetBundleInstanceID() != 0)
            m_Loaded.push_back(operation->GetBundleInstanceID());
        return operation;
    }

    // For loads that should succeed. A failure is only an EXPECT here, so callers follow with
    // ASSERT_NE against null before they use the bundle. The bundle outlives its operation, which
    // is released before returning.
    AssetBundle* LoadBundle(const std::string& path, const char* name, uint32_t crc, bool checks = true)
    {
        BundleLoad* operation = Load(path, name, crc, checks);
        EXPECT_EQ(operation->GetResult(), 0u) << operation->GetErrorMessage().c_str();
        auto* bundle = dynamic_cast<AssetBundle*>(Object::IDToPointer(operation->GetBundleInstanceID()));
        operation->Release();
        return bundle;
    }

    void Unload(AssetBundle* bundle)
    {
        // The ID is read before the unload, since the bundle object must not be touched
        // afterwards. Taking it off m_Loaded keeps TearDown from unloading it again.
        const InstanceID id = bundle != nullptr ? bundle->GetInstanceID() : 0;
        std::erase(m_Loaded, id);
        UnloadAssetBundle(bundle, true);
    }

    // Instance IDs are handed out at run time, so tests name an object by its file in the archive
    // and the local ID it was written with.
    InstanceID ID(const char* file, int64_t localID) { return m_Manager->InstanceIDFromPathAndLocalID(file, localID); }

    static bool ArchivesMounted()
    {
        // The path need not exist: the question is which handler answers for the "archive:/"
        // prefix. The tests expect that handler for as long as at least one archive is mounted,
        // and not after the last one is gone.
        FileSystemHandler* handler = GetFileSystem()->FindHandler("archive:/x");
        return handler != nullptr && std::string(handler->Name()) == "ArchiveRedirect";
    }

    // Declared before the temporary folder, so it is built first and destroyed last, after the
    // folder.
    FileSystemScope m_FileSystem;
    TempFolder m_Folder;
    PersistentManager* m_Manager = nullptr;
    PrefabBundles m_Prefabs;
    // Kept in load order; the first test relies on that when it takes the front entry for b0.
    std::vector<InstanceID> m_Loaded;
};
} // namespace

// Follows the two bundles through a whole life: load, lookup by name, preload expansion, a
// reference from b1 into b0, unload with and without the objects, and a second load.
TEST_F(AssetBundleLoadTest, PrefabBundlesLoadResolveAcrossBundlesAndUnload)
{
    const std::string b0Path = Write("b0.bundle", m_Prefabs.b0, kCompressionLz4);
    const std::string b1Path = Write("b1.bundle", m_Prefabs.b1);
    // The CRC covers the uncompressed node bytes, so it is computed the same way for the LZ4
    // archive of b0 and the uncompressed one of b1.
    AssetBundle* b0 = LoadBundle(b0Path, "b0", ZlibCRC(BundleData(m_Prefabs.b0)));
    AssetBundle* b1 = LoadBundle(b1Path, "b1", ZlibCRC(BundleData(m_Prefabs.b1)));
    ASSERT_NE(b0, nullptr);
    ASSERT_NE(b1, nullptr);
    // The stored bundle objects are the ones used.
    EXPECT_EQ(b0->GetInstanceID(), ID("archive:/CAB-b0/CAB-b0", 1));
    EXPECT_STREQ(b1->m_AssetBundleName.c_str(), "b1");
    AssetBundleManager& manager = GetAssetBundleManager();
    {
        // Lookups by name are made under the manager's read lock; the braces drop it before the
        // manager calls that follow.
        OrderedReadWriteLock::AutoReadLock lock(manager.GetLock());
        EXPECT_EQ(manager.FindAssetBundleByName("b0"), b0);
        EXPECT_EQ(manager.FindAssetBundleByName("b1"), b1);
    }

    const char* const file0 = "archive:/CAB-b0/CAB-b0";
    const char* const file1 = "archive:/CAB-b1/CAB-b1";
    const InstanceID b1Root = ID(file1, 2);
    dynamic_array<InstanceID> ids(MemLabel::TempAlloc);
    ids.push_back(b1Root);
    // One ID goes in and seven come out. b1's preload range holds its own three objects and only
    // the root of b0, yet all four objects of b0 come back, which is the range b0 stores for that
    // root. The root passed in is not repeated. The comparison is exact, so b0's objects coming
    // before b1's is part of the check.
    manager.CollectBundlePreloadData(b1->GetInstanceID(), false, ids);
    EXPECT_EQ(std::vector<InstanceID>(ids.begin(), ids.end()),
              (std::vector<InstanceID>{ID(file0, 2), ID(file0, 3), ID(file0, 4), ID(file0, 5), ID(file1, 2), ID(file1, 3), ID(file1, 4)}));

    // b1's prefab names b0's root through the external reference.
    auto* root = dynamic_cast<GameObject*>(DereferenceInstanceID(b1Root));
    ASSERT_NE(root, nullptr);
    auto* probe = static_cast<BundleProbe*>(root->QueryComponentByType(BundleProbe::GetClassRecordStatic()));
    ASSERT_NE(probe, nullptr);
    // Converting the PPtr to a pointer is what resolves it. Nothing in the test has dereferenced
    // b0's root before this, so the object has to come through b1's external reference.
    Object* target = probe->m_Target;
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetInstanceID(), ID(file0, 2));
    EXPECT_STREQ(target->GetName(), "b0Root");

    // An asset request of b1 hands its loads to the unused-asset collection once
    // done; its asset is in memory already, so it is not expanded.
    {
        // Filled in by hand and never queued. The manager still has to find it, as the two
        // collections before and after SetDone show.
        BundleAssetLoadOperation request(b1->GetInstanceID(), &GameObject::GetClassRecordStatic());
        request.m_AssetEntries.insert(b1->m_Container.begin(), b1->m_Container.end());
        request.m_AssetList.push_back(b1Root);
        dynamic_array<InstanceID> kept(MemLabel::TempAlloc);
        // Until SetDone the request's IDs are held back, although GetAsset can already answer.
        manager.CollectIDsOfFinishedLoads(kept);
        EXPECT_TRUE(kept.empty());
        EXPECT_EQ(request.GetAsset(), root);
        request.SetDone();
        manager.CollectIDsOfFinishedLoads(kept);
        EXPECT_EQ(std::vector<InstanceID>(kept.begin(), kept.end()), std::vector<InstanceID>{b1Root});
        // The same container entries asked for as Transform, with no asset listed, must give null
        // and not the game object stored under the path.
        BundleAssetLoadOperation transforms(b1->GetInstanceID(), &Transform::GetClassRecordStatic());
        transforms.m_AssetEntries.insert(b1->m_Container.begin(), b1->m_Container.end());
        EXPECT_EQ(transforms.GetAsset(), nullptr);
    }

    // Unloading the dependent bundle takes b1's objects, stream and name but leaves b0 untouched.
    // The archive handler stays too, because b0 is still mounted.
    Unload(b1);
    EXPECT_EQ(Object::IDToPointer(b1Root), nullptr);
    EXPECT_FALSE(m_Manager->IsStreamOpen(file1));
    EXPECT_TRUE(m_Manager->IsStreamOpen(file0));
    EXPECT_NE(Object::IDToPointer(ID(file0, 2)), nullptr);
    EXPECT_TRUE(ArchivesMounted());
    {
        OrderedReadWriteLock::AutoReadLock lock(manager.GetLock());
        EXPECT_EQ(manager.FindAssetBundleByName("b1"), nullptr);
    }
    // Objects kept alive stay in memory without their file.
    const InstanceID b0Root = ID(file0, 2);
    // Called directly because the fixture's Unload always destroys the objects as well. b0Root is
    // looked up first, since this call cuts the object's tie to its file.
    UnloadAssetBundle(b0, false);
    // b0 was loaded first and b1 is already off the list, so the front entry is b0.
    std::erase(m_Loaded, m_Loaded.front());
    EXPECT_FALSE(ArchivesMounted());
    ASSERT_NE(Object::IDToPointer(b0Root), nullptr);
    SerializedObjectIdentifier where;
    // Either a failed lookup or a negative file index counts as having no file.
    EXPECT_FALSE(m_Manager->InstanceIDToFileAndLocalID(b0Root, where) && where.fileIndex >= 0);

    // Created only now, so that the one entry expected is what the second unload of b0 logs.
    LogRecorder log;
    UnloadAssetBundle(dynamic_cast<AssetBundle*>(Object::IDToPointer(ID(file0, 1))), true);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Resource file has already been unloaded.");

    // A bundle unloaded can be loaded again.
    AssetBundle* again = LoadBundle(b1Path, "b1", 0);
    // b0 is no longer mounted at this point, so b1 also has to load, and its root come up, without
    // its dependency.
    ASSERT_NE(again, nullptr);
    EXPECT_NE(DereferenceInstanceID(ID(file1, 2)), nullptr);
}

// Each case but the first changes one thing in the b1 nodes; the first keeps them and gives a
// wrong CRC. All must end with their code, one logged message equal to the operation's own, no
// bundle ID, and no archive or stream left behind.
TEST_F(AssetBundleLoadTest, RefusalsEndInTheirCodeWithNothingMounted)
{
    struct Case
    {
        const char* name;
        std::vector<BundleNode> nodes;
        uint32_t crc;
        uint32_t code;
        std::string message;
    };
    std::vector<BundleNode> noSerializedFile = m_Prefabs.b1;
    // Flag 4 marks a serialized file, so the archive stays readable but has none to load.
    noSerializedFile[0].flags = 0;
    std::vector<BundleNode> escaping = m_Prefabs.b1;
    // The good first node stays in place: one bad path is enough to refuse the whole archive.
    escaping.push_back(BundleNode{"../x", 4, {1, 2, 3}});
    std::vector<BundleNode> absolute = m_Prefabs.b1;
    // Flags of 0 show that paths are also checked for nodes that are not serialized files.
    absolute.push_back(BundleNode{"/x", 0, {1}});
    // From here the path of the bundle's only node is changed, to hold a colon, a backslash and
    // then a "." component.
    std::vector<BundleNode> colon = m_Prefabs.b1;
    colon[0].path = "CAB-b1:x";
    std::vector<BundleNode> backslash = m_Prefabs.b1;
    backslash[0].path = "CAB-b1\\x";
    std::vector<BundleNode> dot = m_Prefabs.b1;
    dot[0].path = "CAB-b1/./x";
    // The mismatch message prints the calculated value, so the expected text needs the real CRC of
    // the same data.
    const uint32_t crc = ZlibCRC(BundleData(m_Prefabs.b1));
    const Case cases[] = {
        {"b1", m_Prefabs.b1, 0xdeadbeef, 2,
         Format("CRC Mismatch. Provided deadbeef, calculated %x from data. Will not load AssetBundle 'b1'", crc).c_str()},
        {"flags", noSerializedFile, 0, 5, "The AssetBundle 'flags' can't be loaded because it doesn't have serialized data."},
        {"escaping", escaping, 0, 4, "The 'escaping' file is not a valid AssetBundle."},
        {"absolute", absolute, 0, 4, "The 'absolute' file is not a valid AssetBundle."},
        {"colon", colon, 0, 4, "The 'colon' file is not a valid AssetBundle."},
        {"backslash", backslash, 0, 4, "The 'backslash' file is not a valid AssetBundle."},
        {"dot", dot, 0, 4, "The 'dot' file is not a valid AssetBundle."},
    };
    for (const Case& c : cases)
    {
        const std::string path = Write((std::string(c.name) + ".bundle").c_str(), c.nodes);
        LogRecorder log;
        // Only the CRC case (code 2) is refused while opening. The others open with 0 and are
        // turned down by the queued load.
        BundleLoad* operation = Load(path, c.name, c.crc, true, c.code == 2 ? -1 : 0);
        EXPECT_EQ(operation->GetResult(), c.code) << c.name;
        EXPECT_EQ(operation->GetBundleInstanceID(), 0) << c.name;
        EXPECT_EQ(std::string(operation->GetErrorMessage().c_str()), c.message);
        // Fatal, because the next line reads the first entry.
        ASSERT_EQ(log.Entries().size(), 1u) << c.name;
        EXPECT_EQ(log.Entries()[0].message, c.message);
        operation->Release();
        EXPECT_FALSE(ArchivesMounted()) << c.name;
        EXPECT_FALSE(m_Manager->IsStreamOpen("archive:/CAB-b1/CAB-b1")) << c.name;
    }

    // A first result is kept.
    BundleLoad operation("kept");
    // Code 5 comes without a text, so the message is the standard one for that code. The later
    // call with 2 and "other" must change neither the code nor the message.
    operation.SetResult(5);
    operation.SetResult(2, "other");
    EXPECT_EQ(operation.GetResult(), 5u);
    EXPECT_EQ(std::string(operation.GetErrorMessage().c_str()),
              "The AssetBundle 'kept' can't be loaded because it doesn't have serialized data.");
    // Setting a result is enough to be done; this operation was never queued.
    EXPECT_TRUE(operation.IsDone());
    // A code without a message of its own falls back to the internal error text.
    EXPECT_EQ(std::string(operation.GetResultMessage(42).c_str()), "The AssetBundle 'kept' can't be loaded because of internal error.");
    operation.Release();
}

TEST_F(AssetBundleLoadTest, ArchivesTheLoadCannotUseAreRefusedWhenOpened)
{
    const std::string streamed = Write("streamed.bundle", m_Prefabs.b1, kCompressionLzma, true);
    auto* operation = new BundleLoad("streamed");
    // Opening tells two failures apart: 1 for a streamed LZMA archive that exists but can't be
    // used, -1 for a missing file. Neither stops the same operation from opening a good archive
    // afterwards.
    EXPECT_EQ(operation->OpenArchive(streamed.c_str(), 0), 1);
    EXPECT_EQ(operation->GetArchive(), nullptr);
    EXPECT_EQ(operation->OpenArchive((m_Folder / "missing").c_str(), 0), -1);
    // An expected CRC of 0 reads nothing; a matching one says nothing.
    const std::string plain = Write("plain.bundle", m_Prefabs.b1, kCompressionLz4);
    EXPECT_EQ(operation->OpenArchive(plain.c_str(), 0), 0);
    // The archive is LZ4, so a count of 0 shows that opening did not decode its block.
    EXPECT_EQ(operation->GetArchive()->GetWholeBlockDecodeCount(), 0u);
    EXPECT_TRUE(operation->CheckCRC());
    // Set after opening, so that CheckCRC runs by itself here and not as part of OpenArchive.
    operation->SetExpectedCRC(ZlibCRC(BundleData(m_Prefabs.b1)));
    LogRecorder log;
    EXPECT_TRUE(operation->CheckCRC());
    EXPECT_EQ(operation->GetResult(), 0u);
    EXPECT_TRUE(log.Entries().empty());
    // The operation was never queued, so both references are dropped here: the one Load gives up
    // at its start and the one its caller releases.
    operation->Release();
    operation->Release();
}

// The second archive opens without trouble; the clash is found only by the queued load, which ends
// with code 7.
TEST_F(AssetBundleLoadTest, SameFilesTwiceKeepTheFirstBundle)
{
    const std::string path = Write("b1.bundle", m_Prefabs.b1);
    AssetBundle* first = LoadBundle(path, "b1", 0);
    ASSERT_NE(first, nullptr);
    LogRecorder log;
    BundleLoad* second = Load(path, "b1", 0);
    EXPECT_EQ(second->GetResult(), 7u);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message,
              "The AssetBundle 'b1' can't be loaded because another AssetBundle with the same files is already loaded.");
    // Releasing the refused operation must not unmount the archive or close the stream that the
    // first bundle still uses.
    second->Release();
    EXPECT_TRUE(ArchivesMounted());
    EXPECT_TRUE(m_Manager->IsStreamOpen("archive:/CAB-b1/CAB-b1"));
    {
        OrderedReadWriteLock::AutoReadLock lock(GetAssetBundleManager().GetLock());
        EXPECT_EQ(GetAssetBundleManager().FindAssetBundleByName("b1"), first);
    }
    // Dereferencing b1's root after the refusal shows that the first bundle's file can still be
    // read, not just that it is registered.
    EXPECT_NE(DereferenceInstanceID(ID("archive:/CAB-b1/CAB-b1", 2)), nullptr);
}

TEST_F(AssetBundleLoadTest, BundlesWithoutAUsableBundleObject)
{
    // A file of game objects only: under the checks a fresh bundle counts as
    // built for an older runtime and is unloaded with its objects.
    std::vector<BundleNode> plain = m_Prefabs.b0;
    std::vector<BundleNode> scene;
    ASSERT_TRUE(MakeSceneBundle(scene));
    // Puts the scene file, which holds the scene's root but no bundle object, under b0's node path
    // and flags.
    plain[0].bytes = scene[1].bytes;
    const std::string path = Write("plain.bundle", plain);
    {
        LogRecorder log;
        BundleLoad* operation = Load(path, "plain", 0);
        EXPECT_EQ(operation->GetResult(), 6u);
        EXPECT_EQ(std::string(operation->GetErrorMessage().c_str()),
                  "The AssetBundle 'plain' could not be loaded because it is not compatible with this newer version of the Korva runtime. "
                  "Rebuild the AssetBundle to fix this error.");
        EXPECT_EQ(log.Entries().size(), 1u);
        operation->Release();
        EXPECT_FALSE(ArchivesMounted());
        EXPECT_FALSE(m_Manager->IsStreamOpen("archive:/CAB-b0/CAB-b0"));
        // Looks at all objects alive, to show that the bundle object made for this load went away
        // with the refusal.
        dynamic_array<Object*> bundles(MemLabel::TempAlloc);
        Object::FindObjectsOfType(AssetBundle::GetClassRecordStatic(), bundles, false);
        EXPECT_TRUE(bundles.empty());
    }
    // Without them it is an empty bundle.
    AssetBundle* empty = LoadBundle(path, "plain", 0, false);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->m_Container.empty());
    // A bundle made afresh has a compatibility of 0, which fits its refusal as too old while the
    // checks are on.
    EXPECT_EQ(empty->m_RuntimeCompatibility, 0u);
    Unload(empty);

    // The oldest stored form loads with empty ranges once the checks are off.
    {
        auto& asset = static_cast<PreloadData&>(
            *CreateObjectFromClassRecord(&PreloadData::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        SerializedFileReferences references;
        // Maps the asset to file 0, local ID 2, which must match the ID it is added under below.
        // The bundle's two references to it are then written as references within the file.
        references.Map(asset, 0, 2);
        AssetBundleVersion1 old;
        old.m_Name = "old";
        old.m_Container.emplace("assets/a.asset", PPtr<Object>(&asset));
        old.m_MainAsset = PPtr<Object>(&asset);
        TypeTreeFileBuilder file(false);
        file.AddObject(1, AssetBundle::kClassID, "AssetBundle", old, references);
        file.AddObject(2, PreloadData::kClassID, "PreloadData", asset, references);
        const std::string serialized = m_Folder / "v1.assets";
        ASSERT_TRUE(file.Write(serialized));
        // The file holds the asset now, and the load creates its own object from there.
        DestroySingleObject(&asset);
        std::vector<BundleNode> nodes = {BundleNode{"CAB-old", 4, ReadBytes(serialized)}};
        const std::string bundlePath = Write("old.bundle", nodes);
        // The same archive is loaded twice: refused with the checks on, accepted with them off.
        // The second load also shows that the refused one let go of the files, or it would end
        // with code 7.
        BundleLoad* checked = Load(bundlePath, "old", 0);
        EXPECT_EQ(checked->GetResult(), 6u);
        checked->Release();
        AssetBundle* old1 = LoadBundle(bundlePath, "old", 0, false);
        ASSERT_NE(old1, nullptr);
        ASSERT_EQ(old1->m_Container.size(), 1u);
        dynamic_array<InstanceID> ids(MemLabel::TempAlloc);
        // True says that the asset is known to the bundle; its preload range is simply empty.
        EXPECT_TRUE(old1->GetPreloadData(ID("archive:/CAB-old/CAB-old", 2), ids));
        EXPECT_TRUE(ids.empty());
    }
}

TEST_F(AssetBundleLoadTest, CorruptBundleObjects)
{
    // A range past the preload table: the entry goes, with one error.
    std::vector<BundleNode> pastTable = m_Prefabs.b0;
    std::vector<uint8_t>& bytes = pastTable[0].bytes;
    const std::string path0 = "assets/b0.prefab";
    // The stored path serves as a landmark in the serialized bytes, and both corruptions are
    // placed relative to it.
    const auto at = std::search(bytes.begin(), bytes.end(), path0.begin(), path0.end());
    ASSERT_NE(at, bytes.end());
    const size_t pathAt = static_cast<size_t>(at - bytes.begin());
    // The path has 16 characters, a multiple of four, so no padding follows. Skipping it and the
    // 4-byte preload index gives pathAt + 20, the low byte of the size. Writing 9 there stretches
    // a range that covered four objects past the end of the table.
    const size_t sizeAt = pathAt + 16 + 4; // after the path: preload index, then size
    bytes[sizeAt] = 9;
    {
        LogRecorder log;
        AssetBundle* bundle = LoadBundle(Write("past.bundle", pastTable), "past", 0);
        ASSERT_NE(bundle, nullptr);
        EXPECT_TRUE(bundle->m_Container.empty());
        ASSERT_EQ(log.Entries().size(), 1u);
        // The message names the bundle as stored, 'b0', not 'past', the name it was loaded under.
        EXPECT_NE(log.Entries()[0].message.find("'b0'"), std::string::npos) << log.Entries()[0].message;
        Unload(bundle);
    }
    // A container count of 2^31: a corruption report and no bundle.
    std::vector<BundleNode> huge = m_Prefabs.b0;
    std::vector<uint8_t>& hugeBytes = huge[0].bytes;
    // The 4-byte length of the path comes just before its characters, and the 4-byte entry count
    // before that, hence 8 back. pathAt still holds because both vectors are copies of the same
    // nodes. The next check confirms the count of one entry.
    const size_t countAt = pathAt - 8;
    ASSERT_EQ(hugeBytes[countAt], 1);
    // The bytes become 00 00 00 80, which is 0x80000000 or 2^31 in little-endian order.
    hugeBytes[countAt] = 0;
    hugeBytes[countAt + 3] = 0x80;
    LogRecorder log;
    BundleLoad* operation = Load(Write("huge.bundle", huge), "huge", 0);
    EXPECT_EQ(operation->GetResult(), 6u);
    bool reported = false;
    // Other messages may be logged too, so the report is searched for and the entries are not
    // counted.
    for (const auto& entry : log.Entries())
        reported = reported || entry.message.find("'archive:/CAB-b0/CAB-b0' is corrupted") != std::string::npos;
    EXPECT_TRUE(reported);
    operation->Release();
    EXPECT_FALSE(ArchivesMounted());
}

// Every case ends with code 6, so only the message tells a type mismatch from a file that passed
// the type check and failed later.
TEST_F(AssetBundleLoadTest, TypeHashesAreCheckedForFilesWithoutTypeTrees)
{
    // The build settings list a hash for GameObject and one for a script; an
    // unlisted class or script counts as the all-zero hash.
    Hash128 listed;
    listed.u64[0] = 1;
    Hash128 script;
    script.u64[1] = 7;
    auto& settings = static_cast<BuildSettings&>(
        *CreateObjectFromClassRecord(&BuildSettings::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    settings.runtimeClassHashes.push_back({&GameObject::GetClassRecordStatic(), listed});
    settings.scriptHashes.push_back({script, listed});
    // The lists were filled by hand, so they are sorted before the load gets to see them.
    settings.SortHashes();
    SetGameManagerInTable(BuildSettings::kManagerTableIndex, &settings);

    const std::string passes = "The AssetBundle 'hashes' could not be loaded because it is not compatible with this newer version of the "
                               "Korva runtime. Rebuild the AssetBundle to fix this error.";
    const std::string classes = "The AssetBundle 'hashes' could not be loaded because it contains run-time classes of incompatible "
                                "version. Rebuild the AssetBundle to fix this error.";
    const std::string scripts = "The AssetBundle 'hashes' could not be loaded because it references scripts that are not compatible with "
                                "the currently loaded ones. Rebuild the AssetBundle to fix this error.";
    struct Case
    {
        int32_t classID;
        Hash128 scriptID;
        Hash128 stored;
        // A reference to one of the three strings above, which outlive the table.
        const std::string& message;
    };
    // GameObject (1) is listed, so its hash passes and a zero hash fails. Class 4 is unlisted and
    // counts as zero, so the results turn round. For 114 the script decides: the listed script
    // passes with its hash, while an ID that isn't listed counts as zero, does not match the
    // stored hash and gives the script message.
    const Case cases[] = {
        {1, Hash128(), listed, passes},  {1, Hash128(), Hash128(), classes}, {4, Hash128(), Hash128(), passes},
        {4, Hash128(), listed, classes}, {114, script, listed, passes},      {114, listed, listed, scripts},
    };
    std::vector<BundleNode> nodes = m_Prefabs.b0;
    SerializedFileWriterSettings writerSettings;
    writerSettings.typeTrees = false;
    for (const Case& c : cases)
    {
        SerializedFileWriter writer(writerSettings);
        SerializedFileWriterType type;
        type.classID = c.classID;
        type.scriptID = c.scriptID;
        type.oldTypeHash = c.stored;
        writer.AddObject(1, writer.AddType(type, nullptr), {0, 0, 0, 0});
        // Overwrites the bytes of b0's node each round and keeps its path, so each refused file
        // has to be let go before the next load.
        ASSERT_TRUE(writer.Write(nodes[0].bytes));
        BundleLoad* operation = Load(Write("hashes.bundle", nodes), "hashes", 0);
        // A passing file goes on to the bundle object, which it lacks.
        EXPECT_EQ(operation->GetResult(), 6u);
        EXPECT_EQ(std::string(operation->GetErrorMessage().c_str()), c.message) << c.classID;
        operation->Release();
        EXPECT_FALSE(ArchivesMounted());
    }
    // Taken out of the table before it is destroyed, so that the table never points to a dead
    // object.
    SetGameManagerInTable(BuildSettings::kManagerTableIndex, nullptr);
    DestroySingleObject(&settings);
}

TEST_F(AssetBundleLoadTest, SceneBundleLoadsThroughTheSceneManager)
{
    std::vector<BundleNode> nodes;
    ASSERT_TRUE(MakeSceneBundle(nodes));
    CreateRuntimeSceneManager();
    ASSERT_TRUE(GetRuntimeSceneManager().CreateAndActivateEmptyScene());
    AssetBundle* bundle = LoadBundle(Write("level1.bundle", nodes), "level1", 0);
    ASSERT_NE(bundle, nullptr);
    // The bundle object is at 2 here because the preload data takes 1; in the prefab bundles it is
    // at 1.
    EXPECT_EQ(bundle->GetInstanceID(), ID("archive:/BuildPlayer-Level1/BuildPlayer-Level1.sharedAssets", 2));
    EngineString scenePath;
    EngineString filePath;
    // The short name "Level1" must lead both to the scene's project path and to its file inside
    // the mounted archive.
    ASSERT_TRUE(GetAssetBundleManager().GetSceneFilePath("Level1", scenePath, filePath));
    EXPECT_EQ(std::string(scenePath.c_str()), "Assets/Scenes/Level1.korva");
    EXPECT_EQ(std::string(filePath.c_str()), "archive:/BuildPlayer-Level1/BuildPlayer-Level1");

    // Loads by name, with -1 as the index, and additively, so the empty active scene stays beside
    // the new one.
    LoadSceneOperation* load = GetRuntimeSceneManager().LoadSceneAsync("Level1", -1, kSceneLoadAdditive, false);
    ASSERT_NE(load, nullptr);
    EXPECT_GT(RunPreloadFrames(*load), 0);
    load->Release();
    bool found = false;
    for (KorvaScene* scene : GetRuntimeSceneManager().GetScenes())
    {
        // The empty scene created above is in this list too, so the loaded one is picked by its
        // path.
        if (scene->GetPath() != "Assets/Scenes/Level1.korva")
            continue;
        for (Transform* root = scene->GetRoots().GetFirst(); root != nullptr; root = scene->GetRoots().GetNext(*root))
            found = found || std::string(root->GetGameObject().GetName()) == "Level1Root";
    }
    EXPECT_TRUE(found);
    // The scene's objects go with the world, before the bundle's unload.
    DestroyPreloadManager();
    // This order clears loading scenes, then the world, then the scene manager. The bundle is
    // still in m_Loaded and goes last, in TearDown.
    GetRuntimeSceneManager().AbortLoadingScenes();
    DestroyWorldAndUnload();
    DestroyRuntimeSceneManager();
}
