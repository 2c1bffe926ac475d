// The unused-asset collection over the scripting bridge: what managed code
// still reaches (a static field, a scene behaviour's field or running
// coroutine) keeps an asset,
// and once it lets go the asset gets its unload message, is destroyed with its
// script and is counted in the collection's report.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/UnusedAssets/UnloadUnusedAssets.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
using behaviour_testing::FixtureClass;
using behaviour_testing::TakeJournal;

// Hide-flag value that keeps an object through the collection.
constexpr uint32_t kKeepThroughCollection = 32;

MonoBehaviour* NewScriptBehaviour(const char* className)
{
    ScriptingClassPtr klass = FixtureClass("Fixtures.Fields", className);
    EXPECT_NE(klass, nullptr) << className;
    EXPECT_NE(CreateMonoScriptForClass(klass), nullptr) << className;
    auto* behaviour = static_cast<MonoBehaviour*>(
        CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    CreateScriptableObjectInstance(*behaviour, klass, nullptr);
    EXPECT_NE(behaviour->GetInstance(), nullptr) << className;
    return behaviour;
}

void HoldInStatic(ScriptingObjectPtr held)
{
    ScriptingInvocation call(FixtureClass("Fixtures.Fields", "Statics"), "Hold");
    call.AddObject(held);
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    EXPECT_EQ(exception, nullptr);
}

// Looked up by identifier: a keeper the collection destroyed by mistake fails
// the test instead of being used.
MonoBehaviour* LiveKeeper(InstanceID keeperID)
{
    auto* keeper = dynamic_cast<MonoBehaviour*>(Object::IDToPointer(keeperID));
    EXPECT_NE(keeper, nullptr) << "the scene behaviour was collected";
    return keeper;
}

void SetKeeperTarget(InstanceID keeperID, ScriptingObjectPtr target)
{
    MonoBehaviour* keeper = LiveKeeper(keeperID);
    if (keeper == nullptr)
        return;
    ScriptingObjectPtr instance = keeper->GetInstance();
    ScriptingFieldPtr field = scripting_class_get_field_from_name(scripting_object_get_class(instance), "target");
    ASSERT_NE(field, nullptr);
    *reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(instance) + scripting_field_get_offset(field)) = target;
}

// Starts a coroutine whose enumerator alone holds the object; null stops the
// keeper's coroutines.
void RunHoldingCoroutine(InstanceID keeperID, ScriptingObjectPtr held)
{
    MonoBehaviour* keeper = LiveKeeper(keeperID);
    if (keeper == nullptr)
        return;
    if (held == nullptr)
    {
        keeper->StopAllCoroutines();
        return;
    }
    ScriptingClassPtr routineClass = FixtureClass("Fixtures.Fields", "HoldingRoutine");
    ScriptingObjectPtr routine = scripting_object_new(routineClass);
    ASSERT_NE(routine, nullptr);
    ScriptingFieldPtr field = scripting_class_get_field_from_name(routineClass, "held");
    ASSERT_NE(field, nullptr);
    *reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(routine) + scripting_field_get_offset(field)) = held;
    keeper->StartCoroutineManaged(routine);
    EXPECT_NE(keeper->GetFirstCoroutine(), nullptr) << "the coroutine still runs";
}

std::string UnloadReportLine(int unloaded, size_t now)
{
    return "\nUnloading " + std::to_string(unloaded) + " unused Assets to reduce memory usage. Loaded Objects now: " + std::to_string(now) +
           ".\n";
}

// What other tests of the program left alive is kept through each collection,
// so that only this test's objects are candidates.
class ScriptGarbageCollectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dynamic_array<Object*> alive(MemLabel::TempAlloc);
        Object::FindObjectsOfType(Object::GetClassRecordStatic(), alive, false);
        for (Object* object : alive)
        {
            m_Kept.emplace_back(object->GetInstanceID(), object->GetHideFlags());
            object->SetHideFlags(object->GetHideFlags() | kKeepThroughCollection);
        }
        TakeJournal();
    }

    void TearDown() override
    {
        HoldInStatic(nullptr);
        for (InstanceID instanceID : m_Made)
        {
            if (Object* object = Object::IDToPointer(instanceID))
                DestroyObjectHighLevel(object, true);
        }
        for (const auto& [instanceID, hideFlags] : m_Kept)
        {
            if (Object* object = Object::IDToPointer(instanceID))
                object->SetHideFlags(hideFlags);
        }
        TakeJournal();
    }

    MonoBehaviour& Made(MonoBehaviour* behaviour)
    {
        m_Made.push_back(behaviour->GetInstanceID());
        m_Made.push_back(behaviour->GetScript().GetInstanceID());
        return *behaviour;
    }

    std::vector<std::pair<InstanceID, uint32_t>> m_Kept;
    std::vector<InstanceID> m_Made;
};

