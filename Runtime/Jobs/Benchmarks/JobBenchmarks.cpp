// The job system against oneTBB on the same work split: the blocks a
// parallel-for of the engine makes (16 on four or more workers) are handed to
// both, one block per task, and TBB gets as many threads as the job system has
// workers plus the waiting main thread. Empty jobs measure fork and join alone:
// against a task_group of as many tasks and against parallel_for; the
// 1M-element loop against parallel_for and the serial loop.
#include <benchmark/benchmark.h>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include <memory>
#include <vector>

#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Threads/Thread.h"

namespace
{
constexpr int32_t kLoopSize = 1000000;

struct Work
{
    BlockRange blocks[16];
    int32_t blockCount = 0;
    std::vector<float> data = std::vector<float>(kLoopSize, 1.0f);
};

void EmptyBlock(void*, unsigned)
{
}

void LoopBlock(Work& work, unsigned index)
{
    const BlockRange& block = work.blocks[index];
    float* data = work.data.data();
    for (uint32_t i = block.startIndex; i < block.startIndex + block.rangeSize; ++i)
        data[i] = data[i] * 1.0001f + 0.5f;
}

void LoopBlockJob(void* userData, unsigned index)
{
    LoopBlock(*static_cast<Work*>(userData), index);
}

tbb::task_arena& Arena()
{
    static tbb::task_arena s_Arena(GetJobQueueThreadCount() + 1);
    return s_Arena;
}

// Fork and join of one job per block, the jobs doing nothing.
template <class ForkJoin> void RunEmptyJobs(benchmark::State& state, ForkJoin forkJoin)
{
    Work work;
    work.blockCount = ConfigureBlockRangesWithMinIndicesPerJob(work.blocks, kLoopSize, 1000);
    for (auto _ : state)
        forkJoin(work);
    state.counters["blocks"] = work.blockCount;
    state.counters["workers"] = GetJobQueueThreadCount();
}

void JobSystemEmptyJobs(benchmark::State& state)
{
    RunEmptyJobs(state,
                 [](Work& work)
                 {
                     JobFence fence;
                     ScheduleJobForEach(fence, &EmptyBlock, &work, work.blockCount);
                     SyncFence(fence);
                 });
}

void TbbEmptyJobs(benchmark::State& state)
{
    RunEmptyJobs(state,
                 [](Work& work)
                 {
                     Arena().execute(
                         [&]
                         {
                             tbb::parallel_for(
                                 tbb::blocked_range<int32_t>(0, work.blockCount, 1), [](const tbb::blocked_range<int32_t>&) {},
                                 tbb::simple_partitioner());
                         });
                 });
}

void TbbTaskGroupEmptyJobs(benchmark::State& state)
{
    RunEmptyJobs(state,
                 [](Work& work)
                 {
                     Arena().execute(
                         [&]
                         {
                             tbb::task_group group;
                             for (int32_t i = 0; i < work.blockCount; ++i)
                                 group.run([] {});
                             group.wait();
                         });
                 });
}

void JobSystemLoop(benchmark::State& state)
{
    auto work = std::make_unique<Work>();
    work->blockCount = ConfigureBlockRangesWithMinIndicesPerJob(work->blocks, kLoopSize, 1000);
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleJobForEach(fence, &LoopBlockJob, work.get(), work->blockCount);
        SyncFence(fence);
        benchmark::ClobberMemory();
    }
    state.counters["blocks"] = work->blockCount;
}

void TbbLoop(benchmark::State& state)
{
    auto work = std::make_unique<Work>();
    work->blockCount = ConfigureBlockRangesWithMinIndicesPerJob(work->blocks, kLoopSize, 1000);
    for (auto _ : state)
    {
        Arena().execute(
            [&]
            {
                tbb::parallel_for(
                    tbb::blocked_range<int32_t>(0, work->blockCount, 1),
                    [&](const tbb::blocked_range<int32_t>& range)
                    {
                        for (int32_t i = range.begin(); i != range.end(); ++i)
                            LoopBlock(*work, static_cast<unsigned>(i));
                    },
                    tbb::simple_partitioner());
            });
        benchmark::ClobberMemory();
    }
    state.counters["blocks"] = work->blockCount;
}

// The same loop on one thread, the floor both are measured against.
void SerialLoop(benchmark::State& state)
{
    auto work = std::make_unique<Work>();
    work->blockCount = ConfigureBlockRangesWithMinIndicesPerJob(work->blocks, kLoopSize, 1000);
    for (auto _ : state)
    {
        for (int32_t i = 0; i < work->blockCount; ++i)
            LoopBlock(*work, static_cast<unsigned>(i));
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(JobSystemEmptyJobs)->UseRealTime();
BENCHMARK(TbbEmptyJobs)->UseRealTime();
BENCHMARK(TbbTaskGroupEmptyJobs)->UseRealTime();
BENCHMARK(JobSystemLoop)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(TbbLoop)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(SerialLoop)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    Thread::InitMainThreadID();
    CreateJobSystem();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyJobSystem();
    return 0;
}
