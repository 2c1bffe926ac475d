#pragma once

// GC handles: 32-bit values naming a weak, weak-with-resurrection-tracking,
// normal or pinned reference to a managed object. A value is the slot index in
// its type's table shifted left by 3, plus the type plus 1; 0 is no handle and
// type bits 0 or 5 to 7 are invalid. Every operation on a weak handle holds the
// one handle lock (a weak read takes the collector's allocation lock inside
// it); normal and pinned handles take it only when their table grows. All are
// safe to call from any thread.

#include <cstdint>

struct TarvicObject;

namespace tarvic::gc
{
// The managed GCHandle API's numbering.
enum class GCHandleType : int32_t
{
    Weak = 0,
    WeakTrackResurrection = 1,
    Normal = 2,
    Pinned = 3,
};

class GCHandle
{
public:
    // A Normal handle, or a Pinned one (the collector never moves objects, so
    // the two differ only in their table).
    static uint32_t New(TarvicObject* object, bool pinned);
    // A handle of the type's table; a weak one for a null object is valid and
    // has no target. 0 for a type outside 0 to 3.
    static uint32_t NewWithType(TarvicObject* object, GCHandleType type);
    // The object; null for no handle, an invalid or free one, or a weak one
    // whose object has become unreachable.
    static TarvicObject* GetTarget(uint32_t handle);
    // Frees the slot for reuse; invalid and free handles are ignored.
    static void Free(uint32_t handle);
    // The GCHandle internal call's worker: a type from 0 to 3 makes a new handle
    // of that type for the object (the handle argument is ignored); -1 makes
    // the object the target of the allocated handle and returns the handle
    // unchanged; any other type gives 0.
    static uint32_t GetTargetHandle(TarvicObject* object, uint32_t handle, int32_t type);
};
} // namespace tarvic::gc
