// Bodies of the events tests' listeners and probe calls, written as converted
// code calls its callees.

#include <cstring>
#include <string>

#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// Journals a native string. The method info of Fixtures.Journal::Add comes from the calling body
// as add and is handed on as the callee's last argument.
void EventJournal(const std::string& line, const TarvicMethodInfo* add)
{
    Fixtures_Journal_Add(reinterpret_cast<System_String*>(tarvic::vm::String::New(line.c_str())), add);
}

// Views a list of some reference type as a list of objects, so that the shared List bodies can
// take it. The pointer doesn't change and nothing is checked, so it must not be used on lists of
// value types such as int. The exact element type travels in the method info passed beside it.
System_Collections_Generic_List_System_Object* EventFixtureList(void* list)
{
    return reinterpret_cast<System_Collections_Generic_List_System_Object*>(list);
}
} // namespace

// Adds nothing of its own and only runs the constructor of the generic base event, which has to
// happen before listeners are added or the event is invoked.
TV_BODY(Fixtures_Events_IntEvent_ctor)
{
    TV_METHOD_INIT(Fixtures_Events_IntEvent_ctor);
    (void)method;
    KorvaEngine_Events_KorvaEvent_System_Int32_ctor(reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Int32*>(self),
                                                    TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Int32>::.ctor()));
}

