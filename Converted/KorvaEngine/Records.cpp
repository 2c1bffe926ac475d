// Managed members of the records the engine fills: collisions and their
// contacts, the controller hit, the animation event with the animator
// records, and the audio callbacks the engine calls by name. The layouts are
// the engine's: it writes the fields directly, so each size is checked here.

#include <cstddef>
#include <cstring>

#include "ApiSupport.h"
#include "tarvic-program.h"

// Field blocks as the engine writes them (after the 16-byte object header
// for classes).
static_assert(sizeof(KorvaEngine_ContactPoint) == 36);
static_assert(sizeof(KorvaEngine_ContactPoint2D) == 32);
// These sizes cover a record's own fields with no object header, because the engine fills them in
// place; a field added, removed or widened in the managed definition stops the build here.
static_assert(sizeof(KorvaEngine_AnimatorStateInfo) == 36);
static_assert(sizeof(KorvaEngine_AnimatorClipInfo) == 8);
static_assert(sizeof(KorvaEngine_NetworkMessageInfo) == 24);
static_assert(sizeof(KorvaEngine_Experimental_Director_Playable) == 16);
static_assert(sizeof(KorvaEngine_Touch) == 68);
// The offset is counted from the start of the object, so 16 means the first field sits right
// behind the header.
static_assert(offsetof(KorvaEngine_AnimationEvent, m_Time) == 16);
// Taking the header off the end of the last field gives the length of the block: the clip info
// starts at 108 and is 8 bytes long, so 108 + 8 - 16 = 100. Any change of size or order before it
// moves this sum.
static_assert(offsetof(KorvaEngine_AnimationEvent, m_AnimatorClipInfo) + sizeof(KorvaEngine_AnimatorClipInfo) - 16 == 100);

namespace
{
// Compared with an event's m_Source, which the engine fills in. The constructor stores 0, which
// matches neither constant, so an event built by managed code counts as fired by neither.
constexpr int32_t kRecordsFiredByLegacy = 1;
constexpr int32_t kRecordsFiredByAnimator = 2;
} // namespace

// ---- Collisions ---------------------------------------------------------------------------

TV_BODY(KorvaEngine_Collision_get_impulse)
{
    TV_METHOD_INIT(KorvaEngine_Collision_get_impulse);
    (void)method;
    return self->m_Impulse;
}

TV_BODY(KorvaEngine_Collision_get_relativeVelocity)
{
    TV_METHOD_INIT(KorvaEngine_Collision_get_relativeVelocity);
    (void)method;
    return self->m_RelativeVelocity;
}

// A second name for the same field as get_relativeVelocity, so the two getters cannot disagree.
TV_BODY(KorvaEngine_Collision_get_velocityAlias)
{
    TV_METHOD_INIT(KorvaEngine_Collision_get_velocityAlias);
    (void)method;
    return self->m_RelativeVelocity;
}

// Returns the stored reference without testing whether the body is still alive, unlike
// get_transform and get_gameObject, which fall back to the collider.
TV_BODY(KorvaEngine_Collision_get_rigidbody)
{
    TV_METHOD_INIT(KorvaEngine_Collision_get_rigidbody);
    (void)method;
    return self->m_Rigidbody;
}

TV_BODY(KorvaEngine_Collision_get_collider)
{
    TV_METHOD_INIT(KorvaEngine_Collision_get_collider);
    (void)method;
    return self->m_Collider;
}

// Hands out the field as it stands; no contact array is built or filled here.
TV_BODY(KorvaEngine_Collision_get_contacts)
{
    TV_METHOD_INIT(KorvaEngine_Collision_get_contacts);
    (void)method;
    return self->m_Contacts;
}

// Does not depend on the collision: the result is a value-initialised vector, (0, 0, 0), whatever
// the record holds.
TV_BODY(KorvaEngine_Collision_get_zeroVector)
{
    TV_METHOD_INIT(KorvaEngine_Collision_get_zeroVector);
    (void)method;
    (void)self;
    return KorvaEngine_Vector3{};
}

