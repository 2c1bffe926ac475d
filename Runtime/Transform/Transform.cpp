/*
 * Keeps a transform's place in its tree and its local position, rotation and scale, and turns
 * changes to them into marks and messages. Live values sit in a TransformHierarchy slot, in
 * storage shared by the whole tree; the m_Local members are the serialized copies. A value setter
 * stores into the slot, learns which kinds of cached state that invalidated and marks the subtree;
 * the notifying ones then send messages and queue the hierarchy. A reparent saves the pose, moves
 * the slots, marks, restores the pose and notifies, in that order. Message handlers can change the
 * tree, so state is looked up again after them.
 */
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/ClassRecord.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Transform/Internal/TransformMath.h"
#include "Runtime/Transform/RectTransformHooks.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformSpace.h"

KORVA_IMPLEMENT_OBJECT_CLASS(Transform)

using TransformMath::NormalizeSafe;

namespace
{
// Null until SetRectTransformHooks is called. Only the pointer is kept, so the hooks must live as
// long as they are set.
const RectTransformHooks* s_RectTransformHooks = nullptr;

// One bit for each kind of interest, so a store can report several kinds in one return value, with
// 0 left to mean no change.
constexpr uint32_t kPositionKind = 1u << kTransformInterestPosition;
constexpr uint32_t kRotationKind = 1u << kTransformInterestRotation;
constexpr uint32_t kScaleKind = 1u << kTransformInterestScale;

// Does nothing when the child is not listed. The entries behind it move down one place, which
// keeps sibling order: taking B from [A, B, C] gives [A, C, C] and then [A, C].
void EraseChild(Transform::TransformList& children, const Transform* child)
{
    Transform** found = std::find(children.begin(), children.end(), child);
    if (found == children.end())
        return;
    std::copy(found + 1, children.end(), found);
    children.pop_back();
}

// The position may be at most the old size. Inserting X at 1 into [A, B] first gives [A, B, X],
// then moves B up and writes X, for [A, X, B].
void InsertChild(Transform::TransformList& children, size_t position, Transform* child)
{
    children.push_back(child);
    // Taken after the push, which may have moved the storage.
    Transform** data = children.data();
    for (size_t i = children.size() - 1; i > position; --i)
        data[i] = data[i - 1];
    data[position] = child;
}

// The game object of a live transform found again by its identifier: handlers of
// earlier messages may have destroyed it.
Transform* ResolveTransform(InstanceID instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    // The class test keeps an identifier that names some other kind of object from being cast; the
    // result is then null, as for an object that is gone.
    return object != nullptr && object->IsDerivedFrom(Transform::GetClassRecordStatic()) ? static_cast<Transform*>(object) : nullptr;
}

void SendChildrenChanged(InstanceID instanceID)
{
    if (Transform* transform = ResolveTransform(instanceID))
    {
        MessageData data;
        transform->SendMessage(kOnTransformChildrenChanged, data);
    }
}

// Infinity and NaN both have all exponent bits set, so one mask finds either. 1.0f is 0x3F800000
// and fails the test; infinity is 0x7F800000 and passes.
bool IsNonFinite(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) == 0x7F800000u;
}

float FiniteOrZero(float value)
{
    return IsNonFinite(value) ? 0.0f : value;
}

// The setters below store a value into the slot and return the kinds of cached
// state the change invalidates, or 0 when the value was already there.
uint32_t StoreLocalPosition(const TransformAccess& a, const Vector3f& position)
{
    TransformTRS& local = a.hierarchy->GetLocalTRS(a.index);
    if (local.position == position)
        return 0u;
    local.position = position;
    // Moving a transform turns and scales nothing, so the other two kinds stay valid.
    return kPositionKind;
}

// The rotation is expected normalized already.
uint32_t StoreLocalRotation(const TransformAccess& a, const Quaternionf& rotation)
{
    TransformTRS& local = a.hierarchy->GetLocalTRS(a.index);
    if (local.rotation == rotation)
        return 0u;
    local.rotation = rotation;
    // The marks cover the subtree, and turning a transform moves its descendants, so the position
    // kind goes along.
    return kPositionKind | kRotationKind;
}

uint32_t StoreLocalScale(const TransformAccess& a, const Vector3f& scale)
{
    TransformTRS& local = a.hierarchy->GetLocalTRS(a.index);
    if (local.scale == scale)
        return 0u;
    local.scale = scale;
    // The stored scale kind is derived from the scale and must be refreshed with every write to
    // it; AwakeAfterLoad and SetLocalTRS do the same.
    a.hierarchy->m_ScaleKinds[a.index] = ComputeScaleKind(scale);
    // A scale also shifts the descendants, so a scale change invalidates all three kinds.
    return kPositionKind | kRotationKind | kScaleKind;
}

Vector3f WorldToLocalPosition(const TransformAccess& a, const Vector3f& position)
{
    return TransformSpace::WorldToLocalPosition(*a.hierarchy, a.index, position);
}

// The result is normalized because StoreLocalRotation compares and stores it as it stands.
Quaternionf WorldToLocalRotation(const TransformAccess& a, const Quaternionf& rotation)
{
    return NormalizeSafe(TransformSpace::WorldToLocalRotation(*a.hierarchy, a.index, rotation));
}

// The subtree's systems of the kinds a stored value invalidated.
[[gnu::always_inline]] inline void MarkValueKinds(const TransformAccess& a, uint32_t kindBits)
{
    a.hierarchy->MarkSubtreeChanged(a.index, a.hierarchy->GetValueKindsMask(kindBits));
}

