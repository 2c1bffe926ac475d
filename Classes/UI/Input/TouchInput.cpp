#include "Classes/UI/Input/TouchInput.h"

#include <algorithm>
#include <cstring>

#include "Classes/UI/Input/GameControllers.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Touch.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/ScreenManager.h"

namespace
{
KorvaTouchShellContext s_TouchContext;

bool IsEnd(int32_t phase)
{
    return phase == 3 || phase == 4;
}

// The frame fields a slot starts a frame (or a touch) with.
void ResetFrameFields(KorvaTouchSlot& slot, int32_t phase)
{
    slot.record.deltaX = 0.0f;
    slot.record.deltaY = 0.0f;
    slot.record.timeDelta = 0.0f;
    slot.record.tapCount = 0;
    slot.record.phase = phase;
    slot.pendingPhase = 0;
    slot.record.pressure = 1.0f;
    slot.record.maximumPressure = 1.0f;
    slot.record.altitudeAngle = 0.0f;
    slot.record.azimuthAngle = 0.0f;
}

// The size the engine renders at, asked once per event.
struct RenderingSize
{
    float width = 0.0f;
    float height = 0.0f;
};

RenderingSize CurrentRenderingSize()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return RenderingSize();
    return RenderingSize{static_cast<float>(screen->GetWidth()), static_cast<float>(screen->GetHeight())};
}

// A view point in the engine's rendering pixels, y growing upwards.
void ScreenPosition(const RenderingSize& size, const UIView* view, const UIPoint& point, float& x, float& y)
{
    const float width = size.width;
    const float height = size.height;
    const float boundsWidth = view != nullptr ? static_cast<float>(view->bounds.width) : 0.0f;
    const float boundsHeight = view != nullptr ? static_cast<float>(view->bounds.height) : 0.0f;
    const float px = static_cast<float>(point.x);
    const float py = static_cast<float>(point.y);
    // W x (p.x / w) and H x (1 - p.y / h), each product taken before its
    // division: the same values, but a point on the pixel grid lands exactly
    // on its pixel (1 - p.y / h rounds first and misses it by up to 1e-4
    // pixels). A view without size maps everything to its origin, not to NaN.
    x = boundsWidth > 0.0f ? (width * px) / boundsWidth : 0.0f;
    y = boundsHeight > 0.0f ? height - (height * py) / boundsHeight : height;
}

bool IsForceTouchCapable()
{
    // The main screen's trait collection reports no force touch here (not 2).
    return false;
}

bool IsStylusCapable()
{
    static const bool s_Capable = []
    {
        if (!s_TouchContext.atLeast91)
            return false;
        const int32_t generation = s_TouchContext.deviceGeneration;
        return generation == 27 || generation == 30;
    }();
    return s_Capable;
}

bool FollowsTouch(const KorvaTouchSlot& slot, const UITouch* touch, uint32_t frame)
{
    if (slot.touch.get() != touch)
        return false;
    const bool earlier = slot.frameStamp < frame && !IsEnd(slot.pendingPhase);
    const bool current = slot.frameStamp == frame && !IsEnd(slot.record.phase) && !IsEnd(slot.pendingPhase);
    return earlier || current;
}

