// Bodies of the scrollbar and its click-repeat routine, written as converted
// code calls its callees.

#include "Converted/KorvaEngine.UI/controls/ValueControls.h"
#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
namespace vc = ui_value_controls;
using BarSelf = KorvaEngine_UI_Scrollbar;

// The cast changes only the pointer's type, so it relies on the scrollbar's record beginning with
// the selectable's fields. The base constructor and the base handlers are all reached through it.
KorvaEngine_UI_Selectable* BarBase(BarSelf* self)
{
    return reinterpret_cast<KorvaEngine_UI_Selectable*>(self);
}

// Directions 1 and 3 run backwards: UpdateVisuals then puts value 0 at the high end of the bar.
// UpdateDrag and the click-repeat routine have to agree with this test.
bool BarReversed(BarSelf* self)
{
    return self->m_Direction == 1 || self->m_Direction == 3;
}

// Gives 0 for x and 1 for y, the index that vc::Component takes. Any direction other than 0 or 1
// counts as vertical, so an out-of-range number does too.
int32_t BarAxisOf(BarSelf* self)
{
    return self->m_Direction == 0 || self->m_Direction == 1 ? 0 : 1;
}

// Half to even, as the engine's rounding.
float BarStepped(BarSelf* self, vc::Method round)
{
    // Step counts of 0 and 1 mean a continuous bar. The test also keeps the divisor below from
    // being 0 when the count is 1.
    if (self->m_NumberOfSteps > 1)
    {
        // Five steps make four intervals: 0.3 * 4 = 1.2 rounds to 1 and gives 0.25. A tie goes to
        // the even step, so 0.125 * 4 = 0.5 rounds to 0 and 0.375 * 4 = 1.5 rounds to 2.
        const float steps = float(self->m_NumberOfSteps - 1);
        return KorvaEngine_Mathf_Round(self->m_Value * steps, round) / steps;
    }
    return self->m_Value;
}
} // namespace

// Adds nothing of its own to the single-argument float event; it only runs that constructor.
TV_BODY(KorvaEngine_UI_Scrollbar_ScrollEvent_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_ScrollEvent_ctor);
    (void)method;
    KorvaEngine_Events_KorvaEvent_System_Single_ctor(reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Single*>(self),
                                                     TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Single>::.ctor()));
}

// m_Size = 0.2; m_OnValueChanged = new ScrollEvent();
TV_BODY(KorvaEngine_UI_Scrollbar_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_ctor);
    (void)method;
    self->m_Size = 0.2f;
    // Object::New is followed by an explicit constructor call, and the event is stored in the bar
    // only once that has run.
    auto* onValueChanged =
        reinterpret_cast<KorvaEngine_UI_Scrollbar_ScrollEvent*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.Scrollbar + ScrollEvent)));
    KorvaEngine_UI_Scrollbar_ScrollEvent_ctor(onValueChanged, TV_METHOD(KorvaEngine.UI.Scrollbar + ScrollEvent::.ctor()));
    self->m_OnValueChanged = onValueChanged;
    // Comes last because C# field initialisers run before the base constructor, so anything
    // reached from there already finds the size and the event set.
    KorvaEngine_UI_Selectable_ctor(BarBase(self), TV_METHOD(KorvaEngine.UI.Selectable::.ctor()));
}

TV_BODY(KorvaEngine_UI_Scrollbar_cctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_cctor);
    (void)method;
    KorvaEngine_UI_ValueControlCalls_Fill(TV_METHOD(KorvaEngine.UI.ValueControlCalls::Fill()));
}

TV_BODY(KorvaEngine_UI_Scrollbar_get_handleRect)
{
    (void)method;
    return self->m_HandleRect;
}

