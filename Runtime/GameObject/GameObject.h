#pragma once

#include <cstdint>
#include <utility>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/DirectReferenceTransfer.h"
#include "Runtime/Strings/EngineString.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EditorExtension.h"

class ComponentAwakeQueue;
class GameObject;
class Transform;
struct MessageData;
struct MessageIdentifier;

// One entry of a game object's component list. The type index is cached here so
// that queries never touch the component itself.
struct ComponentPair
{
    int32_t typeIndex;
    Korva::Component* component;

    // Stored as the single field "component"; the type index is taken from the
    // component's class after every read or applied remap (0 for none).
    static const char* GetTypeString() { return "ComponentPair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferDirectReference(transfer, component, "component", kNoTransferMetaFlags);
        if constexpr (!TransferFunction::kIsWriting)
            typeIndex = component != nullptr ? component->GetClassRecord().runtimeTypeIndex : 0;
    }
};

// A node of one of the two active lists: circular, doubly linked, with a head node
// whose owner is null.
struct ActiveGameObjectNode
{
    ActiveGameObjectNode* previous;
    ActiveGameObjectNode* next;
    GameObject* owner;
};

// The lists of game objects that are active in the hierarchy: those with a tag
// other than 0, and those with tag 0. Insertion is at the front.
struct ActiveGameObjectLists
{
    ActiveGameObjectNode tagged;
    ActiveGameObjectNode untagged;
};

// Null outside the class's initialisation and clean-up.
ActiveGameObjectLists* GetActiveGameObjectLists();

// A node of a scene: name, layer, tag, own active flag and an ordered component
// list whose first entry is its Transform once the object is consistent.
//
// Layout after the object header (120 bytes in all): component list, layer, tag,
// active flag, active-in-hierarchy cache, activation state, supported-message
// mask, name, active-list node. Main thread only; the loading thread fills the
// stored fields of objects nobody else sees yet.
class GameObject : public EditorExtension
{
    KORVA_DECLARE_OBJECT_CLASS(GameObject, EditorExtension)

public:
    using Container = dynamic_array<ComponentPair>;

    // Activation state bits.
    enum ActivationState : uint32_t
    {
        kActivationIdle = 0,
        kActivatingChildren = 0x1,
        kActivatingComponents = 0x2,
        kDeactivatingChildren = 0x4,
        kDeactivatingComponents = 0x8,
        kActivationPassMask = 0xF,
        kBeingDestroyed = 0x10,
    };

    static constexpr uint32_t kMaxLayer = 31;
    // The supported-message bit of "OnTransformChanged".
    static constexpr uint32_t kSupportsTransformChanged = 8;

    GameObject(MemoryLabel label, ObjectCreationMode mode);
    ~GameObject() override;

    // The active lists live from here to CleanupClass.
    static void InitializeClass();
    static void CleanupClass();

    // With mode 3 the active state is computed afresh on next use.
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    // The load-time repairs of the component list.
    void CheckConsistency() override;
    void ResetToDefaults() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    // Stores the flags and hands them to every component.
    void SetHideFlags(uint32_t flags) override;

    // Queries walk the list in order; the first match wins.
    Korva::Component* QueryComponentByType(const ClassRecord& type) const;
    Korva::Component* QueryComponentExactType(const ClassRecord& type) const;
    Transform* QueryTransform() const;
    Transform& GetTransform() const { return *QueryTransform(); }
    // -1 when the component is not listed.
    int32_t GetComponentIndex(const Korva::Component* component) const;
    int32_t CountComponentsOfClass(int32_t classID) const;
    size_t GetComponentCount() const { return m_Component.size(); }
    Korva::Component* GetComponentAtIndex(size_t index) const { return m_Component[index].component; }
    int32_t GetComponentTypeIndexAtIndex(size_t index) const { return m_Component[index].typeIndex; }
    const Container& GetComponentContainer() const { return m_Component; }

    // List primitives; the rule checks are the callers'.
    void AddComponentInternal(Korva::Component& component);
    void AddComponentPairNoNotify(Korva::Component& component);
    // Detaches the entry, tells the remaining components and refreshes the mask;
    // the component itself lives on.
    void RemoveComponentAtIndex(int32_t index);
    // Moves the entry at from to position to, the others keeping their order.
    void MoveComponentEntry(int32_t from, int32_t to);
    void WillDestroyGameObject();
    static void CopyBasicsFrom(const GameObject& source, GameObject& destination);

