#include "Runtime/Physics2D/CapsuleShape.h"

#include <cmath>
#include <new>

#include "Runtime/Physics2D/Box2DAdapter.h"

namespace
{
constexpr float kCapsuleEpsilon = 1.1920929e-7f;
constexpr float kCapsuleEpsilonSquared = 1.4210855e-14f;
constexpr float kCapsuleSegmentSlop = 0.000011920929f;
constexpr float kCapsulePi = 3.1415927f;
// A polygon's own normal serves when it is its edge's within this, as
// b2PolygonShape::Set leaves them (a few units in the last place).
constexpr float kGrownNormalTolerance = 1e-5f;
// Near a face's end the side and the corner's disc give fractions equal to
// far below a float's step while their normals part by up to this much, and
// the edge-by-edge cast's strict minimum picks one by rounding: an entry
// this close to an end (relative to the edge) goes edge by edge.
constexpr float kGrownBorderBand = 1e-3f;

b2Vec2 NormalisedUnlessTiny(const b2Vec2& v)
{
    const float length = v.Length();
    return length < kCapsuleEpsilon ? v : (1.0f / length) * v;
}

// A ray against the disc of the centre, as the library's circle cast, within
// the input's maximum fraction.
bool CapDiscRayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Vec2& center, float radius, const b2Vec2& d, float dd)
{
    const b2Vec2 s = input.p1 - center;
    const float b = b2Dot(s, d);
    const float sigma = b * b - dd * (b2Dot(s, s) - radius * radius);
    if (sigma < 0.0f)
        return false;
    const float a = -(b + std::sqrt(sigma));
    if (a < 0.0f || a > input.maxFraction * dd)
        return false;
    output->fraction = a / dd;
    output->normal = NormalisedUnlessTiny(s + output->fraction * d);
    return true;
}

// The capsule's ray cast with the core segment w1 to w2 in the ray's frame.
bool CoreSegmentRayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Vec2& w1, const b2Vec2& w2, float radius)
{
    // A ray that starts inside has no hit.
    if (b2DistanceSquared(input.p1, b2ClosestPointOnSegment(input.p1, w1, w2)) <= radius * radius)
        return false;
    const b2Vec2 e = w2 - w1;
    const b2Vec2 n(e.y, -e.x);
    const float h = b2Dot(n, input.p1 - w1);
    const float ee = b2Dot(e, e);
    // Beyond the radius of the core line the ray may meet a side first; a
    // zero-length core has h = 0 and goes to the caps.
    if (h * h > ee * radius * radius)
    {
        const b2Vec2 s = (radius / std::sqrt(ee)) * n;
        const bool hit = h > 0.0f ? b2TestSegment(output, input, w1 + s, w2 + s) : b2TestSegment(output, input, w2 - s, w1 - s);
        if (hit)
            return true;
    }
    const b2Vec2 d = input.p2 - input.p1;
    const float dd = b2Dot(d, d);
    if (dd < kCapsuleEpsilon)
        return false;
    const bool secondFirst = b2DistanceSquared(input.p1, w2) < b2DistanceSquared(input.p1, w1);
    const b2Vec2& nearer = secondFirst ? w2 : w1;
    const b2Vec2& farther = secondFirst ? w1 : w2;
    return CapDiscRayCast(output, input, nearer, radius, d, dd) || CapDiscRayCast(output, input, farther, radius, d, dd);
}

// The ray in the polygon's frame: the edges are cast there and only the
// winning normal is taken back.
b2RayCastInput LocalRay(const b2RayCastInput& input, const b2Transform& transform)
{
    b2RayCastInput local;
    local.p1 = b2MulT(transform, input.p1);
    local.p2 = b2MulT(transform, input.p2);
    local.maxFraction = input.maxFraction;
    return local;
}

