// Polygon colliders: paths tessellated into convex fixtures, the paths'
// repairs and stored form, the fits, and the ray casts that meet a ring.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Physics2D/Fuzz/Physics2DStoredForms.h"
#include "Runtime/Physics2D/Physics2DQuery.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/PolygonValidity.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/Services/Meshes.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
using Points = std::vector<Vector2f>;

// Copies the listed paths as they stand, with no check or repair, so tests can hand in NaN, far or
// too-short paths. An empty list gives a polygon without paths.
Polygon2D MakePolygon(std::initializer_list<Points> paths)
{
    Polygon2D::Paths all(MemLabel::Physics2D);
    for (const Points& points : paths)
    {
        Polygon2D::Path path(MemLabel::Physics2D);
        for (const Vector2f& point : points)
            path.push_back(point);
        all.push_back(path);
    }
    Polygon2D polygon;
    polygon.SetPaths(all);
    return polygon;
}

// The half side is given, so Square(3) is 6 by 6. The corners run counter-clockwise from the lower
// left; tests index that first corner, as Square(0.5f, 5, 5) starts at (4.5, 4.5).
Points Square(float half, float cx = 0.0f, float cy = 0.0f)
{
    return {{cx - half, cy - half}, {cx + half, cy - half}, {cx + half, cy + half}, {cx - half, cy + half}};
}

// Sine goes to x and cosine to y, so the first point is (0, radius) and the rest follow clockwise.
// The area is count / 2 * radius^2 * sin(360 / count degrees): 3 for twelve points of radius 1.
Points Regular(int count, float radius)
{
    Points points;
    for (int k = 0; k < count; ++k)
    {
        const float angle = 6.2831855f * static_cast<float>(k) / static_cast<float>(count);
        points.emplace_back(radius * std::sin(angle), radius * std::cos(angle));
    }
    return points;
}

// Sums the areas kept in the adapter's records. Pieces that overlapped or covered a hole would
// make the sum too large, so it checks the tessellation as a whole.
float FixtureArea(const PolygonCollider2D& collider)
{
    float area = 0.0f;
    for (const Box2DAdapter::FixtureRecord& record : collider.GetFixtures())
        area += record.area;
    return area;
}

// The cast holds only while each fixture's shape is a polygon, as it is for the colliders tested
// here. Without fixtures the result is 0, which passes any upper bound.
int MaxVertices(const PolygonCollider2D& collider)
{
    int most = 0;
    for (const Box2DAdapter::FixtureRecord& record : collider.GetFixtures())
        most = std::max(most, static_cast<int>(static_cast<const b2PolygonShape*>(record.fixture->GetShape())->m_count));
    return most;
}
// A renderer page with bounds about (3.5, 1) of extents (1.5, 0.5), and with
// a sprite outline of two paths when asked for one.
class OutlinePage : public MeshServices
{
public:
    bool RendererGetWorldBounds(Object&, AABB& bounds) override
    {
        bounds = AABB(Vector3f(3.5f, 1.0f, 0.0f), Vector3f(1.5f, 0.5f, 2.0f));
        return true;
    }
    // Returning false with the paths cleared reports that there is no outline, which sends the fit
    // on to the renderer's bounds. With an outline, the second square lies inside the first and
    // cuts a hole.
    bool SpriteRendererGetPhysicsOutline(Object&, dynamic_array<dynamic_array<Vector2f>>& paths) override
    {
        paths.clear();
        if (!withOutline)
            return false;
        for (const Points& points : {Square(2), Square(1)})
        {
            dynamic_array<Vector2f> path(MemLabel::Physics2D);
            for (const Vector2f& point : points)
                path.push_back(point);
            paths.push_back(path);
        }
        return true;
    }
    // Off at first, so one page can serve both fits: the test runs the bounds fit, then sets this
    // and fits again.
    bool withOutline = false;
};
} // namespace

class PolygonCollider2DScene : public Physics2DSceneTest
{
protected:
    // Each call makes a new game object, so colliders made in a loop share no points or fixtures.
    PolygonCollider2D& MakeCollider(const Vector3f& position = Vector3f(0, 0, 0))
    {
        return Get<PolygonCollider2D>(Make("Polygon", position, "PolygonCollider2D"));
    }
};

