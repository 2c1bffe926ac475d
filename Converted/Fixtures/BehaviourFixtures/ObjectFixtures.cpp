// Bodies of the script-object fixtures.

#include <string>

#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// Script objects report calls by adding "<label> <what>" lines to the journal, and some also pass
// themselves to a native function held in a static field of Hook. Hook_Install stores that
// function, Hook_Call reads it back and runs it, and Hook_Run calls a function given as an
// argument without touching the field. Receiver methods build their lines through ReceiverLine.
// Hooked, OnDisable and Awake go through Hook_Call, so an install must come before them if they
// are to reach native code.
std::string ObjectFixtureUtf8(const System_String* text)
{
    return tarvic::vm::String::ToUtf8(reinterpret_cast<const TarvicString*>(text));
}

// The journal line "<label> <what>".
System_String* ReceiverLine(const Fixtures_Objects_Receiver* self, const std::string& what)
{
    const std::string line = ObjectFixtureUtf8(self->label) + " " + what;
    return reinterpret_cast<System_String*>(tarvic::vm::String::New(line.c_str()));
}

// The native hook takes the runtime's object type.
using ObjectFixtureHook = void (*)(TarvicObject*);
} // namespace

// The field holds a single function: a later install replaces the earlier one, and installing zero
// turns Hook_Call into a no-op.
TV_BODY(Fixtures_Objects_Hook_Install)
{
    TV_METHOD_INIT(Fixtures_Objects_Hook_Install);
    (void)method;
    tarvic::codegen::StaticFieldsOf<Fixtures_Objects_Hook_StaticFields>(TV_CLASS(Fixtures.Objects.Hook))->s_Function = function;
}

TV_BODY(Fixtures_Objects_Hook_Call)
{
    TV_METHOD_INIT(Fixtures_Objects_Hook_Call);
    (void)method;
    auto function = tarvic::codegen::StaticFieldsOf<Fixtures_Objects_Hook_StaticFields>(TV_CLASS(Fixtures.Objects.Hook))->s_Function;
    if (function != 0)
        reinterpret_cast<ObjectFixtureHook>(function)(reinterpret_cast<TarvicObject*>(argument));
}

// The function must be nonzero, since this path calls it without the check that Hook_Call makes.
TV_BODY(Fixtures_Objects_Hook_Run)
{
    (void)method;
    reinterpret_cast<ObjectFixtureHook>(function)(reinterpret_cast<TarvicObject*>(argument));
}

TV_BODY(Fixtures_Objects_Hook_NewComponentList)
{
    TV_METHOD_INIT(Fixtures_Objects_Hook_NewComponentList);
    (void)method;
    // The object gets the class of the Component list, but is typed as a list of System.Object
    // because the constructor body is shared between element types. The method info passed with it
    // names the real instantiation.
    auto* list = reinterpret_cast<System_Collections_Generic_List_System_Object*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<KorvaEngine.Component>)));
    System_Collections_Generic_List_Shared_ctor_Int32(
        list, capacity, TV_METHOD(System.Collections.Generic.List<KorvaEngine.Component>::.ctor(System.Int32)));
    return reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Component*>(list);
}

TV_BODY(Fixtures_Objects_Receiver_Ping)
{
    TV_METHOD_INIT(Fixtures_Objects_Receiver_Ping);
    (void)method;
    Fixtures_Journal_Add(ReceiverLine(self, "Ping"), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Objects_Receiver_Take)
{
    TV_METHOD_INIT(Fixtures_Objects_Receiver_Take);
    (void)method;
    auto* object = reinterpret_cast<TarvicObject*>(value);
    std::string text = "null";
    // Null is settled first because GetClass needs an object. A string "abc" then gives "Take
    // abc", and an object of another class gives "Take object".
    if (object != nullptr)
        text = tarvic::vm::Object::GetClass(object) == TV_CLASS(System.String) ? ObjectFixtureUtf8(reinterpret_cast<System_String*>(value))
                                                                               : "object";
    Fixtures_Journal_Add(ReceiverLine(self, "Take " + text), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Objects_Receiver_Tick)
{
    TV_METHOD_INIT(Fixtures_Objects_Receiver_Tick);
    (void)method;
    Fixtures_Journal_Add(ReceiverLine(self, "Tick"), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Objects_Receiver_Hooked)
{
    TV_METHOD_INIT(Fixtures_Objects_Receiver_Hooked);
    (void)method;
    // The line is added before the hook runs, so it precedes whatever the hook itself journals.
    Fixtures_Journal_Add(ReceiverLine(self, "Hooked"), TV_METHOD(Fixtures.Journal::Add(System.String)));
    Fixtures_Objects_Hook_Call(reinterpret_cast<System_Object*>(self), TV_METHOD(Fixtures.Objects.Hook::Call(System.Object)));
}

TV_BODY(Fixtures_Objects_DisableHook_OnDisable)
{
    TV_METHOD_INIT(Fixtures_Objects_DisableHook_OnDisable);
    (void)method;
    Fixtures_Objects_Hook_Call(reinterpret_cast<System_Object*>(self), TV_METHOD(Fixtures.Objects.Hook::Call(System.Object)));
}

TV_BODY(Fixtures_Objects_AwakeHook_Awake)
{
    TV_METHOD_INIT(Fixtures_Objects_AwakeHook_Awake);
    (void)method;
    Fixtures_Objects_Hook_Call(reinterpret_cast<System_Object*>(self), TV_METHOD(Fixtures.Objects.Hook::Call(System.Object)));
}
