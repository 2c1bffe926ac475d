/*
 * Checks the TransformSpace walks, which compute world values from the slots of a hierarchy, and
 * TransformHierarchy::SetWorldPose, which goes the other way and stores local values for a world
 * pose. Chain writes local poses straight into the slots, without going through Transform objects,
 * and Reference reads the same slots back for the Ref functions, so both sides of a comparison
 * start from the same stored values. The random tests use fixed seeds and bounded scales, which
 * keeps absolute tolerances meaningful. The small tests pin single rules with hand-computed
 * numbers: mirroring, zero scale, directions and the root case.
 */
#include "Runtime/Transform/TransformSpace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/Tests/Common/TransformReference.h"

namespace
{
// One element's local values, listed from the root down when a chain is built. The hand-computed
// expectations below count on an empty {} giving no offset for the position and no turn for the
// rotation.
struct LocalPose
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
};

// A chain root -> ... -> last, stored in reversed slots after the root so that
// slot numbers and depth disagree.
class Chain
{
public:
    // Fills each slot field by hand. SlotAt counts back from m_Capacity while TakeFirstSlots takes
    // n slots, so the two agree only if Create(n) gives a capacity of exactly n.
    explicit Chain(const std::vector<LocalPose>& poses)
    {
        const uint32_t n = static_cast<uint32_t>(poses.size());
        m_Hierarchy = TransformHierarchy::Create(n);
        m_Hierarchy->TakeFirstSlots(n);
        for (uint32_t depth = 0; depth < n; ++depth)
        {
            const int32_t slot = SlotAt(depth);
            TransformTRS& trs = m_Hierarchy->m_LocalTransforms[slot];
            trs.position = poses[depth].position;
            trs.rotation = poses[depth].rotation;
            trs.scale = poses[depth].scale;
            // The scale is written without a setter, so the kind that goes with it has to be
            // computed here as well.
            m_Hierarchy->m_ScaleKinds[slot] = ComputeScaleKind(poses[depth].scale);
            m_Hierarchy->m_ParentIndices[slot] = depth == 0 ? -1 : SlotAt(depth - 1);
            // The count includes the element itself: a chain of three stores 3, 2, 1 from the root
            // down.
            m_Hierarchy->m_DeepChildCounts[slot] = n - depth;
            // All interest bits are on and no change is marked, so a nonzero m_SystemChanged seen
            // later comes from the call being tested.
            m_Hierarchy->m_SystemInterested[slot] = 0xFFFFFFFFu;
            m_Hierarchy->m_SystemChanged[slot] = 0;
        }
        m_Count = n;
        // The chain through next indices in depth order.
        for (uint32_t depth = 0; depth < n; ++depth)
        {
            // Both ends of the list hold -1. With four elements the list runs through slots 0, 3,
            // 2, 1, so code that steps by slot number instead of by link gives wrong results here.
            m_Hierarchy->m_NextIndices[SlotAt(depth)] = depth + 1 < n ? SlotAt(depth + 1) : -1;
            m_Hierarchy->m_PreviousIndices[SlotAt(depth)] = depth > 0 ? SlotAt(depth - 1) : -1;
        }
    }
    ~Chain() { TransformHierarchy::Destroy(m_Hierarchy); }
    // The destructor destroys the hierarchy, so a copied Chain would destroy it a second time.
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;

    // The root keeps slot 0 and the others count down from the end: with a capacity of 4, depths
    // 0, 1, 2, 3 map to slots 0, 3, 2, 1.
    int32_t SlotAt(uint32_t depth) const { return depth == 0 ? 0 : static_cast<int32_t>(m_Hierarchy->m_Capacity - depth); }
    // Needs at least one pose, since m_Count - 1 wraps around for an empty chain.
    int32_t Last() const { return SlotAt(m_Count - 1); }
    // Gives mutable access even from a const Chain, because only the pointer is const; the tests
    // use it to reset marks and to set poses.
    TransformHierarchy& operator*() const { return *m_Hierarchy; }

