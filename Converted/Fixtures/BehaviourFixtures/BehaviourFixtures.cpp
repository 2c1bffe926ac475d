// Bodies of the script-behaviour fixtures.

#include <string>

#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// Copies a managed string into a std::string that the caller owns, so the text no longer depends
// on the managed object. The cast leaves the pointer unchanged: System_String is the converted
// code's type for the object that the runtime handles as TarvicString.
std::string BehaviourFixtureUtf8(const System_String* text)
{
    return tarvic::vm::String::ToUtf8(reinterpret_cast<const TarvicString*>(text));
}

// The way back: makes a new managed string on each call. Only a character pointer is passed on,
// without a length, so the text ends at its first zero byte.
System_String* BehaviourFixtureString(const std::string& text)
{
    return reinterpret_cast<System_String*>(tarvic::vm::String::New(text.c_str()));
}

// The native hook takes the runtime's object type.
using BehaviourFixtureHook = int32_t (*)(const char* point, TarvicObject* behaviour);
} // namespace

// Stores the native callback that Report calls after each journal line. There is one slot for all
// behaviours, so a second call replaces the first callback, and storing 0 switches the callback
// off while journalling goes on.
TV_BODY(Fixtures_Behaviours_Hook_Install)
{
    TV_METHOD_INIT(Fixtures_Behaviours_Hook_Install);
    (void)method;
    // The address is kept as an integer in the static fields of the Hook class. Report casts it
    // back to BehaviourFixtureHook, so the installed function must have exactly that signature.
    tarvic::codegen::StaticFieldsOf<Fixtures_Behaviours_Hook_StaticFields>(TV_CLASS(Fixtures.Behaviours.Hook))->s_Function = function;
}

// Common end point of the behaviour bodies below. It journals "<who> <what>", then calls the
// installed hook with the same point text, and turns a nonzero answer into a managed
// InvalidOperationException. That exception leaves through the calling body, so a hook can make a
// chosen callback fail.
TV_BODY(Fixtures_Behaviours_Hook_Report)
{
    TV_METHOD_INIT(Fixtures_Behaviours_Hook_Report);
    (void)method;
    // Held in a local because the hook gets a bare pointer into this buffer. The pointer is good
    // only for the length of the call, so a hook that wants to keep the text must copy it.
    const std::string what = BehaviourFixtureUtf8(point);
    // Unlabelled behaviours journal their class name.
    std::string who = BehaviourFixtureUtf8(label);
    // With neither a label nor a behaviour, who stays empty and the line starts with the space:
    // point "Awake" gives " Awake".
    if (who.empty() && behaviour != nullptr)
        who = tarvic::vm::Class::GetName(tarvic::vm::Object::GetClass(reinterpret_cast<TarvicObject*>(behaviour)));
    // Journalled before the hook runs, so the line is there even when the hook makes this call
    // fail. Label "A" and point "Awake" give "A Awake".
    Fixtures_Journal_Add(BehaviourFixtureString(who + " " + what), TV_METHOD(Fixtures.Journal::Add(System.String)));
    // Read anew on each report, so a hook installed between two callbacks takes effect from the
    // second one.
    auto function = tarvic::codegen::StaticFieldsOf<Fixtures_Behaviours_Hook_StaticFields>(TV_CLASS(Fixtures.Behaviours.Hook))->s_Function;
    // The test for 0 must come first, as it keeps an empty slot from being called as a function. A
    // hook answers 0 to let the callback finish normally; other values lead to the exception.
    if (function == 0 || reinterpret_cast<BehaviourFixtureHook>(function)(what.c_str(), reinterpret_cast<TarvicObject*>(behaviour)) == 0)
        return;
    // Object::New and the constructor are two separate steps, as in the other bodies that create
    // managed objects and then construct them.
    auto* exception =
        reinterpret_cast<System_InvalidOperationException*>(tarvic::vm::Object::New(TV_CLASS(System.InvalidOperationException)));
    System_InvalidOperationException_ctor_String(exception, TV_STR("hook"),
                                                 TV_METHOD(System.InvalidOperationException::.ctor(System.String)));
    tarvic::vm::Exception::Raise(reinterpret_cast<TarvicObject*>(exception));
}

// The reported point is "__internalAwake", with two leading underscores that the body's own name
// lacks. A hook that compares names can therefore tell it from the "Awake" of the next body.
TV_BODY(Fixtures_Behaviours_Recorder_internalAwake)
{
    TV_METHOD_INIT(Fixtures_Behaviours_Recorder_internalAwake);
    (void)method;
    // The behaviour goes along with its label so that Report can fall back to the class name and
    // the hook can see which object called. The label is read at each call, so a changed label
    // shows from the next line on.
    Fixtures_Behaviours_Hook_Report(reinterpret_cast<System_Object*>(self), self->label, TV_STR("__internalAwake"),
                                    TV_METHOD(Fixtures.Behaviours.Hook::Report(System.Object, System.String, System.String)));
}