    uint32_t GetLayer() const { return m_Layer; }
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);

    // The object's own flag.
    bool IsSelfActive() const { return m_IsActive != 0; }
    // The cached answer inline: every update walk asks it of each behaviour.
    bool IsActiveInHierarchy() const
    {
        if (m_IsActiveCached != kActiveNotComputed) [[likely]]
            return m_IsActiveCached != 0;
        return ComputeActiveInHierarchy();
    }
    void SetActive(bool active);
    void Activate();
    void Deactivate(DeactivateOperation operation);
    void ActivateAndAwake(DeactivateOperation operation);
    void ActivateRecursively(DeactivateOperation operation, ComponentAwakeQueue& queue);
    // Recomputes the active state when it has been computed before.
    void RefreshActiveState();
    void UpdateActiveListMembership();
    void UpdateSupportedMessages();

    uint32_t GetActivationState() const { return m_ActivationState; }
    bool IsBeingDestroyed() const { return (m_ActivationState & kBeingDestroyed) != 0; }
    bool IsActivating() const { return (m_ActivationState & kActivationPassMask) != 0; }
    uint32_t GetSupportedMessageMask() const { return m_SupportedMessages; }
    bool IsInActiveList() const { return m_ActiveListNode.next != nullptr; }

    void SendMessage(const MessageIdentifier& message, MessageData& data);
    bool HasComponentHandlingMessage(const MessageIdentifier& message) const;

    // Keeps one transform at the front of the list, merging extra ones or adding
    // a missing one. False when more than one transform was found and nothing
    // could be merged.
    bool CheckComponentsAfterLoad(bool laterWins, bool allowPersistent);

    static const char* GetTypeString() { return "GameObject"; }
    static constexpr int32_t kStoredVersion = 5;
    // Stored form, version 5: m_Component (left out when the transfer skips
    // game-object references), m_Layer, m_Name, m_Tag, m_IsActive. A converting
    // read of version 4 or older takes the old component pairs.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Stored-form access for the transfers and cloning.
    Container& GetComponentContainerInternal() { return m_Component; }
    void SetSelfActiveInternal(bool active) { m_IsActive = active ? 1 : 0; }
    void SetLayerInternal(uint32_t layer) { m_Layer = layer; }
    void SetTagInternal(uint16_t tag) { m_Tag = tag; }
    void SetNameWithLabel(const char* name, MemoryLabel label) { m_Name.Create(name, label); }

private:
    static constexpr uint8_t kActiveNotComputed = 255;
    bool ComputeActiveInHierarchy() const;
    void UnlinkFromActiveList();
    void RemoveEntryAt(int32_t index);

    Container m_Component;
    uint32_t m_Layer;
    uint16_t m_Tag;
    uint8_t m_IsActive;
    // 0 or 1 once computed; 255 = not computed.
    mutable uint8_t m_IsActiveCached;
    uint32_t m_ActivationState;
    uint32_t m_SupportedMessages;
    ConstantString m_Name;
    ActiveGameObjectNode m_ActiveListNode;
};

template <class TransferFunction> void GameObject::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kStoredVersion);
    const bool skipComponents = (transfer.GetFlags() & kTransferSkipGameObjectReference) != 0;
    bool oldComponents = false;
    if constexpr (requires { transfer.IsVersionAtMost(4); })
        oldComponents = transfer.IsVersionAtMost(4);
    if (oldComponents)
    {
        // Pairs of a class identifier (ignored) and the component; those that
        // resolve are kept.
        dynamic_array<std::pair<int32_t, PPtr<Korva::Component>>> pairs(MemLabel::TempAlloc);
        transfer.Transfer(pairs, "m_Component", kMetaFlagHidden | kMetaFlagHierarchyReference);
        m_Component.clear();
        for (const auto& pair : pairs)
        {
            Korva::Component* component =
                ResolveDirectReference<Korva::Component>(pair.second.GetInstanceID(), IsThreadedReferenceRead(transfer));
            if (component != nullptr)
                m_Component.push_back(ComponentPair{component->GetClassRecord().runtimeTypeIndex, component});
        }
    }
    else if (!skipComponents)
    {
        transfer.Transfer(m_Component, "m_Component", kMetaFlagHidden | kMetaFlagHierarchyReference);
    }
    transfer.Transfer(m_Layer, "m_Layer");
    EngineString name(m_Name.c_str());
    transfer.Transfer(name, "m_Name");
    if constexpr (TransferFunction::kIsReading)
        m_Name.Create(name.c_str(), MemLabel::String);
    transfer.Transfer(m_Tag, "m_Tag");
    bool active = m_IsActive != 0;
    transfer.Transfer(active, "m_IsActive");
    if constexpr (TransferFunction::kIsReading)
        m_IsActive = active ? 1 : 0;
    if constexpr (requires { transfer.IsVersionAtMost(3); })
    {
        if (transfer.IsVersionAtMost(3) && IsPersistent())
            m_IsActive = 1;
    }
}
