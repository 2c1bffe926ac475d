// Bodies of the event dispatch, written as converted code calls its callees.
// The generic methods' code is shared by the 17 handler interfaces; what
// depends on the kind is the interface class of the method instance.

#include "Converted/KorvaEngine.UI/core/ComponentRoom.h"
#include "Converted/KorvaEngine.UI/graphics/UICalls.h"
#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/Runtime.h"
#include "tarvic-program.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace
{
using DispatchList = System_Collections_Generic_List_System_Object;

// Gives the address of the list's first element so that a caller can index it. The pointer belongs
// to the items array the list has at this moment, and adding to the list may replace that array,
// so callers ask again for each element instead of keeping it.
TarvicObject** DispatchItems(DispatchList* list)
{
    // The array may be longer than the number of entries in use, so loops over it are bounded by
    // the list's size and not by the array's length.
    return reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetFirstElementAddress(list->items));
}

// A new delegate of the class bound to the static method; by name, since
// only the class's initialisation makes them.
void* DispatchDelegate(TarvicClass* delegateClass, const TarvicMethodInfo* target)
{
    // This allocates the delegate without constructing it; it must not be invoked before the
    // constructor call on the next line has bound it.
    auto* made = tarvic::vm::Object::New(delegateClass);
    // The 2 is the parameter count that goes with the name ".ctor". The two arguments after the
    // object are the target, null because the method is static, and the method record passed as a
    // native-sized integer.
    ui_graphics::Call<void>(delegateClass, ".ctor", 2, made, static_cast<void*>(nullptr), reinterpret_cast<intptr_t>(target));
    return made;
}

// ValidateEventData: the record as the class, else an argument error naming both types.
[[gnu::noinline]] void* DispatchValidatedByTest(void* data, TarvicClass* expected)
{
    // This test also accepts derived classes, which the exact comparison in DispatchValidated does
    // not. A record of a class derived from the expected one comes back unchanged.
    if (korva_api::IsInstance(data, expected))
        return data;
    // The class of the record is read without a null test, which holds because DispatchValidated
    // returns null records before coming here. For class names AxisEventData and PointerEventData
    // the text is "Invalid type: AxisEventData passed to event expecting PointerEventData".
    const std::string message =
        std::string("Invalid type: ") + static_cast<TarvicObject*>(data)->klass->name + " passed to event expecting " + expected->name;
    // Raising leaves the function, which is why there is no return value on this path. When a
    // handler function runs under DispatchCall, the error ends up in the log there.
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException("", message.c_str()));
}

// A record of exactly the class, the common case, needs no type test.
inline void* DispatchValidated(void* data, TarvicClass* expected)
{
    // A null record is passed through and not treated as an error, so a handler can be called with
    // null event data. The null test has to come first, as the class comparison reads the object.
    if (data == nullptr || static_cast<TarvicObject*>(data)->klass == expected)
        return data;
    // The slower test sits in a function that is not inlined, so the message building stays out of
    // every place that inlines this quick check.
    return DispatchValidatedByTest(data, expected);
}

// Decides null for engine objects by the engine's equality operator and not by a pointer
// comparison, so whatever that operator counts as equal to null is null for the dispatch as well.
bool DispatchIsNull(void* object, const TarvicMethodInfo* equality)
{
    // The method record is a parameter because GetEventChain takes its own while the other helpers
    // use the one in the shared records.
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(object), nullptr, equality);
}

// Returns the static fields of ExecuteEvents. Asking for them is also what makes the class's
// initialisation run, so the generic bodies call this and drop the result before they use any
// helper that reads the shared records.
KorvaEngine_EventSystems_ExecuteEvents_StaticFields* DispatchStatics(TarvicClass* klass)
{
    // The template argument fixes the layout, so klass has to be the ExecuteEvents class; any
    // other class would have its statics read with the wrong layout.
    return tarvic::codegen::StaticFieldsOf<KorvaEngine_EventSystems_ExecuteEvents_StaticFields>(klass);
}

// The records every dispatch calls, taken once by the class's
// initialisation (they are metadata, not managed objects).
struct DispatchShared
{
    // Used by DispatchIsNull for game objects and transforms alike, since the operator is declared
    // on their common base.
    const TarvicMethodInfo* equality;
    // Tests the game object as a whole. A target that is inactive in the hierarchy has no
    // handlers, whatever its components say.
    const TarvicMethodInfo* activeInHierarchy;
    // Tests a single behaviour. It is asked only of components that are behaviours, as others have
    // no enabled state to ask for.
    const TarvicMethodInfo* activeAndEnabled;
    // Get and Release of the pool of component lists. The two belong together: a list taken with
    // the first goes back with the second.
    const TarvicMethodInfo* componentsGet;
    // The counterpart of componentsGet, called once DispatchEventList has copied the handlers out
    // of the list.
    const TarvicMethodInfo* componentsRelease;
    // The call that fills a pooled list with a game object's components, used when the stack room
    // cannot serve.
    const TarvicMethodInfo* componentsOf;
    // The records the room search needs, grouped so that they can be passed to it as one argument.
    ui_core::ComponentRoomCalls room;
    // Add of the handler list. All kinds share it because the lists are typed by the common
    // handler interface, not by the kind.
    const TarvicMethodInfo* addHandler;
    // Receives both the exceptions thrown by handlers and the cast errors that DispatchExecute
    // builds itself.
    const TarvicMethodInfo* logException;
    // Get of the pool of transform lists, from which each hierarchy walk takes a chain of its own.
    const TarvicMethodInfo* chainGet;
    // Hands a chain back after its walk. It belongs to the transform pool and must not be mixed up
    // with componentsRelease, although both take the same C++ list type.
    const TarvicMethodInfo* chainRelease;
    // The record for GetEventChain, which DispatchHierarchy calls directly.
    const TarvicMethodInfo* eventChain;
    // Leads from a transform back to its game object, as the walks move over transforms while
    // handlers are looked up on game objects.
    const TarvicMethodInfo* gameObjectOf;
    // Gives the starting point of the upward walk in DispatchHandler.
    const TarvicMethodInfo* transformOf;
    // Gives the next step of that walk; a null parent ends it.
    const TarvicMethodInfo* parentOf;
    // Get of the handler list pool. Unlike the component and transform pools, this one is an
    // object held in a static field of ExecuteEvents.
    const TarvicMethodInfo* handlerListGet;
    // Release for that same pool, which also empties the list through the clear action given to
    // the pool at construction.
    const TarvicMethodInfo* handlerListRelease;
    // Tells behaviours, which must be enabled to get events, from other components, which get them
    // without that condition.
    TarvicClass* behaviourClass;
    // The element type asked for when a pooled list is filled: every component is fetched and the
    // kind is tested afterwards.
    TarvicClass* componentClass;
    // Lets DispatchReady reach the statics without looking the class up again. It is null until
    // the class's initialisation has filled the records.
    TarvicClass* executeEventsClass;
};

// Holds the one set of records for the whole program run. The initialisation writes it and the
// helpers read it, so a helper must not run before the class has been initialised.
DispatchShared& DispatchRecords()
{
    // The braces zero every field, so a record read too early is a null pointer and not an
    // arbitrary value.
    static DispatchShared records{};
    return records;
}

// Fetches the statics by the class stored in the records. It relies on the calling body having
// passed the class to DispatchStatics first, since that is what fills executeEventsClass.
KorvaEngine_EventSystems_ExecuteEvents_StaticFields* DispatchReady()
{
    return DispatchStatics(DispatchRecords().executeEventsClass);
}

// ShouldSendToComponent.
bool DispatchShouldSend(TarvicObject* component, TarvicClass* kind, const DispatchShared& records)
{
    // An empty slot in the component list is skipped instead of raising, and it must be ruled out
    // before the component's class is looked at.
    if (component == nullptr)
        return false;
    // One lookup answers two questions about the component: whether it is of the kind and whether
    // it is a behaviour.
    const ui_core::ComponentKindAnswer& answer = ui_core::ComponentKindAnswerFor(component, kind, records.behaviourClass);
    // The kind is settled first, so components of other kinds are dropped without asking whether
    // they are enabled.
    if (!answer.ofKind)
        return false;
    // A component that is no behaviour passes at once. For a behaviour the engine is asked on each
    // call, because its enabled state can change between dispatches while its class cannot.
    return !answer.isBehaviour ||
           KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component), records.activeAndEnabled);
}

// Tells whether a game object can receive events at all. Both ways of finding handlers start with
// this test, so they agree on which targets have none.
bool DispatchTargetLive(KorvaEngine_GameObject* go, const DispatchShared& records)
{
    // The order matters: the active state is read only after the null test has passed, as there is
    // no object to ask otherwise.
    return !DispatchIsNull(go, records.equality) && KorvaEngine_GameObject_get_activeInHierarchy(go, records.activeInHierarchy);
}