// A handle equal to the present one changes nothing. A new one may sit under another parent, so
// both the container and the anchors are worked out again.
TV_BODY(KorvaEngine_UI_Scrollbar_set_handleRect)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_set_handleRect);
    (void)method;
    if (KorvaEngine_UI_SetPropertyUtility_SetClass_Object(
            reinterpret_cast<System_Object**>(&self->m_HandleRect), reinterpret_cast<System_Object*>(value),
            TV_METHOD(KorvaEngine.UI.SetPropertyUtility::SetClass<System.Object>(System.Object&, System.Object))))
    {
        // Has to precede UpdateVisuals, which tests m_ContainerRect and would otherwise go by the
        // former handle's parent.
        KorvaEngine_UI_Scrollbar_UpdateCachedReferences(self, TV_METHOD(KorvaEngine.UI.Scrollbar::UpdateCachedReferences()));
        KorvaEngine_UI_Scrollbar_UpdateVisuals(self, TV_METHOD(KorvaEngine.UI.Scrollbar::UpdateVisuals()));
    }
}

TV_BODY(KorvaEngine_UI_Scrollbar_get_direction)
{
    (void)method;
    return self->m_Direction;
}

// Moves the handle's anchors to the new direction but leaves the bar's own rectangle as it is;
// SetDirection is the call that can also flip the layout. The number is stored without a range
// check.
TV_BODY(KorvaEngine_UI_Scrollbar_set_direction)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_set_direction);
    (void)method;
    if (self->m_Direction == value)
        return;
    self->m_Direction = value;
    KorvaEngine_UI_Scrollbar_UpdateVisuals(self, TV_METHOD(KorvaEngine.UI.Scrollbar::UpdateVisuals()));
}

TV_BODY(KorvaEngine_UI_Scrollbar_get_value)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_get_value);
    (void)method;
    return BarStepped(self, TV_METHOD(KorvaEngine.Mathf::Round(System.Single)));
}

TV_BODY(KorvaEngine_UI_Scrollbar_set_value)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_set_value);
    (void)method;
    KorvaEngine_UI_Scrollbar_Set_Single_Boolean(self, value, true, TV_METHOD(KorvaEngine.UI.Scrollbar::Set(System.Single, System.Boolean)));
}

TV_BODY(KorvaEngine_UI_Scrollbar_get_size)
{
    (void)method;
    return self->m_Size;
}

TV_BODY(KorvaEngine_UI_Scrollbar_set_size)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_set_size);
    (void)method;
    // The size is clamped before it is compared, so assigning 1.5 to a bar of size 1 counts as no
    // change. A new size moves the anchors but raises no value event.
    if (KorvaEngine_UI_SetPropertyUtility_SetStruct_Single(
            &self->m_Size, KorvaEngine_Mathf_ClampUnit(value, TV_METHOD(KorvaEngine.Mathf::ClampUnit(System.Single))),
            TV_METHOD(KorvaEngine.UI.SetPropertyUtility::SetStruct<System.Single>(System.Single&, System.Single))))
        KorvaEngine_UI_Scrollbar_UpdateVisuals(self, TV_METHOD(KorvaEngine.UI.Scrollbar::UpdateVisuals()));
}

TV_BODY(KorvaEngine_UI_Scrollbar_get_numberOfSteps)
{
    (void)method;
    return self->m_NumberOfSteps;
}

TV_BODY(KorvaEngine_UI_Scrollbar_set_numberOfSteps)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_set_numberOfSteps);
    (void)method;
    if (KorvaEngine_UI_SetPropertyUtility_SetStruct_Int32(
            &self->m_NumberOfSteps, value,
            TV_METHOD(KorvaEngine.UI.SetPropertyUtility::SetStruct<System.Int32>(System.Int32&, System.Int32))))
    {
        // Feeds the stored value back in so that it is measured against the new steps. Going from
        // a continuous bar at 0.3 to five steps compares 0.3 with 0.25 and sends 0.25 to the
        // listeners.
        KorvaEngine_UI_Scrollbar_Set_Single_Boolean(self, self->m_Value, true,
                                                    TV_METHOD(KorvaEngine.UI.Scrollbar::Set(System.Single, System.Boolean)));
        // Still needed after Set, which returns early when the stored value equals the stepped
        // one. With 0.5 stored, four steps show the handle at 0.667 and three steps at 0.5, and
        // only this call moves it.
        KorvaEngine_UI_Scrollbar_UpdateVisuals(self, TV_METHOD(KorvaEngine.UI.Scrollbar::UpdateVisuals()));
    }
}