TEST_F(ScriptGarbageCollectionTest, AnAssetLivesWhileManagedCodeReachesItAndIsUnloadedOnceItLetsGo)
{
    struct Case
    {
        const char* name;
        // Makes managed code hold the asset's managed object, or, with null, let go.
        std::function<void(ScriptingObjectPtr)> hold;
    };
    GameObject* scene = CreateGameObjectWithName("Scene");
    m_Made.push_back(scene->GetInstanceID());
    MonoBehaviour& keeper = Made(NewScriptBehaviour("Keeper"));
    scene->AddComponentInternal(keeper);
    const InstanceID keeperID = keeper.GetInstanceID();
    const Case cases[] = {
        {"a script class's static field", &HoldInStatic},
        {"a scene behaviour's field", [keeperID](ScriptingObjectPtr held) { SetKeeperTarget(keeperID, held); }},
        {"a scene behaviour's running coroutine", [keeperID](ScriptingObjectPtr held) { RunHoldingCoroutine(keeperID, held); }},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoBehaviour& payload = Made(NewScriptBehaviour("Payload"));
        payload.AwakeAfterLoad(kInstantiateOrCreateFromCode);
        const InstanceID payloadID = payload.GetInstanceID();
        const InstanceID scriptID = payload.GetScript().GetInstanceID();
        c.hold(payload.GetInstance());
        TakeJournal();

        UnloadUnusedAssets(true);
        EXPECT_NE(Object::IDToPointer(payloadID), nullptr);
        EXPECT_NE(Object::IDToPointer(scriptID), nullptr) << "a reached behaviour keeps its script";
        EXPECT_NE(Object::IDToPointer(keeperID), nullptr) << "a behaviour of a scene game object is a root";
        EXPECT_EQ(TakeJournal(), "");

        c.hold(nullptr);
        const size_t before = Object::GetLoadedObjectCount();
        LogCapture log;
        UnloadUnusedAssets(true);
        EXPECT_EQ(Object::IDToPointer(payloadID), nullptr);
        EXPECT_EQ(Object::IDToPointer(scriptID), nullptr) << "a script made at run time goes with its last behaviour";
        EXPECT_EQ(TakeJournal(), "Payload OnDisable\n");
        const std::vector<LogCapture::ConsoleText> console = log.Console();
        ASSERT_FALSE(console.empty());
        EXPECT_EQ(console[0].text, UnloadReportLine(2, before - 2));
    }
    EXPECT_NE(Object::IDToPointer(keeperID), nullptr);
}

// A script read from the build's files stays with the manager that lists it
// when no behaviour uses it: a scene loaded later reads its behaviours'
// script in the same load, and a script read again there would come too late.
TEST_F(ScriptGarbageCollectionTest, TheManagersStoredScriptsOutliveTheirBehavioursAndScriptsMadeAtRunTimeDoNot)
{
    MonoBehaviour& stored = Made(NewScriptBehaviour("Payload"));
    MonoBehaviour& made = Made(NewScriptBehaviour("Keeper"));
    const InstanceID storedScriptID = stored.GetScript().GetInstanceID();
    const InstanceID madeScriptID = made.GetScript().GetInstanceID();
    SetIsPersistent(Object::IDToPointer(storedScriptID), true);
    TakeJournal();

    UnloadUnusedAssets(true);
    EXPECT_NE(Object::IDToPointer(storedScriptID), nullptr) << "a stored script the manager lists";
    EXPECT_EQ(Object::IDToPointer(madeScriptID), nullptr) << "a script made at run time";
    ASSERT_NE(GetScriptingManager(), nullptr);
    EXPECT_EQ(GetScriptingManager()->GetScripts().count(PPtr<MonoScript>(storedScriptID)), 1u);

    // Out of the manager's list, the stored script goes too.
    GetScriptingManager()->GetScripts().erase(PPtr<MonoScript>(storedScriptID));
    UnloadUnusedAssets(true);
    EXPECT_EQ(Object::IDToPointer(storedScriptID), nullptr);
    TakeJournal();
}
} // namespace
