#pragma once

#include <cstdint>

#include "Runtime/GameObject/Component.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/PhysicsMaterial2DReference.h"
#include "Runtime/Services/Animation.h"

class b2Body;
class b2Joint;
class b2WheelJoint;
class Collider2D;
class GameObject;

// What a joint component does when its body is rebuilt or goes away; no class
// of this system implements it yet.
class IJoint2DOwner
{
public:
    virtual ~IJoint2DOwner() = default;
    virtual void RecreateJoint() = 0;
    virtual void BodyGoesAway(bool deactivating) = 0;
};

// Puts a game object under the 2D world: one library body, kept in step with
// the stored settings, moved when other code moves the transform, moved by
// scripts for exactly one step (MovePosition, MoveRotation), and the mass rules
// that the library's mass reset follows. The body type is 0 dynamic, 1
// kinematic, 2 static; any other value makes a static library body. Main
// thread only.
class Rigidbody2D : public Korva::Component
{
    KORVA_DECLARE_OBJECT_CLASS(Rigidbody2D, Korva::Component)

public:
    static constexpr int32_t kClassID = ClassID::kRigidbody2D;
    static const char* GetTypeString() { return "Rigidbody2D"; }
    static constexpr int32_t kDynamic = 0;
    static constexpr int32_t kKinematic = 1;
    static constexpr int32_t kStatic = 2;
    static constexpr int32_t kFreezePositionX = 1;
    static constexpr int32_t kFreezePositionY = 2;
    static constexpr int32_t kFreezeRotation = 4;

    Rigidbody2D(MemoryLabel label, ObjectCreationMode mode);
    ~Rigidbody2D() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void Deactivate(DeactivateOperation operation) override;

    void Create();
    void Cleanup(DeactivateOperation operation);
    // The world went with the body in it.
    void ForgetBody();

    int32_t GetBodyType() const { return m_BodyType; }
    void SetBodyType(int32_t type, bool force = false);
    // The component is static when its body type is 2.
    bool IsStatic() const { return m_BodyType == kStatic; }
    bool GetSimulated() const { return m_Simulated; }
    void SetSimulated(bool simulated);
    bool GetUseFullKinematicContacts() const { return m_UseFullKinematicContacts; }
    void SetUseFullKinematicContacts(bool full) { m_UseFullKinematicContacts = full; }
    bool GetUseAutoMass() const { return m_UseAutoMass; }
    void SetUseAutoMass(bool autoMass);
    float GetMass() const { return m_Mass; }
    // Under auto mass a warning and no change.
    void SetMass(float mass);
    // The mass the mass rules computed under auto mass.
    void StoreComputedMass(float mass) { m_Mass = mass; }
    float GetLinearDrag() const { return m_LinearDrag; }
    void SetLinearDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    float GetGravityScale() const { return m_GravityScale; }
    void SetGravityScale(float scale);
    int32_t GetInterpolate() const { return m_Interpolate; }
    void SetInterpolate(int32_t mode);
    int32_t GetSleepMode() const { return m_SleepingMode; }
    void SetSleepMode(int32_t mode);
    int32_t GetConstraints() const { return m_Constraints; }
    void SetConstraints(int32_t constraints);
    const PPtr<Object>& GetMaterial() const { return m_Material; }
    void SetMaterial(const PPtr<Object>& material);
    void SetSleeping(bool sleeping);
    bool IsSleeping() const;

    void MovePosition(const Vector2f& position);
    void MoveRotation(float degrees);
    // Mode 0 a force at the centre of mass, mode 1 an impulse.
    void AddForce(const Vector2f& force, int32_t mode);
    Vector2f GetLinearVelocity() const;
    float GetAngularVelocity() const;

    void UpdateConstraints(bool destroyOnly);
    void RefreshColliders();
    // The colliders whose fixtures sit on the body, each once, sorted.
    int32_t GetAttachedColliders(dynamic_array<Collider2D*>& out) const;
    void RecreateCollidersInChildren();
    void RecreateJoints();

    void RestoreAfterMovePosition();
    void RestoreAfterMoveRotation();
    void ResetInvalidPose();
    void TransformChanged(int32_t mask);
    void ApplyRootMotion(RootMotionData& motion);

    b2Body* GetBody() const { return m_Body; }
    b2WheelJoint* GetConstraintJoint(int32_t axis) const { return axis == 0 ? m_JointX : m_JointY; }

