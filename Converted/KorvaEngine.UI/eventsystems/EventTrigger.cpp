// Bodies of the event trigger, written as converted code calls its callees.

#include "Converted/KorvaEngine/ApiSupport.h"
#include "tarvic-program.h"

// Runs the shared generic event constructor on the same object and adds no state of its own.
// TriggerEvent exists as a named closed form of the generic event over BaseEventData.
TV_BODY(KorvaEngine_EventSystems_EventTrigger_TriggerEvent_ctor)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventTrigger_TriggerEvent_ctor);
    (void)method;
    // The shared body is declared for the System.Object form, hence the cast. The method record
    // passed last tells that body which instantiation it is serving, so the record and the real
    // class of self have to match.
    KorvaEngine_Events_KorvaEvent_Shared_ctor(reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Object*>(self),
                                              TV_METHOD(KorvaEngine.Events.KorvaEvent<KorvaEngine.EventSystems.BaseEventData>::.ctor()));
}

// eventID = EventTriggerType.PointerClick; callback = new TriggerEvent();
TV_BODY(KorvaEngine_EventSystems_EventTrigger_Entry_ctor)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventTrigger_Entry_ctor);
    (void)method;
    // 4 is the id that OnPointerClick hands to Execute, so an entry whose eventID is left
    // untouched answers clicks.
    self->eventID = 4;
    // Allocation and construction are separate steps. The object made here is not usable as an
    // event until the constructor call that follows has run.
    auto* callback = reinterpret_cast<KorvaEngine_EventSystems_EventTrigger_TriggerEvent*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.EventSystems.EventTrigger + TriggerEvent)));
    // The constructor is called directly on the new object, with its own method record as the last
    // argument, as converted code does for a plain non-virtual call.
    KorvaEngine_EventSystems_EventTrigger_TriggerEvent_ctor(callback,
                                                            TV_METHOD(KorvaEngine.EventSystems.EventTrigger + TriggerEvent::.ctor()));
    // The field is set last, so the entry refers to the event only once its constructor has
    // returned.
    self->callback = callback;
}

// Construction covers the base class alone. m_Delegates is not touched by this body, and
// get_triggers copes with it being null.
TV_BODY(KorvaEngine_EventSystems_EventTrigger_ctor)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventTrigger_ctor);
    (void)method;
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

// if (m_Delegates == null) m_Delegates = new List<Entry>(); return m_Delegates;
TV_BODY(KorvaEngine_EventSystems_EventTrigger_get_triggers)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventTrigger_get_triggers);
    (void)method;
    // The list is made on first use and kept in the field, so later calls return the same list and
    // entries added through the returned reference stay with the trigger.
    if (self->m_Delegates == nullptr)
    {
        // The class names List<Entry> while the C++ type is the shared object list. Entries are
        // references, so the one shared layout serves them.
        auto* list = reinterpret_cast<System_Collections_Generic_List_System_Object*>(
            tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<KorvaEngine.EventSystems.EventTrigger + Entry>)));
        // Runs the parameterless list constructor, so the trigger starts with no entries and
        // Execute's loop then has nothing to do.
        System_Collections_Generic_List_Shared_ctor_0(
            list, TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.EventTrigger + Entry>::.ctor()));
        // Storing the list is what makes the getter stable. Without this line each call would hand
        // out a fresh list and entries added to it would be lost.
        self->m_Delegates = reinterpret_cast<decltype(self->m_Delegates)>(list);
    }
    return self->m_Delegates;
}

// Keeps the given list itself, not a copy, so later changes to it by the caller are seen by
// Execute. Null is accepted: the next get_triggers replaces it with a new empty list. An Execute
// already under way holds the earlier list and finishes on that one.
TV_BODY(KorvaEngine_EventSystems_EventTrigger_set_triggers)
{
    (void)method;
    self->m_Delegates = value;
}

// foreach entry in triggers: if (entry.eventID == id && entry.callback != null) entry.callback.Invoke(eventData);
// The count is read at every step, so an entry added by a callback runs too.
TV_BODY(KorvaEngine_EventSystems_EventTrigger_Execute)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventTrigger_Execute);
    (void)method;
    // Going through the getter means the list is not null here, so the loop needs no test. It also
    // means that the first event creates the list when there was none.
    auto* list = reinterpret_cast<System_Collections_Generic_List_System_Object*>(
        KorvaEngine_EventSystems_EventTrigger_get_triggers(self, TV_METHOD(KorvaEngine.EventSystems.EventTrigger::get_triggers())));
    for (int32_t i = 0; i < list->size; ++i)
    {
        // The items array is fetched again for each entry, because a callback that adds to the
        // list can make it move to a larger array. A pointer kept from before the callback would
        // then read the old array.
        auto* entry = reinterpret_cast<KorvaEngine_EventSystems_EventTrigger_Entry*>(
            reinterpret_cast<System_Object**>(tarvic::vm::Array::GetFirstElementAddress(list->items))[i]);
        // A null entry in the list is an error and not a gap to skip: the raise ends the loop and
        // the entries after it do not run.
        if (entry == nullptr)
            tarvic::vm::Exception::RaiseNullReferenceException();
        // Both conditions skip just this entry. With ids 4, 0, 4 and id = 4, the first and third
        // callbacks run in list order and the second is passed over, so several entries may share
        // an id.
        if (entry->eventID != id || entry->callback == nullptr)
            continue;
        // Nothing is caught around this call, so an exception that comes out of it leaves Execute
        // and the remaining entries are not run. This differs from DispatchExecute, which logs a
        // failing handler and goes on.
        KorvaEngine_Events_KorvaEvent_Shared_Invoke(reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Object*>(entry->callback),
                                                    reinterpret_cast<System_Object*>(eventData),
                                                    TV_METHOD(KorvaEngine.Events.KorvaEvent<KorvaEngine.EventSystems.BaseEventData>::Invoke(
                                                        KorvaEngine.EventSystems.BaseEventData)));
    }
}

