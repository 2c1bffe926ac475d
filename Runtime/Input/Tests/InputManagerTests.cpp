// The input manager: its default axes, the axis arithmetic of each axis type,
// key states, the joystick table and the name lookups.

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/Tests/Common/InputTestSupport.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
// The initialiser of this namespace-scope constant runs before the test bodies, so the environment
// object exists by the time the first test starts.
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment());

using InputManagerTest = InputFixture;

// Order is part of what is checked. Other tests reach the key axis "Horizontal" as entry 0, so
// moving an entry in the default list breaks them as well as this one.
TEST_F(InputManagerTest, DefaultAxes)
{
    struct Row
    {
        const char* name;
        int32_t positive;
        int32_t altPositive;
        int32_t type;
        float dead;
        bool invert;
    };
    // Names repeat on purpose: "Horizontal" is both a key axis (type 0) and a joystick axis (type
    // 2), and "Fire1" has one entry for codes 306 and 323 and another for 330. A lookup by name
    // therefore has to consider every entry with that name, not stop at the first.
    const Row rows[] = {
        {"Horizontal", 275, 100, 0, 0.001f, false}, {"Vertical", 273, 119, 0, 0.001f, false}, {"Fire1", 306, 323, 0, 0.001f, false},
        {"Fire2", 308, 324, 0, 0.001f, false},      {"Fire3", 304, 325, 0, 0.001f, false},    {"Jump", 32, 0, 0, 0.001f, false},
        {"Mouse X", 0, 0, 1, 0.0f, false},          {"Mouse Y", 0, 0, 1, 0.0f, false},        {"Mouse ScrollWheel", 0, 0, 1, 0.0f, false},
        {"Horizontal", 0, 0, 2, 0.19f, false},      {"Vertical", 0, 0, 2, 0.19f, true},       {"Fire1", 330, 0, 0, 0.001f, false},
        {"Fire2", 331, 0, 0, 0.001f, false},        {"Fire3", 332, 0, 0, 0.001f, false},      {"Jump", 333, 0, 0, 0.001f, false},
        {"Submit", 13, 330, 0, 0.001f, false},      {"Submit", 271, 32, 0, 0.001f, false},    {"Cancel", 27, 331, 0, 0.001f, false},
    };
    const InputManager::AxisList& axes = m_Input->GetAxes();
    // A fatal check, because the loop below indexes rows with the size of axes and would read past
    // the table if the list were longer.
    ASSERT_EQ(axes.size(), std::size(rows));
    for (size_t i = 0; i < axes.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(axes[i].GetName(), rows[i].name);
        EXPECT_EQ(axes[i].GetNameHash(), HashCString(rows[i].name));
        EXPECT_EQ(axes[i].positiveButton, rows[i].positive);
        EXPECT_EQ(axes[i].altPositiveButton, rows[i].altPositive);
        EXPECT_EQ(axes[i].type, rows[i].type);
        EXPECT_EQ(axes[i].dead, rows[i].dead);
        EXPECT_EQ(axes[i].invert, rows[i].invert);
    }
    EXPECT_EQ(axes[0].negativeButton, 276);
    EXPECT_EQ(axes[0].altNegativeButton, 97);
    EXPECT_EQ(axes[7].axis, 1);
    EXPECT_EQ(axes[8].axis, 2);
    // 0.19 has no exact float form. The literal spells out the nearest one, so a default computed
    // or stored in another way would show up here.
    EXPECT_EQ(axes[9].dead, 0.18999999761581421f);

    // Shrinking the list first shows that the reset rebuilds it: 18 entries must come back,
    // neither the 2 left over nor 20 from appending to them.
    m_Input->GetAxes().resize(2);
    m_Input->SetCompositionString("kana");
    m_Input->ResetToDefaults();
    EXPECT_EQ(m_Input->GetAxes().size(), 18u);
    EXPECT_TRUE(m_Input->GetCompositionString().empty());
}

