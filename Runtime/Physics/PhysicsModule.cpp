// The 3D physics module's line of the engine module list. The kit, its scene
// and the ray queries start with the PhysicsManager class's initialisation;
// the module is the interface the rest of the engine calls.

#include "Runtime/Physics/PhysicsModule.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/CollisionMesh.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/ModuleCallbacks.h"

namespace
{
PhysicsModule* s_PhysicsModule = nullptr;

void CreatePhysicsModule()
{
    void* storage = KORVA_MALLOC_ALIGNED(MemLabel::Physics, sizeof(PhysicsModule), 16);
    s_PhysicsModule = new (storage) PhysicsModule();
    SetIPhysics(s_PhysicsModule);
}

void ReservedPhysicsStep()
{
}

void DestroyPhysicsModule()
{
    if (s_PhysicsModule == nullptr)
        return;
    if (&GetIPhysics() == s_PhysicsModule)
        SetIPhysics(nullptr);
    s_PhysicsModule->~PhysicsModule();
    KORVA_FREE(MemLabel::Physics, s_PhysicsModule);
    s_PhysicsModule = nullptr;
}
} // namespace

PhysicsModule* GetPhysicsModulePtr()
{
    return s_PhysicsModule;
}

Object* PhysicsModule::GetAttachedRigidbody(Object& collider)
{
    const Collider* shape = dynamic_cast<const Collider*>(&collider);
    return shape != nullptr ? shape->GetRigidbody() : nullptr;
}

ScriptingObjectPtr PhysicsModule::GetManagedCollision(const MessageData& data)
{
    const PhysicsCollisionRecord* record = GetCollisionRecordOfMessage(data);
    return record != nullptr ? ConvertCollisionToManaged(*record) : nullptr;
}

void PhysicsModule::PhysicsAfterLoad()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AwakeAfterLoad(kDefaultAwakeFromLoad);
}

PhysicsKitMesh* PhysicsModule::CreatePhysicsMeshFromMesh(Object& mesh, bool convex, bool inflate, const Matrix4x4f& matrix,
                                                         int32_t transformFlags, float skinWidth)
{
    Mesh* source = dynamic_cast<Mesh*>(&mesh);
    if (source == nullptr)
        return nullptr;
    return static_cast<PhysicsKitMesh*>(::CreatePhysicsMeshFromMesh(*source, convex, inflate, matrix, transformFlags, skinWidth));
}

void PhysicsModule::ReleaseKitConvexMesh(PhysicsKitMesh* mesh)
{
    if (mesh != nullptr)
        reinterpret_cast<physx::PxConvexMesh*>(mesh)->release();
}

void PhysicsModule::ReleaseKitTriangleMesh(PhysicsKitMesh* mesh)
{
    if (mesh != nullptr)
        reinterpret_cast<physx::PxTriangleMesh*>(mesh)->release();
}

PhysicsKitMesh* PhysicsModule::CreatePhysicsMeshFromBytes(bool convex, const void* data, size_t length)
{
    return static_cast<PhysicsKitMesh*>(::CreatePhysicsMeshFromBytes(convex, data, length));
}

void RegisterPhysicsModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Register(&CreatePhysicsModule);
    callbacks.reserved.Register(&ReservedPhysicsStep);
    callbacks.cleanup.Register(&DestroyPhysicsModule);
}

void RemovePhysicsModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Unregister(&CreatePhysicsModule);
    callbacks.reserved.Unregister(&ReservedPhysicsStep);
    callbacks.cleanup.Unregister(&DestroyPhysicsModule);
}
