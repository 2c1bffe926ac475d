/*
 * Checks ClipPolygonByPlane, which keeps the part of a polygon where dot(normal, point) + distance
 * is at least zero. Each test passes a polygon and a plane to Clip, which sets up the output
 * buffers, makes the call and trims the buffers to the returned counts, so the tests compare plain
 * vectors. Vertices are expected in the winding order of the input, with cut points placed where
 * the edges cross.
 */
#include "Runtime/Math/PolygonClip.h"

#include "Runtime/Math/Plane.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct ClipResult
{
    bool remains;
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> cuts;
};

// Runs the clip with outputs sized as the interface asks and one cut point
// already present, which must survive.
ClipResult Clip(const std::vector<Vector3f>& polygon, const Plane& plane)
{
    const int n = static_cast<int>(polygon.size());
    std::vector<Vector3f> out(2 * n + 1);
    std::vector<Vector3f> cuts(1 + n);
    cuts[0] = Vector3f(-9, -9, -9);
    // Starts at -1, so a clip that never writes the count can't pass for an empty result. cutCount
    // is read as well as written: new cut points go after those it already counts.
    int outCount = -1;
    int cutCount = 1;
    const bool remains = ClipPolygonByPlane(n, polygon.data(), plane, outCount, out.data(), cutCount, cuts.data());
    EXPECT_EQ(cuts[0], Vector3f(-9, -9, -9));
    out.resize(outCount);
    // The planted point goes first, so cutCount - 1 is then the number of points this clip added.
    cuts.erase(cuts.begin());
    cuts.resize(cutCount - 1);
    return {remains, out, cuts};
}

Plane MakePlane(const Vector3f& normal, float distance)
{
    Plane p;
    p.normal = normal;
    p.distance = distance;
    return p;
}

const std::vector<Vector3f> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
} // namespace

TEST(ClipPolygonByPlane, CutsASquare)
{
    // Keep x >= 0.5.
    const ClipResult r = Clip(kSquare, MakePlane({1, 0, 0}, -0.5f));
    ASSERT_TRUE(r.remains);
    const std::vector<Vector3f> expected = {{0.5f, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.5f, 1, 0}};
    EXPECT_EQ(r.vertices, expected);
    const std::vector<Vector3f> cuts = {{0.5f, 0, 0}, {0.5f, 1, 0}};
    EXPECT_EQ(r.cuts, cuts);
}

TEST(ClipPolygonByPlane, CornerCutAddsAVertex)
{
    // Removing one corner of a square leaves a pentagon.
    const ClipResult r = Clip(kSquare, MakePlane({-1, -1, 0}, 1.5f));
    // The corner (1, 1) gives -1 - 1 + 1.5 = -0.5 and (1, 0) gives 0.5, so their edge is cut
    // halfway, at (1, 0.5).
    ASSERT_TRUE(r.remains);
    const std::vector<Vector3f> expected = {{0, 0, 0}, {1, 0, 0}, {1, 0.5f, 0}, {0.5f, 1, 0}, {0, 1, 0}};
    EXPECT_EQ(r.vertices, expected);
    EXPECT_EQ(r.cuts.size(), 2u);
}

TEST(ClipPolygonByPlane, WhollyInFrontBehindOrTooSmall)
{
    // Every distance here is exactly zero: points on the plane count as in front and yield no
    // cuts.
    const ClipResult inFront = Clip(kSquare, MakePlane({0, 0, 1}, 0.0f));
    EXPECT_TRUE(inFront.remains);
    EXPECT_EQ(inFront.vertices, kSquare);
    EXPECT_TRUE(inFront.cuts.empty());

    const ClipResult behind = Clip(kSquare, MakePlane({0, 0, 1}, -1.0f));
    EXPECT_FALSE(behind.remains);
    EXPECT_TRUE(behind.vertices.empty());
    EXPECT_TRUE(behind.cuts.empty());

    // Two points lie on the kept side too, but enclose no area, so nothing remains.
    const ClipResult line = Clip({{0, 0, 0}, {1, 0, 0}}, MakePlane({0, 0, 1}, 0.0f));
    EXPECT_FALSE(line.remains);
    EXPECT_TRUE(line.vertices.empty());
}

TEST(ClipPolygonByPlane, EdgeCrossingWithinRoundingOfThePlaneKeepsItsPoint)
{
    // The crossing edge runs from z = 1e-7 to z = -1e-7, too flat for the
    // segment test; it still contributes a point on the plane.
    const std::vector<Vector3f> triangle = {{0, 0, 1e-7f}, {1, 0, -1e-7f}, {0, 1, 1}};
    const ClipResult r = Clip(triangle, MakePlane({0, 0, 1}, 0.0f));
    // Vertex 1 is removed and both of its edges cross, leaving vertex 0, two cut points and vertex
    // 2.
    ASSERT_TRUE(r.remains);
    ASSERT_EQ(r.vertices.size(), 4u);
    ASSERT_EQ(r.cuts.size(), 2u);
    EXPECT_NEAR(r.cuts[0].x, 0.5f, 1e-6f);
    EXPECT_NEAR(r.cuts[0].z, 0.0f, 1e-7f);
    EXPECT_EQ(r.vertices[1], r.cuts[0]);
}
