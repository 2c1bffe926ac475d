/*
 * Answers point, ray and circle-cast questions about the Box2D world in terms of colliders. An
 * operation builds a depth and layer filter, hands a callback object to Box2D's broad phase or ray
 * cast, and gathers at most one entry per collider although a collider may own several fixtures.
 * The gathered list is then sorted, by fraction or by depth, and where the caller gave a fixed
 * buffer its first entries are copied or written there. Rays through 3D space are reduced to a
 * planar query first, and the depth of the colliders found then decides where the ray meets them.
 * Working lists live in the call, so nothing is kept between queries.
 */
#include "Runtime/Physics2D/Physics2DQuery.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/CapsuleShape.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
// The largest finite float, put in place of infinite depth limits by the filter's constructor.
constexpr float kQueryFloatMax = 3.4028235e38f;
// The length given to a cast whose distance is infinite, since a segment needs a finite end. A
// fraction times this length is again a distance.
constexpr float kQueryInfiniteLength = 100000.0f;
// 2 to the power -46: a shorter segment casts nothing.
constexpr float kQueryShortestSquared = 1.4210855e-14f;

// Without a settings object sensors count as hits, whereas QueriesStartInColliders falls back to
// false.
bool QueriesHitTriggers()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings == nullptr || settings->GetQueriesHitTriggers();
}

bool QueriesStartInColliders()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings != nullptr && settings->GetQueriesStartInColliders();
}

// A zero vector, or one whose length is NaN, fails the comparison and gives (0, 0), so a cast
// along it ends where it starts instead of dividing by zero.
Vector2f NormalisedOrZero(const Vector2f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? Vector2f(v.x / length, v.y / length) : Vector2f(0.0f, 0.0f);
}

b2World* QueryWorld()
{
    return GetPhysics2DWorldPtr();
}

// A query's temporary list, on the stack until it outgrows a few entries:
// the common touch or ray finds one or two colliders.
template <class T> struct QueryScratch
{
    static constexpr size_t kInline = 8;
    // Raw bytes: the array constructs what it appends.
    alignas(T) unsigned char storage[sizeof(T) * kInline];
    // Declared after the storage, so it is destroyed first, while the bytes it may point into
    // still exist.
    dynamic_array<T> array{MemLabel::TempAlloc};
    QueryScratch()
    {
        T* first = reinterpret_cast<T*>(storage);
        // The range is handed over as eight entries although nothing was constructed there.
        // Clearing at once takes the count back to zero, so appending starts at the first slot.
        array.assign_external(first, first + kInline);
        array.clear();
    }
};
// The colliders whose shapes hold the point, unordered (see OverlapPointQuery2D).
void CollectPointColliders(b2World& world, const Vector2f& point, const Physics2DQueryFilter& filter, dynamic_array<Collider2D*>& colliders,
                           dynamic_array<float>* depths)
{
    OverlapPointQuery2D query(point, filter, colliders);
    query.KeepDepths(depths);
    // A box without extent still meets the broad-phase boxes around the point. Those are looser
    // than the shapes, so the exact test is left to the query's ReportFixture.
    b2AABB box;
    box.lowerBound = box.upperBound = b2Vec2(point.x, point.y);
    world.QueryAABB(&query, box);
}

// A cast's hits on the colliders it starts in: at its start, fraction and
// distance 0, the normal back along it.
void AppendStartHits(const dynamic_array<Collider2D*>& colliders, const Vector2f& start, const Vector2f& back,
                     dynamic_array<RaycastHit2D>& results)
{
    // Filled where it lies: a hit built aside and copied in waits on its
    // own partly written bytes.
    for (Collider2D* collider : colliders)
    {
        // A null slot ends the filling and keeps the hits appended so far. Fraction and distance
        // are not written here, so they rest on what emplace_back puts in a new entry.
        RaycastHit2D* hit = results.emplace_back();
        if (hit == nullptr)
            return;
        hit->centroid = hit->point = start;
        hit->normal = back;
        hit->collider = collider;
    }
}

