#include "Runtime/Allocator/AddressTracker.h"

#include "Runtime/Allocator/LowLevelAllocator.h"

namespace
{
constexpr int kLevel1Entries = 128;
constexpr int kLevel2Entries = 128;
constexpr int kLevel3Entries = 32;
constexpr int kLeafWords = 16;

struct Path
{
    unsigned level1, level2, level3, word, bit;
};

Path PathOf(uint32_t low)
{
    return Path{(low >> 25) & 127u, (low >> 18) & 127u, (low >> 13) & 31u, (low >> 9) & 15u, (low >> 4) & 31u};
}

uint64_t* Child(uint64_t* table, unsigned index)
{
    return reinterpret_cast<uint64_t*>(table[index]);
}
} // namespace

AddressTracker::AddressTracker() : m_Windows{}, m_ExtraWindows(nullptr), m_ExtraWindowCount(0), m_ExtraWindowCapacity(0)
{
}

AddressTracker::~AddressTracker()
{
    auto freeWindow = [](Window& w)
    {
        if (w.root == nullptr)
            return;
        for (int a = 0; a < kLevel1Entries; ++a)
        {
            uint64_t* l2 = Child(w.root, a);
            if (l2 == nullptr)
                continue;
            for (int b = 0; b < kLevel2Entries; ++b)
            {
                uint64_t* l3 = Child(l2, b);
                if (l3 == nullptr)
                    continue;
                for (int c = 0; c < kLevel3Entries; ++c)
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
    for (size_t i = 0; i < m_ExtraWindowCount; ++i)
        freeWindow(m_ExtraWindows[i]);
    LowLevelAllocator::Free(m_ExtraWindows, m_ExtraWindowCapacity * sizeof(Window));
}

AddressTracker::Window* AddressTracker::FindWindow(uint32_t upper) const
{
    Window* windows = const_cast<Window*>(m_Windows);
    if (upper == 0)
        return windows[0].root != nullptr ? &windows[0] : nullptr;
    for (int i = 1; i < kFixedWindowCount; ++i)
        if (windows[i].root != nullptr && windows[i].upper == upper)
            return &windows[i];
    for (size_t i = 0; i < m_ExtraWindowCount; ++i)
        if (m_ExtraWindows[i].root != nullptr && m_ExtraWindows[i].upper == upper)
            return &m_ExtraWindows[i];
    return nullptr;
}

AddressTracker::Window* AddressTracker::WindowForInsert(uint32_t upper, int64_t& bookKeepingDelta, bool& openedExtraWindow)
{
    if (Window* w = FindWindow(upper))
        return w;
    if (upper == 0)
        return &m_Windows[0];
    for (int i = 1; i < kFixedWindowCount; ++i)
        if (m_Windows[i].root == nullptr)
        {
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
        const size_t capacity = m_ExtraWindowCapacity == 0 ? 8 : m_ExtraWindowCapacity * 2;
        void* grown = LowLevelAllocator::Realloc(m_ExtraWindows, capacity * sizeof(Window));
        if (grown == nullptr)
            return nullptr;
        bookKeepingDelta += static_cast<int64_t>((capacity - m_ExtraWindowCapacity) * sizeof(Window));
        m_ExtraWindows = static_cast<Window*>(grown);
        m_ExtraWindowCapacity = capacity;
    }
    openedExtraWindow = true;
    m_ExtraWindows[m_ExtraWindowCount] = Window{upper, nullptr};
    return &m_ExtraWindows[m_ExtraWindowCount++];
}

bool AddressTracker::Add(const void* address, int64_t& bookKeepingDelta, bool& openedExtraWindow)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    if ((a & 15) != 0)
        return false;
    const uint32_t upper = static_cast<uint32_t>(a >> 32);
    const Path p = PathOf(static_cast<uint32_t>(a));

    Window* w = WindowForInsert(upper, bookKeepingDelta, openedExtraWindow);
    if (w == nullptr)
        return false;

    // Make the missing tables first so that a failure leaves nothing half built.
    uint64_t* made[4] = {nullptr, nullptr, nullptr, nullptr};
    uint64_t* root = w->root;
    uint64_t* l2 = root != nullptr ? Child(root, p.level1) : nullptr;
    uint64_t* l3 = l2 != nullptr ? Child(l2, p.level2) : nullptr;
    uint64_t* leaf = l3 != nullptr ? Child(l3, p.level3) : nullptr;
    bool ok = true;
    if (root == nullptr && ok)
        ok = (made[0] = static_cast<uint64_t*>(LowLevelAllocator::Calloc(129, 8))) != nullptr;
    if (l2 == nullptr && ok)
        ok = (made[1] = static_cast<uint64_t*>(LowLevelAllocator::Calloc(129, 8))) != nullptr;
    if (l3 == nullptr && ok)
        ok = (made[2] = static_cast<uint64_t*>(LowLevelAllocator::Calloc(33, 8))) != nullptr;
    if (leaf == nullptr && ok)
        ok = (made[3] = static_cast<uint64_t*>(LowLevelAllocator::Calloc(17, 8))) != nullptr;
    if (!ok)
    {
        for (uint64_t* t : made)
            LowLevelAllocator::Free(t);
        return false;
    }
    if (made[0] != nullptr)
    {
        w->root = root = made[0];
        bookKeepingDelta += kLevel1Bytes;
    }
    if (made[1] != nullptr)
    {
        root[p.level1] = reinterpret_cast<uint64_t>(l2 = made[1]);
        bookKeepingDelta += kLevel2Bytes;
    }
    if (made[2] != nullptr)
    {
        l2[p.level2] = reinterpret_cast<uint64_t>(l3 = made[2]);
        bookKeepingDelta += kLevel3Bytes;
    }
    if (made[3] != nullptr)
    {
        l3[p.level3] = reinterpret_cast<uint64_t>(leaf = made[3]);
        bookKeepingDelta += kLeafBytes;
    }

    const uint64_t mask = uint64_t(1) << p.bit;
    if ((leaf[p.word] & mask) != 0)
        return true;
    leaf[p.word] |= mask;
    ++leaf[kLeafWords];
    ++l3[kLevel3Entries];
    ++l2[kLevel2Entries];
    ++root[kLevel1Entries];
    return true;
}

bool AddressTracker::Remove(const void* address, int64_t& bookKeepingDelta)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    if ((a & 15) != 0)
        return false;
    Window* w = FindWindow(static_cast<uint32_t>(a >> 32));
    if (w == nullptr)
        return false;
    const Path p = PathOf(static_cast<uint32_t>(a));
    uint64_t* root = w->root;
    uint64_t* l2 = Child(root, p.level1);
    uint64_t* l3 = l2 != nullptr ? Child(l2, p.level2) : nullptr;
    uint64_t* leaf = l3 != nullptr ? Child(l3, p.level3) : nullptr;
    const uint64_t mask = uint64_t(1) << p.bit;
    if (leaf == nullptr || (leaf[p.word] & mask) == 0)
        return false;
    leaf[p.word] &= ~mask;
    if (--leaf[kLeafWords] == 0)
    {
        LowLevelAllocator::Free(leaf, kLeafBytes);
        l3[p.level3] = 0;
        bookKeepingDelta -= kLeafBytes;
    }
    if (--l3[kLevel3Entries] == 0)
    {
        LowLevelAllocator::Free(l3, kLevel3Bytes);
        l2[p.level2] = 0;
        bookKeepingDelta -= kLevel3Bytes;
    }
    if (--l2[kLevel2Entries] == 0)
    {
        LowLevelAllocator::Free(l2, kLevel2Bytes);
        root[p.level1] = 0;
        bookKeepingDelta -= kLevel2Bytes;
    }
    if (--root[kLevel1Entries] == 0)
    {
        LowLevelAllocator::Free(root, kLevel1Bytes);
        w->root = nullptr;
        bookKeepingDelta -= kLevel1Bytes;
    }
    return true;
}

bool AddressTracker::Contains(const void* address) const
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    if ((a & 15) != 0)
        return false;
    const Window* w = FindWindow(static_cast<uint32_t>(a >> 32));
    if (w == nullptr)
        return false;
    const Path p = PathOf(static_cast<uint32_t>(a));
    uint64_t* l2 = Child(w->root, p.level1);
    uint64_t* l3 = l2 != nullptr ? Child(l2, p.level2) : nullptr;
    uint64_t* leaf = l3 != nullptr ? Child(l3, p.level3) : nullptr;
    return leaf != nullptr && (leaf[p.word] & (uint64_t(1) << p.bit)) != 0;
}
