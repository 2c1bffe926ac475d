#pragma once

#include <cstdint>
#include <functional>

#include "Platform/PhysX/PhysX.h"
#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Services/Physics.h"

class Collider;
class PhysicsManager;

// Whether queries of the interaction hit triggers: 0 the manager's setting,
// 1 no, 2 yes.
bool QueriesHitTriggers(int32_t triggerInteraction);

// The engine's query filter: layer mask, trigger rule, rigid bodies hidden
// from queries and the ignore lists, then hits at distance 0 dropped so that
// a ray starting inside a shape does not report it.
class CastFilter : public physx::PxQueryFilterCallback
{
public:
    CastFilter(physx::PxQueryHitType::Enum hitType, uint32_t layerMask, bool hitTriggers, const physx::PxRigidActor* ignoredActor = nullptr)
        : m_HitType(hitType), m_IgnoredActor(ignoredActor), m_LayerMask(layerMask), m_HitTriggers(hitTriggers)
    {
    }

    physx::PxQueryHitType::Enum preFilter(const physx::PxFilterData& filterData, const physx::PxShape* shape,
                                          const physx::PxRigidActor* actor, physx::PxHitFlags& queryFlags) override;
    physx::PxQueryHitType::Enum postFilter(const physx::PxFilterData& filterData, const physx::PxQueryHit& hit) override;

protected:
    physx::PxQueryHitType::Enum m_HitType;
    const physx::PxRigidActor* m_IgnoredActor;
    uint32_t m_LayerMask;
    bool m_HitTriggers;
};

// Every overlapping collider goes to the collector; the kit records nothing.
using PhysicsOverlapCollector = std::function<void(Collider&, const physx::PxOverlapHit&)>;

class PostFilteredUserCollector : public CastFilter
{
public:
    PostFilteredUserCollector(uint32_t layerMask, bool hitTriggers, const PhysicsOverlapCollector& collector)
        : CastFilter(physx::PxQueryHitType::eTOUCH, layerMask, hitTriggers), m_Collector(collector)
    {
    }
    physx::PxQueryHitType::Enum postFilter(const physx::PxFilterData& filterData, const physx::PxQueryHit& hit) override;

private:
    const PhysicsOverlapCollector& m_Collector;
};

// Appends one engine record per touch the kit hands over, batch by batch.
class RaycastCallback : public physx::PxRaycastCallback
{
public:
    RaycastCallback(physx::PxRaycastHit* touches, physx::PxU32 touchCount, dynamic_array<RaycastHit>& output)
        : physx::PxRaycastCallback(touches, touchCount), m_Output(output)
    {
    }
    physx::PxAgain processTouches(const physx::PxRaycastHit* buffer, physx::PxU32 count) override;
    void finalizeQuery() override {}

private:
    dynamic_array<RaycastHit>& m_Output;
};

// The engine record of a kit hit: the collider of the shape and, for a
// triangle mesh, the source triangle; -1 for other shapes.
void ConvertRaycastHit(const physx::PxRaycastHit& hit, RaycastHit& out);

// The scene queries. Without the kit nothing is asked and nothing is hit.
// Trigger interaction: 0 the manager's setting, 1 ignore triggers, 2 hit them.
namespace PhysicsQuery
{
bool RaycastTest(const Ray& ray, float maxDistance, int32_t layerMask, int32_t triggerInteraction);
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int32_t layerMask, int32_t triggerInteraction);
// The manager's record array, valid until the next call.
const dynamic_array<RaycastHit>& RaycastAll(PhysicsManager& manager, const Ray& ray, float maxDistance, int32_t layerMask,
                                            int32_t triggerInteraction);
void OverlapBox(const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& rotation, int32_t layerMask,
                int32_t triggerInteraction, const PhysicsOverlapCollector& collector);
} // namespace PhysicsQuery

// The ray queries of the managed API and of cameras over the kit's scene.
class PhysXRaycast : public IRaycast
{
public:
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int32_t layerMask, int32_t triggerInteraction) override;
    dynamic_array<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask, int32_t triggerInteraction) override;
    bool RaycastTest(const Ray& ray, float maxDistance, int32_t layerMask, int32_t triggerInteraction) override;
    Object* CameraRaycast(const Ray& ray, float distance, int32_t layerMask, int32_t triggerInteraction) override;
    // Null without collider.
    Object* GetHitGameObject(const RaycastHit& hit) override;
    void BatchIntersect(const MovingSpherePacket* packets, size_t packetCount, int32_t validCount, dynamic_array<SphereQueryHit>& hits,
                        int32_t layerMask, int32_t triggerInteraction, int32_t maxShapes, bool includeDynamic,
                        bool acceptInitialOverlaps) override;
    void BatchIntersectColliders(MovingSpherePacketWithResult* packets, size_t packetCount, Object* const* colliders,
                                 size_t colliderCount) override;
};

PhysXRaycast& GetPhysXRaycast();