// Does in one step what separate position and rotation stores would do in two, so that callers
// mark the subtree and send messages once.
uint32_t StoreWorldPositionAndRotation(const TransformAccess& a, const Vector3f& position, const Quaternionf& rotation)
{
    // Both conversions run before either store, so they read the hierarchy as it was.
    const Vector3f localPosition = WorldToLocalPosition(a, position);
    const Quaternionf localRotation = WorldToLocalRotation(a, rotation);
    TransformTRS& stored = a.hierarchy->m_LocalTransforms[a.index];
    const bool positionChanged = !(stored.position == localPosition);
    const bool rotationChanged = !(stored.rotation == localRotation);
    if (!positionChanged && !rotationChanged)
        return 0u;
    stored.position = localPosition;
    stored.rotation = localRotation;
    // Either change invalidates positions below this slot, so that kind is always reported here;
    // the rotation kind is added only if the rotation really differs.
    return kPositionKind | (rotationChanged ? kRotationKind : 0u);
}
} // namespace

void SetRectTransformHooks(const RectTransformHooks* hooks)
{
    s_RectTransformHooks = hooks;
}

const RectTransformHooks* GetRectTransformHooks()
{
    return s_RectTransformHooks;
}

// A new transform has no hierarchy: the null pointer and index -1 go together until
// EnsureHierarchy or AwakeAfterLoad has one built. The root list node points back to its owner.
Transform::Transform(MemoryLabel label, ObjectCreationMode mode)
    : Korva::Component(label, mode), m_Hierarchy(nullptr), m_HierarchyIndex(-1), m_LocalRotation(Quaternionf::identity()),
      m_LocalPosition(0, 0, 0), m_LocalScale(1, 1, 1), m_Children(label), m_Father(nullptr), m_RootNode{nullptr, nullptr, this},
      m_Scene(nullptr)
{
}

Transform::~Transform() = default;

// The change dispatch is set up before the transfer functions are registered, and CleanupClass
// undoes the two in reverse order.
void Transform::InitializeClass()
{
    TransformChangeDispatch::Initialize();
    RegisterObjectTransferFunctions(s_ClassRecord.classID, ObjectTransfersOf<Transform>::Get());
}

void Transform::CleanupClass()
{
    UnregisterObjectTransferFunctions(s_ClassRecord.classID);
    TransformChangeDispatch::Cleanup();
}

void Transform::CleanupBeforeDestroy()
{
    // Only a transform without a father can stand in a scene's root list.
    if (m_Father == nullptr)
        LeaveScene();
    // Slot 0 belongs to the root, and the shared storage goes with it. A descendant merely forgets
    // its slot.
    if (m_Hierarchy != nullptr && m_HierarchyIndex == 0)
        TransformHierarchy::Destroy(m_Hierarchy);
    m_Hierarchy = nullptr;
    m_HierarchyIndex = -1;
}

void Transform::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Korva::Component::AwakeAfterLoad(mode);
    // The first transform of a loaded tree to wake builds the hierarchy for all.
    if (m_Hierarchy == nullptr)
    {
        // The links are repaired first, so that the hierarchy is laid out from a tree without
        // loops, null children or doubled links.
        RepairLoadedLinks();
        TransformHierarchy::CreateForRoot(*this);
    }

    // Only the default mode overwrites the slot with the serialized copies. There is no comparison
    // here: marks and messages go out even when the values are the same.
    if (mode == kDefaultAwakeFromLoad)
    {
        TransformTRS& local = m_Hierarchy->m_LocalTransforms[m_HierarchyIndex];
        local.rotation = m_LocalRotation;
        local.position = m_LocalPosition;
        local.scale = m_LocalScale;
        m_Hierarchy->m_ScaleKinds[m_HierarchyIndex] = ComputeScaleKind(m_LocalScale);
        MarkSubtree(kPositionKind | kRotationKind | kScaleKind);
        SendChangeMessages(kTransformPositionChanged | kTransformRotationChanged | kTransformScaleChanged | kTransformChangedByEngine);
    }

    // Children belong to a scene through their root, and persistent transforms stay outside, so
    // neither is added.
    if (!IsInRootList() && m_Father == nullptr && !IsPersistent())
    {
        if (SceneRootsInterface* roots = GetSceneRoots())
        {
            // The newest scene comes first and the active one is the fallback. JoinSceneForNewRoot
            // differs: it falls back from a preferred scene straight to the active one.
            KorvaScene* scene = roots->GetNewestScene();
            if (scene == nullptr)
                scene = roots->GetActiveScene();
            if (scene != nullptr)
                roots->AddRootTransform(*scene, *this);
        }
    }
}

// Touches the serialized copies only; a slot that already exists keeps its values until a default
// load copies these in.
void Transform::ResetToDefaults()
{
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f(0, 0, 0);
    m_LocalScale = Vector3f(1, 1, 1);
}

// The bit depends on whether a component of the game object handles the change message.
// SetSupportedMessageMask passes the answer on to the slot, and drops it while there is no
// hierarchy.
uint32_t Transform::GetSupportedMessageMask() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->HasComponentHandlingMessage(kOnTransformChanged) ? GameObject::kSupportsTransformChanged
                                                                                                 : 0u;
}

void Transform::SetSupportedMessageMask(uint32_t mask)
{
    if (m_Hierarchy != nullptr)
        m_Hierarchy->SetWantsMessage(m_HierarchyIndex, (mask & GameObject::kSupportsTransformChanged) != 0);
}

// Builds nothing, so before a hierarchy exists the access holds null and -1.
TransformAccess Transform::GetHierarchyAccess() const
{
    return TransformAccess{m_Hierarchy, m_HierarchyIndex};
}

// The walk ends only if the father links have no loop. RepairLoadedLinks cuts loops in loaded
// data, and SetParent refuses to make one.
Transform& Transform::GetRoot()
{
    Transform* root = this;
    while (root->m_Father != nullptr)
        root = root->m_Father;
    return *root;
}

// The walk starts at this transform itself, so a transform counts as a child of itself.
// IsReparentRefused relies on that to turn down a transform as its own parent.
bool Transform::IsChildOf(const Transform& other) const
{
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
    {
        if (t == &other)
            return true;
    }
    return false;
}