// Picks the rigid body when there is a live one and the collider otherwise, the same rule that
// get_transform and get_gameObject apply before they ask the chosen component for their result.
TV_BODY(KorvaEngine_Collision_get_hitComponent)
{
    TV_METHOD_INIT(KorvaEngine_Collision_get_hitComponent);
    (void)method;
    KorvaEngine_Object* body = reinterpret_cast<KorvaEngine_Object*>(self->m_Rigidbody);
    // The engine's own inequality operator is used in place of a pointer test, since a reference
    // can be non-null while the object behind it has been destroyed.
    const bool alive = KorvaEngine_Object_op_Inequality(
        body, nullptr, TV_METHOD(KorvaEngine.Object::op_Inequality(KorvaEngine.Object, KorvaEngine.Object)));
    // The collider is returned untested, so the caller gets null if that field is null as well.
    return alive ? reinterpret_cast<KorvaEngine_Component*>(self->m_Rigidbody) : reinterpret_cast<KorvaEngine_Component*>(self->m_Collider);
}

// A destroyed rigid body counts as none.
TV_BODY(KorvaEngine_Collision_get_transform)
{
    TV_METHOD_INIT(KorvaEngine_Collision_get_transform);
    (void)method;
    KorvaEngine_Object* body = reinterpret_cast<KorvaEngine_Object*>(self->m_Rigidbody);
    const bool alive = KorvaEngine_Object_op_Inequality(
        body, nullptr, TV_METHOD(KorvaEngine.Object::op_Inequality(KorvaEngine.Object, KorvaEngine.Object)));
    // Both arms are brought to the object type so that the conditional has one type, and the
    // result is then viewed as a component, which rigid bodies and colliders both are.
    auto* chosen = reinterpret_cast<KorvaEngine_Component*>(alive ? body : reinterpret_cast<KorvaEngine_Object*>(self->m_Collider));
    return KorvaEngine_Component_get_transform(chosen, TV_METHOD(KorvaEngine.Component::get_transform()));
}

TV_BODY(KorvaEngine_Collision_get_gameObject)
{
    TV_METHOD_INIT(KorvaEngine_Collision_get_gameObject);
    (void)method;
    KorvaEngine_Object* body = reinterpret_cast<KorvaEngine_Object*>(self->m_Rigidbody);
    const bool alive = KorvaEngine_Object_op_Inequality(
        body, nullptr, TV_METHOD(KorvaEngine.Object::op_Inequality(KorvaEngine.Object, KorvaEngine.Object)));
    // Same choice as in get_transform, so the game object and the transform reported for one
    // collision come from the same component as long as the body's state does not change between
    // the calls.
    auto* chosen = reinterpret_cast<KorvaEngine_Component*>(alive ? body : reinterpret_cast<KorvaEngine_Object*>(self->m_Collider));
    return KorvaEngine_Component_get_gameObject(chosen, TV_METHOD(KorvaEngine.Component::get_gameObject()));
}

// Follows the rule of the 3D collision: the live rigid body first, then the collider. The 2D
// record is a separate type with its own fields, so a change to the rule has to be made in both
// places.
TV_BODY(KorvaEngine_Collision2D_get_transform)
{
    TV_METHOD_INIT(KorvaEngine_Collision2D_get_transform);
    (void)method;
    KorvaEngine_Object* body = reinterpret_cast<KorvaEngine_Object*>(self->m_Rigidbody);
    const bool alive = KorvaEngine_Object_op_Inequality(
        body, nullptr, TV_METHOD(KorvaEngine.Object::op_Inequality(KorvaEngine.Object, KorvaEngine.Object)));
    // The collider is not checked before the call below, so a record with neither a live body nor
    // a collider passes null on.
    auto* chosen = reinterpret_cast<KorvaEngine_Component*>(alive ? body : reinterpret_cast<KorvaEngine_Object*>(self->m_Collider));
    return KorvaEngine_Component_get_transform(chosen, TV_METHOD(KorvaEngine.Component::get_transform()));
}