// Every edge cast as a capsule of the radius, the smallest fraction winning.
// A ray starting inside one capsule still meets the others.
bool EdgeCapsulesRayCast(const b2PolygonShape& polygon, b2RayCastOutput* output, const b2RayCastInput& local, float radius)
{
    bool hit = false;
    for (int32 i = 0; i < polygon.m_count; ++i)
    {
        const b2Vec2& v1 = polygon.m_vertices[i];
        const b2Vec2& v2 = polygon.m_vertices[i + 1 < polygon.m_count ? i + 1 : 0];
        b2RayCastOutput edge;
        if (CoreSegmentRayCast(&edge, local, v1, v2, radius) && (!hit || edge.fraction < output->fraction))
        {
            *output = edge;
            hit = true;
        }
    }
    return hit;
}

enum class GrownCast
{
    kMiss,
    kHit,
    kByEdges,
};

// The edge capsules' union, for a ray that starts outside it, is the polygon
// grown by the radius with round corners. One slab test against the polygon
// with its planes pushed out by the radius rejects the ray or finds the face
// it enters; the entry is the hit when it lies within the face's edge, else
// the ray is in a corner's wedge, where only that vertex's disc can be met
// before the ray leaves the grown polygon. A ray starting inside the grown
// polygon, an entry in a band at a face's end, a ray almost along the face or
// of near-zero length at a corner, and a polygon whose first normal is not
// its edge's go edge by edge, which keeps every answer of that cast.
GrownCast GrownPolygonRayCast(const b2PolygonShape& polygon, b2RayCastOutput* output, const b2RayCastInput& local, float radius)
{
    const int32 count = polygon.m_count;
    const b2Vec2 d = local.p2 - local.p1;
    const float dd = b2Dot(d, d);
    if (count < 3 || count > b2_maxPolygonVertices)
        return GrownCast::kByEdges;
    // The polygon is taken as b2PolygonShape::Set leaves it, as the
    // library's own cast takes it: counter-clockwise and convex, each normal
    // its edge's outward one. A vertex list turned without its normals gives
    // the first edge another edge's normal and goes edge by edge.
    const b2Vec2& n0 = polygon.m_normals[0];
    const b2Vec2 e0 = polygon.m_vertices[1] - polygon.m_vertices[0];
    if (!(std::fabs(b2Dot(n0, e0)) < kGrownNormalTolerance * (n0.x * e0.y - n0.y * e0.x)))
        return GrownCast::kByEdges;
    float lower = 0.0f;
    float upper = local.maxFraction;
    int32 index = -1;
    float entering = 0.0f;
    for (int32 i = 0; i < count; ++i)
    {
        const b2Vec2& n = polygon.m_normals[i];
        const float numerator = b2Dot(n, polygon.m_vertices[i] - local.p1) + radius;
        const float denominator = b2Dot(n, d);
        if (denominator == 0.0f)
        {
            if (numerator < 0.0f)
                return GrownCast::kMiss;
        }
        else if (denominator < 0.0f && numerator < lower * denominator)
        {
            lower = numerator / denominator;
            entering = denominator;
            index = i;
        }
        else if (denominator > 0.0f && numerator < upper * denominator)
        {
            upper = numerator / denominator;
        }
        if (upper < lower)
            return GrownCast::kMiss;
    }
    if (index < 0)
        return GrownCast::kByEdges;
    const b2Vec2& v1 = polygon.m_vertices[index];
    const b2Vec2& v2 = polygon.m_vertices[index + 1 < count ? index + 1 : 0];
    const b2Vec2 e = v2 - v1;
    const float ee = b2Dot(e, e);
    // The entry's place along the edge, times the entry's denominator: the
    // choice below waits on no division. along / entering runs from 0 at
    // v1 to ee at v2, so with entering < 0 the side lies between
    // ee * entering and 0.
    const float along = b2Dot(local.p1 - v1, e) * entering + (lower * entering) * b2Dot(d, e);
    const float endAtV2 = ee * entering;
    // Both ends' bands hold the side test's slop: past them the side is
    // the entry's face inside the edge and a corner outside it. Two
    // comparisons, not fmin, which is a library call here.
    const float band = -kGrownBorderBand * endAtV2;
    if (std::fabs(along) <= band || std::fabs(endAtV2 - along) <= band)
        return GrownCast::kByEdges;
    const bool side = along < 0.0f && along > endAtV2;
    if (side)
    {
        // The capsule's side test refuses a ray this close to parallel.
        if (entering * entering * ee <= kCapsuleSegmentSlop * kCapsuleSegmentSlop)
            return GrownCast::kByEdges;
        output->fraction = lower;
        output->normal = polygon.m_normals[index];
        return GrownCast::kHit;
    }
    // The corner's disc, as the capsule's cap (which a near-zero ray never
    // meets), in the same arithmetic.
    if (dd < kCapsuleEpsilon)
        return GrownCast::kByEdges;
    return CapDiscRayCast(output, local, along > 0.0f ? v1 : v2, radius, d, dd) ? GrownCast::kHit : GrownCast::kMiss;
}

