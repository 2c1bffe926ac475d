// The records of the calls the slider and the scrollbar share.

#include "Converted/KorvaEngine.UI/controls/ValueControls.h"
#include "tarvic-program.h"

// Looks up the method records that the inline helpers in ValueControls.h pass along with their
// calls, and stores them in the one shared set returned by V(). It has to run before any of those
// helpers, because the fields start as null. Later calls return early, so each control that uses
// the helpers can call it.
TV_BODY(KorvaEngine_UI_ValueControlCalls_Fill)
{
    TV_METHOD_INIT(KorvaEngine_UI_ValueControlCalls_Fill);
    (void)method;
    ui_value_controls::ValueControlMethods& v = ui_value_controls::V();
    // The equality record doubles as the mark that the set is filled, which works because it is
    // written last.
    if (v.equality != nullptr)
        return;
    v.parent = TV_METHOD(KorvaEngine.Transform::get_parent());
    // This record, isInteractable and the four find records go through CallVirtual, so they name
    // the base method and an override in the control is still reached.
    v.isActive = TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive());
    v.isInteractable = TV_METHOD(KorvaEngine.UI.Selectable::IsInteractable());
    v.button = TV_METHOD(KorvaEngine.EventSystems.PointerEventData::get_button());
    v.selectableMove = TV_METHOD(KorvaEngine.UI.Selectable::OnMove(KorvaEngine.EventSystems.AxisEventData));
    v.moveDir = TV_METHOD(KorvaEngine.EventSystems.AxisEventData::get_moveDir());
    v.findLeft = TV_METHOD(KorvaEngine.UI.Selectable::FindSelectableOnLeft());
    v.findRight = TV_METHOD(KorvaEngine.UI.Selectable::FindSelectableOnRight());
    v.findUp = TV_METHOD(KorvaEngine.UI.Selectable::FindSelectableOnUp());
    v.findDown = TV_METHOD(KorvaEngine.UI.Selectable::FindSelectableOnDown());
    v.trackerAdd = TV_METHOD(
        KorvaEngine.DrivenRectTransformTracker::Add(KorvaEngine.Object, KorvaEngine.RectTransform, KorvaEngine.DrivenTransformProperties));
    v.trackerClear = TV_METHOD(KorvaEngine.DrivenRectTransformTracker::Clear());
    v.setAnchorMin = TV_METHOD(KorvaEngine.RectTransform::set_anchorMin(KorvaEngine.Vector2));
    v.setAnchorMax = TV_METHOD(KorvaEngine.RectTransform::set_anchorMax(KorvaEngine.Vector2));
    v.transform = TV_METHOD(KorvaEngine.Component::get_transform());
    v.position = TV_METHOD(KorvaEngine.EventSystems.PointerEventData::get_position());
    v.pressCamera = TV_METHOD(KorvaEngine.EventSystems.PointerEventData::get_pressEventCamera());
    v.enterCamera = TV_METHOD(KorvaEngine.EventSystems.PointerEventData::get_enterEventCamera());
    v.containsScreenPoint = TV_METHOD(
        KorvaEngine.RectTransformUtility::RectangleContainsScreenPoint(KorvaEngine.RectTransform, KorvaEngine.Vector2, KorvaEngine.Camera));
    v.toLocalPoint = TV_METHOD(KorvaEngine.RectTransformUtility::ScreenPointToLocalPointInRectangle(
        KorvaEngine.RectTransform, KorvaEngine.Vector2, KorvaEngine.Camera, KorvaEngine.Vector2&));
    // Used with mirrorAxis by FlipForDirection, which swaps first and then mirrors on the new
    // axis.
    v.swapAxes = TV_METHOD(KorvaEngine.RectTransformUtility::SwapLayoutAxes(KorvaEngine.RectTransform, System.Boolean, System.Boolean));
    v.mirrorAxis = TV_METHOD(
        KorvaEngine.RectTransformUtility::MirrorLayoutOnAxis(KorvaEngine.RectTransform, System.Int32, System.Boolean, System.Boolean));
    v.isDestroyed = TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsDestroyed());
    v.floatInvoke = TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Single>::Invoke(System.Single));
    // Has to stay the last assignment: a record added below it would still be null when the test
    // at the top already reports the set as filled.
    v.equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
}
