/*
 * Brings the engine classes, the managed runtime and the managers up once for the test binary, and
 * gives the tests helpers to drive them. SetUp goes from classes to runtime to managers and
 * TearDown goes back the other way. The helpers work on the manager and clock held here, so those
 * that reach managed classes are usable between the two. Tests usually step RunFrame, which moves
 * the clock and runs the phases, and then read what the fixtures wrote with TakeJournal.
 */
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Behaviours/BehaviourManager.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Tags/TagManager.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "libtarvic/include/vm/Exception.h"
#include "tools/TestSupport/GameObjectTestSupport.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
MonoManager* s_BehaviourManager = nullptr;
behaviour_testing::SteppedClock s_BehaviourClock;

// Initialised with a constant, which happens before any dynamic initialiser runs, so a value set
// through SetExtraClasses from another file's static initialiser is not overwritten.
ExtraClassRegistration s_ExtraClasses = nullptr;

class BehaviourEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The classes come first because the managers made below are engine objects.
        InitializeEngineClasses(s_ExtraClasses);
        static const char* const kArguments[] = {"korva_script_behaviours_tests"};
        ASSERT_TRUE(InitializeScriptingRuntime(BEHAVIOURS_DATA_DIR "/Managed", BEHAVIOURS_DATA_DIR "/Managed", 1, kArguments));
        s_BehaviourManager = NewTestObject<MonoManager>();
        // The names have to be set before the wake, which works from them.
        s_BehaviourManager->SetAssemblyNames({"KorvaEngine.dll", "BehaviourFixtures.dll"});
        s_BehaviourManager->AwakeAfterLoad(kDidLoadFromDisk);
        // These two are put in their slots by hand, while the scripting manager's own constructor
        // deals with its slot.
        SetGameManagerInTable(TagManager::kManagerTableIndex, NewTestObject<TagManager>());
        SetGameManagerInTable(DelayedCallManager::kManagerTableIndex, NewTestObject<DelayedCallManager>());
        SetDelayedCallClock(&s_BehaviourClock);
    }

    void TearDown() override
    {
        SetDelayedCallClock(nullptr);
        dynamic_array<Object*> alive(MemLabel::BaseObject);
        // Searching by the root class gathers whatever the tests left alive along with the
        // managers from SetUp, so the manager pointer is just cleared below. This runs while the
        // managed runtime is still up, since behaviours have managed instances.
        Object::FindObjectsOfType(Object::GetClassRecordStatic(), alive, false);
        DestroyTellingGameObjectsFirst(alive);
        s_BehaviourManager = nullptr;
        ShutdownScriptingRuntime();
        CleanupEngineClasses();
    }
};
[[maybe_unused]] const ::testing::Environment* const s_BehaviourEnvironment = KORVA_TEST_ENVIRONMENT(new BehaviourEnvironment());
} // namespace

namespace behaviour_testing
{
void SetExtraClasses(ExtraClassRegistration extra)
{
    s_ExtraClasses = extra;
}

MonoManager& Manager()
{
    return *s_BehaviourManager;
}

SteppedClock& Clock()
{
    return s_BehaviourClock;
}

ScriptingClassPtr FixtureClass(const char* namespaze, const char* name)
{
    return s_BehaviourManager->GetScriptingClass("BehaviourFixtures.dll", namespaze, name);
}

ScriptingClassPtr EngineClass(const char* name)
{
    return s_BehaviourManager->GetScriptingClass("KorvaEngine.dll", "KorvaEngine", name);
}

std::string TakeJournal()
{
    ScriptingClassPtr journal = FixtureClass("Fixtures", "Journal");
    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvocation text(journal, "Text");
    // The text is copied into a native string before Clear runs, so the next call starts from an
    // empty journal without losing these lines.
    const std::string lines = ScriptingStringToEngineString(reinterpret_cast<ScriptingStringPtr>(text.Invoke(&exception))).c_str();
    ScriptingInvocation clear(journal, "Clear");
    clear.Invoke(&exception);
    return lines;
}

void RunFrame(bool fixedStep, const std::function<void()>& simulation)
{
    constexpr double kFrameSeconds = 0.02;
    SteppedClock& clock = s_BehaviourClock;
    clock.frameCount += 1;
    clock.frame += kFrameSeconds;
    // The active time follows the phase being run. From a clock at zero, one frame with a fixed
    // step leaves both frame and fixed at 0.02; without it the fixed time stays at 0.
    clock.active = clock.frame;
    DelayedCallManager& delayed = GetDelayedCallManager();
    delayed.Update(kRunStartupFrame);
    if (fixedStep)
    {
        clock.fixed += kFrameSeconds;
        clock.active = clock.fixed;
        GetFixedBehaviourManager().Update();
        if (simulation)
            simulation();
        delayed.Update(kRunFixedFrameRate);
        // Back to the frame time, so the update phases below do not run on the fixed clock.
        clock.active = clock.frame;
    }
    GetBehaviourManager().Update();
    delayed.Update(kRunDynamicFrameRate);
    GetLateBehaviourManager().Update();
    // The same mask runs a second time in the frame. A coroutine resumed by the first pass and
    // yielding null again is not resumed here, which the coroutine tests rely on.
    delayed.Update(kRunDynamicFrameRate);
    delayed.Update(kEndOfFrame);
}

RaisedException RaisedBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const TarvicExceptionWrapper& raised)
    {
        ScriptingStringPtr message = nullptr;
        // Reads the message reference straight out of the managed object at the runtime's own
        // offset, without calling managed code.
        std::memcpy(&message, reinterpret_cast<const char*>(raised.exception) + tarvic::vm::kExceptionMessageOffset, sizeof(message));
        ScriptingStringPtr parameter = nullptr;
        // Exception classes without this field leave the reference null. C++ exceptions of other
        // types are not caught and reach the caller.
        if (ScriptingFieldPtr field = scripting_class_get_field_from_name(scripting_object_get_class(raised.exception), "param_name"))
            std::memcpy(&parameter, reinterpret_cast<const char*>(raised.exception) + scripting_field_get_offset(field), sizeof(parameter));
        return {scripting_class_get_name(scripting_object_get_class(raised.exception)), TextOf(message), TextOf(parameter)};
    }
    return {};
}

ScriptingStringPtr ManagedText(const char* text)
{
    return scripting_string_new_wrapper(text);
}

std::string TextOf(ScriptingStringPtr text)
{
    // The temporary string lives until the copy is made. Text with an embedded null character is
    // cut there, because the copy goes through a C string.
    return ScriptingStringToEngineString(text).c_str();
}

void SetManagedField(ScriptingObjectPtr object, const char* name, const void* value, size_t size)
{
    ScriptingFieldPtr field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
    // The assertion returns from this helper alone; the calling test goes on with the field
    // unwritten.
    ASSERT_NE(field, nullptr) << name;
    // Copies raw bytes, so the size must be that of the field. For a reference field the caller
    // passes the address of its pointer, not the pointer.
    std::memcpy(reinterpret_cast<char*>(object) + scripting_field_get_offset(field), value, size);
}
} // namespace behaviour_testing
