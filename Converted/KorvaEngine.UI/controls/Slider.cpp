// Bodies of the slider, written as converted code calls its callees.

#include <cmath>

#include "Converted/KorvaEngine.UI/controls/ValueControls.h"
#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
namespace vc = ui_value_controls;
using SliderSelf = KorvaEngine_UI_Slider;

// Image type for which progress is shown and read back through the image's fill amount. With
// another type, or with no image, the fill is driven through its rectangle's anchors instead.
constexpr int32_t kSliderImageFilled = 3;

// The cast relies on the Selectable part lying at the start of the slider's layout, so the same
// address serves both types. The base-class bodies called below depend on it.
KorvaEngine_UI_Selectable* SliderBase(SliderSelf* self)
{
    return reinterpret_cast<KorvaEngine_UI_Selectable*>(self);
}

// Together with SliderAxisOf this decodes m_Direction: 0 is axis 0 forward, 1 is axis 0 reversed,
// 2 is axis 1 forward, 3 is axis 1 reversed. Reversed means the value grows toward the low end of
// the axis, so positions are mirrored as 1 - n.
bool SliderReversed(SliderSelf* self)
{
    return self->m_Direction == 1 || self->m_Direction == 3;
}

// Returns the vector component to work on: 0 selects x and width, 1 selects y and height.
// Directions other than 0 and 1 fall to axis 1.
int32_t SliderAxisOf(SliderSelf* self)
{
    return self->m_Direction == 0 || self->m_Direction == 1 ? 0 : 1;
}

// The null test must come first because a fill rectangle need not carry an Image. In that case the
// answer is false and callers use the anchors.
bool SliderIsFilled(KorvaEngine_UI_Image* image, vc::Method imageType)
{
    return !vc::IsNull(image) && KorvaEngine_UI_Image_get_type(image, imageType) == kSliderImageFilled;
}
} // namespace

TV_BODY(KorvaEngine_UI_Slider_SliderEvent_ctor)
{
    // Bodies here that use TV_METHOD or TV_CLASS run this before anything else; the plain
    // accessors that use neither leave it out.
    TV_METHOD_INIT(KorvaEngine_UI_Slider_SliderEvent_ctor);
    (void)method;
    KorvaEngine_Events_KorvaEvent_System_Single_ctor(reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Single*>(self),
                                                     TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Single>::.ctor()));
}

// m_MaxValue = 1; m_OnValueChanged = new SliderEvent();
TV_BODY(KorvaEngine_UI_Slider_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_ctor);
    (void)method;
    // Field initialisers run ahead of the base constructor, as in C#, so code reached from
    // Selectable's constructor already finds the maximum and the event object in place.
    self->m_MaxValue = 1.0f;
    auto* onValueChanged =
        reinterpret_cast<KorvaEngine_UI_Slider_SliderEvent*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.Slider + SliderEvent)));
    KorvaEngine_UI_Slider_SliderEvent_ctor(onValueChanged, TV_METHOD(KorvaEngine.UI.Slider + SliderEvent::.ctor()));
    // Stored after its own constructor has run, so the field never exposes a half-built event.
    self->m_OnValueChanged = onValueChanged;
    KorvaEngine_UI_Selectable_ctor(SliderBase(self), TV_METHOD(KorvaEngine.UI.Selectable::.ctor()));
}

// Being the static constructor, this runs once for the type and not once per slider.
TV_BODY(KorvaEngine_UI_Slider_cctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_cctor);
    (void)method;
    KorvaEngine_UI_ValueControlCalls_Fill(TV_METHOD(KorvaEngine.UI.ValueControlCalls::Fill()));
}

TV_BODY(KorvaEngine_UI_Slider_get_fillRect)
{
    (void)method;
    return self->m_FillRect;
}

