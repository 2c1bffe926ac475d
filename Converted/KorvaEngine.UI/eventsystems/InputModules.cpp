// Bodies of the input source, the module bases and the standalone and
// touch modules, written as converted code calls its callees.

#include <cmath>

#include "Converted/KorvaEngine.UI/eventsystems/EventText.h"
#include "Converted/KorvaEngine/ApiSupport.h"
#include "tarvic-program.h"

namespace
{
using PointerMap = System_Collections_Generic_Dictionary_System_Int32_System_Object;
using PointerSlot = System_Collections_Generic_DictionarySlot_System_Int32_System_Object;
using ObjectList = System_Collections_Generic_List_System_Object;
using Pointer = KorvaEngine_EventSystems_PointerEventData;

// Component-wise a minus b, so the order of the arguments sets the sign. Callers that want
// movement pass the new position first: (110, 195) minus (100, 200) gives (10, -5). Callers that
// go on to square the result don't depend on the order.
KorvaEngine_Vector2 ModuleMinus(KorvaEngine_Vector2 a, KorvaEngine_Vector2 b)
{
    return KorvaEngine_Vector2{a.x - b.x, a.y - b.y};
}

// Squared length, which spares a square root. Compare it with a squared limit or with zero, not
// with a plain distance: (3, 4) gives 25, not 5.
float ModuleSquared(KorvaEngine_Vector2 v)
{
    return v.x * v.x + v.y * v.y;
}

// Asks the engine's equality operator whether the object equals null instead of testing the
// pointer, so the engine's own rule for null applies. Don't swap it for a plain pointer test, or
// the other way round, without checking what the caller relies on. The caller hands in the method
// info, so a loop fetches it once.
bool ModuleNull(void* object, const TarvicMethodInfo* equality)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(object), nullptr, equality);
}

// The same engine equality for two objects. Two null arguments count as the same, so callers that
// must not treat "nothing" as a match add a ModuleNull test of their own.
bool ModuleSame(void* lhs, void* rhs, const TarvicMethodInfo* equality)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(lhs), reinterpret_cast<KorvaEngine_Object*>(rhs), equality);
}

// Reads the element straight from the list's backing array, taking its contents as object
// pointers. Neither the list nor the index is checked: the caller must keep index below
// list->size, as the backing array may be longer than the part in use.
System_Object* ModuleItem(ObjectList* list, int32_t index)
{
    return reinterpret_cast<System_Object**>(tarvic::vm::Array::GetFirstElementAddress(list->items))[index];
}

// The stored pointer records, in entry order.
template <typename Visit> void ModuleEachPointer(void* map, Visit visit)
{
    // The map comes in as void* because the modules hold it under its own dictionary type, while
    // this walk needs the shared Int32-to-object layout.
    auto* pointers = reinterpret_cast<PointerMap*>(map);
    // A missing map, or one whose entry array has not been made yet, is treated as holding no
    // records, so visit isn't called.
    if (pointers == nullptr || pointers->entries == nullptr)
        return;
    // The entry array's address is taken once for the whole walk. A visitor must therefore not add
    // to or clear the map: growth would move the entries to another array while this loop kept
    // reading the old one.
    auto* slots = reinterpret_cast<PointerSlot*>(tarvic::vm::Array::GetFirstElementAddress(pointers->entries));
    // A removed entry leaves its slot inside the counted range with a negative hash code. With
    // three records added and the middle one removed, the loop still looks at three slots and the
    // hash test skips the freed one.
    for (int32_t i = 0; i < pointers->count; ++i)
        if (slots[i].hashCode >= 0 && slots[i].value != nullptr)
            visit(reinterpret_cast<Pointer*>(slots[i].value));
}

// A labelled line with each stored record's identifier, then its text.
std::string ModulePointerLines(void* map, const TarvicMethodInfo* toString)
{
    std::string text;
    // The visitor appends to text by reference, which works because ModuleEachPointer calls it
    // before returning and doesn't keep it. With no records the result is an empty string.
    ModuleEachPointer(map,
                      [&](Pointer* pointer) {
                          text += "Pointer: " + std::to_string(pointer->pointerId_k_BackingField) + "\n" +
                                  ui_events::ObjectText(pointer, toString) + "\n";
                      });
    return text;
}
} // namespace

// BaseInput --------------------------------------------------------------------------

TV_BODY(KorvaEngine_EventSystems_BaseInput_ctor)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInput_ctor);
    (void)method;
    // Just the base constructor runs, as BaseInput sets no fields of its own. Its methods below
    // ignore self and ask the engine's static Input, so the component serves as a replaceable
    // front for that class.
    KorvaEngine_EventSystems_UIBehaviour_ctor(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                              TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::.ctor()));
}

// This and the next methods pass straight through to the engine. The modules call the ones they
// use by virtual dispatch, so a derived input source can replace the answers; calling
// KorvaEngine.Input directly from a module would bypass such a source.
TV_BODY(KorvaEngine_EventSystems_BaseInput_get_compositionString)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInput_get_compositionString);
    (void)method;
    (void)self;
    return KorvaEngine_Input_get_compositionString(TV_METHOD(KorvaEngine.Input::get_compositionString()));
}

TV_BODY(KorvaEngine_EventSystems_BaseInput_get_imeCompositionMode)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInput_get_imeCompositionMode);
    (void)method;
    (void)self;
    return KorvaEngine_Input_get_imeCompositionMode(TV_METHOD(KorvaEngine.Input::get_imeCompositionMode()));
}

TV_BODY(KorvaEngine_EventSystems_BaseInput_set_imeCompositionMode)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInput_set_imeCompositionMode);
    (void)method;
    (void)self;
    // The mode goes to the engine's static Input and nothing is stored in self, so setting it
    // through one BaseInput changes what another one reads.
    KorvaEngine_Input_set_imeCompositionMode(value, TV_METHOD(KorvaEngine.Input::set_imeCompositionMode(KorvaEngine.IMECompositionMode)));
}

TV_BODY(KorvaEngine_EventSystems_BaseInput_get_compositionCursorPos)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInput_get_compositionCursorPos);
    (void)method;
    (void)self;
    return KorvaEngine_Input_get_compositionCursorPos(TV_METHOD(KorvaEngine.Input::get_compositionCursorPos()));
}

TV_BODY(KorvaEngine_EventSystems_BaseInput_set_compositionCursorPos)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInput_set_compositionCursorPos);
    (void)method;
    (void)self;
    // As with the composition mode, this position is engine-wide state and not a property of the
    // component.
    KorvaEngine_Input_set_compositionCursorPos(value, TV_METHOD(KorvaEngine.Input::set_compositionCursorPos(KorvaEngine.Vector2)));
}

TV_BODY(KorvaEngine_EventSystems_BaseInput_get_mousePresent)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInput_get_mousePresent);
    (void)method;
    (void)self;
    return KorvaEngine_Input_get_mousePresent(TV_METHOD(KorvaEngine.Input::get_mousePresent()));
}

// Reports the press edge. StateForMouseButton pairs it with GetMouseButtonUp, and the modules pass
// 0, 1 and 2 for left, right and middle.
TV_BODY(KorvaEngine_EventSystems_BaseInput_GetMouseButtonDown)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInput_GetMouseButtonDown);
    (void)method;
    (void)self;
    return KorvaEngine_Input_GetMouseButtonDown(button, TV_METHOD(KorvaEngine.Input::GetMouseButtonDown(System.Int32)));
}

TV_BODY(KorvaEngine_EventSystems_BaseInput_GetMouseButtonUp)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInput_GetMouseButtonUp);
    (void)method;
    (void)self;
    return KorvaEngine_Input_GetMouseButtonUp(button, TV_METHOD(KorvaEngine.Input::GetMouseButtonUp(System.Int32)));
}

// Reports whether the button is held, as opposed to the press and release edges. FakeTouches uses
// it to decide whether the faked finger is still down.
TV_BODY(KorvaEngine_EventSystems_BaseInput_GetMouseButton)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInput_GetMouseButton);
    (void)method;
    (void)self;
    return KorvaEngine_Input_GetMouseButton(button, TV_METHOD(KorvaEngine.Input::GetMouseButton(System.Int32)));
}

// The x and y of the engine's three-component position.
TV_BODY(KorvaEngine_EventSystems_BaseInput_get_mousePosition)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInput_get_mousePosition);
    (void)method;
    (void)self;
    const KorvaEngine_Vector3 position = KorvaEngine_Input_get_mousePosition(TV_METHOD(KorvaEngine.Input::get_mousePosition()));
    // The z component is dropped, since pointer records keep two-component positions.
    return KorvaEngine_Vector2{position.x, position.y};
}

TV_BODY(KorvaEngine_EventSystems_BaseInput_get_mouseScrollDelta)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInput_get_mouseScrollDelta);
    (void)method;
    (void)self;
    return KorvaEngine_Input_get_mouseScrollDelta(TV_METHOD(KorvaEngine.Input::get_mouseScrollDelta()));
}

TV_BODY(KorvaEngine_EventSystems_BaseInput_get_touchSupported)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInput_get_touchSupported);
    (void)method;
    (void)self;
    return KorvaEngine_Input_get_touchSupported(TV_METHOD(KorvaEngine.Input::get_touchSupported()));
}

TV_BODY(KorvaEngine_EventSystems_BaseInput_get_touchCount)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInput_get_touchCount);
    (void)method;
    (void)self;
    return KorvaEngine_Input_get_touchCount(TV_METHOD(KorvaEngine.Input::get_touchCount()));
}

TV_BODY(KorvaEngine_EventSystems_BaseInput_GetTouch)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInput_GetTouch);
    (void)method;
    (void)self;
    // The index goes to the engine unchecked. ProcessTouchEvents keeps it valid by comparing it
    // with a freshly read touch count before each call.
    return KorvaEngine_Input_GetTouch(index, TV_METHOD(KorvaEngine.Input::GetTouch(System.Int32)));
}

TV_BODY(KorvaEngine_EventSystems_BaseInput_GetAxisRaw)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInput_GetAxisRaw);
    (void)method;
    (void)self;
    // The raw axis value, looked up by name. GetRawMoveVector and ShouldActivateModule pass the
    // names held in the standalone module's fields.
    return KorvaEngine_Input_GetAxisRaw(axisName, TV_METHOD(KorvaEngine.Input::GetAxisRaw(System.String)));
}

TV_BODY(KorvaEngine_EventSystems_BaseInput_GetButtonDown)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInput_GetButtonDown);
    (void)method;
    (void)self;
    // Takes button names, but the move code also passes axis names here to learn whether an axis
    // was pressed this frame.
    return KorvaEngine_Input_GetButtonDown(buttonName, TV_METHOD(KorvaEngine.Input::GetButtonDown(System.String)));
}

// BaseInputModule --------------------------------------------------------------------

TV_BODY(KorvaEngine_EventSystems_BaseInputModule_ctor)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInputModule_ctor);
    (void)method;
    // The list is made before the base constructor runs, which is the order C# gives to field
    // initialisers; code reached from the base constructor would already find it in place.
    auto* cache = reinterpret_cast<System_Collections_Generic_List_KorvaEngine_EventSystems_RaycastResult*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<KorvaEngine.EventSystems.RaycastResult>)));
    System_Collections_Generic_List_KorvaEngine_EventSystems_RaycastResult_ctor_0(
        cache, TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.RaycastResult>::.ctor()));
    // One list serves the raycasts of this module. Users fill it, pick a hit and clear it again
    // before returning, so it must not be relied on to hold hits between calls.
    self->m_RaycastResultCache = cache;
    KorvaEngine_EventSystems_UIBehaviour_ctor(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                              TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::.ctor()));
}

// The first component whose class is exactly BaseInput, else a new one; kept.
TV_BODY(KorvaEngine_EventSystems_BaseInputModule_get_input)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInputModule_get_input);
    (void)method;
    // Once the field is set it is returned without another search, so an input component added to
    // the object later isn't picked up.
    if (self->m_DefaultInput != nullptr)
        return self->m_DefaultInput;
    TarvicClass* baseInput = TV_CLASS(KorvaEngine.EventSystems.BaseInput);
    // Searches the components on the module's own game object for input sources.
    TarvicArray* inputs =
        KorvaEngine_Component_GetComponents_Type(reinterpret_cast<KorvaEngine_Component*>(self), korva_api::TypeObjectOf(baseInput),
                                                 TV_METHOD(KorvaEngine.Component::GetComponents(System.Type)));
    // A null array counts as no components, which leads to the fallback below.
    const uint32_t count = inputs != nullptr ? tarvic::vm::Array::GetLength(inputs) : 0;
    for (uint32_t i = 0; i < count && self->m_DefaultInput == nullptr; ++i)
    {
        auto* input = *reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetElementAddress(inputs, sizeof(void*), i));
        // Compares the class pointer for identity, so a component of a class derived from
        // BaseInput is passed over. If a derived one is the sole candidate, a plain BaseInput is
        // added next to it.
        if (input != nullptr && input->klass == baseInput)
            self->m_DefaultInput = reinterpret_cast<KorvaEngine_EventSystems_BaseInput*>(input);
    }
    // Reached with the field still null when no exact match was found. The new component is
    // attached to the module's own game object, so later calls take the early return.
    if (self->m_DefaultInput == nullptr)
    {
        KorvaEngine_GameObject* holder = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                              TV_METHOD(KorvaEngine.Component::get_gameObject()));
        // Without a game object there is nothing to attach to, so this raises instead of returning
        // a null input that callers would go on to dispatch on.
        if (holder == nullptr)
            tarvic::vm::Exception::RaiseNullReferenceException();
        self->m_DefaultInput = reinterpret_cast<KorvaEngine_EventSystems_BaseInput*>(KorvaEngine_GameObject_AddComponent_Type(
            holder, korva_api::TypeObjectOf(baseInput), TV_METHOD(KorvaEngine.GameObject::AddComponent(System.Type))));
    }
    return self->m_DefaultInput;
}

TV_BODY(KorvaEngine_EventSystems_BaseInputModule_get_eventSystem)
{
    (void)method;
    return self->m_EventSystem;
}

