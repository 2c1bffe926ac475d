#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "Runtime/Input/TouchPointer.h"

struct UITouch;
struct UIView;
struct UIEvent;

// The touch table: the system's touch events, as the game view hands them
// over between frames, become the per-frame touch records the engine reads.
// KorvaProcessTouches changes only the live slots; KorvaUpdateTouches, before
// each frame, closes the previous frame's records and publishes the current
// ones, which stay as they are for the whole frame. Every touch is published
// with phase 0 in exactly one frame, then 1 or 2 frame by frame, then 3 or 4
// in exactly one frame. Main thread only; an event and a frame update
// allocate nothing.

// KorvaEngine.Touch, copied whole to the engine and read by managed code in
// the same order (68 bytes).
struct KorvaTouch
{
    // The slot's index, 0 to 127.
    int32_t fingerId;
    // Rendering pixels, origin at the bottom left.
    float positionX;
    float positionY;
    // Points in the coordinate view, origin at the top left.
    float rawPositionX;
    float rawPositionY;
    // Rendering pixels summed over the frame's events.
    float deltaX;
    float deltaY;
    // Seconds between the touch's events summed over the frame, never negative.
    float timeDelta;
    int32_t tapCount;
    // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled.
    int32_t phase;
    // 0 direct, 1 indirect, 2 stylus.
    int32_t type;
    float pressure;
    float maximumPressure;
    float radius;
    float radiusVariance;
    float altitudeAngle;
    float azimuthAngle;
};
static_assert(sizeof(KorvaTouch) == sizeof(TouchRecord), "the managed touch record");

struct KorvaTouchSlot
{
    KorvaTouch record;
    // The system's touch while the slot holds one; null for a free slot.
    std::shared_ptr<UITouch> touch;
    // The frame number at the slot's last update.
    uint32_t frameStamp;
    // The system timestamp of the slot's last event.
    double timestamp;
    // 3 or 4 when an end waits for the next frame, else 0.
    int32_t pendingPhase;
};

constexpr uint32_t kKorvaTouchSlotCount = 128;

struct KorvaTouchTableRecord
{
    KorvaTouchSlot slots[kKorvaTouchSlotCount];
    // One more than the highest slot index in use (slots below may be free).
    uint32_t liveCount = 0;
    // The frame's records, copied from the held slots in slot order; they
    // hold no touch (the slots do until the release after the publish).
    KorvaTouch published[kKorvaTouchSlotCount];
    uint32_t publishedCount = 0;
    // 1 after KorvaResetTouches, one more after each KorvaUpdateTouches.
    uint32_t frameNumber = 0;
    // Views whose touches are dropped, and views whose touches are located
    // in the game view's coordinates; ordered by identity.
    std::set<const UIView*> ignoredViews;
    std::set<const UIView*> gameViewMappedViews;
};
KorvaTouchTableRecord& KorvaTouchTable();

// What the table needs of the controller: the game view and the system
// version gates (radius from 8.0, type from 9.0, stylus from 9.1). The
// controller sets it when it makes the game view; tests set their own.
struct KorvaTouchShellContext
{
    UIView* gameView = nullptr;
    bool atLeast80 = false;
    bool atLeast90 = false;
    bool atLeast91 = false;
    // The device generation (stylus devices: 27 and 30).
    int32_t deviceGeneration = 0;
    // The game view's content orientation (1 to 4), which turns the motion
    // samples; null reads 1.
    int32_t (*contentOrientation)() = nullptr;
    // The screen's DPI (the keyboard's editor height); null reads 0.
    float (*screenDPI)() = nullptr;
};
const KorvaTouchShellContext& KorvaGetTouchShellContext();
void KorvaSetTouchShellContext(const KorvaTouchShellContext& context);

// A touch set and its event, as the game view's four touch methods get them;
// a slot keeps a strong reference to its touch.
using KorvaTouchSet = std::vector<UITouch*>;
void KorvaTouchesBegan(const KorvaTouchSet& touches, const UIEvent& event);
void KorvaTouchesMoved(const KorvaTouchSet& touches, const UIEvent& event);
void KorvaTouchesEnded(const KorvaTouchSet& touches, const UIEvent& event);
void KorvaTouchesCancelled(const KorvaTouchSet& touches, const UIEvent& event);
void KorvaProcessTouches(const KorvaTouchSet& touches, const UIEvent& event);

// Frame number 1, the slots cleared, the kept accelerometer samples dropped.
void KorvaResetTouches();
// Every slot free with phase 4; the live and published counts 0.
void KorvaClearTouchSlots();
// The per-frame step: deferred ends, stationary touches, publish, release,
// then the simulated mouse and the game controllers.
void KorvaUpdateTouches();
// Releases every touch (the frame number is kept) and the kept samples.
void KorvaShutdownInput();

size_t GetTouchCount();
// False for an index at or past the published count.
bool GetTouch(size_t index, KorvaTouch& out);
// Published touches held, neither ended nor cancelled, and not indirect.
size_t GetActiveTouchCount();
bool GetMousePresent();
bool KorvaIsMultiTouchEnabled();
bool KorvaIsTouchPressureSupported();
// Mode 0: the view's touches are dropped; 1: located in the game view; any
// other: neither.
void KorvaSetViewTouchProcessing(const UIView* view, int32_t mode);
// Focus loss and resume leave the table alone.
int32_t ResetInputOnFocusLoss(int32_t value);
void ResetInputOnResume();

// The published records for the engine's touch pointer and the managed
// input API; the shell installs it.
TouchPointerServices& GetShellTouchPointerServices();
