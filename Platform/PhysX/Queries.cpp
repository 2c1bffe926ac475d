// Scene ray casts and overlaps through the query filter, and the geometry
// queries: a ray or a sphere sweep against one geometry at a pose.

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cfloat>

#include "Platform/PhysX/Internal/Scene.h"

namespace physx
{
namespace kit
{
namespace
{
// Records whether any point of the pair lies at or inside the surfaces.
struct QueryOverlapResult : btManifoldResult
{
    QueryOverlapResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) : btManifoldResult(a, b) {}
    // The override stores nothing in a contact manifold, which is why CollidePair can run without
    // giving the result one.
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override
    {
        // The depth is a signed distance, negative when the shapes penetrate. Zero counts, so
        // shapes that just touch overlap.
        if (depth <= 0.0f)
            overlapping = true;
    }
    bool overlapping = false;
};

// The deepest point of the pair on the second shape, its normal and depth.
struct QueryDeepestContact : btManifoldResult
{
    QueryDeepestContact(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) : btManifoldResult(a, b) {}
    // The parameter hides the member of the same name, so the stored depth is reached through
    // this. Algorithms may report several points for one pair, and only one is kept.
    void addContactPoint(const btVector3& normalOnB, const btVector3& pointOnB, btScalar depth) override
    {
        // Of contacts at -0.1, -0.3 and 0.02 the one at -0.3 stays: the first is taken because
        // nothing was found yet, the second is deeper, and the third is a gap. The found flag is
        // needed because the initial depth of 0 would turn away a first contact at exactly 0.
        if (depth <= 0.0f && (!found || depth < this->depth))
        {
            found = true;
            this->depth = depth;
            normal = normalOnB;
            point = pointOnB;
        }
    }
    bool found = false;
    btScalar depth = 0.0f;
    btVector3 normal, point;
};

// The closest hit of one shape, with its triangle.
struct QueryClosestRay : btCollisionWorld::RayResultCallback
{
    // Storing the collision object is what makes hasHit() true, and storing the fraction lets
    // Bullet pass over farther hits. The triangle is -1 when the shape reports no local shape
    // info.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool) override
    {
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        normal = result.m_hitNormalLocal;
        triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        return result.m_hitFraction;
    }
    btVector3 normal;
    int triangle = -1;
};

// Gathers the objects whose broadphase bounds the ray may cross; the exact tests run after the
// tree walk. The inherited inverse direction, signs and maximum length have to be filled in before
// rayTest, because the broadphase reads them for its box tests.
struct QueryCandidates : btBroadphaseRayCallback
{
    bool process(const btBroadphaseProxy* proxy) override
    {
        // The cast relies on the broadphase proxies carrying a btCollisionObject as their client
        // object.
        objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    Vector<const btCollisionObject*> objects;
};

// The box counterpart of QueryCandidates, which needs no set-up before aabbTest.
struct QueryAabbCandidates : btBroadphaseAabbCallback
{
    bool process(const btBroadphaseProxy* proxy) override
    {
        objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    Vector<const btCollisionObject*> objects;
};

// These are the types whose Bullet shape may be cast to btConvexShape, as QueryPointInside does.
// PxScene::overlap also uses the test to accept its query geometry.
bool QueryIsConvex(const Geometry& geometry)
{
    return geometry.type == PxGeometryType::eSPHERE || geometry.type == PxGeometryType::eBOX || geometry.type == PxGeometryType::eCAPSULE ||
           geometry.type == PxGeometryType::eCONVEXMESH;
}

// Whether the point lies inside a convex or plane shape at the pose.
bool QueryPointInside(const Geometry& geometry, const btCollisionShape& shape, const btTransform& pose, const btVector3& point)
{
    // A plane is solid on the negative side of its local x axis, so a point at local x = -2 is
    // inside and one at x = 0 still counts.
    if (geometry.type == PxGeometryType::ePLANE)
        return pose.invXform(point).x() <= 0.0f;
    if (geometry.type == PxGeometryType::eSPHERE)
        return (point - pose.getOrigin()).length2() <= geometry.radius * geometry.radius;
    // Triangle meshes and height fields have no interior here, so a ray can start anywhere around
    // them and is still cast.
    if (!QueryIsConvex(geometry))
        return false;
    // The point is treated as a sphere of radius 0; a signed distance of zero or less puts it on
    // or inside the surface.
    btGjkEpaSolver2::sResults results;
    return btGjkEpaSolver2::SignedDistance(point, 0.0f, static_cast<const btConvexShape*>(&shape), pose, results) <= 0.0f;
}

// The ray's hit of one shape at its world pose; false without one.
bool QueryRayShape(const Shape& shape, const btTransform& pose, const PxVec3& origin, const PxVec3& dir, PxReal distance,
                   PxHitFlags hitFlags, PxRaycastHit& hit)
{
    // A start inside a solid shape is answered before the cast, since Bullet's convex ray test
    // looks for an entry point and there is none ahead. The answer is a hit at distance 0 whose
    // normal points back along the ray.
    const btVector3 from = ToBullet(origin);
    if (QueryPointInside(shape.geometry, *shape.built.shape, pose, from))
    {
        hit.distance = 0.0f;
        hit.position = origin;
        hit.normal = -dir;
        hit.faceIndex = 0xFFFFFFFFu;
        hit.u = hit.v = 0.0f;
        hit.flags = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE;
        return true;
    }
    // The segment's length is the distance given, so the fraction found below scales straight back
    // to it: 0.25 of a 40 unit ray is a hit at 10.
    const btVector3 to = ToBullet(origin + dir * distance);
    QueryClosestRay callback;
    // By default triangles hit from behind are ignored; eMESH_BOTH_SIDES clears the filter so that
    // both faces stop the ray.
    callback.m_flags = (hitFlags & PxHitFlag::eMESH_BOTH_SIDES) != 0 ? 0u : unsigned(btTriangleRaycastCallback::kF_FilterBackfaces);
    // Bullet's single-shape test wants a collision object, so a temporary one carries the shape
    // and pose. It is never added to a world.
    btCollisionObject object;
    object.setCollisionShape(shape.built.shape);
    object.setWorldTransform(pose);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to), &object,
                                    shape.built.shape, pose, callback);
    if (!callback.hasHit())
        return false;
    hit.distance = callback.m_closestHitFraction * distance;
    hit.position = origin + dir * hit.distance;
    // The mesh shapes report their normals in the shape's space.
    const bool localNormal = shape.geometry.type == PxGeometryType::eTRIANGLEMESH || shape.geometry.type == PxGeometryType::eHEIGHTFIELD;
    btVector3 normal = localNormal ? pose.getBasis() * callback.normal : callback.normal;
    // A zero normal is left as it is, because normalizing it would divide by zero.
    if (normal.length2() > 0.0f)
        normal.normalize();
    hit.normal = FromBullet(normal);
    // All bits set means no face. It is replaced below for triangle meshes only, so a height field
    // hit keeps it.
    hit.faceIndex = 0xFFFFFFFFu;
    hit.u = hit.v = 0.0f;
    hit.flags = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE;
    if (shape.geometry.type == PxGeometryType::eTRIANGLEMESH && callback.triangle >= 0)
    {
        const TriangleMesh& mesh = *shape.geometry.triangleMesh;
        const size_t triangle = static_cast<size_t>(callback.triangle);
        // The index is checked against the remap table, so a reported face index can be used to
        // look up an entry there.
        if (triangle < mesh.remap.size())
        {
            hit.faceIndex = static_cast<PxU32>(triangle);
            // Barycentric coordinates of the hit in the triangle's corners 1 and 2.
            const btVector3 scale = ToBullet(shape.geometry.scale.scale);
            // The corners go through the mesh scale and then the pose, which brings them into
            // world space, where the hit position already is.
            const btVector3 p0 = pose * (ToBullet(mesh.points[mesh.triangles[3 * triangle]]) * scale);
            const btVector3 p1 = pose * (ToBullet(mesh.points[mesh.triangles[3 * triangle + 1]]) * scale);
            const btVector3 p2 = pose * (ToBullet(mesh.points[mesh.triangles[3 * triangle + 2]]) * scale);
            const btVector3 e1 = p1 - p0, e2 = p2 - p0, w = ToBullet(hit.position) - p0;
            // Solves w = u * e1 + v * e2 through dot products with both edges. With corners
            // (0,0,0), (2,0,0), (0,2,0) and a hit at (1,0.5,0), d11 = d22 = 4, d12 = 0, dw1 = 2
            // and dw2 = 1, which gives u = 8/16 = 0.5 and v = 4/16 = 0.25.
            const btScalar d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2), dw1 = w.dot(e1), dw2 = w.dot(e2);
            const btScalar denominator = d11 * d22 - d12 * d12;
            // A triangle without area has a zero denominator; u and v then keep the 0 set above.
            if (denominator != 0.0f)
            {
                hit.u = (d22 * dw1 - d12 * dw2) / denominator;
                hit.v = (d11 * dw2 - d12 * dw1) / denominator;
            }
            hit.flags |= PxHitFlag::eUV;
        }
    }
    return true;
}

// The order matters: the actor's pose places the shape's local pose in the world, and the built
// offset comes last because it is expressed in the shape's own frame.
btTransform QueryShapePose(const Actor& actor, const Shape& shape)
{
    return ToBullet(actor.GetPose().transform(shape.localPose)) * shape.built.offset;
}

// An actor is either dynamic or static, and the matching query flag has to be set for its shapes
// to be looked at.
bool QueryTypeWanted(const Actor& actor, PxQueryFlags flags)
{
    return (flags & (actor.dynamic ? PxQueryFlag::eDYNAMIC : PxQueryFlag::eSTATIC)) != 0;
}

// The pre-filter's answer for a query shape (a block without a pre-filter);
// none for a shape that takes no queries.
PxQueryHitType::Enum QueryPreFilter(const Shape& shape, const Actor& actor, const PxQueryFilterData& filterData,
                                    PxQueryFilterCallback* filterCall, PxHitFlags& flags)
{
    if ((shape.flags & (PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eTRIGGER_SHAPE)) == 0)
        return PxQueryHitType::eNONE;
    // The pre-filter runs only when both the flag and a callback are given; either one alone
    // leaves the shape blocking.
    if ((filterData.flags & PxQueryFlag::ePREFILTER) == 0 || filterCall == nullptr)
        return PxQueryHitType::eBLOCK;
    // The hit flags go by reference, so the callback can change them for the shape at hand.
    return filterCall->preFilter(filterData.data, &shape, actor.self, flags);
}

// The post-filter's answer for a hit, or the pre-filter's without a post-filter.
PxQueryHitType::Enum QueryPostFilter(const PxQueryHit& hit, PxQueryHitType::Enum type, const PxQueryFilterData& filterData,
                                     PxQueryFilterCallback* filterCall)
{
    if ((filterData.flags & PxQueryFlag::ePOSTFILTER) == 0 || filterCall == nullptr)
        return type;
    return filterCall->postFilter(filterData.data, hit);
}

// Every batch of touches, the last one too, goes through processTouches and
// stays in the buffer; the query's answer.
template <class HitType> bool DeliverTouches(PxHitCallback<HitType>& hitCall, const Vector<HitType>& touches)
{
    // With 5 touches and room for 2, the batches hold 2, 2 and 1, and nbTouches ends at 1. Without
    // a buffer the loop is skipped and the touches are dropped, though a block set by the caller
    // still counts in the answer.
    size_t next = 0;
    while (next < touches.size() && hitCall.touches != nullptr && hitCall.maxNbTouches > 0)
    {
        const PxU32 batch = static_cast<PxU32>(std::min<size_t>(hitCall.maxNbTouches, touches.size() - next));
        std::copy(touches.begin() + next, touches.begin() + next + batch, hitCall.touches);
        hitCall.nbTouches = batch;
        next += batch;
        // A false answer stops the delivery. The batch just handed over stays in the buffer and
        // the later ones are lost.
        if (!hitCall.processTouches(hitCall.touches, batch))
            break;
    }
    // Runs however the loop ended, even with no touches at all. The block must already be in
    // hitCall by now, since the callbacks and hasAnyHits() look at it.
    hitCall.finalizeQuery();
    return hitCall.hasAnyHits();
}
} // namespace

