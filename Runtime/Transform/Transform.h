#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Transform/SceneRoots.h"
#include "Runtime/Transform/StoredMathTypes.h"
#include "Runtime/Transform/TransformHierarchy.h"

class KorvaScene;
struct MessageData;
struct MessageIdentifier;

// The pair every per-slot operation works on.
struct TransformAccess
{
    TransformHierarchy* hierarchy;
    int32_t index;
};

// Places a game object in space and in the parent-child tree. The live local
// values are not kept here: every transform below one root has a slot in the
// root's TransformHierarchy. The object keeps its slot, its father and ordered
// children, its link in a scene's root list, and a serialized copy of its local
// values that is authoritative only while it has no hierarchy (loading, saving).
//
// Main thread only, but for the FromJob setters; transfers on the loading thread
// touch only the serialized copies and the children.
class Transform : public Korva::Component
{
    KORVA_DECLARE_OBJECT_CLASS(Transform, Korva::Component)

public:
    using TransformList = dynamic_array<Transform*>;

    enum SetParentOption : uint32_t
    {
        kWorldPositionStays = 1,
        kLocalPositionStays = 2,
    };

    enum RemoveFromParentMode : int32_t
    {
        kRemoveFromChildrenOnly = 0,
        kRemoveFromHierarchy = 1,
    };

    Transform(MemoryLabel label, ObjectCreationMode mode);
    ~Transform() override;

    // Creates the change dispatch, frees it.
    static void InitializeClass();
    static void CleanupClass();

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    // kSupportsTransformChanged when a component of the game object handles
    // "OnTransformChanged".
    uint32_t GetSupportedMessageMask() const override;
    void SetSupportedMessageMask(uint32_t mask) override;

    // Structure.
    TransformAccess GetHierarchyAccess() const;
    TransformHierarchy* GetHierarchy() const { return m_Hierarchy; }
    int32_t GetHierarchyIndex() const { return m_HierarchyIndex; }
    Transform* GetParent() const { return m_Father; }
    size_t GetChildrenCount() const { return m_Children.size(); }
    Transform& GetChild(size_t index) const { return *m_Children[index]; }
    const TransformList& GetChildren() const { return m_Children; }
    Transform& GetRoot();
    // True when other is this transform or one of its ancestors.
    bool IsChildOf(const Transform& other) const;
    uint32_t GetDepth() const;
    // The scene of the topmost transform that is linked in a root list.
    KorvaScene* GetScene() const;
    // Position in the children array, or its end.
    TransformList::iterator FindChild(const Transform* child);
    int32_t GetLastDescendantIndex() const;
    uint32_t CountTransformsInSubtree() const;
    void EnsureHierarchy();
    void EnsureHierarchyCapacity(uint32_t extraCount);

    // Reparents; false without change for a refused request.
    bool SetParent(Transform* parent, uint32_t options = kWorldPositionStays);
    void SetSiblingIndex(int32_t index, bool notify);
    void SetAsFirstSibling() { SetSiblingIndex(0, true); }
    void RemoveFromParent(RemoveFromParentMode mode);

    // Local values, from the slot.
    Vector3f GetLocalPosition() const;
    Quaternionf GetLocalRotation() const;
    Vector3f GetLocalScale() const;
    // World space, walking up through parent slots.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    Matrix3x3f GetWorldScaleMatrix() const;
    Vector3f GetLossyScale() const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;

    // Setters notify at once: messages are sent and the hierarchy queued. Each is
    // a no-op when nothing changed (exact comparison; NaN always changes).
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // Bulk-writer setters: they only mark the interested systems; the local ones
    // also leave pending flags for FlushPendingChangeNotifications.
    void SetLocalPositionWithoutNotification(const Vector3f& position);
    void SetLocalRotationWithoutNotification(const Quaternionf& rotation);
    void SetLocalScaleWithoutNotification(const Vector3f& scale);
    void SetPositionWithoutNotification(const Vector3f& position);
    void SetRotationWithoutNotification(const Quaternionf& rotation);
    void SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    // The local bulk-writer setters for a job: they check no thread. In a job the
    // transform must have a hierarchy already (only the main thread builds one),
    // and jobs that run at the same time must write into different hierarchies.
    // The pending flags wait for FlushPendingChangeNotifications on the main
    // thread.
    void SetLocalPositionFromJob(const Vector3f& position);
    void SetLocalRotationFromJob(const Quaternionf& rotation);
    void SetLocalScaleFromJob(const Vector3f& scale);

    // Change delivery.
    void SendTransformChanged(uint32_t flags);
    void SendChangeMessages(uint32_t flags);
    void FlushPendingChangeNotifications();
    // To the game object of every element of the subtree, in chain order.
    void SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data);

    // Serialized copies.
    void SyncLocalTRSFromHierarchy();
    const Vector3f& GetSerializedLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetSerializedLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetSerializedLocalScale() const { return m_LocalScale; }
    void SetSerializedLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
    {
        m_LocalPosition = position;
        m_LocalRotation = rotation;
        m_LocalScale = scale;
    }
    // Direct access for loading, repair and cloning.
    TransformList& GetChildrenInternal() { return m_Children; }
    void SetParentInternal(Transform* father) { m_Father = father; }

    static const char* GetTypeString() { return "Transform"; }
    // Stored form after the Component's: m_LocalRotation, m_LocalPosition,
    // m_LocalScale, then (unless the transfer skips game-object references)
    // m_Children and m_Father. A write first refreshes the serialized copies from
    // the hierarchy.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Lookup by a "/"-separated path of names below this transform.
    Transform* FindRelativeTransformWithPath(const char* path, bool activeOnly);

    // The root-list link and scene, maintained by TransformRootList.
    bool IsInRootList() const { return m_RootNode.next != nullptr; }
    KorvaScene* GetRootListScene() const { return m_Scene; }

