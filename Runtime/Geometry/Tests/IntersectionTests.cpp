/*
 * Checks the box, sphere, plane, ray and triangle queries against tables of hand-worked cases,
 * most of them placed at, just inside or just outside a boundary. The tables fix which tests count
 * touching as a hit and which do not. The packed plane tests are handled differently: generated
 * planes and volumes go through the plain tests first, and the packed calls and the kernels under
 * them must give the same answers. Output arguments are seeded with odd values such as 7 or -99,
 * so a write that should not happen shows up.
 */
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Internal/PlaneKernels.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The plane holds the points where dot(normal, p) + distance is 0, and its front is where that sum
// is positive. {1, 0, 0} with -1 is therefore x = 1, facing +x.
Plane MakePlane(const Vector3f& normal, float distance)
{
    return Plane{normal, distance};
}

// Takes a centre and half sizes, not two corners: Box(1, 0, 0, 1, 2, 3) spans x 0..2, y -2..2 and
// z -3..3.
AABB Box(float cx, float cy, float cz, float ex, float ey, float ez)
{
    return AABB(Vector3f(cx, cy, cz), Vector3f(ex, ey, ez));
}

MinMaxAABB ToMinMax(const AABB& b)
{
    return MinMaxAABB(b.GetMin(), b.GetMax());
}

// Deterministic values in [-range, range).
struct Values
{
    // The fixed start value makes each run draw the same sequence, so a failing round number can
    // be reproduced.
    uint32_t state = 12345u;
    float Next(float range)
    {
        // The unsigned product wraps modulo 2^32, which is well defined. Dropping the low 8 bits
        // leaves 24, which a float holds exactly; dividing by 2^24 gives [0, 1), then doubling and
        // subtracting 1 gives [-1, 1). A shifted value of 8388608 gives 0.
        state = state * 1664525u + 1013904223u;
        return (static_cast<float>(state >> 8) / 16777216.0f * 2.0f - 1.0f) * range;
    }
};
} // namespace

TEST(BoxTests, OverlapTouchAndContainment)
{
    struct Case
    {
        const char* name;
        AABB a, b;
        bool strict, inclusive, minMax, aInB;
    };
    // Face to face, the centres are 2 apart and the half sizes add up to 2, so the strict test
    // says no and the inclusive one yes. Containment allows shared faces: "inside" reaches x = 0.5
    // + 0.5 = 1, the face of the outer box, while "poking out" reaches 1.4. Two points at one
    // place fail the strict test because 0 < 0 is false.
    const Case cases[] = {
        {"overlapping", Box(0, 0, 0, 1, 1, 1), Box(1, 1, 1, 1, 1, 1), true, true, true, false},
        {"face to face", Box(0, 0, 0, 1, 1, 1), Box(2, 0, 0, 1, 1, 1), false, true, true, false},
        {"edge to edge", Box(0, 0, 0, 1, 1, 1), Box(2, 2, 0, 1, 1, 1), false, true, true, false},
        {"apart on one axis", Box(0, 0, 0, 1, 1, 1), Box(0, 0, 2.5f, 1, 1, 1), false, false, false, false},
        {"inside", Box(0.5f, 0, 0, 0.5f, 0.5f, 0.5f), Box(0, 0, 0, 1, 1, 1), true, true, true, true},
        {"same box", Box(1, 2, 3, 1, 1, 1), Box(1, 2, 3, 1, 1, 1), true, true, true, true},
        {"poking out", Box(0.9f, 0, 0, 0.5f, 0.5f, 0.5f), Box(0, 0, 0, 1, 1, 1), true, true, true, false},
        {"points at one place", Box(1, 1, 1, 0, 0, 0), Box(1, 1, 1, 0, 0, 0), false, true, true, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBAABB(c.a, c.b), c.strict) << c.name;
        // Overlap must not depend on the argument order. Containment does, so it is checked one
        // way round below.
        EXPECT_EQ(IntersectAABBAABB(c.b, c.a), c.strict) << c.name;
        EXPECT_EQ(IntersectAABBAABBInclusive(c.a, c.b), c.inclusive) << c.name;
        EXPECT_EQ(IntersectMinMaxAABB(ToMinMax(c.a), ToMinMax(c.b)), c.minMax) << c.name;
        EXPECT_EQ(IsContainedInAABB(c.a, c.b), c.aInB) << c.name;
    }

    MinMaxAABB overlap(Vector3f(7, 7, 7), Vector3f(7, 7, 7));
    EXPECT_FALSE(IntersectionMinMaxAABB(ToMinMax(Box(0, 0, 0, 1, 1, 1)), ToMinMax(Box(3, 0, 0, 1, 1, 1)), overlap));
    EXPECT_EQ(overlap.m_Min, Vector3f(7, 7, 7)) << "untouched when apart";
    // The overlap takes the larger minimum and the smaller maximum on each axis. On z the boxes
    // share just the plane z = 2, so the result has no thickness there and still counts as an
    // overlap.
    EXPECT_TRUE(IntersectionMinMaxAABB(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(2, 2, 2)), MinMaxAABB(Vector3f(1, -1, 2), Vector3f(3, 1, 4)),
                                       overlap));
    EXPECT_EQ(overlap.m_Min, Vector3f(1, 0, 2));
    EXPECT_EQ(overlap.m_Max, Vector3f(2, 1, 2));
}

