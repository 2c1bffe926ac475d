#pragma once

#include <cstddef>
#include <cstdint>

// Tells whether an address is the start of a tracked block without touching the
// block: one bit per 16-byte granule in a four-level table per 4 GiB window.
//
// Layout per window (over the low 32 address bits): level 1 has 128 entries
// (bits 25-31), level 2 128 entries (bits 18-24), level 3 32 entries (bits
// 13-17); a leaf has 16 words (bits 9-12) whose bits 0-31 are the granules (bits
// 4-8). A leaf ends with the count of the blocks it tracks, the other tables
// with the count of the tables below them, so a table is released exactly when
// no block is tracked below it, and adding or removing a block writes its leaf
// alone: the upper tables, which the blocks of every thread share, are only
// read then. A small memo of the level-3 tables last walked to skips the upper
// walk for most lookups. Window 0 holds addresses below 2^32; four more windows take the
// first distinct upper words they meet. Further windows are kept in a growable
// side table; the first of them is reported once per process.
//
// Released tables are all zero again; they wait in a small reserve for the next
// path that needs them, so a steady mix of allocations and frees reaches the
// system heap for blocks only. Bookkeeping counts the tables in use, not the
// reserve.
//
// Not thread-safe: the owner serialises every call. Owners that hold a lock
// around the tracker use TryAdd, which never allocates: what it lacks is made
// with MakeSpare outside the lock and handed over with Donate, and tables the
// reserve has no room for leave through Remove's spare, to be freed outside too.
// The common cases (the block's leaf exists; removing leaves it in use) are
// inline and stay within the leaf.
class AddressTracker
{
public:
    static constexpr int kFixedWindowCount = 5;

    // Tables (and room for windows) on their way into or out of the tracker:
    // lists linked through each table's first word.
    struct Spare
    {
        uint64_t* level12 = nullptr; // level-1 and level-2 tables share one size
        uint64_t* level3 = nullptr;
        uint64_t* leaves = nullptr;
        void* windows = nullptr;
        size_t windowCapacity = 0;

        bool IsEmpty() const { return level12 == nullptr && level3 == nullptr && leaves == nullptr && windows == nullptr; }
    };

    // What a TryAdd lacked.
    struct Needs
    {
        int level12 = 0;
        int level3 = 0;
        int leaves = 0;
        size_t windowCapacity = 0;
    };

    enum class AddResult
    {
        kAdded,
        // The address is not 16-byte aligned; nothing changes.
        kRefused,
        // Tables are missing; nothing changes.
        kNeedsTables,
    };

    AddressTracker();
    ~AddressTracker();
    AddressTracker(const AddressTracker&) = delete;
    AddressTracker& operator=(const AddressTracker&) = delete;

    // False when a table could not be allocated or the address is not 16-byte
    // aligned (nothing changes then).
    // bookKeepingDelta receives the bytes of tables made.
    bool Add(const void* address, int64_t& bookKeepingDelta, bool& openedExtraWindow);
    // Add without allocating; needs receives what to make when tables are missing.
    AddResult TryAdd(const void* address, int64_t& bookKeepingDelta, bool& openedExtraWindow, Needs& needs)
    {
        if (AddToLeaf(address))
            return AddResult::kAdded;
        return TryAddWithPath(address, bookKeepingDelta, openedExtraWindow, needs);
    }
    // Add when the address's leaf exists, which changes no bookkeeping; false
    // (nothing changes) otherwise.
    bool AddToLeaf(const void* address)
    {
        const uintptr_t a = reinterpret_cast<uintptr_t>(address);
        uint64_t* leaf = FindLeaf(a);
        if (leaf == nullptr)
            return false;
        SetBit(leaf, a);
        return true;
    }
    // False when the address was not tracked. bookKeepingDelta receives minus the
    // bytes of tables released.
    bool Remove(const void* address, int64_t& bookKeepingDelta);
    // The same; released tables the reserve has no room for go to excess.
    bool Remove(const void* address, int64_t& bookKeepingDelta, Spare& excess)
    {
        const uintptr_t a = reinterpret_cast<uintptr_t>(address);
        uint64_t* leaf = FindLeaf(a);
        if (leaf == nullptr)
            return false;
        uint64_t& word = leaf[WordOf(a)];
        const uint64_t mask = MaskOf(a);
        if ((word & mask) == 0)
            return false;
        word &= ~mask;
        if (--leaf[kLeafWords] != 0)
            return true;
        ReleasePath(a, bookKeepingDelta, excess);
        return true;
    }
    bool Contains(const void* address) const
    {
        const uintptr_t a = reinterpret_cast<uintptr_t>(address);
        const uint64_t* leaf = FindLeaf(a);
        return leaf != nullptr && (leaf[WordOf(a)] & MaskOf(a)) != 0;
    }

