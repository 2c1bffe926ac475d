// The transform's managed members against their native peers, in one run over
// the EngineScripts program: a foreach over 100 children (the child
// enumerator's MoveNext and Current) against a C++ loop over the native child
// list; the eulerAngles set and get against the native Euler conversions and
// the transform's own rotation calls; 1,000 coroutines resumed from
// WaitForSeconds in one frame against 1,000 delayed calls due in that frame.

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Tags/TagManager.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Transform/Transform.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
constexpr float kDegreesToRadians = 0.0174532924f;
constexpr float kRadiansToDegrees = 57.2957802f;

// Holds instance IDs instead of pointers, so that main can look each object up at the end and pass
// over those already gone.
std::vector<InstanceID> s_ScenesGameObjects;

// Records the new object for the clean-up in main, children as well as parents. With a null parent
// the transform stays unparented.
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

// The library may call a benchmark function several times while it settles on an iteration count,
// so the hierarchy is built at the first call and then shared by both child benchmarks. The
// reference is good until main destroys the recorded objects.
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
        // Made inside the loop, as each foreach asks for its own enumerator, so that cost is part
        // of the pass. MoveNext has to come before each get_Current.
        System_Object* walk = KorvaEngine_Transform_GetEnumerator(parent, nullptr);
        auto* enumerator = reinterpret_cast<KorvaEngine_Transform_Enumerator*>(walk);
        while (KorvaEngine_Transform_Enumerator_MoveNext(enumerator, nullptr))
            seen += KorvaEngine_Transform_Enumerator_get_Current(enumerator, nullptr) != nullptr ? 1 : 0;
    }
    // Uses the total so that the null tests in the loop cannot be dropped as dead code.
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
            // The address of a reference may be taken as never null, so without this the compiler
            // could shrink the loop to plain counting.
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
        // The angles read back are the input of the next pass, which chains the passes together.
        // Later passes therefore work on the round-trip result and not on the exact 10, 20, 30.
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
        // The native conversions work in radians while the managed property works in degrees, so
        // this side scales both ways. The first pass turns 10, 20, 30 into about 0.175, 0.349,
        // 0.524.
        transform.SetRotation(EulerToQuaternion(angles * kDegreesToRadians));
        angles = QuaternionToEuler(transform.GetRotation()) * kRadiansToDegrees;
        benchmark::DoNotOptimize(angles);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NativeEulerSetAndGet);

// Every frame moves the clock on by twice the wait, so each continuation is
// due once a frame.
constexpr double kFrameStep = 0.02;
constexpr int kWaiterCount = 1000;
// Set by main before any benchmark runs. It does not own the manager, which belongs to main's
// BenchmarkScripting.
MonoManager* s_ScenesManager = nullptr;
// Shared by both waiting benchmarks and not reset between them, so time runs on from one run to
// the next.
behaviour_testing::SteppedClock s_ScenesClock;

void NextWaitFrame()
{
    s_ScenesClock.frame += kFrameStep;
    s_ScenesClock.active = s_ScenesClock.fixed = s_ScenesClock.frame;
    s_ScenesClock.frameCount += 1;
    GetDelayedCallManager().Update(kRunDynamicFrameRate);
}

