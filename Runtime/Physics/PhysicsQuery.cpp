/*
 * Answers ray and box-overlap queries against the kit's scene and turns kit hits into engine
 * records. A ray query builds a CastFilter, which the kit calls back for candidate shapes and
 * hits, and the accepted hits then pass through ConvertRaycastHit. The box overlap works
 * differently: its filter hands colliders to the caller during the query and stores nothing.
 * PhysXRaycast wraps the ray functions for the engine's raycast interface. RaycastAll shares the
 * manager's buffers, so its result lasts only until the next such call, and without a scene the
 * queries find nothing.
 */
#include "Runtime/Physics/PhysicsQuery.h"

#include <cmath>
#include <limits>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/Rigidbody.h"

using namespace physx;

namespace
{
// These cover the fields the conversion copies: position, normal, distance and the u and v
// coordinates.
constexpr PxHitFlags kRaycastHitFlags = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE | PxHitFlag::eUV;

// The kit takes no infinite distance: +infinity becomes the largest finite float.
float KitDistance(float maxDistance)
{
    // Only positive infinity is replaced; negative values and NaN go through unchanged.
    return std::isinf(maxDistance) && maxDistance > 0 ? std::numeric_limits<float>::max() : maxDistance;
}

// The backface setting is read for each query, so a change applies from the next ray on. The extra
// flag makes triangle meshes report hits from behind as well.
PxHitFlags RaycastHitFlags()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && manager->GetQueriesHitBackfaces())
        return kRaycastHitFlags | PxHitFlag::eMESH_BOTH_SIDES;
    return kRaycastHitFlags;
}

void ConvertRaycastHitWithUV(const PxRaycastHit& hit, RaycastHit& out)
{
    ConvertRaycastHit(hit, out);
    out.uv = Vector2f(hit.u, hit.v);
}
} // namespace

// 0 follows the manager's setting, 2 includes triggers, and other values, such as 1, exclude them.
// With 0 and no manager, triggers are left out.
bool QueriesHitTriggers(int32_t triggerInteraction)
{
    if (triggerInteraction == 0)
    {
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        return manager != nullptr && manager->GetQueriesHitTriggers();
    }
    return triggerInteraction == 2;
}

// Runs before the exact intersection test, so a shape refused here costs no geometry work. An
// accepted shape gets m_HitType: eBLOCK for the nearest-hit and yes-or-no rays, eTOUCH for
// RaycastAll.
PxQueryHitType::Enum CastFilter::preFilter(const PxFilterData& filterData, const PxShape* shape, const PxRigidActor* actor, PxHitFlags&)
{
    if (actor == m_IgnoredActor)
        return PxQueryHitType::eNONE;
    if ((shape->getFlags() & PxShapeFlag::eTRIGGER_SHAPE) != 0 && !m_HitTriggers)
        return PxQueryHitType::eNONE;
    // The cast is unchecked: a rigid actor's user data has to be null or its Rigidbody. Null skips
    // the query-byte test.
    const Rigidbody* body = actor != nullptr ? static_cast<const Rigidbody*>(actor->userData) : nullptr;
    if (body != nullptr && body->GetQueryByte() == 0)
        return PxQueryHitType::eNONE;
    const PxFilterData shapeData = shape->getQueryFilterData();
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // The query's data goes first because GetIgnoreCollision asks whether its first argument
    // ignores the second.
    if (manager != nullptr && manager->GetIgnoreCollision(filterData, shapeData))
        return PxQueryHitType::eNONE;
    const uint32_t layer = shapeData.word0 & 0xFF;
    // The range check comes first because shifting a 32-bit mask by 32 or more is undefined. With
    // mask 0x5, layer 2 gives 0x5 >> 2 = 1 and passes, while layer 1 gives 2, whose lowest bit is
    // clear, and is refused.
    return layer < 32 && ((m_LayerMask >> layer) & 1u) != 0 ? m_HitType : PxQueryHitType::eNONE;
}

