// Bodies of the toggle, the toggle group and its lazily walked sequence of
// toggles that are on, written as converted code calls its callees.

#include <string>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "Converted/KorvaEngine.UI/graphics/UICalls.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
using ui_graphics::Call;

using Method = const TarvicMethodInfo*;

// Keeps a toggle's on state, its graphic and its change event in step, and lets a group switch the
// other toggles off when one goes on. Clicks, submits and the isOn setter end in the two-argument
// Set, which stores the state, consults the group, plays the effect and then raises the event. The
// group answers by calling the setter of its other toggles, so Set runs nested for them before the
// first call ends. A toggle must be in the group's list before the group is notified. The
// active-toggles sequence walks that same list on demand.
bool ToggleIsNull(void* object, Method equality)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(object), nullptr, equality);
}

// Dispatches on the object's own type, so a derived class that overrides IsActive is asked instead
// of the base.
bool ToggleIsActive(void* self, Method isActive)
{
    return korva_api::CallVirtual<bool>(self, isActive);
}

int32_t ToggleCount(KorvaEngine_UI_ToggleGroup* group, TarvicClass* listClass)
{
    // The number after the name counts the arguments that follow the list itself: 0 here, 1 for
    // get_Item with its index.
    return Call<int32_t>(listClass, "get_Count", 0, group->m_Toggles);
}

KorvaEngine_UI_Toggle* ToggleAt(KorvaEngine_UI_ToggleGroup* group, int32_t index, TarvicClass* listClass)
{
    return Call<KorvaEngine_UI_Toggle*>(listClass, "get_Item", 1, group->m_Toggles, index);
}

void SetIsOn(KorvaEngine_UI_Toggle* toggle, bool value, Method setIsOn)
{
    // The setter is called as a plain function, so a null list entry has to be turned into a null
    // reference exception before the call.
    if (toggle == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    KorvaEngine_UI_Toggle_set_isOn(toggle, value, setIsOn);
}

void PlayEffect(KorvaEngine_UI_Toggle* self, bool instant, Method playEffect)
{
    KorvaEngine_UI_Toggle_PlayEffect(self, instant, playEffect);
}

void SetGroup(KorvaEngine_UI_Toggle* self, KorvaEngine_UI_ToggleGroup* group, bool setMemberValue, Method setToggleGroup)
{
    KorvaEngine_UI_Toggle_SetToggleGroup(self, group, setMemberValue, setToggleGroup);
}
} // namespace

// ---- Toggle ------------------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_Toggle_ToggleEvent_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Toggle_ToggleEvent_ctor);
    (void)method;
    KorvaEngine_Events_KorvaEvent_System_Boolean_ctor(reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Boolean*>(self),
                                                      TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Boolean>::.ctor()));
}

// toggleTransition = Fade; onValueChanged = new ToggleEvent();
TV_BODY(KorvaEngine_UI_Toggle_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Toggle_ctor);
    (void)method;
    self->toggleTransition = 1;
    auto* onValueChanged =
        reinterpret_cast<KorvaEngine_UI_Toggle_ToggleEvent*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.Toggle + ToggleEvent)));
    // Set raises a null reference exception if it must send the event and the field is null, so
    // the event is built and stored before the base constructor runs.
    KorvaEngine_UI_Toggle_ToggleEvent_ctor(onValueChanged, TV_METHOD(KorvaEngine.UI.Toggle + ToggleEvent::.ctor()));
    self->onValueChanged = onValueChanged;
    KorvaEngine_UI_Selectable_ctor(reinterpret_cast<KorvaEngine_UI_Selectable*>(self), TV_METHOD(KorvaEngine.UI.Selectable::.ctor()));
}

TV_BODY(KorvaEngine_UI_Toggle_get_group)
{
    (void)method;
    return self->m_Group;
}

