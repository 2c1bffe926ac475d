// Many small moving spheres against the scene at once: one broad-phase pass
// for the whole batch, then bounds tests four points at a time before any
// kit sweep.

#include "Runtime/Physics/SphereBatch.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Services/Physics2D.h"

using namespace physx;

namespace
{
constexpr PxHitFlags kSweepFlags = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE | PxHitFlag::eMTD;
constexpr PxHitFlags kSweepFlagsWithOverlaps = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eMTD;
// Below this a move has no direction.
constexpr float kTinyMove = 1e-6f;

// Per point of a packet: the box around its whole move, and the move itself.
struct PacketPoints
{
    float centers[3][4];
    float extents[3][4];
};

// Builds, for each of the four points, the box that holds the sphere during its whole move. A move
// from 0 to 4 with radius 1 gives centre 2 and extent 3, which covers -1 to 5. The absolute value
// makes the direction of the move irrelevant.
PacketPoints SweptBoxes(const MovingSpherePacket& packet)
{
    PacketPoints points;
    const float* starts[3] = {packet.startX, packet.startY, packet.startZ};
    const float* ends[3] = {packet.endX, packet.endY, packet.endZ};
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < 4; ++i)
        {
            points.centers[axis][i] = 0.5f * (starts[axis][i] + ends[axis][i]);
            points.extents[axis][i] = 0.5f * std::fabs(ends[axis][i] - starts[axis][i]) + packet.radius[i];
        }
    return points;
}

BatchBounds PointBounds(const PacketPoints& points, int i)
{
    return {Vector3f(points.centers[0][i], points.centers[1][i], points.centers[2][i]),
            Vector3f(points.extents[0][i], points.extents[1][i], points.extents[2][i])};
}

// The box of every start and end of the batch, widened by its largest radius.
template <class Packet> BatchBounds BatchBox(const Packet* packets, size_t packetCount)
{
    // The limits start inverted so that the first point replaces them. With no packets they would
    // stay infinite, which is why both callers return early on an empty batch.
    Vector3f low(INFINITY, INFINITY, INFINITY), high(-INFINITY, -INFINITY, -INFINITY);
    float radius = 0.0f;
    for (size_t p = 0; p < packetCount; ++p)
    {
        // The template keeps the array step of the caller's packet type, while the fields read
        // here are those that both packet types share. All four points count, including padding,
        // so whatever a caller leaves in unused places widens the box.
        const MovingSpherePacket& packet = packets[p];
        for (int i = 0; i < 4; ++i)
        {
            low = Vector3f(std::min({low.x, packet.startX[i], packet.endX[i]}), std::min({low.y, packet.startY[i], packet.endY[i]}),
                           std::min({low.z, packet.startZ[i], packet.endZ[i]}));
            high = Vector3f(std::max({high.x, packet.startX[i], packet.endX[i]}), std::max({high.y, packet.startY[i], packet.endY[i]}),
                            std::max({high.z, packet.startZ[i], packet.endZ[i]}));
            radius = std::max(radius, packet.radius[i]);
        }
    }
    // The largest radius is applied to the whole box. This can make it bigger than needed but
    // cannot leave a sphere outside: x from 0 to 4 with radius 0.5 gives centre 2 and extent 2.5
    // plus the margin.
    const float widen = radius + kBatchBoundsMargin;
    return {(low + high) * 0.5f, (high - low) * 0.5f + Vector3f(widen, widen, widen)};
}

// Boxes that merely touch count as meeting: centres 0 and 2 with extents of 1 each give 2 <= 2.
// AnyBoxOverlapsPacket uses the same comparison, so both tests agree about a point.
bool BoundsMeetInclusive(const BatchBounds& a, const BatchBounds& b)
{
    return std::fabs(a.center.x - b.center.x) <= a.extents.x + b.extents.x &&
           std::fabs(a.center.y - b.center.y) <= a.extents.y + b.extents.y &&
           std::fabs(a.center.z - b.center.z) <= a.extents.z + b.extents.z;
}

// Here touching is not enough: centres 0 and 2 with extents of 1 each are apart. It is used to
// pick colliders against the batch box.
bool BoundsMeetStrictly(const BatchBounds& a, const BatchBounds& b)
{
    return std::fabs(a.center.x - b.center.x) < a.extents.x + b.extents.x &&
           std::fabs(a.center.y - b.center.y) < a.extents.y + b.extents.y && std::fabs(a.center.z - b.center.z) < a.extents.z + b.extents.z;
}