private:
    // Links read from a file need not form a tree; they are repaired into one
    // before a hierarchy is built over them.
    void RepairLoadedLinks();
    friend struct TransformHierarchy;
    friend class TransformRootList;
    friend void MergeTransformInto(Transform& source, Transform& destination, bool copyPose);

    // Slot access that builds the hierarchy when there is none yet.
    TransformAccess EnsuredAccess() const;
    TransformAccess JobAccess();
    // Storing a local value: mark the subtree's systems of the given kinds.
    void MarkSubtree(uint32_t kindBits);
    // A notifying setter's value is stored: marks the subtree's systems of the
    // kinds, sends the change flags and queues the hierarchy.
    void CommitValueChange(const TransformAccess& access, uint32_t kindBits, uint32_t flags);
    // The flags to the slot's subtree, then the hierarchy the transform has after
    // the handlers into the dispatch's queue.
    void DeliverTransformChanged(TransformHierarchy& hierarchy, int32_t slot, uint32_t flags);
    void LeaveScene();
    void JoinSceneForNewRoot(KorvaScene* preferred);

    // The steps of SetParent, in order.
    struct ReparentPose;
    // Destroyed or activating game objects, or a cycle (logs the activation case).
    bool IsReparentRefused(const Transform* parent) const;
    void SaveReparentPose(ReparentPose& pose, uint32_t options);
    // The subtree's slots, and this transform in the children lists, from the
    // old father's hierarchy (or its own root one) to the new parent's.
    void MoveSlotsUnder(Transform* oldFather, Transform* parent);
    void MarkReparented(Transform* oldFather, Transform* parent);
    void RestoreReparentPose(const ReparentPose& pose);
    // Change messages, then the scene root-list link.
    void NotifyReparented(Transform* oldFather, Transform* parent);

    TransformHierarchy* m_Hierarchy;
    int32_t m_HierarchyIndex;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    TransformList m_Children;
    Transform* m_Father;
    TransformRootNode m_RootNode;
    KorvaScene* m_Scene;
};

// Inline: every moving object reads and writes its local values every frame.
inline TransformAccess Transform::EnsuredAccess() const
{
    if (m_Hierarchy == nullptr) [[unlikely]]
        const_cast<Transform*>(this)->EnsureHierarchy();
    return TransformAccess{m_Hierarchy, m_HierarchyIndex};
}

inline Vector3f Transform::GetLocalPosition() const
{
    const TransformAccess a = EnsuredAccess();
    return a.hierarchy->GetLocalTRS(a.index).position;
}

inline Quaternionf Transform::GetLocalRotation() const
{
    const TransformAccess a = EnsuredAccess();
    return a.hierarchy->GetLocalTRS(a.index).rotation;
}

inline Vector3f Transform::GetLocalScale() const
{
    const TransformAccess a = EnsuredAccess();
    return a.hierarchy->GetLocalTRS(a.index).scale;
}

template <class TransferFunction> void Transform::Transfer(TransferFunction& transfer)
{
    Korva::Component::Transfer(transfer);
    if constexpr (TransferFunction::kIsWriting)
        SyncLocalTRSFromHierarchy();
    StoredQuaternionf rotation(m_LocalRotation);
    StoredVector3f position(m_LocalPosition);
    StoredVector3f scale(m_LocalScale);
    transfer.Transfer(rotation, "m_LocalRotation");
    transfer.Transfer(position, "m_LocalPosition");
    transfer.Transfer(scale, "m_LocalScale");
    if constexpr (TransferFunction::kIsReading)
    {
        m_LocalRotation = rotation.Get();
        m_LocalPosition = position.Get();
        m_LocalScale = scale.Get();
    }
    if ((transfer.GetFlags() & kTransferSkipGameObjectReference) != 0)
        return;

    dynamic_array<PPtr<Transform>> children(MemLabel::TempAlloc);
    children.reserve(m_Children.size());
    for (Transform* child : m_Children)
        children.push_back(PPtr<Transform>(child != nullptr ? child->GetInstanceID() : 0));
    transfer.Transfer(children, "m_Children", kMetaFlagHidden | kMetaFlagHierarchyReference);
    if constexpr (!TransferFunction::kIsWriting)
    {
        const bool threaded = TransferFunction::kIsReading && IsThreadedReferenceRead(transfer);
        if (TransferFunction::kIsReading || children.size() != m_Children.size())
            m_Children.resize(children.size());
        for (size_t i = 0; i < children.size(); ++i)
        {
            const InstanceID id = children[i].GetInstanceID();
            if (TransferFunction::kIsReading || id != (m_Children[i] != nullptr ? m_Children[i]->GetInstanceID() : 0))
                m_Children[i] = ResolveDirectReference<Transform>(id, threaded);
        }
    }
    TransferDirectReference(transfer, m_Father, "m_Father", kMetaFlagHidden);
}