// Moves the registration to the new group and stores it, then puts the graphic at the current
// state without a fade.
TV_BODY(KorvaEngine_UI_Toggle_set_group)
{
    TV_METHOD_INIT(KorvaEngine_UI_Toggle_set_group);
    (void)method;
    SetGroup(self, value, true, TV_METHOD(KorvaEngine.UI.Toggle::SetToggleGroup(KorvaEngine.UI.ToggleGroup, System.Boolean)));
    PlayEffect(self, true, TV_METHOD(KorvaEngine.UI.Toggle::PlayEffect(System.Boolean)));
}

// Nothing to do here or in the two completion callbacks below: the graphic is changed by
// PlayEffect when the state changes, not by a canvas rebuild.
TV_BODY(KorvaEngine_UI_Toggle_Rebuild)
{
    (void)self;
    (void)executing;
    (void)method;
}

TV_BODY(KorvaEngine_UI_Toggle_LayoutComplete)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_UI_Toggle_GraphicUpdateComplete)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_UI_Toggle_OnEnable)
{
    TV_METHOD_INIT(KorvaEngine_UI_Toggle_OnEnable);
    (void)method;
    KorvaEngine_UI_Selectable_OnEnable(reinterpret_cast<KorvaEngine_UI_Selectable*>(self),
                                       TV_METHOD(KorvaEngine.UI.Selectable::OnEnable()));
    // Disabling left the list but kept m_Group, so the toggle can rejoin the same group here. The
    // false only avoids rewriting the field with its own value.
    SetGroup(self, self->m_Group, false, TV_METHOD(KorvaEngine.UI.Toggle::SetToggleGroup(KorvaEngine.UI.ToggleGroup, System.Boolean)));
    PlayEffect(self, true, TV_METHOD(KorvaEngine.UI.Toggle::PlayEffect(System.Boolean)));
}

TV_BODY(KorvaEngine_UI_Toggle_OnDisable)
{
    TV_METHOD_INIT(KorvaEngine_UI_Toggle_OnDisable);
    (void)method;
    // A null group with false takes the toggle out of the list while m_Group keeps its value for
    // the next enable. Passing true would forget the group.
    SetGroup(self, nullptr, false, TV_METHOD(KorvaEngine.UI.Toggle::SetToggleGroup(KorvaEngine.UI.ToggleGroup, System.Boolean)));
    KorvaEngine_UI_Selectable_OnDisable(reinterpret_cast<KorvaEngine_UI_Selectable*>(self),
                                        TV_METHOD(KorvaEngine.UI.Selectable::OnDisable()));
}

