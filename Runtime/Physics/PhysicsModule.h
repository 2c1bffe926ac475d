#pragma once

#include "Runtime/Services/Physics.h"

// The 3D physics module: the door through which scripts, cameras and meshes
// reach the physics manager, its colliders and the collision meshes. No
// fields; one instance between the modules' initialisation and their clean-up.
class PhysicsModule : public IPhysics
{
public:
    Object* GetAttachedRigidbody(Object& collider) override;
    ScriptingObjectPtr GetManagedCollision(const MessageData& data) override;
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
void RegisterPhysicsModule();
void RemovePhysicsModule();
