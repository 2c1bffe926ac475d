#include <benchmark/benchmark.h>

#include "Runtime/Analytics/CustomEvents.h"
#include "Runtime/Analytics/PersistentValues.h"
#include "Runtime/JSON/JsonWriteTransfer.h"

// An accepted custom event (item and size limits, the hourly window, the
// stamp and its JSON line) against a direct JSON write transfer of the same
// members, in the same run.
//
// Ratios measured (7 repetitions, ours over the peer, repetition by
// repetition, on a shared machine): min 0.95, median 1.20, max 1.29.
namespace
{
using namespace KorvaEngine;

void BM_CustomEvent_Accepted(benchmark::State& state)
{
    const Analytics::CustomEventConfig config;
    Connect::PersistentValues values;
    uint64_t now = 1700000000000;
    EngineString out;
    for (auto _ : state)
    {
        Analytics::UserCustomEvent event("Level1_complete");
        const int32_t result = Analytics::CheckCustomEventLimits(event, config, values, now);
        // Each event opens a new window, so the limit never refuses.
        now += 3600000;
        event.SetTimestamp(static_cast<int64_t>(now));
        event.ToJson(out, 0, "");
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_CustomEvent_DirectTransfer(benchmark::State& state)
{
    int64_t now = 1700000000000;
    EngineString out;
    const EngineString type = "custom";
    const EngineString name = "Level1_complete";
    for (auto _ : state)
    {
        JsonWriteTransfer transfer(0);
        transfer.TransferString(type, "type");
        transfer.TransferSInt64(now, "ts");
        transfer.TransferString(name, "name");
        transfer.OutputToString(out, false);
        now += 3600000;
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK(BM_CustomEvent_Accepted);
BENCHMARK(BM_CustomEvent_DirectTransfer);
} // namespace
BENCHMARK_MAIN();