// Writes "base secret", while the method of the same name in Listener writes "secret", so the
// journal shows which of the two a lookup by name has bound.
TV_BODY(Fixtures_Events_ListenerBase_Secret)
{
    TV_METHOD_INIT(Fixtures_Events_ListenerBase_Secret);
    (void)method;
    (void)self;
    EventJournal("base secret " + std::to_string(value), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Events_Listener_get_Inner)
{
    (void)method;
    return self->holder;
}

// The method that AddTake, RemoveTake and InvokeTakeCall aim at. Invoking with an integer 5
// journals "take 5" once for each time it is called.
TV_BODY(Fixtures_Events_Listener_Take)
{
    TV_METHOD_INIT(Fixtures_Events_Listener_Take);
    (void)method;
    (void)self;
    EventJournal("take " + std::to_string(value), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Events_Listener_Ping)
{
    TV_METHOD_INIT(Fixtures_Events_Listener_Ping);
    (void)method;
    (void)self;
    EventJournal("ping", TV_METHOD(Fixtures.Journal::Add(System.String)));
}

// Counts in the object instead of the journal: invocations with 3 and 4 raise hp by 7.
TV_BODY(Fixtures_Events_Listener_Count)
{
    TV_METHOD_INIT(Fixtures_Events_Listener_Count);
    (void)method;
    self->hp += value;
}

// Compares the bare pointer and doesn't use the engine's own equality operator, so "transform
// null" means a real null reference.
TV_BODY(Fixtures_Events_Listener_TakeTransform)
{
    TV_METHOD_INIT(Fixtures_Events_Listener_TakeTransform);
    (void)method;
    (void)self;
    EventJournal(value == nullptr ? "transform null" : "transform", TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Events_Listener_Secret)
{
    TV_METHOD_INIT(Fixtures_Events_Listener_Secret);
    (void)method;
    (void)self;
    EventJournal("secret " + std::to_string(value), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

// Changes the listener list while an invocation may be under way. The journal shows whether the
// added Take already runs in this round or only in the next.
TV_BODY(Fixtures_Events_Listener_AddDuring)
{
    TV_METHOD_INIT(Fixtures_Events_Listener_AddDuring);
    (void)method;
    EventJournal("add-during " + std::to_string(value), TV_METHOD(Fixtures.Journal::Add(System.String)));
    // Uses the event that NewEvent stored last, so this is the running event only if no other has
    // been made since. Each call adds one more Take, which adds up over several invocations.
    auto* statics = tarvic::codegen::StaticFieldsOf<Fixtures_Events_EventProbe_StaticFields>(TV_CLASS(Fixtures.Events.EventProbe));
    Fixtures_Events_EventProbe_AddTake(statics->s_Event, self,
                                       TV_METHOD(Fixtures.Events.EventProbe::AddTake(Fixtures.Events.IntEvent, Fixtures.Events.Listener)));
}

// Invokes the stored event from inside a listener. If this listener is on that event, value 1
// journals "reenter 1", then the nested call journals "reenter 2" and returns, and the outer round
// goes on.
TV_BODY(Fixtures_Events_Listener_Reenter)
{
    TV_METHOD_INIT(Fixtures_Events_Listener_Reenter);
    (void)method;
    (void)self;
    EventJournal("reenter " + std::to_string(value), TV_METHOD(Fixtures.Journal::Add(System.String)));
    // Ends the recursion. The nested call passes 2, so it stops here; without this test each level
    // would start another.
    if (value != 1)
        return;
    auto* statics = tarvic::codegen::StaticFieldsOf<Fixtures_Events_EventProbe_StaticFields>(TV_CLASS(Fixtures.Events.EventProbe));
    Fixtures_Events_EventProbe_Invoke(statics->s_Event, 2,
                                      TV_METHOD(Fixtures.Events.EventProbe::Invoke(Fixtures.Events.IntEvent, System.Int32)));
}

// Throws InvalidOperationException with "boom" and journals nothing, so the lines around it show
// what an invocation does with its remaining listeners.
TV_BODY(Fixtures_Events_Listener_Boom)
{
    TV_METHOD_INIT(Fixtures_Events_Listener_Boom);
    (void)method;
    (void)self;
    (void)value;
    auto* exception =
        reinterpret_cast<System_InvalidOperationException*>(tarvic::vm::Object::New(TV_CLASS(System.InvalidOperationException)));
    System_InvalidOperationException_ctor_String(exception, TV_STR("boom"),
                                                 TV_METHOD(System.InvalidOperationException::.ctor(System.String)));
    tarvic::vm::Exception::Raise(reinterpret_cast<TarvicObject*>(exception));
}

// Creates an IntEvent and also remembers it in s_Event, the only link by which AddDuring and
// Reenter find their event. A later call replaces that link, while events returned earlier stay
// usable through their own references.
TV_BODY(Fixtures_Events_EventProbe_NewEvent)
{
    TV_METHOD_INIT(Fixtures_Events_EventProbe_NewEvent);
    (void)method;
    auto* event = reinterpret_cast<Fixtures_Events_IntEvent*>(tarvic::vm::Object::New(TV_CLASS(Fixtures.Events.IntEvent)));
    // The event is constructed before it is stored, so s_Event never holds a half-made one.
    Fixtures_Events_IntEvent_ctor(event, TV_METHOD(Fixtures.Events.IntEvent::.ctor()));
    tarvic::codegen::StaticFieldsOf<Fixtures_Events_EventProbe_StaticFields>(TV_CLASS(Fixtures.Events.EventProbe))->s_Event = event;
    return event;
}

// Adds a listener as stored data, a target with a method name and arguments, where AddTake and
// AddCount pass a delegate. The method is given only by name, so it isn't resolved here.
TV_BODY(Fixtures_Events_EventProbe_AddStored)
{
    TV_METHOD_INIT(Fixtures_Events_EventProbe_AddStored);
    (void)method;
    auto* call = reinterpret_cast<KorvaEngine_Events_PersistentCall*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Events.PersistentCall)));
    // Has to run before the fields are filled: call->arguments is followed below, and nothing in
    // this body creates it.
    KorvaEngine_Events_PersistentCall_ctor(call, TV_METHOD(KorvaEngine.Events.PersistentCall::.ctor()));
    call->target = target;
    call->methodName = methodName;
    call->mode = mode;
    call->callState = callState;
    // The integer and the object arguments are both stored whatever the mode is, so a caller can
    // also leave values in slots that the chosen mode doesn't use.
    call->arguments->intArgument = intArgument;
    call->arguments->objectArgument = objectArgument;
    call->arguments->objectArgumentTypeName = objectArgumentTypeName;
    auto* base = reinterpret_cast<KorvaEngine_Events_KorvaEventBase*>(e);
    // The list holds PersistentCall references, so the shared Add body does the work and the
    // method info names the real element type.
    System_Collections_Generic_List_Shared_Add(
        EventFixtureList(base->persistentCalls->calls), reinterpret_cast<System_Object*>(call),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.Events.PersistentCall>::Add(KorvaEngine.Events.PersistentCall)));
    // As loading does: the stored listeners are bound again on the next invocation.
    KorvaEngine_Events_KorvaEventBase_OnAfterDeserialize(base, TV_METHOD(KorvaEngine.Events.KorvaEventBase::OnAfterDeserialize()));
}

// e.AddListener(listener.Take);
TV_BODY(Fixtures_Events_EventProbe_AddTake)
{
    TV_METHOD_INIT(Fixtures_Events_EventProbe_AddTake);
    (void)method;
    auto* action = reinterpret_cast<KorvaEngine_Events_KorvaAction_System_Int32*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Events.KorvaAction<System.Int32>)));
    // A delegate is built from its target object and the method info of Take, passed as an integer
    // of pointer size. This selects the method directly, with no lookup by name.
    KorvaEngine_Events_KorvaAction_System_Int32_ctor(
        action, reinterpret_cast<System_Object*>(listener),
        reinterpret_cast<intptr_t>(TV_METHOD(Fixtures.Events.Listener::Take(System.Int32))),
        TV_METHOD(KorvaEngine.Events.KorvaAction<System.Int32>::.ctor(System.Object, System.IntPtr)));
    KorvaEngine_Events_KorvaEvent_System_Int32_AddListener(
        reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Int32*>(e), action,
        TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Int32>::AddListener(KorvaEngine.Events.KorvaAction<System.Int32>)));
}