b2CapsuleContactResult& MixedContact(b2CapsuleContactResult& result, const b2CapsuleContactMaterial& a, const b2CapsuleContactMaterial& b,
                                     float radiusA, float radiusB)
{
    result.manifold.pointCount = 0;
    result.friction = b2MixFriction(a.friction, b.friction);
    result.restitution = b2MixRestitution(a.restitution, b.restitution);
    result.radiusA = radiusA;
    result.radiusB = radiusB;
    return result;
}

// The library's world ray cast wrapper, with the rounded fixture cast.
struct RoundedRayCastWrapper
{
    float RayCastCallback(const b2RayCastInput& input, int32 proxyId)
    {
        const auto* proxy = static_cast<const b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
        b2RayCastOutput output;
        if (!b2FixtureRoundedRayCast(*proxy->fixture, &output, input, proxy->childIndex))
            return input.maxFraction;
        const float fraction = output.fraction;
        const b2Vec2 point = (1.0f - fraction) * input.p1 + fraction * input.p2;
        return callback->ReportFixture(proxy->fixture, point, output.normal, fraction);
    }

    const b2BroadPhase* broadPhase = nullptr;
    b2RayCastCallback* callback = nullptr;
};

void RoundedPolygonOf(b2PolygonShape& polygon, const b2CapsuleShape& capsule)
{
    b2CapsuleShape::ToRoundedPolygon(polygon, capsule.m_vertex1, capsule.m_vertex2);
    polygon.m_radius = capsule.m_radius;
}
} // namespace

b2CapsuleShape::b2CapsuleShape()
{
    m_type = e_capsule;
    m_radius = Box2DAdapter::GetLibraryTuning().polygonRadius;
    m_vertex1.SetZero();
    m_vertex2.SetZero();
}

b2Shape* b2CapsuleShape::Clone(b2BlockAllocator* allocator) const
{
    void* memory = allocator->Allocate(sizeof(b2CapsuleShape));
    b2CapsuleShape* clone = new (memory) b2CapsuleShape;
    *clone = *this;
    return clone;
}

int32 b2CapsuleShape::GetChildCount() const
{
    return 1;
}

bool b2CapsuleShape::TestPoint(const b2Transform& transform, const b2Vec2& point) const
{
    const b2Vec2 local = b2MulT(transform, point);
    const b2Vec2 closest = b2ClosestPointOnSegment(local, m_vertex1, m_vertex2);
    return b2DistanceSquared(local, closest) <= m_radius * m_radius;
}

bool b2CapsuleShape::RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& transform, int32) const
{
    return CoreSegmentRayCast(output, input, b2Mul(transform, m_vertex1), b2Mul(transform, m_vertex2), m_radius);
}

void b2CapsuleShape::ComputeAABB(b2AABB* aabb, const b2Transform& transform, int32) const
{
    const b2Vec2 w1 = b2Mul(transform, m_vertex1);
    const b2Vec2 w2 = b2Mul(transform, m_vertex2);
    const b2Vec2 r(m_radius, m_radius);
    aabb->lowerBound = b2Min(w1, w2) - r;
    aabb->upperBound = b2Max(w1, w2) + r;
}

void b2CapsuleShape::ComputeMass(b2MassData* massData, float density) const
{
    const float r = m_radius;
    const float length = b2Distance(m_vertex1, m_vertex2);
    const float rectangleMass = density * 2.0f * r * length;
    const float rectangleInertia = rectangleMass * (length * length + 4.0f * r * r) / 12.0f;
    const float discMass = density * kCapsulePi * r * r;
    const float discInertia = discMass * (0.5f * r * r + 0.25f * length * length);
    massData->mass = rectangleMass + discMass;
    massData->center = 0.5f * (m_vertex1 + m_vertex2);
    massData->I = rectangleInertia + discInertia + massData->mass * b2Dot(massData->center, massData->center);
}

