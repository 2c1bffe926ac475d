// The unused-asset collection over a scene of 10,000 objects (2,500 game
// objects, each with its transform, a script behaviour running a coroutine and
// the behaviour's script), with the world stop's lock set and without it: the
// same walk through a bridge that passes no world callbacks.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/UnusedAssets/GarbageCollectorScripting.h"
#include "Runtime/UnusedAssets/UnloadUnusedAssets.h"

namespace
{
// Times UnloadUnusedAssets over a scene built for the purpose, with one of two scripting bridges
// installed. WithoutWorldStopLocks passes most calls on to the engine's bridge, but begins and
// ends the liveness walk itself with null world callbacks, and relays the objects found through
// Forward. The benchmark installs it or leaves the engine's bridge in place by its argument, runs
// one collection before timing, and puts the engine's bridge back before it destroys the scene.
constexpr int kGameObjectCount = 2500;

MonoManager* s_BenchManager = nullptr;

// The engine's bridge with its world callbacks left out.
class WithoutWorldStopLocks final : public GarbageCollectorScripting
{
public:
    explicit WithoutWorldStopLocks(GarbageCollectorScripting& bridge) : m_Bridge(bridge) {}

    ScriptingLivenessState* LivenessBegin(int32_t capacity, MarkCallback callback, void* userData) override
    {
        // Kept before the walk begins because the runtime is handed this object as user data, and
        // Forward needs the collector's own callback and data from it. There is room for one pair,
        // so one walk at a time.
        m_Callback = callback;
        m_UserData = userData;
        return scripting_liveness_begin(GetCommonScriptingClasses().object, capacity, &Forward, this, nullptr, nullptr);
    }
    void LivenessFromRoot(ScriptingObject* root, ScriptingLivenessState* state) override { m_Bridge.LivenessFromRoot(root, state); }
    void LivenessFromStatics(ScriptingLivenessState* state) override { m_Bridge.LivenessFromStatics(state); }
    // Ends the state directly, matching the direct begin above; the engine's bridge sees this
    // state just for roots and statics.
    void LivenessEnd(ScriptingLivenessState* state) override { scripting_liveness_end(state); }
    InstanceID GetInstanceIDFromScriptingWrapper(ScriptingObject* wrapper) override
    {
        return m_Bridge.GetInstanceIDFromScriptingWrapper(wrapper);
    }
    InstanceID GetBehaviourScript(Object& behaviour) override { return m_Bridge.GetBehaviourScript(behaviour); }
    ScriptingObject* ScriptingWrapperFor(Object& behaviour) override { return m_Bridge.ScriptingWrapperFor(behaviour); }
    void GetCoroutineObjects(Object& behaviour, dynamic_array<ScriptingObject*>& out) override
    {
        m_Bridge.GetCoroutineObjects(behaviour, out);
    }
    bool CallMessagesBeforeUnload(Object& behaviour) override { return m_Bridge.CallMessagesBeforeUnload(behaviour); }

private:
    // Static, so that it can be passed as a plain function pointer. It converts the pointers in
    // batches of up to 64 on the stack, without a heap allocation during the walk: 150 objects
    // arrive as 64, 64 and 22, and a count of 0 makes no call.
    static void Forward(ScriptingObjectPtr* objects, int32_t count, void* userData)
    {
        constexpr int32_t kBatch = 64;
        auto& self = *static_cast<WithoutWorldStopLocks*>(userData);
        ScriptingObject* batch[kBatch];
        for (int32_t first = 0; first < count; first += kBatch)
        {
            const int32_t size = std::min(kBatch, count - first);
            for (int32_t i = 0; i < size; ++i)
                batch[i] = reinterpret_cast<ScriptingObject*>(objects[first + i]);
            self.m_Callback(batch, size, self.m_UserData);
        }
    }

    // Not owned: the wrapped bridge has to outlive this object.
    GarbageCollectorScripting& m_Bridge;
    MarkCallback m_Callback = nullptr;
    void* m_UserData = nullptr;
};

void UnloadUnusedAssetsOnAScene(benchmark::State& state)
{
    ScriptingClassPtr keeperClass = s_BenchManager->GetScriptingClass("BehaviourFixtures.dll", "Fixtures.Fields", "Keeper");
    ScriptingClassPtr routineClass = s_BenchManager->GetScriptingClass("BehaviourFixtures.dll", "Fixtures.Fields", "HoldingRoutine");
    std::vector<GameObject*> scene;
    for (int i = 0; i < kGameObjectCount; ++i)
    {
        GameObject* owner = CreateGameObjectWithName("Scene object");
        CreateMonoScriptForClass(keeperClass);
        auto* keeper = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        CreateScriptableObjectInstance(*keeper, keeperClass, nullptr);
        owner->AddComponentInternal(*keeper);
        // The started coroutine gives the walk an object to reach through GetCoroutineObjects,
        // besides the behaviour's own wrapper.
        keeper->StartCoroutineManaged(scripting_object_new(routineClass));
        scene.push_back(owner);
    }

    GarbageCollectorScripting* bridge = GetGarbageCollectorScripting();
    WithoutWorldStopLocks withoutLocks(*bridge);
    const bool withLockSet = state.range(0) != 0;
    if (!withLockSet)
        SetGarbageCollectorScripting(&withoutLocks);
    // An untimed pass first, so that whatever is already unused is gone before the timed passes
    // walk the scene.
    UnloadUnusedAssets(true);
    for (auto _ : state)
        UnloadUnusedAssets(true);
    // The count is taken after the loop, so it covers the objects that survived the collections.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Object::GetLoadedObjectCount()));
    state.SetLabel(withLockSet ? "with the lock set" : "without the lock set");
    // withoutLocks is a local, so it must be unregistered before the function returns, or the
    // engine would keep a pointer to a dead object. With argument 1 this sets the bridge that is
    // already in place.
    SetGarbageCollectorScripting(bridge);
    for (GameObject* owner : scene)
        DestroyObjectHighLevel(owner);
    // Collects what the destroyed game objects leave behind, so that the next argument's run does
    // not start with this scene's leftovers.
    UnloadUnusedAssets(true);
}
BENCHMARK(UnloadUnusedAssetsOnAScene)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const BenchmarkScripting scripting(BEHAVIOURS_DATA_DIR "/Managed", {"KorvaEngine.dll", "BehaviourFixtures.dll"}, argv);
    // Set before the benchmarks run, since they look up their classes through it.
    s_BenchManager = &scripting.Manager();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
