// Bodies of the event records, written as converted code calls its callees.

#include <cstdio>
#include <string>

#include "Converted/KorvaEngine.UI/eventsystems/EventText.h"
#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// Implements the records passed along with UI events: a used mark, the event system behind the
// event, move and pointer state, and raycast results. The base constructor keeps the event system,
// and the input module and selection properties forward to it on each call. The pointer record
// embeds two raycast results; their modules supply its cameras and their text is embedded in its
// own. Bodies that look up metadata run TV_METHOD_INIT first, while this helper has no such step
// and takes the equality operator's record from its caller.
bool EventDataSame(KorvaEngine_GameObject* lhs, KorvaEngine_GameObject* rhs, const TarvicMethodInfo* equality)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(lhs), reinterpret_cast<KorvaEngine_Object*>(rhs), equality);
}
} // namespace

// Clears the mark alone. Whatever a derived record holds, such as a position or a pressed object,
// stays as it was.
TV_BODY(KorvaEngine_EventSystems_AbstractEventData_Reset)
{
    (void)method;
    self->m_Used = false;
}

// Only sets the mark, so calling it twice changes nothing more. Nothing is stopped here: code that
// should skip a used event has to read get_used.
TV_BODY(KorvaEngine_EventSystems_AbstractEventData_Use)
{
    (void)method;
    self->m_Used = true;
}

TV_BODY(KorvaEngine_EventSystems_AbstractEventData_get_used)
{
    (void)method;
    return korva_api::StoredBool(self->m_Used);
}

TV_BODY(KorvaEngine_EventSystems_BaseEventData_ctor)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseEventData_ctor);
    (void)method;
    // A null event system is stored without complaint. It surfaces later, when currentInputModule
    // or selectedObject is asked for and raises a null reference.
    self->m_EventSystem = eventSystem;
}

// return m_EventSystem.currentInputModule;
TV_BODY(KorvaEngine_EventSystems_BaseEventData_get_currentInputModule)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseEventData_get_currentInputModule);
    (void)method;
    if (self->m_EventSystem == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    return KorvaEngine_EventSystems_EventSystem_get_currentInputModule(
        self->m_EventSystem, TV_METHOD(KorvaEngine.EventSystems.EventSystem::get_currentInputModule()));
}

// The selection is not kept in the record but read from the event system each time, so two reads
// of the same record can differ if the selection changed in between.
TV_BODY(KorvaEngine_EventSystems_BaseEventData_get_selectedObject)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseEventData_get_selectedObject);
    (void)method;
    if (self->m_EventSystem == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    return KorvaEngine_EventSystems_EventSystem_get_currentSelectedGameObject(
        self->m_EventSystem, TV_METHOD(KorvaEngine.EventSystems.EventSystem::get_currentSelectedGameObject()));
}

// m_EventSystem.SetSelectedGameObject(value, this);
TV_BODY(KorvaEngine_EventSystems_BaseEventData_set_selectedObject)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseEventData_set_selectedObject);
    (void)method;
    if (self->m_EventSystem == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Only the event system is checked; a null value is passed on as it is. The record hands
    // itself over as the event data that accompanies the change.
    KorvaEngine_EventSystems_EventSystem_SetSelectedGameObject_GameObject_BaseEventData(
        self->m_EventSystem, value, self,
        TV_METHOD(
            KorvaEngine.EventSystems.EventSystem::SetSelectedGameObject(KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData)));
}

TV_BODY(KorvaEngine_EventSystems_AxisEventData_ctor)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_AxisEventData_ctor);
    (void)method;
    // The cast relies on a derived record starting with its base's fields, so the base constructor
    // can write m_EventSystem through the same address.
    KorvaEngine_EventSystems_BaseEventData_ctor(
        reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(self), eventSystem,
        TV_METHOD(KorvaEngine.EventSystems.BaseEventData::.ctor(KorvaEngine.EventSystems.EventSystem)));
    self->moveVector_k_BackingField = KorvaEngine_Vector2{0.0f, 0.0f};
    // The starting value is 4, not 0, so zeroed memory would not stand in for this assignment.
    self->moveDir_k_BackingField = 4;
}

