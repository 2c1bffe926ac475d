/*
 * Keeps a game object's component list, its active state and its place in the global active lists.
 * Adding or removing a component updates the list first, then the combined message mask, which the
 * components are told when it changes. A change of active state runs down the transform hierarchy:
 * deactivations happen during the walk, while awakes are queued and run once the walk has ended.
 * The cached active state and the type index stored beside each component are derived values, and
 * most queries rely on them. After loading, CheckConsistency repairs the list and leaves a single
 * transform at its front.
 */
#include "Runtime/GameObject/GameObject.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GameObject/ComponentAwakeQueue.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformMerge.h"

KORVA_IMPLEMENT_OBJECT_CLASS(GameObject)

static_assert(sizeof(GameObject) == 120, "a game object is 120 bytes");

namespace
{
// Null before InitializeClass and after CleanupClass; membership updates then only unlink.
ActiveGameObjectLists* s_ActiveLists = nullptr;

constexpr uint32_t kHideFlagsOfForeignComponent = 61;

void LogError(const char* message, InstanceID instanceID)
{
    LogMessage(message, 0, "", __LINE__, kLogModeError, instanceID);
}

// The list is a ring through its head, so no end needs a null check. In an empty ring head.next is
// the head itself, and the third line sets head.previous. The node must not be linked already.
void LinkAtFront(ActiveGameObjectNode& head, ActiveGameObjectNode& node)
{
    node.previous = &head;
    node.next = head.next;
    head.next->previous = &node;
    head.next = &node;
}

void InitializeHead(ActiveGameObjectNode& head)
{
    head.previous = &head;
    head.next = &head;
    head.owner = nullptr;
}

// Unlinks every node so that no game object points into freed heads.
void EmptyList(ActiveGameObjectNode& head)
{
    ActiveGameObjectNode* node = head.next;
    while (node != &head)
    {
        // Read before the links are cleared. A null next is also the mark of an unlinked node, so
        // a later UnlinkFromActiveList on that object returns at once.
        ActiveGameObjectNode* next = node->next;
        node->previous = nullptr;
        node->next = nullptr;
        node = next;
    }
    InitializeHead(head);
}

// What the component-adding layer does for one Transform without any rule check:
// create, attach, reset, awake as made by code.
Korva::Component* AddTransformForRepair(GameObject& gameObject)
{
    const ClassRecord* record = FindClassByClassID(Transform::GetClassRecordStatic().classID);
    Object* object = CreateObjectFromClassRecord(record, 0, MemLabel::BaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    Korva::Component* component = static_cast<Korva::Component*>(object);
    // Attaching already awakes the component once in a load mode; the call after the reset awakes
    // it again as made by code.
    gameObject.AddComponentInternal(*component);
    component->ResetToDefaults();
    component->ResetAndNotify();
    component->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    return component;
}

const char* ClassNameOfTypeIndex(int32_t typeIndex)
{
    const ClassRegistry* registry = GetClassRegistry();
    const ClassRecord* record = registry != nullptr ? registry->GetClassAtRuntimeTypeIndex(static_cast<uint32_t>(typeIndex)) : nullptr;
    // An empty string instead of null, because the result is formatted with %s.
    return record != nullptr ? record->className : "";
}

bool IsTransformType(int32_t typeIndex)
{
    return ClassRecord::IsDerivedFrom(static_cast<uint32_t>(typeIndex), Transform::GetClassRecordStatic());
}
} // namespace

ActiveGameObjectLists* GetActiveGameObjectLists()
{
    return s_ActiveLists;
}

// The node starts with null links, which means on no list, and its owner pointer leads from a list
// entry back to the object. The active state is left to be worked out on first use, when the
// parent is known.
GameObject::GameObject(MemoryLabel label, ObjectCreationMode mode)
    : EditorExtension(label, mode), m_Component(label), m_Layer(0), m_Tag(0), m_IsActive(0), m_IsActiveCached(kActiveNotComputed),
      m_ActivationState(kActivationIdle), m_SupportedMessages(0), m_ActiveListNode{nullptr, nullptr, this}
{
}

GameObject::~GameObject()
{
    // A destroyed object must not stay reachable from the active lists.
    UnlinkFromActiveList();
}

void GameObject::InitializeClass()
{
    RegisterObjectTransferFunctions(s_ClassRecord.classID, ObjectTransfersOf<GameObject>::Get());
    // A second call keeps the existing lists, since new heads would cut off the nodes already
    // linked.
    if (s_ActiveLists != nullptr)
        return;
    s_ActiveLists = KORVA_NEW(ActiveGameObjectLists, MemLabel::BaseObject);
    InitializeHead(s_ActiveLists->tagged);
    InitializeHead(s_ActiveLists->untagged);
}

void GameObject::CleanupClass()
{
    UnregisterObjectTransferFunctions(s_ClassRecord.classID);
    if (s_ActiveLists == nullptr)
        return;
    EmptyList(s_ActiveLists->tagged);
    EmptyList(s_ActiveLists->untagged);
    KORVA_DELETE(s_ActiveLists, MemLabel::BaseObject);
    s_ActiveLists = nullptr;
}

void GameObject::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    // The flag and the parent may have come from the file, so the cached answer is dropped before
    // the list update below asks for it.
    if (mode == kDidLoadFromDisk)
        m_IsActiveCached = kActiveNotComputed;
    UpdateSupportedMessages();
    UpdateActiveListMembership();
}