// Handles an animation that has written m_IsOn directly, past the setter. The graphic's alpha
// still shows the state before that write, so a mismatch between the two means a change that the
// group and the listeners have not heard of.
TV_BODY(KorvaEngine_UI_Toggle_OnDidApplyAnimationProperties)
{
    TV_METHOD_INIT(KorvaEngine_UI_Toggle_OnDidApplyAnimationProperties);
    (void)method;
    if (!ToggleIsNull(self->graphic, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
    {
        KorvaEngine_CanvasRenderer* renderer =
            KorvaEngine_UI_Graphic_get_canvasRenderer(self->graphic, TV_METHOD(KorvaEngine.UI.Graphic::get_canvasRenderer()));
        if (renderer == nullptr)
            tarvic::vm::Exception::RaiseNullReferenceException();
        const KorvaEngine_Color color = KorvaEngine_CanvasRenderer_GetColor(renderer, TV_METHOD(KorvaEngine.CanvasRenderer::GetColor()));
        // An alpha that is not approximately zero counts as on, so a graphic caught halfway
        // through a fade at 0.5 reads as on.
        const bool oldValue =
            !KorvaEngine_Mathf_Approximately(color.a, 0.0f, TV_METHOD(KorvaEngine.Mathf::Approximately(System.Single, System.Single)));
        if (self->m_IsOn != oldValue)
        {
            // Puts the earlier state back first, because Set returns at once when the value is
            // unchanged. With alpha 1 and m_IsOn false, oldValue is true: the field goes back to
            // true, then Set(false) runs the group rule, the effect and the event.
            self->m_IsOn = oldValue;
            KorvaEngine_UI_Toggle_Set_Boolean_Boolean(self, !oldValue, true,
                                                      TV_METHOD(KorvaEngine.UI.Toggle::Set(System.Boolean, System.Boolean)));
        }
    }
    KorvaEngine_UI_Selectable_OnDidApplyAnimationProperties(reinterpret_cast<KorvaEngine_UI_Selectable*>(self),
                                                            TV_METHOD(KorvaEngine.UI.Selectable::OnDidApplyAnimationProperties()));
}

// Leaves the current group's list, optionally stores the new group, and joins the new one if this
// toggle is active. The order matters: registration has to come before NotifyToggleOn, which
// raises an exception for a toggle that is not in the list.
TV_BODY(KorvaEngine_UI_Toggle_SetToggleGroup)
{
    TV_METHOD_INIT(KorvaEngine_UI_Toggle_SetToggleGroup);
    (void)method;
    // Remembered because m_Group may be overwritten below, and the last step has to know whether
    // the group really changed.
    KorvaEngine_UI_ToggleGroup* oldGroup = self->m_Group;
    if (!ToggleIsNull(self->m_Group, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        KorvaEngine_UI_ToggleGroup_UnregisterToggle(self->m_Group, self,
                                                    TV_METHOD(KorvaEngine.UI.ToggleGroup::UnregisterToggle(KorvaEngine.UI.Toggle)));
    if (setMemberValue)
        self->m_Group = newGroup;
    // An inactive toggle is not listed yet. OnEnable calls this method again with the stored group
    // and registers it then.
    if (!ToggleIsNull(newGroup, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))) &&
        ToggleIsActive(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())))
        KorvaEngine_UI_ToggleGroup_RegisterToggle(newGroup, self,
                                                  TV_METHOD(KorvaEngine.UI.ToggleGroup::RegisterToggle(KorvaEngine.UI.Toggle)));
    // Only an on toggle that enters a different group switches the others off. On enable the old
    // and new group are the same, so it rejoins without notifying; on disable the new group is
    // null and both of these steps are skipped.
    if (!ToggleIsNull(newGroup, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))) &&
        !KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(newGroup), reinterpret_cast<KorvaEngine_Object*>(oldGroup),
                                        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))) &&
        self->m_IsOn && ToggleIsActive(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())))
        KorvaEngine_UI_ToggleGroup_NotifyToggleOn(newGroup, self,
                                                  TV_METHOD(KorvaEngine.UI.ToggleGroup::NotifyToggleOn(KorvaEngine.UI.Toggle)));
}

TV_BODY(KorvaEngine_UI_Toggle_get_isOn)
{
    (void)method;
    return self->m_IsOn;
}

TV_BODY(KorvaEngine_UI_Toggle_set_isOn)
{
    TV_METHOD_INIT(KorvaEngine_UI_Toggle_set_isOn);
    (void)method;
    KorvaEngine_UI_Toggle_Set_Boolean_Boolean(self, value, true, TV_METHOD(KorvaEngine.UI.Toggle::Set(System.Boolean, System.Boolean)));
}

// Does the same as the isOn setter: it always sends the event. Passing false to the two-argument
// form changes the state without it.
TV_BODY(KorvaEngine_UI_Toggle_Set_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_UI_Toggle_Set_Boolean);
    (void)method;
    KorvaEngine_UI_Toggle_Set_Boolean_Boolean(self, value, true, TV_METHOD(KorvaEngine.UI.Toggle::Set(System.Boolean, System.Boolean)));
}