// m_EventSystem = GetComponent<EventSystem>(); m_EventSystem.UpdateModules();
// Without an event system on the game object there is nothing to update.
TV_BODY(KorvaEngine_EventSystems_BaseInputModule_OnEnable)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInputModule_OnEnable);
    (void)method;
    // The event system is looked up again at each enable and must sit on the same game object as
    // the module. Event records made later take this pointer when they are constructed.
    self->m_EventSystem = reinterpret_cast<KorvaEngine_EventSystems_EventSystem*>(KorvaEngine_Component_GetComponent_Type(
        reinterpret_cast<KorvaEngine_Component*>(self), korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.EventSystems.EventSystem)),
        TV_METHOD(KorvaEngine.Component::GetComponent(System.Type))));
    if (ModuleNull(self->m_EventSystem, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    // Enabling and disabling both end in this call, so the event system is told whenever the set
    // of active modules may have changed.
    KorvaEngine_EventSystems_EventSystem_UpdateModules(self->m_EventSystem,
                                                       TV_METHOD(KorvaEngine.EventSystems.EventSystem::UpdateModules()));
}

TV_BODY(KorvaEngine_EventSystems_BaseInputModule_OnDisable)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInputModule_OnDisable);
    (void)method;
    // Uses the event system found by the last OnEnable. A module that found none has nobody to
    // inform.
    if (ModuleNull(self->m_EventSystem, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    // The field isn't cleared here, so get_eventSystem still answers with this event system while
    // the module is disabled.
    KorvaEngine_EventSystems_EventSystem_UpdateModules(self->m_EventSystem,
                                                       TV_METHOD(KorvaEngine.EventSystems.EventSystem::UpdateModules()));
}

// Picks the first hit in list order whose game object isn't null to the engine. It does no
// sorting, so the order RaycastAll leaves in the list decides which object receives the pointer
// events.
TV_BODY(KorvaEngine_EventSystems_BaseInputModule_FindFirstRaycast)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInputModule_FindFirstRaycast);
    (void)method;
    // A null list is an error, while an empty one is a normal answer of "no hit".
    if (candidates == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    // A list may have no backing array yet. The null pointer used then isn't read, because size is
    // 0 in that state.
    auto* hits = reinterpret_cast<KorvaEngine_EventSystems_RaycastResult*>(
        candidates->items != nullptr ? tarvic::vm::Array::GetFirstElementAddress(candidates->items) : nullptr);
    for (int32_t i = 0; i < candidates->size; ++i)
        if (!ModuleNull(hits[i].m_GameObject, equality))
            return hits[i];
    // No usable hit gives a zeroed result whose m_GameObject is null. ProcessMove and ProcessPress
    // read that as the pointer being over nothing.
    return KorvaEngine_EventSystems_RaycastResult{};
}

TV_BODY(KorvaEngine_EventSystems_BaseInputModule_DetermineMoveDirection_Single_Single)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInputModule_DetermineMoveDirection_Single_Single);
    (void)method;
    // Supplies 0.6 as the dead zone, the same value SendMoveEventToSelectedObject passes for
    // keyboard and stick moves.
    return KorvaEngine_EventSystems_BaseInputModule_DetermineMoveDirection_Single_Single_Single(
        x, y, 0.6f,
        TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::DetermineMoveDirection(System.Single, System.Single, System.Single)));
}

// None inside the dead zone; else the larger axis, ties going vertical.
TV_BODY(KorvaEngine_EventSystems_BaseInputModule_DetermineMoveDirection_Single_Single_Single)
{
    (void)method;
    // Both sides are squared, so this compares the stick's distance from the centre. With a dead
    // zone of 0.6 the limit is 0.36: (0.5, 0.3) gives 0.34 and returns 4, the "none" value, while
    // (0.6, 0.1) gives 0.37 and goes on.
    if (x * x + y * y < deadZone * deadZone)
        return 4;
    // A strictly larger horizontal part decides left or right: (0.8, 0.3) returns 2 and (-0.8,
    // 0.3) returns 0.
    if (std::fabs(x) > std::fabs(y))
        return x > 0.0f ? 2 : 0;
    // Equal sizes land here because the test above is strict: (0.5, -0.5) has a squared length of
    // 0.5, passes the 0.6 dead zone and returns 3. A positive y returns 1.
    return y > 0.0f ? 1 : 3;
}

// Finds the deepest object that is an ancestor of both arguments, each object counting as its own
// ancestor. It walks up from g1 and, for each step, up the whole chain of g2. For A/B/C and A/B/D,
// C matches nothing in D, B, A; then B matches and is returned.
TV_BODY(KorvaEngine_EventSystems_BaseInputModule_FindCommonRoot)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInputModule_FindCommonRoot);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    // With either object missing there is no shared root. HandlePointerExitAndEnter takes null to
    // mean that its walks run to the top of the hierarchy.
    if (ModuleNull(g1, equality) || ModuleNull(g2, equality))
        return nullptr;
    const TarvicMethodInfo* getTransform = TV_METHOD(KorvaEngine.GameObject::get_transform());
    const TarvicMethodInfo* getParent = TV_METHOD(KorvaEngine.Transform::get_parent());
    // Starts at g1 itself, so the same object passed twice returns that object, and an object
    // paired with one of its ancestors returns the ancestor.
    for (KorvaEngine_Transform* t1 = KorvaEngine_GameObject_get_transform(g1, getTransform); !ModuleNull(t1, equality);
         t1 = KorvaEngine_Transform_get_parent(t1, getParent))
    {
        // The inner walk starts again from g2 for each ancestor of g1. The cost is the product of
        // the two depths, at most 20 comparisons for depths 4 and 5.
        for (KorvaEngine_Transform* t2 = KorvaEngine_GameObject_get_transform(g2, getTransform); !ModuleNull(t2, equality);
             t2 = KorvaEngine_Transform_get_parent(t2, getParent))
        {
            if (ModuleSame(t1, t2, equality))
                return KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(t1),
                                                            TV_METHOD(KorvaEngine.Component::get_gameObject()));
        }
    }
    // Both walks ended without a match, so the objects sit under different top-level parents.
    return nullptr;
}

// Exits from the old object up to the common root, enters from the new one
// up to it; objects holding both get neither.
TV_BODY(KorvaEngine_EventSystems_BaseInputModule_HandlePointerExitAndEnter)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInputModule_HandlePointerExitAndEnter);
    (void)method;
    (void)self;
    // The record holds the state this method changes, namely pointerEnter and the hovered list, so
    // it can't work without one.
    if (currentPointerData == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    const TarvicMethodInfo* getTransform = TV_METHOD(KorvaEngine.GameObject::get_transform());
    const TarvicMethodInfo* getParent = TV_METHOD(KorvaEngine.Transform::get_parent());
    const TarvicMethodInfo* getGameObject = TV_METHOD(KorvaEngine.Component::get_gameObject());
    auto* exitFunction = KorvaEngine_EventSystems_ExecuteEvents_get_pointerExitHandler(
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::get_pointerExitHandler()));
    const TarvicMethodInfo* executeExit =
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IPointerExitHandler>(
            KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
            KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerExitHandler>));
    // The hovered list names the objects that have been sent an enter and not yet an exit. Each
    // enter or exit below must be matched by an add or a removal, or a later full exit would reach
    // the wrong objects.
    auto* hovered = reinterpret_cast<ObjectList*>(currentPointerData->hovered);
    auto* record = reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(currentPointerData);
    // With no new target or no old one there are no two chains to compare, so whatever is still
    // listed as hovered is exited.
    if (ModuleNull(newEnterTarget, equality) || ModuleNull(currentPointerData->pointerEnter_k_BackingField, equality))
    {
        // Goes by the recorded list and not by the present hierarchy, so an object that was
        // entered gets its exit even if its parents have changed since.
        for (int32_t i = 0; i < hovered->size; ++i)
            KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerExitHandler(
                reinterpret_cast<KorvaEngine_GameObject*>(ModuleItem(hovered, i)), record, exitFunction, executeExit);
        // Emptied after the exits so that these objects aren't exited a second time.
        System_Collections_Generic_List_Shared_Clear(hovered, TV_METHOD(System.Collections.Generic.List<KorvaEngine.GameObject>::Clear()));
        // Leaving for nothing ends here. When the old object was missing but a new one exists,
        // control goes on, and the enter walk below fills the emptied list.
        if (ModuleNull(newEnterTarget, equality))
        {
            currentPointerData->pointerEnter_k_BackingField = nullptr;
            return;
        }
    }
    // The pointer is still on the same object, so no events are sent. This is the usual path in
    // frames where the hit doesn't change.
    if (ModuleSame(currentPointerData->pointerEnter_k_BackingField, newEnterTarget, equality) && !ModuleNull(newEnterTarget, equality))
        return;
    // For a move from A/B/C to A/B/D the root is B: C is exited, D is entered, and B and A hear
    // nothing. When the new target is a parent of the old one the root is that parent, so it gets
    // no second enter.
    KorvaEngine_GameObject* commonRoot = KorvaEngine_EventSystems_BaseInputModule_FindCommonRoot(
        currentPointerData->pointerEnter_k_BackingField, newEnterTarget,
        TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::FindCommonRoot(KorvaEngine.GameObject, KorvaEngine.GameObject)));
    // A null root transform turns off the stop test in the exit walk, so objects without a shared
    // ancestor are exited up to the top.
    KorvaEngine_Transform* rootTransform =
        ModuleNull(commonRoot, equality) ? nullptr : KorvaEngine_GameObject_get_transform(commonRoot, getTransform);
    if (!ModuleNull(currentPointerData->pointerEnter_k_BackingField, equality))
    {
        // Exits run from the deepest object upwards, starting with the old target itself.
        for (KorvaEngine_Transform* t = KorvaEngine_GameObject_get_transform(currentPointerData->pointerEnter_k_BackingField, getTransform);
             !ModuleNull(t, equality); t = KorvaEngine_Transform_get_parent(t, getParent))
        {
            // Tested before sending, so the shared root and the objects above it keep their hover
            // state.
            if (rootTransform != nullptr && ModuleSame(t, rootTransform, equality))
                break;
            KorvaEngine_GameObject* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(t), getGameObject);
            KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerExitHandler(go, record, exitFunction, executeExit);
            // Takes the object off the list as soon as it is exited. If C, B and A were entered in
            // that order, a move to sibling D leaves B and A here, and the enter walk then makes
            // it B, A, D.
            System_Collections_Generic_List_Shared_Remove(
                hovered, reinterpret_cast<System_Object*>(go),
                TV_METHOD(System.Collections.Generic.List<KorvaEngine.GameObject>::Remove(KorvaEngine.GameObject)));
        }
    }
    // Written between the two walks: exit handlers still see the old target in the record, and
    // enter handlers see the new one.
    currentPointerData->pointerEnter_k_BackingField = newEnterTarget;
    auto* enterFunction = KorvaEngine_EventSystems_ExecuteEvents_get_pointerEnterHandler(
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::get_pointerEnterHandler()));
    const TarvicMethodInfo* executeEnter =
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IPointerEnterHandler>(
            KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
            KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerEnterHandler>));
    // Enters also run from the deepest object upwards. The new target isn't null here, because the
    // null case returned earlier.
    for (KorvaEngine_Transform* t = KorvaEngine_GameObject_get_transform(newEnterTarget, getTransform); !ModuleNull(t, equality);
         t = KorvaEngine_Transform_get_parent(t, getParent))
    {
        KorvaEngine_GameObject* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(t), getGameObject);
        // Stops below the shared root, which is hovered already. With a null root the second test
        // keeps the walk going to the top.
        if (ModuleSame(go, commonRoot, equality) && !ModuleNull(commonRoot, equality))
            break;
        KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerEnterHandler(go, record, enterFunction, executeEnter);
        // Listing the object at the moment it is entered is what allows the full exit above to
        // find it later.
        System_Collections_Generic_List_Shared_Add(
            hovered, reinterpret_cast<System_Object*>(go),
            TV_METHOD(System.Collections.Generic.List<KorvaEngine.GameObject>::Add(KorvaEngine.GameObject)));
    }
}

// Fills one axis record per module and returns it. The same object comes back from each call, so a
// handler that wants to keep the values must copy them.
TV_BODY(KorvaEngine_EventSystems_BaseInputModule_GetAxisEventData)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInputModule_GetAxisEventData);
    (void)method;
    // Made at the first request. The event system passed to its constructor is the one known at
    // that moment.
    if (self->m_AxisEventData == nullptr)
    {
        auto* data = reinterpret_cast<KorvaEngine_EventSystems_AxisEventData*>(
            tarvic::vm::Object::New(TV_CLASS(KorvaEngine.EventSystems.AxisEventData)));
        KorvaEngine_EventSystems_AxisEventData_ctor(
            data, self->m_EventSystem, TV_METHOD(KorvaEngine.EventSystems.AxisEventData::.ctor(KorvaEngine.EventSystems.EventSystem)));
        self->m_AxisEventData = data;
    }
    // The record is reused, so it is reset before it is refilled. SendMoveEventToSelectedObject
    // reads its used flag after dispatch and must see the outcome of this event and not of an
    // earlier one.
    korva_api::CallVirtual<void>(self->m_AxisEventData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Reset()));
    self->m_AxisEventData->moveVector_k_BackingField = KorvaEngine_Vector2{x, y};
    // The direction is worked out from the same x and y that go into moveVector, so the two fields
    // agree. The vector keeps its size even when the direction comes out as 4.
    self->m_AxisEventData->moveDir_k_BackingField = KorvaEngine_EventSystems_BaseInputModule_DetermineMoveDirection_Single_Single_Single(
        x, y, moveDeadZone,
        TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::DetermineMoveDirection(System.Single, System.Single, System.Single)));
    return self->m_AxisEventData;
}