TEST(BoxTests, SquaredDistanceAndSpheres)
{
    // Spans x 0..2, y -2..2 and z -3..3, which the distances below are measured from.
    const AABB box = Box(1, 0, 0, 1, 2, 3);
    struct Case
    {
        Vector3f point;
        float sqrDistance;
    };
    // The gaps on the axes are squared and summed, and an axis within the box adds 0. (-1, 3, 0)
    // is 1 short on x and 1 over on y, giving 2; (4, -4, 5) is 2 off on each axis, giving 12.
    const Case cases[] = {
        {{1, 0, 0}, 0}, {{2, 2, 3}, 0}, {{3, 0, 0}, 1}, {{-1, 3, 0}, 2}, {{4, -4, 5}, 4 + 4 + 4},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CalculateSqrDistance(c.point, box), c.sqrDistance);

    // The sphere's centre is exactly 1 from the face at x = 2, so a radius of 1.01 reaches in and
    // a radius of 1 only touches.
    EXPECT_TRUE(IntersectSphereAABB(box, Sphere(Vector3f(3, 0, 0), 1.01f)));
    EXPECT_FALSE(IntersectSphereAABB(box, Sphere(Vector3f(3, 0, 0), 1.0f))) << "touching is not intersecting";
    // A centre inside the box has distance 0, so even a tiny sphere intersects.
    EXPECT_TRUE(IntersectSphereAABB(box, Sphere(Vector3f(1, 1, 1), 0.01f)));
}

TEST(BoxTests, TransformedBoxAgainstSphere)
{
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(10, 0, 0));
    // A quarter turn about z, with the angle in radians, and a scale of 2: the flat box's half
    // size of 1 along x ends up as 2 along y.
    Matrix4x4f turnedAndDoubled;
    turnedAndDoubled.SetTRS(Vector3f(0, 0, 0), EulerToQuaternion(Vector3f(0, 0, 1.5707964f)), Vector3f(2, 2, 2));
    Matrix4x4f stretched;
    stretched.SetScale(Vector3f(3, 1, 1));
    Matrix4x4f wide;
    wide.SetScale(Vector3f(2, 1, 1));
    // Shear: x gains y. The box becomes the parallelogram |y| <= 1, |x - y| <= 1.
    Matrix4x4f sheared;
    sheared.SetIdentity();
    sheared.Get(0, 1) = 1.0f;

    const AABB unit = Box(0, 0, 0, 1, 1, 1);
    const AABB flat = Box(0, 0, 0, 1, 0.5f, 0.5f);
    struct Case
    {
        const char* name;
        AABB box;
        const Matrix4x4f* matrix;
        // In the table 0 goes with the matrix that just translates, 1 and 4 with a uniform scale,
        // and 2 with a non-uniform scale or a shear.
        uint32_t flags;
        Sphere sphere;
        bool expected;
    };
    // Each pair of radii brackets the true gap. The moved box ends at x = 11, 1.5 from a centre at
    // 12.5, so radius 1 falls short and 2 reaches. The doubled box ends at y = 2, a gap of 0.5
    // between the radii 0.4 and 0.6. For the sheared box the nearest point to (0, 3) is its corner
    // (0, 1), 2 away, between 1.9 and 2.1.
    const Case cases[] = {
        {"translated, short", unit, &moved, 0, Sphere({12.5f, 0, 0}, 1.0f), false},
        {"translated, reaching", unit, &moved, 0, Sphere({12.5f, 0, 0}, 2.0f), true},
        // The turned flat box reaches y = 2 in the world.
        {"uniform scale, reaching", flat, &turnedAndDoubled, 1, Sphere({0, 2.5f, 0}, 0.6f), true},
        {"uniform scale, short", flat, &turnedAndDoubled, 1, Sphere({0, 2.5f, 0}, 0.4f), false},
        {"uniform flag of another value", flat, &turnedAndDoubled, 4, Sphere({0, 2.5f, 0}, 0.6f), true},
        {"non-uniform, reaching", unit, &stretched, 2, Sphere({3.5f, 0, 0}, 0.6f), true},
        {"non-uniform, short", unit, &stretched, 2, Sphere({0, 1.5f, 0}, 0.4f), false},
        {"non-uniform, centre near", unit, &stretched, 2, Sphere({0.1f, 0, 0}, 0.5f), true},
        // Off a corner by (1, 1): the gaps add up, so sqrt 2 is the distance.
        {"non-uniform corner, reaching", unit, &wide, 2, Sphere({3, 2, 0}, 1.5f), true},
        {"non-uniform corner, short", unit, &wide, 2, Sphere({3, 2, 0}, 1.3f), false},
        {"sheared, reaching", unit, &sheared, 2, Sphere({0, 3, 0}, 2.1f), true},
        {"sheared, short", unit, &sheared, 2, Sphere({0, 3, 0}, 1.9f), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntersectTransformedAABBSphere(c.box, *c.matrix, c.flags, c.sphere), c.expected) << c.name;
}

