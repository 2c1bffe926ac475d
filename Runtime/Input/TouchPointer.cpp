#include "Runtime/Input/TouchPointer.h"

#include <cfloat>

#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"

namespace
{
TouchPointerServices s_DefaultTouchServices;
TouchPointerServices* s_TouchServices = &s_DefaultTouchServices;

// What the previous calls saw; zero at start.
uint64_t s_PrevLiveTouchCount = 0;
Vector2f s_PrevPointerPosition;
bool s_PrevButtonDown[2] = {false, false};

// A pointer event at the pointer, y counted from the top, with the click count
// the frame's touches give.
InputEvent MakePointerEvent(int32_t displayIndex, const InputManager& input, int32_t clickCount)
{
    TouchPointerServices& services = GetTouchPointerServices();
    InputEvent event(displayIndex);
    const Vector2f& position = input.GetMousePosition();
    event.mousePosition = Vector2f(position.x, services.GetScreenHeight() - position.y);
    event.delta = input.GetMouseDelta();
    event.pressure = 1.0f;
    event.clickCount = clickCount;
    return event;
}

void SendPointerButtonEvent(int32_t displayIndex, const InputManager& input, int32_t clickCount, int32_t button, bool pressed)
{
    GUIEventManager& queue = GetGUIEventManager();
    InputEvent event = MakePointerEvent(displayIndex, input, clickCount);
    event.button = button;
    event.type = pressed ? InputEvent::kPointerDown : InputEvent::kPointerUp;
    queue.QueueEvent(event);
    if (!pressed)
    {
        // A release far away, so that the GUI sees the pointer leave every control.
        InputEvent away(displayIndex);
        away.type = InputEvent::kPointerUp;
        away.button = 0;
        away.mousePosition = Vector2f(FLT_MAX, FLT_MAX);
        queue.QueueEvent(away);
    }
}

void SendPointerGUIEvents(int32_t displayIndex, const InputManager& input, int32_t clickCount, const bool live[3])
{
    const Vector2f& delta = input.GetMouseDelta();
    const Vector2f& scroll = input.GetScrollDelta();
    if (delta.x * delta.x + delta.y * delta.y + scroll.x * scroll.x + scroll.y * scroll.y > 0.000001f)
    {
        InputEvent event = MakePointerEvent(displayIndex, input, clickCount);
        event.type = InputEvent::kPointerMove;
        event.button = 0;
        if (live[0] && s_PrevButtonDown[0])
            event.type = InputEvent::kPointerDrag;
        if (live[1] && s_PrevButtonDown[1])
        {
            event.type = InputEvent::kPointerDrag;
            event.button = 1;
        }
        GetGUIEventManager().QueueEvent(event);
    }
    // The third touch produces no GUI events.
    for (int32_t button = 0; button < 2; ++button)
    {
        if (live[button] != s_PrevButtonDown[button])
        {
            SendPointerButtonEvent(displayIndex, input, clickCount, button, live[button]);
            s_PrevButtonDown[button] = live[button];
        }
    }
}
} // namespace

size_t TouchPointerServices::GetActiveTouchCount()
{
    return 0;
}

size_t TouchPointerServices::GetTouchCount()
{
    return 0;
}

bool TouchPointerServices::GetTouch(size_t, TouchRecord&)
{
    return false;
}

float TouchPointerServices::GetScreenHeight()
{
    return 0.0f;
}

TouchPointerServices& GetTouchPointerServices()
{
    return *s_TouchServices;
}

void SetTouchPointerServices(TouchPointerServices* services)
{
    s_TouchServices = services != nullptr ? services : &s_DefaultTouchServices;
}

void SimulateMouseWithTouches(int32_t displayIndex)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    TouchPointerServices& services = GetTouchPointerServices();

    const size_t liveCount = services.GetActiveTouchCount();
    bool live[3];
    for (size_t i = 0; i < 3; ++i)
    {
        live[i] = i < liveCount;
        const int32_t code = kMouseButtonKeyCode + static_cast<int32_t>(i);
        if (live[i])
            input->SetKeyState(code, true);
        else if (i < s_PrevLiveTouchCount)
            input->SetKeyState(code, false);
    }
    s_PrevLiveTouchCount = liveCount;

    // The pointer is the mean of the direct touches: indirect ones take no part
    // in the position, neither in the sum nor in the count. The pointer events'
    // click count, the largest tap count of the first live-count records (at
    // least 1), is taken in the same pass.
    const size_t total = services.GetTouchCount();
    Vector2f sum;
    size_t direct = 0;
    int32_t clickCount = 1;
    for (size_t i = 0; i < total; ++i)
    {
        TouchRecord touch{};
        if (!services.GetTouch(i, touch))
            continue;
        if (i < liveCount && touch.tapCount > clickCount)
            clickCount = touch.tapCount;
        if (touch.type == TouchRecord::kIndirect)
            continue;
        sum.x += touch.position.x;
        sum.y += touch.position.y;
        ++direct;
    }
    if (direct > 0)
    {
        const float scale = 1.0f / static_cast<float>(direct);
        const Vector2f position(sum.x * scale, sum.y * scale);
        input->SetMousePosition(position);
        input->SetMouseDelta(Vector2f(position.x - s_PrevPointerPosition.x, position.y - s_PrevPointerPosition.y));
        input->SetScrollDelta(Vector2f());
        s_PrevPointerPosition = position;
    }

    SendPointerGUIEvents(displayIndex, *input, clickCount, live);
}

void ResetSimulatedMouseState()
{
    s_PrevLiveTouchCount = 0;
    s_PrevPointerPosition = Vector2f();
    s_PrevButtonDown[0] = false;
    s_PrevButtonDown[1] = false;
}
