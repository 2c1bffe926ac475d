// The integration queue between a producing loading thread and the consuming
// main thread, against a mutex-guarded deque doing the same hand-over; and a
// 50,000-object scene loaded through the scene manager and the preload manager
// frame by frame, against a direct load and integration of the same file.

#include <benchmark/benchmark.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Loading/LoadSceneOperation.h"
#include "Runtime/Loading/ObjectIntegrationQueue.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/PersistenceTestClasses.h"
#include "tools/TestSupport/PosixTestFiles.h"
#include "tools/TestSupport/SharedAssetFile.h"

namespace
{
// The identifiers 1 to 200,000 add up to 20,000,100,000, more than 32 bits hold, which is why both
// consumers sum into an int64_t.
constexpr int32_t kRecords = 200000;

// Does next to nothing per object and never refuses the lock, so the measured time is mainly the
// queue's hand-over.
class CountingIntegrator final : public IObjectIntegrator
{
public:
    bool TryLockIntegration() override { return true; }
    void IntegrateObject(InstanceID instanceID) override { m_Sum += instanceID; }
    int64_t m_Sum = 0;
};

void IntegrationQueueTwoThreads(benchmark::State& state)
{
    for (auto _ : state)
    {
        CountingIntegrator integrator;
        ObjectIntegrationQueue queue(&integrator);
        std::atomic<bool> done{false};
        std::thread producer(
            [&]
            {
                for (InstanceID id = 1; id <= kRecords; ++id)
                    queue.Push(id);
                // The release store pairs with the consumer's acquire load: once done reads true,
                // every push before it is visible.
                done.store(true, std::memory_order_release);
            });
        // The flag has to be tested before the queue. Tested the other way round, the producer
        // could push its last identifiers and finish between the two tests, and the loop would end
        // with records left over.
        while (!done.load(std::memory_order_acquire) || !queue.IsEmpty())
            queue.IntegrateTimeSliced(1);
        producer.join();
        // Makes the sum count as used, so the compiler can't drop the work that produced it.
        benchmark::DoNotOptimize(integrator.m_Sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void MutexDequeTwoThreads(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::mutex mutex;
        std::deque<int32_t> queue;
        int64_t sum = 0;
        std::atomic<bool> done{false};
        std::thread producer(
            [&]
            {
                for (int32_t id = 1; id <= kRecords; ++id)
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    queue.push_back(id);
                }
                done.store(true, std::memory_order_release);
            });
        for (;;)
        {
            // Read before the drain for the same reason: if it is true, every record is already in
            // the deque and this pass takes them all. A flag read after the drain could miss late
            // records.
            const bool finished = done.load(std::memory_order_acquire);
            std::lock_guard<std::mutex> lock(mutex);
            // Empties the whole deque under one lock, and the producer waits for as long as that
            // takes.
            while (!queue.empty())
            {
                sum += queue.front();
                queue.pop_front();
            }
            if (finished)
                break;
        }
        producer.join();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
} // namespace

namespace
{
using namespace PersistenceTests;
constexpr int kSceneObjects = 50000;
// The build settings' first level, in the current directory.
const char* const kSceneFile = "level0";
const char* const kSharedAssetsFile = "sharedassets0.assets";

bool WriteSceneFiles(const TempFolder& folder)
{
    // The shared assets hold one asset and no preload data.
    return WriteSharedAssetFile((folder / kSceneFile).c_str(), kSceneObjects) &&
           WriteSharedAssetFile((folder / kSharedAssetsFile).c_str(), 1);
}

// Undoes one iteration's load, so the next has to create the objects and open the files again.
// Both scene benchmarks call it with the timer paused.
void DestroySceneObjects(benchmark::State& state)
{
    dynamic_array<Object*> alive(MemLabel::TempAlloc);
    Object::FindObjectsOfType(SharedAsset::GetClassRecordStatic(), alive, false);
    // A lower bound rather than an exact count, since the shared assets file can add an object
    // beyond the scene's 50,000.
    if (alive.size() < static_cast<size_t>(kSceneObjects))
        state.SkipWithError("not every object was loaded");
    for (Object* object : alive)
        DestroySingleObject(object);
    for (const char* path : {kSceneFile, kSharedAssetsFile})
        GetPersistentManager().UnloadStream(path, true);
}

// Only notes the identifiers, which lets the direct load integrate them afterwards in a plain loop
// on the calling thread.
class CollectingQueue : public IObjectIntegrationQueue
{
public:
    void Push(InstanceID instanceID) override { m_IDs.push_back(instanceID); }
    std::vector<InstanceID> m_IDs;
};

// The scene manager's load as a script asks for it, one preload step per frame.
// Additive, so that neither a world replacement nor the unused-asset collection
// that follows a single load is measured; the scene is unloaded untimed.
void SceneThroughLoadSceneAsync(benchmark::State& state)
{
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    for (auto _ : state)
    {
        // The scene is asked for by name, with -1 as the build index. The name matches the path
        // main puts into the build settings.
        LoadSceneOperation* operation = scenes.LoadSceneAsync("Benchmark", -1, kSceneLoadAdditive, false);
        if (operation == nullptr)
        {
            state.SkipWithError("the scene did not resolve");
            break;
        }
        // Nothing else drives the preload manager here, so the loop has to keep stepping it until
        // the operation reports that it is done.
        while (!operation->IsDone())
            GetPreloadManager().UpdatePreloading();
        operation->Release();
        state.PauseTiming();
        // Scene 0 is the empty one made in main, so the loaded scene has to be the second of
        // exactly two.
        if (scenes.GetScenes().size() != 2 || !scenes.UnloadScene(*scenes.GetScenes()[1]))
            state.SkipWithError("the loaded scene could not be unloaded");
        DestroySceneObjects(state);
        // SkipWithError doesn't leave the loop by itself, so the error is checked here before
        // another iteration is timed.
        if (state.error_occurred())
            break;
        state.ResumeTiming();
    }
}

void SceneDirectLoad(benchmark::State& state)
{
    PersistentManager& manager = GetPersistentManager();
    for (auto _ : state)
    {
        dynamic_array<int64_t> localIDs(MemLabel::TempAlloc);
        dynamic_array<InstanceID> instanceIDs(MemLabel::TempAlloc);
        LoadProgress progress;
        manager.LoadFileCompletely(kSceneFile, localIDs, instanceIDs, -1, PersistentManager::kLoadFlagPreallocateBlock, progress);
        CollectingQueue queue;
        manager.QueueObjectsForIntegration(queue);
        for (InstanceID id : queue.m_IDs)
        {
            // The lock is taken once for each object, directly before the call that integrates it,
            // so its cost is part of the measurement.
            manager.LockIntegration();
            manager.IntegrateObject(id);
        }
        state.PauseTiming();
        DestroySceneObjects(state);
        if (state.error_occurred())
            break;
        state.ResumeTiming();
    }
}
} // namespace

// Wall-clock time is needed because part of the work runs on the producer thread, which the main
// thread's CPU time would leave out.
BENCHMARK(IntegrationQueueTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MutexDequeTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SceneThroughLoadSceneAsync)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SceneDirectLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    InitCleanupRegistry::InitializeAll();
    // The build settings are the one real class the scene manager needs here.
    SetClassImplementation(ClassID::kBuildSettings, "BuildSettings", MakeClassImplementation<BuildSettings>());
    ClassRegistry& registry = *GetClassRegistry();
    RegisterAllClasses(registry);
    RegisterPersistenceTestClasses(registry);
    // Runs after both registrations, so the test classes get their type indices too.
    registry.AssignRuntimeTypeIndices();
    InitializeGameManagerContext();
    CreateFileSystem();
    CreateAsyncReadManager();
    CreatePersistentManager();
    TempFolder folder;
    // The scene files are opened by bare names such as level0, which resolve against this folder.
    SetCurrentDirectory(folder.Path().c_str());
    if (!WriteSceneFiles(folder))
        std::fprintf(stderr, "the benchmark scene could not be written\n");
    auto* settings = static_cast<BuildSettings*>(
        CreateObjectFromClassRecord(&BuildSettings::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    settings->ResetToDefaults();
    // The first entry in the list stands for build index 0, whose file is level0.
    settings->scenes.push_back(EngineString("Assets/Scenes/Benchmark.korva"));
    settings->AwakeAfterLoad(kDidLoadFromDisk);
    SetGameManagerInTable(BuildSettings::kManagerTableIndex, settings);
    CreateRuntimeSceneManager();
    // Gives the additive loads an existing active scene to join, and makes the loaded scene land
    // at index 1.
    GetRuntimeSceneManager().CreateAndActivateEmptyScene();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Loading is shut down before the world and the scene manager that it works on.
    DestroyPreloadManager();
    DestroyWorldAndUnload();
    DestroyRuntimeSceneManager();
    // The settings object is among those destroyed below, so its table entry is cleared first and
    // never points to a dead object.
    SetGameManagerInTable(BuildSettings::kManagerTableIndex, nullptr);
    dynamic_array<Object*> alive(MemLabel::TempAlloc);
    Object::FindObjectsOfType(Object::GetClassRecordStatic(), alive, false);
    for (Object* object : alive)
        DestroySingleObject(object);
    for (const char* path : {kSceneFile, kSharedAssetsFile})
        std::remove((folder / path).c_str());
    // Leaves the temporary folder while folder is still alive, since its destructor runs only when
    // main returns.
    ResetCurrentDirectory();
    DestroyPersistentManager();
    DestroyFileSystem();
    ResetClassImplementations();
    InitCleanupRegistry::CleanupAll();
    return 0;
}