    // Collects the stored poses from the root to upToDepth, that depth included, so depth 0 gives
    // one pose. Reading the slots again means the result follows changes made after construction.
    std::vector<RefPose> Reference(int32_t upToDepth) const
    {
        std::vector<RefPose> out;
        for (int32_t depth = 0; depth <= upToDepth; ++depth)
        {
            const TransformTRS& trs = m_Hierarchy->m_LocalTransforms[SlotAt(depth)];
            out.push_back(RefPose::From(trs.position, trs.rotation, trs.scale));
        }
        return out;
    }

private:
    TransformHierarchy* m_Hierarchy = nullptr;
    uint32_t m_Count = 0;
};

// Takes radians and any axis of nonzero length. The half angle goes into the quaternion: a quarter
// turn about z gives (0, 0, 0.7071, 0.7071).
Quaternionf AxisAngle(Vector3f axis, float angle)
{
    axis = Normalize(axis);
    const float s = std::sin(angle * 0.5f);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

// Scale sizes stay between 0.5 and 2, so no scale comes near zero and the inverse walks remain
// well conditioned. With allowMirror, at most one axis of each element turns negative.
std::vector<LocalPose> RandomChain(std::mt19937& random, int length, bool allowMirror)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> magnitude(0.5f, 2.0f);
    std::vector<LocalPose> poses;
    for (int i = 0; i < length; ++i)
    {
        LocalPose p;
        p.position = {unit(random) * 5.0f, unit(random) * 5.0f, unit(random) * 5.0f};
        // Adding 2 keeps the z component at 1 or more, so the axis can't have zero length when
        // AxisAngle normalizes it.
        p.rotation = AxisAngle({unit(random), unit(random), unit(random) + 2.0f}, unit(random) * 3.0f);
        p.scale = {magnitude(random), magnitude(random), magnitude(random)};
        // With allowMirror off the condition stops before drawing a number, so the same seed
        // yields different chains for the two settings.
        if (allowMirror && (random() % 4) == 0)
            p.scale[static_cast<int>(random() % 3)] *= -1.0f;
        poses.push_back(p);
    }
    return poses;
}

void ExpectNear(const Vector3f& actual, const RefVec& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Compares component by component, so q and -q count as different although they turn alike. A
// caller that may get either sign has to align them first.
void ExpectNear(const Quaternionf& actual, const RefQuat& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}
} // namespace

