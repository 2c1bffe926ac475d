// The serializable event and the analytics entries against their peers, in
// one run over the EngineScripts program and the Fixtures.Events listeners:
// Invoke(3) on one stored and three run-time listeners (each adding to the
// listener's hp) against four std::function<void(int)> calls doing the same
// add; the one-time binding of 100 stored listeners (the first Invoke of a
// new event, reported in µs); AddEntries of 20 boxed ints into a custom event
// of the printing analytics against 20 direct adds on the same service.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Services/Analytics.h"
#include "Runtime/Tags/TagManager.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"
#include "tools/TestSupport/ServiceFakes/PrintingAnalyticsServices.h"

namespace
{
// Borrowed from the scripting set up in main. It is assigned before the benchmarks run, and they
// use it without a null check.
MonoManager* s_EventsManager = nullptr;
// Points at a local of main, set before the runs. The analytics benchmarks use it to clear the
// journal and, in the direct run, to create events.
PrintingAnalyticsServices* s_EventsAnalytics = nullptr;
// The game objects made for listeners, destroyed by main after the runs. IDs are kept rather than
// pointers, so an object that is already gone can be recognised and skipped.
std::vector<InstanceID> s_EventsGameObjects;

System_String* EventsBenchmarkText(const char* utf8)
{
    return reinterpret_cast<System_String*>(scripting_string_new_wrapper(utf8));
}

// An awake Fixtures.Events.Listener on a new game object.
Fixtures_Events_Listener* NewBenchmarkListener()
{
    GameObject* gameObject = CreateGameObjectWithName("Listener");
    // The benchmarks do not destroy their listeners. The library may call a benchmark function
    // several times while it settles the iteration count, and each call adds another object here.
    s_EventsGameObjects.push_back(gameObject->GetInstanceID());
    auto* behaviour = static_cast<MonoBehaviour*>(
        CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    behaviour->ResetToDefaults();
    // The component joins its game object before the managed instance is created, and the awake
    // call comes last, when both exist. GetInstance is read only after that.
    gameObject->AddComponentInternal(*behaviour);
    CreateScriptableObjectInstance(*behaviour, s_EventsManager->GetScriptingClass("BehaviourFixtures.dll", "Fixtures.Events", "Listener"),
                                   nullptr);
    behaviour->ResetAndNotify();
    behaviour->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    return reinterpret_cast<Fixtures_Events_Listener*>(behaviour->GetInstance());
}

// Stores a call by its target and the method name "Count". The name is turned into a method only
// when the event binds its stored calls, at its first Invoke.
void AddStoredCount(Fixtures_Events_IntEvent* event, Fixtures_Events_Listener* listener)
{
    // Mode 0: the event's own argument.
    Fixtures_Events_EventProbe_AddStored(event, reinterpret_cast<KorvaEngine_Object*>(listener), EventsBenchmarkText("Count"), 0, 0,
                                         nullptr, nullptr, 2, nullptr);
}

void EventInvokeOneStoredThreeRunTime(benchmark::State& state)
{
    Fixtures_Events_Listener* listener = NewBenchmarkListener();
    Fixtures_Events_IntEvent* event = Fixtures_Events_EventProbe_NewEvent(nullptr);
    AddStoredCount(event, listener);
    // With the stored call this makes four listeners, matching the four std::function calls of the
    // peer. Each Invoke(3) therefore adds 4 * 3 = 12 to hp.
    for (int i = 0; i < 3; ++i)
        Fixtures_Events_EventProbe_AddCount(event, listener, nullptr);
    // This first Invoke does the one-time binding of the stored call outside the loop, so the loop
    // times an event that is already bound.
    Fixtures_Events_EventProbe_Invoke(event, 3, nullptr);
    for (auto _ : state)
        Fixtures_Events_EventProbe_Invoke(event, 3, nullptr);
    benchmark::DoNotOptimize(listener->hp);
    // One item is one Invoke, that is four listener calls. The peer also counts its four calls as
    // one item, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EventInvokeOneStoredThreeRunTime);

void StdFunctionFourCalls(benchmark::State& state)
{
    int32_t hp = 0;
    // Four copies of one lambda, each holding a reference to the same hp, so an iteration adds 12
    // just as the event does. hp is declared first and so outlives the calls.
    std::vector<std::function<void(int)>> calls(4, [&hp](int value) { hp += value; });
    for (auto _ : state)
    {
        for (const auto& call : calls)
            call(3);
        // Makes hp visible after each round of four, so the compiler can't merge the additions of
        // several iterations into one.
        benchmark::DoNotOptimize(hp);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StdFunctionFourCalls);

// The first Invoke of a new event with 100 stored calls: the binding (target
// checks, method lookups, call records) and one run of the calls.
void BindHundredStoredListeners(benchmark::State& state)
{
    // One listener is the target of the hundred calls in every iteration, so creating game objects
    // is not part of the loop.
    Fixtures_Events_Listener* listener = NewBenchmarkListener();
    for (auto _ : state)
    {
        // A new event is needed each time because the binding happens only once per event: a
        // second Invoke on the same one would time just the hundred calls.
        Fixtures_Events_IntEvent* event = Fixtures_Events_EventProbe_NewEvent(nullptr);
        for (int i = 0; i < 100; ++i)
            AddStoredCount(event, listener);
        // The clock starts after the event is filled, so creating it and adding its hundred stored
        // calls is left out of the time.
        const auto start = std::chrono::steady_clock::now();
        Fixtures_Events_EventProbe_Invoke(event, 1, nullptr);
        const auto end = std::chrono::steady_clock::now();
        // The time is handed over in seconds and covers the Invoke alone; the report then converts
        // it to microseconds.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    benchmark::DoNotOptimize(listener->hp);
}
// UseManualTime makes the library go by the times given to SetIterationTime. Without it the
// filling of the event would count as well.
BENCHMARK(BindHundredStoredListeners)->UseManualTime()->Unit(benchmark::kMicrosecond);

void AnalyticsAddEntriesTwenty(benchmark::State& state)
{
    TarvicClass* int32Class = reinterpret_cast<TarvicClass*>(scripting_class_from_name(scripting_get_corlib(), "System", "Int32"));
    auto* data = Fixtures_Events_EventProbe_NewData(nullptr);
    // Fills the data with the keys k0 to k19 and the values 0 to 19. Boxing copies the value, so
    // passing the address of the loop variable is fine although it changes in the next round.
    for (int32_t i = 0; i < 20; ++i)
        Fixtures_Events_EventProbe_Put(data, EventsBenchmarkText(("k" + std::to_string(i)).c_str()),
                                       reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(int32Class, &i)), nullptr);
    auto* eventClass =
        reinterpret_cast<TarvicClass*>(s_EventsManager->GetScriptingClass("KorvaEngine.dll", "KorvaEngine.Analytics", "CustomEventData"));
    System_String* name = EventsBenchmarkText("bench");
    for (auto _ : state)
    {
        // The object is created from its class and its constructor is then called by hand, since
        // this code makes it without a managed new expression.
        auto* event = reinterpret_cast<KorvaEngine_Analytics_CustomEventData*>(tarvic::vm::Object::New(eventClass));
        KorvaEngine_Analytics_CustomEventData_ctor(event, name, nullptr);
        KorvaEngine_Analytics_CustomEventData_AddEntries(event, data, nullptr);
        // Disposing inside the loop is the counterpart of KORVA_DELETE in the direct run, so both
        // sides pay for creating and releasing an event.
        KorvaEngine_Analytics_CustomEventData_Dispose(event, nullptr);
        // The journal belongs to the one service that serves the whole run. Without clearing, it
        // would grow with the iterations and its growth would enter the timing.
        s_EventsAnalytics->journal.clear();
    }
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(AnalyticsAddEntriesTwenty);

void AnalyticsDirectAddsTwenty(benchmark::State& state)
{
    // The keys are converted to engine strings before the loop, so the direct run times only the
    // event's creation, its twenty adds and its release.
    std::vector<EngineString> keys;
    for (int i = 0; i < 20; ++i)
        keys.emplace_back(("k" + std::to_string(i)).c_str());
    const EngineString name("bench");
    for (auto _ : state)
    {
        UserCustomEvent* event = s_EventsAnalytics->CustomEventDataCreate(name);
        for (int32_t i = 0; i < 20; ++i)
            benchmark::DoNotOptimize(event->AddInt(keys[i], i));
        // The event from CustomEventDataCreate belongs to the caller here and has to be deleted in
        // each iteration, with the Default memory label.
        KORVA_DELETE(event, MemLabel::Default);
        s_EventsAnalytics->journal.clear();
    }
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(AnalyticsDirectAddsTwenty);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const BenchmarkScripting scripting(EVENTS_DATA_DIR "/Managed", {"KorvaEngine.dll", "KorvaAnalytics.dll", "BehaviourFixtures.dll"},
                                       argv);
    // The manager is owned by scripting, a local of main, so this pointer stays good for the
    // benchmarks and for the cleanup after them.
    s_EventsManager = &scripting.Manager();
    Object* tags = CreateObjectFromClassRecord(&TagManager::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault);
    SetGameManagerInTable(TagManager::kManagerTableIndex, tags);
    Object* delayed =
        CreateObjectFromClassRecord(&DelayedCallManager::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault);
    // Both managers are in the table before the first benchmark runs, since the listeners are
    // created on game objects inside the benchmarks.
    SetGameManagerInTable(DelayedCallManager::kManagerTableIndex, delayed);
    PrintingAnalyticsServices analytics;
    s_EventsAnalytics = &analytics;
    SetAnalyticsServices(&analytics);
    benchmark::RunSpecifiedBenchmarks();
    // The service pointer is cleared once the runs are over, well before analytics, which lives on
    // main's stack, goes out of scope.
    SetAnalyticsServices(nullptr);
    // The listeners' game objects go first, while scripting and both managers still exist; the
    // managers follow in the reverse order of their creation.
    for (InstanceID instanceID : s_EventsGameObjects)
    {
        // The lookup by ID gives null for an object that no longer exists, and such an entry is
        // passed over instead of being destroyed twice.
        if (Object* object = Object::IDToPointer(instanceID))
            DestroyObjectHighLevel(object);
    }
    benchmark::Shutdown();
    DestroySingleObject(delayed);
    DestroySingleObject(tags);
    return 0;
}
