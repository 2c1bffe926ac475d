// The touch-driven pointer: pointer buttons from live touches, the pointer at
// the mean of the direct touches, and the GUI events it queues.

#include <gtest/gtest.h>

#include "Runtime/Input/Tests/Common/InputTestSupport.h"

namespace
{
using TouchPointerTest = InputFixture;

// Goes from four live touches to none in one step, so the release has to cover every button held
// before, not just the last one.
TEST_F(TouchPointerTest, ThreeFingersLiftedAtOnceReleaseThreeButtons)
{
    m_Screen.m_Touches = {{10, 10}, {20, 20}, {30, 30}, {40, 40}};
    SimulateMouseWithTouches(0);
    for (int32_t button = 0; button < 3; ++button)
        EXPECT_TRUE(m_Input->IsKeyHeld(kMouseButtonKeyCode + button)) << button;
    EXPECT_FALSE(m_Input->IsKeyHeld(kMouseButtonKeyCode + 3)) << "a fourth touch holds no button";
    // The fourth touch still counts for the position: (10 + 20 + 30 + 40) / 4 = 25, or 480 - 25 =
    // 455 from the top.
    EXPECT_EQ(m_Input->GetMousePosition(), Vector2f(25.0f, 25.0f));
    EXPECT_EQ(TakeEvents(), "move0(25,455)x1 down0(25,455)x1 down1(25,455)x1") << "the third touch makes no GUI events";
    // Clears the pointer delta. Without touch records the next call sets no new one, so an old
    // delta would add a move event to the expected releases.
    m_Input->InputEndOfFrame();

    m_Screen.m_Touches = {};
    SimulateMouseWithTouches(0);
    for (int32_t button = 0; button < 3; ++button)
    {
        EXPECT_FALSE(m_Input->IsKeyHeld(kMouseButtonKeyCode + button)) << button;
        EXPECT_TRUE(m_Input->GetKeyUp(kMouseButtonKeyCode + button)) << button;
    }
    EXPECT_EQ(m_Input->GetMousePosition(), Vector2f(25.0f, 25.0f)) << "no touch records: the pointer stays";
    EXPECT_EQ(TakeEvents(), "up0(25,455)x1 up0(far)x0 up1(25,455)x1 up0(far)x0");
}

TEST_F(TouchPointerTest, WithoutTouchesOnlyALeftDeltaMakesAnEvent)
{
    m_Input->SetMousePosition(Vector2f(50.0f, 80.0f));
    SimulateMouseWithTouches(0);
    EXPECT_EQ(TakeEvents(), "");
    // Squared this is 0.00000025, under the limit of 0.000001 that the sum of squares must exceed.
    m_Input->SetMouseDelta(Vector2f(0.0f, 0.0005f));
    SimulateMouseWithTouches(0);
    EXPECT_EQ(TakeEvents(), "") << "below the movement threshold";
    // Scroll counts towards the same sum, so a move event goes out although the pointer stands
    // still.
    m_Input->SetScrollDelta(Vector2f(0.0f, 1.0f));
    SimulateMouseWithTouches(0);
    EXPECT_EQ(TakeEvents(), "move0(50,400)x1");
    EXPECT_EQ(m_Input->GetMousePosition(), Vector2f(50.0f, 80.0f));
}

TEST_F(TouchPointerTest, ClickCountsComeFromTheLiveTouches)
{
    // The largest tap count among the first n records, n the live count.
    m_Screen.m_Touches = {{10, 10, true, false, 2}, {20, 20, true, false, 3}, {30, 30, false, false, 9}};
    // Two touches are live, so the third record's 9 taps are ignored for the click count, yet its
    // position still enters the mean: (10 + 20 + 30) / 3 = 20.
    SimulateMouseWithTouches(2);
    EXPECT_EQ(TakeEvents(), "move0(20,460)x3 down0(20,460)x3 down1(20,460)x3");
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 0u);

    m_Screen.m_Touches = {{10, 10, true, false, 0}};
    // Forgets the buttons and position of the call before. Otherwise button 0 would count as
    // already down and no down event would follow.
    ResetSimulatedMouseState();
    SimulateMouseWithTouches(0);
    EXPECT_EQ(TakeEvents(), "move0(10,470)x1 down0(10,470)x1") << "at least 1";
}

TEST_F(TouchPointerTest, EventsCarryTheDisplay)
{
    m_Screen.m_Touches = {{10, 10}};
    SimulateMouseWithTouches(3);
    GUIEventManager& queue = GetGUIEventManager();
    ASSERT_EQ(queue.GetEventCount(), 2u);
    EXPECT_EQ(queue.GetEvent(0)->displayIndex, 3);
    EXPECT_EQ(queue.GetEvent(1)->pressure, 1.0f);
    // The pointer starts from the origin, so the delta equals the position before y is turned
    // round to 470.
    EXPECT_EQ(queue.GetEvent(1)->delta, Vector2f(10.0f, 10.0f)) << "the delta is not flipped";
}

TEST_F(TouchPointerTest, WithoutAnInputManagerNothingHappens)
{
    // The manager object itself lives on and is just no longer found, so its key state can still
    // be checked below.
    SetGameManagerInTable(ManagerContext::kInputManager, nullptr);
    m_Screen.m_Touches = {{10, 10}};
    SimulateMouseWithTouches(0);
    EXPECT_EQ(TakeEvents(), "");
    EXPECT_FALSE(m_Input->IsKeyHeld(kMouseButtonKeyCode));
}
} // namespace