TEST_F(PolygonCollider2DScene, PathsBecomeConvexFixturesOrTheCreateStateSaysWhy)
{
    // Twice the 1000000 limit on a placed coordinate, so one such point rejects its whole path.
    const float far = 2000000.0f;
    const float kGrid = 1.0f / 4096.0f;
    struct Case
    {
        const char* name;
        Polygon2D points;
        // In these cases 0 means that fixtures were made, even if another path was rejected. 1
        // means that nothing usable was left, and 2 that a tessellated piece was refused while the
        // others still became fixtures.
        int32_t state;
        // A range, because the way a shape is split may vary. The 12-gon needs at least two
        // pieces, as one fixture holds at most 8 vertices.
        int minFixtures;
        int maxFixtures;
        float area;
    };
    // The ring's area is 6 * 6 - 2 * 2 = 32. The third point of the welded path lies 0.001 from
    // the second, so two remain. The sliver's edges from its first point are (11, 1) and (32, 3)
    // grid cells; their cross product is 11 * 3 - 32 * 1 = 1, hence half a cell of area, too small
    // for a library polygon.
    const Case cases[] = {
        {"square", MakePolygon({Square(1)}), 0, 1, 1, 4.0f},
        {"12-gon", MakePolygon({Regular(12, 1)}), 0, 2, 12, 3.0f},
        {"ring", MakePolygon({Square(3), Square(1)}), 0, 4, 16, 32.0f},
        {"far point alone", MakePolygon({{{0, 0}, {1, 0}, {far, 0}, {0, 1}}}), 1, 0, 0, 0.0f},
        {"far path beside a square", MakePolygon({Square(1), {{0, 0}, {1, 0}, {far, 0}, {0, 1}}}), 0, 1, 1, 4.0f},
        {"non-finite path beside a square", MakePolygon({Square(1), {{0, 0}, {std::numeric_limits<float>::infinity(), 0}, {0, 1}}}), 0, 1,
         1, 4.0f},
        {"2 points", MakePolygon({{{0, 0}, {1, 0}}}), 1, 0, 0, 0.0f},
        {"no paths", MakePolygon({}), 1, 0, 0, 0.0f},
        {"welded to 2 points", MakePolygon({{{0, 0}, {1, 0}, {1.001f, 0}}}), 1, 0, 0, 0.0f},
        // The tessellator's grid is 2^-12: the smallest area three of its points
        // make, half a cell, with every pair beyond the weld distance.
        {"sliver piece beside a square", MakePolygon({Square(1), {{10, 0}, {10 + 11 * kGrid, kGrid}, {10 + 32 * kGrid, 3 * kGrid}}}), 2, 1,
         1, 4.0f},
    };
    // One collider takes every case in turn, so each SetPoints must also drop the fixtures of the
    // case before. The far point expects none right after the ring had at least four.
    PolygonCollider2D& collider = MakeCollider();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        collider.SetPoints(c.points);
        EXPECT_EQ(collider.GetCreateState(), c.state);
        const int fixtures = static_cast<int>(collider.GetFixtures().size());
        EXPECT_GE(fixtures, c.minFixtures);
        EXPECT_LE(fixtures, c.maxFixtures);
        EXPECT_LE(MaxVertices(collider), 8);
        EXPECT_NEAR(FixtureArea(collider), c.area, 1e-3f) << "the points go to a grid of 2^-12";
    }
    collider.SetPoints(MakePolygon({Square(1)}));
    ASSERT_EQ(collider.GetFixtures().size(), 1u);
    // The tessellator must give the square back whole, as one piece of 4 corners and not as two
    // triangles.
    EXPECT_EQ(static_cast<const b2PolygonShape*>(collider.GetFixtures()[0].fixture->GetShape())->m_count, 4);
    EXPECT_FLOAT_EQ(collider.GetFixtures()[0].fixture->GetShape()->m_radius, Box2DAdapter::GetLibraryTuning().polygonRadius);
}