// Runs the entries whose eventID is 0. The record is passed on as BaseEventData, the type the
// callbacks take.
TV_BODY(KorvaEngine_EventSystems_EventTrigger_OnPointerEnter)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventTrigger_OnPointerEnter);
    (void)method;
    KorvaEngine_EventSystems_EventTrigger_Execute(self, 0, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
                                                  TV_METHOD(KorvaEngine.EventSystems.EventTrigger::Execute(
                                                      KorvaEngine.EventSystems.EventTriggerType, KorvaEngine.EventSystems.BaseEventData)));
}

// Runs the entries with id 1. The literal must stay in step with the ids stored in the entries.
TV_BODY(KorvaEngine_EventSystems_EventTrigger_OnPointerExit)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventTrigger_OnPointerExit);
    (void)method;
    KorvaEngine_EventSystems_EventTrigger_Execute(self, 1, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
                                                  TV_METHOD(KorvaEngine.EventSystems.EventTrigger::Execute(
                                                      KorvaEngine.EventSystems.EventTriggerType, KorvaEngine.EventSystems.BaseEventData)));
}

// Runs the entries with id 2, separately from those for release (3) and click (4).
TV_BODY(KorvaEngine_EventSystems_EventTrigger_OnPointerDown)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventTrigger_OnPointerDown);
    (void)method;
    KorvaEngine_EventSystems_EventTrigger_Execute(self, 2, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
                                                  TV_METHOD(KorvaEngine.EventSystems.EventTrigger::Execute(
                                                      KorvaEngine.EventSystems.EventTriggerType, KorvaEngine.EventSystems.BaseEventData)));
}

// Runs the entries with id 3 and leaves the click entries to their own method.
TV_BODY(KorvaEngine_EventSystems_EventTrigger_OnPointerUp)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventTrigger_OnPointerUp);
    (void)method;
    KorvaEngine_EventSystems_EventTrigger_Execute(self, 3, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
                                                  TV_METHOD(KorvaEngine.EventSystems.EventTrigger::Execute(
                                                      KorvaEngine.EventSystems.EventTriggerType, KorvaEngine.EventSystems.BaseEventData)));
}

// Runs the entries with id 4, which includes those still holding the id set by the Entry
// constructor.
TV_BODY(KorvaEngine_EventSystems_EventTrigger_OnPointerClick)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventTrigger_OnPointerClick);
    (void)method;
    KorvaEngine_EventSystems_EventTrigger_Execute(self, 4, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
                                                  TV_METHOD(KorvaEngine.EventSystems.EventTrigger::Execute(
                                                      KorvaEngine.EventSystems.EventTriggerType, KorvaEngine.EventSystems.BaseEventData)));
}

// Runs the entries with id 5, apart from those for the start of the drag, which have id 6.
TV_BODY(KorvaEngine_EventSystems_EventTrigger_OnInitializePotentialDrag)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventTrigger_OnInitializePotentialDrag);
    (void)method;
    KorvaEngine_EventSystems_EventTrigger_Execute(self, 5, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
                                                  TV_METHOD(KorvaEngine.EventSystems.EventTrigger::Execute(
                                                      KorvaEngine.EventSystems.EventTriggerType, KorvaEngine.EventSystems.BaseEventData)));
}

// Runs the entries with id 6, in the order they stand in the list.
TV_BODY(KorvaEngine_EventSystems_EventTrigger_OnBeginDrag)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventTrigger_OnBeginDrag);
    (void)method;
    KorvaEngine_EventSystems_EventTrigger_Execute(self, 6, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
                                                  TV_METHOD(KorvaEngine.EventSystems.EventTrigger::Execute(
                                                      KorvaEngine.EventSystems.EventTriggerType, KorvaEngine.EventSystems.BaseEventData)));
}

