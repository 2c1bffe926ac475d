/*
 * Builds and takes down the tracker's table paths when the inline calls cannot stay within a leaf.
 * An add that finds no leaf first measures what the path lacks against the reserves and links
 * tables only when they cover it; otherwise Add makes a Spare, donates it and tries again. A
 * remove that empties a leaf unlinks tables upwards and passes them to the reserves, or to a spare
 * list when a reserve is full. Reserve and Spare lists have one form: word 0 of a table links to
 * the next and its other words are zero.
 */
#include "Runtime/Allocator/AddressTracker.h"

#include "Runtime/Allocator/LowLevelAllocator.h"

namespace
{
struct Path
{
    unsigned level1, level2, level3;
};

Path PathOf(uint32_t low)
{
    // For low = 0x12345670 the indices are 9, 13 and 2; the leaf found there covers 8 KiB.
    return Path{(low >> 25) & 127u, (low >> 18) & 127u, (low >> 13) & 31u};
}
} // namespace

AddressTracker::AddressTracker() : m_Windows{}, m_ExtraWindows(nullptr), m_ExtraWindowCount(0), m_ExtraWindowCapacity(0)
{
    // A key of 0 would match addresses below 256 KiB and make FindLeaf answer null for them
    // without a walk.
    for (Level3Memo& memo : m_Level3Memo)
        memo = Level3Memo{kNoLevel3Key, nullptr};
}

AddressTracker::~AddressTracker()
{
    auto freeWindow = [](Window& w)
    {
        if (w.root == nullptr)
            return;
        // Children go before their parent, whose entries are the only way to reach them.
        for (unsigned a = 0; a < kLevel1Entries; ++a)
        {
            uint64_t* l2 = Child(w.root, a);
            if (l2 == nullptr)
                continue;
            for (unsigned b = 0; b < kLevel2Entries; ++b)
            {
                uint64_t* l3 = Child(l2, b);
                if (l3 == nullptr)
                    continue;
                for (unsigned c = 0; c < kLevel3Entries; ++c)
                    LowLevelAllocator::Free(Child(l3, c), kLeafBytes);
                LowLevelAllocator::Free(l3, kLevel3Bytes);
            }
            LowLevelAllocator::Free(l2, kLevel2Bytes);
        }
        LowLevelAllocator::Free(w.root, kLevel1Bytes);
        w.root = nullptr;
    };
    for (Window& w : m_Windows)
        freeWindow(w);
    // Stops at the count, not the capacity: entries past it were never written.
    for (size_t i = 0; i < m_ExtraWindowCount; ++i)
        freeWindow(m_ExtraWindows[i]);
    LowLevelAllocator::Free(m_ExtraWindows, m_ExtraWindowCapacity * sizeof(Window));
    // The reserves are linked like a spare's lists, so FreeSpare can free them.
    Spare reserve;
    reserve.level12 = m_Level12Reserve.tables;
    reserve.level3 = m_Level3Reserve.tables;
    reserve.leaves = m_LeafReserve.tables;
    FreeSpare(reserve);
}

const uint64_t* AddressTracker::FindLevel3(uintptr_t a) const
{
    const Window* w = FindWindow(static_cast<uint32_t>(a >> 32));
    if (w == nullptr)
        return nullptr;
    const uint64_t* l2 = Child(w->root, (a >> 25) & 127u);
    if (l2 == nullptr)
        return nullptr;
    const uint64_t* l3 = Child(l2, (a >> 18) & 127u);
    // Only a table that exists is remembered; a remembered null would hide one made later. This
    // write makes even a const lookup change shared state. Spans 1 MiB apart share a memo slot and
    // displace each other.
    if (l3 != nullptr)
        m_Level3Memo[(a >> 18) % kLevel3MemoCount] = Level3Memo{a >> 18, l3};
    return l3;
}

