// Batch and whole-file loads, following references while loading, reloading,
// and the lock order.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Persistence/LoadedObjectQueue.h"
#include "tools/TestSupport/SceneFiles.h"

namespace
{
using namespace PersistenceTests;

// Progress callback that counts its calls; userData must point to an int that outlives the load.
void CountObject(Object*, void* userData)
{
    ++*static_cast<int*>(userData);
}

// Gives each test two files that refer to each other's objects, and destroys whatever the test
// left alive. Loading itself is left to the tests, since SetUp only writes the files.
class LoadingTest : public PersistentManagerFixture
{
protected:
    void SetUp() override
    {
        PersistentManagerFixture::SetUp();
        // assets: shared assets 1-3; following asset 4 -> 1; following asset 5 -> 6
        // of "other.assets" (an asset there).
        FileBuilder assets(false);
        // This becomes external reference 1 of the file, the index that Ref(1, 6) below relies on.
        // Index 0 means the file itself, as in Ref(0, 1).
        assets.AddReference(PathOf("other.assets").c_str());
        for (int64_t id = 1; id <= 3; ++id)
        {
            SharedAsset asset(MemLabel::BaseObject, kCreateObjectDefault);
            asset.m_Name = "asset" + std::to_string(id);
            assets.Add(id, kSharedAssetClassID, "SharedAsset", asset);
        }
        FollowingAsset near(MemLabel::BaseObject, kCreateObjectDefault);
        near.m_Other = PPtr<Object>(Ref(0, 1));
        assets.Add(4, kFollowingAssetClassID, "FollowingAsset", near);
        FollowingAsset far(MemLabel::BaseObject, kCreateObjectDefault);
        far.m_Other = PPtr<Object>(Ref(1, 6));
        far.m_Value = 11;
        assets.Add(5, kFollowingAssetClassID, "FollowingAsset", far);
        ASSERT_TRUE(assets.Write(PathOf("assets")));
        FileBuilder other(false);
        SharedAsset asset(MemLabel::BaseObject, kCreateObjectDefault);
        asset.m_Name = "far";
        other.Add(6, kSharedAssetClassID, "SharedAsset", asset);
        ASSERT_TRUE(other.Write(PathOf("other.assets")));
        m_Assets = PathOf("assets");
    }

    void TearDown() override
    {
        // The switches and the counter are static, so a test that sets them would change how the
        // next test's objects read.
        FollowingAsset::s_Threaded = false;
        FollowingAsset::s_ReadNow = false;
        FollowingAsset::s_Reads = 0;
        dynamic_array<Object*> alive(MemLabel::TempAlloc);
        // The living objects are collected into a list first, so destroying them does not disturb
        // the search. This has to happen before the base class takes the fixture down.
        Object::FindObjectsOfType(Object::GetClassRecordStatic(), alive, false);
        for (Object* object : alive)
            DestroySingleObject(object);
        PersistentManagerFixture::TearDown();
    }

    // Gives the identifier of an object in "assets", assigning one on first use. It does not load
    // the object.
    InstanceID IDOf(int64_t localID) { return m_Manager->InstanceIDFromPathAndLocalID(m_Assets.c_str(), localID); }