// The root has depth 0 and its grandchildren 2.
uint32_t Transform::GetDepth() const
{
    uint32_t depth = 0;
    for (const Transform* t = m_Father; t != nullptr; t = t->m_Father)
        ++depth;
    return depth;
}

// Descendants leave m_Scene unread and take the answer from their root, so moving a whole tree
// needs no update below the root.
KorvaScene* Transform::GetScene() const
{
    if (IsInRootList())
        return m_Scene;
    const Transform* root = this;
    while (root->m_Father != nullptr)
        root = root->m_Father;
    return root->m_Scene;
}

// Gives end() when the child is not listed. The search is linear and also finds null entries when
// asked for null.
Transform::TransformList::iterator Transform::FindChild(const Transform* child)
{
    return std::find(m_Children.begin(), m_Children.end(), child);
}

// Slots are linked depth first, so a subtree is one run from its own slot to the one returned
// here. With children A (holding A1 and A2) and B, A's run ends at A2. The unlink, link and free
// calls below take such a pair of ends. It follows the child lists, so the answer changes as soon
// as a list does.
int32_t Transform::GetLastDescendantIndex() const
{
    const Transform* last = this;
    while (!last->m_Children.empty())
        last = last->m_Children.back();
    return last->m_HierarchyIndex;
}

// Counts the transform itself, so a leaf gives 1. It walks the child lists and needs no hierarchy.
uint32_t Transform::CountTransformsInSubtree() const
{
    uint32_t count = 1;
    for (const Transform* child : m_Children)
        count += child->CountTransformsInSubtree();
    return count;
}

void Transform::EnsureHierarchy()
{
    if (m_Hierarchy == nullptr)
        TransformHierarchy::CreateForRoot(*this);
}

// Makes room for extraCount more slots. With 6 used, 3 extra and a capacity of 8, 9 are needed and
// the new capacity is 18; the doubling spares a run of additions from reallocating each time.
void Transform::EnsureHierarchyCapacity(uint32_t extraCount)
{
    EnsureHierarchy();
    const uint32_t needed = m_Hierarchy->GetUsedCount() + extraCount;
    if (m_Hierarchy->m_Capacity < needed)
        TransformHierarchy::Reallocate(*this, needed * 2);
}

void Transform::LeaveScene()
{
    if (!IsInRootList())
        return;
    SceneRootsInterface* roots = GetSceneRoots();
    if (roots != nullptr && m_Scene != nullptr)
        roots->RemoveRootTransform(*m_Scene, *this);
    // Still listed when there was no scene interface or no scene to ask, so the node is then
    // unlinked directly.
    if (IsInRootList())
        TransformRootList::Remove(*this);
}

// Runs after messages have been sent, so it checks again that this is still a root, not persistent
// and not yet listed.
void Transform::JoinSceneForNewRoot(KorvaScene* preferred)
{
    SceneRootsInterface* roots = GetSceneRoots();
    if (roots == nullptr)
        return;
    KorvaScene* scene = preferred != nullptr ? preferred : roots->GetActiveScene();
    if (scene != nullptr && m_Father == nullptr && !IsPersistent() && !IsInRootList())
        roots->AddRootTransform(*scene, *this);
}

// What a reparent that keeps the world pose saves before the move and restores
// after it.
struct Transform::ReparentPose
{
    // The world fields are filled only when this is set, and the rectangle fields only when rect
    // is not null; RestoreReparentPose reads them under the same conditions.
    bool keepWorldPose;
    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldScale;
    // The hooks when this is a user-interface transform, else null.
    const RectTransformHooks* rect;
    Vector2f rectSize;
    Vector3f rectWorldPosition;
};

// A destroyed object on either side and a cycle are refused silently; an activation in progress is
// refused with an error in the log. A null parent skips the tests that concern the parent.
bool Transform::IsReparentRefused(const Transform* parent) const
{
    const GameObject* own = GetGameObjectPtr();
    const GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    if ((own != nullptr && own->IsBeingDestroyed()) || (parentObject != nullptr && parentObject->IsBeingDestroyed()))
        return true;
    const GameObject* fatherObject = m_Father != nullptr ? m_Father->GetGameObjectPtr() : nullptr;
    // Both child lists would change, so both the father being left and the parent being joined are
    // tested.
    if ((fatherObject != nullptr && fatherObject->IsActivating()) || (parentObject != nullptr && parentObject->IsActivating()))
    {
        LogMessage("Cannot change GameObject hierarchy while activating or deactivating the parent.", 0, "", __LINE__, kLogModeError,
                   GetInstanceID());
        return true;
    }
    // With C below B below A, moving A under C is refused, because C is a child of A. The parent
    // being this very transform is caught too.
    return parent != nullptr && parent->IsChildOf(*this);
}

// Must run before MoveSlotsUnder, since afterwards the same local values give world values under
// the new father.
void Transform::SaveReparentPose(ReparentPose& pose, uint32_t options)
{
    pose.keepWorldPose = (options & kWorldPositionStays) != 0;
    if (pose.keepWorldPose)
    {
        TransformSpace::GetPositionAndRotation(*m_Hierarchy, m_HierarchyIndex, pose.worldPosition, pose.worldRotation);
        pose.worldScale = TransformSpace::GetWorldScaleMatrix(*m_Hierarchy, m_HierarchyIndex);
    }
    const RectTransformHooks* rect = s_RectTransformHooks;
    // The class must match exactly; a class derived from the rectangle transform does not count.
    pose.rect = rect != nullptr && &GetClassRecord() == rect->rectTransformClass ? rect : nullptr;
    if (pose.rect != nullptr)
        rect->getRectSizeAndWorldPosition(*this, pose.rectSize, pose.rectWorldPosition);
}

