/*
 * Checks how a canvas group stores its alpha and how the alphas of nested groups multiply along a
 * chain of transforms. Each group is woken by hand and given its starting alpha before the step
 * under test. The first test counts change notices through a recording component on the same node.
 * The second flips flags on two live groups, so its expected values depend on the order of its
 * steps.
 */
#include "Runtime/Canvas/CanvasGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Canvas/Tests/Common/CanvasTestEnvironment.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/ObjectModelTestEnvironment.h"

namespace
{
// Initialising this constant runs the install before main starts the tests; the comma expression
// only gives the call a value to store.
const bool s_CanvasGroupEnvironment = (InstallCanvasTestEnvironment(), true);

class CanvasGroupTest : public ::testing::Test
{
protected:
    UI::CanvasGroup& Group(GameObject& gameObject, float alpha)
    {
        auto& group = m_Objects.AddComponent<UI::CanvasGroup>(gameObject);
        group.AwakeAfterLoad(kInstantiateOrCreateFromCode);
        group.SetAlpha(alpha);
        return group;
    }
    TestObjects m_Objects;
};

TEST_F(CanvasGroupTest, SetAlphaTable)
{
    struct Row
    {
        const char* name;
        float from;
        float set;
        float stored;
        int32_t notified;
    };
    const std::vector<Row> rows = {
        {"1.5 on 1 stores 1 and still notifies", 1.0f, 1.5f, 1.0f, 1},
        {"the current value does nothing", 0.5f, 0.5f, 0.5f, 0},
        {"NaN changes nothing", 0.5f, std::nanf(""), 0.5f, 0},
        {"below 0 stores 0", 0.5f, -2.0f, 0.0f, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        GameObject& node = m_Objects.MakeGameObject("group");
        auto& recorder = m_Objects.AddComponent<CanvasRecordingComponent>(node);
        UI::CanvasGroup& group = Group(node, row.from);
        // Giving the group its starting alpha may already have notified, so the count restarts
        // here and covers only the set under test.
        recorder.groupChanges = 0;
        group.SetAlpha(row.set);
        EXPECT_EQ(group.GetAlpha(), row.stored);
        EXPECT_EQ(recorder.groupChanges, row.notified);
    }
}

TEST_F(CanvasGroupTest, AlphaBetweenNodesTable)
{
    GameObject& canvas = m_Objects.MakeGameObject("canvas");
    GameObject& outer = m_Objects.MakeChild(canvas, "outer");
    GameObject& inner = m_Objects.MakeChild(outer, "inner");
    GameObject& leaf = m_Objects.MakeChild(inner, "leaf");
    UI::CanvasGroup& outerGroup = Group(outer, 0.5f);
    UI::CanvasGroup& innerGroup = Group(inner, 0.5f);
    const Transform& leafTransform = *leaf.QueryTransform();
    const Transform* stop = canvas.QueryTransform();
    EXPECT_FLOAT_EQ(GetGroupAlphaBetween(leafTransform, stop, 1.0f), 0.25f) << "nested 0.5 x 0.5";
    innerGroup.SetIgnoreParentGroups(true);
    // With its parents counted this would be 0.8 x 0.5 x 0.5 = 0.2. The flag drops the passed-in
    // 0.8 as well as the outer group, which leaves inner's own 0.5.
    EXPECT_FLOAT_EQ(GetGroupAlphaBetween(leafTransform, stop, 0.8f), 0.5f) << "ignoring parents cuts the product and the outer";
    innerGroup.SetIgnoreParentGroups(false);
    outerGroup.SetEnabled(false);
    EXPECT_FLOAT_EQ(GetGroupAlphaBetween(leafTransform, stop, 1.0f), 0.5f) << "a disabled group does not count";
    // The outer group is still disabled, so the second factor is the 0.5 passed in: inner 0.5 x
    // 0.5 = 0.25. A null stop lets the walk run past the canvas node.
    EXPECT_FLOAT_EQ(GetGroupAlphaBetween(leafTransform, nullptr, 0.5f), 0.25f) << "to the top, times the outer";
}
} // namespace