// A group that allows no switching off keeps its last toggle on, and the
// event then reports true.
TV_BODY(KorvaEngine_UI_Toggle_Set_Boolean_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_UI_Toggle_Set_Boolean_Boolean);
    (void)method;
    // An unchanged value plays no effect and sends no event. This also ends the nested calls from
    // the group quickly for toggles that are already off.
    if (self->m_IsOn == value)
        return;
    // Stored before the group is asked, since AnyTogglesOn reads this field through the list and
    // would otherwise still count this toggle as on.
    self->m_IsOn = value;
    if (!ToggleIsNull(self->m_Group, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))) &&
        ToggleIsActive(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())))
    {
        // Suppose A is on and B is switched on. B is stored as on and the group sets A to false;
        // A's nested Set finds B on, so A stays off and sends false before B sends true. If A is
        // instead clicked while it alone is on, none is left on, and without m_AllowSwitchOff A is
        // put back on.
        if (self->m_IsOn ||
            (!KorvaEngine_UI_ToggleGroup_AnyTogglesOn(self->m_Group, TV_METHOD(KorvaEngine.UI.ToggleGroup::AnyTogglesOn())) &&
             !self->m_Group->m_AllowSwitchOff))
        {
            // Changes the field only in the second case, where the toggle had just been switched
            // off.
            self->m_IsOn = true;
            KorvaEngine_UI_ToggleGroup_NotifyToggleOn(self->m_Group, self,
                                                      TV_METHOD(KorvaEngine.UI.ToggleGroup::NotifyToggleOn(KorvaEngine.UI.Toggle)));
        }
    }
    // Transition 0 jumps straight to the end state; any other value, such as the 1 set in the
    // constructor, fades.
    PlayEffect(self, self->toggleTransition == 0, TV_METHOD(KorvaEngine.UI.Toggle::PlayEffect(System.Boolean)));
    if (sendCallback)
    {
        if (self->onValueChanged == nullptr)
            tarvic::vm::Exception::RaiseNullReferenceException();
        // Sends the field and not the parameter, because the group rule may have turned a
        // requested false back into true.
        KorvaEngine_Events_KorvaEvent_System_Boolean_Invoke(
            reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Boolean*>(self->onValueChanged), self->m_IsOn,
            TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Boolean>::Invoke(System.Boolean)));
    }
}

TV_BODY(KorvaEngine_UI_Toggle_PlayEffect)
{
    TV_METHOD_INIT(KorvaEngine_UI_Toggle_PlayEffect);
    (void)method;
    if (ToggleIsNull(self->graphic, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    // Fades to alpha 1 when on and 0 when off, over 0.1 or at once. OnDidApplyAnimationProperties
    // relies on these two end values to read the shown state back.
    korva_api::CallVirtual<void>(self->graphic,
                                 TV_METHOD(KorvaEngine.UI.Graphic::CrossFadeAlpha(System.Single, System.Single, System.Boolean)),
                                 self->m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

TV_BODY(KorvaEngine_UI_Toggle_Start)
{
    TV_METHOD_INIT(KorvaEngine_UI_Toggle_Start);
    (void)method;
    PlayEffect(self, true, TV_METHOD(KorvaEngine.UI.Toggle::PlayEffect(System.Boolean)));
}

// Shared by click and submit. A toggle that is inactive or not interactable ignores both, while
// code that uses the setter is not held back by this test.
TV_BODY(KorvaEngine_UI_Toggle_InternalToggle)
{
    TV_METHOD_INIT(KorvaEngine_UI_Toggle_InternalToggle);
    (void)method;
    if (!ToggleIsActive(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())) ||
        !korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.UI.Selectable::IsInteractable())))
        return;
    SetIsOn(self, !self->m_IsOn, TV_METHOD(KorvaEngine.UI.Toggle::set_isOn(System.Boolean)));
}

TV_BODY(KorvaEngine_UI_Toggle_OnPointerClick)
{
    TV_METHOD_INIT(KorvaEngine_UI_Toggle_OnPointerClick);
    (void)method;
    if (eventData == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Button 0 is the left one; clicks with the others leave the state alone.
    if (KorvaEngine_EventSystems_PointerEventData_get_button(eventData,
                                                             TV_METHOD(KorvaEngine.EventSystems.PointerEventData::get_button())) != 0)
        return;
    KorvaEngine_UI_Toggle_InternalToggle(self, TV_METHOD(KorvaEngine.UI.Toggle::InternalToggle()));
}

TV_BODY(KorvaEngine_UI_Toggle_OnSubmit)
{
    TV_METHOD_INIT(KorvaEngine_UI_Toggle_OnSubmit);
    (void)method;
    (void)eventData;
    KorvaEngine_UI_Toggle_InternalToggle(self, TV_METHOD(KorvaEngine.UI.Toggle::InternalToggle()));
}

TV_BODY(KorvaEngine_UI_Toggle_KorvaEngine_UI_ICanvasElement_get_transform)
{
    TV_METHOD_INIT(KorvaEngine_UI_Toggle_KorvaEngine_UI_ICanvasElement_get_transform);
    (void)method;
    return KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                               TV_METHOD(KorvaEngine.Component::get_transform()));
}

TV_BODY(KorvaEngine_UI_Toggle_KorvaEngine_UI_ICanvasElement_IsDestroyed)
{
    TV_METHOD_INIT(KorvaEngine_UI_Toggle_KorvaEngine_UI_ICanvasElement_IsDestroyed);
    (void)method;
    return KorvaEngine_EventSystems_UIBehaviour_IsDestroyed(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                                            TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsDestroyed()));
}

