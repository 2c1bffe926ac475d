// Script behaviours against their native peers, each pair in one run:
// - one frame's Update of 1,000 script behaviours with empty Updates against
//   1,000 native behaviours with an empty Update through the same manager,
//   and against 1,000 C++ virtual calls of an empty method;
// - transform.position read through the generated stub and the internal-call
//   body against Transform::GetPosition;
// - SendMessage of a method name to a game object with 10 script components
//   against 10 invocations of the resolved method;
// - one coroutine step after `yield return null` against a bare delayed-call
//   callback that schedules itself again;
// - a method looked up by name through the lazy method cache against
//   std::unordered_map<std::string, ...>.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Behaviours/BehaviourManager.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Mono/LazyScriptMethodCache.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Tags/TagManager.h"
#include "Runtime/Transform/Transform.h"
#include "tarvic-program.h"

namespace
{
// The three Update benchmarks share this count, both for their setup and as the factor in
// SetItemsProcessed, so their rates are per behaviour and can be compared directly. Changing it
// for one of them alone would break that.
constexpr int kBehaviourCount = 1000;
constexpr int kComponentCount = 10;

// Borrowed from the BenchmarkScripting local in main, which outlives the runs. EmptyUpdateClass
// dereferences it unchecked, so no benchmark body may run before main has set it.
MonoManager* s_BenchManager = nullptr;

ScriptingClassPtr EmptyUpdateClass()
{
    return s_BenchManager->GetScriptingClass("BehaviourFixtures.dll", "Fixtures.Bench", "EmptyUpdate");
}

// The caller must destroy the result with DestroyObjectHighLevel. The scripts follow whatever
// components the new object already has, which is why CoroutineStepAfterNull finds its script at
// index 1.
GameObject* MakeScriptObject(int behaviours)
{
    GameObject* gameObject = CreateGameObjectWithName("Bench");
    // The class is looked up by name again for each component; callers build their objects before
    // the timed loop, so this stays out of the results.
    for (int i = 0; i < behaviours; ++i)
        AddComponentWithRequirements(*gameObject, MonoBehaviour::kClassID, reinterpret_cast<ScriptingClass*>(EmptyUpdateClass()), nullptr);
    return gameObject;
}

void ScriptBehaviourUpdates(benchmark::State& state)
{
    std::vector<GameObject*> objects;
    for (int i = 0; i < kBehaviourCount; ++i)
        objects.push_back(MakeScriptObject(1));
    // The first frame runs every pending Start; the measured ones only Update.
    GetBehaviourManager().Update();
    // Only the body of this loop is timed; the setup above and the teardown below are not.
    for (auto _ : state)
        GetBehaviourManager().Update();
    // One iteration is a whole frame, so 500 iterations count as 500,000 items and the reported
    // rate is per behaviour.
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
    // The behaviour manager is shared by the whole process. Scripts left alive here would also be
    // updated in the frames that NativeBehaviourUpdates measures.
    for (GameObject* gameObject : objects)
        DestroyObjectHighLevel(gameObject);
}
BENCHMARK(ScriptBehaviourUpdates);

class EmptyNativeBehaviour : public Behaviour
{
    KORVA_DECLARE_OBJECT_CLASS(EmptyNativeBehaviour, Behaviour)

public:
    EmptyNativeBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode), m_Node(this) {}
    void Update() override;

    // Links this object into the manager's list and points back at it. The node lives inside the
    // behaviour, so it has to be unlinked before the behaviour's memory is freed.
    BehaviourListNode m_Node;

protected:
    // Does nothing on purpose of registration: the benchmark adds m_Node itself, so each behaviour
    // enters the list once, at a known point.
    void AddToManager() override {}
    void RemoveFromManager() override { m_Node.Unlink(); }
};
KORVA_IMPLEMENT_OBJECT_CLASS(EmptyNativeBehaviour)