void GameObject::ResetToDefaults()
{
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name)
{
    m_Name.Create(name, GetMemoryLabel());
}

void GameObject::SetHideFlags(uint32_t flags)
{
    EditorExtension::SetHideFlags(flags);
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.component != nullptr)
            pair.component->SetHideFlags(flags);
    }
}

Korva::Component* GameObject::QueryComponentByType(const ClassRecord& type) const
{
    for (const ComponentPair& pair : m_Component)
    {
        // The type index stored in the pair is tested, not the component, so a null entry can
        // match and null is returned for it. The first match in list order wins.
        if (ClassRecord::IsDerivedFrom(static_cast<uint32_t>(pair.typeIndex), type))
            return pair.component;
    }
    return nullptr;
}

Korva::Component* GameObject::QueryComponentExactType(const ClassRecord& type) const
{
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.typeIndex == type.runtimeTypeIndex)
            return pair.component;
    }
    return nullptr;
}

Transform* GameObject::QueryTransform() const
{
    return static_cast<Transform*>(QueryComponentByType(Transform::GetClassRecordStatic()));
}

// Compares pointers only and returns -1 when there is no match, a value that MoveComponentEntry
// and RemoveComponentAtIndex ignore.
int32_t GameObject::GetComponentIndex(const Korva::Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component == component)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t GameObject::CountComponentsOfClass(int32_t classID) const
{
    const ClassRecord* type = FindClassByClassID(classID);
    if (type == nullptr)
        return 0;
    int32_t count = 0;
    // Instances of derived classes count as well.
    for (const ComponentPair& pair : m_Component)
        count += ClassRecord::IsDerivedFrom(static_cast<uint32_t>(pair.typeIndex), *type) ? 1 : 0;
    return count;
}

// The entry and the back pointer are in place before the component is awoken, so its awake code
// can already reach the game object and its other components. The awake mode tells it whether the
// object is active in the hierarchy.
void GameObject::AddComponentInternal(Korva::Component& component)
{
    m_Component.push_back(ComponentPair{component.GetClassRecord().runtimeTypeIndex, &component});
    component.SetGameObjectInternal(this);
    component.SetHideFlags(GetHideFlags());
    UpdateSupportedMessages();
    component.AwakeAfterLoad(IsActiveInHierarchy() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);
}

// Skips the hide flags, the message mask and the awake. The mask does not cover the new component
// until UpdateSupportedMessages runs, for instance from AwakeAfterLoad.
void GameObject::AddComponentPairNoNotify(Korva::Component& component)
{
    m_Component.push_back(ComponentPair{component.GetClassRecord().runtimeTypeIndex, &component});
    component.SetGameObjectInternal(this);
}

