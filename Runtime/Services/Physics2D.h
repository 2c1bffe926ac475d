#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;
class Rigidbody2D;
struct MessageData;
struct Ray;
// The 2D front end's world and contact filter.
class Physics2DWorld;
class ContactFilter2D;
class GameObject;

// The batch records of four queries each that the batched operations take,
// structures of arrays.
struct CastBatch2D
{
    int32_t entryID[4];
    float originX[4];
    float originY[4];
    float originZ[4];
    float endX[4];
    float endY[4];
    float unused[4];
    float radius[4];
};
static_assert(sizeof(CastBatch2D) == 128, "the cast batch record's layout");

struct SegmentBatch2D
{
    float unused0[4];
    float startX[4];
    float startY[4];
    float unused1[4];
    float endX[4];
    float endY[4];
    float unused2[8];
    int32_t hit[4];
};
static_assert(sizeof(SegmentBatch2D) == 144, "the segment batch record's layout");

// One hit of a cast batch entry.
struct SphereQueryHit
{
    int32_t entryID;
    Vector3f origin;
    Vector3f direction;
    Vector3f normal;
    Vector3f point;
    int32_t colliderInstanceID;
    int32_t bodyInstanceID;
};
static_assert(sizeof(SphereQueryHit) == 60, "the batch hit record's layout");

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

// What the engine asks of the 2D physics front end: ray casts, the move of a
// body, the managed collision objects of messages and the casts of cameras.
// The front end installs its own; the defaults stand for a player without 2D
// physics: nothing is hit, nothing moves. Main thread.
class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;

    // The current world; null when there is none.
    virtual Physics2DWorld* GetPhysics2DWorld() { return nullptr; }
    // Normalises the direction, casts within the depth range and writes at
    // most capacity hits; the number written.
    virtual int32_t Raycast2D(Physics2DWorld&, const Vector2f& /*origin*/, const Vector2f& /*direction*/, float /*distance*/,
                              int32_t /*layerMask*/, RaycastHit2D* /*results*/, int32_t /*capacity*/, float /*minDepth*/,
                              float /*maxDepth*/)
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
    virtual void MovePosition(Rigidbody2D& /*body*/, const Vector2f& /*position*/) {}
    virtual ScriptingObjectPtr GetManagedCollision2D(const MessageData&) { return nullptr; }

    // The game object of the collider a camera's ray hits; null when nothing is hit.
    virtual Object* CameraRaycast2D(const Ray& /*ray*/, float /*distance*/, int32_t /*layerMask*/) { return nullptr; }

    // The fixed step: steps the world and writes the bodies' poses back.
    virtual void Simulate() {}
    // Once per frame after the fixed steps: moves interpolating bodies between steps.
    virtual void UpdateInterpolation() {}
    virtual ScriptingObjectPtr ConvertCollision2D(const MessageData&) { return nullptr; }
    virtual bool GetRayIntersection(const Ray& /*ray*/, int32_t /*layerMask*/, RaycastHit2D& /*hit*/, float /*distance*/) { return false; }
    virtual GameObject* GetHitGameObject(const RaycastHit2D& /*hit*/) { return nullptr; }
    // One circle cast per entry whose id is below the entry count; the number
    // of hits written (the buffer holds one per entry).
    virtual int32_t BatchIntersect(const CastBatch2D* /*batches*/, int32_t /*entryCount*/, SphereQueryHit* /*hits*/, int32_t /*layerMask*/)
    {
        return 0;
    }
    virtual int32_t GetCollidersFromInstanceIDs(const int32_t* /*instanceIDs*/, Object** /*colliders*/, int32_t /*count*/) { return 0; }
    virtual void BatchIntersectColliders(SegmentBatch2D* /*batches*/, int32_t /*batchCount*/, Object* const* /*colliders*/,
                                         int32_t /*colliderCount*/)
    {
    }
    // A body's velocity as the body reports it; zero without 2D physics.
    virtual Vector2f GetRigidbodyVelocity(Object& /*body*/) { return Vector2f(0.0f, 0.0f); }
    virtual bool GetUseFullKinematicContacts(Object& /*body*/) { return false; }
};

// The installed IPhysics2D or the default; null restores the default; the
// default answers as an engine without the provider. Main thread.
IPhysics2D& GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* services);
bool IsDefaultIPhysics2D();
