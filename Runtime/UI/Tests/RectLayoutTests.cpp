/*
 * Checks the layout arithmetic on plain rectangles and values, without game objects. A table of
 * cases drives the forward direction, from a parent rectangle and a layout to the rectangle in the
 * parent, its pivot point and the rectangle seen from that pivot. Two more tests take the inverse
 * direction, from a local position to an anchored position and from a wanted size to a size delta,
 * and feed the result forward again to see it land where asked. The last test fixes how far a
 * value may drift before it counts as changed.
 */
#include "Runtime/UI/RectLayout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/UI/Tests/Common/MakeLayout.h"
#include "Runtime/UI/Tests/Common/RectfPrinter.h"

namespace
{
using UI::RectLayout;

// A parent whose pivot sits in the middle of a 100 x 100 rectangle.
constexpr Rectf kCentredParent(-50, -50, 100, 100);

// One layout and its three expected results. In the horizontal band case the anchors span 50 to
// 150 of the 200 wide parent, the width is 100 - 10 = 90, and centring it on 100 puts the left
// edge at 55.
struct LayoutCase
{
    const char* name;
    Rectf parent;
    RectLayout layout;
    Rectf rectInParent;
    // In the parent's space, the rectangle's corner plus its size times the pivot: 25 + 20 * 1 =
    // 45 in the upper-right case.
    Vector2f pivotPosition;
    // The same rectangle with the pivot as origin, so rectInParent minus pivotPosition: 55 - 100 =
    // -45 for the band.
    Rectf ownRect;
};

// Every expectation below is worked out by hand from the anchors, pivot, size
// delta and anchored position.
const LayoutCase kLayoutCases[] = {
    {"defaults in a centred parent", kCentredParent, RectLayout(), {-50, -50, 100, 100}, {0, 0}, {-50, -50, 100, 100}},
    {"defaults without a parent rectangle", Rectf(), RectLayout(), {-50, -50, 100, 100}, {0, 0}, {-50, -50, 100, 100}},
    {"stretched over the parent",
     kCentredParent,
     Layout({0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}),
     {-50, -50, 100, 100},
     {0, 0},
     {-50, -50, 100, 100}},
    {"stretched with a margin",
     kCentredParent,
     Layout({0, 0}, {1, 1}, {0, 0}, {-20, -20}, {0.5f, 0.5f}),
     {-40, -40, 80, 80},
     {0, 0},
     {-40, -40, 80, 80}},
    {"lower-left anchor and pivot",
     kCentredParent,
     Layout({0, 0}, {0, 0}, {10, 20}, {30, 40}, {0, 0}),
     {-40, -30, 30, 40},
     {-40, -30},
     {0, 0, 30, 40}},
    {"upper-right anchor and pivot",
     kCentredParent,
     Layout({1, 1}, {1, 1}, {-5, -5}, {20, 10}, {1, 1}),
     {25, 35, 20, 10},
     {45, 45},
     {-20, -10, 20, 10}},
    {"horizontal band in a parent pivoted at its corner",
     Rectf(0, 0, 200, 100),
     Layout({0.25f, 0}, {0.75f, 1}, {0, 0}, {-10, 0}, {0.5f, 0.5f}),
     {55, 0, 90, 100},
     {100, 50},
     {-45, -50, 90, 100}},
    {"offset pivot moves the rectangle, not the point",
     kCentredParent,
     Layout({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {0.25f, 1}),
     {-25, -100, 100, 100},
     {0, 0},
     {-25, -100, 100, 100}},
};

TEST(RectLayout, RectanglesMatchHandComputedValues)
{
    for (const LayoutCase& c : kLayoutCases)
    {
        SCOPED_TRACE(c.name);
        const Rectf inParent = UI::CalculateRectInParent(c.parent, c.layout);
        EXPECT_EQ(inParent, c.rectInParent);
        const Vector2f pivot = UI::GetPivotPositionInParent(inParent, c.layout.pivot);
        EXPECT_FLOAT_EQ(pivot.x, c.pivotPosition.x);
        EXPECT_FLOAT_EQ(pivot.y, c.pivotPosition.y);
        EXPECT_EQ(UI::GetRectAroundPivot(inParent, c.layout.pivot), c.ownRect);
    }
}

// The anchored position shifts by the distance between the wanted position and the current pivot.
// In the corner case the pivot sits at (-50 + 10, -50 + 20) = (-40, -30), so moving it to (0, 0)
// adds (40, 30) to (10, 20) and gives (50, 50).
TEST(RectLayout, AnchoredPositionTakesOverALocalPosition)
{
    struct Case
    {
        const char* name;
        RectLayout layout;
        Vector2f localPosition;
        Vector2f anchoredPosition;
    };
    const Case cases[] = {
        {"defaults moved right", RectLayout(), {10, 0}, {10, 0}},
        {"an offset is kept relative", Layout({0.5f, 0.5f}, {0.5f, 0.5f}, {5, -5}, {100, 100}, {0.5f, 0.5f}), {10, 10}, {10, 10}},
        {"corner anchor", Layout({0, 0}, {0, 0}, {10, 20}, {30, 40}, {0, 0}), {0, 0}, {50, 50}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Rectf inParent = UI::CalculateRectInParent(kCentredParent, c.layout);
        const Vector2f anchored = UI::GetAnchoredPositionForLocalPosition(inParent, c.layout, c.localPosition);
        EXPECT_EQ(anchored, c.anchoredPosition);

        // Laid out again, the pivot lands on the written position.
        RectLayout moved = c.layout;
        moved.anchoredPosition = anchored;
        EXPECT_EQ(UI::GetPivotPositionInParent(UI::CalculateRectInParent(kCentredParent, moved), moved.pivot), c.localPosition);
    }
}

TEST(RectLayout, SizeDeltaRestoresAKeptSize)
{
    // Stretched with a margin of 20 the rectangle is 80 wide; a kept size of 100
    // cancels the margin, and of 30 x 60 shrinks it further.
    const RectLayout layout = Layout({0, 0}, {1, 1}, {0, 0}, {-20, -20}, {0.5f, 0.5f});
    const Rectf inParent = UI::CalculateRectInParent(kCentredParent, layout);
    EXPECT_EQ(UI::GetSizeDeltaForSize(inParent, layout.sizeDelta, {100, 100}), Vector2f(0, 0));
    // The old delta plus the missing size: -20 + (30 - 80) = -70 and -20 + (60 - 80) = -40.
    EXPECT_EQ(UI::GetSizeDeltaForSize(inParent, layout.sizeDelta, {30, 60}), Vector2f(-70, -40));

    RectLayout restored = layout;
    restored.sizeDelta = UI::GetSizeDeltaForSize(inParent, layout.sizeDelta, {30, 60});
    const Rectf after = UI::CalculateRectInParent(kCentredParent, restored);
    EXPECT_EQ(after.width, 30);
    EXPECT_EQ(after.height, 60);
}

// The target is recomputed each round and lies above the value, so each step climbs by one
// representable float. From 0.5 a step is 2^-24, and ten steps come to about 6e-7.
float StepsAway(float value, int steps)
{
    for (int i = 0; i < steps; ++i)
        value = std::nextafter(value, 2.0f * std::fabs(value) + 1.0f);
    return value;
}

// Ten steps still count as equal and eleven do not, and one differing component is enough. The
// zeros match although their bit patterns differ, while the tiny pair on either side of zero does
// not, however small the gap.
TEST(RectLayout, SettersIgnoreChangesWithinTenUnitsInTheLastPlace)
{
    struct Case
    {
        const char* name;
        Vector2f stored;
        Vector2f value;
        bool unchanged;
    };
    const Case cases[] = {
        {"identical", {0.5f, 0.5f}, {0.5f, 0.5f}, true},
        {"ten steps on x", {0.5f, 0.5f}, {StepsAway(0.5f, 10), 0.5f}, true},
        {"eleven steps on y", {0.5f, 0.5f}, {0.5f, StepsAway(0.5f, 11)}, false},
        {"positive and negative zero", {0.0f, -0.0f}, {-0.0f, 0.0f}, true},
        {"tiny values of opposite sign", {1e-45f, 0}, {-1e-45f, 0}, false},
        {"a plain change", {100, 100}, {100, 101}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UI::IsLayoutValueUnchanged(c.stored, c.value), c.unchanged);
    }
}
} // namespace