// Out of line, as a script's Update is.
__attribute__((noinline)) void EmptyNativeBehaviour::Update()
{
    // A compiler barrier that emits no work of its own but counts as touching memory, so the body
    // is not empty to the optimizer and calls to it cannot be dropped.
    benchmark::ClobberMemory();
}

void NativeBehaviourUpdates(benchmark::State& state)
{
    std::vector<EmptyNativeBehaviour*> behaviours;
    for (int i = 0; i < kBehaviourCount; ++i)
    {
        auto* behaviour =
            static_cast<EmptyNativeBehaviour*>(ProduceObject<EmptyNativeBehaviour>(MemLabel::BaseObject, kCreateObjectDefault));
        // Registration by hand, as AddToManager is empty; without this line the manager would have
        // nothing of this benchmark to update.
        GetBehaviourManager().AddBehaviour(behaviour->m_Node, 0);
        behaviours.push_back(behaviour);
    }
    // One unmeasured frame, matching ScriptBehaviourUpdates, so both timed loops start with a
    // manager that has already passed over its new entries.
    GetBehaviourManager().Update();
    for (auto _ : state)
        GetBehaviourManager().Update();
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
    for (EmptyNativeBehaviour* behaviour : behaviours)
    {
        // Must come before the free below, or the manager's list would keep a node inside released
        // memory.
        behaviour->m_Node.Unlink();
        DestructAndFreeObject(behaviour);
    }
}
BENCHMARK(NativeBehaviourUpdates);

// The floor of the comparison: no manager, no list and no script, just a virtual call through a
// pointer. The virtual destructor lets objects be deleted through this type.
class NativeUpdatable
{
public:
    virtual ~NativeUpdatable() = default;
    virtual void Update();
};

// Out of line, so that the call stays a real virtual call.
__attribute__((noinline)) void NativeUpdatable::Update()
{
    benchmark::ClobberMemory();
}

void NativeVirtualUpdates(benchmark::State& state)
{
    std::vector<NativeUpdatable*> objects;
    for (int i = 0; i < kBehaviourCount; ++i)
        objects.push_back(new NativeUpdatable());
    for (auto _ : state)
    {
        // Each object is its own heap allocation reached through the vector, so a pass costs 1,000
        // pointer loads and 1,000 virtual calls.
        for (NativeUpdatable* object : objects)
            object->Update();
    }
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
    for (NativeUpdatable* object : objects)
        delete object;
}
BENCHMARK(NativeVirtualUpdates);

void TransformPositionThroughStub(benchmark::State& state)
{
    GameObject* gameObject = CreateGameObjectWithName("Position");
    // The wrapper is fetched once, ahead of the loop, so the timing covers the getter and not the
    // step from native object to script object.
    auto* transform = reinterpret_cast<KorvaEngine_Transform*>(ScriptingWrapperFor(&gameObject->GetTransform()));
    // The generated getter takes a method record as its last parameter. It is called directly from
    // C++ here with null, which relies on the getter not needing the record.
    const TarvicMethodInfo* getter = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(KorvaEngine_Transform_get_position(transform, getter));
    DestroyObjectHighLevel(gameObject);
}
BENCHMARK(TransformPositionThroughStub);

void TransformGetPosition(benchmark::State& state)
{
    GameObject* gameObject = CreateGameObjectWithName("Position");
    // Taken once outside the loop, like the wrapper in TransformPositionThroughStub, so both loops
    // time only the read of the position.
    Transform& transform = gameObject->GetTransform();
    for (auto _ : state)
        benchmark::DoNotOptimize(transform.GetPosition());
    DestroyObjectHighLevel(gameObject);
}
BENCHMARK(TransformGetPosition);

