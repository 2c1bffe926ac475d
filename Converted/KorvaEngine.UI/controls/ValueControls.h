// What the slider and the scrollbar share: the engine's test against none,
// the move keys along the control's axis and the navigation that leaves that
// axis to them. The calls go through records that each control's class
// constructor fills.
#pragma once

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Exception.h"
#include "tarvic-program.h"

namespace ui_value_controls
{
constexpr int32_t kModeAutomatic = 3;
constexpr int32_t kMoveLeft = 0;
constexpr int32_t kMoveUp = 1;
constexpr int32_t kMoveRight = 2;
constexpr int32_t kMoveDown = 3;
// The four anchor components, for the tracker (which records nothing in the player).
constexpr int32_t kDrivenAnchors = 3840;

using Method = const TarvicMethodInfo*;

struct ValueControlMethods
{
    Method equality = nullptr;
    Method parent = nullptr;
    Method isActive = nullptr;
    Method isInteractable = nullptr;
    Method button = nullptr;
    Method selectableMove = nullptr;
    Method moveDir = nullptr;
    Method findLeft = nullptr;
    Method findRight = nullptr;
    Method findUp = nullptr;
    Method findDown = nullptr;
    Method trackerAdd = nullptr;
    Method trackerClear = nullptr;
    Method setAnchorMin = nullptr;
    Method setAnchorMax = nullptr;
    Method transform = nullptr;
    Method position = nullptr;
    Method pressCamera = nullptr;
    Method enterCamera = nullptr;
    Method containsScreenPoint = nullptr;
    Method toLocalPoint = nullptr;
    Method swapAxes = nullptr;
    Method mirrorAxis = nullptr;
    Method isDestroyed = nullptr;
    Method floatInvoke = nullptr;
};

inline ValueControlMethods& V()
{
    static ValueControlMethods records{};
    return records;
}

inline bool IsNull(void* object)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(object), nullptr, V().equality);
}

inline KorvaEngine_Transform* TransformOf(void* component)
{
    return KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(component), V().transform);
}

// The parent's rect transform, or none without a parent or when the parent
// is a plain transform.
inline KorvaEngine_RectTransform* ParentRect(KorvaEngine_Transform* transform, TarvicClass* rectTransformClass)
{
    KorvaEngine_Transform* parent = KorvaEngine_Transform_get_parent(transform, V().parent);
    if (IsNull(parent) || !korva_api::IsInstance(parent, rectTransformClass))
        return nullptr;
    return reinterpret_cast<KorvaEngine_RectTransform*>(parent);
}

inline bool HasParent(KorvaEngine_Transform* transform)
{
    return !IsNull(KorvaEngine_Transform_get_parent(transform, V().parent));
}

inline bool IsActive(void* behaviour)
{
    return korva_api::CallVirtual<bool>(behaviour, V().isActive);
}

inline bool IsActiveAndInteractable(void* control)
{
    return IsActive(control) && korva_api::CallVirtual<bool>(control, V().isInteractable);
}

