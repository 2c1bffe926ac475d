// Bodies of the controls' probes, written as converted code calls its callees.

#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

TV_BODY(UIFixtures_ControlsProbe_ctor)
{
    TV_METHOD_INIT(UIFixtures_ControlsProbe_ctor);
    (void)method;
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

TV_BODY(UIFixtures_ControlsProbe_Clicked)
{
    TV_METHOD_INIT(UIFixtures_ControlsProbe_Clicked);
    (void)method;
    UIFixtures_EventLog_Write(
        System_String_Concat_String_String(TV_STR("click "), self->label, TV_METHOD(System.String::Concat(System.String, System.String))),
        TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    if (!KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(self->disableOnClick), nullptr,
                                        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        KorvaEngine_UI_Selectable_set_interactable(self->disableOnClick, false,
                                                   TV_METHOD(KorvaEngine.UI.Selectable::set_interactable(System.Boolean)));
}

TV_BODY(UIFixtures_ControlsProbe_Changed)
{
    TV_METHOD_INIT(UIFixtures_ControlsProbe_Changed);
    (void)method;
    UIFixtures_EventLog_Write(
        System_String_Concat_String_String_String(TV_STR("changed "), self->label, value ? TV_STR(" on") : TV_STR(" off"),
                                                  TV_METHOD(System.String::Concat(System.String, System.String, System.String))),
        TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

// button.onClick.AddListener(probe.Clicked);
TV_BODY(UIFixtures_ControlsProbe_ListenToButton)
{
    TV_METHOD_INIT(UIFixtures_ControlsProbe_ListenToButton);
    (void)method;
    auto* action = reinterpret_cast<KorvaEngine_Events_KorvaAction*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Events.KorvaAction)));
    KorvaEngine_Events_KorvaAction_ctor(action, reinterpret_cast<System_Object*>(probe),
                                        reinterpret_cast<intptr_t>(TV_METHOD(UIFixtures.ControlsProbe::Clicked())),
                                        TV_METHOD(KorvaEngine.Events.KorvaAction::.ctor(System.Object, System.IntPtr)));
    KorvaEngine_Events_KorvaEvent_AddListener(reinterpret_cast<KorvaEngine_Events_KorvaEvent*>(button->m_OnClick), action,
                                              TV_METHOD(KorvaEngine.Events.KorvaEvent::AddListener(KorvaEngine.Events.KorvaAction)));
}

// toggle.onValueChanged.AddListener(probe.Changed);
TV_BODY(UIFixtures_ControlsProbe_ListenToToggle)
{
    TV_METHOD_INIT(UIFixtures_ControlsProbe_ListenToToggle);
    (void)method;
    auto* action = reinterpret_cast<KorvaEngine_Events_KorvaAction_System_Boolean*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Events.KorvaAction<System.Boolean>)));
    KorvaEngine_Events_KorvaAction_System_Boolean_ctor(
        action, reinterpret_cast<System_Object*>(probe),
        reinterpret_cast<intptr_t>(TV_METHOD(UIFixtures.ControlsProbe::Changed(System.Boolean))),
        TV_METHOD(KorvaEngine.Events.KorvaAction<System.Boolean>::.ctor(System.Object, System.IntPtr)));
    KorvaEngine_Events_KorvaEvent_System_Boolean_AddListener(
        reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Boolean*>(toggle->onValueChanged), action,
        TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Boolean>::AddListener(KorvaEngine.Events.KorvaAction<System.Boolean>)));
}

TV_BODY(UIFixtures_StateProbe_ctor)
{
    TV_METHOD_INIT(UIFixtures_StateProbe_ctor);
    (void)method;
    KorvaEngine_UI_Selectable_ctor(reinterpret_cast<KorvaEngine_UI_Selectable*>(self), TV_METHOD(KorvaEngine.UI.Selectable::.ctor()));
}

TV_BODY(UIFixtures_StateProbe_DoStateTransition)
{
    TV_METHOD_INIT(UIFixtures_StateProbe_DoStateTransition);
    (void)method;
    static const char* const kStates[] = {"Normal", "Highlighted", "Pressed", "Disabled"};
    const char* name = state >= 0 && state < 4 ? kStates[state] : "other";
    System_String* line = System_String_Concat_String_String_String(
        TV_STR("show "), self->label,
        System_String_Concat_String_String_String(TV_STR(" "), reinterpret_cast<System_String*>(tarvic::vm::String::New(name)),
                                                  instant ? TV_STR(" instant") : TV_STR(""),
                                                  TV_METHOD(System.String::Concat(System.String, System.String, System.String))),
        TV_METHOD(System.String::Concat(System.String, System.String, System.String)));
    UIFixtures_EventLog_Write(line, TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    KorvaEngine_UI_Selectable_DoStateTransition(
        reinterpret_cast<KorvaEngine_UI_Selectable*>(self), state, instant,
        TV_METHOD(KorvaEngine.UI.Selectable::DoStateTransition(KorvaEngine.UI.Selectable + SelectionState, System.Boolean)));
}