void ThousandCoroutinesFromWaitForSeconds(benchmark::State& state)
{
    GameObject* gameObject = CreateGameObjectWithName("Waiting");
    s_ScenesGameObjects.push_back(gameObject->GetInstanceID());
    auto* behaviour = static_cast<MonoBehaviour*>(
        CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    behaviour->ResetToDefaults();
    // The behaviour is attached to its game object first, then given its managed instance, then
    // awakened; the coroutines are started only after all of that.
    gameObject->AddComponentInternal(*behaviour);
    CreateScriptableObjectInstance(*behaviour, s_ScenesManager->GetScriptingClass("BehaviourFixtures.dll", "Fixtures.Scenes", "Invoked"),
                                   nullptr);
    behaviour->ResetAndNotify();
    behaviour->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    auto* wait = reinterpret_cast<KorvaEngine_WaitForSeconds*>(
        scripting_object_new(s_ScenesManager->GetScriptingClass("KorvaEngine.dll", "KorvaEngine", "WaitForSeconds")));
    // Allocation alone does not set the wait, so the constructor is called by hand. All the
    // waiters share this one object.
    KorvaEngine_WaitForSeconds_ctor(wait, static_cast<float>(kFrameStep) * 0.5f, nullptr);
    ScriptingClassPtr waiterClass = s_ScenesManager->GetScriptingClass("BehaviourFixtures.dll", "Fixtures.Scenes", "Waiter");
    for (int i = 0; i < kWaiterCount; ++i)
    {
        auto* waiter = reinterpret_cast<Fixtures_Scenes_Waiter*>(scripting_object_new(waiterClass));
        waiter->wait = reinterpret_cast<System_Object*>(wait);
        // An error set before the timed loop keeps that loop from running, so a partly started set
        // of coroutines yields no timing.
        if (behaviour->StartCoroutineManaged(reinterpret_cast<ScriptingObjectPtr>(waiter)) == nullptr)
            state.SkipWithError("a coroutine did not start");
    }
    for (auto _ : state)
        NextWaitFrame();
    // Coroutines left waiting would be resumed by NextWaitFrame in later runs and add to their
    // time.
    behaviour->StopAllCoroutines();
    state.SetItemsProcessed(state.iterations() * kWaiterCount);
}
BENCHMARK(ThousandCoroutinesFromWaitForSeconds)->Unit(benchmark::kMicrosecond);

// Queues itself again with the same object, user data and mode, so the number of pending calls
// stays at kWaiterCount from frame to frame. The new call is due half a step after the current
// time, so it waits for the next frame.
int32_t RescheduleAfterWait(Object* object, void* userData)
{
    GetDelayedCallManager().CallDelayed(&RescheduleAfterWait, object->GetInstanceID(), userData, nullptr, kRunDynamicFrameRate,
                                        static_cast<float>(kFrameStep) * 0.5f, 0.0f);
    return 1;
}

void ThousandDelayedCalls(benchmark::State& state)
{
    GameObject* gameObject = CreateGameObjectWithName("Delayed");
    s_ScenesGameObjects.push_back(gameObject->GetInstanceID());
    for (int i = 0; i < kWaiterCount; ++i)
        GetDelayedCallManager().CallDelayed(&RescheduleAfterWait, gameObject->GetInstanceID(), nullptr, nullptr, kRunDynamicFrameRate,
                                            static_cast<float>(kFrameStep) * 0.5f, 0.0f);
    for (auto _ : state)
        NextWaitFrame();
    // Names the same function and object as the scheduling calls. Since each call queues its
    // successor, the set would otherwise never run out and would load later runs.
    GetDelayedCallManager().CancelCallDelayed(gameObject->GetInstanceID(), &RescheduleAfterWait, nullptr, nullptr);
    state.SetItemsProcessed(state.iterations() * kWaiterCount);
}
BENCHMARK(ThousandDelayedCalls)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const BenchmarkScripting scripting(SCENES_DATA_DIR "/Managed", {"KorvaEngine.dll", "KorvaAnalytics.dll", "BehaviourFixtures.dll"},
                                       argv);
    // The coroutine benchmark looks its classes up through this pointer, so it is set before the
    // benchmarks run.
    s_ScenesManager = &scripting.Manager();
    Object* tags = CreateObjectFromClassRecord(&TagManager::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault);
    SetGameManagerInTable(TagManager::kManagerTableIndex, tags);
    Object* delayed =
        CreateObjectFromClassRecord(&DelayedCallManager::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault);
    SetGameManagerInTable(DelayedCallManager::kManagerTableIndex, delayed);
    // Both the manager and its clock must be in place before the first NextWaitFrame, which calls
    // Update on the manager.
    SetDelayedCallClock(&s_ScenesClock);
    benchmark::RunSpecifiedBenchmarks();
    for (InstanceID instanceID : s_ScenesGameObjects)
    {
        // An object may already be gone, for example a child destroyed along with its parent; the
        // lookup then gives null and the entry is skipped.
        if (Object* object = Object::IDToPointer(instanceID))
            DestroyObjectHighLevel(object);
    }
    benchmark::Shutdown();
    // The game objects were destroyed while the managers still existed. Now the clock is unhooked
    // before the delayed call manager goes, and the managers go in reverse order of creation.
    SetDelayedCallClock(nullptr);
    DestroySingleObject(delayed);
    DestroySingleObject(tags);
    return 0;
}