// The shape's pose is stored relative to its actor, so the two are combined. An actor can carry
// several shapes at different places.
PxTransform ShapeWorldPose(const BatchCandidate& candidate)
{
    return candidate.actor->getGlobalPose().transform(candidate.shape->getLocalPose());
}

// One point's move: from the start along the unit direction over the length.
struct PointMove
{
    PxVec3 start;
    PxVec3 direction;
    float length = 0.0f;
    float radius = 0.0f;
    BatchBounds bounds;
};

PointMove MoveOf(const MovingSpherePacket& packet, const PacketPoints& points, int i)
{
    PointMove move;
    move.start = PxVec3(packet.startX[i], packet.startY[i], packet.startZ[i]);
    const PxVec3 delta = PxVec3(packet.endX[i], packet.endY[i], packet.endZ[i]) - move.start;
    move.length = delta.magnitude();
    // Dividing by a length near 0 would blow rounding noise up into a direction, so such a move
    // gets the zero vector and keeps its tiny length.
    move.direction = move.length > kTinyMove ? delta * (1.0f / move.length) : PxVec3(0, 0, 0);
    move.radius = packet.radius[i];
    move.bounds = PointBounds(points, i);
    return move;
}

// Relies on the user data of a shape holding its Collider or null. The static cast has no way to
// notice anything else.
Collider* ColliderOf(const PxShape& shape)
{
    return static_cast<Collider*>(shape.userData);
}

// Calls visit(candidate, geometry, pose) for every candidate near the move
// with a shape; stops when visit answers false.
template <class Visit>
void ForEachNearCandidate(const PointMove& move, const BatchCandidate* candidates, const BatchBounds* bounds, int32_t count, Visit&& visit)
{
    for (int32_t c = 0; c < count; ++c)
    {
        const BatchCandidate& candidate = candidates[c];
        if (candidate.shape == nullptr || !BoundsMeetInclusive(bounds[c], move.bounds))
            continue;
        // The geometry lives in this local object. The reference given to the visitor is valid
        // during that one call and must not be kept.
        ShapeGeometry geometry;
        if (!geometry.Read(*candidate.shape))
            continue;
        if (!visit(candidate, geometry.Get(), ShapeWorldPose(candidate)))
            return;
    }
}

bool SweepSphereAgainstShapes(const PointMove& move, const BatchCandidate* candidates, const BatchBounds* bounds, int32_t count,
                              bool acceptInitialOverlaps, SphereQueryHit& out)
{
    const PxSphereGeometry sphere(move.radius);
    const PxTransform startPose(move.start);
    // With a minimum of 0, hits that begin in overlap are dropped, since the kit reports those
    // with a distance of 0 or less.
    const float minimumDistance = acceptInitialOverlaps ? -1.0f : 0.0f;
    float best = INFINITY;
    ForEachNearCandidate(move, candidates, bounds, count,
                         [&](const BatchCandidate& candidate, const PxGeometry& geometry, const PxTransform& pose)
                         {
                             PxSweepHit hit;
                             if (!PxGeometryQuery::sweep(move.direction, move.length, sphere, startPose, geometry, pose, hit,
                                                         acceptInitialOverlaps ? kSweepFlagsWithOverlaps : kSweepFlags))
                                 return true;
                             // Hits are ranked by how far the contact lies from the start centre,
                             // not by how far the sphere travels. The comparison is strict, so of
                             // two equally near contacts the earlier candidate stays. A squared
                             // length is enough for ranking and saves the root.
                             const float squared = (hit.position - move.start).dot(hit.position - move.start);
                             Collider* collider = ColliderOf(*candidate.shape);
                             if (!(hit.distance > minimumDistance) || !(squared < best) || collider == nullptr)
                                 return true;
                             // This test comes before best is updated. A collider that is left out
                             // must not hide a valid hit lying farther away.
                             if (collider->SkipsBatchedQueries() && collider->ReceivesTriggerMessagesBesideItsBody())
                                 return true;
                             best = squared;
                             const Rigidbody* body = collider->GetRigidbody();
                             out.colliderInstanceID = collider->GetInstanceID();
                             // A collider without a body reports its own ID here, so the field is
                             // filled either way.
                             out.bodyInstanceID = body != nullptr ? body->GetInstanceID() : collider->GetInstanceID();
                             out.origin = FromKit(move.start);
                             out.direction = FromKit(move.direction);
                             Vector3f normal = FromKit(hit.normal);
                             // For a sphere that starts in overlap, the normal is taken from the
                             // contact towards the start centre. A start at (0, 1, 0) with the
                             // contact at (0, 0.8, 0) gives (0, 1, 0). If the two points nearly
                             // coincide there is no direction to take, and up is used.
                             if (hit.distance <= 0.0f)
                             {
                                 const Vector3f towardsStart = FromKit(move.start - hit.position);
                                 const float length = Magnitude(towardsStart);
                                 normal = length < 1e-5f ? Vector3f(0, 1, 0) : towardsStart / length;
                             }
                             out.normal = normal;
                             // This is where the sphere's centre comes to rest, not the contact
                             // itself. A contact at the origin with normal (0, 1, 0) and radius
                             // 0.5 gives y = 0.500001; the small extra keeps the sphere just clear
                             // of the surface.
                             out.point = FromKit(hit.position) + normal * (move.radius + 1e-6f);
                             return true;
                         });
    // The search value leaves infinity only when a hit was accepted, so it doubles as the found
    // mark. On false, the hit fields written by this function are untouched.
    return best != INFINITY;
}

