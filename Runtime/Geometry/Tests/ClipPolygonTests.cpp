// The 8-bit polygon clip: rotation of an unclipped polygon, nothing kept, the
// square's cut, and the refusals.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Geometry/ClipPolygon.h"

namespace
{
// The outcome of one clip, with both vertex lists cut to the counts the function reported.
struct ClipPolygonResult
{
    bool remains;
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> cuts; // after the one already present
};

ClipPolygonResult ClipAgainst(const std::vector<Vector3f>& polygon, const Vector3f& normal, float distance)
{
    Plane plane;
    plane.normal = normal;
    plane.distance = distance;
    // The buffers are sized from the input: twice the vertices plus one for the result, and one
    // cut per vertex plus the entry already there.
    std::vector<Vector3f> out(2 * polygon.size() + 1);
    std::vector<Vector3f> cuts(polygon.size() + 1);
    // Stands for a cut left by an earlier clip. With cutCount starting at 1, new cuts have to be
    // appended behind it and leave it unchanged.
    cuts[0] = Vector3f(9, 9, 9);
    // An arbitrary non-zero start, so an empty result shows that the function wrote the count
    // itself.
    uint8_t outCount = 77;
    uint8_t cutCount = 1;
    const bool remains =
        ClipPolygonAgainstPlane(static_cast<int32_t>(polygon.size()), polygon.data(), plane, outCount, out.data(), cutCount, cuts.data());
    EXPECT_EQ(cuts[0], Vector3f(9, 9, 9));
    out.resize(outCount);
    cuts.resize(cutCount);
    cuts.erase(cuts.begin());
    return {remains, out, cuts};
}

const std::vector<Vector3f> kClipTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
} // namespace

TEST(ClipPolygonAgainstPlane, Cases)
{
    // Wholly kept: the same triangle starting at vertex 1.
    const ClipPolygonResult kept = ClipAgainst(kClipTriangle, Vector3f(0, 0, 1), 0.0f);
    // The triangle lies in the plane itself, at distance 0, and still counts as kept.
    EXPECT_TRUE(kept.remains);
    EXPECT_EQ(kept.vertices, (std::vector<Vector3f>{kClipTriangle[1], kClipTriangle[2], kClipTriangle[0]}));
    EXPECT_TRUE(kept.cuts.empty());

    // Each vertex gives 0 - 1 = -1, so the whole triangle is behind.
    const ClipPolygonResult behind = ClipAgainst(kClipTriangle, Vector3f(0, 0, 1), -1.0f);
    EXPECT_FALSE(behind.remains);
    EXPECT_TRUE(behind.vertices.empty());
    EXPECT_TRUE(behind.cuts.empty());

    const std::vector<Vector3f> square = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const ClipPolygonResult cut = ClipAgainst(square, Vector3f(1, 0, 0), 0.0f);
    EXPECT_TRUE(cut.remains);
    // Keeps x >= 0. Vertices 0 and 3 go, and the edges 0-1 and 2-3 are cut at (0, -1, 0) and (0,
    // 1, 0), which appear among the vertices and as cuts.
    EXPECT_EQ(cut.vertices, (std::vector<Vector3f>{{0, -1, 0}, {1, -1, 0}, {1, 1, 0}, {0, 1, 0}}));
    EXPECT_EQ(cut.cuts, (std::vector<Vector3f>{{0, -1, 0}, {0, 1, 0}}));

    // Two vertices, or more than the 8-bit counts can hold, give nothing.
    EXPECT_FALSE(ClipAgainst({{0, 0, 0}, {1, 0, 0}}, Vector3f(0, 0, 1), 0.0f).remains);
    std::vector<Vector3f> many;
    // The points follow a parabola in z = 0, a plane the first case shows to be kept, so only
    // their number can lead to the refusal.
    for (int i = 0; i < 128; ++i)
        many.emplace_back(static_cast<float>(i), static_cast<float>(i * i), 0.0f);
    const ClipPolygonResult tooMany = ClipAgainst(many, Vector3f(0, 0, 1), 0.0f);
    EXPECT_FALSE(tooMany.remains);
    EXPECT_TRUE(tooMany.vertices.empty());
}