// ---- ToggleGroup -------------------------------------------------------------------------

// m_Toggles = new List<Toggle>();
TV_BODY(KorvaEngine_UI_ToggleGroup_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_ToggleGroup_ctor);
    (void)method;
    TarvicObject* toggles = tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Toggle>));
    // New only creates the object, so the list's own constructor has to be called by name before
    // the list is used.
    Call<void>(TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Toggle>), ".ctor", 0, toggles);
    self->m_Toggles = reinterpret_cast<decltype(self->m_Toggles)>(toggles);
    KorvaEngine_EventSystems_UIBehaviour_ctor(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                              TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::.ctor()));
}

TV_BODY(KorvaEngine_UI_ToggleGroup_get_allowSwitchOff)
{
    (void)method;
    return self->m_AllowSwitchOff;
}

// Only stores the flag. Turning it off while no toggle is on switches none on; the rule takes
// effect the next time a toggle is switched off.
TV_BODY(KorvaEngine_UI_ToggleGroup_set_allowSwitchOff)
{
    (void)method;
    self->m_AllowSwitchOff = value;
}

TV_BODY(KorvaEngine_UI_ToggleGroup_ValidateToggleIsInGroup)
{
    TV_METHOD_INIT(KorvaEngine_UI_ToggleGroup_ValidateToggleIsInGroup);
    (void)method;
    // A null toggle fails the first test and is reported in the same way as one that is not in the
    // list.
    if (!ToggleIsNull(toggle, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))) &&
        Call<bool>(TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Toggle>), "Contains", 1, self->m_Toggles,
                   static_cast<void*>(toggle)))
        return;
    System_String* text = System_String_Format_String_Object_Object(
        TV_STR("Toggle {0} is not registered with the toggle group {1}"), reinterpret_cast<System_Object*>(toggle),
        reinterpret_cast<System_Object*>(self), TV_METHOD(System.String::Format(System.String, System.Object, System.Object)));
    // The exception helper takes a C string, so the managed text is copied to UTF-8 in a local
    // that outlives the call.
    const std::string message = tarvic::vm::String::ToUtf8(reinterpret_cast<TarvicString*>(text));
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException("", message.c_str()));
}

