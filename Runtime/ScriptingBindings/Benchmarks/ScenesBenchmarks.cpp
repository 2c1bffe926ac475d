// The transform's managed members against their native peers, in one run over
// the EngineScripts program: a foreach over 100 children (the child
// enumerator's MoveNext and Current) against a C++ loop over the native child
// list; the eulerAngles set and get against the native Euler conversions and
// the transform's own rotation calls.

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Transform/Transform.h"
#include "tarvic-program.h"

namespace
{
constexpr float kDegreesToRadians = 0.0174532924f;
constexpr float kRadiansToDegrees = 57.2957802f;

std::vector<InstanceID> s_ScenesGameObjects;

Transform& NewBenchmarkTransform(const char* name, Transform* parent)
{
    GameObject* gameObject = CreateGameObjectWithName(name);
    s_ScenesGameObjects.push_back(gameObject->GetInstanceID());
    Transform& transform = gameObject->GetTransform();
    if (parent != nullptr)
        transform.SetParent(parent, Transform::kWorldPositionStays);
    return transform;
}

KorvaEngine_Transform* WrapperOfTransform(Transform& transform)
{
    return reinterpret_cast<KorvaEngine_Transform*>(ScriptingWrapperFor(&transform));
}

Transform& HundredChildren()
{
    static Transform* parent = nullptr;
    if (parent == nullptr)
    {
        parent = &NewBenchmarkTransform("Parent", nullptr);
        for (int i = 0; i < 100; ++i)
            NewBenchmarkTransform("Child", parent);
    }
    return *parent;
}

// foreach (Transform child in parent) count += child != null ? 1 : 0;
void ForeachOverHundredChildren(benchmark::State& state)
{
    KorvaEngine_Transform* parent = WrapperOfTransform(HundredChildren());
    int64_t seen = 0;
    for (auto _ : state)
    {
        System_Object* walk = KorvaEngine_Transform_GetEnumerator(parent, nullptr);
        auto* enumerator = reinterpret_cast<KorvaEngine_Transform_Enumerator*>(walk);
        while (KorvaEngine_Transform_Enumerator_MoveNext(enumerator, nullptr))
            seen += KorvaEngine_Transform_Enumerator_get_Current(enumerator, nullptr) != nullptr ? 1 : 0;
    }
    benchmark::DoNotOptimize(seen);
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(ForeachOverHundredChildren);

void NativeLoopOverHundredChildren(benchmark::State& state)
{
    const Transform& parent = HundredChildren();
    int64_t seen = 0;
    for (auto _ : state)
    {
        for (size_t i = 0; i < parent.GetChildrenCount(); ++i)
        {
            Transform* child = &parent.GetChild(i);
            benchmark::DoNotOptimize(child);
            seen += child != nullptr ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(seen);
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(NativeLoopOverHundredChildren);

// transform.eulerAngles = e; e = transform.eulerAngles;
void EulerAnglesSetAndGet(benchmark::State& state)
{
    KorvaEngine_Transform* transform = WrapperOfTransform(NewBenchmarkTransform("Turned", nullptr));
    KorvaEngine_Vector3 angles{10.0f, 20.0f, 30.0f};
    for (auto _ : state)
    {
        KorvaEngine_Transform_set_eulerAngles(transform, angles, nullptr);
        angles = KorvaEngine_Transform_get_eulerAngles(transform, nullptr);
        benchmark::DoNotOptimize(angles);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EulerAnglesSetAndGet);

void NativeEulerSetAndGet(benchmark::State& state)
{
    Transform& transform = NewBenchmarkTransform("TurnedNatively", nullptr);
    Vector3f angles(10.0f, 20.0f, 30.0f);
    for (auto _ : state)
    {
        transform.SetRotation(EulerToQuaternion(angles * kDegreesToRadians));
        angles = QuaternionToEuler(transform.GetRotation()) * kRadiansToDegrees;
        benchmark::DoNotOptimize(angles);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NativeEulerSetAndGet);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const BenchmarkScripting scripting(SCENES_DATA_DIR "/Managed", {"KorvaEngine.dll", "KorvaAnalytics.dll", "BehaviourFixtures.dll"},
                                       argv);
    benchmark::RunSpecifiedBenchmarks();
    for (InstanceID instanceID : s_ScenesGameObjects)
    {
        if (Object* object = Object::IDToPointer(instanceID))
            DestroyObjectHighLevel(object);
    }
    benchmark::Shutdown();
    return 0;
}
