/*
 * Checks the conversion between joint rotations and their DoF values, the walks along parent
 * chains and the fast math functions beneath them. Chain supplies a small skeleton with a local
 * and a global pose, and Axes supplies the record that selects how a joint's rotation is split up.
 * Most conversion cases write values with WriteJointDof and read them back with ReadJointDof, so
 * they test the two as a pair. The chain cases set rotations directly and compare with products
 * worked out by QMul.
 */
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Vorbelt/FastMath.h"
#include "Runtime/Vorbelt/JointDof.h"
#include "Runtime/Vorbelt/Tests/HumanTestSupport.h"

using namespace vorbelt;
using namespace human_test;

namespace jointdof_test
{
constexpr float kPiF = 3.14159265f;

// A chain of three nodes under a root; node 1 has a joint axes record when
// asked.
struct Chain
{
    // Each node is a parent index and an axes index, with -1 for none. The vectors own the memory
    // that the skeleton and the poses refer to, so they must not be resized after the constructor
    // has run.
    std::vector<SkeletonNode> nodes = {{-1, -1}, {0, -1}, {1, -1}, {2, -1}};
    std::vector<uint32_t> ids = {1, 2, 3, 4};
    std::vector<JointAxes> axes;
    std::unique_ptr<SkeletonConstant> skeleton = std::make_unique<SkeletonConstant>();
    std::vector<TRS> localX = std::vector<TRS>(4, TRS::Identity());
    std::vector<TRS> globalX = std::vector<TRS>(4, TRS::Identity());
    std::unique_ptr<SkeletonPose> local = std::make_unique<SkeletonPose>();
    std::unique_ptr<SkeletonPose> global = std::make_unique<SkeletonPose>();

