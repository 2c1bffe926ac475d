/*
 * Exercises rect transforms on live game objects: layout under different parents, reparenting,
 * messages, resets, awaking and destruction. Tests build a small hierarchy, change one thing and
 * compare the rectangle, local position and anchored position with numbers worked out by hand.
 * Messages are read from the shared heard list, which the fixture empties before each test and
 * which tests clear again once their own setup is done. Fakes for the sprite source and the
 * scripting calls replace global services while they are in scope.
 */
#include "Runtime/UI/RectTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Serialize/FieldRenames.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformMerge.h"
#include "Runtime/UI/RectTransformServices.h"
#include "Runtime/UI/Tests/Common/RectTransformTestEnvironment.h"
#include "Runtime/UI/Tests/Common/MakeLayout.h"
#include "Runtime/UI/Tests/Common/RectfPrinter.h"

namespace
{
using UI::RectLayout;
using UI::RectTransform;

// What a child hears when the layout itself moves it. The value is compared whole, so a further
// flag would break the match.
constexpr uint32_t kMovedByLayout = kTransformPositionChanged | kTransformChangedByEngine;

// Each setter takes effect on its own, so the transform passes through intermediate layouts and
// may send messages for them. Tests that check messages clear the list after calling this.
void Apply(RectTransform& transform, const RectLayout& layout)
{
    transform.SetAnchorMin(layout.anchorMin);
    transform.SetAnchorMax(layout.anchorMax);
    transform.SetSizeDelta(layout.sizeDelta);
    transform.SetPivot(layout.pivot);
    transform.SetAnchoredPosition(layout.anchoredPosition);
}

// Leaves z out, because the layout does not write it.
void ExpectLocalXY(const Transform& transform, float x, float y)
{
    const Vector3f local = transform.GetLocalPosition();
    EXPECT_FLOAT_EQ(local.x, x);
    EXPECT_FLOAT_EQ(local.y, y);
}

// Tests that loop over cases make a UIObjects of their own for each case, so one case's hierarchy
// is gone before the next begins.
class RectTransformTest : public ::testing::Test
{
protected:
    void SetUp() override { GetHeardMessages().clear(); }
    UIObjects objects;
};

// The size delta and pivot are read only for a rect parent. The parent is a root with both anchors
// at one point, so its size delta is its size.
struct ParentSetup
{
    bool isRect;
    Vector2f sizeDelta;
    Vector2f pivot;
};

// The expected rectangle is measured from the child's own pivot, the local position in the
// parent's space. Negative sizes are kept, not clamped: over an empty parent rectangle a delta of
// -20 gives a width of 0 - 20 = -20, and the left edge is 0 - 0.5 * -20 = 10.
struct TransformLayoutCase
{
    const char* name;
    ParentSetup parent;
    RectLayout layout;
    Rectf rect;
    Vector2f localPosition;
};

constexpr ParentSetup kCentredParentSetup{true, {100, 100}, {0.5f, 0.5f}};  // rect (-50, -50, 100, 100)
constexpr ParentSetup kCornerPivotedParent{true, {200, 100}, {0.0f, 0.0f}}; // rect (0, 0, 200, 100)
constexpr ParentSetup kPlainParent{false, {}, {}};                          // no rectangle

// Hand-computed from the anchors, pivot, size delta and anchored position.
const TransformLayoutCase kTransformLayoutCases[] = {
    {"defaults", kCentredParentSetup, RectLayout(), {-50, -50, 100, 100}, {0, 0}},
    {"stretched over the parent", kCentredParentSetup, Layout({0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}), {-50, -50, 100, 100}, {0, 0}},
    {"stretched with a margin", kCentredParentSetup, Layout({0, 0}, {1, 1}, {0, 0}, {-20, -20}, {0.5f, 0.5f}), {-40, -40, 80, 80}, {0, 0}},
    {"lower-left anchor and pivot", kCentredParentSetup, Layout({0, 0}, {0, 0}, {10, 20}, {30, 40}, {0, 0}), {0, 0, 30, 40}, {-40, -30}},
    {"upper-right anchor and pivot", kCentredParentSetup, Layout({1, 1}, {1, 1}, {-5, -5}, {20, 10}, {1, 1}), {-20, -10, 20, 10}, {45, 45}},
    {"band in a parent pivoted at its corner",
     kCornerPivotedParent,
     Layout({0.25f, 0}, {0.75f, 1}, {0, 0}, {-10, 0}, {0.5f, 0.5f}),
     {-45, -50, 90, 100},
     {100, 50}},
    {"defaults under a plain transform", kPlainParent, RectLayout(), {-50, -50, 100, 100}, {0, 0}},
    {"stretched over a plain transform's empty rectangle",
     kPlainParent,
     Layout({0, 0}, {1, 1}, {0, 0}, {-20, -20}, {0.5f, 0.5f}),
     {10, 10, -20, -20},
     {0, 0}},
};

Transform& MakeParent(UIObjects& objects, const ParentSetup& setup)
{
    if (!setup.isRect)
        return objects.MakePlain("Parent");
    RectTransform& parent = objects.Make("Parent");
    parent.SetSizeDelta(setup.sizeDelta);
    parent.SetPivot(setup.pivot);
    return parent;
}

// The child gets its parent before its layout, so each setter works against the final parent
// rectangle.
TEST_F(RectTransformTest, LayoutsMatchHandComputedRectangles)
{
    for (const TransformLayoutCase& c : kTransformLayoutCases)
    {
        SCOPED_TRACE(c.name);
        UIObjects local;
        Transform& parent = MakeParent(local, c.parent);
        RectTransform& child = local.Make("Child", &parent);
        // The depth is the child's own; the layout only writes x and y.
        child.SetLocalPositionWithoutNotification(Vector3f(0, 0, 7));
        Apply(child, c.layout);
        EXPECT_EQ(child.GetRect(), c.rect);
        ExpectLocalXY(child, c.localPosition.x, c.localPosition.y);
        EXPECT_EQ(child.GetLocalPosition().z, 7);
        EXPECT_EQ(child.GetAnchoredPosition(), c.layout.anchoredPosition);
    }
}

TEST_F(RectTransformTest, LayoutsFollowAReparent)
{
    // Laid out as a root first, then moved under the parent with the local
    // values kept: the layout is redone under the new father.
    for (const TransformLayoutCase& c : kTransformLayoutCases)
    {
        SCOPED_TRACE(c.name);
        UIObjects local;
        Transform& parent = MakeParent(local, c.parent);
        RectTransform& child = local.Make("Child");
        Apply(child, c.layout);
        // Despite the mode's name, the local x and y may change here, because the anchored
        // position is what survives. The band case sits at (0, 0) as a root and moves to (100, 50)
        // under its parent.
        ASSERT_TRUE(child.SetParent(&parent, Transform::kLocalPositionStays));
        EXPECT_EQ(child.GetRect(), c.rect);
        ExpectLocalXY(child, c.localPosition.x, c.localPosition.y);
    }
}

// The kept size fixes the new size delta whatever the parent's pose: 100 - 200 = -100 and 100 - 50
// = 50. The anchored position is the world origin seen from the new parent: -300 when translated,
// -300 / 2 = -150 when scaled, and (-300, 0) turned back by a quarter, which is (0, 300), when
// rotated.
TEST_F(RectTransformTest, ReparentKeepingTheWorldPoseRestoresSizeAndWorldPosition)
{
    struct Case
    {
        const char* name;
        Vector3f position;
        Quaternionf rotation;
        Vector3f scale;
        Vector2f anchoredPosition;
    };
    // Sine and cosine of 45 degrees, the half angle that a quaternion stores for a quarter turn.
    const float s = std::sqrt(0.5f);
    // The new parent is 200 x 50 and sits at (300, 0, 0); the child, stretched
    // over a 100 x 100 parent at the origin, keeps 100 x 100 and the origin.
    const Case cases[] = {
        {"translated", {300, 0, 0}, Quaternionf::identity(), {1, 1, 1}, {-300, 0}},
        {"scaled by two", {300, 0, 0}, Quaternionf::identity(), {2, 2, 2}, {-150, 0}},
        {"turned a quarter about z", {300, 0, 0}, {0, 0, s, s}, {1, 1, 1}, {0, 300}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UIObjects local;
        RectTransform& from = local.Make("From");
        RectTransform& to = local.Make("To");
        to.SetSizeDelta({200, 50});
        to.SetLocalTRS(c.position, c.rotation, c.scale);
        RectTransform& child = local.Make("Child", &from);
        Apply(child, Layout({0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}));
        ASSERT_EQ(child.GetRect(), Rectf(-50, -50, 100, 100));

        ASSERT_TRUE(child.SetParent(&to, Transform::kWorldPositionStays));
        EXPECT_EQ(child.GetRect(), Rectf(-50, -50, 100, 100));
        EXPECT_EQ(child.GetSizeDelta(), Vector2f(-100, 50));
        // The pose goes through square roots and inverse transforms, so positions are compared
        // with a tolerance.
        EXPECT_NEAR(child.GetAnchoredPosition().x, c.anchoredPosition.x, 1e-3f);
        EXPECT_NEAR(child.GetAnchoredPosition().y, c.anchoredPosition.y, 1e-3f);
        const Vector3f world = child.GetPosition();
        EXPECT_NEAR(world.x, 0, 1e-3f);
        EXPECT_NEAR(world.y, 0, 1e-3f);
        EXPECT_NEAR(world.z, 0, 1e-3f);
    }
}

TEST_F(RectTransformTest, MergedPoseBecomesTheAnchoredPosition)
{
    // The load-time repair hands a transform's place and pose to a rect
    // transform: the copied x and y become its anchored position.
    Transform& source = objects.MakePlain("Source");
    source.SetLocalPosition({7, 8, 9});
    RectTransform& destination = objects.Make("Destination");
    MergeTransformInto(source, destination, true);

    EXPECT_EQ(destination.GetAnchoredPosition(), Vector2f(7, 8));
    // Runs the pending update before the position is read, which shows that the layout reproduces
    // the copied x and y instead of overwriting them, and that the depth of 9 is kept.
    destination.UpdateIfTransformChanged(false);
    EXPECT_EQ(destination.GetLocalPosition(), Vector3f(7, 8, 9));
}

TEST_F(RectTransformTest, ParentSizeChangeLaysOutDescendantsChildrenFirst)
{
    RectTransform& p = objects.Make("P");
    RectTransform& c1 = objects.Make("C1", &p);
    // C1 pivots at its lower-left corner, so it sits on P's corner, at -50 before the change and
    // -100 after. G1 pivots at its centre, so it sits at half of C1's size, 50 and then 100.
    Apply(c1, Layout({0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}));
    RectTransform& g1 = objects.Make("G1", &c1);
    Apply(g1, Layout({0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}));
    RectTransform& c2 = objects.Make("C2", &p);
    RectTransform& g2 = objects.Make("G2", &c2);
    Apply(g2, Layout({0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}));
    ASSERT_EQ(c1.GetRect(), Rectf(0, 0, 100, 100));
    ExpectLocalXY(c1, -50, -50);
    ExpectLocalXY(g1, 50, 50);
    // Stored only: G2 moves if and when it is laid out again.
    g2.SetAnchoredPositionWithoutNotification({5, 5});
    GetHeardMessages().clear();

    p.SetSizeDelta({200, 200});

    EXPECT_EQ(p.GetRect(), Rectf(-100, -100, 200, 200));
    EXPECT_EQ(c1.GetRect(), Rectf(0, 0, 200, 200));
    ExpectLocalXY(c1, -100, -100);
    EXPECT_EQ(g1.GetRect(), Rectf(-100, -100, 200, 200));
    ExpectLocalXY(g1, 100, 100);
    // The layout's own moves leave the anchored positions alone.
    EXPECT_EQ(c1.GetAnchoredPosition(), Vector2f(0, 0));
    EXPECT_EQ(g1.GetAnchoredPosition(), Vector2f(0, 0));
    // C2 keeps its fixed size, so the walk stops there and G2 is not touched.
    EXPECT_EQ(c2.GetRect(), Rectf(-50, -50, 100, 100));
    // Had the walk reached G2, the stored (5, 5) would show up here.
    ExpectLocalXY(g2, 0, 0);

    // The deepest object hears first and the one whose size was set hears last. C2 and G2 are
    // absent because their rectangles did not change.
    EXPECT_EQ(HeardBy("OnRectTransformDimensionsChange"), (std::vector<std::string>{"G1", "C1", "P"}));
    const std::vector<HeardMessage>& heard = GetHeardMessages();
    // Searched for rather than compared as a full list, so other messages heard around it do not
    // matter.
    EXPECT_NE(std::find(heard.begin(), heard.end(), HeardMessage{"C1", "OnTransformChanged", int32_t(kMovedByLayout)}), heard.end());
}

// The default anchors meet at the parent's centre, so a local x of 10 is also an anchored x of 10.
// Only the position changes, not the size, hence no dimensions message. Growing the parent to 300
// x 300 leaves its centre in place; if the anchored position had not followed the write, that
// layout would pull the child back to 0.
TEST_F(RectTransformTest, WritingTheLocalPositionMovesTheAnchoredPosition)
{
    RectTransform& parent = objects.Make("Parent");
    RectTransform& child = objects.Make("Child", &parent);
    GetHeardMessages().clear();

    child.SetLocalPosition({10, 0, 0});

    EXPECT_EQ(child.GetAnchoredPosition(), Vector2f(10, 0));
    EXPECT_EQ(child.GetRect(), Rectf(-50, -50, 100, 100));
    ExpectLocalXY(child, 10, 0);
    EXPECT_TRUE(HeardBy("OnRectTransformDimensionsChange").empty());

    // The written position survives a later layout.
    parent.SetSizeDelta({300, 300});
    ExpectLocalXY(child, 10, 0);
}

// Climbs towards 2, so the starting value has to lie below that.
float StepsUp(float value, int steps)
{
    for (int i = 0; i < steps; ++i)
        value = std::nextafter(value, 2.0f);
    return value;
}

TEST_F(RectTransformTest, SettersIgnoreValuesWithinTenUnitsInTheLastPlace)
{
    RectTransform& transform = objects.Make("Rect");
    ASSERT_EQ(transform.GetRect(), Rectf(-50, -50, 100, 100));
    GetHeardMessages().clear();

    transform.SetPivot({StepsUp(0.5f, 10), StepsUp(0.5f, 10)});
    EXPECT_EQ(transform.GetPivot(), Vector2f(0.5f, 0.5f));
    // An ignored write sends nothing at all, not even a transform message.
    EXPECT_TRUE(GetHeardMessages().empty());

    transform.SetPivot({0.25f, 0.5f});
    EXPECT_EQ(transform.GetPivot(), Vector2f(0.25f, 0.5f));
    // The pivot moves the rectangle's edge and not its size: 0 - 0.25 * 100 = -25.
    EXPECT_EQ(transform.GetRect(), Rectf(-25, -50, 100, 100));
    EXPECT_EQ(HeardBy("OnRectTransformDimensionsChange"), (std::vector<std::string>{"Rect"}));
}

// The mode decides only whether the message is sent. In all five cases the layout still runs,
// clears the dirty state and brings the rectangle back to 100 x 100.
TEST_F(RectTransformTest, AwakeNotifiesExceptAfterLoadingCreationAndActivation)
{
    struct Case
    {
        int32_t mode;
        bool notifies;
    };
    const Case cases[] = {{0, true}, {3, false}, {4, false}, {8, false}, {16, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        UIObjects local;
        RectTransform& transform = local.Make("Rect");
        // Makes the rectangle differ from the defaults, so the awake step has a real size change
        // to report.
        transform.SetSizeDelta({10, 10});
        // The defaults come back, the rectangle stays until the next layout.
        transform.ResetToDefaults();
        EXPECT_TRUE(transform.IsDirty());
        EXPECT_EQ(transform.GetSizeDelta(), Vector2f(100, 100));
        GetHeardMessages().clear();

        transform.AwakeAfterLoad(static_cast<AwakeFromLoadMode>(c.mode));
        EXPECT_FALSE(transform.IsDirty());
        EXPECT_EQ(transform.GetRect(), Rectf(-50, -50, 100, 100));
        EXPECT_EQ(HeardBy("OnRectTransformDimensionsChange").size(), c.notifies ? 1u : 0u);
    }
}

// Installs itself for its lifetime. The destructor leaves the slot empty instead of restoring an
// earlier source, so instances must not be nested.
class FakeSpriteSource : public UI::RectTransformSpriteSource
{
public:
    FakeSpriteSource() { UI::SetRectTransformSpriteSource(this); }
    ~FakeSpriteSource() override { UI::SetRectTransformSpriteSource(nullptr); }
    bool GetSpriteLayout(const GameObject&, UI::SpriteLayoutInfo& out) override
    {
        out = info;
        return hasRenderer;
    }
    bool hasRenderer = true;
    UI::SpriteLayoutInfo info;
};

// The size delta is pixels over pixels per unit: 64 / 32 = 2 and 32 / 32 = 1. The pivot is the
// negated last pair over that size: 1 / 2 = 0.5 and 0.25 / 1 = 0.25. Where a divisor would be zero
// the defaults stay: no height keeps the pivot, and no pixels per unit keeps both. A renderer
// without a sprite gives 1 x 1.
TEST_F(RectTransformTest, ResetFitsTheSpriteRenderer)
{
    struct Case
    {
        const char* name;
        bool hasRenderer;
        UI::SpriteLayoutInfo sprite;
        Vector2f sizeDelta;
        Vector2f pivot;
    };
    const Case cases[] = {
        {"no sprite renderer", false, {}, {100, 100}, {0.5f, 0.5f}},
        {"a renderer without sprite", true, {false, {}, 0, {}}, {1, 1}, {0.5f, 0.5f}},
        {"64 x 32 pixels at 32 per unit", true, {true, {64, 32}, 32, {-1, -0.25f}}, {2, 1}, {0.5f, 0.25f}},
        {"a sprite without height keeps the pivot", true, {true, {64, 0}, 32, {-1, 0}}, {2, 0}, {0.5f, 0.5f}},
        {"no pixels per unit gives no size", true, {true, {64, 32}, 0, {-1, -0.25f}}, {100, 100}, {0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UIObjects local;
        RectTransform& transform = local.Make("Sprite");
        // Installed after the transform is made, because making it already runs ResetAndNotify;
        // the reset below is then the one that meets the sprite.
        FakeSpriteSource sprites;
        sprites.hasRenderer = c.hasRenderer;
        sprites.info = c.sprite;
        transform.ResetAndNotify();
        EXPECT_EQ(transform.GetSizeDelta(), c.sizeDelta);
        EXPECT_EQ(transform.GetPivot(), c.pivot);
    }
}

// Deactivating with 0 reapplies driven properties but announces no removal; with 1 it does both.
// The removal is heard by the parent before the child, the reverse of the order for dimension
// changes.
TEST_F(RectTransformTest, DestroyingTheComponentTellsTheSubtree)
{
    RectTransform& parent = objects.Make("Parent");
    objects.Make("Child", &parent);
    FakeScriptingCalls scripting(true);
    GetHeardMessages().clear();

    parent.Deactivate(0);
    EXPECT_TRUE(HeardBy("OnRectTransformRemoved").empty());
    EXPECT_EQ(scripting.calls, 1);

    parent.Deactivate(1);
    EXPECT_EQ(HeardBy("OnRectTransformRemoved"), (std::vector<std::string>{"Parent", "Child"}));
    EXPECT_EQ(scripting.calls, 2);
}

// Both scopes install the calls object, so the step from 0 to 1 call comes from the manager slot
// alone. The first fake has to be gone before the second is made, because its destructor clears
// the global slot.
TEST_F(RectTransformTest, DrivenPropertiesAreReappliedOnlyWithAScriptingManager)
{
    RectTransform& transform = objects.Make("Rect");
    {
        FakeScriptingCalls scripting(false);
        transform.AwakeAfterLoad(kInstantiateOrCreateFromCode);
        EXPECT_EQ(scripting.calls, 0);
    }
    {
        FakeScriptingCalls scripting(true);
        transform.AwakeAfterLoad(kInstantiateOrCreateFromCode);
        EXPECT_EQ(scripting.calls, 1);
    }
}

// C1 hears of its new size while P's change is still being processed, and its handler removes C2
// at that moment. The walk has to cope with the shorter child list: C2 is neither told nor
// counted, and P still hears its own message last.
TEST_F(RectTransformTest, HandlersMayDestroyASiblingDuringTheLayout)
{
    RectTransform& p = objects.Make("P");
    RectTransform& c1 = objects.Make("C1", &p);
    RectTransform& c2 = objects.Make("C2", &p);
    for (RectTransform* child : {&c1, &c2})
        Apply(*child, Layout({0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}));
    // The reference to C2 dangles once the hook has run, so C1 may hear just one dimensions change
    // after this point. UIObjects skips C2 at the end, since its ID no longer resolves.
    objects.RecorderOf(c1).onDimensionsChange = [&](RectRecordingComponent&) { objects.Destroy(c2); };
    GetHeardMessages().clear();

    p.SetSizeDelta({200, 200});

    EXPECT_EQ(p.GetChildrenCount(), 1u);
    EXPECT_EQ(c1.GetRect(), Rectf(-100, -100, 200, 200));
    EXPECT_EQ(HeardBy("OnRectTransformDimensionsChange"), (std::vector<std::string>{"C1", "P"}));
}

// Needs no objects, only the class callbacks run by the environment. The lookup goes from the
// current field name to the set of old ones, so m_Position is expected inside the result and not
// as the key.
TEST(RectTransformClass, InitializationRegistersTheOldStoredName)
{
    const OldFieldNameSet* renames = FindFieldRenames(GetFieldRenames(), "RectTransform", "m_AnchoredPosition");
    ASSERT_NE(renames, nullptr);
    EXPECT_EQ(renames->count("m_Position"), 1u);
}
} // namespace