// Answers yes or no for the whole move, so it asks the kit for no hit details and stops at the
// first shape met. Unlike the sweep above it does not look at the collider behind the shape.
bool OverlapSphereAgainstShapes(const PointMove& move, const BatchCandidate* candidates, const BatchBounds* bounds, int32_t count)
{
    const PxSphereGeometry sphere(move.radius);
    const PxTransform startPose(move.start);
    bool found = false;
    ForEachNearCandidate(move, candidates, bounds, count,
                         [&](const BatchCandidate&, const PxGeometry& geometry, const PxTransform& pose)
                         {
                             PxSweepHit hit;
                             found =
                                 PxGeometryQuery::sweep(move.direction, move.length, sphere, startPose, geometry, pose, hit, PxHitFlags(0));
                             return !found;
                         });
    return found;
}
} // namespace

// Copies the shape's geometry into this object by constructing the member that fits its type. The
// result pointer refers to that member, so it is valid while this object lives and until the next
// Read. Types without a case, such as a plane, give false, and the callers pass over those shapes.
bool ShapeGeometry::Read(const PxShape& shape)
{
    // Cleared first, so that an object used twice does not keep the geometry of its previous shape
    // when the new one has no case.
    m_Geometry = nullptr;
    switch (shape.getGeometryType())
    {
    case PxGeometryType::eSPHERE:
        new (&sphere) PxSphereGeometry();
        m_Geometry = shape.getSphereGeometry(sphere) ? &sphere : nullptr;
        break;
    case PxGeometryType::eBOX:
        new (&box) PxBoxGeometry();
        m_Geometry = shape.getBoxGeometry(box) ? &box : nullptr;
        break;
    case PxGeometryType::eCAPSULE:
        new (&capsule) PxCapsuleGeometry();
        m_Geometry = shape.getCapsuleGeometry(capsule) ? &capsule : nullptr;
        break;
    case PxGeometryType::eCONVEXMESH:
        new (&convex) PxConvexMeshGeometry();
        m_Geometry = shape.getConvexMeshGeometry(convex) ? &convex : nullptr;
        break;
    case PxGeometryType::eTRIANGLEMESH:
        new (&mesh) PxTriangleMeshGeometry();
        m_Geometry = shape.getTriangleMeshGeometry(mesh) ? &mesh : nullptr;
        break;
    case PxGeometryType::eHEIGHTFIELD:
        new (&heightField) PxHeightFieldGeometry();
        m_Geometry = shape.getHeightFieldGeometry(heightField) ? &heightField : nullptr;
        break;
    default:
        break;
    }
    return m_Geometry != nullptr;
}

// The buffer stays the caller's and needs room for the maximum number of candidates. Height fields
// are gathered in a separate list until Finish joins the two.
CollectBroadphaseTerrain::CollectBroadphaseTerrain(BatchCandidate* buffer, int32_t maximum, uint32_t layerMask, bool hitTriggers)
    : CastFilter(PxQueryHitType::eTOUCH, layerMask, hitTriggers), m_HeightFields(MemLabel::TempAlloc), m_Others(buffer), m_Maximum(maximum)
{
    // A negative maximum is raised to 0, because its conversion to an unsigned size would ask for
    // an enormous reserve.
    m_HeightFields.reserve(static_cast<size_t>(std::max(maximum, 0)));
}

