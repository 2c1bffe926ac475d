#include <benchmark/benchmark.h>

#include "Runtime/Analytics/AnalyticsManager.h"
#include "Runtime/Analytics/CloudEndpoints.h"
#include "Runtime/Analytics/ConnectClient.h"
#include "Runtime/Analytics/CustomEvents.h"
#include "Runtime/CloudServices/CloudClock.h"
#include "Runtime/CloudServices/CloudServiceHandler.h"
#include "Runtime/CloudServices/CloudWebServicesManager.h"
#include "Runtime/CloudServices/Tests/CloudManagerTestSupport.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/JSON/JsonWriteTransfer.h"
#include "Runtime/PlatformQueries/PlatformQueries.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/PosixTestFiles.h"

// An accepted SendCustomEventName (the item and size limits, the hourly
// window, the stamp, the JSON line and the connect client's queue) against a
// direct JSON write transfer of the same members; the cloud frame step with
// one idle handler against an empty frame step. All in the same run.
//
// Measured (release, pinned to one processor of a heavily shared machine,
// 9 runs of the program, each ratio of CPU times from one run, so the two
// sides are measured next to each other): the accepted event over the direct
// transfer 0.78 / 1.02 / 1.15 (min / median / max), 1.03 / 1.15 / 1.27 before
// the event's line was written straight into its queue entry; the idle frame
// step 7.9 / 8.1 / 10.2 ns against 1.4 / 1.5 / 1.9 ns for the empty step.
namespace
{
using namespace KorvaEngine;

// Each reading an hour after the last: every event opens a new window, so
// the limit never refuses.
class HourlyClock final : public CloudWebService::ICloudClock
{
public:
    uint32_t WallSeconds() override { return static_cast<uint32_t>(WallMilliseconds() / 1000); }
    uint32_t MonotonicSeconds() override { return 1000; }
    uint64_t WallMilliseconds() override { return now += 3600000; }

    uint64_t now = 1700000000000;
};

// A client that never becomes ready: accepted events wait in its list, which
// the benchmark empties outside the timing.
class WaitingClient final : public BaseKorvaConnectClient
{
public:
    using BaseKorvaConnectClient::DropPendingEvents;

protected:
    CloudWebService::CloudServiceHandler* CreateCloudServiceHandler() override { return nullptr; }
};

void BM_CustomEvent_Accepted(benchmark::State& state)
{
    HourlyClock clock;
    CloudWebService::SetCloudClock(&clock);
    // Without a configuration URL every event would be refused as disabled.
    Connect::CloudEndpoints endpoints;
    if (!Connect::MakeCloudEndpoints("http://127.0.0.1:9", endpoints))
        state.SkipWithError("no endpoints");
    Connect::SetCloudEndpoints(endpoints);
    WaitingClient client;
    KorvaAnalytics analytics(&client);
    const EngineString name = "Level1_complete";
    if (analytics.SendCustomEventName(name) != Analytics::kCustomEventAccepted)
        state.SkipWithError("the event was not accepted");
    for (auto _ : state)
    {
        const int32_t result = analytics.SendCustomEventName(name);
        benchmark::DoNotOptimize(result);
        if (client.GetPendingEventCount() == BaseKorvaConnectClient::kMaxPendingEvents)
        {
            state.PauseTiming();
            client.DropPendingEvents();
            state.ResumeTiming();
        }
    }
    Connect::SetCloudEndpoints(Connect::CloudEndpoints());
    CloudWebService::SetCloudClock(nullptr);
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

// The frame step of slot 8 with one handler that has nothing to do: no
// download, no open session, an idle dispatcher.
EngineString s_Documents;

void BM_CloudFrameStep_IdleHandler(benchmark::State& state)
{
    FileSystemScope scope;
    TempFolder temp;
    PrefixLocalHandler files(temp.Path() + "/");
    GetFileSystem()->Mount(&files);
    s_Documents = (temp.Path() + "/docs").c_str();
    SetApplicationFolderQueries([] { return s_Documents; }, [] { return s_Documents; });
    // The manager is an object of the class registry, in manager entry 20.
    static const bool s_Started = []
    {
        RunObjectModelStartup(
            [](ClassRegistry& registry)
            {
                CloudWebService::CloudWebServicesManager::RegisterClass();
                RegisterAllClasses(registry);
            });
        return true;
    }();
    (void)s_Started;
    {
        CloudTestSupport::ScopedCloudManager manager;
        CloudWebService::CloudServiceHandler* handler = manager->GetCloudServiceHandler(CloudWebService::kCloudServiceAnalytics);
        if (handler == nullptr || !handler->Initialize("benchmark", 0))
            state.SkipWithError("no handler");
        for (auto _ : state)
            manager->Update();
        if (manager->GetUpdateListSize() != 1)
            state.SkipWithError("the handler left the frame step");
    }
    SetApplicationFolderQueries(nullptr, nullptr);
    GetFileSystem()->Unmount(&files);
}

void EmptyFrameStep()
{
}

void BM_CloudFrameStep_Empty(benchmark::State& state)
{
    void (*volatile step)() = &EmptyFrameStep;
    for (auto _ : state)
        step();
}

BENCHMARK(BM_CustomEvent_Accepted);
BENCHMARK(BM_CustomEvent_DirectTransfer);
BENCHMARK(BM_CloudFrameStep_IdleHandler);
BENCHMARK(BM_CloudFrameStep_Empty);
} // namespace
BENCHMARK_MAIN();
