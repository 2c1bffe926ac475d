// Bodies of the input field's probe, written as converted code calls its callees.

#include <string>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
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

std::string InputRunUtf8(System_String* text)
{
    return text == nullptr ? std::string() : tarvic::vm::String::ToUtf8(reinterpret_cast<TarvicString*>(text));
}

// "Input <object's name> <what>" to the log.
void InputRunSay(Test_InputRunProbe* self, const std::string& what, const TarvicMethodInfo* getName, const TarvicMethodInfo* log)
{
    const std::string line =
        "Input " + InputRunUtf8(KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), getName)) + " " + what;
    KorvaEngine_DebugLog_Log(reinterpret_cast<System_Object*>(tarvic::vm::String::New(line.c_str())), log);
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

TV_BODY(Test_InputRunProbe_ctor)
{
    TV_METHOD_INIT(Test_InputRunProbe_ctor);
    (void)method;
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

TV_BODY(Test_InputRunProbe_Start)
{
    TV_METHOD_INIT(Test_InputRunProbe_Start);
    (void)method;
    if (self->field == nullptr)
        return;
    ListenToText(self->field->m_OnValueChanged, self, TV_METHOD(Test.InputRunProbe::Changed(System.String)),
                 TV_CLASS(KorvaEngine.Events.KorvaAction<System.String>),
                 TV_METHOD(KorvaEngine.Events.KorvaAction<System.String>::.ctor(System.Object, System.IntPtr)),
                 TV_METHOD(KorvaEngine.Events.KorvaEvent<System.String>::AddListener(KorvaEngine.Events.KorvaAction<System.String>)));
    ListenToText(self->field->m_OnEndEdit, self, TV_METHOD(Test.InputRunProbe::Ended(System.String)),
                 TV_CLASS(KorvaEngine.Events.KorvaAction<System.String>),
                 TV_METHOD(KorvaEngine.Events.KorvaAction<System.String>::.ctor(System.Object, System.IntPtr)),
                 TV_METHOD(KorvaEngine.Events.KorvaEvent<System.String>::AddListener(KorvaEngine.Events.KorvaAction<System.String>)));
}

TV_BODY(Test_InputRunProbe_LateUpdate)
{
    TV_METHOD_INIT(Test_InputRunProbe_LateUpdate);
    (void)method;
    if (self->field == nullptr)
        return;
    const bool focused = KorvaEngine_UI_InputField_get_isFocused(self->field, TV_METHOD(KorvaEngine.UI.InputField::get_isFocused()));
    if (focused && !self->m_Focused)
    {
        const std::string keyboard = self->field->m_Keyboard == nullptr
                                         ? std::string()
                                         : InputRunUtf8(KorvaEngine_TouchScreenKeyboard_get_text(
                                               self->field->m_Keyboard, TV_METHOD(KorvaEngine.TouchScreenKeyboard::get_text())));
        InputRunSay(self,
                    "focused caret " +
                        std::to_string(KorvaEngine_UI_InputField_get_caretPosition(
                            self->field, TV_METHOD(KorvaEngine.UI.InputField::get_caretPosition()))) +
                        " keyboard \"" + keyboard + "\"",
                    TV_METHOD(KorvaEngine.Object::get_name()), TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
        if (self->selectAnchor >= 0)
        {
            KorvaEngine_UI_InputField_set_selectionAnchorPosition(
                self->field, self->selectAnchor, TV_METHOD(KorvaEngine.UI.InputField::set_selectionAnchorPosition(System.Int32)));
            KorvaEngine_UI_InputField_set_selectionFocusPosition(
                self->field, self->selectFocus, TV_METHOD(KorvaEngine.UI.InputField::set_selectionFocusPosition(System.Int32)));
            // The positions alone redraw nothing: the label's dirty vertices
            // reach the field's callbacks, which redraw the label and the caret.
            korva_api::CallVirtual<void>(self->field->m_TextComponent, TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()));
        }
    }
    self->m_Focused = focused;
}

TV_BODY(Test_InputRunProbe_Changed)
{
    TV_METHOD_INIT(Test_InputRunProbe_Changed);
    (void)method;
    std::string line = "changed " + InputRunUtf8(text);
    if (self->field != nullptr && self->field->m_Keyboard != nullptr)
        line += " keyboard \"" +
                InputRunUtf8(KorvaEngine_TouchScreenKeyboard_get_text(self->field->m_Keyboard,
                                                                      TV_METHOD(KorvaEngine.TouchScreenKeyboard::get_text()))) +
                "\"";
    InputRunSay(self, line, TV_METHOD(KorvaEngine.Object::get_name()), TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

TV_BODY(Test_InputRunProbe_Ended)
{
    TV_METHOD_INIT(Test_InputRunProbe_Ended);
    (void)method;
    InputRunSay(self, "end " + InputRunUtf8(text), TV_METHOD(KorvaEngine.Object::get_name()),
                TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}