// The slot that already follows the touch in this frame or the last. At most
// one slot does (a new slot is taken only when none follows the touch, and a
// slot that stopped following it is released), so the hint, the slot after
// the previous touch's as the system keeps its order, is tried first.
int32_t FindSlot(KorvaTouchTableRecord& table, const UITouch* touch, uint32_t frame, uint32_t hint)
{
    if (hint < table.liveCount && FollowsTouch(table.slots[hint], touch, frame))
        return static_cast<int32_t>(hint);
    for (uint32_t i = 0; i < table.liveCount; ++i)
    {
        if (FollowsTouch(table.slots[i], touch, frame))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Whether the event holds the touch; the cursor, the place after the last
// one found, is tried first, as the slots and the event keep the system's
// order.
bool EventHolds(const UIEvent& event, const UITouch* touch, size_t& cursor)
{
    const std::vector<UITouch*>& all = event.allTouches;
    if (cursor < all.size() && all[cursor] == touch)
    {
        ++cursor;
        return true;
    }
    const auto found = std::find(all.begin(), all.end(), touch);
    if (found == all.end())
        return false;
    cursor = static_cast<size_t>(found - all.begin()) + 1;
    return true;
}

int32_t TakeFreeSlot(KorvaTouchTableRecord& table, UITouch* touch)
{
    for (uint32_t i = 0; i < kKorvaTouchSlotCount; ++i)
    {
        if (table.slots[i].touch != nullptr)
            continue;
        // The system made the touch shared; a touch it did not gives a slot
        // that holds no reference.
        table.slots[i].touch = touch->weak_from_this().lock();
        if (table.slots[i].touch == nullptr)
            table.slots[i].touch = std::shared_ptr<UITouch>(std::shared_ptr<UITouch>(), touch);
        table.liveCount = std::max(table.liveCount, i + 1);
        return static_cast<int32_t>(i);
    }
    return -1;
}

// True when the slot's frame fields start again.
bool MergePhase(KorvaTouchSlot& slot, int32_t phase, double timestamp, uint32_t frame)
{
    if (phase == 0)
    {
        slot.timestamp = timestamp;
        ResetFrameFields(slot, 0);
        return true;
    }
    if (slot.frameStamp < frame)
    {
        ResetFrameFields(slot, phase);
        return true;
    }
    if (IsEnd(phase))
    {
        if (slot.record.phase == 0)
            slot.pendingPhase = phase;
        else
            slot.record.phase = phase;
    }
    else if (phase == 1 && slot.record.phase == 2)
    {
        slot.record.phase = 1;
    }
    return false;
}

class ShellTouchPointer final : public TouchPointerServices
{
public:
    size_t GetActiveTouchCount() override { return ::GetActiveTouchCount(); }
    size_t GetTouchCount() override { return m_Table.publishedCount; }
    bool GetTouch(size_t index, TouchRecord& out) override
    {
        if (index >= m_Table.publishedCount)
            return false;
        std::memcpy(static_cast<void*>(&out), &m_Table.published[index], sizeof(out));
        return true;
    }
    float GetScreenHeight() override
    {
        const ScreenManager* screen = GetScreenManagerPtr();
        return screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
    }

private:
    // Read once per touch by the simulated mouse each frame.
    const KorvaTouchTableRecord& m_Table = KorvaTouchTable();
};
} // namespace

KorvaTouchTableRecord& KorvaTouchTable()
{
    static KorvaTouchTableRecord s_Table{};
    return s_Table;
}

void KorvaSetTouchShellContext(const KorvaTouchShellContext& context)
{
    s_TouchContext = context;
}

const KorvaTouchShellContext& KorvaGetTouchShellContext()
{
    return s_TouchContext;
}

void KorvaProcessTouches(const KorvaTouchSet& touches, const UIEvent& event)
{
    KorvaTouchTableRecord& table = KorvaTouchTable();
    const uint32_t frame = table.frameNumber;
    const RenderingSize size = CurrentRenderingSize();
    const bool anyIgnored = !table.ignoredViews.empty();
    const bool anyMapped = !table.gameViewMappedViews.empty();
    uint32_t hint = 0;
    for (UITouch* touch : touches)
    {
        if (touch == nullptr || (anyIgnored && table.ignoredViews.count(touch->view) != 0))
            continue;
        int32_t index = FindSlot(table, touch, frame, hint);
        if (index < 0)
            index = TakeFreeSlot(table, touch);
        if (index < 0)
        {
            ErrorString("Out of free touches!");
            continue;
        }
        hint = static_cast<uint32_t>(index) + 1;
        KorvaTouchSlot& slot = table.slots[index];
        const bool fresh = MergePhase(slot, static_cast<int32_t>(touch->phase), touch->timestamp, frame);

        const UIView* view = anyMapped && table.gameViewMappedViews.count(touch->view) != 0 ? s_TouchContext.gameView : touch->view;
        if (s_TouchContext.atLeast90)
            slot.record.type = touch->type;
        const UIPoint location = touch->LocationInView(view);
        const UIPoint previous = touch->PreviousLocationInView(view);
        float x = 0.0f;
        float y = 0.0f;
        float previousX = 0.0f;
        float previousY = 0.0f;
        ScreenPosition(size, view, location, x, y);
        ScreenPosition(size, view, previous, previousX, previousY);
        slot.record.positionX = x;
        slot.record.positionY = y;
        slot.record.rawPositionX = static_cast<float>(location.x);
        slot.record.rawPositionY = static_cast<float>(location.y);
        // A fresh sum starts from the zeros just stored without reading them
        // back (a wide load of two narrow stores stalls).
        const float startX = fresh ? 0.0f : slot.record.deltaX;
        const float startY = fresh ? 0.0f : slot.record.deltaY;
        slot.record.deltaX = startX + (x - previousX);
        slot.record.deltaY = startY + (y - previousY);
        if (s_TouchContext.atLeast80)
        {
            slot.record.radius = static_cast<float>(touch->majorRadius);
            slot.record.radiusVariance = static_cast<float>(touch->majorRadiusTolerance);
        }
        slot.record.tapCount = touch->tapCount;
        slot.record.timeDelta += static_cast<float>(std::max(0.0, touch->timestamp - slot.timestamp));
        slot.timestamp = touch->timestamp;
        slot.frameStamp = frame;
        if (slot.record.type == 2 || IsForceTouchCapable())
        {
            slot.record.pressure = static_cast<float>(touch->force);
            slot.record.maximumPressure = static_cast<float>(touch->maximumPossibleForce);
        }
        if (slot.record.timeDelta < 0.0f)
            slot.record.timeDelta = 0.0f;
        if (slot.timestamp < 0.0)
            slot.timestamp = 0.0;
    }

    // A touch the system no longer tracks will never end by itself.
    size_t cursor = 0;
    for (uint32_t i = 0; i < table.liveCount; ++i)
    {
        KorvaTouchSlot& slot = table.slots[i];
        if (slot.touch == nullptr || IsEnd(slot.record.phase) || IsEnd(slot.pendingPhase))
            continue;
        if (!EventHolds(event, slot.touch.get(), cursor))
        {
            slot.record.phase = 4;
            ErrorString("Stale touch detected!");
        }
    }
}

void KorvaTouchesBegan(const KorvaTouchSet& touches, const UIEvent& event)
{
    KorvaProcessTouches(touches, event);
}

void KorvaTouchesMoved(const KorvaTouchSet& touches, const UIEvent& event)
{
    KorvaProcessTouches(touches, event);
}

void KorvaTouchesEnded(const KorvaTouchSet& touches, const UIEvent& event)
{
    KorvaProcessTouches(touches, event);
}

void KorvaTouchesCancelled(const KorvaTouchSet& touches, const UIEvent& event)
{
    KorvaProcessTouches(touches, event);
}

void KorvaClearTouchSlots()
{
    KorvaTouchTableRecord& table = KorvaTouchTable();
    for (uint32_t i = 0; i < kKorvaTouchSlotCount; ++i)
    {
        KorvaTouchSlot& slot = table.slots[i];
        slot.record = KorvaTouch{};
        slot.record.fingerId = static_cast<int32_t>(i);
        slot.record.phase = 4;
        slot.touch.reset();
        slot.frameStamp = 0;
        slot.pendingPhase = 0;
    }
    table.liveCount = 0;
    table.publishedCount = 0;
}

void KorvaResetTouches()
{
    KorvaTouchTable().frameNumber = 1;
    KorvaClearTouchSlots();
    ClearKeptAccelerometerSamples();
}

void KorvaUpdateTouches()
{
    KorvaTouchTableRecord& table = KorvaTouchTable();
    const uint32_t frame = table.frameNumber;
    const uint32_t live = table.liveCount;
    // One pass, slot by slot (each step reads its own slot only): deferred
    // ends and stationary touches, the publish, then the release of ends.
    uint32_t published = 0;
    uint32_t highest = 0;
    for (uint32_t i = 0; i < live; ++i)
    {
        KorvaTouchSlot& slot = table.slots[i];
        if (slot.touch == nullptr)
            continue;
        if (slot.frameStamp < frame && !IsEnd(slot.record.phase))
        {
            slot.record.phase = IsEnd(slot.pendingPhase) ? slot.pendingPhase : 2;
            slot.pendingPhase = 0;
            slot.record.deltaX = 0.0f;
            slot.record.deltaY = 0.0f;
            slot.frameStamp = frame;
        }
        table.published[published++] = slot.record;
        if (IsEnd(slot.record.phase))
            slot.touch.reset();
        else
            highest = i + 1;
    }
    table.publishedCount = published;
    table.frameNumber = frame + 1;
    table.liveCount = highest;

    SimulateMouseWithTouches(0);
    KorvaUpdateJoysticks();
}

void KorvaShutdownInput()
{
    KorvaClearTouchSlots();
    ClearKeptAccelerometerSamples();
    // Orientation notifications are not generated by this device record.
}

size_t GetTouchCount()
{
    return KorvaTouchTable().publishedCount;
}

bool GetTouch(size_t index, KorvaTouch& out)
{
    const KorvaTouchTableRecord& table = KorvaTouchTable();
    if (index >= table.publishedCount)
        return false;
    out = table.published[index];
    return true;
}

size_t GetActiveTouchCount()
{
    const KorvaTouchTableRecord& table = KorvaTouchTable();
    size_t count = 0;
    for (uint32_t i = 0; i < table.publishedCount; ++i)
    {
        // Every published record came from a slot that held a touch.
        const KorvaTouch& touch = table.published[i];
        if (!IsEnd(touch.phase) && touch.type != 1)
            ++count;
    }
    return count;
}

bool GetMousePresent()
{
    return false;
}

bool KorvaIsMultiTouchEnabled()
{
    return s_TouchContext.gameView != nullptr && s_TouchContext.gameView->multipleTouchEnabled;
}

bool KorvaIsTouchPressureSupported()
{
    static const bool s_Supported = IsForceTouchCapable() || IsStylusCapable();
    return s_Supported;
}

void KorvaSetViewTouchProcessing(const UIView* view, int32_t mode)
{
    KorvaTouchTableRecord& table = KorvaTouchTable();
    table.ignoredViews.erase(view);
    table.gameViewMappedViews.erase(view);
    if (mode == 0)
        table.ignoredViews.insert(view);
    else if (mode == 1)
        table.gameViewMappedViews.insert(view);
}

int32_t ResetInputOnFocusLoss(int32_t value)
{
    return value;
}

void ResetInputOnResume()
{
}

TouchPointerServices& GetShellTouchPointerServices()
{
    static ShellTouchPointer s_Pointer;
    return s_Pointer;
}
