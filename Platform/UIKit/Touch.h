#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct UIView;

// Stand-in for the UI framework's touch objects, as the system hands them to
// a view's four touch methods between frames. A touch is one object for its
// whole life (identity is its address); each event updates it. Views here
// have bounds only and share the window's origin, so a location is the same
// in every view. Main thread.

struct UIPoint
{
    double x = 0.0;
    double y = 0.0;
};

// The platform's phase values.
enum class UITouchPhase : int32_t
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Cancelled = 4,
};

// Made as shared objects by the system (its source of touches), so that
// whoever keeps a touch past the event holds a strong reference to it.
struct UITouch : std::enable_shared_from_this<UITouch>
{
    UIView* view = nullptr;
    // Points, origin at the top left of the view.
    UIPoint location;
    UIPoint previousLocation;
    // Seconds on the system's clock.
    double timestamp = 0.0;
    int32_t tapCount = 1;
    UITouchPhase phase = UITouchPhase::Began;
    // 0 direct, 1 indirect, 2 stylus.
    int32_t type = 0;
    double force = 1.0;
    double maximumPossibleForce = 1.0;
    double majorRadius = 0.0;
    double majorRadiusTolerance = 0.0;

    UIPoint LocationInView(const UIView*) const { return location; }
    UIPoint PreviousLocationInView(const UIView*) const { return previousLocation; }
};

// The event a touch set arrives with: allTouches, every touch the system
// tracks at that moment.
struct UIEvent
{
    std::vector<UITouch*> allTouches;
    bool Contains(const UITouch* touch) const;
};
