// The touch table over touch objects as the system hands them over, the game
// controllers as joysticks and the accelerometer.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/UI/Input/GameControllers.h"
#include "Classes/UI/Input/TouchInput.h"
#include "Platform/CoreMotion/CoreMotion.h"
#include "Platform/GameController/GameController.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Touch.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Input/Tests/Common/InputTestSupport.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// Scripts touches, controllers and accelerometer samples, then checks the records, keys and values
// the engine reads back. In the touch tests Send delivers one event at a time and Frame closes the
// frame, so all events since the last Frame are merged into one published record per touch. The
// controller tests set values on the installed framework, call Poll, and read keys and axes from
// m_Input. The touch table, its shell context and the joystick state outlive a single test, so
// each fixture resets what it uses before and after.
const ::testing::Environment* const s_ShellInputEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment());

// A 568 x 320-point game view on 1136 x 640 rendering pixels, the table reset,
// its records read by the engine's pointer.
class TouchTableTest : public InputFixture
{
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        if (GetScreenManagerPtr() == nullptr)
        {
            CreateScreenManager();
            m_MadeScreen = true;
        }
        // ScreenPosition scales by the screen manager's current width and height, so the size must
        // be applied before the first touch is sent. 1136 / 568 and 640 / 320 both give 2 pixels
        // per point, the factor behind the expected positions and deltas below.
        GetScreenManager().RequestResolution(1136, 640);
        GetScreenManager().ApplyPendingResolutionRequest();
        m_View.bounds = UIRect{0.0, 0.0, 568.0, 320.0};
        m_View.multipleTouchEnabled = true;
        KorvaTouchShellContext context;
        context.gameView = &m_View;
        // These flags gate record fields: atLeast80 the radius and its variance, atLeast90 the
        // touch type. Left false, the fields would keep what the slot already held.
        context.atLeast80 = true;
        context.atLeast90 = true;
        context.atLeast91 = true;
        KorvaSetTouchShellContext(context);
        SetTouchPointerServices(&GetShellTouchPointerServices());
        // The frame number restarts at 1 while the slots are stamped 0, so a slot never used
        // counts as last touched in an earlier frame.
        KorvaResetTouches();
    }
    void TearDown() override
    {
        // Releases the slots' references to this test's touches. The two view sets are not part of
        // that clearing and are emptied separately below.
        KorvaShutdownInput();
        // The context holds a plain pointer to m_View, which dies with the fixture.
        KorvaSetTouchShellContext(KorvaTouchShellContext());
        // Both sets are keyed by view address, and the tests register local views that are gone by
        // now. A later view at the same address would otherwise inherit the old mode.
        KorvaTouchTable().ignoredViews.clear();
        KorvaTouchTable().gameViewMappedViews.clear();
        if (m_MadeScreen)
            DestroyScreenManager();
        InputFixture::TearDown();
    }

    // Without a view the touch lies in the game view. Previous and current place start equal, so a
    // Began sent at the same place adds no delta. The touch is live from here on, but the table
    // learns of it only with the first Send.
    std::shared_ptr<UITouch> NewTouch(double x, double y, UIView* view = nullptr)
    {
        auto touch = std::make_shared<UITouch>();
        touch->view = view != nullptr ? view : &m_View;
        touch->location = UIPoint{x, y};
        touch->previousLocation = touch->location;
        touch->timestamp = m_Now;
        touch->phase = UITouchPhase::Began;
        m_Live.push_back(touch);
        return touch;
    }
    // One event for the touch with its new phase and place; every live touch
    // is in the event's full set.
    void Send(const std::shared_ptr<UITouch>& touch, UITouchPhase phase, double x, double y)
    {
        // Must precede the new location: the table takes its delta from the two places, and the
        // other order would make every move zero.
        touch->previousLocation = touch->location;
        touch->location = UIPoint{x, y};
        touch->phase = phase;
        touch->timestamp = m_Now;
        SendAsIs(touch);
    }
    void SendAsIs(const std::shared_ptr<UITouch>& touch)
    {
        UIEvent event;
        // The full set matters even for an event about one touch: a followed touch missing from it
        // is cancelled as stale.
        for (const std::shared_ptr<UITouch>& live : m_Live)
            event.allTouches.push_back(live.get());
        KorvaProcessTouches({touch.get()}, event);
        // The touch leaves after its last event is processed, so that event still lists it. Later
        // events do not, which is harmless because slots with an ended or pending-end phase skip
        // the stale check.
        if (touch->phase == UITouchPhase::Ended || touch->phase == UITouchPhase::Cancelled)
            std::erase(m_Live, touch);
    }
    // The published records of a frame.
    std::vector<KorvaTouch> Frame()
    {
        // Publishes the merged records and then advances the frame number, so the next Send
        // already belongs to the following frame.
        KorvaUpdateTouches();
        m_Now += 0.02;
        std::vector<KorvaTouch> touches(GetTouchCount());
        for (size_t i = 0; i < touches.size(); ++i)
            EXPECT_TRUE(GetTouch(i, touches[i]));
        return touches;
    }

    UIView m_View;
    // Stands for the touches the system still tracks. Erasing one by hand, without an end event,
    // imitates a touch the system forgot.
    std::vector<std::shared_ptr<UITouch>> m_Live;
    double m_Now = 1.0;
    bool m_MadeScreen = false;
};

