#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Strings/EngineString.h"
#include "Runtime/Threads/AtomicNode.h"

class Object;
// A node of the director's playable graph (Runtime/Director).
class Playable;

// What a playable handle points at: a link of the director's lock-free free
// list, a version and the playable. The director gives a playable its record on
// its first handle and never frees it while the engine runs: destroying the
// playable through a script moves the version on, so that every copy of an old
// handle reads as stale instead of reaching freed memory.
struct PlayableHandleRecord : AtomicNode
{
    uint32_t version = 0;
    Playable* playable = nullptr;
};

// A handle as scripts hold it (the managed Playable), passed by address.
struct PlayableHandle
{
    PlayableHandleRecord* record = nullptr;
    uint32_t version = 0;

    bool IsValid() const { return record != nullptr && record->version == version; }
};
static_assert(sizeof(PlayableHandle) == 16, "a playable handle crosses as 16 bytes");

// A playable's permission flags: what scripts may not do to it.
enum PlayablePermissionFlags : uint32_t
{
    kPlayableCannotChangeInputs = 1u << 0,
    kPlayableCannotSetWeights = 1u << 1,
    kPlayableCannotDestroy = 1u << 2,
};

// The error kinds of an animator's parameter operations.
enum AnimatorParameterResult : int32_t
{
    kAnimatorParameterSuccess = 1,
    kAnimatorParameterTypeMismatch = 2,
    kAnimatorParameterDoesNotExist = 4,
    kAnimatorNoValidGraph = 64,
};

// What the internal calls of the animator and the playables need of the
// animation module: the animator's controller and triggers, and the playable
// graph. The module installs its own; the defaults stand for a player without
// one: no controller, no graph, no playable is ever made. The hash of names is
// a fixed function and answers without a module. Animators, whose class is
// not built yet, come as Object. Main thread.
class AnimationServices
{
public:
    virtual ~AnimationServices() = default;

    // ---- Animator ----

    virtual Object* GetRuntimeAnimatorController(Object& /*animator*/) { return nullptr; }
    // The CRC-32 of the name's UTF-8 bytes up to the first zero byte; 0 for
    // null.
    virtual int32_t StringToHash(ScriptingStringPtr name);
    // Set or reset the trigger on every controller playable of the animator;
    // an AnimatorParameterResult.
    virtual int32_t SetTrigger(Object& /*animator*/, int32_t /*nameHash*/) { return kAnimatorNoValidGraph; }
    virtual int32_t ResetTrigger(Object& /*animator*/, int32_t /*nameHash*/) { return kAnimatorNoValidGraph; }
    // Logs the message of an error kind, for example
    // "Parameter '%s' does not exist." for kAnimatorParameterDoesNotExist.
    virtual void ReportParameterError(Object& /*animator*/, int32_t /*kind*/, const EngineString& /*name*/) {}

    // ---- Playables ----

    // PlayablePermissionFlags.
    virtual uint32_t GetPermissionFlags(const Playable&) { return 0; }
    virtual int32_t GetInputCount(const Playable&) { return 0; }
    virtual int32_t GetOutputCount(const Playable&) { return 0; }
    // The playable connected at an index below the count; null when the port is
    // not connected.
    virtual Playable* GetInput(const Playable&, int32_t /*index*/) { return nullptr; }
    virtual Playable* GetOutput(const Playable&, int32_t /*index*/) { return nullptr; }
    virtual float GetInputWeight(const Playable&, int32_t /*index*/) { return 0.0f; }
    // The playable's handle record, made on first use.
    virtual PlayableHandleRecord* GetHandleRecord(Playable&) { return nullptr; }

    virtual int32_t GetPlayState(const Playable&) { return 0; }
    virtual void SetPlayState(Playable&, int32_t /*state*/) {}
    virtual double GetTime(const Playable&) { return 0.0; }
    virtual void SetTime(Playable&, double /*time*/) {}
    virtual double GetDuration(const Playable&) { return 0.0; }
    virtual void SetDuration(Playable&, double /*duration*/) {}

    // A new playable of the kind in memory of the label (the generic mixer is
    // kind 3); null when none can be made.
    virtual Playable* CreatePlayable(MemoryLabel /*label*/, int32_t /*kind*/) { return nullptr; }
    // Destroys the playable; its handle record stays, and the caller moves its
    // version on.
    virtual void Destroy(Playable&) {}
    // Connects the source (null for none) to the target's input; logs
    // "Cannot connect output %d, it is already connected" and answers false
    // when the output is taken.
    virtual bool Connect(Playable* /*source*/, Playable& /*target*/, int32_t /*sourceOutputPort*/, int32_t /*targetInputPort*/)
    {
        return false;
    }
    // Logs "Attempt to disconnect invalid input (%d)" for a port that is no input.
    virtual void Disconnect(Playable&, int32_t /*inputPort*/) {}
    virtual void SetInputWeight(Playable&, int32_t /*index*/, float /*weight*/) {}
    // A new managed playable of the class holding the playable's handle; null
    // when the playable is not of that class.
    virtual ScriptingObjectPtr CastTo(Playable&, ScriptingClassPtr /*klass*/) { return nullptr; }

    // The handle given for "no playable": no record, version 10.
    virtual PlayableHandle GetNullHandle() { return {nullptr, 10}; }
};

