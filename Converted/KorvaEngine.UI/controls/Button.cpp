// Bodies of the button and its finish-submit coroutine, written as converted
// code calls its callees.

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
// Handles a button's clicks and submits. A pointer click with button value 0 and a submit both go
// through Press, which invokes m_OnClick while the button is active and interactable. A submit
// also shows state 2 and starts a routine object that counts unscaled time up to the button's fade
// duration, then shows the button's current selection state again. That routine is steered by
// m_State: 0 when new, 1 while waiting, -1 once finished or disposed.
bool ButtonIsLive(KorvaEngine_UI_Button* self, const TarvicMethodInfo* isActive, const TarvicMethodInfo* isInteractable)
{
    // Both checks are virtual, so a subclass can override them. IsInteractable is not asked when
    // IsActive is already false.
    return korva_api::CallVirtual<bool>(self, isActive) && korva_api::CallVirtual<bool>(self, isInteractable);
}

void ButtonShow(KorvaEngine_UI_Button* self, int32_t state, const TarvicMethodInfo* doStateTransition)
{
    korva_api::CallVirtual<void>(self, doStateTransition, state, false);
}
} // namespace

TV_BODY(KorvaEngine_UI_Button_ButtonClickedEvent_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Button_ButtonClickedEvent_ctor);
    (void)method;
    KorvaEngine_Events_KorvaEvent_ctor(reinterpret_cast<KorvaEngine_Events_KorvaEvent*>(self),
                                       TV_METHOD(KorvaEngine.Events.KorvaEvent::.ctor()));
}

// m_OnClick = new ButtonClickedEvent();
TV_BODY(KorvaEngine_UI_Button_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Button_ctor);
    (void)method;
    auto* onClick = reinterpret_cast<KorvaEngine_UI_Button_ButtonClickedEvent*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.Button + ButtonClickedEvent)));
    KorvaEngine_UI_Button_ButtonClickedEvent_ctor(onClick, TV_METHOD(KorvaEngine.UI.Button + ButtonClickedEvent::.ctor()));
    // Stored before the base constructor runs, so anything that constructor reaches already finds
    // an event.
    self->m_OnClick = onClick;
    KorvaEngine_UI_Selectable_ctor(reinterpret_cast<KorvaEngine_UI_Selectable*>(self), TV_METHOD(KorvaEngine.UI.Selectable::.ctor()));
}

TV_BODY(KorvaEngine_UI_Button_get_onClick)
{
    (void)method;
    return self->m_OnClick;
}

TV_BODY(KorvaEngine_UI_Button_set_onClick)
{
    (void)method;
    // A null value is stored as it is; the next Press on a live button then raises a null
    // reference exception.
    self->m_OnClick = value;
}

TV_BODY(KorvaEngine_UI_Button_Press)
{
    TV_METHOD_INIT(KorvaEngine_UI_Button_Press);
    (void)method;
    // This comes before the null check, so a missing event goes unnoticed while the button is
    // inactive or not interactable.
    if (!ButtonIsLive(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive()),
                      TV_METHOD(KorvaEngine.UI.Selectable::IsInteractable())))
        return;
    if (self->m_OnClick == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    KorvaEngine_Events_KorvaEvent_Invoke(reinterpret_cast<KorvaEngine_Events_KorvaEvent*>(self->m_OnClick),
                                         TV_METHOD(KorvaEngine.Events.KorvaEvent::Invoke()));
}

