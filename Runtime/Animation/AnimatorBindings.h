#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Vorbelt/Memory.h"

class AnimationClip;
class Animator;
class Transform;
struct TransformHierarchy;
namespace vorbelt
{
struct AvatarConstant;
struct ClipConstant;
struct ControllerConstant;
struct SkeletonConstant;
struct SkeletonPose;
struct TransformValueBinding;
struct TRS;
struct ValueArray;
struct ValueArrayConstant;
} // namespace vorbelt

// Transform curve attributes.
enum TransformAttribute : int32_t
{
    kBindTransformPosition = 1,
    kBindTransformRotation = 2,
    kBindTransformScale = 3,
    kBindTransformEuler = 4,
};

// The running path state: '/' only below the first name.
uint32_t ComputePathHash(uint32_t state, const char* name);

struct VisitedTransform
{
    uint32_t path;
    Transform* transform;
    int32_t skeletonNode;
};
// Depth first, the root first (path 0), children in order.
void WalkTransformHierarchy(Transform& root, uint32_t state, dynamic_array<VisitedTransform>& out);

// The transform whose hierarchy matches the skeleton best, the first of equal
// ones; own when nothing matches or there is no skeleton. With a hierarchy a
// candidate scores the skeleton nodes found below it by path; without one the
// pairs of a direct child and an entry of the node name list.
Transform& FindAvatarRoot(Transform& own, const vorbelt::SkeletonConstant* skeleton, const uint32_t* nodeNames, uint32_t nodeNameCount,
                          bool hasHierarchy);

struct TransformBinding
{
    uint32_t path;
    int32_t attribute;
};

// Where one clip's curves go: per kind the curve offset of each distinct
// binding's value, -1 when the clip does not animate it.
struct ClipBindingMaps
{
    dynamic_array<int16_t> positions{MemLabel::Animation};
    dynamic_array<int16_t> rotations{MemLabel::Animation};
    dynamic_array<int16_t> eulers{MemLabel::Animation};
    dynamic_array<int16_t> eulerOrders{MemLabel::Animation};
    dynamic_array<int16_t> scales{MemLabel::Animation};
    dynamic_array<int16_t> floats{MemLabel::Animation};
    dynamic_array<int16_t> objects{MemLabel::Animation};
    uint32_t sampledCurveCount = 0;
};

// The distinct curve bindings of every clip an Animator can play: animated
// transform bindings first, constant ones after with their values.
struct AnimationSetBindings
{
    dynamic_array<GenericBinding> floatBindings{MemLabel::Animation};
    // Per float binding its float value index, -1 for one without a value.
    dynamic_array<int32_t> floatValueIndices{MemLabel::Animation};
    dynamic_array<GenericBinding> objectBindings{MemLabel::Animation};
    dynamic_array<TransformBinding> transformBindings{MemLabel::Animation};
    uint32_t animatedTransformCount = 0;
    dynamic_array<float> constantValues{MemLabel::Animation};
    dynamic_array<ClipBindingMaps> clipMaps{MemLabel::Animation};
    vorbelt::ValueArrayConstant* layout = nullptr;
    bool hasRootMotion = false;
    // The per-kind index of the built-in name entry 43, or -1.
    int32_t specialValueIndex = -1;
    // A controller's: per parameter of its value constant the float value
    // index whose curve drives it, -1 for a parameter no curve drives.
    dynamic_array<int32_t> parameterCurves{MemLabel::Animation};
};

AnimationSetBindings* CreateAnimationSetBindings(const dynamic_array<AnimationClip*>& clips, vorbelt::memory::Allocator& allocator);
void DestroyAnimationSetBindings(AnimationSetBindings* set, vorbelt::memory::Allocator& allocator);

// Whether a clip samples root motion: the motion or root curves of its
// humanoid curve slots.
bool ClipCarriesRootCurve(const vorbelt::ClipConstant& clip);

// The controller a set is bound for: its constant and its clips by clip index
// (null entries for missing clips).
struct BindingController
{
    const vorbelt::ControllerConstant* constant = nullptr;
    const dynamic_array<AnimationClip*>* clips = nullptr;
};

// The runtime storage of one Animator's values.
struct AnimatorMemory
{
    vorbelt::ValueArrayConstant* layout;
    vorbelt::ValueArray* defaults;
    const AnimationSetBindings* set;
    // Per skeleton node its position, rotation and scale value index (-1 when
    // not animated); null without an avatar skeleton.
    vorbelt::TransformValueBinding* skeletonValueMap;
    uint32_t skeletonNodeCount;
    // With a controller constant: per layer 1 when the layer moves the root;
    // null without one.
    const vorbelt::ControllerConstant* controller;
    uint8_t* rootMotionLayers;
    uint32_t layerCount;
};

// Without a transform hierarchy: a direct child of the avatar root posed from
// a skeleton node.
struct ExposedTransform
{
    Transform* transform;
    int32_t skeletonNode;
    int32_t drivingNode;
};

// One Animator's avatar transforms, made by BindAvatar through the Animator's
// allocator. Bound transforms get destruction listeners that null them here.
struct AvatarBindings
{
    // With a hierarchy, for a human avatar: each skeleton node's transform
    // (null when unbound) and their local pose when bound (identity else).
    uint64_t skeletonNodeCount;
    Transform** skeletonTransforms;
    vorbelt::TRS* defaultPose;
    uint32_t changeMask;     // 3 when a skeleton transform is bound
    InstanceID gameObjectID; // the avatar root's game object
    // Without a hierarchy: the avatar root's direct children posed from a
    // skeleton node.
    uint64_t exposedCount;
    ExposedTransform* exposed;
};

