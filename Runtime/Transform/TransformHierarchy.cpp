/*
 * Stores a tree of transforms as parallel arrays in one memory block, a slot number selecting the
 * same transform's element in each array. The next and previous links thread the used slots with
 * parents before their children, and a separate chain from m_FirstFree threads the free ones.
 * Because a subtree is a contiguous run of links whose length is its deep child count, it can be
 * walked, cut out or spliced without recursion. Growing or rebuilding a tree fills a new block,
 * points the transforms at it and only then destroys the old one.
 */
#include "Runtime/Transform/TransformHierarchy.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Math/BitUtility.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace
{
constexpr size_t kTransformHierarchyAlignment = 64;

// Records one array of the block behind its pointer field in the header; the batch
// allocator takes the field's offset inside the header as a pointer value.
void AddArray(BatchAllocator& batch, int headerRecord, size_t fieldOffset, size_t count, size_t elementSize, size_t alignment)
{
    batch.Allocate(reinterpret_cast<void*>(fieldOffset), headerRecord, count, elementSize, alignment);
}
} // namespace

TransformHierarchy* TransformHierarchy::Create(uint32_t capacity)
{
    // Layout: header (a cache line, which is also 8), local values (16), parents,
    // subtree sizes, message bits, transforms (8), pending flags (1), scale kinds,
    // system changed, system interested, next, previous (4 each).
    BatchAllocator batch;
    // Stays null while the arrays are recorded. The header->m_... operands below sit inside
    // sizeof, which does not evaluate them, so nothing is read through it.
    TransformHierarchy* header = nullptr;
    const int headerRecord = batch.Allocate(header, 1, kTransformHierarchyAlignment);
    AddArray(batch, headerRecord, offsetof(TransformHierarchy, m_LocalTransforms), capacity, sizeof(*header->m_LocalTransforms), 16);
    AddArray(batch, headerRecord, offsetof(TransformHierarchy, m_ParentIndices), capacity, sizeof(*header->m_ParentIndices), 4);
    AddArray(batch, headerRecord, offsetof(TransformHierarchy, m_DeepChildCounts), capacity, sizeof(*header->m_DeepChildCounts), 4);
    // One bit per slot, found at word slot >> 5 and bit slot & 31, so 33 slots need two words.
    AddArray(batch, headerRecord, offsetof(TransformHierarchy, m_WantsMessageBits), BitsToWords(capacity),
             sizeof(*header->m_WantsMessageBits), 4);
    AddArray(batch, headerRecord, offsetof(TransformHierarchy, m_Transforms), capacity, sizeof(*header->m_Transforms), 8);
    AddArray(batch, headerRecord, offsetof(TransformHierarchy, m_PendingChangeFlags), capacity, sizeof(*header->m_PendingChangeFlags), 1);
    AddArray(batch, headerRecord, offsetof(TransformHierarchy, m_ScaleKinds), capacity, sizeof(*header->m_ScaleKinds), 4);
    AddArray(batch, headerRecord, offsetof(TransformHierarchy, m_SystemChanged), capacity, sizeof(*header->m_SystemChanged), 4);
    AddArray(batch, headerRecord, offsetof(TransformHierarchy, m_SystemInterested), capacity, sizeof(*header->m_SystemInterested), 4);
    AddArray(batch, headerRecord, offsetof(TransformHierarchy, m_NextIndices), capacity, sizeof(*header->m_NextIndices), 4);
    AddArray(batch, headerRecord, offsetof(TransformHierarchy, m_PreviousIndices), capacity, sizeof(*header->m_PreviousIndices), 4);

    // The pointer fields are written by the commit, so the header is constructed
    // before that and only its plain fields are set afterwards.
    void* block = batch.Commit(MemLabel::Default);
    if (block == nullptr)
        return nullptr;
    TransformHierarchy* hierarchy = header;
    KORVA_ASSERT(hierarchy->m_LocalTransforms == &hierarchy->GetLocalTRS(0));

    hierarchy->m_Capacity = capacity;
    // At first all slots are free and chained in ascending order. For capacity 3 the next links
    // are 1, 2, -1 and the previous links -1, 0, 1. TakeFirstSlots relies on this order.
    hierarchy->m_FirstFree = capacity > 0 ? 0 : -1;
    hierarchy->m_QueueIndex = -1;
    hierarchy->m_ChangedSystems = 0;
    hierarchy->m_KindMasks[0] = GetTransformInterestMask(kTransformInterestPosition);
    hierarchy->m_KindMasks[1] = GetTransformInterestMask(kTransformInterestRotation);
    hierarchy->m_KindMasks[2] = GetTransformInterestMask(kTransformInterestScale);
    hierarchy->m_KindMasks[3] = GetTransformInterestMask(kTransformInterestUnused5);
    std::memset(hierarchy->m_WantsMessageBits, 0, BitsToWords(capacity) * sizeof(uint32_t));
    for (uint32_t i = 0; i < capacity; ++i)
    {
        hierarchy->m_NextIndices[i] = i + 1 < capacity ? static_cast<int32_t>(i + 1) : -1;
        hierarchy->m_PreviousIndices[i] = static_cast<int32_t>(i) - 1;
        hierarchy->m_ParentIndices[i] = -1;
        hierarchy->m_DeepChildCounts[i] = 0;
        hierarchy->m_Transforms[i] = nullptr;
        hierarchy->m_PendingChangeFlags[i] = 0;
        hierarchy->m_ScaleKinds[i] = 0;
        hierarchy->m_SystemChanged[i] = 0;
        hierarchy->m_SystemInterested[i] = 0;
    }
    return hierarchy;
}

