/*
 * Keeps a component's stored settings and its Box2D body in step, and turns transform messages,
 * requested moves and root motion into body state. m_Body is set by Create and cleared by
 * ForgetBody; setters store their value first and touch the library only while a body exists, so
 * settings made earlier reach the body through Create. A requested move is a temporary velocity
 * with damping off, and the saved state returns through the two restore methods. The fixtures
 * belong to the colliders, so changing the body type or removing the body goes through them.
 */
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr float kBodyDegreesToRadians = 0.017453292f;
constexpr float kBodyRadiansToDegrees = 57.29578f;
constexpr float kBodyMinMass = 1e-4f;
constexpr float kBodyMaxMass = 1e6f;
constexpr float kBodyMaxDrag = 1e6f;
constexpr float kBodyMaxGravityScale = 1e6f;

// The result is above zero because MovePosition and MoveRotation divide by it. A zero, negative or
// NaN step becomes 0.02.
float BodyFixedDeltaTime()
{
    const TimeManager* time = GetTimeManager();
    const float step = time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
    return step > 0.0f ? step : 0.02f;
}

// CheckConsistency lets types 0 to 3 through; whatever is neither kDynamic nor kKinematic becomes
// a static library body.
b2BodyType LibraryBodyType(int32_t bodyType)
{
    switch (bodyType)
    {
    case Rigidbody2D::kDynamic:
        return b2_dynamicBody;
    case Rigidbody2D::kKinematic:
        return b2_kinematicBody;
    default:
        return b2_staticBody;
    }
}

// A finite value within the limits; a non-finite one takes the default.
float BodyLimited(float value, float low, float high, float fallback)
{
    // The finite test comes first because clamp would pass NaN on. An infinite drag therefore
    // takes the fallback, while 5e6 is cut to 1e6.
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

void OnRigidbodyTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Rigidbody2D*>(receiver)->TransformChanged(data.GetData<int32_t>());
}

void OnRigidbodyLayersChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Rigidbody2D*>(receiver)->SetSleeping(false);
}

void OnRigidbodyAnimatorMove(Object* receiver, int32_t, MessageData& data)
{
    // The motion is passed by pointer so that ApplyRootMotion can mark it as applied for whoever
    // else holds it.
    if (RootMotionData* motion = data.GetData<RootMotionData*>())
        static_cast<Rigidbody2D*>(receiver)->ApplyRootMotion(*motion);
}

Vector3f RotateByQuaternion(const Quaternionf& rotation, const Vector3f& vector)
{
    Matrix4x4f matrix;
    QuaternionToMatrix(rotation, matrix);
    return matrix.MultiplyVector3(vector);
}

// Null when there is no game object or it has no transform; callers have to check.
Transform* BodyTransform(const Rigidbody2D& body)
{
    GameObject* gameObject = body.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
}
} // namespace

KORVA_IMPLEMENT_OBJECT_CLASS(Rigidbody2D)

Rigidbody2D::Rigidbody2D(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode)
{
    Rigidbody2D::ResetToDefaults();
}

Rigidbody2D::~Rigidbody2D()
{
    // Normally gone with Deactivate; a component freed without it takes its
    // body along, and the colliders on it let go of their fixtures.
    b2World* world = GetPhysics2DWorldPtr();
    // A world that is gone took its bodies with it, so m_Body must not be touched then.
    if (m_Body == nullptr || world == nullptr)
        return;
    // Destroying the body frees its fixtures, so the colliders must drop their pointers first. A
    // collider with several fixtures is told once for each.
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        if (Collider2D* collider = Box2DAdapter::GetCollider(*fixture))
            collider->ForgetFixtures();
    world->DestroyBody(m_Body);
    ForgetBody();
}

void Rigidbody2D::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<Rigidbody2D>::Get());
    MessageHandler& messages = GetMessageHandler();
    // The parameter type given here must match what the callback reads with GetData: an int mask
    // for transform changes, a pointer for root motion.
    messages.RegisterMessageCallback(GetClassRecordStatic(), kOnTransformChanged, &OnRigidbodyTransformChanged, &PseudoTypes::Int);
    messages.RegisterMessageCallback(GetClassRecordStatic(), kOnLayersChanged, &OnRigidbodyLayersChanged, nullptr);
    messages.RegisterMessageCallback(GetClassRecordStatic(), kOnAnimatorMoveBuiltin, &OnRigidbodyAnimatorMove,
                                     &PseudoTypes::RootMotionData);
}

void Rigidbody2D::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

