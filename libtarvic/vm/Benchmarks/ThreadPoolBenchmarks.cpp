// 10,000 empty asynchronous delegate calls, begun on the thread pool and then
// ended, against 10,000 empty tasks run in a oneTBB task_group and waited for,
// in one run.
#include <benchmark/benchmark.h>
#include <tbb/task_group.h>

#include "libtarvic/include/tarvic-api.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/ThreadPool.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;

constexpr int kCalls = 10000;

int32_t Empty(int32_t value, const TarvicMethodInfo*)
{
    return value;
}

// The runtime, started once, and a pinned handle of the delegate.
TarvicObject* Delegate()
{
    static const uint32_t s_Handle = []
    {
        tarvic_set_data_dir(MINI_DATA_DIR "/Managed");
        tarvic_init("TARVIC Root Domain");
        return tarvic_gchandle_new(testing::NativeDelegate(&Empty), true);
    }();
    return tarvic_gchandle_get_target(s_Handle);
}

void BeginEndInvoke(benchmark::State& state)
{
    TarvicObject* const delegate = Delegate();
    // A managed array on the stack keeps the pending results alive.
    TarvicArray* pending = Array::New(g_CoreClasses.objectClass, kCalls);
    auto** results = reinterpret_cast<TarvicObject**>(Array::GetFirstElementAddress(pending));
    for (auto _ : state)
    {
        for (int i = 0; i < kCalls; ++i)
        {
            int32_t value = i;
            void* params[] = {&value, nullptr};
            results[i] = ThreadPool::BeginInvoke(delegate, params, nullptr, nullptr);
        }
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(ThreadPool::EndInvoke(results[i], nullptr));
    }
    benchmark::DoNotOptimize(pending);
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BeginEndInvoke)->Unit(benchmark::kMillisecond)->UseRealTime();

void TbbTaskGroup(benchmark::State& state)
{
    for (auto _ : state)
    {
        tbb::task_group group;
        for (int i = 0; i < kCalls; ++i)
            group.run([i] { benchmark::DoNotOptimize(i); });
        group.wait();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(TbbTaskGroup)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