void TransformHierarchy::Destroy(TransformHierarchy* hierarchy)
{
    if (hierarchy == nullptr)
        return;
    // The queue holds a plain pointer, so the hierarchy must leave it before its memory goes. The
    // transforms are not told: callers have to rebind or clear their m_Hierarchy themselves.
    if (hierarchy->m_QueueIndex != -1)
    {
        if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
            dispatch->RemoveFromQueue(*hierarchy);
    }
    FreeWithLabel(hierarchy, MemLabel::Default);
}

// The four masks copied at creation are answered from the header, with kind 5 stored in place 3.
// The other kinds ask the dispatch now. A system registered after this hierarchy was created is
// therefore seen here for kinds 3 and 4 but not for the copied ones.
uint32_t TransformHierarchy::GetKindMask(int32_t kind) const
{
    switch (kind)
    {
    case kTransformInterestPosition:
        return m_KindMasks[0];
    case kTransformInterestRotation:
        return m_KindMasks[1];
    case kTransformInterestScale:
        return m_KindMasks[2];
    case kTransformInterestUnused5:
        return m_KindMasks[3];
    default:
        return GetTransformInterestMask(static_cast<TransformInterestKind>(kind));
    }
}

void TransformHierarchy::SetWantsMessage(int32_t slot, bool wants)
{
    const uint32_t bit = 1u << (slot & 31);
    if (wants)
        m_WantsMessageBits[slot >> 5] |= bit;
    else
        m_WantsMessageBits[slot >> 5] &= ~bit;
}

// Turns slots 0 to count - 1 of a new hierarchy into its used chain. It does not look at
// m_FirstFree, so it is valid only while the free chain still has the order Create gave it. With
// capacity 5 and count 3, slots 0 to 2 stay linked and the free chain starts at 3; with count
// equal to the capacity, m_FirstFree becomes -1.
void TransformHierarchy::TakeFirstSlots(uint32_t count)
{
    if (count == 0)
        return;
    const int32_t last = static_cast<int32_t>(count) - 1;
    m_FirstFree = m_NextIndices[last];
    if (m_FirstFree != -1)
        m_PreviousIndices[m_FirstFree] = -1;
    m_NextIndices[last] = -1;
}

