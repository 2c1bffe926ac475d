// Bodies of the input field's probe, written as converted code calls its callees.

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
// event.AddListener(target.callback) for an event over a string.
void ListenToText(void* event, void* target, const TarvicMethodInfo* callback, TarvicClass* actionClass, const TarvicMethodInfo* actionCtor,
                  const TarvicMethodInfo* addListener)
{
    auto* action = reinterpret_cast<KorvaEngine_Events_KorvaAction_System_Object*>(tarvic::vm::Object::New(actionClass));
    KorvaEngine_Events_KorvaAction_Shared_ctor(action, reinterpret_cast<System_Object*>(target), reinterpret_cast<intptr_t>(callback),
                                               actionCtor);
    KorvaEngine_Events_KorvaEvent_Shared_AddListener(reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Object*>(event), action,
                                                     addListener);
}
} // namespace

TV_BODY(UIFixtures_InputProbe_ctor)
{
    TV_METHOD_INIT(UIFixtures_InputProbe_ctor);
    (void)method;
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

TV_BODY(UIFixtures_InputProbe_Changed)
{
    TV_METHOD_INIT(UIFixtures_InputProbe_Changed);
    (void)method;
    UIFixtures_EventLog_Write(
        System_String_Concat_String_String_String(
            TV_STR("changed "), self->label,
            System_String_Concat_String_String(TV_STR(" "), text, TV_METHOD(System.String::Concat(System.String, System.String))),
            TV_METHOD(System.String::Concat(System.String, System.String, System.String))),
        TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

TV_BODY(UIFixtures_InputProbe_Ended)
{
    TV_METHOD_INIT(UIFixtures_InputProbe_Ended);
    (void)method;
    UIFixtures_EventLog_Write(
        System_String_Concat_String_String_String(
            TV_STR("end "), self->label,
            System_String_Concat_String_String(TV_STR(" "), text, TV_METHOD(System.String::Concat(System.String, System.String))),
            TV_METHOD(System.String::Concat(System.String, System.String, System.String))),
        TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

TV_BODY(UIFixtures_InputProbe_Refuse)
{
    (void)text;
    (void)charIndex;
    (void)method;
    return addedChar == self->refused ? char16_t(0) : addedChar;
}

// field.onValueChanged.AddListener(probe.Changed); field.onEndEdit.AddListener(probe.Ended);
TV_BODY(UIFixtures_InputProbe_ListenToField)
{
    TV_METHOD_INIT(UIFixtures_InputProbe_ListenToField);
    (void)method;
    ListenToText(field->m_OnValueChanged, probe, TV_METHOD(UIFixtures.InputProbe::Changed(System.String)),
                 TV_CLASS(KorvaEngine.Events.KorvaAction<System.String>),
                 TV_METHOD(KorvaEngine.Events.KorvaAction<System.String>::.ctor(System.Object, System.IntPtr)),
                 TV_METHOD(KorvaEngine.Events.KorvaEvent<System.String>::AddListener(KorvaEngine.Events.KorvaAction<System.String>)));
    ListenToText(field->m_OnEndEdit, probe, TV_METHOD(UIFixtures.InputProbe::Ended(System.String)),
                 TV_CLASS(KorvaEngine.Events.KorvaAction<System.String>),
                 TV_METHOD(KorvaEngine.Events.KorvaAction<System.String>::.ctor(System.Object, System.IntPtr)),
                 TV_METHOD(KorvaEngine.Events.KorvaEvent<System.String>::AddListener(KorvaEngine.Events.KorvaAction<System.String>)));
}

// field.onValidateInput = probe.Refuse;
TV_BODY(UIFixtures_InputProbe_ValidateWith)
{
    TV_METHOD_INIT(UIFixtures_InputProbe_ValidateWith);
    (void)method;
    auto* validator = reinterpret_cast<KorvaEngine_UI_InputField_OnValidateInput*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.InputField + OnValidateInput)));
    KorvaEngine_UI_InputField_OnValidateInput_ctor(
        validator, reinterpret_cast<System_Object*>(probe),
        reinterpret_cast<intptr_t>(TV_METHOD(UIFixtures.InputProbe::Refuse(System.String, System.Int32, System.Char))),
        TV_METHOD(KorvaEngine.UI.InputField + OnValidateInput::.ctor(System.Object, System.IntPtr)));
    KorvaEngine_UI_InputField_set_onValidateInput(
        field, validator, TV_METHOD(KorvaEngine.UI.InputField::set_onValidateInput(KorvaEngine.UI.InputField + OnValidateInput)));
}