TEST_F(TouchTableTest, PhasesOverFrames)
{
    // Begin and move within one frame: phase 0 with the summed delta.
    auto a = NewTouch(100, 100);
    Send(a, UITouchPhase::Began, 100, 100);
    Send(a, UITouchPhase::Moved, 110, 100);
    Send(a, UITouchPhase::Moved, 120, 90);
    std::vector<KorvaTouch> frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, 0);
    // x goes from 100 to 120, 20 points or 40 pixels. y goes from 100 to 90, and since the
    // engine's y grows upwards this counts as +20 pixels.
    EXPECT_FLOAT_EQ(frame[0].deltaX, 40.0f);
    EXPECT_FLOAT_EQ(frame[0].deltaY, 20.0f);
    EXPECT_EQ(frame[0].fingerId, 0);
    EXPECT_FLOAT_EQ(frame[0].rawPositionX, 120.0f);
    EXPECT_FLOAT_EQ(frame[0].positionY, 640.0f - 180.0f);
    EXPECT_EQ(GetActiveTouchCount(), 1u);

    // Moved and stationary events of one frame: moved.
    Send(a, UITouchPhase::Stationary, 120, 90);
    // The stationary event opened the frame with phase 2. The move raises it to 1, and the
    // stationary event after it does not lower it again. Only the step from 120 to 121 adds to the
    // delta: 1 point, 2 pixels.
    Send(a, UITouchPhase::Moved, 121, 90);
    Send(a, UITouchPhase::Stationary, 121, 90);
    frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, 1);
    EXPECT_FLOAT_EQ(frame[0].deltaX, 2.0f);

    // A frame without events: stationary, delta 0.
    frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    // No event stamped the slot with this frame, so KorvaUpdateTouches itself sets phase 2 and
    // clears the delta.
    EXPECT_EQ(frame[0].phase, 2);
    EXPECT_EQ(frame[0].deltaX, 0.0f);
    EXPECT_EQ(frame[0].deltaY, 0.0f);

    Send(a, UITouchPhase::Ended, 121, 90);
    frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, 3);
    // The record with phase 3 is still published, but the active count leaves out ended and
    // cancelled touches.
    EXPECT_EQ(GetActiveTouchCount(), 0u);
    EXPECT_EQ(Frame().size(), 0u) << "the ended slot is free";

    // Begin and end within one frame: 0, then 3 in the next frame.
    auto b = NewTouch(10, 10);
    Send(b, UITouchPhase::Began, 10, 10);
    // The record still has phase 0 from this frame, so the end is parked in pendingPhase; writing
    // it at once would hide the begin from the engine.
    Send(b, UITouchPhase::Ended, 10, 10);
    frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, 0);
    frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    // The slot's stamp is now one frame old, so the parked 3 becomes the phase. The record is
    // published once and the slot released in the same pass.
    EXPECT_EQ(frame[0].phase, 3);
    EXPECT_EQ(frame[0].deltaX, 0.0f);
    EXPECT_EQ(Frame().size(), 0u);

    KorvaTouch out;
    // The last frame was empty, so the count is 0 and index 0 is already out of range.
    EXPECT_FALSE(GetTouch(GetTouchCount(), out)) << "GetTouch at the count";
}

