/*
 * Allocates and frees skeleton poses and converts them between local space, global space and
 * affine matrices. A caller creates a pose sized from a skeleton or another pose, copies or
 * scatters transforms into it and runs a conversion; the whole-pose passes rely on parents
 * standing before their children in the node array. The chain functions do the same work along one
 * path towards the root. The map functions pair the nodes of two skeletons by ID, in the index
 * form that PoseScatter reads.
 */
#include "Runtime/Vorbelt/Skeleton.h"

#include <algorithm>
#include <new>

namespace vorbelt
{
namespace
{
// Takes header and entries as two allocations, so FreePoseOf has to release both. A count of 0
// gives a valid pose whose entry pointer stays null; a failed allocation is reported, gives back
// what was taken and returns null.
template <class Pose, class Entry> Pose* NewPoseOf(const void* source, memory::Allocator& allocator)
{
    const uint32_t count = *static_cast<const uint32_t*>(source);
    void* header = allocator.Allocate(sizeof(Pose), 8);
    if (header == nullptr)
    {
        ReportCreationRefused("a skeleton pose did not fit its allocator");
        return nullptr;
    }
    Pose* pose = new (header) Pose();
    pose->m_Count = count;
    pose->m_X.Set(nullptr);
    if (count == 0)
        return pose;
    Entry* entries = static_cast<Entry*>(allocator.Allocate(sizeof(Entry) * count, 16));
    if (entries == nullptr)
    {
        ReportCreationRefused("a skeleton pose's entries did not fit its allocator");
        allocator.Deallocate(header);
        return nullptr;
    }
    // Fresh memory holds no valid transforms, so entries start as identity and a node nobody
    // writes adds nothing when composed.
    std::fill(entries, entries + count, Entry::Identity());
    pose->m_X.Set(entries);
    return pose;
}

template <class Pose> void FreePoseOf(Pose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    // The entries go before the header, because the pointer to them lives in the header.
    if (!pose->m_X.IsNull())
        allocator.Deallocate(pose->m_X.Get());
    allocator.Deallocate(pose);
}

// Multiplies two 3x4 transforms with an implied last row of 0 0 0 1. The translation column also
// adds the parent's translation, since it is a point while the basis columns are directions. A
// parent with scale 2 at x = 1 puts a child at x = 3 to 2 * 3 + 1 = 7.
Affine34 AffineMul(const Affine34& parent, const Affine34& child)
{
    using namespace math;
    const v4 p0 = Load(parent.c[0]), p1 = Load(parent.c[1]), p2 = Load(parent.c[2]);
    Affine34 out;
    for (int i = 0; i < 4; ++i)
    {
        const float4& c = child.c[i];
        v4 r = Add(Add(Mul(p0, Splat(c.x)), Mul(p1, Splat(c.y))), Mul(p2, Splat(c.z)));
        if (i == 3)
            r = Add(r, Load(parent.c[3]));
        Store(out.c[i], r);
    }
    return out;
}
} // namespace

SkeletonPose* NewSkeletonPose(const void* source, memory::Allocator& allocator)
{
    return NewPoseOf<SkeletonPose, TRS>(source, allocator);
}

SkeletonAffinePose* NewSkeletonAffinePose(const void* source, memory::Allocator& allocator)
{
    return NewPoseOf<SkeletonAffinePose, Affine34>(source, allocator);
}

void FreeSkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
{
    FreePoseOf(pose, allocator);
}

void FreeSkeletonAffinePose(SkeletonAffinePose* pose, memory::Allocator& allocator)
{
    FreePoseOf(pose, allocator);
}

void PoseCopy(const SkeletonPose& source, SkeletonPose& destination)
{
    // Poses of different sizes are allowed: entries of the destination past the shorter count keep
    // their values.
    const uint32_t count = std::min(source.m_Count, destination.m_Count);
    if (count != 0)
        std::copy(source.m_X.Get(), source.m_X.Get() + count, destination.m_X.Get());
}

void PoseScatter(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* indices)
{
    // A node absent from the destination maps to -1.
    for (uint32_t i = 0; i < count; ++i)
        if (indices[i] >= 0)
            destination.m_X[static_cast<size_t>(indices[i])] = source.m_X[i];
}

void PoseToAffine(const SkeletonPose& pose, SkeletonAffinePose& affine)
{
    const uint32_t count = std::min(pose.m_Count, affine.m_Count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const TRS& x = pose.m_X[i];
        // Needs a unit quaternion, as nothing here normalizes it. Each column is multiplied by its
        // own scale component. A quarter turn about z, q = (0, 0, 0.7071, 0.7071), with x scale 2
        // gives c[0] = (0, 2, 0).
        const float qx = x.q.x, qy = x.q.y, qz = x.q.z, qw = x.q.w;
        Affine34& out = affine.m_X[i];
        out.c[0] = {(1 - 2 * (qy * qy + qz * qz)) * x.s.x, 2 * (qx * qy + qz * qw) * x.s.x, 2 * (qx * qz - qy * qw) * x.s.x, 0};
        out.c[1] = {2 * (qx * qy - qz * qw) * x.s.y, (1 - 2 * (qx * qx + qz * qz)) * x.s.y, 2 * (qy * qz + qx * qw) * x.s.y, 0};
        out.c[2] = {2 * (qx * qz + qy * qw) * x.s.z, 2 * (qy * qz - qx * qw) * x.s.z, (1 - 2 * (qx * qx + qy * qy)) * x.s.z, 0};
        out.c[3] = {x.t.x, x.t.y, x.t.z, 0};
    }
}

void PoseLocalToGlobal(const SkeletonConstant& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    const uint32_t count = skeleton.m_NodeCount;
    if (count == 0)
        return;
    const SkeletonNode* nodes = skeleton.m_Nodes.Get();
    const TRS* in = local.m_X.Get();
    TRS* out = global.m_X.Get();
    // The root's local is its global. Each later node reads a parent entry that is already final,
    // because parent indices are lower.
    out[0] = in[0];
    for (uint32_t i = 1; i < count; ++i)
        out[i] = ComposeTRS(out[nodes[i].m_ParentIndex], in[i]);
}

void AffinePoseLocalToGlobal(const SkeletonConstant& skeleton, const SkeletonAffinePose& local, SkeletonAffinePose& global)
{
    const uint32_t count = skeleton.m_NodeCount;
    if (count == 0)
        return;
    const SkeletonNode* nodes = skeleton.m_Nodes.Get();
    global.m_X[0] = local.m_X[0];
    // Full matrices are multiplied here, so a non-uniform parent scale shears a rotated child,
    // whereas ComposeTRS multiplies scales component by component.
    for (uint32_t i = 1; i < count; ++i)
        global.m_X[i] = AffineMul(global.m_X[static_cast<size_t>(nodes[i].m_ParentIndex)], local.m_X[i]);
}

void PoseNodeLocalToGlobal(const SkeletonConstant& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node,
                           int32_t stopNode)
{
    const int32_t parent = skeleton.m_Nodes[static_cast<size_t>(node)].m_ParentIndex;
    if (parent == -1)
    {
        global.m_X[static_cast<size_t>(node)] = local.m_X[static_cast<size_t>(node)];
        return;
    }
    // Climbs first and composes on the way back, so a parent is fresh before its child reads it. A
    // stop node that is not on the path lets the climb run to the root.
    if (node != stopNode)
        PoseNodeLocalToGlobal(skeleton, local, global, parent, stopNode);
    global.m_X[static_cast<size_t>(node)] = ComposeTRS(global.m_X[static_cast<size_t>(parent)], local.m_X[static_cast<size_t>(node)]);
}

void PoseChainGlobalToLocal(const SkeletonConstant& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node,
                            int32_t stopNode)
{
    for (int32_t i = node; i != -1;)
    {
        const int32_t parent = skeleton.m_Nodes[static_cast<size_t>(i)].m_ParentIndex;
        if (parent == -1)
        {
            local.m_X[static_cast<size_t>(i)] = global.m_X[static_cast<size_t>(i)];
            return;
        }
        // Walking from child to parent keeps this correct when both poses are the same object: the
        // parent's entry is still global when its child is converted.
        local.m_X[static_cast<size_t>(i)] = InverseComposeTRS(global.m_X[static_cast<size_t>(parent)], global.m_X[static_cast<size_t>(i)]);
        if (i == stopNode)
            return;
        i = parent;
    }
}

int32_t SkeletonNodeByID(const SkeletonConstant& skeleton, uint32_t id)
{
    // A linear search where the first match wins, so SkeletonMapNodes does one such search per
    // node of a.
    for (uint32_t i = 0; i < skeleton.m_NodeCount; ++i)
        if (skeleton.m_NodeIDs[i] == id)
            return static_cast<int32_t>(i);
    return -1;
}

void SkeletonMapNodes(int32_t* outMap, const SkeletonConstant& a, const SkeletonConstant& b)
{
    for (uint32_t i = 0; i < a.m_NodeCount; ++i)
        outMap[i] = SkeletonNodeByID(b, a.m_NodeIDs[i]);
}

void SkeletonInvertNodeMap(int32_t* outMap, const int32_t* forwardMap, const SkeletonConstant& a, const SkeletonConstant& b)
{
    // Nodes of b that no node of a maps to keep -1, and if two nodes of a share a target the later
    // one wins. With four nodes in b, the forward map {2, -1, 0} becomes {2, -1, 0, -1}.
    std::fill(outMap, outMap + b.m_NodeCount, -1);
    for (uint32_t i = 0; i < a.m_NodeCount; ++i)
        if (forwardMap[i] != -1)
            outMap[forwardMap[i]] = static_cast<int32_t>(i);
}
} // namespace vorbelt
