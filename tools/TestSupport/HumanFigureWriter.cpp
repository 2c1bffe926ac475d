/*
 * Builds a human skeleton in T-pose from a table of joint positions, for tests that need a
 * complete HumanConstant. The constructor turns each table row into a node with joint axes, adds
 * the finger joints of both hands, and then derives the local reference pose from the global
 * positions. Nodes, axes and positions grow together through one helper, which keeps their indices
 * in step. The constants refer to arrays the HumanFigure owns, so the figure must outlive every
 * use of them.
 */
#include "tools/TestSupport/HumanFigureWriter.h"

#include <array>
#include <cmath>

using namespace vorbelt;

namespace vorbelt_test
{
namespace
{
// The geometry is worked out in doubles and narrowed to float only when it is stored.
struct Vec
{
    double x, y, z;
};
Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator+(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator*(Vec a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
double Dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Cross(Vec a, Vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The vector must not have zero length, or the division gives no finite result.
Vec Unit(Vec a)
{
    return a * (1.0 / std::sqrt(Dot(a, a)));
}

// The rotation whose columns are the frame x, y = z cross x, z.
float4 FrameRotation(Vec x, Vec zHint)
{
    // x is kept exactly and the hint only gives up its part along x, so the hint need not be
    // perpendicular. It must not be parallel to x, though, since nothing would remain to
    // normalise.
    x = Unit(x);
    const Vec z = Unit(zHint - x * Dot(zHint, x));
    const Vec y = Cross(z, x);
    const double m00 = x.x, m10 = x.y, m20 = x.z, m01 = y.x, m11 = y.y, m21 = y.z, m02 = z.x, m12 = z.y, m22 = z.z;
    double qx, qy, qz, qw;
    const double trace = m00 + m11 + m22;
    // Each branch takes the root of a quantity that is well above zero in its case, so the later
    // divisions stay accurate. For x = (0, 1, 0) and the hint (1, 0, 0), y is (0, 0, 1) and the
    // trace is 0; no diagonal entry is larger than another, so the last branch runs with s = 2 and
    // gives (0.5, 0.5, 0.5, 0.5).
    if (trace > 0)
    {
        const double s = 0.5 / std::sqrt(trace + 1.0);
        qw = 0.25 / s, qx = (m21 - m12) * s, qy = (m02 - m20) * s, qz = (m10 - m01) * s;
    }
    else if (m00 > m11 && m00 > m22)
    {
        const double s = 2.0 * std::sqrt(1.0 + m00 - m11 - m22);
        qw = (m21 - m12) / s, qx = 0.25 * s, qy = (m01 + m10) / s, qz = (m02 + m20) / s;
    }
    else if (m11 > m22)
    {
        const double s = 2.0 * std::sqrt(1.0 + m11 - m00 - m22);
        qw = (m02 - m20) / s, qx = (m01 + m10) / s, qy = 0.25 * s, qz = (m12 + m21) / s;
    }
    else
    {
        const double s = 2.0 * std::sqrt(1.0 + m22 - m00 - m11);
        qw = (m10 - m01) / s, qx = (m02 + m20) / s, qy = (m12 + m21) / s, qz = 0.25 * s;
    }
    return {float(qx), float(qy), float(qz), float(qw)};
}

// One joint of the figure. Its direction becomes the frame's x axis and bendAxis the z axis, so
// the two must not be parallel.
struct BoneLayout
{
    int32_t bone;
    int32_t parent;         // a human bone, -1 for the skeleton's root node
    Vec position;           // global, in the T-pose
    int32_t toward;         // the bone whose position gives the bone's direction, -1 for `direction`
    Vec direction;          // when toward is -1
    Vec bendAxis;           // the frame's z: the axis of the second swing
    float bendMin, bendMax; // the second swing's limits; the others are symmetric
    int32_t axesType;
    float mass;
};

// The height shared by shoulders, arms and hands. With equal heights the arm directions come out
// purely along x, as a T-pose needs.
constexpr double kArmY = 1.45;
// The bend axis of the legs and most of the trunk. A positive turn about it swings a leg that
// points down towards -z, backwards, which is why the knees range from -0.1 to 2.4.
const Vec kLateral = {1, 0, 0};
const Vec kUp = {0, 1, 0};

// Rows stand in the order of the bone identifiers, because the code also indexes the table by
// bone. A parent's row must come before its children's, since the parent's node has to exist
// first. Left is -x and forward is +z. The arms' bend axes are mirrored, +y on the left and -y on
// the right, so that a positive bend swings either arm forward.
const std::array<BoneLayout, kHumanBoneCount> kBones = {{
    {kHips, -1, {0, 1.0, 0}, kSpine, {}, kLateral, -0.5f, 0.5f, kAxesCombined, 12},
    {kLeftUpperLeg, kHips, {-0.1, 0.95, 0}, kLeftLowerLeg, {}, kLateral, -1.6f, 0.8f, kAxesSwingTwist, 10},
    {kRightUpperLeg, kHips, {0.1, 0.95, 0}, kRightLowerLeg, {}, kLateral, -1.6f, 0.8f, kAxesSwingTwist, 10},
    {kLeftLowerLeg, kLeftUpperLeg, {-0.1, 0.52, 0.0}, kLeftFoot, {}, kLateral, -0.1f, 2.4f, kAxesSwingTwist, 4},
    {kRightLowerLeg, kRightUpperLeg, {0.1, 0.52, 0.0}, kRightFoot, {}, kLateral, -0.1f, 2.4f, kAxesSwingTwist, 4},
    {kLeftFoot, kLeftLowerLeg, {-0.1, 0.1, 0}, kLeftToes, {}, kLateral, -0.8f, 0.8f, kAxesSwingTwist, 1},
    {kRightFoot, kRightLowerLeg, {0.1, 0.1, 0}, kRightToes, {}, kLateral, -0.8f, 0.8f, kAxesSwingTwist, 1},
    {kSpine, kHips, {0, 1.1, 0}, kChest, {}, kLateral, -0.7f, 0.7f, kAxesCombined, 10},
    {kChest, kSpine, {0, 1.3, 0}, kNeck, {}, kLateral, -0.7f, 0.7f, kAxesCombined, 12},
    {kNeck, kChest, {0, 1.5, 0}, -1, {0, 1, 0}, kLateral, -0.7f, 0.7f, kAxesCombined, 1},
    {kHead, kNeck, {0, 1.6, 0}, -1, {0, 1, 0}, {-1, 0, 0}, -0.7f, 0.7f, kAxesCombined, 5},
    {kLeftShoulder, kChest, {-0.05, kArmY, 0}, kLeftUpperArm, {}, {0, 1, 0}, -0.3f, 0.3f, kAxesSwingTwist, 1},
    {kRightShoulder, kChest, {0.05, kArmY, 0}, kRightUpperArm, {}, {0, -1, 0}, -0.3f, 0.3f, kAxesSwingTwist, 1},
    {kLeftUpperArm, kLeftShoulder, {-0.18, kArmY, 0}, kLeftLowerArm, {}, {0, 1, 0}, -1.7f, 1.7f, kAxesSwingTwist, 2.5f},
    {kRightUpperArm, kRightShoulder, {0.18, kArmY, 0}, kRightLowerArm, {}, {0, -1, 0}, -1.7f, 1.7f, kAxesSwingTwist, 2.5f},
    {kLeftLowerArm, kLeftUpperArm, {-0.46, kArmY, 0}, kLeftHand, {}, {0, 1, 0}, -0.1f, 2.5f, kAxesSwingTwist, 1.5f},
    {kRightLowerArm, kRightUpperArm, {0.46, kArmY, 0}, kRightHand, {}, {0, -1, 0}, -0.1f, 2.5f, kAxesSwingTwist, 1.5f},
    {kLeftHand, kLeftLowerArm, {-0.72, kArmY, 0}, -1, {-1, 0, 0}, {0, 1, 0}, -1.2f, 1.2f, kAxesSwingTwist, 0.5f},
    {kRightHand, kRightLowerArm, {0.72, kArmY, 0}, -1, {1, 0, 0}, {0, -1, 0}, -1.2f, 1.2f, kAxesSwingTwist, 0.5f},
    {kLeftToes, kLeftFoot, {-0.1, 0.02, 0.14}, -1, {0, 0, 1}, kLateral, -0.8f, 0.8f, kAxesCombined, 0.2f},
    {kRightToes, kRightFoot, {0.1, 0.02, 0.14}, -1, {0, 0, 1}, kLateral, -0.8f, 0.8f, kAxesCombined, 0.2f},
    {kLeftEye, kHead, {-0.03, 1.7, 0.08}, -1, {0, 0, 1}, {-1, 0, 0}, -0.5f, 0.5f, kAxesEuler, 0},
    {kRightEye, kHead, {0.03, 1.7, 0.08}, -1, {0, 0, 1}, {-1, 0, 0}, -0.5f, 0.5f, kAxesEuler, 0},
    {kJaw, kHead, {0, 1.62, 0.05}, -1, {0, -0.2, 1}, kLateral, -0.3f, 0.3f, kAxesCombined, 0},
}};

// The reduced figure leaves out these six bones; their children are attached to the nearest
// ancestor that is present.
bool Skipped(const HumanFigureOptions& options, int32_t bone)
{
    return options.reduced &&
           (bone == kChest || bone == kNeck || bone == kLeftShoulder || bone == kRightShoulder || bone == kLeftEye || bone == kRightEye);
}
} // namespace

HumanFigure::HumanFigure(const HumanFigureOptions& options)
    : m_Human(std::make_unique<HumanConstant>()), m_Skeleton(std::make_unique<SkeletonConstant>()),
      m_ReferencePose(std::make_unique<SkeletonPose>()), m_LeftHand(std::make_unique<HandConstant>()),
      m_RightHand(std::make_unique<HandConstant>())
{
    HumanConstant& human = *m_Human;
    human.m_HumanRootX = TRS::Identity();
    std::vector<Vec> positions = {{0, 0, 0}};
    // Node 0 is the root: no parent, no axes, at the origin. Because it has no axes, each later
    // node's axes index is one less than its node index; the hips are node 1 with axes 0.
    m_Nodes.push_back({-1, -1});
    m_Axes.reserve(kHumanBoneCount + 2 * kHandPhalanxCount);
    // Appends one joint to the three parallel lists and returns its node index. The parent must
    // have been added before, because its index is stored here and used later to look up its
    // position.
    const auto addNode =
        [&](int32_t parentNode, Vec position, Vec direction, Vec bendAxis, float bendMin, float bendMax, int32_t type, float length)
    {
        JointAxes axes{};
        axes.m_PostRotation = FrameRotation(direction, bendAxis);
        // The reference pose gives every node the identity rotation, so parent and child space are
        // aligned and one frame serves for both sides of the joint.
        axes.m_PreRotation = axes.m_PostRotation;
        axes.m_Sign = {1, 1, 1, 1};
        // The first two limits are the same for all joints and symmetric; only the third, about
        // the bend axis, comes from the caller.
        axes.m_LimitMin = {-0.6f, -0.9f, bendMin, 0};
        axes.m_LimitMax = {0.6f, 0.9f, bendMax, 0};
        axes.m_BoneLength = length;
        axes.m_AxesType = type;
        m_Axes.push_back(axes);
        m_Nodes.push_back({parentNode, static_cast<int32_t>(m_Axes.size() - 1)});
        positions.push_back(position);
        return static_cast<int32_t>(m_Nodes.size() - 1);
    };
    // Climbs the table until it meets a bone that is kept. In the reduced figure the left upper
    // arm passes its shoulder and the chest and ends at the spine; the hips give -1.
    const auto presentAncestor = [&](int32_t bone)
    {
        int32_t parent = kBones[bone].parent;
        while (parent != -1 && Skipped(options, parent))
            parent = kBones[parent].parent;
        return parent;
    };
    for (const BoneLayout& layout : kBones)
    {
        // Masses are set for skipped bones too, so the rows' total of 81.4 is the same in both
        // figures.
        human.m_BoneMass[layout.bone] = layout.mass;
        // Marks the bone as absent; a bone that is kept gets its node index further down.
        human.m_BoneNodeIndex[layout.bone] = -1;
        if (Skipped(options, layout.bone))
            continue;
        int32_t toward = layout.toward;
        // Follows the chain past skipped bones to the next one present. The reduced spine goes
        // from chest to neck, and as the neck names no target, on to the head, which is 0.5 above
        // the spine.
        while (toward != -1 && Skipped(options, toward))
            toward = kBones[toward].toward == -1 ? kHead : kBones[toward].toward;
        const Vec direction = toward != -1 ? Unit(kBones[toward].position - layout.position) : Unit(layout.direction);
        // The distance to the bone aimed at, such as 0.95 - 0.52 = 0.43 for an upper leg. Bones
        // with a fixed direction have nothing to measure to and get 0.05.
        const double length =
            toward != -1 ? std::sqrt(Dot(kBones[toward].position - layout.position, kBones[toward].position - layout.position)) : 0.05;
        const int32_t parent = presentAncestor(layout.bone);
        // The hips have no human parent and hang from node 0. For other bones the parent's index
        // is already set, thanks to the table's order.
        const int32_t parentNode = parent == -1 ? 0 : human.m_BoneNodeIndex[parent];
        // The head's and neck's frames look along their -y: forward.
        const Vec bend = layout.bone == kHead || layout.bone == kNeck ? Vec{-1, 0, 0} : layout.bendAxis;
        human.m_BoneNodeIndex[layout.bone] =
            addNode(parentNode, layout.position, direction, bend, layout.bendMin, layout.bendMax, layout.axesType, float(length));
    }
    // Phalanges: five fingers of three, finger-major, along the hand's direction.
    const auto addHand = [&](int32_t handBone, double side, HandConstant& hand)
    {
        // Hands are never skipped, so the hand has a node by the time this runs after the loop
        // over the bones. The side is -1 for left and 1 for right, which mirrors both the
        // direction and the bend axis in the way the arms have them.
        const Vec handPosition = kBones[handBone].position;
        const Vec direction = {side, 0, 0};
        const Vec bend = {0, -side, 0};
        for (int32_t f = 0; f < kFingerCount; ++f)
        {
            // The first finger starts nearer the wrist, lower and further forward. The other four
            // start 0.08 out and are spaced 0.02 apart, from z = 0.03 for f = 1 to z = -0.03 for f
            // = 4.
            Vec base = f == 0 ? handPosition + Vec{side * 0.02, -0.01, 0.035} : handPosition + Vec{side * 0.08, 0, 0.03 - 0.02 * (f - 1)};
            int32_t parentNode = human.m_BoneNodeIndex[handBone];
            for (int32_t p = 0; p < kPhalanxCount; ++p)
            {
                const Vec position = base + direction * (0.03 * p);
                // Each joint becomes the parent of the next, so a finger is a chain that starts at
                // the hand.
                parentNode = addNode(parentNode, position, direction, bend, -0.2f, 1.5f, kAxesSwingTwist, 0.03f);
                // For f = 1 and p = 2 the slot is 1 * 3 + 2 = 5, and on the left hand the joint
                // lies at (-0.86, 1.45, 0.03).
                hand.m_HandBoneIndex[f * kPhalanxCount + p] = parentNode;
            }
        }
    };
    addHand(kLeftHand, -1.0, *m_LeftHand);
    addHand(kRightHand, 1.0, *m_RightHand);

    const uint32_t count = static_cast<uint32_t>(m_Nodes.size());
    for (uint32_t i = 0; i < count; ++i)
    {
        // Identifiers start at 1, so they are unique and no node has 0.
        m_NodeIDs.push_back(i + 1);
        const int32_t parent = m_Nodes[i].m_ParentIndex;
        // With all rotations identity and all scales 1, a local translation is simply the
        // difference of two global positions: a lower leg lies at (0, -0.43, 0) from its upper
        // leg.
        const Vec t = parent == -1 ? positions[i] : positions[i] - positions[static_cast<size_t>(parent)];
        m_ReferenceX.push_back({{float(t.x), float(t.y), float(t.z), 0}, {0, 0, 0, 1}, {1, 1, 1, 1}});
    }
    m_Skeleton->m_NodeCount = count;
    // The vectors are handed over only now that they are complete; an earlier push_back could have
    // moved their storage. They must not grow after this point.
    m_Skeleton->m_Nodes.Set(m_Nodes.data());
    m_Skeleton->m_NodeIDs.Set(m_NodeIDs.data());
    m_Skeleton->m_AxesCount = static_cast<uint32_t>(m_Axes.size());
    m_Skeleton->m_Axes.Set(m_Axes.data());
    m_ReferencePose->m_Count = count;
    m_ReferencePose->m_X.Set(m_ReferenceX.data());

    human.m_HumanSkeleton.Set(m_Skeleton.get());
    human.m_HumanSkeletonPose.Set(m_ReferencePose.get());
    human.m_LeftHandData.Set(m_LeftHand.get());
    human.m_RightHandData.Set(m_RightHand.get());
    human.m_BodyScale = 1.0f;
    human.m_UpperArmTwistFactor = human.m_LowerArmTwistFactor = human.m_UpperLegTwistFactor = human.m_LowerLegTwistFactor = 0.5f;
    human.m_ArmStretchAmount = 0.05f;
    human.m_LegStretchAmount = 0.05f;
    human.m_FootGoalOffset = 0.0f;
    // Both hands were filled above, whatever the options, so both are declared present.
    human.m_HasLeftHand = human.m_HasRightHand = true;
    human.m_HasTranslationDof = false;
}

// The figure is built on the heap and handed to the caller, who keeps it alive for as long as its
// constants are in use.
std::unique_ptr<HumanFigure> WriteHumanFigure(const HumanFigureOptions& options)
{
    return std::make_unique<HumanFigure>(options);
}
} // namespace vorbelt_test