TV_BODY(KorvaEngine_UI_Scrollbar_get_onValueChanged)
{
    (void)method;
    return self->m_OnValueChanged;
}

// Replaces the whole event object, so listeners added to the former one are not carried over.
TV_BODY(KorvaEngine_UI_Scrollbar_set_onValueChanged)
{
    (void)method;
    self->m_OnValueChanged = value;
}

TV_BODY(KorvaEngine_UI_Scrollbar_get_stepSize)
{
    (void)method;
    // One interval of the stepped bar, for example 0.25 with five steps; a continuous bar moves by
    // a tenth. OnMove passes this on as the distance of one move.
    return self->m_NumberOfSteps > 1 ? 1.0f / float(self->m_NumberOfSteps - 1) : 0.1f;
}

// Empty because the handle is placed directly by UpdateVisuals whenever something changes, which
// leaves no work for a canvas rebuild. The two completion callbacks below are empty for the same
// reason.
TV_BODY(KorvaEngine_UI_Scrollbar_Rebuild)
{
    (void)self;
    (void)executing;
    (void)method;
}

TV_BODY(KorvaEngine_UI_Scrollbar_LayoutComplete)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_UI_Scrollbar_GraphicUpdateComplete)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_UI_Scrollbar_OnEnable)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_OnEnable);
    (void)method;
    KorvaEngine_UI_Selectable_OnEnable(BarBase(self), TV_METHOD(KorvaEngine.UI.Selectable::OnEnable()));
    // The container must be known before Set and UpdateVisuals run, since placing the handle
    // depends on it.
    KorvaEngine_UI_Scrollbar_UpdateCachedReferences(self, TV_METHOD(KorvaEngine.UI.Scrollbar::UpdateCachedReferences()));
    // Passes the stored value through the clamp without raising the event, so that enabling a bar
    // does not look like a change by the user.
    KorvaEngine_UI_Scrollbar_Set_Single_Boolean(self, self->m_Value, false,
                                                TV_METHOD(KorvaEngine.UI.Scrollbar::Set(System.Single, System.Boolean)));
    // Set skips the drawing when the stored value already equals its stepped form. This call
    // places the handle in that case too and refills the tracker that OnDisable cleared.
    KorvaEngine_UI_Scrollbar_UpdateVisuals(self, TV_METHOD(KorvaEngine.UI.Scrollbar::UpdateVisuals()));
}

TV_BODY(KorvaEngine_UI_Scrollbar_OnDisable)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_OnDisable);
    (void)method;
    // Drops the anchor tracking that UpdateVisuals set up; the next OnEnable sets it up again.
    vc::ClearTracker(&self->m_Tracker);
    KorvaEngine_UI_Selectable_OnDisable(BarBase(self), TV_METHOD(KorvaEngine.UI.Selectable::OnDisable()));
}

TV_BODY(KorvaEngine_UI_Scrollbar_UpdateCachedReferences)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_UpdateCachedReferences);
    (void)method;
    // Cleared first so that a bar without a handle ends with null. UpdateVisuals and the drag
    // methods take that null as the sign that there is nothing to move.
    self->m_ContainerRect = nullptr;
    if (!vc::IsNull(self->m_HandleRect))
        self->m_ContainerRect = vc::ParentRect(vc::TransformOf(self->m_HandleRect), TV_CLASS(KorvaEngine.RectTransform));
}