// Closes the gap by shifting, because the order of components matters: removing index 1 from A, B,
// C gives A, C, C and then A, C. The index must be valid, and the component itself is neither
// detached nor destroyed.
void GameObject::RemoveEntryAt(int32_t index)
{
    ComponentPair* entries = m_Component.data();
    const size_t count = m_Component.size();
    for (size_t i = static_cast<size_t>(index); i + 1 < count; ++i)
        entries[i] = entries[i + 1];
    m_Component.pop_back();
}

void GameObject::RemoveComponentAtIndex(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Component.size())
        return;
    Korva::Component* component = m_Component[index].component;
    // The entry goes before the message is sent, so the removed component does not receive it; the
    // others get its pointer in the data. The component is detached but stays alive.
    RemoveEntryAt(index);
    if (component != nullptr)
        component->SetGameObjectInternal(nullptr);

    MessageData data;
    data.SetData<Object*>(component, kOnDidRemoveComponent.parameterClass);
    SendMessage(kOnDidRemoveComponent, data);
    UpdateSupportedMessages();
}

void GameObject::MoveComponentEntry(int32_t from, int32_t to)
{
    const int32_t count = static_cast<int32_t>(m_Component.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    ComponentPair* entries = m_Component.data();
    // The moved entry is saved because the shift overwrites its slot. Moving 3 to 1 in A, B, C, D
    // shifts C and B up and then puts D at 1, giving A, D, B, C.
    const ComponentPair moved = entries[from];
    if (from > to)
    {
        for (int32_t i = from; i > to; --i)
            entries[i] = entries[i - 1];
    }
    else
    {
        for (int32_t i = from; i < to; ++i)
            entries[i] = entries[i + 1];
    }
    entries[to] = moved;
}

void GameObject::WillDestroyGameObject()
{
    // Set before the callbacks, so that a component reacting to the destruction already finds the
    // object marked.
    m_ActivationState = kBeingDestroyed;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Korva::Component* component = m_Component[i].component)
            component->WillDestroyGameObject();
    }
}

void GameObject::CopyBasicsFrom(const GameObject& source, GameObject& destination)
{
    destination.m_Layer = source.m_Layer;
    destination.m_Tag = source.m_Tag;
    destination.m_IsActive = source.m_IsActive;
    // The copy may have another parent, so the source's cached answer does not carry over.
    // Components are not copied, and the destination's list membership is not updated here.
    destination.m_IsActiveCached = kActiveNotComputed;
    destination.m_Name = source.m_Name;
}

void GameObject::SetLayer(uint32_t layer)
{
    // A rejected layer leaves the old one in place and sends no message.
    if (layer > kMaxLayer)
    {
        LogError("A game object can only be in one layer. The layer needs to be in the range [0...31]", 0);
        return;
    }
    m_Layer = layer;
    MessageData data;
    SendMessage(kOnLayersChanged, data);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    // A zero and a nonzero tag belong to different lists, so the node may have to move. The
    // message below is the same one that SetLayer sends.
    UpdateActiveListMembership();
    MessageData data;
    SendMessage(kOnLayersChanged, data);
}

bool GameObject::ComputeActiveInHierarchy() const
{
    // An object of a serialized file, such as a prefab asset, is never active.
    bool result = m_IsActive != 0 && !IsPersistent();
    // The object's own answer is stored first and stands if there is no parent or the answer is
    // already false. Otherwise the parent decides: with the object's flag at 1 under an inactive
    // parent, the cache goes from 1 to 0. The question climbs the hierarchy in this way until an
    // ancestor is inactive or has no parent.
    m_IsActiveCached = result ? 1 : 0;

    const Transform* transform = QueryTransform();
    const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    if (parentObject == nullptr || !result)
        return result;
    result = parentObject->IsActiveInHierarchy();
    m_IsActiveCached = result ? 1 : 0;
    return result;
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(0);
}

