// The capsule: its point test, bounds, mass, ray cast, its five contact
// evaluations, and the rounded-polygon ray cast built on it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/CapsuleShape.h"

namespace
{
// Checks a capsule shape against answers worked out by hand, then checks the rounded-polygon ray
// cast against a slower cast that goes edge by edge. The hand-worked tests share one capsule, an
// identity transform and a ray builder, made by the small helpers at the top. The comparison test
// draws repeatable pseudo-random rays, adds rays aimed at corners and face ends, and hands each to
// one helper that runs both casts and compares them. The tests keep no state between them, so
// their order does not matter.
b2CapsuleShape UnitCapsule()
{
    // The expected numbers below follow from this shape: a segment 2 long on the x axis with
    // radius 0.5, so the outline reaches x = -1.5 and 1.5 and y = -0.5 and 0.5. Changing it means
    // reworking them.
    b2CapsuleShape capsule;
    capsule.m_vertex1.Set(-1, 0);
    capsule.m_vertex2.Set(1, 0);
    capsule.m_radius = 0.5f;
    return capsule;
}

b2Transform CapsuleIdentity()
{
    // b2Transform's default constructor leaves its members unset, so the identity has to be set
    // explicitly.
    b2Transform transform;
    transform.SetIdentity();
    return transform;
}

b2RayCastInput CapsuleRay(float x1, float y1, float x2, float y2)
{
    b2RayCastInput input;
    input.p1.Set(x1, y1);
    input.p2.Set(x2, y2);
    // A fraction is a share of the way from p1 to p2, not a distance; a maximum of 1 lets the ray
    // reach p2 and no further.
    input.maxFraction = 1.0f;
    return input;
}
} // namespace

TEST(Capsule, PointsBoundsMassAndClone)
{
    const b2CapsuleShape capsule = UnitCapsule();
    const b2Transform identity = CapsuleIdentity();
    EXPECT_TRUE(capsule.TestPoint(identity, b2Vec2(0, 0.5f)));
    // The outline itself counts as inside: this point is (0.4, 0.3) from the right end, at
    // sqrt(0.16 + 0.09) = 0.5. The next one is at sqrt(0.25 + 0.01), about 0.51, and is outside
    // although the bounding box reaches it.
    EXPECT_TRUE(capsule.TestPoint(identity, b2Vec2(1.4f, 0.3f)));
    EXPECT_FALSE(capsule.TestPoint(identity, b2Vec2(1.5f, 0.1f)));
    // The same point as the first, but the capsule now sits 10 higher, so the transform must be
    // applied to the shape.
    EXPECT_FALSE(capsule.TestPoint(b2Transform(b2Vec2(0, 10), b2Rot(0)), b2Vec2(0, 0.5f)));

    b2AABB box;
    capsule.ComputeAABB(&box, identity, 0);
    EXPECT_FLOAT_EQ(box.lowerBound.x, -1.5f);
    EXPECT_FLOAT_EQ(box.lowerBound.y, -0.5f);
    EXPECT_FLOAT_EQ(box.upperBound.x, 1.5f);
    EXPECT_FLOAT_EQ(box.upperBound.y, 0.5f);

    b2MassData mass;
    capsule.ComputeMass(&mass, 1.0f);
    // A 2 by 1 rectangle plus two half discs that make one disc of pi 0.5 squared = pi / 4. At
    // density 1 the mass equals the area, so one value serves all three checks.
    const float expected = 2.0f + 3.1415927f / 4.0f;
    EXPECT_FLOAT_EQ(mass.mass, expected);
    EXPECT_FLOAT_EQ(capsule.ComputeArea(), expected);
    EXPECT_FLOAT_EQ(Box2DAdapter::ShapeArea(capsule), expected);
    EXPECT_FLOAT_EQ(mass.center.x, 0.0f);
    EXPECT_FLOAT_EQ(mass.center.y, 0.0f);
    // Rectangle 2 (4 + 1) / 12 and the caps pi/4 (1/8 + 1) about the centre.
    EXPECT_NEAR(mass.I, 2.0f * 5.0f / 12.0f + 3.1415927f / 4.0f * 1.125f, 1e-5f);
    b2MassData shifted;
    b2CapsuleShape moved = capsule;
    moved.m_vertex1.Set(2, 3);
    moved.m_vertex2.Set(4, 3);
    moved.ComputeMass(&shifted, 1.0f);
    // The moved capsule is centred on (3, 3), so the parallel axis term is the mass times 3 * 3 +
    // 3 * 3 = 18.
    EXPECT_NEAR(shifted.I, mass.I + mass.mass * 18.0f, 1e-4f) << "about the shape origin";

    b2BlockAllocator allocator;
    b2Shape* clone = capsule.Clone(&allocator);
    // Fatal on a mismatch, because the static_cast below is valid only for a capsule.
    ASSERT_EQ(clone->GetType(), b2CapsuleShape::e_capsule);
    EXPECT_EQ(clone->GetChildCount(), 1);
    const auto* copy = static_cast<const b2CapsuleShape*>(clone);
    EXPECT_EQ(copy->m_radius, 0.5f);
    EXPECT_EQ(copy->m_vertex2.x, 1.0f);
    // The clone lives in the allocator's memory, so delete must not be used: the destructor runs
    // by hand, then the block goes back with the size of the cloned type, which the allocator uses
    // to find the right free list.
    clone->~b2Shape();
    allocator.Free(clone, sizeof(b2CapsuleShape));

    EXPECT_FLOAT_EQ(b2CapsuleShape().m_radius, Box2DAdapter::GetLibraryTuning().polygonRadius);
}

