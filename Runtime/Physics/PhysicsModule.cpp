// The 3D physics module's line of the engine module list. The kit, its scene
// and the ray queries start with the PhysicsManager class's initialisation;
// the module is the interface the rest of the engine calls.

#include "Runtime/Physics/PhysicsModule.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/ObjectQueries.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/CollisionMesh.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsQuery.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/ModuleCallbacks.h"

namespace
{
// Set by CreatePhysicsModule and cleared by DestroyPhysicsModule. The service pointer behind
// GetIPhysics is separate and may name another provider, so DestroyPhysicsModule compares the two.
PhysicsModule* s_PhysicsModule = nullptr;

void CreatePhysicsModule()
{
    // The storage comes from the engine's allocator and the object is built in place, so teardown
    // has to mirror it: an explicit destructor call, then KORVA_FREE under the same label. A plain
    // delete would hand the block to the wrong allocator.
    void* storage = KORVA_MALLOC_ALIGNED(MemLabel::Physics, sizeof(PhysicsModule), 16);
    s_PhysicsModule = new (storage) PhysicsModule();
    SetIPhysics(s_PhysicsModule);
}

// Does nothing, but has to exist as a function because the module list registers and unregisters
// its entries by address.
void ReservedPhysicsStep()
{
}

void DestroyPhysicsModule()
{
    // Covers a clean-up without a preceding creation, and a second clean-up, since the pointer is
    // nulled at the end.
    if (s_PhysicsModule == nullptr)
        return;
    // The interface is uninstalled before the destructor runs, so it does not name a dead object.
    // A different provider installed in the meantime stays in place.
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

// The query reports a collider together with kit hit data; the lambda drops the latter, so callers
// of the interface need no kit types. Capturing the collector by reference is enough because it
// runs before OverlapBox returns.
void PhysicsModule::OverlapBox(const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& rotation, int32_t layerMask,
                               int32_t triggerInteraction, const std::function<void(Object& collider)>& collector)
{
    const PhysicsOverlapCollector each = [&collector](Collider& collider, const physx::PxOverlapHit&) { collector(collider); };
    PhysicsQuery::OverlapBox(center, halfExtents, rotation, layerMask, triggerInteraction, each);
}

// An object that is not a Collider answers false and leaves the description as the caller passed
// it.
bool PhysicsModule::GetColliderShapeDescription(Object& collider, ColliderShapeDescription& description)
{
    Collider* shape = dynamic_cast<Collider*>(&collider);
    return shape != nullptr && shape->GetShapeDescription(description);
}

// Bit 0 of flags keeps disabled colliders in the result; with it clear they are filtered out after
// the search. includeInactive is a separate choice, handed to the search itself.
void PhysicsModule::GetCollidersInChildren(GameObject& gameObject, bool includeInactive, int32_t flags,
                                           dynamic_array<Korva::Component*>& colliders)
{
    GetComponentsOfTypeInChildren(gameObject, includeInactive, Collider::GetClassRecordStatic(), colliders);
    if ((flags & 1) != 0)
        return;
    // The filter removes by swapping with the last entry, so the order of the list is not kept.
    // With A disabled and B and C enabled, [A, B, C] becomes [C, B].
    for (size_t i = 0; i < colliders.size();)
    {
        if (colliders[i]->GetEnabled())
        {
            ++i;
            continue;
        }
        // The index stays put here, because the entry moved in from the end has not been tested
        // yet. If the disabled entry is itself the last, it is assigned to itself and popped,
        // which ends the loop.
        colliders[i] = colliders.back();
        colliders.pop_back();
    }
}

// Writes through the component's setters, whereas GetRigidbodyState reads the kit actor directly.
// Objects of another class are ignored.
void PhysicsModule::SetRigidbodyState(Object& rigidbody, const RigidbodyState& state)
{
    if (Rigidbody* body = dynamic_cast<Rigidbody*>(&rigidbody))
    {
        body->SetPosition(state.position);
        body->SetRotation(state.rotation);
        body->SetVelocity(state.velocity);
        body->SetAngularVelocity(state.angularVelocity);
    }
}

void PhysicsModule::GetRigidbodyState(Object& rigidbody, RigidbodyState& state)
{
    const Rigidbody* body = dynamic_cast<const Rigidbody*>(&rigidbody);
    // Nothing is written to state in this case and the caller is not told, so it should pass in a
    // state with usable initial values.
    if (body == nullptr || body->GetActor() == nullptr)
        return;
    // This is the simulated pose. An interpolated body's transform can differ from it between
    // fixed steps.
    const physx::PxTransform pose = body->GetActor()->getGlobalPose();
    state.position = FromKit(pose.p);
    state.rotation = FromKit(pose.q);
    state.velocity = FromKit(body->GetActor()->getLinearVelocity());
    state.angularVelocity = FromKit(body->GetActor()->getAngularVelocity());
}

Vector3f PhysicsModule::GetRigidbodyVelocity(Object& rigidbody)
{
    const Rigidbody* body = dynamic_cast<const Rigidbody*>(&rigidbody);
    return body != nullptr && body->GetActor() != nullptr ? FromKit(body->GetActor()->getLinearVelocity()) : Vector3f();
}

// Before the settings are loaded there is no manager, and a default-constructed vector is returned
// instead.
Vector3f PhysicsModule::GetGravity()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->GetGravity() : Vector3f();
}

bool PhysicsModule::IsRigidbodyKinematic(Object& rigidbody)
{
    const Rigidbody* body = dynamic_cast<const Rigidbody*>(&rigidbody);
    return body != nullptr && body->GetIsKinematic();
}

void PhysicsModule::SetCapsuleHeight(Object& capsuleCollider, float height)
{
    if (CapsuleCollider* capsule = dynamic_cast<CapsuleCollider*>(&capsuleCollider))
        CapsuleCollider::SetHeight(*capsule, height);
}

int32_t PhysicsModule::GetComponentField(Object& component)
{
    const Collider* collider = dynamic_cast<const Collider*>(&component);
    return collider != nullptr ? collider->GetFirstOwnField() : 0;
}

// A result of 0 also stands for an object that is not a MeshCollider.
int32_t PhysicsModule::GetMeshColliderMeshID(Object& meshCollider)
{
    const MeshCollider* collider = dynamic_cast<const MeshCollider*>(&meshCollider);
    return collider != nullptr ? collider->m_Mesh : 0;
}

// The opaque type exists only to keep the kit out of the interface. The cast is unchecked, so the
// pointer has to be one that CreateHeightField returned.
void PhysicsModule::ReleaseKitObject(PhysicsKitHeightField* heightField)
{
    if (heightField != nullptr)
        reinterpret_cast<physx::PxHeightField*>(heightField)->release();
}

PhysicsKitHeightField* PhysicsModule::CreateHeightField(const PhysicsKitHeightFieldDescription& description)
{
    physx::PxPhysics* physics = GetPhysicsKit();
    if (physics == nullptr)
        return nullptr;
    // The description is reinterpreted, not converted field by field, so
    // PhysicsKitHeightFieldDescription must keep exactly the layout of PxHeightFieldDesc. A
    // changed or reordered field would compile and still be misread by the kit.
    return reinterpret_cast<PhysicsKitHeightField*>(
        physics->createHeightField(reinterpret_cast<const physx::PxHeightFieldDesc&>(description)));
}

void PhysicsModule::BakeCollisionMesh(Object& mesh, bool convex, bool inflate, bool target, dynamic_array<uint8_t>& output)
{
    // The leading :: selects the free function; without it, name lookup would stop at this member,
    // which takes an Object. An object that is not a Mesh leaves the output as it was.
    if (Mesh* source = dynamic_cast<Mesh*>(&mesh))
        ::BakeCollisionMesh(*source, convex, inflate, target, output);
}

// Releases raw storage without running a destructor, so the buffer must have come from the global
// operator new.
void PhysicsModule::FreeCookedData(void* buffer)
{
    if (buffer != nullptr)
        ::operator delete(buffer);
}

Object* PhysicsModule::GetAttachedRigidbody(Object& collider)
{
    const Collider* shape = dynamic_cast<const Collider*>(&collider);
    return shape != nullptr ? shape->GetRigidbody() : nullptr;
}

ScriptingObjectPtr PhysicsModule::ConvertCollisionToManaged(const MessageData& data)
{
    const PhysicsCollisionRecord* record = GetCollisionRecordOfMessage(data);
    // A message without a collision record yields a null managed object.
    return record != nullptr ? ::ConvertCollisionToManaged(*record) : nullptr;
}

// Runs the manager's after-load work in the default mode; without loaded settings there is nothing
// to do.
void PhysicsModule::PhysicsAfterLoad()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AwakeAfterLoad(kDefaultAwakeFromLoad);
}

// The returned handle does not record whether the mesh is convex. The caller has to remember that,
// because the two release methods below cast to different kit classes without a check.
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

void InstallPhysicsRaycast(IRaycast* raycast)
{
    SetIRaycast(raycast);
}

void RemovePhysicsRaycast(IRaycast* raycast)
{
    if (raycast != nullptr && &GetIRaycast() == raycast)
        SetIRaycast(nullptr);
}

void RegisterPhysicsModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Register(&CreatePhysicsModule);
    callbacks.reserved.Register(&ReservedPhysicsStep);
    callbacks.cleanup.Register(&DestroyPhysicsModule);
}

// Withdraws the callbacks by the same addresses that RegisterPhysicsModule used. It does not
// destroy an existing module; only DestroyPhysicsModule does that.
void RemovePhysicsModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Unregister(&CreatePhysicsModule);
    callbacks.reserved.Unregister(&ReservedPhysicsStep);
    callbacks.cleanup.Unregister(&DestroyPhysicsModule);
}
