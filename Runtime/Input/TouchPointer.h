#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector2.h"

// One touch as the application shell records it, shared with managed code byte
// for byte (68 bytes). Only the position, the tap count and the type are read
// here; the other words belong to the shell and the managed touch API.
struct TouchRecord
{
    static constexpr int32_t kIndirect = 1;

    int32_t shellWord0;
    // Screen pixels, origin at the bottom left.
    Vector2f position;
    int32_t shellWords1[5];
    int32_t tapCount;
    int32_t shellWord2;
    int32_t type;
    int32_t shellWords3[6];
};
static_assert(sizeof(TouchRecord) == 68, "the shell's touch record is 68 bytes");
static_assert(offsetof(TouchRecord, position) == 4 && offsetof(TouchRecord, tapCount) == 32 && offsetof(TouchRecord, type) == 40,
              "the fields sit where the shell and managed code put them");

// What the touch-driven pointer needs of the application shell and its screen
// manager, installed by the shell. The defaults stand for a device without
// touches whose screen is 0 pixels high.
class TouchPointerServices
{
public:
    virtual ~TouchPointerServices() = default;

    // Touches that are live (not ended, not cancelled) and not indirect.
    virtual size_t GetActiveTouchCount();
    // Every touch record of the frame, ended ones included.
    virtual size_t GetTouchCount();
    // False for an index at or past the count.
    virtual bool GetTouch(size_t index, TouchRecord& out);
    // The screen height in pixels.
    virtual float GetScreenHeight();
};

// The installed services or the defaults; null restores the defaults. Main
// thread, between frames.
TouchPointerServices& GetTouchPointerServices();
void SetTouchPointerServices(TouchPointerServices* services);

// Called by the shell before each unpaused frame, after it took the frame's
// touches, also when there are none: the first three live touches hold pointer
// buttons 0 to 2 ("mouse 0" to "mouse 2"), the pointer sits at the mean of the
// direct touches (it stays where it was when there is none), and pointer events
// for buttons 0 and 1 are queued for the immediate-mode GUI. Main thread.
void SimulateMouseWithTouches(int32_t displayIndex);

// Forgets what the previous calls saw, as at process start (tests).
void ResetSimulatedMouseState();