// Runs Bullet's narrow phase once on two shapes that need not belong to a world, and the contacts
// go to the caller's result. The result keeps pointers to wrappers local to this function, so
// afterwards only its own fields may be read.
template <class Result>
void CollidePair(btCollisionDispatcher& dispatcher, const btCollisionShape& a, const btTransform& poseA, const btCollisionShape& b,
                 const btTransform& poseB, Result& result)
{
    btCollisionObject objectA, objectB;
    // The setter takes a non-const shape; the object exists only for this call, to carry the shape
    // and pose.
    objectA.setCollisionShape(const_cast<btCollisionShape*>(&a));
    objectA.setWorldTransform(poseA);
    objectB.setCollisionShape(const_cast<btCollisionShape*>(&b));
    objectB.setWorldTransform(poseB);
    btCollisionObjectWrapper wrapperA(nullptr, &a, &objectA, poseA, -1, -1);
    btCollisionObjectWrapper wrapperB(nullptr, &b, &objectB, poseB, -1, -1);
    // No persistent manifold is passed, so the result type has to record the contacts itself. This
    // kind of algorithm may also report points that are apart, which the result types drop by the
    // sign of the depth.
    btCollisionAlgorithm* algorithm = dispatcher.findAlgorithm(&wrapperA, &wrapperB, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (algorithm == nullptr)
        return;
    // The results are constructed with null wrappers, so both have to be set before the algorithm
    // runs and reads them.
    result.setBody0Wrap(&wrapperA);
    result.setBody1Wrap(&wrapperB);
    btDispatcherInfo info;
    algorithm->processCollision(&wrapperA, &wrapperB, info, &result);
    // The algorithm lives in memory handed out by the dispatcher, so it is destroyed by hand first
    // and its storage is then given back to the same dispatcher. A plain delete would not match
    // that allocation.
    algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(algorithm);
}

// A pair for which the dispatcher has no algorithm reports no contact and so counts as apart.
bool ShapesOverlap(btCollisionDispatcher& dispatcher, const btCollisionShape& a, const btTransform& poseA, const btCollisionShape& b,
                   const btTransform& poseB)
{
    QueryOverlapResult result(nullptr, nullptr);
    CollidePair(dispatcher, a, poseA, b, poseB, result);
    return result.overlapping;
}
} // namespace kit