// The first hits to the caller's buffer; an infinite cast's fractions become
// distances along its 100000-long segment.
int32_t CopyHits(const dynamic_array<RaycastHit2D>& hits, RaycastHit2D* results, int32_t capacity, bool infinite)
{
    const int32_t count = std::min<int32_t>(capacity, static_cast<int32_t>(hits.size()));
    for (int32_t i = 0; i < count; ++i)
    {
        // The fraction of an infinite cast is relative to the 100000-long segment: a hit 25 units
        // away has fraction 0.00025, which becomes 25 here. The list itself stays unscaled.
        results[i] = hits[i];
        if (infinite)
            results[i].fraction *= kQueryInfiniteLength;
    }
    return count;
}
} // namespace

// Brings the depth limits into a form where Passes can compare them directly, whichever order the
// caller gave them in.
Physics2DQueryFilter::Physics2DQueryFilter(int32_t mask, float minimum, float maximum, const Collider2D* ignored)
    : layerMask(mask), minDepth(minimum), maxDepth(maximum), ignore(ignored)
{
    if (minDepth == -INFINITY)
        minDepth = -kQueryFloatMax;
    if (maxDepth == INFINITY)
        maxDepth = kQueryFloatMax;
    // Reversed limits are accepted: (5, -5) becomes (-5, 5). Equal limits are swapped too, without
    // effect, and still admit a collider at exactly that depth.
    if (!(minDepth < maxDepth))
        std::swap(minDepth, maxDepth);
}

bool Physics2DQueryFilter::Passes(const Collider2D* collider) const
{
    float depth;
    return Passes(collider, depth);
}

// Tests run from cheap to dear, with the transform's depth read last. The depth argument is
// written once the object and layer tests have passed, so a caller may rely on it when the result
// is true.
bool Physics2DQueryFilter::Passes(const Collider2D* collider, float& depth) const
{
    if (collider == nullptr || collider->GetGameObjectPtr() == nullptr)
        return false;
    // The mask holds one bit per layer: layer 5 is let through by bit value 32. Masking with 31
    // keeps the shift within the integer's width.
    if ((layerMask & (1 << (collider->GetGameObject().GetLayer() & 31))) == 0)
        return false;
    depth = collider->GetDepth();
    // Both limits are inclusive. A NaN depth fails both comparisons and is rejected.
    return depth >= minDepth && depth <= maxDepth;
}

// ---- ray cast ----------------------------------------------------------------------------------

Raycast2DQuery::Raycast2DQuery(const Physics2DQueryFilter& filter, const Vector2f& origin, const Vector2f& end,
                               dynamic_array<RaycastHit2D>& results, bool nearestOnly)
    : m_Filter(filter), m_Origin(origin), m_End(end), m_Results(results), m_NearestOnly(nearestOnly)
{
}

// Box2D reads the returned number as an instruction: -1 skips this fixture, 1 goes on with the ray
// at its present length, and a fraction cuts the ray there. Fixtures are not reported in order of
// distance, so the list needs sorting afterwards.
float Raycast2DQuery::ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction)
{
    // The settings are read only for a sensor: most touches and rays meet none.
    if (fixture->IsSensor() && !QueriesHitTriggers())
        return -1.0f;
    Collider2D* collider = Box2DAdapter::GetCollider(*fixture);
    if (collider != nullptr && collider == m_Filter.ignore)
        return 1.0f;
    if (!m_Filter.Passes(collider))
        return -1.0f;
    RaycastHit2D hit;
    hit.centroid = hit.point = Vector2f(point.x, point.y);
    hit.normal = Vector2f(normal.x, normal.y);
    hit.fraction = fraction;
    const float dx = point.x - m_Origin.x;
    const float dy = point.y - m_Origin.y;
    hit.distance = fraction > 0.0f ? std::sqrt(dx * dx + dy * dy) : 0.0f;
    hit.collider = collider;
    // When one hit is wanted, the ray is cut at this one and farther fixtures drop out. Farther
    // hits reported earlier stay in the list, and the caller's sort puts the nearest in front of
    // them.
    const float next = m_NearestOnly ? fraction : 1.0f;
    for (RaycastHit2D& existing : m_Results)
    {
        if (existing.collider == collider)
        {
            // One hit per collider, the nearest: fixtures of one collider met at 0.6 and then 0.3
            // leave the hit at 0.3. A start hit put in beforehand has fraction 0 and so is not
            // replaced.
            if (existing.fraction > fraction)
                existing = hit;
            return next;
        }
    }
    m_Results.push_back(hit);
    return next;
}

// ---- point overlap -----------------------------------------------------------------------------

