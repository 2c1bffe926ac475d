// Managed members of the input classes: the values cross by address, as their
// internal calls take them.

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
// The box of a value of an enumeration or number class, as an object argument.
template <typename V> System_Object* InputBoxed(TarvicClass* klass, V value)
{
    // Box receives just an address, so the type V must have the layout that klass describes. The
    // enumerations in this file are passed as int32_t for that reason.
    return reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(klass, &value));
}

// Turns an enumeration number into text by boxing it first, so that the virtual call can pick the
// ToString of the boxed class. Callers pass the method of System.Object, which serves any class.
System_String* InputEnumText(TarvicClass* klass, int32_t value, const TarvicMethodInfo* toString)
{
    return korva_api::CallVirtual<System_String*>(InputBoxed(klass, value), toString);
}

// Stores a reference without testing it against the array's element class, so the caller must pass
// a value that fits the array.
void InputStoreObject(TarvicArray* array, uint32_t index, System_Object* value)
{
    *reinterpret_cast<System_Object**>(tarvic::vm::Array::GetElementAddress(array, sizeof(void*), index)) = value;
}
} // namespace

TV_BODY(KorvaEngine_Input_get_mousePosition)
{
    TV_METHOD_INIT(KorvaEngine_Input_get_mousePosition);
    (void)method;
    // Starts as the zero vector, which is also the result if the engine call writes nothing.
    KorvaEngine_Vector3 value{};
    KorvaEngine_Input_INTERNAL_get_mousePosition(&value, TV_METHOD(KorvaEngine.Input::INTERNAL_get_mousePosition(KorvaEngine.Vector3&)));
    return value;
}

TV_BODY(KorvaEngine_Input_get_mouseScrollDelta)
{
    TV_METHOD_INIT(KorvaEngine_Input_get_mouseScrollDelta);
    (void)method;
    KorvaEngine_Vector2 value{};
    KorvaEngine_Input_INTERNAL_get_mouseScrollDelta(&value,
                                                    TV_METHOD(KorvaEngine.Input::INTERNAL_get_mouseScrollDelta(KorvaEngine.Vector2&)));
    return value;
}

TV_BODY(KorvaEngine_Input_get_compositionCursorPos)
{
    TV_METHOD_INIT(KorvaEngine_Input_get_compositionCursorPos);
    (void)method;
    KorvaEngine_Vector2 value{};
    KorvaEngine_Input_INTERNAL_get_compositionCursorPos(
        &value, TV_METHOD(KorvaEngine.Input::INTERNAL_get_compositionCursorPos(KorvaEngine.Vector2&)));
    return value;
}

TV_BODY(KorvaEngine_Input_set_compositionCursorPos)
{
    TV_METHOD_INIT(KorvaEngine_Input_set_compositionCursorPos);
    (void)method;
    KorvaEngine_Input_INTERNAL_set_compositionCursorPos(
        &value, TV_METHOD(KorvaEngine.Input::INTERNAL_set_compositionCursorPos(KorvaEngine.Vector2&)));
}

TV_BODY(KorvaEngine_Input_GetTouch)
{
    TV_METHOD_INIT(KorvaEngine_Input_GetTouch);
    (void)method;
    // The index goes to the engine without a range test here. get_touches keeps it between 0 and
    // the touch count minus 1.
    KorvaEngine_Touch value{};
    KorvaEngine_Input_INTERNAL_CALL_GetTouch(index, &value,
                                             TV_METHOD(KorvaEngine.Input::INTERNAL_CALL_GetTouch(System.Int32, KorvaEngine.Touch&)));
    return value;
}

