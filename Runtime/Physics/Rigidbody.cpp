/*
 * Keeps a body's stored settings and its kit actor in agreement, and lets the actor's state be
 * read and changed. Setters write through to the actor when there is one; most do nothing without
 * it, while the explicit mass settings are stored first. Position and rotation changes also touch
 * the interpolation entry or the kinematic target, so that neither the next frame nor the next
 * step undoes them. After each step the manager calls ApplyConstraints before it copies the
 * actor's pose to the transform, and UpdateMassDistribution ends with the same call.
 */
#include "Runtime/Physics/Rigidbody.h"

#include <cmath>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Below this many shapes the mass update reads them into a stack buffer.
constexpr physx::PxU32 kRigidbodyStackShapes = 250;

// Divides by the length without testing it, so the quaternion must not be all zeros. SetRotation
// makes sure of that beforehand; a direct caller of MoveKinematicRotation has to do it itself.
physx::PxQuat RigidbodyNormalized(const physx::PxQuat& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return physx::PxQuat(q.x / length, q.y / length, q.z / length, q.w / length);
}

// The vector with the components of the frozen axes zeroed; the x axis's
// flag is given, y and z follow it.
Vector3f RigidbodyFreeAxes(const Vector3f& v, uint32_t constraints, uint32_t xFlag)
{
    // The flags of the three axes are neighbouring bits. With xFlag 0x02 and constraints 0x04, the
    // shifted flag matches at axis 1, so (1, 2, 3) becomes (1, 0, 3).
    Vector3f held = v;
    for (int axis = 0; axis < 3; ++axis)
        if ((constraints & (xFlag << axis)) != 0)
            held[axis] = 0.0f;
    return held;
}

// The first shape that takes part in the mass, or null.
physx::PxShape* RigidbodyFirstSolidShape(const physx::PxRigidDynamic& actor)
{
    const physx::PxU32 count = actor.getNbShapes();
    physx::PxShape* onStack[kRigidbodyStackShapes];
    std::vector<physx::PxShape*> onHeap;
    physx::PxShape** shapes = onStack;
    if (count >= kRigidbodyStackShapes)
    {
        onHeap.resize(count);
        shapes = onHeap.data();
    }
    const physx::PxU32 read = actor.getShapes(shapes, count, 0);
    // Trigger shapes are passed over, so a body that has nothing but triggers is treated like one
    // with no shapes at all.
    for (physx::PxU32 i = 0; i < read; ++i)
        if (!(shapes[i]->getFlags() & physx::PxShapeFlag::eTRIGGER_SHAPE))
            return shapes[i];
    return nullptr;
}
} // namespace

// The finite test comes first and turns away NaN and infinity. A length of 1.005 passes and is
// normalised later by the caller; 1.02 does not.
bool IsValidQuaternion(const Quaternionf& q)
{
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return false;
    return std::fabs(Magnitude(q) - 1.0f) < 0.01f;
}

// The list nodes live inside the body and point back to it, which is how the manager gets from a
// node to its body. The body must therefore stay at one address while it is listed.
Rigidbody::Rigidbody(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode)
{
    m_DepthNode.owner = this;
    m_InterpolationStorage.body = this;
    m_InterpolationStorage.node.owner = &m_InterpolationStorage;
}

// Takes the body out of the manager's lists even if RemoveBody was not called; otherwise they
// would keep nodes in freed memory.
Rigidbody::~Rigidbody()
{
    m_DepthNode.Unlink();
    m_InterpolationStorage.node.Unlink();
}

// The value is stored even without an actor. On the actor the orientation of the mass frame is
// kept, because the inertia tensor is expressed in that frame.
void Rigidbody::SetExplicitCenterOfMass(const Vector3f& center)
{
    m_CenterOfMass = center;
    m_ExplicitCenterOfMass = 1;
    if (m_Actor != nullptr)
        m_Actor->setCMassLocalPose(physx::PxTransform(ToKit(center), m_Actor->getCMassLocalPose().q));
}

void Rigidbody::SetExplicitInertiaTensor(const Vector3f& inertia)
{
    m_InertiaTensor = inertia;
    m_ExplicitInertiaTensor = 1;
    if (m_Actor != nullptr)
        m_Actor->setMassSpaceInertiaTensor(ToKit(inertia));
}