OverlapPointQuery2D::OverlapPointQuery2D(const Vector2f& point, const Physics2DQueryFilter& filter, dynamic_array<Collider2D*>& results)
    : m_Point(point), m_Filter(filter), m_Results(results)
{
}

// Called for fixtures whose broad-phase box holds the point. It returns true on every path, since
// false would end Box2D's query before the remaining fixtures were seen.
bool OverlapPointQuery2D::ReportFixture(b2Fixture* fixture)
{
    if (fixture->IsSensor() && !QueriesHitTriggers())
        return true;
    Collider2D* collider = Box2DAdapter::GetCollider(*fixture);
    float depth;
    if (collider == m_Filter.ignore || !m_Filter.Passes(collider, depth))
        return true;
    // A collider already found through another fixture needs no second shape test. One whose
    // earlier fixture missed is not in the list, so its next fixture still gets its chance.
    if (std::find(m_Results.begin(), m_Results.end(), collider) != m_Results.end())
        return true;
    if (fixture->TestPoint(b2Vec2(m_Point.x, m_Point.y)))
    {
        // Collider and depth are appended together, so equal indices in the two lists belong
        // together. GetRayIntersectionAll sorts them on that footing.
        m_Results.push_back(collider);
        if (m_Depths != nullptr)
            m_Depths->push_back(depth);
    }
    return true;
}

// ---- shape casts -------------------------------------------------------------------------------

Cast2DQueryBase::Cast2DQueryBase(const Vector2f& origin, const Vector2f& end, const Physics2DQueryFilter& filter,
                                 dynamic_array<RaycastHit2D>& results)
    : m_Origin(origin), m_End(end), m_Filter(filter), m_Results(results)
{
}

// Computes what is the same for every candidate: the box swept by the cast and the moving half of
// the time-of-impact input. It works once per query object, so a later change of origin, end or
// shape would not be noticed.
void Cast2DQueryBase::Prepare()
{
    if (m_Prepared)
        return;
    // The shape must outlive the query's run, because Box2D's distance proxy keeps a pointer into
    // a circle instead of copying its centre.
    const b2Shape& shape = GetShape();
    b2Transform start(b2Vec2(m_Origin.x, m_Origin.y), b2Rot(0.0f));
    b2Transform end(b2Vec2(m_End.x, m_End.y), b2Rot(0.0f));
    b2AABB a;
    b2AABB b;
    shape.ComputeAABB(&a, start, 0);
    shape.ComputeAABB(&b, end, 0);
    // The cast moves in a straight line without turning, so the boxes at both ends enclose the
    // whole path. A circle of radius 1 going from (0, 0) to (10, 0) gives (-1, -1) to (11, 1).
    m_Box.Combine(a, b);
    m_Input.proxyA.Set(&shape, 0);
    m_Input.sweepA.localCenter.SetZero();
    // The sweep is at the origin at time 0 and at the end at time 1. With the search running up to
    // 1, the time of impact is directly the fraction of the cast.
    m_Input.sweepA.c0 = start.p;
    m_Input.sweepA.c = end.p;
    m_Input.sweepA.a0 = m_Input.sweepA.a = 0.0f;
    m_Input.sweepA.alpha0 = 0.0f;
    m_Input.tMax = 1.0f;
    m_Prepared = true;
}

// Takes in broad-phase candidates, with the exact test left to Run. A proxy stands for one child
// of a fixture, so a chain may add several candidates. Returning true keeps the broad phase going.
bool Cast2DQueryBase::QueryCallback(int32_t proxyId)
{
    b2FixtureProxy* proxy = static_cast<b2FixtureProxy*>(m_BroadPhase->GetUserData(proxyId));
    b2Fixture* fixture = proxy->fixture;
    if (fixture->IsSensor() && !QueriesHitTriggers())
        return true;
    Collider2D* collider = Box2DAdapter::GetCollider(*fixture);
    // The ignored body drops out with all its fixtures, whichever collider they belong to. While
    // it is null it matches nothing, as a reported fixture has a body.
    if (collider == nullptr || collider == m_Filter.ignore || fixture->GetBody() == m_IgnoreBody || collider->GetGameObjectPtr() == nullptr)
        return true;
    if ((m_Filter.layerMask & (1 << (collider->GetGameObject().GetLayer() & 31))) == 0)
        return true;
    // Unlike the ray cast's, this depth test lets a NaN z pass.
    const float z = collider->GetDepth();
    if (z > m_Filter.maxDepth || z < m_Filter.minDepth)
        return true;
    Candidate candidate;
    candidate.proxy = proxy;
    m_Candidates.push_back(candidate);
    return true;
}