// The deep child count includes the slot itself, so a leaf has 1 and is its own last element.
// Counts and links must agree when this is called, or the walk stops in the wrong place.
int32_t TransformHierarchy::GetLastInSubtree(int32_t slot) const
{
    int32_t last = slot;
    for (uint32_t i = 1; i < m_DeepChildCounts[slot]; ++i)
        last = m_NextIndices[last];
    return last;
}

// Splices a detached run into a chain. Putting the run 7..9 after 2, which was followed by 3,
// gives 2, 7..9, 3. Parent indices and subtree sizes are left to the caller.
void TransformHierarchy::LinkAfter(int32_t element, int32_t first, int32_t last)
{
    // Read before the link is overwritten, or the rest of the chain would be lost.
    const int32_t after = m_NextIndices[element];
    m_NextIndices[element] = first;
    m_PreviousIndices[first] = element;
    m_NextIndices[last] = after;
    if (after != -1)
        m_PreviousIndices[after] = last;
}

// Closes the gap around the run and ends it with -1 on both sides. The links inside the run are
// kept, so it can go straight to LinkAfter or FreeRun. Ancestors' deep child counts are not
// adjusted here.
void TransformHierarchy::UnlinkRun(int32_t first, int32_t last)
{
    const int32_t before = m_PreviousIndices[first];
    const int32_t after = m_NextIndices[last];
    if (before != -1)
        m_NextIndices[before] = after;
    if (after != -1)
        m_PreviousIndices[after] = before;
    m_PreviousIndices[first] = -1;
    m_NextIndices[last] = -1;
}

// Puts a run at the front of the free chain. It must be unlinked first, because its outer links
// are overwritten without repairing the neighbours. From then on free slots need not be in
// ascending order, which is why MoveSubtreeTo follows the links instead of counting.
void TransformHierarchy::FreeRun(int32_t first, int32_t last)
{
    m_PreviousIndices[first] = -1;
    m_NextIndices[last] = m_FirstFree;
    if (m_FirstFree != -1)
        m_PreviousIndices[m_FirstFree] = last;
    m_FirstFree = first;
}

// Applies the change to the slot and every ancestor up to the root; a slot of -1 does nothing. It
// climbs by parent index, so these must still describe the ancestors whose sizes change.
void TransformHierarchy::AddDeepChildCount(int32_t slot, int32_t delta)
{
    // A negative delta works through unsigned wraparound: 5 plus the cast value of -2 gives 3.
    for (; slot != -1; slot = m_ParentIndices[slot])
        m_DeepChildCounts[slot] += static_cast<uint32_t>(delta);
}

// Starts with the slot itself, then its ancestors. A system is marked only where that slot has its
// interest bit. The union collected in m_ChangedSystems is what QueueHierarchy tests, but queueing
// is left to the caller.
void TransformHierarchy::MarkAncestorsChanged(int32_t slot, uint32_t systemMask)
{
    for (; slot != -1; slot = m_ParentIndices[slot])
    {
        const uint32_t marked = systemMask & m_SystemInterested[slot];
        m_SystemChanged[slot] |= marked;
        m_ChangedSystems |= marked;
    }
}