TEST(Capsule, RayCasts)
{
    struct Case
    {
        const char* name;
        b2CapsuleShape capsule;
        b2RayCastInput ray;
        bool hit;
        float fraction;
        b2Vec2 normal;
    };
    b2CapsuleShape point;
    point.m_vertex1.Set(2, 0);
    point.m_vertex2.Set(2, 0);
    point.m_radius = 1.0f;
    // Reaches 0.3 of 4 units, down to y = 0.8, and so stops short of the top at 0.5, which would
    // need 0.375.
    b2RayCastInput shortRay = CapsuleRay(0, 2, 0, -2);
    shortRay.maxFraction = 0.3f;
    // Fractions are the distance to the outline over the ray's length: 1.5 / 4 = 0.375 for the
    // sides, 1.5 / 6 = 0.25 for the caps and 2 / 6 for the circle. A ray that starts inside is
    // expected to miss, not to hit at fraction 0.
    const Case cases[] = {
        {"top side", UnitCapsule(), CapsuleRay(0, 2, 0, -2), true, 0.375f, b2Vec2(0, 1)},
        {"bottom side", UnitCapsule(), CapsuleRay(0, -2, 0, 2), true, 0.375f, b2Vec2(0, -1)},
        {"right cap", UnitCapsule(), CapsuleRay(3, 0, -3, 0), true, 0.25f, b2Vec2(1, 0)},
        {"left cap", UnitCapsule(), CapsuleRay(-3, 0, 3, 0), true, 0.25f, b2Vec2(-1, 0)},
        {"starts inside", UnitCapsule(), CapsuleRay(0, 0.2f, 0, 5), false, 0, b2Vec2(0, 0)},
        {"misses", UnitCapsule(), CapsuleRay(-3, 2, 3, 2), false, 0, b2Vec2(0, 0)},
        {"beyond the maximum fraction", UnitCapsule(), shortRay, false, 0, b2Vec2(0, 0)},
        {"too short for the caps", UnitCapsule(), CapsuleRay(3, 0, 3.0001f, 0), false, 0, b2Vec2(0, 0)},
        {"zero-length capsule as a circle", point, CapsuleRay(2, 3, 2, -3), true, 1.0f / 3.0f, b2Vec2(0, 1)},
    };
    for (const Case& c : cases)
    {
        b2RayCastOutput output;
        const bool hit = c.capsule.RayCast(&output, c.ray, CapsuleIdentity(), 0);
        ASSERT_EQ(hit, c.hit) << c.name;
        // After a miss the output is not read, since only a hit is expected to fill it.
        if (!hit)
            continue;
        EXPECT_NEAR(output.fraction, c.fraction, 1e-6f) << c.name;
        EXPECT_NEAR(output.normal.x, c.normal.x, 1e-6f) << c.name;
        EXPECT_NEAR(output.normal.y, c.normal.y, 1e-6f) << c.name;
    }
}

