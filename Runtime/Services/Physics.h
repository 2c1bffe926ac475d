#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class GameObject;
class Matrix4x4f;
class Object;
struct MessageData;
struct SphereQueryHit;
namespace Korva
{
class Component;
}
// A mesh cooked by the physics kit; opaque to everyone else.
struct PhysicsKitMesh;
// A kit height field and the kit's description of one; opaque to everyone else.
struct PhysicsKitHeightField;
struct PhysicsKitHeightFieldDescription;

// The 3D front end's hit, the layout of the managed RaycastHit: scripts get it
// with the collider replaced by the collider's managed wrapper.
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceID = 0;
    float distance = 0.0f;
    Vector2f uv;
    Object* collider = nullptr;
};
static_assert(sizeof(RaycastHit) == 48 && offsetof(RaycastHit, collider) == 40, "the managed RaycastHit's layout");

// Four spheres, each moving from start to end, as rows of four: the caller's
// index of each point, the start and end coordinates and the radius.
struct MovingSpherePacket
{
    int32_t index[4];
    float startX[4];
    float startY[4];
    float startZ[4];
    float endX[4];
    float endY[4];
    float endZ[4];
    float radius[4];
};
static_assert(sizeof(MovingSpherePacket) == 128, "eight rows of four");

// The same with a row of results: 1 where the sphere touches a given collider.
struct MovingSpherePacketWithResult : MovingSpherePacket
{
    int32_t result[4];
};
static_assert(sizeof(MovingSpherePacketWithResult) == 144, "nine rows of four");

// What the module tells other subsystems of a collider's shape: the collider
// and, for a mesh collider, the mesh.
struct ColliderShapeDescription
{
    enum Kind : int32_t
    {
        kMesh = 0,
        kBox = 1,
        kSphere = 2,
        kCapsule = 3,
    };
    Object* collider = nullptr;
    int32_t kind = kMesh;
    Vector3f position;
    Quaternionf rotation;
    Vector3f size;
    Object* mesh = nullptr;
};

// The ray queries of the 3D physics module: the managed Physics ray casts and
// the camera's ray cast. The module installs its own; the defaults stand for
// a player without 3D physics: nothing is hit. Main thread.
class IRaycast
{
public:
    virtual ~IRaycast() = default;

    // The ray's direction is a unit vector. Writes the closest hit.
    virtual bool Raycast(const Ray& /*ray*/, RaycastHit& /*hit*/, float /*maxDistance*/, int32_t /*layerMask*/,
                         int32_t /*triggerInteraction*/)
    {
        return false;
    }
    virtual dynamic_array<RaycastHit> RaycastAll(const Ray& /*ray*/, float /*maxDistance*/, int32_t /*layerMask*/,
                                                 int32_t /*triggerInteraction*/)
    {
        return dynamic_array<RaycastHit>(MemLabel::TempAlloc);
    }
    virtual bool RaycastTest(const Ray& /*ray*/, float /*maxDistance*/, int32_t /*layerMask*/, int32_t /*triggerInteraction*/)
    {
        return false;
    }

    // ---- Camera ray casts ----

    // The game object of the collider hit; null when nothing is hit.
    virtual Object* CameraRaycast(const Ray& /*ray*/, float /*distance*/, int32_t /*layerMask*/, int32_t /*triggerInteraction*/)
    {
        return nullptr;
    }
    // The game object of the hit collider's rigid body, else the collider's.
    virtual Object* GetHitGameObject(const RaycastHit& /*hit*/) { return nullptr; }

    // ---- Batched sphere queries ----

    // For every point whose index is below validCount, the closest collider
    // its sphere meets on the way, appended to hits.
    virtual void BatchIntersect(const MovingSpherePacket* /*packets*/, size_t /*packetCount*/, int32_t /*validCount*/,
                                dynamic_array<SphereQueryHit>& /*hits*/, int32_t /*layerMask*/, int32_t /*triggerInteraction*/,
                                int32_t /*maxShapes*/, bool /*includeDynamic*/, bool /*acceptInitialOverlaps*/)
    {
    }
    // Writes each point's result row: whether its sphere touches any of the colliders.
    virtual void BatchIntersectColliders(MovingSpherePacketWithResult* /*packets*/, size_t /*packetCount*/, Object* const* /*colliders*/,
                                         size_t /*colliderCount*/)
    {
    }
};

// The installed IRaycast or the default; null restores the default; the
// default answers as an engine without the provider. Main thread.
IRaycast& GetIRaycast();
void SetIRaycast(IRaycast* services);
bool IsDefaultIRaycast();

