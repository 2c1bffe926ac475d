// The integration queue between a producing loading thread and the consuming
// main thread, against a mutex-guarded deque doing the same hand-over.

#include <benchmark/benchmark.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "Runtime/Loading/ObjectIntegrationQueue.h"

namespace
{
constexpr int32_t kRecords = 200000;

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
                done.store(true, std::memory_order_release);
            });
        while (!done.load(std::memory_order_acquire) || !queue.IsEmpty())
            queue.IntegrateTimeSliced(1);
        producer.join();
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
            const bool finished = done.load(std::memory_order_acquire);
            std::lock_guard<std::mutex> lock(mutex);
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

BENCHMARK(IntegrationQueueTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MutexDequeTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
