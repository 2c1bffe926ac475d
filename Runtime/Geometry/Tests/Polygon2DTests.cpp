/*
 * Checks how Polygon2D replaces, creates and refuses paths, builds ellipses and sprite outlines,
 * and zeroes points that are not finite. The fixture hooks the global log callback, so log output
 * lands in a shared list where tests can count errors or require silence. Sprite outlines come
 * from a globally installed generator function, which one test sets and the fixture removes. Paths
 * are compared point by point, so start point and direction matter as well as shape.
 */
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Logging/LogAssert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Shared by the tests and emptied in SetUp. It stores the text as std::string, so an entry does
// not depend on how long the logger keeps its buffer.
std::vector<std::pair<std::string, LogType>> s_Logged;
void OnLog(const char* message, const char*, LogType type, bool)
{
    s_Logged.emplace_back(message, type);
}
bool Quiet(LogType, const char*, va_list)
{
    return false;
}

class Polygon2DTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Logged.clear();
        GetGlobalCallbacks().logMessage.Register(&OnLog);
        SetConsolePrintHook(&Quiet);
    }
    // The hook, the callback and the generator are global and would outlive the test. A generator
    // left installed would break SetPathReplacesCreatesOrRefuses, which relies on there being
    // none.
    void TearDown() override
    {
        SetConsolePrintHook(nullptr);
        GetGlobalCallbacks().logMessage.Unregister(&OnLog);
        SetSpriteOutlineGenerator(nullptr);
    }
};

std::vector<Vector2f> Points(const Polygon2D::Path& path)
{
    return std::vector<Vector2f>(path.begin(), path.end());
}

Polygon2D::Path MakePath(std::initializer_list<Vector2f> points)
{
    Polygon2D::Path path;
    for (const Vector2f& p : points)
        path.push_back(p);
    return path;
}

// The path of a default polygon, clockwise from the lower left with y pointing up.
const std::vector<Vector2f> kSquare = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
} // namespace

TEST_F(Polygon2DTest, SetPathReplacesCreatesOrRefuses)
{
    Polygon2D polygon;
    ASSERT_EQ(polygon.GetPathCount(), 1);
    EXPECT_EQ(Points(polygon.GetPath(0)), kSquare);

    const Polygon2D::Path triangle = MakePath({{0, 0}, {1, 0}, {0, 1}});
    polygon.SetPath(0, triangle);
    EXPECT_EQ(Points(polygon.GetPath(0)), Points(triangle));
    polygon.SetPath(0, polygon.GetPath(0)); // its own path: nothing happens
    EXPECT_EQ(Points(polygon.GetPath(0)), Points(triangle));
    EXPECT_TRUE(s_Logged.empty());

    // With one path, 1 is the first index past the end, -1 is below the range and 5 is far beyond
    // it. Each must log exactly one error and leave the existing path alone.
    for (int index : {1, -1, 5})
    {
        s_Logged.clear();
        polygon.SetPath(index, MakePath({{7, 7}}));
        ASSERT_EQ(s_Logged.size(), 1u) << index;
        EXPECT_EQ(s_Logged[0].first, "Failed setting path. Index is out of bounds.");
        EXPECT_EQ(s_Logged[0].second, kLogTypeError);
        ASSERT_EQ(polygon.GetPathCount(), 1);
        EXPECT_EQ(Points(polygon.GetPath(0)), Points(triangle));
    }

    // Without paths, index 0 makes the first one.
    s_Logged.clear();
    // An ellipse with 0 sides still replaces path 0, leaving one path without points rather than
    // no path.
    polygon.SetEllipse(0, Vector2f(1, 1), Vector2f(0, 0));
    ASSERT_EQ(polygon.GetPathCount(), 1);
    EXPECT_TRUE(polygon.GetPath(0).empty());
    alignas(16) unsigned char storage[16] = {};
    // Without a generator the polygon loses its paths, which gives the next step the empty polygon
    // it needs.
    polygon.GenerateFromSprite(*reinterpret_cast<const SpriteRenderData*>(storage),
                               *reinterpret_cast<const SpriteOutlineParameters*>(storage), Vector2f(1, 1));
    ASSERT_EQ(polygon.GetPathCount(), 0) << "no generator installed";
    // Index 0 equals the path count here, yet it is accepted and nothing is logged; with one path
    // present, index 1 was refused above.
    polygon.SetPath(0, triangle);
    ASSERT_EQ(polygon.GetPathCount(), 1);
    EXPECT_EQ(Points(polygon.GetPath(0)), Points(triangle));
    EXPECT_TRUE(s_Logged.empty());

    polygon.Default();
    ASSERT_EQ(polygon.GetPathCount(), 1);
    EXPECT_EQ(Points(polygon.GetPath(0)), kSquare);
}

