// The road of the player's data: both passes over the global managers, then a
// scene read whole on a loading thread while the main thread integrates it in
// slices, then a reference followed into a shared-assets file that opens on
// demand. Little-endian, big-endian and an older stored layout give the same
// objects.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Managers/GlobalManagers.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Persistence/LoadedObjectQueue.h"
#include "Runtime/Threads/Thread.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/SceneFiles.h"

namespace
{
using namespace PersistenceTests;

// Runs one long test over player data written in three stored forms, with the same expectations
// for each. The environment prepares the manager context, while the fixture writes fresh data and
// installs the preload query for each run. The test loads the managers, then starts a thread that
// reads the scene and fills a queue, which the test's own thread empties meanwhile. Only after
// that thread has ended are the objects checked, from the root game object through the transforms
// to a component and its asset.
void RegisterClasses(ClassRegistry& registry)
{
    RegisterPersistenceTestClasses(registry);
}

class SceneEnvironment : public PersistenceEnvironment
{
public:
    SceneEnvironment() : PersistenceEnvironment(&RegisterClasses) {}

protected:
    void AfterStartup() override
    {
        InitializeGameManagerContext();
        RegisterGameManagerTransferFunctions();
    }
    void BeforeShutdown() override { UnregisterGameManagerTransferFunctions(); }
};

const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new SceneEnvironment());

// Answers which assets a preload object names. An object of another class adds nothing, and that
// check is what makes the cast below valid.
void ListPreloadedAssets(Object& preloadData, dynamic_array<InstanceID>& out)
{
    if (!preloadData.IsDerivedFrom(TestPreloadData::GetClassRecordStatic()))
        return;
    for (const PPtr<Object>& asset : static_cast<TestPreloadData&>(preloadData).m_Assets)
        out.push_back(asset.GetInstanceID());
}

struct Variant
{
    const char* name;
    bool bigEndian;
    bool extraField;
};

// Shared by the two threads. Only done is atomic: the loading thread writes the plain fields
// before setting it, and the test reads them after WaitForExit. result starts at -1, so a load
// that never ran cannot pass for the 0 of success.
struct LoadingThreadWork
{
    PersistentManager* manager;
    TestIntegrationQueue* queue;
    float progress = 0;
    int32_t result = -1;
    std::atomic<bool> done{false};
};

void* LoadSceneOnLoadingThread(void* userData)
{
    LoadingThreadWork& work = *static_cast<LoadingThreadWork*>(userData);
    dynamic_array<int64_t> localIDs(MemLabel::TempAlloc);
    dynamic_array<InstanceID> instanceIDs(MemLabel::TempAlloc);
    LoadProgress progress;
    progress.output = &work.progress;
    work.result =
        work.manager->LoadFileCompletely("level0", localIDs, instanceIDs, -1, PersistentManager::kLoadFlagPreallocateBlock, progress);
    work.manager->QueueObjectsForIntegration(*work.queue);
    // Must come last: the integrating loop ends once done is set and the queue is empty, so
    // setting it before the objects are queued could end the loop too early.
    work.done.store(true);
    return nullptr;
}

// Converting the reference to a pointer can load the object it names. A missing object and one of
// another class both give null, so the callers' null checks cover the type as well.
template <class T> T* Find(const PPtr<Object>& reference)
{
    Object* object = reference;
    return object != nullptr && object->IsDerivedFrom(T::GetClassRecordStatic()) ? static_cast<T*>(object) : nullptr;
}

class SceneLoadingTest : public PlayerDataFolderFixture, public ::testing::WithParamInterface<Variant>
{
protected:
    void SetUp() override
    {
        PlayerDataFolderFixture::SetUp();
        SetPreloadDataAssetQuery(&ListPreloadedAssets);
        // A fatal failure here skips the test body, but googletest still calls TearDown, which
        // takes the query out again.
        ASSERT_TRUE(WritePlayerData(m_Folder.Path(), GetParam().bigEndian, GetParam().extraField));
        AwakeLog::Order().clear();
    }

    void TearDown() override
    {
        PlayerDataFolderFixture::TearDown();
        SetPreloadDataAssetQuery(nullptr);
        AwakeLog::Order().clear();
    }
};