TEST_F(TouchTableTest, SlotsAreReusedAndExhausted)
{
    auto first = NewTouch(1, 1);
    auto second = NewTouch(2, 2);
    Send(first, UITouchPhase::Began, 1, 1);
    Send(second, UITouchPhase::Began, 2, 2);
    std::vector<KorvaTouch> frame = Frame();
    ASSERT_EQ(frame.size(), 2u);
    // The finger id is the slot's index, written when the slots are cleared and left alone when a
    // touch begins.
    EXPECT_EQ(frame[1].fingerId, 1);
    Send(first, UITouchPhase::Ended, 1, 1);
    // The slot is released by the frame update, not by the Ended event. Without this frame the
    // third touch would find slots 0 and 1 taken and get finger id 2.
    Frame();
    auto third = NewTouch(3, 3);
    Send(third, UITouchPhase::Began, 3, 3);
    frame = Frame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].fingerId, 0) << "the freed slot goes to the next new touch";
    EXPECT_EQ(frame[0].phase, 0);
    EXPECT_EQ(frame[1].fingerId, 1);
    Send(second, UITouchPhase::Ended, 2, 2);
    Send(third, UITouchPhase::Ended, 3, 3);
    Frame();
    Frame();

    LogCapture log;
    std::vector<std::shared_ptr<UITouch>> many;
    // Touches 0 to 127 fill the 128 slots. The last one finds none, is logged once and skipped,
    // and the others stay unaffected.
    for (int i = 0; i < 129; ++i)
    {
        many.push_back(NewTouch(i, i));
        Send(many.back(), UITouchPhase::Began, i, i);
    }
    EXPECT_EQ(log.Count("Out of free touches!"), 1);
    EXPECT_EQ(Frame().size(), 128u);
}

TEST_F(TouchTableTest, StaleTouchesAreCancelled)
{
    LogCapture log;
    auto kept = NewTouch(5, 5);
    auto forgotten = NewTouch(6, 6);
    Send(kept, UITouchPhase::Began, 5, 5);
    Send(forgotten, UITouchPhase::Began, 6, 6);
    Frame();
    // The system forgets one without ending it.
    std::erase(m_Live, forgotten);
    // This event concerns only the kept touch, but its full set no longer lists the forgotten one,
    // so slot 1 gets phase 4 during the same call.
    Send(kept, UITouchPhase::Moved, 7, 5);
    EXPECT_EQ(log.Count("Stale touch detected!"), 1);
    std::vector<KorvaTouch> frame = Frame();
    ASSERT_EQ(frame.size(), 2u);
    // The slot's stamp is from the frame before, yet the update does not turn it into a stationary
    // touch, because it leaves end phases as they are.
    EXPECT_EQ(frame[1].phase, 4);
    EXPECT_EQ(Frame().size(), 1u);
}

TEST_F(TouchTableTest, ViewModesAndScreenCorners)
{
    UIView toolbar;
    toolbar.bounds = UIRect{0.0, 0.0, 320.0, 40.0};
    UIView overlay;
    overlay.bounds = UIRect{0.0, 0.0, 100.0, 100.0};
    KorvaSetViewTouchProcessing(&toolbar, 0);
    KorvaSetViewTouchProcessing(&overlay, 1);
    auto ignored = NewTouch(10, 10, &toolbar);
    Send(ignored, UITouchPhase::Began, 10, 10);
    EXPECT_EQ(Frame().size(), 0u) << "mode 0 views never reach the table";

    // Mode 1: located in the game view's 568 x 320 points.
    auto mapped = NewTouch(0, 0, &overlay);
    Send(mapped, UITouchPhase::Began, 0, 0);
    auto corner = NewTouch(568, 320);
    Send(corner, UITouchPhase::Began, 568, 320);
    std::vector<KorvaTouch> frame = Frame();
    // The toolbar's touch is still live and listed in both events, but it has no slot, so it is
    // neither published nor reported stale.
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_FLOAT_EQ(frame[0].positionX, 0.0f);
    // The top edge gives 640 - 640 x 0 / 320 = 640, the bottom edge 640 - 640 x 320 / 320 = 0.
    EXPECT_FLOAT_EQ(frame[0].positionY, 640.0f);
    EXPECT_FLOAT_EQ(frame[1].positionX, 1136.0f);
    EXPECT_FLOAT_EQ(frame[1].positionY, 0.0f);

    // Another mode leaves the view in neither set.
    KorvaSetViewTouchProcessing(&toolbar, 2);
    // Setting a mode first removes the view from both sets, so the earlier mode 0 does not linger.
    EXPECT_EQ(KorvaTouchTable().ignoredViews.count(&toolbar), 0u);
    EXPECT_TRUE(KorvaIsMultiTouchEnabled());
    // The answer is computed at the first call in the process and kept, so a context set later
    // with another device generation would not change it.
    EXPECT_FALSE(KorvaIsTouchPressureSupported());
    EXPECT_FALSE(GetMousePresent());
    EXPECT_EQ(ResetInputOnFocusLoss(7), 7);
}