// GetEventList for a game object of a few components: their wrappers are put
// in room on the stack (which the collector scans), the same entries in the
// same order as the pooled component list gets, and the handlers among them
// are kept at the front. The handler count, or -1 where the lists must serve
// (more components than the room, or one without a script instance).
int32_t DispatchHandlersInRoom(KorvaEngine_GameObject* go, TarvicClass* kind, ui_core::ComponentRoom& room)
{
    // The records are read here and not passed in, so the caller only has to supply the room that
    // receives the handlers.
    const DispatchShared& records = DispatchRecords();
    // Returning 0 and not -1 is deliberate in effect: it is a final answer, so the caller does not
    // go on to try the lists for a dead or inactive target.
    if (!DispatchTargetLive(go, records))
        return 0;
    // A result of 2 means that room[0] and room[1] are the handlers. The entries behind them are
    // not handlers the caller may call, and with -1 the room's content is not to be used at all.
    return ui_core::CollectComponentsOfKind(go, kind, true, records.room, room);
}

// GetEventList: every active-and-enabled (or non-behaviour) component of the
// kind, in component order; the result list is not cleared first.
void DispatchEventList(KorvaEngine_GameObject* go, DispatchList* results, TarvicClass* kind)
{
    const DispatchShared& records = DispatchRecords();
    // The missing list is reported before the target is looked at, so a null list is an error even
    // for a target that would have given no handlers.
    if (results == nullptr)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException("results", "Results array is null"));
    // Leaving here, before a component list has been taken from the pool, means that there is
    // nothing to give back on this path.
    if (!DispatchTargetLive(go, records))
        return;
    // This list is scratch space for all components of the object, kept apart from results, which
    // receives only the handlers.
    auto* found = reinterpret_cast<DispatchList*>(KorvaEngine_UI_ListPool_Shared_Get(records.componentsGet));
    // The request is for the base component class, so found holds every component and the
    // filtering by kind is left to the loop. The list is passed as the object the engine call
    // fills.
    KorvaEngine_GameObject_GetComponentsInternal(go, korva_api::TypeObjectOf(records.componentClass), false, false, true, false,
                                                 reinterpret_cast<System_Object*>(found), records.componentsOf);
    // Keeps the component order. If results already holds 2 entries and 2 of 3 components qualify,
    // it ends with 4, the old ones first.
    for (int32_t i = 0; i < found->size; ++i)
    {
        // The element is read through the list each time, so no pointer into its array is carried
        // across the enabled test or the Add.
        TarvicObject* component = DispatchItems(found)[i];
        if (DispatchShouldSend(component, kind, records))
            System_Collections_Generic_List_Shared_Add(results, reinterpret_cast<System_Object*>(component), records.addHandler);
    }
    // The scratch list goes back once the loop is done with it. The handlers stay reachable
    // through results, so they do not depend on this list any more.
    KorvaEngine_UI_ListPool_Shared_Release(found, records.componentsRelease);
}

// The handler lists come from the class's own pool, whose methods are known.
DispatchList* DispatchListGet(KorvaEngine_EventSystems_ExecuteEvents_StaticFields* statics, const DispatchShared& records)
{
    // The pool is read from the statics on each call. It is created as the last step of the
    // class's initialisation, after the 17 functions.
    auto* pool = reinterpret_cast<KorvaEngine_UI_ObjectPool_System_Object*>(statics->s_HandlerListPool);
    // The method is called directly on the pool, without a virtual slot, so the null check that a
    // managed call would make is written out here.
    if (pool == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // The list now belongs to the caller until it is passed to DispatchListRelease. It must hold
    // no handlers at this point, since DispatchEventList appends and the callers take its whole
    // size as their answer.
    return reinterpret_cast<DispatchList*>(KorvaEngine_UI_ObjectPool_Shared_Get(pool, records.handlerListGet));
}

// Gives a list back to the pool it came from. The release action empties it and another dispatch
// may take it next, so callers read the size they need before this call and leave the list alone
// afterwards.
void DispatchListRelease(KorvaEngine_EventSystems_ExecuteEvents_StaticFields* statics, const DispatchShared& records, DispatchList* list)
{
    // The same static field as in DispatchListGet, so taking and returning meet in one pool.
    auto* pool = reinterpret_cast<KorvaEngine_UI_ObjectPool_System_Object*>(statics->s_HandlerListPool);
    if (pool == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // The shared pool code works on plain objects, hence the cast of the list. The record names
    // the list instantiation.
    KorvaEngine_UI_ObjectPool_Shared_Release(pool, reinterpret_cast<System_Object*>(list), records.handlerListRelease);
}

// Tells whether the object has at least one handler of the kind that may receive events now. It
// runs no handler. DispatchHandler asks this for each object on its way up.
bool DispatchCanHandle(KorvaEngine_GameObject* go, TarvicClass* kind)
{
    // Fetched up front although the room path does not need it; it serves the pool calls further
    // down.
    auto* statics = DispatchReady();
    ui_core::ComponentRoom room;
    // Any count from 0 upward settles the question: 0 gives false, 1 or more gives true. Only -1
    // falls through to the pooled list.
    if (const int32_t handlers = DispatchHandlersInRoom(go, kind, room); handlers >= 0)
        return handlers > 0;
    const DispatchShared& records = DispatchRecords();
    // From here on the object has more components than the room takes, or one the room search
    // cannot handle, so the pooled lists do the work.
    auto* list = DispatchListGet(statics, records);
    DispatchEventList(go, list, kind);
    // The answer is taken before the release, because releasing the list clears it and the size
    // would then read 0.
    const bool any = list->size != 0;
    DispatchListRelease(statics, records, list);
    return any;
}

// One handler's call; a failure is logged and the dispatch goes on.
void DispatchCall(TarvicObject* handler, void* eventData, void* functor, const TarvicMethodInfo* invoke, const DispatchShared& records)
{
    // The try covers one handler, so a failure ends this call only. Nothing is reported back to
    // the caller, which therefore counts a failing handler like any other.
    try
    {
        // The null test sits inside the try on purpose of order: a null functor is logged once for
        // each handler and does not leave the dispatch as an exception.
        if (functor == nullptr)
            tarvic::vm::Exception::RaiseNullReferenceException();
        // Calls the delegate with the handler and the record. The invoke record has to belong to
        // the same kind as the functor, which the per-kind bodies ensure by passing both for one
        // interface.
        KorvaEngine_EventSystems_EventFunction_Shared_Invoke(static_cast<KorvaEngine_EventSystems_EventFunction_System_Object*>(functor),
                                                             reinterpret_cast<System_Object*>(handler),
                                                             static_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData), invoke);
    }
    catch (const TarvicExceptionWrapper& thrown)
    {
        // Only the runtime's exception wrapper is caught. The managed exception inside it is what
        // the log receives; a C++ exception of another type passes through.
        KorvaEngine_DebugLog_LogException_Exception(reinterpret_cast<System_Exception*>(thrown.exception), records.logException);
    }
}

// Execute: every handler of the target gets the event; a handler's failure
// is logged and the next one runs. The handlers are gathered before any runs
// and nobody else reaches them, so the count read again at every step is the
// gathered one. The room serves a game object of a few components, whose
// entries the search has just tested as of the kind; a longer one takes a
// list from the handler list pool and tests each entry again before its call.
bool DispatchExecute(KorvaEngine_GameObject* target, void* eventData, void* functor, TarvicClass* kind, const TarvicMethodInfo* invoke)
{
    // The statics are needed only if the pooled list is used, but they are taken before any
    // handler has run.
    auto* statics = DispatchReady();
    const DispatchShared& records = DispatchRecords();
    // The room lives on this call's stack, so a handler that starts another dispatch gets a
    // separate room and cannot disturb the entries still to be called.
    ui_core::ComponentRoom room;
    // With -1 the room is left and the list path below takes over; with 0 the loop does not run
    // and the result is false.
    if (const int32_t handlers = DispatchHandlersInRoom(target, kind, room); handlers >= 0)
    {
        // The count was fixed by the search. A handler that disables or adds a component does not
        // change who is called in this dispatch.
        for (int32_t i = 0; i < handlers; ++i)
            DispatchCall(room[size_t(i)], eventData, functor, invoke, records);
        // True says that handlers were found, not that they succeeded: with 2 handlers that both
        // throw, the result is still true.
        return handlers > 0;
    }
    auto* list = DispatchListGet(statics, records);
    DispatchEventList(target, list, kind);
    // Runs the handlers in component order, the same order as the room path gives.
    for (int32_t i = 0; i < list->size; ++i)
    {
        TarvicObject* handler = DispatchItems(list)[i];
        // An entry that is not of the kind is reported and skipped, since calling the kind's
        // function on it would use an interface it does not have.
        if (!korva_api::IsInstance(handler, kind))
        {
            // The expected kind is named first and the class of the entry second. Entries are not
            // null, as DispatchShouldSend has turned null components away.
            const std::string message = std::string("Type ") + kind->name + " expected " + handler->klass->name + " received.";
            // The cast error is built and handed straight to the log without being thrown, so the
            // loop simply carries on.
            KorvaEngine_DebugLog_LogException_Exception(
                reinterpret_cast<System_Exception*>(tarvic::vm::Exception::GetInvalidCastException(message.c_str())), records.logException);
            // The skipped entry stays in the list and so still counts in the result: one such
            // entry alone makes DispatchExecute return true.
            continue;
        }
        DispatchCall(handler, eventData, functor, invoke, records);
    }
    // Read before the release for the same reason as in DispatchCanHandle: the release empties the
    // list.
    const int32_t count = list->size;
    DispatchListRelease(statics, records, list);
    return count > 0;
}

// ExecuteHierarchy: each walk has its own transform list from the pool, so a
// handler that dispatches up another hierarchy leaves this walk on its own chain.
KorvaEngine_GameObject* DispatchHierarchy(KorvaEngine_GameObject* root, void* eventData, void* functor, TarvicClass* kind,
                                          const TarvicMethodInfo* invoke)
{
    // The statics returned are not needed here; the chain comes from the transform list pool, not
    // from the handler list pool.
    DispatchReady();
    const DispatchShared& records = DispatchRecords();
    // The chain is borrowed for the whole walk, including the time the handlers run, and goes back
    // only after the loop.
    auto* chain = reinterpret_cast<DispatchList*>(KorvaEngine_UI_ListPool_Shared_Get(records.chainGet));
    // Fills the chain from the root's own transform up to the topmost parent, before any handler
    // runs. A handler that moves an object to another parent therefore does not change the path of
    // this walk. A null root leaves the chain empty.
    KorvaEngine_EventSystems_ExecuteEvents_GetEventChain(
        root, reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Transform*>(chain), records.eventChain);
    // Stays null when no object of the chain has a handler, and that null is then the result.
    KorvaEngine_GameObject* handled = nullptr;
    // Stops at the first object that took the event. For a chain of button, panel, canvas where
    // just the panel has a handler, i = 0 gives nothing, i = 1 sets handled to the panel and the
    // canvas is not tried.
    for (int32_t i = 0; i < chain->size && handled == nullptr; ++i)
    {
        // The chain holds transforms, while dispatch works on game objects, so each step converts
        // one to the other.
        auto* go =
            KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(DispatchItems(chain)[i]), records.gameObjectOf);
        // Having handlers is enough to stop the climb, even if each of them failed and was logged.
        if (DispatchExecute(go, eventData, functor, kind, invoke))
            handled = go;
    }
    // Reached whether or not the event was handled, so the chain is returned in both cases.
    // handled is a game object and does not depend on the chain.
    KorvaEngine_UI_ListPool_Shared_Release(chain, records.chainRelease);
    return handled;
}

