#pragma once

#include <cstdint>

#include "Platform/PhysX/PhysX.h"
#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics/PhysicsQuery.h"

// The broad phase of the batched sphere queries: shapes whose bounds meet a
// box, with height fields kept apart so that they survive a full buffer.

struct BatchCandidate
{
    physx::PxRigidActor* actor = nullptr;
    physx::PxShape* shape = nullptr;
    int32_t faceIndex = -1;
};

struct BatchBounds
{
    Vector3f center;
    Vector3f extents;
};

// Added to every bounds extent, so touching boxes count as meeting.
constexpr float kBatchBoundsMargin = 1e-5f;

// Collects what the engine filter accepts and tells the kit to record nothing.
class CollectBroadphaseTerrain : public CastFilter
{
public:
    CollectBroadphaseTerrain(BatchCandidate* buffer, int32_t maximum, uint32_t layerMask, bool hitTriggers);

    physx::PxQueryHitType::Enum preFilter(const physx::PxFilterData& filterData, const physx::PxShape* shape,
                                          const physx::PxRigidActor* actor, physx::PxHitFlags& queryFlags) override;
    // The other candidates first, then the height fields written backwards from
    // the last position; the count, at most the maximum.
    int32_t Finish();

private:
    dynamic_array<BatchCandidate> m_HeightFields;
    BatchCandidate* m_Others;
    int32_t m_OtherCount = 0;
    int32_t m_Maximum;
};

int32_t CollectShapesInBounds(const BatchBounds& box, int32_t maximum, BatchCandidate* candidates, uint32_t layerMask, bool includeDynamic,
                              int32_t triggerInteraction);
// The world box's candidates and each one's world bounds; the count.
int32_t QueryShapesInBounds(BatchCandidate* candidates, BatchBounds* bounds, const BatchBounds& worldBox, uint32_t layerMask,
                            int32_t triggerInteraction, int32_t maximum, bool includeDynamic);
BatchBounds GetShapeWorldBounds(const BatchCandidate& candidate);
// Whether any point's box of the packet meets any of the bounds (inclusive).
bool AnyBoxOverlapsPacket(const float (&centers)[3][4], const float (&extents)[3][4], const BatchBounds* bounds, int32_t count);

// The shape's geometry whatever its type, for the kit's geometry queries; false for none.
struct ShapeGeometry
{
    bool Read(const physx::PxShape& shape);
    const physx::PxGeometry& Get() const { return *m_Geometry; }

private:
    union
    {
        physx::PxSphereGeometry sphere;
        physx::PxBoxGeometry box;
        physx::PxCapsuleGeometry capsule;
        physx::PxConvexMeshGeometry convex;
        physx::PxTriangleMeshGeometry mesh;
        physx::PxHeightFieldGeometry heightField;
    };
    const physx::PxGeometry* m_Geometry = nullptr;

public:
    ShapeGeometry() : sphere() {}
};
