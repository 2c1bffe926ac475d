#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/Internal/SpinMutex.h"
#include "Runtime/Threads/Thread.h"

// Slot numbers for the combining locks: one per thread that has waited on one,
// the same in every lock, given back when the thread ends.
namespace CombiningSlots
{
constexpr int kCount = 32;

// The calling thread's slot, or -1 when it has none: all are taken, or the
// thread is ending.
int Current();
// One bit per slot that a thread holds now. Read by every holder as it
// releases; written only when a thread takes or gives back a slot.
alignas(64) inline std::atomic<uint32_t> s_InUse{0};
inline uint32_t InUse()
{
    return s_InUse.load(std::memory_order_relaxed);
}
// Sections the calling thread takes the plain way before it publishes again.
inline constinit thread_local int t_PlainSections = 0;
// Lets another thread run on this processor.
void GiveProcessorAway();
} // namespace CombiningSlots

// A SpinMutex whose waiters hand their section to the thread that holds it.
//
// With one lock, every section of every thread passes one point; handing the
// lock over moves the lock word and everything the section writes from core to
// core, once per section. Here a thread that finds the lock held writes its
// operation into a slot of its own and spins on that slot. The holder, before
// it releases, applies every operation it finds published and marks each done.
// So every operation still runs under the one mutex, in one total order, while
// a batch of them costs the holder about one round of cache misses: it reads
// the slots together and keeps what the sections write in its own cache.
//
// A holder that has applied others' operations becomes the combiner: while it
// has the role, other threads publish at once instead of taking the lock in
// turn, and it looks at every slot after each section of its own, so the lock
// and the data stay on its core. It gives the role up after a run of sections
// that find nothing published. Waiters that see the lock word free after a
// while take it themselves and apply what is published, their own operation
// included (and take the role): an operation published just after a holder's
// last look, or to a combiner that has stopped coming by, is never stranded.
// A waiter that had to wait long (the holder was descheduled, or shares its
// processor) queues on the lock word for its next sections, which needs no
// other thread to act for it.
//
// Op is the operation record, copied into and out of the slot; Applier is
// called with it under the mutex, on whichever thread holds it, and its
// Prepare with each record of a batch before the first runs (to start the
// loads the batch will wait for).
//
// Memory order: a publisher writes its record and then stores "published" with
// release; the holder loads the state with acquire before it reads the record,
// writes the results and stores "done" with release; the publisher loads that
// with acquire before it reads them. The hint that tells a holder to look at
// the slots is stored with release after the slot and taken with an acquire
// exchange. The lock word (and the bias, SpinMutex) orders the sections
// themselves, those that apply others' operations included; the combiner's
// role is only a hint to callers (relaxed), never what makes a section
// exclusive.
template <class Op, class Applier> class CombiningLock
{
public:
    explicit CombiningLock(Applier applier) : m_Applier(applier) {}
    CombiningLock(const CombiningLock&) = delete;
    CombiningLock& operator=(const CombiningLock&) = delete;

    // Applies op under the mutex, on this thread or on the one holding it.
    void Run(Op& op)
    {
        bool biased;
        if (__builtin_expect(m_Combiner.load(std::memory_order_relaxed) == kNoCombiner, 1) && m_Mutex.TryLock(biased))
        {
            m_Applier(op);
            if (m_Pending.load(std::memory_order_relaxed) != 0)
                ApplyHinted();
            m_Mutex.Unlock(biased);
            return;
        }
        RunContended(op);
    }

private:
    enum : uint32_t
    {
        kIdle,
        kPublished,
        kDone,
    };
    static constexpr uint32_t kNoCombiner = 0;
    // Sections of the combiner in a row that find nothing published before it
    // gives the role up.
    static constexpr int kEmptyPassesBeforeLeaving = 256;
    // Pauses a waiter spends on its slot before it looks at the lock word
    // itself: soon when nobody combines (the holder may have left without
    // seeing the slot), late under a combiner, which comes by every section of
    // its own; taking the word from a combiner on the bias revokes the bias.
    static constexpr int kFirstLook = 8;
    static constexpr int kFirstLookUnderCombiner = 64;
    static constexpr int kLookInterval = 64;
    // Pauses before a waiter gives its processor away between looks (the
    // holder was descheduled).
    static constexpr int kSpinsBeforeYield = 1 << 14;
    // A wait longer than this (in pauses) means the holder is slow to come by
    // (descheduled, or its processor shared): for the next sections this
    // thread queues on the lock word instead, which needs no other thread to
    // act for it.
    static constexpr int kQuickWait = 48;
    static constexpr int kPlainSectionsAfterSlowWait = 256;

    // Written by its thread, read and answered by the holder.
    struct alignas(64) Slot
    {
        std::atomic<uint32_t> state{kIdle};
        Op op;
    };

    // Under the mutex: applies every published operation; the count of them.
    int ApplyPublished()
    {
        // All states are loaded before any operation runs, so the misses on
        // the publishers' lines overlap.
        uint32_t published = 0;
        for (uint32_t inUse = CombiningSlots::InUse(); inUse != 0; inUse &= inUse - 1)
        {
            const int i = __builtin_ctz(inUse);
            if (m_Slots[i].state.load(std::memory_order_acquire) == kPublished)
                published |= uint32_t(1) << i;
        }
        const int count = __builtin_popcount(published);
        for (uint32_t each = published; each != 0; each &= each - 1)
            m_Applier.Prepare(m_Slots[__builtin_ctz(each)].op);
        for (; published != 0; published &= published - 1)
        {
            Slot& slot = m_Slots[__builtin_ctz(published)];
            m_Applier(slot.op);
            slot.state.store(kDone, std::memory_order_release);
        }
        return count;
    }

    // Under the mutex, with no combiner: waiters have published. A holder that
    // applied any takes the combiner's role, so that the next waiters leave
    // their operations to it instead of taking the lock in turn.
    __attribute__((noinline)) void ApplyHinted()
    {
        // Acquire, with the publishers' release of the hint: their slots are
        // seen published.
        if (m_Pending.exchange(0, std::memory_order_acquire) == 0 || ApplyPublished() == 0)
            return;
        const int index = CombiningSlots::Current();
        if (index >= 0)
            BecomeCombiner(index);
    }

    // Under the mutex.
    void BecomeCombiner(int index)
    {
        m_EmptyPasses = 0;
        if (m_Combiner.load(std::memory_order_relaxed) != uint32_t(index) + 1)
            m_Combiner.store(uint32_t(index) + 1, std::memory_order_relaxed);
    }

    // Under the mutex, on the combiner.
    void Combine()
    {
        if (m_Pending.load(std::memory_order_relaxed) != 0)
            m_Pending.store(0, std::memory_order_relaxed);
        if (ApplyPublished() != 0)
            m_EmptyPasses = 0;
        else if (++m_EmptyPasses == kEmptyPassesBeforeLeaving)
            m_Combiner.store(kNoCombiner, std::memory_order_relaxed);
    }

    // Queues on the lock word, then applies op and what is published.
    void RunPlain(Op& op, int index)
    {
        const bool biased = m_Mutex.Lock();
        m_Applier(op);
        if (index >= 0 && m_Combiner.load(std::memory_order_relaxed) == uint32_t(index) + 1)
            Combine();
        else if (m_Pending.load(std::memory_order_relaxed) != 0)
            ApplyHinted();
        m_Mutex.Unlock(biased);
    }

    __attribute__((noinline)) void RunContended(Op& op)
    {
        const int index = CombiningSlots::Current();
        if (index < 0 || CombiningSlots::t_PlainSections > 0)
        {
            if (index >= 0)
                --CombiningSlots::t_PlainSections;
            RunPlain(op, index);
            return;
        }
        const uint32_t combiner = m_Combiner.load(std::memory_order_relaxed);
        if (combiner == uint32_t(index) + 1)
        {
            // The combiner's own section, then everyone's.
            bool biased;
            if (m_Mutex.TryLock(biased))
            {
                m_Applier(op);
                Combine();
                m_Mutex.Unlock(biased);
                return;
            }
            // A waiter took over: publish like the rest.
        }

        Slot& slot = m_Slots[index];
        slot.op = op;
        slot.state.store(kPublished, std::memory_order_release);
        // Without a combiner the holder learns of the slot by the hint; the
        // combiner looks at every slot anyway.
        if (combiner == kNoCombiner)
            m_Pending.store(1, std::memory_order_release);
        int spins = 0;
        int nextLook = combiner == kNoCombiner ? kFirstLook : kFirstLookUnderCombiner;
        for (; slot.state.load(std::memory_order_acquire) != kDone; ++spins)
        {
            if (spins == nextLook)
            {
                nextLook += kLookInterval;
                if (m_Mutex.TryLockWord())
                {
                    // Published or already done: no holder can be inside it
                    // now. This thread combines from here on.
                    m_Pending.store(0, std::memory_order_relaxed);
                    ApplyPublished();
                    BecomeCombiner(index);
                    m_Mutex.Unlock(false);
                    break;
                }
            }
            if (spins < kSpinsBeforeYield)
                YieldProcessor();
            else
                CombiningSlots::GiveProcessorAway();
        }
        if (spins > kQuickWait)
            CombiningSlots::t_PlainSections = kPlainSectionsAfterSlowWait;
        op = slot.op;
        // Only this thread publishes in the slot, and the holder ignores it
        // until it does.
        slot.state.store(kIdle, std::memory_order_relaxed);
    }

    // The lock word and the hint, written by every holder; the combiner's
    // role, read by every caller and written when the role changes, on a line
    // of its own.
    SpinMutex m_Mutex;
    std::atomic<uint32_t> m_Pending{0};
    int m_EmptyPasses = 0;
    Applier m_Applier;
    alignas(64) std::atomic<uint32_t> m_Combiner{kNoCombiner};
    alignas(64) Slot m_Slots[CombiningSlots::kCount];
};