// Switches off every listed toggle but the given one. The caller must already have stored that
// toggle as on: otherwise, in a group without m_AllowSwitchOff, the others would find none on and
// turn themselves back on.
TV_BODY(KorvaEngine_UI_ToggleGroup_NotifyToggleOn)
{
    TV_METHOD_INIT(KorvaEngine_UI_ToggleGroup_NotifyToggleOn);
    (void)method;
    KorvaEngine_UI_ToggleGroup_ValidateToggleIsInGroup(
        self, toggle, TV_METHOD(KorvaEngine.UI.ToggleGroup::ValidateToggleIsInGroup(KorvaEngine.UI.Toggle)));
    // The count is read again on each pass, since setting a toggle sends its event and a listener
    // may change the list.
    for (int32_t i = 0; i < ToggleCount(self, TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Toggle>)); ++i)
    {
        KorvaEngine_UI_Toggle* other = ToggleAt(self, i, TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Toggle>));
        if (other == toggle)
            continue;
        SetIsOn(other, false, TV_METHOD(KorvaEngine.UI.Toggle::set_isOn(System.Boolean)));
    }
}

// Leaves the toggle's state alone and picks no replacement, so a group can be left with none on. A
// toggle that is not listed is ignored, which lets SetToggleGroup call this for one already taken
// out on disable.
TV_BODY(KorvaEngine_UI_ToggleGroup_UnregisterToggle)
{
    TV_METHOD_INIT(KorvaEngine_UI_ToggleGroup_UnregisterToggle);
    (void)method;
    if (Call<bool>(TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Toggle>), "Contains", 1, self->m_Toggles,
                   static_cast<void*>(toggle)))
        Call<bool>(TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Toggle>), "Remove", 1, self->m_Toggles,
                   static_cast<void*>(toggle));
}

TV_BODY(KorvaEngine_UI_ToggleGroup_RegisterToggle)
{
    TV_METHOD_INIT(KorvaEngine_UI_ToggleGroup_RegisterToggle);
    (void)method;
    // Keeps each toggle in the list once, so a single Remove is enough to take it out.
    if (!Call<bool>(TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Toggle>), "Contains", 1, self->m_Toggles,
                    static_cast<void*>(toggle)))
        Call<void>(TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Toggle>), "Add", 1, self->m_Toggles, static_cast<void*>(toggle));
}

// The first toggle found on, compared with none by the engine's inequality.
TV_BODY(KorvaEngine_UI_ToggleGroup_AnyTogglesOn)
{
    TV_METHOD_INIT(KorvaEngine_UI_ToggleGroup_AnyTogglesOn);
    (void)method;
    KorvaEngine_UI_Toggle* found = nullptr;
    for (int32_t i = 0; i < ToggleCount(self, TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Toggle>)) && found == nullptr; ++i)
    {
        KorvaEngine_UI_Toggle* toggle = ToggleAt(self, i, TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Toggle>));
        if (toggle == nullptr)
            tarvic::vm::Exception::RaiseNullReferenceException();
        if (toggle->m_IsOn)
            found = toggle;
    }
    return !ToggleIsNull(found, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)));
}

// Reads no toggle yet: the returned sequence holds the group and looks at the list only when it is
// stepped.
TV_BODY(KorvaEngine_UI_ToggleGroup_ActiveToggles)
{
    TV_METHOD_INIT(KorvaEngine_UI_ToggleGroup_ActiveToggles);
    (void)method;
    auto* sequence = reinterpret_cast<KorvaEngine_UI_ToggleGroupActiveToggles*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.ToggleGroupActiveToggles)));
    KorvaEngine_UI_ToggleGroupActiveToggles_ctor(sequence, self,
                                                 TV_METHOD(KorvaEngine.UI.ToggleGroupActiveToggles::.ctor(KorvaEngine.UI.ToggleGroup)));
    return reinterpret_cast<decltype(KorvaEngine_UI_ToggleGroup_ActiveToggles(nullptr, nullptr))>(sequence);
}