// hovered = new List<GameObject>(); then the defaults in declaration order.
TV_BODY(KorvaEngine_EventSystems_PointerEventData_ctor)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerEventData_ctor);
    (void)method;
    auto* hovered = reinterpret_cast<System_Collections_Generic_List_System_Object*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<KorvaEngine.GameObject>)));
    // Allocation and construction are separate steps, and the list is constructed before the
    // record points to it. The shared body takes a list of objects, hence the cast; the method
    // record names the GameObject instance.
    System_Collections_Generic_List_Shared_ctor_0(hovered, TV_METHOD(System.Collections.Generic.List<KorvaEngine.GameObject>::.ctor()));
    self->hovered = reinterpret_cast<decltype(self->hovered)>(hovered);
    // Runs after hovered is set, the order C# gives field initialisers: they come before the base
    // constructor, and the constructor's own assignments follow it.
    KorvaEngine_EventSystems_BaseEventData_ctor(
        reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(self), eventSystem,
        TV_METHOD(KorvaEngine.EventSystems.BaseEventData::.ctor(KorvaEngine.EventSystems.EventSystem)));
    self->eligibleForClick_k_BackingField = false;
    // This and useDragThreshold are the defaults here that differ from zero or false. The object
    // references and both raycast results are not assigned by this constructor.
    self->pointerId_k_BackingField = -1;
    self->position_k_BackingField = KorvaEngine_Vector2{0.0f, 0.0f};
    self->delta_k_BackingField = KorvaEngine_Vector2{0.0f, 0.0f};
    self->pressPosition_k_BackingField = KorvaEngine_Vector2{0.0f, 0.0f};
    self->clickTime_k_BackingField = 0.0f;
    self->clickCount_k_BackingField = 0;
    self->scrollDelta_k_BackingField = KorvaEngine_Vector2{0.0f, 0.0f};
    self->useDragThreshold_k_BackingField = true;
    self->dragging_k_BackingField = false;
    self->button_k_BackingField = 0;
}

TV_BODY(KorvaEngine_EventSystems_PointerEventData_IsPointerMoving)
{
    (void)method;
    const KorvaEngine_Vector2 delta = self->delta_k_BackingField;
    // The squared length avoids a square root and keeps components of opposite sign from
    // cancelling: a delta of (3, -3) gives 9 + 9 = 18, so true. There is no tolerance, and only
    // (0, 0) or squares too small for a float give false.
    return delta.x * delta.x + delta.y * delta.y > 0.0f;
}

// The same squared-length test on the scroll delta: (0, -1) gives 1, so scrolling in a negative
// direction counts too.
TV_BODY(KorvaEngine_EventSystems_PointerEventData_IsScrolling)
{
    (void)method;
    const KorvaEngine_Vector2 scroll = self->scrollDelta_k_BackingField;
    return scroll.x * scroll.x + scroll.y * scroll.y > 0.0f;
}

// return pointerCurrentRaycast.module == null ? null : pointerCurrentRaycast.module.eventCamera;
TV_BODY(KorvaEngine_EventSystems_PointerEventData_get_enterEventCamera)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerEventData_get_enterEventCamera);
    (void)method;
    auto* module = self->pointerCurrentRaycast_k_BackingField.module;
    // The engine's equality operator decides, not a pointer comparison, so a module it holds equal
    // to null also ends here, before the virtual call needs the module's class.
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(module), nullptr,
                                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return nullptr;
    return korva_api::CallVirtual<KorvaEngine_Camera*>(module, TV_METHOD(KorvaEngine.EventSystems.BaseRaycaster::get_eventCamera()));
}

// Same steps as get_enterEventCamera, but from the press raycast. The two can give different
// cameras when their raycasts name different modules.
TV_BODY(KorvaEngine_EventSystems_PointerEventData_get_pressEventCamera)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerEventData_get_pressEventCamera);
    (void)method;
    auto* module = self->pointerPressRaycast_k_BackingField.module;
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(module), nullptr,
                                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return nullptr;
    return korva_api::CallVirtual<KorvaEngine_Camera*>(module, TV_METHOD(KorvaEngine.EventSystems.BaseRaycaster::get_eventCamera()));
}

TV_BODY(KorvaEngine_EventSystems_PointerEventData_get_pointerPress)
{
    (void)method;
    return self->m_PointerPress;
}

// if (m_PointerPress == value) return; lastPress = m_PointerPress; m_PointerPress = value;
TV_BODY(KorvaEngine_EventSystems_PointerEventData_set_pointerPress)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerEventData_set_pointerPress);
    (void)method;
    if (EventDataSame(self->m_PointerPress, value, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    // Must precede the next assignment, which overwrites the old value. Setting A, then B, leaves
    // lastPress at A; setting B again returns above and keeps A, where without that test lastPress
    // would become B. Setting null afterwards moves B into lastPress.
    self->lastPress_k_BackingField = self->m_PointerPress;
    self->m_PointerPress = value;
}

TV_BODY(KorvaEngine_EventSystems_RaycastResult_get_gameObject)
{
    (void)method;
    return self->m_GameObject;
}

TV_BODY(KorvaEngine_EventSystems_RaycastResult_set_gameObject)
{
    (void)method;
    self->m_GameObject = value;
}

// return module != null && gameObject != null;
TV_BODY(KorvaEngine_EventSystems_RaycastResult_get_isValid)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_RaycastResult_get_isValid);
    (void)method;
    const TarvicMethodInfo* inequality = TV_METHOD(KorvaEngine.Object::op_Inequality(KorvaEngine.Object, KorvaEngine.Object));
    // Both references must pass. The module is tested first, and the game object is not looked at
    // when that fails.
    return KorvaEngine_Object_op_Inequality(reinterpret_cast<KorvaEngine_Object*>(self->module), nullptr, inequality) &&
           KorvaEngine_Object_op_Inequality(reinterpret_cast<KorvaEngine_Object*>(self->m_GameObject), nullptr, inequality);
}