AddressTracker::Window* AddressTracker::FindExtraWindow(uint32_t upper) const
{
    // An entry without a root still carries its last upper word, so the root must be tested too.
    for (size_t i = 0; i < m_ExtraWindowCount; ++i)
        if (m_ExtraWindows[i].root != nullptr && m_ExtraWindows[i].upper == upper)
            return &m_ExtraWindows[i];
    return nullptr;
}

AddressTracker::Window* AddressTracker::WindowForInsert(uint32_t upper, bool& openedExtraWindow, Needs& needs)
{
    if (Window* w = FindWindow(upper))
        return w;
    // Window 0 is kept for upper word 0 even while it has no root, so the loop below starts at 1.
    if (upper == 0)
        return &m_Windows[0];
    for (int i = 1; i < kFixedWindowCount; ++i)
        if (m_Windows[i].root == nullptr)
        {
            // Setting the upper word commits nothing: until a root is linked, FindWindow passes
            // the window over and a later insert may take it for another word.
            m_Windows[i].upper = upper;
            return &m_Windows[i];
        }
    for (size_t i = 0; i < m_ExtraWindowCount; ++i)
        if (m_ExtraWindows[i].root == nullptr)
        {
            m_ExtraWindows[i].upper = upper;
            return &m_ExtraWindows[i];
        }
    if (m_ExtraWindowCount == m_ExtraWindowCapacity)
    {
        // Only window room is asked for in this round; the tables are counted on the next try,
        // once the window has a place.
        needs.windowCapacity = m_ExtraWindowCapacity == 0 ? 8 : m_ExtraWindowCapacity * 2;
        return nullptr;
    }
    // The entry is counted before its tables are assured. A retry finds it rootless in the loop
    // above and takes it without growing the count again.
    openedExtraWindow = true;
    m_ExtraWindows[m_ExtraWindowCount] = Window{upper, nullptr};
    return &m_ExtraWindows[m_ExtraWindowCount++];
}

uint64_t* AddressTracker::Take(Reserve& reserve)
{
    // The reserve must not be empty; TryAddWithPath compares the counts before it takes anything.
    uint64_t* table = reserve.tables;
    reserve.tables = reinterpret_cast<uint64_t*>(table[0]);
    // Word 0 is also entry 0, or a leaf's first granules, so a link left here would read as a
    // child or as tracked blocks.
    table[0] = 0;
    --reserve.count;
    return table;
}

void AddressTracker::Release(Reserve& reserve, uint64_t*& spareList, uint64_t* table)
{
    // A table whose count dropped to 0 has no children and no bits left: it is
    // all zero but for the count, which is 0 too.
    if (reserve.count < kReserveLimit)
    {
        table[0] = reinterpret_cast<uint64_t>(reserve.tables);
        reserve.tables = table;
        ++reserve.count;
        return;
    }
    // With 32 tables already kept, the next one goes to the caller's list, which can be freed
    // outside the owner's lock.
    table[0] = reinterpret_cast<uint64_t>(spareList);
    spareList = table;
}