TV_BODY(KorvaEngine_UI_ToggleGroup_SetAllTogglesOff)
{
    TV_METHOD_INIT(KorvaEngine_UI_ToggleGroup_SetAllTogglesOff);
    (void)method;
    const bool oldAllowSwitchOff = self->m_AllowSwitchOff;
    // Without this, Set would turn the last toggle back on. With only A on, A goes off,
    // AnyTogglesOn finds none, and a false flag would restore A.
    self->m_AllowSwitchOff = true;
    for (int32_t i = 0; i < ToggleCount(self, TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Toggle>)); ++i)
        SetIsOn(ToggleAt(self, i, TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Toggle>)), false,
                TV_METHOD(KorvaEngine.UI.Toggle::set_isOn(System.Boolean)));
    // Puts the caller's setting back only after the loop, as each setter call reads the flag.
    self->m_AllowSwitchOff = oldAllowSwitchOff;
}

// ---- ToggleGroupActiveToggles ------------------------------------------------------------

TV_BODY(KorvaEngine_UI_ToggleGroupActiveToggles_ctor)
{
    (void)method;
    self->m_Group = group;
    // State 0 means not started, 1 means under way and -1 means finished or disposed.
    self->m_State = 0;
}

// The sequence is its own enumerator and keeps a single position, so a new walk needs a new call
// of ActiveToggles.
TV_BODY(KorvaEngine_UI_ToggleGroupActiveToggles_GetEnumerator)
{
    (void)method;
    return reinterpret_cast<decltype(KorvaEngine_UI_ToggleGroupActiveToggles_GetEnumerator(nullptr, nullptr))>(self);
}

TV_BODY(KorvaEngine_UI_ToggleGroupActiveToggles_System_Collections_IEnumerable_GetEnumerator)
{
    (void)method;
    return reinterpret_cast<System_Object*>(self);
}

// Each step reads the list as it is then, so toggles switched between steps
// are seen.
TV_BODY(KorvaEngine_UI_ToggleGroupActiveToggles_MoveNext)
{
    TV_METHOD_INIT(KorvaEngine_UI_ToggleGroupActiveToggles_MoveNext);
    (void)method;
    // Tested before the group, so a finished or disposed sequence returns false even when its
    // group is null.
    if (self->m_State < 0)
        return false;
    if (self->m_Group == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    if (self->m_State == 0)
        self->m_Index = 0;
    self->m_State = 1;
    while (self->m_Index < ToggleCount(self->m_Group, TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Toggle>)))
    {
        // The index moves on before the toggle is tested, so the next step resumes behind the one
        // returned. For on, off, on the steps return entry 0, then entry 2, then false.
        KorvaEngine_UI_Toggle* toggle =
            ToggleAt(self->m_Group, self->m_Index++, TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Toggle>));
        if (toggle == nullptr)
            tarvic::vm::Exception::RaiseNullReferenceException();
        if (toggle->m_IsOn)
        {
            self->m_Current = toggle;
            return true;
        }
    }
    // Marks the end for good: a toggle switched on later is not picked up by further steps.
    self->m_State = -1;
    self->m_Current = nullptr;
    return false;
}

TV_BODY(KorvaEngine_UI_ToggleGroupActiveToggles_get_Current)
{
    (void)method;
    return self->m_Current;
}

TV_BODY(KorvaEngine_UI_ToggleGroupActiveToggles_System_Collections_IEnumerator_get_Current)
{
    (void)method;
    return reinterpret_cast<System_Object*>(self->m_Current);
}

// Raises an exception in every state, even before the first step.
TV_BODY(KorvaEngine_UI_ToggleGroupActiveToggles_Reset)
{
    (void)self;
    (void)method;
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetNotSupportedException("An active-toggles sequence cannot be reset."));
}

TV_BODY(KorvaEngine_UI_ToggleGroupActiveToggles_Dispose)
{
    (void)method;
    // The next MoveNext returns false without reading the group or its list.
    self->m_State = -1;
}