// GetEventHandler: the nearest object from the root upward with a handler.
KorvaEngine_GameObject* DispatchHandler(KorvaEngine_GameObject* root, TarvicClass* kind)
{
    DispatchReady();
    const DispatchShared& records = DispatchRecords();
    // The root is tested before its transform is asked for; a null root has no handler and is no
    // error.
    if (DispatchIsNull(root, records.equality))
        return nullptr;
    // The walk begins at the root itself and follows the parents directly, without a chain list.
    // That is enough here because no handler runs between the steps.
    for (KorvaEngine_Transform* t = KorvaEngine_GameObject_get_transform(root, records.transformOf); !DispatchIsNull(t, records.equality);
         t = KorvaEngine_Transform_get_parent(t, records.parentOf))
    {
        // Handlers are looked up on the game object that carries the transform.
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(t), records.gameObjectOf);
        // An inactive object, or one whose handlers are disabled, answers false and the search
        // moves on to its parent.
        if (DispatchCanHandle(go, kind))
            return go;
    }
    // The top of the hierarchy was reached without finding a handler.
    return nullptr;
}
} // namespace

// The 17 functions, then the handler list pool whose release clears a list.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_cctor)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_cctor);
    (void)method;
    // The statics are fetched here only to be filled. Until this body has finished, its fields are
    // not all set.
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_EventSystems_ExecuteEvents_StaticFields>(
        TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    // The records are filled first, in one block, and the delegates and the pool are made after
    // them. The helpers take the whole set for granted and do not test single fields for null.
    DispatchShared& records = DispatchRecords();
    // This operator record is shared by every null test of the dispatch except those in
    // GetEventChain, which looks up its own.
    records.equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    records.activeInHierarchy = TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy());
    records.activeAndEnabled = TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled());
    // This pair names the component list pool. The C++ code for the list pools is shared, so the
    // record alone decides which pool is meant.
    records.componentsGet = TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get());
    records.componentsRelease =
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>));
    // The parameter types are spelled out in full, as the name of a method alone does not identify
    // an overload.
    records.componentsOf = TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean,
                                                                                   System.Boolean, System.Boolean, System.Object));
    // The lists hold the common handler interface, so one Add record suits all kinds.
    records.addHandler = TV_METHOD(
        System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(KorvaEngine.EventSystems.IEventSystemHandler));
    records.logException = TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception));
    // The pair for transform lists. Swapping it with the component pair would still compile, as
    // both are plain method records.
    records.chainGet = TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Get());
    records.chainRelease =
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Release(System.Collections.Generic.List<KorvaEngine.Transform>));
    // The record of a method of this same class, needed because its body is called directly with
    // its record as the last argument.
    records.eventChain = TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::GetEventChain(
        KorvaEngine.GameObject, System.Collections.Generic.List<KorvaEngine.Transform>));
    // These three lead from game object to transform, from transform to parent and back to the
    // game object, which is all that the upward walks use.
    records.gameObjectOf = TV_METHOD(KorvaEngine.Component::get_gameObject());
    records.transformOf = TV_METHOD(KorvaEngine.GameObject::get_transform());
    records.parentOf = TV_METHOD(KorvaEngine.Transform::get_parent());
    records.behaviourClass = TV_CLASS(KorvaEngine.Behaviour);
    // Takes two of its three values from the records, so it has to come after activeAndEnabled and
    // behaviourClass have been set. Moved further up, it would copy null pointers.
    records.room = {TV_METHOD(KorvaEngine.GameObject::Internal_CollectComponents(System.IntPtr, System.Int32)), records.activeAndEnabled,
                    records.behaviourClass};
    records.componentClass = TV_CLASS(KorvaEngine.Component);
    // The pool is generic over the list type itself, so the list class appears as its type
    // argument.
    records.handlerListGet =
        TV_METHOD(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>::Get());
    records.handlerListRelease =
        TV_METHOD(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>::Release(
            System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>));
    // With this field set, DispatchReady can find the statics. The helpers that use it run after
    // the initialisation.
    records.executeEventsClass = TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents);
    // Each of the 17 assignments follows one pattern: the delegate class of the kind, bound to the
    // static function that calls the kind's interface method. The class, the function and the
    // field must name the same kind, as the casts would hide a mismatch.
    statics->s_PointerEnterHandler = static_cast<decltype(statics->s_PointerEnterHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerEnterHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecutePointerEnter(
                             KorvaEngine.EventSystems.IPointerEnterHandler, KorvaEngine.EventSystems.BaseEventData))));
    // A delegate of its own for the exit event. Enter and exit have the same record type but
    // different interfaces, so they cannot share one.
    statics->s_PointerExitHandler = static_cast<decltype(statics->s_PointerExitHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerExitHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecutePointerExit(KorvaEngine.EventSystems.IPointerExitHandler,
                                                                                              KorvaEngine.EventSystems.BaseEventData))));
    // Bound to ExecutePointerDown, which checks the record before it calls the handler.
    statics->s_PointerDownHandler = static_cast<decltype(statics->s_PointerDownHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerDownHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecutePointerDown(KorvaEngine.EventSystems.IPointerDownHandler,
                                                                                              KorvaEngine.EventSystems.BaseEventData))));
    // The release event has its own function, so a component can handle press and release
    // independently.
    statics->s_PointerUpHandler = static_cast<decltype(statics->s_PointerUpHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerUpHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecutePointerUp(KorvaEngine.EventSystems.IPointerUpHandler,
                                                                                            KorvaEngine.EventSystems.BaseEventData))));
    // The click delegate reaches OnPointerClick; press and release on the same component go
    // through the two delegates before it.
    statics->s_PointerClickHandler = static_cast<decltype(statics->s_PointerClickHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerClickHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecutePointerClick(
                             KorvaEngine.EventSystems.IPointerClickHandler, KorvaEngine.EventSystems.BaseEventData))));
    // Announces a possible drag. It is a separate kind from the beginning of the drag, which
    // follows.
    statics->s_InitializePotentialDragHandler = static_cast<decltype(statics->s_InitializePotentialDragHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IInitializePotentialDragHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteInitializePotentialDrag(
                             KorvaEngine.EventSystems.IInitializePotentialDragHandler, KorvaEngine.EventSystems.BaseEventData))));
    // First of the three delegates for a running drag; they are three interfaces, so a component
    // may implement one without the others.
    statics->s_BeginDragHandler = static_cast<decltype(statics->s_BeginDragHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IBeginDragHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteBeginDrag(KorvaEngine.EventSystems.IBeginDragHandler,
                                                                                            KorvaEngine.EventSystems.BaseEventData))));
    // The function bound here is called with the pointer record, as for the start and the end of
    // the drag.
    statics->s_DragHandler = static_cast<decltype(statics->s_DragHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IDragHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteDrag(KorvaEngine.EventSystems.IDragHandler,
                                                                                       KorvaEngine.EventSystems.BaseEventData))));
    // Bound to the end of the drag. The drop has its own delegate next, for the interface
    // IDropHandler.
    statics->s_EndDragHandler = static_cast<decltype(statics->s_EndDragHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IEndDragHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteEndDrag(KorvaEngine.EventSystems.IEndDragHandler,
                                                                                          KorvaEngine.EventSystems.BaseEventData))));
    // Drop handlers are found by their own interface, so an object can take drops without being
    // draggable.
    statics->s_DropHandler = static_cast<decltype(statics->s_DropHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IDropHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteDrop(KorvaEngine.EventSystems.IDropHandler,
                                                                                       KorvaEngine.EventSystems.BaseEventData))));
    // The last of the functions that insist on a pointer record.
    statics->s_ScrollHandler = static_cast<decltype(statics->s_ScrollHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IScrollHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteScroll(KorvaEngine.EventSystems.IScrollHandler,
                                                                                         KorvaEngine.EventSystems.BaseEventData))));
    // From here on the functions for update, select and deselect take the base record as it is,
    // without a type check.
    statics->s_UpdateSelectedHandler = static_cast<decltype(statics->s_UpdateSelectedHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IUpdateSelectedHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteUpdateSelected(
                             KorvaEngine.EventSystems.IUpdateSelectedHandler, KorvaEngine.EventSystems.BaseEventData))));
    // The delegate takes the base record, so it can be used with any event data.
    statics->s_SelectHandler = static_cast<decltype(statics->s_SelectHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.ISelectHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteSelect(KorvaEngine.EventSystems.ISelectHandler,
                                                                                         KorvaEngine.EventSystems.BaseEventData))));
    // The counterpart of the select delegate, with the same record type.
    statics->s_DeselectHandler = static_cast<decltype(statics->s_DeselectHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IDeselectHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteDeselect(KorvaEngine.EventSystems.IDeselectHandler,
                                                                                           KorvaEngine.EventSystems.BaseEventData))));
    // Among the 17 this is the one whose function insists on an axis record.
    statics->s_MoveHandler = static_cast<decltype(statics->s_MoveHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IMoveHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteMove(KorvaEngine.EventSystems.IMoveHandler,
                                                                                       KorvaEngine.EventSystems.BaseEventData))));
    // Takes the base record again, like the select and deselect delegates.
    statics->s_SubmitHandler = static_cast<decltype(statics->s_SubmitHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.ISubmitHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteSubmit(KorvaEngine.EventSystems.ISubmitHandler,
                                                                                         KorvaEngine.EventSystems.BaseEventData))));
    // The last of the 17; a kind added later needs its field, its function and its getter as well
    // as a line here.
    statics->s_CancelHandler = static_cast<decltype(statics->s_CancelHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.ICancelHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteCancel(KorvaEngine.EventSystems.ICancelHandler,
                                                                                         KorvaEngine.EventSystems.BaseEventData))));
    // The class of the action the pool expects: a delegate over the same list type as the pool.
    TarvicClass* clearClass =
        TV_CLASS(KorvaEngine.Events.KorvaAction<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>);
    // The delegate that empties a list. It must exist before the pool is built, as the pool's
    // constructor takes it.
    void* clear = DispatchDelegate(clearClass, TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ClearHandlerList(
                                                   System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>)));
    TarvicClass* poolClass =
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>);
    // Made without a constructor call at first, like the delegates; the pool is not ready until
    // the next statement has run.
    auto* pool = tarvic::vm::Object::New(poolClass);
    // The first action is null, so nothing is done to a list when it is taken. The second is the
    // clear action, run on release, so lists lie empty in the pool and hold no references to
    // handlers.
    KorvaEngine_UI_ObjectPool_Shared_ctor(
        reinterpret_cast<KorvaEngine_UI_ObjectPool_System_Object*>(pool), nullptr,
        static_cast<KorvaEngine_Events_KorvaAction_System_Object*>(clear),
        TV_METHOD(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>::.ctor(
            KorvaEngine.Events.KorvaAction<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>,
            KorvaEngine.Events.KorvaAction<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>)));
    // The field is set once the pool is complete, and with it everything DispatchListGet needs is
    // in place.
    statics->s_HandlerListPool = reinterpret_cast<decltype(statics->s_HandlerListPool)>(pool);
}