TV_BODY(KorvaEngine_UI_Scrollbar_Set_Single)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_Set_Single);
    (void)method;
    KorvaEngine_UI_Scrollbar_Set_Single_Boolean(self, input, true, TV_METHOD(KorvaEngine.UI.Scrollbar::Set(System.Single, System.Boolean)));
}

// With steps a call can raise the event although the stepped value stays,
// or store a new value silently: the old stored value meets the new stepped one.
TV_BODY(KorvaEngine_UI_Scrollbar_Set_Single_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_Set_Single_Boolean);
    (void)method;
    const float currentValue = self->m_Value;
    // The clamped input is stored unrounded, so a later change of the step count starts from the
    // full value. BarStepped reads this field, which is why the store comes first.
    self->m_Value = KorvaEngine_Mathf_ClampUnit(input, TV_METHOD(KorvaEngine.Mathf::ClampUnit(System.Single)));
    const float stepped = BarStepped(self, TV_METHOD(KorvaEngine.Mathf::Round(System.Single)));
    // With five steps and 0.25 stored, an input of 0.3 steps to 0.25 and ends here with 0.3
    // stored. A second 0.3 then compares 0.3 with 0.25 and goes on to the event.
    if (currentValue == stepped)
        return;
    // The handle is moved before the listeners run, so they find the bar already showing the new
    // value.
    KorvaEngine_UI_Scrollbar_UpdateVisuals(self, TV_METHOD(KorvaEngine.UI.Scrollbar::UpdateVisuals()));
    if (sendCallback)
        vc::InvokeFloat(self->m_OnValueChanged, stepped);
}

TV_BODY(KorvaEngine_UI_Scrollbar_OnRectTransformDimensionsChange)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_OnRectTransformDimensionsChange);
    (void)method;
    KorvaEngine_EventSystems_UIBehaviour_OnRectTransformDimensionsChange(
        reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
        TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::OnRectTransformDimensionsChange()));
    // An inactive bar is left alone here, because OnEnable places the handle anyway.
    if (vc::IsActive(self))
        KorvaEngine_UI_Scrollbar_UpdateVisuals(self, TV_METHOD(KorvaEngine.UI.Scrollbar::UpdateVisuals()));
}

TV_BODY(KorvaEngine_UI_Scrollbar_get_axis)
{
    (void)method;
    return BarAxisOf(self);
}

TV_BODY(KorvaEngine_UI_Scrollbar_get_reverseValue)
{
    (void)method;
    return BarReversed(self);
}

// The handle spans the whole bar across the axis.
TV_BODY(KorvaEngine_UI_Scrollbar_UpdateVisuals)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_UpdateVisuals);
    (void)method;
    // Done before the container test, so a bar that has lost its handle does not keep tracking the
    // old one.
    vc::ClearTracker(&self->m_Tracker);
    if (vc::IsNull(self->m_ContainerRect))
        return;
    vc::TrackAnchors(&self->m_Tracker, self, self->m_HandleRect);
    KorvaEngine_Vector2 min{0.0f, 0.0f}, max{1.0f, 1.0f};
    // The value covers only the room the handle leaves free. Value 0.5 with size 0.2 gives 0.5 *
    // 0.8 = 0.4, so the handle spans 0.4 to 0.6 along the axis.
    const float moved = BarStepped(self, TV_METHOD(KorvaEngine.Mathf::Round(System.Single))) * (1.0f - self->m_Size);
    const int32_t axis = BarAxisOf(self);
    if (BarReversed(self))
    {
        // Mirrored from the far end: value 0.25 with size 0.2 gives moved = 0.2 and a span of 0.6
        // to 0.8. Value 0 rests at 0.8 to 1.
        vc::Component(min, axis) = 1.0f - moved - self->m_Size;
        vc::Component(max, axis) = 1.0f - moved;
    }
    else
    {
        vc::Component(min, axis) = moved;
        vc::Component(max, axis) = moved + self->m_Size;
    }
    vc::WriteAnchors(self->m_HandleRect, min, max);
}