TV_BODY(KorvaEngine_UI_Slider_set_fillRect)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_set_fillRect);
    (void)method;
    // The setter reacts only when the helper reports a change, so assigning the same rectangle
    // again costs no lookup and no redraw.
    if (KorvaEngine_UI_SetPropertyUtility_SetClass_Object(
            reinterpret_cast<System_Object**>(&self->m_FillRect), reinterpret_cast<System_Object*>(value),
            TV_METHOD(KorvaEngine.UI.SetPropertyUtility::SetClass<System.Object>(System.Object&, System.Object))))
    {
        // The cache has to be refreshed before drawing: UpdateVisuals decides by the cached
        // container and image, and would otherwise pair the new rectangle with those of the old
        // one. A null rectangle clears both, which makes UpdateVisuals skip the fill.
        KorvaEngine_UI_Slider_UpdateCachedReferences(self, TV_METHOD(KorvaEngine.UI.Slider::UpdateCachedReferences()));
        KorvaEngine_UI_Slider_UpdateVisuals(self, TV_METHOD(KorvaEngine.UI.Slider::UpdateVisuals()));
    }
}

TV_BODY(KorvaEngine_UI_Slider_get_handleRect)
{
    (void)method;
    return self->m_HandleRect;
}

TV_BODY(KorvaEngine_UI_Slider_set_handleRect)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_set_handleRect);
    (void)method;
    if (KorvaEngine_UI_SetPropertyUtility_SetClass_Object(
            reinterpret_cast<System_Object**>(&self->m_HandleRect), reinterpret_cast<System_Object*>(value),
            TV_METHOD(KorvaEngine.UI.SetPropertyUtility::SetClass<System.Object>(System.Object&, System.Object))))
    {
        // Same order as for the fill: the container must belong to the new handle before the
        // anchors are written, and it also becomes the area UpdateDrag measures against.
        KorvaEngine_UI_Slider_UpdateCachedReferences(self, TV_METHOD(KorvaEngine.UI.Slider::UpdateCachedReferences()));
        KorvaEngine_UI_Slider_UpdateVisuals(self, TV_METHOD(KorvaEngine.UI.Slider::UpdateVisuals()));
    }
}

TV_BODY(KorvaEngine_UI_Slider_get_direction)
{
    (void)method;
    return self->m_Direction;
}

// Changes which axis and end the value is drawn from, while the value itself stays, so no event is
// raised. Rectangles are not turned or resized here; SetDirection offers that.
TV_BODY(KorvaEngine_UI_Slider_set_direction)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_set_direction);
    (void)method;
    if (self->m_Direction == value)
        return;
    self->m_Direction = value;
    KorvaEngine_UI_Slider_UpdateVisuals(self, TV_METHOD(KorvaEngine.UI.Slider::UpdateVisuals()));
}

TV_BODY(KorvaEngine_UI_Slider_get_minValue)
{
    (void)method;
    return self->m_MinValue;
}

TV_BODY(KorvaEngine_UI_Slider_set_minValue)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_set_minValue);
    (void)method;
    if (KorvaEngine_UI_SetPropertyUtility_SetStruct_Single(
            &self->m_MinValue, value,
            TV_METHOD(KorvaEngine.UI.SetPropertyUtility::SetStruct<System.Single>(System.Single&, System.Single))))
    {
        // Passing the stored value through Set again clamps it to the new bound, and raises the
        // event if that moves it. With value 1 and a minimum going from 0 to 2, the value becomes
        // 2 and listeners are told.
        korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Slider::Set(System.Single, System.Boolean)), self->m_Value, true);
        // Still needed after Set, which returns early when the value survives the clamp. A value
        // of 5 in 0 to 10 stays 5 when the minimum becomes 2, yet its relative position changes
        // and must be redrawn.
        KorvaEngine_UI_Slider_UpdateVisuals(self, TV_METHOD(KorvaEngine.UI.Slider::UpdateVisuals()));
    }
}

TV_BODY(KorvaEngine_UI_Slider_get_maxValue)
{
    (void)method;
    return self->m_MaxValue;
}

TV_BODY(KorvaEngine_UI_Slider_set_maxValue)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_set_maxValue);
    (void)method;
    if (KorvaEngine_UI_SetPropertyUtility_SetStruct_Single(
            &self->m_MaxValue, value,
            TV_METHOD(KorvaEngine.UI.SetPropertyUtility::SetStruct<System.Single>(System.Single&, System.Single))))
    {
        // Lowering the maximum from 10 to 5 with a value of 8 stores 5 and raises the event. The
        // new bound is already in the field, because ClampValue reads it from there.
        korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Slider::Set(System.Single, System.Boolean)), self->m_Value, true);
        KorvaEngine_UI_Slider_UpdateVisuals(self, TV_METHOD(KorvaEngine.UI.Slider::UpdateVisuals()));
    }
}