TEST(Capsule, SegmentTestsAndClosestPoints)
{
    b2RayCastOutput output;
    // The segment's right-hand normal faces up: a ray from above hits it.
    EXPECT_TRUE(b2TestSegment(&output, CapsuleRay(0.5f, 1, 0.5f, -1), b2Vec2(1, 0), b2Vec2(0, 0)));
    EXPECT_FLOAT_EQ(output.fraction, 0.5f);
    EXPECT_FLOAT_EQ(output.normal.y, 1.0f);
    // The segment is one-sided. Going from (1, 0) to (0, 0) its direction is -x and its right-hand
    // normal +y, so a ray moving up travels with the normal and is refused.
    EXPECT_FALSE(b2TestSegment(&output, CapsuleRay(0.5f, -1, 0.5f, 1), b2Vec2(1, 0), b2Vec2(0, 0))) << "from behind";
    EXPECT_FALSE(b2TestSegment(&output, CapsuleRay(-1, 0, 2, 0), b2Vec2(1, 0), b2Vec2(0, 0))) << "along it";
    EXPECT_FALSE(b2TestSegment(&output, CapsuleRay(2, 1, 2, -1), b2Vec2(1, 0), b2Vec2(0, 0))) << "past its end";

    struct Case
    {
        b2Vec2 point;
        b2Vec2 closest;
    };
    // One point for each outcome: clamped to the left end, projected between the ends, clamped to
    // the right end.
    const Case cases[] = {{b2Vec2(-3, 1), b2Vec2(-1, 0)}, {b2Vec2(0.5f, 2), b2Vec2(0.5f, 0)}, {b2Vec2(5, -1), b2Vec2(1, 0)}};
    for (const Case& c : cases)
    {
        const b2Vec2 closest = b2ClosestPointOnSegment(c.point, b2Vec2(-1, 0), b2Vec2(1, 0));
        EXPECT_FLOAT_EQ(closest.x, c.closest.x);
        EXPECT_FLOAT_EQ(closest.y, c.closest.y);
    }
    // A segment of zero length gives no direction to project on; the answer must be its single
    // point and not a NaN from a division by zero.
    EXPECT_EQ(b2ClosestPointOnSegment(b2Vec2(4, 4), b2Vec2(1, 1), b2Vec2(1, 1)).x, 1.0f) << "a point segment";
}