TV_BODY(KorvaEngine_UI_Scrollbar_UpdateDrag)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_UpdateDrag);
    (void)method;
    vc::NotNull(eventData);
    // Only button 0 drags. The container test also guards the handle reads below, as the container
    // is cached from the handle's parent.
    if (KorvaEngine_EventSystems_PointerEventData_get_button(eventData, vc::V().button) != 0 || vc::IsNull(self->m_ContainerRect))
        return;
    KorvaEngine_Vector2 local{};
    // If the pointer cannot be mapped onto the container, the value stays where it was.
    if (!vc::ToLocal(self->m_ContainerRect, eventData, vc::PressCamera(eventData), &local))
        return;
    const KorvaEngine_Rect container =
        KorvaEngine_RectTransform_get_rect(self->m_ContainerRect, TV_METHOD(KorvaEngine.RectTransform::get_rect()));
    const KorvaEngine_Rect handle =
        KorvaEngine_RectTransform_get_rect(self->m_HandleRect, TV_METHOD(KorvaEngine.RectTransform::get_rect()));
    const KorvaEngine_Vector2 sizeDelta =
        KorvaEngine_RectTransform_get_sizeDelta(self->m_HandleRect, TV_METHOD(KorvaEngine.RectTransform::get_sizeDelta()));
    // Finds where the low edge of the handle's anchors should go. With a container from -50 to 50,
    // a handle 20 wide, no size delta, no grab offset and the pointer at 10, x is 10 + 50 - 10 =
    // 50.
    const KorvaEngine_Vector2 corner{local.x - self->m_Offset.x - container.m_XMin - (handle.m_Width - sizeDelta.x) * 0.5f,
                                     local.y - self->m_Offset.y - container.m_YMin - (handle.m_Height - sizeDelta.y) * 0.5f};
    const float remaining = (BarAxisOf(self) == 0 ? container.m_Width : container.m_Height) * (1.0f - self->m_Size);
    // A handle of size 1 has no room to travel, and leaving here avoids the division by 0. The
    // negated form also stops on NaN.
    if (!(remaining > 0.0f))
        return;
    float value = 0.0f;
    // Turns the position into a share of the travel. Following the numbers above with size 0.2, 50
    // / 80 gives 0.625 for direction 0 and 0.375 for direction 1. Pulling past an end gives values
    // outside 0 to 1, which Set clamps.
    switch (self->m_Direction)
    {
    case 0:
        value = corner.x / remaining;
        break;
    case 1:
        value = 1.0f - corner.x / remaining;
        break;
    case 2:
        value = corner.y / remaining;
        break;
    default:
        value = 1.0f - corner.y / remaining;
        break;
    }
    KorvaEngine_UI_Scrollbar_Set_Single_Boolean(self, value, true, TV_METHOD(KorvaEngine.UI.Scrollbar::Set(System.Single, System.Boolean)));
}

TV_BODY(KorvaEngine_UI_Scrollbar_MayDrag)
{
    (void)method;
    return vc::MayDrag(self, eventData);
}

// The grab point is kept as its offset from the handle's centre.
TV_BODY(KorvaEngine_UI_Scrollbar_OnBeginDrag)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_OnBeginDrag);
    (void)method;
    // Cleared before the checks, so the click-repeat routine stops paging even when the drag
    // itself is turned down.
    self->isPointerDownAndNotDragging = false;
    if (!vc::MayDrag(self, eventData) || vc::IsNull(self->m_ContainerRect))
        return;
    // With a zero offset, a drag begun beside the handle brings the handle's centre to the
    // pointer.
    self->m_Offset = KorvaEngine_Vector2{0.0f, 0.0f};
    KorvaEngine_Vector2 local{};
    if (vc::PointerOver(self->m_HandleRect, eventData) && vc::ToLocal(self->m_HandleRect, eventData, vc::PressCamera(eventData), &local))
    {
        const KorvaEngine_Rect handle =
            KorvaEngine_RectTransform_get_rect(self->m_HandleRect, TV_METHOD(KorvaEngine.RectTransform::get_rect()));
        // A handle from -10 to 10 grabbed at 4 keeps an offset of 4. UpdateDrag subtracts it, so
        // the handle does not jump to centre itself under the pointer.
        self->m_Offset =
            KorvaEngine_Vector2{local.x - (handle.m_XMin + handle.m_Width * 0.5f), local.y - (handle.m_YMin + handle.m_Height * 0.5f)};
    }
}