// Resets only the stored values. An existing body keeps its present state until something such as
// AwakeAfterLoad applies them.
void Rigidbody2D::ResetToDefaults()
{
    Korva::Component::ResetToDefaults();
    m_BodyType = kDynamic;
    m_Simulated = true;
    m_UseFullKinematicContacts = false;
    m_UseAutoMass = false;
    m_Mass = 1.0f;
    m_LinearDrag = 0.0f;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.0f;
    m_Material = PPtr<Object>();
    m_Interpolate = 0;
    m_SleepingMode = 1;
    m_CollisionDetection = 0;
    m_Constraints = 0;
}

void Rigidbody2D::CheckConsistency()
{
    // The stored values are limited before the base's check, which may add
    // the component to its game object and so create the body from them.
    m_Mass = BodyLimited(m_Mass, kBodyMinMass, kBodyMaxMass, 1.0f);
    m_LinearDrag = BodyLimited(m_LinearDrag, 0.0f, kBodyMaxDrag, 0.0f);
    m_AngularDrag = BodyLimited(m_AngularDrag, 0.0f, kBodyMaxDrag, 0.05f);
    m_GravityScale = BodyLimited(m_GravityScale, -kBodyMaxGravityScale, kBodyMaxGravityScale, 1.0f);
    if (m_Interpolate < 0 || m_Interpolate >= 3)
        m_Interpolate = 0;
    // Create gives the values their meaning: 0 forbids sleep, 1 starts the body awake and 2 starts
    // it asleep.
    if (m_SleepingMode < 0 || m_SleepingMode >= 3)
        m_SleepingMode = 1;
    if (m_CollisionDetection < 0 || m_CollisionDetection >= 2)
        m_CollisionDetection = 0;
    if (m_BodyType < 0 || m_BodyType >= 4)
        m_BodyType = kDynamic;
    Korva::Component::CheckConsistency();
}

void Rigidbody2D::Create()
{
    b2World* world = GetPhysics2DWorldPtr();
    // A second call does nothing, so the component never owns two bodies.
    if (m_Body != nullptr || world == nullptr)
        return;
    b2BodyDef def;
    def.type = LibraryBodyType(m_BodyType);
    def.linearDamping = m_LinearDrag;
    def.angularDamping = m_AngularDrag;
    def.gravityScale = m_GravityScale;
    def.fixedRotation = (m_Constraints & kFreezeRotation) != 0;
    def.bullet = m_CollisionDetection == 1;
    def.enabled = m_Simulated;
    Box2DAdapter::SetUserData(def, this);
    // A static body starts asleep whatever the sleeping mode says.
    if (IsStatic())
    {
        def.allowSleep = true;
        def.awake = false;
    }
    else
    {
        def.allowSleep = m_SleepingMode != 0;
        def.awake = m_SleepingMode != 2;
    }
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = BodyTransform(*this);
    // Without an active game object and a transform the body starts at the origin with angle 0 and
    // m_LastKnownPose stays as it was.
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && transform != nullptr)
    {
        transform->GetPositionAndRotation(m_LastKnownPose.position, m_LastKnownPose.rotation);
        def.position.Set(m_LastKnownPose.position.x, m_LastKnownPose.position.y);
        def.angle = ZAngleOfRotation(m_LastKnownPose.rotation);
    }
    m_Body = world->CreateBody(&def);
    Box2DAdapter::ResetMassData(*m_Body);
    // Comes after the transform was read, since the snapshot is copied from m_LastKnownPose.
    ResetPoseSnapshot();
    if (Physics2DManager* manager = GetPhysics2DManagerPtr())
        manager->RegisterRigidbody(*this);
}