// Touch[] result = new Touch[touchCount]; for (...) result[i] = GetTouch(i);
TV_BODY(KorvaEngine_Input_get_touches)
{
    TV_METHOD_INIT(KorvaEngine_Input_get_touches);
    (void)method;
    // The count is read once and used for both the array length and the loop bound, so the two
    // cannot disagree if the engine's count changes meanwhile.
    const int32_t count = KorvaEngine_Input_get_touchCount(TV_METHOD(KorvaEngine.Input::get_touchCount()));
    // A managed array creation with a negative length raises an overflow exception, and this test
    // gives that result before New is reached. A count of zero passes and yields an empty array,
    // not null.
    if (count < 0)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetOverflowException("Arithmetic operation resulted in an overflow."));
    TarvicArray* touches = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.Touch), count);
    const TarvicMethodInfo* getTouch = TV_METHOD(KorvaEngine.Input::GetTouch(System.Int32));
    // Touch is a value type, so the whole record is written into the array's own storage and the
    // stride is the size of the struct, not of a pointer.
    for (int32_t i = 0; i < count; ++i)
        *reinterpret_cast<KorvaEngine_Touch*>(tarvic::vm::Array::GetElementAddress(touches, sizeof(KorvaEngine_Touch), uint32_t(i))) =
            KorvaEngine_Input_GetTouch(i, getTouch);
    return touches;
}

TV_BODY(KorvaEngine_Input_cctor)
{
    TV_METHOD_INIT(KorvaEngine_Input_cctor);
    (void)method;
    tarvic::codegen::StaticFieldsOf<KorvaEngine_Input_StaticFields>(TV_CLASS(KorvaEngine.Input))->m_MainGyro = nullptr;
}

// Touch: plain reads of the record the engine copied whole.

TV_BODY(KorvaEngine_Touch_get_fingerId)
{
    (void)method;
    // The Touch getters look up no class, method or string, so they go without the TV_METHOD_INIT
    // that opens the other bodies.
    return self->m_FingerId;
}

TV_BODY(KorvaEngine_Touch_get_position)
{
    (void)method;
    return self->m_Position;
}

TV_BODY(KorvaEngine_Touch_get_rawPosition)
{
    (void)method;
    return self->m_RawPosition;
}

TV_BODY(KorvaEngine_Touch_get_deltaPosition)
{
    (void)method;
    return self->m_PositionDelta;
}

TV_BODY(KorvaEngine_Touch_get_phase)
{
    (void)method;
    return self->m_Phase;
}

TV_BODY(KorvaEngine_Touch_get_type)
{
    (void)method;
    return self->m_Type;
}

// Event ------------------------------------------------------------------------------

TV_BODY(KorvaEngine_Event_ctor_0)
{
    TV_METHOD_INIT(KorvaEngine_Event_ctor_0);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // Gives the same result as the constructor below called with display index 0.
    KorvaEngine_Event_Init(self, 0, TV_METHOD(KorvaEngine.Event::Init(System.Int32)));
}

TV_BODY(KorvaEngine_Event_ctor_Int32)
{
    TV_METHOD_INIT(KorvaEngine_Event_ctor_Int32);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    KorvaEngine_Event_Init(self, displayIndex, TV_METHOD(KorvaEngine.Event::Init(System.Int32)));
}

// try { Cleanup(); } finally { base.Finalize(); }
TV_BODY(KorvaEngine_Event_Finalize)
{
    TV_METHOD_INIT(KorvaEngine_Event_Finalize);
    (void)method;
    // Cleanup comes first and the base finalizer second. The base call is written twice so that it
    // also runs when Cleanup raises a managed exception, which is then passed on.
    try
    {
        KorvaEngine_Event_Cleanup(self, TV_METHOD(KorvaEngine.Event::Cleanup()));
    }
    catch (const TarvicExceptionWrapper&)
    {
        System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
        throw;
    }
    System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
}

TV_BODY(KorvaEngine_Event_get_mousePosition)
{
    TV_METHOD_INIT(KorvaEngine_Event_get_mousePosition);
    (void)method;
    KorvaEngine_Vector2 value{};
    KorvaEngine_Event_Internal_GetMousePosition(self, &value,
                                                TV_METHOD(KorvaEngine.Event::Internal_GetMousePosition(KorvaEngine.Vector2&)));
    return value;
}

TV_BODY(KorvaEngine_Event_get_isKey)
{
    TV_METHOD_INIT(KorvaEngine_Event_get_isKey);
    (void)method;
    const int32_t type = KorvaEngine_Event_get_type(self, TV_METHOD(KorvaEngine.Event::get_type()));
    // Types 4 and 5 count as key events. They lie outside the range that get_isMouse accepts, so
    // one type cannot be both.
    return type == 4 || type == 5;
}