// Works in three passes: gather candidates by box, keep those the moving shape really reaches,
// then make one hit per collider in order of fraction. Unlike RaycastToList, it discards what the
// result list held before.
int32_t Cast2DQueryBase::Run(b2World& world, bool startInColliders)
{
    Prepare();
    m_Results.clear();
    m_Candidates.clear();
    // Must be set before the query starts, because QueryCallback looks up the proxies' user data
    // through it.
    m_BroadPhase = &world.GetContactManager().m_broadPhase;
    m_BroadPhase->Query(this, m_Box);

    const b2Shape& shape = GetShape();
    const b2Transform origin(b2Vec2(m_Origin.x, m_Origin.y), b2Rot(0.0f));
    size_t kept = 0;
    for (size_t i = 0; i < m_Candidates.size(); ++i)
    {
        Candidate candidate = m_Candidates[i];
        const b2Body& body = *candidate.proxy->fixture->GetBody();
        candidate.transform = body.GetTransform();
        // A copy per candidate leaves the prepared cast half untouched while the other half is
        // filled in below.
        b2TOIInput input = m_Input;
        const b2Shape& other = *candidate.proxy->fixture->GetShape();
        input.proxyB.Set(&other, candidate.proxy->childIndex);
        input.sweepB.localCenter = body.GetLocalCenter();
        // Start and end of this sweep are the same, so the body counts as standing still at its
        // present pose, whatever its velocity.
        input.sweepB.c0 = input.sweepB.c = body.GetWorldCenter();
        input.sweepB.a0 = input.sweepB.a = body.GetAngle();
        input.sweepB.alpha0 = 0.0f;
        b2TOIOutput output;
        b2TimeOfImpact(&output, &input);
        const float t = output.t;
        bool keep = false;
        // Box2D reports overlap when the shapes meet even without their radii. A shallower overlap
        // at the start comes back as touching at time 0, which is why a touch that early needs the
        // extra overlap test when start hits are unwanted. The remaining outcomes, separated and
        // failed, leave the candidate out.
        if (output.state == b2TOIOutput::e_touching)
            keep = startInColliders || t > 1.1920929e-6f ||
                   !b2TestOverlap(&shape, 0, &other, candidate.proxy->childIndex, origin, candidate.transform);
        else if (output.state == b2TOIOutput::e_overlapped)
            keep = startInColliders;
        if (!keep)
            continue;
        // Where the cast shape's centre stands at the impact: from (0, 0) to (10, 0) with t = 0.25
        // it is (2.5, 0), at distance 2.5.
        candidate.position = b2Vec2((1.0f - t) * m_Origin.x + t * m_End.x, (1.0f - t) * m_Origin.y + t * m_End.y);
        const float dx = candidate.position.x - m_Origin.x;
        const float dy = candidate.position.y - m_Origin.y;
        candidate.distance = std::sqrt(dx * dx + dy * dy);
        candidate.fraction = t;
        // Survivors are packed to the front of the same list. The write index cannot pass the read
        // index, and the entry was copied out first, so no unread candidate is overwritten.
        m_Candidates[kept++] = candidate;
    }
    m_Candidates.resize(kept);
    // With rising fractions, the first candidate of a collider that yields a contact is its
    // nearest, and the results come out nearest first.
    std::sort(m_Candidates.begin(), m_Candidates.end(), [](const Candidate& a, const Candidate& b) { return a.fraction < b.fraction; });

    for (const Candidate& candidate : m_Candidates)
    {
        Collider2D* collider = Box2DAdapter::GetCollider(*candidate.proxy->fixture);
        RaycastHit2D* existing = nullptr;
        for (RaycastHit2D& hit : m_Results)
            if (hit.collider == collider)
                existing = &hit;
        RaycastHit2D hit;
        if (existing != nullptr)
        {
            // A candidate without a contact adds nothing, so a later piece of the same collider
            // can still supply its hit.
            if (candidate.fraction < existing->fraction && ComputeHit(candidate, hit))
                *existing = hit;
        }
        else if (ComputeHit(candidate, hit))
            m_Results.push_back(hit);
    }
    return static_cast<int32_t>(m_Results.size());
}