TV_BODY(KorvaEngine_Collision2D_get_gameObject)
{
    TV_METHOD_INIT(KorvaEngine_Collision2D_get_gameObject);
    (void)method;
    KorvaEngine_Object* body = reinterpret_cast<KorvaEngine_Object*>(self->m_Rigidbody);
    const bool alive = KorvaEngine_Object_op_Inequality(
        body, nullptr, TV_METHOD(KorvaEngine.Object::op_Inequality(KorvaEngine.Object, KorvaEngine.Object)));
    // Must stay in step with the choice in Collision2D's get_transform, or the two getters would
    // describe different objects.
    auto* chosen = reinterpret_cast<KorvaEngine_Component*>(alive ? body : reinterpret_cast<KorvaEngine_Object*>(self->m_Collider));
    return KorvaEngine_Component_get_gameObject(chosen, TV_METHOD(KorvaEngine.Component::get_gameObject()));
}

TV_BODY(KorvaEngine_Collision2D_get_enabled)
{
    TV_METHOD_INIT(KorvaEngine_Collision2D_get_enabled);
    (void)method;
    return self->m_Enabled;
}

// The raw field, with no test for a destroyed body; callers that want the fallback to the collider
// use get_transform or get_gameObject.
TV_BODY(KorvaEngine_Collision2D_get_rigidbody)
{
    TV_METHOD_INIT(KorvaEngine_Collision2D_get_rigidbody);
    (void)method;
    return self->m_Rigidbody;
}

TV_BODY(KorvaEngine_Collision2D_get_collider)
{
    TV_METHOD_INIT(KorvaEngine_Collision2D_get_collider);
    (void)method;
    return self->m_Collider;
}

TV_BODY(KorvaEngine_Collision2D_get_contacts)
{
    TV_METHOD_INIT(KorvaEngine_Collision2D_get_contacts);
    (void)method;
    return self->m_Contacts;
}

TV_BODY(KorvaEngine_Collision2D_get_relativeVelocity)
{
    TV_METHOD_INIT(KorvaEngine_Collision2D_get_relativeVelocity);
    (void)method;
    return self->m_RelativeVelocity;
}

TV_BODY(KorvaEngine_ControllerColliderHit_get_controller)
{
    TV_METHOD_INIT(KorvaEngine_ControllerColliderHit_get_controller);
    (void)method;
    return self->m_Controller;
}

TV_BODY(KorvaEngine_ControllerColliderHit_get_collider)
{
    TV_METHOD_INIT(KorvaEngine_ControllerColliderHit_get_collider);
    (void)method;
    return self->m_Collider;
}

TV_BODY(KorvaEngine_ControllerColliderHit_get_point)
{
    TV_METHOD_INIT(KorvaEngine_ControllerColliderHit_get_point);
    (void)method;
    return self->m_Point;
}

TV_BODY(KorvaEngine_ControllerColliderHit_get_normal)
{
    TV_METHOD_INIT(KorvaEngine_ControllerColliderHit_get_normal);
    (void)method;
    return self->m_Normal;
}

// Direction and length are stored in separate fields. This returns the direction as stored,
// neither normalised nor multiplied by m_MotionLength.
TV_BODY(KorvaEngine_ControllerColliderHit_get_motionDirection)
{
    TV_METHOD_INIT(KorvaEngine_ControllerColliderHit_get_motionDirection);
    (void)method;
    return self->m_MotionDirection;
}

TV_BODY(KorvaEngine_ControllerColliderHit_get_motionLength)
{
    TV_METHOD_INIT(KorvaEngine_ControllerColliderHit_get_motionLength);
    (void)method;
    return self->m_MotionLength;
}

// The hit record keeps no body of its own, so the body is asked from the collider at each call and
// reflects what the collider is attached to at that moment.
TV_BODY(KorvaEngine_ControllerColliderHit_get_rigidbody)
{
    TV_METHOD_INIT(KorvaEngine_ControllerColliderHit_get_rigidbody);
    (void)method;
    // A plain pointer test: a null collider raises the managed null reference exception here,
    // while a non-null reference to a destroyed collider goes on to the call below.
    if (self->m_Collider == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    return KorvaEngine_Collider_get_attachedRigidbody(self->m_Collider, TV_METHOD(KorvaEngine.Collider::get_attachedRigidbody()));
}

// Goes through the collider, as get_transform does; neither makes the null test that get_rigidbody
// makes before its call.
TV_BODY(KorvaEngine_ControllerColliderHit_get_gameObject)
{
    TV_METHOD_INIT(KorvaEngine_ControllerColliderHit_get_gameObject);
    (void)method;
    return KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(self->m_Collider),
                                                TV_METHOD(KorvaEngine.Component::get_gameObject()));
}