TV_BODY(KorvaEngine_UI_Slider_get_wholeNumbers)
{
    (void)method;
    return self->m_WholeNumbers;
}

TV_BODY(KorvaEngine_UI_Slider_set_wholeNumbers)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_set_wholeNumbers);
    (void)method;
    if (KorvaEngine_UI_SetPropertyUtility_SetStruct_Boolean(
            &self->m_WholeNumbers, value,
            TV_METHOD(KorvaEngine.UI.SetPropertyUtility::SetStruct<System.Boolean>(System.Boolean&, System.Boolean))))
    {
        // Switching to whole numbers rounds the stored value, so 2.6 becomes 3 and the event is
        // raised. Switching back does not restore the lost fraction.
        korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Slider::Set(System.Single, System.Boolean)), self->m_Value, true);
        KorvaEngine_UI_Slider_UpdateVisuals(self, TV_METHOD(KorvaEngine.UI.Slider::UpdateVisuals()));
    }
}

TV_BODY(KorvaEngine_UI_Slider_get_value)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_get_value);
    (void)method;
    // Rounds on reading as well, which covers a fraction that reached m_Value without passing
    // through ClampValue. The field itself is left unchanged.
    if (self->m_WholeNumbers)
        return KorvaEngine_Mathf_Round(self->m_Value, TV_METHOD(KorvaEngine.Mathf::Round(System.Single)));
    return self->m_Value;
}

// Goes through the virtual Set, so a subclass that overrides Set also sees plain assignments, and
// listeners are notified on a change.
TV_BODY(KorvaEngine_UI_Slider_set_value)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_set_value);
    (void)method;
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Slider::Set(System.Single, System.Boolean)), value, true);
}

TV_BODY(KorvaEngine_UI_Slider_get_normalizedValue)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_get_normalizedValue);
    (void)method;
    // Bounds that nearly coincide span no usable range to divide by, so the position is defined as
    // 0 whatever the value is.
    if (KorvaEngine_Mathf_Approximately(self->m_MinValue, self->m_MaxValue,
                                        TV_METHOD(KorvaEngine.Mathf::Approximately(System.Single, System.Single))))
        return 0.0f;
    // Read through the virtual getter rather than the field, so whole-number rounding and subclass
    // overrides show up in the drawn position.
    const float value = korva_api::CallVirtual<float>(self, TV_METHOD(KorvaEngine.UI.Slider::get_value()));
    return KorvaEngine_Mathf_InverseInterpolate(
        self->m_MinValue, self->m_MaxValue, value,
        TV_METHOD(KorvaEngine.Mathf::InverseInterpolate(System.Single, System.Single, System.Single)));
}

TV_BODY(KorvaEngine_UI_Slider_set_normalizedValue)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_set_normalizedValue);
    (void)method;
    // Limits the position before it is mapped, so a drag past either end stops at the bound. With
    // bounds 10 and 30, an input of 0.25 gives 10 + 20 * 0.25 = 15, and 1.4 is treated as 1 and
    // gives 30.
    const float t = KorvaEngine_Mathf_ClampUnit(value, TV_METHOD(KorvaEngine.Mathf::ClampUnit(System.Single)));
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Slider::set_value(System.Single)),
                                 self->m_MinValue + (self->m_MaxValue - self->m_MinValue) * t);
}

TV_BODY(KorvaEngine_UI_Slider_get_onValueChanged)
{
    (void)method;
    return self->m_OnValueChanged;
}

TV_BODY(KorvaEngine_UI_Slider_set_onValueChanged)
{
    (void)method;
    self->m_OnValueChanged = value;
}

// Distance of one navigation move. A range of 0 to 10 gives 1 and a range of 0 to 1 gives 0.1.
// Whole numbers need a full step, since a tenth of 0 to 4 is 0.4, and moving from 2 to 2.4 would
// round straight back to 2.
TV_BODY(KorvaEngine_UI_Slider_get_stepSize)
{
    (void)method;
    return self->m_WholeNumbers ? 1.0f : (self->m_MaxValue - self->m_MinValue) * 0.1f;
}