    std::string m_Assets;
};

TEST_F(LoadingTest, BatchSkipsWhatIsAliveButAdvancesTheProgress)
{
    // Following the reference loads object 1 fully, so the batch below meets an object that is
    // already alive.
    ASSERT_NE(static_cast<Object*>(PPtr<Object>(IDOf(1))), nullptr);

    float output = -1;
    int read = 0;
    LoadProgress progress;
    progress.output = &output;
    progress.scale = 0.9f;
    progress.total = 4;
    progress.callbacks.push_back(LoadProgress::Callback{&CountObject, &read});
    // One entry of each kind: alive, loadable, the null identifier, and an identifier that belongs
    // to no file. Only the second causes a read, yet all four count as progress, so the output
    // ends at 4 / 4 * 0.9.
    const InstanceID ids[] = {IDOf(1), IDOf(2), 0, 123456};
    m_Manager->LoadObjectsThreaded(ids, 4, progress);
    EXPECT_EQ(read, 1) << "only the object that was neither alive nor awaiting";
    EXPECT_EQ(progress.current, 4);
    EXPECT_FLOAT_EQ(output, 0.9f);
    EXPECT_EQ(m_Manager->GetAwaitingCount(), 1u);
    ASSERT_NE(m_Manager->FindObjectAwaitingIntegration(IDOf(2)), nullptr);

    // Following a reference to it on the main thread integrates it without a read.
    Object* awaiting = m_Manager->FindObjectAwaitingIntegration(IDOf(2));
    // The conversion to a pointer does the integration: the object that was waiting is handed out
    // itself, not a second copy, and it leaves the awaiting map.
    Object* second = PPtr<Object>(IDOf(2));
    EXPECT_EQ(second, awaiting);
    EXPECT_EQ(Object::IDToPointer(IDOf(2)), second);
    EXPECT_EQ(m_Manager->GetAwaitingCount(), 0u);

    // A fresh progress has total 0, which must not lead to a division by zero. The output still
    // holds 0.9 from the batch above, so reading 1 shows that it was written.
    LoadProgress empty;
    empty.output = &output;
    const InstanceID third[] = {IDOf(3)};
    m_Manager->LoadObjectsThreaded(third, 1, empty);
    EXPECT_EQ(output, 1.0f) << "with total 0 the progress reads 1";
}

TEST_F(LoadingTest, WholeFileLoadWithEmptyListLeavesNoBlock)
{
    // New identifiers are handed out in steps of 2. The first one is taken before the load, so
    // that a block reserved during the load would show up as a gap before the next one.
    const InstanceID before = IDOf(1);
    dynamic_array<int64_t> localIDs(MemLabel::TempAlloc);
    dynamic_array<InstanceID> instanceIDs(MemLabel::TempAlloc);
    LoadProgress progress;
    // The count 0 asks for nothing, even with the preallocation flag set. That differs from -1,
    // which loads everything in the file.
    EXPECT_EQ(
        m_Manager->LoadFileCompletely(m_Assets.c_str(), localIDs, instanceIDs, 0, PersistentManager::kLoadFlagPreallocateBlock, progress),
        0);
    EXPECT_EQ(m_Manager->GetAwaitingCount(), 0u);
    EXPECT_EQ(IDOf(2), before + 2) << "no identifiers were set aside";
    EXPECT_EQ(m_Manager->LoadFileCompletely(PathOf("missing").c_str(), localIDs, instanceIDs, -1, 0, progress), 1);
}

TEST_F(LoadingTest, UnproducibleObjectsAreReportedAndSkipped)
{
    LogCapture log;
    const std::string path = PathOf("stripped");
    // The file itself is valid and only the class of its single object is unknown, so the load
    // still returns 0 and the loss shows up in the log alone.
    ASSERT_TRUE(WriteTestFile(path, {TestFileObject{2, kUnregisteredClassID, {}}}));
    dynamic_array<int64_t> localIDs(MemLabel::TempAlloc);
    localIDs.push_back(2);
    dynamic_array<InstanceID> instanceIDs(MemLabel::TempAlloc);
    LoadProgress progress;
    EXPECT_EQ(m_Manager->LoadFileCompletely(path.c_str(), localIDs, instanceIDs, 1, 0, progress), 0);
    EXPECT_EQ(log.Count("Could not produce class with ID 341.\nThis could be caused by a class being stripped"), 1);
    EXPECT_EQ(m_Manager->GetAwaitingCount(), 0u);
}

TEST_F(LoadingTest, ReferencesFollowedDuringAReadAreReadAtTheEndOfTheBatch)
{
    FollowingAsset::s_Threaded = true;
    // Only object 5 is requested, but it refers to object 6 of the other file. Two objects are
    // therefore waiting after the batch: the requested one and the one it refers to.
    const InstanceID ids[] = {IDOf(5)};
    LoadProgress progress;
    m_Manager->LoadObjectsThreaded(ids, 1, progress);
    EXPECT_EQ(m_Manager->GetAwaitingCount(), 2u);
    // The result is cast before it is checked, which is fine for a null pointer, since static_cast
    // keeps it null.
    FollowingAsset* far = static_cast<FollowingAsset*>(m_Manager->FindObjectAwaitingIntegration(IDOf(5)));
    ASSERT_NE(far, nullptr);
    ASSERT_NE(far->m_Followed, nullptr) << "the other file's object was produced at once";
    SharedAsset* target = static_cast<SharedAsset*>(m_Manager->FindObjectAwaitingIntegration(far->m_Other.GetInstanceID()));
    ASSERT_EQ(target, far->m_Followed) << "and read before the batch ended";
    EXPECT_EQ(target->m_Name, "far");
}

TEST_F(LoadingTest, AShellReadOnDemandIsReadOnceWithTheBatchsPersistence)
{
    // 1 -> 2 described after it, 2 -> 1 being read further up the stack.
    FileBuilder scene(false);
    FollowingAsset first(MemLabel::BaseObject, kCreateObjectDefault);
    // Both objects are in the same file, so both references use file index 0. Object 1 points to 2
    // and object 2 points back to 1, which makes a cycle that is read from the first object on.
    first.m_Other = PPtr<Object>(Ref(0, 2));
    first.m_Value = 1;
    scene.Add(1, kFollowingAssetClassID, "FollowingAsset", first);
    FollowingAsset second(MemLabel::BaseObject, kCreateObjectDefault);
    second.m_Other = PPtr<Object>(Ref(0, 1));
    second.m_Value = 2;
    scene.Add(2, kFollowingAssetClassID, "FollowingAsset", second);
    const std::string path = PathOf("cycle");
    ASSERT_TRUE(scene.Write(path));
    FollowingAsset::s_Threaded = true;
    FollowingAsset::s_ReadNow = true;
    // The counter must start at zero here, because the test checks the exact number of reads.
    FollowingAsset::s_Reads = 0;

    dynamic_array<int64_t> localIDs(MemLabel::TempAlloc);
    dynamic_array<InstanceID> instanceIDs(MemLabel::TempAlloc);
    LoadProgress progress;
    // With -1 the empty lists are outputs: the load fills them with the objects it found, in the
    // same order as the file's table, so index 0 is object 1 and index 1 is object 2.
    ASSERT_EQ(
        m_Manager->LoadFileCompletely(path.c_str(), localIDs, instanceIDs, -1, PersistentManager::kLoadFlagPreallocateBlock, progress), 0);
    ASSERT_EQ(instanceIDs.size(), 2u);
    EXPECT_EQ(FollowingAsset::s_Reads, 2) << "the file's loop does not read again what a reference read";
    auto* one = static_cast<FollowingAsset*>(m_Manager->FindObjectAwaitingIntegration(instanceIDs[0]));
    auto* two = static_cast<FollowingAsset*>(m_Manager->FindObjectAwaitingIntegration(instanceIDs[1]));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    // Each object holds the other's pointer although neither could be finished first. That works
    // because an object exists before its data is read, so a reference can be given a pointer to
    // it early.
    EXPECT_EQ(one->m_Followed, two);
    EXPECT_EQ(two->m_Followed, one);
    EXPECT_EQ(two->m_Value, 2) << "read while the first one was";
    EXPECT_FALSE(two->IsPersistent()) << "read as an object of the scene's block, like the first";
    EXPECT_FALSE(one->IsPersistent());
    // Nothing to read for an object that is not awaiting.
    EXPECT_EQ(m_Manager->ReadAwaitingObjectNow(123456), nullptr);
}

TEST_F(LoadingTest, DereferencingWhileAFileIsReadIsRefused)
{
    LogCapture log;
    // Object 4 is loaded by following a reference on the main thread, without s_Threaded. Its own
    // reference to object 1 is then followed in the middle of the read, which is the case that
    // must be refused.
    FollowingAsset* near = static_cast<FollowingAsset*>(static_cast<Object*>(PPtr<Object>(IDOf(4))));
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(near->m_Followed, nullptr);
    EXPECT_EQ(log.Count("Recursive Serialization is not supported. You can't dereference a PPtr while loading."), 1);
    EXPECT_EQ(Object::IDToPointer(IDOf(1)), nullptr) << "the referenced object stays unloaded";
    EXPECT_NE(static_cast<Object*>(near->m_Other), nullptr) << "and loads once the read is over";
}

TEST_F(LoadingTest, ReloadingReadsTheStoredStateAgain)
{
    LogCapture log;
    SharedAsset* asset = static_cast<SharedAsset*>(static_cast<Object*>(PPtr<Object>(IDOf(2))));
    ASSERT_NE(asset, nullptr);
    // The change is made in memory only. Getting the stored name "asset2" back shows that the
    // reload read the file again into the same object.
    asset->m_Name = "changed";
    EXPECT_TRUE(m_Manager->ReloadFromDisk(asset));
    EXPECT_EQ(asset->m_Name, "asset2");

    // The identifier 0 asks for a runtime object that has no place in any file, so there is
    // nothing to reload it from.
    Object* runtime = CreateObjectFromClassRecord(&SharedAsset::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault);
    EXPECT_FALSE(m_Manager->ReloadFromDisk(runtime));
    EXPECT_EQ(log.Count("Trying to reload asset from disk that is not stored on disk"), 1);
    // Detached with mode 1, the file no longer delivers object 3. A new object made under the same
    // identifier must not pick up the stored state either.
    m_Manager->DetachObjectFromFile(IDOf(3), 1);
    Object* detached =
        CreateObjectFromClassRecord(&SharedAsset::GetClassRecordStatic(), IDOf(3), MemLabel::BaseObject, kCreateObjectDefault);
    EXPECT_FALSE(m_Manager->ReloadFromDisk(detached)) << IDOf(3);
}

// Records what the loader passes to PrepareForRead, so a test can check the binding after the
// load.
class ScriptRecorder : public ScriptBehaviourLoadHooks
{
public:
    void PrepareForRead(Object& behaviour, InstanceID scriptInstanceID, Object* script) override
    {
        m_Behaviour = behaviour.GetInstanceID();
        m_Script = scriptInstanceID;
        m_ScriptObject = script;
    }
    InstanceID m_Behaviour = 0;
    InstanceID m_Script = 0;
    // Starts as a pointer that is not null, so that finding null later proves the hook ran and was
    // given no script. It must not be dereferenced.
    Object* m_ScriptObject = reinterpret_cast<Object*>(1);
};

TEST_F(LoadingTest, ScriptBehavioursAreBoundToTheirScriptBeforeTheyAreRead)
{
    SerializedFileWriter writer;
    // The script is named as object 9 of this same file, but no such object is written below. The
    // reference still gets an instance identifier, while the script pointer stays null.
    LocalSerializedObjectIdentifier script;
    script.localSerializedFileIndex = 0;
    script.localIdentifierInFile = 9;
    writer.AddScriptType(script);
    SerializedFileWriterType type;
    type.classID = 114;
    // Index into the script type table, whose only entry is the one added above.
    type.scriptTypeIndex = 0;
    TypeTree tree;
    ScriptFields fields;
    BuildObjectTypeTree(fields, "MonoBehaviour", tree);
    std::vector<uint8_t> objectBytes;
    ASSERT_TRUE(WriteObjectBytes(fields, objectBytes));
    const uint32_t typeIndex = writer.AddType(type, &tree);
    writer.AddObject(3, typeIndex, objectBytes, 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    const std::string path = PathOf("scripted");
    ASSERT_TRUE(WriteSerializedFileToDisk(path.c_str(), bytes));

    ScriptRecorder hooks;
    SetScriptBehaviourLoadHooks(&hooks);
    const InstanceID behaviour = m_Manager->InstanceIDFromPathAndLocalID(path.c_str(), 3);
    Object* loaded = PPtr<Object>(behaviour);
    // Cleared before the assertions, because a failing ASSERT leaves the function at once and the
    // hooks are a local of this test.
    SetScriptBehaviourLoadHooks(nullptr);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(hooks.m_Behaviour, behaviour);
    EXPECT_EQ(hooks.m_Script, m_Manager->InstanceIDFromPathAndLocalID(path.c_str(), 9));
    EXPECT_EQ(hooks.m_ScriptObject, nullptr) << "the script is not in memory";
}

TEST_F(LoadingTest, TakenObjectsLeaveTheAwaitingMapForTheQueue)
{
    const InstanceID ids[] = {IDOf(1), IDOf(2)};
    LoadProgress progress;
    m_Manager->LoadObjectsThreaded(ids, 2, progress);
    LoadedObjectQueue queue(MemLabel::TempAlloc);
    // 424242 was never loaded and is passed over. Object 1 is loaded but not asked for, so it
    // keeps waiting while object 2 moves to the queue.
    const InstanceID taken[] = {IDOf(2), 424242};
    m_Manager->TakeLoadedObjects(taken, 2, queue);
    EXPECT_EQ(queue.GetObjectCount(), 1u);
    EXPECT_EQ(m_Manager->GetAwaitingCount(), 1u);
    EXPECT_EQ(m_Manager->FindObjectAwaitingIntegration(IDOf(2)), nullptr);
    queue.RegisterAll();
    queue.AwakeAll(kDidLoadFromDisk, false);
    EXPECT_NE(Object::IDToPointer(IDOf(2)), nullptr);
}

#ifndef NDEBUG
TEST_F(LoadingTest, TakingTheManagerLockInsideTheIntegrationLockIsReported)
{
    LogCapture log;
    // The permitted order: manager lock first, then integration lock, released in reverse. This
    // half runs in the test process itself and has to leave both locks free.
    m_Manager->Lock();
    m_Manager->LockIntegration();
    m_Manager->Lock(); // held already: recursion is in order
    m_Manager->Unlock();
    m_Manager->UnlockIntegration();
    m_Manager->Unlock();
    EXPECT_EQ(log.Count("manager lock was taken while the integration lock was held"), 0);

    // The statement runs in a child process, so the locks it takes do not stay held in the test
    // process when the check ends it.
    EXPECT_DEATH(
        {
            m_Manager->LockIntegration();
            m_Manager->Lock();
        },
        "the manager lock was taken while the integration lock was held");
}

// The object model's lock is part of the same order.
TEST_F(LoadingTest, TakingTheIntegrationLockInsideTheObjectCreationLockIsReported)
{
    // The object-creation lock comes last in the order, so taking the integration lock while
    // holding it must end the process as well.
    EXPECT_DEATH(
        {
            LockObjectCreation();
            m_Manager->LockIntegration();
        },
        "the integration lock was taken while the object-creation lock was held");
}
#endif
} // namespace
