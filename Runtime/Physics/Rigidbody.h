#pragma once

#include <cstdint>

#include "Platform/PhysX/PhysX.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics/PhysicsLists.h"

class Rigidbody;

// A body's pose before the last step, for interpolation; a direct pose change
// marks it teleported so that the next interpolation leaves the body alone.
struct PhysicsInterpolationEntry
{
    Rigidbody* body = nullptr;
    Vector3f previousPosition;
    Quaternionf previousRotation;
    bool teleported = false;
    PhysicsListNode<PhysicsInterpolationEntry> node;
};

// Position, rotation and velocities, as the module interface hands them on.
struct RigidbodyState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
};

// A rigid body over a kit rigid dynamic actor: the operations the step, the
// colliders and the module interface call. The component class itself (its
// registration, stored form and actor creation) is a subclass's; this system
// registers none. Main thread only.
class Rigidbody : public Korva::Component
{
public:
    enum Constraints : uint32_t
    {
        kFreezePositionX = 0x02,
        kFreezePositionY = 0x04,
        kFreezePositionZ = 0x08,
        kFreezeRotationX = 0x10,
        kFreezeRotationY = 0x20,
        kFreezeRotationZ = 0x40,
        kFreezePosition = 0x0E,
        kFreezeRotation = 0x70,
    };
    enum Interpolation : uint8_t
    {
        kNoInterpolation = 0,
        kInterpolate = 1,
        kExtrapolate = 2,
    };
    // Step flag bit 0: the pose is not written back after the next step.
    static constexpr uint8_t kSkipWriteBack = 0x01;

    Rigidbody(MemoryLabel label, ObjectCreationMode mode);
    ~Rigidbody() override;

    // After a step: the frozen axes of position and rotation held.
    void ApplyConstraints();
    void SetPosition(const Vector3f& position);
    // Refuses a rotation that is not unit length with an error.
    void SetRotation(const Quaternionf& rotation);
    void SetVelocity(const Vector3f& velocity);
    void SetAngularVelocity(const Vector3f& velocity);
    // Only with the kinematic target byte set.
    void MoveKinematicPosition(const Vector3f& position);
    void MoveKinematicRotation(const Quaternionf& rotation);
    // After a collider's geometry changed: keeps an explicit centre of mass or
    // inertia tensor.
    void UpdateMassDistribution();
    RigidbodyState GetState() const;

    physx::PxRigidDynamic* GetActor() const { return m_Actor; }
    void SetActor(physx::PxRigidDynamic* actor) { m_Actor = actor; }
    float GetMass() const { return m_Mass; }
    void SetMassField(float mass) { m_Mass = mass; }
    uint32_t GetConstraints() const { return m_Constraints; }
    void SetConstraintsField(uint32_t constraints) { m_Constraints = constraints; }
    uint8_t GetInterpolation() const { return m_Interpolation; }
    void SetInterpolationField(uint8_t mode) { m_Interpolation = mode; }
    bool GetIsKinematic() const { return m_IsKinematic != 0; }
    void SetKinematicField(bool kinematic) { m_IsKinematic = kinematic ? 1 : 0; }
    bool GetKinematicTarget() const { return m_KinematicTarget != 0; }
    void SetKinematicTargetField(bool target) { m_KinematicTarget = target ? 1 : 0; }
    uint8_t GetStepFlags() const { return m_StepFlags; }
    void SetStepFlags(uint8_t flags) { m_StepFlags = flags; }
    uint8_t GetQueryByte() const { return m_QueryByte; }
    void SetQueryByteField(uint8_t value) { m_QueryByte = value; }
    // An explicit centre of mass (body space) or inertia tensor (mass space).
    void SetExplicitCenterOfMass(const Vector3f& center);
    void SetExplicitInertiaTensor(const Vector3f& inertia);
    bool HasExplicitCenterOfMass() const { return m_ExplicitCenterOfMass != 0; }
    bool HasExplicitInertiaTensor() const { return m_ExplicitInertiaTensor != 0; }

    PhysicsInterpolationEntry* GetInterpolationEntry() const { return m_InterpolationEntry; }
    PhysicsListNode<Rigidbody>& DepthNode() { return m_DepthNode; }
    // Entered by the manager's AddBody with an interpolation mode.
    PhysicsInterpolationEntry& InterpolationStorage() { return m_InterpolationStorage; }
    void SetInterpolationEntry(PhysicsInterpolationEntry* entry) { m_InterpolationEntry = entry; }

private:
    void SetGlobalPoseAndWake(const physx::PxTransform& pose);
    // With the target byte: the actor's kinematic target, else its pose.
    bool CurrentKinematicTarget(physx::PxTransform& target) const;

    physx::PxRigidDynamic* m_Actor = nullptr;
    float m_Mass = 1.0f;
    uint8_t m_KinematicTarget = 0;
    uint8_t m_ExplicitCenterOfMass = 0;
    uint8_t m_ExplicitInertiaTensor = 0;
    uint8_t m_IsKinematic = 0;
    uint32_t m_Constraints = 0;
    uint8_t m_QueryByte = 1;
    uint8_t m_Interpolation = kNoInterpolation;
    uint8_t m_StepFlags = 0;
    PhysicsInterpolationEntry* m_InterpolationEntry = nullptr;

    Vector3f m_CenterOfMass;
    Vector3f m_InertiaTensor;
    PhysicsListNode<Rigidbody> m_DepthNode;
    PhysicsInterpolationEntry m_InterpolationStorage;
};

// All four components finite and the length within 0.01 of 1.
bool IsValidQuaternion(const Quaternionf& q);

inline physx::PxVec3 ToKit(const Vector3f& v)
{
    return physx::PxVec3(v.x, v.y, v.z);
}
inline physx::PxQuat ToKit(const Quaternionf& q)
{
    return physx::PxQuat(q.x, q.y, q.z, q.w);
}
inline Vector3f FromKit(const physx::PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}
inline Quaternionf FromKit(const physx::PxQuat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}