// Turns a candidate into a hit by placing the circle at its impact position and colliding it with
// the fixture's shape there. It returns false and leaves the hit untouched when the cast shape is
// not a circle or no contact results.
bool Cast2DQueryBase::ComputeHit(const Candidate& candidate, RaycastHit2D& hit)
{
    // The library's contact cannot be made outside its contact manager, so
    // the candidate's collision routine runs directly: the same manifold.
    const b2Shape& cast = GetShape();
    const b2Shape& other = *candidate.proxy->fixture->GetShape();
    if (cast.GetType() != b2Shape::e_circle)
        return false;
    const b2CircleShape& circle = static_cast<const b2CircleShape&>(cast);
    const b2Transform pose(candidate.position, b2Rot(0.0f));
    b2Manifold manifold;
    // Set here because a shape type outside the switch leaves the manifold unwritten, and the
    // count is read afterwards in that case too.
    manifold.pointCount = 0;
    b2EdgeShape edge;
    switch (other.GetType())
    {
    case b2Shape::e_circle:
        b2CollideCircles(&manifold, static_cast<const b2CircleShape*>(&other), candidate.transform, &circle, pose);
        break;
    case b2Shape::e_polygon:
        b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(&other), candidate.transform, &circle, pose);
        break;
    case b2Shape::e_edge:
        b2CollideEdgeAndCircle(&manifold, static_cast<const b2EdgeShape*>(&other), candidate.transform, &circle, pose);
        break;
    case b2Shape::e_chain:
        // A chain is collided one segment at a time. The child index of the broad-phase proxy
        // picks the segment that was actually reached.
        static_cast<const b2ChainShape&>(other).GetChildEdge(&edge, candidate.proxy->childIndex);
        b2CollideEdgeAndCircle(&manifold, &edge, candidate.transform, &circle, pose);
        break;
    default:
        break;
    }
    if (manifold.pointCount == 0)
        return false;
    b2WorldManifold world;
    // The radii are needed because the manifold describes the shapes without them, while the
    // contact points wanted here lie by the surfaces.
    world.Initialize(&manifold, candidate.transform, other.m_radius, pose, circle.m_radius);
    // The candidate is the manifold's side A: its normal already points from
    // the candidate towards the circle.
    b2Vec2 normal = world.normal;
    const b2Vec2 towardsCircle = candidate.position - world.points[0];
    // A deep start overlap can turn the sign. With a candidate circle of radius 5 at the origin
    // and a cast circle of radius 1 at (1, 0), the surface points are at x = 5 and x = 0 and the
    // contact at 2.5. The centre lies 1.5 to the left of it, so (1, 0) becomes (-1, 0).
    if (b2Dot(normal, towardsCircle) < 0.0f)
        normal = -normal;
    b2Vec2 point = world.points[0];
    if (manifold.pointCount == 2)
    {
        // Two contacts of nearly equal separation are averaged, so neither end is favoured by
        // rounding. Otherwise the deeper one wins: of -0.01 and -0.03, the second.
        if (std::fabs(world.separations[0] - world.separations[1]) <= 2.5e-5f)
            point = 0.5f * (world.points[0] + world.points[1]);
        else if (world.separations[1] < world.separations[0])
            point = world.points[1];
    }
    // The centroid is the circle's centre at the impact and the point is the contact, whereas for
    // a ray the two coincide.
    hit.centroid = Vector2f(candidate.position.x, candidate.position.y);
    hit.point = Vector2f(point.x, point.y);
    hit.normal = Vector2f(normal.x, normal.y);
    hit.distance = candidate.distance;
    hit.fraction = candidate.fraction;
    hit.collider = Box2DAdapter::GetCollider(*candidate.proxy->fixture);
    return true;
}

CircleCast2DQuery::CircleCast2DQuery(const Vector2f& origin, const Vector2f& end, float radius, const Physics2DQueryFilter& filter,
                                     dynamic_array<RaycastHit2D>& results)
    : Cast2DQueryBase(origin, end, filter, results), m_Radius(radius)
{
}

