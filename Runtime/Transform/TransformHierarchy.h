#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
class Transform;

// The local values of one slot as three 16-byte vectors, so that every step of a
// world-space walk is a few vector operations. The fourth float of position and
// scale carries no meaning.
struct alignas(16) TransformTRS
{
    Vector3f position;
    float positionW;
    Quaternionf rotation;
    Vector3f scale;
    float scaleW;
};
static_assert(sizeof(TransformTRS) == 48, "a slot's local values are 48 bytes");

// Change flags: the integer argument of "OnTransformChanged"; bits 0 to 4 are also
// kept per slot as pending flags.
enum TransformChangeFlags : uint32_t
{
    kTransformPositionChanged = 0x1,
    kTransformRotationChanged = 0x2,
    kTransformScaleChanged = 0x8,
    kTransformChangedThroughAncestor = 0x10,
    kTransformParentChanged = 0x40,
    kTransformChangedByEngine = 0x80,
    kTransformSiblingOrderChanged = 0x100,
    kTransformPendingFlagMask = 0x1F,
};

// Scale-kind flags of a local or world scale.
enum TransformScaleKind : uint32_t
{
    kTransformScaleNone = 0,
    kTransformScaleUniform = 1,
    kTransformScaleNonUniform = 2,
    kTransformScaleMirrored = 4,
};

// The local values of every transform below one root, as a structure of arrays in
// one block (header, then the arrays; all indexed by slot number). The root always
// sits in slot 0. Used slots are chained in depth-first pre-order through the next
// and previous indices, free slots in a second chain through the same arrays; slot
// numbers say nothing about order. Main thread only.
//
// The block starts on a cache line, so the header takes two lines. The local
// values come first behind it, at a fixed offset: the setters and getters reach a
// slot's values from the hierarchy's address alone, without first loading the
// array's pointer. A root of its own fills four lines, all of which a notifying
// write touches.
struct TransformHierarchy
{
    uint32_t m_Capacity;
    int32_t m_FirstFree;
    TransformTRS* m_LocalTransforms;
    int32_t* m_ParentIndices;
    // Subtree size of each slot, the slot itself included.
    uint32_t* m_DeepChildCounts;
    // One bit per slot: its game object wants "OnTransformChanged".
    uint32_t* m_WantsMessageBits;
    Transform** m_Transforms;
    uint8_t* m_PendingChangeFlags;
    int32_t m_QueueIndex;
    // OR of every system bit ever marked on an element of this hierarchy.
    uint32_t m_ChangedSystems;
    // The dispatch's interest masks of kinds 0, 1, 2 and 5 at creation.
    uint32_t m_KindMasks[4];
    uint32_t* m_SystemChanged;
    uint32_t* m_SystemInterested;
    uint32_t* m_ScaleKinds;
    int32_t* m_NextIndices;
    int32_t* m_PreviousIndices;

    // One block under the label "Default" with every slot on the free chain.
    static TransformHierarchy* Create(uint32_t capacity);
    // Leaves the dispatch queue and frees the block; null does nothing.
    static void Destroy(TransformHierarchy* hierarchy);

    // Number of used slots: the subtree size of the root.
    uint32_t GetUsedCount() const { return m_DeepChildCounts[0]; }

    // The interest mask of kind 0, 1, 2 or 5 as copied at creation; the masks of
    // kinds 3 and 4 come from the dispatch.
    uint32_t GetKindMask(int32_t kind) const;
    // The OR of the copied masks of kinds 0, 1 and 2 whose bits (1 << kind) are set.
    uint32_t GetValueKindsMask(uint32_t kindBits) const
    {
        return ((kindBits & 1u) != 0 ? m_KindMasks[0] : 0u) | ((kindBits & 2u) != 0 ? m_KindMasks[1] : 0u) |
               ((kindBits & 4u) != 0 ? m_KindMasks[2] : 0u);
    }

    // The slot's local values; the same element as m_LocalTransforms[slot].
    TransformTRS& GetLocalTRS(int32_t slot);
    const TransformTRS& GetLocalTRS(int32_t slot) const;

    bool GetWantsMessage(int32_t slot) const { return (m_WantsMessageBits[slot >> 5] >> (slot & 31)) & 1u; }
    void SetWantsMessage(int32_t slot, bool wants);

    // Takes the first count chain entries of a freshly created hierarchy, which are
    // slots 0 to count - 1.
    void TakeFirstSlots(uint32_t count);

    // Last element of the slot's subtree, found along the chain.
    int32_t GetLastInSubtree(int32_t slot) const;

    // Links the chain run first..last directly behind element.
    void LinkAfter(int32_t element, int32_t first, int32_t last);
    // Cuts the run first..last out of the used chain.
    void UnlinkRun(int32_t first, int32_t last);
    // Puts a run that is no longer in the used chain at the front of the free chain.
    void FreeRun(int32_t first, int32_t last);

    // Adds delta to the subtree size of the slot and of every ancestor.
    void AddDeepChildCount(int32_t slot, int32_t delta);