// Returns the module's single plain event record, made at first need. Update, submit, cancel and
// selection calls share it, so asking for it again resets the record an earlier caller may still
// hold.
TV_BODY(KorvaEngine_EventSystems_BaseInputModule_GetBaseEventData)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInputModule_GetBaseEventData);
    (void)method;
    if (self->m_BaseEventData == nullptr)
    {
        auto* data = reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(
            tarvic::vm::Object::New(TV_CLASS(KorvaEngine.EventSystems.BaseEventData)));
        KorvaEngine_EventSystems_BaseEventData_ctor(
            data, self->m_EventSystem, TV_METHOD(KorvaEngine.EventSystems.BaseEventData::.ctor(KorvaEngine.EventSystems.EventSystem)));
        self->m_BaseEventData = data;
    }
    // Clears what is left of the previous use, so that get_used after a dispatch speaks for the
    // events sent since this call.
    korva_api::CallVirtual<void>(self->m_BaseEventData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Reset()));
    return self->m_BaseEventData;
}

TV_BODY(KorvaEngine_EventSystems_BaseInputModule_IsPointerOverGameObject)
{
    (void)self;
    (void)pointerId;
    (void)method;
    // The base module keeps no pointer records, so it can't be over anything. PointerInputModule
    // has its own answer, taken from its records.
    return false;
}

// The least a module needs in order to run is being active and enabled. The standalone and touch
// modules call this body first and then add their own input conditions.
TV_BODY(KorvaEngine_EventSystems_BaseInputModule_ShouldActivateModule)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseInputModule_ShouldActivateModule);
    (void)method;
    return KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(self),
                                                        TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()));
}

// Empty default. The standalone and touch modules have versions that drop their pointer records
// and the selection.
TV_BODY(KorvaEngine_EventSystems_BaseInputModule_DeactivateModule)
{
    (void)self;
    (void)method;
}

// Empty default. The standalone module's version takes a fresh mouse position and restores a
// selection.
TV_BODY(KorvaEngine_EventSystems_BaseInputModule_ActivateModule)
{
    (void)self;
    (void)method;
}

// Empty default. The standalone and touch modules sample the mouse position in their versions,
// which their activation tests depend on.
TV_BODY(KorvaEngine_EventSystems_BaseInputModule_UpdateModule)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_EventSystems_BaseInputModule_IsModuleSupported)
{
    (void)self;
    (void)method;
    // A plain module counts as supported everywhere. The standalone and touch modules narrow this
    // by asking the input source which devices exist.
    return true;
}

// PointerInputModule -----------------------------------------------------------------

TV_BODY(KorvaEngine_EventSystems_PointerInputModule_ButtonState_ctor)
{
    (void)method;
    // Starts as button 0, which this code uses for the left button. The event data isn't set here;
    // GetButtonState attaches it.
    self->m_Button = 0;
}

TV_BODY(KorvaEngine_EventSystems_PointerInputModule_ButtonState_get_eventData)
{
    (void)method;
    return self->m_EventData;
}

TV_BODY(KorvaEngine_EventSystems_PointerInputModule_ButtonState_set_eventData)
{
    (void)method;
    self->m_EventData = value;
}

TV_BODY(KorvaEngine_EventSystems_PointerInputModule_ButtonState_get_button)
{
    (void)method;
    return self->m_Button;
}

TV_BODY(KorvaEngine_EventSystems_PointerInputModule_ButtonState_set_button)
{
    (void)method;
    self->m_Button = value;
}

TV_BODY(KorvaEngine_EventSystems_PointerInputModule_MouseButtonEventData_ctor)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_EventSystems_PointerInputModule_MouseButtonEventData_PressedThisFrame)
{
    (void)method;
    // The codes come from StateForMouseButton: 0 is pressed, 1 is released, 2 is both within one
    // frame and 3 is no change. Code 2 answers true here and in ReleasedThisFrame, so a very quick
    // click reaches both halves of ProcessPress.
    return self->buttonState == 0 || self->buttonState == 2;
}

TV_BODY(KorvaEngine_EventSystems_PointerInputModule_MouseButtonEventData_ReleasedThisFrame)
{
    (void)method;
    return self->buttonState == 1 || self->buttonState == 2;
}

TV_BODY(KorvaEngine_EventSystems_PointerInputModule_MouseState_ctor)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerInputModule_MouseState_ctor);
    (void)method;
    // Starts with no tracked buttons; GetButtonState adds an entry the first time a button is
    // asked for. The list is created here because the methods below read it without a null test.
    auto* list = reinterpret_cast<ObjectList*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<KorvaEngine.EventSystems.PointerInputModule + ButtonState>)));
    System_Collections_Generic_List_Shared_ctor_0(
        list, TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.PointerInputModule + ButtonState>::.ctor()));
    self->m_TrackedButtons = reinterpret_cast<decltype(self->m_TrackedButtons)>(list);
}

TV_BODY(KorvaEngine_EventSystems_PointerInputModule_MouseState_AnyPressesThisFrame)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerInputModule_MouseState_AnyPressesThisFrame);
    (void)method;
    auto* list = reinterpret_cast<ObjectList*>(self->m_TrackedButtons);
    for (int32_t i = 0; i < list->size; ++i)
    {
        auto* state = reinterpret_cast<KorvaEngine_EventSystems_PointerInputModule_ButtonState*>(ModuleItem(list, i));
        // An entry without event data is passed over, as a ButtonState can exist before its data
        // is attached. With no entries at all the answer is false.
        if (state->m_EventData != nullptr &&
            KorvaEngine_EventSystems_PointerInputModule_MouseButtonEventData_PressedThisFrame(
                state->m_EventData, TV_METHOD(KorvaEngine.EventSystems.PointerInputModule + MouseButtonEventData::PressedThisFrame())))
            return true;
    }
    return false;
}

TV_BODY(KorvaEngine_EventSystems_PointerInputModule_MouseState_AnyReleasesThisFrame)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerInputModule_MouseState_AnyReleasesThisFrame);
    (void)method;
    auto* list = reinterpret_cast<ObjectList*>(self->m_TrackedButtons);
    for (int32_t i = 0; i < list->size; ++i)
    {
        auto* state = reinterpret_cast<KorvaEngine_EventSystems_PointerInputModule_ButtonState*>(ModuleItem(list, i));
        // The release counterpart of AnyPressesThisFrame. A button with code 2 makes both of them
        // true in the same frame.
        if (state->m_EventData != nullptr &&
            KorvaEngine_EventSystems_PointerInputModule_MouseButtonEventData_ReleasedThisFrame(
                state->m_EventData, TV_METHOD(KorvaEngine.EventSystems.PointerInputModule + MouseButtonEventData::ReleasedThisFrame())))
            return true;
    }
    return false;
}

// The tracked entry of the button, made with an empty record when missing.
TV_BODY(KorvaEngine_EventSystems_PointerInputModule_MouseState_GetButtonState)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerInputModule_MouseState_GetButtonState);
    (void)method;
    auto* list = reinterpret_cast<ObjectList*>(self->m_TrackedButtons);
    // A linear search is enough, since the mouse code asks for just the buttons 0, 1 and 2.
    for (int32_t i = 0; i < list->size; ++i)
    {
        auto* state = reinterpret_cast<KorvaEngine_EventSystems_PointerInputModule_ButtonState*>(ModuleItem(list, i));
        if (state->m_Button == button)
            return state;
    }
    auto* state = reinterpret_cast<KorvaEngine_EventSystems_PointerInputModule_ButtonState*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.EventSystems.PointerInputModule + ButtonState)));
    // The fields are set by hand in place of running the ButtonState constructor, whose one effect
    // would be to set the button to 0.
    state->m_Button = button;
    auto* data = reinterpret_cast<KorvaEngine_EventSystems_PointerInputModule_MouseButtonEventData*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.EventSystems.PointerInputModule + MouseButtonEventData)));
    // The data is attached before the entry joins the list, so callers such as SetButtonState use
    // m_EventData without a null test.
    state->m_EventData = data;
    System_Collections_Generic_List_Shared_Add(
        list, reinterpret_cast<System_Object*>(state),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.PointerInputModule + ButtonState>::Add(
            KorvaEngine.EventSystems.PointerInputModule + ButtonState)));
    // The returned entry is the one in the list, not a copy, so changes made through it are seen
    // by later lookups of the same button.
    return state;
}

TV_BODY(KorvaEngine_EventSystems_PointerInputModule_MouseState_SetButtonState)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerInputModule_MouseState_SetButtonState);
    (void)method;
    // Creates the entry at its first use, so a button needs no registration beforehand.
    auto* state = KorvaEngine_EventSystems_PointerInputModule_MouseState_GetButtonState(
        self, button,
        TV_METHOD(KorvaEngine.EventSystems.PointerInputModule +
                  MouseState::GetButtonState(KorvaEngine.EventSystems.PointerEventData + InputButton)));
    // Overwrites the code left from the previous frame. An entry that isn't set anew would go on
    // reporting its old press or release.
    state->m_EventData->buttonState = stateForMouseButton;
    state->m_EventData->buttonData = data;
}

TV_BODY(KorvaEngine_EventSystems_PointerInputModule_ctor)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerInputModule_ctor);
    (void)method;
    // The record map and the mouse state are set up before the base constructor, matching the C#
    // order of field initialisers. The methods of this class assume that both exist.
    auto* map = reinterpret_cast<PointerMap*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.Dictionary<System.Int32, KorvaEngine.EventSystems.PointerEventData>)));
    System_Collections_Generic_Dictionary_System_Int32_Shared_ctor_0(
        map, TV_METHOD(System.Collections.Generic.Dictionary<System.Int32, KorvaEngine.EventSystems.PointerEventData>::.ctor()));
    self->m_PointerData = reinterpret_cast<decltype(self->m_PointerData)>(map);
    auto* mouse = reinterpret_cast<KorvaEngine_EventSystems_PointerInputModule_MouseState*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.EventSystems.PointerInputModule + MouseState)));
    KorvaEngine_EventSystems_PointerInputModule_MouseState_ctor(
        mouse, TV_METHOD(KorvaEngine.EventSystems.PointerInputModule + MouseState::.ctor()));
    // One MouseState lives as long as the module and is refilled for each frame, so its contents
    // hold just until the next GetMousePointerEventData.
    self->m_MouseState = mouse;
    KorvaEngine_EventSystems_BaseInputModule_ctor(reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self),
                                                  TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::.ctor()));
}

// The stored record; with create, a new one owned by the event system.
// True only when one was made.
TV_BODY(KorvaEngine_EventSystems_PointerInputModule_GetPointerData)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerInputModule_GetPointerData);
    (void)method;
    auto* map = reinterpret_cast<PointerMap*>(self->m_PointerData);
    System_Object* found = nullptr;
    // A known id hands back its existing record and returns false, whatever create says. That
    // keeps press, drag and hover state alive from frame to frame.
    if (System_Collections_Generic_Dictionary_System_Int32_Shared_TryGetValue(
            map, id, &found,
            TV_METHOD(System.Collections.Generic.Dictionary<System.Int32, KorvaEngine.EventSystems.PointerEventData>::TryGetValue(
                System.Int32, KorvaEngine.EventSystems.PointerEventData&))))
    {
        *data = reinterpret_cast<Pointer*>(found);
        return false;
    }
    *data = nullptr;
    // A lookup without create ends with a null record and false. As false is also the answer for a
    // found record, callers must look at the pointer and not at the result to tell the two apart.
    if (!create)
        return false;
    auto* made = reinterpret_cast<Pointer*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.EventSystems.PointerEventData)));
    // The record is tied to the event system the module holds at this moment.
    KorvaEngine_EventSystems_PointerEventData_ctor(
        made, reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self)->m_EventSystem,
        TV_METHOD(KorvaEngine.EventSystems.PointerEventData::.ctor(KorvaEngine.EventSystems.EventSystem)));
    // The id is kept in the record because RemovePointerData uses it as the key. Changing it later
    // would leave the entry in the map out of reach of that method.
    made->pointerId_k_BackingField = id;
    // Dictionary.Add throws on a key that is already present. That can't happen here, because the
    // lookup above has just missed.
    System_Collections_Generic_Dictionary_System_Int32_Shared_Add(
        map, id, reinterpret_cast<System_Object*>(made),
        TV_METHOD(System.Collections.Generic.Dictionary<System.Int32, KorvaEngine.EventSystems.PointerEventData>::Add(
            System.Int32, KorvaEngine.EventSystems.PointerEventData)));
    *data = made;
    return true;
}

TV_BODY(KorvaEngine_EventSystems_PointerInputModule_RemovePointerData)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerInputModule_RemovePointerData);
    (void)method;
    if (data == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Removes by the id in the record. A record that is no longer in the map is harmless, as
    // Dictionary.Remove reports a missing key with false.
    System_Collections_Generic_Dictionary_System_Int32_Shared_Remove(
        reinterpret_cast<PointerMap*>(self->m_PointerData), data->pointerId_k_BackingField,
        TV_METHOD(System.Collections.Generic.Dictionary<System.Int32, KorvaEngine.EventSystems.PointerEventData>::Remove(System.Int32)));
}

// The touch's record: pressed when new or beginning, released when ended
// or cancelled, then the raycast.
TV_BODY(KorvaEngine_EventSystems_PointerInputModule_GetTouchPointerEventData)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerInputModule_GetTouchPointerEventData);
    (void)method;
    Pointer* pointerData = nullptr;
    // A finger without a record counts as pressed whatever its phase, so a touch whose start this
    // module didn't see still gets a pointer down before its moves and release. With create set to
    // true the record isn't null afterwards.
    const bool created = KorvaEngine_EventSystems_PointerInputModule_GetPointerData(
        self, input.m_FingerId, &pointerData, true,
        TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::GetPointerData(System.Int32, KorvaEngine.EventSystems.PointerEventData&,
                                                                              System.Boolean)));
    // Runs before the fields are refilled, as the record may be left over from the previous frame.
    korva_api::CallVirtual<void>(pointerData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Reset()));
    *pressed = created || input.m_Phase == 0;
    *released = input.m_Phase == 4 || input.m_Phase == 3;
    // A new record has no earlier position, so it takes the touch's own.
    if (created)
        pointerData->position_k_BackingField = input.m_Position;
    // Must come before the position is overwritten, since the delta is measured against the stored
    // one. Stored (100, 200) and a touch now at (110, 195) give (10, -5). A press starts with
    // zero, so the jump from an earlier spot isn't taken for movement.
    pointerData->delta_k_BackingField =
        *pressed ? KorvaEngine_Vector2{0.0f, 0.0f} : ModuleMinus(input.m_Position, pointerData->position_k_BackingField);
    pointerData->position_k_BackingField = input.m_Position;
    // Touches act as button 0, the value the mouse code gives its left record.
    pointerData->button_k_BackingField = 0;
    auto* base = reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self);
    // The raycast needs an event system, so a module without one stops here.
    if (base->m_EventSystem == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Fills the module's shared hit list for this pointer, using the position stored just above.
    KorvaEngine_EventSystems_EventSystem_RaycastAll(
        base->m_EventSystem, pointerData, base->m_RaycastResultCache,
        TV_METHOD(KorvaEngine.EventSystems.EventSystem::RaycastAll(
            KorvaEngine.EventSystems.PointerEventData, System.Collections.Generic.List<KorvaEngine.EventSystems.RaycastResult>)));
    // The chosen hit is stored in the record before the list is cleared, so the record doesn't
    // depend on the list's contents.
    pointerData->pointerCurrentRaycast_k_BackingField = KorvaEngine_EventSystems_BaseInputModule_FindFirstRaycast(
        base->m_RaycastResultCache, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::FindFirstRaycast(
                                        System.Collections.Generic.List<KorvaEngine.EventSystems.RaycastResult>)));
    // Leaves the list empty for the next pointer of the same frame, which uses the same list.
    System_Collections_Generic_List_KorvaEngine_EventSystems_RaycastResult_Clear(
        base->m_RaycastResultCache, TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.RaycastResult>::Clear()));
    return pointerData;
}

