// Sprite outlines: traced shapes with their holes, thresholds and growth, the
// polygon sprite's mesh boundary, unreadable textures and refused rectangles,
// and the pixel read behind them.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Meshes/SpriteOutline.h"
#include "Runtime/Meshes/Tests/MeshTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
const bool s_SpriteOutlineTestEnvironment = (InstallTestEnvironmentOnce<MeshClassesEnvironment>(), true);

using AlphaAt = std::function<uint8_t(int x, int y)>;

// What the 2D polygon collider asks for.
constexpr int kColliderTolerance = 200;
// A lower detail simplifies more: the ring test passes 1.0 to get the contour as traced and uses
// this value for the collider's version.
constexpr float kColliderDetail = 0.25f;

// Uses the shoelace formula, summing the cross product of successive points and halving it. For
// the square (0,0), (2,0), (2,2), (0,2) the terms are 0, 4, 4 and 0, so the area is 4. The
// absolute value makes the winding irrelevant, which lets outer paths and holes share the
// function, and an empty path gives 0.
float PathArea(const SpriteOutlinePath& path)
{
    double area = 0.0;
    for (size_t i = 0; i < path.size(); ++i)
    {
        const Vector2f& a = path[i];
        // The modulo joins the last point to the first, as paths do not repeat their starting
        // point.
        const Vector2f& b = path[(i + 1) % path.size()];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
    }
    return static_cast<float>(std::fabs(area) * 0.5);
}