// Empties a handler list when it goes back to the pool. This is what lets DispatchEventList append
// without clearing first and still give the right size for a pooled list.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ClearHandlerList)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ClearHandlerList);
    (void)method;
    // The list method is called without a virtual slot, so the null check of a managed call is
    // made by hand.
    if (list == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Clears the entries but keeps the list object, so it can be used again by the next dispatch.
    System_Collections_Generic_List_Shared_Clear(
        reinterpret_cast<DispatchList*>(list),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Clear()));
}

// handler.OnPointerEnter(ValidateEventData<PointerEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecutePointerEnter)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecutePointerEnter);
    (void)method;
    // The record is checked before the handler is reached, so a handler is not entered with a
    // record of a foreign type. Null passes the check.
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData));
    // The call goes through the interface's slot, so the handler's own implementation runs,
    // whatever its class.
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IPointerEnterHandler::OnPointerEnter(KorvaEngine.EventSystems.PointerEventData)),
        record);
}

// Hands out the one delegate made by the initialisation. Asking for the statics runs that
// initialisation first if need be, so the first use of a getter already finds the field set. The
// other getters work the same way.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_pointerEnterHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_pointerEnterHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_PointerEnterHandler;
}

// handler.OnPointerExit(ValidateEventData<PointerEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecutePointerExit)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecutePointerExit);
    (void)method;
    // Raises an argument error for a record that is not a pointer record. Under DispatchCall that
    // error is logged and the next handler runs.
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData));
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IPointerExitHandler::OnPointerExit(KorvaEngine.EventSystems.PointerEventData)), record);
}

// The delegate returned fits Execute and ExecuteHierarchy for IPointerExitHandler; its type
// carries the interface, so it does not suit another kind.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_pointerExitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_pointerExitHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_PointerExitHandler;
}

// handler.OnPointerDown(ValidateEventData<PointerEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecutePointerDown)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecutePointerDown);
    (void)method;
    // For a record of exactly the PointerEventData class this is one comparison; derived classes
    // take the slower test.
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData));
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IPointerDownHandler::OnPointerDown(KorvaEngine.EventSystems.PointerEventData)), record);
}

// Repeated calls return the same object, so callers may compare or keep it without making new
// delegates.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_pointerDownHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_pointerDownHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_PointerDownHandler;
}

// handler.OnPointerUp(ValidateEventData<PointerEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecutePointerUp)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecutePointerUp);
    (void)method;
    // A wrong record stops here, before OnPointerUp has had any effect.
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData));
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IPointerUpHandler::OnPointerUp(KorvaEngine.EventSystems.PointerEventData)), record);
}

// The field is written by the initialisation and only read here.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_pointerUpHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_pointerUpHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_PointerUpHandler;
}

// handler.OnPointerClick(ValidateEventData<PointerEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecutePointerClick)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecutePointerClick);
    (void)method;
    // The check is repeated for each handler that receives the event, as each gets its own call of
    // this function.
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData));
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IPointerClickHandler::OnPointerClick(KorvaEngine.EventSystems.PointerEventData)),
        record);
}

// This is the functor to pair with the click kind when a click is sent to an object or up its
// hierarchy.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_pointerClickHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_pointerClickHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_PointerClickHandler;
}

// handler.OnInitializePotentialDrag(ValidateEventData<PointerEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteInitializePotentialDrag)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteInitializePotentialDrag);
    (void)method;
    // The possible drag comes with a pointer record too, so it has the same check as the pointer
    // events above.
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData));
    korva_api::CallVirtual<void>(handler,
                                 TV_METHOD(KorvaEngine.EventSystems.IInitializePotentialDragHandler::OnInitializePotentialDrag(
                                     KorvaEngine.EventSystems.PointerEventData)),
                                 record);
}

// Kept apart from the getter for the start of the drag, since the two delegates are bound to
// different interfaces.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_initializePotentialDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_initializePotentialDragHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_InitializePotentialDragHandler;
}

// handler.OnBeginDrag(ValidateEventData<PointerEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteBeginDrag)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteBeginDrag);
    (void)method;
    // An axis record, for example, would be refused here with the message naming both classes.
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData));
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IBeginDragHandler::OnBeginDrag(KorvaEngine.EventSystems.PointerEventData)), record);
}

// Pairs with IBeginDragHandler. Passing it with another kind would hand the delegate handlers of
// the wrong interface.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_beginDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_beginDragHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_BeginDragHandler;
}

// handler.OnDrag(ValidateEventData<PointerEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteDrag)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteDrag);
    (void)method;
    // With the exact class the check costs one null test and one class comparison, with no walk
    // through base classes.
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData));
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IDragHandler::OnDrag(KorvaEngine.EventSystems.PointerEventData)), record);
}

// Returns the shared delegate, so sending drags repeatedly allocates none.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_dragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_dragHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_DragHandler;
}

// handler.OnEndDrag(ValidateEventData<PointerEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteEndDrag)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteEndDrag);
    (void)method;
    // The record returned is the same object that came in, so changes a handler makes to it are
    // visible to the sender and to the next handler.
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData));
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IEndDragHandler::OnEndDrag(KorvaEngine.EventSystems.PointerEventData)), record);
}

