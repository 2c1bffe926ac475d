// Loading and integrating a 50,000-object file, as a scene load does: the whole
// file read with one identifier block, then every object integrated.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/PersistenceTestClasses.h"
#include "tools/TestSupport/SharedAssetFile.h"

namespace
{
using namespace PersistenceTests;

constexpr int kObjectCount = 50000;

// Only notes the identifiers. The benchmark integrates the objects itself afterwards, in the order
// they were queued.
class CollectingQueue : public IObjectIntegrationQueue
{
public:
    void Push(InstanceID instanceID) override { m_IDs.push_back(instanceID); }
    std::vector<InstanceID> m_IDs;
};

std::string WriteBenchmarkFile()
{
    const std::string path = "/tmp/korva-persistence-benchmark.assets";
    if (!WriteSharedAssetFile(path.c_str(), kObjectCount))
        std::fprintf(stderr, "the benchmark file could not be written\n");
    return path;
}

void BM_LoadAndIntegrateFile(benchmark::State& state)
{
    const std::string path = WriteBenchmarkFile();
    PersistentManager& manager = GetPersistentManager();
    for (auto _ : state)
    {
        // Both arrays are created anew in each pass, so no pass starts with the results of the one
        // before.
        dynamic_array<int64_t> localIDs(MemLabel::TempAlloc);
        dynamic_array<InstanceID> instanceIDs(MemLabel::TempAlloc);
        LoadProgress progress;
        manager.LoadFileCompletely(path.c_str(), localIDs, instanceIDs, -1, PersistentManager::kLoadFlagPreallocateBlock, progress);
        CollectingQueue queue;
        manager.QueueObjectsForIntegration(queue);
        for (InstanceID id : queue.m_IDs)
        {
            // The lock is taken once for each object, so its cost is part of the measured time.
            manager.LockIntegration();
            manager.IntegrateObject(id);
        }

        // The check and the clean-up are kept out of the measured time. Destroying the objects and
        // unloading the stream make the next pass load the whole file again.
        state.PauseTiming();
        // SkipWithError does not leave the loop body, so the clean-up below still runs for this
        // pass.
        if (queue.m_IDs.size() != static_cast<size_t>(kObjectCount))
            state.SkipWithError("not every object was loaded");
        for (InstanceID id : queue.m_IDs)
            DestroySingleObject(Object::IDToPointer(id));
        manager.UnloadStream(path.c_str(), true);
        state.ResumeTiming();
    }
    // The counter is divided by the elapsed time. Ten passes count as 500000 objects.
    state.counters["objects/s"] = benchmark::Counter(static_cast<double>(kObjectCount) * state.iterations(), benchmark::Counter::kIsRate);
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadAndIntegrateFile)->Unit(benchmark::kMillisecond);
} // namespace

// The benchmark has its own main because the object model must be running before the first pass.
// Classes are registered before they are numbered, and the managers are created after that.
int main(int argc, char** argv)
{
    InitCleanupRegistry::InitializeAll();
    ClassRegistry& registry = *GetClassRegistry();
    RegisterAllClasses(registry);
    RegisterPersistenceTestClasses(registry);
    registry.AssignRuntimeTypeIndices();
    CreateFileSystem();
    CreateAsyncReadManager();
    CreatePersistentManager();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The persistent manager goes before the file system that was created ahead of it.
    DestroyPersistentManager();
    DestroyFileSystem();
    InitCleanupRegistry::CleanupAll();
    return 0;
}