// Moves the actor back on frozen axes and removes its motion along them. The position is held at
// the centre of mass rather than at the origin, so a body with an offset centre can still turn
// about it. The transform must still have the pose from before the step.
void Rigidbody::ApplyConstraints()
{
    using namespace physx;
    if (m_Actor == nullptr || GetGameObjectPtr() == nullptr)
        return;
    const PxTransform centerLocal = m_Actor->getCMassLocalPose();
    const PxTransform global = m_Actor->getGlobalPose();
    PxVec3 velocity = m_Actor->getLinearVelocity();
    Vector3f transformPosition;
    Quaternionf transformRotation;
    GetGameObject().GetTransform().GetPositionAndRotation(transformPosition, transformRotation);

    PxVec3 center = global.transform(centerLocal.p);
    // Where the centre of mass was according to the transform. With no rotation, a local centre of
    // (0, 1, 0) and the transform at x = 4, an actor that drifted to x = 5 with X frozen gets its
    // centre back to x = 4.
    const PxVec3 held = ToKit(transformRotation).rotate(centerLocal.p) + ToKit(transformPosition);
    const uint32_t axes[3] = {kFreezePositionX, kFreezePositionY, kFreezePositionZ};
    float* centerAxes[3] = {&center.x, &center.y, &center.z};
    float* velocityAxes[3] = {&velocity.x, &velocity.y, &velocity.z};
    const float heldAxes[3] = {held.x, held.y, held.z};
    for (int axis = 0; axis < 3; ++axis)
        if ((m_Constraints & axes[axis]) != 0)
        {
            *centerAxes[axis] = heldAxes[axis];
            *velocityAxes[axis] = 0.0f;
        }
    if (!GetIsKinematic())
        m_Actor->setLinearVelocity(velocity, false);

    if ((m_Constraints & kFreezeRotation) != 0)
    {
        // The inertia tensor is diagonal in the mass frame, so the angular velocity is turned into
        // that frame, loses its frozen components there and is turned back.
        const PxQuat frame = global.q * centerLocal.q;
        PxVec3 angular = frame.getConjugate().rotate(m_Actor->getAngularVelocity());
        PxVec3 inertia = m_Actor->getMassSpaceInertiaTensor();
        const uint32_t rotations[3] = {kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ};
        float* inertiaAxes[3] = {&inertia.x, &inertia.y, &inertia.z};
        float* angularAxes[3] = {&angular.x, &angular.y, &angular.z};
        bool changed = false;
        for (int axis = 0; axis < 3; ++axis)
            if ((m_Constraints & rotations[axis]) != 0 && *inertiaAxes[axis] > 0.0f)
            {
                // An inertia of 0 is the kit's infinite inertia.
                *inertiaAxes[axis] = 0.0f;
                *angularAxes[axis] = 0.0f;
                changed = true;
            }
        // An axis whose inertia is already 0 is not counted as changed. After the first pass a
        // body with frozen rotation is thus not written to, or woken, on every step.
        if (changed)
        {
            m_Actor->setMassSpaceInertiaTensor(inertia);
            if (!GetIsKinematic())
                m_Actor->setAngularVelocity(frame.rotate(angular), true);
        }
    }

    // The actor's origin that puts its centre of mass at the corrected place.
    const PxVec3 origin = center - global.q.rotate(centerLocal.p);
    m_Actor->setGlobalPose(PxTransform(origin, global.q), false);
}

void Rigidbody::SetGlobalPoseAndWake(const physx::PxTransform& pose)
{
    m_Actor->setGlobalPose(pose, true);
}

// Places the body at once. For a kinematic body the target is moved too, as a pending target would
// pull the actor away again in the next step, and the write-back is allowed again. For other
// bodies the teleport mark stops the next interpolation from blending across the jump.
void Rigidbody::SetPosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    physx::PxTransform pose = m_Actor->getGlobalPose();
    pose.p = ToKit(position);
    if (GetIsKinematic())
    {
        MoveKinematicPosition(position);
        m_StepFlags &= static_cast<uint8_t>(~kSkipWriteBack);
    }
    else if (m_InterpolationEntry != nullptr)
        m_InterpolationEntry->teleported = true;
    SetGlobalPoseAndWake(pose);
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    // The check comes before the actor test, so a bad rotation is reported for a body without an
    // actor too.
    if (!IsValidQuaternion(rotation))
    {
        LogMessage("Rotation quaternions must be unit length.", GetInstanceID(), __FILE__, __LINE__, kLogModeError);
        return;
    }
    if (m_Actor == nullptr)
        return;
    physx::PxTransform pose = m_Actor->getGlobalPose();
    pose.q = RigidbodyNormalized(ToKit(rotation));
    if (GetIsKinematic())
    {
        MoveKinematicRotation(rotation);
        m_StepFlags &= static_cast<uint8_t>(~kSkipWriteBack);
    }
    else if (m_InterpolationEntry != nullptr)
        m_InterpolationEntry->teleported = true;
    SetGlobalPoseAndWake(pose);
}

