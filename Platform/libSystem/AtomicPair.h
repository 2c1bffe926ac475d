#pragma once

#include <cstdint>

// A {pointer, counter} pair swapped as one 128-bit value. This is the only place
// that knows how the processor does it; the lock-free containers and the job
// groups build on these three operations.
//
// Layout: the pointer word sits at offset 0, the counter word at offset 8. The
// pair must be 16-byte aligned.
struct alignas(16) AtomicPair
{
    uintptr_t pointer;
    uintptr_t counter;
};

static_assert(sizeof(AtomicPair) == 16, "a pair is two machine words");

#if defined(__x86_64__)

namespace AtomicPairDetail
{
using Word128 = unsigned __int128;

inline Word128 Pack(AtomicPair pair)
{
    return (static_cast<Word128>(pair.counter) << 64) | static_cast<Word128>(pair.pointer);
}

inline AtomicPair Unpack(Word128 value)
{
    return AtomicPair{static_cast<uintptr_t>(value), static_cast<uintptr_t>(value >> 64)};
}
} // namespace AtomicPairDetail

// Reads both words with acquire order. The two halves may come from different
// writes; every caller feeds the result to AtomicPairCompareExchange, which
// rejects a torn pair, so the read needs no locked instruction.
inline AtomicPair AtomicPairLoad(const AtomicPair* target)
{
    AtomicPair result;
    result.counter = __atomic_load_n(&target->counter, __ATOMIC_ACQUIRE);
    result.pointer = __atomic_load_n(&target->pointer, __ATOMIC_ACQUIRE);
    return result;
}

// Reads both words as one value from one moment: a compare-and-swap with an
// equal pair, so it costs a locked instruction and takes the cache line. For
// readers that decide on the pair itself rather than feed it to a swap.
inline AtomicPair AtomicPairLoadConsistent(const AtomicPair* target)
{
    using namespace AtomicPairDetail;
    // The swap writes back what it found only when it found zero, which leaves
    // the value unchanged, so a logically const pair is not modified.
    Word128* word = reinterpret_cast<Word128*>(const_cast<AtomicPair*>(target));
    return Unpack(__sync_val_compare_and_swap(word, Word128(0), Word128(0)));
}

// cmpxchg16b (the build passes -mcx16), a full barrier. On failure `expected`
// receives the value found.
inline bool AtomicPairCompareExchange(AtomicPair* target, AtomicPair& expected, AtomicPair desired)
{
    using namespace AtomicPairDetail;
    const Word128 wanted = Pack(expected);
    const Word128 found = __sync_val_compare_and_swap(reinterpret_cast<Word128*>(target), wanted, Pack(desired));
    if (found == wanted)
        return true;
    expected = Unpack(found);
    return false;
}

#else
#error "The 128-bit pair compare-and-swap is written for x86-64 only; add this processor's form here."
#endif

// Replaces the pair and returns the value it had.
inline AtomicPair AtomicPairExchange(AtomicPair* target, AtomicPair desired)
{
    AtomicPair expected = AtomicPairLoad(target);
    while (!AtomicPairCompareExchange(target, expected, desired))
    {
    }
    return expected;
}

// Stores the pair atomically (a compare-and-swap loop, so no reader sees half of it).
inline void AtomicPairStore(AtomicPair* target, AtomicPair desired)
{
    AtomicPairExchange(target, desired);
}