// The normal comes back up, not zero.
TV_BODY(KorvaEngine_EventSystems_RaycastResult_Clear)
{
    (void)method;
    // Resets the caller's result in place. With both references null, get_isValid should then fail
    // and ToString give the empty string.
    self->m_GameObject = nullptr;
    self->module = nullptr;
    self->distance = 0.0f;
    self->index = 0.0f;
    self->depth = 0;
    self->sortingLayer = 0;
    self->sortingOrder = 0;
    self->worldNormal = KorvaEngine_Vector3{0.0f, 1.0f, 0.0f};
    self->worldPosition = KorvaEngine_Vector3{0.0f, 0.0f, 0.0f};
    self->screenPosition = KorvaEngine_Vector2{0.0f, 0.0f};
}

TV_BODY(KorvaEngine_EventSystems_RaycastResult_ToString)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_RaycastResult_ToString);
    (void)method;
    const TarvicMethodInfo* toString = TV_METHOD(System.Object::ToString());
    // Also guards the virtual calls on the module below, which need a module to dispatch on. An
    // invalid result therefore prints nothing at all, not even its distance or position.
    if (!KorvaEngine_EventSystems_RaycastResult_get_isValid(self, TV_METHOD(KorvaEngine.EventSystems.RaycastResult::get_isValid())))
        return TV_STR("");
    // VectorText gets the address of x and a count, so the components must lie next to each other
    // in memory. The two priorities come from the module's own overrides, while sortingLayer and
    // sortingOrder are the values stored in the result.
    const std::string text =
        "Name: " + ui_events::ObjectText(self->m_GameObject, toString) + "\nmodule: " + ui_events::ObjectText(self->module, toString) +
        "\ndistance: " + ui_events::NumberText(self->distance) + "\nindex: " + ui_events::NumberText(self->index) +
        "\ndepth: " + std::to_string(self->depth) + "\nworldNormal: " + ui_events::VectorText(&self->worldNormal.x, 3) +
        "\nworldPosition: " + ui_events::VectorText(&self->worldPosition.x, 3) +
        "\nscreenPosition: " + ui_events::VectorText(&self->screenPosition.x, 2) + "\nmodule.sortOrderPriority: " +
        std::to_string(
            korva_api::CallVirtual<int32_t>(self->module, TV_METHOD(KorvaEngine.EventSystems.BaseRaycaster::get_sortOrderPriority()))) +
        "\nmodule.renderOrderPriority: " +
        std::to_string(
            korva_api::CallVirtual<int32_t>(self->module, TV_METHOD(KorvaEngine.EventSystems.BaseRaycaster::get_renderOrderPriority()))) +
        "\nsortingLayer: " + std::to_string(self->sortingLayer) + "\nsortingOrder: " + std::to_string(self->sortingOrder);
    // The text is put together as a native string and turned into a managed one once, at the end,
    // so the joins create no managed strings.
    return ui_events::NewManagedText(text);
}

// One labelled line per value, then each raycast's label line and text.
TV_BODY(KorvaEngine_EventSystems_PointerEventData_ToString)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PointerEventData_ToString);
    (void)method;
    const TarvicMethodInfo* toString = TV_METHOD(System.Object::ToString());
    // Takes the result by value, so ToString works on a copy and the record's own raycast is left
    // alone. The managed text is converted back to native so it can be joined with the rest.
    auto raycastText = [](KorvaEngine_EventSystems_RaycastResult result)
    {
        return ui_events::ManagedText(
            KorvaEngine_EventSystems_RaycastResult_ToString(&result, TV_METHOD(KorvaEngine.EventSystems.RaycastResult::ToString())));
    };
    // An invalid raycast adds an empty text, but its label stays: with no current hit, the
    // pointerCurrentRaycast line is followed by a blank line and then by pointerPressRaycast. The
    // pressed object is read straight from m_PointerPress, the field its getter returns.
    const std::string text = "position: " + ui_events::VectorText(&self->position_k_BackingField.x, 2) +
                             "\ndelta: " + ui_events::VectorText(&self->delta_k_BackingField.x, 2) +
                             "\neligibleForClick: " + ui_events::BoolText(self->eligibleForClick_k_BackingField) +
                             "\npointerEnter: " + ui_events::ObjectText(self->pointerEnter_k_BackingField, toString) +
                             "\npointerPress: " + ui_events::ObjectText(self->m_PointerPress, toString) +
                             "\nlastPress: " + ui_events::ObjectText(self->lastPress_k_BackingField, toString) +
                             "\npointerDrag: " + ui_events::ObjectText(self->pointerDrag_k_BackingField, toString) +
                             "\nuseDragThreshold: " + ui_events::BoolText(self->useDragThreshold_k_BackingField) +
                             "\npointerCurrentRaycast:\n" + raycastText(self->pointerCurrentRaycast_k_BackingField) +
                             "\npointerPressRaycast:\n" + raycastText(self->pointerPressRaycast_k_BackingField);
    return ui_events::NewManagedText(text);
}
