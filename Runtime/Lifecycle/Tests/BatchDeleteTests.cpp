// Batch deletion on its own thread and the reference counting of asynchronous
// operations, run under ThreadSanitizer as well.

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Lifecycle/AsyncOperation.h"
#include "Runtime/Lifecycle/BatchDelete.h"
#include "Runtime/Lifecycle/Internal/BatchDeleteObserver.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/EditorExtension.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"

namespace
{
// Records, from its destructor, its tag and whether it ran on the worker.
class Doomed : public EditorExtension
{
    KORVA_DECLARE_OBJECT_CLASS(Doomed, EditorExtension)

public:
    Doomed(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    ~Doomed() override
    {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        // The destructor can run on the worker while the test thread reads the results, so all
        // access to the shared records goes through this mutex.
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_Destroyed.push_back(tag);
        // Thread names on Linux hold at most 15 characters, so the expected name is cut to
        // "BatchDeleteObje". The &= makes a single release on another thread stick until Reset.
        s_OnWorker &= CurrentThreadIsBatchDeleteThread() && std::string(name) == std::string("BatchDeleteObjects").substr(0, 15);
    }

    int tag = 0;

    static void Reset()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_Destroyed.clear();
        s_OnWorker = true;
    }
    // Returns a copy made under the lock, so the caller can compare it while the worker goes on.
    static std::vector<int> Destroyed()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        return s_Destroyed;
    }
    static bool AllOnWorker()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        return s_OnWorker;
    }

private:
    static inline std::mutex s_Mutex;
    static inline std::vector<int> s_Destroyed;
    static inline bool s_OnWorker = true;
};
KORVA_IMPLEMENT_OBJECT_CLASS(Doomed)

class Environment : public ClassSetupEnvironment
{
protected:
    void RegisterClasses(ClassRegistry& registry) override
    {
        RegisterClassForTest<EditorExtension>(registry, ClassID::kEditorExtension, "EditorExtension", true);
        RegisterClassForTest<Doomed>(registry, 1200, "Doomed");
    }
};
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new Environment);

// Flat pairs of capacity and count, two entries for each committed batch.
std::vector<uint32_t> s_Batches;
void RecordBatch(uint32_t capacity, uint32_t count)
{
    s_Batches.push_back(capacity);
    s_Batches.push_back(count);
}

class BatchDeleteTest : public ::testing::Test
{
protected:
    // The records are cleared and the observer is set before the worker starts, so nothing from an
    // earlier test mixes in.
    void SetUp() override
    {
        Doomed::Reset();
        s_Batches.clear();
        SetDeleteBatchObserver(&RecordBatch);
        InitializeBatchDelete();
        ASSERT_TRUE(IsBatchDeleteRunning());
    }
    void TearDown() override
    {
        // Several tests have already shut the worker down by now, so this relies on a second
        // shutdown being harmless.
        ShutdownBatchDelete();
        SetDeleteBatchObserver(nullptr);
    }

    // Tags rise by one from firstTag in creation order, which lets a test check the release order
    // by comparing with Tags.
    static std::vector<Doomed*> MakeObjects(int count, int firstTag = 0)
    {
        std::vector<Doomed*> objects;
        for (int i = 0; i < count; ++i)
        {
            objects.push_back(NewTestObject<Doomed>());
            objects.back()->tag = firstTag + i;
        }
        return objects;
    }
    static std::vector<int> Tags(int count, int firstTag = 0)
    {
        std::vector<int> tags;
        for (int i = 0; i < count; ++i)
            tags.push_back(firstTag + i);
        return tags;
    }
};

TEST_F(BatchDeleteTest, IdentifiersGoInBatchesOfAtMost256AndAreReleasedOnTheWorkerInOrder)
{
    std::vector<Doomed*> objects = MakeObjects(600);
    std::vector<InstanceID> ids;
    for (Doomed* object : objects)
        ids.push_back(object->GetInstanceID());
    // A gone identifier leaves a null slot that the worker skips.
    ids[300] = -2;
    BatchDeleteObjects(ids.data(), static_cast<uint32_t>(ids.size()));

    // 600 splits into 256 + 256 + 88. Index 300 falls into the second batch at slot 44, and its
    // null slot still counts, so that batch reports 256.
    EXPECT_EQ(s_Batches, (std::vector<uint32_t>{256, 256, 256, 256, 88, 88}));
    // Unregistered on the main thread before the call returned.
    for (InstanceID id : ids)
        EXPECT_EQ(Object::IDToPointer(id), nullptr);

    // Shutdown waits for the worker, so the list of destroyed tags is complete when it is read
    // below.
    ShutdownBatchDelete();
    std::vector<int> expected = Tags(600);
    // Tags equal indices here, so erasing position 300 removes just the tag of the object that was
    // left out.
    expected.erase(expected.begin() + 300);
    EXPECT_EQ(Doomed::Destroyed(), expected);
    EXPECT_TRUE(Doomed::AllOnWorker());
    // The object of the skipped slot was never handed over.
    DestroySingleObject(objects[300]);
}

TEST_F(BatchDeleteTest, SlotsBeyondTheCommittedCountAreNulled)
{
    std::vector<Doomed*> objects = MakeObjects(10);
    DeleteBatch batch = ReserveDeleteBatch(10);
    ASSERT_EQ(batch.capacity, 10u);
    // All ten slots are filled although only seven get committed, so a worker that ignored the
    // count would release objects 7 to 9 as well.
    for (uint32_t i = 0; i < 10; ++i)
        batch.objects[i] = objects[i];
    batch.count = 7;
    CommitDeleteBatch(batch);
    ShutdownBatchDelete();

    EXPECT_EQ(Doomed::Destroyed(), Tags(7));
    for (int i = 7; i < 10; ++i)
    {
        // The last three objects are still registered and still belong to the test, which has to
        // destroy them itself.
        EXPECT_EQ(Object::IDToPointer(objects[i]->GetInstanceID()), objects[i]);
        DestroySingleObject(objects[i]);
    }
}

