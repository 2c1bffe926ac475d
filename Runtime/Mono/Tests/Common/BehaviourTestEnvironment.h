#pragma once

// The engine classes, the managed runtime started on the EngineScripts program
// (the engine assembly and the fixture script classes), a scripting manager in
// slot 5 woken with "KorvaEngine.dll" and "BehaviourFixtures.dll", a tag
// manager and a delayed-call manager in their slots, and the delayed calls on a
// clock the tests step by hand. Once per test binary; link it and the
// environment registers itself.

#include <functional>
#include <string>

#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Lifecycle/Tests/Common/FrameDriver.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace behaviour_testing
{
// A clock stepped by hand.
using SteppedClock = ManualClock;

// Classes of the test binary's own, entered with the engine's when the
// environment starts (set from a static initialiser).
void SetExtraClasses(ExtraClassRegistration extra);

MonoManager& Manager();
SteppedClock& Clock();

// A class of the fixture assembly ("BehaviourFixtures.dll") or of the engine
// assembly; null when neither has it.
ScriptingClassPtr FixtureClass(const char* namespaze, const char* name);
ScriptingClassPtr EngineClass(const char* name);

// The lines the fixture methods wrote to Fixtures.Journal since the last call.
std::string TakeJournal();

// One frame in the frame loop's order, after moving the clock on by a frame of
// 0.02 s: the delayed calls of mask 4; with a fixed step, the fixed-update
// manager, the simulation step given (the 2D physics' place) and mask 1 on
// the fixed clock; the update manager and mask 2; the late-update manager and
// mask 2; mask 32 at the end.
void RunFrame(bool fixedStep = true, const std::function<void()>& simulation = {});

// The class name, message and, for an ArgumentException, parameter name of
// the managed exception a call raised; all empty when it returned.
struct RaisedException
{
    std::string className;
    std::string message;
    std::string parameter;
};
RaisedException RaisedBy(const std::function<void()>& call);

// A managed string made from UTF-8 text, and the UTF-8 text of one.
ScriptingStringPtr ManagedText(const char* text);
std::string TextOf(ScriptingStringPtr text);

// Writes the bytes into the object's field of that name (a failure when the
// class has none).
void SetManagedField(ScriptingObjectPtr object, const char* name, const void* value, size_t size);
} // namespace behaviour_testing