// One key-axis step from a given state, at dt 0.02 with sensitivity 3.
TEST(InputAxisArithmetic, KeyAxes)
{
    // Each case is a start state, the keys held and the outcome of a single Update. Sensitivity
    // and gravity of 3 at 0.02 s both give a step of 0.06.
    struct Case
    {
        float value;
        bool positive;
        bool negative;
        bool snap;
        float gravity;
        bool invert;
        float expectedValue;
        // The key direction as -1, 0 or 1, after inversion. It ignores the smoothing, and is 0
        // when both keys are held.
        float expectedRaw;
    };
    // Without snap, a key pulling against the current value gets both steps: -0.5 + 0.06 + 0.06 =
    // -0.38. With snap the value drops to 0 and takes no step in that frame, hence 0.0 and not
    // 0.06. Clamping turns 0.98 + 0.06 = 1.04 into 1, and gravity takes 0.05 to 0 instead of
    // -0.01.
    const Case cases[] = {
        {0.5f, true, true, true, 3.0f, false, 0.5f, 0.0f},      // both: frozen, no gravity
        {-0.5f, true, false, true, 3.0f, false, 0.0f, 1.0f},    // snap
        {-0.5f, true, false, false, 3.0f, false, -0.38f, 1.0f}, // towards 0 with gravity as well
        {0.98f, true, false, true, 3.0f, false, 1.0f, 1.0f},    // clamped
        {0.5f, false, true, true, 3.0f, false, 0.0f, -1.0f},    // mirror snap
        {0.5f, false, true, false, 3.0f, false, 0.38f, -1.0f},  {-0.98f, false, true, true, 3.0f, false, -1.0f, -1.0f},
        {0.05f, false, false, true, 3.0f, false, 0.0f, 0.0f},                                                        // gravity stops at 0
        {-0.03f, false, false, true, 3.0f, false, 0.0f, 0.0f},  {0.5f, false, false, true, 0.0f, false, 0.5f, 0.0f}, // no gravity
        {-0.3f, true, false, true, 3.0f, true, -0.36f, -1.0f}, // inverted: works on 0.3, reports negated
    };
    // One manager serves all the cases and only supplies key states; the axis is built fresh for
    // each case and never joins the manager's own list.
    InputManager* input = MakeUnregistered<InputManager>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.positive << c.negative);
        InputAxis axis;
        axis.positiveButton = 275;
        axis.negativeButton = 276;
        axis.sensitivity = 3.0f;
        axis.gravity = c.gravity;
        axis.snap = c.snap;
        axis.invert = c.invert;
        // Stands in for the value left by the previous frame, which Update starts from. With
        // invert set this is the reported, already negated value: -0.3 is worked on as 0.3, grows
        // to 0.36 and is reported as -0.36.
        axis.value = c.value;
        // Keys held by the previous case would otherwise still count in this one.
        input->ResetInputState();
        if (c.positive)
            input->SetKeyState(275, true);
        if (c.negative)
            input->SetKeyState(276, true);
        axis.Update(*input, 0.02f);
        EXPECT_NEAR(axis.value, c.expectedValue, 1e-6f);
        EXPECT_EQ(axis.rawValue, c.expectedRaw);
    }
    Release(input);
}

// These axis types do no smoothing over time: the value follows from the current input alone, so
// an axis can be updated twice in a row and compared directly.
TEST(InputAxisArithmetic, JoystickPointerAndUnknownAxes)
{
    InputManager* input = MakeUnregistered<InputManager>();
    struct JoystickCase
    {
        float position;
        float expected;
    };
    // Past the dead zone the rest of the range is stretched back to 0..1: (0.595 - 0.19) / 0.81 =
    // 0.5. A position of 0.1 lies inside the zone and gives 0, while 2.0 would give about 2.23 and
    // is clamped to 1.
    for (const JoystickCase& c : {JoystickCase{0.1f, 0.0f}, {0.595f, 0.5f}, {2.0f, 1.0f}, {-0.595f, -0.5f}, {-2.0f, -1.0f}})
    {
        input->SetJoystickPosition(2, 5, c.position);
        InputAxis axis;
        axis.type = InputAxis::kJoystickAxis;
        axis.joyNum = 2;
        axis.axis = 5;
        axis.dead = 0.19f;
        axis.sensitivity = 1.0f;
        axis.Update(*input, 0.02f);
        EXPECT_NEAR(axis.value, c.expected, 1e-6f) << c.position;
        // The raw value is the position itself, with neither dead zone nor clamp, so 2.0 stays
        // 2.0.
        EXPECT_EQ(axis.rawValue, c.position);
        axis.invert = true;
        axis.Update(*input, 0.02f);
        EXPECT_NEAR(axis.value, -c.expected, 1e-6f) << "inverted " << c.position;
        EXPECT_EQ(axis.rawValue, -c.position);
    }

    input->SetMouseDelta(Vector2f(10.0f, -4.0f));
    input->SetScrollDelta(Vector2f(3.0f, 2.0f));
    struct PointerCase
    {
        int32_t axis;
        float raw;
    };
    // Axis 0 and 1 are the pointer delta, 2 is the vertical scroll and 3 the horizontal one; 7
    // shows that a higher number falls back to the vertical scroll. The value is the raw one times
    // the sensitivity and is not clamped: 10 * 0.5 = 5.
    for (const PointerCase& c : {PointerCase{0, 10.0f}, {1, -4.0f}, {2, 2.0f}, {3, 3.0f}, {7, 2.0f}})
    {
        InputAxis axis;
        axis.type = InputAxis::kPointerMovement;
        axis.axis = c.axis;
        axis.sensitivity = 0.5f;
        axis.Update(*input, 0.02f);
        EXPECT_EQ(axis.rawValue, c.raw) << c.axis;
        EXPECT_EQ(axis.value, c.raw * 0.5f) << c.axis;
    }

    // For a type that Update doesn't know, both numbers stay as they were. Invert is set to show
    // that not even the sign changes.
    InputAxis unknown;
    unknown.type = 5;
    unknown.invert = true;
    unknown.value = 0.25f;
    unknown.rawValue = 0.5f;
    unknown.Update(*input, 0.02f);
    EXPECT_EQ(unknown.value, 0.25f);
    EXPECT_EQ(unknown.rawValue, 0.5f);
    Release(input);
}