namespace
{
// One element's copy into another hierarchy; parent indices are the caller's.
void CopySlot(const TransformHierarchy& source, int32_t from, TransformHierarchy& destination, int32_t to, uint32_t extraSystemMask,
              bool fresh)
{
    destination.m_LocalTransforms[to] = source.m_LocalTransforms[from];
    destination.m_ScaleKinds[to] = source.m_ScaleKinds[from];
    destination.m_DeepChildCounts[to] = source.m_DeepChildCounts[from];
    destination.m_Transforms[to] = source.m_Transforms[from];
    destination.SetWantsMessage(to, source.GetWantsMessage(from));
    // Undelivered message flags do not travel with the copy; the new slot starts with none.
    destination.m_PendingChangeFlags[to] = 0;
    if (fresh)
    {
        // A fresh copy ignores the source's system bits: it is interested in, and changed for,
        // exactly the given mask.
        destination.m_SystemChanged[to] = extraSystemMask;
        destination.m_SystemInterested[to] = extraSystemMask;
    }
    else
    {
        const uint32_t interested = source.m_SystemInterested[from];
        // The extra mask reaches only interested systems. With source changed 0b0100, interested
        // 0b0110 and extra 0b0011, the result is 0b0110.
        const uint32_t changed = source.m_SystemChanged[from] | (extraSystemMask & interested);
        destination.m_SystemInterested[to] = interested;
        destination.m_SystemChanged[to] = changed;
        destination.m_ChangedSystems |= changed;
    }
}
} // namespace

// Fills a newly created destination, with room for the whole subtree, from slot 0 in walk order.
// This also compacts: source slots 0, 4, 2 become 0, 1, 2, so slot numbers held elsewhere go
// stale. Parent indices and the transforms' own pointers are not set; UpdateParentIndices does
// that afterwards.
void TransformHierarchy::CopySubtreeTo(int32_t sourceSlot, TransformHierarchy& destination, uint32_t extraSystemMask, bool fresh) const
{
    const uint32_t count = m_DeepChildCounts[sourceSlot];
    int32_t from = sourceSlot;
    for (uint32_t i = 0; i < count; ++i, from = m_NextIndices[from])
        CopySlot(*this, from, destination, static_cast<int32_t>(i), extraSystemMask, fresh);
    destination.TakeFirstSlots(count);
}

// Copies a subtree into free slots of a hierarchy that may already be in use. With the free chain
// 5, 3, 8 and two elements, firstSlot is 5, lastSlot is 3 and the free chain then starts at 8. The
// destination needs enough free slots, as running out is not checked. The new run is not yet part
// of the used chain, and the source keeps its slots until the caller releases them.
void TransformHierarchy::MoveSubtreeTo(int32_t sourceSlot, TransformHierarchy& destination, int32_t& firstSlot, int32_t& lastSlot,
                                       uint32_t extraSystemMask, bool fresh) const
{
    const uint32_t count = m_DeepChildCounts[sourceSlot];
    int32_t from = sourceSlot;
    int32_t to = destination.m_FirstFree;
    firstSlot = to;
    lastSlot = to;
    for (uint32_t i = 0; i < count; ++i, from = m_NextIndices[from])
    {
        CopySlot(*this, from, destination, to, extraSystemMask, fresh);
        lastSlot = to;
        to = destination.m_NextIndices[to];
    }
    // The taken slots stay linked among themselves in the copied order.
    destination.m_FirstFree = to;
    if (to != -1)
        destination.m_PreviousIndices[to] = -1;
    // Cuts the run off from the remaining free slots; otherwise a walk to the end of the chain
    // would run on into them.
    destination.m_NextIndices[lastSlot] = -1;
    destination.m_PreviousIndices[firstSlot] = -1;
}

// Combines the slot's scale kind with those of its ancestors. Uniform and non-uniform bits
// accumulate, while the mirrored bit is toggled, since two mirrorings cancel out: a mirrored child
// under a mirrored parent is not mirrored in the world.
uint32_t TransformHierarchy::GetWorldScaleKind(int32_t slot) const
{
    uint32_t kind = m_ScaleKinds[slot];
    for (int32_t parent = m_ParentIndices[slot]; parent != -1; parent = m_ParentIndices[parent])
    {
        const uint32_t other = m_ScaleKinds[parent];
        kind = ((kind | other) & (kTransformScaleUniform | kTransformScaleNonUniform)) | ((kind ^ other) & kTransformScaleMirrored);
    }
    // Non-uniform outranks uniform, so the result carries at most one of the two.
    if (kind & kTransformScaleNonUniform)
        kind &= ~static_cast<uint32_t>(kTransformScaleUniform);
    return kind;
}