TEST_F(BatchDeleteTest, ShutdownReturnsAfterEveryBatchWasReleased)
{
    // Enough batches to wrap the ring several times while the worker runs.
    constexpr int kRounds = 40;
    constexpr int kPerRound = 256;
    for (int round = 0; round < kRounds; ++round)
    {
        // Tags continue across rounds: round 2 starts at 512. The final comparison therefore
        // checks the order between batches as well as within them, over 40 * 256 = 10240 objects.
        std::vector<Doomed*> objects = MakeObjects(kPerRound, round * kPerRound);
        DeleteBatch batch = ReserveDeleteBatch(kPerRound);
        // The count doubles as the write index, so it is right for the commit once the loop ends.
        for (Doomed* object : objects)
            batch.objects[batch.count++] = object;
        CommitDeleteBatch(batch);
    }
    ShutdownBatchDelete();
    EXPECT_EQ(Doomed::Destroyed(), Tags(kRounds * kPerRound));
    EXPECT_TRUE(Doomed::AllOnWorker());
}

// Uses no fixture, so no worker is started, and the fixture's TearDown stops the one of any
// earlier test.
TEST(BatchDeleteWithoutWorkerTest, CommittedBatchIsReleasedAtOnce)
{
    Doomed::Reset();
    ASSERT_FALSE(IsBatchDeleteRunning());
    Doomed* object = NewTestObject<Doomed>();
    object->tag = 7;
    const InstanceID id = object->GetInstanceID();
    BatchDeleteObjects(&id, 1);
    // Read without a shutdown first, because the release has to be finished when
    // BatchDeleteObjects returns.
    EXPECT_EQ(Doomed::Destroyed(), (std::vector<int>{7}));
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

// Counts destructions in a counter owned by the test, which must outlive the operation. It is
// atomic since the last release may come from any thread.
class CountedOperation : public AsyncOperation
{
public:
    explicit CountedOperation(std::atomic<int>& destroyed) : m_Destroyed(destroyed) {}
    ~CountedOperation() override { m_Destroyed.fetch_add(1); }
    bool IsDone() override { return true; }
    float GetProgress() override { return 1.0f; }

private:
    std::atomic<int>& m_Destroyed;
};

TEST(AsyncOperationTest, LastReleaseFromAnyThreadDestroysOnce)
{
    std::atomic<int> destroyed{0};
    CountedOperation* operation = new CountedOperation(destroyed);
    constexpr int kHolders = 8;
    // The creator holds one reference already, so the count reaches 1 + 8 = 9. The eight threads
    // bring it back to 1, and only the release after the joins destroys the operation.
    for (int i = 0; i < kHolders; ++i)
        operation->AddRef();
    std::vector<std::thread> threads;
    for (int i = 0; i < kHolders; ++i)
        threads.emplace_back([operation] { operation->Release(); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(destroyed.load(), 0);
    EXPECT_EQ(operation->GetRefCount(), 1);
    operation->Release();
    EXPECT_EQ(destroyed.load(), 1);
}

std::vector<std::string> s_CoroutineEvents;
// The user data is read as a C string, so each buffer must live until its cleanup has run. A null
// object would show as a ":null" suffix.
void Continue(Object* object, void* userData)
{
    s_CoroutineEvents.push_back(std::string("continue:") + static_cast<const char*>(userData) + (object != nullptr ? "" : ":null"));
}
void CleanupContinuation(void* userData)
{
    s_CoroutineEvents.push_back(std::string("cleanup:") + static_cast<const char*>(userData));
}

TEST(AsyncOperationTest, ContinuationRunsOnceAndOnlyForALiveObject)
{
    std::atomic<int> destroyed{0};
    CountedOperation* operation = new CountedOperation(destroyed);
    s_CoroutineEvents.clear();
    // Nothing set: nothing runs.
    operation->InvokeCoroutine();
    operation->CleanupCoroutine();
    EXPECT_TRUE(s_CoroutineEvents.empty());

    Doomed* owner = NewTestObject<Doomed>();
    char live[] = "live";
    operation->SetCoroutineCallback(&Continue, owner, live, &CleanupContinuation);
    operation->InvokeCoroutine();
    // The first call used up the callback, so this one must add neither a continuation nor a
    // second cleanup.
    operation->InvokeCoroutine();
    EXPECT_EQ(s_CoroutineEvents, (std::vector<std::string>{"continue:live", "cleanup:live"}));

    s_CoroutineEvents.clear();
    char gone[] = "gone";
    operation->SetCoroutineCallback(&Continue, owner, gone, &CleanupContinuation);
    // With the owner gone before the call, the continuation is dropped but the cleanup still runs,
    // so the user data can be released.
    DestroySingleObject(owner);
    operation->InvokeCoroutine();
    EXPECT_EQ(s_CoroutineEvents, (std::vector<std::string>{"cleanup:gone"}));

    s_CoroutineEvents.clear();
    char abandoned[] = "abandoned";
    operation->SetCoroutineCallback(&Continue, nullptr, abandoned, &CleanupContinuation);
    // Cleaning up without invoking runs only the cleanup and removes the callback, which leaves
    // the later InvokeCoroutine with nothing to do.
    operation->CleanupCoroutine();
    EXPECT_FALSE(operation->HasCoroutineCallback());
    operation->InvokeCoroutine();
    EXPECT_EQ(s_CoroutineEvents, (std::vector<std::string>{"cleanup:abandoned"}));
    operation->Release();
    EXPECT_EQ(destroyed.load(), 1);
}
} // namespace
