/*
 * Runs a table of float rectangles through RectfToViewport and compares the four integers,
 * covering halves, negative positions, and values far beyond the int32 range.
 */
#include "Runtime/Geometry/Viewport.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/Geometry/Rectf.h"

namespace
{
struct ViewportCase
{
    Rectf rect;
    // In the order x, y, width, height. The size follows from the rounded edges: x 0.4 with width
    // 0.2 has edges 0 and 1, so width 1, while y 0.6 with height 0.2 has both edges at 1, so
    // height 0.
    int32_t expected[4];
};

// Half-up edges with the width between them; far-out rectangles clamp instead
// of converting out of range.
const ViewportCase kViewportCases[] = {
    {Rectf(0.5f, 0.5f, 10.0f, 10.0f), {1, 1, 10, 10}},
    {Rectf(-0.5f, 0.0f, 1.0f, 1.0f), {0, 0, 1, 1}},
    {Rectf(0.0f, 0.0f, 640.0f, 1136.0f), {0, 0, 640, 1136}},
    {Rectf(-10.0f, -3.6f, 20.0f, 5.0f), {-10, -4, 20, 5}},
    {Rectf(0.4f, 0.6f, 0.2f, 0.2f), {0, 1, 1, 0}},
    {Rectf(-1e12f, -1e12f, 10.0f, 10.0f), {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
    {Rectf(1e12f, 1e12f, 10.0f, 10.0f), {INT32_MAX, INT32_MAX, 0, 0}},
    {Rectf(0.0f, 0.0f, 1e12f, -1e12f), {0, 0, INT32_MAX, 0}},
};

TEST(ViewportTest, RectfToViewportTakesEdgesHalfUpAndClampsFarOutRects)
{
    for (const ViewportCase& c : kViewportCases)
    {
        int32_t viewport[4] = {};
        RectfToViewport(c.rect, viewport);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(viewport[i], c.expected[i])
                << c.rect.x << "," << c.rect.y << "," << c.rect.width << "," << c.rect.height << " [" << i << "]";
    }
}
} // namespace
