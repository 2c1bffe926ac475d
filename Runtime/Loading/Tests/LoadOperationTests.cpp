// Objects loaded on the loading thread and integrated frame by frame through
// the preload manager, and the unused-asset collection queued behind them.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Loading/LoadSceneOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/Tests/LoadingTestSupport.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/SceneFiles.h"

namespace
{
using namespace PersistenceTests;

const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new PersistenceEnvironment(&RegisterPersistenceTestClasses));

class LoadOperationTest : public PlayerDataFolderFixture
{
protected:
    // The base fixture goes first because the player data is written into its m_Folder. A failed
    // write is a fatal assertion here, so the test body does not run against half a folder.
    void SetUp() override
    {
        PlayerDataFolderFixture::SetUp();
        ASSERT_TRUE(WritePlayerData(m_Folder.Path(), false, false));
    }
    // Reverse order of set-up: the preload manager and its loading thread go before the fixture
    // takes away the data they read from.
    void TearDown() override
    {
        DestroyPreloadManager();
        PlayerDataFolderFixture::TearDown();
    }
};
} // namespace

TEST_F(LoadOperationTest, LoadsTheListedObjectsAndIntegratesThemOverFrames)
{
    auto* operation = new LoadOperation();
    // Asking for an instance id loads nothing; it only names object 2 of that file, so the
    // operation can be told what to load before anything exists in memory.
    const InstanceID preloaded = m_Manager->InstanceIDFromPathAndLocalID("globalgamemanagers.assets", 2);
    const InstanceID other = m_Manager->InstanceIDFromPathAndLocalID("globalgamemanagers.assets", 3);
    operation->m_InstanceIDs.push_back(preloaded);
    operation->m_InstanceIDs.push_back(other);
    GetPreloadManager().AddToQueue(operation);
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.0f);

    // RunPreloadFrames counts frames from 1 and answers -1 when it gives up, so "greater than 0"
    // is the check that the operation finished.
    ASSERT_GT(RunPreloadFrames(*operation), 0);
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_EQ(m_Manager->GetAwaitingCount(), 0u);
    for (InstanceID id : {preloaded, other})
    {
        Object* object = Object::IDToPointer(id);
        ASSERT_NE(object, nullptr);
        // The static_cast to SharedAsset further down checks nothing at run time, so the class is
        // confirmed here first.
        EXPECT_TRUE(object->IsDerivedFrom(SharedAsset::GetClassRecordStatic()));
    }
    EXPECT_EQ(static_cast<SharedAsset*>(Object::IDToPointer(preloaded))->m_Name, "Preloaded");
    // The queue's own reference is gone once the operation is done; the one left belongs to the
    // test and is given back by the next line.
    EXPECT_EQ(operation->GetRefCount(), 1);
    operation->Release();
}

TEST_F(LoadOperationTest, TheCollectionClosesUnusedFilesAndHoldsTheNextLoadBack)
{
    auto* load = new LoadOperation();
    const InstanceID asset = m_Manager->InstanceIDFromPathAndLocalID("sharedassets0.assets", 7);
    load->m_InstanceIDs.push_back(asset);
    GetPreloadManager().AddToQueue(load);
    ASSERT_GT(RunPreloadFrames(*load), 0);
    ASSERT_NE(Object::IDToPointer(asset), nullptr);
    // From here on nothing in the test refers to the asset, which is what makes it fair game for
    // the collection queued next.
    load->Release();

    LogCapture log;
    UnloadUnusedAssetsOperation* collection = UnloadUnusedAssetsOperation::Create(true);
    // Queued after the collection, so the collection has to run to its end first. The loop below
    // therefore waits on the collection before it looks at this load.
    auto* next = new LoadOperation();
    next->m_InstanceIDs.push_back(m_Manager->InstanceIDFromPathAndLocalID("globalgamemanagers.assets", 3));
    GetPreloadManager().AddToQueue(next);
    ASSERT_GT(RunPreloadFrames(*collection), 0);
    EXPECT_FLOAT_EQ(collection->GetProgress(), 1.0f);
    // Nothing referred to the asset.
    EXPECT_EQ(Object::IDToPointer(asset), nullptr);
    ASSERT_GT(RunPreloadFrames(*next), 0);
    EXPECT_NE(Object::IDToPointer(m_Manager->InstanceIDFromPathAndLocalID("globalgamemanagers.assets", 3)), nullptr);
    collection->Release();
    next->Release();
}

namespace
{
// The callbacks are plain functions without a user pointer, so their record has to live outside
// the test. It outlasts a test run and is cleared before use.
std::vector<std::string> s_SceneCallbacks;
// Writes scene handle, load mode and number of queued objects: "before 7 1 8" is scene 7, mode 1,
// eight objects.
void RecordBeforeAwake(SceneHandle scene, LoadedObjectQueue& queue, int32_t mode)
{
    s_SceneCallbacks.push_back("before " + std::to_string(scene) + " " + std::to_string(mode) + " " +
                               std::to_string(queue.GetObjectCount()));
}
void RecordLoaded(SceneHandle scene, LoadedObjectQueue&, int32_t mode)
{
    s_SceneCallbacks.push_back("loaded " + std::to_string(scene) + " " + std::to_string(mode));
}
} // namespace

