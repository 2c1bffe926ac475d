#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Geometry/Tests/ExpectNear.h"

namespace
{
// The corners of the perspective camera used below: 90 degrees vertically,
// aspect 2, near 1, far 10, looking down -z.
void PerspectiveCorners(Vector3f out[8])
{
    Matrix4x4f projection, clipToView;
    projection.SetPerspective(90.0f, 2.0f, 1.0f, 10.0f);
    ASSERT_TRUE(InvertMatrix4x4_Full(projection, clipToView));
    GetFrustumPoints(clipToView, out);
}

// The plane through a, b and c, facing the given inside point.
Plane PlaneThrough(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& inside)
{
    Vector3f n = Normalize(Cross(b - a, c - a));
    if (Dot(n, inside - a) < 0.0f)
        n = -n;
    return Plane{n, -Dot(n, a)};
}

void CubeCorners(float h, Vector3f out[8])
{
    const Vector3f corners[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}};
    for (int i = 0; i < 8; ++i)
        out[i] = corners[i];
}

MinMaxAABB BoundsOf(const dynamic_array<Vector3f>& points)
{
    MinMaxAABB bounds;
    for (const Vector3f& p : points)
        bounds.Encapsulate(p);
    return bounds;
}
} // namespace

TEST(FrustumPoints, CornersOfAnInversePerspectiveLieOnTheHandComputedPlanes)
{
    Vector3f c[8];
    PerspectiveCorners(c);
    const Vector3f expected[8] = {{-2, -1, -1},    {2, -1, -1},    {2, 1, -1},    {-2, 1, -1},
                                  {-20, -10, -10}, {20, -10, -10}, {20, 10, -10}, {-20, 10, -10}};
    for (int i = 0; i < 8; ++i)
        ExpectNear(c[i], expected[i], 1e-4f, "corner");

    // The six inward planes of this camera, by hand: x >= 2z, -x >= 2z, y >= z,
    // -y >= z, z <= -1, z >= -10.
    const float s5 = std::sqrt(5.0f), s2 = std::sqrt(2.0f);
    const Plane hand[6] = {{Vector3f(1 / s5, 0, -2 / s5), 0},  {Vector3f(-1 / s5, 0, -2 / s5), 0}, {Vector3f(0, 1 / s2, -1 / s2), 0},
                           {Vector3f(0, -1 / s2, -1 / s2), 0}, {Vector3f(0, 0, -1), -1},           {Vector3f(0, 0, 1), 10}};
    const Vector3f inside(0, 0, -5);
    const Plane fromCorners[6] = {
        PlaneThrough(c[0], c[3], c[4], inside), PlaneThrough(c[1], c[2], c[5], inside), PlaneThrough(c[0], c[1], c[4], inside),
        PlaneThrough(c[3], c[2], c[7], inside), PlaneThrough(c[0], c[1], c[2], inside), PlaneThrough(c[4], c[5], c[6], inside),
    };
    for (int i = 0; i < 6; ++i)
    {
        ExpectNear(fromCorners[i].normal, hand[i].normal, 1e-5f, "normal");
        EXPECT_NEAR(fromCorners[i].distance, hand[i].distance, 1e-4f) << i;
    }

    struct Case
    {
        const char* name;
        AABB box;
        bool visible;
    };
    const Case cases[] = {
        {"inside", AABB({0, 0, -5}, {0.5f, 0.5f, 0.5f}), true},
        {"behind the camera", AABB({0, 0, 5}, {1, 1, 1}), false},
        {"straddling the near plane", AABB({0, 0, 0}, {0.5f, 0.5f, 1.5f}), true},
        {"beyond the far plane", AABB({0, 0, -12}, {1, 1, 1}), false},
        {"left of the frustum", AABB({-30, 0, -5}, {1, 1, 1}), false},
        {"touching the left plane", AABB({-11, 0, -5}, {1, 1, 1}), true},
    };
    for (const Case& k : cases)
        EXPECT_EQ(IntersectAABBFrustum(k.box, hand), k.visible) << k.name;
}

TEST(FrustumPoints, OrthographicAndSingularMatrices)
{
    Matrix4x4f ortho, inverse;
    ortho.SetOrtho(-2, 2, -1, 1, 0.5f, 20);
    ASSERT_TRUE(InvertMatrix4x4_Full(ortho, inverse));
    Vector3f c[8];
    GetFrustumPoints(inverse, c);
    ExpectNear(c[0], Vector3f(-2, -1, -0.5f), 1e-5f, "near first");
    ExpectNear(c[2], Vector3f(2, 1, -0.5f), 1e-5f, "near third");
    ExpectNear(c[7], Vector3f(-2, 1, -20), 1e-4f, "far last");

    // w = 0 everywhere: every corner is the origin.
    Matrix4x4f flat;
    flat.SetIdentity();
    flat.Get(3, 3) = 0.0f;
    GetFrustumPoints(flat, c);
    for (const Vector3f& p : c)
        EXPECT_EQ(p, Vector3f());
}

TEST(FrustumPoints, SlicesAndPyramids)
{
    Vector3f c[8];
    PerspectiveCorners(c);
    LerpFrustumPoints(c, c, 0.25f, 0.5f); // in place
    ExpectNear(c[0], Vector3f(-6.5f, -3.25f, -3.25f), 1e-4f, "near slice");
    ExpectNear(c[4], Vector3f(-11, -5.5f, -5.5f), 1e-4f, "far slice");
    ExpectNear(c[6], Vector3f(11, 5.5f, -5.5f), 1e-4f, "far slice opposite");

    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    Vector3f p[5];
    CalculatePyramidPoints(m, 4, 2, p);
    const Vector3f expected[5] = {{1, 2, 3}, {-1, 0, 7}, {3, 0, 7}, {3, 4, 7}, {-1, 4, 7}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p[i], expected[i]) << i;
}

