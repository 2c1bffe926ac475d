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

class PhysicsModule
{
public:
    virtual ~PhysicsModule() = default;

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

    // ---- Camera ray casts ----

    // The game object of the collider hit; null when nothing is hit.
    virtual Object* CameraRaycast(const Ray& /*ray*/, float /*distance*/, int32_t /*layerMask*/, int32_t /*triggerInteraction*/)
    {
        return nullptr;
    }

    // ---- Loading ----

    // The physics manager's after-load step with mode 0, when it exists, after
    // a scene replaced the world.
    virtual void PhysicsAfterLoad() {}
};

// The installed PhysicsModule or the default; null restores the default; the
// default answers as an engine without the provider. Main thread.
PhysicsModule& GetPhysicsModule();
void SetPhysicsModule(PhysicsModule* services);
bool IsDefaultPhysicsModule();
