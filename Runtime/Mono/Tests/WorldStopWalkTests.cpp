// The unused-asset collection's liveness walk stops the world while threads
// attached to scripting run inside engine code: they allocate, log, make
// finalizable coroutine objects and collect, so the "GC Finalizer" thread runs
// coroutine finalizers meanwhile. The walk's report callbacks allocate and log
// with the world stopped; none of it may wait for a suspended thread, and a
// ranked lock outside the world stop's set stops the process with its name.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Threads/LockOrder.h"
#include "Runtime/UnusedAssets/GarbageCollectorScripting.h"
#include "Runtime/UnusedAssets/UnloadUnusedAssets.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/Watchdog.h"

namespace
{
using behaviour_testing::FixtureClass;

// Hide-flag value that keeps an object through the collection.
constexpr uint32_t kKeepThroughCollection = 32;
constexpr uint32_t kQuietLog = kLogModeLog | kLogModeNoStackTrace;

// Each stress row runs this long and at least this many walks or collections:
// KORVA_WORLD_STOP_SECONDS and KORVA_WORLD_STOP_WALKS, else one second and 20.
long FromEnvironment(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return value > 0 ? value : fallback;
}

struct StressBudget
{
    std::chrono::steady_clock::time_point end =
        std::chrono::steady_clock::now() + std::chrono::seconds(FromEnvironment("KORVA_WORLD_STOP_SECONDS", 1));
    long minimumRounds = FromEnvironment("KORVA_WORLD_STOP_WALKS", 20);

    bool Done(long rounds) const { return rounds >= minimumRounds && std::chrono::steady_clock::now() >= end; }
};

// A thread attached to scripting inside engine code, without pause: coroutine
// objects left to the finalizer, a name copied through operator new, engine
// heap blocks, a log line, now and then a collection.
class ManagedWorkers
{
public:
    explicit ManagedWorkers(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Threads.emplace_back([this] { Run(); });
    }
    ~ManagedWorkers()
    {
        m_Stop = true;
        for (std::thread& thread : m_Threads)
            thread.join();
    }
    uint64_t Rounds() const { return m_Rounds.load(); }

private:
    void Run()
    {
        GetMemoryManager().ThreadInitialize(64 * 1024);
        ScriptingThreadPtr thread = scripting_thread_attach(scripting_domain_get());
        ScriptingClassPtr coroutine = GetCommonScriptingClasses().coroutine;
        for (uint64_t round = 0; !m_Stop.load(); ++round)
        {
            for (int i = 0; i < 16; ++i)
                scripting_object_new(coroutine);
            std::string name("KorvaEngine.Coroutine::Finalize");
            void* block = KORVA_MALLOC(MemLabel::Default, 64);
            KORVA_FREE(MemLabel::Default, block);
            LogMessageOnce(EngineString("a managed thread ran"), kQuietLog);
            if (round % 32 == 0)
                scripting_gc_collect();
            m_Rounds.fetch_add(1);
        }
        scripting_thread_detach(thread);
        GetMemoryManager().ThreadCleanup();
    }

    std::atomic<bool> m_Stop{false};
    std::atomic<uint64_t> m_Rounds{0};
    std::vector<std::thread> m_Threads;
};

// The report callback: appends to a std::vector and logs, with the world
// stopped.
void AppendAndLog(ScriptingObject** objects, int32_t count, void* userData)
{
    auto& reported = *static_cast<std::vector<ScriptingObject*>*>(userData);
    reported.insert(reported.end(), objects, objects + count);
    const std::string text = "a walk reported " + std::to_string(count) + " objects";
    LogMessage(text.c_str(), 0, __FILE__, __LINE__, kQuietLog);
}

size_t WalkStatics(GarbageCollectorScripting::MarkCallback report)
{
    GarbageCollectorScripting* scripting = GetGarbageCollectorScripting();
    std::vector<ScriptingObject*> reported;
    ScriptingLivenessState* state = scripting->LivenessBegin(1000, report, &reported);
    EXPECT_NE(state, nullptr);
    scripting->LivenessFromStatics(state);
    scripting->LivenessEnd(state);
    return reported.size();
}

MonoBehaviour* NewScriptBehaviour(const char* className)
{
    ScriptingClassPtr klass = FixtureClass("Fixtures.Fields", className);
    EXPECT_NE(CreateMonoScriptForClass(klass), nullptr) << className;
    auto* behaviour = static_cast<MonoBehaviour*>(
        CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    CreateScriptableObjectInstance(*behaviour, klass, nullptr);
    return behaviour;
}

// A coroutine whose enumerator holds the keeper's own instance.
void StartHoldingCoroutine(MonoBehaviour& keeper)
{
    ScriptingClassPtr routineClass = FixtureClass("Fixtures.Fields", "HoldingRoutine");
    ScriptingObjectPtr routine = scripting_object_new(routineClass);
    ScriptingFieldPtr field = scripting_class_get_field_from_name(routineClass, "held");
    ASSERT_NE(field, nullptr);
    *reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(routine) + scripting_field_get_offset(field)) = keeper.GetInstance();
    keeper.StartCoroutineManaged(routine);
}

void HoldInStatic(ScriptingObjectPtr held)
{
    ScriptingInvocation call(FixtureClass("Fixtures.Fields", "Statics"), "Hold");
    call.AddObject(held);
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    EXPECT_EQ(exception, nullptr);
}

void SetTarget(MonoBehaviour& keeper, ScriptingObjectPtr target)
{
    ScriptingObjectPtr instance = keeper.GetInstance();
    ScriptingFieldPtr field = scripting_class_get_field_from_name(scripting_object_get_class(instance), "target");
    ASSERT_NE(field, nullptr);
    *reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(instance) + scripting_field_get_offset(field)) = target;
}