TV_BODY(KorvaEngine_UI_Button_OnPointerClick)
{
    TV_METHOD_INIT(KorvaEngine_UI_Button_OnPointerClick);
    (void)method;
    if (eventData == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    if (KorvaEngine_EventSystems_PointerEventData_get_button(eventData,
                                                             TV_METHOD(KorvaEngine.EventSystems.PointerEventData::get_button())) != 0)
        return;
    KorvaEngine_UI_Button_Press(self, TV_METHOD(KorvaEngine.UI.Button::Press()));
}

// The event data is not read, so null is fine here, unlike in OnPointerClick.
TV_BODY(KorvaEngine_UI_Button_OnSubmit)
{
    TV_METHOD_INIT(KorvaEngine_UI_Button_OnSubmit);
    (void)method;
    (void)eventData;
    KorvaEngine_UI_Button_Press(self, TV_METHOD(KorvaEngine.UI.Button::Press()));
    // Asked again because the listeners that Press just ran may have deactivated or disabled the
    // button.
    if (!ButtonIsLive(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive()),
                      TV_METHOD(KorvaEngine.UI.Selectable::IsInteractable())))
        return;
    // Shown before the routine starts, because with a zero fade time the routine's first step
    // already puts the current state back.
    ButtonShow(self, 2,
               TV_METHOD(KorvaEngine.UI.Selectable::DoStateTransition(KorvaEngine.UI.Selectable + SelectionState, System.Boolean)));
    KorvaEngine_MonoBehaviour_StartCoroutine_IEnumerator(
        reinterpret_cast<KorvaEngine_MonoBehaviour*>(self),
        reinterpret_cast<System_Object*>(KorvaEngine_UI_Button_OnFinishSubmit(self, TV_METHOD(KorvaEngine.UI.Button::OnFinishSubmit()))),
        TV_METHOD(KorvaEngine.MonoBehaviour::StartCoroutine(System.Collections.IEnumerator)));
}

TV_BODY(KorvaEngine_UI_Button_OnFinishSubmit)
{
    TV_METHOD_INIT(KorvaEngine_UI_Button_OnFinishSubmit);
    (void)method;
    auto* routine =
        reinterpret_cast<KorvaEngine_UI_ButtonOnFinishSubmit*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.ButtonOnFinishSubmit)));
    // This just builds the routine; no time is counted until MoveNext is called.
    KorvaEngine_UI_ButtonOnFinishSubmit_ctor(routine, self, TV_METHOD(KorvaEngine.UI.ButtonOnFinishSubmit::.ctor(KorvaEngine.UI.Button)));
    return reinterpret_cast<System_Object*>(routine);
}

TV_BODY(KorvaEngine_UI_ButtonOnFinishSubmit_ctor)
{
    (void)method;
    self->m_Button = button;
    self->m_State = 0;
}

// State 0 reads the fade time; 1 waits while the elapsed time is below it.
// The first step already counts one frame's time.
TV_BODY(KorvaEngine_UI_ButtonOnFinishSubmit_MoveNext)
{
    TV_METHOD_INIT(KorvaEngine_UI_ButtonOnFinishSubmit_MoveNext);
    (void)method;
    if (self->m_State == 0)
    {
        if (self->m_Button == nullptr)
            tarvic::vm::Exception::RaiseNullReferenceException();
        // Read once, so changing the button's colours during the wait does not alter its length.
        self->m_FadeTime = self->m_Button->m_Colors.m_FadeDuration;
        self->m_ElapsedTime = 0.0f;
    }
    else if (self->m_State != 1)
    {
        return false;
    }
    // With a fade of 0.1 and frames of 0.04 the sum goes 0.04, 0.08, 0.12: three calls return true
    // and the fourth finishes.
    if (self->m_ElapsedTime < self->m_FadeTime)
    {
        self->m_ElapsedTime += KorvaEngine_Time_get_unscaledDeltaTime(TV_METHOD(KorvaEngine.Time::get_unscaledDeltaTime()));
        self->m_Current = nullptr;
        self->m_State = 1;
        return true;
    }
    // Set before the transition, so if that raises, a further call returns false instead of
    // repeating it.
    self->m_State = -1;
    // The state is read now, not at submit time, so a selection change during the wait is what
    // gets shown.
    ButtonShow(self->m_Button, self->m_Button->m_CurrentSelectionState,
               TV_METHOD(KorvaEngine.UI.Selectable::DoStateTransition(KorvaEngine.UI.Selectable + SelectionState, System.Boolean)));
    return false;
}

TV_BODY(KorvaEngine_UI_ButtonOnFinishSubmit_get_Current)
{
    (void)method;
    return self->m_Current;
}

TV_BODY(KorvaEngine_UI_ButtonOnFinishSubmit_Reset)
{
    (void)self;
    (void)method;
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetNotSupportedException("A finish-submit routine cannot be reset."));
}

TV_BODY(KorvaEngine_UI_ButtonOnFinishSubmit_Dispose)
{
    (void)method;
    self->m_Disposing = true;
    // MoveNext returns false from here on, so a routine disposed early does not restore the
    // button's look.
    self->m_State = -1;
}