PxQueryHitType::Enum CastFilter::postFilter(const PxFilterData&, const PxQueryHit& hit)
{
    // Drops shapes the ray already starts inside, which the kit reports at distance 0. The cast
    // holds for ray and sweep hits only; an overlap hit has no distance.
    return static_cast<const PxLocationHit&>(hit).distance > 0.0f ? m_HitType : PxQueryHitType::eNONE;
}

// Delivers the collider as a side effect and then refuses the hit, so the kit's touch buffer never
// fills and the number of results has no limit. The collector runs inside the kit's query and so
// must not change the scene.
PxQueryHitType::Enum PostFilteredUserCollector::postFilter(const PxFilterData&, const PxQueryHit& hit)
{
    if (Collider* collider = hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr)
        m_Collector(*collider, static_cast<const PxOverlapHit&>(hit));
    return PxQueryHitType::eNONE;
}

// The kit calls this each time the touch buffer is full and once more for the rest, so results are
// appended. With 128 entries, 300 hits arrive as 128, 128 and 44. They are not sorted by distance.
// Returning true asks the kit to continue.
PxAgain RaycastCallback::processTouches(const PxRaycastHit* buffer, PxU32 count)
{
    const size_t start = m_Output.size();
    m_Output.resize_initialized(start + count, RaycastHit());
    for (PxU32 i = 0; i < count; ++i)
        ConvertRaycastHitWithUV(buffer[i], m_Output[start + i]);
    return true;
}

void ConvertRaycastHit(const PxRaycastHit& hit, RaycastHit& out)
{
    out.point = FromKit(hit.position);
    out.normal = FromKit(hit.normal);
    out.distance = hit.distance;
    out.collider = hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr;
    // Stays as the mark for no triangle unless the hit is on a triangle mesh with a remap table.
    out.faceID = 0xFFFFFFFFu;
    PxTriangleMeshGeometry mesh;
    if (hit.shape != nullptr && hit.shape->getGeometryType() == PxGeometryType::eTRIANGLEMESH && hit.shape->getTriangleMeshGeometry(mesh) &&
        mesh.triangleMesh != nullptr && mesh.triangleMesh->getTrianglesRemap() != nullptr &&
        hit.faceIndex < mesh.triangleMesh->getNbTriangles())
        out.faceID = mesh.triangleMesh->getTrianglesRemap()[hit.faceIndex];
}

namespace PhysicsQuery
{
bool RaycastTest(const Ray& ray, float maxDistance, int32_t layerMask, int32_t triggerInteraction)
{
    const PxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return false;
    // The cast keeps the mask's bits, so -1 selects all 32 layers.
    CastFilter filter(PxQueryHitType::eBLOCK, static_cast<uint32_t>(layerMask), QueriesHitTriggers(triggerInteraction));
    PxRaycastBuffer buffer;
    // eANY_HIT lets the kit stop at the first accepted hit, which need not be the nearest. That
    // suffices because only hasBlock is read, which is also why no hit details are requested.
    const PxQueryFilterData data(PxFilterData(), PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER |
                                                     PxQueryFlag::ePOSTFILTER | PxQueryFlag::eANY_HIT);
    scene->raycast(ToKit(ray.m_Origin), ToKit(ray.m_Direction), KitDistance(maxDistance), buffer, PxHitFlags(0), data, &filter);
    return buffer.hasBlock;
}

bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int32_t layerMask, int32_t triggerInteraction)
{
    const PxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return false;
    CastFilter filter(PxQueryHitType::eBLOCK, static_cast<uint32_t>(layerMask), QueriesHitTriggers(triggerInteraction));
    PxRaycastBuffer buffer;
    const PxQueryFilterData data(PxFilterData(),
                                 PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER | PxQueryFlag::ePOSTFILTER);
    scene->raycast(ToKit(ray.m_Origin), ToKit(ray.m_Direction), KitDistance(maxDistance), buffer, RaycastHitFlags(), data, &filter);
    // On a miss the caller's hit is left untouched.
    if (!buffer.hasBlock || buffer.block.shape == nullptr)
        return false;
    ConvertRaycastHitWithUV(buffer.block, hit);
    return true;
}