uint32_t ComputeScaleKind(const Vector3f& scale)
{
    // An even number of negative factors does not mirror: (-1, -1, 1) passes this test and ends up
    // uniform, while a single negative factor gives non-uniform and mirrored. signbit also counts
    // -0.0 as negative.
    const int negatives = (std::signbit(scale.x) ? 1 : 0) + (std::signbit(scale.y) ? 1 : 0) + (std::signbit(scale.z) ? 1 : 0);
    if (negatives & 1)
        return kTransformScaleNonUniform | kTransformScaleMirrored;
    constexpr float kEpsilon = 1e-4f;
    // All three pairwise differences, not any one of them: (1, 2, 2) stays uniform.
    if (std::fabs(scale.x - scale.y) > kEpsilon && std::fabs(scale.y - scale.z) > kEpsilon && std::fabs(scale.z - scale.x) > kEpsilon)
        return kTransformScaleNonUniform;
    if (std::fabs(scale.x - 1.0f) > kEpsilon || std::fabs(scale.y - 1.0f) > kEpsilon || std::fabs(scale.z - 1.0f) > kEpsilon)
        return kTransformScaleUniform;
    return kTransformScaleNone;
}

// Points the transforms of a copied subtree at this hierarchy and derives parent slots from their
// m_Father pointers. The links, counts and m_Transforms must be in place. The father of the first
// element lies outside the walk, so unless first is slot 0 its m_HierarchyIndex must already be
// right.
void TransformHierarchy::UpdateParentIndices(int32_t first)
{
    int32_t slot = first;
    const uint32_t count = m_DeepChildCounts[first];
    // Pre-order: a father's slot is set before any of its children is visited.
    for (uint32_t i = 0; i < count; ++i, slot = m_NextIndices[slot])
    {
        Transform* transform = m_Transforms[slot];
        transform->m_Hierarchy = this;
        transform->m_HierarchyIndex = slot;
        // Slot 0 is the root and has no parent slot, whatever its m_Father says.
        m_ParentIndices[slot] = slot == 0 || transform->m_Father == nullptr ? -1 : transform->m_Father->m_HierarchyIndex;
    }
}

// Gives a copied tree's new transforms their fathers and children. sourceTransforms is indexed by
// slot in this hierarchy, slotMap by slot in the source's. Parent indices and m_Transforms must be
// filled beforehand, and the walk goes to the end of the chain rather than stopping after first's
// subtree.
void TransformHierarchy::BindTransforms(Transform* const* sourceTransforms, const int32_t* slotMap, int32_t first)
{
    for (int32_t slot = first; slot != -1; slot = m_NextIndices[slot])
    {
        Transform* transform = m_Transforms[slot];
        transform->m_Hierarchy = this;
        transform->m_HierarchyIndex = slot;
        const int32_t parent = m_ParentIndices[slot];
        transform->m_Father = parent == -1 ? nullptr : m_Transforms[parent];
        transform->m_Children.clear();
        const Transform* source = sourceTransforms[slot];
        // The children's order comes from the source. A source child at index 6 with slotMap[6]
        // equal to 2 becomes the transform in slot 2.
        for (const Transform* child : source->m_Children)
            transform->m_Children.push_back(m_Transforms[slotMap[child->m_HierarchyIndex]]);
    }
}