TEST(Capsule, TheFiveContactEvaluations)
{
    const b2CapsuleContactMaterial rough{0.64f, 0.1f};
    const b2CapsuleContactMaterial smooth{0.25f, 0.5f};
    b2CapsuleShape capsule = UnitCapsule();
    // A capsule resting 0.49 above a box's top: both radii count.
    b2PolygonShape box;
    box.SetAsBox(3, 0.5f);
    // Puts the box's top at y = 0, so the capsule's height below is also its segment's distance
    // from that top.
    const b2Transform low(b2Vec2(0, -0.5f), b2Rot(0));
    const b2Transform resting(b2Vec2(0, 0.49f), b2Rot(0));
    b2CapsuleContactResult result;
    b2EvaluatePolygonAndCapsuleContact(result, box, low, rough, capsule, resting, smooth);
    EXPECT_GE(result.manifold.pointCount, 1);
    EXPECT_LE(result.manifold.pointCount, 2);
    // Friction is the geometric mean, sqrt(0.64 * 0.25) = 0.4, and restitution the larger of 0.1
    // and 0.5.
    EXPECT_FLOAT_EQ(result.friction, 0.4f);
    EXPECT_FLOAT_EQ(result.restitution, 0.5f);
    EXPECT_FLOAT_EQ(result.radiusA, box.m_radius);
    EXPECT_FLOAT_EQ(result.radiusB, 0.5f);
    // The same result object is passed again, so an evaluation without contact must clear the
    // points left by the previous one.
    b2EvaluatePolygonAndCapsuleContact(result, box, low, rough, capsule, b2Transform(b2Vec2(0, 0.6f), b2Rot(0)), smooth);
    EXPECT_EQ(result.manifold.pointCount, 0) << "apart by more than the two radii";

    b2CircleShape circle;
    circle.m_radius = 0.25f;
    // The radii add up to 0.5 + 0.25 = 0.75: a centre 0.7 above the segment touches, and 0.8 in
    // the next call does not.
    b2EvaluateCapsuleAndCircleContact(result, capsule, CapsuleIdentity(), rough, circle, b2Transform(b2Vec2(0, 0.7f), b2Rot(0)), smooth);
    EXPECT_EQ(result.manifold.pointCount, 1);
    b2EvaluateCapsuleAndCircleContact(result, capsule, CapsuleIdentity(), rough, circle, b2Transform(b2Vec2(0, 0.8f), b2Rot(0)), smooth);
    EXPECT_EQ(result.manifold.pointCount, 0);

    // The segments are parallel, overlap in x and lie 0.95 apart, less than the two radii's sum of
    // 1.
    b2EvaluateCapsuleContact(result, capsule, CapsuleIdentity(), rough, capsule, b2Transform(b2Vec2(0.5f, 0.95f), b2Rot(0)), smooth);
    EXPECT_GE(result.manifold.pointCount, 1);

    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(-4, 0), b2Vec2(4, 0));
    // The segment is exactly one capsule radius above the edge, so the contact is found at
    // touching distance, without deep overlap.
    b2EvaluateEdgeAndCapsuleContact(result, edge, CapsuleIdentity(), rough, capsule, b2Transform(b2Vec2(0, 0.5f), b2Rot(0)), smooth);
    EXPECT_GE(result.manifold.pointCount, 1);

    b2ChainShape chain;
    const b2Vec2 links[3] = {b2Vec2(-4, 0), b2Vec2(0, 0), b2Vec2(4, 0)};
    chain.CreateChain(links, 3, b2Vec2(-5, 0), b2Vec2(5, 0));
    // Three vertices make two child edges, 0 and 1. Child 1 runs from (0, 0) to (4, 0), under the
    // capsule centred on x = 2.
    b2EvaluateChainAndCapsuleContact(result, chain, 1, CapsuleIdentity(), rough, capsule, b2Transform(b2Vec2(2, 0.5f), b2Rot(0)), smooth);
    EXPECT_GE(result.manifold.pointCount, 1);
    // An index past the last child must give an empty manifold, even though the result still holds
    // the contact from child 1.
    b2EvaluateChainAndCapsuleContact(result, chain, 2, CapsuleIdentity(), rough, capsule, b2Transform(b2Vec2(2, 0.5f), b2Rot(0)), smooth);
    EXPECT_EQ(result.manifold.pointCount, 0) << "no child edge 2";
}