    // The world's bookkeeping (the fixed step and the interpolation).
    struct Pose
    {
        Vector3f position;
        Quaternionf rotation;
    };
    Physics2DListNode& DepthNode() { return m_DepthNode; }
    Physics2DListNode& InterpolationNode() { return m_InterpolationNode; }
    int32_t GetDepthList() const { return m_DepthList; }
    void SetDepthList(int32_t list) { m_DepthList = list; }
    Pose& CurrentPose() { return m_CurrentPose; }
    Pose& PreviousPose() { return m_PreviousPose; }
    Pose& LastKnownPose() { return m_LastKnownPose; }
    bool HasPreviousPose() const { return m_HasPreviousPose; }
    void SetHasPreviousPose(bool has) { m_HasPreviousPose = has; }
    void SetWritingTransform(bool writing) { m_WritingTransform = writing; }
    bool IsMovePositionPending() const { return m_MovePositionPending; }
    void ResetPoseSnapshot();

    // Stored form (version 4): the Component part, then "m_BodyType",
    // "m_Simulated", "m_UseFullKinematicContacts", "m_UseAutoMass" (aligned),
    // "m_Mass", "m_LinearDrag", "m_AngularDrag", "m_GravityScale", "m_Material",
    // "m_Interpolate", "m_SleepingMode", "m_CollisionDetection",
    // "m_Constraints". Version 1 stored "m_FixedAngle", versions up to 3
    // "m_IsKinematic".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    void WakeUp();
    void WarnStatic(const char* message) const;

    int32_t m_BodyType;
    bool m_Simulated;
    bool m_UseFullKinematicContacts;
    bool m_UseAutoMass;
    float m_Mass;
    float m_LinearDrag;
    float m_AngularDrag;
    float m_GravityScale;
    PPtr<Object> m_Material;
    int32_t m_Interpolate;
    int32_t m_SleepingMode;
    int32_t m_CollisionDetection;
    int32_t m_Constraints;

    b2Body* m_Body = nullptr;
    b2WheelJoint* m_JointX = nullptr;
    b2WheelJoint* m_JointY = nullptr;
    Physics2DListNode m_DepthNode;
    Physics2DListNode m_InterpolationNode;
    int32_t m_DepthList = -1;
    Pose m_LastKnownPose;
    Pose m_CurrentPose;
    Pose m_PreviousPose;
    Vector2f m_SavedLinearVelocity;
    float m_SavedAngularVelocity = 0.0f;
    bool m_WritingTransform = false;
    bool m_HasPreviousPose = false;
    bool m_MovePositionPending = false;
    bool m_MoveRotationPending = false;
};

// The nearest Rigidbody2D of the game object or an ancestor whose game object
// is active in the hierarchy, passing over skip; null when none is.
Rigidbody2D* FindAttachedRigidbody2D(GameObject* gameObject, const Rigidbody2D* skip);

template <class TransferFunction> void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    // The type tree's marks of the two enumerations.
    constexpr uint32_t kBodyTypeMetaFlag = 0x800000;
    constexpr uint32_t kConstraintsMetaFlag = 0x400000;
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_BodyType, "m_BodyType", kBodyTypeMetaFlag);
    transfer.Transfer(m_Simulated, "m_Simulated");
    transfer.Transfer(m_UseFullKinematicContacts, "m_UseFullKinematicContacts");
    transfer.Transfer(m_UseAutoMass, "m_UseAutoMass");
    transfer.Align();
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
    PhysicsMaterial2DReference material{&m_Material};
    transfer.Transfer(material, "m_Material");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_SleepingMode, "m_SleepingMode");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    transfer.Transfer(m_Constraints, "m_Constraints", kConstraintsMetaFlag);
    if constexpr (requires {
                      transfer.IsVersionAtMost(1);
                      transfer.TransferIfStored(m_Simulated, "");
                  })
    {
        if (transfer.IsVersionAtMost(1))
        {
            bool fixedAngle = false;
            if (transfer.TransferIfStored(fixedAngle, "m_FixedAngle"))
                m_Constraints = fixedAngle ? (m_Constraints | kFreezeRotation) : (m_Constraints & ~kFreezeRotation);
        }
        if (transfer.IsVersionAtMost(3))
        {
            bool kinematic = false;
            if (transfer.TransferIfStored(kinematic, "m_IsKinematic"))
                m_BodyType = kinematic ? kKinematic : kDynamic;
        }
    }
}