float b2CapsuleShape::ComputeArea() const
{
    return 2.0f * m_radius * b2Distance(m_vertex1, m_vertex2) + kCapsulePi * m_radius * m_radius;
}

void b2CapsuleShape::ToRoundedPolygon(b2PolygonShape& polygon, const b2Vec2& a1, const b2Vec2& a2)
{
    polygon.m_type = b2Shape::e_polygon;
    polygon.m_count = 2;
    polygon.m_vertices[0] = a1;
    polygon.m_vertices[1] = a2;
    polygon.m_centroid = 0.5f * (a1 + a2);
    const b2Vec2 e = a2 - a1;
    polygon.m_normals[0] = NormalisedUnlessTiny(b2Vec2(e.y, -e.x));
    polygon.m_normals[1] = -polygon.m_normals[0];
}

bool b2TestSegment(b2RayCastOutput* output, const b2RayCastInput& input, const b2Vec2& s1, const b2Vec2& s2)
{
    const b2Vec2 e = s2 - s1;
    const b2Vec2 n(e.y, -e.x);
    const b2Vec2 r = input.p2 - input.p1;
    const float denom = -b2Dot(r, n);
    if (denom <= kCapsuleSegmentSlop)
        return false;
    const b2Vec2 b = input.p1 - s1;
    const float a = b2Dot(b, n);
    if (a < 0.0f || a > input.maxFraction * denom)
        return false;
    const float mu = r.y * b.x - r.x * b.y;
    if (mu < -kCapsuleSegmentSlop * denom || mu > (1.0f + kCapsuleSegmentSlop) * denom)
        return false;
    output->fraction = a / denom;
    output->normal = NormalisedUnlessTiny(n);
    return true;
}

b2Vec2 b2ClosestPointOnSegment(const b2Vec2& point, const b2Vec2& a1, const b2Vec2& a2)
{
    const b2Vec2 d = a2 - a1;
    const float dd = b2Dot(d, d);
    if (dd < kCapsuleEpsilonSquared)
        return a1;
    const float t = b2Clamp(b2Dot(point - a1, d) / dd, 0.0f, 1.0f);
    return a1 + t * d;
}

// Out of line: the fast cast's rare way out stays out of its registers.
__attribute__((noinline)) bool b2RoundedPolygonRayCastByEdges(const b2PolygonShape& polygon, b2RayCastOutput* output,
                                                              const b2RayCastInput& input, const b2Transform& transform)
{
    const float polygonRadius = Box2DAdapter::GetLibraryTuning().polygonRadius;
    if (!(polygon.m_radius > polygonRadius))
        return polygon.RayCast(output, input, transform, 0);
    const b2RayCastInput local = LocalRay(input, transform);
    const bool hit = EdgeCapsulesRayCast(polygon, output, local, polygon.m_radius - polygonRadius);
    if (hit)
        output->normal = b2Mul(transform.q, output->normal);
    return hit;
}

bool b2RoundedPolygonRayCast(const b2PolygonShape& polygon, b2RayCastOutput* output, const b2RayCastInput& input,
                             const b2Transform& transform)
{
    const float polygonRadius = Box2DAdapter::GetLibraryTuning().polygonRadius;
    if (!(polygon.m_radius > polygonRadius))
        return polygon.RayCast(output, input, transform, 0);
    switch (GrownPolygonRayCast(polygon, output, LocalRay(input, transform), polygon.m_radius - polygonRadius))
    {
    case GrownCast::kMiss:
        return false;
    case GrownCast::kHit:
        output->normal = b2Mul(transform.q, output->normal);
        return true;
    case GrownCast::kByEdges:
        break;
    }
    return b2RoundedPolygonRayCastByEdges(polygon, output, input, transform);
}