void GameObject::Activate()
{
    if (IsActiveInHierarchy())
        return;
    if (IsBeingDestroyed())
    {
        LogError("GameObjects can not be made active when they are being destroyed.", GetInstanceID());
        return;
    }
    // The flag is set even under an inactive parent. The object then stays inactive in the
    // hierarchy, but comes up when the parent is activated.
    m_IsActive = 1;
    ActivateAndAwake(0);
}

void GameObject::Deactivate(DeactivateOperation operation)
{
    if (IsActiveInHierarchy())
    {
        m_IsActive = 0;
        ActivateAndAwake(operation);
    }
    else
    {
        // Already inactive through its own flag or an ancestor, so no component needs telling; the
        // cleared flag keeps the object down when the parent is activated.
        m_IsActive = 0;
    }
}

void GameObject::ActivateAndAwake(DeactivateOperation operation)
{
    // One queue serves the whole hierarchy, and it is emptied into awakes only after the recursion
    // has returned. A deactivation queues nothing, which makes the second step a no-op.
    ComponentAwakeQueue queue(MemLabel::TempAlloc);
    ActivateRecursively(operation, queue);
    queue.AwakeAll(kActivateAwakeFromLoad);
}

// Recomputes the state of this object and everything below it, parents before children, but treats
// components in the opposite order, children before parents.
void GameObject::ActivateRecursively(DeactivateOperation operation, ComponentAwakeQueue& queue)
{
    // Catches a handler that switches the same object again while its pass is still running.
    if (IsActivating())
    {
        LogError("GameObject is already being activated or deactivated.", GetInstanceID());
        return;
    }

    bool active;
    bool changed;
    if (m_IsActiveCached == kActiveNotComputed)
    {
        active = IsActiveInHierarchy();
        // With no earlier answer to compare, the components are handled as if the state had
        // changed.
        changed = true;
    }
    else
    {
        const bool old = m_IsActiveCached != 0;
        // Clearing the cache forces a new computation from the object's flag and its parent, whose
        // own cache the enclosing call has already renewed. When a parent goes inactive, a child
        // with its flag at 1 goes from 1 to 0 and counts as changed; a child with its flag at 0
        // stays at 0 and its components are left alone.
        m_IsActiveCached = kActiveNotComputed;
        active = IsActiveInHierarchy();
        changed = old != active;
    }

    m_ActivationState = active ? kActivatingChildren : kDeactivatingChildren;
    // Children first, so that the whole hierarchy has its state before any of
    // this object's components is touched. Counts are re-read: handlers may edit.
    if (Transform* transform = QueryTransform())
    {
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                child->ActivateRecursively(operation, queue);
        }
    }

    if (changed)
    {
        m_ActivationState = active ? kActivatingComponents : kDeactivatingComponents;
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Korva::Component* component = m_Component[i].component;
            if (component == nullptr)
                continue;
            if (active)
            {
                // The back pointer is renewed before queuing, so the later awake finds its owner.
                component->SetGameObjectInternal(this);
                queue.Add(*component);
            }
            else
            {
                // Runs at once, unlike an awake, so a child's components are deactivated before
                // those of its parent.
                component->Deactivate(operation);
            }
        }
        if (active)
            UpdateActiveListMembership();
        else
            UnlinkFromActiveList();
    }
    m_ActivationState = kActivationIdle;
}

void GameObject::RefreshActiveState()
{
    // A state not yet computed will be worked out when next asked for, so there is nothing to
    // bring up to date.
    if (m_IsActiveCached != kActiveNotComputed)
        ActivateAndAwake(0);
}

void GameObject::UnlinkFromActiveList()
{
    ActiveGameObjectNode& node = m_ActiveListNode;
    // A null next means on no list, which makes repeated calls harmless no-ops.
    if (node.next == nullptr)
        return;
    node.previous->next = node.next;
    node.next->previous = node.previous;
    node.previous = nullptr;
    node.next = nullptr;
}

