// The line builder: vertex counts for every corner and cap setting, texture
// coordinates in both modes, miters that keep straight lines and U-turns
// plain, directions of coincident points, and the fast trigonometry.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Renderers/LineGeometry.h"
#include "Runtime/Renderers/LineParameters.h"

namespace
{
class LineGeometryTest : public ::testing::Test
{
protected:
    LineGeometryTest() : m_Line(new LineParameters(MemLabel::Geometry))
    {
        m_Line->ResetToDefaults();
        m_Identity.SetIdentity();
    }
    ~LineGeometryTest() override { m_Line->Release(); }

    std::vector<LineVertex> Build(const std::vector<Vector3f>& points)
    {
        std::vector<LineVertex> vertices(LineGeometryVertexCount(points.size(), m_Line->numCornerVertices, m_Line->numCapVertices) + 1);
        const size_t written = BuildLineGeometry(vertices.data(), *m_Line, m_Identity, m_Identity, points.data(), points.size());
        EXPECT_EQ(written, vertices.size() - 1);
        vertices.resize(written);
        return vertices;
    }

    LineParameters* m_Line;
    Matrix4x4f m_Identity;
};

TEST_F(LineGeometryTest, TwoPointsGiveFourVerticesWithUFrom0To1InBothModes)
{
    for (int mode : {0, 1})
    {
        m_Line->textureMode = mode;
        const std::vector<LineVertex> vertices = Build({Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)});
        ASSERT_EQ(vertices.size(), 4u) << mode;
        const float us[] = {0.0f, 0.0f, 1.0f, 1.0f};
        const float vs[] = {1.0f, 0.0f, 1.0f, 0.0f};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(vertices[i].u, us[i]) << mode << " " << i;
            EXPECT_EQ(vertices[i].v, vs[i]) << mode << " " << i;
            EXPECT_EQ(vertices[i].color, 0xFFFFFFFFu);
            EXPECT_NEAR(std::fabs(vertices[i].position.y), 0.5f, 1e-6f) << "half the width across";
        }
        EXPECT_EQ(vertices[0].position.x, 0.0f);
        EXPECT_EQ(vertices[2].position.x, 1.0f);
    }
}

// The count formula against what is written, over corner and cap settings.
TEST_F(LineGeometryTest, EveryCornerAndCapSettingWritesTheCountedVertices)
{
    const std::vector<Vector3f> zigzag = {Vector3f(0, 0, 1), Vector3f(1, 1, 1), Vector3f(2, 0, 1), Vector3f(3, 1, 1), Vector3f(3, 3, 1)};
    struct Row
    {
        size_t points;
        int corner;
        int cap;
        size_t vertices;
    };
    const Row rows[] = {{2, 0, 0, 4},  {2, 0, 1, 16}, {2, 5, 0, 4},   {3, 2, 0, 10},
                        {4, 2, 3, 36}, {5, 2, 3, 42}, {5, -3, 0, 10}, {5, 1, -1, 16}};
    for (const Row& row : rows)
    {
        m_Line->numCornerVertices = row.corner;
        m_Line->numCapVertices = row.cap;
        EXPECT_EQ(LineGeometryVertexCount(row.points, row.corner, row.cap), row.vertices);
        const std::vector<Vector3f> points(zigzag.begin(), zigzag.begin() + static_cast<ptrdiff_t>(row.points));
        const std::vector<LineVertex> vertices = Build(points);
        for (const LineVertex& vertex : vertices)
            EXPECT_TRUE(std::isfinite(vertex.position.x) && std::isfinite(vertex.position.y) && std::isfinite(vertex.position.z));
    }
}