void Rigidbody2D::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Korva::Component::AwakeAfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && m_Body == nullptr)
        Create();

    // Applies the stored values to the body again. Modes 0 and 8 get in; 9 does not, because it
    // contains bit 1.
    if ((mode & (1 | 2 | 4)) == 0 && m_Body != nullptr)
    {
        Box2DAdapter::SetActive(*m_Body, m_Simulated);
        // Forced because m_BodyType already holds the loaded value: comparing it with itself would
        // find no change and skip the library call.
        SetBodyType(m_BodyType, true);
        // SetMass refuses with a warning under auto mass, so that case recomputes the mass
        // directly.
        if (m_UseAutoMass)
            Box2DAdapter::ResetMassData(*m_Body);
        else
            SetMass(m_Mass);
        m_LinearDrag = BodyLimited(m_LinearDrag, 0.0f, kBodyMaxDrag, 0.0f);
        // During a pending move the damping is held at 0; RestoreAfterMovePosition puts in the new
        // drag later.
        if (!m_MovePositionPending)
            m_Body->SetLinearDamping(m_LinearDrag);
        m_AngularDrag = BodyLimited(m_AngularDrag, 0.0f, kBodyMaxDrag, 0.05f);
        if (!m_MoveRotationPending)
            m_Body->SetAngularDamping(m_AngularDrag);
        SetGravityScale(m_GravityScale);
        ResetPoseSnapshot();
        m_Body->SetBullet(m_CollisionDetection == 1);
        SetSleepMode(m_SleepingMode);
        if (m_SleepingMode == 0)
            WakeUp();
        else if ((mode & 8) != 0)
        {
            // SetSleepMode only allows or forbids sleep, so with bit 8 the starting state of modes
            // 1 and 2 is applied here.
            if (m_SleepingMode == 2)
                SetSleeping(true);
            else if (m_SleepingMode == 1)
                WakeUp();
        }
    }
    // Colliders look for the nearest body above them, so those in the children may now belong to
    // this one.
    if ((mode & 4) != 0)
        RecreateCollidersInChildren();
    if (mode == 0 || (mode & (4 | 16)) != 0)
    {
        // Passing the member to its own setter makes the attached colliders refresh their
        // material.
        SetMaterial(m_Material);
        RefreshColliders();
    }
}

void Rigidbody2D::Deactivate(DeactivateOperation operation)
{
    Cleanup(operation);
    Korva::Component::Deactivate(operation);
}

// Takes the body apart in a fixed order: colliders, contacts, its own constraint joints, joints of
// other owners, then the body. Each step still needs the body, so DestroyBody comes after them
// all, and a second call finds no body and returns.
void Rigidbody2D::Cleanup(DeactivateOperation operation)
{
    if (m_Body == nullptr)
        return;
    if (m_Body->GetFixtureList() != nullptr)
    {
        // The colliders are collected first because recreating one changes the fixture list being
        // walked.
        dynamic_array<Collider2D*> colliders(MemLabel::TempAlloc);
        GetAttachedColliders(colliders);
        GameObject* gameObject = GetGameObjectPtr();
        const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
        for (Collider2D* collider : colliders)
        {
            // On an active object the colliders are rebuilt with this body passed over, so they
            // can attach to one higher up. Otherwise their fixtures are just destroyed.
            if (active)
                collider->Recreate(false, this);
            else
                collider->DestroyFixtures(false);
        }
    }
    if (Physics2DModuleState* state = GetPhysics2DState())
        state->listener.RemoveContactsOfRigidbody(*this);
    // Removes the two position-freezing joints made by UpdateConstraints, so the loop below meets
    // only joints made elsewhere.
    UpdateConstraints(true);
    for (b2JointEdge* edge = m_Body->GetJointList(); edge != nullptr;)
    {
        // Read before the owner is called, because the owner may destroy the joint and its edge
        // along with it.
        b2JointEdge* next = edge->next;
        if (IJoint2DOwner* owner = reinterpret_cast<IJoint2DOwner*>(edge->joint->GetUserData().pointer))
            owner->BodyGoesAway(operation == 1 || operation == 2);
        edge = next;
    }
    if (b2World* world = GetPhysics2DWorldPtr())
        world->DestroyBody(m_Body);
    ForgetBody();
}

// Clears what refers to the body without destroying anything. The freeze joints live only as long
// as the body, so their pointers go too, and the pending flags must not carry over to a body
// created later.
void Rigidbody2D::ForgetBody()
{
    m_Body = nullptr;
    m_JointX = nullptr;
    m_JointY = nullptr;
    m_MovePositionPending = false;
    m_MoveRotationPending = false;
    if (Physics2DManager* manager = GetPhysics2DManagerPtr())
        manager->UnregisterRigidbody(*this);
}

// Makes both ends of the interpolation equal to the last known pose, so that no blend starts from
// where the body was before a jump.
void Rigidbody2D::ResetPoseSnapshot()
{
    m_HasPreviousPose = false;
    m_CurrentPose = m_LastKnownPose;
    m_PreviousPose = m_LastKnownPose;
}

void Rigidbody2D::WakeUp()
{
    if (m_Body != nullptr)
        Box2DAdapter::WakeBody(*m_Body);
}

void Rigidbody2D::WarnStatic(const char* message) const
{
    WarningStringObject(message, GetInstanceID());
}