    // For the slot and each ancestor: system changed |= mask & system interested,
    // also into the hierarchy's changed systems. Nothing for slot -1.
    void MarkAncestorsChanged(int32_t slot, uint32_t systemMask);
    // The same for every element of the slot's subtree.
    void MarkSubtreeChanged(int32_t slot, uint32_t systemMask)
    {
        uint32_t changed = 0;
        // The chain is followed to the subtree's last element, not past it.
        for (uint32_t left = m_DeepChildCounts[slot]; left != 0;)
        {
            const uint32_t marked = systemMask & m_SystemInterested[slot];
            m_SystemChanged[slot] |= marked;
            changed |= marked;
            if (--left != 0)
                slot = m_NextIndices[slot];
        }
        m_ChangedSystems |= changed;
    }

    // Copies the subtree at sourceSlot into slots 0, 1, 2 ... of a freshly created
    // hierarchy and takes those slots. Parent indices are left to the caller.
    void CopySubtreeTo(int32_t sourceSlot, TransformHierarchy& destination, uint32_t extraSystemMask, bool fresh) const;
    // Copies the subtree into free slots of another hierarchy taken in free-chain
    // order; the caller has made room. Reports the first and last slot of the new
    // run, which is linked in itself but not yet into the used chain.
    void MoveSubtreeTo(int32_t sourceSlot, TransformHierarchy& destination, int32_t& firstSlot, int32_t& lastSlot, uint32_t extraSystemMask,
                       bool fresh) const;

    // For the subtree starting at first: points each slot's transform at this
    // hierarchy and its slot, and sets each slot's parent index from the
    // transform's father (-1 for slot 0).
    void UpdateParentIndices(int32_t first);

    // For cloning: from first to the end of the chain, binds each slot's transform
    // to its slot, sets its father from the parent index and rebuilds its children
    // from those of the source transform of the same slot through the slot map
    // (source slot -> slot here).
    void BindTransforms(Transform* const* sourceTransforms, const int32_t* slotMap, int32_t first);

    // Delivers flags to the slot's subtree: pending flags are combined down the
    // subtree, every element that wants it is sent "OnTransformChanged" with its
    // flags, and all pending flags of the subtree are cleared before the first
    // message goes out (handlers may change transforms). True when an element
    // wanted the message, so handlers may have run.
    bool MarkChangedAndSendMessages(int32_t slot, uint32_t flags)
    {
        // A lone element that no one listens to, most moving objects: its flags
        // end up cleared without a walk.
        if (m_DeepChildCounts[slot] == 1 && !GetWantsMessage(slot))
        {
            m_PendingChangeFlags[slot] = 0;
            return false;
        }
        return SendChangeMessagesToSubtree(slot, flags);
    }
    // The walk of MarkChangedAndSendMessages.
    bool SendChangeMessagesToSubtree(int32_t slot, uint32_t flags);

    // Stores a world pose (position, rotation, world scale matrix) as the slot's
    // local values and marks the subtree's systems for what changed; sends and
    // queues nothing. Returns true when anything changed.
    static bool SetWorldPose(TransformHierarchy& hierarchy, int32_t slot, const Vector3f& position, const Quaternionf& rotation,
                             const Matrix3x3f& worldScale);

    // World scale kind: the slot's kind combined with each ancestor's.
    uint32_t GetWorldScaleKind(int32_t slot) const;

    // Builds the hierarchy of the transform's root with exactly the needed capacity;
    // slots of a previous hierarchy keep their values.
    static void CreateForRoot(Transform& transform);
    // Fills the slot at running for transform and its subtree, children in order.
    static void AddTransformRecursive(Transform& transform, TransformHierarchy& hierarchy, int32_t& running, int32_t parentSlot);
    // Copies every transform's slot values back into its serialized fields, clears
    // its hierarchy pointer and destroys the hierarchy.
    static void WriteBackLocalTRS(Transform& transform);
    // Moves every element of the transform's hierarchy into a new one of the given
    // capacity and queues it; nothing when the capacity is unchanged.
    static void Reallocate(Transform& transform, uint32_t newCapacity);
};

// Where Create puts the local values: right behind the header, at their own
// alignment.
constexpr size_t kTransformLocalsOffset = (sizeof(TransformHierarchy) + alignof(TransformTRS) - 1) & ~(alignof(TransformTRS) - 1);

inline TransformTRS& TransformHierarchy::GetLocalTRS(int32_t slot)
{
    return reinterpret_cast<TransformTRS*>(reinterpret_cast<char*>(this) + kTransformLocalsOffset)[slot];
}

inline const TransformTRS& TransformHierarchy::GetLocalTRS(int32_t slot) const
{
    return reinterpret_cast<const TransformTRS*>(reinterpret_cast<const char*>(this) + kTransformLocalsOffset)[slot];
}

// Scale-kind flags of one local scale.
uint32_t ComputeScaleKind(const Vector3f& scale);
