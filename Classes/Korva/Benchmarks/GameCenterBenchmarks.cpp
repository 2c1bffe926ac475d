// A queued Game Center callback's delivery against a direct invocation of the
// same static method, in one run over the EngineScripts program: each
// iteration queues "TriggerResetAchievementCallback"(1) (no callback set, so the managed side only checks) and runs the bridge's frame
// step, which delivers it (the kit absent, so the step's kit tick is a check); the peer finds the method by name and invokes it as the
// engine calls static methods. And a 1,000-entry platform dictionary (string
// keys, int numbers) converted to a managed Hashtable, against filling a
// Hashtable with the same entries through invocations directly.

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "Classes/Korva/GameCenter.h"
#include "Classes/Korva/Notifications.h"
#include "Runtime/Mono/ScriptingManager.h"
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

constexpr int32_t kDictionaryEntries = 1000;

std::string EntryKey(int32_t index)
{
    return "entry" + std::to_string(index);
}

void DictionaryConvertedToHashtable(benchmark::State& state)
{
    std::vector<std::pair<NSObjectRef, NSObjectRef>> entries;
    for (int32_t i = 0; i < kDictionaryEntries; ++i)
        entries.emplace_back(NSValueObject::String(EntryKey(i)), NSValueObject::Integer(i, "i"));
    const NSObjectRef dictionary = NSValueObject::Dictionary(std::move(entries));
    for (auto _ : state)
        benchmark::DoNotOptimize(NSDictionaryToManagedHashtable(dictionary.get()));
    state.SetItemsProcessed(state.iterations() * kDictionaryEntries);
}
BENCHMARK(DictionaryConvertedToHashtable);

void HashtableFilledDirectly(benchmark::State& state)
{
    const CoreLibraryClasses& core = GetScriptingManager()->GetCoreLibraryClasses();
    std::vector<std::string> keys;
    for (int32_t i = 0; i < kDictionaryEntries; ++i)
        keys.push_back(EntryKey(i));
    for (auto _ : state)
    {
        ScriptingObjectPtr table = scripting_object_new(core.hashtable);
        ScriptingInvocation construct(table, scripting_class_get_method_from_name(core.hashtable, ".ctor", 0));
        ScriptingExceptionPtr exception = nullptr;
        construct.Invoke(&exception);
        const ScriptingMethodPtr add = scripting_class_get_method_from_name(core.hashtable, "Add", 2);
        for (int32_t i = 0; i < kDictionaryEntries; ++i)
        {
            ScriptingInvocation call(table, add);
            const std::string& key = keys[static_cast<size_t>(i)];
            call.AddStringObject(scripting_string_new_len(key.data(), static_cast<uint32_t>(key.size())));
            int32_t value = i;
            call.AddObject(scripting_value_box(core.int32, &value));
            call.Invoke(&exception);
        }
        benchmark::DoNotOptimize(table);
        benchmark::DoNotOptimize(exception);
    }
    state.SetItemsProcessed(state.iterations() * kDictionaryEntries);
}
BENCHMARK(HashtableFilledDirectly);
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
