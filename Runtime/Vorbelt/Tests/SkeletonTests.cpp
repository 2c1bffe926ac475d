/*
 * These tests pin the pose operations of the skeleton code: allocating poses, copying and
 * scattering nodes, converting between local and global space, and matching nodes of two skeletons
 * by ID. Hand-written parent lists and IDs go through WriteSkeleton into a relocatable blob, and
 * the blob's root is read as a SkeletonConstant. Poses come from a VorbeltAllocator and go back to
 * the same one before the test ends. Parents precede their children in the skeletons used here,
 * with -1 marking the root.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Vorbelt/Skeleton.h"
#include "tools/TestSupport/VorbeltWriter.h"

using namespace vorbelt;

namespace
{
void ExpectNear4(const float4& a, const float4& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

// The axis must have unit length, since x, y and z are scaled by the half-angle sine without
// normalising. An angle of 0.5 about Y gives (0, sin 0.25, 0, cos 0.25).
float4 AxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle / 2);
    return {x * s, y * s, z * s, std::cos(angle / 2)};
}

TEST(VorbeltPoses, CountZeroHasNoArrayAndCopiesKeepTheCommonPrefix)
{
    memory::VorbeltAllocator allocator(MemLabel::Animation);
    const uint32_t zero = 0, two = 2, three = 3;
    SkeletonPose* empty = NewSkeletonPose(&zero, allocator);
    SkeletonPose* small = NewSkeletonPose(&two, allocator);
    SkeletonPose* large = NewSkeletonPose(&three, allocator);
    ASSERT_TRUE(empty && small && large);
    EXPECT_TRUE(empty->m_X.IsNull());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(large->m_X.Get()) % 16, 0u);
    for (uint32_t i = 0; i < 3; ++i)
        large->m_X[i].t = {float(i + 1), 0, 0, 0};
    // The source comes first and the destination second. With an empty pose on either side the
    // common prefix is zero nodes, so large keeps its 1, 2, 3.
    PoseCopy(*empty, *large);
    PoseCopy(*large, *empty);
    EXPECT_EQ(large->m_X[0].t.x, 1.0f);
    PoseCopy(*large, *small);
    EXPECT_EQ(small->m_X[1].t.x, 2.0f);
    small->m_X[0].t.x = 9;
    PoseCopy(*small, *large);
    EXPECT_EQ(large->m_X[0].t.x, 9.0f);
    // The two-node source does not reach node 2, which keeps the 3 set at the start.
    EXPECT_EQ(large->m_X[2].t.x, 3.0f);
    ExpectNear4(large->m_X[2].q, {0, 0, 0, 1}, 0);
    const int32_t indices[] = {2, 0};
    // Source node i lands at indices[i]: the 9 of node 0 goes to node 2 and the 2 of node 1 goes
    // to node 0. Node 1 is not named and keeps its own 2.
    PoseScatter(*small, *large, 2, indices);
    EXPECT_EQ(large->m_X[2].t.x, 9.0f);
    EXPECT_EQ(large->m_X[0].t.x, 2.0f);
    EXPECT_EQ(large->m_X[1].t.x, 2.0f);
    FreeSkeletonPose(empty, allocator);
    FreeSkeletonPose(small, allocator);
    FreeSkeletonPose(large, allocator);
    FreeSkeletonPose(nullptr, allocator);
}

TEST(VorbeltPoses, LocalToGlobalAndBackRoundTrips)
{
    vorbelt_test::VorbeltBlob blob = vorbelt_test::WriteSkeleton({-1, 0, 1, 1}, {10, 11, 12, 13});
    ASSERT_FALSE(blob.failed);
    // A blob copied to another address still resolves.
    dynamic_array<uint8_t> copy(MemLabel::Animation);
    // The blob moves to a new address and the old bytes are overwritten with 0xCD, so a pointer
    // that still led to the old place would read garbage. The 16 extra bytes leave room to start
    // the copy at an offset.
    copy.resize_uninitialized(blob.bytes.size() + 16);
    std::memcpy(copy.data() + 16, blob.bytes.data(), blob.bytes.size());
    std::memset(blob.bytes.data(), 0xCD, blob.bytes.size());
    const SkeletonConstant& skeleton = *reinterpret_cast<const SkeletonConstant*>(copy.data() + 16);
    ASSERT_EQ(skeleton.m_NodeCount, 4u);
    EXPECT_EQ(skeleton.m_Nodes[3].m_ParentIndex, 1);

    memory::VorbeltAllocator allocator(MemLabel::Animation);
    SkeletonPose* local = NewSkeletonPose(&skeleton, allocator);
    SkeletonPose* global = NewSkeletonPose(&skeleton, allocator);
    SkeletonPose* back = NewSkeletonPose(&skeleton, allocator);
    local->m_X[0] = {{1, 2, 3, 0}, AxisAngle(0, 1, 0, 0.5f), {2, 2, 2, 1}};
    local->m_X[1] = {{0, 1, 0, 0}, AxisAngle(1, 0, 0, 1.0f), {1, 0.5f, 1, 1}};
    local->m_X[2] = {{0, 0, 2, 0}, AxisAngle(0, 0, 1, -0.7f), {1, 1, 3, 1}};
    local->m_X[3] = {{1, 0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}};
    PoseLocalToGlobal(skeleton, *local, *global);
    // Node 1 at (1,2,3) + rotY(0.5) * (0, 2, 0) = (1, 4, 3).
    ExpectNear4(global->m_X[1].t, {1, 4, 3, 0});
    // Starting from the globals shows which nodes the chain call rewrites. It converts 2, 1 and 0,
    // while node 3 is off that chain, which is why the loop stops at 3.
    PoseCopy(*global, *back);
    PoseChainGlobalToLocal(skeleton, *global, *back, 2, 0);
    for (uint32_t i = 0; i < 3; ++i)
    {
        ExpectNear4(back->m_X[i].t, local->m_X[i].t);
        ExpectNear4(back->m_X[i].q, local->m_X[i].q);
        ExpectNear4(back->m_X[i].s, local->m_X[i].s);
    }

    // From a root the local is the global unchanged.
    back->m_X[0].t = {7, 7, 7, 0};
    PoseChainGlobalToLocal(skeleton, *global, *back, 0, 0);
    ExpectNear4(back->m_X[0].t, global->m_X[0].t, 0);

    // a = b refreshes only a, from its parent's stored global.
    global->m_X[0].t = {100, 0, 0, 0};
    // Node 1's global is saved after the root has moved to x = 100. If the next call recomputed
    // the ancestors too, node 1 would follow the root and differ from this copy.
    const TRS before = global->m_X[1];
    PoseNodeLocalToGlobal(skeleton, *local, *global, 2, 2);
    ExpectNear4(global->m_X[1].t, before.t, 0);
    ExpectNear4(global->m_X[2].t, ComposeTRS(before, local->m_X[2]).t);
    // Walking from node 3 up to node 0 recomputes the root from its local pose, which undoes the
    // 100 written above.
    PoseNodeLocalToGlobal(skeleton, *local, *global, 3, 0);
    ExpectNear4(global->m_X[0].t, local->m_X[0].t, 0);

    // The affine pass agrees with the transform pass.
    SkeletonAffinePose* affineLocal = NewSkeletonAffinePose(&skeleton, allocator);
    SkeletonAffinePose* affineGlobal = NewSkeletonAffinePose(&skeleton, allocator);
    PoseLocalToGlobal(skeleton, *local, *global);
    PoseToAffine(*local, *affineLocal);
    AffinePoseLocalToGlobal(skeleton, *affineLocal, *affineGlobal);
    for (uint32_t i = 0; i < 4; ++i)
        ExpectNear4(affineGlobal->m_X[i].c[3], global->m_X[i].t, 1e-4f);
    FreeSkeletonAffinePose(affineLocal, allocator);
    FreeSkeletonAffinePose(affineGlobal, allocator);
    FreeSkeletonPose(local, allocator);
    FreeSkeletonPose(global, allocator);
    FreeSkeletonPose(back, allocator);
}

TEST(VorbeltPoses, ParentScaleBelowTheLimitCountsAsOne)
{
    // The child sits at x = 3 with scale 3, so dividing by a parent scale of 2 gives 1.5 for both.
    // Zero and plus or minus 1e-10 count as 1 and leave 3, which avoids a division that would blow
    // up.
    const struct
    {
        float scale;
        float expected;
    } cases[] = {{0.0f, 3.0f}, {1e-10f, 3.0f}, {-1e-10f, 3.0f}, {2.0f, 1.5f}};
    for (const auto& c : cases)
    {
        const TRS parent = {{0, 0, 0, 0}, {0, 0, 0, 1}, {c.scale, 1, 1, 1}};
        const TRS child = {{3, 0, 0, 0}, {0, 0, 0, 1}, {3, 1, 1, 1}};
        const TRS local = InverseComposeTRS(parent, child);
        EXPECT_NEAR(local.t.x, c.expected, 1e-6f) << c.scale;
        EXPECT_NEAR(local.s.x, c.expected, 1e-6f) << c.scale;
    }
}

TEST(VorbeltPoses, NodeLookupsAndMaps)
{
    // ID 5 occurs twice in both skeletons on purpose, so that the lookups have to choose. The
    // first node with the ID wins.
    vorbelt_test::VorbeltBlob a = vorbelt_test::WriteSkeleton({-1, 0, 1}, {5, 7, 5});
    vorbelt_test::VorbeltBlob b = vorbelt_test::WriteSkeleton({-1, 0, 0, 2}, {9, 7, 5, 5});
    const SkeletonConstant& sa = a.Root<SkeletonConstant>();
    const SkeletonConstant& sb = b.Root<SkeletonConstant>();
    EXPECT_EQ(SkeletonNodeByID(sa, 5), 0);
    EXPECT_EQ(SkeletonNodeByID(sa, 7), 1);
    EXPECT_EQ(SkeletonNodeByID(sa, 8), -1);
    int32_t forward[3];
    // For each node of sa the map holds the first node of sb with the same ID: 5 gives 2, 7 gives
    // 1, and the second 5 gives 2 again.
    SkeletonMapNodes(forward, sa, sb);
    EXPECT_EQ(std::vector<int32_t>(forward, forward + 3), (std::vector<int32_t>{2, 1, 2}));
    int32_t inverse[4];
    // Nodes 0 and 2 of sa both point at node 2 of sb, and the later one is kept. Nodes 0 and 3 of
    // sb have no partner and get -1.
    SkeletonInvertNodeMap(inverse, forward, sa, sb);
    EXPECT_EQ(std::vector<int32_t>(inverse, inverse + 4), (std::vector<int32_t>{-1, 1, 2, -1}));
}
} // namespace