// Runs the entries with id 7. Execute scans the whole list on each call, whatever the number of
// matches.
TV_BODY(KorvaEngine_EventSystems_EventTrigger_OnDrag)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventTrigger_OnDrag);
    (void)method;
    KorvaEngine_EventSystems_EventTrigger_Execute(self, 7, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
                                                  TV_METHOD(KorvaEngine.EventSystems.EventTrigger::Execute(
                                                      KorvaEngine.EventSystems.EventTriggerType, KorvaEngine.EventSystems.BaseEventData)));
}

// Runs the entries with id 8; with none of that id the call does nothing.
TV_BODY(KorvaEngine_EventSystems_EventTrigger_OnEndDrag)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventTrigger_OnEndDrag);
    (void)method;
    KorvaEngine_EventSystems_EventTrigger_Execute(self, 8, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
                                                  TV_METHOD(KorvaEngine.EventSystems.EventTrigger::Execute(
                                                      KorvaEngine.EventSystems.EventTriggerType, KorvaEngine.EventSystems.BaseEventData)));
}

// Runs the entries with id 9, which are distinct from the end of drag entries at 8.
TV_BODY(KorvaEngine_EventSystems_EventTrigger_OnDrop)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventTrigger_OnDrop);
    (void)method;
    KorvaEngine_EventSystems_EventTrigger_Execute(self, 9, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
                                                  TV_METHOD(KorvaEngine.EventSystems.EventTrigger::Execute(
                                                      KorvaEngine.EventSystems.EventTriggerType, KorvaEngine.EventSystems.BaseEventData)));
}

// Runs the entries with id 10, the last of the ids whose interface takes a pointer record.
TV_BODY(KorvaEngine_EventSystems_EventTrigger_OnScroll)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventTrigger_OnScroll);
    (void)method;
    KorvaEngine_EventSystems_EventTrigger_Execute(self, 10, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
                                                  TV_METHOD(KorvaEngine.EventSystems.EventTrigger::Execute(
                                                      KorvaEngine.EventSystems.EventTriggerType, KorvaEngine.EventSystems.BaseEventData)));
}

// Runs the entries with id 11, where the interface method itself takes the base record.
TV_BODY(KorvaEngine_EventSystems_EventTrigger_OnUpdateSelected)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventTrigger_OnUpdateSelected);
    (void)method;
    KorvaEngine_EventSystems_EventTrigger_Execute(self, 11, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
                                                  TV_METHOD(KorvaEngine.EventSystems.EventTrigger::Execute(
                                                      KorvaEngine.EventSystems.EventTriggerType, KorvaEngine.EventSystems.BaseEventData)));
}

// Runs the entries with id 12; the matching loss of selection is 13.
TV_BODY(KorvaEngine_EventSystems_EventTrigger_OnSelect)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventTrigger_OnSelect);
    (void)method;
    KorvaEngine_EventSystems_EventTrigger_Execute(self, 12, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
                                                  TV_METHOD(KorvaEngine.EventSystems.EventTrigger::Execute(
                                                      KorvaEngine.EventSystems.EventTriggerType, KorvaEngine.EventSystems.BaseEventData)));
}

// Runs the entries with id 13, so an entry for selection (12) is not told.
TV_BODY(KorvaEngine_EventSystems_EventTrigger_OnDeselect)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventTrigger_OnDeselect);
    (void)method;
    KorvaEngine_EventSystems_EventTrigger_Execute(self, 13, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
                                                  TV_METHOD(KorvaEngine.EventSystems.EventTrigger::Execute(
                                                      KorvaEngine.EventSystems.EventTriggerType, KorvaEngine.EventSystems.BaseEventData)));
}

// Runs the entries with id 14. The callback receives the axis record typed as its base and has to
// cast it to read the axis.
TV_BODY(KorvaEngine_EventSystems_EventTrigger_OnMove)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventTrigger_OnMove);
    (void)method;
    KorvaEngine_EventSystems_EventTrigger_Execute(self, 14, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
                                                  TV_METHOD(KorvaEngine.EventSystems.EventTrigger::Execute(
                                                      KorvaEngine.EventSystems.EventTriggerType, KorvaEngine.EventSystems.BaseEventData)));
}

// Runs the entries with id 15, which are separate from click entries (4).
TV_BODY(KorvaEngine_EventSystems_EventTrigger_OnSubmit)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventTrigger_OnSubmit);
    (void)method;
    KorvaEngine_EventSystems_EventTrigger_Execute(self, 15, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
                                                  TV_METHOD(KorvaEngine.EventSystems.EventTrigger::Execute(
                                                      KorvaEngine.EventSystems.EventTriggerType, KorvaEngine.EventSystems.BaseEventData)));
}

// Runs the entries with id 16, the highest id passed to Execute here.
TV_BODY(KorvaEngine_EventSystems_EventTrigger_OnCancel)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventTrigger_OnCancel);
    (void)method;
    KorvaEngine_EventSystems_EventTrigger_Execute(self, 16, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
                                                  TV_METHOD(KorvaEngine.EventSystems.EventTrigger::Execute(
                                                      KorvaEngine.EventSystems.EventTriggerType, KorvaEngine.EventSystems.BaseEventData)));
}