AddressTracker::AddResult AddressTracker::TryAddWithPath(const void* address, int64_t& bookKeepingDelta, bool& openedExtraWindow,
                                                         Needs& needs)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    if ((a & 15) != 0)
        return AddResult::kRefused;
    const uint32_t upper = static_cast<uint32_t>(a >> 32);
    const Path p = PathOf(static_cast<uint32_t>(a));

    needs = Needs{};
    Window* w = WindowForInsert(upper, openedExtraWindow, needs);
    if (w == nullptr)
        return AddResult::kNeedsTables;

    // Check the reserve first so that a shortage leaves nothing half built.
    uint64_t* root = w->root;
    uint64_t* l2 = root != nullptr ? Child(root, p.level1) : nullptr;
    uint64_t* l3 = l2 != nullptr ? Child(l2, p.level2) : nullptr;
    uint64_t* leaf = l3 != nullptr ? Child(l3, p.level3) : nullptr;
    // Level 1 and level 2 draw on one reserve, so their shortages are added: both missing with one
    // table in reserve leaves one to make.
    const int level12 = (root == nullptr ? 1 : 0) + (l2 == nullptr ? 1 : 0);
    needs.level12 = level12 > m_Level12Reserve.count ? level12 - m_Level12Reserve.count : 0;
    needs.level3 = l3 == nullptr && m_Level3Reserve.count == 0 ? 1 : 0;
    needs.leaves = leaf == nullptr && m_LeafReserve.count == 0 ? 1 : 0;
    if (needs.level12 + needs.level3 + needs.leaves != 0)
        return AddResult::kNeedsTables;

    // Each table made is counted by the table above it.
    if (root == nullptr)
    {
        w->root = root = Take(m_Level12Reserve);
        // A path built from nothing adds 1032 + 1032 + 264 + 136 = 2464 bytes over the four steps.
        bookKeepingDelta += kLevel1Bytes;
    }
    if (l2 == nullptr)
    {
        root[p.level1] = reinterpret_cast<uint64_t>(l2 = Take(m_Level12Reserve));
        ++root[kLevel1Entries];
        bookKeepingDelta += kLevel2Bytes;
    }
    if (l3 == nullptr)
    {
        l2[p.level2] = reinterpret_cast<uint64_t>(l3 = Take(m_Level3Reserve));
        ++l2[kLevel2Entries];
        bookKeepingDelta += kLevel3Bytes;
    }
    if (leaf == nullptr)
    {
        l3[p.level3] = reinterpret_cast<uint64_t>(leaf = Take(m_LeafReserve));
        ++l3[kLevel3Entries];
        bookKeepingDelta += kLeafBytes;
    }
    SetBit(leaf, a);
    return AddResult::kAdded;
}

bool AddressTracker::Add(const void* address, int64_t& bookKeepingDelta, bool& openedExtraWindow)
{
    Spare spare;
    // A new upper word that meets a full side table and empty reserves takes three rounds: window
    // room, then tables, then the add itself.
    for (;;)
    {
        Needs needs;
        const AddResult result = TryAdd(address, bookKeepingDelta, openedExtraWindow, needs);
        if (result != AddResult::kNeedsTables)
        {
            // After a growth the spare holds the outgrown side table, which is freed here.
            FreeSpare(spare);
            return result == AddResult::kAdded;
        }
        if (!MakeSpare(needs, spare))
        {
            FreeSpare(spare);
            return false;
        }
        Donate(spare, bookKeepingDelta);
    }
}

bool AddressTracker::MakeSpare(const Needs& needs, Spare& spare)
{
    auto make = [](uint64_t*& list, int count, size_t words)
    {
        for (int i = 0; i < count; ++i)
        {
            // Zeroing matters because Take clears word 0 alone. The word counts must match the
            // byte sizes FreeSpare passes.
            uint64_t* table = static_cast<uint64_t*>(LowLevelAllocator::Calloc(words, 8));
            if (table == nullptr)
                return false;
            table[0] = reinterpret_cast<uint64_t>(list);
            list = table;
        }
        return true;
    };
    if (!make(spare.level12, needs.level12, 129) || !make(spare.level3, needs.level3, 33) || !make(spare.leaves, needs.leaves, 17))
        return false;
    if (needs.windowCapacity > spare.windowCapacity)
    {
        // The new room is obtained before the old is freed, so a refusal leaves the spare's
        // pointer and capacity in agreement.
        void* windows = LowLevelAllocator::Malloc(needs.windowCapacity * sizeof(Window));
        if (windows == nullptr)
            return false;
        LowLevelAllocator::Free(spare.windows, spare.windowCapacity * sizeof(Window));
        spare.windows = windows;
        spare.windowCapacity = needs.windowCapacity;
    }
    return true;
}

void AddressTracker::FreeSpare(Spare& spare)
{
    auto freeList = [](uint64_t*& list, size_t bytes)
    {
        while (list != nullptr)
        {
            // The link lies inside the table, so it is read before the table is freed.
            uint64_t* next = reinterpret_cast<uint64_t*>(list[0]);
            LowLevelAllocator::Free(list, bytes);
            list = next;
        }
    };
    freeList(spare.level12, kLevel1Bytes);
    freeList(spare.level3, kLevel3Bytes);
    freeList(spare.leaves, kLeafBytes);
    LowLevelAllocator::Free(spare.windows, spare.windowCapacity * sizeof(Window));
    spare.windows = nullptr;
    spare.windowCapacity = 0;
}