    explicit Chain(const JointAxes* record = nullptr)
    {
        if (record != nullptr)
        {
            // The record is added before the skeleton takes the vector's address, since adding to
            // a vector can move its storage.
            axes.push_back(*record);
            nodes[1].m_AxesIndex = 0;
        }
        skeleton->m_NodeCount = 4;
        skeleton->m_Nodes.Set(nodes.data());
        skeleton->m_NodeIDs.Set(ids.data());
        skeleton->m_AxesCount = static_cast<uint32_t>(axes.size());
        skeleton->m_Axes.Set(axes.empty() ? nullptr : axes.data());
        local->m_Count = global->m_Count = 4;
        local->m_X.Set(localX.data());
        global->m_X.Set(globalX.data());
    }
    float4& Q(int32_t node) { return localX[static_cast<size_t>(node)].q; }
};

// The defaults give identity frames and positive signs, so a case states only the parts it is
// about.
JointAxes Axes(int32_t type, float4 limitMin, float4 limitMax, float4 pre = {0, 0, 0, 1}, float4 post = {0, 0, 0, 1},
               float4 sign = {1, 1, 1, 1})
{
    JointAxes a{};
    a.m_PreRotation = pre;
    a.m_PostRotation = post;
    a.m_Sign = sign;
    a.m_LimitMin = limitMin;
    a.m_LimitMax = limitMax;
    a.m_BoneLength = 0.3f;
    a.m_AxesType = type;
    return a;
}

// With limits of -1 and 1 a DoF value is the angle in radians.
const float4 kUnitMin = {-1, -1, -1, 0}, kUnitMax = {1, 1, 1, 0};

// Without axes the values are x, y and z divided by w. Writing them back yields a quaternion in
// the same proportions, which is the same rotation once normalised.
TEST(JointDofReading, WithoutAxesTheValuesAreTangentRatiosAndWritingGivesTheRotationBack)
{
    Chain chain;
    const float4 q = AxisAngle(0.3f, -0.5f, 0.8f, 1.1f);
    chain.Q(1) = q;
    const float4 dof = ReadJointDof(*chain.skeleton, *chain.local, 1);
    EXPECT_NEAR(dof.x, q.x / q.w, 1e-6f);
    EXPECT_NEAR(dof.y, q.y / q.w, 1e-6f);
    EXPECT_NEAR(dof.z, q.z / q.w, 1e-6f);
    EXPECT_EQ(dof.w, 0.0f);
    // Cleared first, so the rotation found afterwards can only come from the write.
    chain.Q(1) = TRS::Identity().q;
    WriteJointDof(*chain.skeleton, *chain.local, dof, 1);
    EXPECT_LT(QuatDistance(chain.Q(1), q), 1e-6f);

    // |w| below 1e-6 divides by the positive 1e-6: large, finite, signs kept.
    for (float w : {0.0f, -5e-7f})
    {
        // The small negative w is there for the sign: the divisor stays at plus 1e-6, so 0.6
        // becomes 600000 and not its negative.
        chain.Q(1) = {0.6f, -0.8f, 0.0f, w};
        const float4 t = ReadJointDof(*chain.skeleton, *chain.local, 1);
        EXPECT_FLOAT_EQ(t.x, 0.6e6f);
        EXPECT_FLOAT_EQ(t.y, -0.8e6f);
    }
}

TEST(JointDofReading, LimitsTypesAndWraps)
{
    // The written and the expected values differ where the round trip is not meant to be exact: at
    // a zero limit, past half a turn, and for Euler axes with limits other than 1.
    struct Row
    {
        const char* what;
        JointAxes axes;
        float4 written;  // written as DoF values
        float4 expected; // read back
    };
    // The two frames turn about different axes, so a frame applied on only one side of the round
    // trip would show.
    const float4 pre = AxisAngle(0, 0, 1, 0.4f), post = AxisAngle(1, 1, 0, -0.7f);
    // A limit scales its own side: 0.5 with an upper limit of 2 is 1 radian, and reading divides
    // by 2 again. A zero limit makes the angle 0 whatever was written. Past half a turn, 4.712 -
    // 6.283 gives -1.571. Euler axes store 0.3 as radians, which reads as 0.3 / 0.5 = 0.6. At a y
    // of a quarter turn, x and z turn about the same line, so z reads 0.
    const Row rows[] = {
        {"unit limits give the angles", Axes(kAxesCombined, kUnitMin, kUnitMax), {0.5f, -0.3f, 0.2f, 0}, {0.5f, -0.3f, 0.2f, 0}},
        {"limits scale", Axes(kAxesCombined, {-0.5f, -2, -1, 0}, {2, 0.5f, 1, 0}), {0.5f, -0.5f, 0.25f, 0}, {0.5f, -0.5f, 0.25f, 0}},
        {"a zero lower limit pins its side", Axes(kAxesCombined, {0, -1, -1, 0}, kUnitMax), {-0.7f, 0.2f, 0, 0}, {0, 0.2f, 0, 0}},
        {"zero limits pin the DoF", Axes(kAxesCombined, {-1, 0, -1, 0}, {1, 0, 1, 0}), {0.3f, 0.9f, -0.4f, 0}, {0.3f, 0, -0.4f, 0}},
        {"swing-twist with frames and signs",
         Axes(kAxesSwingTwist, {-0.8f, -1.2f, -0.6f, 0}, {0.9f, 1.1f, 1.4f, 0}, pre, post, {1, -1, 1, 1}),
         {0.4f, -0.6f, 0.7f, 0},
         {0.4f, -0.6f, 0.7f, 0}},
        {"twist-swing with frames and signs",
         Axes(kAxesTwistSwing, {-0.8f, -1.2f, -0.6f, 0}, {0.9f, 1.1f, 1.4f, 0}, pre, post, {-1, 1, -1, 1}),
         {-0.5f, 0.3f, -0.8f, 0},
         {-0.5f, 0.3f, -0.8f, 0}},
        {"3 pi / 2 wraps to - pi / 2", Axes(kAxesCombined, kUnitMin, kUnitMax), {1.5f * kPiF, 0, 0, 0}, {-0.5f * kPiF, 0, 0, 0}},
        {"Euler with unit limits is inverse",
         Axes(kAxesEuler, kUnitMin, kUnitMax, pre, post),
         {0.3f, -0.9f, 0.6f, 0},
         {0.3f, -0.9f, 0.6f, 0}},
        {"Euler reads through the limits, writes radians",
         Axes(kAxesEuler, {-0.5f, -0.5f, -0.5f, 0}, {0.5f, 0.5f, 0.5f, 0}),
         {0.3f, -0.2f, 0.1f, 0},
         {0.6f, -0.4f, 0.2f, 0}},
        {"Euler at gimbal lock puts the turn on X",
         Axes(kAxesEuler, kUnitMin, kUnitMax),
         {0.4f, 0.5f * kPiF, 0, 0},
         {0.4f, 0.5f * kPiF, 0, 0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Chain chain(&row.axes);
        WriteJointDof(*chain.skeleton, *chain.local, row.written, 1);
        const float4 q = chain.Q(1);
        // The written rotation has to be of unit length by itself; the round trip alone would not
        // reveal a wrong length.
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
        const float4 read = ReadJointDof(*chain.skeleton, *chain.local, 1);
        EXPECT_NEAR(read.x, row.expected.x, 2e-3f);
        EXPECT_NEAR(read.y, row.expected.y, 2e-3f);
        EXPECT_NEAR(read.z, row.expected.z, 2e-3f);
        EXPECT_EQ(read.w, 0.0f);
    }
}

// At a half turn the tangent of the half angle has no finite value, so the write has to stop just
// short of it. The second part shows what a joint with all values at zero looks like.
TEST(JointDofWriting, TheHalfAngleAtAQuarterTurnIsClampedAndTheZeroDoFIsTheFramesRotation)
{
    const JointAxes axes = Axes(kAxesCombined, kUnitMin, kUnitMax);
    Chain chain(&axes);
    // pi wraps to -pi, whose half angle is clamped just inside a quarter turn.
    WriteJointDof(*chain.skeleton, *chain.local, {kPiF, 0, 0, 0}, 1);
    const float4 q = chain.Q(1);
    EXPECT_TRUE(Finite(q));
    // The sign is negative because the angle has wrapped to -pi; the half angle is then just short
    // of -pi / 2, with a sine near -1.
    EXPECT_NEAR(q.x, -1.0f, 1e-6f);
    EXPECT_NEAR(q.w, 0.0f, 1e-5f);
    // Strictly above zero, so the quaternion can still be divided by w.
    EXPECT_GT(q.w, 0.0f);

    const float4 pre = AxisAngle(0, 1, 0, 0.5f), post = AxisAngle(1, 0, 0, 0.3f);
    const JointAxes framed = Axes(kAxesSwingTwist, kUnitMin, kUnitMax, pre, post);
    Chain other(&framed);
    WriteJointDof(*other.skeleton, *other.local, {0, 0, 0, 0}, 1);
    // For a unit quaternion the conjugate is the inverse, so the zero pose is the pre-rotation
    // times the inverse of the post-rotation.
    const float4 conjPost = {-post.x, -post.y, -post.z, post.w};
    EXPECT_LT(QuatDistance(other.Q(1), QMul(pre, conjPost)), 1e-6f);
}

// A walk covers the nodes from the given one up to and including the stop node. Going to global,
// the stop node's parent is taken as it is stored; going to local, nodes above the stop node are
// left alone.
TEST(JointDofChains, GlobalAndLocalRotationWalks)
{
    Chain chain;
    // Every node gets another axis and angle, so multiplying in the wrong order would change the
    // product.
    for (int32_t i = 0; i < 4; ++i)
        chain.Q(i) = AxisAngle(float(i + 1), 1, 0, 0.2f * float(i + 1));
    // The stop node is the node: only it is updated, from its parent as stored.
    chain.globalX[1].q = AxisAngle(0, 0, 1, 1.0f);
    // Node 1's stored global rotation deliberately differs from what its locals would give, which
    // shows that it is used as stored and not computed again.
    ComputeChainGlobalRotations(*chain.skeleton, *chain.local, *chain.global, 2, 2);
    EXPECT_LT(QuatDistance(chain.globalX[2].q, QMul(AxisAngle(0, 0, 1, 1.0f), chain.Q(2))), 1e-6f);
    EXPECT_EQ(chain.globalX[3].q.w, 1.0f);
    EXPECT_LT(QuatDistance(chain.globalX[1].q, AxisAngle(0, 0, 1, 1.0f)), 1e-7f);

    // Reaching the root copies its local rotation.
    ComputeChainGlobalRotations(*chain.skeleton, *chain.local, *chain.global, 3, 0);
    EXPECT_EQ(chain.globalX[0].q.x, chain.Q(0).x);
    EXPECT_LT(QuatDistance(chain.globalX[3].q, QMul(QMul(QMul(chain.Q(0), chain.Q(1)), chain.Q(2)), chain.Q(3))), 1e-6f);

    // Saved because the locals are reset next and have to be recovered from the global rotations.
    const std::vector<TRS> saved = chain.localX;
    for (TRS& x : chain.localX)
        x.q = {0, 0, 0, 1};
    ComputeChainLocalRotations(*chain.skeleton, *chain.global, *chain.local, 3, 2);
    EXPECT_LT(QuatDistance(chain.Q(3), saved[3].q), 1e-6f);
    EXPECT_LT(QuatDistance(chain.Q(2), saved[2].q), 1e-6f);
    // Node 1 lies above the stop node and still has the identity from the reset.
    EXPECT_EQ(chain.Q(1).w, 1.0f);
}

// Each parent with a negative scale flips two of the three vector parts. The parents' own
// rotations are the identity here, so the result shows the flips alone.
TEST(JointDofChains, MirroredParentsFlipTheRotation)
{
    Chain chain;
    chain.Q(2) = AxisAngle(1, 2, 3, 0.7f);
    chain.localX[1].s = {-1, 1, 1, 1};
    // Minus zero tests that the sign bit counts; a comparison with zero would treat this scale as
    // positive.
    chain.localX[0].s = {1, -0.0f, 1, 1};
    const float4 r = ComputeMirroredGlobalRotation(*chain.skeleton, *chain.local, 2);
    // Through node 1 (x negative): (x, -y, -z, w); through the root (y is -0):
    // (-x, y, -z, w).
    const float4 q = chain.Q(2);
    EXPECT_NEAR(r.x, -q.x, 1e-6f);
    EXPECT_NEAR(r.y, -q.y, 1e-6f);
    EXPECT_NEAR(r.z, q.z, 1e-6f);
    EXPECT_NEAR(r.w, q.w, 1e-6f);
}

// The bone's axis is the x axis of the node's rotation times its post-rotation. Restoring turns
// the rotation until that axis matches the one of the reference.
TEST(JointDofChains, RestoreJointAxisPutsTheBoneBackAndLeavesOppositeAxes)
{
    const float4 post = AxisAngle(0, 0, 1, 0.3f);
    const JointAxes axes = Axes(kAxesSwingTwist, kUnitMin, kUnitMax, {0, 0, 0, 1}, post);
    Chain chain(&axes);
    const auto boneAxis = [&](const float4& q)
    {
        const math::v4 u = math::QuatMul(math::Load(q), math::Load(post));
        return math::ToFloat4(math::QuatRotate(u, math::Set(1, 0, 0, 0)));
    };
    const float4 reference = AxisAngle(0, 1, 1, 0.8f);
    float4 rotation = QMul(AxisAngle(1, 0, 0, 0.9f), AxisAngle(0, 0, 1, -0.5f));
    RestoreJointAxis(*chain.skeleton, reference, rotation, 1);
    // Only the axis is compared, not the rotation: two rotations that differ by a turn about the
    // bone share the same axis.
    const float4 a = boneAxis(rotation), b = boneAxis(reference);
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);

    // Opposite axes: a half turn about an axis across the bone.
    const math::v4 across = math::QuatRotate(math::QuatMul(math::Load(reference), math::Load(post)), math::Set(0, 1, 0, 0));
    // A half turn about a line across the bone reverses its axis. Between opposite directions
    // there is no single shortest turn, and the rotation is expected to stay as it is, byte for
    // byte.
    const float4 flipped = QMul(AxisAngle(across[0], across[1], across[2], kPiF), reference);
    float4 unchanged = flipped;
    RestoreJointAxis(*chain.skeleton, reference, unchanged, 1);
    EXPECT_EQ(std::memcmp(&unchanged, &flipped, sizeof(float4)), 0);
    EXPECT_TRUE(std::isfinite(unchanged.x) && std::isfinite(unchanged.w));

    // Without axes nothing changes.
    Chain bare;
    float4 same = rotation;
    RestoreJointAxis(*bare.skeleton, reference, same, 1);
    EXPECT_EQ(std::memcmp(&same, &rotation, sizeof(float4)), 0);
}

TEST(JointDofFastMath, ApproximationsAgainstTheLibrary)
{
    // Each fast function is paired with the double precision library call and a range. The cosine
    // and sine take turns instead of radians, so -3 to 3 is three full turns each way.
    struct Row
    {
        const char* what;
        float from, to;
        double tolerance;
        float (*fast)(float);
        double (*exact)(double);
        bool relative;
    };
    const Row rows[] = {
        {"cosT", -3.0f, 3.0f, 2e-6, math::cosT, [](double x) { return std::cos(2 * M_PI * x); }, false},
        {"sinT", -3.0f, 3.0f, 2e-6, math::sinT, [](double x) { return std::sin(2 * M_PI * x); }, false},
        {"atan", -50.0f, 50.0f, 2e-6, math::fastAtan, [](double x) { return std::atan(x); }, false},
        {"asin", -1.0f, 1.0f, 4e-6, math::fastAsin, [](double x) { return std::asin(x); }, false},
        {"acos", -1.0f, 1.0f, 4e-6, math::fastAcos, [](double x) { return std::acos(x); }, false},
        {"fourth power", 0.0f, 1.0f, 1.5e-2, math::fastPow4, [](double x) { return x * x * x * x; }, true},
        {"rsqrt", 1e-3f, 1e3f, 1e-6, math::fastRsqrt, [](double x) { return 1.0 / std::sqrt(x); }, true},
    };
    for (const Row& row : rows)
    {
        double worst = 0;
        const int steps = 20001;
        for (int i = 0; i < steps; ++i)
        {
            // With 20001 samples both ends of the range are hit, and so is its middle, at i =
            // 10000.
            const float x = row.from + (row.to - row.from) * float(i) / float(steps - 1);
            const double exact = row.exact(double(x));
            double error = std::fabs(double(row.fast(x)) - exact);
            // The floor keeps the division defined where the exact value is 0, as for the fourth
            // power at x = 0.
            if (row.relative)
                error /= std::fmax(std::fabs(exact), 1e-6);
            worst = std::fmax(worst, error);
        }
        EXPECT_LE(worst, row.tolerance) << row.what;
    }
    // Both arguments are negative, so the result must lie in the third quadrant, at -135 degrees;
    // the quotient 1 alone would give 45.
    EXPECT_NEAR(math::fastAtan2(-1.0f, -1.0f), -0.75f * kPiF, 1e-6f);
    EXPECT_NEAR(math::fastAtan2(1.0f, 0.0f), 0.5f * kPiF, 1e-6f);
    EXPECT_EQ(math::fastAtan2(0.0f, 0.0f), 0.0f);
    // Exact at 1, although the tolerance in the table allows an error of 1.5 percent elsewhere.
    EXPECT_EQ(math::fastPow4(1.0f), 1.0f);
}
} // namespace jointdof_test