using kit::ActorOf;

// The broadphase supplies candidate objects, and each wanted shape of their actors then goes
// through the pre-filter, the exact ray test and the post-filter. The nearest block is kept and
// touches are collected, trimmed and sorted before delivery.
bool PxScene::raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance, PxRaycastCallback& hitCall, PxHitFlags hitFlags,
                      const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const
{
    const auto& scene = *static_cast<const kit::Scene*>(this);
    // Cleared before the checks, so a rejected query doesn't leave an earlier query's hits in the
    // callback.
    hitCall.hasBlock = false;
    hitCall.nbTouches = 0;
    // The negated comparison also rejects a NaN distance. An infinite distance passes and is
    // capped below.
    if (!origin.isFinite() || !unitDir.isFinite() || !(distance >= 0.0f) || std::fabs(unitDir.magnitude() - 1.0f) > 1e-3f)
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxScene::raycast: the origin, direction or distance is not valid");
        return false;
    }
    // An infinite reach times a zero direction component would be NaN. At 1e18 the squared length
    // is about 1e36, which still fits in a float.
    const PxReal reach = std::min(distance, 1e18f);
    kit::QueryCandidates candidates;
    const btVector3 from = kit::ToBullet(origin);
    const btVector3 to = kit::ToBullet(origin + unitDir * reach);
    const btVector3 direction = (to - from).normalized();
    // An axis the ray doesn't move along gets a very large inverse in place of a division by zero.
    candidates.m_rayDirectionInverse[0] = direction[0] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / direction[0];
    candidates.m_rayDirectionInverse[1] = direction[1] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / direction[1];
    candidates.m_rayDirectionInverse[2] = direction[2] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / direction[2];
    for (int i = 0; i < 3; ++i)
        candidates.m_signs[i] = candidates.m_rayDirectionInverse[i] < 0.0f;
    // The segment's length measured along its unit direction, beyond which the broadphase tests no
    // boxes.
    candidates.m_lambda_max = direction.dot(to - from);
    scene.m_Broadphase->rayTest(from, to, candidates);

    kit::Vector<PxRaycastHit> touches;
    PxRaycastHit block;
    bool hasBlock = false;
    // Shrinks to the nearest block so far, so later shapes are cast only up to it. With a block at
    // 5, a shape at 7 is no longer hit and never reaches the post-filter. Touches don't shorten
    // it.
    PxReal limit = reach;
    // With this flag the first accepted block ends the search, so it need not be the nearest one.
    const bool anyHit = (filterData.flags & PxQueryFlag::eANY_HIT) != 0;
    for (const btCollisionObject* object : candidates.objects)
    {
        const kit::Actor* actor = ActorOf(object);
        if (actor == nullptr || !kit::QueryTypeWanted(*actor, filterData.flags))
            continue;
        for (kit::Shape* shape : actor->shapes)
        {
            // A fresh copy for each shape, so that what the pre-filter changes for one doesn't
            // carry over to the next.
            PxHitFlags flags = hitFlags;
            PxQueryHitType::Enum type = kit::QueryPreFilter(*shape, *actor, filterData, filterCall, flags);
            if (type == PxQueryHitType::eNONE)
                continue;
            PxRaycastHit hit;
            if (!kit::QueryRayShape(*shape, kit::QueryShapePose(*actor, *shape), origin, unitDir, limit, flags, hit))
                continue;
            // Filled in before the post-filter, which receives the whole hit.
            hit.shape = shape;
            hit.actor = actor->self;
            type = kit::QueryPostFilter(hit, type, filterData, filterCall);
            if (type == PxQueryHitType::eNONE)
                continue;
            // With eNO_BLOCK a blocking answer is recorded as a touch, so it neither shortens the
            // ray nor ends an any-hit search.
            if (type == PxQueryHitType::eBLOCK && (filterData.flags & PxQueryFlag::eNO_BLOCK) == 0)
            {
                // On equal distances the first block found stays. A block that loses or is
                // replaced is discarded and doesn't become a touch.
                if (!hasBlock || hit.distance < block.distance)
                {
                    block = hit;
                    hasBlock = true;
                    limit = hit.distance;
                }
                if (anyHit)
                    break;
            }
            else
                touches.push_back(hit);
        }
        if (anyHit && hasBlock)
            break;
    }
    // Touches beyond the block are not reported; the rest go in batches of the buffer's size.
    touches.erase(
        std::remove_if(touches.begin(), touches.end(), [&](const PxRaycastHit& hit) { return hasBlock && hit.distance > block.distance; }),
        touches.end());
    // Nearest first; touches at equal distance keep the order in which they were found. The
    // trimming before this is needed because a touch at 8 may have been collected before a block
    // at 5 turned up.
    std::stable_sort(touches.begin(), touches.end(), [](const PxRaycastHit& a, const PxRaycastHit& b) { return a.distance < b.distance; });
    hitCall.hasBlock = hasBlock;
    if (hasBlock)
        hitCall.block = block;
    return kit::DeliverTouches(hitCall, touches);
}