TV_BODY(KorvaEngine_ControllerColliderHit_get_transform)
{
    TV_METHOD_INIT(KorvaEngine_ControllerColliderHit_get_transform);
    (void)method;
    return KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self->m_Collider),
                                               TV_METHOD(KorvaEngine.Component::get_transform()));
}

// The flag is stored as a number and any nonzero value reads as true, so a stored 2 would also
// give true.
TV_BODY(KorvaEngine_ControllerColliderHit_get_pushFlag)
{
    TV_METHOD_INIT(KorvaEngine_ControllerColliderHit_get_pushFlag);
    (void)method;
    return self->m_Push != 0;
}

// Stores exactly 1 or 0, which get_pushFlag turns back into the same boolean.
TV_BODY(KorvaEngine_ControllerColliderHit_set_pushFlag)
{
    TV_METHOD_INIT(KorvaEngine_ControllerColliderHit_set_pushFlag);
    (void)method;
    self->m_Push = value ? 1 : 0;
}

// ---- Animation events and animator records -------------------------------------------------

TV_BODY(KorvaEngine_AnimationEvent_ctor)
{
    TV_METHOD_INIT(KorvaEngine_AnimationEvent_ctor);
    (void)method;
    // The base constructor runs before the fields are given their starting values.
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->m_Time = 0.0f;
    // The name starts as a string object and not as null, because GetHashCode raises on a null
    // name; a freshly built event can therefore be hashed.
    self->m_FunctionName = TV_STR("");
    self->m_StringParameter = TV_STR("");
    self->m_ObjectReferenceParameter = nullptr;
    self->m_FloatParameter = 0.0f;
    self->m_IntParameter = 0;
    self->m_MessageOptions = 0;
    // Zero is neither of the two source constants, so both firedBy getters return false and the
    // getters for the state, state info and clip info log an error until another source is stored.
    self->m_Source = 0;
    self->m_StateSender = nullptr;
}

TV_BODY(KorvaEngine_AnimationEvent_get_time)
{
    TV_METHOD_INIT(KorvaEngine_AnimationEvent_get_time);
    (void)method;
    return self->m_Time;
}

TV_BODY(KorvaEngine_AnimationEvent_set_time)
{
    TV_METHOD_INIT(KorvaEngine_AnimationEvent_set_time);
    (void)method;
    self->m_Time = value;
}

TV_BODY(KorvaEngine_AnimationEvent_get_functionName)
{
    TV_METHOD_INIT(KorvaEngine_AnimationEvent_get_functionName);
    (void)method;
    return self->m_FunctionName;
}

TV_BODY(KorvaEngine_AnimationEvent_set_functionName)
{
    TV_METHOD_INIT(KorvaEngine_AnimationEvent_set_functionName);
    (void)method;
    self->m_FunctionName = value;
}

TV_BODY(KorvaEngine_AnimationEvent_get_stringParameter)
{
    TV_METHOD_INIT(KorvaEngine_AnimationEvent_get_stringParameter);
    (void)method;
    return self->m_StringParameter;
}

TV_BODY(KorvaEngine_AnimationEvent_set_stringParameter)
{
    TV_METHOD_INIT(KorvaEngine_AnimationEvent_set_stringParameter);
    (void)method;
    self->m_StringParameter = value;
}

// stringData and stringParameter share one field: a value set through either name is read back
// through both.
TV_BODY(KorvaEngine_AnimationEvent_get_stringData)
{
    TV_METHOD_INIT(KorvaEngine_AnimationEvent_get_stringData);
    (void)method;
    return self->m_StringParameter;
}