TEST_F(LoadOperationTest, ASceneReadsNineTenthsUntilOneStepAfterItsLastObjectThenActivates)
{
    s_SceneCallbacks.clear();
    GetGlobalCallbacks().beforeSceneAwake.Register(&RecordBeforeAwake);
    GetGlobalCallbacks().sceneLoaded.Register(&RecordLoaded);
    AwakeLog::Order().clear();
    auto* scene = new LoadSceneOperation(7, "level0", "sharedassets0.assets", kSceneLoadAdditive);
    scene->SetAllowSceneActivation(false);
    GetPreloadManager().AddToQueue(scene);

    // Held back: read, integrated, and waiting at 0.9.
    int framesAtNineTenths = 0;
    // Both conditions must hold together: the reading is over, yet progress stands at 0.9. Seeing
    // this in three frames shows that the operation stays there and does not just pass through.
    // The frame limit turns a load that never gets there into a failure instead of a hang.
    for (int frame = 0; frame < 20000 && framesAtNineTenths < 3; ++frame)
    {
        GetPreloadManager().UpdatePreloading();
        if (scene->GetState() == PreloadManagerOperation::kPerformed && scene->GetProgress() == 0.9f)
            ++framesAtNineTenths;
        Thread::Sleep(0.0005);
    }
    ASSERT_EQ(framesAtNineTenths, 3);
    EXPECT_FALSE(scene->IsDone());
    EXPECT_TRUE(s_SceneCallbacks.empty());
    // The scene's own objects wait for activation to wake.
    const size_t awokenBefore = AwakeLog::Order().size();

    scene->SetAllowSceneActivation(true);
    // One step is enough: reading and integration ended during the held-back frames, so only the
    // activation is left to do.
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(scene->IsDone());
    EXPECT_FLOAT_EQ(scene->GetProgress(), 1.0f);
    // The game objects, transforms, component and script behaviour of level0.
    EXPECT_EQ(s_SceneCallbacks, (std::vector<std::string>{"before 7 1 8", "loaded 7 1"}));
    EXPECT_GT(AwakeLog::Order().size(), awokenBefore);
    EXPECT_FALSE(m_Manager->IsStreamOpen("level0")) << "the scene file is closed after reading";
    // Registrations outlive the test, so without these two calls every later scene load in the
    // process would add lines to the record.
    GetGlobalCallbacks().sceneLoaded.Unregister(&RecordLoaded);
    GetGlobalCallbacks().beforeSceneAwake.Unregister(&RecordBeforeAwake);
    scene->Release();
}

// A failed read does not leave the operation hanging: it still reaches progress 1, so whoever
// waits on it goes on. Only the log and the object count of zero tell it from a good load.
TEST_F(LoadOperationTest, AnUnreadableSceneFileIsLoggedAndTheLoadCompletes)
{
    LogCapture log;
    auto* scene = new LoadSceneOperation(1, "missing-level", "", kSceneLoadAdditive);
    GetPreloadManager().AddToQueue(scene);
    ASSERT_GT(RunPreloadFrames(*scene), 0);
    EXPECT_FLOAT_EQ(scene->GetProgress(), 1.0f);
    EXPECT_EQ(scene->GetLoadedObjectCount(), 0u);
    bool logged = false;
    // Looks for the file name anywhere in a line, so the wording of the message may change as long
    // as it names the scene file.
    for (const std::string& line : log.ConsoleLines())
        logged = logged || line.find("missing-level") != std::string::npos;
    EXPECT_TRUE(logged);
    scene->Release();
}

// Calls the operation by hand, without queue or loading thread, to pin down the answers in order:
// true while not yet performed, false once on the first call after it, then true for good. That
// single false is what puts a frame between the last integrated object and activation.
TEST_F(LoadOperationTest, AFinishedSceneIntegrationAnswersOneStepLate)
{
    auto* scene = new LoadSceneOperation(1, "level0", "", kSceneLoadAdditive);
    // Still loading: nothing to latch yet.
    EXPECT_TRUE(scene->IntegrateTimeSliced(10));
    // Does by hand what the loading thread does after reading, so the next call finds nothing left
    // to integrate.
    scene->SetState(PreloadManagerOperation::kPerformed);
    EXPECT_FALSE(scene->IntegrateTimeSliced(10)) << "the step that finishes integrating does not activate";
    EXPECT_TRUE(scene->IntegrateTimeSliced(10));
    EXPECT_TRUE(scene->IntegrateTimeSliced(10));
    scene->Release();
}