TEST_F(LineGeometryTest, StraightAndReversedCornersKeepThePlainPerpendicular)
{
    const Vector2f a(0.0f, 1.0f);
    EXPECT_EQ(ComputeMiterOffset(a, a), a);
    EXPECT_EQ(ComputeMiterOffset(a, Vector2f(0.0f, -1.0f)), a);
    const Vector2f right = ComputeMiterOffset(a, Vector2f(1.0f, 0.0f));
    // The vertical line's slope is clamped to 100000.
    EXPECT_NEAR(right.x, 1.0f, 1e-4f);
    EXPECT_NEAR(right.y, 1.0f, 1e-4f);

    // Three collinear points: the middle pair lies half the width across.
    m_Line->alignment = 1;
    const std::vector<LineVertex> vertices = Build({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)});
    ASSERT_EQ(vertices.size(), 6u);
    EXPECT_NEAR(vertices[2].position.x, 1.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(vertices[2].position.y), 0.5f, 1e-6f);
    EXPECT_NEAR(vertices[2].position.y, vertices[0].position.y, 1e-6f) << "v 1 on the same side as the head's";
    EXPECT_NEAR(vertices[3].position.y, -vertices[2].position.y, 1e-6f);
}

// Coincident points take the next segment's direction, else the previous
// one's, else x; with alignment 1 the pair lies along the perpendicular.
TEST_F(LineGeometryTest, CoincidentPointsBorrowADirection)
{
    m_Line->alignment = 1;
    struct Row
    {
        const char* name;
        std::vector<Vector3f> points;
        size_t vertex;
        Vector3f expected;
    };
    const Row rows[] = {
        // Point 1 of (0,0) (0,0) (0,2): the next segment points down the y axis.
        {"next", {Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 2, 0)}, 2, Vector3f(0.5f, 0.0f, 0.0f)},
        // The tail of (0,0) (2,0) (2,0): the previous direction, -x.
        {"previous", {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 0, 0)}, 4, Vector3f(2.0f, -0.5f, 0.0f)},
        {"none", {Vector3f(1, 1, 0), Vector3f(1, 1, 0)}, 0, Vector3f(1.0f, 1.5f, 0.0f)},
    };
    for (const Row& row : rows)
    {
        const std::vector<LineVertex> vertices = Build(row.points);
        ASSERT_GT(vertices.size(), row.vertex) << row.name;
        const Vector3f& p = vertices[row.vertex].position;
        EXPECT_NEAR(p.x, row.expected.x, 1e-5f) << row.name;
        EXPECT_NEAR(p.y, row.expected.y, 1e-5f) << row.name;
    }
}

TEST_F(LineGeometryTest, TheFastTrigonometryFollowsTheLibrary)
{
    for (float angle = -7.0f; angle <= 7.0f; angle += 0.01f)
    {
        EXPECT_NEAR(LineSin(angle), std::sin(angle), 2e-6f) << angle;
        EXPECT_NEAR(LineCos(angle), std::cos(angle), 2e-6f) << angle;
        const float x = std::cos(angle * 3.0f) * 2.0f, y = std::sin(angle * 3.0f) * 2.0f;
        EXPECT_NEAR(LineAtan2(y, x), std::atan2(y, x), 2e-6f) << angle;
    }
    EXPECT_EQ(LineAtan2(0.0f, 0.0f), 0.0f);
}

// Caps sweep half a turn about the end point: the start cap's rim vertices
// (even, before the centre at z 0) lie half the width from it.
TEST_F(LineGeometryTest, CapsSweepAroundTheEndPoints)
{
    m_Line->numCapVertices = 3;
    m_Line->alignment = 1;
    const std::vector<LineVertex> vertices = Build({Vector3f(0, 0, 0), Vector3f(4, 0, 0)});
    ASSERT_EQ(vertices.size(), 24u);
    for (size_t i = 0; i < 10; ++i)
    {
        const Vector3f& p = vertices[i].position;
        const float r = std::sqrt(p.x * p.x + p.y * p.y);
        EXPECT_NEAR(r, i % 2 == 0 ? 0.5f : 0.0f, 1e-5f) << i;
        EXPECT_FLOAT_EQ(vertices[i].v, i % 2 == 0 ? static_cast<float>(i / 2) / 4.0f : 0.5f) << i;
    }
}
} // namespace