// Gathers candidates as a side effect and then answers eNONE for all of them. The kit therefore
// skips its exact overlap test and records no touches, which leaves the broad phase as the sole
// test. The base filter has its say first, so layers and triggers are sorted out before a shape
// uses up room.
PxQueryHitType::Enum CollectBroadphaseTerrain::preFilter(const PxFilterData& filterData, const PxShape* shape, const PxRigidActor* actor,
                                                         PxHitFlags& queryFlags)
{
    if (CastFilter::preFilter(filterData, shape, actor, queryFlags) == PxQueryHitType::eNONE)
        return PxQueryHitType::eNONE;
    const BatchCandidate candidate{const_cast<PxRigidActor*>(actor), const_cast<PxShape*>(shape), -1};
    if (shape->getGeometryType() == PxGeometryType::eHEIGHTFIELD)
    {
        if (static_cast<int32_t>(m_HeightFields.size()) < m_Maximum)
            m_HeightFields.push_back(candidate);
    }
    else if (m_OtherCount < m_Maximum)
        m_Others[m_OtherCount++] = candidate;
    return PxQueryHitType::eNONE;
}

// Joins the two lists by writing height fields from the end backwards. With 3 others, 2 height
// fields and a maximum of 8, the total is 5 and they go to places 4 and 3. With 5 others and a
// maximum of 6, the total is 6 and they take places 5 and 4, replacing the last other shape: when
// room is short, terrain wins. Call it once, after the query.
int32_t CollectBroadphaseTerrain::Finish()
{
    const int32_t heightFields = static_cast<int32_t>(m_HeightFields.size());
    const int32_t total = std::min(m_OtherCount + heightFields, m_Maximum);
    for (int32_t i = 0; i < heightFields && i < total; ++i)
        m_Others[total - 1 - i] = m_HeightFields[i];
    return total;
}

int32_t CollectShapesInBounds(const BatchBounds& box, int32_t maximum, BatchCandidate* candidates, uint32_t layerMask, bool includeDynamic,
                              int32_t triggerInteraction)
{
    const PxScene* scene = GetDynamicsScene();
    if (scene == nullptr || maximum <= 0)
        return 0;
    CollectBroadphaseTerrain filter(candidates, maximum, layerMask, QueriesHitTriggers(triggerInteraction));
    PxOverlapHit touch;
    // One touch is enough as a buffer, since the filter lets no hit through to be stored in it.
    PxOverlapBuffer buffer(&touch, 1);
    const PxQueryFlags flags = includeDynamic ? PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER
                                              : PxQueryFlag::eSTATIC | PxQueryFlag::ePREFILTER;
    scene->overlap(PxBoxGeometry(ToKit(box.extents)), PxTransform(ToKit(box.center)), buffer, PxQueryFilterData(PxFilterData(), flags),
                   &filter);
    return filter.Finish();
}

// Fills two arrays that run in parallel: the bounds at an index belong to the candidate at that
// index. Both need room for the maximum.
int32_t QueryShapesInBounds(BatchCandidate* candidates, BatchBounds* bounds, const BatchBounds& worldBox, uint32_t layerMask,
                            int32_t triggerInteraction, int32_t maximum, bool includeDynamic)
{
    const int32_t count = CollectShapesInBounds(worldBox, maximum, candidates, layerMask, includeDynamic, triggerInteraction);
    for (int32_t i = 0; i < count; ++i)
        bounds[i] = GetShapeWorldBounds(candidates[i]);
    return count;
}

BatchBounds GetShapeWorldBounds(const BatchCandidate& candidate)
{
    ShapeGeometry geometry;
    // A shape that cannot be read gets default bounds and keeps its place, so that the arrays stay
    // parallel. ForEachNearCandidate reads the geometry again and passes over it there.
    if (candidate.shape == nullptr || candidate.actor == nullptr || !geometry.Read(*candidate.shape))
        return {};
    // The factor 1 leaves the kit's box at its true size. The slack is added below as a fixed
    // margin, so it does not grow with the shape.
    const PxBounds3 world = PxGeometryQuery::getWorldBounds(geometry.Get(), ShapeWorldPose(candidate), 1.0f);
    const Vector3f margin(kBatchBoundsMargin, kBatchBoundsMargin, kBatchBoundsMargin);
    return {FromKit(world.minimum + world.maximum) * 0.5f, FromKit(world.maximum - world.minimum) * 0.5f + margin};
}

// Sorts out whole packets cheaply. For each box, a point stays in while it meets the box on all
// three axes, and one remaining point is enough for true. The answer does not say which point or
// which box, so the points are tested one by one afterwards.
bool AnyBoxOverlapsPacket(const float (&centers)[3][4], const float (&extents)[3][4], const BatchBounds* bounds, int32_t count)
{
    for (int32_t b = 0; b < count; ++b)
    {
        const float boundsCenter[3] = {bounds[b].center.x, bounds[b].center.y, bounds[b].center.z};
        const float boundsExtents[3] = {bounds[b].extents.x, bounds[b].extents.y, bounds[b].extents.z};
        bool meets[4] = {true, true, true, true};
        for (int axis = 0; axis < 3; ++axis)
            for (int i = 0; i < 4; ++i)
                meets[i] = meets[i] && std::fabs(centers[axis][i] - boundsCenter[axis]) <= extents[axis][i] + boundsExtents[axis];
        if (meets[0] || meets[1] || meets[2] || meets[3])
            return true;
    }
    return false;
}