TV_BODY(Fixtures_Behaviours_Recorder_Awake)
{
    TV_METHOD_INIT(Fixtures_Behaviours_Recorder_Awake);
    (void)method;
    Fixtures_Behaviours_Hook_Report(reinterpret_cast<System_Object*>(self), self->label, TV_STR("Awake"),
                                    TV_METHOD(Fixtures.Behaviours.Hook::Report(System.Object, System.String, System.String)));
}

TV_BODY(Fixtures_Behaviours_Recorder_OnEnable)
{
    TV_METHOD_INIT(Fixtures_Behaviours_Recorder_OnEnable);
    (void)method;
    Fixtures_Behaviours_Hook_Report(reinterpret_cast<System_Object*>(self), self->label, TV_STR("OnEnable"),
                                    TV_METHOD(Fixtures.Behaviours.Hook::Report(System.Object, System.String, System.String)));
}

TV_BODY(Fixtures_Behaviours_Recorder_Main)
{
    TV_METHOD_INIT(Fixtures_Behaviours_Recorder_Main);
    (void)method;
    Fixtures_Behaviours_Hook_Report(reinterpret_cast<System_Object*>(self), self->label, TV_STR("Main"),
                                    TV_METHOD(Fixtures.Behaviours.Hook::Report(System.Object, System.String, System.String)));
}

TV_BODY(Fixtures_Behaviours_Recorder_Start)
{
    TV_METHOD_INIT(Fixtures_Behaviours_Recorder_Start);
    (void)method;
    Fixtures_Behaviours_Hook_Report(reinterpret_cast<System_Object*>(self), self->label, TV_STR("Start"),
                                    TV_METHOD(Fixtures.Behaviours.Hook::Report(System.Object, System.String, System.String)));
}

// Journals one line per call with no frame number or counter, so repeated updates differ only by
// their place in the journal.
TV_BODY(Fixtures_Behaviours_Recorder_Update)
{
    TV_METHOD_INIT(Fixtures_Behaviours_Recorder_Update);
    (void)method;
    Fixtures_Behaviours_Hook_Report(reinterpret_cast<System_Object*>(self), self->label, TV_STR("Update"),
                                    TV_METHOD(Fixtures.Behaviours.Hook::Report(System.Object, System.String, System.String)));
}

TV_BODY(Fixtures_Behaviours_Recorder_FixedUpdate)
{
    TV_METHOD_INIT(Fixtures_Behaviours_Recorder_FixedUpdate);
    (void)method;
    Fixtures_Behaviours_Hook_Report(reinterpret_cast<System_Object*>(self), self->label, TV_STR("FixedUpdate"),
                                    TV_METHOD(Fixtures.Behaviours.Hook::Report(System.Object, System.String, System.String)));
}

TV_BODY(Fixtures_Behaviours_Recorder_LateUpdate)
{
    TV_METHOD_INIT(Fixtures_Behaviours_Recorder_LateUpdate);
    (void)method;
    Fixtures_Behaviours_Hook_Report(reinterpret_cast<System_Object*>(self), self->label, TV_STR("LateUpdate"),
                                    TV_METHOD(Fixtures.Behaviours.Hook::Report(System.Object, System.String, System.String)));
}

TV_BODY(Fixtures_Behaviours_Recorder_OnDisable)
{
    TV_METHOD_INIT(Fixtures_Behaviours_Recorder_OnDisable);
    (void)method;
    Fixtures_Behaviours_Hook_Report(reinterpret_cast<System_Object*>(self), self->label, TV_STR("OnDisable"),
                                    TV_METHOD(Fixtures.Behaviours.Hook::Report(System.Object, System.String, System.String)));
}

TV_BODY(Fixtures_Behaviours_Recorder_OnDestroy)
{
    TV_METHOD_INIT(Fixtures_Behaviours_Recorder_OnDestroy);
    (void)method;
    Fixtures_Behaviours_Hook_Report(reinterpret_cast<System_Object*>(self), self->label, TV_STR("OnDestroy"),
                                    TV_METHOD(Fixtures.Behaviours.Hook::Report(System.Object, System.String, System.String)));
}

// Reports the same "Update" as Recorder, Machine and CoroutineStarter do. Only the label, or the
// class name when there is none, tells their lines apart.
TV_BODY(Fixtures_Behaviours_Updater_Update)
{
    TV_METHOD_INIT(Fixtures_Behaviours_Updater_Update);
    (void)method;
    Fixtures_Behaviours_Hook_Report(reinterpret_cast<System_Object*>(self), self->label, TV_STR("Update"),
                                    TV_METHOD(Fixtures.Behaviours.Hook::Report(System.Object, System.String, System.String)));
}

TV_BODY(Fixtures_Behaviours_Settings_Awake)
{
    TV_METHOD_INIT(Fixtures_Behaviours_Settings_Awake);
    (void)method;
    Fixtures_Behaviours_Hook_Report(reinterpret_cast<System_Object*>(self), self->label, TV_STR("Awake"),
                                    TV_METHOD(Fixtures.Behaviours.Hook::Report(System.Object, System.String, System.String)));
}