inline void NotNull(const void* object)
{
    if (object == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
}

// Active, interactable and pressed with the left button.
inline bool MayDrag(void* control, KorvaEngine_EventSystems_PointerEventData* eventData)
{
    NotNull(eventData);
    return IsActiveAndInteractable(control) && KorvaEngine_EventSystems_PointerEventData_get_button(eventData, V().button) == 0;
}

inline KorvaEngine_Vector2 ScreenPosition(KorvaEngine_EventSystems_PointerEventData* eventData)
{
    return KorvaEngine_EventSystems_PointerEventData_get_position(eventData, V().position);
}

inline KorvaEngine_Camera* PressCamera(KorvaEngine_EventSystems_PointerEventData* eventData)
{
    return KorvaEngine_EventSystems_PointerEventData_get_pressEventCamera(eventData, V().pressCamera);
}

inline bool PointerOver(KorvaEngine_RectTransform* rect, KorvaEngine_EventSystems_PointerEventData* eventData)
{
    return KorvaEngine_RectTransformUtility_RectangleContainsScreenPoint(
        rect, ScreenPosition(eventData), KorvaEngine_EventSystems_PointerEventData_get_enterEventCamera(eventData, V().enterCamera),
        V().containsScreenPoint);
}

inline bool ToLocal(KorvaEngine_RectTransform* rect, KorvaEngine_EventSystems_PointerEventData* eventData, KorvaEngine_Camera* camera,
                    KorvaEngine_Vector2* local)
{
    return KorvaEngine_RectTransformUtility_ScreenPointToLocalPointInRectangle(rect, ScreenPosition(eventData), camera, local,
                                                                               V().toLocalPoint);
}

inline void TrackAnchors(KorvaEngine_DrivenRectTransformTracker* tracker, void* driver, KorvaEngine_RectTransform* rect)
{
    KorvaEngine_DrivenRectTransformTracker_Add(tracker, reinterpret_cast<KorvaEngine_Object*>(driver), rect, kDrivenAnchors,
                                               V().trackerAdd);
}

inline void ClearTracker(KorvaEngine_DrivenRectTransformTracker* tracker)
{
    KorvaEngine_DrivenRectTransformTracker_Clear(tracker, V().trackerClear);
}

inline void WriteAnchors(KorvaEngine_RectTransform* rect, KorvaEngine_Vector2 min, KorvaEngine_Vector2 max)
{
    KorvaEngine_RectTransform_set_anchorMin(rect, min, V().setAnchorMin);
    KorvaEngine_RectTransform_set_anchorMax(rect, max, V().setAnchorMax);
}

inline float& Component(KorvaEngine_Vector2& v, int32_t axis)
{
    return axis == 0 ? v.x : v.y;
}

inline void InvokeFloat(void* event, float value)
{
    NotNull(event);
    KorvaEngine_Events_KorvaEvent_System_Single_Invoke(reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Single*>(event), value,
                                                       V().floatInvoke);
}

// With the include-rect-layouts flag: a changed axis swaps the layout's
// axes and a changed reversal mirrors it on the new axis, keeping positions.
inline void FlipForDirection(void* control, int32_t oldAxis, bool oldReversed, int32_t axis, bool reversed)
{
    auto* rect = reinterpret_cast<KorvaEngine_RectTransform*>(TransformOf(control));
    if (axis != oldAxis)
        KorvaEngine_RectTransformUtility_SwapLayoutAxes(rect, true, true, V().swapAxes);
    if (reversed != oldReversed)
        KorvaEngine_RectTransformUtility_MirrorLayoutOnAxis(rect, axis, true, true, V().mirrorAxis);
}

// The move keys: along the axis, with no neighbour that way, the value steps
// (up and right add, left and down subtract, swapped when reversed) through
// set; otherwise the selectable's move handling.
template <typename SetValue>
void MoveAlongAxis(KorvaEngine_UI_Selectable* control, KorvaEngine_EventSystems_AxisEventData* eventData, bool horizontal, bool reversed,
                   float value, float step, SetValue set)
{
    NotNull(eventData);
    if (!IsActiveAndInteractable(control))
    {
        KorvaEngine_UI_Selectable_OnMove(control, eventData, V().selectableMove);
        return;
    }
    Method finder = nullptr;
    bool applies = false;
    float sign = 0.0f;
    switch (KorvaEngine_EventSystems_AxisEventData_get_moveDir(eventData, V().moveDir))
    {
    case kMoveLeft:
        applies = horizontal, sign = -1.0f, finder = V().findLeft;
        break;
    case kMoveRight:
        applies = horizontal, sign = 1.0f, finder = V().findRight;
        break;
    case kMoveUp:
        applies = !horizontal, sign = 1.0f, finder = V().findUp;
        break;
    case kMoveDown:
        applies = !horizontal, sign = -1.0f, finder = V().findDown;
        break;
    default:
        return;
    }
    if (applies && IsNull(korva_api::CallVirtual<KorvaEngine_UI_Selectable*>(control, finder)))
        set(value + (reversed ? -sign : sign) * step);
    else
        KorvaEngine_UI_Selectable_OnMove(control, eventData, V().selectableMove);
}

// Automatic navigation gives none along the control's own axis, so the move
// keys change the value there.
inline bool LeavesAxisToValue(KorvaEngine_UI_Selectable* control, bool alongAxis)
{
    return control->m_Navigation.m_Mode == kModeAutomatic && alongAxis;
}
} // namespace ui_value_controls
