#pragma once

#include "Runtime/Services/Physics.h"

// The 3D physics module: the door through which scripts, cameras and meshes
// reach the physics manager, its colliders and the collision meshes. No
// fields; one instance between the modules' initialisation and their clean-up.
class PhysicsModule : public IPhysics
{
public:
    void OverlapBox(const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& rotation, int32_t layerMask,
                    int32_t triggerInteraction, const std::function<void(Object& collider)>& collector) override;
    bool GetColliderShapeDescription(Object& collider, ColliderShapeDescription& description) override;
    void GetCollidersInChildren(GameObject& gameObject, bool includeInactive, int32_t flags,
                                dynamic_array<Korva::Component*>& colliders) override;
    void SetRigidbodyState(Object& rigidbody, const RigidbodyState& state) override;
    void GetRigidbodyState(Object& rigidbody, RigidbodyState& state) override;
    Vector3f GetRigidbodyVelocity(Object& rigidbody) override;
    Vector3f GetGravity() override;
    bool IsRigidbodyKinematic(Object& rigidbody) override;
    void SetCapsuleHeight(Object& capsuleCollider, float height) override;
    int32_t GetComponentField(Object& component) override;
    int32_t GetMeshColliderMeshID(Object& meshCollider) override;
    void ReleaseKitObject(PhysicsKitHeightField* heightField) override;
    PhysicsKitHeightField* CreateHeightField(const PhysicsKitHeightFieldDescription& description) override;
    void BakeCollisionMesh(Object& mesh, bool convex, bool inflate, bool target, dynamic_array<uint8_t>& output) override;
    void FreeCookedData(void* buffer) override;
    Object* GetAttachedRigidbody(Object& collider) override;
    ScriptingObjectPtr ConvertCollisionToManaged(const MessageData& data) override;
    void PhysicsAfterLoad() override;
    PhysicsKitMesh* CreatePhysicsMeshFromMesh(Object& mesh, bool convex, bool inflate, const Matrix4x4f& matrix, int32_t transformFlags,
                                              float skinWidth) override;
    void ReleaseKitConvexMesh(PhysicsKitMesh* mesh) override;
    void ReleaseKitTriangleMesh(PhysicsKitMesh* mesh) override;
    PhysicsKitMesh* CreatePhysicsMeshFromBytes(bool convex, const void* data, size_t length) override;
};

// The installed module; null outside the modules' lifetime.
PhysicsModule* GetPhysicsModulePtr();

// The module's three entries of the engine module list: create, a no-op, destroy.
// The kit's start installs its ray queries through the module, the one place
// the physics providers are installed; removing leaves another provider alone.
void InstallPhysicsRaycast(IRaycast* raycast);
void RemovePhysicsRaycast(IRaycast* raycast);

void RegisterPhysicsModule();
void RemovePhysicsModule();