// Reads the statics by way of the class, which also covers the case that nothing of ExecuteEvents
// has been used before.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_endDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_endDragHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_EndDragHandler;
}

// handler.OnDrop(ValidateEventData<PointerEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteDrop)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteDrop);
    (void)method;
    // Validated like the drag events, as OnDrop takes the pointer record as well.
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData));
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IDropHandler::OnDrop(KorvaEngine.EventSystems.PointerEventData)), record);
}

// Belongs to IDropHandler, the interface looked for on the object that receives the drop.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_dropHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_dropHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_DropHandler;
}

// handler.OnScroll(ValidateEventData<PointerEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteScroll)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteScroll);
    (void)method;
    // Scrolling is delivered as part of a pointer record, so PointerEventData is required here
    // too.
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData));
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IScrollHandler::OnScroll(KorvaEngine.EventSystems.PointerEventData)), record);
}

// The delegate checks its record when it runs, not when it is fetched.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_scrollHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_scrollHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_ScrollHandler;
}

// handler.OnUpdateSelected(ValidateEventData<BaseEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteUpdateSelected)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteUpdateSelected);
    (void)method;
    // No check is made: the parameter is already a BaseEventData, so testing for that class would
    // tell nothing new, and null would pass in any case.
    void* record = eventData;
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IUpdateSelectedHandler::OnUpdateSelected(KorvaEngine.EventSystems.BaseEventData)),
        record);
}

// Its delegate accepts a pointer or axis record too, as both go through as their base type.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_updateSelectedHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_updateSelectedHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_UpdateSelectedHandler;
}

// handler.OnSelect(ValidateEventData<BaseEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteSelect)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteSelect);
    (void)method;
    // Taken as it is, since the interface asks for nothing more special than the parameter's own
    // type.
    void* record = eventData;
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.ISelectHandler::OnSelect(KorvaEngine.EventSystems.BaseEventData)), record);
}

// Matches ISelectHandler; the loss of selection has its own getter below.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_selectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_selectHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_SelectHandler;
}

// handler.OnDeselect(ValidateEventData<BaseEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteDeselect)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteDeselect);
    (void)method;
    // The name record keeps the shape of the checked functions, but the value is the unchanged
    // argument.
    void* record = eventData;
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IDeselectHandler::OnDeselect(KorvaEngine.EventSystems.BaseEventData)), record);
}

// Bound to ExecuteDeselect, so the handler's OnDeselect runs and not its OnSelect.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_deselectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_deselectHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_DeselectHandler;
}

// handler.OnMove(ValidateEventData<AxisEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteMove)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteMove);
    (void)method;
    // The one event function that wants an axis record. A pointer record is refused, although it
    // shares the base class.
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.AxisEventData));
    korva_api::CallVirtual<void>(handler, TV_METHOD(KorvaEngine.EventSystems.IMoveHandler::OnMove(KorvaEngine.EventSystems.AxisEventData)),
                                 record);
}

// To be used with event data of the axis type; with another non-null record each handler call ends
// in a logged argument error.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_moveHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_moveHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_MoveHandler;
}

// handler.OnSubmit(ValidateEventData<BaseEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteSubmit)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteSubmit);
    (void)method;
    // Submit carries no data beyond the base record, hence no test.
    void* record = eventData;
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.ISubmitHandler::OnSubmit(KorvaEngine.EventSystems.BaseEventData)), record);
}

// Serves ISubmitHandler, a different interface from the click, so sending one does not trigger the
// other.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_submitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_submitHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_SubmitHandler;
}

// handler.OnCancel(ValidateEventData<BaseEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteCancel)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteCancel);
    (void)method;
    // As with submit, any event record will do.
    void* record = eventData;
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.ICancelHandler::OnCancel(KorvaEngine.EventSystems.BaseEventData)), record);
}

// The last getter; like the others it returns the delegate the initialisation stored.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_cancelHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_cancelHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_CancelHandler;
}

// The public form of the check for pointer records, with the same results as inside the event
// functions: null stays null, a derived record is returned, another type raises.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_PointerEventData)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_PointerEventData);
    (void)method;
    // The decltype names the return type of this very function. Its operand is not evaluated, so
    // the null arguments are not used in any call.
    return static_cast<decltype(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_PointerEventData(nullptr, nullptr))>(
        DispatchValidated(data, TV_CLASS(KorvaEngine.EventSystems.PointerEventData)));
}

// The same check for axis records. A plain base record is refused, as the test goes from the class
// towards its bases and not the other way.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_AxisEventData)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_AxisEventData);
    (void)method;
    // DispatchValidated returns an untyped pointer, which the cast gives the declared type; the
    // check just made is what justifies it.
    return static_cast<decltype(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_AxisEventData(nullptr, nullptr))>(
        DispatchValidated(data, TV_CLASS(KorvaEngine.EventSystems.AxisEventData)));
}

// Accepts any event record, pointer and axis records among them, since both derive from the base
// class. The event functions for base records leave this step out.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_BaseEventData)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_BaseEventData);
    (void)method;
    // A pointer record is not of exactly this class, so it takes the slower test in
    // DispatchValidatedByTest and then passes.
    return static_cast<decltype(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_BaseEventData(nullptr, nullptr))>(
        DispatchValidated(data, TV_CLASS(KorvaEngine.EventSystems.BaseEventData)));
}

// The instance for plain objects. Every object derives from System.Object, so the error path is
// not reached with a real object.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_Object)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_Object);
    (void)method;
    // An object of any more special class goes through the second test and is returned unchanged.
    return static_cast<decltype(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_Object(nullptr, nullptr))>(
        DispatchValidated(data, TV_CLASS(System.Object)));
}

// One body per kind: each names its interface and its function's class.

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IPointerEnterHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IPointerEnterHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    // Short-circuits from left to right: another kind gives false at once, a component that is no
    // behaviour gives true at once, and the enabled state is asked only for a behaviour of the
    // kind.
    return korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IPointerEnterHandler)) &&
           (!korva_api::IsInstance(component, DispatchRecords().behaviourClass) ||
            KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                         DispatchRecords().activeAndEnabled));
}

// Appends the object's pointer enter handlers to results. A null list raises an argument error; a
// null or inactive object leaves the list as it was.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IPointerEnterHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IPointerEnterHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    // The list is typed by the handler interface in managed code, but references share one layout,
    // so the cast to the object list changes nothing in it.
    DispatchEventList(go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IPointerEnterHandler));
}

// True if at least one pointer enter handler of the object could be called now. It calls none of
// them.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerEnterHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerEnterHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchCanHandle(go, TV_CLASS(KorvaEngine.EventSystems.IPointerEnterHandler));
}

// Sends the event to each pointer enter handler of this one object and does not climb to its
// parents. The result says whether there were any.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerEnterHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerEnterHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    // The kind and the Invoke record must name the same interface: the first selects the
    // components, the second is used to call the functor on them.
    return DispatchExecute(target, eventData, functor, TV_CLASS(KorvaEngine.EventSystems.IPointerEnterHandler),
                           TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerEnterHandler>::Invoke(
                               KorvaEngine.EventSystems.IPointerEnterHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// Offers the event to the root and then to its parents, and returns the first object that had a
// pointer enter handler, or null.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerEnterHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerEnterHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHierarchy(root, eventData, callbackFunction, TV_CLASS(KorvaEngine.EventSystems.IPointerEnterHandler),
                             TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerEnterHandler>::Invoke(
                                 KorvaEngine.EventSystems.IPointerEnterHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// Finds the object that ExecuteHierarchy would stop at for this kind, without sending anything.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerEnterHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerEnterHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHandler(root, TV_CLASS(KorvaEngine.EventSystems.IPointerEnterHandler));
}

// Answers for a single component, so the state of its game object matters only through
// isActiveAndEnabled.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IPointerExitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IPointerExitHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    // A handler that is a disabled behaviour fails the last test, while one that is no behaviour
    // has no such state and passes.
    return korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IPointerExitHandler)) &&
           (!korva_api::IsInstance(component, DispatchRecords().behaviourClass) ||
            KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                         DispatchRecords().activeAndEnabled));
}

// Collects exit handlers in component order. Calling it twice with the same list adds them twice,
// as nothing is cleared.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IPointerExitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IPointerExitHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    DispatchEventList(go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IPointerExitHandler));
}

// A null object gives false and not an error, since the liveness test treats it like one without
// handlers.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerExitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerExitHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchCanHandle(go, TV_CLASS(KorvaEngine.EventSystems.IPointerExitHandler));
}