// Assigns slots depth first, with running as the next unused one. Parents thus get lower numbers
// than their children, matching the ascending chain that TakeFirstSlots leaves, so no links are
// written here.
void TransformHierarchy::AddTransformRecursive(Transform& transform, TransformHierarchy& hierarchy, int32_t& running, int32_t parentSlot)
{
    const int32_t slot = running;
    TransformHierarchy* old = transform.m_Hierarchy;
    // While a transform has another hierarchy, its current values are in that hierarchy's arrays
    // and are copied from there. Otherwise they come from its own fields, and the scale kind and
    // message bit are worked out anew.
    if (old != nullptr && old != &hierarchy)
    {
        const int32_t from = transform.m_HierarchyIndex;
        hierarchy.m_LocalTransforms[slot] = old->m_LocalTransforms[from];
        hierarchy.m_ScaleKinds[slot] = old->m_ScaleKinds[from];
        hierarchy.SetWantsMessage(slot, old->GetWantsMessage(from));
        hierarchy.m_SystemChanged[slot] = old->m_SystemChanged[from];
        hierarchy.m_SystemInterested[slot] = old->m_SystemInterested[from];
    }
    else
    {
        TransformTRS& local = hierarchy.m_LocalTransforms[slot];
        local.rotation = transform.m_LocalRotation;
        local.position = transform.m_LocalPosition;
        local.positionW = 0.0f;
        local.scale = transform.m_LocalScale;
        local.scaleW = 0.0f;
        hierarchy.m_ScaleKinds[slot] = ComputeScaleKind(transform.m_LocalScale);
        const GameObject* gameObject = transform.GetGameObjectPtr();
        hierarchy.SetWantsMessage(slot, gameObject != nullptr && gameObject->HasComponentHandlingMessage(kOnTransformChanged));
        // A new transform starts out changed for the transform system itself.
        const uint32_t interest = TransformChangeDispatch::GetDefaultInterestMask();
        hierarchy.m_SystemChanged[slot] = interest;
        hierarchy.m_SystemInterested[slot] = interest;
        hierarchy.m_ChangedSystems |= interest;
    }
    transform.m_Hierarchy = &hierarchy;
    // Only now may the index be overwritten, as the old value was needed to read the old
    // hierarchy.
    transform.m_HierarchyIndex = slot;
    hierarchy.m_ParentIndices[slot] = parentSlot;
    hierarchy.m_Transforms[slot] = &transform;
    hierarchy.m_PendingChangeFlags[slot] = 0;
    ++running;
    for (Transform* child : transform.m_Children)
        AddTransformRecursive(*child, hierarchy, running, slot);
    // The slots handed out since this one are exactly its subtree: if it has slot 2 and running
    // ends at 6, the size is 4, itself included.
    hierarchy.m_DeepChildCounts[slot] = static_cast<uint32_t>(running - slot);
}

namespace
{
// The old hierarchies of a tree that is being rebuilt, each with the number of
// the tree's transforms that used it. The root's old hierarchy goes; another one
// goes only when every one of its used slots belonged to the tree.
class OldHierarchies
{
public:
    void Collect(const Transform& transform)
    {
        if (TransformHierarchy* old = transform.GetHierarchy())
            Count(old);
        for (const Transform* child : transform.GetChildren())
            Collect(*child);
    }

    void DestroyReplaced(const TransformHierarchy* rootOld)
    {
        for (int i = 0; i < m_Count; ++i)
            Destroy(m_Inline[i], rootOld);
        for (const Entry& entry : m_More)
            Destroy(entry, rootOld);
    }

private:
    struct Entry
    {
        TransformHierarchy* hierarchy;
        uint32_t transforms;
    };

    // Raises the hierarchy's tally or starts one at 1. The first four distinct hierarchies fit
    // inline, so the temporary array is used only from the fifth on.
    void Count(TransformHierarchy* hierarchy)
    {
        for (int i = 0; i < m_Count; ++i)
        {
            if (m_Inline[i].hierarchy == hierarchy)
            {
                ++m_Inline[i].transforms;
                return;
            }
        }
        for (Entry& entry : m_More)
        {
            if (entry.hierarchy == hierarchy)
            {
                ++entry.transforms;
                return;
            }
        }
        if (m_Count < kInline)
            m_Inline[m_Count++] = Entry{hierarchy, 1};
        else
            m_More.push_back(Entry{hierarchy, 1});
    }