TEST(Capsule, TheRoundedPolygonRayCast)
{
    const float polygonRadius = Box2DAdapter::GetLibraryTuning().polygonRadius;
    b2PolygonShape sharp;
    sharp.SetAsBox(0.5f, 0.5f);
    b2PolygonShape rounded = sharp;
    // Only the part of the radius above the library's own polygon radius grows the outline, here
    // by 0.1.
    rounded.m_radius = polygonRadius + 0.1f;
    const b2RayCastInput input = CapsuleRay(-3, 0.2f, 3, 0.2f);
    b2RayCastOutput library;
    ASSERT_TRUE(sharp.RayCast(&library, input, CapsuleIdentity(), 0));
    b2RayCastOutput output;
    ASSERT_TRUE(b2RoundedPolygonRayCast(rounded, &output, input, CapsuleIdentity()));
    // The sharp side is met at x = -0.5, fraction 2.5 / 6, and the grown one at x = -0.6, fraction
    // 2.4 / 6. Multiplying by the ray's length of 6 turns the difference back into 0.1 units.
    EXPECT_NEAR((library.fraction - output.fraction) * 6.0f, 0.1f, 1e-5f) << "0.1 earlier along the 6-long ray";
    EXPECT_NEAR(output.normal.x, -1.0f, 1e-6f);

    // The sharp box keeps the library's own cast.
    b2RayCastOutput unrounded;
    ASSERT_TRUE(b2RoundedPolygonRayCast(sharp, &unrounded, input, CapsuleIdentity()));
    // Compared exactly, because without extra radius the result must be the library's own and not
    // merely close to it.
    EXPECT_EQ(unrounded.fraction, library.fraction);

    // Every edge the ray meets is hit (the near and the far side): the
    // smallest fraction wins whichever edge comes first.
    b2PolygonShape reversed = rounded;
    // Starting two vertices later keeps the winding but swaps the turns of opposite sides: the
    // left side, edge 3 of a box, becomes edge 1 and is now met before the right side.
    for (int32 i = 0; i < 4; ++i)
        reversed.m_vertices[i] = rounded.m_vertices[(i + 2) % 4];
    b2RayCastOutput other;
    ASSERT_TRUE(b2RoundedPolygonRayCast(reversed, &other, input, CapsuleIdentity()));
    EXPECT_EQ(other.fraction, output.fraction);

    // A corner: the cap of the corner's two edges.
    ASSERT_TRUE(b2RoundedPolygonRayCast(rounded, &output, CapsuleRay(-3, -3, 0, 0), CapsuleIdentity()));
    // The ray runs along the diagonal through the corner at (-0.5, -0.5), so the normal points
    // straight back along it.
    EXPECT_NEAR(output.normal.x, -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(output.normal.y, -std::sqrt(0.5f), 1e-5f);
    // The grown top is at 0.5 + 0.1 = 0.6, so a level ray at 0.65 passes above it.
    EXPECT_FALSE(b2RoundedPolygonRayCast(rounded, &output, CapsuleRay(-3, 0.65f, 3, 0.65f), CapsuleIdentity()));
}

namespace
{
// A small deterministic generator: the same rays on every library.
struct RayDice
{
    uint32_t state = 12345u;
    float Uniform(float low, float high)
    {
        // Unsigned overflow wraps by definition, so the sequence is the same everywhere. The top
        // 24 bits are kept because a float holds them exactly; divided by 2 to the power 24 they
        // give a fraction from 0 up to, but not including, 1.
        state = state * 1664525u + 1013904223u;
        return low + (high - low) * static_cast<float>(state >> 8) / 16777216.0f;
    }
};

struct RoundedCastCase
{
    const char* name;
    std::vector<b2Vec2> points; // Empty: a box of half-size 0.5.
    // Added to the library's polygon radius; it is the distance by which the outline grows.
    float extraRadius;
    b2Vec2 position;
    float angle;
};

// The fast cast against every edge's capsule cast in turn: hit or miss
// alike, the fraction and the normal within 1e-5.
void ExpectCastsAgree(const b2PolygonShape& polygon, const b2Transform& transform, const b2RayCastInput& input, const char* kind, int ray)
{
    b2RayCastOutput fast{};
    b2RayCastOutput reference{};
    const bool fastHit = b2RoundedPolygonRayCast(polygon, &fast, input, transform);
    const bool referenceHit = b2RoundedPolygonRayCastByEdges(polygon, &reference, input, transform);
    // A fatal assertion leaves only this helper, so the caller goes on with its next ray. The
    // message carries the whole ray so that a failure can be repeated alone.
    ASSERT_EQ(fastHit, referenceHit) << kind << " ray " << ray << " from (" << input.p1.x << ", " << input.p1.y << ") to (" << input.p2.x
                                     << ", " << input.p2.y << ") up to " << input.maxFraction;
    if (!fastHit)
        return;
    EXPECT_NEAR(fast.fraction, reference.fraction, 1e-5f) << kind << " ray " << ray;
    EXPECT_NEAR(fast.normal.x, reference.normal.x, 1e-5f) << kind << " ray " << ray;
    EXPECT_NEAR(fast.normal.y, reference.normal.y, 1e-5f) << kind << " ray " << ray;
}
} // namespace

TEST(Capsule, TheRoundedCastAgreesWithTheEdgeByEdgeCast)
{
    const float polygonRadius = Box2DAdapter::GetLibraryTuning().polygonRadius;
    // The rows vary what the cast depends on: rotation, face count, sharp corners in the thin
    // triangle, and a position of (100, -50), where neighbouring floats near 100 are already about
    // 7.6e-6 apart.
    const std::vector<RoundedCastCase> cases = {
        {"box", {}, 0.1f, b2Vec2(0, 0), 0.0f},
        {"turned box", {}, 0.1f, b2Vec2(0.3f, -0.2f), 0.3f},
        {"hexagon", {{1, 0}, {0.5f, 0.866f}, {-0.5f, 0.866f}, {-1, 0}, {-0.5f, -0.866f}, {0.5f, -0.866f}}, 0.25f, b2Vec2(0, 0), 1.0f},
        {"thin triangle", {{-1.5f, -0.1f}, {1.5f, -0.1f}, {0, 0.3f}}, 0.05f, b2Vec2(-0.2f, 0.1f), -0.7f},
        {"octagon far away", {{2, 1}, {1, 2}, {-1, 2}, {-2, 1}, {-2, -1}, {-1, -2}, {1, -2}, {2, -1}}, 0.4f, b2Vec2(100, -50), 2.0f},
    };
    for (const RoundedCastCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        b2PolygonShape polygon;
        if (row.points.empty())
            polygon.SetAsBox(0.5f, 0.5f);
        else
            polygon.Set(row.points.data(), static_cast<int32>(row.points.size()));
        polygon.m_radius = polygonRadius + row.extraRadius;
        // Taken back from the sum, not from the row, so that the rays below aim at the outline
        // with the same rounding as the polygon's stored radius.
        const float radius = polygon.m_radius - polygonRadius;
        b2Transform transform;
        transform.Set(row.position, row.angle);
        // A fresh generator for each row, so adding or removing a row leaves the other rows' rays
        // unchanged.
        RayDice dice;

        // Rays anywhere around it, many starting inside the grown polygon,
        // some with a shortened reach.
        for (int ray = 0; ray < 3000; ++ray)
        {
            b2RayCastInput input;
            // Offsets are taken from the polygon's position, so the rays stay around it in the
            // far-away row too.
            input.p1 = transform.p + b2Vec2(dice.Uniform(-3, 3), dice.Uniform(-3, 3));
            input.p2 = transform.p + b2Vec2(dice.Uniform(-3, 3), dice.Uniform(-3, 3));
            input.maxFraction = ray % 3 == 0 ? dice.Uniform(0.1f, 1.0f) : 1.0f;
            ExpectCastsAgree(polygon, transform, input, "random", ray);
        }
        // Rays starting inside: in the polygon, in its edges' capsules and in
        // the corners' wedges outside the round corners.
        for (int ray = 0; ray < 600; ++ray)
        {
            const b2Vec2 vertex = polygon.m_vertices[ray % polygon.m_count];
            // Even rays start close to a corner, where the round cap and its wedge are; for a
            // radius of 0.1 they scatter by 0.15. Odd rays scatter by 0.5 whatever the radius.
            const float spread = ray % 2 == 0 ? 1.5f * radius : 0.5f;
            b2RayCastInput input;
            // The start is built in the polygon's own space, on the way from its origin to a
            // vertex and then scattered, and only afterwards moved into the world.
            input.p1 =
                b2Mul(transform, dice.Uniform(0.3f, 1.0f) * vertex + b2Vec2(dice.Uniform(-spread, spread), dice.Uniform(-spread, spread)));
            input.p2 = input.p1 + b2Vec2(dice.Uniform(-4, 4), dice.Uniform(-4, 4));
            input.maxFraction = 1.0f;
            ExpectCastsAgree(polygon, transform, input, "inside", ray);
        }
        // Rays grazing each corner's disc, just inside, on and just outside
        // its radius, from every direction.
        for (int32 corner = 0; corner < polygon.m_count; ++corner)
        {
            const b2Vec2 vertex = b2Mul(transform, polygon.m_vertices[corner]);
            int ray = 0;
            for (int k = 0; k < 64; ++k)
            {
                // The extra 0.01 keeps the 64 directions from being exactly parallel to a world
                // axis.
                const float angle = 6.2831853f * static_cast<float>(k) / 64.0f + 0.01f;
                const b2Vec2 u(std::cos(angle), std::sin(angle));
                for (const float offset : {-1e-3f, -1e-5f, 0.0f, 1e-5f, 1e-3f})
                {
                    b2RayCastInput input;
                    // The ray's line passes the corner at radius * (1 + offset), measured at right
                    // angles to u: for a radius of 0.1 and an offset of 1e-3, at 0.1001. It starts
                    // 4 before the nearest point and ends 4 after it, so grazing happens near
                    // fraction 0.5.
                    input.p1 = vertex + (radius * (1.0f + offset)) * b2Vec2(-u.y, u.x) - 4.0f * u;
                    input.p2 = input.p1 + 8.0f * u;
                    input.maxFraction = 1.0f;
                    // The number identifies the ray at a given corner: ray 12 is direction 12 / 5
                    // = 2 with the offset at index 12 % 5 = 2, which is 0.
                    ExpectCastsAgree(polygon, transform, input, "grazing", ray++);
                }
            }
        }
        // Rays aimed at each face's ends on the grown outline, where the
        // side meets the corner (and mid-face), steep and shallow. A ray
        // almost along a face is left out: its crossing is ill-conditioned
        // (the fraction's rounding grows as one over the angle) in both.
        for (int32 face = 0; face < polygon.m_count; ++face)
        {
            const b2Vec2 v1 = polygon.m_vertices[face];
            // The last face ends at vertex 0.
            const b2Vec2 v2 = polygon.m_vertices[face + 1 < polygon.m_count ? face + 1 : 0];
            const b2Vec2 n = polygon.m_normals[face];
            int ray = 0;
            // Values below 0 and above 1 aim just past the face's ends, on both sides of the point
            // where the straight side hands over to the round corner.
            for (const float t : {-1e-3f, -2e-5f, -1.2e-5f, -1e-6f, 0.0f, 1e-6f, 0.5f, 1.0f, 1.0f + 1.2e-5f, 1.0f + 2e-5f, 1.001f})
            {
                const b2Vec2 target = v1 + t * (v2 - v1) + radius * n;
                for (const float tilt : {1.0f, 0.3f, 0.05f})
                {
                    // A tilt of 1 goes straight in against the normal; 0.05 goes mostly along the
                    // face. The vector is not normalised, so the ray's length varies with the
                    // face's.
                    const b2Vec2 towards = -(tilt * n) + (1.0f - tilt) * (v2 - v1);
                    b2RayCastInput input;
                    // The target lies 2 / 2.5 = 0.8 of the way along the ray: it starts two steps
                    // before the outline and ends half a step beyond.
                    input.p2 = b2Mul(transform, target + 0.5f * towards);
                    input.p1 = b2Mul(transform, target - 2.0f * towards);
                    input.maxFraction = 1.0f;
                    ExpectCastsAgree(polygon, transform, input, "face end", ray++);
                }
            }
        }
    }
}
