// The on-screen keyboard's managed members: the Open forms, the constructor
// that fills the argument record, the finaliser and the platform check, and
// the GUI text-editing state's defaults.

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
// Widens a flag to the 32-bit 0 or 1 that the four flag fields of the argument record take.
uint32_t KeyboardFlag(bool value)
{
    return value ? 1u : 0u;
}
} // namespace

// Supplies false for secure and alert and a literal placeholder, then forwards to the longest
// form, so the object is created in one place.
TV_BODY(KorvaEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean);
    (void)method;
    return KorvaEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean_Boolean_Boolean_String(
        text, keyboardType, autocorrection, multiline, false, false, TV_STR(""),
        TV_METHOD(KorvaEngine.TouchScreenKeyboard::Open(System.String, KorvaEngine.TouchScreenKeyboardType, System.Boolean, System.Boolean,
                                                        System.Boolean, System.Boolean, System.String)));
}

// Forwards in the same way, but passes the caller's secure flag on; alert stays false.
TV_BODY(KorvaEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean_Boolean);
    (void)method;
    return KorvaEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean_Boolean_Boolean_String(
        text, keyboardType, autocorrection, multiline, secure, false, TV_STR(""),
        TV_METHOD(KorvaEngine.TouchScreenKeyboard::Open(System.String, KorvaEngine.TouchScreenKeyboardType, System.Boolean, System.Boolean,
                                                        System.Boolean, System.Boolean, System.String)));
}

// Creation takes two steps: allocate the instance, then run the constructor on it. If the
// constructor raises, the caller gets no keyboard back.
TV_BODY(KorvaEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean_Boolean_Boolean_String)
{
    TV_METHOD_INIT(KorvaEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean_Boolean_Boolean_String);
    (void)method;
    auto* keyboard = reinterpret_cast<KorvaEngine_TouchScreenKeyboard*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.TouchScreenKeyboard)));
    KorvaEngine_TouchScreenKeyboard_ctor(
        keyboard, text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder,
        TV_METHOD(KorvaEngine.TouchScreenKeyboard::.ctor(System.String, KorvaEngine.TouchScreenKeyboardType, System.Boolean, System.Boolean,
                                                         System.Boolean, System.Boolean, System.String)));
    return keyboard;
}

TV_BODY(KorvaEngine_TouchScreenKeyboard_ctor)
{
    TV_METHOD_INIT(KorvaEngine_TouchScreenKeyboard_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    const int32_t type = int32_t(keyboardType);
    // The record's field is unsigned, so a negative type would wrap there: -1 would become
    // 4294967295. The check comes before the record is filled, so the helper is not called with
    // such a value. Zero passes.
    if (type < 0)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetOverflowException("The keyboard type is negative."));
    // The empty braces zero the record, so a field that is not assigned below reaches the helper
    // as 0 rather than as stack contents.
    KorvaEngine_TouchScreenKeyboard_InternalConstructorHelperArguments arguments{};
    arguments.keyboardType = uint32_t(type);
    arguments.autocorrection = KeyboardFlag(autocorrection);
    arguments.multiline = KeyboardFlag(multiline);
    arguments.secure = KeyboardFlag(secure);
    arguments.alert = KeyboardFlag(alert);
    // The record lives in this stack frame, so its address holds good only until the call returns.
    // The two strings travel beside it as separate arguments.
    KorvaEngine_TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper(
        self, &arguments, text, textPlaceholder,
        TV_METHOD(KorvaEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(
            KorvaEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&, System.String, System.String)));
}

// try { Destroy(); } finally { base.Finalize(); }
TV_BODY(KorvaEngine_TouchScreenKeyboard_Finalize)
{
    TV_METHOD_INIT(KorvaEngine_TouchScreenKeyboard_Finalize);
    (void)method;
    // C++ has no finally, so the base finaliser call is written twice: in the handler for a raised
    // exception and after the block for the normal path. One run reaches just one of them, and a
    // change to one belongs in the other too.
    try
    {
        KorvaEngine_TouchScreenKeyboard_Destroy(self, TV_METHOD(KorvaEngine.TouchScreenKeyboard::Destroy()));
    }
    catch (const TarvicExceptionWrapper&)
    {
        System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
        // The bare throw passes on the same exception from Destroy once the base finaliser has
        // run. If the base finaliser throws first, its exception leaves instead.
        throw;
    }
    System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
}

TV_BODY(KorvaEngine_TouchScreenKeyboard_get_isSupported)
{
    TV_METHOD_INIT(KorvaEngine_TouchScreenKeyboard_get_isSupported);
    (void)method;
    // The platform is asked for on each call and nothing is cached. A value without a case label
    // counts as unsupported, so a new platform must be added here to return true.
    switch (int32_t(KorvaEngine_Application_get_platform(TV_METHOD(KorvaEngine.Application::get_platform()))))
    {
    case 8:
    case 11:
    case 23:
    case 26:
    case 30:
    case 31:
        return true;
    default:
        return false;
    }
}

// The field initialisers, then the object constructor. Each state gets a
// content of its own; the style is the shared empty one.
TV_BODY(KorvaEngine_TextEditingState_ctor)
{
    TV_METHOD_INIT(KorvaEngine_TextEditingState_ctor);
    (void)method;
    self->keyboardOnScreen = nullptr;
    self->controlID = 0;
    // Since this style object is shared, editing it through one state would show in the others
    // that still hold it; assign a different style instead.
    self->style = KorvaEngine_GUIStyle_get_none(TV_METHOD(KorvaEngine.GUIStyle::get_none()));
    self->multiline = false;
    self->hasHorizontalCursorPos = false;
    self->isPasswordField = false;
    self->scrollOffset = KorvaEngine_Vector2{0.0f, 0.0f};
    // The content is allocated, constructed and only then stored, so the field does not point at
    // an unconstructed object if the constructor raises.
    auto* content = reinterpret_cast<KorvaEngine_GUIContent*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.GUIContent)));
    KorvaEngine_GUIContent_ctor_0(content, TV_METHOD(KorvaEngine.GUIContent::.ctor()));
    self->content = content;
    self->graphicalCursorPos = KorvaEngine_Vector2{0.0f, 0.0f};
    self->cursorCharacter = 0;
    self->cursorIndex = 0;
    self->selectCharacter = 0;
    // Starts at -1 while cursorIndex starts at 0, so the two differ in a fresh state.
    self->alternateCursorIndex = -1;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}
