// The line builder: vertex counts for every corner and cap setting, texture
// coordinates in both modes, miters that keep straight lines and U-turns
// plain, directions of coincident points, and the fast trigonometry.
#include <cmath>
#include <cstdint>
#include <iterator>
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

// The builder's every byte for a table of styles over two lines with repeated
// points and U-turns, as first recorded: its speed-ups must not move a bit.
// A line of 24 points on a coarse grid: repeats, U-turns and sharp turns,
// on both sides of z = 0.
std::vector<Vector3f> TableLine(int variant)
{
    std::vector<Vector3f> points;
    for (int i = 0; i < 24; ++i)
    {
        const int a = (i * 7 + variant * 3) % 11, b = (i * 5 + variant) % 9;
        points.emplace_back(static_cast<float>(i) * 0.5f + static_cast<float>(a % 3) * 0.25f, static_cast<float>(b) * 0.375f - 1.5f,
                            variant % 2 == 0 ? 4.0f : static_cast<float>(a) * 0.5f - 2.0f);
        if (i % 7 == 3)
            points.push_back(points.back());
        if (i % 9 == 5 && i > 0)
            points.push_back(points[points.size() - 2]);
    }
    return points;
}

uint64_t HashBytes(const void* data, size_t size)
{
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
    return hash;
}

// Style: corner and cap vertices, alignment, texture mode, and whether the
// width curve, the gradient (blended or fixed) and the matrices are plain.
struct TableStyle
{
    int corner, cap, alignment, textureMode;
    bool curve;
    int gradient;
    bool matrices;
};

uint64_t HashTableLine(const TableStyle& style, int variant)
{
    LineParameters* line = new LineParameters(MemLabel::Geometry);
    line->ResetToDefaults();
    line->numCornerVertices = style.corner;
    line->numCapVertices = style.cap;
    line->alignment = style.alignment;
    line->textureMode = style.textureMode;
    line->widthMultiplier = 0.75f;
    if (style.curve)
    {
        const AnimationCurve::Keyframe keys[3] = {AnimationCurve::Keyframe(0.0f, 1.0f), AnimationCurve::Keyframe(0.4f, 0.25f),
                                                  AnimationCurve::Keyframe(1.0f, 0.5f)};
        line->widthCurve.Assign(keys, keys + 3);
    }
    if (style.gradient != 0)
    {
        const GradientColorKey colors[3] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 1, 0, 1), 0.5f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
        const GradientAlphaKey alphas[2] = {{1.0f, 0.0f}, {0.25f, 1.0f}};
        line->colorGradient.SetColorKeys(colors, 3);
        line->colorGradient.SetAlphaKeys(alphas, 2);
        line->colorGradient.SetMode(style.gradient == 2 ? 1 : 0);
    }
    Matrix4x4f lineSpace, worldSpace;
    lineSpace.SetIdentity();
    worldSpace.SetIdentity();
    if (style.matrices)
    {
        lineSpace.SetTranslate(Vector3f(0.5f, -0.25f, 6.0f));
        lineSpace.Get(0, 1) = 0.25f;
        InvertMatrix4x4_General3D(lineSpace, worldSpace);
    }
    const std::vector<Vector3f> points = TableLine(variant);
    std::vector<LineVertex> vertices(LineGeometryVertexCount(points.size(), style.corner, style.cap));
    const size_t written = BuildLineGeometry(vertices.data(), *line, lineSpace, worldSpace, points.data(), points.size());
    line->Release();
    return written == vertices.size() ? HashBytes(vertices.data(), vertices.size() * sizeof(LineVertex)) : 0;
}

const TableStyle kTableStyles[] = {
    {0, 0, 0, 0, false, 0, false}, {0, 0, 1, 1, true, 1, true},  {2, 3, 0, 0, true, 1, false}, {2, 3, 1, 0, false, 2, true},
    {1, 1, 0, 1, true, 2, true},   {5, 0, 1, 1, true, 1, false}, {0, 4, 0, 0, false, 1, true}, {3, 2, 0, 1, false, 0, true},
};

const uint64_t kTableHashes[][2] = {
    {0x0c0d608eee04663full, 0x856cbb2db87d6e8bull}, {0xf5246f3d0dcf7df6ull, 0x2ac5c1908157c5c2ull},
    {0xbf1de74bb04645e0ull, 0xd92cc77c7dc4a0e1ull}, {0xbb9c2856869429b4ull, 0x0ea144ddca0cb5e6ull},
    {0xb63850106eeece03ull, 0xbc70f6d4ec13bb2dull}, {0xe050f0929e09ab4dull, 0xd8646b763bd781bfull},
    {0x8f69c96757fe1bacull, 0x839e924363ea0af5ull}, {0x5b71c0f89fb72aa9ull, 0xfe9d7a173f40b90full},
};

TEST(LineGeometryBytesTest, ATableOfStylesKeepsItsRecordedBytes)
{
    static_assert(std::size(kTableStyles) == std::size(kTableHashes));
    for (size_t row = 0; row < std::size(kTableStyles); ++row)
        for (int variant = 0; variant < 2; ++variant)
            EXPECT_EQ(HashTableLine(kTableStyles[row], variant), kTableHashes[row][variant]) << "style " << row << ", line " << variant;
}
} // namespace
