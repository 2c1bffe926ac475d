#include "Runtime/GameObject/ComponentAwakeQueue.h"

#include "Runtime/Objects/ClassRegistry.h"

namespace
{
enum BucketClassID : int32_t
{
    kGameObjectID = 1,
    kComponentID = 2,
    kTransformID = 4,
    kGameManagerID = 9,
    kMaterialID = 21,
    kTextureID = 27,
    kShaderID = 48,
    kRigidbody2DID = 50,
    kCollider2DID = 53,
    kAnimatorID = 95,
    kMonoBehaviourID = 114,
    kCanvasID = 223,
};

bool IsExactly(const ClassRegistry& registry, uint32_t typeIndex, int32_t classID)
{
    const RuntimeTypeRange range = registry.GetClassIDRange(classID);
    return range.descendantCount != 0 && typeIndex == static_cast<uint32_t>(range.runtimeTypeIndex);
}

bool IsDerived(const ClassRegistry& registry, uint32_t typeIndex, int32_t classID)
{
    const RuntimeTypeRange range = registry.GetClassIDRange(classID);
    return typeIndex - static_cast<uint32_t>(range.runtimeTypeIndex) < range.descendantCount;
}
} // namespace

ComponentAwakeQueue::ComponentAwakeQueue(MemoryLabel label)
    : m_Buckets{dynamic_array<Item>(label), dynamic_array<Item>(label), dynamic_array<Item>(label), dynamic_array<Item>(label),
                dynamic_array<Item>(label), dynamic_array<Item>(label), dynamic_array<Item>(label), dynamic_array<Item>(label),
                dynamic_array<Item>(label), dynamic_array<Item>(label), dynamic_array<Item>(label), dynamic_array<Item>(label),
                dynamic_array<Item>(label), dynamic_array<Item>(label)}
{
}

int32_t ComponentAwakeQueue::GetBucket(const Object& object)
{
    const ClassRegistry* registry = GetClassRegistry();
    if (registry == nullptr)
        return 7;
    const uint32_t index = object.GetRuntimeTypeIndex();
    // Tested in this order; bucket 6 receives no class.
    if (IsDerived(*registry, index, kTransformID))
        return 2;
    if (IsExactly(*registry, index, kMonoBehaviourID))
        return 13;
    if (IsExactly(*registry, index, kGameObjectID))
        return 1;
    if (IsExactly(*registry, index, kAnimatorID))
        return 12;
    if (IsExactly(*registry, index, kRigidbody2DID))
        return 9;
    if (IsDerived(*registry, index, kCollider2DID))
        return 10;
    if (IsExactly(*registry, index, kCanvasID))
        return 8;
    if (IsDerived(*registry, index, kComponentID))
        return 11;
    if (IsDerived(*registry, index, kGameManagerID))
        return 0;
    if (IsExactly(*registry, index, kMaterialID))
        return 5;
    if (IsExactly(*registry, index, kShaderID))
        return 4;
    if (IsDerived(*registry, index, kTextureID))
        return 3;
    return 7;
}

void ComponentAwakeQueue::Add(Object& object)
{
    m_Buckets[GetBucket(object)].push_back(Item{&object, object.GetInstanceID()});
}

void ComponentAwakeQueue::AwakeAll(AwakeFromLoadMode mode)
{
    for (dynamic_array<Item>& bucket : m_Buckets)
    {
        // An awake may queue nothing here, but it may destroy later items.
        for (size_t i = 0; i < bucket.size(); ++i)
        {
            const Item item = bucket[i];
            Object* object = item.instanceID != 0 ? Object::IDToPointer(item.instanceID) : nullptr;
            if (object == item.object)
                object->AwakeAfterLoad(mode);
        }
    }
}

size_t ComponentAwakeQueue::GetCount() const
{
    size_t count = 0;
    for (const dynamic_array<Item>& bucket : m_Buckets)
        count += bucket.size();
    return count;
}