// What the engine asks of the 3D physics module besides ray queries: a
// collider's rigid body, the managed collision of a message and the physics
// manager's after-load step. The module installs its own; the defaults stand
// for a player without 3D physics. Main thread.
class IPhysics
{
public:
    virtual ~IPhysics() = default;

    // A rigid body's pose and velocities, as networking reads and writes them.
    struct RigidbodyState
    {
        Vector3f position;
        Quaternionf rotation = Quaternionf::identity();
        Vector3f velocity;
        Vector3f angularVelocity;
    };

    // Every collider overlapping the box goes to the collector.
    virtual void OverlapBox(const Vector3f& /*center*/, const Vector3f& /*halfExtents*/, const Quaternionf& /*rotation*/,
                            int32_t /*layerMask*/, int32_t /*triggerInteraction*/,
                            const std::function<void(Object& collider)>& /*collector*/)
    {
    }
    virtual bool GetColliderShapeDescription(Object& /*collider*/, ColliderShapeDescription& /*description*/) { return false; }
    // The colliders of the game object and its children; unless flags bit 0 is
    // set, disabled ones are dropped (the list may be reordered).
    virtual void GetCollidersInChildren(GameObject& /*gameObject*/, bool /*includeInactive*/, int32_t /*flags*/,
                                        dynamic_array<Korva::Component*>& /*colliders*/)
    {
    }
    virtual void SetRigidbodyState(Object& /*rigidbody*/, const RigidbodyState& /*state*/) {}
    virtual void GetRigidbodyState(Object& /*rigidbody*/, RigidbodyState& /*state*/) {}
    virtual Vector3f GetRigidbodyVelocity(Object& /*rigidbody*/) { return Vector3f(); }
    virtual Vector3f GetGravity() { return Vector3f(); }
    virtual bool IsRigidbodyKinematic(Object& /*rigidbody*/) { return false; }
    virtual void SetCapsuleHeight(Object& /*capsuleCollider*/, float /*height*/) {}
    // The managed Collision of a message's native collision data.
    virtual ScriptingObjectPtr ConvertCollisionToManaged(const MessageData&) { return nullptr; }
    // The first 32-bit field of a collider's own fields, as its bits.
    virtual int32_t GetComponentField(Object& /*component*/) { return 0; }
    virtual int32_t GetMeshColliderMeshID(Object& /*meshCollider*/) { return 0; }
    // A kit mesh cooked from the mesh (its positions and 16-bit indices), convex
    // or a triangle mesh; null when none can be made. From the loading thread too.
    virtual PhysicsKitMesh* CreatePhysicsMeshFromMesh(Object& /*mesh*/, bool /*convex*/, bool /*inflate*/, const Matrix4x4f& /*matrix*/,
                                                      int32_t /*transformFlags*/, float /*skinWidth*/)
    {
        return nullptr;
    }
    // The cooked bytes of the mesh for the target platform (set: the kit's second).
    virtual void BakeCollisionMesh(Object& /*mesh*/, bool /*convex*/, bool /*inflate*/, bool /*target*/, dynamic_array<uint8_t>& /*output*/)
    {
    }
    // Height fields are the one other kit object handed out to be released.
    virtual void ReleaseKitObject(PhysicsKitHeightField* /*heightField*/) {}
    virtual PhysicsKitHeightField* CreateHeightField(const PhysicsKitHeightFieldDescription& /*description*/) { return nullptr; }
    virtual void ReleaseKitConvexMesh(PhysicsKitMesh* /*mesh*/) {}
    virtual void ReleaseKitTriangleMesh(PhysicsKitMesh* /*mesh*/) {}
    // A kit mesh from bytes cooked before; null when none can be made.
    virtual PhysicsKitMesh* CreatePhysicsMeshFromBytes(bool /*convex*/, const void* /*data*/, size_t /*length*/) { return nullptr; }
    // Buffers the kit hands over; null does nothing.
    virtual void FreeCookedData(void* /*buffer*/) {}

    // ---- Beside the module's own: what the bindings and loading ask ----

    // The collider comes as Object: its class is not built yet.
    virtual Object* GetAttachedRigidbody(Object& /*collider*/) { return nullptr; }
    // The physics manager's after-load step with mode 0, when it exists, after
    // a scene replaced the world.
    virtual void PhysicsAfterLoad() {}
};

// The installed IPhysics or the default; null restores the default; the
// default answers as an engine without the provider. Main thread.
IPhysics& GetIPhysics();
// The same for the loading thread, which bakes collision meshes: the provider
// is installed before loading starts and stays while it runs.
IPhysics& GetIPhysicsForLoading();
void SetIPhysics(IPhysics* services);
bool IsDefaultIPhysics();
