// The line builder under its lighting-settings name: texture coordinates in
// both modes, the counted vertices of corners and caps, identical points, the
// join's length limit and its averaging over a short segment, a line of no
// length, and the caps of a ribbon facing the viewer.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Renderers/LineGeometry.h"
#include "Runtime/Renderers/LineParameters.h"

namespace
{
class LineStripGeometryTest : public ::testing::Test
{
protected:
    LineStripGeometryTest() : m_Line(new LineParameters(MemLabel::Geometry))
    {
        m_Line->ResetToDefaults();
        m_Identity.SetIdentity();
    }
    ~LineStripGeometryTest() override { m_Line->Release(); }

    std::vector<LineVertex> Build(const std::vector<Vector3f>& points)
    {
        const size_t expected = LineGeometryVertexCount(points.size(), m_Line->numCornerVertices, m_Line->numCapVertices);
        std::vector<LineVertex> vertices(expected + 1);
        const size_t written = BuildLineStripGeometry(vertices.data(), *m_Line, m_Identity, m_Identity, points.data(), points.size());
        EXPECT_EQ(written, expected);
        vertices.resize(written);
        return vertices;
    }

    LineParameters* m_Line;
    Matrix4x4f m_Identity;
};

float Distance2(const Vector3f& a, const Vector3f& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

TEST_F(LineStripGeometryTest, TwoPointsStretchOnceOrTileByLength)
{
    struct Row
    {
        int textureMode;
        float tailU;
    };
    for (const Row& row : {Row{0, 1.0f}, Row{1, 3.0f}})
    {
        m_Line->textureMode = row.textureMode;
        const std::vector<LineVertex> vertices = Build({Vector3f(0, 0, 0), Vector3f(3, 0, 0)});
        ASSERT_EQ(vertices.size(), 4u);
        EXPECT_EQ(vertices[0].u, 0.0f);
        EXPECT_EQ(vertices[1].u, 0.0f);
        EXPECT_FLOAT_EQ(vertices[2].u, row.tailU) << row.textureMode;
        EXPECT_FLOAT_EQ(vertices[3].u, row.tailU) << row.textureMode;
    }
}

TEST_F(LineStripGeometryTest, ThreePointsWithTwoCornerAndOneCapVerticesGiveTwentyTwo)
{
    m_Line->numCornerVertices = 2;
    m_Line->numCapVertices = 1;
    EXPECT_EQ(Build({Vector3f(0, 0, 1), Vector3f(1, 1, 1), Vector3f(2, 0, 1)}).size(), 22u);
}

// Without any segment the sides come from (1, 0, 0): every pair lies along y.
TEST_F(LineStripGeometryTest, IdenticalPointsUseTheXDirection)
{
    m_Line->alignment = 1;
    const std::vector<LineVertex> vertices = Build({Vector3f(2, 2, 0), Vector3f(2, 2, 0), Vector3f(2, 2, 0)});
    ASSERT_EQ(vertices.size(), 6u);
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        EXPECT_NEAR(vertices[i].position.x, 2.0f, 1e-6f) << i;
        EXPECT_NEAR(std::fabs(vertices[i].position.y - 2.0f), 0.5f, 1e-6f) << i;
    }
}

// A 160-degree turn's miter would reach 5.76 half widths out; it stops at four.
TEST_F(LineStripGeometryTest, ASharpTurnsJoinReachesFourHalfWidths)
{
    m_Line->alignment = 1;
    const float turn = 160.0f * 3.14159265f / 180.0f;
    const Vector3f corner(10, 0, 0);
    const std::vector<LineVertex> vertices =
        Build({Vector3f(0, 0, 0), corner, Vector3f(10.0f + 10.0f * std::cos(turn), 10.0f * std::sin(turn), 0.0f)});
    ASSERT_EQ(vertices.size(), 6u);
    EXPECT_NEAR(Distance2(vertices[2].position, corner), 4.0f * 0.5f, 1e-4f);
    EXPECT_NEAR(Distance2(vertices[3].position, corner), 4.0f * 0.5f, 1e-4f);
}

// A U-turn over a segment of 0.2, shorter than the half width: the first
// corner's join (1, -1) is averaged with the next one's (1, 1).
TEST_F(LineStripGeometryTest, AShortNextSegmentAveragesTheJoin)
{
    m_Line->alignment = 1;
    const std::vector<LineVertex> vertices = Build({Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(4, 0.2f, 0), Vector3f(0, 0.2f, 0)});
    ASSERT_EQ(vertices.size(), 8u);
    EXPECT_NEAR(vertices[2].position.x, 4.5f, 1e-3f);
    EXPECT_NEAR(vertices[2].position.y, 0.0f, 1e-3f);
    EXPECT_NEAR(vertices[3].position.x, 3.5f, 1e-3f);
    EXPECT_NEAR(vertices[3].position.y, 0.0f, 1e-3f);
}

TEST_F(LineStripGeometryTest, ALineOfNoLengthHasFiniteCoordinates)
{
    m_Line->textureMode = 1;
    m_Line->numCapVertices = 2;
    for (const LineVertex& vertex : Build({Vector3f(1, 1, -3), Vector3f(1, 1, -3)}))
    {
        EXPECT_EQ(vertex.u, 0.0f);
        EXPECT_TRUE(std::isfinite(vertex.position.x) && std::isfinite(vertex.position.y) && std::isfinite(vertex.position.z));
    }
}

// Facing the viewer, in front of it and behind: the start cap's rim lies
// behind the start point and the end cap's beyond the end point, half a
// width out at its middle.
TEST_F(LineStripGeometryTest, BothCapsOfAViewFacingStripBulgeOutward)
{
    m_Line->numCapVertices = 3;
    m_Line->alignment = 0;
    for (float z : {-5.0f, 5.0f})
    {
        const std::vector<LineVertex> vertices = Build({Vector3f(-1, 0.5f, z), Vector3f(1, 0.5f, z)});
        // Five rim and five centre vertices each side of the two end pairs.
        ASSERT_EQ(vertices.size(), 24u);
        float startReach = 0.0f, endReach = 0.0f;
        for (size_t i = 0; i < 10; ++i)
        {
            EXPECT_LE(vertices[i].position.x, -1.0f + 1e-5f) << z << " " << i;
            startReach = std::max(startReach, -1.0f - vertices[i].position.x);
        }
        for (size_t i = 14; i < 24; ++i)
        {
            EXPECT_GE(vertices[i].position.x, 1.0f - 1e-5f) << z << " " << i;
            endReach = std::max(endReach, vertices[i].position.x - 1.0f);
        }
        EXPECT_NEAR(startReach, 0.5f, 1e-4f) << z;
        EXPECT_NEAR(endReach, 0.5f, 1e-4f) << z;
    }
}
} // namespace