TV_BODY(KorvaEngine_UI_Scrollbar_OnDrag)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_OnDrag);
    (void)method;
    if (vc::MayDrag(self, eventData) && !vc::IsNull(self->m_ContainerRect))
        KorvaEngine_UI_Scrollbar_UpdateDrag(self, eventData,
                                            TV_METHOD(KorvaEngine.UI.Scrollbar::UpdateDrag(KorvaEngine.EventSystems.PointerEventData)));
}

TV_BODY(KorvaEngine_UI_Scrollbar_OnPointerDown)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_OnPointerDown);
    (void)method;
    if (!vc::MayDrag(self, eventData))
        return;
    KorvaEngine_UI_Selectable_OnPointerDown(BarBase(self), eventData,
                                            TV_METHOD(KorvaEngine.UI.Selectable::OnPointerDown(KorvaEngine.EventSystems.PointerEventData)));
    // Must be set before the routine starts, because MoveNext finishes at the first step that
    // finds the flag false.
    self->isPointerDownAndNotDragging = true;
    // The coroutine is kept so that MoveNext can stop it when the press ends.
    self->m_PointerDownRepeat = KorvaEngine_MonoBehaviour_StartCoroutine_IEnumerator(
        reinterpret_cast<KorvaEngine_MonoBehaviour*>(self),
        reinterpret_cast<System_Object*>(KorvaEngine_UI_Scrollbar_ClickRepeat(
            self, eventData, TV_METHOD(KorvaEngine.UI.Scrollbar::ClickRepeat(KorvaEngine.EventSystems.PointerEventData)))),
        TV_METHOD(KorvaEngine.MonoBehaviour::StartCoroutine(System.Collections.IEnumerator)));
}

// Only builds the routine; no paging happens until MoveNext is called on it.
TV_BODY(KorvaEngine_UI_Scrollbar_ClickRepeat)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_ClickRepeat);
    (void)method;
    auto* routine =
        reinterpret_cast<KorvaEngine_UI_ScrollbarClickRepeat*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.ScrollbarClickRepeat)));
    KorvaEngine_UI_ScrollbarClickRepeat_ctor(
        routine, self, eventData,
        TV_METHOD(KorvaEngine.UI.ScrollbarClickRepeat::.ctor(KorvaEngine.UI.Scrollbar, KorvaEngine.EventSystems.PointerEventData)));
    return reinterpret_cast<System_Object*>(routine);
}

TV_BODY(KorvaEngine_UI_Scrollbar_OnPointerUp)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_OnPointerUp);
    (void)method;
    KorvaEngine_UI_Selectable_OnPointerUp(BarBase(self), eventData,
                                          TV_METHOD(KorvaEngine.UI.Selectable::OnPointerUp(KorvaEngine.EventSystems.PointerEventData)));
    // This is what ends the paging: the routine reads the flag at its next step and finishes.
    self->isPointerDownAndNotDragging = false;
}