const dynamic_array<RaycastHit>& RaycastAll(PhysicsManager& manager, const Ray& ray, float maxDistance, int32_t layerMask,
                                            int32_t triggerInteraction)
{
    dynamic_array<RaycastHit>& hits = manager.GetEngineRaycastHits();
    // Cleared before the scene is looked up, so that a missing scene gives an empty list and not
    // the previous query's hits.
    hits.clear();
    const PxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return hits;
    dynamic_array<PxRaycastHit>& touches = manager.GetRaycastTouchBuffer();
    RaycastCallback callback(touches.data(), static_cast<PxU32>(touches.size()), hits);
    // Touching hits do not shorten the ray, so shapes behind the first are found too; eBLOCK would
    // cut it at the nearest.
    CastFilter filter(PxQueryHitType::eTOUCH, static_cast<uint32_t>(layerMask), QueriesHitTriggers(triggerInteraction));
    const PxQueryFilterData data(PxFilterData(),
                                 PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER | PxQueryFlag::ePOSTFILTER);
    scene->raycast(ToKit(ray.m_Origin), ToKit(ray.m_Direction), KitDistance(maxDistance), callback, RaycastHitFlags(), data, &filter);
    return hits;
}

void OverlapBox(const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& rotation, int32_t layerMask,
                int32_t triggerInteraction, const PhysicsOverlapCollector& collector)
{
    const PxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    // The kit's box takes half extents: (1, 1, 1) is a cube with sides of 2.
    const PxBoxGeometry box(ToKit(halfExtents));
    const PxTransform pose(ToKit(center), ToKit(rotation));
    // The collector refuses every hit after delivering it, so this single entry is never filled.
    PxOverlapHit touch;
    PxOverlapBuffer buffer(&touch, 1);
    PostFilteredUserCollector filter(static_cast<uint32_t>(layerMask), QueriesHitTriggers(triggerInteraction), collector);
    const PxQueryFilterData data(PxFilterData(), PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePOSTFILTER);
    scene->overlap(box, pose, buffer, data, &filter);
}
} // namespace PhysicsQuery

bool PhysXRaycast::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int32_t layerMask, int32_t triggerInteraction)
{
    return PhysicsQuery::Raycast(ray, hit, maxDistance, layerMask, triggerInteraction);
}

dynamic_array<RaycastHit> PhysXRaycast::RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask, int32_t triggerInteraction)
{
    dynamic_array<RaycastHit> out(MemLabel::TempAlloc);
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        const dynamic_array<RaycastHit>& hits = PhysicsQuery::RaycastAll(*manager, ray, maxDistance, layerMask, triggerInteraction);
        // Copied because the source is the manager's shared buffer, which the next RaycastAll
        // clears.
        out.assign(hits.begin(), hits.end());
    }
    return out;
}

bool PhysXRaycast::RaycastTest(const Ray& ray, float maxDistance, int32_t layerMask, int32_t triggerInteraction)
{
    return PhysicsQuery::RaycastTest(ray, maxDistance, layerMask, triggerInteraction);
}

Object* PhysXRaycast::CameraRaycast(const Ray& ray, float distance, int32_t layerMask, int32_t triggerInteraction)
{
    RaycastHit hit;
    return Raycast(ray, hit, distance, layerMask, triggerInteraction) ? GetHitGameObject(hit) : nullptr;
}

Object* PhysXRaycast::GetHitGameObject(const RaycastHit& hit)
{
    const Collider* collider = static_cast<const Collider*>(hit.collider);
    if (collider == nullptr)
        return nullptr;
    // A collider attached to a body resolves to the body's game object, so hitting a child
    // collider of a compound body returns the object that carries the Rigidbody.
    if (const Rigidbody* body = collider->GetRigidbody())
        return body->GetGameObjectPtr();
    return collider->GetGameObjectPtr();
}

// Built on the first call and the same object afterwards, so its address can be compared with the
// installed provider.
PhysXRaycast& GetPhysXRaycast()
{
    static PhysXRaycast raycast;
    return raycast;
}