void GameObject::UpdateActiveListMembership()
{
    // Unlinking first keeps the object on at most one list. An object that remains active is
    // linked again at the front, so a call can change its position.
    UnlinkFromActiveList();
    if (s_ActiveLists == nullptr || !IsActiveInHierarchy())
        return;
    LinkAtFront(m_Tag != 0 ? s_ActiveLists->tagged : s_ActiveLists->untagged, m_ActiveListNode);
}

void GameObject::UpdateSupportedMessages()
{
    const uint32_t old = m_SupportedMessages;
    // Cleared before the destruction test, so an object being destroyed ends with an empty mask
    // and tells no component.
    m_SupportedMessages = 0;
    if (IsBeingDestroyed())
        return;
    uint32_t mask = 0;
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.component != nullptr)
            mask |= pair.component->GetSupportedMessageMask();
    }
    m_SupportedMessages = mask;
    // Components are told only about a change. Two components with masks 1 and 2 give 3; adding
    // another with mask 2 leaves 3 and ends here.
    if (mask == old)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Korva::Component* component = m_Component[i].component)
            component->SetSupportedMessageMask(mask);
    }
}

void GameObject::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler& handler = GetMessageHandler();
    const uint32_t messageIndex = static_cast<uint32_t>(message.messageIndex);
    // The count is re-read after each handler: a handler may add or remove
    // components, and added ones receive the message when they are reached.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        // Copied, because a handler that edits the list can move the array and leave a reference
        // dangling.
        const ComponentPair pair = m_Component[i];
        if (pair.component != nullptr && handler.IsSupported(static_cast<uint32_t>(pair.typeIndex), messageIndex))
            handler.HandleMessage(pair.component, pair.typeIndex, message.messageIndex, data);
    }
}

bool GameObject::HasComponentHandlingMessage(const MessageIdentifier& message) const
{
    const MessageHandler& handler = GetMessageHandler();
    for (const ComponentPair& pair : m_Component)
    {
        // The first two tests need only the entry and its class; the last one asks about the
        // particular component.
        if (pair.component != nullptr &&
            handler.IsSupported(static_cast<uint32_t>(pair.typeIndex), static_cast<uint32_t>(message.messageIndex)) &&
            handler.CanHandleMessage(pair.typeIndex, pair.component, message))
            return true;
    }
    return false;
}

// The order of the passes matters. Null entries all share identifier 0, so the first pass reduces
// them to one and the second removes it; the later passes can then dereference each component
// without a test. After a removal the index stays put, because the next entry has moved into its
// place.
void GameObject::CheckConsistency()
{
    // Duplicates: the later entries of one identifier go.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const InstanceID id = m_Component[i].component != nullptr ? m_Component[i].component->GetInstanceID() : 0;
        for (size_t j = i + 1; j < m_Component.size();)
        {
            const InstanceID other = m_Component[j].component != nullptr ? m_Component[j].component->GetInstanceID() : 0;
            if (other != id)
            {
                ++j;
                continue;
            }
            LogError(Format("Object %s (named '%s') has multiple entries of the same %s component. Removing it!", GetClassName(), GetName(),
                            ClassNameOfTypeIndex(m_Component[i].typeIndex))
                         .c_str(),
                     GetInstanceID());
            RemoveEntryAt(static_cast<int32_t>(j));
        }
    }

    // Components that could not be loaded; a null entry is never available.
    for (size_t i = 0; i < m_Component.size();)
    {
        const Korva::Component* component = m_Component[i].component;
        if (component != nullptr && IsObjectAvailable(component->GetInstanceID()))
        {
            ++i;
            continue;
        }
        LogError("Component could not be loaded when loading game object. Cleaning up!", GetInstanceID());
        RemoveEntryAt(static_cast<int32_t>(i));
    }

    // Type queries read this stored index, so it is taken again from the loaded components before
    // the transform check at the end relies on it.
    for (ComponentPair& pair : m_Component)
        pair.typeIndex = pair.component->GetClassRecord().runtimeTypeIndex;

    // Back references.
    for (size_t i = 0; i < m_Component.size();)
    {
        Korva::Component* component = m_Component[i].component;
        // Three cases: this object is the owner and nothing changes, no owner is set and the
        // component is adopted, or another object owns it and the entry is dropped here. The
        // dropped component keeps its owner.
        GameObject* owner = component->GetGameObjectPtr();
        if (owner == this)
        {
            ++i;
            continue;
        }
        if (owner == nullptr)
        {
            component->SetGameObjectInternal(this);
            LogError(Format("Component (%s) has a broken GameObject reference. Fixing!", component->GetClassName()).c_str(),
                     GetInstanceID());
            ++i;
            continue;
        }
        LogError(Format("Failed to load component (%s)! Removing it!", component->GetClassName()).c_str(), GetInstanceID());
        component->SetHideFlags(kHideFlagsOfForeignComponent);
        RemoveEntryAt(static_cast<int32_t>(i));
    }

    // False means that more than one transform was found. A persistent object is then left
    // unmerged, hence the two messages.
    if (!CheckComponentsAfterLoad(false, false))
    {
        if (IsPersistent())
            LogError("Prefab has multiple Transform components! Removing them automatically would not be safe.", GetInstanceID());
        else
            LogError("GameObject has multiple Transform components! Merged into single one.", GetInstanceID());
    }
}