void Rigidbody2D::SetBodyType(int32_t type, bool force)
{
    // Compared before the member is overwritten. Without a body the new type is only stored, and
    // Create uses it later.
    const bool changed = type != m_BodyType;
    m_BodyType = type;
    if ((!changed && !force) || m_Body == nullptr)
        return;
    dynamic_array<Collider2D*> colliders(MemLabel::TempAlloc);
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
        collider->Recreate(true, nullptr);
    Box2DAdapter::SetBodyType(*m_Body, LibraryBodyType(m_BodyType));
    ResetPoseSnapshot();
    // Runs after the library has the new type: on a body that became static the saved velocities
    // are dropped and only the damping comes back.
    RestoreAfterMovePosition();
    RestoreAfterMoveRotation();
    // Builds the freeze joints again for the new type; a static body gets none.
    UpdateConstraints(false);
    RefreshColliders();
}

void Rigidbody2D::SetSimulated(bool simulated)
{
    m_Simulated = simulated;
    if (m_Body != nullptr)
        Box2DAdapter::SetActive(*m_Body, simulated);
}

void Rigidbody2D::SetUseAutoMass(bool autoMass)
{
    m_UseAutoMass = autoMass;
    if (m_Body == nullptr)
        return;
    // The colliders' densities count only under auto mass.
    dynamic_array<Collider2D*> colliders(MemLabel::TempAlloc);
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
        collider->Recreate(true, nullptr);
    // Last, so that the mass comes from the recreated fixtures and their densities.
    Box2DAdapter::ResetMassData(*m_Body);
}

void Rigidbody2D::SetMass(float mass)
{
    if (m_UseAutoMass)
    {
        WarningStringObject("Mass cannot be set on the rigid-body when it is using auto-mass.", GetInstanceID());
        return;
    }
    // Zero becomes the lower limit of 0.0001, and NaN or infinity keeps the mass the body had.
    m_Mass = BodyLimited(mass, kBodyMinMass, kBodyMaxMass, m_Mass);
    if (m_Body != nullptr)
        Box2DAdapter::ResetMassData(*m_Body);
}

void Rigidbody2D::SetLinearDrag(float drag)
{
    m_LinearDrag = BodyLimited(drag, 0.0f, kBodyMaxDrag, m_LinearDrag);
    if (m_Body != nullptr && !m_MovePositionPending)
        m_Body->SetLinearDamping(m_LinearDrag);
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = BodyLimited(scale, -kBodyMaxGravityScale, kBodyMaxGravityScale, m_GravityScale);
    // A difference within 1e-6 is ignored, so setting the same scale again does not wake a
    // sleeping body.
    if (m_Body == nullptr || std::fabs(m_Body->GetGravityScale() - m_GravityScale) <= 1e-6f)
        return;
    m_Body->SetGravityScale(m_GravityScale);
    // Without gravity nothing new pulls at the body, so it may go on sleeping.
    if (m_GravityScale != 0.0f)
        WakeUp();
}

void Rigidbody2D::SetInterpolate(int32_t mode)
{
    m_Interpolate = mode;
    if (m_Body != nullptr)
        if (Physics2DManager* manager = GetPhysics2DManagerPtr())
            manager->RegisterRigidbody(*this);
}

void Rigidbody2D::SetSleepMode(int32_t mode)
{
    m_SleepingMode = mode;
    if (m_Body == nullptr)
        return;
    // Modes 1 and 2 act alike here, since they differ only in the starting state, which Create and
    // AwakeAfterLoad apply.
    if (mode == 0)
    {
        m_Body->SetSleepingAllowed(false);
        WakeUp();
    }
    else
        m_Body->SetSleepingAllowed(true);
}

void Rigidbody2D::SetConstraints(int32_t constraints)
{
    m_Constraints = constraints;
    UpdateConstraints(false);
}

void Rigidbody2D::SetMaterial(const PPtr<Object>& material)
{
    m_Material = material;
    dynamic_array<Collider2D*> colliders(MemLabel::TempAlloc);
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
        collider->RefreshMaterial();
}

void Rigidbody2D::SetSleeping(bool sleeping)
{
    if (m_Body == nullptr)
        return;
    if (sleeping)
        Box2DAdapter::SleepBody(*m_Body);
    else
        WakeUp();
}

bool Rigidbody2D::IsSleeping() const
{
    // Without a body the answer is false, although nothing is awake either.
    return m_Body != nullptr && !m_Body->IsAwake();
}