// Overwrites whatever set_stringParameter stored, since there is one string per event.
TV_BODY(KorvaEngine_AnimationEvent_set_stringData)
{
    TV_METHOD_INIT(KorvaEngine_AnimationEvent_set_stringData);
    (void)method;
    self->m_StringParameter = value;
}

TV_BODY(KorvaEngine_AnimationEvent_get_objectParameter)
{
    TV_METHOD_INIT(KorvaEngine_AnimationEvent_get_objectParameter);
    (void)method;
    return self->m_ObjectReferenceParameter;
}

TV_BODY(KorvaEngine_AnimationEvent_set_objectParameter)
{
    TV_METHOD_INIT(KorvaEngine_AnimationEvent_set_objectParameter);
    (void)method;
    self->m_ObjectReferenceParameter = value;
}

TV_BODY(KorvaEngine_AnimationEvent_get_floatParameter)
{
    TV_METHOD_INIT(KorvaEngine_AnimationEvent_get_floatParameter);
    (void)method;
    return self->m_FloatParameter;
}

TV_BODY(KorvaEngine_AnimationEvent_set_floatParameter)
{
    TV_METHOD_INIT(KorvaEngine_AnimationEvent_set_floatParameter);
    (void)method;
    self->m_FloatParameter = value;
}

TV_BODY(KorvaEngine_AnimationEvent_get_intParameter)
{
    TV_METHOD_INIT(KorvaEngine_AnimationEvent_get_intParameter);
    (void)method;
    return self->m_IntParameter;
}

TV_BODY(KorvaEngine_AnimationEvent_set_intParameter)
{
    TV_METHOD_INIT(KorvaEngine_AnimationEvent_set_intParameter);
    (void)method;
    self->m_IntParameter = value;
}

TV_BODY(KorvaEngine_AnimationEvent_get_options)
{
    TV_METHOD_INIT(KorvaEngine_AnimationEvent_get_options);
    (void)method;
    return self->m_MessageOptions;
}

// Stored without a range check, so get_options returns whatever number was last put here.
TV_BODY(KorvaEngine_AnimationEvent_set_options)
{
    TV_METHOD_INIT(KorvaEngine_AnimationEvent_set_options);
    (void)method;
    self->m_MessageOptions = value;
}

// True for source 1 alone. As one field holds the source, this and get_firedByAnimator can never
// both be true for the same value, though both can be false.
TV_BODY(KorvaEngine_AnimationEvent_get_firedByAnimationComponent)
{
    TV_METHOD_INIT(KorvaEngine_AnimationEvent_get_firedByAnimationComponent);
    (void)method;
    return self->m_Source == kRecordsFiredByLegacy;
}

TV_BODY(KorvaEngine_AnimationEvent_get_firedByAnimator)
{
    TV_METHOD_INIT(KorvaEngine_AnimationEvent_get_firedByAnimator);
    (void)method;
    return self->m_Source == kRecordsFiredByAnimator;
}

TV_BODY(KorvaEngine_AnimationEvent_get_animationState)
{
    TV_METHOD_INIT(KorvaEngine_AnimationEvent_get_animationState);
    (void)method;
    // A wrong source is logged and not raised, so control goes on to the return below.
    if (self->m_Source != kRecordsFiredByLegacy)
        KorvaEngine_DebugLog_LogError_Object(
            reinterpret_cast<System_Object*>(
                TV_STR("AnimationEvent.animationState is only available for events fired by an Animation component.")),
            TV_METHOD(KorvaEngine.DebugLog::LogError(System.Object)));
    // Reached after the error too; the caller then gets the field as it is, which is null if
    // nothing was stored since construction.
    return self->m_StateSender;
}

TV_BODY(KorvaEngine_AnimationEvent_get_animatorStateInfo)
{
    TV_METHOD_INIT(KorvaEngine_AnimationEvent_get_animatorStateInfo);
    (void)method;
    // The mirror image of get_animationState: here source 2 is the one accepted, and sources 0 and
    // 1 both log.
    if (self->m_Source != kRecordsFiredByAnimator)
        KorvaEngine_DebugLog_LogError_Object(
            reinterpret_cast<System_Object*>(TV_STR("AnimationEvent.animatorStateInfo is only available for events fired by an Animator.")),
            TV_METHOD(KorvaEngine.DebugLog::LogError(System.Object)));
    // Returned whether or not the error was logged, so a caller that must tell valid data from
    // leftovers should test get_firedByAnimator first.
    return self->m_AnimatorStateInfo;
}