TEST_F(TouchTableTest, RecordsCarryTheTouchFacts)
{
    auto pen = NewTouch(50, 60);
    pen->type = 2;
    pen->force = 0.5;
    pen->maximumPossibleForce = 4.0;
    pen->majorRadius = 3.0;
    pen->majorRadiusTolerance = 0.5;
    Send(pen, UITouchPhase::Began, 50, 60);
    m_Now += 0.25;
    // Began stored the timestamp 1.0 and this event carries 1.25, so timeDelta becomes 0.25. The
    // move also reads force and radius again from the touch.
    Send(pen, UITouchPhase::Moved, 51, 60);
    std::vector<KorvaTouch> frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].type, 2);
    // Type 2 makes the table read the force. For other types the pressure and its maximum stay at
    // the 1.0 given at the frame's start.
    EXPECT_FLOAT_EQ(frame[0].pressure, 0.5f) << "a stylus reads its force";
    EXPECT_FLOAT_EQ(frame[0].maximumPressure, 4.0f);
    EXPECT_FLOAT_EQ(frame[0].radius, 3.0f);
    EXPECT_FLOAT_EQ(frame[0].radiusVariance, 0.5f);
    EXPECT_FLOAT_EQ(frame[0].timeDelta, 0.25f);
    EXPECT_EQ(frame[0].tapCount, 1);
    EXPECT_EQ(GetActiveTouchCount(), 1u);
    // The engine's pointer sees the same records.
    TouchRecord record;
    // The pointer service copies the bytes of the published record into a TouchRecord, so the two
    // layouts must agree field by field.
    ASSERT_TRUE(GetShellTouchPointerServices().GetTouch(0, record));
    EXPECT_FLOAT_EQ(record.position.x, frame[0].positionX);
    EXPECT_EQ(GetShellTouchPointerServices().GetScreenHeight(), 640.0f);
}

// Two controllers, a pad, the pause latch and the accelerometer.
class ControllerTest : public InputFixture
{
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        BuildKeyNameMap();
        // Latched presses and set-up are kept outside the fixture; clearing them here and in
        // TearDown stops one test's pause press from showing up in the next.
        ResetJoystickState();
        m_Controllers = &InstallGameControllerFramework();
    }
    void TearDown() override
    {
        // Covers the second start in AccelerometerFrequency, which that test does not stop itself.
        KorvaStopMotionSensors();
        RemoveGameControllerFramework();
        ResetJoystickState();
        InputFixture::TearDown();
    }
    bool Key(const char* name) { return m_Input->GetKey(KeyNameToCode(name)); }
    // The old input frame is closed before the poll, so controller values must be set before
    // calling this and read after it.
    void Poll()
    {
        m_Input->InputEndOfFrame();
        KorvaUpdateJoysticks();
    }

    GCControllerClass* m_Controllers = nullptr;
};

TEST_F(ControllerTest, ButtonsAxesAndPause)
{
    m_Controllers->Connect(0, GCController::Profile::Extended);
    m_Controllers->Connect(1, GCController::Profile::Extended);
    m_Controllers->At(1)->extendedGamepad->buttonA.value = 1.0f;
    m_Controllers->At(0)->extendedGamepad->leftThumbstick.yAxis = 1.0f;
    Poll();
    // The list counts from 0 and joysticks from 1, so controller 1 is joystick 2.
    EXPECT_TRUE(Key("joystick 2 button 14"));
    EXPECT_FALSE(Key("joystick 1 button 14"));
    EXPECT_TRUE(Key("joystick button 14")) << "the shared button";
    // A button's value is also written as the axis of the same number, here 14.
    EXPECT_EQ(m_Input->GetJoystickPosition(2, 14), 1.0f);
    // The stick's y is negated: pushed up it reads 1 in the framework and -1 on axis 1.
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 1), -1.0f) << "left stick up";

    // One pause press: button 0 for one frame; two presses cancel.
    m_Controllers->At(0)->PressPause();
    Poll();
    EXPECT_TRUE(Key("joystick 1 button 0"));
    EXPECT_TRUE(Key("joystick button 0"));
    Poll();
    EXPECT_FALSE(Key("joystick 1 button 0"));
    m_Controllers->At(0)->PressPause();
    m_Controllers->At(0)->PressPause();
    Poll();
    EXPECT_FALSE(Key("joystick 1 button 0"));
}