void Transform::RestoreReparentPose(const ReparentPose& pose)
{
    if (!pose.keepWorldPose)
        return;
    TransformHierarchy::SetWorldPose(*m_Hierarchy, m_HierarchyIndex, pose.worldPosition, pose.worldRotation, pose.worldScale);
    // The rectangle comes after the general pose, so what the hook writes has the last word.
    if (pose.rect != nullptr)
        pose.rect->restoreRectSizeAndWorldPosition(*this, pose.rectWorldPosition, pose.rectSize, true);
}

// Moves this transform's run of slots and updates the child lists and m_Father. The two fathers
// differ, as SetParent has made sure, so at most one is null. That leaves four cases: a relink
// inside one hierarchy, a move between two, a split into a new hierarchy for a new root, and a
// whole tree joining another.
void Transform::MoveSlotsUnder(Transform* oldFather, Transform* parent)
{
    // Must come before lastOfParent is found. If X moves from F up to F's father G, G's last
    // descendant is then F; with X still listed it would be X, and the run would be linked behind
    // itself.
    if (oldFather != nullptr)
        EraseChild(oldFather->m_Children, this);

    // Hierarchy, slot, count and last are read up front, because the moves below can give this
    // transform a different hierarchy and index.
    TransformHierarchy* oldHierarchy = m_Hierarchy;
    const int32_t slot = m_HierarchyIndex;
    const uint32_t count = oldHierarchy->m_DeepChildCounts[slot];
    const int32_t last = GetLastDescendantIndex();
    int32_t lastOfParent = -1;
    if (parent != nullptr)
    {
        // A relink inside one hierarchy reuses the slots it has; the other moves need room for the
        // whole subtree.
        if (oldFather == nullptr || parent->m_Hierarchy != oldHierarchy)
            parent->EnsureHierarchyCapacity(count);
        // Read after the capacity call, which may replace the storage, and before the push, after
        // which the walk would run into this transform itself.
        lastOfParent = parent->GetLastDescendantIndex();
        parent->m_Children.push_back(this);
    }
    m_Father = parent;

    const uint32_t movedMask = GetTransformInterestMask(kTransformInterestMovedToOtherHierarchy);
    const int32_t delta = static_cast<int32_t>(count);
    if (oldFather != nullptr && parent != nullptr && parent->m_Hierarchy == oldHierarchy)
    {
        // The run is taken out before it is linked in again, and the deep child counts move with
        // it: a subtree of 3 takes 3 from the old father and adds 3 to the new one.
        oldHierarchy->UnlinkRun(slot, last);
        oldHierarchy->AddDeepChildCount(oldFather->m_HierarchyIndex, -delta);
        oldHierarchy->LinkAfter(lastOfParent, slot, last);
        oldHierarchy->AddDeepChildCount(parent->m_HierarchyIndex, delta);
        oldHierarchy->UpdateParentIndices(slot);
    }
    else if (oldFather != nullptr && parent != nullptr)
    {
        TransformHierarchy& destination = *parent->m_Hierarchy;
        int32_t first, end;
        // The subtree is moved while its old slots still exist; these are unlinked and freed only
        // afterwards. The ends of the new run come back in first and end.
        oldHierarchy->MoveSubtreeTo(slot, destination, first, end, movedMask, false);
        oldHierarchy->UnlinkRun(slot, last);
        oldHierarchy->AddDeepChildCount(oldFather->m_HierarchyIndex, -delta);
        oldHierarchy->FreeRun(slot, last);
        destination.LinkAfter(lastOfParent, first, end);
        destination.AddDeepChildCount(parent->m_HierarchyIndex, delta);
        destination.UpdateParentIndices(first);
    }
    else if (parent == nullptr)
    {
        // The new hierarchy is sized for exactly this subtree, with the new root in slot 0; later
        // additions grow it through EnsureHierarchyCapacity.
        TransformHierarchy* root = TransformHierarchy::Create(count);
        oldHierarchy->CopySubtreeTo(slot, *root, movedMask, false);
        oldHierarchy->UnlinkRun(slot, last);
        oldHierarchy->FreeRun(slot, last);
        oldHierarchy->AddDeepChildCount(oldFather->m_HierarchyIndex, -delta);
        root->UpdateParentIndices(0);
    }
    else
    {
        TransformHierarchy& destination = *parent->m_Hierarchy;
        int32_t first, end;
        // A transform without a father is at slot 0, so the entire old hierarchy moves. No run is
        // unlinked or freed, because the emptied hierarchy is destroyed last.
        oldHierarchy->MoveSubtreeTo(0, destination, first, end, movedMask, false);
        destination.LinkAfter(lastOfParent, first, end);
        destination.AddDeepChildCount(parent->m_HierarchyIndex, delta);
        destination.UpdateParentIndices(first);
        TransformHierarchy::Destroy(oldHierarchy);
    }
}

// Runs after the slots have moved, so the marks land in the hierarchies as they now are.
void Transform::MarkReparented(Transform* oldFather, Transform* parent)
{
    const uint32_t childrenMask = GetTransformInterestMask(kTransformInterestChildrenChanged);
    if (oldFather != nullptr)
    {
        oldFather->m_Hierarchy->MarkAncestorsChanged(oldFather->m_HierarchyIndex, childrenMask);
        // Only the old father's hierarchy is queued here; the one this transform is now in waits
        // for NotifyReparented, after the pose has been restored.
        QueueTransformHierarchy(*oldFather->m_Hierarchy);
    }
    if (parent != nullptr)
        parent->m_Hierarchy->MarkAncestorsChanged(parent->m_HierarchyIndex, childrenMask);
    // The world values now follow from a different father, so all kinds are stale for the whole
    // subtree.
    MarkSubtree(kPositionKind | kRotationKind | kScaleKind);
}