// This and the two completion callbacks below do nothing: the slider redraws directly through
// UpdateVisuals whenever its state changes and leaves no work for a canvas rebuild.
TV_BODY(KorvaEngine_UI_Slider_Rebuild)
{
    (void)self;
    (void)executing;
    (void)method;
}

TV_BODY(KorvaEngine_UI_Slider_LayoutComplete)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_UI_Slider_GraphicUpdateComplete)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_UI_Slider_OnEnable)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_OnEnable);
    (void)method;
    // The order matters: base first, then the cached containers, then the value, then the drawing.
    // UpdateVisuals skips parts whose container is null, so drawing before the lookup could leave
    // the slider unpositioned.
    KorvaEngine_UI_Selectable_OnEnable(SliderBase(self), TV_METHOD(KorvaEngine.UI.Selectable::OnEnable()));
    KorvaEngine_UI_Slider_UpdateCachedReferences(self, TV_METHOD(KorvaEngine.UI.Slider::UpdateCachedReferences()));
    // Brings a stored value that lies outside the bounds, or is fractional in whole-number mode,
    // into line without raising the event, because enabling is not a user change.
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Slider::Set(System.Single, System.Boolean)), self->m_Value, false);
    // Set draws nothing when the value was already valid, so this call guarantees a drawing after
    // enabling.
    KorvaEngine_UI_Slider_UpdateVisuals(self, TV_METHOD(KorvaEngine.UI.Slider::UpdateVisuals()));
}

TV_BODY(KorvaEngine_UI_Slider_OnDisable)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_OnDisable);
    (void)method;
    // Drops the anchor entries that UpdateVisuals registered. They are registered again by the
    // UpdateVisuals call in OnEnable.
    vc::ClearTracker(&self->m_Tracker);
    KorvaEngine_UI_Selectable_OnDisable(SliderBase(self), TV_METHOD(KorvaEngine.UI.Selectable::OnDisable()));
}

// The shown value is read back from the visuals before they are redrawn, so
// a change the animation made raises the event once.
TV_BODY(KorvaEngine_UI_Slider_OnDidApplyAnimationProperties)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_OnDidApplyAnimationProperties);
    (void)method;
    // Written straight to the field instead of through Set, which would redraw at once and
    // overwrite the old position that is read below.
    self->m_Value = KorvaEngine_UI_Slider_ClampValue(self, self->m_Value, TV_METHOD(KorvaEngine.UI.Slider::ClampValue(System.Single)));
    const float normalized = KorvaEngine_UI_Slider_get_normalizedValue(self, TV_METHOD(KorvaEngine.UI.Slider::get_normalizedValue()));
    // Starting from the current position means that a slider with neither container compares equal
    // at the end and raises no event.
    float oldNormalized = normalized;
    const int32_t axis = SliderAxisOf(self);
    if (!vc::IsNull(self->m_FillContainerRect))
    {
        // The branches mirror those in UpdateVisuals, and the two must change together: whichever
        // property carries the position there is the one to read here.
        if (SliderIsFilled(self->m_FillImage, TV_METHOD(KorvaEngine.UI.Image::get_type())))
            oldNormalized = KorvaEngine_UI_Image_get_fillAmount(self->m_FillImage, TV_METHOD(KorvaEngine.UI.Image::get_fillAmount()));
        else if (SliderReversed(self))
        {
            // A reversed fill spans from 1 - n to 1, so its position sits in the lower anchor. A
            // lower anchor of 0.7 reads back as 0.3.
            KorvaEngine_Vector2 min =
                KorvaEngine_RectTransform_get_anchorMin(self->m_FillRect, TV_METHOD(KorvaEngine.RectTransform::get_anchorMin()));
            oldNormalized = 1.0f - vc::Component(min, axis);
        }
        else
        {
            KorvaEngine_Vector2 max =
                KorvaEngine_RectTransform_get_anchorMax(self->m_FillRect, TV_METHOD(KorvaEngine.RectTransform::get_anchorMax()));
            oldNormalized = vc::Component(max, axis);
        }
    }
    else if (!vc::IsNull(self->m_HandleContainerRect))
    {
        // The handle is consulted only when there is no fill container. Its two anchors coincide
        // along the axis, so reading the lower one is enough.
        KorvaEngine_Vector2 min =
            KorvaEngine_RectTransform_get_anchorMin(self->m_HandleRect, TV_METHOD(KorvaEngine.RectTransform::get_anchorMin()));
        oldNormalized = SliderReversed(self) ? 1.0f - vc::Component(min, axis) : vc::Component(min, axis);
    }
    KorvaEngine_UI_Slider_UpdateVisuals(self, TV_METHOD(KorvaEngine.UI.Slider::UpdateVisuals()));
    // If the visuals still show 0.2 while the value now stands at 0.5, the event is raised with
    // the stored value, not the normalized one.
    if (oldNormalized != normalized)
    {
        vc::InvokeFloat(self->m_OnValueChanged, self->m_Value);
    }
}