// Appends at most one hit per point and does not clear the list. Points that hit nothing leave no
// entry, so a caller matches results by entryID rather than by position. At most maxShapes
// candidates are gathered for the whole batch, not for each sphere.
void PhysXRaycast::BatchIntersect(const MovingSpherePacket* packets, size_t packetCount, int32_t validCount,
                                  dynamic_array<SphereQueryHit>& hits, int32_t layerMask, int32_t triggerInteraction, int32_t maxShapes,
                                  bool includeDynamic, bool acceptInitialOverlaps)
{
    if (maxShapes <= 0 || packetCount == 0)
        return;
    const BatchBounds worldBox = BatchBox(packets, packetCount);
    // Both arrays get their full size at once because the query writes into them as plain buffers.
    // Only the first count entries mean anything afterwards.
    dynamic_array<BatchCandidate> candidates(static_cast<size_t>(maxShapes), MemLabel::TempAlloc);
    dynamic_array<BatchBounds> bounds(static_cast<size_t>(maxShapes), MemLabel::TempAlloc);
    const int32_t count = QueryShapesInBounds(candidates.data(), bounds.data(), worldBox, static_cast<uint32_t>(layerMask),
                                              triggerInteraction, maxShapes, includeDynamic);
    if (count == 0)
        return;
    for (size_t p = 0; p < packetCount; ++p)
    {
        const MovingSpherePacket& packet = packets[p];
        const PacketPoints points = SweptBoxes(packet);
        if (!AnyBoxOverlapsPacket(points.centers, points.extents, bounds.data(), count))
            continue;
        for (int i = 0; i < 4; ++i)
        {
            // The last packet may be padded to four points; those carry an index at or above
            // validCount and must not produce hits. With 6 spheres in 2 packets, two places are
            // padding.
            if (packet.index[i] >= validCount)
                continue;
            SphereQueryHit hit;
            hit.entryID = packet.index[i];
            if (SweepSphereAgainstShapes(MoveOf(packet, points, i), candidates.data(), bounds.data(), count, acceptInitialOverlaps, hit))
                hits.push_back(hit);
        }
    }
}

// Tests the spheres against a given set of colliders instead of the scene, so no layer or trigger
// filter applies. Every point of a tested packet gets a result of 1 or 0, padding included.
void PhysXRaycast::BatchIntersectColliders(MovingSpherePacketWithResult* packets, size_t packetCount, Object* const* colliders,
                                           size_t colliderCount)
{
    if (packetCount == 0)
        return;
    const BatchBounds worldBox = BatchBox(packets, packetCount);
    dynamic_array<BatchCandidate> kept(MemLabel::TempAlloc);
    dynamic_array<BatchBounds> bounds(MemLabel::TempAlloc);
    for (size_t c = 0; c < colliderCount; ++c)
    {
        // The cast gives null for a null entry and for an object that is not a collider, and both
        // are skipped along with colliders that have no shape or are inactive.
        const Collider* collider = dynamic_cast<const Collider*>(colliders[c]);
        if (collider == nullptr || collider->GetShape() == nullptr || collider->GetGameObjectPtr() == nullptr ||
            !collider->GetGameObject().IsActiveInHierarchy())
            continue;
        const BatchCandidate candidate{collider->GetShape()->getActor(), collider->GetShape(), -1};
        const BatchBounds shapeBounds = GetShapeWorldBounds(candidate);
        if (!BoundsMeetStrictly(shapeBounds, worldBox))
            continue;
        kept.push_back(candidate);
        bounds.push_back(shapeBounds);
    }
    if (kept.empty())
        return;
    const int32_t count = static_cast<int32_t>(kept.size());
    for (size_t p = 0; p < packetCount; ++p)
    {
        MovingSpherePacketWithResult& packet = packets[p];
        const PacketPoints points = SweptBoxes(packet);
        // A packet passed over here keeps the result values it came with, as do all packets when
        // no collider is near the batch.
        if (!AnyBoxOverlapsPacket(points.centers, points.extents, bounds.data(), count))
            continue;
        for (int i = 0; i < 4; ++i)
            packet.result[i] = OverlapSphereAgainstShapes(MoveOf(packet, points, i), kept.data(), bounds.data(), count) ? 1 : 0;
    }
}
