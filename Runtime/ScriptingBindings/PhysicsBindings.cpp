// Internal calls of the 3D and 2D physics classes: ray casts, the attached
// rigidbody of a collider and the move of a 2D body. Hits reach scripts in the
// front ends' own layout, their collider fields holding managed colliders.

#include <cstring>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/Services/Physics.h"
#include "Runtime/Services/Physics2D.h"

struct KorvaEngine_Collider;
struct KorvaEngine_Ray;
struct KorvaEngine_RaycastHit;
struct KorvaEngine_RaycastHit2D;
struct KorvaEngine_Rigidbody;
struct KorvaEngine_Rigidbody2D;
struct KorvaEngine_Vector2;
struct KorvaEngine_Vector3;
struct TarvicArray;

namespace
{
// A direction this short or shorter is no direction: nothing is cast.
constexpr float kPhysicsMinimumDirectionLength = 0.00001f;

// The ray of the 3D calls, its direction made a unit vector; false for a
// direction too short to have one (a NaN length included).
bool MakePhysicsRay(const KorvaEngine_Vector3* origin, const KorvaEngine_Vector3* direction, Ray& ray)
{
    const Vector3f towards = korva::bindings::ReadValue<Vector3f>(direction);
    const float length = Magnitude(towards);
    if (!(length > kPhysicsMinimumDirectionLength))
        return false;
    ray = Ray(korva::bindings::ReadValue<Vector3f>(origin), towards / length);
    return true;
}

// Writes a hit into a managed record with its collider replaced by the
// collider's wrapper (null for none).
template <class Hit> void WriteManagedHit(void* managed, const Hit& hit)
{
    constexpr size_t colliderOffset = offsetof(Hit, collider);
    const ScriptingObjectPtr collider = korva::bindings::WrapperOf(hit.collider);
    std::memcpy(managed, &hit, colliderOffset);
    std::memcpy(static_cast<char*>(managed) + colliderOffset, &collider, sizeof(collider));
}

template <class Hit> TarvicArray* ConvertPhysicsHitsToManaged(ScriptingClassPtr hitClass, const Hit* hits, size_t count)
{
    ScriptingArrayPtr array = scripting_array_new(hitClass, sizeof(Hit), static_cast<int32_t>(count));
    for (size_t i = 0; i < count; ++i)
        WriteManagedHit(GetScriptingArrayElementPtr(array, static_cast<int32_t>(i), sizeof(Hit)), hits[i]);
    return array;
}

// A new managed array of the hits, colliders resolved; an empty one for none.
TarvicArray* ConvertRaycastHitsToManaged(const dynamic_array<RaycastHit>& hits)
{
    return ConvertPhysicsHitsToManaged(GetPhysicsScriptingClasses().raycastHit, hits.data(), hits.size());
}

TarvicArray* ConvertRaycastHits2DToManaged(const RaycastHit2D* hits, size_t count)
{
    return ConvertPhysicsHitsToManaged(GetPhysics2DScriptingClasses().raycastHit2D, hits, count);
}
} // namespace

