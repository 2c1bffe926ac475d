// The director's hot paths against their plain peers, measured in one run:
// - the node pool's acquire and release over the five size classes against
//   malloc and free of the same sizes;
// - a prepare walk over a tree of 1,000 playables (the phase run's
//   PrepareBinding, and Traverse through its callback pointer) against a
//   recursive walk over std::vector children calling an empty virtual;
// - the variable-step advance of 10,000 play records on 4 workers against the
//   same advance in a loop on one thread.
// Release, 9 interleaved runs on 5 processors (min / median / max ratio):
// the pool 0.30 / 0.46 / 0.56 of malloc and free. PrepareBinding 2.72 / 3.26 /
// 3.87 of the vector walk as compiled, which calls nothing (the compiler
// drops the empty virtual of a local type), and 1.90 / 2.18 / 2.52 of the
// peer that makes the call; Traverse 3.31 / 3.56 / 4.17 and 2.11 / 2.36 /
// 2.92. Per port the walk also sums the hash, asks whether the playable may
// run in jobs and reaches the ports through the pooled node. The advance on
// the workers 29 / 38 / 111 times the loop: each record is a job of its own
// (about 0.27 us a record against 6.5 ns in the loop); cut into blocks, one
// job per block, it is 0.97 / 1.29 / 1.97 times the loop.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Director/Playable.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Threads/Thread.h"