TV_BODY(KorvaEngine_EventSystems_PointerInputModule_CopyFromTo)
{
    (void)self;
    (void)method;
    if (from == nullptr || to == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Copies what the three mouse buttons share: where the pointer is, how it moved and scrolled,
    // and what it hits. Press, drag and click state is left out on purpose of correctness, because
    // it belongs to one button and must survive the copy.
    to->position_k_BackingField = from->position_k_BackingField;
    to->delta_k_BackingField = from->delta_k_BackingField;
    to->scrollDelta_k_BackingField = from->scrollDelta_k_BackingField;
    to->pointerCurrentRaycast_k_BackingField = from->pointerCurrentRaycast_k_BackingField;
    // The right and middle records don't go through ProcessMove, so this is how they learn the
    // hovered object. The hovered list isn't copied and stays with the record that sent the
    // enters.
    to->pointerEnter_k_BackingField = from->pointerEnter_k_BackingField;
}

// Turns the press and release edges of one button into the codes used by MouseButtonEventData. A
// button that is merely held and one that is merely idle both give 3.
TV_BODY(KorvaEngine_EventSystems_PointerInputModule_StateForMouseButton)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerInputModule_StateForMouseButton);
    (void)method;
    auto* input = KorvaEngine_EventSystems_BaseInputModule_get_input(reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self),
                                                                     TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::get_input()));
    // Both edges are read before deciding, through virtual calls so that a derived input source is
    // respected.
    const bool down =
        korva_api::CallVirtual<bool>(input, TV_METHOD(KorvaEngine.EventSystems.BaseInput::GetMouseButtonDown(System.Int32)), buttonId);
    const bool up =
        korva_api::CallVirtual<bool>(input, TV_METHOD(KorvaEngine.EventSystems.BaseInput::GetMouseButtonUp(System.Int32)), buttonId);
    // The combined case is tested first. Otherwise a press and release inside one frame would be
    // reported as a press alone, and the release would be lost.
    if (down && up)
        return 2;
    if (down)
        return 0;
    return up ? 1 : 3;
}

TV_BODY(KorvaEngine_EventSystems_PointerInputModule_GetMousePointerEventData_0)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerInputModule_GetMousePointerEventData_0);
    (void)method;
    // Forwards to the overload with an id, using 0. The virtual call lets a derived module replace
    // the version that does the work.
    return korva_api::CallVirtual<KorvaEngine_EventSystems_PointerInputModule_MouseState*>(
        self, TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::GetMousePointerEventData(System.Int32)), int32_t(0));
}

// The three mouse records for this frame; a locked cursor puts the left one
// at (-1, -1) without movement.
TV_BODY(KorvaEngine_EventSystems_PointerInputModule_GetMousePointerEventData_Int32)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerInputModule_GetMousePointerEventData_Int32);
    (void)method;
    (void)id;
    const TarvicMethodInfo* getPointerData = TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::GetPointerData(
        System.Int32, KorvaEngine.EventSystems.PointerEventData&, System.Boolean));
    auto* base = reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self);
    // Fetched once and used for the position and scroll reads below, so they come from one input
    // source.
    auto* input =
        KorvaEngine_EventSystems_BaseInputModule_get_input(base, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::get_input()));
    Pointer* leftData = nullptr;
    // The mouse records use the fixed ids -1, -2 and -3 for left, right and middle. They share the
    // map with the touch records, which are stored under their finger ids.
    const bool created = KorvaEngine_EventSystems_PointerInputModule_GetPointerData(self, -1, &leftData, true, getPointerData);
    korva_api::CallVirtual<void>(leftData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Reset()));
    const TarvicMethodInfo* mousePosition = TV_METHOD(KorvaEngine.EventSystems.BaseInput::get_mousePosition());
    // Gives a new record the current position, so that the subtraction below yields no movement if
    // the mouse stands still between the two reads.
    if (created)
        leftData->position_k_BackingField = korva_api::CallVirtual<KorvaEngine_Vector2>(input, mousePosition);
    const KorvaEngine_Vector2 position = korva_api::CallVirtual<KorvaEngine_Vector2>(input, mousePosition);
    if (KorvaEngine_Cursor_get_lockState(TV_METHOD(KorvaEngine.Cursor::get_lockState())) == 1)
    {
        // A position of (-1, -1) lies outside the screen, and the zero delta keeps the jump to it
        // from looking like movement.
        leftData->position_k_BackingField = KorvaEngine_Vector2{-1.0f, -1.0f};
        leftData->delta_k_BackingField = KorvaEngine_Vector2{0.0f, 0.0f};
    }
    else
    {
        // The delta is taken before the stored position is replaced. Swapping these two lines
        // would make it zero in every frame.
        leftData->delta_k_BackingField = ModuleMinus(position, leftData->position_k_BackingField);
        leftData->position_k_BackingField = position;
    }
    leftData->scrollDelta_k_BackingField =
        korva_api::CallVirtual<KorvaEngine_Vector2>(input, TV_METHOD(KorvaEngine.EventSystems.BaseInput::get_mouseScrollDelta()));
    leftData->button_k_BackingField = 0;
    if (base->m_EventSystem == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // One raycast serves the three buttons; the right and middle records receive its result
    // through CopyFromTo below.
    KorvaEngine_EventSystems_EventSystem_RaycastAll(
        base->m_EventSystem, leftData, base->m_RaycastResultCache,
        TV_METHOD(KorvaEngine.EventSystems.EventSystem::RaycastAll(
            KorvaEngine.EventSystems.PointerEventData, System.Collections.Generic.List<KorvaEngine.EventSystems.RaycastResult>)));
    // Stored before the shared hit list is cleared, as in the touch path.
    leftData->pointerCurrentRaycast_k_BackingField = KorvaEngine_EventSystems_BaseInputModule_FindFirstRaycast(
        base->m_RaycastResultCache, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::FindFirstRaycast(
                                        System.Collections.Generic.List<KorvaEngine.EventSystems.RaycastResult>)));
    System_Collections_Generic_List_KorvaEngine_EventSystems_RaycastResult_Clear(
        base->m_RaycastResultCache, TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.RaycastResult>::Clear()));
    const TarvicMethodInfo* copy = TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::CopyFromTo(
        KorvaEngine.EventSystems.PointerEventData, KorvaEngine.EventSystems.PointerEventData));
    Pointer* rightData = nullptr;
    // The result is ignored, as it makes no difference whether the record is new: CopyFromTo sets
    // the position in both cases.
    KorvaEngine_EventSystems_PointerInputModule_GetPointerData(self, -2, &rightData, true, getPointerData);
    KorvaEngine_EventSystems_PointerInputModule_CopyFromTo(self, leftData, rightData, copy);
    // The button number isn't among the copied fields, so it is set here. It has to match the
    // index used for the record in the loop below.
    rightData->button_k_BackingField = 1;
    Pointer* middleData = nullptr;
    KorvaEngine_EventSystems_PointerInputModule_GetPointerData(self, -3, &middleData, true, getPointerData);
    KorvaEngine_EventSystems_PointerInputModule_CopyFromTo(self, leftData, middleData, copy);
    middleData->button_k_BackingField = 2;
    const TarvicMethodInfo* stateFor = TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::StateForMouseButton(System.Int32));
    const TarvicMethodInfo* setState = TV_METHOD(KorvaEngine.EventSystems.PointerInputModule +
                                                 MouseState::SetButtonState(KorvaEngine.EventSystems.PointerEventData + InputButton,
                                                                            KorvaEngine.EventSystems.PointerEventData + FramePressState,
                                                                            KorvaEngine.EventSystems.PointerEventData));
    // The order of this array is the button numbering 0, 1, 2. The loop uses one index for the
    // input query, the tracked entry and the record.
    Pointer* records[] = {leftData, rightData, middleData};
    // Stores each button's press code next to its record. This also creates the three tracked
    // entries the first time, so readers of the result find them.
    for (int32_t button = 0; button < 3; ++button)
        KorvaEngine_EventSystems_PointerInputModule_MouseState_SetButtonState(
            self->m_MouseState, button, KorvaEngine_EventSystems_PointerInputModule_StateForMouseButton(self, button, stateFor),
            records[button], setState);
    // Returns the module's own state object, which the next call overwrites.
    return self->m_MouseState;
}

TV_BODY(KorvaEngine_EventSystems_PointerInputModule_GetLastPointerEventData)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerInputModule_GetLastPointerEventData);
    (void)method;
    Pointer* data = nullptr;
    // Looks without creating, so asking about an unknown pointer gives null and leaves no empty
    // record in the map.
    KorvaEngine_EventSystems_PointerInputModule_GetPointerData(
        self, id, &data, false,
        TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::GetPointerData(System.Int32, KorvaEngine.EventSystems.PointerEventData&,
                                                                              System.Boolean)));
    return data;
}

TV_BODY(KorvaEngine_EventSystems_PointerInputModule_ShouldStartDrag)
{
    (void)method;
    // With the threshold switched off, a drag may start at any distance, including none.
    if (!useDragThreshold)
        return true;
    // Compares squares, and reaching the limit exactly is enough. With a threshold of 10 and a
    // press at (100, 100), the point (106, 108) gives 36 + 64 = 100 and starts the drag, while
    // (106, 107) gives 85 and doesn't.
    return ModuleSquared(ModuleMinus(pressPos, currentPos)) >= threshold * threshold;
}

// Hover follows the current hit; a locked cursor hovers nothing.
TV_BODY(KorvaEngine_EventSystems_PointerInputModule_ProcessMove)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerInputModule_ProcessMove);
    (void)method;
    if (pointerEvent == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Uses the hit stored in the record, so the raycast for this frame must have been done first.
    // A null target, from a locked cursor or from no hit, makes the call below exit whatever was
    // hovered.
    KorvaEngine_GameObject* target = KorvaEngine_Cursor_get_lockState(TV_METHOD(KorvaEngine.Cursor::get_lockState())) == 1
                                         ? nullptr
                                         : pointerEvent->pointerCurrentRaycast_k_BackingField.m_GameObject;
    KorvaEngine_EventSystems_BaseInputModule_HandlePointerExitAndEnter(
        reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self), pointerEvent, target,
        TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::HandlePointerExitAndEnter(KorvaEngine.EventSystems.PointerEventData,
                                                                                      KorvaEngine.GameObject)));
}

// Only in frames the pointer moved: begin once past the threshold from the
// press; a drag of another object than the pressed one cancels the press.
TV_BODY(KorvaEngine_EventSystems_PointerInputModule_ProcessDrag)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerInputModule_ProcessDrag);
    (void)method;
    if (pointerEvent == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    // Three conditions end the method early: the pointer hasn't moved, the cursor is locked, or
    // the press found no drag handler. The drag object is set in ProcessPress, so without a press
    // on something draggable nothing happens here.
    if (!KorvaEngine_EventSystems_PointerEventData_IsPointerMoving(
            pointerEvent, TV_METHOD(KorvaEngine.EventSystems.PointerEventData::IsPointerMoving())) ||
        KorvaEngine_Cursor_get_lockState(TV_METHOD(KorvaEngine.Cursor::get_lockState())) == 1 ||
        ModuleNull(pointerEvent->pointerDrag_k_BackingField, equality))
        return;
    auto* record = reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(pointerEvent);
    auto* system = reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self)->m_EventSystem;
    // The event system is needed for its drag threshold, so its absence raises here.
    if (system == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Measures from the press position and not from the last frame, so slow movement adds up until
    // it reaches the threshold. ProcessPress switches the threshold on before it sends the
    // potential-drag event, so a handler of that event that switches it off takes effect here.
    if (!pointerEvent->dragging_k_BackingField && KorvaEngine_EventSystems_PointerInputModule_ShouldStartDrag(
                                                      pointerEvent->pressPosition_k_BackingField, pointerEvent->position_k_BackingField,
                                                      float(system->m_DragThreshold), pointerEvent->useDragThreshold_k_BackingField,
                                                      TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::ShouldStartDrag(
                                                          KorvaEngine.Vector2, KorvaEngine.Vector2, System.Single, System.Boolean))))
    {
        // Sent before the dragging flag is set, so the begin handler still sees dragging as false
        // in the record.
        KorvaEngine_EventSystems_ExecuteEvents_Execute_IBeginDragHandler(
            pointerEvent->pointerDrag_k_BackingField, record,
            KorvaEngine_EventSystems_ExecuteEvents_get_beginDragHandler(
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::get_beginDragHandler())),
            TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IBeginDragHandler>(
                KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IBeginDragHandler>)));
        // From here until the release or the next press, the threshold isn't tested again; moving
        // back to the start doesn't stop the drag.
        pointerEvent->dragging_k_BackingField = true;
    }
    // The pointer has moved but is still within the threshold, so the press stays intact and can
    // end as a click.
    if (!pointerEvent->dragging_k_BackingField)
        return;
    // When the pressed object and the dragged one are the same, this block is skipped and the
    // click stays possible. An example of the other case is a button inside a scrolling list: the
    // list is dragged, so the button gets its pointer up now.
    if (!ModuleSame(pointerEvent->m_PointerPress, pointerEvent->pointerDrag_k_BackingField, equality))
    {
        KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerUpHandler(
            pointerEvent->m_PointerPress, record,
            KorvaEngine_EventSystems_ExecuteEvents_get_pointerUpHandler(
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::get_pointerUpHandler())),
            TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IPointerUpHandler>(
                KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerUpHandler>)));
        // Withdraws the click. ProcessPress tests this flag on release, so the object that lost
        // the press isn't clicked when the drag ends over it.
        pointerEvent->eligibleForClick_k_BackingField = false;
        // Cleared after the pointer up has gone out, because that event is addressed to the
        // pressed object. The write goes through the setter, as at the other places in this code
        // that change the pressed object.
        KorvaEngine_EventSystems_PointerEventData_set_pointerPress(
            pointerEvent, nullptr, TV_METHOD(KorvaEngine.EventSystems.PointerEventData::set_pointerPress(KorvaEngine.GameObject)));
        pointerEvent->rawPointerPress_k_BackingField = nullptr;
    }
    // Reached in the same frame as the begin event, so a drag handler gets its first drag event
    // right after the begin.
    KorvaEngine_EventSystems_ExecuteEvents_Execute_IDragHandler(
        pointerEvent->pointerDrag_k_BackingField, record,
        KorvaEngine_EventSystems_ExecuteEvents_get_dragHandler(TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::get_dragHandler())),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IDragHandler>(
            KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
            KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IDragHandler>)));
}

