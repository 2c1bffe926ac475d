// The scene components' costs beside a baseline measured in the same run:
// reading 1,000 box collider records against reading 1,000 transform records.

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/PlayerFakes/PlayerFakes.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
// Shared by both benchmarks, so their times compare the same number of records; the benchmark
// names spell it out and must change with it.
constexpr int kRecords = 1000;

// Ties the engine classes to an object's lifetime, so that cleanup pairs with the start.
struct EngineForBenchmarks
{
    EngineForBenchmarks() { InitializeEngineClasses(); }
    ~EngineForBenchmarks() { CleanupEngineClasses(); }
};

void StartEngine()
{
    // The function-local static starts the engine at the first call and cleans up at process exit;
    // later calls find it running.
    static EngineForBenchmarks s_Engine;
    // An empty sink swallows the fakes' lines, which would otherwise go to standard output amid
    // the results.
    SetPlayerFakeOutput([](const std::string&) {});
}

// kRecords records of the class written one after the other, read back into
// as many objects.
template <class T> void ReadRecords(benchmark::State& state, const ClassRecord& record)
{
    StartEngine();
    std::vector<T*> objects;
    for (int i = 0; i < kRecords; ++i)
        objects.push_back(static_cast<T*>(CreateObjectFromClassRecord(&record, 0, MemLabel::BaseObject, kCreateObjectDefault)));
    // Outlives the timing loop, since every iteration reads straight from its cache blocks.
    BlockMemoryCacheWriter memory(MemLabel::Serialization);
    {
        StreamWriteTransfer transfer;
        // Must match the flags of the reader below: a reference skipped on one side alone would
        // shift all later fields.
        transfer.SetFlagsAndTarget(kTransferSkipGameObjectReference, StreamWriteTransfer::kUnknownTarget);
        transfer.GetCachedWriter().InitWrite(memory);
        for (T* object : objects)
            object->Transfer(transfer);
        // Finishes the write before the block list and length are taken for reading.
        transfer.GetCachedWriter().CompleteWriting();
    }
    for (auto _ : state)
    {
        // Source and transfer are rebuilt per iteration so that each pass starts at offset 0; this
        // small setup is part of the measured time.
        MemoryCacherReadBlocks source(memory.GetCacheBlocks(), memory.GetFileLength(), memory.GetCacheSize());
        StreamReadTransfer transfer;
        transfer.SetFlags(kTransferSkipGameObjectReference);
        transfer.GetCachedReader().InitRead(source, 0, memory.GetFileLength());
        for (T* object : objects)
            object->Transfer(transfer);
        // Uses the reader's final result so that the optimizer cannot discard the reads.
        benchmark::DoNotOptimize(transfer.GetCachedReader().End());
    }
    // Items are records: 50 iterations count as 50,000.
    state.SetItemsProcessed(state.iterations() * kRecords);
    for (T* object : objects)
        DestroySingleObject(object);
}

void BM_Read1000BoxCollider2DRecords(benchmark::State& state)
{
    StartEngine();
    ReadRecords<BoxCollider2D>(state, BoxCollider2D::GetClassRecordStatic());
}
BENCHMARK(BM_Read1000BoxCollider2DRecords);

void BM_Read1000TransformRecords(benchmark::State& state)
{
    StartEngine();
    ReadRecords<Transform>(state, Transform::GetClassRecordStatic());
}
BENCHMARK(BM_Read1000TransformRecords);
} // namespace

BENCHMARK_MAIN();