void Transform::NotifyReparented(Transform* oldFather, Transform* parent)
{
    // Handlers of the messages below may destroy either father: they are found
    // again by identifier.
    const InstanceID oldFatherID = oldFather != nullptr ? oldFather->GetInstanceID() : 0;
    const InstanceID parentID = parent != nullptr ? parent->GetInstanceID() : 0;
    // Read before the first message, while the old father is sure to exist. It matters only for a
    // child that becomes a root.
    KorvaScene* oldScene = oldFather != nullptr && parent == nullptr ? oldFather->GetScene() : nullptr;

    // Queued before the messages go out, since a handler may change which hierarchy this transform
    // belongs to.
    QueueTransformHierarchy(*m_Hierarchy);
    SendChangeMessages(kTransformParentChanged | kTransformScaleChanged | kTransformRotationChanged | kTransformPositionChanged);
    if (oldFatherID != 0)
        SendChildrenChanged(oldFatherID);
    if (parentID != 0)
        SendChildrenChanged(parentID);

    // From here on the two pointers are only compared with null and not followed. A former root
    // leaves the scene, a new root joins the old father's scene, and a move from one father to
    // another needs neither.
    if (oldFather == nullptr)
        LeaveScene();
    else if (parent == nullptr)
        JoinSceneForNewRoot(oldScene);
}

// Returns true when the transform has the wanted parent, also if it had it from the start, and
// false when the request is refused. A null parent makes this transform a root.
bool Transform::SetParent(Transform* parent, uint32_t options)
{
    KORVA_ASSERT_MAIN_THREAD();
    if (parent == m_Father)
        return true;
    if (IsReparentRefused(parent))
        return false;

    // Saving the pose and moving the slots both follow the hierarchy pointers, so both sides need
    // one first.
    EnsureHierarchy();
    if (parent != nullptr)
        parent->EnsureHierarchy();
    {
        MessageData data;
        SendMessageToHierarchy(kOnBeforeTransformParentChanged, data);
    }
    // The handlers may have moved things; a request that has become a no-op or a
    // cycle is not carried out.
    if (parent == m_Father)
        return true;
    if (parent != nullptr && parent->IsChildOf(*this))
        return false;

    ReparentPose pose;
    SaveReparentPose(pose, options);
    // Read after the announcement, whose handlers may have given this transform another father.
    Transform* oldFather = m_Father;
    MoveSlotsUnder(oldFather, parent);
    MarkReparented(oldFather, parent);
    // The pose is back in place before NotifyReparented sends messages, so handlers see the final
    // values.
    RestoreReparentPose(pose);
    NotifyReparented(oldFather, parent);
    return true;
}

void Transform::SetSiblingIndex(int32_t index, bool notify)
{
    KORVA_ASSERT_MAIN_THREAD();
    // A root has no sibling list in its father to be ordered in.
    if (m_Father == nullptr)
        return;
    TransformList& siblings = m_Father->m_Children;
    const int32_t count = static_cast<int32_t>(siblings.size());
    if (index >= 0 && index < count && siblings[index] == this)
        return;
    // A negative index counts as past the end.
    const int32_t target = index < 0 || index >= count ? count - 1 : index;
    // The target is the index in the finished list. Moving A to 2 in [A, B, C, D] leaves [B, C, D]
    // and then gives [B, C, A, D].
    EraseChild(siblings, this);
    InsertChild(siblings, static_cast<size_t>(target), this);

    if (m_Hierarchy != nullptr)
    {
        // The slot order has to follow the list order. Deep child counts and parent indices stay
        // as they are, because the father is the same.
        const int32_t last = GetLastDescendantIndex();
        m_Hierarchy->UnlinkRun(m_HierarchyIndex, last);
        // The list is already in its new order here. A first child's run follows the father's own
        // slot; another follows the last descendant of the sibling now before it.
        const int32_t after = target == 0 ? m_Father->m_HierarchyIndex : siblings[target - 1]->GetLastDescendantIndex();
        m_Hierarchy->LinkAfter(after, m_HierarchyIndex, last);
    }
    if (notify && m_Hierarchy != nullptr)
    {
        // Only the interest in changed children is marked, since sibling order has no effect on
        // positions, rotations or scales.
        m_Hierarchy->MarkAncestorsChanged(m_Father->m_HierarchyIndex, GetTransformInterestMask(kTransformInterestChildrenChanged));
        QueueTransformHierarchy(*m_Hierarchy);
        SendChangeMessages(kTransformSiblingOrderChanged);
    }
}

// Modes other than kRemoveFromHierarchy stop after the father's list and leave the slots alone. In
// either case m_Father keeps its value.
void Transform::RemoveFromParent(RemoveFromParentMode mode)
{
    KORVA_ASSERT_MAIN_THREAD();
    Transform* father = m_Father;
    if (father == nullptr)
        return;
    EraseChild(father->m_Children, this);
    if (mode != kRemoveFromHierarchy || m_Hierarchy == nullptr)
        return;
    // The end of the run and its size are read while the slots are still in use.
    const int32_t last = GetLastDescendantIndex();
    const int32_t count = static_cast<int32_t>(m_Hierarchy->m_DeepChildCounts[m_HierarchyIndex]);
    m_Hierarchy->UnlinkRun(m_HierarchyIndex, last);
    m_Hierarchy->FreeRun(m_HierarchyIndex, last);
    m_Hierarchy->AddDeepChildCount(father->m_HierarchyIndex, -count);
    m_Hierarchy->MarkAncestorsChanged(father->m_HierarchyIndex, GetTransformInterestMask(kTransformInterestChildrenChanged));
    QueueTransformHierarchy(*m_Hierarchy);
    MessageData data;
    // Sent last, once the lists, the counts and the marks agree again.
    father->SendMessage(kOnTransformChildrenChanged, data);
}

// Needs an existing hierarchy.
void Transform::MarkSubtree(uint32_t kindBits)
{
    MarkValueKinds(TransformAccess{m_Hierarchy, m_HierarchyIndex}, kindBits);
}