TV_BODY(KorvaEngine_Event_get_isMouse)
{
    TV_METHOD_INIT(KorvaEngine_Event_get_isMouse);
    (void)method;
    // The unsigned cast lets one comparison cover the range 0 to 3: a type of -1 becomes
    // 4294967295 and fails the test.
    return uint32_t(KorvaEngine_Event_get_type(self, TV_METHOD(KorvaEngine.Event::get_type()))) < 4u;
}

TV_BODY(KorvaEngine_Event_get_current)
{
    TV_METHOD_INIT(KorvaEngine_Event_get_current);
    (void)method;
    // Returns the shared reference, not a copy. After Internal_MakeMasterEventCurrent it is the
    // master event, whose contents later calls change in place.
    return tarvic::codegen::StaticFieldsOf<KorvaEngine_Event_StaticFields>(TV_CLASS(KorvaEngine.Event))->s_Current;
}

TV_BODY(KorvaEngine_Event_Internal_MakeMasterEventCurrent)
{
    TV_METHOD_INIT(KorvaEngine_Event_Internal_MakeMasterEventCurrent);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_Event_StaticFields>(TV_CLASS(KorvaEngine.Event));
    // The master event is created on first use and then kept, so later calls reuse one object
    // instead of allocating.
    if (statics->s_MasterEvent == nullptr)
    {
        auto* master = reinterpret_cast<KorvaEngine_Event*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Event)));
        KorvaEngine_Event_ctor_Int32(master, displayIndex, TV_METHOD(KorvaEngine.Event::.ctor(System.Int32)));
        // Stored after the constructor has finished. If the constructor raises, the slot stays
        // null and the next call tries again.
        statics->s_MasterEvent = master;
    }
    KorvaEngine_Event* master = statics->s_MasterEvent;
    // Repeats the constructor's value on the first call but is needed on later ones: a master
    // created for display 0 must be moved to display 1 when that index is passed.
    KorvaEngine_Event_set_displayIndex(master, displayIndex, TV_METHOD(KorvaEngine.Event::set_displayIndex(System.Int32)));
    statics->s_Current = master;
    // Hands the engine the native pointer of the same event that has just become current, so both
    // sides refer to one event.
    KorvaEngine_Event_Internal_SetNativeEvent(master->m_Ptr, TV_METHOD(KorvaEngine.Event::Internal_SetNativeEvent(System.IntPtr)));
}

// int h = 1; if (isKey) h = keyCode & 0xFFFF; if (isMouse) h = mousePosition.GetHashCode();
// return h * 37 | modifiers;
TV_BODY(KorvaEngine_Event_GetHashCode)
{
    TV_METHOD_INIT(KorvaEngine_Event_GetHashCode);
    (void)method;
    // Stays 1 for a type that is neither key nor mouse, so such events differ in hash by their
    // modifiers alone.
    int32_t hash = 1;
    if (KorvaEngine_Event_get_isKey(self, TV_METHOD(KorvaEngine.Event::get_isKey())))
        hash = KorvaEngine_Event_get_keyCode(self, TV_METHOD(KorvaEngine.Event::get_keyCode())) & 0xFFFF;
    // Does not overwrite a key hash, since no type passes both tests.
    if (KorvaEngine_Event_get_isMouse(self, TV_METHOD(KorvaEngine.Event::get_isMouse())))
    {
        KorvaEngine_Vector2 position = KorvaEngine_Event_get_mousePosition(self, TV_METHOD(KorvaEngine.Event::get_mousePosition()));
        hash = KorvaEngine_Vector2_GetHashCode(&position, TV_METHOD(KorvaEngine.Vector2::GetHashCode()));
    }
    // Multiplied as unsigned because the product may wrap, which is undefined for signed integers
    // in C++. For key code 97 and modifiers 2 the product is 3589, and the OR below makes it 3591.
    const uint32_t product = uint32_t(hash) * 37u;
    return int32_t(product | uint32_t(KorvaEngine_Event_get_modifiers(self, TV_METHOD(KorvaEngine.Event::get_modifiers()))));
}