// A rectangle without parent keeps its previous container.
TV_BODY(KorvaEngine_UI_Slider_UpdateCachedReferences)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_UpdateCachedReferences);
    (void)method;
    // Looks up what drawing and dragging need, so that they can test one cached container per
    // part. The container is the parent of the rectangle, the area its anchors are fractions of.
    if (!vc::IsNull(self->m_FillRect))
    {
        self->m_FillTransform = vc::TransformOf(self->m_FillRect);
        self->m_FillImage = reinterpret_cast<KorvaEngine_UI_Image*>(KorvaEngine_Component_GetComponent_Type(
            reinterpret_cast<KorvaEngine_Component*>(self->m_FillRect), korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.UI.Image)),
            TV_METHOD(KorvaEngine.Component::GetComponent(System.Type))));
        if (vc::HasParent(self->m_FillTransform))
            self->m_FillContainerRect = vc::ParentRect(self->m_FillTransform, TV_CLASS(KorvaEngine.RectTransform));
    }
    else
    {
        // Clearing the container is what switches the fill off for UpdateVisuals, UpdateDrag and
        // the read-back after animation.
        self->m_FillContainerRect = nullptr;
        self->m_FillImage = nullptr;
    }
    if (!vc::IsNull(self->m_HandleRect))
    {
        self->m_HandleTransform = vc::TransformOf(self->m_HandleRect);
        if (vc::HasParent(self->m_HandleTransform))
            self->m_HandleContainerRect = vc::ParentRect(self->m_HandleTransform, TV_CLASS(KorvaEngine.RectTransform));
    }
    else
        self->m_HandleContainerRect = nullptr;
}

TV_BODY(KorvaEngine_UI_Slider_ClampValue)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_ClampValue);
    (void)method;
    float value = input;
    if (value < self->m_MinValue)
        value = self->m_MinValue;
    else if (value > self->m_MaxValue)
        value = self->m_MaxValue;
    // Rounding follows the limits, so the limited value is what gets rounded. In 0 to 10, an input
    // of 5.4 passes both limits and becomes 5, while 12 is first cut to 10.
    if (self->m_WholeNumbers)
        value = KorvaEngine_Mathf_Round(value, TV_METHOD(KorvaEngine.Mathf::Round(System.Single)));
    return value;
}

// Shorthand that notifies listeners. It dispatches virtually, so an override of the two-argument
// form covers this one too.
TV_BODY(KorvaEngine_UI_Slider_Set_Single)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_Set_Single);
    (void)method;
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Slider::Set(System.Single, System.Boolean)), input, true);
}

// Central path for value changes: the property setters, dragging, navigation moves and OnEnable
// all arrive here, directly or through another setter.
TV_BODY(KorvaEngine_UI_Slider_Set_Single_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_Set_Single_Boolean);
    (void)method;
    const float value = KorvaEngine_UI_Slider_ClampValue(self, input, TV_METHOD(KorvaEngine.UI.Slider::ClampValue(System.Single)));
    // Compared after clamping, so pushing against a bound is silent. At 10 in a range of 0 to 10,
    // an input of 12 clamps to 10 and neither redraws nor notifies.
    if (self->m_Value == value)
        return;
    // Stored before drawing because UpdateVisuals takes no argument and derives the position from
    // this field. The event comes last, so listeners find the value and the visuals already
    // updated.
    self->m_Value = value;
    KorvaEngine_UI_Slider_UpdateVisuals(self, TV_METHOD(KorvaEngine.UI.Slider::UpdateVisuals()));
    if (sendCallback)
    {
        vc::InvokeFloat(self->m_OnValueChanged, value);
    }
}

