/*
 * Moves the three counts in the state word by compare-and-swap and parks waiting threads on one of
 * two semaphores. After a successful swap, state still holds the value from before it, and that
 * old value decides whether the caller waits or whom it wakes. A woken thread already owns the
 * lock: the counts were settled before the signal, so it does not look at the state again.
 */
#include "Runtime/Threads/ReadWriteLock.h"

namespace
{
constexpr int kWaitingReadersShift = 21;
constexpr int kWritersShift = 42;
constexpr uint64_t kFieldMask = (1ull << 21) - 1;
constexpr uint64_t kOneActiveReader = 1ull;
constexpr uint64_t kOneWaitingReader = 1ull << kWaitingReadersShift;
constexpr uint64_t kOneWriter = 1ull << kWritersShift;

uint64_t ActiveReaders(uint64_t state)
{
    return state & kFieldMask;
}
uint64_t WaitingReaders(uint64_t state)
{
    return (state >> kWaitingReadersShift) & kFieldMask;
}
uint64_t Writers(uint64_t state)
{
    return state >> kWritersShift;
}
} // namespace

void ReadWriteLock::ReadLock()
{
    uint64_t state = m_State.load(std::memory_order_relaxed);
    uint64_t next;
    do
    {
        next = Writers(state) == 0 ? state + kOneActiveReader : state + kOneWaitingReader;
    } while (!m_State.compare_exchange_weak(state, next, std::memory_order_acquire, std::memory_order_relaxed));
    if (Writers(state) != 0)
        m_ReadersSemaphore.WaitForSignal();
}

void ReadWriteLock::ReadUnlock()
{
    // acq_rel: the last reader out hands the writer every earlier reader's
    // accesses through its semaphore signal, so it must acquire them first.
    uint64_t state = m_State.load(std::memory_order_relaxed);
    while (!m_State.compare_exchange_weak(state, state - kOneActiveReader, std::memory_order_acq_rel, std::memory_order_relaxed))
    {
    }
    if (ActiveReaders(state) == 1 && Writers(state) != 0)
        m_WritersSemaphore.Signal();
}

void ReadWriteLock::WriteLock()
{
    uint64_t state = m_State.load(std::memory_order_relaxed);
    while (!m_State.compare_exchange_weak(state, state + kOneWriter, std::memory_order_acquire, std::memory_order_relaxed))
    {
    }
    // The writer is counted before it waits, and that count alone makes later readers queue behind
    // it.
    if (ActiveReaders(state) != 0 || Writers(state) != 0)
        m_WritersSemaphore.WaitForSignal();
}

void ReadWriteLock::WriteUnlock()
{
    uint64_t state = m_State.load(std::memory_order_relaxed);
    uint64_t next;
    uint64_t wokenReaders;
    do
    {
        wokenReaders = WaitingReaders(state);
        next = state - kOneWriter;
        // With two writers (one active) and three waiting readers, the new state has one writer,
        // no waiting readers and three active ones. The last of those three to leave then wakes
        // the writer.
        if (wokenReaders != 0)
            next = (next & ~(kFieldMask << kWaitingReadersShift)) + wokenReaders * kOneActiveReader;
    } while (!m_State.compare_exchange_weak(state, next, std::memory_order_release, std::memory_order_relaxed));
    if (wokenReaders != 0)
    {
        for (uint64_t i = 0; i < wokenReaders; ++i)
            m_ReadersSemaphore.Signal();
    }
    else if (Writers(next) != 0)
    {
        // next no longer counts this writer, so a nonzero count means another one is waiting.
        m_WritersSemaphore.Signal();
    }
}