// Sets the velocity that covers the distance in one fixed step. From x = 1 to x = 1.5 with a step
// of 0.02 this is 25 units per second. The change lasts until RestoreAfterMovePosition, and a body
// with contacts or joints may still end up elsewhere.
void Rigidbody2D::MovePosition(const Vector2f& position)
{
    if (IsStatic())
    {
        WarnStatic("Cannot use 'MovePosition' on a static body.");
        return;
    }
    if (m_Body == nullptr)
        return;
    // Only the first move saves the velocity. A second one before the restore would otherwise
    // store the temporary velocity as the real one.
    if (!m_MovePositionPending)
    {
        const b2Vec2& velocity = m_Body->GetLinearVelocity();
        m_SavedLinearVelocity = Vector2f(velocity.x, velocity.y);
    }
    if (m_Body->GetType() != b2_staticBody)
    {
        const float step = BodyFixedDeltaTime();
        const b2Vec2 velocity((position.x - m_Body->GetPosition().x) / step, (position.y - m_Body->GetPosition().y) / step);
        // A target that is not finite leaves the velocity alone, but the move still counts as
        // pending below and is undone in the same way.
        if (std::isfinite(velocity.x) && std::isfinite(velocity.y))
        {
            if (velocity.LengthSquared() > 0.0f)
                WakeUp();
            m_Body->SetLinearVelocity(velocity);
        }
    }
    // Damping would shrink the velocity during the step and stop the body short of its target.
    m_Body->SetLinearDamping(0.0f);
    m_MovePositionPending = true;
}

void Rigidbody2D::MoveRotation(float degrees)
{
    if (IsStatic())
    {
        WarnStatic("Cannot use 'MoveRotation' on a static body.");
        return;
    }
    if (m_Body == nullptr)
        return;
    const float delta = degrees * kBodyDegreesToRadians - m_Body->GetAngle();
    // Taking the angle back from its sine and cosine wraps it to half a turn either way, so the
    // body turns the short way round: from 350 to 10 degrees the raw difference of -340 becomes
    // +20.
    const float difference = std::atan2(std::sin(delta), std::cos(delta));
    // As with the position, a repeated call must not overwrite the saved velocity with the
    // temporary one.
    if (!m_MoveRotationPending)
        m_SavedAngularVelocity = m_Body->GetAngularVelocity();
    // With fixed rotation no velocity is set, yet the damping and the pending flag below still
    // are, so the restore runs for such a body too.
    if (m_Body->GetType() != b2_staticBody && !m_Body->IsFixedRotation() && std::isfinite(difference))
    {
        const float angular = difference / BodyFixedDeltaTime();
        if (angular * angular > 0.0f)
            WakeUp();
        m_Body->SetAngularVelocity(angular);
    }
    m_Body->SetAngularDamping(0.0f);
    m_MoveRotationPending = true;
}

void Rigidbody2D::RestoreAfterMovePosition()
{
    if (!m_MovePositionPending)
        return;
    // Cleared before the body is tested, so the flag never outlives the body.
    m_MovePositionPending = false;
    if (m_Body == nullptr)
        return;
    if (m_Body->GetType() != b2_staticBody)
    {
        // A body that was at rest before the move is not woken just to be given zero velocity.
        if (m_SavedLinearVelocity.x != 0.0f || m_SavedLinearVelocity.y != 0.0f)
            WakeUp();
        m_Body->SetLinearVelocity(b2Vec2(m_SavedLinearVelocity.x, m_SavedLinearVelocity.y));
    }
    // Uses the stored drag rather than a saved copy, so a drag set while the move was pending
    // takes effect now.
    m_Body->SetLinearDamping(m_LinearDrag);
}

void Rigidbody2D::RestoreAfterMoveRotation()
{
    if (!m_MoveRotationPending)
        return;
    m_MoveRotationPending = false;
    if (m_Body == nullptr)
        return;
    // Mirrors the test in MoveRotation, which set no velocity for a static or fixed-rotation body.
    if (m_Body->GetType() != b2_staticBody && !m_Body->IsFixedRotation())
    {
        if (m_SavedAngularVelocity != 0.0f)
            WakeUp();
        m_Body->SetAngularVelocity(m_SavedAngularVelocity);
    }
    m_Body->SetAngularDamping(m_AngularDrag);
}

Vector2f Rigidbody2D::GetLinearVelocity() const
{
    if (m_Body == nullptr || IsStatic())
        return Vector2f(0.0f, 0.0f);
    // The body's present velocity belongs to the move. Callers get the saved one, and
    // ApplyRootMotion relies on this for its blend.
    if (m_MovePositionPending)
        return m_SavedLinearVelocity;
    const b2Vec2& velocity = m_Body->GetLinearVelocity();
    return Vector2f(velocity.x, velocity.y);
}

float Rigidbody2D::GetAngularVelocity() const
{
    if (m_Body == nullptr || IsStatic())
        return 0.0f;
    return m_MoveRotationPending ? m_SavedAngularVelocity : m_Body->GetAngularVelocity();
}