TEST_F(Polygon2DTest, EllipseStartsAtTheTopAndRunsClockwise)
{
    Polygon2D polygon;
    polygon.SetEllipse(4, Vector2f(1, 2), Vector2f(0, 0));
    ASSERT_EQ(polygon.GetPathCount(), 1);
    // Point i lies at the angle i * 2 pi / sides from the top, with x from the sine and y from the
    // cosine. With 4 sides and radii 1 and 2, point 1 is at 90 degrees: (1, 0).
    const std::vector<Vector2f> expected = {{0, 2}, {1, 0}, {0, -2}, {-1, 0}};
    const std::vector<Vector2f> got = Points(polygon.GetPath(0));
    ASSERT_EQ(got.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        // The float sine and cosine of such angles need not come out as exactly 0 or 1, hence the
        // tolerance.
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-6f) << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-6f) << i;
    }

    polygon.SetEllipse(3, Vector2f(2, 2), Vector2f(10, -5));
    const std::vector<Vector2f> moved = Points(polygon.GetPath(0));
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_NEAR(moved[0].x, 10, 1e-6f);
    EXPECT_NEAR(moved[0].y, -3, 1e-6f);
    // 2.0943951 is 2 pi / 3, the step between three points; the offset is added after scaling by
    // the radius.
    EXPECT_NEAR(moved[1].x, 10 + 2 * std::sin(2.0943951f), 1e-5f);
    EXPECT_NEAR(moved[1].y, -5 + 2 * std::cos(2.0943951f), 1e-5f);
}

namespace
{
// Ignores the sprite and the parameters and appends two fixed triangles, so the results depend on
// the offset alone.
void TwoPathOutline(const SpriteRenderData&, const SpriteOutlineParameters&, Polygon2D::Paths& paths)
{
    paths.push_back(MakePath({{0, 0}, {1, 0}, {1, 1}}));
    paths.push_back(MakePath({{-1, -1}, {-2, -1}, {-2, -2}}));
}
} // namespace

TEST_F(Polygon2DTest, SpriteOutlinesAreOffsetAndBadPointsZeroed)
{
    alignas(16) unsigned char storage[16] = {};
    const SpriteRenderData& sprite = *reinterpret_cast<const SpriteRenderData*>(storage);
    const SpriteOutlineParameters& parameters = *reinterpret_cast<const SpriteOutlineParameters*>(storage);
    SetSpriteOutlineGenerator(&TwoPathOutline);

    Polygon2D polygon;
    polygon.GenerateFromSprite(sprite, parameters, Vector2f(0, 0));
    ASSERT_EQ(polygon.GetPathCount(), 2);
    EXPECT_EQ(Points(polygon.GetPath(0)), (std::vector<Vector2f>{{0, 0}, {1, 0}, {1, 1}}));

    polygon.GenerateFromSprite(sprite, parameters, Vector2f(0.5f, -1));
    // Still 2 and not 4: generating again replaces the earlier paths although the generator
    // appends.
    ASSERT_EQ(polygon.GetPathCount(), 2);
    EXPECT_EQ(Points(polygon.GetPath(0)), (std::vector<Vector2f>{{0.5f, -1}, {1.5f, -1}, {1.5f, 0}}));
    EXPECT_EQ(Points(polygon.GetPath(1)), (std::vector<Vector2f>{{-0.5f, -2}, {-1.5f, -2}, {-1.5f, -3}}));

    const float nan = std::nanf("");
    // One bad coordinate zeroes the whole point, so {nan, 1} loses its valid 1 too. Points are not
    // removed, which keeps the path at four.
    polygon.SetPath(1, MakePath({{nan, 1}, {2, INFINITY}, {3, 4}, {-INFINITY, nan}}));
    polygon.ZeroInvalidPoints();
    EXPECT_EQ(Points(polygon.GetPath(1)), (std::vector<Vector2f>{{0, 0}, {0, 0}, {3, 4}, {0, 0}}));
    EXPECT_EQ(Points(polygon.GetPath(0)), (std::vector<Vector2f>{{0.5f, -1}, {1.5f, -1}, {1.5f, 0}}));
}