// e.AddListener(listener.Count);
TV_BODY(Fixtures_Events_EventProbe_AddCount)
{
    TV_METHOD_INIT(Fixtures_Events_EventProbe_AddCount);
    (void)method;
    auto* action = reinterpret_cast<KorvaEngine_Events_KorvaAction_System_Int32*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Events.KorvaAction<System.Int32>)));
    // Differs from AddTake only in the bound method: calls made through this delegate show up in
    // hp and leave no journal line.
    KorvaEngine_Events_KorvaAction_System_Int32_ctor(
        action, reinterpret_cast<System_Object*>(listener),
        reinterpret_cast<intptr_t>(TV_METHOD(Fixtures.Events.Listener::Count(System.Int32))),
        TV_METHOD(KorvaEngine.Events.KorvaAction<System.Int32>::.ctor(System.Object, System.IntPtr)));
    KorvaEngine_Events_KorvaEvent_System_Int32_AddListener(
        reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Int32*>(e), action,
        TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Int32>::AddListener(KorvaEngine.Events.KorvaAction<System.Int32>)));
}

// e.RemoveListener(listener.Take);
TV_BODY(Fixtures_Events_EventProbe_RemoveTake)
{
    TV_METHOD_INIT(Fixtures_Events_EventProbe_RemoveTake);
    (void)method;
    auto* action = reinterpret_cast<KorvaEngine_Events_KorvaAction_System_Int32*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Events.KorvaAction<System.Int32>)));
    // This is a new delegate object, not the one AddTake passed in. A match can therefore rest
    // only on an equal target and method, never on the same reference.
    KorvaEngine_Events_KorvaAction_System_Int32_ctor(
        action, reinterpret_cast<System_Object*>(listener),
        reinterpret_cast<intptr_t>(TV_METHOD(Fixtures.Events.Listener::Take(System.Int32))),
        TV_METHOD(KorvaEngine.Events.KorvaAction<System.Int32>::.ctor(System.Object, System.IntPtr)));
    KorvaEngine_Events_KorvaEvent_System_Int32_RemoveListener(
        reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Int32*>(e), action,
        TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Int32>::RemoveListener(KorvaEngine.Events.KorvaAction<System.Int32>)));
}

TV_BODY(Fixtures_Events_EventProbe_Invoke)
{
    TV_METHOD_INIT(Fixtures_Events_EventProbe_Invoke);
    (void)method;
    // Makes a missing event fail as a managed NullReferenceException before the generic Invoke
    // receives the pointer. Reenter comes through here too, so it gets the same check when s_Event
    // is null.
    if (e == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    KorvaEngine_Events_KorvaEvent_System_Int32_Invoke(reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Int32*>(e), value,
                                                      TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Int32>::Invoke(System.Int32)));
}