TV_BODY(Fixtures_Behaviours_Settings_OnEnable)
{
    TV_METHOD_INIT(Fixtures_Behaviours_Settings_OnEnable);
    (void)method;
    Fixtures_Behaviours_Hook_Report(reinterpret_cast<System_Object*>(self), self->label, TV_STR("OnEnable"),
                                    TV_METHOD(Fixtures.Behaviours.Hook::Report(System.Object, System.String, System.String)));
}

TV_BODY(Fixtures_Behaviours_Settings_OnDestroy)
{
    TV_METHOD_INIT(Fixtures_Behaviours_Settings_OnDestroy);
    (void)method;
    Fixtures_Behaviours_Hook_Report(reinterpret_cast<System_Object*>(self), self->label, TV_STR("OnDestroy"),
                                    TV_METHOD(Fixtures.Behaviours.Hook::Report(System.Object, System.String, System.String)));
}

TV_BODY(Fixtures_Behaviours_Machine_Awake)
{
    TV_METHOD_INIT(Fixtures_Behaviours_Machine_Awake);
    (void)method;
    Fixtures_Behaviours_Hook_Report(reinterpret_cast<System_Object*>(self), self->label, TV_STR("Awake"),
                                    TV_METHOD(Fixtures.Behaviours.Hook::Report(System.Object, System.String, System.String)));
}

TV_BODY(Fixtures_Behaviours_Machine_Update)
{
    TV_METHOD_INIT(Fixtures_Behaviours_Machine_Update);
    (void)method;
    Fixtures_Behaviours_Hook_Report(reinterpret_cast<System_Object*>(self), self->label, TV_STR("Update"),
                                    TV_METHOD(Fixtures.Behaviours.Hook::Report(System.Object, System.String, System.String)));
}

// The argument becomes part of the point text: an integer 7 gives "OnMovieEvent 7". The hook
// receives that whole text, so comparing it with the bare callback name finds no match.
TV_BODY(Fixtures_Behaviours_MessageReceiver_OnMovieEvent)
{
    TV_METHOD_INIT(Fixtures_Behaviours_MessageReceiver_OnMovieEvent);
    (void)method;
    Fixtures_Behaviours_Hook_Report(reinterpret_cast<System_Object*>(self), self->label,
                                    BehaviourFixtureString("OnMovieEvent " + std::to_string(value)),
                                    TV_METHOD(Fixtures.Behaviours.Hook::Report(System.Object, System.String, System.String)));
}

// Spells the flag out as a word, giving "OnApplicationPause true" or "OnApplicationPause false" as
// the point, so that a hook can react to just one of the two.
TV_BODY(Fixtures_Behaviours_MessageReceiver_OnApplicationPause)
{
    TV_METHOD_INIT(Fixtures_Behaviours_MessageReceiver_OnApplicationPause);
    (void)method;
    Fixtures_Behaviours_Hook_Report(reinterpret_cast<System_Object*>(self), self->label,
                                    BehaviourFixtureString(paused ? "OnApplicationPause true" : "OnApplicationPause false"),
                                    TV_METHOD(Fixtures.Behaviours.Hook::Report(System.Object, System.String, System.String)));
}

// Adds the label of the hit object to the point, so a hit labelled "wall" gives
// "OnControllerColliderHit wall".
TV_BODY(Fixtures_Behaviours_MessageReceiver_OnControllerColliderHit)
{
    TV_METHOD_INIT(Fixtures_Behaviours_MessageReceiver_OnControllerColliderHit);
    (void)method;
    // The null test guards the read of hit->label. An empty label on the hit object leaves the
    // text ending in a space, because the class name fallback in Report covers only the reporting
    // behaviour.
    const std::string what = "OnControllerColliderHit " + (hit != nullptr ? BehaviourFixtureUtf8(hit->label) : std::string("null"));
    Fixtures_Behaviours_Hook_Report(reinterpret_cast<System_Object*>(self), self->label, BehaviourFixtureString(what),
                                    TV_METHOD(Fixtures.Behaviours.Hook::Report(System.Object, System.String, System.String)));
}

// Unlike the other Start body, this one returns an object. The report comes first, so when the
// hook makes it fail, no Steps object is created or returned.
TV_BODY(Fixtures_Behaviours_CoroutineStarter_Start)
{
    TV_METHOD_INIT(Fixtures_Behaviours_CoroutineStarter_Start);
    (void)method;
    Fixtures_Behaviours_Hook_Report(reinterpret_cast<System_Object*>(self), self->label, TV_STR("Start"),
                                    TV_METHOD(Fixtures.Behaviours.Hook::Report(System.Object, System.String, System.String)));
    // Each call hands out a new Steps object, typed as a plain System_Object, and keeps no
    // reference to it here.
    return reinterpret_cast<System_Object*>(tarvic::vm::Object::New(TV_CLASS(Fixtures.Behaviours.Steps)));
}

TV_BODY(Fixtures_Behaviours_CoroutineStarter_Update)
{
    TV_METHOD_INIT(Fixtures_Behaviours_CoroutineStarter_Update);
    (void)method;
    Fixtures_Behaviours_Hook_Report(reinterpret_cast<System_Object*>(self), self->label, TV_STR("Update"),
                                    TV_METHOD(Fixtures.Behaviours.Hook::Report(System.Object, System.String, System.String)));
}
