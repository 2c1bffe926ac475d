// Bodies of the UI stand-ins, written as converted code calls its callees.

#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

// m_Interactable = true;
TV_BODY(KorvaEngine_UI_Selectable_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_ctor);
    (void)method;
    self->m_Interactable = true;
    KorvaEngine_EventSystems_UIBehaviour_ctor(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                              TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::.ctor()));
}

TV_BODY(KorvaEngine_UI_Selectable_get_interactable)
{
    (void)method;
    return self->m_Interactable;
}

TV_BODY(KorvaEngine_UI_Selectable_set_interactable)
{
    (void)method;
    self->m_Interactable = value;
}

// No canvas groups yet: the own flag alone.
TV_BODY(KorvaEngine_UI_Selectable_IsInteractable)
{
    (void)method;
    return self->m_Interactable;
}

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
    self->m_OnClick = value;
}

// if (!IsActive() || !IsInteractable()) return; m_OnClick.Invoke();
TV_BODY(KorvaEngine_UI_Button_Press)
{
    TV_METHOD_INIT(KorvaEngine_UI_Button_Press);
    (void)method;
    if (!KorvaEngine_EventSystems_UIBehaviour_IsActive(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                                       TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())))
        return;
    if (!KorvaEngine_UI_Selectable_IsInteractable(reinterpret_cast<KorvaEngine_UI_Selectable*>(self),
                                                  TV_METHOD(KorvaEngine.UI.Selectable::IsInteractable())))
        return;
    if (self->m_OnClick == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    KorvaEngine_Events_KorvaEvent_Invoke(reinterpret_cast<KorvaEngine_Events_KorvaEvent*>(self->m_OnClick),
                                         TV_METHOD(KorvaEngine.Events.KorvaEvent::Invoke()));
}

TV_BODY(KorvaEngine_UI_Button_OnReleaseOnTarget)
{
    TV_METHOD_INIT(KorvaEngine_UI_Button_OnReleaseOnTarget);
    (void)method;
    KorvaEngine_UI_Button_Press(self, TV_METHOD(KorvaEngine.UI.Button::Press()));
}
