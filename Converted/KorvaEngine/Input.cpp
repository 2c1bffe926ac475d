// Managed members of the input classes: the values cross by address, as their
// internal calls take them.

#include "tarvic-program.h"

TV_BODY(KorvaEngine_Input_get_mousePosition)
{
    TV_METHOD_INIT(KorvaEngine_Input_get_mousePosition);
    (void)method;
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
    KorvaEngine_Touch value{};
    KorvaEngine_Input_INTERNAL_CALL_GetTouch(index, &value,
                                             TV_METHOD(KorvaEngine.Input::INTERNAL_CALL_GetTouch(System.Int32, KorvaEngine.Touch&)));
    return value;
}

// Touch: plain reads of the record the engine copied whole.

TV_BODY(KorvaEngine_Touch_get_fingerId)
{
    (void)method;
    return self->m_FingerId;
}

TV_BODY(KorvaEngine_Touch_get_position)
{
    (void)method;
    return self->m_Position;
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
