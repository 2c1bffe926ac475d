// Internal calls of KorvaEngine.Input: keys, pointer, touches and the IME
// composition, read from the input manager and the shell's touch records.

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Input/TouchPointer.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"

// Keys, pointer and composition state come from the input manager, which is fetched anew on each
// call and may be null. Getters then answer with zero, a zero vector or an empty string, and
// setters do nothing. Touches take another path, through the touch pointer services, and raise on
// a bad index. Vectors and touch records are returned by writing through the caller's pointer.
struct KorvaEngine_Touch;
struct KorvaEngine_Vector2;
struct KorvaEngine_Vector3;

namespace
{
constexpr int32_t kInputMouseButtonCount = 7;

// The key code of pointer button 0 to 6; any other button raises.
int32_t MouseButtonKeyCode(int32_t button)
{
    if (button < 0 || button >= kInputMouseButtonCount)
        RaiseArgumentException("Invalid mouse button index.");
    // Button key codes are consecutive, so button 2 maps to kMouseButtonKeyCode + 2. The check
    // above keeps the sum inside those seven codes.
    return kMouseButtonKeyCode + button;
}
} // namespace

namespace korva::icalls::KorvaEngine::Input
{
float GetAxisRaw(System_String* axisName)
{
    const InputManager* input = GetInputManagerPtr();
    // The name is converted only when there is a manager to ask, and the temporary string lives
    // until GetAxisRaw returns.
    return input != nullptr ? input->GetAxisRaw(bindings::ToEngineString(axisName).c_str()) : 0.0f;
}

int32_t GetButtonDown(System_String* buttonName)
{
    const InputManager* input = GetInputManagerPtr();
    return bindings::BooleanResult(input != nullptr && input->GetButtonDown(bindings::ToEngineString(buttonName).c_str()));
}

int32_t GetMouseButton(int32_t button)
{
    // The code is worked out before the manager is fetched, so an invalid button raises even when
    // there is no input manager. The down and up queries keep the same order.
    const int32_t code = MouseButtonKeyCode(button);
    const InputManager* input = GetInputManagerPtr();
    return bindings::BooleanResult(input != nullptr && input->GetKey(code));
}

int32_t GetMouseButtonDown(int32_t button)
{
    const int32_t code = MouseButtonKeyCode(button);
    const InputManager* input = GetInputManagerPtr();
    return bindings::BooleanResult(input != nullptr && input->GetKeyDown(code));
}

int32_t GetMouseButtonUp(int32_t button)
{
    const int32_t code = MouseButtonKeyCode(button);
    const InputManager* input = GetInputManagerPtr();
    return bindings::BooleanResult(input != nullptr && input->GetKeyUp(code));
}

void INTERNAL_get_mousePosition(KorvaEngine_Vector3* value)
{
    const InputManager* input = GetInputManagerPtr();
    const Vector2f position = input != nullptr ? input->GetMousePosition() : Vector2f();
    // The pointer position is two-dimensional; z is always written as 0.
    bindings::WriteValue(value, Vector3f(position.x, position.y, 0.0f));
}

void INTERNAL_get_mouseScrollDelta(KorvaEngine_Vector2* value)
{
    const InputManager* input = GetInputManagerPtr();
    bindings::WriteValue(value, input != nullptr ? input->GetScrollDelta() : Vector2f());
}

// A touch screen has no pointer device.
int32_t get_mousePresent()
{
    return 0;
}

void INTERNAL_CALL_GetTouch(int32_t index, KorvaEngine_Touch* value)
{
    TouchPointerServices& touches = GetTouchPointerServices();
    // With two touches, indices 0 and 1 pass while 2 and -1 raise.
    if (index < 0 || static_cast<size_t>(index) >= touches.GetTouchCount())
        RaiseArgumentException("Index out of bounds.");
    TouchRecord record{};
    // Fetching can still fail after the index check. The caller's value is written only after both
    // checks, so a raise leaves it untouched.
    if (!touches.GetTouch(static_cast<size_t>(index), record))
        RaiseKorvaException("Internal error.");
    bindings::WriteValue(value, record);
}

int32_t get_touchCount()
{
    return static_cast<int32_t>(GetTouchPointerServices().GetTouchCount());
}

int32_t get_touchSupported()
{
    return bindings::BooleanResult(IsTouchSupported());
}

int32_t get_imeCompositionMode()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr ? input->GetIMECompositionMode() : 0;
}

void set_imeCompositionMode(int32_t value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetIMECompositionMode(value);
}

System_String* get_compositionString()
{
    const InputManager* input = GetInputManagerPtr();
    return bindings::NewManagedString(input != nullptr ? input->GetCompositionString() : EngineString());
}

void INTERNAL_get_compositionCursorPos(KorvaEngine_Vector2* value)
{
    const InputManager* input = GetInputManagerPtr();
    bindings::WriteValue(value, input != nullptr ? input->GetCompositionCursorPos() : Vector2f());
}

void INTERNAL_set_compositionCursorPos(KorvaEngine_Vector2* value)
{
    // The position is read from the caller's pointer only when a manager exists to take it.
    if (InputManager* input = GetInputManagerPtr())
        input->SetCompositionCursorPos(bindings::ReadValue<Vector2f>(value));
}
} // namespace korva::icalls::KorvaEngine::Input
