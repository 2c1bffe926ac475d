// Internal calls of KorvaEngine.TouchScreenKeyboard: the shell's on-screen
// keyboard. A keyboard's record holds its text; a wrapper without record
// (destroyed) reads as an inactive keyboard with no text and ignores writes.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/ScriptingBindings/RecordStorage.h"
#include "Runtime/Services/Shell.h"

struct KorvaEngine_TouchScreenKeyboard;
struct KorvaEngine_TouchScreenKeyboard_InternalConstructorHelperArguments;

namespace
{
// The managed argument record: the keyboard type, then four booleans.
struct KeyboardConstructorArguments
{
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};

TouchScreenKeyboardRecord* KeyboardRecordOf(KorvaEngine_TouchScreenKeyboard* self)
{
    return korva::bindings::RecordOrNull<TouchScreenKeyboardRecord>(self);
}
} // namespace

namespace korva::icalls::KorvaEngine::TouchScreenKeyboard
{
void TouchScreenKeyboard_InternalConstructorHelper(KorvaEngine_TouchScreenKeyboard* self,
                                                   KorvaEngine_TouchScreenKeyboard_InternalConstructorHelperArguments* arguments,
                                                   System_String* text, System_String* textPlaceholder)
{
    if (self == nullptr)
        RaiseNullExceptionObject(nullptr);
    const auto values = bindings::ReadValue<KeyboardConstructorArguments>(arguments);
    const EngineString initialText = bindings::ToEngineString(text);
    const EngineString placeholder = bindings::ToEngineString(textPlaceholder);
    auto* record = KORVA_NEW(TouchScreenKeyboardRecord, MemLabel::Default);
    if (record == nullptr)
        return;
    GetShellDeviceServices().TouchScreenKeyboardCreate(*record, initialText, values.keyboardType, values.autocorrection != 0,
                                                       values.multiline != 0, values.secure != 0, values.alert != 0, placeholder);
    bindings::StoreRecord(self, record);
}

void Destroy(KorvaEngine_TouchScreenKeyboard* self)
{
    TouchScreenKeyboardRecord* record = bindings::TakeRecord<TouchScreenKeyboardRecord>(self);
    if (record == nullptr)
        return;
    GetShellDeviceServices().TouchScreenKeyboardDestroy(*record);
    KORVA_DELETE(record, MemLabel::Default);
}

System_String* get_text(KorvaEngine_TouchScreenKeyboard* self)
{
    TouchScreenKeyboardRecord* record = KeyboardRecordOf(self);
    return bindings::NewManagedString(record != nullptr ? GetShellDeviceServices().TouchScreenKeyboardGetText(*record) : EngineString());
}

void set_text(KorvaEngine_TouchScreenKeyboard* self, System_String* value)
{
    if (TouchScreenKeyboardRecord* record = KeyboardRecordOf(self))
        GetShellDeviceServices().TouchScreenKeyboardSetText(*record, bindings::ToEngineString(value));
}

void set_hideInput(int32_t value)
{
    GetShellDeviceServices().TouchScreenKeyboardSetHideInput(value != 0);
}

int32_t get_active(KorvaEngine_TouchScreenKeyboard* self)
{
    TouchScreenKeyboardRecord* record = KeyboardRecordOf(self);
    return bindings::BooleanResult(record != nullptr && GetShellDeviceServices().TouchScreenKeyboardGetActive(*record));
}

void set_active(KorvaEngine_TouchScreenKeyboard* self, int32_t value)
{
    if (TouchScreenKeyboardRecord* record = KeyboardRecordOf(self))
        GetShellDeviceServices().TouchScreenKeyboardSetActive(*record, value != 0);
}

int32_t get_done(KorvaEngine_TouchScreenKeyboard* self)
{
    TouchScreenKeyboardRecord* record = KeyboardRecordOf(self);
    return bindings::BooleanResult(record != nullptr && GetShellDeviceServices().TouchScreenKeyboardGetDone(*record));
}

int32_t get_wasCanceled(KorvaEngine_TouchScreenKeyboard* self)
{
    TouchScreenKeyboardRecord* record = KeyboardRecordOf(self);
    return bindings::BooleanResult(record != nullptr && GetShellDeviceServices().TouchScreenKeyboardGetWasCanceled(*record));
}
} // namespace korva::icalls::KorvaEngine::TouchScreenKeyboard