TEST(FrustumPoints, BoundingSpheres)
{
    // A wide frustum: the sphere on the far diagonal holds the near corners.
    Vector3f c[8];
    PerspectiveCorners(c);
    Vector3f center;
    float radius = 0;
    CalculateBoundingSphere4(c, center, radius);
    ExpectNear(center, Vector3f(0, 0, -10), 1e-4f, "far diagonal centre");
    EXPECT_NEAR(radius, std::sqrt(500.0f), 1e-3f);

    // A narrow one needs the sphere through all four points.
    Matrix4x4f projection, inverse;
    projection.SetPerspective(10.0f, 1.0f, 1.0f, 100.0f);
    ASSERT_TRUE(InvertMatrix4x4_Full(projection, inverse));
    GetFrustumPoints(inverse, c);
    CalculateBoundingSphere4(c, center, radius);
    for (int i : {0, 3, 5, 7})
        EXPECT_NEAR(Magnitude(c[i] - center), radius, radius * 1e-3f) << i;
    EXPECT_GT(radius, 45.0f);

    // Four points in one plane through neither diameter.
    Vector3f flat[8];
    flat[0] = Vector3f(0, 0, 0);
    flat[3] = Vector3f(1, 0, 0);
    flat[5] = Vector3f(0, 3, 0);
    flat[7] = Vector3f(3, 3, 0);
    CalculateBoundingSphere4(flat, center, radius);
    ExpectNear(center, Vector3f(1, 1.5f, 0), 1e-6f, "coplanar centre");
    EXPECT_FLOAT_EQ(radius, 2.5f);
}

TEST(ProjectedBounds, ClipsProjectsAndLimitsToTheScreen)
{
    const Plane inFrontOfZ0{Vector3f(0, 0, 1), 0};
    // Polygons of 3, 2 (too few: skipped, but its vertices still consumed) and 4 vertices.
    const Vector3f vertices[] = {{0, 0, 1},   {0.5f, 0, 1}, {0, 0.5f, 1}, {100, 100, 100}, {100, 100, 100},
                                 {2, -3, -1}, {2, -3, 1},   {3, 2, 1},    {3, 2, -1}};
    const uint8_t counts[] = {3, 2, 4};
    MinMaxAABB bounds;
    CalculateProjectedBounds(vertices, counts, 3, inFrontOfZ0, Matrix4x4f::identity, bounds);
    ExpectNear(bounds.m_Min, Vector3f(0, -1, 0), 0.0f, "min");
    ExpectNear(bounds.m_Max, Vector3f(1, 1, 1), 0.0f, "max");

    // w = z: points divide by their depth; a point at w = 0 goes to the origin.
    Matrix4x4f byDepth;
    byDepth.SetIdentity();
    byDepth.Get(3, 2) = 1.0f;
    byDepth.Get(3, 3) = 0.0f;
    const Plane anything{Vector3f(0, 0, 1), 1};
    const Vector3f triangle[] = {{0.5f, 0.5f, 0}, {1, 0, 2}, {0, -1, 2}};
    const uint8_t one[] = {3};
    MinMaxAABB projected;
    CalculateProjectedBounds(triangle, one, 1, anything, byDepth, projected);
    ExpectNear(projected.m_Min, Vector3f(0, -0.5f, 0), 1e-6f, "projected min");
    ExpectNear(projected.m_Max, Vector3f(0.5f, 0, 1), 1e-6f, "projected max");
}

TEST(ClipFrustumAgainstBox, InsideOutsideAndAround)
{
    Vector3f cube[8];
    CubeCorners(1, cube);

    // The frustum inside the box: its 24 face vertices, each followed by the point
    // where the ray against the direction leaves the box.
    dynamic_array<Vector3f> points;
    ClipFrustumAgainstBox(cube, Vector3f(-2, -2, -2), Vector3f(2, 2, 2), Vector3f(0, 1, 0), points);
    ASSERT_EQ(points.size(), 48u);
    for (size_t i = 0; i < points.size(); i += 2)
        EXPECT_EQ(points[i + 1], Vector3f(points[i].x, -2, points[i].z)) << i;

    // Apart: the list keeps what it had.
    dynamic_array<Vector3f> untouched;
    untouched.push_back(Vector3f(9, 9, 9));
    ClipFrustumAgainstBox(cube, Vector3f(5, 5, 5), Vector3f(6, 6, 6), Vector3f(0, 1, 0), untouched);
    ASSERT_EQ(untouched.size(), 1u);

    // The box inside the frustum: only the sections cut on the way remain, and
    // together they span the box.
    Vector3f big[8];
    CubeCorners(3, big);
    dynamic_array<Vector3f> around;
    ClipFrustumAgainstBox(big, Vector3f(-1, -0.5f, -1), Vector3f(1, 0.5f, 2), Vector3f(0, 0, 0), around);
    ASSERT_FALSE(around.empty());
    MinMaxAABB spanned = BoundsOf(around);
    ExpectNear(spanned.m_Min, Vector3f(-1, -0.5f, -1), 1e-5f, "around min");
    ExpectNear(spanned.m_Max, Vector3f(1, 0.5f, 2), 1e-5f, "around max");

    // Overlapping corners: the common part [0, 1]^3.
    dynamic_array<Vector3f> overlap;
    ClipFrustumAgainstBox(cube, Vector3f(0, 0, 0), Vector3f(3, 3, 3), Vector3f(0, 0, 0), overlap);
    spanned = BoundsOf(overlap);
    ExpectNear(spanned.m_Min, Vector3f(0, 0, 0), 1e-5f, "overlap min");
    ExpectNear(spanned.m_Max, Vector3f(1, 1, 1), 1e-5f, "overlap max");
}