// Returns a member, so the reference stays valid as long as the query does. The circle's own
// centre is zero because the transforms and the sweep carry the position.
const b2Shape& CircleCast2DQuery::GetShape()
{
    m_Circle.m_radius = m_Radius;
    m_Circle.m_p.SetZero();
    return m_Circle;
}

// ---- the operations ------------------------------------------------------------------------------

int32_t Physics2DQuery::OverlapPoint(const Vector2f& point, int32_t layerMask, const Collider2D* ignore,
                                     dynamic_array<Collider2D*>& results, float minDepth, float maxDepth)
{
    // Emptied before the world is looked up, so a caller reusing its list sees no old colliders
    // even when there is no world.
    results.clear();
    b2World* world = QueryWorld();
    if (world == nullptr)
        return 0;
    CollectPointColliders(*world, point, Physics2DQueryFilter(layerMask, minDepth, maxDepth, ignore), results, nullptr);
    // Lowest depth first. Colliders of equal depth come in no particular order, as std::sort does
    // not preserve it.
    std::sort(results.begin(), results.end(), [](const Collider2D* a, const Collider2D* b) { return a->GetDepth() < b->GetDepth(); });
    return static_cast<int32_t>(results.size());
}

// Adds to the caller's list and returns its full size, earlier entries included. The final sort
// covers those entries as well.
int32_t Physics2DQuery::RaycastToList(const Vector2f& start, const Vector2f& end, int32_t layerMask, const Collider2D* ignore,
                                      bool startInColliders, dynamic_array<RaycastHit2D>& results, float minDepth, float maxDepth,
                                      bool nearestOnly)
{
    b2World* world = QueryWorld();
    if (world == nullptr)
        return static_cast<int32_t>(results.size());
    const Physics2DQueryFilter filter(layerMask, minDepth, maxDepth, ignore);
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    const float d2 = dx * dx + dy * dy;
    // Either the argument or the project setting is enough to ask for start hits. They must go in
    // before the ray is cast, so that a later boundary hit on the same collider finds the one at
    // fraction 0 and gives way to it.
    if (startInColliders || QueriesStartInColliders())
    {
        QueryScratch<Collider2D*> scratch;
        dynamic_array<Collider2D*>& colliders = scratch.array;
        OverlapPoint(start, layerMask, ignore, colliders, filter.minDepth, filter.maxDepth);
        // The normal faces back along the ray: a ray to the right gives (-1, 0). A ray too short
        // to have a direction gives (0, 0).
        AppendStartHits(colliders, start, d2 > kQueryShortestSquared ? NormalisedOrZero(Vector2f(-dx, -dy)) : Vector2f(0.0f, 0.0f),
                        results);
    }
    // Box2D's ray cast needs a segment of some length. Below about 1.2e-7 units the start hits are
    // the whole answer.
    if (d2 > kQueryShortestSquared)
    {
        Raycast2DQuery query(filter, start, end, results, nearestOnly);
        b2RoundedWorldRayCast(*world, query, b2Vec2(start.x, start.y), b2Vec2(end.x, end.y));
        std::sort(results.begin(), results.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
    }
    return static_cast<int32_t>(results.size());
}

int32_t Physics2DQuery::Raycast(const Vector2f& origin, const Vector2f& direction, int32_t layerMask, const Collider2D* ignore,
                                bool startInColliders, RaycastHit2D* results, int32_t capacity, float distance, float minDepth,
                                float maxDepth)
{
    if (capacity <= 0)
        return 0;
    // With a unit direction the distance is in world units, however long the vector passed in. A
    // zero direction leaves just the start hits.
    const Vector2f unit = NormalisedOrZero(direction);
    const bool infinite = distance == INFINITY;
    const float length = infinite ? kQueryInfiniteLength : distance;
    Vector2f end(origin.x + unit.x * length, origin.y + unit.y * length);
    // A huge distance overflows when squared: 1e20 gives 1e40, beyond the float range, and the
    // length is then infinite. The segment falls back to 100000 units, so that Box2D gets finite
    // coordinates.
    if (!std::isfinite(std::sqrt((end.x - origin.x) * (end.x - origin.x) + (end.y - origin.y) * (end.y - origin.y))))
        end = Vector2f(origin.x + unit.x * kQueryInfiniteLength, origin.y + unit.y * kQueryInfiniteLength);
    QueryScratch<RaycastHit2D> scratch;
    dynamic_array<RaycastHit2D>& hits = scratch.array;
    // Room for a single hit lets the ray be cut at the nearest fixture found so far.
    RaycastToList(origin, end, layerMask, ignore, startInColliders, hits, minDepth, maxDepth, capacity == 1);
    return CopyHits(hits, results, capacity, infinite);
}

// Treats a collider as a flat figure lying at its own depth. Colliders under the ray's planar
// track are found first, then tested at the point where the ray crosses their depth, and are
// listed in the order the ray reaches them.
int32_t Physics2DQuery::GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, int32_t layerMask,
                                              const Collider2D* ignore, dynamic_array<RaycastHit2D>& results, float distance)
{
    results.clear();
    const float length3 = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // The negated comparison also turns away a NaN length, not just a zero one.
    if (!(length3 > 0.0f))
        return 0;
    const Vector3f unit(direction.x / length3, direction.y / length3, direction.z / length3);
    const bool infinite = distance == INFINITY;
    const float length = infinite ? kQueryInfiniteLength : distance;
    // Turns a length along the ray into a fraction: with distance 20, a plane met after 5 units
    // gives 0.25. For an infinite ray the factor 1 leaves the 5. A distance of 0 makes this
    // infinite, but the depth check below returns before it is used.
    const float scale = infinite ? 1.0f : 1.0f / distance;
    const float zEnd = origin.z + unit.z * length;
    // A ray that covers no depth crosses no collider's plane, so there is nothing to find.
    if (std::fabs(origin.z - zEnd) <= 1e-6f)
        return 0;
    const float minDepth = std::min(origin.z, zEnd);
    const float maxDepth = std::max(origin.z, zEnd);
    const Vector2f start(origin.x, origin.y);
    const Vector2f end(origin.x + unit.x * length, origin.y + unit.y * length);
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    // A ray along the depth axis (a camera's touch) has no segment in the
    // plane: its hits are the colliders holding its start, whose z the
    // overlap's depth test has read already.
    const bool alongDepth = dx * dx + dy * dy <= kQueryShortestSquared;
    // Guards the division by this component in keep. The check above does not cover it: a
    // component of 5e-7 over 100 units still spans 5e-5 of depth.
    if (std::fabs(unit.z) < 1e-6f)
        return 0;
    const bool forward = origin.z < zEnd;
    // The ray against the plane z = the collider's depth: the hit is kept
    // where that point lies in the collider. Along the depth axis the point
    // is the start, which the overlap found inside it already.
    auto keep = [&](Collider2D* collider, float depth, const Vector2f& centroid, const Vector2f& normal)
    {
        // The length along the ray at which it reaches the collider's depth: from z = -10 with a z
        // component of 1, depth 0 is met at 10. A result that is not positive lies at or behind
        // the origin and is passed over.
        const float e = (depth - origin.z) / unit.z;
        if (!(e > 0.0f))
            return true;
        const Vector2f point(origin.x + unit.x * e, origin.y + unit.y * e);
        const bool atStart = alongDepth && point.x == start.x && point.y == start.y;
        // The planar query shows that the track touches the collider somewhere, not that the ray
        // is over it when it reaches this depth. That needs its own test, except at the start
        // point.
        if (!atStart && !collider->OverlapPoint(point))
            return true;
        RaycastHit2D* hit = results.emplace_back();
        // False means that the list could not grow and ends the caller's loop. A collider that is
        // merely missed returns true, so the next one is tried.
        if (hit == nullptr)
            return false;
        hit->centroid = centroid;
        hit->point = point;
        hit->normal = normal;
        hit->distance = hit->fraction = e * scale;
        hit->collider = collider;
        return true;
    };
    if (alongDepth)
    {
        b2World* world = QueryWorld();
        if (world == nullptr)
            return 0;
        QueryScratch<Collider2D*> colliderScratch;
        QueryScratch<float> depthScratch;
        dynamic_array<Collider2D*>& colliders = colliderScratch.array;
        dynamic_array<float>& depths = depthScratch.array;
        CollectPointColliders(*world, start, Physics2DQueryFilter(layerMask, minDepth, maxDepth, ignore), colliders, &depths);
        // A touch finds a few colliders: ordered in place, both lists alike.
        for (size_t i = 1; i < colliders.size(); ++i)
            for (size_t j = i; j > 0 && (forward ? depths[j] < depths[j - 1] : depths[j] > depths[j - 1]); --j)
            {
                std::swap(depths[j], depths[j - 1]);
                std::swap(colliders[j], colliders[j - 1]);
            }
        // The work happens in the loop's condition, which stops at the first failure of keep.
        for (size_t i = 0; i < colliders.size() && keep(colliders[i], depths[i], start, Vector2f(0.0f, 0.0f)); ++i)
        {
        }
        return static_cast<int32_t>(results.size());
    }
    QueryScratch<RaycastHit2D> scratch;
    dynamic_array<RaycastHit2D>& hits = scratch.array;
    // Start hits are requested whatever the settings say, because a collider lying over the start
    // may still be crossed at its own depth further along. The depth range limits the candidates
    // to what the ray passes.
    RaycastToList(start, end, layerMask, ignore, true, hits, minDepth, maxDepth);
    // Each hit's z rides in its fraction: one read of the transform each.
    for (RaycastHit2D& hit : hits)
        hit.fraction = static_cast<Collider2D*>(hit.collider)->GetDepth();
    std::sort(hits.begin(), hits.end(),
              [forward](const RaycastHit2D& a, const RaycastHit2D& b)
              { return forward ? a.fraction < b.fraction : a.fraction > b.fraction; });
    for (const RaycastHit2D& hit : hits)
        if (!keep(static_cast<Collider2D*>(hit.collider), hit.fraction, hit.centroid, hit.normal))
            break;
    return static_cast<int32_t>(results.size());
}