// Exposes the engine's method lookup by name and parameter types, and returns its result
// unchanged.
TV_BODY(Fixtures_Events_EventProbe_Find)
{
    TV_METHOD_INIT(Fixtures_Events_EventProbe_Find);
    (void)method;
    return KorvaEngine_Events_KorvaEventBase_FindInstanceMethod(
        obj, name, types, TV_METHOD(KorvaEngine.Events.KorvaEventBase::FindInstanceMethod(System.Object, System.String, System.Type[])));
}

// Calls Take without an event: it finds the method by reflection, wraps it in an InvokableCall and
// passes args on as given, so their number and types are left for the call itself to deal with.
TV_BODY(Fixtures_Events_EventProbe_InvokeTakeCall)
{
    TV_METHOD_INIT(Fixtures_Events_EventProbe_InvokeTakeCall);
    (void)method;
    // The parameter list for the lookup has a single entry, the Type of Int32. It is obtained by
    // creating a boxed Int32 and asking it for its type.
    TarvicArray* types = tarvic::vm::Array::New(TV_CLASS(System.Type), 1);
    *reinterpret_cast<System_Object**>(tarvic::vm::Array::GetElementAddress(types, sizeof(void*), 0)) =
        reinterpret_cast<System_Object*>(System_Object_GetType(
            reinterpret_cast<System_Object*>(tarvic::vm::Object::New(TV_CLASS(System.Int32))), TV_METHOD(System.Object::GetType())));
    System_Reflection_MethodInfo* take = KorvaEngine_Events_KorvaEventBase_FindInstanceMethod(
        reinterpret_cast<System_Object*>(listener), TV_STR("Take"), types,
        TV_METHOD(KorvaEngine.Events.KorvaEventBase::FindInstanceMethod(System.Object, System.String, System.Type[])));
    auto* call = reinterpret_cast<KorvaEngine_Events_InvokableCall_System_Int32*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Events.InvokableCall<System.Int32>)));
    KorvaEngine_Events_InvokableCall_System_Int32_ctor_Object_MethodInfo(
        call, reinterpret_cast<System_Object*>(listener), take,
        TV_METHOD(KorvaEngine.Events.InvokableCall<System.Int32>::.ctor(System.Object, System.Reflection.MethodInfo)));
    KorvaEngine_Events_InvokableCall_System_Int32_Invoke(
        call, args, TV_METHOD(KorvaEngine.Events.InvokableCall<System.Int32>::Invoke(System.Object[])));
}

// Runs a type name through the serialization step of an ArgumentCache and returns what that step
// leaves in the field. The cache is made anew each time, so calls don't affect one another.
TV_BODY(Fixtures_Events_EventProbe_Trim)
{
    TV_METHOD_INIT(Fixtures_Events_EventProbe_Trim);
    (void)method;
    auto* cache = reinterpret_cast<KorvaEngine_Events_ArgumentCache*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Events.ArgumentCache)));
    KorvaEngine_Events_ArgumentCache_ctor(cache, TV_METHOD(KorvaEngine.Events.ArgumentCache::.ctor()));
    cache->objectArgumentTypeName = typeName;
    KorvaEngine_Events_ArgumentCache_OnBeforeSerialize(cache, TV_METHOD(KorvaEngine.Events.ArgumentCache::OnBeforeSerialize()));
    // Must be read after OnBeforeSerialize, as the result is whatever the field holds by then.
    return cache->objectArgumentTypeName;
}

TV_BODY(Fixtures_Events_EventProbe_NewData)
{
    TV_METHOD_INIT(Fixtures_Events_EventProbe_NewData);
    (void)method;
    // The object is created with its exact class, string keys and object values. Only the pointer
    // is viewed as an object-to-object dictionary, because the shared constructor takes that type;
    // the return casts it back.
    auto* data = reinterpret_cast<System_Collections_Generic_Dictionary_System_Object_System_Object*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.Dictionary<System.String, System.Object>)));
    System_Collections_Generic_Dictionary_Shared_Shared_ctor_0(
        data, TV_METHOD(System.Collections.Generic.Dictionary<System.String, System.Object>::.ctor()));
    return reinterpret_cast<System_Collections_Generic_Dictionary_System_String_System_Object*>(data);
}

