#pragma once

#include <atomic>
#include <cstdint>

class Object;

// Event types raised by the object model; other subsystems number their own
// (renderers 0 and 1, the animator 3).
enum ObjectEventType : int32_t
{
    kWillDestroyEvent = 2,
};

using ObjectEventCallback = void (*)(void* userData, Object* sender, int32_t eventType);

// One listener of one object. Entries come from one 32-byte pool. The count is
// atomic so that an entry removed during an invocation survives until the
// running walk is done with it: the list holds one reference, a walk one more.
struct EventEntry
{
    void* userData;
    EventEntry* next;
    ObjectEventCallback callback;
    std::atomic<int32_t> referenceCount;
};

// Per-object listener lists. Main thread only.
class EventManager
{
public:
    // A new entry at the front of the list; duplicates are not checked.
    static void AddEvent(Object& object, ObjectEventCallback callback, void* userData);
    // Unlinks the first entry with that callback and user data.
    static void RemoveEvent(Object& object, ObjectEventCallback callback, void* userData);
    static bool HasEvent(const Object& object, ObjectEventCallback callback, void* userData);
    // Calls every listener present when the call began and still listed when its
    // turn comes; listeners added meanwhile wait for the next invocation.
    static void InvokeObjectEvents(Object& object, int32_t eventType);
    // Drops the list's reference of every entry and empties the list.
    static void ClearObjectEvents(Object& object);

    // The entry pool, made and destroyed by the start-up registry.
    static void CreatePool(void* = nullptr);
    static void DestroyPool(void* = nullptr);
};