// This and the queries down to TransformDirection share one shape: EnsuredAccess supplies the
// hierarchy and slot, and TransformSpace works the answer out there. They do not read the m_Local
// members, which can lag behind the slot until SyncLocalTRSFromHierarchy runs.
Vector3f Transform::GetPosition() const
{
    const TransformAccess a = EnsuredAccess();
    return TransformSpace::GetPosition(*a.hierarchy, a.index);
}

Quaternionf Transform::GetRotation() const
{
    const TransformAccess a = EnsuredAccess();
    return TransformSpace::GetRotation(*a.hierarchy, a.index);
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    const TransformAccess a = EnsuredAccess();
    TransformSpace::GetPositionAndRotation(*a.hierarchy, a.index, position, rotation);
}

Matrix3x3f Transform::GetWorldScaleMatrix() const
{
    const TransformAccess a = EnsuredAccess();
    return TransformSpace::GetWorldScaleMatrix(*a.hierarchy, a.index);
}

Vector3f Transform::GetLossyScale() const
{
    const TransformAccess a = EnsuredAccess();
    return TransformSpace::GetLossyScale(*a.hierarchy, a.index);
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    const TransformAccess a = EnsuredAccess();
    return TransformSpace::GetLocalToWorldMatrix(*a.hierarchy, a.index);
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    const TransformAccess a = EnsuredAccess();
    return TransformSpace::GetWorldToLocalMatrix(*a.hierarchy, a.index);
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    const TransformAccess a = EnsuredAccess();
    return TransformSpace::GetLocalToWorldMatrixNoScale(*a.hierarchy, a.index);
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    const TransformAccess a = EnsuredAccess();
    return TransformSpace::GetWorldToLocalMatrixNoScale(*a.hierarchy, a.index);
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    const TransformAccess a = EnsuredAccess();
    return TransformSpace::TransformPoint(*a.hierarchy, a.index, point);
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    const TransformAccess a = EnsuredAccess();
    return TransformSpace::InverseTransformPoint(*a.hierarchy, a.index, point);
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    const TransformAccess a = EnsuredAccess();
    return TransformSpace::TransformDirection(*a.hierarchy, a.index, direction);
}

// Inlined into every notifying setter: for a lone element nobody listens to,
// the whole change is a few loads and stores on lines the write touched anyway.
[[gnu::always_inline]] inline void Transform::DeliverTransformChanged(TransformHierarchy& hierarchy, int32_t slot, uint32_t flags)
{
    // Handlers may rebuild or move the tree, or destroy it; without them the
    // hierarchy is the one at hand. A queued hierarchy stays queued, so the
    // dispatch is asked only while it is not.
    TransformHierarchy* current = hierarchy.MarkChangedAndSendMessages(slot, flags) ? m_Hierarchy : &hierarchy;
    // A null hierarchy means that a handler took it away, and there is nothing left to queue.
    if (current != nullptr && current->m_QueueIndex == -1 && TransformChangeDispatch::WouldQueue(current->m_ChangedSystems))
        QueueTransformHierarchy(*current);
}

// The marks come first, because the delivery decides from m_ChangedSystems whether to queue and
// runs handlers that may read the new state.
[[gnu::always_inline]] inline void Transform::CommitValueChange(const TransformAccess& access, uint32_t kindBits, uint32_t flags)
{
    MarkValueKinds(access, kindBits);
    DeliverTransformChanged(*access.hierarchy, access.index, flags);
}

// Marks nothing itself; whether the hierarchy gets queued depends on the changes already recorded
// in it.
void Transform::SendTransformChanged(uint32_t flags)
{
    if (m_Hierarchy != nullptr)
        DeliverTransformChanged(*m_Hierarchy, m_HierarchyIndex, flags);
}

namespace
{
// The local bulk-writer stores: the value, the subtree's marks and the pending
// flag; nothing outside the slot's hierarchy is touched.
void StoreLocalPositionPending(const TransformAccess& a, const Vector3f& position)
{
    if (const uint32_t kinds = StoreLocalPosition(a, position))
    {
        MarkValueKinds(a, kinds);
        // Flags gather in the slot: a position write followed by a scale write leaves both set. An
        // equal value adds none.
        a.hierarchy->m_PendingChangeFlags[a.index] |= kTransformPositionChanged;
    }
}

void StoreLocalRotationPending(const TransformAccess& a, const Quaternionf& rotation)
{
    // Normalized before the comparison, so a scaled copy of the stored rotation counts as no
    // change.
    if (const uint32_t kinds = StoreLocalRotation(a, NormalizeSafe(rotation)))
    {
        MarkValueKinds(a, kinds);
        a.hierarchy->m_PendingChangeFlags[a.index] |= kTransformRotationChanged;
    }
}

void StoreLocalScalePending(const TransformAccess& a, const Vector3f& scale)
{
    if (const uint32_t kinds = StoreLocalScale(a, scale))
    {
        MarkValueKinds(a, kinds);
        // Only the scale flag is left pending, whereas SetLocalScale announces all three.
        a.hierarchy->m_PendingChangeFlags[a.index] |= kTransformScaleChanged;
    }
}
} // namespace

// This setter and its rotation and scale siblings send no message and queue nothing; the change
// stays behind as marks and a pending flag.
void Transform::SetLocalPositionWithoutNotification(const Vector3f& position)
{
    KORVA_ASSERT_MAIN_THREAD();
    StoreLocalPositionPending(EnsuredAccess(), position);
}

void Transform::SetLocalRotationWithoutNotification(const Quaternionf& rotation)
{
    KORVA_ASSERT_MAIN_THREAD();
    StoreLocalRotationPending(EnsuredAccess(), rotation);
}

void Transform::SetLocalScaleWithoutNotification(const Vector3f& scale)
{
    KORVA_ASSERT_MAIN_THREAD();
    StoreLocalScalePending(EnsuredAccess(), scale);
}

