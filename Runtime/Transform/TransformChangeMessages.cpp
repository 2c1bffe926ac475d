#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
// One recipient of "OnTransformChanged". The identifier lets the sender skip a
// transform that an earlier handler destroyed.
struct ChangeRecipient
{
    Transform* transform;
    InstanceID instanceID;
    uint32_t flags;
};
static_assert(sizeof(ChangeRecipient) == 16, "a recipient is 16 bytes");

// Scratch for a subtree's recipients: on the stack up to 124 elements, beyond
// that a temporary allocation released on every exit.
class RecipientScratch
{
public:
    static constexpr uint32_t kInlineCount = 124;

    explicit RecipientScratch(uint32_t count) : m_Heap(nullptr), m_Items(m_Inline)
    {
        if (count > kInlineCount)
        {
            m_Heap = static_cast<ChangeRecipient*>(KORVA_MALLOC(MemLabel::TempAlloc, sizeof(ChangeRecipient) * count));
            m_Items = m_Heap;
        }
    }
    ~RecipientScratch()
    {
        if (m_Heap != nullptr)
            KORVA_FREE(MemLabel::TempAlloc, m_Heap);
    }
    RecipientScratch(const RecipientScratch&) = delete;
    RecipientScratch& operator=(const RecipientScratch&) = delete;

    ChangeRecipient* Items() const { return m_Items; }

private:
    ChangeRecipient m_Inline[kInlineCount];
    ChangeRecipient* m_Heap;
    ChangeRecipient* m_Items;
};

bool IsStillAlive(const Transform* transform, InstanceID instanceID)
{
    return instanceID != 0 && Object::IDToPointer(instanceID) == transform;
}
} // namespace

namespace
{
void SendChangeMessage(const ChangeRecipient& recipient)
{
    if (!IsStillAlive(recipient.transform, recipient.instanceID))
        return;
    GameObject* gameObject = recipient.transform->GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    MessageData data;
    data.SetData<int32_t>(static_cast<int32_t>(recipient.flags), kOnTransformChanged.parameterClass);
    gameObject->SendMessage(kOnTransformChanged, data);
}
} // namespace

bool TransformHierarchy::SendChangeMessagesToSubtree(int32_t slot, uint32_t flags)
{
    const uint32_t count = m_DeepChildCounts[slot];
    m_PendingChangeFlags[slot] |= static_cast<uint8_t>(flags & kTransformPendingFlagMask);

    // Parents come first in the chain, so each element sees its parent's final
    // flags. A descendant always gets the position bit; it keeps "through an
    // ancestor only" when it had nothing pending of its own.
    int32_t element = m_NextIndices[slot];
    for (uint32_t i = 1; i < count; ++i, element = m_NextIndices[element])
    {
        const uint32_t own = m_PendingChangeFlags[element];
        const uint32_t up = m_PendingChangeFlags[m_ParentIndices[element]];
        uint32_t combined = own | up | kTransformChangedThroughAncestor | kTransformPositionChanged;
        if (own != 0)
            combined &= ~static_cast<uint32_t>(kTransformChangedThroughAncestor);
        m_PendingChangeFlags[element] = static_cast<uint8_t>(combined);
    }

    // Recipients are collected and every pending flag cleared before the first
    // message: handlers may change transforms.
    RecipientScratch scratch(count);
    ChangeRecipient* recipients = scratch.Items();
    uint32_t recipientCount = 0;
    element = slot;
    for (uint32_t i = 0; i < count; ++i, element = m_NextIndices[element])
    {
        if (GetWantsMessage(element))
        {
            Transform* transform = m_Transforms[element];
            recipients[recipientCount++] = ChangeRecipient{transform, transform->GetInstanceID(), flags | m_PendingChangeFlags[element]};
        }
        m_PendingChangeFlags[element] = 0;
    }

    for (uint32_t i = 0; i < recipientCount; ++i)
        SendChangeMessage(recipients[i]);
    return recipientCount != 0;
}

void Transform::SendChangeMessages(uint32_t flags)
{
    if (m_Hierarchy == nullptr)
        return;
    m_Hierarchy->MarkChangedAndSendMessages(m_HierarchyIndex, flags);
    if (flags & kTransformParentChanged)
    {
        if (GameObject* gameObject = GetGameObjectPtr())
            gameObject->RefreshActiveState();
        MessageData data;
        SendMessageToHierarchy(kOnTransformParentChanged, data);
    }
    else if ((flags & kTransformSiblingOrderChanged) && m_Father != nullptr)
    {
        MessageData data;
        m_Father->SendMessage(kOnTransformChildrenChanged, data);
    }
}

void Transform::FlushPendingChangeNotifications()
{
    if (m_Hierarchy == nullptr)
        return;
    QueueTransformHierarchy(*m_Hierarchy);
    TransformHierarchy* hierarchy = m_Hierarchy;
    int32_t element = m_HierarchyIndex;
    uint32_t left = hierarchy->m_DeepChildCounts[element];
    while (left > 0)
    {
        const uint32_t pending = hierarchy->m_PendingChangeFlags[element];
        if (pending == 0)
        {
            element = hierarchy->m_NextIndices[element];
            --left;
            continue;
        }
        // The element's whole subtree is delivered at once; the walk goes on
        // after it.
        const uint32_t size = hierarchy->m_DeepChildCounts[element];
        int32_t after = element;
        for (uint32_t i = 0; i < size; ++i)
            after = hierarchy->m_NextIndices[after];
        hierarchy->MarkChangedAndSendMessages(element, pending);
        // A handler that rebuilt or moved this tree ends the walk.
        if (m_Hierarchy != hierarchy)
            return;
        element = after;
        left = left > size ? left - size : 0;
    }
}

void Transform::SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data)
{
    if (m_Hierarchy == nullptr)
    {
        if (GameObject* gameObject = GetGameObjectPtr())
            gameObject->SendMessage(message, data);
        return;
    }
    // The recipients are fixed before the first handler runs.
    const uint32_t count = m_Hierarchy->m_DeepChildCounts[m_HierarchyIndex];
    dynamic_array<InstanceID> recipients(MemLabel::TempAlloc);
    recipients.reserve(count);
    int32_t element = m_HierarchyIndex;
    for (uint32_t i = 0; i < count; ++i, element = m_Hierarchy->m_NextIndices[element])
        recipients.push_back(m_Hierarchy->m_Transforms[element]->GetInstanceID());

    for (InstanceID id : recipients)
    {
        Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
        if (object == nullptr || !object->IsDerivedFrom(Transform::GetClassRecordStatic()))
            continue;
        if (GameObject* gameObject = static_cast<Transform*>(object)->GetGameObjectPtr())
            gameObject->SendMessage(message, data);
    }
}
