// The scripting manager's class lookup by assembly, namespace and name against
// a std::unordered_map keyed by the same three names, over the same names in
// the same order, in one run. The map's keys are made before the loop; the
// manager searches its images each time, as every engine lookup does.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/Object.h"

namespace
{
struct ClassName
{
    const char* assembly;
    const char* classNamespace;
    const char* name;
};

// Engine classes by file name and short name, core-library classes, a Smoke
// class, and two misses.
const std::vector<ClassName> kNames = {
    {"KorvaEngine.dll", "KorvaEngine", "Object"},
    {"KorvaEngine", "KorvaEngine", "Transform"},
    {"KorvaEngine.dll", "KorvaEngine", "Camera"},
    {"KorvaEngine.dll", "KorvaEngine", "MonoBehaviour"},
    {"KorvaEngine", "KorvaEngine", "Collision"},
    {"KorvaEngine.dll", "KorvaEngine", "Application"},
    {"mscorlib", "System", "Int32"},
    {"mscorlib.dll", "System", "String"},
    {"Smoke.dll", "Smoke", "Thrower"},
    {"Smoke", "Smoke", "Probe"},
    {"KorvaEngine.dll", "KorvaEngine", "Missing"},
    {"Unknown.dll", "KorvaEngine", "Object"},
};

MonoManager* s_Manager = nullptr;

std::string Key(const ClassName& name)
{
    return std::string(name.assembly) + '\n' + name.classNamespace + '\n' + name.name;
}

void ManagerGetScriptingClass(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (const ClassName& name : kNames)
            benchmark::DoNotOptimize(s_Manager->GetScriptingClass(name.assembly, name.classNamespace, name.name));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kNames.size()));
}
BENCHMARK(ManagerGetScriptingClass);

void UnorderedMapFind(benchmark::State& state)
{
    std::unordered_map<std::string, ScriptingClassPtr> classes;
    std::vector<std::string> keys;
    for (const ClassName& name : kNames)
    {
        keys.push_back(Key(name));
        if (ScriptingClassPtr klass = s_Manager->GetScriptingClass(name.assembly, name.classNamespace, name.name))
            classes.emplace(keys.back(), klass);
    }
    for (auto _ : state)
    {
        for (const std::string& key : keys)
        {
            const auto found = classes.find(key);
            benchmark::DoNotOptimize(found != classes.end() ? found->second : nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}
BENCHMARK(UnorderedMapFind);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const BenchmarkScripting scripting(SMOKE_DATA_DIR "/Managed", {"KorvaEngine.dll", "Smoke.dll"}, argv);
    s_Manager = &scripting.Manager();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
