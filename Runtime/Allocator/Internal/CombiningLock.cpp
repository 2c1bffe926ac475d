#include "Runtime/Allocator/Internal/CombiningLock.h"

#include <sched.h>

namespace
{
constexpr int kUnassigned = -1;
// The thread is ending and has given its slot back: it waits the usual way.
constexpr int kEnded = -2;

constinit thread_local int t_Slot = kUnassigned;

// Gives the slot back when its thread ends. Made only for threads that take a
// slot, the first time they wait.
struct SlotRelease
{
    bool armed = false;
    ~SlotRelease()
    {
        if (t_Slot >= 0)
            CombiningSlots::s_InUse.fetch_and(~(uint32_t(1) << t_Slot), std::memory_order_release);
        t_Slot = kEnded;
    }
};
thread_local SlotRelease t_SlotRelease;

int Assign()
{
    std::atomic<uint32_t>& slots = CombiningSlots::s_InUse;
    uint32_t inUse = slots.load(std::memory_order_relaxed);
    for (;;)
    {
        // All taken: this thread waits the usual way this time and asks again
        // next time.
        if (inUse == ~uint32_t(0))
            return -1;
        const int index = __builtin_ctz(~inUse);
        // Acquire: the slot's last thread had finished with it when it gave it
        // back.
        if (slots.compare_exchange_weak(inUse, inUse | (uint32_t(1) << index), std::memory_order_acquire, std::memory_order_relaxed))
        {
            t_SlotRelease.armed = true;
            t_Slot = index;
            return index;
        }
    }
}
} // namespace

static_assert(CombiningSlots::kCount == 32, "one bit per slot in a 32-bit word");

int CombiningSlots::Current()
{
    const int slot = t_Slot;
    if (slot >= 0)
        return slot;
    return slot == kEnded ? -1 : Assign();
}

void CombiningSlots::GiveProcessorAway()
{
    sched_yield();
}
