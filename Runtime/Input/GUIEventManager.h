#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/InputEvent/InputEvent.h"

// The process-wide queue of the immediate-mode GUI's input events for one frame:
// the touch-driven pointer appends, the GUI step dispatches and removes what the
// GUI used, scripts may pop the rest, and the end-of-frame step clears it. One
// instance, made and destroyed by the init-and-cleanup registry. Main thread only.
class GUIEventManager
{
public:
    // Appends a copy at the back.
    void QueueEvent(const InputEvent& event);
    // False, leaving out untouched, when empty; otherwise the front event is
    // moved to out and removed.
    bool PopEvent(InputEvent& out);
    size_t GetEventCount() const { return m_Events.size(); }
    // Null for an index at or past the count.
    const InputEvent* GetEvent(size_t index) const;
    // Nothing for an index at or past the count; the others keep their order.
    void RemoveEvent(size_t index);
    // The last queued event of the display, searching from the back, or null.
    const InputEvent* FindLastEventForDisplay(int32_t displayIndex) const;
    void Clear();

private:
    std::deque<InputEvent, stl_allocator<InputEvent, MemLabel::Input>> m_Events;
};

GUIEventManager& GetGUIEventManager();