TV_BODY(KorvaEngine_AnimationEvent_get_animatorClipInfo)
{
    TV_METHOD_INIT(KorvaEngine_AnimationEvent_get_animatorClipInfo);
    (void)method;
    // Same guard as in get_animatorStateInfo, as both records are meant for events with the
    // animator source.
    if (self->m_Source != kRecordsFiredByAnimator)
        KorvaEngine_DebugLog_LogError_Object(
            reinterpret_cast<System_Object*>(TV_STR("AnimationEvent.animatorClipInfo is only available for events fired by an Animator.")),
            TV_METHOD(KorvaEngine.DebugLog::LogError(System.Object)));
    return self->m_AnimatorClipInfo;
}

// The name's hash times 33 plus the bits of the time, wrapping; a null name raises.
TV_BODY(KorvaEngine_AnimationEvent_GetHashCode)
{
    TV_METHOD_INIT(KorvaEngine_AnimationEvent_GetHashCode);
    (void)method;
    const int32_t nameHash = korva_api::HashCodeOf(self->m_FunctionName, TV_METHOD(System.Object::GetHashCode()));
    int32_t timeBits = 0;
    // Copies the four bytes of the float and does not convert its value: a time of 1.0 gives
    // 0x3F800000, which is 1065353216, and not 1. It follows that 0.0 and -0.0, though equal as
    // numbers, give different hashes.
    std::memcpy(&timeBits, &self->m_Time, sizeof timeBits);
    // The arithmetic is unsigned because signed overflow is undefined in C++, while unsigned
    // overflow wraps. With a name hash of 2 and a time of 1.0 the result is 2 * 33 + 1065353216 =
    // 1065353282.
    return static_cast<int32_t>(static_cast<uint32_t>(nameHash) * 33u + static_cast<uint32_t>(timeBits));
}

// The name is hashed once and compared with three stored hashes, so any of the three forms kept
// for the state is accepted. Only hashes are compared, never text, so two names with the same hash
// cannot be told apart.
TV_BODY(KorvaEngine_AnimatorStateInfo_IsName)
{
    TV_METHOD_INIT(KorvaEngine_AnimatorStateInfo_IsName);
    (void)method;
    const int32_t hash = KorvaEngine_Animator_StringToHash(name, TV_METHOD(KorvaEngine.Animator::StringToHash(System.String)));
    return hash == self->stateHash2 || hash == self->stateHash0 || hash == self->stateHash1;
}

// Tags are matched by hash like names, but against the single tag hash that get_tagHash exposes.
TV_BODY(KorvaEngine_AnimatorStateInfo_IsTag)
{
    TV_METHOD_INIT(KorvaEngine_AnimatorStateInfo_IsTag);
    (void)method;
    return KorvaEngine_Animator_StringToHash(tag, TV_METHOD(KorvaEngine.Animator::StringToHash(System.String))) == self->m_TagHash;
}

TV_BODY(KorvaEngine_AnimatorStateInfo_get_tagHash)
{
    TV_METHOD_INIT(KorvaEngine_AnimatorStateInfo_get_tagHash);
    (void)method;
    return self->m_TagHash;
}

// The flag is a number in the engine's layout, and any nonzero value means true.
TV_BODY(KorvaEngine_AnimatorStateInfo_get_loop)
{
    TV_METHOD_INIT(KorvaEngine_AnimatorStateInfo_get_loop);
    (void)method;
    return self->loopFlag != 0;
}