void Rigidbody2D::AddForce(const Vector2f& force, int32_t mode)
{
    // Both the stored and the library type must be dynamic; other bodies ignore the call without a
    // warning.
    if (m_BodyType != kDynamic || m_Body == nullptr || m_Body->GetType() != b2_dynamicBody)
        return;
    if (!std::isfinite(force.x) || !std::isfinite(force.y))
        return;
    WakeUp();
    // Mode 0 is a force acting over the next step. Other modes change the velocity at once by the
    // value over the mass: (4, 0) on a mass of 2 adds 2 along x.
    if (mode == 0)
        m_Body->ApplyForceToCenter(b2Vec2(force.x, force.y), false);
    else
        m_Body->SetLinearVelocity(m_Body->GetLinearVelocity() + (1.0f / m_Body->GetMass()) * b2Vec2(force.x, force.y));
}

void Rigidbody2D::ResetInvalidPose()
{
    if (m_Body == nullptr)
        return;
    // Moves the body alone; neither the transform nor the stored pose is written here.
    m_Body->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
    if (!IsStatic())
    {
        m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        if (!m_Body->IsFixedRotation())
            m_Body->SetAngularVelocity(0.0f);
    }
    RecreateJoints();
}

// Brings the rotation lock and the two freeze joints in line with m_Constraints. The old joints
// are destroyed first, so repeated calls do not pile them up; with destroyOnly no new ones follow.
void Rigidbody2D::UpdateConstraints(bool destroyOnly)
{
    if (m_Body == nullptr)
        return;
    Box2DAdapter::SetFixedRotation(*m_Body, (m_Constraints & kFreezeRotation) != 0);
    b2World* world = GetPhysics2DWorldPtr();
    if (world == nullptr)
        return;
    if (m_JointX != nullptr)
        world->DestroyJoint(m_JointX);
    if (m_JointY != nullptr)
        world->DestroyJoint(m_JointY);
    m_JointX = nullptr;
    m_JointY = nullptr;
    if (destroyOnly || IsStatic())
        return;
    const auto makeJoint = [&](const b2Vec2& axis)
    {
        b2WheelJointDef def;
        // The anchor is the body's centre at this moment, so the frozen coordinate is wherever the
        // body stands now. After a teleport the joints must be rebuilt, or they would pull the
        // body back to the old place.
        def.Initialize(GetPhysics2DGroundBody(), m_Body, m_Body->GetWorldCenter(), axis);
        // Box2D otherwise suppresses contacts between two bodies linked by a joint, here the
        // ground body and this one.
        def.collideConnected = true;
        def.enableMotor = false;
        def.maxMotorTorque = 0.0f;
        def.motorSpeed = 0.0f;
        // A zero frequency means no spring, and the motor is off, so the joint does not resist
        // motion along its axis.
        Box2DAdapter::SetWheelJointFrequency(def, 0.0f, 0.7f);
        return static_cast<b2WheelJoint*>(world->CreateJoint(&def));
    };
    // A wheel joint holds the body on its axis line and leaves it free along that line. A vertical
    // axis therefore freezes x, and the horizontal one below freezes y.
    if ((m_Constraints & kFreezePositionX) != 0)
        m_JointX = makeJoint(b2Vec2(0.0f, 1.0f));
    if ((m_Constraints & kFreezePositionY) != 0)
        m_JointY = makeJoint(b2Vec2(1.0f, 0.0f));
}

// Appends each collider with a fixture on the body once and returns how many were added; entries
// already in out stay untouched.
int32_t Rigidbody2D::GetAttachedColliders(dynamic_array<Collider2D*>& out) const
{
    if (m_Body == nullptr)
        return 0;
    const size_t first = out.size();
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        if (Collider2D* collider = Box2DAdapter::GetCollider(*fixture))
            out.push_back(collider);
    // A collider cut into five pieces has five fixtures and shows up five times. Sorting by
    // address brings the repeats together for unique, so the order of the result carries no
    // meaning.
    std::sort(out.begin() + first, out.end());
    out.resize(static_cast<size_t>(std::unique(out.begin() + first, out.end()) - out.begin()));
    return static_cast<int32_t>(out.size() - first);
}