TV_BODY(KorvaEngine_UI_Scrollbar_OnMove)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_OnMove);
    (void)method;
    // The shared helper gets the stepped value, not the stored one, together with the step size.
    // Whatever value it settles on goes through Set with the event on.
    vc::MoveAlongAxis(BarBase(self), eventData, BarAxisOf(self) == 0, BarReversed(self),
                      BarStepped(self, TV_METHOD(KorvaEngine.Mathf::Round(System.Single))),
                      KorvaEngine_UI_Scrollbar_get_stepSize(self, TV_METHOD(KorvaEngine.UI.Scrollbar::get_stepSize())),
                      [self, set = TV_METHOD(KorvaEngine.UI.Scrollbar::Set(System.Single, System.Boolean))](float value)
                      { KorvaEngine_UI_Scrollbar_Set_Single_Boolean(self, value, true, set); });
}

// Returning null keeps the selection on this bar, since Navigate ignores a missing target. That
// can happen only on a horizontal bar, where left and right may be wanted for the value.
TV_BODY(KorvaEngine_UI_Scrollbar_FindSelectableOnLeft)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_FindSelectableOnLeft);
    (void)method;
    if (vc::LeavesAxisToValue(BarBase(self), BarAxisOf(self) == 0))
        return nullptr;
    return KorvaEngine_UI_Selectable_FindSelectableOnLeft(BarBase(self), TV_METHOD(KorvaEngine.UI.Selectable::FindSelectableOnLeft()));
}

TV_BODY(KorvaEngine_UI_Scrollbar_FindSelectableOnRight)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_FindSelectableOnRight);
    (void)method;
    if (vc::LeavesAxisToValue(BarBase(self), BarAxisOf(self) == 0))
        return nullptr;
    return KorvaEngine_UI_Selectable_FindSelectableOnRight(BarBase(self), TV_METHOD(KorvaEngine.UI.Selectable::FindSelectableOnRight()));
}

// The vertical counterpart: up and down are held back only when the bar runs along axis 1.
TV_BODY(KorvaEngine_UI_Scrollbar_FindSelectableOnUp)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_FindSelectableOnUp);
    (void)method;
    if (vc::LeavesAxisToValue(BarBase(self), BarAxisOf(self) == 1))
        return nullptr;
    return KorvaEngine_UI_Selectable_FindSelectableOnUp(BarBase(self), TV_METHOD(KorvaEngine.UI.Selectable::FindSelectableOnUp()));
}

TV_BODY(KorvaEngine_UI_Scrollbar_FindSelectableOnDown)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_FindSelectableOnDown);
    (void)method;
    if (vc::LeavesAxisToValue(BarBase(self), BarAxisOf(self) == 1))
        return nullptr;
    return KorvaEngine_UI_Selectable_FindSelectableOnDown(BarBase(self), TV_METHOD(KorvaEngine.UI.Selectable::FindSelectableOnDown()));
}

TV_BODY(KorvaEngine_UI_Scrollbar_OnInitializePotentialDrag)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_OnInitializePotentialDrag);
    (void)self;
    (void)method;
    vc::NotNull(eventData);
    // Switches the drag threshold off for this press, so that small movements already move the
    // handle.
    KorvaEngine_EventSystems_PointerEventData_set_useDragThreshold(
        eventData, false, TV_METHOD(KorvaEngine.EventSystems.PointerEventData::set_useDragThreshold(System.Boolean)));
}

TV_BODY(KorvaEngine_UI_Scrollbar_SetDirection)
{
    TV_METHOD_INIT(KorvaEngine_UI_Scrollbar_SetDirection);
    (void)method;
    // Axis and reversal are both derived from m_Direction, so the old pair must be read before the
    // setter overwrites it. FlipForDirection needs old and new side by side.
    const int32_t oldAxis = BarAxisOf(self);
    const bool oldReversed = BarReversed(self);
    KorvaEngine_UI_Scrollbar_set_direction(self, direction,
                                           TV_METHOD(KorvaEngine.UI.Scrollbar::set_direction(KorvaEngine.UI.Scrollbar + Direction)));
    if (includeRectLayouts)
        vc::FlipForDirection(self, oldAxis, oldReversed, BarAxisOf(self), BarReversed(self));
}