TV_BODY(KorvaEngine_Event_Equals)
{
    TV_METHOD_INIT(KorvaEngine_Event_Equals);
    (void)method;
    if (obj == nullptr)
        return false;
    // This test matters beyond speed: an event that is neither key nor mouse equals itself here,
    // while the end of the method returns false for any other object.
    if (obj == reinterpret_cast<System_Object*>(self))
        return true;
    // The classes must match exactly, so an instance of a derived class is not equal. The cast
    // below relies on this test.
    if (reinterpret_cast<TarvicObject*>(obj)->klass != reinterpret_cast<TarvicObject*>(self)->klass)
        return false;
    auto* other = reinterpret_cast<KorvaEngine_Event*>(obj);
    const TarvicMethodInfo* getType = TV_METHOD(KorvaEngine.Event::get_type());
    // Once the types are known to match, testing self for key or mouse is enough for both events.
    if (KorvaEngine_Event_get_type(self, getType) != KorvaEngine_Event_get_type(other, getType))
        return false;
    const TarvicMethodInfo* getModifiers = TV_METHOD(KorvaEngine.Event::get_modifiers());
    // The XOR leaves the bits that differ, and the mask drops bit 0x20 from them. Modifiers 0x21
    // and 0x01 therefore pass as equal, while 0x02 and 0x01 leave 0x03 and fail.
    if (((KorvaEngine_Event_get_modifiers(self, getModifiers) ^ KorvaEngine_Event_get_modifiers(other, getModifiers)) & ~0x20) != 0)
        return false;
    if (KorvaEngine_Event_get_isKey(self, TV_METHOD(KorvaEngine.Event::get_isKey())))
    {
        const TarvicMethodInfo* getKeyCode = TV_METHOD(KorvaEngine.Event::get_keyCode());
        // Key events are compared by key code, and the character takes no part in the result.
        return KorvaEngine_Event_get_keyCode(self, getKeyCode) == KorvaEngine_Event_get_keyCode(other, getKeyCode);
    }
    if (KorvaEngine_Event_get_isMouse(self, TV_METHOD(KorvaEngine.Event::get_isMouse())))
    {
        const TarvicMethodInfo* getPosition = TV_METHOD(KorvaEngine.Event::get_mousePosition());
        return KorvaEngine_Vector2_op_Equality(KorvaEngine_Event_get_mousePosition(self, getPosition),
                                               KorvaEngine_Event_get_mousePosition(other, getPosition),
                                               TV_METHOD(KorvaEngine.Vector2::op_Equality(KorvaEngine.Vector2, KorvaEngine.Vector2)));
    }
    return false;
}