void Rigidbody2D::RefreshColliders()
{
    if (m_Body == nullptr)
        return;
    dynamic_array<Collider2D*> colliders(MemLabel::TempAlloc);
    if (GetAttachedColliders(colliders) == 0)
        return;
    for (Collider2D* collider : colliders)
    {
        // Disabled colliders, those used by an effector and those without fixtures are passed
        // over.
        if (!collider->GetEnabled() || collider->GetUsedByEffector() || collider->GetFixtures().empty())
            continue;
        collider->RefilterAndWake();
        // A static body does not move by itself, so the bodies touching it have to be woken to
        // notice the change.
        if (IsStatic())
            collider->WakeBodiesInContact();
    }
    WakeUp();
}

void Rigidbody2D::RecreateCollidersInChildren()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // Walks the hierarchy with a list instead of recursion, so its depth does not load the call
    // stack. An inactive child is not entered, which leaves out everything below it.
    dynamic_array<GameObject*> pending(MemLabel::TempAlloc);
    pending.push_back(gameObject);
    while (!pending.empty())
    {
        GameObject* current = pending.back();
        pending.pop_back();
        for (size_t i = 0; i < current->GetComponentCount(); ++i)
        {
            Korva::Component* component = current->GetComponentAtIndex(i);
            // The colliders look up their body again while being rebuilt, which lets them move to
            // or from this one.
            if (component != nullptr && component->IsDerivedFrom(Collider2D::GetClassRecordStatic()) && component->GetEnabled())
                static_cast<Collider2D*>(component)->Recreate(false, nullptr);
        }
        if (Transform* transform = current->QueryTransform())
            for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
                if (GameObject* child = transform->GetChild(i).GetGameObjectPtr(); child != nullptr && child->IsActiveInHierarchy())
                    pending.push_back(child);
    }
}

void Rigidbody2D::RecreateJoints()
{
    if (m_Body == nullptr)
        return;
    for (b2JointEdge* edge = m_Body->GetJointList(); edge != nullptr; edge = edge->next)
        if (IJoint2DOwner* owner = reinterpret_cast<IJoint2DOwner*>(edge->joint->GetUserData().pointer))
            owner->RecreateJoint();
}

void Rigidbody2D::TransformChanged(int32_t mask)
{
    if (m_Body == nullptr)
        return;
    Physics2DManager* manager = GetPhysics2DManagerPtr();
    if (manager != nullptr && !manager->AreRigidbodyTransformMessagesEnabled())
        return;
    const bool syncEnabled = manager == nullptr || manager->IsTransformSyncEnabled();
    // With syncing off a change gets through only for a kinematic or sleeping body, and not while
    // m_WritingTransform is set. An awake dynamic body keeps the pose the simulation gave it.
    if (!syncEnabled)
    {
        if (IsStatic() || m_WritingTransform)
            return;
        if (m_Body->IsAwake() && m_Body->GetType() != b2_kinematicBody)
            return;
    }
    if ((mask & 0x40) != 0 && manager != nullptr)
        manager->RegisterRigidbody(*this);

    // Bit 0x20 asks for the new pose to be reached through velocities during the next step instead
    // of by a jump.
    const bool useMoves = (mask & 0x20) != 0 && m_Body->GetType() != b2_staticBody;
    const bool positionBit = (mask & 1) != 0;
    const bool rotationBit = (mask & 2) != 0;
    Transform* transform = BodyTransform(*this);
    if ((positionBit || rotationBit) && transform != nullptr)
    {
        // Kept before the next line overwrites it, for the comparison below.
        const Vector3f previous = m_LastKnownPose.position;
        transform->GetPositionAndRotation(m_LastKnownPose.position, m_LastKnownPose.rotation);
        bool positionChanged = positionBit;
        // With interpolation mode 1 and a previous pose, shifts of at most 0.0001 on both axes do
        // not count: moving x by 0.00005 leaves the body where it is. A change in z alone does not
        // count either.
        if (positionBit && m_HasPreviousPose && m_Interpolate == 1)
            positionChanged =
                std::fabs(m_LastKnownPose.position.x - previous.x) > 1e-4f || std::fabs(m_LastKnownPose.position.y - previous.y) > 1e-4f;
        // Starts from the body's own pose, so the part whose bit is not set stays as the
        // simulation has it.
        b2Vec2 target = m_Body->GetPosition();
        float angle = m_Body->GetAngle();
        if (positionBit)
            target.Set(m_LastKnownPose.position.x, m_LastKnownPose.position.y);
        if (rotationBit)
            angle = ZAngleOfRotation(m_LastKnownPose.rotation);
        bool teleported = false;
        if (rotationBit || positionChanged)
        {
            if (useMoves)
            {
                MovePosition(Vector2f(target.x, target.y));
                // ZAngleOfRotation and the body work in radians, while MoveRotation takes degrees.
                MoveRotation(angle * kBodyRadiansToDegrees);
            }
            else if (std::isfinite(target.x) && std::isfinite(target.y) && std::isfinite(angle))
            {
                m_Body->SetTransform(target, angle);
                teleported = true;
                RefreshColliders();
                // Comes after the jump so that the freeze joints are anchored at the new centre.
                UpdateConstraints(false);
            }
        }
        // A direct change of the transform overrides a pending move, so the saved velocity and
        // damping return. The pose snapshot is reset only if the body really jumped.
        if (!useMoves && syncEnabled)
        {
            if (teleported)
                ResetPoseSnapshot();
            if (positionBit)
                RestoreAfterMovePosition();
            if (rotationBit)
                RestoreAfterMoveRotation();
        }
    }
    if (!useMoves && ((mask & 8) != 0 || positionBit || rotationBit))
        RecreateJoints();
}