// Accepts two of the three hashes of the transition. The third, transitionHash1, is left out on
// purpose of this test and belongs to IsUserName, so a name that matches there alone returns false
// here.
TV_BODY(KorvaEngine_AnimatorTransitionInfo_IsName)
{
    TV_METHOD_INIT(KorvaEngine_AnimatorTransitionInfo_IsName);
    (void)method;
    const int32_t hash = KorvaEngine_Animator_StringToHash(name, TV_METHOD(KorvaEngine.Animator::StringToHash(System.String)));
    return hash == self->transitionHash2 || hash == self->transitionHash0;
}

TV_BODY(KorvaEngine_AnimatorTransitionInfo_IsUserName)
{
    TV_METHOD_INIT(KorvaEngine_AnimatorTransitionInfo_IsUserName);
    (void)method;
    return KorvaEngine_Animator_StringToHash(name, TV_METHOD(KorvaEngine.Animator::StringToHash(System.String))) == self->transitionHash1;
}

// Comes from a field of its own and not from transitionFlags, which supplies entry and exit.
TV_BODY(KorvaEngine_AnimatorTransitionInfo_get_anyState)
{
    TV_METHOD_INIT(KorvaEngine_AnimatorTransitionInfo_get_anyState);
    (void)method;
    return self->anyStateFlag;
}

TV_BODY(KorvaEngine_AnimatorTransitionInfo_get_entry)
{
    TV_METHOD_INIT(KorvaEngine_AnimatorTransitionInfo_get_entry);
    (void)method;
    // Tests one bit, independently of the others: flags of 6 (binary 110) make both entry and exit
    // true, while flags of 1 make both false.
    return (self->transitionFlags & 0x2) != 0;
}

TV_BODY(KorvaEngine_AnimatorTransitionInfo_get_exit)
{
    TV_METHOD_INIT(KorvaEngine_AnimatorTransitionInfo_get_exit);
    (void)method;
    return (self->transitionFlags & 0x4) != 0;
}

// ---- Audio callbacks --------------------------------------------------------------------

// The engine's calls from the audio thread; each reads its field once.
TV_BODY(KorvaEngine_AudioClip_InvokePCMReaderCallback_Internal)
{
    TV_METHOD_INIT(KorvaEngine_AudioClip_InvokePCMReaderCallback_Internal);
    (void)method;
    // Null means that no reader was registered; the call then ends without touching the data
    // array.
    if (KorvaEngine_AudioClip_PCMReaderCallback* callback = self->pcmReaderCallback)
        KorvaEngine_AudioClip_PCMReaderCallback_Invoke(callback, data,
                                                       TV_METHOD(KorvaEngine.AudioClip + PCMReaderCallback::Invoke(System.Single[])));
}

TV_BODY(KorvaEngine_AudioClip_InvokePCMSetPositionCallback_Internal)
{
    TV_METHOD_INIT(KorvaEngine_AudioClip_InvokePCMSetPositionCallback_Internal);
    (void)method;
    // A clip may have a reader and no position callback, or the reverse, so each is tested
    // separately.
    if (KorvaEngine_AudioClip_PCMSetPositionCallback* callback = self->pcmSetPositionCallback)
        KorvaEngine_AudioClip_PCMSetPositionCallback_Invoke(
            callback, position, TV_METHOD(KorvaEngine.AudioClip + PCMSetPositionCallback::Invoke(System.Int32)));
}

// Static counterpart of the clip callbacks: the handler belongs to the class and not to one clip,
// so it is found through the static fields.
TV_BODY(KorvaEngine_AudioSettings_InvokeOnAudioConfigurationChanged)
{
    TV_METHOD_INIT(KorvaEngine_AudioSettings_InvokeOnAudioConfigurationChanged);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_AudioSettings_StaticFields>(TV_CLASS(KorvaEngine.AudioSettings));
    // The slot is read into a local that is both tested and invoked, so a listener removed by
    // another thread after the read cannot turn the tested handler into null before the call.
    if (KorvaEngine_AudioSettings_ConfigurationChangedHandler* handler = korva_api::ReadEventSlot(&statics->configurationChangedHandler))
        KorvaEngine_AudioSettings_ConfigurationChangedHandler_Invoke(
            handler, deviceWasChanged, TV_METHOD(KorvaEngine.AudioSettings + ConfigurationChangedHandler::Invoke(System.Boolean)));
}