TV_BODY(KorvaEngine_EventSystems_PointerInputModule_IsPointerOverGameObject)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerInputModule_IsPointerOverGameObject);
    (void)method;
    // Looks the record up without creating one, so a query for an unknown pointer has no side
    // effects.
    Pointer* data = KorvaEngine_EventSystems_PointerInputModule_GetLastPointerEventData(
        self, pointerId, TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::GetLastPointerEventData(System.Int32)));
    // Answers from the hover target recorded by the last processing, not from a new raycast. An
    // unknown pointer is over nothing.
    return data != nullptr && !ModuleNull(data->pointerEnter_k_BackingField,
                                          TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)));
}

// Every record exits what it hovers, the records go, and the selection is cleared.
TV_BODY(KorvaEngine_EventSystems_PointerInputModule_ClearSelection)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerInputModule_ClearSelection);
    (void)method;
    auto* base = reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self);
    // Taken through a virtual call, and used further down as the event that goes with the
    // deselection.
    KorvaEngine_EventSystems_BaseEventData* record = korva_api::CallVirtual<KorvaEngine_EventSystems_BaseEventData*>(
        self, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::GetBaseEventData()));
    const TarvicMethodInfo* exitAndEnter = TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::HandlePointerExitAndEnter(
        KorvaEngine.EventSystems.PointerEventData, KorvaEngine.GameObject));
    // A null target makes each record exit the objects in its own hovered list. This must come
    // before the map is cleared, since the lists are reached through the records.
    ModuleEachPointer(self->m_PointerData, [&](Pointer* pointer)
                      { KorvaEngine_EventSystems_BaseInputModule_HandlePointerExitAndEnter(base, pointer, nullptr, exitAndEnter); });
    // Drops the press and drag state along with the records. A finger or button still down
    // afterwards gets a new record, which a touch treats as a new press.
    System_Collections_Generic_Dictionary_System_Int32_Shared_Clear(
        reinterpret_cast<PointerMap*>(self->m_PointerData),
        TV_METHOD(System.Collections.Generic.Dictionary<System.Int32, KorvaEngine.EventSystems.PointerEventData>::Clear()));
    if (base->m_EventSystem == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Passing null as the object clears the selection.
    KorvaEngine_EventSystems_EventSystem_SetSelectedGameObject_GameObject_BaseEventData(
        base->m_EventSystem, nullptr, record,
        TV_METHOD(
            KorvaEngine.EventSystems.EventSystem::SetSelectedGameObject(KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData)));
}

TV_BODY(KorvaEngine_EventSystems_PointerInputModule_DeselectIfSelectionChanged)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerInputModule_DeselectIfSelectionChanged);
    (void)method;
    // Resolves the pressed object to the one in its hierarchy that handles selection, so a press
    // on a child of the selected object is judged by its parent.
    KorvaEngine_GameObject* selectHandler = KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_ISelectHandler(
        currentOverGo, TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::GetEventHandler<KorvaEngine.EventSystems.ISelectHandler>(
                           KorvaEngine.GameObject)));
    auto* system = reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self)->m_EventSystem;
    if (system == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Clears the selection unless the press belongs to the selected object. It selects nothing
    // itself. A press on something without a select handler gives null here, which differs from an
    // existing selection and so clears it.
    if (!ModuleSame(selectHandler, system->m_CurrentSelected,
                    TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        KorvaEngine_EventSystems_EventSystem_SetSelectedGameObject_GameObject_BaseEventData(
            system, nullptr, pointerEvent,
            TV_METHOD(KorvaEngine.EventSystems.EventSystem::SetSelectedGameObject(KorvaEngine.GameObject,
                                                                                  KorvaEngine.EventSystems.BaseEventData)));
}

TV_BODY(KorvaEngine_EventSystems_PointerInputModule_ProcessTouchPress)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerInputModule_ProcessTouchPress);
    (void)method;
    // The true at the end selects the touch behaviour in ProcessPress: the enter is sent with the
    // press and the exit with the release, because a finger doesn't hover in between.
    KorvaEngine_EventSystems_PointerInputModule_ProcessPress(
        self, pointerEvent, pressed, released, true,
        TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::ProcessPress(KorvaEngine.EventSystems.PointerEventData, System.Boolean,
                                                                            System.Boolean, System.Boolean)));
}

// Press: record the press, deselect when the new object is not the
// selection, (touch) enter, pointer down up the hierarchy or else the click
// handler, multi-click counting, the drag handler's potential drag.
// Release (after the press in one frame): up to the pressed object, click
// when it is also the click handler under the pointer, else drop when
// dragging; end drag; then exit (touch) or refreshed hover (mouse).
TV_BODY(KorvaEngine_EventSystems_PointerInputModule_ProcessPress)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerInputModule_ProcessPress);
    (void)method;
    if (pointerEvent == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    const TarvicMethodInfo* exitAndEnter = TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::HandlePointerExitAndEnter(
        KorvaEngine.EventSystems.PointerEventData, KorvaEngine.GameObject));
    const TarvicMethodInfo* setPress = TV_METHOD(KorvaEngine.EventSystems.PointerEventData::set_pointerPress(KorvaEngine.GameObject));
    auto* base = reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self);
    auto* record = reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(pointerEvent);
    // Read once at the start, so the press and release parts work on the same object even if a
    // handler changes the record's raycast in between.
    KorvaEngine_GameObject* currentOverGo = pointerEvent->pointerCurrentRaycast_k_BackingField.m_GameObject;
    // Finds the object that would take a click on go. The press part uses it as a fallback target
    // and the release part to confirm the click, so both have to use the same lookup.
    const auto clickHandlerOf = [&](KorvaEngine_GameObject* go)
    {
        return KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerClickHandler(
            go, TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::GetEventHandler<KorvaEngine.EventSystems.IPointerClickHandler>(
                    KorvaEngine.GameObject)));
    };
    if (pressed)
    {
        // A press starts out able to become a click. ProcessDrag can take this back, and the
        // release clears it.
        pointerEvent->eligibleForClick_k_BackingField = true;
        pointerEvent->delta_k_BackingField = KorvaEngine_Vector2{0.0f, 0.0f};
        // Ends whatever drag state a previous press left, so ProcessDrag has to pass the threshold
        // again.
        pointerEvent->dragging_k_BackingField = false;
        pointerEvent->useDragThreshold_k_BackingField = true;
        // The origin from which ShouldStartDrag measures the distance.
        pointerEvent->pressPosition_k_BackingField = pointerEvent->position_k_BackingField;
        pointerEvent->pointerPressRaycast_k_BackingField = pointerEvent->pointerCurrentRaycast_k_BackingField;
        // Done before the pointer-down event, so a down handler that selects its own object isn't
        // undone by this deselection.
        KorvaEngine_EventSystems_PointerInputModule_DeselectIfSelectionChanged(
            self, currentOverGo, record,
            TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::DeselectIfSelectionChanged(KorvaEngine.GameObject,
                                                                                              KorvaEngine.EventSystems.BaseEventData)));
        // A finger has no hover before it lands, so the enter is sent as part of the press, ahead
        // of the pointer down. For the mouse, ProcessMove looks after the hover.
        if (touch && !ModuleSame(pointerEvent->pointerEnter_k_BackingField, currentOverGo, equality))
        {
            KorvaEngine_EventSystems_BaseInputModule_HandlePointerExitAndEnter(base, pointerEvent, currentOverGo, exitAndEnter);
            pointerEvent->pointerEnter_k_BackingField = currentOverGo;
        }
        // Offers the event to the hit object and then to its parents, and gives back the object
        // that took it. That object becomes the pressed one, which may be a parent of what was
        // hit.
        KorvaEngine_GameObject* newPressed = KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerDownHandler(
            currentOverGo, record,
            KorvaEngine_EventSystems_ExecuteEvents_get_pointerDownHandler(
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::get_pointerDownHandler())),
            TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteHierarchy<KorvaEngine.EventSystems.IPointerDownHandler>(
                KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerDownHandler>)));
        // Nothing handled the pointer down, so the click handler stands in as the pressed object.
        // Without this, an object that handles clicks alone would fail the comparison on release
        // and not be clicked.
        if (ModuleNull(newPressed, equality))
            newPressed = clickHandlerOf(currentOverGo);
        // Unscaled time, so pausing or slowing the game doesn't stretch the multi-click window.
        const float time = KorvaEngine_Time_get_unscaledTime(TV_METHOD(KorvaEngine.Time::get_unscaledTime()));
        if (ModuleSame(newPressed, pointerEvent->lastPress_k_BackingField, equality))
        {
            // A second press on the same object within 0.3 seconds raises the count. With the last
            // press at 10.0, one at 10.2 makes a count of 1 into 2, while one at 10.5 sets it back
            // to 1. A press on another object also starts again at 1.
            if (time - pointerEvent->clickTime_k_BackingField < 0.3f)
                ++pointerEvent->clickCount_k_BackingField;
            else
                pointerEvent->clickCount_k_BackingField = 1;
            pointerEvent->clickTime_k_BackingField = time;
        }
        else
            pointerEvent->clickCount_k_BackingField = 1;
        // Comes after the comparison with lastPress, so that comparison is still about the
        // previous press.
        KorvaEngine_EventSystems_PointerEventData_set_pointerPress(pointerEvent, newPressed, setPress);
        // Keeps the object that was actually hit, which can be a child of the pressed object
        // stored one line earlier.
        pointerEvent->rawPointerPress_k_BackingField = currentOverGo;
        // Recorded for each press, on a repeated object or a new one, so the next press measures
        // its gap from this one.
        pointerEvent->clickTime_k_BackingField = time;
        // The drag handler is chosen at press time and stays fixed for this press, wherever the
        // pointer goes. Null means that ProcessDrag leaves this press alone.
        pointerEvent->pointerDrag_k_BackingField = KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IDragHandler(
            currentOverGo, TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::GetEventHandler<KorvaEngine.EventSystems.IDragHandler>(
                               KorvaEngine.GameObject)));
        // Tells the drag handler of a possible drag before there has been any movement; the begin
        // event follows later from ProcessDrag if the threshold is passed.
        if (!ModuleNull(pointerEvent->pointerDrag_k_BackingField, equality))
            KorvaEngine_EventSystems_ExecuteEvents_Execute_IInitializePotentialDragHandler(
                pointerEvent->pointerDrag_k_BackingField, record,
                KorvaEngine_EventSystems_ExecuteEvents_get_initializePotentialDragHandler(
                    TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::get_initializePotentialDragHandler())),
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IInitializePotentialDragHandler>(
                    KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                    KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IInitializePotentialDragHandler>)));
    }
    // A separate test and not an else, because one call can carry a press and a release together.
    // The press part has then just set the fields used below.
    if (!released)
        return;
    // Goes to the object that was pressed, even if the pointer has since moved off it, so that a
    // down is matched by its up.
    KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerUpHandler(
        pointerEvent->m_PointerPress, record,
        KorvaEngine_EventSystems_ExecuteEvents_get_pointerUpHandler(
            TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::get_pointerUpHandler())),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IPointerUpHandler>(
            KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
            KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerUpHandler>)));
    KorvaEngine_GameObject* clickHandler = clickHandlerOf(currentOverGo);
    // Worked out before the drag fields are cleared, and used twice: for the drop here and for the
    // end of the drag further down.
    const bool dragging = !ModuleNull(pointerEvent->pointerDrag_k_BackingField, equality) && pointerEvent->dragging_k_BackingField;
    // Compares handlers and not the objects hit. A press on a button's icon and a release on its
    // label both lead to the button, so it is clicked; a release elsewhere isn't a click. A click
    // also rules out the drop, as the drop sits in the else branch.
    if (ModuleSame(pointerEvent->m_PointerPress, clickHandler, equality) && pointerEvent->eligibleForClick_k_BackingField)
        KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerClickHandler(
            pointerEvent->m_PointerPress, record,
            KorvaEngine_EventSystems_ExecuteEvents_get_pointerClickHandler(
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::get_pointerClickHandler())),
            TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IPointerClickHandler>(
                KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerClickHandler>)));
    else if (dragging)
        KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IDropHandler(
            currentOverGo, record,
            KorvaEngine_EventSystems_ExecuteEvents_get_dropHandler(TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::get_dropHandler())),
            TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteHierarchy<KorvaEngine.EventSystems.IDropHandler>(
                KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IDropHandler>)));
    // Cleared after the up, click and drop events, whose handlers can still read the press from
    // the record.
    pointerEvent->eligibleForClick_k_BackingField = false;
    KorvaEngine_EventSystems_PointerEventData_set_pointerPress(pointerEvent, nullptr, setPress);
    pointerEvent->rawPointerPress_k_BackingField = nullptr;
    // The end of the drag comes after the drop. Its handler sees the press fields already cleared,
    // but the drag object and the dragging flag are still set.
    if (dragging)
        KorvaEngine_EventSystems_ExecuteEvents_Execute_IEndDragHandler(
            pointerEvent->pointerDrag_k_BackingField, record,
            KorvaEngine_EventSystems_ExecuteEvents_get_endDragHandler(
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::get_endDragHandler())),
            TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IEndDragHandler>(
                KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IEndDragHandler>)));
    pointerEvent->dragging_k_BackingField = false;
    // Without a drag object, ProcessDrag returns early until the next press.
    pointerEvent->pointerDrag_k_BackingField = nullptr;
    if (touch)
    {
        // The finger has left the screen, so nothing stays hovered. The exit is offered to the
        // last entered object and up through its parents.
        KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerExitHandler(
            pointerEvent->pointerEnter_k_BackingField, record,
            KorvaEngine_EventSystems_ExecuteEvents_get_pointerExitHandler(
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::get_pointerExitHandler())),
            TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteHierarchy<KorvaEngine.EventSystems.IPointerExitHandler>(
                KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerExitHandler>)));
        pointerEvent->pointerEnter_k_BackingField = nullptr;
    }
    else if (!ModuleSame(currentOverGo, pointerEvent->pointerEnter_k_BackingField, equality))
    {
        // The hovered object no longer matches what is under the pointer, for example because the
        // release handlers changed it. The call with null exits the whole old chain first, so
        // shared parents get an exit and a new enter, which a single direct call would have spared
        // them.
        KorvaEngine_EventSystems_BaseInputModule_HandlePointerExitAndEnter(base, pointerEvent, nullptr, exitAndEnter);
        KorvaEngine_EventSystems_BaseInputModule_HandlePointerExitAndEnter(base, pointerEvent, currentOverGo, exitAndEnter);
    }
}