    static void Destroy(const Entry& entry, const TransformHierarchy* rootOld)
    {
        // If a hierarchy has 10 used slots and only 6 belong to the tree, it stays, because the
        // other 4 transforms still point into it.
        if (entry.hierarchy == rootOld || entry.transforms >= entry.hierarchy->GetUsedCount())
            TransformHierarchy::Destroy(entry.hierarchy);
    }

    static constexpr int kInline = 4;
    Entry m_Inline[kInline] = {};
    int m_Count = 0;
    dynamic_array<Entry> m_More{MemLabel::TempAlloc};
};
} // namespace

// Builds one hierarchy for the whole tree, whichever of its transforms is passed. If the new block
// cannot be allocated, the tree keeps what it had.
void TransformHierarchy::CreateForRoot(Transform& transform)
{
    Transform& root = transform.GetRoot();
    const uint32_t count = root.CountTransformsInSubtree();
    TransformHierarchy* hierarchy = Create(count);
    if (hierarchy == nullptr)
        return;
    hierarchy->TakeFirstSlots(count);

    // Normally only the root's previous hierarchy is replaced; a tree pieced
    // together from several (a load-time merge) replaces each of them.
    OldHierarchies old;
    // Both this and the root's old pointer must be read before AddTransformRecursive, which
    // replaces each transform's m_Hierarchy. The old blocks are destroyed only after their values
    // have been copied.
    old.Collect(root);
    TransformHierarchy* rootOld = root.GetHierarchy();
    int32_t running = 0;
    AddTransformRecursive(root, *hierarchy, running, -1);
    old.DestroyReplaced(rootOld);
}

// Dissolves the hierarchy of the whole tree, not just of the given transform: each owner gets its
// local values back in its own fields and is left without a hierarchy. AddTransformRecursive reads
// those fields when the tree gets a new one. System and message bits are not kept.
void TransformHierarchy::WriteBackLocalTRS(Transform& transform)
{
    TransformHierarchy* hierarchy = transform.m_Hierarchy;
    if (hierarchy == nullptr)
        return;
    int32_t slot = 0;
    const uint32_t count = hierarchy->GetUsedCount();
    for (uint32_t i = 0; i < count; ++i, slot = hierarchy->m_NextIndices[slot])
    {
        Transform* owner = hierarchy->m_Transforms[slot];
        const TransformTRS& local = hierarchy->m_LocalTransforms[slot];
        owner->m_LocalPosition = local.position;
        owner->m_LocalRotation = local.rotation;
        owner->m_LocalScale = local.scale;
        owner->m_Hierarchy = nullptr;
        owner->m_HierarchyIndex = -1;
    }
    Destroy(hierarchy);
}

// Moves the tree to a block of another capacity. It may shrink, but not below the used count; in
// that case, or if allocation fails, nothing changes. Slots are renumbered, so indices and
// hierarchy pointers held from before are invalid afterwards.
void TransformHierarchy::Reallocate(Transform& transform, uint32_t newCapacity)
{
    TransformHierarchy* old = transform.m_Hierarchy;
    if (old == nullptr || old->m_Capacity == newCapacity || newCapacity < old->GetUsedCount())
        return;
    TransformHierarchy* hierarchy = Create(newCapacity);
    if (hierarchy == nullptr)
        return;
    // Every slot is also marked for those of its interested systems that asked for kind 3, since
    // its data now lives elsewhere.
    old->CopySubtreeTo(0, *hierarchy, GetTransformInterestMask(kTransformInterestMovedToOtherHierarchy), false);
    hierarchy->UpdateParentIndices(0);
    Destroy(old);
    // Destroying the old hierarchy took it out of the queue. The changed bits came along with the
    // copy, so the new one is queued in its place if any queueing system has changes.
    QueueTransformHierarchy(*hierarchy);
}