// A handler that throws is logged and the remaining exit handlers still run; the result stays
// true.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerExitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerExitHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    // The functor is normally the one from get_pointerExitHandler, whose delegate class matches
    // this Invoke record.
    return DispatchExecute(target, eventData, functor, TV_CLASS(KorvaEngine.EventSystems.IPointerExitHandler),
                           TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerExitHandler>::Invoke(
                               KorvaEngine.EventSystems.IPointerExitHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// All exit handlers on the object that stops the climb are run, not just the first one.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerExitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerExitHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHierarchy(root, eventData, callbackFunction, TV_CLASS(KorvaEngine.EventSystems.IPointerExitHandler),
                             TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerExitHandler>::Invoke(
                                 KorvaEngine.EventSystems.IPointerExitHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// The root itself is the first candidate, so an object with its own exit handler is returned
// directly.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerExitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerExitHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHandler(root, TV_CLASS(KorvaEngine.EventSystems.IPointerExitHandler));
}

// Makes the same decision as DispatchShouldSend, by direct type tests instead of the component
// kind lookup.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IPointerDownHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IPointerDownHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    // The behaviour class and the method record come from the shared records, which the statics
    // call above has made ready.
    return korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IPointerDownHandler)) &&
           (!korva_api::IsInstance(component, DispatchRecords().behaviourClass) ||
            KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                         DispatchRecords().activeAndEnabled));
}

// Uses the pooled component list at any size of object; the stack room serves only CanHandleEvent
// and Execute.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IPointerDownHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IPointerDownHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    DispatchEventList(go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IPointerDownHandler));
}

// An object whose press handlers are all disabled counts as having none.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerDownHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerDownHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchCanHandle(go, TV_CLASS(KorvaEngine.EventSystems.IPointerDownHandler));
}

// The handlers are gathered first, so one that is disabled by an earlier handler during the same
// press is still called.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerDownHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerDownHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    // The record's type is not checked here but in ExecutePointerDown, once for each handler, when
    // that is the functor.
    return DispatchExecute(target, eventData, functor, TV_CLASS(KorvaEngine.EventSystems.IPointerDownHandler),
                           TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerDownHandler>::Invoke(
                               KorvaEngine.EventSystems.IPointerDownHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// Returns the object that took the press, which may be a parent of the root and not the root
// itself.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerDownHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerDownHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHierarchy(root, eventData, callbackFunction, TV_CLASS(KorvaEngine.EventSystems.IPointerDownHandler),
                             TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerDownHandler>::Invoke(
                                 KorvaEngine.EventSystems.IPointerDownHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// Skips inactive objects and goes on with their parents; null means that the top was reached.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerDownHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerDownHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHandler(root, TV_CLASS(KorvaEngine.EventSystems.IPointerDownHandler));
}

// Being of the kind comes first: an enabled behaviour that lacks the interface is refused.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IPointerUpHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IPointerUpHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IPointerUpHandler)) &&
           (!korva_api::IsInstance(component, DispatchRecords().behaviourClass) ||
            KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                         DispatchRecords().activeAndEnabled));
}

// The entries added are the components themselves, so the list keeps them reachable for as long as
// the caller holds it.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IPointerUpHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IPointerUpHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    DispatchEventList(go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IPointerUpHandler));
}

// The answer holds for this moment only, as enabling or disabling a component changes it.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerUpHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerUpHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchCanHandle(go, TV_CLASS(KorvaEngine.EventSystems.IPointerUpHandler));
}

// With a null functor each release handler produces one logged error, and the result is still true
// if there were handlers.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerUpHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerUpHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchExecute(target, eventData, functor, TV_CLASS(KorvaEngine.EventSystems.IPointerUpHandler),
                           TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerUpHandler>::Invoke(
                               KorvaEngine.EventSystems.IPointerUpHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// The path to the top is fixed before the first handler runs, so moving objects during the release
// does not redirect the walk.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerUpHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerUpHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHierarchy(root, eventData, callbackFunction, TV_CLASS(KorvaEngine.EventSystems.IPointerUpHandler),
                             TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerUpHandler>::Invoke(
                                 KorvaEngine.EventSystems.IPointerUpHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// A null root gives null, so callers can pass on a missing target without testing it.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerUpHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerUpHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHandler(root, TV_CLASS(KorvaEngine.EventSystems.IPointerUpHandler));
}

// Looks at the click interface alone. Having press and release handlers does not make a component
// a click handler.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IPointerClickHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IPointerClickHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    // The type tests need no engine call; only the last condition asks the engine for the
    // component's state.
    return korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IPointerClickHandler)) &&
           (!korva_api::IsInstance(component, DispatchRecords().behaviourClass) ||
            KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                         DispatchRecords().activeAndEnabled));
}

// An inactive object adds nothing, even if its click handlers are enabled themselves.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IPointerClickHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IPointerClickHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    DispatchEventList(go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IPointerClickHandler));
}

// Useful before a click is sent, as it tells what Execute would return for the same object if
// nothing changed in between.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerClickHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerClickHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchCanHandle(go, TV_CLASS(KorvaEngine.EventSystems.IPointerClickHandler));
}

// Several click handlers on one object all get the same record, one after the other.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerClickHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerClickHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchExecute(target, eventData, functor, TV_CLASS(KorvaEngine.EventSystems.IPointerClickHandler),
                           TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerClickHandler>::Invoke(
                               KorvaEngine.EventSystems.IPointerClickHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// If the root has no click handler the parents are tried in turn, so a click on a child can reach
// its container.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerClickHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerClickHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHierarchy(root, eventData, callbackFunction, TV_CLASS(KorvaEngine.EventSystems.IPointerClickHandler),
                             TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerClickHandler>::Invoke(
                                 KorvaEngine.EventSystems.IPointerClickHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// Follows the parents as they are now and takes no list from the transform pool.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerClickHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerClickHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHandler(root, TV_CLASS(KorvaEngine.EventSystems.IPointerClickHandler));
}

// Has to do with the announcement of a drag only; the kind for the start of the drag is tested
// separately.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IInitializePotentialDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IInitializePotentialDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IInitializePotentialDragHandler)) &&
           (!korva_api::IsInstance(component, DispatchRecords().behaviourClass) ||
            KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                         DispatchRecords().activeAndEnabled));
}

// Adds behind whatever the list holds, so a caller who wants just these handlers passes an empty
// list.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IInitializePotentialDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IInitializePotentialDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    DispatchEventList(go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IInitializePotentialDragHandler));
}

// One handler is enough for true; the number of handlers is not reported.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IInitializePotentialDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IInitializePotentialDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchCanHandle(go, TV_CLASS(KorvaEngine.EventSystems.IInitializePotentialDragHandler));
}

// Runs on the given object only. False means that it had no handler of this kind or was null or
// inactive.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IInitializePotentialDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IInitializePotentialDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    // The functor comes from the caller and is not compared with the kind here, so the caller has
    // to choose the matching one.
    return DispatchExecute(
        target, eventData, functor, TV_CLASS(KorvaEngine.EventSystems.IInitializePotentialDragHandler),
        TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IInitializePotentialDragHandler>::Invoke(
            KorvaEngine.EventSystems.IInitializePotentialDragHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// A failing handler on the nearest object still ends the climb, so the parents do not get the
// event as a substitute.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IInitializePotentialDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IInitializePotentialDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHierarchy(
        root, eventData, callbackFunction, TV_CLASS(KorvaEngine.EventSystems.IInitializePotentialDragHandler),
        TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IInitializePotentialDragHandler>::Invoke(
            KorvaEngine.EventSystems.IInitializePotentialDragHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// Since no handler is called, the event data is not needed and is no parameter.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IInitializePotentialDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IInitializePotentialDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHandler(root, TV_CLASS(KorvaEngine.EventSystems.IInitializePotentialDragHandler));
}

// A component that implements only the drag or end of drag interface gives false here.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IBeginDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IBeginDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IBeginDragHandler)) &&
           (!korva_api::IsInstance(component, DispatchRecords().behaviourClass) ||
            KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                         DispatchRecords().activeAndEnabled));
}

// Leaves the choice of what to do with the handlers to the caller; none of them is run.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IBeginDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IBeginDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    DispatchEventList(go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IBeginDragHandler));
}

// For an object of many components a handler list is borrowed from the pool and returned before
// the answer is given.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IBeginDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IBeginDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchCanHandle(go, TV_CLASS(KorvaEngine.EventSystems.IBeginDragHandler));
}

// Handlers that start another dispatch are fine for this one, as each dispatch keeps its handlers
// in its own room or list.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IBeginDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IBeginDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchExecute(target, eventData, functor, TV_CLASS(KorvaEngine.EventSystems.IBeginDragHandler),
                           TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IBeginDragHandler>::Invoke(
                               KorvaEngine.EventSystems.IBeginDragHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// Returns null when neither the root nor any parent can take the start of the drag.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IBeginDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IBeginDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHierarchy(root, eventData, callbackFunction, TV_CLASS(KorvaEngine.EventSystems.IBeginDragHandler),
                             TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IBeginDragHandler>::Invoke(
                                 KorvaEngine.EventSystems.IBeginDragHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// The search is by this interface alone, so the object found may differ from the one that handles
// the drag itself.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IBeginDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IBeginDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHandler(root, TV_CLASS(KorvaEngine.EventSystems.IBeginDragHandler));
}

// Independent of whether a drag is running; only the component's type and state count.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IDragHandler)) &&
           (!korva_api::IsInstance(component, DispatchRecords().behaviourClass) ||
            KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                         DispatchRecords().activeAndEnabled));
}

// The order of the entries follows the components on the object, which is also the order Execute
// would call them in.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    DispatchEventList(go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IDragHandler));
}

