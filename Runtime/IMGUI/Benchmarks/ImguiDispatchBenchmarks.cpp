// One GUI event dispatched by the module to 20 script behaviours with an
// empty OnGUI, against calling their OnGUI through ScriptingInvocation
// directly, in one run. The dispatch of a repaint calls each behaviour twice,
// once in the layout pass and once with the repaint, so the peer makes the
// same 40 calls.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/IMGUI/IMGUIManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"

namespace
{
constexpr int kBehaviours = 20;

// Set in main before any benchmark runs and valid as long as the scripting object there lives.
MonoManager* s_BenchManager = nullptr;

ScriptingClassPtr EmptyOnGUIClass()
{
    return s_BenchManager->GetScriptingClass("BehaviourFixtures.dll", "Fixtures.Bench", "EmptyOnGUI");
}

// Each object gets one scripted component. The caller must destroy the objects, or the next
// benchmark's dispatch would reach their behaviours too.
std::vector<GameObject*> MakeGUIBehaviours()
{
    std::vector<GameObject*> objects;
    for (int i = 0; i < kBehaviours; ++i)
    {
        GameObject* gameObject = CreateGameObjectWithName("Bench");
        AddComponentWithRequirements(*gameObject, MonoBehaviour::kClassID, reinterpret_cast<ScriptingClass*>(EmptyOnGUIClass()), nullptr);
        objects.push_back(gameObject);
    }
    return objects;
}

void ImguiRepaintDispatch(benchmark::State& state)
{
    const std::vector<GameObject*> objects = MakeGUIBehaviours();
    // One dispatch outside the timing takes the costs of a first call out of the loop.
    IMGUIRepaintHook(0);
    for (auto _ : state)
        IMGUIRepaintHook(0);
    // Counts behaviours and not calls: 20 items for the 40 calls of an iteration. The direct
    // benchmark counts the same way, so the rates compare.
    state.SetItemsProcessed(state.iterations() * kBehaviours);
    for (GameObject* gameObject : objects)
        DestroyObjectHighLevel(gameObject);
}
BENCHMARK(ImguiRepaintDispatch);

void DirectOnGUIInvocations(benchmark::State& state)
{
    const std::vector<GameObject*> objects = MakeGUIBehaviours();
    // The instances are gathered in advance, so neither the component search nor the casts are
    // timed. Components that are not script behaviours fail the cast and are passed over.
    std::vector<ScriptingObjectPtr> instances;
    for (GameObject* gameObject : objects)
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
            if (auto* behaviour = dynamic_cast<MonoBehaviour*>(gameObject->GetComponentAtIndex(i)))
                instances.push_back(behaviour->GetInstance());
    const ScriptingMethodPtr onGUI = FindScriptingMethodInHierarchy(EmptyOnGUIClass(), "OnGUI", kScriptingSearchInstanceOnly);
    for (auto _ : state)
    {
        // The two passes match the layout and repaint calls of a dispatch.
        for (int pass = 0; pass < 2; ++pass)
        {
            for (ScriptingObjectPtr instance : instances)
            {
                // A new invocation is built for every call, so its setup is part of the measured
                // cost.
                ScriptingInvocation invocation(instance, onGUI);
                ScriptingExceptionPtr exception = nullptr;
                benchmark::DoNotOptimize(invocation.Invoke(&exception));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kBehaviours);
    for (GameObject* gameObject : objects)
        DestroyObjectHighLevel(gameObject);
}
BENCHMARK(DirectOnGUIInvocations);
} // namespace

int main(int argc, char** argv)
{
    // Initialize takes the benchmark flags out of the arguments first, so whatever the next check
    // still finds is unknown and ends the run.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const BenchmarkScripting scripting(BEHAVIOURS_DATA_DIR "/Managed", {"KorvaEngine.dll", "BehaviourFixtures.dll"}, argv);
    s_BenchManager = &scripting.Manager();
    // The module registers before the initialize callbacks are invoked, so that its own can be
    // among them.
    RegisterIMGUIModule();
    GetModuleCallbacks().initialize.Invoke();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RemoveIMGUIModule();
    return 0;
}