// Tests a convex geometry against the shapes the broadphase finds around its bounds. Unlike a ray
// hit, an overlap has no distance, so hits are neither sorted nor trimmed.
bool PxScene::overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hitCall, const PxQueryFilterData& filterData,
                      PxQueryFilterCallback* filterCall) const
{
    const auto& scene = *static_cast<const kit::Scene*>(this);
    hitCall.hasBlock = false;
    hitCall.nbTouches = 0;
    kit::Geometry read;
    // Planes, triangle meshes and height fields are turned away as query geometry, but can still
    // be found as shapes of the scene.
    if (!kit::ReadGeometry(geometry, read) || !kit::QueryIsConvex(read) || !pose.isValid())
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxScene::overlap: the geometry or pose is not valid");
        return false;
    }
    // The built shape belongs to this call and has to be released by FreeShape; an early return
    // added after this point would leak it.
    kit::BuiltShape query = kit::BuildShape(read);
    const btTransform queryPose = kit::ToBullet(pose);
    btVector3 low, high;
    query.shape->getAabb(queryPose, low, high);
    kit::QueryAabbCandidates candidates;
    scene.m_Broadphase->aabbTest(low, high, candidates);
    kit::Vector<PxOverlapHit> hits;
    for (const btCollisionObject* object : candidates.objects)
    {
        const kit::Actor* actor = ActorOf(object);
        if (actor == nullptr || !kit::QueryTypeWanted(*actor, filterData.flags))
            continue;
        for (kit::Shape* shape : actor->shapes)
        {
            // The pre-filter needs flags to write to, but the overlap test doesn't read them
            // afterwards.
            PxHitFlags flags = 0;
            PxQueryHitType::Enum type = kit::QueryPreFilter(*shape, *actor, filterData, filterCall, flags);
            if (type == PxQueryHitType::eNONE)
                continue;
            if (!kit::ShapesOverlap(*scene.m_CollisionDispatcher, *query.shape, queryPose, *shape->built.shape,
                                    kit::QueryShapePose(*actor, *shape)))
                continue;
            PxOverlapHit hit;
            hit.shape = shape;
            hit.actor = actor->self;
            type = kit::QueryPostFilter(hit, type, filterData, filterCall);
            if (type == PxQueryHitType::eNONE)
                continue;
            // The first blocking shape takes the block slot. Later ones join the touches, so they
            // are reported only if the caller gave a buffer.
            if (type == PxQueryHitType::eBLOCK && !hitCall.hasBlock)
            {
                hitCall.block = hit;
                hitCall.hasBlock = true;
            }
            else
                hits.push_back(hit);
        }
    }
    // The hits refer to the scene's shapes and actors, not to the query shape, so it can go before
    // they are delivered.
    kit::FreeShape(query.shape);
    return kit::DeliverTouches(hitCall, hits);
}