// Builds textures from an alpha function and sprites over them, and keeps the objects it made
// until the test ends. Tests receive references and must not destroy these objects themselves.
class SpriteOutlineTest : public MeshTestBase
{
protected:
    ~SpriteOutlineTest() override
    {
        // Reverse order of creation: MakeSprite needs an existing texture, so a sprite always
        // comes later in the list and is destroyed before the texture it refers to.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroySingleObject(*it);
    }
    Texture2D& MakeTexture(int w, int h, const AlphaAt& alpha)
    {
        Texture2D* texture = NewTestObject<Texture2D>();
        m_Objects.push_back(texture);
        texture->InitTexture(w, h, kTexFormatRGBA32, 0);
        // Pixels are laid out row by row, with (x, y) at y * w + x. The cast comes before the
        // multiplication so that the product is computed as size_t.
        std::vector<ColorRGBA32> pixels(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[static_cast<size_t>(y) * w + x] = ColorRGBA32(255, 255, 255, alpha(x, y));
        texture->SetPixels32(0, pixels.data(), static_cast<int32_t>(pixels.size()));
        return *texture;
    }
    // A sprite over the whole texture, pivot at its centre.
    Sprite& MakeSprite(Texture2D& texture, float ppu = 100.0f)
    {
        Sprite* sprite = NewTestObject<Sprite>();
        m_Objects.push_back(sprite);
        sprite->SetName("outlined");
        // The sprite refers to its texture by instance ID, not by pointer, so the texture has to
        // stay alive until the outline has been generated.
        sprite->GetRenderData().texture.instanceID = texture.GetInstanceID();
        Rectf rect;
        rect.width = static_cast<float>(texture.GetDataWidth());
        rect.height = static_cast<float>(texture.GetDataHeight());
        sprite->SetRect(rect);
        sprite->SetPixelsToUnits(ppu);
        return *sprite;
    }
    // Runs the outline with the collider's tolerance and detail. Tests that need another detail,
    // or an output list that already has content, call GenerateOutline themselves.
    SpriteOutlinePaths Outline(Sprite& sprite, bool holes = true)
    {
        SpriteOutlinePaths paths;
        sprite.GenerateOutline(kColliderTolerance, holes, paths, 0, kColliderDetail);
        return paths;
    }

private:
    std::vector<Object*> m_Objects;
};

AlphaAt Opaque()
{
    return [](int, int) -> uint8_t { return 255; };
}

// Opaque but for a transparent square of side `hole` in the middle of a
// square of side `size`.
AlphaAt SquareWithHole(int size, int hole)
{
    // The sizes are captured by value because the lambda outlives this call. For size 16 and hole
    // 8, from is 4 and the transparent columns and rows are 4 to 11; for hole 4 they are 6 to 9.
    return [size, hole](int x, int y) -> uint8_t
    {
        const int from = (size - hole) / 2;
        const bool inHole = x >= from && x < from + hole && y >= from && y < from + hole;
        return inHole ? 0 : 255;
    };
}

TEST_F(SpriteOutlineTest, AnOpaque8x8SpriteGivesItsFourCornersInUnits)
{
    Sprite& sprite = MakeSprite(MakeTexture(8, 8, Opaque()));
    // Half of 8 pixels at 100 pixels per unit is 0.04, so the corners lie at plus and minus 0.04
    // about the centre pivot. The growth does not push them past the sprite's rectangle.
    const SpriteOutlinePaths paths = Outline(sprite);
    ASSERT_EQ(paths.size(), 1u);
    std::vector<std::pair<float, float>> points;
    for (const Vector2f& p : paths[0])
        points.emplace_back(p.x, p.y);
    // Sorting makes the comparison independent of the corner the trace starts from and of its
    // direction.
    std::sort(points.begin(), points.end());
    const std::vector<std::pair<float, float>> expected = {{-0.04f, -0.04f}, {-0.04f, 0.04f}, {0.04f, -0.04f}, {0.04f, 0.04f}};
    ASSERT_EQ(points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(points[i].first, expected[i].first, 1e-6f) << i;
        EXPECT_NEAR(points[i].second, expected[i].second, 1e-6f) << i;
    }
}

// The path count for shapes that show the threshold, the growth by one
// pixel, and the hole rules.
TEST_F(SpriteOutlineTest, ShapesGiveTheirOuterPathsAndHoles)
{
    struct Row
    {
        const char* name;
        int size;
        AlphaAt alpha;
        bool holes;
        size_t paths;
    };
    // The first two rows pin the threshold: alpha must be greater than 200, not equal to it. In
    // the hole rows the growth takes one pixel from each side, so an 8x8 hole still has 6x6 pixels
    // and gets a path, while a 4x4 hole is down to 2x2 and gets none.
    const Row rows[] = {
        {"alpha equal to the tolerance is transparent", 8, [](int, int) -> uint8_t { return 200; }, true, 0},
        {"alpha one above the tolerance is solid", 8, [](int, int) -> uint8_t { return 201; }, true, 1},
        {"fully transparent", 8, [](int, int) -> uint8_t { return 0; }, true, 0},
        {"an 8x8 hole in 16x16 with holes", 16, SquareWithHole(16, 8), true, 2},
        {"an 8x8 hole in 16x16 without holes", 16, SquareWithHole(16, 8), false, 1},
        {"a 4x4 hole is closed by the growth", 16, SquareWithHole(16, 4), true, 1},
        {"one opaque pixel grows into a plus", 8, [](int x, int y) -> uint8_t { return x == 4 && y == 4 ? 255 : 0; }, true, 1},
    };
    for (const Row& row : rows)
    {
        LogCapture log;
        Sprite& sprite = MakeSprite(MakeTexture(row.size, row.size, row.alpha));
        const SpriteOutlinePaths paths = Outline(sprite, row.holes);
        EXPECT_EQ(paths.size(), row.paths) << row.name;
        // An empty result is a normal outcome for a transparent image, so even the rows that
        // expect 0 paths must stay silent.
        EXPECT_TRUE(LogCapture::Entries().empty()) << row.name;
    }
}

// The single pixel's plus of 5 pixels traces a corner contour of area 7,
// above the area of 4 below which contours are dropped.
TEST_F(SpriteOutlineTest, OnePixelGrowsToAPlusOfArea7)
{
    std::vector<ColorRGBA32> image(8 * 8, ColorRGBA32(0, 0, 0, 0));
    // Index 4 * 8 + 4 is pixel (4, 4), far enough from the border for the plus to fit whole.
    image[4 * 8 + 4].a = 255;
    std::vector<std::vector<Vector2f>> paths;
    std::vector<float> areas;
    OutlineTracer::Trace(image.data(), 8, 8, kColliderTolerance, true, 1, 1, 0.75f, 1.0f, paths, &areas);
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(areas.size(), 1u);
    // The plus covers 5 pixels, and the contour cuts diagonally across its four inner corners,
    // adding half a pixel at each: 5 + 4 * 0.5 = 7. Halves and whole numbers are exact in a float,
    // so equality is fine here.
    EXPECT_EQ(areas[0], 7.0f);
}

// A ring in 64x64 gives its outer path and its hole. Unsimplified, each
// follows its circle as traced within 2 %: the outer edge grown by the
// extrusion and the offset (R + 2), the hole's free corners one pixel further
// in and moved by the offset (r - 3). The collider's detail keeps both.
TEST_F(SpriteOutlineTest, ARingGivesItsOuterPathAndItsHole)
{
    const float outer = 28.0f, inner = 14.0f;
    const AlphaAt ring = [&](int x, int y) -> uint8_t
    {
        // Distances are taken from pixel centres, hence the 0.5, to the middle of the 64x64 image
        // at (32, 32).
        const float dx = static_cast<float>(x) + 0.5f - 32.0f, dy = static_cast<float>(y) + 0.5f - 32.0f;
        const float r = std::sqrt(dx * dx + dy * dy);
        return r <= outer && r >= inner ? 255 : 0;
    };
    // At 1 pixel per unit the path coordinates are in pixels, so the areas below compare directly
    // with radii given in pixels.
    Sprite& sprite = MakeSprite(MakeTexture(64, 64, ring), 1.0f);
    EXPECT_EQ(Outline(sprite).size(), 2u);
    SpriteOutlinePaths paths;
    sprite.GenerateOutline(kColliderTolerance, true, paths, 0, 1.0f);
    ASSERT_EQ(paths.size(), 2u);
    const float pi = 3.14159265f;
    // The outer path comes first and the hole second. The expected areas are pi * 30 * 30, about
    // 2827, and pi * 11 * 11, about 380. Dividing by them turns the 0.02 into a relative tolerance
    // for both.
    EXPECT_NEAR(PathArea(paths[0]) / (pi * (outer + 2.0f) * (outer + 2.0f)), 1.0f, 0.02f) << PathArea(paths[0]);
    EXPECT_NEAR(PathArea(paths[1]) / (pi * (inner - 3.0f) * (inner - 3.0f)), 1.0f, 0.02f) << PathArea(paths[1]);
}

TEST_F(SpriteOutlineTest, APolygonSpriteGivesItsMeshBoundary)
{
    // This sprite is not put in m_Objects, so the test destroys it itself at its end. It has no
    // texture: with the polygon flag set, the outline has to come from the mesh.
    Sprite* sprite = NewTestObject<Sprite>();
    sprite->SetIsPolygon(true);
    SharedSpriteRenderData& data = sprite->GetRenderData().GetShared();
    data.vertices.resize(4);
    const float xs[] = {-0.5f, 0.5f, -0.5f, 0.5f};
    const float ys[] = {-0.25f, -0.25f, 0.25f, 0.25f};
    for (int i = 0; i < 4; ++i)
        data.vertices[i].pos = Vector3f(xs[i], ys[i], 0.0f);
    // The triangles (0, 2, 1) and (1, 2, 3) share the edge between vertices 1 and 2. That inner
    // diagonal must not appear in the outline, which leaves the four sides 0-2, 2-3, 3-1 and 1-0.
    const uint16_t indices[] = {0, 2, 1, 1, 2, 3};
    data.indices.assign(indices, indices + 6);

    SpriteOutlinePaths paths;
    // Three paths already in the output show that the result replaces the old content and is not
    // appended to it.
    paths.resize(3);
    sprite->GenerateOutline(kColliderTolerance, true, paths, 0, kColliderDetail);
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(paths[0].size(), 4u);
    // A chain around the quad: every step moves along one side.
    for (size_t i = 0; i < 4; ++i)
    {
        const Vector2f& a = paths[0][i];
        const Vector2f& b = paths[0][(i + 1) % 4];
        // Exactly one coordinate may stay the same between neighbours. The diagonal would change
        // both and a repeated point neither, so either one fails.
        EXPECT_TRUE((a.x == b.x) != (a.y == b.y)) << i;
        EXPECT_EQ(std::fabs(a.x), 0.5f);
        EXPECT_EQ(std::fabs(a.y), 0.25f);
    }
    EXPECT_EQ(data.GetRefCount(), 1) << "the extra reference is released";
    DestroySingleObject(sprite);
}

TEST_F(SpriteOutlineTest, AnUnreadableTextureLogsOnceAndGivesNoPaths)
{
    LogCapture log;
    Texture2D& texture = MakeTexture(8, 8, Opaque());
    // Applying with true as the second argument drops the texture's readable pixel data, which the
    // assertion below confirms before the outline is tried.
    texture.Apply(false, true);
    ASSERT_EQ(texture.GetTextureData(), nullptr);
    Sprite& sprite = MakeSprite(texture);
    EXPECT_TRUE(Outline(sprite).empty());
    EXPECT_EQ(LogCapture::Count(
                  "Sprite outline generation failed - could not read texture pixel data. Did you forget to make the texture readable?"),
              1);
}

// Rectangles outside the texture or of no size: no paths and no message.
TEST_F(SpriteOutlineTest, RefusedRectanglesGiveNothing)
{
    struct Row
    {
        const char* name;
        Rectf rect;
        bool outside;
    };
    // The right edge has one pixel of slack: a width of 9 on the 8-pixel texture is clamped and
    // still traced, while 10 is refused. The left edge has none at this distance, since a start at
    // -1 is refused.
    const Row rows[] = {
        {"width 0", {0.0f, 0.0f, 0.0f, 8.0f}, true},
        {"negative height", {2.0f, 2.0f, 4.0f, -3.0f}, true},
        {"left of the texture", {-1.0f, 0.0f, 4.0f, 4.0f}, true},
        {"two pixels past the right edge", {0.0f, 0.0f, 10.0f, 8.0f}, true},
        {"one pixel past the right edge is clamped", {0.0f, 0.0f, 9.0f, 8.0f}, false},
    };
    Texture2D& texture = MakeTexture(8, 8, Opaque());
    for (const Row& row : rows)
    {
        LogCapture log;
        SpriteOutlinePaths paths;
        // The return value is true when the rectangle is refused, not when the call succeeds, so a
        // refused row expects true together with an empty path list.
        const bool outside = GenerateOutlineFromTexture(texture.GetInstanceID(), row.rect, Vector2f(0.0f, 0.0f), kColliderTolerance, true,
                                                        0, 1, false, 100.0f, kColliderDetail, paths);
        EXPECT_EQ(outside, row.outside) << row.name;
        EXPECT_EQ(paths.empty(), row.outside) << row.name;
        EXPECT_TRUE(LogCapture::Entries().empty()) << row.name;
    }
}

TEST_F(SpriteOutlineTest, GetPixels32ChecksTheBufferSize)
{
    LogCapture log;
    // The alpha equals the pixel's index, 0 to 63, so a swapped axis or a shifted row in the read
    // would show up as a wrong value.
    Texture2D& texture = MakeTexture(8, 8, [](int x, int y) -> uint8_t { return static_cast<uint8_t>(x + 8 * y); });
    std::vector<ColorRGBA32> pixels(64);
    // The size is a count of pixels, not bytes: 63 is one short of 8 x 8 and is refused with a
    // message, and 64 is just enough.
    EXPECT_FALSE(texture.GetPixels32(0, pixels.data(), 63));
    EXPECT_EQ(LogCapture::Count("GetPixels32 failed: insufficent pixel buffer size (63), must be at least 8 x 8"), 1);
    ASSERT_TRUE(texture.GetPixels32(0, pixels.data(), 64));
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(pixels[i].a, i) << i;
}

// Simplification never cuts into the solid pixels: every opaque pixel's
// centre stays inside the traced outer path of a notched shape.
TEST_F(SpriteOutlineTest, SimplifiedOutlinesKeepEverySolidPixel)
{
    // The notch removes columns 11 to 21 from row 21 upwards. The diagonal removes the 36 pixels
    // at the corner with x + y below 8, leaving a staircase that simplification will want to
    // straighten.
    const AlphaAt notched = [](int x, int y) -> uint8_t
    {
        const bool notch = x > 10 && x < 22 && y > 20;
        const bool diagonal = x + y < 8;
        return notch || diagonal ? 0 : 255;
    };
    Sprite& sprite = MakeSprite(MakeTexture(32, 32, notched), 1.0f);
    const SpriteOutlinePaths paths = Outline(sprite);
    ASSERT_EQ(paths.size(), 1u);
    // Confirms that points really were removed; otherwise the containment check below would say
    // nothing about simplification.
    EXPECT_LT(paths[0].size(), 32u);
    const SpriteOutlinePath& path = paths[0];
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            if (notched(x, y) == 0)
                continue;
            // Sprite units about the centre pivot.
            const float px = static_cast<float>(x) + 0.5f - 16.0f, py = static_cast<float>(y) + 0.5f - 16.0f;
            bool inside = false;
            // Even-odd test: a ray runs from the pixel centre towards larger x, and each edge it
            // crosses flips the result. With sides at -16 and 16, a centre at -15.5 crosses just
            // the right one and counts as inside. j trails i and starts at the last point, which
            // closes the path. The first condition skips horizontal edges, so the division cannot
            // be by zero.
            for (size_t i = 0, j = path.size() - 1; i < path.size(); j = i++)
                if ((path[i].y > py) != (path[j].y > py) &&
                    px < (path[j].x - path[i].x) * (py - path[i].y) / (path[j].y - path[i].y) + path[i].x)
                    inside = !inside;
            EXPECT_TRUE(inside) << x << ", " << y;
        }
}
} // namespace