// Every direct touch of the frame; the count is read again at each step.
TV_BODY(KorvaEngine_EventSystems_PointerInputModule_ProcessTouchEvents)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerInputModule_ProcessTouchEvents);
    (void)method;
    auto* base = reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self);
    auto* input =
        KorvaEngine_EventSystems_BaseInputModule_get_input(base, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::get_input()));
    const TarvicMethodInfo* touchCount = TV_METHOD(KorvaEngine.EventSystems.BaseInput::get_touchCount());
    for (int32_t i = 0; i < korva_api::CallVirtual<int32_t>(input, touchCount); ++i)
    {
        // The touch is copied for this step, so its phase and position stay the same through the
        // calls below.
        KorvaEngine_Touch touch =
            korva_api::CallVirtual<KorvaEngine_Touch>(input, TV_METHOD(KorvaEngine.EventSystems.BaseInput::GetTouch(System.Int32)), i);
        // Touches of this type are passed over before a record is made, so they cause no events
        // here. They still count in the return value.
        if (touch.m_Type == 1)
            continue;
        bool pressed = false;
        bool released = false;
        Pointer* pointer = KorvaEngine_EventSystems_PointerInputModule_GetTouchPointerEventData(
            self, touch, &pressed, &released,
            TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::GetTouchPointerEventData(KorvaEngine.Touch, System.Boolean&,
                                                                                            System.Boolean&)));
        // Comes before the move and the drag, because those depend on the press position and drag
        // object that it sets.
        KorvaEngine_EventSystems_PointerInputModule_ProcessTouchPress(
            self, pointer, pressed, released,
            TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::ProcessTouchPress(KorvaEngine.EventSystems.PointerEventData,
                                                                                     System.Boolean, System.Boolean)));
        // A finger that is still down goes on to hover and drag. Both calls are virtual, so a
        // derived module can change the handling.
        if (!released)
        {
            korva_api::CallVirtual<void>(
                self, TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::ProcessMove(KorvaEngine.EventSystems.PointerEventData)),
                pointer);
            korva_api::CallVirtual<void>(
                self, TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::ProcessDrag(KorvaEngine.EventSystems.PointerEventData)),
                pointer);
        }
        else
            KorvaEngine_EventSystems_PointerInputModule_RemovePointerData(
                self, pointer,
                TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::RemovePointerData(KorvaEngine.EventSystems.PointerEventData)));
    }
    // Tells whether there were touches, including the skipped type. The standalone module reads
    // the mouse just when this is false, so that a touch isn't also handled as a mouse click.
    return korva_api::CallVirtual<int32_t>(input, touchCount) > 0;
}

// StandaloneInputModule --------------------------------------------------------------

namespace
{
// Tests a value against zero with the engine's own tolerance, so tiny axis noise counts as no
// input where an exact comparison wouldn't.
bool ModuleApproximately(float value, const TarvicMethodInfo* approximately)
{
    return KorvaEngine_Mathf_Approximately(value, 0.0f, approximately);
}
} // namespace

// The axis and button names the controls issue adds to the input manager.
TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_ctor)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_StandaloneInputModule_ctor);
    (void)method;
    // These names are passed to GetAxisRaw and GetButtonDown. The two axis names are used with
    // both calls, so each must be known as an axis and as a button.
    self->m_HorizontalAxis = TV_STR("Horizontal");
    self->m_VerticalAxis = TV_STR("Vertical");
    self->m_SubmitButton = TV_STR("Submit");
    self->m_CancelButton = TV_STR("Cancel");
    // Ten actions per second means a gap of 0.1 seconds between repeated moves, and the first
    // repeat waits 0.5 seconds. SendMoveEventToSelectedObject reads both values.
    self->m_InputActionsPerSecond = 10.0f;
    self->m_RepeatDelay = 0.5f;
    KorvaEngine_EventSystems_PointerInputModule_ctor(reinterpret_cast<KorvaEngine_EventSystems_PointerInputModule*>(self),
                                                     TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::.ctor()));
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_get_inputMode)
{
    (void)self;
    (void)method;
    // A fixed answer that reads no state of the module.
    return 0;
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_get_allowActivationOnMobileDevice)
{
    (void)method;
    // The same flag as get_forceModuleActive under another name, so setting either property
    // changes both.
    return korva_api::StoredBool(self->m_ForceModuleActive);
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_set_allowActivationOnMobileDevice)
{
    (void)method;
    // Forces the module on: IsModuleSupported then returns true without asking for devices, and
    // ShouldActivateModule starts from true.
    self->m_ForceModuleActive = value;
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_get_forceModuleActive)
{
    (void)method;
    return korva_api::StoredBool(self->m_ForceModuleActive);
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_set_forceModuleActive)
{
    (void)method;
    self->m_ForceModuleActive = value;
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_get_inputActionsPerSecond)
{
    (void)method;
    return self->m_InputActionsPerSecond;
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_set_inputActionsPerSecond)
{
    (void)method;
    // Stored unchecked and used as a divisor for the repeat gap: 10 gives 0.1 seconds. At zero the
    // gap becomes infinite, so after the one repeat that the repeat delay allows, a held direction
    // stops repeating.
    self->m_InputActionsPerSecond = value;
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_get_repeatDelay)
{
    (void)method;
    return self->m_RepeatDelay;
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_set_repeatDelay)
{
    (void)method;
    // Applies between the first move and its first repeat in the same direction. Later repeats go
    // by the actions per second.
    self->m_RepeatDelay = value;
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_get_horizontalAxis)
{
    (void)method;
    return self->m_HorizontalAxis;
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_set_horizontalAxis)
{
    (void)method;
    // The new name is used from the next read on. It isn't checked here against the names the
    // input source knows.
    self->m_HorizontalAxis = value;
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_get_verticalAxis)
{
    (void)method;
    return self->m_VerticalAxis;
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_set_verticalAxis)
{
    (void)method;
    self->m_VerticalAxis = value;
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_get_submitButton)
{
    (void)method;
    return self->m_SubmitButton;
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_set_submitButton)
{
    (void)method;
    self->m_SubmitButton = value;
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_get_cancelButton)
{
    (void)method;
    return self->m_CancelButton;
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_set_cancelButton)
{
    (void)method;
    self->m_CancelButton = value;
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_UpdateModule)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_StandaloneInputModule_UpdateModule);
    (void)method;
    // Saved before the new position is read, so the difference between the two fields is the
    // movement since the last update. ShouldActivateModule tests that difference; reversing the
    // order would make it zero.
    self->m_LastMousePosition = self->m_MousePosition;
    auto* input = KorvaEngine_EventSystems_BaseInputModule_get_input(reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self),
                                                                     TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::get_input()));
    self->m_MousePosition =
        korva_api::CallVirtual<KorvaEngine_Vector2>(input, TV_METHOD(KorvaEngine.EventSystems.BaseInput::get_mousePosition()));
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_IsModuleSupported)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_StandaloneInputModule_IsModuleSupported);
    (void)method;
    // The forced flag decides before the devices are asked.
    if (korva_api::StoredBool(self->m_ForceModuleActive))
        return true;
    auto* input = KorvaEngine_EventSystems_BaseInputModule_get_input(reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self),
                                                                     TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::get_input()));
    // Either device is enough, because Process handles touches as well as the mouse.
    return korva_api::CallVirtual<bool>(input, TV_METHOD(KorvaEngine.EventSystems.BaseInput::get_mousePresent())) ||
           korva_api::CallVirtual<bool>(input, TV_METHOD(KorvaEngine.EventSystems.BaseInput::get_touchSupported()));
}

// Every condition is read every time, as the input source may count reads.
TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_ShouldActivateModule)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_StandaloneInputModule_ShouldActivateModule);
    (void)method;
    // Calls the base body directly and not through virtual dispatch, which would lead back into
    // this method. An inactive or disabled module isn't activated even when it is forced.
    if (!KorvaEngine_EventSystems_BaseInputModule_ShouldActivateModule(
            reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self),
            TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::ShouldActivateModule())))
        return false;
    auto* input = KorvaEngine_EventSystems_BaseInputModule_get_input(reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self),
                                                                     TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::get_input()));
    const TarvicMethodInfo* buttonDown = TV_METHOD(KorvaEngine.EventSystems.BaseInput::GetButtonDown(System.String));
    const TarvicMethodInfo* axisRaw = TV_METHOD(KorvaEngine.EventSystems.BaseInput::GetAxisRaw(System.String));
    const TarvicMethodInfo* approximately = TV_METHOD(KorvaEngine.Mathf::Approximately(System.Single, System.Single));
    // The later conditions are added with |=, which doesn't short-circuit; replacing it with ||
    // would skip reads once the result is true.
    bool activate = korva_api::StoredBool(self->m_ForceModuleActive);
    activate |= korva_api::CallVirtual<bool>(input, buttonDown, self->m_SubmitButton);
    activate |= korva_api::CallVirtual<bool>(input, buttonDown, self->m_CancelButton);
    // An axis counts when it differs noticeably from zero in either direction, with no dead zone
    // here beyond the engine's tolerance.
    activate |= !ModuleApproximately(korva_api::CallVirtual<float>(input, axisRaw, self->m_HorizontalAxis), approximately);
    activate |= !ModuleApproximately(korva_api::CallVirtual<float>(input, axisRaw, self->m_VerticalAxis), approximately);
    // Any movement between the last two UpdateModule samples counts. This needs UpdateModule to
    // have run beforehand, since this method doesn't sample the mouse itself.
    activate |= ModuleSquared(ModuleMinus(self->m_MousePosition, self->m_LastMousePosition)) > 0.0f;
    activate |=
        korva_api::CallVirtual<bool>(input, TV_METHOD(KorvaEngine.EventSystems.BaseInput::GetMouseButtonDown(System.Int32)), int32_t(0));
    activate |= korva_api::CallVirtual<int32_t>(input, TV_METHOD(KorvaEngine.EventSystems.BaseInput::get_touchCount())) > 0;
    return activate;
}

// The selection stays, or the first selected object takes it.
TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_ActivateModule)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_StandaloneInputModule_ActivateModule);
    (void)method;
    auto* base = reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self);
    auto* input =
        KorvaEngine_EventSystems_BaseInputModule_get_input(base, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::get_input()));
    // Both positions are set to the same value, so movement made while the module was inactive
    // doesn't show up as a jump.
    self->m_MousePosition =
        korva_api::CallVirtual<KorvaEngine_Vector2>(input, TV_METHOD(KorvaEngine.EventSystems.BaseInput::get_mousePosition()));
    self->m_LastMousePosition = self->m_MousePosition;
    auto* system = base->m_EventSystem;
    if (system == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Keeps the present selection where there is one, and falls back to the event system's first
    // selected object.
    KorvaEngine_GameObject* toSelect = system->m_CurrentSelected;
    if (ModuleNull(toSelect, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        toSelect = system->m_FirstSelected;
    // Called even when the selection stays the same or when both candidates are null, so the event
    // system decides what that means.
    KorvaEngine_EventSystems_EventSystem_SetSelectedGameObject_GameObject_BaseEventData(
        system, toSelect,
        korva_api::CallVirtual<KorvaEngine_EventSystems_BaseEventData*>(
            self, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::GetBaseEventData())),
        TV_METHOD(
            KorvaEngine.EventSystems.EventSystem::SetSelectedGameObject(KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData)));
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_DeactivateModule)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_StandaloneInputModule_DeactivateModule);
    (void)method;
    // Sends the outstanding exits, forgets the pointer records and clears the selection, so the
    // next module doesn't inherit hover or press state.
    KorvaEngine_EventSystems_PointerInputModule_ClearSelection(reinterpret_cast<KorvaEngine_EventSystems_PointerInputModule*>(self),
                                                               TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::ClearSelection()));
}