TV_BODY(KorvaEngine_UI_Slider_OnRectTransformDimensionsChange)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_OnRectTransformDimensionsChange);
    (void)method;
    KorvaEngine_EventSystems_UIBehaviour_OnRectTransformDimensionsChange(
        reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
        TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::OnRectTransformDimensionsChange()));
    // An inactive slider is left alone; drawing it would register anchors again after OnDisable
    // had cleared the tracker.
    if (korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())))
        KorvaEngine_UI_Slider_UpdateVisuals(self, TV_METHOD(KorvaEngine.UI.Slider::UpdateVisuals()));
}

TV_BODY(KorvaEngine_UI_Slider_get_axis)
{
    (void)method;
    return SliderAxisOf(self);
}

TV_BODY(KorvaEngine_UI_Slider_get_reverseValue)
{
    (void)method;
    return SliderReversed(self);
}

TV_BODY(KorvaEngine_UI_Slider_UpdateVisuals)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_UpdateVisuals);
    (void)method;
    // Starts from an empty tracker on each pass, so entries do not pile up and a rectangle that is
    // no longer used is not kept.
    vc::ClearTracker(&self->m_Tracker);
    const float n = KorvaEngine_UI_Slider_get_normalizedValue(self, TV_METHOD(KorvaEngine.UI.Slider::get_normalizedValue()));
    const int32_t axis = SliderAxisOf(self);
    if (!vc::IsNull(self->m_FillContainerRect))
    {
        vc::TrackAnchors(&self->m_Tracker, self, self->m_FillRect);
        // Full-stretch anchors are the starting point, so the cross axis always spans the
        // container and only one component has to be adjusted.
        KorvaEngine_Vector2 min{0.0f, 0.0f}, max{1.0f, 1.0f};
        // With n = 0.3, a filled image gets a fill amount of 0.3 and keeps its full anchors.
        // Otherwise a forward fill spans 0 to 0.3 and a reversed one spans 0.7 to 1.
        if (SliderIsFilled(self->m_FillImage, TV_METHOD(KorvaEngine.UI.Image::get_type())))
            KorvaEngine_UI_Image_set_fillAmount(self->m_FillImage, n, TV_METHOD(KorvaEngine.UI.Image::set_fillAmount(System.Single)));
        else if (SliderReversed(self))
            vc::Component(min, axis) = 1.0f - n;
        else
            vc::Component(max, axis) = n;
        vc::WriteAnchors(self->m_FillRect, min, max);
    }
    if (!vc::IsNull(self->m_HandleContainerRect))
    {
        vc::TrackAnchors(&self->m_Tracker, self, self->m_HandleRect);
        KorvaEngine_Vector2 min{0.0f, 0.0f}, max{1.0f, 1.0f};
        // Both anchors get the same coordinate, which pins the handle to a point along the axis
        // while it still stretches across. For n = 0.3 that point is 0.3, or 0.7 when reversed.
        vc::Component(min, axis) = vc::Component(max, axis) = SliderReversed(self) ? 1.0f - n : n;
        vc::WriteAnchors(self->m_HandleRect, min, max);
    }
}

// Turns a pointer position into a value: pointer to container space, to a fraction of the
// container's length, to a normalized value. That setter leads on to Set, which draws and
// notifies.
TV_BODY(KorvaEngine_UI_Slider_UpdateDrag)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_UpdateDrag);
    (void)method;
    // The handle's container is preferred because the handle travels in it. The fill's container
    // serves sliders without a handle, and with neither there is nothing to measure against.
    KorvaEngine_RectTransform* clickRect = self->m_HandleContainerRect;
    if (vc::IsNull(clickRect))
        clickRect = self->m_FillContainerRect;
    if (vc::IsNull(clickRect))
        return;
    const int32_t axis = SliderAxisOf(self);
    const KorvaEngine_Rect rect = KorvaEngine_RectTransform_get_rect(clickRect, TV_METHOD(KorvaEngine.RectTransform::get_rect()));
    const float size = axis == 0 ? rect.m_Width : rect.m_Height;
    // Guards the division below. Written as a negated comparison, it rejects a NaN size as well as
    // zero and negative ones.
    if (!(size > 0.0f))
        return;
    vc::NotNull(eventData);
    KorvaEngine_Vector2 local{};
    if (!vc::ToLocal(clickRect, eventData, cam, &local))
        return;
    // Shifts the origin to the lower corner of the rectangle, so the coordinate runs from 0 to
    // size wherever the pivot is.
    local.x -= rect.m_XMin;
    local.y -= rect.m_YMin;
    // Takes off the grab distance so the handle does not jump under the pointer. With a width of
    // 200, a left edge at -100, a pointer at 50 and an offset of 10, this gives 150 - 10 = 140, a
    // fraction of 0.7, or 0.3 when reversed.
    KorvaEngine_Vector2 grabbed{local.x - self->m_Offset.x, local.y - self->m_Offset.y};
    const float t =
        KorvaEngine_Mathf_ClampUnit(vc::Component(grabbed, axis) / size, TV_METHOD(KorvaEngine.Mathf::ClampUnit(System.Single)));
    KorvaEngine_UI_Slider_set_normalizedValue(self, SliderReversed(self) ? 1.0f - t : t,
                                              TV_METHOD(KorvaEngine.UI.Slider::set_normalizedValue(System.Single)));
}

