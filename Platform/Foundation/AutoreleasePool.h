#pragma once

#include <cstddef>

// Stand-in for the platform's autorelease pools: each thread has a stack of
// them; an object autoreleased goes to the innermost pool of its thread and is
// released when that pool ends, in the order it was added. Objects
// autoreleased with no pool in place are released when the thread ends, as the
// device would leak them.
class AutoreleasePool
{
public:
    AutoreleasePool();
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    // Hands the object to the innermost pool of the calling thread; release is
    // called with it once when that pool ends. False when the thread has no
    // pool (the object then waits for the end of the thread).
    static bool Add(void (*release)(void* object), void* object);
    // The number of pools open on the calling thread.
    static size_t Depth();
    // The objects waiting in the calling thread's pools.
    static size_t PendingCount();
};