TV_BODY(KorvaEngine_UI_Scrollbar_KorvaEngine_UI_ICanvasElement_get_transform)
{
    (void)method;
    return vc::TransformOf(self);
}

TV_BODY(KorvaEngine_UI_Scrollbar_KorvaEngine_UI_ICanvasElement_IsDestroyed)
{
    (void)method;
    return KorvaEngine_EventSystems_UIBehaviour_IsDestroyed(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                                            vc::V().isDestroyed);
}

// ---- ScrollbarClickRepeat ----------------------------------------------------------------

TV_BODY(KorvaEngine_UI_ScrollbarClickRepeat_ctor)
{
    (void)method;
    self->m_Bar = bar;
    self->m_EventData = eventData;
    // State 0 means not started, 1 means waiting for the next frame, and -1 means finished or
    // disposed.
    self->m_State = 0;
}

// Each step pages one handle length toward the pointer while the press
// holds outside the handle, then waits for the end of the frame.
TV_BODY(KorvaEngine_UI_ScrollbarClickRepeat_MoveNext)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollbarClickRepeat_MoveNext);
    (void)method;
    if (self->m_State < 0)
        return false;
    BarSelf* bar = self->m_Bar;
    vc::NotNull(bar);
    if (bar->isPointerDownAndNotDragging)
    {
        KorvaEngine_Vector2 local{};
        // While the pointer is over the handle no paging takes place, but the routine keeps
        // waiting and resumes if the pointer moves off with the press still held.
        if (!vc::PointerOver(bar->m_HandleRect, self->m_EventData) &&
            vc::ToLocal(bar->m_HandleRect, self->m_EventData, vc::PressCamera(self->m_EventData), &local))
        {
            const float along = vc::Component(local, BarAxisOf(bar));
            // The sign along the axis tells which side of the handle's local origin the pointer is
            // on. On a reversed bar the positive side holds the lower values.
            const bool lower = BarReversed(bar) ? along > 0.0f : along < 0.0f;
            const float value = BarStepped(bar, TV_METHOD(KorvaEngine.Mathf::Round(System.Single)));
            // Value 0.5 with size 0.2 goes to 0.3 or 0.7. Steps past either end are cut off by the
            // clamp in Set.
            KorvaEngine_UI_Scrollbar_Set_Single_Boolean(bar, lower ? value - bar->m_Size : value + bar->m_Size, true,
                                                        TV_METHOD(KorvaEngine.UI.Scrollbar::Set(System.Single, System.Boolean)));
        }
        self->m_Current = reinterpret_cast<System_Object*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.WaitForEndOfFrame)));
        self->m_State = 1;
        return true;
    }
    // Marked finished before the coroutine is stopped, so any further call returns false at the
    // top.
    self->m_State = -1;
    if (bar->m_PointerDownRepeat != nullptr)
        KorvaEngine_MonoBehaviour_StopCoroutine_Coroutine(reinterpret_cast<KorvaEngine_MonoBehaviour*>(bar), bar->m_PointerDownRepeat,
                                                          TV_METHOD(KorvaEngine.MonoBehaviour::StopCoroutine(KorvaEngine.Coroutine)));
    return false;
}

TV_BODY(KorvaEngine_UI_ScrollbarClickRepeat_get_Current)
{
    (void)method;
    return self->m_Current;
}

TV_BODY(KorvaEngine_UI_ScrollbarClickRepeat_Reset)
{
    (void)self;
    (void)method;
    // Reset raises an exception, as iterators generated for C# do; a new press builds a new
    // routine instead.
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetNotSupportedException("A click-repeat routine cannot be reset."));
}

TV_BODY(KorvaEngine_UI_ScrollbarClickRepeat_Dispose)
{
    (void)method;
    // Uses the finished state, so MoveNext returns false after disposal without touching the bar.
    self->m_State = -1;
}
