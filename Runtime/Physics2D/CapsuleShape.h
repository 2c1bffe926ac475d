#pragma once

#include <box2d/box2d.h>

// The capsule: a core segment from m_vertex1 to m_vertex2 swept by a disc of
// m_radius. Engine code beside the library: its type, 4, is outside the
// library's register table, so a capsule is never put in a fixture (fixture
// creation asserts it); it serves the rounded-polygon ray cast and the five
// contact evaluations below, which run on their own. Values on the stack or
// in the caller's storage; any thread that owns them.
class b2CapsuleShape : public b2Shape
{
public:
    static constexpr b2Shape::Type e_capsule = static_cast<b2Shape::Type>(4);
    static constexpr int32 e_typeCountWithCapsule = 5;

    // Both vertices at (0, 0), the polygon radius of the library's tuning.
    b2CapsuleShape();

    b2Shape* Clone(b2BlockAllocator* allocator) const override;
    int32 GetChildCount() const override;
    bool TestPoint(const b2Transform& transform, const b2Vec2& point) const override;
    // No hit for a ray that starts inside; the sides first, then the end caps.
    bool RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& transform, int32 childIndex) const override;
    void ComputeAABB(b2AABB* aabb, const b2Transform& transform, int32 childIndex) const override;
    // Mass, centre and inertia about the shape origin of the rectangle and
    // the two half discs.
    void ComputeMass(b2MassData* massData, float density) const override;
    // 2 r L + pi r^2.
    float ComputeArea() const;

    // The two-vertex polygon of a segment; the caller sets its radius.
    static void ToRoundedPolygon(b2PolygonShape& polygon, const b2Vec2& a1, const b2Vec2& a2);

    b2Vec2 m_vertex1;
    b2Vec2 m_vertex2;
};

// One-sided ray against the segment s1 to s2: only a ray meeting it from the
// side of its right-hand normal hits.
bool b2TestSegment(b2RayCastOutput* output, const b2RayCastInput& input, const b2Vec2& s1, const b2Vec2& s2);
b2Vec2 b2ClosestPointOnSegment(const b2Vec2& point, const b2Vec2& a1, const b2Vec2& a2);

// The ray cast of a polygon whose radius exceeds the tuning's polygon radius
// by some margin: each edge cast as a capsule of that margin, the smallest
// fraction winning. Any other polygon takes the library's own ray cast.
// A ray from outside the grown polygon is answered by one slab test and at
// most one corner's disc; a ray starting inside it goes edge by edge.
bool b2RoundedPolygonRayCast(const b2PolygonShape& polygon, b2RayCastOutput* output, const b2RayCastInput& input,
                             const b2Transform& transform);
// The same cast always edge by edge: every edge's capsule cast in turn.
bool b2RoundedPolygonRayCastByEdges(const b2PolygonShape& polygon, b2RayCastOutput* output, const b2RayCastInput& input,
                                    const b2Transform& transform);

// A fixture's ray cast with the rounded cast for its polygon: what the
// library's fixture ray cast gives when its polygon cast is the rounded one.
bool b2FixtureRoundedRayCast(const b2Fixture& fixture, b2RayCastOutput* output, const b2RayCastInput& input, int32 childIndex);

// The library's world ray cast over its broad phase, proxy by proxy, with
// the fixtures' rounded ray casts: each reported hit's returned fraction
// clips the ray as the library's own does (0 stops, -1 ignores the fixture).
void b2RoundedWorldRayCast(const b2World& world, b2RayCastCallback& callback, const b2Vec2& point1, const b2Vec2& point2);

// The contact a pair makes: its manifold (from the library's polygon
// routines, which add both radii) with the mixed friction (the geometric
// mean) and restitution (the larger), and both shapes' radii.
struct b2CapsuleContactResult
{
    b2Manifold manifold{};
    float friction = 0.0f;
    float restitution = 0.0f;
    float radiusA = 0.0f;
    float radiusB = 0.0f;
};

// A fixture's material as a contact mixes it.
struct b2CapsuleContactMaterial
{
    float friction = 0.2f;
    float restitution = 0.0f;
};

void b2EvaluateCapsuleContact(b2CapsuleContactResult& result, const b2CapsuleShape& capsuleA, const b2Transform& transformA,
                              const b2CapsuleContactMaterial& materialA, const b2CapsuleShape& capsuleB, const b2Transform& transformB,
                              const b2CapsuleContactMaterial& materialB);
void b2EvaluateCapsuleAndCircleContact(b2CapsuleContactResult& result, const b2CapsuleShape& capsule, const b2Transform& transformA,
                                       const b2CapsuleContactMaterial& materialA, const b2CircleShape& circle,
                                       const b2Transform& transformB, const b2CapsuleContactMaterial& materialB);
void b2EvaluatePolygonAndCapsuleContact(b2CapsuleContactResult& result, const b2PolygonShape& polygon, const b2Transform& transformA,
                                        const b2CapsuleContactMaterial& materialA, const b2CapsuleShape& capsule,
                                        const b2Transform& transformB, const b2CapsuleContactMaterial& materialB);
// The edge's two vertices; its ghost vertices take no part.
void b2EvaluateEdgeAndCapsuleContact(b2CapsuleContactResult& result, const b2EdgeShape& edge, const b2Transform& transformA,
                                     const b2CapsuleContactMaterial& materialA, const b2CapsuleShape& capsule,
                                     const b2Transform& transformB, const b2CapsuleContactMaterial& materialB);
// The chain's child edge at childIndex, without ghost vertices.
void b2EvaluateChainAndCapsuleContact(b2CapsuleContactResult& result, const b2ChainShape& chain, int32 childIndex,
                                      const b2Transform& transformA, const b2CapsuleContactMaterial& materialA,
                                      const b2CapsuleShape& capsule, const b2Transform& transformB,
                                      const b2CapsuleContactMaterial& materialB);