void AddressTracker::Donate(Spare& spare, int64_t& bookKeepingDelta)
{
    // Donated tables may take the reserve past its limit for a moment: the add
    // that asked for them is about to use them.
    auto donate = [](Reserve& reserve, uint64_t*& list)
    {
        while (list != nullptr)
        {
            uint64_t* next = reinterpret_cast<uint64_t*>(list[0]);
            list[0] = reinterpret_cast<uint64_t>(reserve.tables);
            reserve.tables = list;
            ++reserve.count;
            list = next;
        }
    };
    donate(m_Level12Reserve, spare.level12);
    donate(m_Level3Reserve, spare.level3);
    donate(m_LeafReserve, spare.leaves);
    // Room no larger than the present side table stays in the spare for the caller to free.
    if (spare.windows != nullptr && spare.windowCapacity > m_ExtraWindowCapacity)
    {
        Window* grown = static_cast<Window*>(spare.windows);
        for (size_t i = 0; i < m_ExtraWindowCount; ++i)
            grown[i] = m_ExtraWindows[i];
        // Only the difference is booked, as the old room was booked when it came in.
        bookKeepingDelta += static_cast<int64_t>((spare.windowCapacity - m_ExtraWindowCapacity) * sizeof(Window));
        // The outgrown side table leaves with the spare.
        spare.windows = m_ExtraWindows;
        const size_t capacity = spare.windowCapacity;
        spare.windowCapacity = m_ExtraWindowCapacity;
        m_ExtraWindows = grown;
        m_ExtraWindowCapacity = capacity;
    }
}

bool AddressTracker::Remove(const void* address, int64_t& bookKeepingDelta)
{
    Spare excess;
    const bool removed = Remove(address, bookKeepingDelta, excess);
    FreeSpare(excess);
    return removed;
}

void AddressTracker::ReleasePath(uintptr_t a, int64_t& bookKeepingDelta, Spare& excess)
{
    // The address was tracked until now, so its window and all four tables exist and need no null
    // checks.
    Window* w = FindWindow(static_cast<uint32_t>(a >> 32));
    const Path p = PathOf(static_cast<uint32_t>(a));
    uint64_t* root = w->root;
    uint64_t* l2 = Child(root, p.level1);
    uint64_t* l3 = Child(l2, p.level2);
    uint64_t* leaf = Child(l3, p.level3);

    // The entry is cleared before the count is tested, so a table whose count reaches 0 is already
    // all zero when it is released.
    l3[p.level3] = 0;
    Release(m_LeafReserve, excess.leaves, leaf);
    bookKeepingDelta -= kLeafBytes;
    if (--l3[kLevel3Entries] != 0)
        return;
    l2[p.level2] = 0;
    // The table may soon serve another span, and a memo left behind would send lookups for this
    // span into it. Only this slot can hold it, since the slot follows from the span.
    Level3Memo& memo = m_Level3Memo[(a >> 18) % kLevel3MemoCount];
    if (memo.table == l3)
        memo = Level3Memo{kNoLevel3Key, nullptr};
    Release(m_Level3Reserve, excess.level3, l3);
    bookKeepingDelta -= kLevel3Bytes;
    if (--l2[kLevel2Entries] != 0)
        return;
    root[p.level1] = 0;
    Release(m_Level12Reserve, excess.level12, l2);
    bookKeepingDelta -= kLevel2Bytes;
    if (--root[kLevel1Entries] != 0)
        return;
    // A null root frees the window for any upper word that WindowForInsert may give it.
    w->root = nullptr;
    Release(m_Level12Reserve, excess.level12, root);
    bookKeepingDelta -= kLevel1Bytes;
}