// Shared gate for presses and drags, so both accept the same pointer events.
TV_BODY(KorvaEngine_UI_Slider_MayDrag)
{
    (void)method;
    return vc::MayDrag(self, eventData);
}

// A press on the handle keeps the value and remembers where the handle was
// grabbed; a press beside it jumps there.
TV_BODY(KorvaEngine_UI_Slider_OnPointerDown)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_OnPointerDown);
    (void)method;
    if (!KorvaEngine_UI_Slider_MayDrag(self, eventData,
                                       TV_METHOD(KorvaEngine.UI.Slider::MayDrag(KorvaEngine.EventSystems.PointerEventData))))
        return;
    KorvaEngine_UI_Selectable_OnPointerDown(SliderBase(self), eventData,
                                            TV_METHOD(KorvaEngine.UI.Selectable::OnPointerDown(KorvaEngine.EventSystems.PointerEventData)));
    // Reset on every accepted press. An offset left from an earlier grab would otherwise shift the
    // jump that a press beside the handle makes.
    self->m_Offset = KorvaEngine_Vector2{0.0f, 0.0f};
    if (!vc::IsNull(self->m_HandleContainerRect) && vc::PointerOver(self->m_HandleRect, eventData))
    {
        KorvaEngine_Vector2 local{};
        // The grab point is measured in the handle's own space, hence from its pivot. If the
        // conversion fails, the offset stays zero.
        if (vc::ToLocal(self->m_HandleRect, eventData, vc::PressCamera(eventData), &local))
            self->m_Offset = local;
    }
    else
        KorvaEngine_UI_Slider_UpdateDrag(
            self, eventData, vc::PressCamera(eventData),
            TV_METHOD(KorvaEngine.UI.Slider::UpdateDrag(KorvaEngine.EventSystems.PointerEventData, KorvaEngine.Camera)));
}

TV_BODY(KorvaEngine_UI_Slider_OnDrag)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_OnDrag);
    (void)method;
    if (!KorvaEngine_UI_Slider_MayDrag(self, eventData,
                                       TV_METHOD(KorvaEngine.UI.Slider::MayDrag(KorvaEngine.EventSystems.PointerEventData))))
        return;
    // Uses the offset stored by the press, so the grab distance holds for the whole drag. The
    // press camera is passed here too, which keeps both events in the same projection.
    KorvaEngine_UI_Slider_UpdateDrag(
        self, eventData, vc::PressCamera(eventData),
        TV_METHOD(KorvaEngine.UI.Slider::UpdateDrag(KorvaEngine.EventSystems.PointerEventData, KorvaEngine.Camera)));
}

TV_BODY(KorvaEngine_UI_Slider_OnMove)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_OnMove);
    (void)method;
    // The helper receives whether the slider lies horizontally, its reversal, the current value
    // and the step, and hands a new value to the callback. The callback goes through the virtual
    // Set, so clamping, drawing and the event work as for a drag.
    vc::MoveAlongAxis(SliderBase(self), eventData, SliderAxisOf(self) == 0, SliderReversed(self),
                      KorvaEngine_UI_Slider_get_value(self, TV_METHOD(KorvaEngine.UI.Slider::get_value())),
                      KorvaEngine_UI_Slider_get_stepSize(self, TV_METHOD(KorvaEngine.UI.Slider::get_stepSize())),
                      [self, set = TV_METHOD(KorvaEngine.UI.Slider::Set(System.Single, System.Boolean))](float value)
                      { korva_api::CallVirtual<void>(self, set, value, true); });
}

