// A queued Game Center callback's delivery against a direct invocation of the
// same static method, in one run over the EngineScripts program: each
// iteration queues "TriggerResetAchievementCallback"(1) (no callback set, so the managed side only checks) and runs the bridge's frame
// step, which delivers it (the kit absent, so the step's kit tick is a check); the peer finds the method by name and invokes it as the
// engine calls static methods.

#include <benchmark/benchmark.h>

#include "Classes/Korva/GameCenter.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"

namespace
{
void QueuedCallbackDelivered(benchmark::State& state)
{
    for (auto _ : state)
    {
        QueueGameCenterCallback("TriggerResetAchievementCallback", 1);
        DeliverGameCenterCallback();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(QueuedCallbackDelivered);

void DirectInvocation(benchmark::State& state)
{
    const ScriptingClassPtr platform = GetCommonScriptingClasses().gameCenterPlatform;
    for (auto _ : state)
    {
        ScriptingInvocation call(scripting_class_get_method_from_name(platform, "TriggerResetAchievementCallback", 1));
        call.AddInt(1);
        ScriptingExceptionPtr exception = nullptr;
        call.Invoke(&exception);
        benchmark::DoNotOptimize(exception);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DirectInvocation);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const BenchmarkScripting scripting(GAMECENTER_DATA_DIR "/Managed", {"KorvaEngine.dll"}, argv);
    if (GetCommonScriptingClasses().gameCenterPlatform == nullptr)
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
