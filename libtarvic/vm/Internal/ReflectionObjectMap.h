#pragma once

// The storage of every reflection cache: a dense hash map from a key to an
// index, and the objects at those indices in a value array of fixed collector
// memory. The collector scans no program data, so the objects are kept alive
// by the array alone; the hash map itself holds no managed reference.
// Entries are never removed. The caller serialises every use (the
// reflection lock).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gc/GarbageCollector.h"
#include "libtarvic/vm/Internal/TaggedKey.h"

struct TarvicObject;

namespace tarvic::vm
{
// Two record pointers, compared both; only the first is hashed, so all the
// views of one record through different classes land in one bucket.
struct MemberKey
{
    const void* record = nullptr;
    const void* reflectedClass = nullptr;
};

struct MemberKeyHash
{
    size_t operator()(const MemberKey& key) const { return size_t(reinterpret_cast<uintptr_t>(key.record) >> 3); }
};

struct MemberKeyEqual
{
    bool operator()(const MemberKey& a, const MemberKey& b) const { return a.record == b.record && a.reflectedClass == b.reflectedClass; }
};

template <typename Key, typename Hash, typename Equal> class ReflectionObjectMap
{
public:
    static constexpr uint32_t kFirstCapacity = 8;

    ReflectionObjectMap() { PrepareTaggedContainer(m_Indices); }
    ReflectionObjectMap(const ReflectionObjectMap&) = delete;
    ReflectionObjectMap& operator=(const ReflectionObjectMap&) = delete;

    // The stored object, or null. An empty map answers without hashing.
    TarvicObject* Find(const Key& key) const
    {
        if (m_Indices.empty())
            return nullptr;
        auto found = m_Indices.find(TaggedKey<Key>::Of(key));
        return found == m_Indices.end() ? nullptr : m_Values[found->second];
    }

    // False, storing nothing, when the key is already present.
    bool Add(const Key& key, TarvicObject* object)
    {
        const TaggedKey<Key> tagged = TaggedKey<Key>::Of(key);
        if (!m_Indices.empty() && m_Indices.find(tagged) != m_Indices.end())
            return false;
        if (m_Capacity == 0)
        {
            m_Values = static_cast<TarvicObject**>(gc::GarbageCollector::AllocateFixed(kFirstCapacity * sizeof(TarvicObject*), 0));
            m_Capacity = kFirstCapacity;
        }
        else if (m_Count == m_Capacity)
        {
            Grow();
        }
        const uint64_t index = m_Count;
        m_Indices.insert(std::make_pair(tagged, index));
        m_Values[index] = object;
        ++m_Count;
        return true;
    }

    uint32_t Count() const { return m_Count; }
    uint32_t Capacity() const { return m_Capacity; }
    // The object at a position of the value array (tests and diagnostics).
    TarvicObject* At(uint32_t index) const { return index < m_Count ? m_Values[index] : nullptr; }

private:
    struct CopyRequest
    {
        TarvicObject** from;
        TarvicObject** to;
        size_t count;
    };

    // The copy runs with the collector's allocation lock held, so no
    // collection sees a root array half copied: the objects are then always
    // reachable from the old block or the new one. Nothing is allocated
    // while that lock is held.
    void Grow()
    {
        const uint32_t capacity = m_Capacity * 2;
        auto* values = static_cast<TarvicObject**>(gc::GarbageCollector::AllocateFixed(capacity * sizeof(TarvicObject*), 0));
        CopyRequest request{m_Values, values, m_Count};
        gc::GarbageCollector::CallWithAllocLockHeld(
            [](void* data) -> void*
            {
                const auto* copy = static_cast<CopyRequest*>(data);
                std::memcpy(copy->to, copy->from, copy->count * sizeof(TarvicObject*));
                return nullptr;
            },
            &request);
        TarvicObject** old = m_Values;
        m_Values = values;
        m_Capacity = capacity;
        gc::GarbageCollector::FreeFixed(old);
    }

    TaggedDenseMap<Key, uint64_t, Hash, Equal> m_Indices;
    TarvicObject** m_Values = nullptr;
    uint32_t m_Capacity = 0;
    uint32_t m_Count = 0;
};
} // namespace tarvic::vm