// Update to the selection, navigation when enabled, then touches, and the
// mouse only in a frame without touches.
TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_Process)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_StandaloneInputModule_Process);
    (void)method;
    // Sent even when navigation events are turned off, because it sits outside the test below.
    bool usedEvent = KorvaEngine_EventSystems_StandaloneInputModule_SendUpdateEventToSelectedObject(
        self, TV_METHOD(KorvaEngine.EventSystems.StandaloneInputModule::SendUpdateEventToSelectedObject()));
    auto* base = reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self);
    if (base->m_EventSystem == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Used events act as a gate. If the update event was used, neither move nor submit is sent in
    // this frame, and a used move holds back submit and cancel.
    if (korva_api::StoredBool(base->m_EventSystem->m_sendNavigationEvents))
    {
        if (!usedEvent)
            usedEvent = KorvaEngine_EventSystems_StandaloneInputModule_SendMoveEventToSelectedObject(
                self, TV_METHOD(KorvaEngine.EventSystems.StandaloneInputModule::SendMoveEventToSelectedObject()));
        if (!usedEvent)
            KorvaEngine_EventSystems_StandaloneInputModule_SendSubmitEventToSelectedObject(
                self, TV_METHOD(KorvaEngine.EventSystems.StandaloneInputModule::SendSubmitEventToSelectedObject()));
    }
    auto* pointerModule = reinterpret_cast<KorvaEngine_EventSystems_PointerInputModule*>(self);
    auto* input =
        KorvaEngine_EventSystems_BaseInputModule_get_input(base, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::get_input()));
    // Touch handling comes first and runs in every call. The mouse follows when there was no touch
    // and the source reports a mouse; the order of the && operands matters for that.
    if (!KorvaEngine_EventSystems_PointerInputModule_ProcessTouchEvents(
            pointerModule, TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::ProcessTouchEvents())) &&
        korva_api::CallVirtual<bool>(input, TV_METHOD(KorvaEngine.EventSystems.BaseInput::get_mousePresent())))
        KorvaEngine_EventSystems_StandaloneInputModule_ProcessMouseEvent_0(
            self, TV_METHOD(KorvaEngine.EventSystems.StandaloneInputModule::ProcessMouseEvent()));
}

// Submit, then cancel to the possibly new selection; both can go in one frame.
TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_SendSubmitEventToSelectedObject)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_StandaloneInputModule_SendSubmitEventToSelectedObject);
    (void)method;
    auto* base = reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self);
    auto* system = base->m_EventSystem;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    // Submit and cancel need a receiver, so without an event system or a selection the answer is
    // "not used".
    if (system == nullptr || ModuleNull(system->m_CurrentSelected, equality))
        return false;
    // One record is used for submit and cancel, so the used flag returned at the end covers both.
    auto* record = korva_api::CallVirtual<KorvaEngine_EventSystems_BaseEventData*>(
        self, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::GetBaseEventData()));
    auto* input =
        KorvaEngine_EventSystems_BaseInputModule_get_input(base, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::get_input()));
    const TarvicMethodInfo* buttonDown = TV_METHOD(KorvaEngine.EventSystems.BaseInput::GetButtonDown(System.String));
    if (korva_api::CallVirtual<bool>(input, buttonDown, self->m_SubmitButton))
        KorvaEngine_EventSystems_ExecuteEvents_Execute_ISubmitHandler(
            system->m_CurrentSelected, record,
            KorvaEngine_EventSystems_ExecuteEvents_get_submitHandler(
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::get_submitHandler())),
            TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.ISubmitHandler>(
                KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.ISubmitHandler>)));
    // The selection is read from the event system again instead of from a saved pointer, because a
    // submit handler may have changed it.
    if (korva_api::CallVirtual<bool>(input, buttonDown, self->m_CancelButton))
        KorvaEngine_EventSystems_ExecuteEvents_Execute_ICancelHandler(
            system->m_CurrentSelected, record,
            KorvaEngine_EventSystems_ExecuteEvents_get_cancelHandler(
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::get_cancelHandler())),
            TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.ICancelHandler>(
                KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.ICancelHandler>)));
    return KorvaEngine_EventSystems_AbstractEventData_get_used(reinterpret_cast<KorvaEngine_EventSystems_AbstractEventData*>(record),
                                                               TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::get_used()));
}

// The raw axes; an axis pressed this frame as a button counts whole.
TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_GetRawMoveVector)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_StandaloneInputModule_GetRawMoveVector);
    (void)method;
    auto* input = KorvaEngine_EventSystems_BaseInputModule_get_input(reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self),
                                                                     TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::get_input()));
    const TarvicMethodInfo* axisRaw = TV_METHOD(KorvaEngine.EventSystems.BaseInput::GetAxisRaw(System.String));
    const TarvicMethodInfo* buttonDown = TV_METHOD(KorvaEngine.EventSystems.BaseInput::GetButtonDown(System.String));
    // Read without the button correction, which follows below. The sign of these values also
    // decides the direction used there.
    KorvaEngine_Vector2 move{korva_api::CallVirtual<float>(input, axisRaw, self->m_HorizontalAxis),
                             korva_api::CallVirtual<float>(input, axisRaw, self->m_VerticalAxis)};
    // A press snaps a weak value to full size: 0.2 becomes 1 and -0.2 becomes -1. Without this,
    // 0.2 would fall inside the 0.6 dead zone of the move event and the first press would be lost.
    // A value of exactly 0 stays 0, as it has no direction.
    if (korva_api::CallVirtual<bool>(input, buttonDown, self->m_HorizontalAxis))
    {
        if (move.x < 0.0f)
            move.x = -1.0f;
        if (move.x > 0.0f)
            move.x = 1.0f;
    }
    // The vertical axis is treated separately, so pressing one axis doesn't enlarge the other.
    if (korva_api::CallVirtual<bool>(input, buttonDown, self->m_VerticalAxis))
    {
        if (move.y < 0.0f)
            move.y = -1.0f;
        if (move.y > 0.0f)
            move.y = 1.0f;
    }
    return move;
}

// A fresh press moves at once; a held input waits the repeat delay once,
// then goes at the repeat rate; a turn of 90 degrees or more restarts the count.
TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_SendMoveEventToSelectedObject)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_StandaloneInputModule_SendMoveEventToSelectedObject);
    (void)method;
    const float time = KorvaEngine_Time_get_unscaledTime(TV_METHOD(KorvaEngine.Time::get_unscaledTime()));
    const KorvaEngine_Vector2 movement = KorvaEngine_EventSystems_StandaloneInputModule_GetRawMoveVector(
        self, TV_METHOD(KorvaEngine.EventSystems.StandaloneInputModule::GetRawMoveVector()));
    const TarvicMethodInfo* approximately = TV_METHOD(KorvaEngine.Mathf::Approximately(System.Single, System.Single));
    // Letting go resets the count, so the next push is a first move again and its repeat waits the
    // full delay.
    if (ModuleApproximately(movement.x, approximately) && ModuleApproximately(movement.y, approximately))
    {
        self->m_ConsecutiveMoveCount = 0;
        return false;
    }
    auto* base = reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self);
    auto* input =
        KorvaEngine_EventSystems_BaseInputModule_get_input(base, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::get_input()));
    const TarvicMethodInfo* buttonDown = TV_METHOD(KorvaEngine.EventSystems.BaseInput::GetButtonDown(System.String));
    // Both buttons are queried into one flag, with no short-circuit. A fresh press on either axis
    // skips the timing tests.
    bool allow = korva_api::CallVirtual<bool>(input, buttonDown, self->m_HorizontalAxis);
    allow |= korva_api::CallVirtual<bool>(input, buttonDown, self->m_VerticalAxis);
    // The sign of the dot product compares the direction with that of the last move sent. Right
    // after right gives 1 and counts as similar; right after up gives 0 and right after left gives
    // -1, and neither does.
    const bool similarDir = movement.x * self->m_LastMoveVector.x + movement.y * self->m_LastMoveVector.y > 0.0f;
    if (!allow)
    {
        // With the defaults and a first move at time 1.0, the count is 1 and the next move needs a
        // time above 1.5. That makes the count 2, and from then on a gap above 0.1 is enough. A
        // new direction goes by the 0.1 gap straight away.
        if (similarDir && self->m_ConsecutiveMoveCount == 1)
            allow = time > self->m_PrevActionTime + self->m_RepeatDelay;
        else
            allow = time > self->m_PrevActionTime + 1.0f / self->m_InputActionsPerSecond;
    }
    // Too early for a repeat. Returning false leaves submit and cancel open in the same frame.
    if (!allow)
        return false;
    // The virtual call fills the shared axis record. The dead zone of 0.6 decides whether a
    // direction comes out: (0.3, 0.2) passed the zero test above, yet gives 4 here.
    KorvaEngine_EventSystems_AxisEventData* axisEventData = korva_api::CallVirtual<KorvaEngine_EventSystems_AxisEventData*>(
        self, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::GetAxisEventData(System.Single, System.Single, System.Single)),
        movement.x, movement.y, 0.6f);
    // 4 means no direction, so no event is sent and the count goes back to 0, the same as when the
    // input is released.
    if (axisEventData->moveDir_k_BackingField != 4)
    {
        if (base->m_EventSystem == nullptr)
            tarvic::vm::Exception::RaiseNullReferenceException();
        KorvaEngine_EventSystems_ExecuteEvents_Execute_IMoveHandler(
            base->m_EventSystem->m_CurrentSelected, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(axisEventData),
            KorvaEngine_EventSystems_ExecuteEvents_get_moveHandler(TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::get_moveHandler())),
            TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IMoveHandler>(
                KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IMoveHandler>)));
        // A turn sets the count to 0 first, so together with the increment it becomes 1 and the
        // next repeat waits the longer delay.
        if (!similarDir)
            self->m_ConsecutiveMoveCount = 0;
        ++self->m_ConsecutiveMoveCount;
        // The time and direction are stored once the event has been sent, whether or not a handler
        // took it. The repeat rhythm therefore runs on even when the selection doesn't react.
        self->m_PrevActionTime = time;
        self->m_LastMoveVector = movement;
    }
    else
        self->m_ConsecutiveMoveCount = 0;
    // Tells Process whether the move was consumed, which then keeps submit and cancel from being
    // sent.
    return KorvaEngine_EventSystems_AbstractEventData_get_used(reinterpret_cast<KorvaEngine_EventSystems_AbstractEventData*>(axisEventData),
                                                               TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::get_used()));
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_ProcessMouseEvent_0)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_StandaloneInputModule_ProcessMouseEvent_0);
    (void)method;
    KorvaEngine_EventSystems_StandaloneInputModule_ProcessMouseEvent_Int32(
        self, 0, TV_METHOD(KorvaEngine.EventSystems.StandaloneInputModule::ProcessMouseEvent(System.Int32)));
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_ForceAutoSelect)
{
    (void)self;
    (void)method;
    // A hook that says no by default. ProcessMouseEvent calls it virtually, so a derived module
    // can make the object under the mouse become selected.
    return false;
}

// Left button with hover, then right and middle; scroll from the left record's hit.
TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_ProcessMouseEvent_Int32)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_StandaloneInputModule_ProcessMouseEvent_Int32);
    (void)method;
    // The id is passed on, but the version in PointerInputModule doesn't use it. This call does
    // the frame's raycast and fills the three records, so it has to come first.
    auto* mouseData = korva_api::CallVirtual<KorvaEngine_EventSystems_PointerInputModule_MouseState*>(
        self, TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::GetMousePointerEventData(System.Int32)), id);
    const TarvicMethodInfo* getState = TV_METHOD(KorvaEngine.EventSystems.PointerInputModule +
                                                 MouseState::GetButtonState(KorvaEngine.EventSystems.PointerEventData + InputButton));
    KorvaEngine_EventSystems_PointerInputModule_MouseButtonEventData* buttons[3];
    // Collects the data of left, right and middle in button order. GetButtonState makes missing
    // entries, so the pointers in this array aren't null.
    for (int32_t button = 0; button < 3; ++button)
        buttons[button] = KorvaEngine_EventSystems_PointerInputModule_MouseState_GetButtonState(mouseData, button, getState)->m_EventData;
    Pointer* left = buttons[0]->buttonData;
    auto* base = reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self);
    if (korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.EventSystems.StandaloneInputModule::ForceAutoSelect())))
        KorvaEngine_EventSystems_EventSystem_SetSelectedGameObject_GameObject_BaseEventData(
            base->m_EventSystem, left->pointerCurrentRaycast_k_BackingField.m_GameObject,
            reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(left),
            TV_METHOD(KorvaEngine.EventSystems.EventSystem::SetSelectedGameObject(KorvaEngine.GameObject,
                                                                                  KorvaEngine.EventSystems.BaseEventData)));
    const TarvicMethodInfo* press = TV_METHOD(KorvaEngine.EventSystems.StandaloneInputModule::ProcessMousePress(
        KorvaEngine.EventSystems.PointerInputModule + MouseButtonEventData));
    const TarvicMethodInfo* move =
        TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::ProcessMove(KorvaEngine.EventSystems.PointerEventData));
    const TarvicMethodInfo* drag =
        TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::ProcessDrag(KorvaEngine.EventSystems.PointerEventData));
    // The order matters: the press sets the press position and drag object, the move brings the
    // hover up to date, and the drag then works with both.
    KorvaEngine_EventSystems_StandaloneInputModule_ProcessMousePress(self, buttons[0], press);
    korva_api::CallVirtual<void>(self, move, left);
    korva_api::CallVirtual<void>(self, drag, left);
    // The right and middle buttons get press and drag but no move. Hover is handled once, through
    // the left record, and reaches them by the copy in GetMousePointerEventData.
    for (int32_t button = 1; button < 3; ++button)
    {
        KorvaEngine_EventSystems_StandaloneInputModule_ProcessMousePress(self, buttons[button], press);
        korva_api::CallVirtual<void>(self, drag, buttons[button]->buttonData);
    }
    // Squaring covers both scroll directions and both signs in one test, and values near zero are
    // taken as no scroll.
    if (!ModuleApproximately(ModuleSquared(left->scrollDelta_k_BackingField),
                             TV_METHOD(KorvaEngine.Mathf::Approximately(System.Single, System.Single))))
    {
        // Finds the scroll handler at or above the object under the pointer, so scrolling over a
        // child still reaches the surrounding list.
        KorvaEngine_GameObject* scrollHandler = KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IScrollHandler(
            left->pointerCurrentRaycast_k_BackingField.m_GameObject,
            TV_METHOD(
                KorvaEngine.EventSystems.ExecuteEvents::GetEventHandler<KorvaEngine.EventSystems.IScrollHandler>(KorvaEngine.GameObject)));
        KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IScrollHandler(
            scrollHandler, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(left),
            KorvaEngine_EventSystems_ExecuteEvents_get_scrollHandler(
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::get_scrollHandler())),
            TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteHierarchy<KorvaEngine.EventSystems.IScrollHandler>(
                KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IScrollHandler>)));
    }
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_SendUpdateEventToSelectedObject)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_StandaloneInputModule_SendUpdateEventToSelectedObject);
    (void)method;
    auto* system = reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self)->m_EventSystem;
    // Nobody is selected, so there is no receiver. False lets navigation go ahead in Process.
    if (system == nullptr ||
        ModuleNull(system->m_CurrentSelected, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return false;
    auto* record = korva_api::CallVirtual<KorvaEngine_EventSystems_BaseEventData*>(
        self, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::GetBaseEventData()));
    KorvaEngine_EventSystems_ExecuteEvents_Execute_IUpdateSelectedHandler(
        system->m_CurrentSelected, record,
        KorvaEngine_EventSystems_ExecuteEvents_get_updateSelectedHandler(
            TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::get_updateSelectedHandler())),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IUpdateSelectedHandler>(
            KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
            KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IUpdateSelectedHandler>)));
    // A selected object that uses the update event holds back move, submit and cancel for this
    // frame, which suits something that takes the keys itself, such as a text field.
    return KorvaEngine_EventSystems_AbstractEventData_get_used(reinterpret_cast<KorvaEngine_EventSystems_AbstractEventData*>(record),
                                                               TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::get_used()));
}