// Reduces the transforms to one and moves it to index 0. Returns true if none or one was found at
// the start, false if there were several, whether or not they were merged. For two different
// classes, a rect transform that comes first is kept unless laterWins is set; in the other cases
// the later one takes over.
bool GameObject::CheckComponentsAfterLoad(bool laterWins, bool allowPersistent)
{
    const ClassRecord* rectTransform = FindClassByClassID(ClassID::kRectTransform);
    Transform* kept = nullptr;
    int32_t found = 0;
    bool mergedDifferentClasses = false;

    for (size_t i = 0; i < m_Component.size();)
    {
        if (m_Component[i].component == nullptr || !IsTransformType(m_Component[i].typeIndex))
        {
            ++i;
            continue;
        }
        Transform* transform = static_cast<Transform*>(m_Component[i].component);
        ++found;
        if (kept == nullptr)
        {
            kept = transform;
            ++i;
            continue;
        }
        // Leaves at the second transform, before anything is merged, destroyed or moved.
        if (IsPersistent() && !allowPersistent)
            return false;

        const bool sameClass = &transform->GetClassRecord() == &kept->GetClassRecord();
        // The class can change hands once. After that, a further transform is merged into the kept
        // one whatever its class.
        if (sameClass || mergedDifferentClasses)
        {
            MergeTransformInto(*transform, *kept, false);
            // The entry goes before the object is destroyed, so the list does not hold a pointer
            // to a dead component.
            RemoveEntryAt(static_cast<int32_t>(i));
            DestroySingleObject(transform);
            continue;
        }
        mergedDifferentClasses = true;
        if (rectTransform != nullptr && kept->IsDerivedFrom(*rectTransform) && !laterWins)
        {
            MergeTransformInto(*transform, *kept, true);
            RemoveEntryAt(static_cast<int32_t>(i));
            DestroySingleObject(transform);
            continue;
        }
        // Different classes, first time: the later transform takes over.
        MergeTransformInto(*kept, *transform, true);
        // With A, X, B and i at 2, removing A leaves X, B; index 2 is then already the entry after
        // B, so i is not advanced.
        RemoveEntryAt(GetComponentIndex(kept));
        DestroySingleObject(kept);
        kept = transform;
        // The removed entry lay before this one, which now sits at i - 1.
    }

    if (kept == nullptr)
    {
        LogError("Transform component could not be found on game object. Adding one!", GetInstanceID());
        kept = static_cast<Transform*>(AddTransformForRepair(*this));
        // True here says that there were no duplicates, even though the object still has no
        // transform.
        if (kept == nullptr)
            return true;
    }
    // A transform added for repair sits at the end of the list, and a kept one can sit anywhere.
    // At index 0, QueryTransform finds it on its first comparison.
    MoveComponentEntry(GetComponentIndex(kept), 0);
    return found <= 1;
}