// The test that hung: a static holds a chain of 1,000 script behaviours, so
// every walk reports them in batches to a callback that grows a std::vector
// and logs, while coroutine objects are finalized.
TEST(WorldStopWalk, WalksWhoseReportsAllocateAndLogBesideManagedThreadsAndFinalizers)
{
    std::vector<MonoBehaviour*> chain;
    for (int i = 0; i < 1000; ++i)
    {
        chain.push_back(NewScriptBehaviour("Keeper"));
        if (i > 0)
            SetTarget(*chain[i - 1], chain[i]->GetInstance());
    }
    HoldInStatic(chain[0]->GetInstance());

    {
        LogCapture capture;
        TestWatchdog watchdog(60);
        ManagedWorkers workers(2);
        const StressBudget budget;
        long walks = 0;
        while (!budget.Done(walks))
        {
            EXPECT_GE(WalkStatics(&AppendAndLog), chain.size());
            watchdog.Progress();
            ++walks;
        }
        EXPECT_GT(workers.Rounds(), 0u);
        RecordProperty("walks", std::to_string(walks));
    }

    HoldInStatic(nullptr);
    for (MonoBehaviour* keeper : chain)
    {
        const InstanceID scriptID = keeper->GetScript().GetInstanceID();
        DestroyObjectHighLevel(keeper, true);
        if (Object* script = Object::IDToPointer(scriptID))
            DestroyObjectHighLevel(script, true);
    }
}

TEST(WorldStopWalk, UnloadUnusedAssetsOnASceneOfScriptBehavioursWithCoroutinesBesideManagedThreads)
{
    // What other tests left alive stays out of the candidates.
    dynamic_array<Object*> alive(MemLabel::TempAlloc);
    Object::FindObjectsOfType(Object::GetClassRecordStatic(), alive, false);
    for (Object* object : alive)
        object->SetHideFlags(object->GetHideFlags() | kKeepThroughCollection);

    // 250 game objects, each with a scripted behaviour (and its script) running
    // a coroutine: about 1,000 objects.
    std::vector<InstanceID> made;
    for (int i = 0; i < 250; ++i)
    {
        GameObject* owner = CreateGameObjectWithName("Scene object");
        MonoBehaviour* keeper = NewScriptBehaviour("Keeper");
        owner->AddComponentInternal(*keeper);
        StartHoldingCoroutine(*keeper);
        made.push_back(owner->GetInstanceID());
        made.push_back(keeper->GetScript().GetInstanceID());
    }

    {
        LogCapture capture;
        TestWatchdog watchdog(60);
        ManagedWorkers workers(2);
        const StressBudget budget;
        const size_t objects = Object::GetLoadedObjectCount();
        long collections = 0;
        while (!budget.Done(collections))
        {
            UnloadUnusedAssets(true);
            watchdog.Progress();
            ++collections;
        }
        EXPECT_EQ(Object::GetLoadedObjectCount(), objects) << "the scene and its scripts stay";
        RecordProperty("collections", std::to_string(collections));
    }

    for (InstanceID instanceID : made)
    {
        if (Object* object = Object::IDToPointer(instanceID))
            DestroyObjectHighLevel(object, true);
    }
}

#if KORVA_ASSERTS_ENABLED
// A collection hook runs with the world stopped; this one takes a lock outside
// the world stop's set.
void TakeTheManagerLock(GenericSlowGarbageCollector&)
{
    static OrderedMutex s_Seeded(LockRank::kManager);
    s_Seeded.Lock();
}

TEST(WorldStopWalkDeathTest, ALockOutsideTheSetTakenInACollectionHookStopsTheProcessWithItsName)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            GetGlobalCallbacks().collectGarbageRoots.Register(&TakeTheManagerLock);
            UnloadUnusedAssets(true);
        },
        "World stop: the manager lock was taken while the world was stopped");
}
#endif
} // namespace