TV_BODY(KorvaEngine_Event_ToString)
{
    TV_METHOD_INIT(KorvaEngine_Event_ToString);
    (void)method;
    const TarvicMethodInfo* format = TV_METHOD(KorvaEngine.StringFormatting::Format(System.String, System.Object[]));
    const TarvicMethodInfo* toString = TV_METHOD(System.Object::ToString());
    const int32_t type = KorvaEngine_Event_get_type(self, TV_METHOD(KorvaEngine.Event::get_type()));
    const int32_t modifiers = KorvaEngine_Event_get_modifiers(self, TV_METHOD(KorvaEngine.Event::get_modifiers()));
    // The two boxes are made ahead of the branches because both the key form without a character
    // and the mouse form use them.
    System_Object* typeBox = InputBoxed(TV_CLASS(KorvaEngine.EventType), type);
    System_Object* modifiersBox = InputBoxed(TV_CLASS(KorvaEngine.EventModifiers), modifiers);
    if (KorvaEngine_Event_get_isKey(self, TV_METHOD(KorvaEngine.Event::get_isKey())))
    {
        const int32_t keyCode = KorvaEngine_Event_get_keyCode(self, TV_METHOD(KorvaEngine.Event::get_keyCode()));
        const char16_t character = KorvaEngine_Event_get_character(self, TV_METHOD(KorvaEngine.Event::get_character()));
        // A key event with a character is joined from pieces and shows the character as a number.
        // One with character 0 uses the shorter format string without that part.
        if (character != 0)
        {
            // "Event:" + type + "   Character:" + (int)character + "   Modifiers:" + modifiers + "   KeyCode:" + keyCode
            int32_t code = int32_t(character);
            // The length 8 must agree with the number of texts below and with the loop bound, as
            // the loop copies one text into each slot.
            TarvicArray* pieces = tarvic::vm::Array::New(TV_CLASS(System.String), 8);
            // A braced list is evaluated from left to right, so the texts are produced in the
            // order they are printed. The character has been widened to an integer, so 'a' appears
            // as 97.
            System_String* texts[] = {TV_STR("Event:"),        InputEnumText(TV_CLASS(KorvaEngine.EventType), type, toString),
                                      TV_STR("   Character:"), System_Int32_ToString_0(&code, TV_METHOD(System.Int32::ToString())),
                                      TV_STR("   Modifiers:"), InputEnumText(TV_CLASS(KorvaEngine.EventModifiers), modifiers, toString),
                                      TV_STR("   KeyCode:"),   InputEnumText(TV_CLASS(KorvaEngine.KeyCode), keyCode, toString)};
            for (uint32_t i = 0; i < 8; ++i)
                InputStoreObject(pieces, i, reinterpret_cast<System_Object*>(texts[i]));
            return System_String_Concat_StringArray(pieces, TV_METHOD(System.String::Concat(System.String[])));
        }
        TarvicArray* arguments = tarvic::vm::Array::New(TV_CLASS(System.Object), 3);
        // The order follows the placeholders: type, modifiers, key code. The mouse form below puts
        // the modifiers last instead.
        InputStoreObject(arguments, 0, typeBox);
        InputStoreObject(arguments, 1, modifiersBox);
        InputStoreObject(arguments, 2, InputBoxed(TV_CLASS(KorvaEngine.KeyCode), keyCode));
        return KorvaEngine_StringFormatting_Format(TV_STR("Event:{0}   Modifiers:{1}   KeyCode:{2}"), arguments, format);
    }
    if (KorvaEngine_Event_get_isMouse(self, TV_METHOD(KorvaEngine.Event::get_isMouse())))
    {
        TarvicArray* arguments = tarvic::vm::Array::New(TV_CLASS(System.Object), 3);
        InputStoreObject(arguments, 0, typeBox);
        // The position takes slot 1 and is boxed as a Vector2, since the argument array holds
        // object references and not plain structs.
        InputStoreObject(arguments, 1,
                         InputBoxed(TV_CLASS(KorvaEngine.Vector2),
                                    KorvaEngine_Event_get_mousePosition(self, TV_METHOD(KorvaEngine.Event::get_mousePosition()))));
        InputStoreObject(arguments, 2, modifiersBox);
        return KorvaEngine_StringFormatting_Format(TV_STR("Event:{0}   Position:{1} Modifiers:{2}"), arguments, format);
    }
    // Types 13 and 14 are printed with their command name in quotes and without modifiers. The
    // name is already an object, so it goes into the array without a box.
    if (type == 13 || type == 14)
    {
        TarvicArray* arguments = tarvic::vm::Array::New(TV_CLASS(System.Object), 2);
        InputStoreObject(arguments, 0, typeBox);
        InputStoreObject(
            arguments, 1,
            reinterpret_cast<System_Object*>(KorvaEngine_Event_get_commandName(self, TV_METHOD(KorvaEngine.Event::get_commandName()))));
        return KorvaEngine_StringFormatting_Format(TV_STR("Event:{0}  \"{1}\""), arguments, format);
    }
    // The remaining types give just the type text. No argument array is needed, as two strings are
    // joined directly.
    return System_String_Concat_String_String(TV_STR("Event:"), InputEnumText(TV_CLASS(KorvaEngine.EventType), type, toString),
                                              TV_METHOD(System.String::Concat(System.String, System.String)));
}