void Rigidbody2D::ApplyRootMotion(RootMotionData& motion)
{
    // A motion that was already applied is left alone, so it cannot count twice.
    if (m_Body == nullptr || IsStatic() || motion.didApply)
        return;
    if (m_BodyType == kKinematic)
    {
        // A kinematic body takes the displacement and rotation at once and its velocity is not
        // touched.
        const b2Vec2 target = m_Body->GetPosition() + b2Vec2(motion.deltaPosition.x, motion.deltaPosition.y);
        m_Body->SetTransform(target, ZAngleOfRotation(motion.targetRotation));
    }
    else
    {
        const Vector2f current = GetLinearVelocity();
        const TimeManager* time = GetTimeManager();
        const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 1.0f;
        // Turns the frame's displacement into a velocity: 0.1 units at 60 frames per second are 6
        // units per second.
        const Vector3f animation = motion.deltaPosition * inverseDelta;
        Transform* transform = BodyTransform(*this);
        const Quaternionf rotation = transform != nullptr ? transform->GetRotation() : Quaternionf();
        if (m_GravityScale > 0.0f)
        {
            const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
            const Vector2f gravity = settings != nullptr ? settings->GetGravity() : Vector2f(0.0f, -9.81f);
            // Cancels the share of gravity the animation takes over. With weight 0.25, mass 2,
            // gravity scale 1 and gravity -9.81 the factor is -1.5 and the force +14.715. Against
            // a pull of -19.62 that leaves -4.905, a quarter of it.
            const float scale = m_GravityScale * m_Mass * -(1.0f - motion.gravityWeight);
            AddForce(Vector2f(gravity.x * scale, gravity.y * scale), 0);
        }
        if (m_Body->GetType() != b2_staticBody)
        {
            // For a unit quaternion the conjugate is the inverse; it takes the velocities into the
            // object's own axes, where y is its up direction.
            const Quaternionf inverse(-rotation.x, -rotation.y, -rotation.z, rotation.w);
            const Vector3f localCurrent = RotateByQuaternion(inverse, Vector3f(current.x, current.y, 0.0f));
            const Vector3f localAnimation = RotateByQuaternion(inverse, animation);
            // Sideways motion comes from the animation alone and only y is blended. With weight
            // 0.25, a current y of -4 and an animated y of 2 the result is -1 + 1.5 = 0.5; with
            // weight 1 the body keeps its own fall.
            const Vector3f local(localAnimation.x, motion.gravityWeight * localCurrent.y + (1.0f - motion.gravityWeight) * localAnimation.y,
                                 localAnimation.z);
            const Vector3f world = RotateByQuaternion(rotation, local);
            m_Body->SetLinearVelocity(b2Vec2(world.x, world.y));
            if (world.x != 0.0f || world.y != 0.0f)
                WakeUp();
        }
        // Goes through the pending-move path, so the angular velocity from before returns with
        // RestoreAfterMoveRotation.
        MoveRotation(ZAngleOfRotation(motion.targetRotation) * kBodyRadiansToDegrees);
    }
    WakeUp();
    // Set on the caller's own data, so later receivers of the same motion see it as done.
    motion.didApply = true;
}

// Climbs from the object itself towards the root and returns the nearest body on an active object.
// skip lets a caller look past a body that is about to go, and null means that there is none.
Rigidbody2D* FindAttachedRigidbody2D(GameObject* gameObject, const Rigidbody2D* skip)
{
    while (gameObject != nullptr)
    {
        auto* body = static_cast<Rigidbody2D*>(gameObject->QueryComponentByType(Rigidbody2D::GetClassRecordStatic()));
        if (body != nullptr && body != skip && gameObject->IsActiveInHierarchy())
            return body;
        const Transform* transform = gameObject->QueryTransform();
        const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        gameObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}
