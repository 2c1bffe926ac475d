/*
 * Sorts queued objects into buckets by class and awakes them in bucket order. Add picks the bucket
 * and stores the pointer with its instance identifier; AwakeAll uses the identifier to find out
 * whether the pointer still stands for a live object. The bucket number is thus the awake
 * priority: transforms in 2 come before general components in 11 and script behaviours in 13.
 */
#include "Runtime/GameObject/ComponentAwakeQueue.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"

namespace
{
bool IsExactly(const ClassRegistry& registry, uint32_t typeIndex, int32_t classID)
{
    const RuntimeTypeRange range = registry.GetClassIDRange(classID);
    // A range without descendants stands for a class that is not there, so its index is not
    // compared.
    return range.descendantCount != 0 && typeIndex == static_cast<uint32_t>(range.runtimeTypeIndex);
}

bool IsDerived(const ClassRegistry& registry, uint32_t typeIndex, int32_t classID)
{
    const RuntimeTypeRange range = registry.GetClassIDRange(classID);
    // One unsigned comparison checks both ends. With a start of 10 and a count of 3, indices 10 to
    // 12 pass, while 9 wraps to a huge value and fails; a count of 0 accepts nothing.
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
    if (IsDerived(*registry, index, ClassID::kTransform))
        return 2;
    if (IsExactly(*registry, index, ClassID::kMonoBehaviour))
        return 13;
    if (IsExactly(*registry, index, ClassID::kGameObject))
        return 1;
    if (IsExactly(*registry, index, ClassID::kAnimator))
        return 12;
    if (IsExactly(*registry, index, ClassID::kRigidbody2D))
        return 9;
    if (IsDerived(*registry, index, ClassID::kCollider2D))
        return 10;
    if (IsExactly(*registry, index, ClassID::kCanvas))
        return 8;
    // Must follow the tests for particular component classes, or it would claim them first; a
    // transform, for one, is also a component.
    if (IsDerived(*registry, index, ClassID::kComponent))
        return 11;
    if (IsDerived(*registry, index, ClassID::kGameManager))
        return 0;
    if (IsExactly(*registry, index, ClassID::kMaterial))
        return 5;
    if (IsExactly(*registry, index, ClassID::kShader))
        return 4;
    if (IsDerived(*registry, index, ClassID::kTexture))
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
            // The queued pointer is compared but not dereferenced, since its object may be gone.
            // An identifier of 0 gives null, which matches no queued object.
            if (object == item.object)
                object->AwakeAfterLoad(mode);
        }
    }
}

size_t ComponentAwakeQueue::GetCount() const
{
    size_t count = 0;
    // AwakeAll removes nothing, so awoken items still count.
    for (const dynamic_array<Item>& bucket : m_Buckets)
        count += bucket.size();
    return count;
}