void SendMessageToComponents(benchmark::State& state)
{
    GameObject* gameObject = MakeScriptObject(kComponentCount);
    // Each send passes the method by name and carries no argument, so resolving "Ping" and walking
    // the components are part of the measured cost.
    for (auto _ : state)
        benchmark::DoNotOptimize(SendScriptMessageToGameObject(*gameObject, "Ping", nullptr, 0));
    // One send counts as 10 items, one per script component, which gives the same unit as
    // InvokeComponents.
    state.SetItemsProcessed(state.iterations() * kComponentCount);
    DestroyObjectHighLevel(gameObject);
}
BENCHMARK(SendMessageToComponents);

void InvokeComponents(benchmark::State& state)
{
    GameObject* gameObject = MakeScriptObject(kComponentCount);
    std::vector<ScriptingObjectPtr> instances;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        // The cast drops components that are not scripts, so only the instances of the 10 added
        // behaviours are collected, whatever their index.
        if (auto* behaviour = dynamic_cast<MonoBehaviour*>(gameObject->GetComponentAtIndex(i)))
            instances.push_back(behaviour->GetInstance());
    }
    // Resolved once before timing. What SendMessageToComponents costs beyond this benchmark is
    // therefore the price of finding the receivers and the method.
    const ScriptingMethodPtr ping = FindScriptingMethodInHierarchy(EmptyUpdateClass(), "Ping", kScriptingSearchInstanceOnly);
    for (auto _ : state)
    {
        for (ScriptingObjectPtr instance : instances)
        {
            // The invocation and the exception slot are made anew for every call, so their
            // construction is included in the time.
            ScriptingInvocation invocation(instance, ping);
            ScriptingExceptionPtr exception = nullptr;
            benchmark::DoNotOptimize(invocation.Invoke(&exception));
        }
    }
    state.SetItemsProcessed(state.iterations() * kComponentCount);
    DestroyObjectHighLevel(gameObject);
}
BENCHMARK(InvokeComponents);

// The continuations wait for the next frame: each iteration is one frame of
// the clock and one pass over the calls of mask 2.
behaviour_testing::SteppedClock s_BenchClock;

void RunNextFrameCalls()
{
    // The frame has to advance before the update: a call that waits for the next frame is not due
    // while the clock still shows the frame in which it was scheduled.
    s_BenchClock.frameCount += 1;
    GetDelayedCallManager().Update(kRunDynamicFrameRate);
}

void CoroutineStepAfterNull(benchmark::State& state)
{
    GameObject* gameObject = MakeScriptObject(1);
    // Index 0 belongs to a component the object had before the script was added. The cast is
    // unchecked, so this depends on MakeScriptObject adding the script directly after it.
    auto* behaviour = static_cast<MonoBehaviour*>(gameObject->GetComponentAtIndex(1));
    ScriptingClassPtr spinning = s_BenchManager->GetScriptingClass("BehaviourFixtures.dll", "Fixtures.Coroutines", "Spinning");
    ScriptingObjectPtr managed = behaviour->StartCoroutineManaged(scripting_object_new(spinning));
    // Marks the run as failed, and the timed loop below then executes no iterations. Control still
    // reaches the cleanup, so the object is destroyed in this case too.
    if (managed == nullptr)
        state.SkipWithError("the coroutine did not start");
    for (auto _ : state)
        RunNextFrameCalls();
    // The coroutine still has a continuation waiting at this point. Stopping it keeps it out of
    // the passes that DelayedCallbackAfterNull times with the same delayed-call manager.
    behaviour->StopAllCoroutines();
    DestroyObjectHighLevel(gameObject);
}
BENCHMARK(CoroutineStepAfterNull);

// Each run schedules exactly one successor, so one call is pending between frames. The wait for
// the next frame keeps that successor out of the pass that is running now.
int32_t BenchRescheduledCall(Object* object, void* userData)
{
    GetDelayedCallManager().CallDelayed(&BenchRescheduledCall, object->GetInstanceID(), userData, nullptr,
                                        kRunDynamicFrameRate | kWaitForNextFrame, 0.0f, 0.0f);
    return 1;
}

