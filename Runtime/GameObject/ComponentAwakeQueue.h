#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/Object.h"

// The queue through which an activation pass awakes the components of every game
// object that became active, once each, after the whole hierarchy has its new
// state. Components are kept in the loaded-object queue's type buckets and awoken
// bucket by bucket, each bucket in insertion order; each is looked up again by its
// instance identifier first, so one destroyed by an earlier awake is skipped.
class ComponentAwakeQueue
{
public:
    static constexpr int32_t kBucketCount = 14;

    explicit ComponentAwakeQueue(MemoryLabel label = MemLabel::TempAlloc);
    ComponentAwakeQueue(const ComponentAwakeQueue&) = delete;
    ComponentAwakeQueue& operator=(const ComponentAwakeQueue&) = delete;

    void Add(Object& object);
    // Slot 3 of every queued object that is still alive, with the given mode.
    void AwakeAll(AwakeFromLoadMode mode);

    size_t GetCount() const;
    // The bucket of an object by its class, as the loaded-object queue sorts.
    static int32_t GetBucket(const Object& object);

private:
    struct Item
    {
        Object* object;
        InstanceID instanceID;
    };

    dynamic_array<Item> m_Buckets[kBucketCount];
};