// Returns false for an inactive object without looking at its components.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchCanHandle(go, TV_CLASS(KorvaEngine.EventSystems.IDragHandler));
}

// The handlers are looked up anew on each call, so a component enabled since the last drag event
// is included.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    // Each handler receives the same record object, so what one changes in it the next one sees.
    return DispatchExecute(target, eventData, functor, TV_CLASS(KorvaEngine.EventSystems.IDragHandler),
                           TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IDragHandler>::Invoke(
                               KorvaEngine.EventSystems.IDragHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// The climb starts again from the root each time; the object that handled the previous drag event
// is not remembered.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHierarchy(root, eventData, callbackFunction, TV_CLASS(KorvaEngine.EventSystems.IDragHandler),
                             TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IDragHandler>::Invoke(
                                 KorvaEngine.EventSystems.IDragHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// The nearest object wins, so a draggable child hides a draggable parent.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHandler(root, TV_CLASS(KorvaEngine.EventSystems.IDragHandler));
}

// An end of drag handler that has been disabled in the meantime no longer passes, even if it took
// the start of the drag.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IEndDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IEndDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IEndDragHandler)) &&
           (!korva_api::IsInstance(component, DispatchRecords().behaviourClass) ||
            KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                         DispatchRecords().activeAndEnabled));
}

// Raises for a null list before it looks at the object, so the error does not depend on the
// target.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IEndDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IEndDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    DispatchEventList(go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IEndDragHandler));
}

// Concerns the end of the drag alone; true here says nothing about the start.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IEndDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IEndDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchCanHandle(go, TV_CLASS(KorvaEngine.EventSystems.IEndDragHandler));
}

// The result is the count of handlers compared with 0, so an exception inside a handler cannot
// turn it to false.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IEndDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IEndDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchExecute(target, eventData, functor, TV_CLASS(KorvaEngine.EventSystems.IEndDragHandler),
                           TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IEndDragHandler>::Invoke(
                               KorvaEngine.EventSystems.IEndDragHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// Stops at the nearest object with an end of drag handler, which need not be the one where the
// drag began.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IEndDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IEndDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHierarchy(root, eventData, callbackFunction, TV_CLASS(KorvaEngine.EventSystems.IEndDragHandler),
                             TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IEndDragHandler>::Invoke(
                                 KorvaEngine.EventSystems.IEndDragHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// Objects without such a handler are passed over silently on the way up.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IEndDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IEndDragHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHandler(root, TV_CLASS(KorvaEngine.EventSystems.IEndDragHandler));
}

// Tests for the ability to take a drop; the dragged component is not involved.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IDropHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IDropHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IDropHandler)) &&
           (!korva_api::IsInstance(component, DispatchRecords().behaviourClass) ||
            KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                         DispatchRecords().activeAndEnabled));
}

// Only this object's own components are listed, not those of its children or parents.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IDropHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IDropHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    DispatchEventList(go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IDropHandler));
}

// False for an object whose drop handler exists but is disabled.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IDropHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IDropHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchCanHandle(go, TV_CLASS(KorvaEngine.EventSystems.IDropHandler));
}

// Sends the drop to the target given. Finding the right target is left to the caller.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IDropHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IDropHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchExecute(target, eventData, functor, TV_CLASS(KorvaEngine.EventSystems.IDropHandler),
                           TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IDropHandler>::Invoke(
                               KorvaEngine.EventSystems.IDropHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// Useful where the object hit is only a part of the one that takes drops: the parents are tried
// until one has a handler.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IDropHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IDropHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    // The result is the game object that took the drop, or null if the chain ran out.
    return DispatchHierarchy(root, eventData, callbackFunction, TV_CLASS(KorvaEngine.EventSystems.IDropHandler),
                             TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IDropHandler>::Invoke(
                                 KorvaEngine.EventSystems.IDropHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// Gives the object that would take a drop on root, while the drop itself is not sent.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IDropHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IDropHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHandler(root, TV_CLASS(KorvaEngine.EventSystems.IDropHandler));
}

// A scroll handler that is no behaviour passes without any enabled test.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IScrollHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IScrollHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IScrollHandler)) &&
           (!korva_api::IsInstance(component, DispatchRecords().behaviourClass) ||
            KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                         DispatchRecords().activeAndEnabled));
}

// Inactive or missing objects are not an error; the list is simply left unchanged.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IScrollHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IScrollHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    DispatchEventList(go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IScrollHandler));
}

// Stops short of calling OnScroll, so asking has no effect on the handlers.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IScrollHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IScrollHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchCanHandle(go, TV_CLASS(KorvaEngine.EventSystems.IScrollHandler));
}

// The scroll reaches each handler of the object, including those after one that threw.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IScrollHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IScrollHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchExecute(target, eventData, functor, TV_CLASS(KorvaEngine.EventSystems.IScrollHandler),
                           TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IScrollHandler>::Invoke(
                               KorvaEngine.EventSystems.IScrollHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// A child without scroll handling lets the event rise to the container around it, and nothing
// above that container gets it.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IScrollHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IScrollHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHierarchy(root, eventData, callbackFunction, TV_CLASS(KorvaEngine.EventSystems.IScrollHandler),
                             TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IScrollHandler>::Invoke(
                                 KorvaEngine.EventSystems.IScrollHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// Returns the game object and not the component, so a later Execute on it looks the handlers up
// again.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IScrollHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IScrollHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHandler(root, TV_CLASS(KorvaEngine.EventSystems.IScrollHandler));
}

// The first of the kinds whose functor takes the base record without checking it; the test of the
// component is the same as for the pointer kinds.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IUpdateSelectedHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IUpdateSelectedHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IUpdateSelectedHandler)) &&
           (!korva_api::IsInstance(component, DispatchRecords().behaviourClass) ||
            KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                         DispatchRecords().activeAndEnabled));
}

// Appended entries are all of this interface, so the caller can call them without a further test.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IUpdateSelectedHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IUpdateSelectedHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    DispatchEventList(go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IUpdateSelectedHandler));
}

// Works on the object given; whether it is the selected one is not looked at.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IUpdateSelectedHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IUpdateSelectedHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchCanHandle(go, TV_CLASS(KorvaEngine.EventSystems.IUpdateSelectedHandler));
}

// Any event record can be sent, as ExecuteUpdateSelected passes it on without a check.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IUpdateSelectedHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IUpdateSelectedHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchExecute(target, eventData, functor, TV_CLASS(KorvaEngine.EventSystems.IUpdateSelectedHandler),
                           TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IUpdateSelectedHandler>::Invoke(
                               KorvaEngine.EventSystems.IUpdateSelectedHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// Climbs like the other kinds, so the update goes to the nearest parent with a handler if the root
// has none.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IUpdateSelectedHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IUpdateSelectedHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHierarchy(root, eventData, callbackFunction, TV_CLASS(KorvaEngine.EventSystems.IUpdateSelectedHandler),
                             TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IUpdateSelectedHandler>::Invoke(
                                 KorvaEngine.EventSystems.IUpdateSelectedHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// Null if nobody from the root upward listens for the update.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IUpdateSelectedHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IUpdateSelectedHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHandler(root, TV_CLASS(KorvaEngine.EventSystems.IUpdateSelectedHandler));
}

// Depends on the component alone and not on which object is selected at the moment.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_ISelectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_ISelectHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.ISelectHandler)) &&
           (!korva_api::IsInstance(component, DispatchRecords().behaviourClass) ||
            KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                         DispatchRecords().activeAndEnabled));
}

// Handlers of both selection events appear in the list for each kind, as the two interfaces are
// tested in separate calls.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_ISelectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_ISelectHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    DispatchEventList(go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.ISelectHandler));
}

// Checks for OnSelect handlers only; an object may react to losing the selection without having
// one.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_ISelectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_ISelectHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchCanHandle(go, TV_CLASS(KorvaEngine.EventSystems.ISelectHandler));
}

// A handler that itself causes further selection events starts separate dispatches, and this one
// then continues with its own remaining handlers.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_ISelectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_ISelectHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchExecute(target, eventData, functor, TV_CLASS(KorvaEngine.EventSystems.ISelectHandler),
                           TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.ISelectHandler>::Invoke(
                               KorvaEngine.EventSystems.ISelectHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// Returns the object whose handlers were told, so the caller can see when a parent answered for
// the root.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_ISelectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_ISelectHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHierarchy(root, eventData, callbackFunction, TV_CLASS(KorvaEngine.EventSystems.ISelectHandler),
                             TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.ISelectHandler>::Invoke(
                                 KorvaEngine.EventSystems.ISelectHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// Useful to turn the object that was hit into the one that reacts to being selected.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_ISelectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_ISelectHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHandler(root, TV_CLASS(KorvaEngine.EventSystems.ISelectHandler));
}

// A component that was disabled before it lost the selection gives false and gets no event.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IDeselectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IDeselectHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IDeselectHandler)) &&
           (!korva_api::IsInstance(component, DispatchRecords().behaviourClass) ||
            KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                         DispatchRecords().activeAndEnabled));
}

// Takes its scratch list from the component pool and returns it, so only results carries anything
// out.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IDeselectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IDeselectHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    DispatchEventList(go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IDeselectHandler));
}

