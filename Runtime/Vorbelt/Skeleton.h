#pragma once

#include <cstdint>

#include "Runtime/Vorbelt/Blob.h"
#include "Runtime/Vorbelt/Float4.h"
#include "Runtime/Vorbelt/Memory.h"

namespace vorbelt
{
// 48 bytes: translation (w 0), rotation quaternion, scale (w 1).
struct TRS
{
    float4 t;
    float4 q;
    float4 s;

    static TRS Identity() { return {{0, 0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}}; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(t, "t");
        transfer.Transfer(q, "q");
        transfer.Transfer(s, "s");
    }
};
static_assert(sizeof(TRS) == 48, "a transform is three vectors");

// 64 bytes: the x, y and z basis columns (rotation times scale) and the
// translation; every column's w is 0.
struct Affine34
{
    float4 c[4];

    static Affine34 Identity() { return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}}}; }
};
static_assert(sizeof(Affine34) == 64, "an affine transform is four columns");

struct SkeletonNode
{
    int32_t m_ParentIndex; // -1 for a root; always below the node's own index
    int32_t m_AxesIndex;   // -1 without a joint axes record

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ParentIndex, "m_ParentIndex");
        transfer.Transfer(m_AxesIndex, "m_AxesIndex");
    }
};

// The joint limit frames' record belongs to the joint code; a skeleton only
// carries them.
struct JointAxes;

// Immutable, shared by every animator of the skeleton. Parents precede their
// children, node 0 is the hierarchy's root.
struct SkeletonConstant
{
    uint32_t m_NodeCount;
    BlobPtr<SkeletonNode> m_Nodes;
    BlobPtr<uint32_t> m_NodeIDs;
    uint32_t m_AxesCount;
    BlobPtr<JointAxes> m_Axes;
};

// One entry per node of its skeleton, local or global as its owner decides.
struct SkeletonPose
{
    uint32_t m_Count;
    BlobPtr<TRS> m_X;
};

struct SkeletonAffinePose
{
    uint32_t m_Count;
    BlobPtr<Affine34> m_X;
};

// The source's first word is its node count: a skeleton or another pose.
SkeletonPose* NewSkeletonPose(const void* source, memory::Allocator& allocator);
SkeletonAffinePose* NewSkeletonAffinePose(const void* source, memory::Allocator& allocator);
void FreeSkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);
void FreeSkeletonAffinePose(SkeletonAffinePose* pose, memory::Allocator& allocator);

void PoseCopy(const SkeletonPose& source, SkeletonPose& destination);
void PoseScatter(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* indices);
void PoseToAffine(const SkeletonPose& pose, SkeletonAffinePose& affine);
void PoseLocalToGlobal(const SkeletonConstant& skeleton, const SkeletonPose& local, SkeletonPose& global);
void AffinePoseLocalToGlobal(const SkeletonConstant& skeleton, const SkeletonAffinePose& local, SkeletonAffinePose& global);
// Refreshes the global of node a and of its parents up to stop node b; the
// global of b's parent is used as stored. Local and global may be one pose.
void PoseNodeLocalToGlobal(const SkeletonConstant& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node,
                           int32_t stopNode);
// Locals of the chain from node a up to stop node b.
void PoseChainGlobalToLocal(const SkeletonConstant& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node,
                            int32_t stopNode);
int32_t SkeletonNodeByID(const SkeletonConstant& skeleton, uint32_t id);
void SkeletonMapNodes(int32_t* outMap, const SkeletonConstant& a, const SkeletonConstant& b);
void SkeletonInvertNodeMap(int32_t* outMap, const int32_t* forwardMap, const SkeletonConstant& a, const SkeletonConstant& b);

// The transform of a child under a parent, and its inverse; inline, since
// every chain walk of the solvers runs through them.
inline TRS ComposeTRS(const TRS& parent, const TRS& child)
{
    using namespace math;
    const v4 pq = Load(parent.q), ps = Load(parent.s);
    TRS out;
    Store(out.t, Add(Load(parent.t), QuatRotate(pq, Mul(ps, Load(child.t)))));
    Store(out.q, QuatMul(pq, Load(child.q)));
    Store(out.s, Mul(ps, Load(child.s)));
    return out;
}

inline TRS InverseComposeTRS(const TRS& parent, const TRS& global)
{
    using namespace math;
    const v4 inverseQ = Conjugate(Load(parent.q));
    const v4 inverseS = Rcp(SafeScale(Load(parent.s)));
    TRS out;
    Store(out.t, Mul(QuatRotate(inverseQ, Sub(Load(global.t), Load(parent.t))), inverseS));
    Store(out.q, QuatMul(inverseQ, Load(global.q)));
    Store(out.s, Mul(Load(global.s), inverseS));
    return out;
}
} // namespace vorbelt