// Gives the two kinematic moves their starting point. Because a pending target is preferred over
// the pose, a position move followed by a rotation move in the same step keeps both: the second
// reads what the first has set and replaces its own half.
bool Rigidbody::CurrentKinematicTarget(physx::PxTransform& target) const
{
    if (m_Actor == nullptr || m_KinematicTarget == 0)
        return false;
    if (!m_Actor->getKinematicTarget(target))
        target = m_Actor->getGlobalPose();
    return true;
}

void Rigidbody::MoveKinematicPosition(const Vector3f& position)
{
    physx::PxTransform target;
    if (!CurrentKinematicTarget(target))
        return;
    target.p = ToKit(position);
    m_Actor->setKinematicTarget(target);
}

void Rigidbody::MoveKinematicRotation(const Quaternionf& rotation)
{
    physx::PxTransform target;
    if (!CurrentKinematicTarget(target))
        return;
    target.q = RigidbodyNormalized(ToKit(rotation));
    m_Actor->setKinematicTarget(target);
}

// Frozen axes are zeroed before the kit sees the velocity, so the body does not move along them
// even during the step that comes before the next ApplyConstraints.
void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setLinearVelocity(ToKit(RigidbodyFreeAxes(velocity, m_Constraints, kFreezePositionX)), true);
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setAngularVelocity(ToKit(RigidbodyFreeAxes(velocity, m_Constraints, kFreezeRotationX)), true);
}

void Rigidbody::UpdateMassDistribution()
{
    using namespace physx;
    if (m_Actor == nullptr)
        return;
    // A kinematic body is moved by its targets and not by forces, so the mass alone is updated and
    // centre and inertia are left as they are.
    if (GetIsKinematic())
    {
        m_Actor->setMass(m_Mass);
        return;
    }
    if (!HasExplicitCenterOfMass() && !HasExplicitInertiaTensor())
        return;
    if (RigidbodyFirstSolidShape(*m_Actor) != nullptr)
    {
        const PxTransform keptCenter = m_Actor->getCMassLocalPose();
        const PxVec3 keptInertia = m_Actor->getMassSpaceInertiaTensor();
        // The explicit centre is the body's own: a kit that moved the centre
        // with the new geometry does not lose it.
        const PxVec3 center = HasExplicitCenterOfMass() ? ToKit(m_CenterOfMass) : keptCenter.p;
        PxRigidBodyExt::setMassAndUpdateInertia(*m_Actor, m_Mass, HasExplicitInertiaTensor() ? nullptr : &center);
        if (!HasExplicitCenterOfMass())
        {
            // The kit's update may also turn the mass frame. The kept tensor belongs to the old
            // frame, so the old orientation has to return together with it.
            m_Actor->setCMassLocalPose(PxTransform(m_Actor->getCMassLocalPose().p, keptCenter.q));
            m_Actor->setMassSpaceInertiaTensor(keptInertia);
        }
    }
    else
    {
        if (HasExplicitInertiaTensor())
            m_Actor->setCMassLocalPose(PxTransform(PxVec3(0, 0, 0), m_Actor->getCMassLocalPose().q));
        if (HasExplicitCenterOfMass())
        {
            m_Actor->setMass(m_Mass);
            m_Actor->setMassSpaceInertiaTensor(PxVec3(1, 1, 1));
        }
    }
    // The inertia written above can be non-zero on frozen rotation axes; this sets them back to 0.
    ApplyConstraints();
}

RigidbodyState Rigidbody::GetState() const
{
    RigidbodyState state;
    // Without an actor the caller gets the state as it was constructed, with no sign that it was
    // not read from a body.
    if (m_Actor == nullptr)
        return state;
    const physx::PxTransform pose = m_Actor->getGlobalPose();
    state.position = FromKit(pose.p);
    state.rotation = FromKit(pose.q);
    state.velocity = FromKit(m_Actor->getLinearVelocity());
    state.angularVelocity = FromKit(m_Actor->getAngularVelocity());
    return state;
}