TEST_F(PolygonCollider2DScene, ARingHasAHoleAndItsOuterAndInnerFacesAnswerRays)
{
    PolygonCollider2D& ring = MakeCollider();
    // Both squares run counter-clockwise, so the hole must come from the nesting alone and not
    // from opposite winding.
    ring.SetPoints(MakePolygon({Square(3), Square(1)}));
    // The three points lie in the hole, in the band between 1 and 3, and outside the outer square.
    EXPECT_FALSE(ring.OverlapPoint(Vector2f(0, 0)));
    EXPECT_TRUE(ring.OverlapPoint(Vector2f(2, 0)));
    EXPECT_FALSE(ring.OverlapPoint(Vector2f(3.5f, 0)));
    struct Case
    {
        Vector2f from;
        Vector2f to;
        Vector2f point;
        Vector2f normal;
    };
    // The first and third rays start in the hole and meet an inner face, whose normal points back
    // into the hole. The second comes from outside and stops at the outer face at x = 3.
    const Case cases[] = {
        {{0, 0}, {10, 0}, {1, 0}, {-1, 0}},
        {{5, 0}, {-5, 0}, {3, 0}, {1, 0}},
        {{0, 0}, {0, -10}, {0, -1}, {0, 1}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<RaycastHit2D> hits(MemLabel::TempAlloc);
        // One hit is expected although the second ray enters and leaves the ring twice and crosses
        // several of its fixtures. It is an assertion because hits[0] is read next.
        ASSERT_EQ(Physics2DQuery::RaycastToList(c.from, c.to, -1, nullptr, false, hits, -INFINITY, INFINITY), 1);
        EXPECT_NEAR(hits[0].point.x, c.point.x, 1e-5f);
        EXPECT_NEAR(hits[0].point.y, c.point.y, 1e-5f);
        EXPECT_NEAR(hits[0].normal.x, c.normal.x, 1e-5f);
        EXPECT_NEAR(hits[0].normal.y, c.normal.y, 1e-5f);
    }
}

TEST_F(PolygonCollider2DScene, TheOffsetAndThePlaceMoveThePathsAndAFarPlaceRejectsThem)
{
    PolygonCollider2D& collider = MakeCollider(Vector3f(2000000, 0, 0));
    // The square's own points are small; only the place of the object takes them past the limit,
    // so the check has to follow the transform.
    collider.SetPoints(MakePolygon({Square(1)}));
    EXPECT_EQ(collider.GetCreateState(), Collider2D::kInvalidShape) << "beyond 1000000 once placed on the ground body";
    // Points are not set again here: moving the object must rebuild the rejected shape by itself.
    collider.GetGameObject().GetTransform().SetPosition(Vector3f(5, 0, 0));
    collider.SetOffset(Vector2f(0, 2));
    ASSERT_EQ(collider.GetFixtures().size(), 1u);
    // The square now covers x from 4 to 6 and y from 1 to 3. The second point, at y = 0.5, would
    // be inside if the offset were ignored.
    EXPECT_TRUE(collider.OverlapPoint(Vector2f(5.5f, 2.5f)));
    EXPECT_FALSE(collider.OverlapPoint(Vector2f(5.5f, 0.5f)));
}

TEST_F(PolygonCollider2DScene, TheFitsAndThePolygonMessage)
{
    PolygonCollider2D& collider = MakeCollider();
    // This test installs no mesh services, so the fit falls back to a regular pentagon of radius 1
    // around the origin, with its first point at the top.
    collider.ResetAndNotify();
    ASSERT_EQ(collider.GetPoints().GetPathCount(), 1);
    const Points expected = {{0, 1}, {0.951f, 0.309f}, {0.588f, -0.809f}, {-0.588f, -0.809f}, {-0.951f, 0.309f}};
    const Polygon2D::Path& fitted = collider.GetPoints().GetPath(0);
    ASSERT_EQ(fitted.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(fitted[i].x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(fitted[i].y, expected[i].y, 1e-3f) << i;
    }
    EXPECT_EQ(collider.GetCreateState(), Collider2D::kCreated);
    EXPECT_FALSE(collider.GetFixtures().empty());

    // The message replaces path 0 only, repaired.
    collider.SetPoints(MakePolygon({Square(1), Square(0.5f, 5, 5)}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The second path is a decoy. Were it used, path 1 would start at (-9, -9) instead of keeping
    // (4.5, 4.5).
    const Polygon2D message = MakePolygon({{{0, 0}, {2, 0}, {nan, 2}}, Square(9)});
    collider.SetShapeFromPolygon(message);
    ASSERT_EQ(collider.GetPoints().GetPathCount(), 2);
    // A point with one NaN coordinate is replaced as a whole: (NaN, 2) becomes (0, 0), not (0, 2).
    EXPECT_EQ(collider.GetPoints().GetPath(0)[2], Vector2f(0, 0));
    EXPECT_EQ(collider.GetPoints().GetPath(1)[0], Vector2f(4.5f, 4.5f));
    collider.SetShapeFromPolygon(MakePolygon({}));
    EXPECT_EQ(collider.GetPoints().GetPathCount(), 2) << "a message without paths changes nothing";
}

TEST_F(PolygonCollider2DScene, TheFitTakesTheSpritesOutlineElseARegularPolygonOnTheRenderersBounds)
{
    OutlinePage page;
    SetMeshServices(&page);
    PolygonCollider2D& collider = MakeCollider();
    collider.ResetAndNotify();
    ASSERT_EQ(collider.GetPoints().GetPathCount(), 1);
    const Polygon2D::Path& fitted = collider.GetPoints().GetPath(0);
    ASSERT_EQ(fitted.size(), 5u);
    // The bounds' centre is (3.5, 1), so the top point is at y = 1 + 1.5 = 2.5. A separate radius
    // for each axis would give 1.5.
    EXPECT_NEAR(fitted[0].x, 3.5f, 1e-5f);
    EXPECT_NEAR(fitted[0].y, 2.5f, 1e-5f) << "radius 1.5, the larger extent, in both axes";
    EXPECT_NEAR(fitted[1].x, 3.5f + 1.5f * 0.9510565f, 1e-4f);

    page.withOutline = true;
    collider.ResetAndNotify();
    EXPECT_EQ(collider.GetPoints().GetPathCount(), 2);
    EXPECT_EQ(collider.GetPoints().GetPath(1)[0], Vector2f(-1, -1));
    // The outer square has area 16 and the inner one 4, which leaves 12.
    EXPECT_NEAR(FixtureArea(collider), 12.0f, 1e-4f) << "the outline's hole";
    SetMeshServices(nullptr);
}

TEST_F(PolygonCollider2DScene, StoredPathsLoadUnderTheOldAndTheNewNameAndAreRepaired)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const bool oldName : {false, true})
    {
        PolygonCollider2DStoredForm stored;
        stored.oldName = oldName;
        stored.points.m_Paths = {{{0, 0}, {1, 0}, {nan, 1}}, {{2, 2}, {3, 2}, {3, 3}}};
        TypeTree tree;
        // The tree describes the stored form's fields, and the converting read matches them to the
        // collider's by name. That is what puts the old name to the test.
        BuildObjectTypeTree(stored, "PolygonCollider2D", tree, 0);
        MemoryStream stream;
        stream.Write(stored);
        // A new collider for each name, so points loaded in the first round cannot satisfy the
        // second.
        PolygonCollider2D& collider = MakeCollider();
        stream.ConvertingRead(collider, tree, kTransferSkipGameObjectReference);
        // The repair is judged only after both the read and this call: the NaN point has become
        // (0, 0), while the finite path is unchanged.
        collider.CheckConsistency();
        ASSERT_EQ(collider.GetPoints().GetPathCount(), 2) << oldName;
        EXPECT_EQ(collider.GetPoints().GetPath(0)[2], Vector2f(0, 0));
        EXPECT_EQ(collider.GetPoints().GetPath(1)[2], Vector2f(3, 3));
    }
}

TEST_F(PolygonCollider2DScene, TheTessellatorsPiecesForTheProbeShapes)
{
    // Straight through libtess2 as the collider calls it.
    struct Case
    {
        const char* name;
        Polygon2D points;
        std::vector<int32> counts;
    };
    // The counts are in ascending order, to match the sort below. One cut through the 12-gon
    // counts its two end points in both pieces, so 6 + 8 = 12 + 2.
    const Case cases[] = {
        {"square", MakePolygon({Square(1)}), {4}},
        {"12-gon", MakePolygon({Regular(12, 1)}), {6, 8}},
        {"ring", MakePolygon({Square(3), Square(1)}), {4, 4, 4, 4}},
    };
    Matrix4x4f identity;
    identity.SetIdentity();
    for (const Case& c : cases)
    {
        dynamic_array<const b2Shape*> shapes(MemLabel::TempAlloc);
        int32_t state = 0;
        // The caller owns the returned block and must give it back through FreeConvexShapes, so
        // the vertex counts are copied out first.
        b2PolygonShape* block = BuildConvexShapes(c.points, Vector2f(0, 0), identity, shapes, state);
        std::vector<int32> counts;
        for (const b2Shape* shape : shapes)
            counts.push_back(static_cast<const b2PolygonShape*>(shape)->m_count);
        std::sort(counts.begin(), counts.end());
        EXPECT_EQ(counts, c.counts) << c.name;
        EXPECT_EQ(state, 0) << c.name;
        FreeConvexShapes(block);
    }
}

TEST(PolygonCollider2DWeld, PathsAreWeldedAndFarOrNonFinitePointsRejectThem)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    // Moves each point by 1 along x, which shows that the limit applies after the transform:
    // 999998 becomes 999999 and is kept, while 1000000 becomes 1000001 and is rejected.
    matrix.Get(0, 3) = 1.0f;
    struct Case
    {
        Points path;
        // The number of points left after welding; 0 means that the whole path was rejected. Two
        // points are still a valid result here, though too few for a shape.
        int32_t kept;
    };
    // In the first path (0.002, 0) welds to (0, 0) and (1, 0.001) to (1, 0), which leaves three. A
    // gap of 0.003 is already wide enough to keep both points.
    const Case cases[] = {
        {{{0, 0}, {0.002f, 0}, {1, 0}, {1, 0.001f}, {1, 1}}, 3},
        {{{0, 0}, {0.003f, 0}}, 2},
        {{{0, 0}, {999998, 0}}, 2},
        {{{0, 0}, {1000000, 0}}, 0},
        {{{0, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}}, 0},
        {{{0, 0}, {3e19f, 3e19f}}, 0},
    };
    for (const Case& c : cases)
    {
        Polygon2D::Path path(MemLabel::Physics2D);
        for (const Vector2f& point : c.path)
            path.push_back(point);
        // Sized for the case where nothing welds, since the function gets only a pointer and no
        // capacity.
        std::vector<Vector2f> out(path.size());
        EXPECT_EQ(TransformAndWeldPath(path, matrix, Vector2f(0, 0), out.data()), c.kept) << c.path[1].x;
    }
}

TEST(PolygonCollider2DValidity, TheLibrarysPolygonSetUpConditions)
{
    struct Case
    {
        const char* name;
        Points points;
        bool valid;
    };
    // The two welding points leave seven, still enough. The thin triangle's points are far enough
    // apart, but its area is 0.5 * 0.01 * 0.00002 = 1e-7, just under the float epsilon of about
    // 1.19e-7.
    const Case cases[] = {
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, true},
        {"ties on the greatest x, the smaller y first", {{1, 1}, {1, -1}, {-1, 0}, {1, 0}}, true},
        {"2 points", {{0, 0}, {1, 0}}, false},
        {"9 points", Regular(9, 1), false},
        {"8 points", Regular(8, 1), true},
        {"8 points of which two weld", {{0, 1}, {0.0001f, 1}, {0.7f, 0.7f}, {1, 0}, {0.7f, -0.7f}, {0, -1}, {-0.7f, -0.7f}, {-1, 0}}, true},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, false},
        {"area below the float epsilon", {{0, 0}, {0.01f, 0}, {0.005f, 0.00002f}}, false},
        {"non-finite", {{0, 0}, {1, 0}, {std::numeric_limits<float>::infinity(), 1}}, false},
        // Found by fuzzing: a collinear path taken through a rotation. Its
        // area about the hull's mean passes; about the first hull point, as
        // the library sums it and asserts, it does not.
        {"nearly collinear", {{3.70000005f, 0.400000036f}, {4.5f, 1.60000002f}, {5.30000019f, 2.79999995f}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidPolygon(c.points.data(), static_cast<int32_t>(c.points.size())), c.valid) << c.name;
}

TEST(PolygonCollider2DValidity, EveryAcceptedPolygonReachesTheLibrarysSetUp)
{
    // Debian's library asserts on what its set-up refuses: random small and
    // thin point sets, each one IsValidPolygon accepts given to it.
    std::mt19937 random(7);
    // The generator's seed is fixed, so that a failing round comes back on the next run.
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int accepted = 0;
    for (int round = 0; round < 4000; ++round)
    {
        // Counts run from 3 to 8. Count and scale both follow the round, so they are tied: the
        // small scale meets only 3 and 6 points, the middle one 4 and 7, the large one 5 and 8.
        const int count = 3 + round % 6;
        const float scale = round % 3 == 0 ? 0.004f : (round % 3 == 1 ? 1.0f : 1000.0f);
        // Every fifth round is flattened to a ten-thousandth of its height, which gives nearly
        // collinear sets.
        const float squash = round % 5 == 0 ? 1e-4f : 1.0f;
        Points points;
        for (int i = 0; i < count; ++i)
            points.emplace_back(scale * unit(random), scale * squash * unit(random));
        if (!IsValidPolygon(points.data(), count))
            continue;
        // Holds the largest count drawn, 3 + 5 = 8, which is also the library's vertex limit.
        b2Vec2 corners[8];
        for (int i = 0; i < count; ++i)
            corners[i].Set(points[i].x, points[i].y);
        b2PolygonShape shape;
        shape.Set(corners, count);
        EXPECT_GE(shape.m_count, 3);
        ++accepted;
    }
    // Guards against an empty pass: a check that refused every set would never reach the library,
    // and the loop alone would still succeed.
    EXPECT_GT(accepted, 1000);
}
