#pragma once

// What the collector tests share: small collected objects, a fixed block that
// roots objects for a test, and the wiping of stale stack words, so that an
// object a finished helper made is found unreachable: such helpers run through
// InDeepFrame and are marked noipa, so they are neither inlined nor cloned.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "gc/GCHandle.h"
#include "gc/GarbageCollector.h"

// g++'s noipa keeps a helper out of its callers and out of their analysis;
// clang knows no such attribute and would inline the helpers and drop their
// stack wipes as dead stores. Its nearest is noinline with optnone: the
// helper is compiled as written.
#if defined(__clang__)
#define TARVIC_TEST_NOIPA __attribute__((noinline, optnone))
#else
#define TARVIC_TEST_NOIPA [[gnu::noipa]]
#endif

namespace tarvic::gc::testing
{
inline TarvicObject* NewObject(size_t size = 32)
{
    return static_cast<TarvicObject*>(GarbageCollector::Allocate(size));
}

// Runs the function in a frame at least 4 KiB below the caller's, where
// ClearStack reaches all of it: what it leaves on the stack (spilled registers,
// padding that the sanitizer never writes) is wiped before a collection.
template <class Result, class... Params, class... Args>
TARVIC_TEST_NOIPA Result InDeepFrame(Result (*function)(Params...), Args&&... arguments)
{
    volatile char pad[4096];
    pad[0] = 0;
    (void)pad[0];
    return function(std::forward<Args>(arguments)...);
}

// Overwrites 64 KiB of stack below the caller, a word at a time through
// volatile: a memset of a local array that is never read again is a dead store
// an optimised build drops.
TARVIC_TEST_NOIPA inline void ClearStack()
{
    volatile uintptr_t words[65536 / sizeof(uintptr_t)];
    for (volatile uintptr_t& word : words)
        word = 0;
}

// Clears the stack, then collects.
inline void CollectUnreachable()
{
    ClearStack();
    GarbageCollector::Collect();
}

// Whether the handle has a target, asked in a deep frame: a test that still
// expects the object to die must not hold its address in its own frame.
TARVIC_TEST_NOIPA inline bool HasTargetNow(uint32_t handle)
{
    return GCHandle::GetTarget(handle) != nullptr;
}

inline bool HasTarget(uint32_t handle)
{
    return InDeepFrame(&HasTargetNow, handle);
}

// Object slots in fixed memory: what they hold stays alive.
class Roots
{
public:
    explicit Roots(size_t count) : m_Slots(static_cast<TarvicObject**>(GarbageCollector::AllocateFixed(count * sizeof(TarvicObject*), 0)))
    {
    }
    ~Roots() { GarbageCollector::FreeFixed(m_Slots); }
    Roots(const Roots&) = delete;
    Roots& operator=(const Roots&) = delete;

    TarvicObject*& operator[](size_t index) { return m_Slots[index]; }

private:
    TarvicObject** m_Slots;
};
} // namespace tarvic::gc::testing