void DelayedCallbackAfterNull(benchmark::State& state)
{
    GameObject* gameObject = CreateGameObjectWithName("Delayed");
    // Seeds the chain. From here every iteration runs one callback, which queues the one for the
    // following iteration.
    GetDelayedCallManager().CallDelayed(&BenchRescheduledCall, gameObject->GetInstanceID(), nullptr, nullptr,
                                        kRunDynamicFrameRate | kWaitForNextFrame, 0.0f, 0.0f);
    for (auto _ : state)
        RunNextFrameCalls();
    // The last callback has queued another that no iteration will run; it is withdrawn before its
    // object goes away.
    GetDelayedCallManager().CancelCallDelayed(gameObject->GetInstanceID(), &BenchRescheduledCall, nullptr, nullptr);
    DestroyObjectHighLevel(gameObject);
}
BENCHMARK(DelayedCallbackAfterNull);

// Both lookup benchmarks load all eight names and then search for index 1, "Ping", so the two
// containers are asked the same question with the same names loaded.
const char* const kBenchMethodNames[] = {"Update", "Ping", "Awake", "Start", "OnEnable", "OnDisable", "LateUpdate", "FixedUpdate"};

void CachedMethodLookupByName(benchmark::State& state)
{
    ScriptingClassPtr klass = EmptyUpdateClass();
    // Fills the cache before timing, so the loop measures repeated lookups and not the first
    // search through the class.
    for (const char* name : kBenchMethodNames)
        FindScriptMethodByNameCached(klass, name);
    for (auto _ : state)
    {
        // Opaque on every pass, so that no part of the lookup leaves the loop.
        const char* name = kBenchMethodNames[1];
        benchmark::DoNotOptimize(name);
        benchmark::DoNotOptimize(FindScriptMethodByNameCached(klass, name));
    }
}
BENCHMARK(CachedMethodLookupByName);

void UnorderedMapLookupByName(benchmark::State& state)
{
    ScriptingClassPtr klass = EmptyUpdateClass();
    std::unordered_map<std::string, ScriptingMethodPtr> methods;
    // Whatever the search returns is stored, so the map holds eight entries whichever of the
    // methods the class has.
    for (const char* name : kBenchMethodNames)
        methods.emplace(name, FindScriptingMethodInHierarchy(klass, name, kScriptingSearchInstanceOnly));
    // The name arrives as C text, as the cache gets it.
    for (auto _ : state)
    {
        const char* name = kBenchMethodNames[1];
        benchmark::DoNotOptimize(name);
        // The map's key is std::string, so every find first builds a temporary string from the C
        // text. That conversion, the hash and the comparison are all in the measured time.
        benchmark::DoNotOptimize(methods.find(name));
    }
}
BENCHMARK(UnorderedMapLookupByName);
} // namespace

// Flags are parsed before the runtime starts, so a mistyped one ends the program early. Everything
// the benchmark bodies reach through globals is then set up before RunSpecifiedBenchmarks.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Declared before the managers and destroyed when main returns, so the script runtime is still
    // there while they are torn down.
    const BenchmarkScripting scripting(BEHAVIOURS_DATA_DIR "/Managed", {"KorvaEngine.dll", "BehaviourFixtures.dll"}, argv);
    s_BenchManager = &scripting.Manager();
    Object* tags = CreateObjectFromClassRecord(&TagManager::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault);
    SetGameManagerInTable(TagManager::kManagerTableIndex, tags);
    Object* delayed =
        CreateObjectFromClassRecord(&DelayedCallManager::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault);
    // The benchmarks reach this manager through GetDelayedCallManager, so it has to be in the
    // table before the first run.
    SetGameManagerInTable(DelayedCallManager::kManagerTableIndex, delayed);
    SetDelayedCallClock(&s_BenchClock);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Teardown reverses the setup: the clock is detached first, then the delayed-call manager
    // goes, then the tags, and the script runtime last.
    SetDelayedCallClock(nullptr);
    DestroySingleObject(delayed);
    DestroySingleObject(tags);
    return 0;
}