TEST_F(ControllerTest, BasicPadsAndFifthController)
{
    m_Controllers->Connect(0, GCController::Profile::Basic);
    GCGamepad& pad = *m_Controllers->At(0)->gamepad;
    // The pad's axes and its direction buttons are separate fields, so a press to the upper left
    // has to be set on both. The axes feed joystick axes 0 and 1, with y negated; the buttons feed
    // keys 4 and 7.
    pad.dpad.xAxis = -1.0f;
    pad.dpad.yAxis = 1.0f;
    pad.dpad.left.value = 1.0f;
    pad.dpad.up.value = 1.0f;
    Poll();
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 0), -1.0f);
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 1), -1.0f);
    EXPECT_TRUE(Key("joystick 1 button 4"));
    EXPECT_TRUE(Key("joystick 1 button 7"));
    EXPECT_FALSE(Key("joystick 1 button 5"));
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 4), 1.0f);

    m_Controllers->Connect(4, GCController::Profile::Extended);
    // The fifth controller is polled once before its pause press, so the absent button 0 cannot
    // come from a controller not yet seen.
    Poll();
    m_Controllers->At(4)->PressPause();
    Poll();
    EXPECT_FALSE(Key("joystick 5 button 0")) << "no latch past the fourth";
}

TEST_F(ControllerTest, AccelerometerFrequency)
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    Object* made = nullptr;
    if (settings == nullptr)
    {
        made = CreateObjectFromClassRecord(FindClassByClassID(PlayerSettings::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault);
        ASSERT_NE(made, nullptr);
        // The object must be in the manager table before the settings are fetched again, as
        // GetPlayerSettingsPtr found none there before.
        SetGameManagerInTable(ManagerContext::kPlayerSettings, made);
        settings = GetPlayerSettingsPtr();
    }
    ASSERT_NE(settings, nullptr);
    const int32_t saved = settings->accelerometerFrequency;
    // Set before the start, which derives the sample interval from it.
    settings->accelerometerFrequency = 60;
    KorvaStartMotionSensors();
    // The division is done in float and then widened. The result is about 9e-10 above the double
    // 1.0 / 60.0, too far for EXPECT_DOUBLE_EQ to accept that instead.
    EXPECT_DOUBLE_EQ(GetAccelerometerUpdateInterval(), static_cast<double>(1.0f / 60.0f));
    CMMotionManager::DeliverAccelerometerSample(CMAcceleration{0.5, -0.25, -1.0}, 3.0);
    // 0.5 and -0.25 are exact in float, so the narrowed sample can be compared without a
    // tolerance.
    EXPECT_EQ(GetKeptAcceleration().x, 0.5f);
    EXPECT_EQ(GetKeptAcceleration().y, -0.25f);
    EXPECT_FALSE(KorvaIsGyroAvailable());
    EXPECT_FALSE(KorvaIsCompassAvailable());
    // Without this stop, the interval from the first start could still be in use at the check for
    // frequency 0.
    KorvaStopMotionSensors();

    settings->accelerometerFrequency = 0;
    KorvaStartMotionSensors();
    EXPECT_EQ(GetAccelerometerUpdateInterval(), 0.0) << "frequency 0: off";
    // Has to come before the clean-up below, which destroys the settings object if this test made
    // it.
    settings->accelerometerFrequency = saved;
    if (made != nullptr)
    {
        // The table entry is cleared first, so nothing can look up the object while or after it is
        // destroyed.
        SetGameManagerInTable(ManagerContext::kPlayerSettings, nullptr);
        DestroySingleObject(made);
    }
}
} // namespace
