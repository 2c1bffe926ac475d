// A scripted run of 40 frames at a steady 0.02 s: keys and fake touches fed
// between frames as the shell does, read back frame by frame against a table
// made by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "Runtime/Input/Tests/Common/InputTestSupport.h"

namespace
{
constexpr int32_t kRight = 275;
constexpr int32_t kLeft = 276;
constexpr int32_t kSpace = 32;
constexpr int32_t kMouse0 = 323;
constexpr int32_t kMouse1 = 324;
// "Horizontal" of the joystick at 0.6 through its dead zone of 0.19.
const float kJoystick = (0.6f - 0.19f) / (1.0f - 0.19f);

// One line per frame, read between BeginFrame and EndFrame. Axis values build on the frame before,
// so changing one line usually means recomputing those after it.
struct Row
{
    int frame;
    // Moves 0.06 a frame (3 * 0.02): frame 16 gives 0.96, and frame 17 would give 1.02 but is
    // clamped to 1. From frame 29 gravity brings -0.42 back by the same step and reaches 0 in
    // frame 35.
    float horizontal;    // the key axis "Horizontal"
    float horizontalRaw; // its raw value
    // Differs from the column before it from frame 36 on, when the keys are idle and the joystick
    // entry of the same name supplies the larger magnitude.
    float axisRaw;       // GetAxisRaw("Horizontal")
    // A tenth of the pointer's movement in x: from 0 to 100 in frame 8 gives 10, and from 210 to
    // 50 in frame 16 gives -16.
    float mouseX;        // GetAxisRaw("Mouse X")
    bool mouse0;         // GetKey(mouse 0)
    bool mouse1;
    // All of these are true together in frame 5 alone, where the key goes down and up before the
    // frame begins.
    bool spaceDown, spaceUp, space, jumpDown;
    // Each event reads as kind, button, position and click count. The y is counted from the top,
    // so a touch at 200 on the 480 high screen shows as 280. "far" is the extra release that
    // follows each button release.
    const char* events;
};

// clang-format off
const Row kExpected[] = {
    // frame  horiz  raw   axisRaw  mouseX  m0     m1     down   up     key    jump   GUI events queued before the frame's end
    { 1,  0.06f,  1,  1,  0,   false, false, false, false, false, false, ""},
    { 2,  0.12f,  1,  1,  0,   false, false, false, false, false, false, ""},
    { 3,  0.18f,  1,  1,  0,   false, false, false, false, false, false, ""},
    { 4,  0.24f,  1,  1,  0,   false, false, false, false, false, false, ""},
    { 5,  0.30f,  1,  1,  0,   false, false, true,  true,  true,  true,  ""},
    { 6,  0.36f,  1,  1,  0,   false, false, false, false, false, false, ""},
    { 7,  0.42f,  1,  1,  0,   false, false, false, false, false, false, ""},
    { 8,  0.48f,  1,  1,  10,  true,  false, false, false, false, false, "move0(100,280)x1 down0(100,280)x1"},
    { 9,  0.54f,  1,  1,  0,   true,  false, false, false, false, false, ""},
    {10,  0.60f,  1,  1,  0,   false, false, false, false, false, false, "up0(100,280)x1 up0(far)x0"},
    {11,  0.66f,  1,  1,  0,   false, false, false, false, false, false, ""},
    {12,  0.72f,  1,  1,  10,  true,  true,  false, false, false, false, "move0(200,280)x1 down0(200,280)x1 down1(200,280)x1"},
    {13,  0.78f,  1,  1,  1,   true,  true,  false, false, false, false, "drag1(210,280)x1"},
    {14,  0.84f,  1,  1,  0,   false, false, false, false, false, false, "up0(210,280)x1 up0(far)x0 up1(210,280)x1 up0(far)x0"},
    {15,  0.90f,  1,  1,  0,   false, false, false, false, false, false, ""},
    {16,  0.96f,  1,  1,  -16, true,  false, false, false, false, false, "move0(50,420)x1 down0(50,420)x1"},
    {17,  1.00f,  1,  1,  0,   false, false, false, false, false, false, "up0(50,420)x1 up0(far)x0"},
    {18,  1.00f,  1,  1,  0,   false, false, false, false, false, false, ""},
    {19,  1.00f,  1,  1,  0,   false, false, false, false, false, false, ""},
    {20,  1.00f,  1,  1,  0,   false, false, false, false, false, false, ""},
    {21,  0.00f, -1, -1,  0,   false, false, false, false, false, false, ""},
    {22, -0.06f, -1, -1,  0,   false, false, false, false, false, false, ""},
    {23, -0.12f, -1, -1,  0,   false, false, false, false, false, false, ""},
    {24, -0.18f, -1, -1,  0,   false, false, false, false, false, false, ""},
    {25, -0.24f, -1, -1,  0,   false, false, false, false, false, false, ""},
    {26, -0.30f, -1, -1,  0,   false, false, false, false, false, false, ""},
    {27, -0.36f, -1, -1,  0,   false, false, false, false, false, false, ""},
    {28, -0.42f, -1, -1,  0,   false, false, false, false, false, false, ""},
    {29, -0.36f,  0,  0,  0,   false, false, false, false, false, false, ""},
    {30, -0.30f,  0,  0,  0,   false, false, false, false, false, false, ""},
    {31, -0.24f,  0,  0,  0,   false, false, false, false, false, false, ""},
    {32, -0.18f,  0,  0,  0,   false, false, false, false, false, false, ""},
    {33, -0.12f,  0,  0,  0,   false, false, false, false, false, false, ""},
    {34, -0.06f,  0,  0,  0,   false, false, false, false, false, false, ""},
    {35,  0.00f,  0,  0,  0,   false, false, false, false, false, false, ""},
    {36,  0.00f,  0,  kJoystick, 0, false, false, false, false, false, false, ""},
    {37,  0.00f,  0,  kJoystick, 0, false, false, false, false, false, false, ""},
    {38,  0.00f,  0,  kJoystick, 0, false, false, false, false, false, false, ""},
    {39,  0.00f,  0,  kJoystick, 0, false, false, false, false, false, false, ""},
    {40,  0.00f,  0,  kJoystick, 0, false, false, false, false, false, false, ""},
};
// clang-format on

using InputScenario = InputFixture;

// The order inside a frame matters: script first, then BeginFrame, the checks, and EndFrame last,
// since that clears the marks and deltas being checked.
TEST_F(InputScenario, FortyFramesOfKeysTouchesAndAJoystick)
{
    using Touch = FakeTouchScreen::Touch;
    // What the shell feeds before each frame.
    const std::map<int, std::function<void()>> script = {
        {1, [&] { m_Input->SetKeyState(kRight, true); }},
        {5,
         [&]
         {
             m_Input->SetKeyState(kSpace, true);
             m_Input->SetKeyState(kSpace, false);
         }},
        {8,
         [&] {
             m_Screen.m_Touches = {Touch{100, 200}};
         }},
        {10,
         [&] {
             // The touch is lifted but its record is still present, so the pointer stays at the
             // same place and the release event carries that position.
             m_Screen.m_Touches = {Touch{100, 200, false}};
         }},
        {11, [&] { m_Screen.m_Touches = {}; }},
        {12,
         [&] {
             // The pointer is the mean of both touches, (200, 200), and both buttons go down in
             // the same frame.
             m_Screen.m_Touches = {Touch{100, 100}, Touch{300, 300}};
         }},
        {13,
         [&] {
             // Both touches move by 10, so the mean does too. With two buttons held from the frame
             // before, the drag is reported for button 1.
             m_Screen.m_Touches = {Touch{110, 100}, Touch{310, 300}};
         }},
        {14,
         [&] {
             // Each of the two releases is followed by its own far release, and that one carries
             // button 0 even after button 1.
             m_Screen.m_Touches = {Touch{110, 100, false}, Touch{310, 300, false}};
         }},
        {15, [&] { m_Screen.m_Touches = {}; }},
        // A direct and an indirect touch: the pointer goes to the direct one.
        {16,
         [&] {
             // Were the indirect touch counted, the pointer would land at x 225 instead of 50. It
             // holds no second button either: mouse 1 stays up in this frame.
             m_Screen.m_Touches = {Touch{50, 60}, Touch{400, 400, true, true}};
         }},
        {17,
         [&] {
             m_Screen.m_Touches = {Touch{50, 60, false}, Touch{400, 400, false, true}};
         }},
        {18, [&] { m_Screen.m_Touches = {}; }},
        {21,
         [&]
         {
             // Both changes land before the same frame, so the axis never sees the two keys
             // together, which would freeze it. It snaps from 1 to 0 in frame 21 and starts
             // towards -1 in frame 22.
             m_Input->SetKeyState(kRight, false);
             m_Input->SetKeyState(kLeft, true);
         }},
        {29, [&] { m_Input->SetKeyState(kLeft, false); }},
        {36, [&] { m_Input->SetJoystickPosition(1, 0, 0.6f); }},
    };

    for (const Row& row : kExpected)
    {
        SCOPED_TRACE(testing::Message() << "frame " << row.frame);
        const auto action = script.find(row.frame);
        if (action != script.end())
            action->second();
        BeginFrame();
        // The table is worked out for steps of 0.02 s; with another step the later comparisons
        // would mean nothing, so the run stops here.
        ASSERT_EQ(m_Time.GetDeltaTime(), 0.02f);
        // Taken by index, because a lookup by name would mix in the joystick entry.
        const InputAxis& horizontal = m_Input->GetAxes()[0];
        // The tolerance absorbs the rounding that adds up over many steps of 0.06; the raw value
        // has no such error and is compared exactly.
        EXPECT_NEAR(horizontal.value, row.horizontal, 1e-5f);
        EXPECT_EQ(horizontal.rawValue, row.horizontalRaw);
        EXPECT_NEAR(m_Input->GetAxisRaw("Horizontal"), row.axisRaw, 1e-6f);
        EXPECT_NEAR(m_Input->GetAxisRaw("Mouse X"), row.mouseX, 1e-5f);
        EXPECT_EQ(m_Input->GetKey(kMouse0), row.mouse0);
        EXPECT_EQ(m_Input->GetKey(kMouse1), row.mouse1);
        EXPECT_EQ(m_Input->GetKeyDown(kSpace), row.spaceDown);
        EXPECT_EQ(m_Input->GetKeyUp(kSpace), row.spaceUp);
        EXPECT_EQ(m_Input->GetKey(kSpace), row.space);
        EXPECT_EQ(m_Input->GetButtonDown("Jump"), row.jumpDown);
        // Taking the events also empties the queue, so each frame's text holds that frame's events
        // alone.
        EXPECT_EQ(TakeEvents(), row.events);
        EndFrame();
    }
    // The loop allows a small tolerance; here the result must equal the same float expression bit
    // for bit.
    EXPECT_EQ(m_Input->GetAxisRaw("Horizontal"), kJoystick) << "exactly (0.6 - 0.19) / 0.81";
    EXPECT_EQ(m_Time.GetFrameCount(), 40);
}
} // namespace
