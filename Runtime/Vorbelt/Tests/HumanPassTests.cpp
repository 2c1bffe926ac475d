/*
 * Drives the human passes of an avatar evaluation on a hand-built humanoid. AvatarRig owns the
 * avatar and the records that the passes share: the muscle pose and its goals in the result, the
 * avatar root and the stored feet in the state, the skeleton poses in the scratch. The single
 * cases fill those records, call one pass and read the outcome back from them. The walk runs the
 * passes in sequence for three loops of a clip: root motion, muscle pose, pivot, root update,
 * solve, IK and retarget. That order matters, because each pass reads what earlier ones left in
 * the shared records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Vorbelt/Avatar.h"
#include "Runtime/Vorbelt/HumanPass.h"
#include "Runtime/Vorbelt/HumanPose.h"
#include "Runtime/Vorbelt/JointDof.h"
#include "Runtime/Vorbelt/PoseToSkeleton.h"
#include "Runtime/Vorbelt/Tests/HumanTestSupport.h"
#include "tools/TestSupport/HumanFigureWriter.h"
#include "tools/TestSupport/VorbeltWriter.h"

namespace humanpass_test
{
using namespace vorbelt;
using human_test::AxisAngle;
using human_test::Distance;
using human_test::Finite;
using human_test::QuatDistance;

// The hand-built humanoid as its own avatar, with every per-animator record.
struct AvatarRig
{
    // The declaration order is the order of initialisation: the allocator and the figure come
    // first because the constructor's later initialisers use them. Members are destroyed in
    // reverse, so both are still alive while the destructor body frees the records.
    memory::VorbeltAllocator allocator{MemLabel::Animation};
    std::unique_ptr<vorbelt_test::HumanFigure> figure;
    AvatarConstant* avatar;
    AvatarFrameInput* input;
    AvatarState* state;
    AvatarScratch* scratch;
    AvatarResult* result;
    ValueArrayConstant* values;

    // The avatar is built from the figure's own skeleton, reference pose and human, so a node
    // index from the figure is used for the avatar's poses too. The scratch and the result are
    // created from the avatar and must follow it.
    explicit AvatarRig(const vorbelt_test::HumanFigureOptions& options = {})
        : figure(vorbelt_test::WriteHumanFigure(options)),
          avatar(NewAvatarConstant(&figure->Skeleton(), &figure->ReferencePose(), nullptr, &figure->Human(), nullptr, -1, TRS::Identity(),
                                   allocator)),
          input(NewAvatarFrameInput(allocator)), state(NewAvatarState(allocator)), scratch(NewAvatarScratch(*avatar, allocator)),
          result(NewAvatarResult(*avatar, false, allocator)), values(CreateValueArrayConstant(kFloatType, 0, allocator))
    {
        // Binding needs both the result and the value array, so it waits for the constructor body,
        // when every member is initialised.
        BindAvatarResultValues(*result, true, *values, allocator);
    }
    ~AvatarRig()
    {
        // The records go before the avatar they were created from, and the value array goes last,
        // after the result that was bound to it.
        FreeAvatarResult(result, allocator);
        FreeAvatarScratch(scratch, allocator);
        FreeAvatarState(state, allocator);
        FreeAvatarFrameInput(input, allocator);
        FreeAvatarConstant(avatar, allocator);
        DestroyValueArrayConstant(values, allocator);
    }
    HumanConstant& Human() { return figure->MutableHuman(); }
    // Local and Global are views of the scratch poses that the passes also work in. A value needed
    // after a later call has to be copied out first.
    SkeletonPose& Local() { return *scratch->m_HumanPoseA; }
    SkeletonPose& Global() { return *scratch->m_HumanPoseB; }
    MusclePose& Pose() { return *result->m_HumanPose; }
    LimbGoal& Goal(int32_t goal) { return Pose().m_Goals[goal]; }
};

TRS At(float x, float y, float z)
{
    TRS out = TRS::Identity();
    out.t = {x, y, z, 0};
    return out;
}

// Takes a snapshot of the transforms, because the pose only refers to storage that the next call
// writes again.
std::vector<TRS> Copy(const SkeletonPose& pose)
{
    return std::vector<TRS>(pose.m_X.Get(), pose.m_X.Get() + pose.m_Count);
}

// Scaling the twist of the forearm must leave the hand's global rotation alone, so whatever the
// joint loses has to reappear in the hand's local rotation. Factor 1 keeps the joint as it was;
// factor 0 takes out the whole x value of 0.6 and leaves y at 0.2.
TEST(PoseToSkeletonTwist, FactorsOneAndZero)
{
    AvatarRig rig;
    const HumanConstant& human = rig.Human();
    const SkeletonConstant& skeleton = rig.figure->Skeleton();
    const int32_t joint = rig.figure->Node(kLeftLowerArm), hand = rig.figure->Node(kLeftHand);
    for (float factor : {1.0f, 0.0f})
    {
        SCOPED_TRACE(factor);
        PoseCopy(rig.figure->ReferencePose(), rig.Local());
        WriteJointDof(skeleton, rig.Local(), {0.6f, 0.2f, 0.0f, 0.0f}, joint);
        WriteJointDof(skeleton, rig.Local(), {0.0f, 0.3f, 0.1f, 0.0f}, hand);
        const std::vector<TRS> before = Copy(rig.Local());
        PoseLocalToGlobal(skeleton, rig.Local(), rig.Global());
        // Copied by value, since the global pose is computed again into the same storage after the
        // scaling.
        const float4 handGlobal = rig.Global().m_X[static_cast<size_t>(hand)].q;
        // The third scratch pose is handed over as working space, which keeps it apart from the
        // two poses being compared.
        ScaleJointTwist(human, rig.Local(), *rig.scratch->m_HumanPoseC, kLeftLowerArm, kLeftHand, factor);
        PoseLocalToGlobal(skeleton, rig.Local(), rig.Global());
        // The hand keeps its orientation either way.
        EXPECT_LT(QuatDistance(rig.Global().m_X[static_cast<size_t>(hand)].q, handGlobal), 1e-5f);
        // Reading the joint back splits its rotation into values again, so the twist in x can be
        // checked separately from the swing in y.
        const float4 dof = ReadJointDof(skeleton, rig.Local(), joint);
        if (factor == 1.0f)
            EXPECT_LT(QuatDistance(rig.Local().m_X[static_cast<size_t>(joint)].q, before[static_cast<size_t>(joint)].q), 1e-5f);
        else
            EXPECT_NEAR(dof.x, 0.0f, 1e-3f);
        EXPECT_NEAR(dof.y, 0.2f, 1e-3f);
    }

    // A joint without axes is left as it is.
    SkeletonNode& node = rig.figure->Skeleton().m_Nodes[static_cast<size_t>(joint)];
    // An axes index of -1 marks a joint without axes. The old index is kept and put back at the
    // end, because the node belongs to the figure's skeleton and not to a copy.
    const int32_t axes = node.m_AxesIndex;
    node.m_AxesIndex = -1;
    PoseCopy(rig.figure->ReferencePose(), rig.Local());
    WriteJointDof(skeleton, rig.Local(), {0.0f, 0.3f, 0.1f, 0.0f}, hand);
    const std::vector<TRS> before = Copy(rig.Local());
    ScaleJointTwist(human, rig.Local(), *rig.scratch->m_HumanPoseC, kLeftLowerArm, kLeftHand, 0.0f);
    // Compared byte for byte: neither the joint nor the hand may change, not even by rounding from
    // a renormalised rotation.
    EXPECT_EQ(std::memcmp(&rig.Local().m_X[static_cast<size_t>(joint)], &before[static_cast<size_t>(joint)], sizeof(TRS)), 0);
    EXPECT_EQ(std::memcmp(&rig.Local().m_X[static_cast<size_t>(hand)], &before[static_cast<size_t>(hand)], sizeof(TRS)), 0);
    node.m_AxesIndex = axes;
}

// Places a muscle pose under a moved and turned root and checks the root, the goals and the
// translated bones. A translation value moves its bone only when the human has the translation
// flag and the figure has the bone.
TEST(PoseToSkeletonApply, BodyScaleAndTranslationValues)
{
    // Index 0 moves the spine. Index 1 belongs to the chest, which the reduced figure lacks, so
    // that row expects the value to be passed over without moving the spine instead.
    struct Row
    {
        const char* name;
        bool reduced;
        bool hasTranslation;
        float bodyScale;
        int32_t translation; // index given 0.1 in y, -1 for none
        bool spineMoves;
    } rows[] = {
        {"plain", false, false, 1.0f, -1, false},
        {"values without the flag", false, false, 1.0f, 0, false},
        {"spine value", false, true, 1.0f, 0, true},
        {"scaled spine value", false, true, 2.0f, 0, true},
        {"missing chest skipped", true, true, 1.0f, 1, false},
    };
    std::vector<TRS> plainLocal;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The braces build the figure's options, whose first member asks for the reduced skeleton.
        AvatarRig rig({row.reduced});
        HumanConstant& human = rig.Human();
        human.m_BodyScale = row.bodyScale;
        human.m_HasTranslationDof = row.hasTranslation;
        MusclePose source;
        // Gives every field a defined start, so that only the values set below differ from the
        // defaults.
        InitMusclePose(source);
        source.m_RootX = At(0.0f, 1.0f, 0.5f);
        source.m_Goals[kLeftHandGoal].m_GoalTRS = At(-0.7f, 1.4f, 0.0f);
        source.m_Goals[kLeftFootGoal].m_GoalTRS = At(-0.1f, 0.1f, 0.0f);
        if (row.translation >= 0)
            source.m_TranslationDof[row.translation] = {0.0f, 0.1f, 0.0f, 0.0f};
        // The root transform both moves and turns, so a translation applied before the rotation
        // would give a different result.
        TRS x = At(3.0f, 0.0f, 0.0f);
        x.q = AxisAngle(0, 1, 0, 0.5f);
        MusclePose out;
        InitMusclePose(out);
        ApplyHumanPoseToSkeleton(human, source, nullptr, x, out, rig.Local(), rig.Global());

        // The body scale comes first, then the rotation, then the offset. With scale 2 the root
        // (0, 1, 0.5) becomes (0, 2, 1) before it is turned and moved by 3 in x; the offset of 3
        // is not scaled.
        const float4 root = human_test::Rotate(x.q, {0.0f, row.bodyScale, 0.5f * row.bodyScale, 0.0f});
        EXPECT_LT(Distance(out.m_RootX.t, {3.0f + root.x, root.y, root.z, 0}), 1e-5f);
        const float4 hand = human_test::Rotate(x.q, {-0.7f * row.bodyScale, 1.4f * row.bodyScale, 0.0f, 0.0f});
        EXPECT_LT(Distance(out.m_Goals[kLeftHandGoal].m_GoalTRS.t, {3.0f + hand.x, hand.y, hand.z, 0}), 1e-5f);
        // The foot goal moves back along its rotation by the foot's length.
        const JointAxes* footAxes = GetJointAxes(rig.figure->Skeleton(), rig.figure->Node(kLeftFoot));
        // The goal has no rotation of its own, so the foot's length is taken off along x. It is
        // subtracted after the scaling: with scale 2 the x value is -0.2 minus the unscaled
        // length.
        const float4 foot = human_test::Rotate(x.q, {-0.1f * row.bodyScale - footAxes->m_BoneLength, 0.1f * row.bodyScale, 0.0f, 0.0f});
        EXPECT_LT(Distance(out.m_Goals[kLeftFootGoal].m_GoalTRS.t, {3.0f + foot.x, foot.y, foot.z, 0}), 1e-5f);
        // The skeleton's first node receives the very transform that is written to the output
        // root, hence the exact comparison.
        EXPECT_EQ(std::memcmp(&rig.Local().m_X[0], &out.m_RootX, sizeof(TRS)), 0);

        // The reference pose is not scaled: a bone away from the hips and the
        // translated ones keeps its reference local.
        const size_t head = static_cast<size_t>(rig.figure->Node(kHead));
        EXPECT_LT(Distance(rig.Local().m_X[head].t, rig.figure->ReferencePose().m_X[head].t), 1e-6f);
        const size_t spine = static_cast<size_t>(rig.figure->Node(kSpine));
        // Only the length of the move is compared, so the direction of the parent's axes does not
        // matter. A value of 0.1 with body scale 2 gives 0.2.
        const float moved = Distance(rig.Local().m_X[spine].t, rig.figure->ReferencePose().m_X[spine].t);
        if (row.spineMoves)
            EXPECT_NEAR(moved, 0.1f * row.bodyScale, 1e-4f);
        else
            EXPECT_LT(moved, 1e-6f);
        for (uint32_t i = 0; i < rig.Local().m_Count; ++i)
            EXPECT_TRUE(Finite(rig.Local().m_X[i].t) && Finite(rig.Local().m_X[i].q));
    }
}

// Runs the IK pass first without weights, where it only stores the feet, places the root and on
// request fills in the hints, and then with a weighted foot goal, where the solver has to move the
// leg.
TEST(HumanPassCases, IKActiveTestAndStoredFeet)
{
    for (bool hints : {false, true})
    {
        SCOPED_TRACE(hints);
        AvatarRig rig;
        PoseCopy(rig.figure->ReferencePose(), rig.Local());
        // A value of 99 no real node would have marks the global pose, so it can be seen
        // afterwards whether the pass wrote to it.
        for (uint32_t i = 0; i < rig.Global().m_Count; ++i)
            rig.Global().m_X[i] = At(99.0f, 0.0f, 0.0f);
        rig.Pose().m_RootX = At(0.0f, 1.0f, 0.0f);
        rig.Goal(kLeftFootGoal).m_GoalTRS = At(-0.1f, 0.05f, 0.2f);
        rig.Goal(kRightFootGoal).m_GoalTRS = At(0.1f, 0.05f, -0.2f);
        HumanPassIK(*rig.avatar, *rig.result, *rig.state, *rig.scratch, hints);
        // Without weights the solver and (without hints) the global pose are skipped.
        EXPECT_EQ(rig.Global().m_X[3].t.x == 99.0f, !hints);
        // Hint positions are filled in only when they are asked for, and that needs the global
        // pose; this is why both checks follow the same flag.
        EXPECT_EQ(rig.Goal(kLeftHandGoal).m_HintPosition.x != 0.0f, hints);
        // The stored feet are the goals themselves, kept even though no goal has a weight. The
        // opposite signs in z show that left and right are not mixed up.
        EXPECT_EQ(rig.state->m_LeftFootX.t.z, 0.2f);
        EXPECT_EQ(rig.state->m_RightFootX.t.z, -0.2f);
        // The pass copies the pose's root into node 0 in both cases, replacing the reference
        // value.
        EXPECT_EQ(std::memcmp(&rig.Local().m_X[0], &rig.Pose().m_RootX, sizeof(TRS)), 0);
    }

    // A weight makes the pose active: the solver moves the foot to its goal
    // and every weight ends cleared.
    AvatarRig rig;
    PoseCopy(rig.figure->ReferencePose(), rig.Local());
    // The pass writes this root into node 0, so it has to be set for the solver to work from a
    // known place.
    rig.Pose().m_RootX = TRS::Identity();
    PoseLocalToGlobal(rig.figure->Skeleton(), rig.Local(), rig.Global());
    const size_t foot = static_cast<size_t>(rig.figure->Node(kLeftFoot));
    // A copy, because the global pose is rebuilt before the distance is measured again.
    TRS goal = rig.Global().m_X[foot];
    // The goal lies 0.2 forward and 0.2 up, about 0.283 from the foot. Three quarters of that, the
    // limit below, is about 0.212.
    goal.t.z += 0.2f;
    goal.t.y += 0.2f;
    rig.Goal(kLeftFootGoal).m_GoalTRS = goal;
    rig.Goal(kLeftFootGoal).m_PositionWeight = 1.0f;
    const float before = Distance(rig.Global().m_X[foot].t, goal.t);
    // Set to something other than zero so that the clearing of the look-at weight can be seen as
    // well.
    rig.Pose().m_LookAtWeight = {0.5f, 0, 0, 0};
    HumanPassIK(*rig.avatar, *rig.result, *rig.state, *rig.scratch, false);
    // The solver's outcome is read from the local pose, so the globals have to be computed again
    // before measuring.
    PoseLocalToGlobal(rig.figure->Skeleton(), rig.Local(), rig.Global());
    EXPECT_LT(Distance(rig.Global().m_X[foot].t, goal.t), 0.75f * before);
    EXPECT_EQ(rig.Goal(kLeftFootGoal).m_PositionWeight, 0.0f);
    EXPECT_EQ(rig.Pose().m_LookAtWeight.x, 0.0f);
}

// Checks when a foot is held at its stored place and when it may follow its goal. Holding needs
// stabilising switched on, an earlier evaluation and a time step above zero; if one of these is
// missing the goal passes unchanged.
TEST(HumanPassCases, FeetPassLimits)
{
    // The goal is 0.05 forward and turned by 0.1 radians. Position and rotation are limited
    // separately: the slow foot with speeds 0.12 and 0 still reaches z = 0.05 while its turn is
    // held.
    struct Row
    {
        const char* name;
        bool stabilize, firstEval;
        float deltaTime;
        float footSpeedT, footSpeedQ;
        float expectedZ; // of the limited goal; the turn is held when speedQ is 0
        bool turnHeld;
    } rows[] = {
        {"stabilising off", false, false, 1.0f, 0.0f, 0.0f, 0.05f, false},
        {"first evaluation", true, true, 1.0f, 0.0f, 0.0f, 0.05f, false},
        {"zero step", true, false, 0.0f, 0.0f, 0.0f, 0.05f, false},
        {"speeds at their floors", true, false, 1.0f, 0.1f, 0.17453292f, 0.0f, true},
        {"moving foot", true, false, 1.0f, 0.2f, 0.5f, 0.05f, false},
        {"slow foot", true, false, 1.0f, 0.12f, 0.0f, 0.05f, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AvatarRig rig;
        // Without an offset the goal's position is changed by the limiting alone; the offset has
        // its own cases below.
        rig.Human().m_FootGoalOffset = 0.0f;
        rig.input->m_StabilizeFeet = row.stabilize;
        rig.input->m_DeltaTime = row.deltaTime;
        rig.state->m_FirstEval = row.firstEval;
        // The stored foot is the identity, so a fully held goal comes out at z = 0 with no
        // rotation.
        rig.state->m_LeftFootX = TRS::Identity();
        rig.result->m_RootMotion->m_LeftFootSpeedT = row.footSpeedT;
        rig.result->m_RootMotion->m_LeftFootSpeedQ = row.footSpeedQ;
        TRS goal = At(0.0f, 0.0f, 0.05f);
        goal.q = AxisAngle(0, 1, 0, 0.1f);
        rig.Goal(kLeftFootGoal).m_GoalTRS = goal;
        FeetPass(kLeftFootPass, *rig.avatar, *rig.input, *rig.state, *rig.scratch, *rig.result);
        const TRS& out = rig.Goal(kLeftFootGoal).m_GoalTRS;
        // The pass gives the foot goal full weights in every row, whether or not it limits
        // anything.
        EXPECT_EQ(rig.Goal(kLeftFootGoal).m_PositionWeight, 1.0f);
        EXPECT_EQ(rig.Goal(kLeftFootGoal).m_RotationWeight, 1.0f);
        EXPECT_NEAR(out.t.z, row.expectedZ, 1e-5f);
        // The two rotations are clearly apart for this tolerance: a turn of 0.1 radians against
        // none gives 1 - cos(0.05), about 0.00125.
        EXPECT_LT(QuatDistance(out.q, row.turnHeld ? float4{0, 0, 0, 1} : goal.q), 1e-6f);
        EXPECT_TRUE(Finite(out.t) && Finite(out.q));
    }

    // The goal offset moves the foot sideways in its own frame, scaled by the
    // avatar's x and z scale, never up.
    for (int32_t foot : {kLeftFootPass, kRightFootPass})
    {
        AvatarRig rig;
        rig.Human().m_FootGoalOffset = 0.1f;
        rig.Human().m_BodyScale = 2.0f;
        // The factors multiply: an offset of 0.1, a body scale of 2 and an avatar scale of 3 give
        // the 0.6 expected below.
        rig.state->m_AvatarX.s = {3, 3, 3, 1};
        const int32_t goalIndex = foot == kLeftFootPass ? kLeftFootGoal : kRightFootGoal;
        TRS goal = At(0.0f, 0.5f, 0.0f);
        // A quarter turn about y carries the foot's own z axis onto the x axis, so the sideways
        // move is seen in x, with opposite signs for the two feet.
        goal.q = AxisAngle(0, 1, 0, 1.5707964f);
        rig.Goal(goalIndex).m_GoalTRS = goal;
        FeetPass(foot, *rig.avatar, *rig.input, *rig.state, *rig.scratch, *rig.result);
        const TRS& out = rig.Goal(goalIndex).m_GoalTRS;
        EXPECT_NEAR(out.t.x, foot == kLeftFootPass ? -0.6f : 0.6f, 1e-5f);
        EXPECT_NEAR(out.t.z, 0.0f, 1e-5f);
        // An exact comparison: the height is not touched at all, although the avatar scale in y is
        // 3 too.
        EXPECT_EQ(out.t.y, 0.5f);
    }
}

// The solve pass places goals and root under the avatar's root and resets the weights left in the
// pose. With the feet pass on, the foot goals end with weight 1 instead of 0.
TEST(HumanPassCases, SolveWithAndWithoutTheFeetPass)
{
    for (bool feet : {false, true})
    {
        SCOPED_TRACE(feet);
        AvatarRig rig;
        rig.input->m_FeetPass = feet;
        InitMusclePose(*rig.result->m_HumanPoseBase);
        rig.Pose().m_Goals[kLeftFootGoal].m_GoalTRS = At(-0.1f, 0.1f, 0.0f);
        // Half weights differ from both possible outcomes, 0 and 1, so a weight that is merely
        // left over would fail either way.
        rig.Pose().m_Goals[kLeftFootGoal].m_PositionWeight = 0.5f;
        rig.Pose().m_Goals[kRightHandGoal].m_HintWeight = 0.5f;
        rig.Pose().m_LookAtWeight = {1, 1, 1, 1};
        rig.state->m_AvatarX = At(0.0f, 0.0f, 2.0f);
        HumanPassSolve(*rig.avatar, *rig.input, *rig.result, *rig.state, *rig.scratch, false);
        const JointAxes* footAxes = GetJointAxes(rig.figure->Skeleton(), rig.figure->Node(kLeftFoot));
        // The goal takes the avatar's offset of 2 in z and moves back by the foot's length in x,
        // as the goal's rotation is the identity.
        EXPECT_LT(Distance(rig.Goal(kLeftFootGoal).m_GoalTRS.t, {-0.1f - footAxes->m_BoneLength, 0.1f, 2.0f, 0}), 1e-5f);
        EXPECT_EQ(rig.Goal(kLeftFootGoal).m_PositionWeight, feet ? 1.0f : 0.0f);
        EXPECT_EQ(rig.Goal(kRightFootGoal).m_RotationWeight, feet ? 1.0f : 0.0f);
        // Hand hints and the look-at weight are cleared whether or not the feet pass runs.
        EXPECT_EQ(rig.Goal(kRightHandGoal).m_HintWeight, 0.0f);
        EXPECT_EQ(rig.Pose().m_LookAtWeight.w, 0.0f);
        EXPECT_LT(Distance(rig.Local().m_X[0].t, {0, 0, 2, 0}), 1e-6f);
    }
}

// Moves the avatar root between the solve and the retarget. The avatar's first node must follow
// the new root while the human's bones stay where the solve put them, so the nodes between have to
// absorb the difference.
TEST(HumanPassCases, RetargetPlacesTheHumanUnderTheAvatarRoot)
{
    AvatarRig rig;
    MusclePose& pose = rig.Pose();
    // Two bent joints take the pose away from its defaults, so that the comparison covers rotated
    // bones as well.
    pose.m_BodyDof[18] = 0.4f;
    pose.m_BodyDof[39] = 0.3f;
    rig.state->m_AvatarX = At(0.0f, 0.0f, 0.5f);
    HumanPassSolve(*rig.avatar, *rig.input, *rig.result, *rig.state, *rig.scratch, true);
    std::vector<TRS> human(rig.Local().m_Count);
    // The pose only refers to the vector's storage, so the vector is sized first and has to
    // outlive it. Storage outside the scratch also keeps the solved positions out of the
    // retarget's reach.
    SkeletonPose humanGlobal{rig.Local().m_Count, {}};
    humanGlobal.m_X.Set(human.data());
    PoseLocalToGlobal(rig.figure->Skeleton(), rig.Local(), humanGlobal);
    // The avatar root moves on; the human keeps its placement under the parent.
    rig.state->m_AvatarX = At(1.0f, 0.0f, 0.0f);
    HumanPassRetarget(*rig.avatar, *rig.result, *rig.state, *rig.scratch);
    const SkeletonPose& avatarPose = *rig.result->m_AvatarPose;
    EXPECT_LT(Distance(avatarPose.m_X[0].t, {1, 0, 0, 0}), 1e-6f);
    std::vector<TRS> avatar(avatarPose.m_Count);
    SkeletonPose avatarGlobal{avatarPose.m_Count, {}};
    avatarGlobal.m_X.Set(avatar.data());
    PoseLocalToGlobal(rig.figure->Skeleton(), avatarPose, avatarGlobal);
    // Hips, a foot, a hand and the head cover the start of the hierarchy and the ends of different
    // branches.
    for (int32_t bone : {kHips, kLeftFoot, kRightHand, kHead})
    {
        const size_t node = static_cast<size_t>(rig.figure->Node(bone));
        EXPECT_LT(Distance(avatar[node].t, human[node].t), 1e-5f) << bone;
    }
}

// The straight walk: root 1.2 forward per one-second loop at a height of 0.9,
// each foot planted for half the loop while the other swings 1.2 ahead.
struct WalkClip
{
    // Thirty samples a second over one second, with both ends included: 0 to 30 makes 31.
    static constexpr uint32_t kFrames = 31;
    // The blob holds the clip's memory, so the pointer below is valid only while this object
    // lives.
    vorbelt_test::VorbeltBlob blob;
    ClipConstant* clip;

    // Foot positions are relative to the root, so a planted foot moves back as fast as the root
    // moves on. For the left foot 1.2t + 0.3 - 1.2t stays at 0.3 up to t = 0.5, then rises to 1.5
    // at t = 1. Both branches give -0.3 at t = 0.5, so there is no jump.
    static void Values(float t, float* out)
    {
        const float planted = t <= 0.5f;
        const float left = planted ? 0.3f - 1.2f * t : -0.9f + 1.2f * t;
        const float right = planted ? -0.3f + 1.2f * t : 0.9f - 1.2f * t;
        // Three groups of seven, each a position followed by a rotation: root, left foot, right
        // foot. The rotations are all the identity.
        const float v[21] = {0, 0.9f, 1.2f * t, 0, 0, 0, 1, -0.1f, -0.85f, left, 0, 0, 0, 1, 0.1f, -0.85f, right, 0, 0, 0, 1};
        std::copy(v, v + 21, out);
    }

    WalkClip()
    {
        vorbelt_test::ClipDescription description;
        description.looping = true;
        description.denseFrameCount = kFrames;
        description.denseCurveCount = 21;
        description.denseSampleRate = 30.0f;
        description.denseSamples.resize(kFrames * 21);
        for (uint32_t f = 0; f < kFrames; ++f)
            Values(static_cast<float>(f) / 30.0f, &description.denseSamples[f * 21]);
        // The values at both ends of the loop give its change per cycle. Only the root's z
        // differs, 0 against 1.2; the feet return to 0.3 and -0.3 relative to the root.
        float start[21], stop[21];
        Values(0.0f, start);
        Values(1.0f, stop);
        for (uint32_t c = 0; c < 21; ++c)
            description.valueDeltas.push_back({start[c], stop[c]});
        blob = vorbelt_test::WriteClip(description);
        // Taken after the blob has been assigned. The const is cast away only to fill in the curve
        // indices.
        clip = const_cast<ClipConstant*>(&blob.Root<ClipConstant>());
        // The slots follow the order of the human value names: slot 7 is RootT.x for curve 0, and
        // slot 27 is RightFootQ.w for curve 20.
        for (uint32_t k = 0; k < 21; ++k)
            clip->m_HumanCurveIndex[7 + k] = static_cast<int32_t>(k);
    }
};

// Includes the state that is carried into the next frame, where a single value that is not finite
// would spread through all later frames.
bool AllFinite(const AvatarRig& rig)
{
    const RootMotionOutput& m = *rig.result->m_RootMotion;
    bool finite = Finite(rig.state->m_AvatarX.t) && Finite(rig.state->m_AvatarX.q) && Finite(rig.state->m_Pivot) &&
                  std::isfinite(rig.state->m_PivotWeight) && Finite(rig.state->m_LeftFootX.t) && Finite(rig.state->m_RightFootX.t) &&
                  Finite(m.m_Velocity) && Finite(m.m_TurnVelocity) && std::isfinite(m.m_LeftFootSpeedT) &&
                  Finite(rig.scratch->m_AvatarDeltaX.t);
    for (uint32_t i = 0; i < rig.result->m_AvatarPose->m_Count; ++i)
        finite = finite && Finite(rig.result->m_AvatarPose->m_X[i].t) && Finite(rig.result->m_AvatarPose->m_X[i].q);
    for (const LimbGoal& goal : rig.result->m_HumanPose->m_Goals)
        finite = finite && Finite(goal.m_GoalTRS.t) && Finite(goal.m_GoalTRS.q);
    return finite;
}

// Plays the clip for three seconds and checks the distance walked, the planted feet and that all
// values stay finite. The state is carried from frame to frame as the avatar root and the stored
// feet, so an error in one step adds up in the final distance.
TEST(HumanPassWalk, TheHandBuiltHumanoidWalksTheClipsDistancePerLoop)
{
    AvatarRig rig;
    rig.Human().m_BodyScale = 1.25f;
    WalkClip walk;
    const ClipConstant& clip = *walk.clip;
    ClipMemory* cache = CreateClipMemory(*clip.m_Curves, ClipCurveCount(clip), rig.allocator);
    // Root motion is the change between two samples, so the previous and the current time each
    // need a buffer.
    ClipSampleBuffer* previous = NewClipSampleBuffer(*clip.m_Curves, rig.allocator);
    ClipSampleBuffer* current = NewClipSampleBuffer(*clip.m_Curves, rig.allocator);
    // The clip lasts one second, so seconds serve directly as normalized time. The clip loops, so
    // a time of 2.5 samples it at 0.5.
    const auto sample = [&](ClipSampleBuffer& buffer, float normalizedTime)
    {
        float cycleTime, cycles;
        const ClipTime time = ComputeClipTime(clip.m_Looping, cycleTime, cycles, normalizedTime < 0.0f, normalizedTime, clip.m_StartTime,
                                              clip.m_StopTime, clip.m_CycleOffset, 1.0f);
        SampleClipCurves(*clip.m_Curves, *cache, buffer, time.m_Time);
    };
    rig.input->m_StabilizeFeet = true;
    rig.input->m_FeetPass = true;
    rig.scratch->m_IKPassRequested = true;
    const float start = rig.state->m_AvatarX.t.z;
    float4 lastLeft = {0, 0, 0, 0}, lastRight = {0, 0, 0, 0};
    int plantedFrames = 0;
    // Frame 0 is a zero step, then three loops at 60 frames a second.
    for (int frame = 0; frame <= 180; ++frame)
    {
        // Frame 0 has equal times and so a step of zero. The 180 frames after it cover 180 / 60 =
        // 3 seconds.
        const float before = frame == 0 ? 0.0f : static_cast<float>(frame - 1) / 60.0f;
        const float now = static_cast<float>(frame) / 60.0f;
        rig.input->m_DeltaTime = now - before;
        sample(*previous, before);
        sample(*current, now);
        const ClipTimeInput time{now, before, 1.0f, false, 0.0f, false, false};
        RootMotionOutput& motion = *rig.result->m_RootMotion;
        // Root motion comes before the pose, because ClipHumanPose is given the motion record that
        // this call fills.
        ComputeClipRootMotion(clip, time, *previous, *current, motion, true);
        ClipHumanPose(clip, time, *current, motion, *rig.result->m_HumanPose, nullptr);
        ApplyFeetPivot(*rig.avatar, *rig.input, *rig.state, *rig.scratch, *rig.result);
        // Moves the avatar root, and must come before the solve, which places the goals and the
        // human under that root.
        ApplyRootMotion(*rig.avatar, *rig.result, *rig.state);
        HumanPassSolve(*rig.avatar, *rig.input, *rig.result, *rig.state, *rig.scratch, true);
        HumanPassIK(*rig.avatar, *rig.result, *rig.state, *rig.scratch, rig.scratch->m_HintsRequested);
        HumanPassRetarget(*rig.avatar, *rig.result, *rig.state, *rig.scratch);
        // Called last, so that every pass of the frame still sees the flag. A step of zero leaves
        // it set, which the check on frame 0 relies on.
        ClearFirstEval(*rig.state, rig.input->m_DeltaTime);
        ASSERT_TRUE(AllFinite(rig)) << frame;
        if (frame == 0)
        {
            EXPECT_TRUE(rig.state->m_FirstEval);
            EXPECT_EQ(rig.state->m_AvatarX.t.z, start);
        }
        // From frame 2 on, both compared positions come from frames with a time step above zero.
        if (frame >= 2)
        {
            // The references read the stored positions directly; they are used up before the last
            // positions are overwritten at the end of the frame.
            const struct
            {
                float speed;
                const float4& was;
                const float4& is;
            } feet[] = {{motion.m_LeftFootSpeedT, lastLeft, rig.state->m_LeftFootX.t},
                        {motion.m_RightFootSpeedT, lastRight, rig.state->m_RightFootX.t}};
            for (const auto& foot : feet)
                if (foot.speed < 1e-4f)
                {
                    // Counted so that the test cannot pass by never finding a planted foot. With
                    // 179 frames compared and about one foot planted in each, some 179 are
                    // expected, and 150 leaves room for the changes of foot.
                    ++plantedFrames;
                    EXPECT_LT(Distance(foot.was, foot.is), 1e-3f) << frame;
                }
        }
        // Updated after the comparison; doing it earlier would compare each foot with itself.
        lastLeft = rig.state->m_LeftFootX.t;
        lastRight = rig.state->m_RightFootX.t;
    }
    EXPECT_FALSE(rig.state->m_FirstEval);
    EXPECT_GT(plantedFrames, 150);
    // Three loops of 1.2 make 3.6, and the body scale of 1.25 turns that into 4.5.
    EXPECT_NEAR(rig.state->m_AvatarX.t.z - start, 3.6f * 1.25f, 1e-4f);
    EXPECT_NEAR(rig.state->m_AvatarX.t.x, 0.0f, 1e-4f);
    FreeClipSampleBuffer(current, rig.allocator);
    FreeClipSampleBuffer(previous, rig.allocator);
    FreeClipCache(cache, rig.allocator);
}
} // namespace humanpass_test