int32_t Physics2DQuery::GetRayIntersection(const Vector3f& origin, const Vector3f& direction, int32_t layerMask, const Collider2D* ignore,
                                           RaycastHit2D* results, int32_t capacity, float distance)
{
    if (capacity <= 0 || results == nullptr)
        return 0;
    // The hits are written straight into the caller's buffer, nearest
    // first; past its end the list goes on in memory of its own, leaving the
    // buffer's first hits in place.
    dynamic_array<RaycastHit2D> hits(results, static_cast<size_t>(capacity), MemLabel::TempAlloc);
    hits.clear();
    // The list may have grown past the buffer, so its count is limited: six hits with room for
    // four return 4.
    return std::min<int32_t>(capacity, GetRayIntersectionAll(origin, direction, layerMask, ignore, hits, distance));
}

int32_t Physics2DQuery::CircleCast(const Vector2f& origin, const Vector2f& direction, int32_t layerMask, const Collider2D* ignore,
                                   bool ignoreOwnBody, RaycastHit2D* results, int32_t capacity, float radius, float distance,
                                   float minDepth, float maxDepth)
{
    b2World* world = QueryWorld();
    // The negated test also rejects a NaN radius, along with those of 1e-4 and below.
    if (!(radius > 1e-4f) || capacity <= 0 || world == nullptr)
        return 0;
    const Vector2f unit = NormalisedOrZero(direction);
    const bool infinite = distance == INFINITY;
    const float length = infinite ? kQueryInfiniteLength : distance;
    const Vector2f end(origin.x + unit.x * length, origin.y + unit.y * length);
    QueryScratch<RaycastHit2D> scratch;
    dynamic_array<RaycastHit2D>& hits = scratch.array;
    CircleCast2DQuery query(origin, end, radius, Physics2DQueryFilter(layerMask, minDepth, maxDepth, ignore), hits);
    // Asks for the whole body of the ignored collider to be skipped, not just that collider.
    // Without a collider to ignore, the flag has no effect.
    if (ignoreOwnBody && ignore != nullptr)
    {
        const b2Body* body = nullptr;
        // The fixtures name the body directly. The attached rigid body is asked when there are
        // none, and if no body comes of it, the world's ground body is skipped.
        if (!ignore->GetFixtures().empty())
            body = ignore->GetFixtures()[0].fixture->GetBody();
        else if (Rigidbody2D* rigidbody = ignore->GetAttachedRigidbody(true))
            body = rigidbody->GetBody();
        query.SetIgnoreBody(body != nullptr ? body : GetPhysics2DGroundBody());
    }
    // Whether colliders overlapped at the start count is left to the settings, as this operation
    // has no argument for it.
    query.Run(*world, QueriesStartInColliders());
    return CopyHits(hits, results, capacity, infinite);
}