// False for an object that has become inactive, even if it had handled the selection before.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IDeselectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IDeselectHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchCanHandle(go, TV_CLASS(KorvaEngine.EventSystems.IDeselectHandler));
}

// An object made inactive before this call has no handlers, so it is not told and the result is
// false.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IDeselectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IDeselectHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchExecute(target, eventData, functor, TV_CLASS(KorvaEngine.EventSystems.IDeselectHandler),
                           TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IDeselectHandler>::Invoke(
                               KorvaEngine.EventSystems.IDeselectHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// Goes up past inactive objects, so a parent that is still active can take the event.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IDeselectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IDeselectHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHierarchy(root, eventData, callbackFunction, TV_CLASS(KorvaEngine.EventSystems.IDeselectHandler),
                             TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IDeselectHandler>::Invoke(
                                 KorvaEngine.EventSystems.IDeselectHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// Searches by the deselect interface, so the object can differ from the one found for selection.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IDeselectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IDeselectHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHandler(root, TV_CLASS(KorvaEngine.EventSystems.IDeselectHandler));
}

// Tests the component only. The axis record that the move event needs plays no part here.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IMoveHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IMoveHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IMoveHandler)) &&
           (!korva_api::IsInstance(component, DispatchRecords().behaviourClass) ||
            KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                         DispatchRecords().activeAndEnabled));
}

// Lists the handlers without requiring a record, so it works before the axis data exists.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IMoveHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IMoveHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    DispatchEventList(go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IMoveHandler));
}

// True says that a move would be delivered, not that a handler will act on it.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IMoveHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IMoveHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchCanHandle(go, TV_CLASS(KorvaEngine.EventSystems.IMoveHandler));
}

// Expects axis data when the functor is the one from get_moveHandler. With another non-null record
// each handler's call is logged as failed and the result is still true.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IMoveHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IMoveHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchExecute(target, eventData, functor, TV_CLASS(KorvaEngine.EventSystems.IMoveHandler),
                           TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IMoveHandler>::Invoke(
                               KorvaEngine.EventSystems.IMoveHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// A wrong record type does not make the walk go on: the nearest object with handlers ends it even
// if every call failed.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IMoveHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IMoveHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHierarchy(root, eventData, callbackFunction, TV_CLASS(KorvaEngine.EventSystems.IMoveHandler),
                             TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IMoveHandler>::Invoke(
                                 KorvaEngine.EventSystems.IMoveHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// The walk reads each parent only when it needs it, so it ends as soon as an object qualifies.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IMoveHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IMoveHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHandler(root, TV_CLASS(KorvaEngine.EventSystems.IMoveHandler));
}

// Submit and click are separate interfaces, so a component with click handling alone is refused
// here.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_ISubmitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_ISubmitHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.ISubmitHandler)) &&
           (!korva_api::IsInstance(component, DispatchRecords().behaviourClass) ||
            KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                         DispatchRecords().activeAndEnabled));
}

// Each qualifying component is added once per call, even if it implements further handler
// interfaces.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_ISubmitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_ISubmitHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    DispatchEventList(go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.ISubmitHandler));
}

// Can be asked for any object; null and inactive ones give false.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_ISubmitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_ISubmitHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchCanHandle(go, TV_CLASS(KorvaEngine.EventSystems.ISubmitHandler));
}

// Runs the submit handlers in component order on the target alone.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_ISubmitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_ISubmitHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchExecute(target, eventData, functor, TV_CLASS(KorvaEngine.EventSystems.ISubmitHandler),
                           TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.ISubmitHandler>::Invoke(
                               KorvaEngine.EventSystems.ISubmitHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// The nearest parent takes the submit if the root cannot, and the object returned tells which one
// it was.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_ISubmitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_ISubmitHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHierarchy(root, eventData, callbackFunction, TV_CLASS(KorvaEngine.EventSystems.ISubmitHandler),
                             TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.ISubmitHandler>::Invoke(
                                 KorvaEngine.EventSystems.ISubmitHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// Leaves all handlers uncalled, so it can be used to look for a default target.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_ISubmitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_ISubmitHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHandler(root, TV_CLASS(KorvaEngine.EventSystems.ISubmitHandler));
}

// Completes the 17 interface kinds; the instance for System.Object follows.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_ICancelHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_ICancelHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.ICancelHandler)) &&
           (!korva_api::IsInstance(component, DispatchRecords().behaviourClass) ||
            KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                         DispatchRecords().activeAndEnabled));
}

// The same collection as for submit, but by the cancel interface, so the two lists can differ for
// one object.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_ICancelHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_ICancelHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    DispatchEventList(go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.ICancelHandler));
}

// Tells in advance whether a cancel would find a handler on this very object, without looking at
// its parents.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_ICancelHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_ICancelHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchCanHandle(go, TV_CLASS(KorvaEngine.EventSystems.ICancelHandler));
}

// The base record is enough, as ExecuteCancel makes no type check.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_ICancelHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_ICancelHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchExecute(target, eventData, functor, TV_CLASS(KorvaEngine.EventSystems.ICancelHandler),
                           TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.ICancelHandler>::Invoke(
                               KorvaEngine.EventSystems.ICancelHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// Lets a cancel rise from the root to the nearest object that handles it; objects above that one
// are not told.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_ICancelHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_ICancelHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHierarchy(root, eventData, callbackFunction, TV_CLASS(KorvaEngine.EventSystems.ICancelHandler),
                             TV_METHOD(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.ICancelHandler>::Invoke(
                                 KorvaEngine.EventSystems.ICancelHandler, KorvaEngine.EventSystems.BaseEventData)));
}

// Returns null for a null root as well as for a chain without cancel handlers, so the two cases
// look alike to the caller.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_ICancelHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_ICancelHandler);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHandler(root, TV_CLASS(KorvaEngine.EventSystems.ICancelHandler));
}

// With System.Object as the kind the type test does not narrow anything, so what remains is the
// rule that a behaviour has to be active and enabled.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_Object)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_Object);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return korva_api::IsInstance(component, TV_CLASS(System.Object)) &&
           (!korva_api::IsInstance(component, DispatchRecords().behaviourClass) ||
            KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                         DispatchRecords().activeAndEnabled));
}

// Adds each component that is no behaviour or is an enabled one, since every component is a
// System.Object.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_Object)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_Object);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    DispatchEventList(go, reinterpret_cast<DispatchList*>(results), TV_CLASS(System.Object));
}

// True for a live object with at least one component that is not a disabled behaviour, as no
// interface is asked for.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_Object)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_Object);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchCanHandle(go, TV_CLASS(System.Object));
}

// Hands each enabled or non-behaviour component to the functor, which then has to accept any type.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_Object)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_Object);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchExecute(
        target, eventData, functor, TV_CLASS(System.Object),
        TV_METHOD(KorvaEngine.EventSystems.EventFunction<System.Object>::Invoke(System.Object, KorvaEngine.EventSystems.BaseEventData)));
}

// The walk ends at the first active object that has any component passing the filter, which makes
// the root the usual answer if it is active.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_Object)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_Object);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHierarchy(
        root, eventData, callbackFunction, TV_CLASS(System.Object),
        TV_METHOD(KorvaEngine.EventSystems.EventFunction<System.Object>::Invoke(System.Object, KorvaEngine.EventSystems.BaseEventData)));
}

// As every kind of component qualifies, inactive objects are the main ones passed over on the way
// up.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_Object)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_Object);
    (void)method;
    // The class's initialisation takes the records the helpers use.
    DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    return DispatchHandler(root, TV_CLASS(System.Object));
}

// eventChain.Clear(); for (Transform t = root.transform; t != null; t = t.parent) eventChain.Add(t);
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventChain)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventChain);
    (void)method;
    // The list is required, while a null root is allowed. Checking the list first means that a
    // missing list raises in both cases.
    if (eventChain == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    auto* chain = reinterpret_cast<DispatchList*>(eventChain);
    // Clearing comes before the root is tested, so a null root yields an empty chain and not the
    // entries of an earlier walk.
    System_Collections_Generic_List_Shared_Clear(chain, TV_METHOD(System.Collections.Generic.List<KorvaEngine.Transform>::Clear()));
    // Taken once and used for the root and for each step of the loop.
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (DispatchIsNull(root, equality))
        return;
    // The root's own transform is the first entry, so the chain is not empty for a root that has a
    // transform.
    KorvaEngine_Transform* t = KorvaEngine_GameObject_get_transform(root, TV_METHOD(KorvaEngine.GameObject::get_transform()));
    // Ends at the first transform without a parent. For a button inside a panel inside a canvas
    // the chain holds 3 entries, in that order.
    while (!DispatchIsNull(t, equality))
    {
        // Appending keeps the nearest object first, which is the order in which DispatchHierarchy
        // offers the event.
        System_Collections_Generic_List_Shared_Add(
            chain, reinterpret_cast<System_Object*>(t),
            TV_METHOD(System.Collections.Generic.List<KorvaEngine.Transform>::Add(KorvaEngine.Transform)));
        // The step up comes after the transform has been added; the other way round the root would
        // be missing and the closing null would be added.
        t = KorvaEngine_Transform_get_parent(t, TV_METHOD(KorvaEngine.Transform::get_parent()));
    }
}