TV_BODY(KorvaEngine_EventSystems_StandaloneInputModule_ProcessMousePress)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_StandaloneInputModule_ProcessMousePress);
    (void)method;
    // The record and both edges are read from data, so a null can't be handled further down.
    if (data == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Passes both edges of one button, with false for the touch behaviour: hover is then refreshed
    // after a release instead of being dropped. With code 3 both edges are false and ProcessPress
    // changes nothing.
    KorvaEngine_EventSystems_PointerInputModule_ProcessPress(
        reinterpret_cast<KorvaEngine_EventSystems_PointerInputModule*>(self), data->buttonData,
        KorvaEngine_EventSystems_PointerInputModule_MouseButtonEventData_PressedThisFrame(
            data, TV_METHOD(KorvaEngine.EventSystems.PointerInputModule + MouseButtonEventData::PressedThisFrame())),
        KorvaEngine_EventSystems_PointerInputModule_MouseButtonEventData_ReleasedThisFrame(
            data, TV_METHOD(KorvaEngine.EventSystems.PointerInputModule + MouseButtonEventData::ReleasedThisFrame())),
        false,
        TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::ProcessPress(KorvaEngine.EventSystems.PointerEventData, System.Boolean,
                                                                            System.Boolean, System.Boolean)));
}

// TouchInputModule -------------------------------------------------------------------

TV_BODY(KorvaEngine_EventSystems_TouchInputModule_ctor)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_TouchInputModule_ctor);
    (void)method;
    // The touch module adds no start values of its own; the record map, the mouse state and the
    // raycast list come from the base constructors.
    KorvaEngine_EventSystems_PointerInputModule_ctor(reinterpret_cast<KorvaEngine_EventSystems_PointerInputModule*>(self),
                                                     TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::.ctor()));
}

TV_BODY(KorvaEngine_EventSystems_TouchInputModule_get_allowActivationOnStandalone)
{
    (void)method;
    // Reads the same field as get_forceModuleActive below, so the two properties can't differ.
    return korva_api::StoredBool(self->m_ForceModuleActive);
}

TV_BODY(KorvaEngine_EventSystems_TouchInputModule_set_allowActivationOnStandalone)
{
    (void)method;
    self->m_ForceModuleActive = value;
}

TV_BODY(KorvaEngine_EventSystems_TouchInputModule_get_forceModuleActive)
{
    (void)method;
    return korva_api::StoredBool(self->m_ForceModuleActive);
}

TV_BODY(KorvaEngine_EventSystems_TouchInputModule_set_forceModuleActive)
{
    (void)method;
    // A forced module reports itself as supported and asks to be activated whenever it is active
    // and enabled.
    self->m_ForceModuleActive = value;
}

TV_BODY(KorvaEngine_EventSystems_TouchInputModule_UpdateModule)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_TouchInputModule_UpdateModule);
    (void)method;
    // The old sample is kept before the new one is read, as in the standalone module. The
    // difference lets mouse movement activate the module when touches are faked.
    self->m_LastMousePosition = self->m_MousePosition;
    auto* input = KorvaEngine_EventSystems_BaseInputModule_get_input(reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self),
                                                                     TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::get_input()));
    self->m_MousePosition =
        korva_api::CallVirtual<KorvaEngine_Vector2>(input, TV_METHOD(KorvaEngine.EventSystems.BaseInput::get_mousePosition()));
}

TV_BODY(KorvaEngine_EventSystems_TouchInputModule_IsModuleSupported)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_TouchInputModule_IsModuleSupported);
    (void)method;
    // The forced flag comes first, so the module can be used with a mouse on a device without
    // touch.
    if (korva_api::StoredBool(self->m_ForceModuleActive))
        return true;
    auto* input = KorvaEngine_EventSystems_BaseInputModule_get_input(reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self),
                                                                     TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::get_input()));
    return korva_api::CallVirtual<bool>(input, TV_METHOD(KorvaEngine.EventSystems.BaseInput::get_touchSupported()));
}

TV_BODY(KorvaEngine_EventSystems_TouchInputModule_UseFakeInput)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_TouchInputModule_UseFakeInput);
    (void)method;
    auto* input = KorvaEngine_EventSystems_BaseInputModule_get_input(reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self),
                                                                     TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::get_input()));
    // Fakes touches exactly when the input source reports no touch support. It is asked again at
    // each call, so a source that changes its answer switches the mode.
    return !korva_api::CallVirtual<bool>(input, TV_METHOD(KorvaEngine.EventSystems.BaseInput::get_touchSupported()));
}

TV_BODY(KorvaEngine_EventSystems_TouchInputModule_ShouldActivateModule)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_TouchInputModule_ShouldActivateModule);
    (void)method;
    // The base condition comes first, called directly and not virtually, so even the forced flag
    // can't activate a disabled module.
    if (!KorvaEngine_EventSystems_BaseInputModule_ShouldActivateModule(
            reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self),
            TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::ShouldActivateModule())))
        return false;
    if (korva_api::StoredBool(self->m_ForceModuleActive))
        return true;
    auto* input = KorvaEngine_EventSystems_BaseInputModule_get_input(reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self),
                                                                     TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::get_input()));
    // In faked mode, a left press or any mouse movement since the last sample is enough. The
    // movement part depends on UpdateModule having been called.
    if (KorvaEngine_EventSystems_TouchInputModule_UseFakeInput(self, TV_METHOD(KorvaEngine.EventSystems.TouchInputModule::UseFakeInput())))
    {
        const bool down = korva_api::CallVirtual<bool>(
            input, TV_METHOD(KorvaEngine.EventSystems.BaseInput::GetMouseButtonDown(System.Int32)), int32_t(0));
        return down || ModuleSquared(ModuleMinus(self->m_MousePosition, self->m_LastMousePosition)) > 0.0f;
    }
    // With real touches, the presence of one is enough, whatever its phase or type.
    return korva_api::CallVirtual<int32_t>(input, TV_METHOD(KorvaEngine.EventSystems.BaseInput::get_touchCount())) > 0;
}

TV_BODY(KorvaEngine_EventSystems_TouchInputModule_Process)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_TouchInputModule_Process);
    (void)method;
    // One of the two paths runs per call, so mouse and touch aren't both processed in the same
    // frame. The result of ProcessTouchEvents isn't needed, as there is no mouse fallback here.
    if (KorvaEngine_EventSystems_TouchInputModule_UseFakeInput(self, TV_METHOD(KorvaEngine.EventSystems.TouchInputModule::UseFakeInput())))
        KorvaEngine_EventSystems_TouchInputModule_FakeTouches(self, TV_METHOD(KorvaEngine.EventSystems.TouchInputModule::FakeTouches()));
    else
        KorvaEngine_EventSystems_PointerInputModule_ProcessTouchEvents(
            reinterpret_cast<KorvaEngine_EventSystems_PointerInputModule*>(self),
            TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::ProcessTouchEvents()));
}

// The left mouse button as a touch.
TV_BODY(KorvaEngine_EventSystems_TouchInputModule_FakeTouches)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_TouchInputModule_FakeTouches);
    (void)method;
    // Uses the normal mouse path to get the record for id -1 with its position, delta and raycast,
    // so faked touches go through the same data as mouse input.
    auto* mouse = korva_api::CallVirtual<KorvaEngine_EventSystems_PointerInputModule_MouseState*>(
        self, TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::GetMousePointerEventData(System.Int32)), int32_t(0));
    auto* leftPressData = KorvaEngine_EventSystems_PointerInputModule_MouseState_GetButtonState(
                              mouse, 0,
                              TV_METHOD(KorvaEngine.EventSystems.PointerInputModule +
                                        MouseState::GetButtonState(KorvaEngine.EventSystems.PointerEventData + InputButton)))
                              ->m_EventData;
    const bool pressed = KorvaEngine_EventSystems_PointerInputModule_MouseButtonEventData_PressedThisFrame(
        leftPressData, TV_METHOD(KorvaEngine.EventSystems.PointerInputModule + MouseButtonEventData::PressedThisFrame()));
    const bool released = KorvaEngine_EventSystems_PointerInputModule_MouseButtonEventData_ReleasedThisFrame(
        leftPressData, TV_METHOD(KorvaEngine.EventSystems.PointerInputModule + MouseButtonEventData::ReleasedThisFrame()));
    Pointer* left = leftPressData->buttonData;
    // A finger that has just landed hasn't moved. This matches the zero delta that a pressed touch
    // gets in GetTouchPointerEventData.
    if (pressed)
        left->delta_k_BackingField = KorvaEngine_Vector2{0.0f, 0.0f};
    auto* pointerModule = reinterpret_cast<KorvaEngine_EventSystems_PointerInputModule*>(self);
    // Goes through the touch variant, so hover begins with the press and ends with the release, as
    // with a finger. Runs in each call; with neither edge set it has no effect.
    KorvaEngine_EventSystems_PointerInputModule_ProcessTouchPress(
        pointerModule, left, pressed, released,
        TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::ProcessTouchPress(KorvaEngine.EventSystems.PointerEventData, System.Boolean,
                                                                                 System.Boolean)));
    auto* input = KorvaEngine_EventSystems_BaseInputModule_get_input(reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self),
                                                                     TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::get_input()));
    // Moves and drags are processed while the button is held. With the button up the mouse has no
    // effect on hover, just as there is no finger on the screen. The record isn't removed on
    // release, unlike that of a real touch.
    if (korva_api::CallVirtual<bool>(input, TV_METHOD(KorvaEngine.EventSystems.BaseInput::GetMouseButton(System.Int32)), int32_t(0)))
    {
        korva_api::CallVirtual<void>(
            self, TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::ProcessMove(KorvaEngine.EventSystems.PointerEventData)), left);
        korva_api::CallVirtual<void>(
            self, TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::ProcessDrag(KorvaEngine.EventSystems.PointerEventData)), left);
    }
}

TV_BODY(KorvaEngine_EventSystems_TouchInputModule_DeactivateModule)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_TouchInputModule_DeactivateModule);
    (void)method;
    // Same clean-up as in the standalone module, so no hover, press or selection stays behind when
    // another module takes over.
    KorvaEngine_EventSystems_PointerInputModule_ClearSelection(reinterpret_cast<KorvaEngine_EventSystems_PointerInputModule*>(self),
                                                               TV_METHOD(KorvaEngine.EventSystems.PointerInputModule::ClearSelection()));
}

TV_BODY(KorvaEngine_EventSystems_PointerInputModule_ToString)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerInputModule_ToString);
    (void)method;
    const TarvicMethodInfo* toString = TV_METHOD(System.Object::ToString());
    // Takes the class of the actual object, so a derived module is reported under its own name.
    TarvicClass* klass = tarvic::vm::Object::GetClass(reinterpret_cast<TarvicObject*>(self));
    const std::string space = tarvic::vm::Class::GetNamespace(klass);
    // The dot is added just when there is a namespace: "A.B" and "Module" give "A.B.Module", while
    // an empty namespace gives "Module" alone.
    const std::string type = (space.empty() ? "" : space + ".") + tarvic::vm::Class::GetName(klass);
    // The header is followed by a blank line and then by the stored records; without records the
    // text ends after the header.
    return ui_events::NewManagedText("Pointer input module of type: " + type + "\n\n" + ModulePointerLines(self->m_PointerData, toString));
}

TV_BODY(KorvaEngine_EventSystems_TouchInputModule_ToString)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_TouchInputModule_ToString);
    (void)method;
    const TarvicMethodInfo* toString = TV_METHOD(System.Object::ToString());
    auto* base = reinterpret_cast<KorvaEngine_EventSystems_PointerInputModule*>(self);
    // With real touches each stored record is listed with its id, in the same form as in the base
    // class.
    if (!KorvaEngine_EventSystems_TouchInputModule_UseFakeInput(self, TV_METHOD(KorvaEngine.EventSystems.TouchInputModule::UseFakeInput())))
        return ui_events::NewManagedText("Input: touches\n" + ModulePointerLines(base->m_PointerData, toString));
    std::string text = "Input: faked\n";
    // In faked mode just the record with id -1 is shown, since FakeTouches works with the left
    // button alone. If no mouse frame has been processed yet, the text is the heading by itself.
    ModuleEachPointer(base->m_PointerData,
                      [&](Pointer* pointer)
                      {
                          if (pointer->pointerId_k_BackingField == -1)
                              text += ui_events::ObjectText(pointer, toString) + "\n";
                      });
    return ui_events::NewManagedText(text);
}