TEST_P(SceneLoadingTest, PlayerDataLoadsIntoTheSameObjects)
{
    // Captures from before the first load, so the two counts at the end cover managers, scene and
    // asset.
    LogCapture log;

    // The global managers, in two passes.
    EXPECT_EQ(std::string(LoadGlobalManagersFirstPass("globalgamemanagers").c_str()), "");
    const int firstPass[] = {0, 1, 10, 6, 11, 19};
    for (int index = 0; index < ManagerContext::kManagerCount; ++index)
    {
        // Checks each index, not just the six listed, so a manager that arrives a pass too early
        // fails as well.
        const bool loaded = std::find(std::begin(firstPass), std::end(firstPass), index) != std::end(firstPass);
        EXPECT_EQ(HasManagerAtIndex(index), loaded) << index;
    }
    EXPECT_EQ(std::string(LoadGlobalManagersSecondPass("globalgamemanagers", "globalgamemanagers.assets", ~0u).c_str()), "");
    for (int index : {2, 3, 7, 8, 16, 22})
        EXPECT_TRUE(HasManagerAtIndex(index)) << index;
    for (int index : {15, 17, 18, 23, 24, 25, 26, 27})
        EXPECT_FALSE(HasManagerAtIndex(index)) << index;
    EXPECT_TRUE(GetManagerByIndex(7)->IsDerivedFrom(*FindClassByName("TimeManager")));
    for (int64_t asset : {2, 3})
    {
        SharedAsset* loaded = Find<SharedAsset>(PPtr<Object>(m_Manager->InstanceIDFromPathAndLocalID("globalgamemanagers.assets", asset)));
        ASSERT_NE(loaded, nullptr) << asset;
        EXPECT_EQ(loaded->m_Name, asset == 2 ? "Preloaded" : "Other");
        EXPECT_TRUE(loaded->IsPersistent());
    }
    EXPECT_EQ(m_Manager->GetAwaitingCount(), 0u);

    // The scene: read on the loading thread, integrated here in slices.
    AwakeLog::Order().clear();
    TestIntegrationQueue queue;
    LoadingThreadWork work;
    work.manager = m_Manager;
    work.queue = &queue;
    Thread loadingThread;
    // The thread uses work and queue by pointer, and both live on this stack. No fatal assertion
    // may stand between here and WaitForExit, as it would return while the thread may still be
    // using them.
    ASSERT_TRUE(loadingThread.Run(&LoadSceneOnLoadingThread, &work));
    int frames = 0;
    // done must be tested before the queue. Once it is set nothing more is pushed, so an empty
    // queue is final. Tested the other way round, the queue could be seen empty, then be filled,
    // then done be seen set, and objects would be left behind.
    while (!work.done.load() || !queue.Empty())
    {
        queue.IntegrateTimeSliced(*m_Manager, 2);
        ++frames;
    }
    loadingThread.WaitForExit();
    ASSERT_EQ(work.result, 0);
    EXPECT_EQ(work.progress, 1.0f);
    // A transform's awake may integrate its father before the queue reaches it.
    EXPECT_GE(queue.Integrated(), 7);
    // Seven objects in slices of two take four rounds. Rounds that find the queue empty while the
    // file is still being read count too, so only a lower bound holds.
    EXPECT_GE(frames, 4) << "integration is cut into slices";
    EXPECT_EQ(m_Manager->GetAwaitingCount(), 0u);

    // Managers first, script behaviours last: the queue holds the bucket order.
    const std::vector<InstanceID> pushed = queue.Pushed();
    // Three game objects, three transforms, one component and one script behaviour.
    ASSERT_EQ(pushed.size(), 8u);
    LoadedObjectQueue buckets(MemLabel::TempAlloc);
    int previousBucket = -1;
    for (InstanceID id : pushed)
    {
        Object* object = Object::IDToPointer(id);
        ASSERT_NE(object, nullptr);
        const int bucket = buckets.GetBucket(object->GetClassRecord());
        EXPECT_GE(bucket, previousBucket);
        previousBucket = bucket;
        EXPECT_FALSE(object->IsPersistent()) << "a block-loaded scene lives on as run-time objects";
    }
    EXPECT_EQ(buckets.GetBucket(Object::IDToPointer(pushed.back())->GetClassRecord()), 13);
    EXPECT_EQ(AwakeLog::WrongModeCount(), 0);
    // The log was cleared after the managers loaded, so anything that awoke before the scene is
    // not counted.
    ASSERT_EQ(AwakeLog::Order().size(), 7u) << "every recording object awoke once";

    // Fields and hierarchy, from the root game object down.
    SceneGameObject* root = nullptr;
    dynamic_array<Object*> gameObjects(MemLabel::TempAlloc);
    Object::FindObjectsOfType(SceneGameObject::GetClassRecordStatic(), gameObjects, true);
    ASSERT_EQ(gameObjects.size(), 3u);
    for (Object* object : gameObjects)
    {
        SceneGameObject* gameObject = static_cast<SceneGameObject*>(object);
        EXPECT_TRUE(gameObject->m_ThreadedAwake);
        if (gameObject->m_Name == "Root")
            root = gameObject;
    }
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->m_IsActive);
    ASSERT_EQ(root->m_Components.size(), 1u);
    SceneTransform* rootTransform = Find<SceneTransform>(root->m_Components[0]);
    ASSERT_NE(rootTransform, nullptr);
    EXPECT_EQ(static_cast<Object*>(rootTransform->m_GameObject), root);
    EXPECT_EQ(rootTransform->m_LocalPosition[0], 1);
    EXPECT_EQ(rootTransform->m_LocalPosition[1], 2);
    EXPECT_EQ(rootTransform->m_LocalPosition[2], 3);
    EXPECT_EQ(rootTransform->m_Parent, nullptr);
    ASSERT_EQ(rootTransform->m_Children.size(), 2u);

    SceneTransform* childTransform = Find<SceneTransform>(rootTransform->m_Children[0]);
    SceneTransform* otherTransform = Find<SceneTransform>(rootTransform->m_Children[1]);
    ASSERT_NE(childTransform, nullptr);
    ASSERT_NE(otherTransform, nullptr);
    EXPECT_EQ(childTransform->m_Parent, rootTransform) << "the hierarchy was built at awake";
    EXPECT_EQ(otherTransform->m_Parent, rootTransform);
    // -4.5 has an exact binary form, as do the other fractions tested here, so the floats can be
    // compared without a tolerance.
    EXPECT_EQ(childTransform->m_LocalPosition[0], -4.5f);
    EXPECT_EQ(otherTransform->m_LocalPosition[2], 9);

    SceneGameObject* child = Find<SceneGameObject>(childTransform->m_GameObject);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->m_Name, "Child");
    EXPECT_EQ(child->m_Layer, 8);
    ASSERT_EQ(child->m_Components.size(), 2u);
    EXPECT_EQ(static_cast<Object*>(child->m_Components[0]), childTransform);
    SceneComponent* component = Find<SceneComponent>(child->m_Components[1]);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(static_cast<Object*>(component->m_GameObject), child);
    EXPECT_EQ(component->m_Speed, 2.5f);
    EXPECT_EQ(component->m_Count, 42);
    EXPECT_TRUE(component->m_Enabled);
    EXPECT_EQ(component->m_Label, "hello");
    EXPECT_EQ(component->m_Values, (std::vector<float>{0.5f, 1.5f, -8.0f}));

    SceneGameObject* scripted = Find<SceneGameObject>(otherTransform->m_GameObject);
    ASSERT_NE(scripted, nullptr);
    EXPECT_EQ(scripted->m_Name, "Scripted");
    ASSERT_EQ(scripted->m_Components.size(), 2u);
    EXPECT_EQ(scripted->m_Components[1].GetInstanceID(), pushed.back());

    // The shared assets open only when the reference is followed.
    EXPECT_FALSE(m_Manager->IsStreamOpen("sharedassets0.assets"));
    // Find turns the reference into a pointer, and that opens the file and loads the asset.
    // Following m_Asset any earlier would break the check above.
    SharedAsset* shared = Find<SharedAsset>(component->m_Asset);
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(m_Manager->IsStreamOpen("sharedassets0.assets"));
    EXPECT_EQ(shared->m_Name, "Shared");
    EXPECT_EQ(shared->m_Data, (std::vector<int32_t>{10, 20, 30}));
    EXPECT_TRUE(shared->IsPersistent());
    EXPECT_EQ(m_Manager->GetAwaitingCount(), 0u);

    // The variant with an extra stored field must stay silent here too.
    EXPECT_EQ(log.Count("Mismatched serialization"), 0);
    EXPECT_EQ(log.Count("Could not produce"), 0);
}

const Variant kVariants[] = {
    {"LittleEndian", false, false},
    {"BigEndian", true, false},
    {"ExtraStoredField", false, true},
};
// The variant's name ends the test's name, as in
// Files/SceneLoadingTest.PlayerDataLoadsIntoTheSameObjects/BigEndian, so it must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, SceneLoadingTest, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });
} // namespace
