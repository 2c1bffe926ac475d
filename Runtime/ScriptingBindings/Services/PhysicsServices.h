#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;
struct MessageData;
// The 2D front end's world and contact filter.
class Physics2DWorld;
class ContactFilter2D;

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

// The 2D front end's hit, the layout of the managed RaycastHit2D.
struct RaycastHit2D
{
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance = 0.0f;
    float fraction = 0.0f;
    Object* collider = nullptr;
};
static_assert(sizeof(RaycastHit2D) == 40 && offsetof(RaycastHit2D, collider) == 32, "the managed RaycastHit2D's layout");

// What scripting needs of the 3D and 2D physics front ends: ray casts, the
// attached rigidbody of a collider, the move of a 2D body, the managed
// collision objects of messages and the casts of cameras. The front ends
// install their own; the defaults stand for a player without physics: nothing
// is hit, nothing moves. Main thread.
class PhysicsServices
{
public:
    virtual ~PhysicsServices() = default;

    // ---- 3D ----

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
    virtual Object* GetAttachedRigidbody(Object& /*collider*/) { return nullptr; }
    // The managed Collision of a message's native collision data.
    virtual ScriptingObjectPtr GetManagedCollision(const MessageData&) { return nullptr; }

    // ---- 2D ----

    // The current world; null when there is none.
    virtual Physics2DWorld* GetPhysics2DWorld() { return nullptr; }
    // Normalises the direction, casts with the filter (null for none) within the
    // depth range and writes at most capacity hits; the number written.
    virtual int32_t Raycast2D(Physics2DWorld&, const Vector2f& /*origin*/, const Vector2f& /*direction*/, float /*distance*/,
                              int32_t /*layerMask*/, const ContactFilter2D* /*filter*/, RaycastHit2D* /*results*/, int32_t /*capacity*/,
                              float /*minDepth*/, float /*maxDepth*/)
    {
        return 0;
    }
    // Appends every hit of the 3D ray within the distance; true when any was.
    virtual bool GetRayIntersectionAll(Physics2DWorld&, const Vector3f& /*origin*/, const Vector3f& /*direction*/, float /*distance*/,
                                       int32_t /*layerMask*/, const ContactFilter2D* /*filter*/, dynamic_array<RaycastHit2D>& /*results*/)
    {
        return false;
    }
    // A dynamic or kinematic body moves there at the next simulation step; a
    // static one logs "Cannot use 'MovePosition' on a static body.".
    virtual void MovePosition(Object& /*body*/, const Vector2f& /*position*/) {}
    virtual ScriptingObjectPtr GetManagedCollision2D(const MessageData&) { return nullptr; }

    // ---- Camera ray casts ----

    // The game object of the collider hit; null when nothing is hit.
    virtual Object* CameraRaycast(const Ray& /*ray*/, float /*distance*/, int32_t /*layerMask*/, int32_t /*triggerInteraction*/)
    {
        return nullptr;
    }
    virtual Object* CameraRaycast2D(const Ray& /*ray*/, float /*distance*/, int32_t /*layerMask*/) { return nullptr; }
};

// The installed services or the defaults; null restores the defaults.
PhysicsServices& GetPhysicsServices();
void SetPhysicsServices(PhysicsServices* services);