namespace korva::icalls::KorvaEngine::Physics
{
TarvicArray* INTERNAL_CALL_RaycastAll(KorvaEngine_Vector3* origin, KorvaEngine_Vector3* direction, float maxDistance, int32_t layermask,
                                      int32_t queryTriggerInteraction)
{
    Ray ray;
    if (!MakePhysicsRay(origin, direction, ray))
        return ConvertRaycastHitsToManaged(dynamic_array<RaycastHit>(MemLabel::TempAlloc));
    return ConvertRaycastHitsToManaged(GetIRaycast().RaycastAll(ray, maxDistance, layermask, queryTriggerInteraction));
}

// The hit is the caller's record: it keeps what the cast did not write, but
// never a collider left from before.
int32_t INTERNAL_CALL_Internal_Raycast(KorvaEngine_Vector3* origin, KorvaEngine_Vector3* direction, KorvaEngine_RaycastHit* hitInfo,
                                       float maxDistance, int32_t layermask, int32_t queryTriggerInteraction)
{
    std::memset(reinterpret_cast<char*>(hitInfo) + offsetof(RaycastHit, collider), 0, sizeof(ScriptingObjectPtr));
    Ray ray;
    if (!MakePhysicsRay(origin, direction, ray))
        return 0;
    RaycastHit hit = bindings::ReadValue<RaycastHit>(hitInfo);
    if (!GetIRaycast().Raycast(ray, hit, maxDistance, layermask, queryTriggerInteraction))
        return 0;
    WriteManagedHit(hitInfo, hit);
    return 1;
}

int32_t INTERNAL_CALL_Internal_RaycastTest(KorvaEngine_Vector3* origin, KorvaEngine_Vector3* direction, float maxDistance,
                                           int32_t layermask, int32_t queryTriggerInteraction)
{
    Ray ray;
    if (!MakePhysicsRay(origin, direction, ray))
        return 0;
    return bindings::BooleanResult(GetIRaycast().RaycastTest(ray, maxDistance, layermask, queryTriggerInteraction));
}
} // namespace korva::icalls::KorvaEngine::Physics

namespace korva::icalls::KorvaEngine::Collider
{
KorvaEngine_Rigidbody* get_attachedRigidbody(KorvaEngine_Collider* self)
{
    ::Object& collider = bindings::ResolveNativeObject<::Object>(self);
    return bindings::WrapperAs<KorvaEngine_Rigidbody>(GetIPhysics().GetAttachedRigidbody(collider));
}
} // namespace korva::icalls::KorvaEngine::Collider

namespace korva::icalls::KorvaEngine::Physics2D
{
// Room for one hit. Without a world nothing is hit
// and the caller's record stays as it was.
void INTERNAL_CALL_Internal_Raycast(KorvaEngine_Vector2* origin, KorvaEngine_Vector2* direction, float distance, int32_t layerMask,
                                    float minDepth, float maxDepth, KorvaEngine_RaycastHit2D* raycastHit)
{
    IPhysics2D& physics = GetIPhysics2D();
    Physics2DWorld* world = physics.GetPhysics2DWorld();
    if (world == nullptr)
        return;
    RaycastHit2D hit;
    const int32_t count = physics.Raycast2D(*world, bindings::ReadValue<Vector2f>(origin), bindings::ReadValue<Vector2f>(direction),
                                            distance, layerMask, &hit, 1, minDepth, maxDepth);
    if (count == 1)
        WriteManagedHit(raycastHit, hit);
}

TarvicArray* INTERNAL_CALL_GetRayIntersectionAll(KorvaEngine_Ray* ray, float distance, int32_t layerMask)
{
    IPhysics2D& physics = GetIPhysics2D();
    const Ray cast = bindings::ReadValue<Ray>(ray);
    dynamic_array<RaycastHit2D> hits(MemLabel::TempAlloc);
    Physics2DWorld* world = physics.GetPhysics2DWorld();
    if (world == nullptr || !physics.GetRayIntersectionAll(*world, cast.m_Origin, cast.m_Direction, distance, layerMask, nullptr, hits))
        return ConvertRaycastHits2DToManaged(nullptr, 0);
    return ConvertRaycastHits2DToManaged(hits.data(), hits.size());
}
} // namespace korva::icalls::KorvaEngine::Physics2D

namespace korva::icalls::KorvaEngine::Rigidbody2D
{
void INTERNAL_CALL_MovePosition(KorvaEngine_Rigidbody2D* self_, KorvaEngine_Vector2* position)
{
    ::Rigidbody2D& body = bindings::ResolveNativeObject<::Rigidbody2D>(self_);
    GetIPhysics2D().MovePosition(body, bindings::ReadValue<Vector2f>(position));
}
} // namespace korva::icalls::KorvaEngine::Rigidbody2D