TEST(PlaneTests, BoxesAgainstPlanes)
{
    // x >= 1 and y <= 2.
    const Plane planes[2] = {MakePlane({1, 0, 0}, -1), MakePlane({0, -1, 0}, 2)};
    struct Case
    {
        const char* name;
        AABB box;
        bool all, onlyFirst, onlySecond;
    };
    // A box fails a plane when even its foremost corner is behind it. The unit box at the origin
    // reaches x = 1, so its foremost distance is exactly 0 and it passes; moved by -0.01 it
    // reaches 0.99 and fails. A box that crosses a plane passes.
    const Case cases[] = {
        {"in front of both", Box(2, 0, 0, 0.5f, 0.5f, 0.5f), true, true, true},
        {"exactly on the first", Box(0, 0, 0, 1, 1, 1), true, true, true},
        {"just behind the first", Box(-0.01f, 0, 0, 1, 1, 1), false, false, true},
        {"behind the second", Box(2, 4, 0, 1, 1, 1), false, true, false},
        {"straddling both", Box(1, 2, 0, 1, 1, 1), true, true, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBPlanes(c.box, planes, 2), c.all) << c.name;
        // Bit i of the mask selects planes[i], so 3 tests both planes, 1 the first and 2 the
        // second.
        EXPECT_EQ(IntersectAABBPlaneMask(c.box, planes, 3), c.all) << c.name;
        EXPECT_EQ(IntersectAABBPlaneMask(c.box, planes, 1), c.onlyFirst) << c.name;
        EXPECT_EQ(IntersectAABBPlaneMask(c.box, planes, 2), c.onlySecond) << c.name;
        // With no plane selected nothing can reject the box, so the answer is true. A negative
        // count acts like a count of 0.
        EXPECT_TRUE(IntersectAABBPlaneMask(c.box, planes, 0)) << c.name;
        EXPECT_TRUE(IntersectAABBPlanes(c.box, planes, 0)) << c.name;
        EXPECT_TRUE(IntersectAABBPlanes(c.box, planes, -3)) << c.name;
    }
}

TEST(PlaneTests, PackedLayoutRepeatsTheLastPlane)
{
    std::vector<Plane> planes;
    // Each component gets a value of its own, so a swapped lane or field cannot pass unnoticed.
    // The normals need no unit length because they are only copied here.
    for (int i = 0; i < 5; ++i)
        planes.push_back(MakePlane({float(i), float(10 + i), float(20 + i)}, float(30 + i)));
    PackedPlaneGroup groups[2];
    // The returned count is rounded up to whole groups of four: 5 becomes 8, 4 stays 4 and 0 stays
    // 0.
    EXPECT_EQ(PreparePackedPlanes(planes.data(), 5, groups), 8);
    EXPECT_EQ(PreparePackedPlanes(planes.data(), 4, groups), 4);
    EXPECT_EQ(PreparePackedPlanes(planes.data(), 0, groups), 0);
    // Packed again because the calls with 4 and 0 planes were given the same groups.
    PreparePackedPlanes(planes.data(), 5, groups);
    for (int i = 0; i < 8; ++i)
    {
        // Lanes 5 to 7 must repeat planes[4]. A repeated plane cannot change an answer that
        // requires passing every plane, whereas leftover values in those lanes could.
        const Plane& p = planes[i < 5 ? i : 4];
        EXPECT_EQ(groups[i / 4].normalX[i % 4], p.normal.x) << i;
        EXPECT_EQ(groups[i / 4].normalY[i % 4], p.normal.y) << i;
        EXPECT_EQ(groups[i / 4].normalZ[i % 4], p.normal.z) << i;
        EXPECT_EQ(groups[i / 4].distance[i % 4], p.distance) << i;
    }
}