// Row 0 combines the joysticks: for each axis it holds the position with the largest magnitude,
// sign included, so -0.7 wins over 0.5 on axis 4.
TEST_F(InputManagerTest, JoystickTable)
{
    m_Input->SetJoystickPosition(1, 4, -0.7f);
    m_Input->SetJoystickPosition(2, 4, 0.5f);
    m_Input->SetJoystickPosition(3, 6, 0.5f);
    m_Input->SetJoystickPosition(4, 6, -0.5f); // a tie keeps the earlier joystick
    m_Input->SetJoystickPosition(0, 8, 0.9f);  // the combined row is recomputed
    // Rows 12 and -1 and axes 28 and -1 lie outside the table. Writing there is dropped and
    // reading gives 0 instead of touching a neighbouring entry.
    for (auto [row, axis] : {std::pair{12, 0}, {-1, 0}, {0, 28}, {5, -1}})
    {
        m_Input->SetJoystickPosition(row, axis, 1.0f);
        EXPECT_EQ(m_Input->GetJoystickPosition(row, axis), 0.0f);
    }
    BeginFrame();
    EXPECT_EQ(m_Input->GetJoystickPosition(0, 4), -0.7f);
    EXPECT_EQ(m_Input->GetJoystickPosition(0, 6), 0.5f);
    // No joystick moved axis 8, so the 0.9 written straight into row 0 is gone once the frame has
    // begun.
    EXPECT_EQ(m_Input->GetJoystickPosition(0, 8), 0.0f);
    EndFrame();
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 4), -0.7f) << "positions survive the end of frame";
}

// A key has a held state plus separate down and up marks. The marks last until the end of the
// frame, the held state until a release.
TEST_F(InputManagerTest, KeyStates)
{
    // Pressed and released between frames: down and up in the next frame, and
    // held for that frame's queries.
    m_Input->SetKeyState(32, true);
    // The release clears the held state but not the down mark. That is why GetKey below is still
    // true while IsKeyHeld is false: a tap shorter than a frame is not lost.
    m_Input->SetKeyState(32, false);
    m_Input->SetKeyState(97, true);
    BeginFrame();
    EXPECT_TRUE(m_Input->GetKeyDown(32));
    EXPECT_TRUE(m_Input->GetKeyUp(32));
    EXPECT_TRUE(m_Input->GetKey(32));
    EXPECT_FALSE(m_Input->IsKeyHeld(32));
    EXPECT_TRUE(m_Input->GetKeyDown(97));
    EndFrame();
    BeginFrame();
    EXPECT_FALSE(m_Input->GetKey(32));
    EXPECT_FALSE(m_Input->GetKeyDown(32));
    EXPECT_FALSE(m_Input->GetKeyUp(32));
    EXPECT_TRUE(m_Input->GetKey(97)) << "held keys survive the end of frame";
    EXPECT_FALSE(m_Input->GetKeyDown(97));
    // A second down while held is no new press.
    m_Input->SetKeyState(97, true);
    EXPECT_FALSE(m_Input->GetKeyDown(97));
    EndFrame();

    // Codes outside the table are ignored and never reported.
    for (int32_t code : {-1, 570, 575, 100000})
    {
        // 570 is the first code past the last key, 569, so it catches a bound that is off by one.
        m_Input->SetKeyState(code, true);
        EXPECT_FALSE(m_Input->GetKey(code)) << code;
        EXPECT_FALSE(m_Input->GetKeyDown(code)) << code;
        m_Input->SetKeyState(code, false);
        EXPECT_FALSE(m_Input->GetKeyUp(code)) << code;
    }
}

