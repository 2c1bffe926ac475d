#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace UnusedAssetsDetail
{
// Robert Jenkins' 32-bit integer hash: identifiers are even and clustered, so the
// low bits alone would fill neighbouring buckets.
inline uint32_t HashInstanceID(int32_t key)
{
    uint32_t a = static_cast<uint32_t>(key);
    a = (a + 0x7ed55d16u) + (a << 12);
    a = (a ^ 0xc761c23cu) ^ (a >> 19);
    a = (a + 0x165667b1u) + (a << 5);
    a = (a + 0xd3a2646cu) ^ (a << 9);
    a = (a + 0xfd7046c5u) + (a << 3);
    a = (a ^ 0xb55a4f09u) ^ (a >> 16);
    return a;
}

// Open addressing from a 32-bit key to a 32-bit value, at most half full, a power
// of two of buckets (32 at least), probing by 1, 2, 3, ... buckets so that every
// bucket is visited. The two reserved keys can never be stored.
template <int32_t EmptyKey, int32_t DeletedKey> class InstanceIDHashTable
{
public:
    struct Bucket
    {
        int32_t key;
        int32_t value;
    };

    explicit InstanceIDHashTable(MemoryLabel label) : m_Label(label) {}
    ~InstanceIDHashTable() { Free(); }
    InstanceIDHashTable(const InstanceIDHashTable&) = delete;
    InstanceIDHashTable& operator=(const InstanceIDHashTable&) = delete;

    // Room for count keys without growing.
    bool Reserve(uint32_t count)
    {
        uint32_t buckets = kMinimumBuckets;
        while (buckets / 2 < count)
        {
            if (buckets > (1u << 30))
                return false;
            buckets *= 2;
        }
        return buckets <= m_BucketCount || Rehash(buckets);
    }

    // Null when absent.
    int32_t* Find(int32_t key)
    {
        if (m_BucketCount == 0 || IsReserved(key))
            return nullptr;
        const uint32_t mask = m_BucketCount - 1;
        uint32_t index = HashInstanceID(key) & mask;
        for (uint32_t step = 1; step <= m_BucketCount; ++step)
        {
            Bucket& bucket = m_Buckets[index];
            if (bucket.key == key)
                return &bucket.value;
            if (bucket.key == EmptyKey)
                return nullptr;
            index = (index + step) & mask;
        }
        return nullptr;
    }

    // The value slot of the key, inserted with the value when new. Null for a
    // reserved key or when the table cannot grow.
    int32_t* Insert(int32_t key, int32_t value)
    {
        if (IsReserved(key))
            return nullptr;
        if (int32_t* found = Find(key))
            return found;
        if ((m_Used + 1) * 2 > m_BucketCount && !Rehash(GrownBucketCount()))
            return nullptr;
        const uint32_t mask = m_BucketCount - 1;
        uint32_t index = HashInstanceID(key) & mask;
        for (uint32_t step = 1;; ++step)
        {
            Bucket& bucket = m_Buckets[index];
            if (bucket.key == EmptyKey || bucket.key == DeletedKey)
            {
                if (bucket.key == EmptyKey)
                    ++m_Used;
                bucket.key = key;
                bucket.value = value;
                ++m_Count;
                return &bucket.value;
            }
            index = (index + step) & mask;
        }
    }

    bool Erase(int32_t key)
    {
        int32_t* value = Find(key);
        if (value == nullptr)
            return false;
        Bucket* bucket = reinterpret_cast<Bucket*>(reinterpret_cast<char*>(value) - offsetof(Bucket, value));
        bucket->key = DeletedKey;
        --m_Count;
        return true;
    }

    uint32_t Count() const { return m_Count; }
    uint32_t BucketCount() const { return m_BucketCount; }
    const Bucket& BucketAt(uint32_t index) const { return m_Buckets[index]; }
    static bool IsReserved(int32_t key) { return key == EmptyKey || key == DeletedKey; }

private:
    static constexpr uint32_t kMinimumBuckets = 32;

    uint32_t GrownBucketCount() const
    {
        // A rehash also drops the deleted buckets; a quarter full afterwards
        // leaves room for as many inserts again before the next one.
        uint32_t buckets = kMinimumBuckets;
        while (buckets / 4 < m_Count + 1)
            buckets *= 2;
        return buckets;
    }

    bool Rehash(uint32_t bucketCount)
    {
        Bucket* buckets = static_cast<Bucket*>(KORVA_MALLOC(m_Label, sizeof(Bucket) * bucketCount));
        if (buckets == nullptr)
            return false;
        for (uint32_t i = 0; i < bucketCount; ++i)
            buckets[i] = Bucket{EmptyKey, 0};
        Bucket* old = m_Buckets;
        const uint32_t oldCount = m_BucketCount;
        m_Buckets = buckets;
        m_BucketCount = bucketCount;
        m_Count = 0;
        m_Used = 0;
        for (uint32_t i = 0; i < oldCount; ++i)
        {
            if (!IsReserved(old[i].key))
                Insert(old[i].key, old[i].value);
        }
        if (old != nullptr)
            KORVA_FREE(m_Label, old);
        return true;
    }

    void Free()
    {
        if (m_Buckets != nullptr)
            KORVA_FREE(m_Label, m_Buckets);
        m_Buckets = nullptr;
        m_BucketCount = 0;
    }

    MemoryLabel m_Label;
    Bucket* m_Buckets = nullptr;
    uint32_t m_BucketCount = 0;
    uint32_t m_Count = 0;
    // Buckets that are not empty (live or deleted): what bounds a probe.
    uint32_t m_Used = 0;
};
} // namespace UnusedAssetsDetail