// A job's writes find the hierarchy in place; on the main thread one that is
// missing is built as for the other setters.
TransformAccess Transform::JobAccess()
{
    if (m_Hierarchy == nullptr) [[unlikely]]
    {
        // The assertion sits inside the branch, so a job whose hierarchy already exists does not
        // meet it.
        KORVA_ASSERT_MAIN_THREAD();
        EnsureHierarchy();
    }
    return TransformAccess{m_Hierarchy, m_HierarchyIndex};
}

void Transform::SetLocalPositionFromJob(const Vector3f& position)
{
    StoreLocalPositionPending(JobAccess(), position);
}

void Transform::SetLocalRotationFromJob(const Quaternionf& rotation)
{
    StoreLocalRotationPending(JobAccess(), rotation);
}

void Transform::SetLocalScaleFromJob(const Vector3f& scale)
{
    StoreLocalScalePending(JobAccess(), scale);
}

// Unlike the local setters without notification, the three world ones leave the marks but no
// pending flag.
void Transform::SetPositionWithoutNotification(const Vector3f& position)
{
    KORVA_ASSERT_MAIN_THREAD();
    const TransformAccess a = EnsuredAccess();
    if (const uint32_t kinds = StoreLocalPosition(a, WorldToLocalPosition(a, position)))
        MarkValueKinds(a, kinds);
}

void Transform::SetRotationWithoutNotification(const Quaternionf& rotation)
{
    KORVA_ASSERT_MAIN_THREAD();
    const TransformAccess a = EnsuredAccess();
    if (const uint32_t kinds = StoreLocalRotation(a, WorldToLocalRotation(a, rotation)))
        MarkValueKinds(a, kinds);
}

void Transform::SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation)
{
    KORVA_ASSERT_MAIN_THREAD();
    const TransformAccess a = EnsuredAccess();
    if (const uint32_t kinds = StoreWorldPositionAndRotation(a, position, rotation))
        MarkValueKinds(a, kinds);
}

// The pattern of the notifying setters: a value equal to the stored one ends here, with no marks,
// no messages and no queueing.
void Transform::SetLocalPosition(const Vector3f& position)
{
    KORVA_ASSERT_MAIN_THREAD();
    const TransformAccess a = EnsuredAccess();
    if (const uint32_t kinds = StoreLocalPosition(a, position))
        CommitValueChange(a, kinds, kTransformPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    KORVA_ASSERT_MAIN_THREAD();
    const TransformAccess a = EnsuredAccess();
    // (0, 0, 0, 2) is normalized to (0, 0, 0, 1), so setting it over the identity changes nothing.
    if (const uint32_t kinds = StoreLocalRotation(a, NormalizeSafe(rotation)))
        CommitValueChange(a, kinds, kTransformRotationChanged);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    KORVA_ASSERT_MAIN_THREAD();
    const TransformAccess a = EnsuredAccess();
    if (const uint32_t kinds = StoreLocalScale(a, scale))
        CommitValueChange(a, kinds, kTransformPositionChanged | kTransformRotationChanged | kTransformScaleChanged);
}

void Transform::SetPosition(const Vector3f& position)
{
    KORVA_ASSERT_MAIN_THREAD();
    const TransformAccess a = EnsuredAccess();
    // With the father at (10, 0, 0), unrotated and unscaled, a world position of (12, 0, 0) is
    // stored as (2, 0, 0).
    if (const uint32_t kinds = StoreLocalPosition(a, WorldToLocalPosition(a, position)))
        CommitValueChange(a, kinds, kTransformPositionChanged);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    KORVA_ASSERT_MAIN_THREAD();
    const TransformAccess a = EnsuredAccess();
    if (const uint32_t kinds = StoreLocalRotation(a, WorldToLocalRotation(a, rotation)))
        CommitValueChange(a, kinds, kTransformRotationChanged);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    KORVA_ASSERT_MAIN_THREAD();
    const TransformAccess a = EnsuredAccess();
    // The kinds name what really changed, but the message carries both flags even if only one
    // value differs.
    if (const uint32_t kinds = StoreWorldPositionAndRotation(a, position, rotation))
        CommitValueChange(a, kinds, kTransformPositionChanged | kTransformRotationChanged);
}

// Compares all three values first and then marks and delivers once, where three separate setters
// would send up to three rounds of messages.
void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    KORVA_ASSERT_MAIN_THREAD();
    const TransformAccess a = EnsuredAccess();
    TransformTRS& local = a.hierarchy->GetLocalTRS(a.index);
    const Quaternionf normalized = NormalizeSafe(rotation);
    const bool positionChanged = !(local.position == position);
    const bool rotationChanged = !(local.rotation == normalized);
    const bool scaleChanged = !(local.scale == scale);
    if (!positionChanged && !rotationChanged && !scaleChanged)
        return;
    // Gathers the same kinds that the single stores return: a new position alone gives the
    // position kind, and a new scale gives all three.
    uint32_t kinds = 0;
    if (positionChanged)
    {
        local.position = position;
        kinds |= kPositionKind;
    }
    if (rotationChanged)
    {
        local.rotation = normalized;
        kinds |= kPositionKind | kRotationKind;
    }
    if (scaleChanged)
    {
        local.scale = scale;
        a.hierarchy->m_ScaleKinds[a.index] = ComputeScaleKind(scale);
        kinds |= kPositionKind | kRotationKind | kScaleKind;
    }
    // Position and rotation are announced whichever value changed; the scale flag is added only
    // for a new scale.
    CommitValueChange(a, kinds,
                      scaleChanged ? (kTransformPositionChanged | kTransformRotationChanged | kTransformScaleChanged)
                                   : (kTransformPositionChanged | kTransformRotationChanged));
}