// 306 and 323 are the main and alternative button of one "Fire1" entry and 330 belongs to the
// other, so each code reaches the name by a different path.
TEST_F(InputManagerTest, ButtonDownAndRawAxisLookups)
{
    for (int32_t code : {306, 323, 330})
    {
        SCOPED_TRACE(code);
        m_Input->SetKeyState(code, true);
        BeginFrame();
        EXPECT_TRUE(m_Input->GetButtonDown("Fire1"));
        EXPECT_FALSE(m_Input->GetButtonDown("Fire2"));
        // Names are matched with their case.
        EXPECT_FALSE(m_Input->GetButtonDown("fire1"));
        EndFrame();
        BeginFrame();
        EXPECT_FALSE(m_Input->GetButtonDown("Fire1")) << "still held, no longer down";
        EndFrame();
        // Releasing before the next code keeps that code the sole cause of the next press.
        m_Input->SetKeyState(code, false);
    }

    // Only key axes count for buttons.
    InputAxis poke;
    poke.SetName("Poke");
    poke.type = InputAxis::kPointerMovement;
    poke.positiveButton = 306;
    // The new axis shares code 306 with "Fire1", so the press below does happen; the axis type
    // alone keeps "Poke" from reporting it.
    m_Input->GetAxes().push_back(poke);
    m_Input->SetKeyState(306, true);
    BeginFrame();
    EXPECT_FALSE(m_Input->GetButtonDown("Poke"));
    EndFrame();
    m_Input->SetKeyState(306, false);

    // The raw value of key axes, the value of the others; the larger magnitude.
    m_Input->SetJoystickPosition(1, 0, 0.6f);
    BeginFrame();
    // The joystick entry contributes its value after the dead zone, 0.41 / 0.81 or about 0.506,
    // not the position 0.6.
    EXPECT_EQ(m_Input->GetAxisRaw("Horizontal"), (0.6f - 0.19f) / (1.0f - 0.19f));
    EXPECT_EQ(m_Input->GetAxisRaw("Nothing"), 0.0f);
    EndFrame();
    m_Input->SetKeyState(275, true);
    BeginFrame();
    // The joystick is still deflected, but the key's raw value jumps straight to 1 and outweighs
    // 0.506.
    EXPECT_EQ(m_Input->GetAxisRaw("Horizontal"), 1.0f);
    EndFrame();
}

// Two levels of clearing are compared: the end of a frame drops the deltas and the down marks,
// while CheckConsistency also drops held keys, joystick positions and axis values. The pointer
// position outlives both.
TEST_F(InputManagerTest, ResetAndEndOfFrameKeepWhatSurvives)
{
    m_Input->SetMousePosition(Vector2f(5.0f, 6.0f));
    m_Input->SetMouseDelta(Vector2f(1.0f, 1.0f));
    m_Input->SetScrollDelta(Vector2f(0.0f, 2.0f));
    m_Input->SetKeyState(32, true);
    m_Input->SetJoystickPosition(3, 3, 0.4f);
    m_Input->GetAxes()[0].value = 0.7f;
    m_Input->GetAxes()[0].rawValue = 1.0f;
    m_Input->InputEndOfFrame();
    EXPECT_EQ(m_Input->GetMouseDelta(), Vector2f());
    EXPECT_EQ(m_Input->GetScrollDelta(), Vector2f());
    EXPECT_TRUE(m_Input->GetKey(32));
    EXPECT_FALSE(m_Input->GetKeyDown(32));

    // The end of the frame has just zeroed the delta, so it is set again to give CheckConsistency
    // something to clear.
    m_Input->SetMouseDelta(Vector2f(1.0f, 1.0f));
    m_Input->CheckConsistency();
    EXPECT_EQ(m_Input->GetMousePosition(), Vector2f(5.0f, 6.0f));
    EXPECT_EQ(m_Input->GetMouseDelta(), Vector2f());
    EXPECT_FALSE(m_Input->GetKey(32));
    EXPECT_EQ(m_Input->GetJoystickPosition(3, 3), 0.0f);
    EXPECT_EQ(m_Input->GetAxes()[0].value, 0.0f);
    EXPECT_EQ(m_Input->GetAxes()[0].rawValue, 0.0f);
}
} // namespace
