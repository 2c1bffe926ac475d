#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Hashing/Hash128.h"

// Sorted containers of 128-bit identifiers: GIGuidSet holds keys, GIGuidMap
// keys with a payload. Both sort lazily (insertions append; the next lookup,
// hash, removal or difference sorts and drops duplicate keys) and cache a
// content hash of their keys, so that two containers with the same keys are
// recognised as equal by one comparison. Main thread only.

// Keys order by the first word, then the second, both unsigned.
inline bool GIGuidLess(const Hash128& a, const Hash128& b)
{
    return a.u64[0] != b.u64[0] ? a.u64[0] < b.u64[0] : a.u64[1] < b.u64[1];
}

// The key of an entry: the entry itself for a set, its key field for a map.
inline const Hash128& GIGuidKeyOf(const Hash128& key)
{
    return key;
}

template <class Payload> struct GIGuidMapEntry
{
    Hash128 key;
    Payload value;
};

template <class Payload> const Hash128& GIGuidKeyOf(const GIGuidMapEntry<Payload>& entry)
{
    return entry.key;
}

// The content hash of sorted keys: SpookyHash chained from the seeds (0, 0)
// over each key's 16 bytes; (0, 0) for none.
Hash128 HashGIGuidKeys(const void* entries, size_t count, size_t stride);

template <class Entry> class GIGuidContainer
{
public:
    using value_type = Entry;

    GIGuidContainer() : m_Entries(MemLabel::GI) {}

    void Insert(const Entry& entry)
    {
        m_Entries.push_back(entry);
        Touch();
    }

    // Orders the entries by key and keeps the first of each run of equal keys.
    void Sort()
    {
        if (!m_NeedsSort)
            return;
        if (m_Entries.size() >= 2)
        {
            std::sort(m_Entries.begin(), m_Entries.end(),
                      [](const Entry& a, const Entry& b) { return GIGuidLess(GIGuidKeyOf(a), GIGuidKeyOf(b)); });
            Entry* last = std::unique(m_Entries.begin(), m_Entries.end(),
                                      [](const Entry& a, const Entry& b) { return GIGuidKeyOf(a) == GIGuidKeyOf(b); });
            m_Entries.resize(static_cast<size_t>(last - m_Entries.begin()));
        }
        m_NeedsSort = false;
    }

    // The entry of the key, or end().
    Entry* Find(const Hash128& key)
    {
        Sort();
        Entry* found = std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                                        [](const Entry& entry, const Hash128& k) { return GIGuidLess(GIGuidKeyOf(entry), k); });
        return found != m_Entries.end() && GIGuidKeyOf(*found) == key ? found : m_Entries.end();
    }

    // The last entry takes the removed one's place; the order is restored by the
    // next sort. An absent key changes nothing.
    void Remove(const Hash128& key)
    {
        Entry* found = Find(key);
        if (found == m_Entries.end())
            return;
        *found = m_Entries.back();
        m_Entries.pop_back();
        Touch();
    }

    Hash128 Hash()
    {
        if (m_HashDirty)
        {
            Sort();
            m_Hash = HashGIGuidKeys(m_Entries.data(), m_Entries.size(), sizeof(Entry));
            m_HashDirty = false;
        }
        return m_Hash;
    }

    size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }
    // In key order only after a sort.
    Entry* begin() { return m_Entries.begin(); }
    Entry* end() { return m_Entries.end(); }
    const Entry* begin() const { return m_Entries.begin(); }
    const Entry* end() const { return m_Entries.end(); }
    bool NeedsSort() const { return m_NeedsSort; }
    bool HashDirty() const { return m_HashDirty; }

protected:
    void Touch()
    {
        m_NeedsSort = true;
        m_HashDirty = true;
    }

    dynamic_array<Entry> m_Entries;
    bool m_NeedsSort = false;
    Hash128 m_Hash;
    bool m_HashDirty = false;
};

class GIGuidSet : public GIGuidContainer<Hash128>
{
public:
    // Whether both hold the same keys, by their content hashes.
    template <class A, class B> static bool SameContents(A& a, B& b) { return a.Hash() == b.Hash(); }
};

template <class Payload> class GIGuidMap : public GIGuidContainer<GIGuidMapEntry<Payload>>
{
public:
    using Entry = GIGuidMapEntry<Payload>;

    // Removes every listed key that is present; the keys must be distinct.
    void RemoveKeys(const Hash128* keys, size_t count);
};

// The 16-, 24- and 32-byte entries in use.
static_assert(sizeof(GIGuidMapEntry<uint64_t>) == 24 && sizeof(GIGuidMapEntry<Hash128>) == 32);

// Appends the keys only b holds to onlyInB and those only a holds to onlyInA
// (whole entries where the output holds entries, else keys) and returns both
// outputs' counts added, including what they held before. Equal content hashes
// answer 0 at once.
template <class A, class B, class OutB, class OutA> uint32_t Diff(A& a, B& b, OutB& onlyInB, OutA& onlyInA)
{
    if (a.Hash() == b.Hash())
        return 0;
    a.Sort();
    b.Sort();
    auto append = [](auto& out, const auto& entry)
    {
        using Out = typename std::remove_reference_t<decltype(out)>::value_type;
        if constexpr (std::is_same_v<Out, std::remove_cv_t<std::remove_reference_t<decltype(entry)>>>)
            out.push_back(entry);
        else
            out.push_back(GIGuidKeyOf(entry));
    };
    auto ia = a.begin();
    auto ib = b.begin();
    while (ia != a.end() && ib != b.end())
    {
        const Hash128& ka = GIGuidKeyOf(*ia);
        const Hash128& kb = GIGuidKeyOf(*ib);
        if (ka == kb)
        {
            ++ia;
            ++ib;
        }
        else if (GIGuidLess(kb, ka))
            append(onlyInB, *ib++);
        else
            append(onlyInA, *ia++);
    }
    for (; ib != b.end(); ++ib)
        append(onlyInB, *ib);
    for (; ia != a.end(); ++ia)
        append(onlyInA, *ia);
    return static_cast<uint32_t>(onlyInB.size() + onlyInA.size());
}

template <class Payload> void GIGuidMap<Payload>::RemoveKeys(const Hash128* keys, size_t count)
{
    // Indices on the stack below 2000 bytes, else in temporary memory.
    constexpr size_t kStackIndices = 2000 / sizeof(size_t) - 1;
    size_t stackIndices[kStackIndices];
    size_t* indices =
        count <= kStackIndices ? stackIndices : static_cast<size_t*>(KORVA_MALLOC(MemLabel::TempAlloc, count * sizeof(size_t)));
    if (indices == nullptr)
        return;
    size_t found = 0;
    for (size_t i = 0; i < count; ++i)
    {
        Entry* entry = this->Find(keys[i]);
        if (entry != this->m_Entries.end())
            indices[found++] = static_cast<size_t>(entry - this->m_Entries.begin());
    }
    if (found > 0)
    {
        std::sort(indices, indices + found);
        // Highest first, so that the last element moved in is never one still to go.
        for (size_t i = found; i-- > 0;)
        {
            this->m_Entries[indices[i]] = this->m_Entries.back();
            this->m_Entries.pop_back();
        }
        this->Touch();
    }
    if (indices != stackIndices)
        KORVA_FREE(MemLabel::TempAlloc, indices);
}
