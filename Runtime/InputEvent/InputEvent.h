#pragma once

#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Strings/EngineString.h"

// One input event of the immediate-mode GUI: what the touch-driven pointer
// queues and the GUI dispatches. A copy owns its own command-name string.
struct InputEvent
{
    enum Type : int32_t
    {
        kPointerDown = 0,
        kPointerUp = 1,
        kPointerMove = 2,
        kPointerDrag = 3,
        // A fresh event, and one the GUI ignores.
        kIgnore = 11,
        // The GUI consumed the event.
        kUsed = 12,
    };

    // Type 11, the display, every other field zero.
    explicit InputEvent(int32_t display = 0);

    int32_t type = kIgnore;
    Vector2f mousePosition;
    Vector2f delta;
    int32_t button = 0;
    int32_t modifiers = 0;
    float pressure = 0.0f;
    int32_t clickCount = 0;
    uint16_t character = 0;
    int32_t keyCode = 0;
    // Which display's GUI state the event belongs to (0 to 7).
    int32_t displayIndex = 0;
    EngineString commandName;
};