// Checks for an overlap at the start pose first and casts the sphere along the direction only if
// there is none.
bool PxGeometryQuery::sweep(const PxVec3& unitDir, PxReal maxDist, const PxGeometry& geometry0, const PxTransform& pose0,
                            const PxGeometry& geometry1, const PxTransform& pose1, PxSweepHit& sweepHit, PxHitFlags hitFlags,
                            PxReal inflation)
{
    sweepHit = PxSweepHit();
    kit::Geometry moving, target;
    kit::Physics* physics = kit::GetPhysics();
    // An infinite distance is rejected here, unlike in the scene's ray cast, because the end pose
    // is computed from it directly.
    if (physics == nullptr || geometry0.getType() != PxGeometryType::eSPHERE || !kit::ReadGeometry(geometry0, moving) ||
        !kit::ReadGeometry(geometry1, target) || !unitDir.isFinite() || !(maxDist >= 0.0f) || !std::isfinite(maxDist) || !pose0.isValid() ||
        !pose1.isValid() || !(inflation >= 0.0f))
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxGeometryQuery::sweep: only spheres sweep, against a valid geometry and pose");
        return false;
    }
    // The inflation is a length added to the radius: 0.5 with an inflation of 0.1 sweeps a sphere
    // of 0.6.
    btSphereShape sphere(moving.radius + inflation);
    kit::BuiltShape built = kit::BuildShape(target);
    const btTransform targetPose = kit::ToBullet(pose1) * built.offset;
    // A sphere looks the same in any orientation, so only the position of its pose is used.
    const btTransform start(btQuaternion::getIdentity(), kit::ToBullet(pose0.p));
    // Sweeps share one dispatcher, which is created on first use and hands out algorithm memory.
    // The lock covers both the creation and the use, and is held until the function returns.
    std::lock_guard<std::mutex> lock(physics->m_QueryMutex);
    if (physics->m_QueryDispatcher == nullptr)
    {
        // The dispatcher keeps using this configuration, so it has to be created first and outlive
        // it.
        physics->m_QueryConfiguration = new btDefaultCollisionConfiguration();
        physics->m_QueryDispatcher = new btCollisionDispatcher(physics->m_QueryConfiguration);
    }
    btCollisionDispatcher& dispatcher = *physics->m_QueryDispatcher;
    bool hit = false;
    kit::QueryDeepestContact contact(nullptr, nullptr);
    // The target goes second, so the contact's point and normal are those on the target's surface.
    kit::CollidePair(dispatcher, sphere, start, *built.shape, targetPose, contact);
    if (contact.found)
    {
        // Without eMTD a starting overlap is a hit at distance 0, at the sphere's centre, facing
        // back along the sweep.
        sweepHit.distance = 0.0f;
        sweepHit.position = pose0.p;
        sweepHit.normal = -unitDir;
        if ((hitFlags & PxHitFlag::eMTD) != 0)
        {
            // The distance becomes the signed depth: a sphere of radius 1 whose centre is 0.8 in
            // front of a plane gives -0.2. The normal is the direction that moves the sphere out.
            sweepHit.distance = contact.depth;
            sweepHit.position = kit::FromBullet(contact.point);
            sweepHit.normal = kit::FromBullet(contact.normal);
        }
        hit = true;
    }
    else
    {
        const btTransform end(btQuaternion::getIdentity(), kit::ToBullet(pose0.p + unitDir * maxDist));
        btCollisionObject object;
        object.setCollisionShape(built.shape);
        object.setWorldTransform(targetPose);
        btCollisionWorld::ClosestConvexResultCallback callback(start.getOrigin(), end.getOrigin());
        btCollisionWorld::objectQuerySingle(&sphere, start, end, &object, built.shape, targetPose, callback, 0.0f);
        if (callback.hasHit())
        {
            // The fraction covers the whole path from start to end, so 0.25 of a maximum of 8 is a
            // hit at 2.
            sweepHit.distance = callback.m_closestHitFraction * maxDist;
            sweepHit.position = kit::FromBullet(callback.m_hitPointWorld);
            sweepHit.normal = kit::FromBullet(callback.m_hitNormalWorld);
            hit = true;
        }
    }
    if (hit)
        sweepHit.flags = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE;
    kit::FreeShape(built.shape);
    return hit;
}