    // Puts the tables of spare into the reserve and takes its window room when
    // that is larger than the side table; what is not taken (an outgrown side
    // table) stays in spare. bookKeepingDelta receives the bytes of window room
    // added.
    void Donate(Spare& spare, int64_t& bookKeepingDelta);
    // Zeroed tables for needs, added to spare; false when the system heap
    // refused (spare keeps what was made).
    static bool MakeSpare(const Needs& needs, Spare& spare);
    static void FreeSpare(Spare& spare);

    // Table byte sizes, which the owners add to their bookkeeping bytes.
    static constexpr size_t kLevel1Bytes = 129 * 8;
    static constexpr size_t kLevel2Bytes = 129 * 8;
    static constexpr size_t kLevel3Bytes = 33 * 8;
    static constexpr size_t kLeafBytes = 17 * 8;
    // Released tables kept per size.
    static constexpr int kReserveLimit = 32;

private:
    static constexpr unsigned kLevel1Entries = 128;
    static constexpr unsigned kLevel2Entries = 128;
    static constexpr unsigned kLevel3Entries = 32;
    static constexpr unsigned kLeafWords = 16;

    struct Window
    {
        uint32_t upper;
        uint64_t* root;
    };

    static uint64_t* Child(const uint64_t* table, uintptr_t index) { return reinterpret_cast<uint64_t*>(table[index]); }
    static unsigned WordOf(uintptr_t a) { return (a >> 9) & 15u; }
    static uint64_t MaskOf(uintptr_t a) { return uint64_t(1) << ((a >> 4) & 31u); }

    // The leaf of a 16-byte aligned address when its whole path exists, else null.
    uint64_t* FindLeaf(uintptr_t a) const
    {
        if ((a & 15) != 0)
            return nullptr;
        const Level3Memo& memo = m_Level3Memo[(a >> 18) % kLevel3MemoCount];
        const uint64_t* l3 = (a >> 18) == memo.key ? memo.table : FindLevel3(a);
        return l3 != nullptr ? Child(l3, (a >> 13) & 31u) : nullptr;
    }
    // The level-3 table over an address, remembered for the next calls: a heap
    // keeps its blocks within a few level-3 spans (256 KiB each), and the three
    // loads above the table wait on each other. Out of line: the memo saves
    // most calls.
    const uint64_t* FindLevel3(uintptr_t a) const;
    // A block counts once, however often it is added.
    static void SetBit(uint64_t* leaf, uintptr_t a)
    {
        uint64_t& word = leaf[WordOf(a)];
        const uint64_t mask = MaskOf(a);
        if ((word & mask) == 0)
        {
            word |= mask;
            ++leaf[kLeafWords];
        }
    }
    // A window with a root table for the upper word, else null.
    Window* FindWindow(uint32_t upper) const
    {
        Window* windows = const_cast<Window*>(m_Windows);
        if (upper == 0)
            return windows[0].root != nullptr ? &windows[0] : nullptr;
        for (int i = 1; i < kFixedWindowCount; ++i)
            if (windows[i].upper == upper && windows[i].root != nullptr)
                return &windows[i];
        return m_ExtraWindowCount != 0 ? FindExtraWindow(upper) : nullptr;
    }

    struct Reserve
    {
        uint64_t* tables = nullptr;
        int count = 0;
    };

    Window* FindExtraWindow(uint32_t upper) const;
    AddResult TryAddWithPath(const void* address, int64_t& bookKeepingDelta, bool& openedExtraWindow, Needs& needs);
    // Releases the emptied leaf of a tracked address and every table above it
    // that has no other table below it.
    void ReleasePath(uintptr_t a, int64_t& bookKeepingDelta, Spare& excess);
    Window* WindowForInsert(uint32_t upper, bool& openedExtraWindow, Needs& needs);
    void Release(Reserve& reserve, uint64_t*& spareList, uint64_t* table);
    static uint64_t* Take(Reserve& reserve);

    // A level-3 table FindLeaf walked to, under its address bits above 17;
    // forgotten when the table is released. No address reaches kNoLevel3Key.
    struct Level3Memo
    {
        uintptr_t key;
        const uint64_t* table;
    };
    static constexpr uintptr_t kNoLevel3Key = ~uintptr_t(0);
    // One cache line, indexed by the span's lowest bits.
    static constexpr unsigned kLevel3MemoCount = 4;

    mutable Level3Memo m_Level3Memo[kLevel3MemoCount];
    Window m_Windows[kFixedWindowCount];
    Window* m_ExtraWindows;
    size_t m_ExtraWindowCount;
    size_t m_ExtraWindowCapacity;
    Reserve m_Level12Reserve;
    Reserve m_Level3Reserve;
    Reserve m_LeafReserve;
};