// Goes through the indexer, so an existing key gets the new value, where Dictionary.Add would
// throw. A null key is refused with an ArgumentNullException.
TV_BODY(Fixtures_Events_EventProbe_Put)
{
    TV_METHOD_INIT(Fixtures_Events_EventProbe_Put);
    (void)method;
    System_Collections_Generic_Dictionary_Shared_Shared_set_Item(
        reinterpret_cast<System_Collections_Generic_Dictionary_System_Object_System_Object*>(data), reinterpret_cast<System_Object*>(key),
        value, TV_METHOD(System.Collections.Generic.Dictionary<System.String, System.Object>::set_Item(System.String, System.Object)));
}

// The tracker's list gets a fields list on first use, as loading gives it.
TV_BODY(Fixtures_Events_EventProbe_Track)
{
    TV_METHOD_INIT(Fixtures_Events_EventProbe_Track);
    (void)method;
    KorvaEngine_Analytics_TrackedParameterList* list = tracker->trackedParameters;
    // Only the first call for a tracker finds null here. Later calls append to the same list, so
    // earlier fields keep their positions.
    if (list->fields == nullptr)
    {
        auto* fields = tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<KorvaEngine.Analytics.TrackedField>));
        System_Collections_Generic_List_Shared_ctor_0(
            EventFixtureList(fields), TV_METHOD(System.Collections.Generic.List<KorvaEngine.Analytics.TrackedField>::.ctor()));
        // The new list is stored in the tracker's parameters, so Rename and StoreFixedFlag reach
        // the same object afterwards.
        list->fields = reinterpret_cast<decltype(list->fields)>(fields);
    }
    auto* field =
        reinterpret_cast<KorvaEngine_Analytics_TrackedField*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Analytics.TrackedField)));
    KorvaEngine_Analytics_TrackedField_ctor(field, TV_METHOD(KorvaEngine.Analytics.TrackedField::.ctor()));
    field->paramName = paramName;
    field->target = target;
    field->fieldPath = path;
    field->useFixedValue = useFixedValue;
    field->fixedValue = fixedValue;
    // Appends at the end, so the order of the Track calls gives the index that Rename and
    // StoreFixedFlag expect: on an empty list the first tracked field is 0, the second 1.
    System_Collections_Generic_List_Shared_Add(
        EventFixtureList(list->fields), reinterpret_cast<System_Object*>(field),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.Analytics.TrackedField>::Add(KorvaEngine.Analytics.TrackedField)));
}

// get_Item returns a reference to the stored field, so the assignment changes the entry in place
// and needs no write back. An index outside the list fails in get_Item, before anything is
// changed. The fields list must exist, so Track has to come first.
TV_BODY(Fixtures_Events_EventProbe_Rename)
{
    TV_METHOD_INIT(Fixtures_Events_EventProbe_Rename);
    (void)method;
    auto* field = reinterpret_cast<KorvaEngine_Analytics_TrackedField*>(System_Collections_Generic_List_Shared_get_Item(
        EventFixtureList(tracker->trackedParameters->fields), index,
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.Analytics.TrackedField>::get_Item(System.Int32))));
    field->paramName = paramName;
}

TV_BODY(Fixtures_Events_EventProbe_StoreFixedFlag)
{
    TV_METHOD_INIT(Fixtures_Events_EventProbe_StoreFixedFlag);
    (void)method;
    auto* field = reinterpret_cast<KorvaEngine_Analytics_TrackedField*>(System_Collections_Generic_List_Shared_get_Item(
        EventFixtureList(tracker->trackedParameters->fields), index,
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.Analytics.TrackedField>::get_Item(System.Int32))));
    // Copies one raw byte, so the flag holds exactly the bits of value's first byte. A plain
    // assignment could convert the value to the field's type on the way.
    std::memcpy(&field->useFixedValue, &value, 1);
}