// The avatar root below own, and its skeleton transforms (with a hierarchy) or
// exposed transforms (without); null without an avatar in the optimized mode.
AvatarBindings* CreateAvatarBindings(Transform& own, const vorbelt::AvatarConstant* avatar, bool hasHierarchy,
                                     vorbelt::memory::Allocator& allocator);
void DestroyAvatarBindings(AvatarBindings* bindings, vorbelt::memory::Allocator& allocator);

// One Animator's bound targets; header and arrays are one block aligned to 64.
struct AnimatorGenericBindings
{
    uint64_t transformCount;
    BoundCurve* transforms; // kind = attribute, target = the Transform
    uint64_t floatCount;
    BoundCurve* floats;
    uint64_t objectCount;
    BoundCurve* objects;
    uint32_t changeMask;
    AnimatorMemory* memory;
    uint8_t constantsTrimmed;
    int32_t rootPositionIndex;
    int32_t rootRotationIndex;
    int32_t rootScaleIndex;
    // Without a hierarchy one scale flag per exposed transform of the avatar
    // bindings they were made with.
    uint64_t scaleFlagCount;
    uint8_t* scaleFlags;
    size_t blockSize;
};

// How many transform bindings to keep: the constant ones equal to the current
// pose from the end on are dropped. targets holds one entry per binding.
uint32_t TrimConstantTransformBindings(const AnimationSetBindings& set, const dynamic_array<Transform*>& targets);

// Sets each visited transform's skeleton node: the first node whose
// identifier is its path.
void MatchSkeletonNodes(const vorbelt::SkeletonConstant& skeleton, dynamic_array<VisitedTransform>& visited);
// With a hierarchy, for a human avatar: each skeleton node takes the first
// visited transform of its node, and its local pose becomes the default pose.
void BindSkeletonTransforms(const vorbelt::SkeletonConstant& skeleton, const dynamic_array<VisitedTransform>& visited, AvatarBindings& out,
                            vorbelt::memory::Allocator& allocator);
// Without a hierarchy: the direct children of the avatar root that the
// avatar's node name list names, with their node.
void BindExposedTransforms(Transform& root, const vorbelt::AvatarConstant& avatar, AvatarBindings& out,
                           vorbelt::memory::Allocator& allocator);

// With a hierarchy; root is the avatar root. Bound targets get destruction
// listeners; the defaults are read from the scene.
// avatar (may be null): its skeleton gives the skeleton value map; for a
// human avatar the human bones take no curves.
AnimatorGenericBindings* CreateGenericBindings(Transform& root, const AnimationSetBindings& set, bool allowTrimming,
                                               vorbelt::memory::Allocator& allocator, const vorbelt::AvatarConstant* avatar = nullptr,
                                               const BindingController& controller = {});
// The avatar's default pose, else its skeleton's pose; null without either.
const vorbelt::SkeletonPose* GetAvatarDefaultPose(const vorbelt::AvatarConstant& avatar);

// Without a hierarchy: no transform entries; the float and object curves bind
// on the avatar bindings' exposed transforms, and the transform values reach
// the skeleton through the skeleton value map.
AnimatorGenericBindings* CreateOptimizedGenericBindings(const AnimationSetBindings& set, const vorbelt::AvatarConstant& avatar,
                                                        const AvatarBindings& avatarBindings, vorbelt::memory::Allocator& allocator,
                                                        const BindingController& controller = {});
void DestroyGenericBindings(AnimatorGenericBindings* bindings, vorbelt::memory::Allocator& allocator);
void ReadBindingDefaults(const AnimatorGenericBindings& bindings, vorbelt::ValueArray& defaults);

// The three transform writers below run in jobs: they store without
// notification through the FromJob setters, so every target must have a
// hierarchy, and writers running at the same time must target different
// hierarchies. The owner of the targets flushes their pending flags on the main
// thread.
// Each exposed transform takes its driving node's global transform relative to
// the avatar root pose.
void WriteExposedTransforms(const AnimatorGenericBindings& bindings, const vorbelt::TRS& rootPose, const vorbelt::SkeletonPose& global,
                            const AvatarBindings& avatarBindings);
void WriteTransformBindings(const AnimatorGenericBindings& bindings, const vorbelt::ValueArray& values, const Transform* excluded);
// With a hierarchy: the bound skeleton transforms from the first node on take
// the pose's position and rotation.
void WriteSkeletonTransforms(const AvatarBindings& bindings, const vorbelt::SkeletonPose& pose, int32_t firstNode);
// Whether every transform the three writers above would write lies in the
// hierarchy; avatarBindings may be null.
bool AreTransformTargetsIn(const AnimatorGenericBindings& bindings, const AvatarBindings* avatarBindings,
                           const TransformHierarchy* hierarchy);
bool HasRootTransformBinding(const AnimatorGenericBindings& bindings, bool rootMotionApplied);
void WriteRootTransformBindings(const AnimatorGenericBindings& bindings, const vorbelt::ValueArray& values, Transform& root,
                                bool rootMotionApplied);
void WriteFloatBindings(const AnimatorGenericBindings& bindings, const vorbelt::ValueArray& values);
void WriteObjectBindings(const AnimatorGenericBindings& bindings, const vorbelt::ValueArray& values);
