#pragma once

#include <cstdint>

#include "Runtime/Vorbelt/Blob.h"
#include "Runtime/Vorbelt/Float4.h"
#include "Runtime/Vorbelt/Skeleton.h"

// The fixed human body model that humanoid clips and controllers animate: 24
// bones, 52 body muscles, 20 finger muscles per hand, 7 translation values,
// 4 limb goals and a look-at target.
namespace vorbelt
{
enum HumanBone : int32_t
{
    kHips = 0,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw,
    kHumanBoneCount
};

enum HumanGoal : int32_t
{
    kLeftFootGoal = 0,
    kRightFootGoal,
    kLeftHandGoal,
    kRightHandGoal,
    kHumanGoalCount
};

constexpr int32_t kBodyMuscleCount = 52;
constexpr int32_t kTranslationDofCount = 7;
constexpr int32_t kFingerCount = 5;
constexpr int32_t kPhalanxCount = 3;
constexpr int32_t kFingerDofPerFinger = 4;
constexpr int32_t kHandDofCount = kFingerCount * kFingerDofPerFinger;
constexpr int32_t kHandPhalanxCount = kFingerCount * kPhalanxCount;
constexpr uint32_t kHumanValueNameCount = 155;
constexpr uint32_t kHumanValueNameSlot = 128;

// Per bone, the muscle of its x, y and z rotation axis, -1 for none.
extern const int32_t BoneMuscleTable[kHumanBoneCount][3];
// The bones of the translation values, in their order.
extern const int32_t TranslationDofBones[kTranslationDofCount];
// Per goal: the goal bone, then the limb's top, middle and end bones.
extern const int32_t GoalTable[kHumanGoalCount][4];

const char* GetBoneName(int32_t bone);
const char* GetMuscleName(int32_t muscle);
const char* GetFingerName(int32_t finger);
const char* GetPhalanxName(int32_t phalanx);
// The name of a finger's degree of freedom 0 to 3 ("1 Stretched", ...); finger
// muscle i of a hand is degree i % 4 of finger i / 4. Out of range: "".
const char* GetFingerMuscleName(int32_t degree);

// Per hand, the human skeleton node of each phalanx, finger-major, -1 when
// missing.
struct HandConstant
{
    int32_t m_HandBoneIndex[kHandPhalanxCount];
};

// The avatar's human: its skeleton, reference pose and proportions. Immutable,
// shared by every animator of the avatar.
struct HumanConstant
{
    TRS m_HumanRootX;
    BlobPtr<SkeletonConstant> m_HumanSkeleton;
    BlobPtr<SkeletonPose> m_HumanSkeletonPose;
    BlobPtr<HandConstant> m_LeftHandData;
    BlobPtr<HandConstant> m_RightHandData;
    int32_t m_BoneNodeIndex[kHumanBoneCount];
    float m_BoneMass[kHumanBoneCount];
    float m_BodyScale;
    float m_UpperArmTwistFactor;
    float m_LowerArmTwistFactor;
    float m_UpperLegTwistFactor;
    float m_LowerLegTwistFactor;
    float m_ArmStretchAmount;
    float m_LegStretchAmount;
    float m_FootGoalOffset;
    bool m_HasLeftHand;
    bool m_HasRightHand;
    bool m_HasTranslationDof;
};

// 96 bytes.
struct LimbGoal
{
    TRS m_GoalTRS;
    float m_PositionWeight;
    float m_RotationWeight;
    float m_Pad0[2];
    float4 m_HintPosition;
    float m_HintWeight;
    float m_Pad1[3];
};
static_assert(sizeof(LimbGoal) == 96, "a limb goal is 96 bytes");

// 144 bytes; the four trailing floats are not carried by copies and blends.
struct FingerPose
{
    TRS m_HandX;
    float m_FingerDof[kHandDofCount];
    float m_Extra[4];
};
static_assert(sizeof(FingerPose) == 144, "a finger pose is 144 bytes");

// The human pose that clips, blend trees and layers produce and blend.
struct alignas(16) MusclePose
{
    TRS m_RootX;
    float4 m_LookAtPosition;
    float4 m_LookAtWeight; // clamp, body, head, eyes
    LimbGoal m_Goals[kHumanGoalCount];
    FingerPose m_LeftHand;
    FingerPose m_RightHand;
    float m_BodyDof[kBodyMuscleCount];
    float4 m_TranslationDof[kTranslationDofCount];
};
static_assert(sizeof(MusclePose) == 1072 && alignof(MusclePose) == 16, "a muscle pose is 1,072 bytes, 16-byte aligned");

// 66 bits: 0 the root, 1 to 52 the body muscles, 53 to 56 the goals, 57 and
// 58 the left and right fingers, 59 to 65 the translation values.
struct MusclePoseMask
{
    uint32_t m_Words[3];

    bool Test(uint32_t bit) const { return (m_Words[bit / 32] >> (bit % 32)) & 1u; }
    void Set(uint32_t bit, bool value)
    {
        const uint32_t flag = 1u << (bit % 32);
        m_Words[bit / 32] = value ? (m_Words[bit / 32] | flag) : (m_Words[bit / 32] & ~flag);
    }
};

constexpr uint32_t kMaskRootBit = 0;
constexpr uint32_t kMaskFirstMuscleBit = 1;
constexpr uint32_t kMaskFirstGoalBit = 53;
constexpr uint32_t kMaskLeftFingersBit = 57;
constexpr uint32_t kMaskRightFingersBit = 58;
constexpr uint32_t kMaskFirstTranslationBit = 59;

struct HumanValueIDPair
{
    uint32_t m_Index;
    uint32_t m_ID;
};

// The names under which curves and controller values address the human model,
// in fixed slots, with their CRC-32 identifiers; built once at start-up so no
// string work happens while evaluating.
struct HumanValueNames
{
    char m_Names[kHumanValueNameCount][kHumanValueNameSlot];
    uint32_t m_IDs[kHumanValueNameCount];
    HumanValueIDPair m_SortedIDs[kHumanValueNameCount]; // ascending identifiers
};

// Builds the table; later calls keep the first table. Thread-safe.
void InitHumanValueNames();
// The table; InitHumanValueNames has run.
const HumanValueNames& GetHumanValueNames();
} // namespace vorbelt
