#pragma once

#include <cstddef>
#include <cstdint>

// Tells whether an address is the start of a tracked block without touching the
// block: one bit per 16-byte granule in a four-level table per 4 GiB window.
//
// Layout per window (over the low 32 address bits): level 1 has 128 entries
// (bits 25-31), level 2 128 entries (bits 18-24), level 3 32 entries (bits
// 13-17); a leaf has 16 words (bits 9-12) whose bits 0-31 are the granules (bits
// 4-8). Every table ends with a count of the blocks tracked below it and is freed
// when that count returns to 0. Window 0 holds addresses below 2^32; four more
// windows take the first distinct upper words they meet. Further windows are kept
// in a growable side table; the first of them is reported once per process.
//
// Not thread-safe: the owner serialises every call.
class AddressTracker
{
public:
    static constexpr int kFixedWindowCount = 5;

    AddressTracker();
    ~AddressTracker();
    AddressTracker(const AddressTracker&) = delete;
    AddressTracker& operator=(const AddressTracker&) = delete;

    // False when a table could not be allocated or the address is not 16-byte
    // aligned (nothing changes then).
    // bookKeepingDelta receives the bytes of tables made.
    bool Add(const void* address, int64_t& bookKeepingDelta, bool& openedExtraWindow);
    // False when the address was not tracked. bookKeepingDelta receives minus the
    // bytes of tables freed.
    bool Remove(const void* address, int64_t& bookKeepingDelta);
    bool Contains(const void* address) const;

    // Table byte sizes, which the owners add to their bookkeeping bytes.
    static constexpr size_t kLevel1Bytes = 129 * 8;
    static constexpr size_t kLevel2Bytes = 129 * 8;
    static constexpr size_t kLevel3Bytes = 33 * 8;
    static constexpr size_t kLeafBytes = 17 * 8;

private:
    struct Window
    {
        uint32_t upper;
        uint64_t* root;
    };

    Window* FindWindow(uint32_t upper) const;
    Window* WindowForInsert(uint32_t upper, int64_t& bookKeepingDelta, bool& openedExtraWindow);

    Window m_Windows[kFixedWindowCount];
    Window* m_ExtraWindows;
    size_t m_ExtraWindowCount;
    size_t m_ExtraWindowCapacity;
};