namespace
{
constexpr int32_t kTreeSize = 1000;
constexpr int32_t kTreeFanOut = 4;
constexpr int32_t kRecordCount = 10000;

void PoolAcquireRelease(benchmark::State& state)
{
    PlayableNode* nodes[PlayableNode::kSizeClassCount];
    for (auto _ : state)
    {
        for (int32_t n = 0; n < PlayableNode::kSizeClassCount; ++n)
            nodes[n] = PlayableNodePool::Acquire(n);
        benchmark::DoNotOptimize(nodes);
        for (int32_t n = 0; n < PlayableNode::kSizeClassCount; ++n)
            PlayableNodePool::Release(nodes[n]);
    }
}

void MallocFree(benchmark::State& state)
{
    void* blocks[PlayableNode::kSizeClassCount * 2];
    for (auto _ : state)
    {
        // A node's two arrays of its class.
        for (int32_t n = 0; n < PlayableNode::kSizeClassCount; ++n)
        {
            const size_t bytes = static_cast<size_t>(PlayableNode::CapacityOf(n)) * sizeof(PlayableInput);
            blocks[2 * n] = std::malloc(bytes);
            blocks[2 * n + 1] = std::malloc(bytes);
        }
        benchmark::DoNotOptimize(blocks);
        for (void* block : blocks)
            std::free(block);
    }
}

// The peer of the walk: children in vectors, an empty virtual per node. The
// type is local, so the compiler removes the call of its empty virtual; the
// called peer keeps one real call per node.
struct PlainNode
{
    virtual ~PlainNode() = default;
    virtual void Prepare(double) {}
    [[gnu::noipa]] virtual void PrepareCalled(double) {}
    std::vector<PlainNode*> children;
    std::vector<float> weights;
};

template <bool kCalled> void PlainWalk(PlainNode& node, double time, float weight)
{
    if (weight > 0.0f)
    {
        if constexpr (kCalled)
            node.PrepareCalled(time);
        else
            node.Prepare(time);
    }
    for (size_t i = 0; i < node.children.size(); ++i)
        if (node.weights[i] > 0.0f)
            PlainWalk<kCalled>(*node.children[i], time, weight * node.weights[i]);
}

// A tree of 1,000 playables, four inputs each, bound as one record's graph.
struct PlayableTree
{
    PlayableTree()
    {
        for (int32_t i = 0; i < kTreeSize; ++i)
        {
            auto* playable = KORVA_NEW(Playable, MemLabel::Director);
            playable->Init(nullptr, 0);
            if (i > 0)
                Playable::Connect(playable, playables[static_cast<size_t>((i - 1) / kTreeFanOut)], 0, -1);
            playables.push_back(playable);
        }
    }
    ~PlayableTree()
    {
        Playable::Destroy(playables[0]);
        GetDirectorManager().RunPhase(2);
    }
    std::vector<Playable*> playables;
};

// The walk through its callback pointer, as a player's own walks call it.
void PlayableWalk(benchmark::State& state)
{
    PlayableTree tree;
    const std::vector<Playable*>& playables = tree.playables;
    FrameData frameData;
    PlayableGraphVisitor visitor;
    visitor.callback = [](void* userData, Playable& playable, Playable* parent, void*, void*, void*)
    { playable.PrepareFrame(*static_cast<const FrameData*>(userData), parent); };
    visitor.followPlayingInputs = true;
    for (auto _ : state)
    {
        PlayableGraphVisitor::Traverse(visitor, &frameData, playables[0], nullptr, nullptr, nullptr, nullptr, 1.0f);
        benchmark::DoNotOptimize(visitor.graphHash);
    }
}

// The prepare walk of a phase run: one binding entry over the tree.
void PrepareBindingWalk(benchmark::State& state)
{
    PlayableTree tree;
    DirectorPlayRecord* record = DirectorPlayRecord::Create(1);
    PlayableGraphVisitor visitor;
    visitor.callback = [](void*, Playable&, Playable*, void*, void*, void*) {};
    visitor.followPlayingInputs = true;
    PlayableGraphVisitor::Traverse(visitor, nullptr, tree.playables[0], nullptr, nullptr, nullptr, nullptr, 1.0f);
    // The hash the entry holds already: no player is told of a change.
    DirectorBindingEntry entry{record, nullptr, 0, tree.playables[0], visitor.graphHash};
    for (auto _ : state)
    {
        DirectorManager::PrepareBinding(entry);
        benchmark::ClobberMemory();
    }
    record->m_Started = true;
    DirectorPlayRecord::Release(*record);
}

template <bool kCalled> void VectorWalk(benchmark::State& state)
{
    std::vector<std::unique_ptr<PlainNode>> nodes;
    for (int32_t i = 0; i < kTreeSize; ++i)
    {
        nodes.push_back(std::make_unique<PlainNode>());
        if (i > 0)
        {
            PlainNode& parent = *nodes[static_cast<size_t>((i - 1) / kTreeFanOut)];
            parent.children.push_back(nodes.back().get());
            parent.weights.push_back(1.0f);
        }
    }
    for (auto _ : state)
    {
        PlainWalk<kCalled>(*nodes[0], 0.0, 1.0f);
        benchmark::ClobberMemory();
    }
}

struct RegisteredRecords
{
    RegisteredRecords()
    {
        for (int32_t i = 0; i < kRecordCount; ++i)
        {
            DirectorPlayRecord* record = DirectorPlayRecord::Create(1);
            GetDirectorManager().RegisterRecord(*record);
            records.push_back(record);
        }
    }
    ~RegisteredRecords()
    {
        for (DirectorPlayRecord* record : records)
        {
            GetDirectorManager().UnregisterRecord(*record);
            record->m_Started = true;
            DirectorPlayRecord::Release(*record);
        }
        GetDirectorManager().RunPhase(2);
    }
    std::vector<DirectorPlayRecord*> records;
};

void AdvanceOnWorkers(benchmark::State& state)
{
    RegisteredRecords registered;
    for (auto _ : state)
        GetDirectorManager().AdvanceVariableStep();
}

// The advance with the records cut into blocks, one job per block: what the
// job system's per-job cost allows when a job holds more than one record.
struct AdvanceBlocks
{
    BlockRange blocks[16];
    DirectorPlayRecord* const* records;
};

void AdvanceBlockJob(void* userData, unsigned index)
{
    const auto& job = *static_cast<const AdvanceBlocks*>(userData);
    const BlockRange& block = job.blocks[index];
    for (uint32_t i = block.startIndex; i < block.startIndex + block.rangeSize; ++i)
        DirectorManager::AdvanceRecordTime(*job.records[i], 0.02f);
}

void AdvanceInBlocksOnWorkers(benchmark::State& state)
{
    RegisteredRecords registered;
    AdvanceBlocks job{};
    job.records = registered.records.data();
    const int32_t blockCount = ConfigureBlockRangesWithMinIndicesPerJob(job.blocks, kRecordCount, 1);
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleJobForEach(fence, &AdvanceBlockJob, &job, blockCount, nullptr, kJobFlagReady);
        SyncFence(fence);
    }
}

void AdvanceInALoop(benchmark::State& state)
{
    RegisteredRecords registered;
    for (auto _ : state)
    {
        for (DirectorPlayRecord* record : registered.records)
            DirectorManager::AdvanceRecordTime(*record, 0.02f);
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(PoolAcquireRelease);
BENCHMARK(MallocFree);
BENCHMARK(PlayableWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(PrepareBindingWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(VectorWalk<false>)->Unit(benchmark::kMicrosecond);
BENCHMARK(VectorWalk<true>)->Unit(benchmark::kMicrosecond);
BENCHMARK(AdvanceOnWorkers)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(AdvanceInBlocksOnWorkers)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(AdvanceInALoop)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    Thread::InitMainThreadID();
    CreateJobQueue("Korva Job System", "Worker Thread", 4);
    CreateDirectorManager(nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyDirectorManager(nullptr);
    DestroyJobSystem();
    return 0;
}