// The kinds behave as bits: a mirrored scale gives 6, which is 2 + 4. Two negative components
// cancel, so {-1, -1, 1} carries no 4, while three leave one over. -0.0f counts as negative, so
// the sign bit decides, and 1.00005f is still close enough to 1 for kind 0.
TEST(ScaleKind, ClassifiesLocalScales)
{
    struct Case
    {
        Vector3f scale;
        uint32_t kind;
    };
    const Case cases[] = {
        {{-1, 1, 1}, 6}, {{-1, -1, 1}, 1},   {{2, 2, 2}, 1},        {{1, 1, 1}, 0},    {{1, 2, 2}, 1},
        {{1, 2, 3}, 2},  {{-0.0f, 1, 1}, 6}, {{1.00005f, 1, 1}, 0}, {{-1, -1, -1}, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeScaleKind(c.scale), c.kind) << c.scale.x << ", " << c.scale.y << ", " << c.scale.z;
}

TEST(ScaleKind, WorldKindCombinesAncestorsAndMirrorsCancelInPairs)
{
    struct Case
    {
        Vector3f parent, child;
        uint32_t kind;
    };
    // In the first case both elements have kind 6. The 4 occurs twice and cancels, while the 2
    // stays, which leaves 2.
    const Case cases[] = {
        {{-1, 1, 1}, {1, -1, 1}, 2}, // two mirrors cancel; non-uniform stays
        {{-1, 1, 1}, {1, 1, 1}, 6},  //
        {{2, 2, 2}, {1, 1, 1}, 1},   //
        {{2, 2, 2}, {1, 2, 3}, 2},   // uniform is dropped next to non-uniform
        {{1, 1, 1}, {1, 1, 1}, 0},
    };
    for (const Case& c : cases)
    {
        Chain chain({{{}, {}, c.parent}, {{}, {}, c.child}});
        EXPECT_EQ((*chain).GetWorldScaleKind(chain.Last()), c.kind);
    }
}

// Chain lengths cycle through 1 to 6, so the root-only case, where there is no ancestor to walk,
// is covered as well as deep chains. Inverse results get the looser 1e-3, because dividing by six
// scales of 0.5 can magnify a rounding error 64 times.
TEST(TransformSpace, WalksMatchTheReferenceOnRandomChains)
{
    std::mt19937 random(1234);
    for (int round = 0; round < 200; ++round)
    {
        Chain chain(RandomChain(random, 1 + round % 6, true));
        const TransformHierarchy& h = *chain;
        const int32_t slot = chain.Last();
        const int32_t depth = round % 6;
        const std::vector<RefPose> poses = chain.Reference(depth);
        const RefVec point{0.3, -1.2, 2.5};

        ExpectNear(TransformSpace::GetPosition(h, slot), RefWorldPosition(poses), 1e-4);
        ExpectNear(TransformSpace::GetRotation(h, slot), RefWorldRotation(poses), 1e-5);
        Vector3f position;
        Quaternionf rotation;
        TransformSpace::GetPositionAndRotation(h, slot, position, rotation);
        ExpectNear(position, RefWorldPosition(poses), 1e-4);
        ExpectNear(rotation, RefWorldRotation(poses), 1e-5);

        const Vector3f p(static_cast<float>(point.x), static_cast<float>(point.y), static_cast<float>(point.z));
        const RefVec world = RefTransformPoint(poses, point);
        ExpectNear(TransformSpace::TransformPoint(h, slot, p), world, 1e-4);
        ExpectNear(TransformSpace::GetLocalToWorldMatrix(h, slot).MultiplyPoint3(p), world, 1e-4);
        const Vector3f worldF(static_cast<float>(world.x), static_cast<float>(world.y), static_cast<float>(world.z));
        // The input is the reference's world point, not the result of TransformPoint, so equal and
        // opposite errors in the two directions can't hide each other.
        ExpectNear(TransformSpace::InverseTransformPoint(h, slot, worldF), point, 1e-3);
        ExpectNear(TransformSpace::GetWorldToLocalMatrix(h, slot).MultiplyPoint3(worldF), point, 1e-3);
        ExpectNear(TransformSpace::TransformDirection(h, slot, p), RefTransformDirection(poses, point), 1e-4);

        // World values brought back into the parent's space give the local ones.
        const TransformTRS& own = h.m_LocalTransforms[slot];
        // WorldToLocalPosition and WorldToLocalRotation lead into the space of the slot's parent,
        // not of the slot itself, which is why the stored local values come back.
        ExpectNear(TransformSpace::WorldToLocalPosition(h, slot, TransformSpace::GetPosition(h, slot)), RefVec::From(own.position), 1e-3);
        ExpectNear(TransformSpace::WorldToLocalRotation(h, slot, TransformSpace::GetRotation(h, slot)), RefQuat::From(own.rotation), 1e-5);
        // Here the local rotation is passed as if it were a world one, so the input is not tied to
        // the slot's own world rotation as in the round trip above.
        ExpectNear(TransformSpace::WorldToLocalRotation(h, slot, own.rotation), RefWorldToLocalRotation(poses, RefQuat::From(own.rotation)),
                   1e-5);

        // The world scale matrix carries W = R(world rotation) * scale matrix.
        const Matrix3x3f scale = TransformSpace::GetWorldScaleMatrix(h, slot);
        const RefMat3 expected = RefWorldScaleMatrix(poses);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(scale.m_Data[i], expected.m[i], 1e-3) << "element " << i;
        // The lossy scale is the diagonal of the world scale matrix, elements 0, 4 and 8. Shear
        // sits in the other elements and is lost in it.
        const Vector3f lossy = TransformSpace::GetLossyScale(h, slot);
        EXPECT_NEAR(lossy.x, expected.m[0], 1e-3);
        EXPECT_NEAR(lossy.y, expected.m[4], 1e-3);
        EXPECT_NEAR(lossy.z, expected.m[8], 1e-3);

        Matrix4x4f product;
        // Only the axes go without scale. The translation still has to be the full world position,
        // which the scales of the ancestors have affected.
        const Matrix4x4f noScale = TransformSpace::GetLocalToWorldMatrixNoScale(h, slot);
        const Matrix4x4f inverseNoScale = TransformSpace::GetWorldToLocalMatrixNoScale(h, slot);
        MultiplyMatrices4x4(&noScale, &inverseNoScale, &product);
        EXPECT_TRUE(CompareApproximately(product, Matrix4x4f::identity, 1e-4f));
        ExpectNear(noScale.GetPosition(), RefWorldPosition(poses), 1e-4);
    }
}

// Mirroring x reverses a turn about y: the child's y of 0.7071 becomes -0.7071 while w stays.
// Multiplying the two rotations without regard to the parent's sign would keep y positive.
TEST(TransformSpace, AMirroringParentFlipsTheChildRotationBeforeItsOwn)
{
    const Quaternionf quarterY = AxisAngle({0, 1, 0}, static_cast<float>(M_PI / 2));
    Chain chain({{{}, {}, {-1, 1, 1}}, {{}, quarterY, {1, 1, 1}}});
    const Quaternionf world = TransformSpace::GetRotation(*chain, chain.Last());
    EXPECT_FLOAT_EQ(world.y, -quarterY.y);
    EXPECT_FLOAT_EQ(world.w, quarterY.w);
    EXPECT_FLOAT_EQ(world.x, 0.0f);
    EXPECT_FLOAT_EQ(world.z, 0.0f);
}

// Worked through per axis: x is (3 - 1) / 2 = 1, y is (7 - 2) / 1 = 5 because its scale is 0, and
// z is (11 - 3) / 4 = 2.
TEST(TransformSpace, ZeroScaleComponentsAreDividedByOne)
{
    Chain chain({{{1, 2, 3}, {}, {2, 0, 4}}});
    const Vector3f local = TransformSpace::InverseTransformPoint(*chain, 0, {3, 7, 11});
    EXPECT_FLOAT_EQ(local.x, 1.0f);
    EXPECT_FLOAT_EQ(local.y, 5.0f);
    EXPECT_FLOAT_EQ(local.z, 2.0f);
}

TEST(TransformSpace, DirectionsIgnoreTheOwnScaleAndTheMagnitudesOfAncestors)
{
    const Quaternionf quarterZ = AxisAngle({0, 0, 1}, static_cast<float>(M_PI / 2));
    Chain chain({{{5, 5, 5}, {}, {-3, 2, 2}}, {{1, 1, 1}, quarterZ, {-7, 9, 9}}});
    // (1, 0, 0) turned to (0, 1, 0) by the child, then the parent's signs (-, +, +)
    // leave it, and its scale magnitudes and position are not applied.
    const Vector3f d = TransformSpace::TransformDirection(*chain, chain.Last(), {1, 0, 0});
    // If the child's own x sign of -7 were applied, (1, 0, 0) would start out as (-1, 0, 0) and y
    // would end at -1.
    EXPECT_NEAR(d.x, 0.0f, 1e-6);
    EXPECT_NEAR(d.y, 1.0f, 1e-6);
    EXPECT_NEAR(d.z, 0.0f, 1e-6);
    const Vector3f e = TransformSpace::TransformDirection(*chain, chain.Last(), {0, 1, 0});
    EXPECT_NEAR(e.x, 1.0f, 1e-6) << "(-1, 0, 0) after the child, negated by the parent's x sign";
}

TEST(TransformSpace, SetWorldPoseStoresLocalValuesThatReproduceThePose)
{
    TransformChangeDispatch::Initialize();
    std::mt19937 random(99);
    for (int round = 0; round < 50; ++round)
    {
        std::vector<LocalPose> poses = RandomChain(random, 3, false);
        // Uniform scales keep the world scale free of shear, so the pose is exact.
        for (LocalPose& p : poses)
            p.scale = {p.scale.x, p.scale.x, p.scale.x};
        std::vector<LocalPose> target = RandomChain(random, 1, false);
        // A chain of one has no ancestors, so its world values are its local ones. Its three scale
        // components may differ, which uniform scales above the slot can still reproduce.
        Chain source({target[0]});
        Chain chain(poses);
        TransformHierarchy& h = *chain;
        const int32_t slot = chain.Last();
        for (uint32_t i = 0; i < 3; ++i)
            h.m_SystemChanged[chain.SlotAt(i)] = 0;

        const Vector3f worldPosition = TransformSpace::GetPosition(*source, 0);
        const Quaternionf worldRotation = TransformSpace::GetRotation(*source, 0);
        const Matrix3x3f worldScale = TransformSpace::GetWorldScaleMatrix(*source, 0);
        ASSERT_TRUE(TransformHierarchy::SetWorldPose(h, slot, worldPosition, worldRotation, worldScale));

        const Vector3f position = TransformSpace::GetPosition(h, slot);
        ExpectNear(position, RefVec::From(worldPosition), 1e-4);
        const Quaternionf rotation = TransformSpace::GetRotation(h, slot);
        // q and -q are one rotation.
        const float sign = Dot(rotation, worldRotation) < 0 ? -1.0f : 1.0f;
        ExpectNear({rotation.x * sign, rotation.y * sign, rotation.z * sign, rotation.w * sign}, RefQuat::From(worldRotation), 1e-5);
        const Vector3f lossy = TransformSpace::GetLossyScale(h, slot);
        ExpectNear(lossy, RefVec::From(TransformSpace::GetLossyScale(*source, 0)), 1e-4);
        // With three elements the changed one is slot 1 and its parent slot 2, so a mark that
        // spread by slot number instead of by depth would fail the next check.
        EXPECT_EQ(h.m_SystemChanged[slot], TransformChangeDispatch::GetDefaultInterestMask());
        EXPECT_EQ(h.m_SystemChanged[chain.SlotAt(1)], 0u) << "ancestors are not marked";
    }
    TransformChangeDispatch::Cleanup();
}

TEST(TransformSpace, SetWorldPoseOnTheRootTakesWorldValuesAsLocal)
{
    Chain chain({{{1, 1, 1}, {}, {1, 1, 1}}});
    const Quaternionf rotation = AxisAngle({1, 2, 3}, 0.7f);
    // The scale matrix is relative to the element's rotation, so the turn of 0.7 doesn't mix into
    // it: the diagonal (2, 1, 1) is stored as the scale (2, 1, 1).
    Matrix3x3f scale;
    scale.SetIdentity();
    scale.Get(0, 0) = 2.0f;
    EXPECT_TRUE(TransformHierarchy::SetWorldPose(*chain, 0, {4, 5, 6}, rotation, scale));
    const TransformTRS& local = (*chain).m_LocalTransforms[0];
    EXPECT_EQ(local.position, Vector3f(4, 5, 6));
    EXPECT_NEAR(local.rotation.x, rotation.x, 1e-7);
    EXPECT_NEAR(local.scale.x, 2.0f, 1e-6);
    EXPECT_NEAR(local.scale.y, 1.0f, 1e-6);
    EXPECT_EQ((*chain).m_ScaleKinds[0], static_cast<uint32_t>(kTransformScaleUniform));
}

TEST(TransformSpace, SetWorldPoseUnderMirroringAncestorsKeepsTheWorldMatrix)
{
    // With one scale magnitude per element there is no shear, so moving an
    // element's world pose between two chains must keep its whole matrix, however
    // the signs of the scales fall.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> magnitude(0.8f, 1.25f);
    // Signs are drawn here per axis, so an element can have up to three mirrored axes, where
    // RandomChain gives at most one. Three levels multiply to a size between 0.512 and about 1.95,
    // so one absolute tolerance suits all rounds.
    auto chain = [&]()
    {
        std::vector<LocalPose> poses = RandomChain(random, 3, false);
        for (LocalPose& p : poses)
        {
            const float s = magnitude(random);
            p.scale = {s, s, s};
            for (int axis = 0; axis < 3; ++axis)
            {
                if (random() % 3 == 0)
                    p.scale[axis] = -s;
            }
        }
        return poses;
    };
    for (int round = 0; round < 300; ++round)
    {
        Chain source(chain());
        Chain target(chain());
        const int32_t from = source.Last();
        const int32_t to = target.Last();
        Vector3f position;
        Quaternionf rotation;
        TransformSpace::GetPositionAndRotation(*source, from, position, rotation);
        // The whole matrix is compared instead of rotation and scale, because a mirrored matrix
        // can be split in several ways: the scale (-1, -1, 1) equals a half turn about z.
        const Matrix4x4f before = TransformSpace::GetLocalToWorldMatrix(*source, from);
        TransformHierarchy::SetWorldPose(*target, to, position, rotation, TransformSpace::GetWorldScaleMatrix(*source, from));
        const Matrix4x4f after = TransformSpace::GetLocalToWorldMatrix(*target, to);
        ASSERT_TRUE(CompareApproximately(before, after, 1e-4f)) << "round " << round;
    }
}