// The four neighbour lookups follow one pattern: left and right test for axis 0, up and down for
// axis 1. When the helper claims the direction for the value, null is returned so that focus
// stays; otherwise the base class searches.
TV_BODY(KorvaEngine_UI_Slider_FindSelectableOnLeft)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_FindSelectableOnLeft);
    (void)method;
    if (vc::LeavesAxisToValue(SliderBase(self), SliderAxisOf(self) == 0))
        return nullptr;
    return KorvaEngine_UI_Selectable_FindSelectableOnLeft(SliderBase(self), TV_METHOD(KorvaEngine.UI.Selectable::FindSelectableOnLeft()));
}

TV_BODY(KorvaEngine_UI_Slider_FindSelectableOnRight)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_FindSelectableOnRight);
    (void)method;
    if (vc::LeavesAxisToValue(SliderBase(self), SliderAxisOf(self) == 0))
        return nullptr;
    return KorvaEngine_UI_Selectable_FindSelectableOnRight(SliderBase(self), TV_METHOD(KorvaEngine.UI.Selectable::FindSelectableOnRight()));
}

TV_BODY(KorvaEngine_UI_Slider_FindSelectableOnUp)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_FindSelectableOnUp);
    (void)method;
    // Vertical sliders are the ones that may claim up and down, so a horizontal slider still
    // passes focus in these directions.
    if (vc::LeavesAxisToValue(SliderBase(self), SliderAxisOf(self) == 1))
        return nullptr;
    return KorvaEngine_UI_Selectable_FindSelectableOnUp(SliderBase(self), TV_METHOD(KorvaEngine.UI.Selectable::FindSelectableOnUp()));
}

TV_BODY(KorvaEngine_UI_Slider_FindSelectableOnDown)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_FindSelectableOnDown);
    (void)method;
    if (vc::LeavesAxisToValue(SliderBase(self), SliderAxisOf(self) == 1))
        return nullptr;
    return KorvaEngine_UI_Selectable_FindSelectableOnDown(SliderBase(self), TV_METHOD(KorvaEngine.UI.Selectable::FindSelectableOnDown()));
}

TV_BODY(KorvaEngine_UI_Slider_OnInitializePotentialDrag)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_OnInitializePotentialDrag);
    (void)self;
    (void)method;
    if (eventData == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // With the threshold off, even a small movement counts as a drag, so the handle follows the
    // pointer from the start.
    KorvaEngine_EventSystems_PointerEventData_set_useDragThreshold(
        eventData, false, TV_METHOD(KorvaEngine.EventSystems.PointerEventData::set_useDragThreshold(System.Boolean)));
}

TV_BODY(KorvaEngine_UI_Slider_SetDirection)
{
    TV_METHOD_INIT(KorvaEngine_UI_Slider_SetDirection);
    (void)method;
    // Both old settings must be taken before the setter overwrites m_Direction, since the flip
    // compares old with new. Going from direction 0 to 3 passes axis 0, not reversed, as the old
    // state and axis 1, reversed, as the new one.
    const int32_t oldAxis = SliderAxisOf(self);
    const bool oldReversed = SliderReversed(self);
    KorvaEngine_UI_Slider_set_direction(self, direction,
                                        TV_METHOD(KorvaEngine.UI.Slider::set_direction(KorvaEngine.UI.Slider + Direction)));
    if (includeRectLayouts)
        vc::FlipForDirection(self, oldAxis, oldReversed, SliderAxisOf(self), SliderReversed(self));
}

TV_BODY(KorvaEngine_UI_Slider_KorvaEngine_UI_ICanvasElement_get_transform)
{
    (void)method;
    return vc::TransformOf(self);
}

TV_BODY(KorvaEngine_UI_Slider_KorvaEngine_UI_ICanvasElement_IsDestroyed)
{
    (void)method;
    return KorvaEngine_EventSystems_UIBehaviour_IsDestroyed(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                                            vc::V().isDestroyed);
}
