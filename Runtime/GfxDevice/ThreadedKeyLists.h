#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Threads/Mutex.h"

// The threaded device's two key lists and their mutex: made when the
// program's static data is set up, so both exist and are empty from the first
// frame on, and freed at process exit. A render-thread command moves a key
// from the pending list to the done list under the mutex. Nothing in this
// system adds pending keys, so both lists stay empty.
struct GfxThreadedKeyLists
{
    Mutex mutex;
    dynamic_array<uintptr_t> pending{MemLabel::DynamicArray};
    dynamic_array<uintptr_t> done{MemLabel::DynamicArray};
};
GfxThreadedKeyLists& GetGfxThreadedKeyLists();

// On the render thread: the key leaves the pending list (the others keep
// their order) and joins the done list; true when it was pending. Nothing on
// the main thread.
bool MoveGfxThreadedKeyToDone(uintptr_t key);