// Writes at most one hit, the nearest, however large maxHits is. Invalid input returns 0 without
// an error report, and rayHits is left untouched unless something is hit.
PxU32 PxGeometryQuery::raycast(const PxVec3& origin, const PxVec3& unitDir, const PxGeometry& geometry, const PxTransform& pose,
                               PxReal maxDist, PxHitFlags hitFlags, PxU32 maxHits, PxRaycastHit* rayHits)
{
    kit::Geometry read;
    if (maxHits == 0 || rayHits == nullptr || !kit::ReadGeometry(geometry, read) || !origin.isFinite() || !unitDir.isFinite() ||
        !(maxDist >= 0.0f) || !std::isfinite(maxDist) || !pose.isValid())
        return 0;
    // QueryRayShape takes a Shape but reads only its geometry and built shape, so this temporary
    // one needs no flags, actor or local pose.
    kit::Shape shape;
    shape.geometry = read;
    shape.built = kit::BuildShape(read);
    kit::RetainMeshes(read);
    PxRaycastHit hit;
    const bool found = kit::QueryRayShape(shape, kit::ToBullet(pose) * shape.built.offset, origin, unitDir, maxDist, hitFlags, hit);
    if (found)
        rayHits[0] = hit;
    return found ? 1 : 0;
}

PxBounds3 PxGeometryQuery::getWorldBounds(const PxGeometry& geometry, const PxTransform& pose, PxReal inflation)
{
    // Returned in its default state when the geometry or pose is rejected.
    PxBounds3 bounds;
    kit::Geometry read;
    if (!kit::ReadGeometry(geometry, read) || !pose.isValid())
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxGeometryQuery::getWorldBounds: the geometry or pose is not valid");
        return bounds;
    }
    kit::BuiltShape built = kit::BuildShape(read);
    btVector3 low, high;
    // The offset is applied inside the pose, as in the sweep and the ray cast, so the box
    // surrounds the geometry where those queries find it.
    built.shape->getAabb(kit::ToBullet(pose) * built.offset, low, high);
    kit::FreeShape(built.shape);
    const btVector3 center = (low + high) * 0.5f;
    // Here the inflation is a factor about the centre, not a length as in sweep, and 1 leaves the
    // box unchanged. Bounds from 2 to 6 with a factor of 1.5 have centre 4 and half extent 3,
    // giving 1 to 7.
    const btVector3 extents = (high - low) * (0.5f * inflation);
    bounds.minimum = kit::FromBullet(center - extents);
    bounds.maximum = kit::FromBullet(center + extents);
    return bounds;
}

} // namespace physx