// The installed AnimationServices or the default; null restores the default;
// the default answers as an engine without the provider. Main thread.
AnimationServices& GetAnimationServices();
void SetAnimationServices(AnimationServices* services);
bool IsDefaultAnimationServices();

// ---- Animation bindings --------------------------------------------------------

// One animated value as the animation module binds it: the object that owns the
// property and the attribute identifier, the CRC-32 of the property's name.
struct AnimationBindingRecord
{
    Object* targetObject = nullptr;
    uint32_t attributeID = 0;
};

class IAnimationBinding;

// What one curve of a clip animates, by hashes only. 16 bytes as the clips
// store it.
struct GenericBinding
{
    uint32_t path = 0;      // CRC-32 of the transform path below the avatar root
    uint32_t attribute = 0; // CRC-32 of the property path; 1-4 for transform curves
    int32_t script = 0;     // the MonoScript of a class-114 curve
    uint16_t classID = 0;
    uint8_t customType = 0;  // a registered custom binding index, 0 for plain fields
    uint8_t isPPtrCurve = 0; // animates an object reference
};
static_assert(sizeof(GenericBinding) == 16, "a generic binding is 16 bytes");

// The bound target of one float or object curve of an Animator. All zero is
// unbound and skipped by every operation.
struct BoundCurve
{
    void* targetPtr = nullptr;
    int32_t targetType = 0;
    IAnimationBinding* customBinding = nullptr;
    Object* targetObject = nullptr;
    // The curve's attribute, for custom bindings that serve several properties.
    uint32_t attribute = 0;
};

// A property that the animation module drives through code instead of writing
// a plain field. A module creates one binding per class at class initialisation,
// when the animation module is present, and registers it under its binding
// kind. Main thread only.
class IAnimationBinding
{
public:
    virtual float GetFloatValue(const AnimationBindingRecord& bound) const = 0;
    virtual void SetFloatValue(const AnimationBindingRecord& bound, float value) const = 0;
    virtual void SetPPtrValue(const AnimationBindingRecord& bound, int32_t instanceID) const = 0;
    virtual int32_t GetPPtrValue(const AnimationBindingRecord& bound) const = 0;
    // Fills the record's attribute identifier when the binding animates the
    // named attribute; 1 when bound, else 0.
    virtual int32_t BindAttribute(const char* attributeName, uint32_t flags, AnimationBindingRecord& out) const = 0;
    // The class identifier of the value type of a record this binding bound (a
    // pseudo-type such as 100002 for float), -1 for any other record.
    virtual int32_t GetValueType(const AnimationBindingRecord& bound) const = 0;
    virtual const char* GetAttributeNameForText(const char* text) const = 0;
    virtual const char* GetAttributeName() const = 0;
    // Binds a curve of a clip on the target: fills the prepared bound curve and
    // answers its value type, or -1 when the property cannot be bound. A
    // binding that serves clip curves overrides it.
    virtual int32_t BindValue(Object& /*target*/, const GenericBinding& /*binding*/, BoundCurve& /*inOut*/) const { return -1; }

    virtual ~IAnimationBinding() = default;
};

// What the core needs of the animation module, which installs its
// implementation with SetIAnimation and clears it at its clean-up. Code that
// uses it first checks that GetIAnimation returns an interface and does
// without the feature otherwise. There is no null default: a caller that finds
// none skips the work, so a binding is made only when a module keeps it.
struct JobFence;

class IAnimation
{
public:
    // The skeleton index of each bone path hash; false when the Animator has a
    // transform hierarchy, no avatar skeleton, or a bone is missing.
    virtual bool GetSkeletonBoneIndices(Object& /*animator*/, const uint32_t* /*hashes*/, int32_t /*count*/, uint16_t* /*out*/)
    {
        return false;
    }
    // Records class ID -> binding kind and keeps the binding at that kind.
    virtual void RegisterCustomBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding) = 0;
    // The fence of the Animator's last evaluation jobs; a skinning job chains
    // on it and stores its own fence there.
    virtual JobFence* GetAnimatorFence(Object& /*animator*/) { return nullptr; }
    virtual ~IAnimation() = default;
};

// Null until the module installs it. Main thread.
IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* module);

// The job record of the skinning hook: the skinned mesh renderer fills it from
// its bones and the Animator, and the hook frees it (label TempJobAlloc).
struct SkinPoseJobRecord
{
    Object* animator;
    const uint16_t* boneSkeletonIndices;
    int32_t rootBoneSkeletonIndex;
    int32_t boneCount;
    // Column-major 4x4 bind poses, one per bone, or null.
    const float* bindPoses;
    int32_t noRoot;
    // Column-major 4x4 output matrices, one per bone.
    float* outputMatrices;
};
using SkinPoseJobFunction = void (*)(SkinPoseJobRecord* record);
// Null until the animation module installs its skin pose job.
SkinPoseJobFunction GetSkinPoseJobHook();
void SetSkinPoseJobHook(SkinPoseJobFunction hook);

// The animator's root motion of one frame ("OnAnimatorMoveBuiltin"): a
// handler that consumes it sets didApply.
struct RootMotionData
{
    Vector3f deltaPosition;
    Quaternionf targetRotation;
    float gravityWeight = 0.0f;
    bool didApply = false;
};
