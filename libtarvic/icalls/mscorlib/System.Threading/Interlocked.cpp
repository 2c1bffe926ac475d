/*
 * Performs atomic operations on plain managed fields by viewing them through std::atomic_ref, so
 * the fields need no atomic type of their own. Each address must be non-null and suitably aligned.
 */
#include <atomic>

#include "libtarvic/icalls/mscorlib/System.Threading/Threading.h"

namespace tarvic::icalls::mscorlib::System::Threading
{
System_Object* Interlocked::CompareExchangeObject(System_Object** location, System_Object* value, System_Object* comparand)
{
    // A failed exchange writes the value it found into comparand, and after a success comparand
    // already equals the old value. Returning it is right in both cases.
    std::atomic_ref<System_Object*>(*location).compare_exchange_strong(comparand, value, std::memory_order_seq_cst);
    return comparand;
}

int32_t Interlocked::CompareExchangeInt(int32_t* location, int32_t value, int32_t comparand)
{
    std::atomic_ref<int32_t>(*location).compare_exchange_strong(comparand, value, std::memory_order_seq_cst);
    return comparand;
}

int32_t Interlocked::Increment(int32_t* location)
{
    // The atomic addition wraps; the one after it must too.
    return int32_t(uint32_t(std::atomic_ref<int32_t>(*location).fetch_add(1, std::memory_order_seq_cst)) + 1u);
}
} // namespace tarvic::icalls::mscorlib::System::Threading