TEST(PlaneTests, PackedTestsMatchThePlainTestsInBothSimdForms)
{
    Values values;
    int culled = 0;
    for (int round = 0; round < 400; ++round)
    {
        // Runs from 1 to 7 planes, so partly filled groups, one exactly full group and a second
        // group all occur.
        const int count = 1 + round % 7;
        std::vector<Plane> planes;
        // Three draws of 0 would leave Normalize without a direction; the 0.01 added to x turns
        // that case into (0.01, 0, 0).
        for (int i = 0; i < count; ++i)
            planes.push_back(
                MakePlane(Normalize(Vector3f(values.Next(1), values.Next(1), values.Next(1)) + Vector3f(0.01f, 0, 0)), values.Next(3)));
        PackedPlaneGroup groups[2];
        const int packed = PreparePackedPlanes(planes.data(), count, groups);

        const AABB box = Box(values.Next(4), values.Next(4), values.Next(4), std::fabs(values.Next(1)), std::fabs(values.Next(1)),
                             std::fabs(values.Next(1)));
        // The plain test is the reference, its own results being pinned by BoxesAgainstPlanes.
        const bool expected = IntersectAABBPlanes(box, planes.data(), count);
        culled += expected ? 0 : 1;
        // The kernels take bare float arrays. The sphere below shares the box's centre, so c
        // serves both shapes.
        const float c[3] = {box.m_Center.x, box.m_Center.y, box.m_Center.z};
        const float e[3] = {box.m_Extent.x, box.m_Extent.y, box.m_Extent.z};
        EXPECT_EQ(IntersectAABBPackedPlanes(box, groups, packed), expected) << round;
        EXPECT_EQ(PlaneKernels::IntersectBox<Simd4Scalar>(c, e, groups, packed), expected) << round;

        const Sphere sphere(box.m_Center, std::fabs(values.Next(1.5f)));
        // A sphere is rejected when its centre lies behind some plane by more than the radius;
        // being behind by exactly the radius still passes.
        bool sphereExpected = true;
        for (const Plane& p : planes)
            sphereExpected = sphereExpected && !(p.GetDistanceToPoint(sphere.m_Center) < -sphere.m_Radius);
        EXPECT_EQ(IntersectSpherePackedPlanes(sphere, groups, packed), sphereExpected) << round;
        EXPECT_EQ(PlaneKernels::IntersectSphere<Simd4Scalar>(c, sphere.m_Radius, groups, packed), sphereExpected) << round;
#if KORVA_SIMD_HAS_SSE
        // The SSE form exists just where the platform has it, while the scalar form above is
        // checked on every build.
        EXPECT_EQ(PlaneKernels::IntersectBox<Simd4Sse>(c, e, groups, packed), expected) << round;
        EXPECT_EQ(PlaneKernels::IntersectSphere<Simd4Sse>(c, sphere.m_Radius, groups, packed), sphereExpected) << round;
#endif
    }
    // Both answers occur often enough to mean something.
    EXPECT_GT(culled, 50);
    EXPECT_LT(culled, 350);
}

TEST(PlaneTests, DistanceBehindPlanes)
{
    const Plane planes[3] = {MakePlane({1, 0, 0}, 0), MakePlane({0, 1, 0}, -1.5f), MakePlane({0, 0, 1}, 10)};
    // The result is the smallest depth among the planes the point is behind. Planes it is in front
    // of, like the third with a distance of 10, do not pull the result down to 0.
    EXPECT_FLOAT_EQ(PointDistanceBehindPlanes(Vector3f(-0.5f, -0.5f, 0), planes, 3), 0.5f) << "behind by 0.5 and 2";
    EXPECT_FLOAT_EQ(PointDistanceBehindPlanes(Vector3f(-3, 1, 0), planes, 3), 0.5f) << "behind by 3 and 0.5";
    EXPECT_EQ(PointDistanceBehindPlanes(Vector3f(1, 2, 0), planes, 3), 0.0f);
    // The point is behind all three planes, but with a count of 0 none is looked at and the result
    // is 0.
    EXPECT_EQ(PointDistanceBehindPlanes(Vector3f(-1, -1, -20), planes, 0), 0.0f);
}

