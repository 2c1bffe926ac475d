/*
 * Publishes the call table through one atomic pointer, whose release store makes the table's
 * contents visible to acquiring readers.
 */
#include "Runtime/Utilities/ManagedStrings.h"

#include <atomic>

namespace
{
std::atomic<const ManagedStringCalls*> s_Calls{nullptr};
}

void SetManagedStringCalls(const ManagedStringCalls* calls)
{
    s_Calls.store(calls, std::memory_order_release);
}

const ManagedStringCalls* GetManagedStringCalls()
{
    return s_Calls.load(std::memory_order_acquire);
}