// The reverse of the copy in AwakeAfterLoad. Without a hierarchy the serialized copies are the
// only values and stay as they are.
void Transform::SyncLocalTRSFromHierarchy()
{
    if (m_Hierarchy == nullptr)
        return;
    const TransformTRS& local = m_Hierarchy->m_LocalTransforms[m_HierarchyIndex];
    m_LocalPosition = local.position;
    m_LocalRotation = local.rotation;
    m_LocalScale = local.scale;
}

namespace
{
// The index must be inside the list. Later entries move down one place, so a loop that removes
// entry i finds the next one at i.
void RemoveListEntry(Transform::TransformList& list, size_t index)
{
    std::copy(list.begin() + index + 1, list.end(), list.begin() + index);
    list.pop_back();
}
} // namespace

// Works in two passes over the whole tree: up along the fathers to find the root, then down along
// the children. Afterwards each transform reached from the root is listed once, by the father it
// names.
void Transform::RepairLoadedLinks()
{
    // Up to the root: a father that does not list its child gets it back (as
    // CheckConsistency does); a loop is cut where it closes.
    std::unordered_set<const Transform*> seen = {this};
    Transform* top = this;
    while (Transform* father = top->m_Father)
    {
        // If A and B name each other as father and the walk starts at A, it goes on to B and meets
        // A again. A then drops B from its children and B becomes the root.
        if (!seen.insert(father).second)
        {
            LogMessage("CheckConsistency: Transform hierarchy contains a loop; the link to the parent was removed", 0, "", __LINE__,
                       kLogModeError, top->GetInstanceID());
            const TransformList::iterator link = father->FindChild(top);
            if (link != father->m_Children.end())
                RemoveListEntry(father->m_Children, static_cast<size_t>(link - father->m_Children.begin()));
            top->m_Father = nullptr;
            break;
        }
        if (father->FindChild(top) == father->m_Children.end())
            father->m_Children.push_back(top);
        top = father;
    }

    // Down from the root: every transform is reached once, from its own father.
    std::unordered_set<const Transform*> reached = {top};
    dynamic_array<Transform*> pending(MemLabel::TempAlloc);
    // A list of pending nodes takes the place of recursion, so a deep tree costs no stack. The
    // root counts as reached from the start, which drops a child link back to it.
    pending.push_back(top);
    while (!pending.empty())
    {
        Transform* node = pending.back();
        pending.pop_back();
        for (size_t i = 0; i < node->m_Children.size();)
        {
            Transform* child = node->m_Children[i];
            const char* problem = nullptr;
            InstanceID reported = 0;
            if (child == nullptr)
            {
                problem = "CheckConsistency: Transform child can't be loaded";
                // There is no child to name, so the report names the transform that lists it.
                reported = node->GetInstanceID();
            }
            else if (child->m_Father != node && child->m_Father != nullptr)
            {
                problem = "CheckConsistency: Transform child has another parent";
                reported = child->GetInstanceID();
            }
            else if (!reached.insert(child).second)
            {
                problem = "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent";
                reported = child->GetInstanceID();
            }
            if (problem != nullptr)
            {
                LogMessage(problem, 0, "", __LINE__, kLogModeError, reported);
                RemoveListEntry(node->m_Children, i);
                // The index stays put because the next entry has moved into this place.
                continue;
            }
            // A child that names no father gets past the tests above and is adopted by the
            // transform that lists it.
            child->m_Father = node;
            pending.push_back(child);
            ++i;
        }
    }
}

// Checks the serialized values and the direct links of this transform alone; RepairLoadedLinks is
// what follows the whole tree and cuts loops.
void Transform::CheckConsistency()
{
    Korva::Component::CheckConsistency();

    float* values[10] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w, &m_LocalPosition.x,
                         &m_LocalPosition.y, &m_LocalPosition.z, &m_LocalScale.x,    &m_LocalScale.y,    &m_LocalScale.z};
    // Has to come before the length is taken, since a single NaN or infinity would spoil it.
    for (float* value : values)
        *value = FiniteOrZero(*value);
    const float length = std::sqrt(Dot(m_LocalRotation, m_LocalRotation));
    // Also keeps the division below away from zero. A rotation whose parts were all replaced by 0
    // ends up here, while (0, 0, 0, 2) has length 2 and becomes (0, 0, 0, 1).
    if (length < 1e-5f)
        m_LocalRotation = Quaternionf::identity();
    else
        m_LocalRotation =
            Quaternionf(m_LocalRotation.x / length, m_LocalRotation.y / length, m_LocalRotation.z / length, m_LocalRotation.w / length);

    // The father link is trusted over the list: a child missing from its father's list is added at
    // the end.
    if (m_Father != nullptr && m_Father->FindChild(this) == m_Father->m_Children.end())
        m_Father->m_Children.push_back(this);

    // The index moves on only past an entry that is kept, because each removal brings the next
    // entry to the same place.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            LogMessage("CheckConsistency: Transform child can't be loaded", 0, "", __LINE__, kLogModeError, GetInstanceID());
            std::copy(m_Children.begin() + i + 1, m_Children.end(), m_Children.begin() + i);
            m_Children.pop_back();
            continue;
        }
        if (child->m_Father != this && child->m_Father != nullptr)
        {
            LogMessage("CheckConsistency: Transform child has another parent", 0, "", __LINE__, kLogModeError, child->GetInstanceID());
            std::copy(m_Children.begin() + i + 1, m_Children.end(), m_Children.begin() + i);
            m_Children.pop_back();
            continue;
        }
        // A child whose father could not be resolved belongs here.
        child->m_Father = this;

        // Keeps the first link and searches only behind it. For [A, B, A, A] at 0 the tail becomes
        // [B], and the two leftover entries are popped, for [A, B].
        Transform** kept = std::remove(m_Children.begin() + i + 1, m_Children.end(), child);
        if (kept != m_Children.end())
        {
            while (m_Children.end() != kept)
                m_Children.pop_back();
            LogMessage("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent", 0, "",
                       __LINE__, kLogModeError, child->GetInstanceID());
        }
        ++i;
    }
}