TEST(RayTests, RayAgainstTriangle)
{
    const Vector3f v0(0, 0, 0), v1(1, 0, 0), v2(0, 1, 0);
    struct Case
    {
        const char* name;
        Ray ray;
        bool hit;
        float t;
    };
    // t counts multiples of the direction as given, not world units: from z = 2 along (0, 0, -4)
    // the triangle is reached at 0.5. Hits come from both sides, and a vertex belongs to the
    // triangle. (0.6, 0.6) misses because x + y = 1.2 lies beyond the hypotenuse at 1.
    const Case cases[] = {
        {"through the inside", Ray({0.25f, 0.25f, -2}, {0, 0, 1}), true, 2},
        {"through the inside, long direction", Ray({0.25f, 0.25f, 2}, {0, 0, -4}), true, 0.5f},
        {"through a vertex", Ray({0, 0, 1}, {0, 0, -1}), true, 1},
        {"past the hypotenuse", Ray({0.6f, 0.6f, -1}, {0, 0, 1}), false, 0},
        {"beside an edge", Ray({-0.1f, 0.5f, -1}, {0, 0, 1}), false, 0},
        {"below an edge", Ray({0.5f, -0.1f, -1}, {0, 0, 1}), false, 0},
        {"parallel", Ray({0.25f, 0.25f, 0.5f}, {1, 0, 0}), false, 0},
        {"behind the origin", Ray({0.25f, 0.25f, 1}, {0, 0, 1}), false, 0},
    };
    for (const Case& c : cases)
    {
        float t = -99.0f;
        EXPECT_EQ(IntersectRayTriangle(c.ray, v0, v1, v2, &t), c.hit) << c.name;
        // The t argument may be left out, and the answer must stay the same.
        EXPECT_EQ(IntersectRayTriangle(c.ray, v0, v1, v2), c.hit) << c.name;
        if (c.hit)
            EXPECT_FLOAT_EQ(t, c.t) << c.name;
        else
            EXPECT_EQ(t, -99.0f) << c.name;
    }
}

TEST(RayTests, RayAndSegmentAgainstPlane)
{
    const Plane plane = MakePlane({0, 1, 0}, -2); // y = 2
    struct Case
    {
        const char* name;
        Ray ray;
        bool hit;
        float t; // written unless parallel
    };
    // Unlike the triangle test, a miss here can still write t: starting at y = 5 and going up, the
    // plane is at -3. Starting on the plane gives 0, which is not a hit.
    const Case cases[] = {
        {"ahead", Ray({0, 0, 0}, {0, 1, 0}), true, 2},
        {"slanted", Ray({0, 0, 0}, {1, 2, 0}), true, 1},
        {"behind the origin", Ray({0, 5, 0}, {0, 1, 0}), false, -3},
        {"starting on it", Ray({0, 2, 0}, {0, 1, 0}), false, 0},
        {"parallel", Ray({0, 0, 0}, {1, 0, 0}), false, -99},
    };
    for (const Case& c : cases)
    {
        float t = -99.0f;
        EXPECT_EQ(IntersectRayPlane(c.ray, plane, &t), c.hit) << c.name;
        EXPECT_FLOAT_EQ(t, c.t) << c.name;
    }

    Vector3f point(7, 7, 7);
    // The ends lie 2 behind and 2 in front of the plane, so the crossing is halfway, at (1, 2, 1).
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(1, 0, 0), Vector3f(1, 4, 2), plane, &point));
    EXPECT_EQ(point, Vector3f(1, 2, 1));
    // Seeded again after the hit above, so that the check after the three misses proves none of
    // them wrote the point.
    point = Vector3f(7, 7, 7);
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(0, 1, 0), plane, &point)) << "both ends on one side";
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 3, 0), Vector3f(0, 5, 0), plane, &point)) << "both ends in front";
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 1, 0), Vector3f(5, 1, 0), plane, &point)) << "parallel";
    EXPECT_EQ(point, Vector3f(7, 7, 7));
}