bool b2FixtureRoundedRayCast(const b2Fixture& fixture, b2RayCastOutput* output, const b2RayCastInput& input, int32 childIndex)
{
    const b2Shape& shape = *fixture.GetShape();
    if (shape.GetType() == b2Shape::e_polygon)
        return b2RoundedPolygonRayCast(static_cast<const b2PolygonShape&>(shape), output, input, fixture.GetBody()->GetTransform());
    return shape.RayCast(output, input, fixture.GetBody()->GetTransform(), childIndex);
}

void b2RoundedWorldRayCast(const b2World& world, b2RayCastCallback& callback, const b2Vec2& point1, const b2Vec2& point2)
{
    RoundedRayCastWrapper wrapper;
    wrapper.broadPhase = &world.GetContactManager().m_broadPhase;
    wrapper.callback = &callback;
    b2RayCastInput input;
    input.maxFraction = 1.0f;
    input.p1 = point1;
    input.p2 = point2;
    wrapper.broadPhase->RayCast(&wrapper, input);
}

void b2EvaluateCapsuleContact(b2CapsuleContactResult& result, const b2CapsuleShape& capsuleA, const b2Transform& transformA,
                              const b2CapsuleContactMaterial& materialA, const b2CapsuleShape& capsuleB, const b2Transform& transformB,
                              const b2CapsuleContactMaterial& materialB)
{
    b2PolygonShape a;
    RoundedPolygonOf(a, capsuleA);
    b2EvaluatePolygonAndCapsuleContact(result, a, transformA, materialA, capsuleB, transformB, materialB);
}

void b2EvaluateCapsuleAndCircleContact(b2CapsuleContactResult& result, const b2CapsuleShape& capsule, const b2Transform& transformA,
                                       const b2CapsuleContactMaterial& materialA, const b2CircleShape& circle,
                                       const b2Transform& transformB, const b2CapsuleContactMaterial& materialB)
{
    MixedContact(result, materialA, materialB, capsule.m_radius, circle.m_radius);
    b2PolygonShape a;
    RoundedPolygonOf(a, capsule);
    b2CollidePolygonAndCircle(&result.manifold, &a, transformA, &circle, transformB);
}

void b2EvaluatePolygonAndCapsuleContact(b2CapsuleContactResult& result, const b2PolygonShape& polygon, const b2Transform& transformA,
                                        const b2CapsuleContactMaterial& materialA, const b2CapsuleShape& capsule,
                                        const b2Transform& transformB, const b2CapsuleContactMaterial& materialB)
{
    MixedContact(result, materialA, materialB, polygon.m_radius, capsule.m_radius);
    b2PolygonShape b;
    RoundedPolygonOf(b, capsule);
    b2CollidePolygons(&result.manifold, &polygon, transformA, &b, transformB);
}

void b2EvaluateEdgeAndCapsuleContact(b2CapsuleContactResult& result, const b2EdgeShape& edge, const b2Transform& transformA,
                                     const b2CapsuleContactMaterial& materialA, const b2CapsuleShape& capsule,
                                     const b2Transform& transformB, const b2CapsuleContactMaterial& materialB)
{
    b2PolygonShape segment;
    b2CapsuleShape::ToRoundedPolygon(segment, edge.m_vertex1, edge.m_vertex2);
    segment.m_radius = edge.m_radius;
    b2EvaluatePolygonAndCapsuleContact(result, segment, transformA, materialA, capsule, transformB, materialB);
}

void b2EvaluateChainAndCapsuleContact(b2CapsuleContactResult& result, const b2ChainShape& chain, int32 childIndex,
                                      const b2Transform& transformA, const b2CapsuleContactMaterial& materialA,
                                      const b2CapsuleShape& capsule, const b2Transform& transformB,
                                      const b2CapsuleContactMaterial& materialB)
{
    if (childIndex < 0 || childIndex + 1 >= chain.m_count)
    {
        MixedContact(result, materialA, materialB, chain.m_radius, capsule.m_radius);
        return;
    }
    b2PolygonShape segment;
    b2CapsuleShape::ToRoundedPolygon(segment, chain.m_vertices[childIndex], chain.m_vertices[childIndex + 1]);
    segment.m_radius = chain.m_radius;
    b2EvaluatePolygonAndCapsuleContact(result, segment, transformA, materialA, capsule, transformB, materialB);
}
