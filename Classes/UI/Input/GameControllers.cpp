/*
 * Polls game controllers into the input manager and keeps the latest motion sample for the engine
 * to read. A joystick update clears the shared buttons, reports the connected controllers one by
 * one and then writes the shared buttons, so a button held on one controller counts for all. Pause
 * presses arrive by callback between updates and wait in latches until the next one. Accelerometer
 * samples are turned to match the content's orientation before they are kept, and the motion
 * manager exists only between start and stop.
 */
#include "Classes/UI/Input/GameControllers.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "Classes/UI/Input/TouchInput.h"
#include "Platform/CoreMotion/CoreMotion.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/GameController/GameController.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Settings/PlayerSettings.h"

namespace
{
struct AggregatedButton
{
    // The key code of the name without a joystick number, such as "joystick button 3". It is
    // looked up once at set-up so the poll needs no name search for it.
    int32_t keyCode = 0;
    bool pressed = false;
};

struct JoystickState
{
    GCControllerClass* controllerClass = nullptr;
    AggregatedButton buttons[kKorvaJoystickButtonCount];
    // One per controller for the first four: the pause handler flips it and the next poll reports
    // and clears it.
    bool pauseLatches[4] = {};
    bool setUp = false;
};

JoystickState s_Joysticks;

// Null means stopped; the start, stop and query functions all go by that.
std::unique_ptr<CMMotionManager> s_MotionManager;
Vector3f s_KeptAcceleration;
int32_t s_KeptAccelerationCount = 0;
KorvaGyroSamples s_KeptGyro;

void SetUpJoysticks()
{
    // Set before the framework is tried, so a failed load is not repeated every frame. The class
    // then stays null and polls skip the controllers, though the shared buttons still get their
    // key codes.
    s_Joysticks.setUp = true;
    NSBundle* bundle = NSBundle::BundleWithPath(kGameControllerFrameworkPath);
    if (bundle != nullptr && bundle->Load())
        s_Joysticks.controllerClass = static_cast<GCControllerClass*>(bundle->ClassNamed("GCController"));
    for (int32_t button = 0; button < kKorvaJoystickButtonCount; ++button)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "joystick button %d", button);
        s_Joysticks.buttons[button].keyCode = RegisterJoystickName(name);
        s_Joysticks.buttons[button].pressed = false;
    }
}

// Reports a button twice: as a key and as an axis of the same number. The axis has no middle
// values, so a trigger at 0.2 reads 1. Numbers passed here start at 4, which keeps them off the
// stick axes 0 to 3.
void ReportButton(int32_t joystick, int32_t button, const GCControllerButtonInput& element)
{
    ReportAggregatedJoystickButton(joystick, button, element.IsPressed());
    SetJoystickAxis(joystick, button, element.value != 0.0f ? 1.0f : 0.0f);
}

void ReportPad(int32_t joystick, const GCGamepad& pad)
{
    ReportButton(joystick, 4, pad.dpad.up);
    ReportButton(joystick, 5, pad.dpad.right);
    ReportButton(joystick, 6, pad.dpad.down);
    ReportButton(joystick, 7, pad.dpad.left);
    ReportButton(joystick, 14, pad.buttonA);
    ReportButton(joystick, 13, pad.buttonB);
    ReportButton(joystick, 12, pad.buttonY);
    ReportButton(joystick, 15, pad.buttonX);
    ReportButton(joystick, 8, pad.leftShoulder);
    ReportButton(joystick, 9, pad.rightShoulder);
}

// Falls back to 1, which leaves x and y unturned, when the shell has given no orientation
// callback.
int32_t ContentOrientation()
{
    const KorvaTouchShellContext& context = KorvaGetTouchShellContext();
    return context.contentOrientation != nullptr ? context.contentOrientation() : 1;
}

// x and y as the screen is turned.
void RemapByOrientation(float& x, float& y)
{
    // Both inputs are copied first, since the quarter turns need the old x after x has been
    // overwritten. In orientation 3, (0.5, -1) becomes (1, 0.5).
    const float ox = x;
    const float oy = y;
    switch (ContentOrientation())
    {
    case 2:
        x = -ox;
        y = -oy;
        break;
    case 3:
        x = -oy;
        y = ox;
        break;
    case 4:
        x = oy;
        y = -ox;
        break;
    default:
        break;
    }
}
} // namespace

int32_t RegisterJoystickName(const char* name)
{
    return name != nullptr ? KeyNameToCode(name) : 0;
}

void SetJoystickButton(int32_t keyCode, bool pressed)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetKeyState(keyCode, pressed);
}

void SetJoystickAxis(int32_t joystick, int32_t axis, float value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickPosition(joystick, axis, value);
}

// Sets the controller's own key, for example "joystick 2 button 14", and adds the press to the
// shared button. The range check comes first because the number indexes the shared array.
void ReportAggregatedJoystickButton(int32_t joystick, int32_t button, bool pressed)
{
    if (button < 0 || button >= kKorvaJoystickButtonCount)
    {
        AssertString("buttonNum < BTN_COUNT");
        return;
    }
    char name[40];
    std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    SetJoystickButton(RegisterJoystickName(name), pressed);
    // Only ever adds a press, so a second controller with the button up does not release it for
    // the first. KorvaUpdateJoysticks clears it before the next round.
    s_Joysticks.buttons[button].pressed = s_Joysticks.buttons[button].pressed || pressed;
}

void KorvaUpdateJoysticks()
{
    if (!s_Joysticks.setUp)
        SetUpJoysticks();
    for (AggregatedButton& button : s_Joysticks.buttons)
        button.pressed = false;

    if (s_Joysticks.controllerClass != nullptr)
    {
        const std::vector<GCController*>& controllers = s_Joysticks.controllerClass->Controllers();
        for (size_t i = 0; i < controllers.size(); ++i)
        {
            GCController* controller = controllers[i];
            // Joystick numbers start at 1, while the latches are indexed from 0.
            const int32_t joystick = static_cast<int32_t>(i) + 1;
            // Installed only where there is none, so a controller gets its handler at the first
            // poll that sees it and keeps it afterwards.
            if (!controller->controllerPausedHandler)
            {
                GCControllerClass* controllerClass = s_Joysticks.controllerClass;
                controller->controllerPausedHandler = [controllerClass](GCController* paused)
                {
                    // The position is looked up when the pause happens, because controllers may
                    // have come or gone since the handler was installed.
                    const std::vector<GCController*>& list = controllerClass->Controllers();
                    const auto found = std::find(list.begin(), list.end(), paused);
                    const size_t index = static_cast<size_t>(found - list.begin());
                    if (found != list.end() && index < 4)
                        s_Joysticks.pauseLatches[index] = !s_Joysticks.pauseLatches[index];
                };
            }
            if (const GCExtendedGamepad* pad = controller->extendedGamepad.get())
            {
                SetJoystickAxis(joystick, 0, pad->leftThumbstick.xAxis);
                // The controller's y grows upwards and the axis grows downwards, so a stick pushed
                // fully up reads -1.
                SetJoystickAxis(joystick, 1, -pad->leftThumbstick.yAxis);
                SetJoystickAxis(joystick, 2, pad->rightThumbstick.xAxis);
                SetJoystickAxis(joystick, 3, -pad->rightThumbstick.yAxis);
                ReportPad(joystick, *pad);
                ReportButton(joystick, 10, pad->leftTrigger);
                ReportButton(joystick, 11, pad->rightTrigger);
            }
            else if (const GCGamepad* basic = controller->gamepad.get())
            {
                // This kind of pad has no sticks, so its direction pad drives axes 0 and 1 as well
                // as buttons 4 to 7.
                SetJoystickAxis(joystick, 0, basic->dpad.xAxis);
                SetJoystickAxis(joystick, 1, -basic->dpad.yAxis);
                ReportPad(joystick, *basic);
            }
            // Controllers past the fourth have no latch: their pause reads released.
            const bool paused = i < 4 && s_Joysticks.pauseLatches[i];
            // Pause is button 0, set here directly so that axis 0 keeps the stick's value. With
            // the latch cleared just below, the press lasts one poll and the next one reports the
            // release.
            ReportAggregatedJoystickButton(joystick, 0, paused);
            if (i < 4)
                s_Joysticks.pauseLatches[i] = false;
        }
    }
    // The shared buttons, written straight to the manager: the poll runs every frame.
    if (InputManager* input = GetInputManagerPtr())
    {
        for (const AggregatedButton& button : s_Joysticks.buttons)
            input->SetKeyState(button.keyCode, button.pressed);
    }
}

void ResetJoystickState()
{
    // Also clears setUp, so the next update loads the framework and looks up the key codes again.
    s_Joysticks = JoystickState();
}

int32_t GetAccelerometerFrequency()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Without settings the frequency is 0, which KorvaStartMotionSensors takes as accelerometer
    // off.
    return settings != nullptr ? settings->accelerometerFrequency : 0;
}

void KorvaStartMotionSensors()
{
    if (s_MotionManager != nullptr)
        return;
    s_MotionManager = std::make_unique<CMMotionManager>();
    // The gyroscope's feature switch is cleared at start-up, so only the
    // accelerometer starts.
    const int32_t frequency = GetAccelerometerFrequency();
    // The manager is kept even when the accelerometer does not start, so gyroscope availability
    // can still be asked. A further start call does nothing until the sensors are stopped.
    if (!s_MotionManager->IsAccelerometerAvailable() || frequency < 1)
        return;
    s_MotionManager->StartAccelerometerUpdates(
        [](const CMAcceleration& acceleration, double timestamp)
        {
            float x = static_cast<float>(acceleration.x);
            float y = static_cast<float>(acceleration.y);
            // Turning the screen is a turn about z, so only x and y change.
            RemapByOrientation(x, y);
            OnAccelerometerSample(x, y, static_cast<float>(acceleration.z), timestamp);
        });
    // A frequency of 60 gives about 0.0167 seconds. Values below 1 have returned above, so there
    // is no division by zero.
    s_MotionManager->SetAccelerometerUpdateInterval(static_cast<double>(1.0f / static_cast<float>(frequency)));
}

void KorvaStopMotionSensors()
{
    if (s_MotionManager == nullptr)
        return;
    s_MotionManager->StopGyroUpdates();
    s_MotionManager->StopDeviceMotionUpdates();
    s_MotionManager->StopAccelerometerUpdates();
    // Lets a later start make a new manager. The last kept sample and its count stay until
    // ClearKeptAccelerometerSamples.
    s_MotionManager.reset();
}

double GetAccelerometerUpdateInterval()
{
    return s_MotionManager != nullptr && s_MotionManager->IsAccelerometerActive() ? s_MotionManager->GetAccelerometerUpdateInterval() : 0.0;
}

void KorvaUpdateGyroData()
{
    // No gyroscope or device motion here: zero vectors and the identity
    // attitude, turned with the screen (a zero vector stays zero).
    KorvaGyroSamples samples;
    const float r = 0.7071068f;
    // A quaternion in x, y, z, w order, about the z axis. A half turn is (0, 0, 1, 0); a quarter
    // turn has z and w of size r, the sine of 45 degrees, so its length stays 1.
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    switch (ContentOrientation())
    {
    case 2:
        rotation[2] = 1.0f;
        rotation[3] = 0.0f;
        break;
    case 3:
        rotation[2] = r;
        rotation[3] = -r;
        break;
    case 4:
        rotation[2] = -r;
        rotation[3] = -r;
        break;
    default:
        break;
    }
    // The identity times r is r.
    for (int i = 0; i < 4; ++i)
        samples.attitude[i] = rotation[i];
    s_KeptGyro = samples;
}

bool KorvaIsGyroAvailable()
{
    return s_MotionManager != nullptr && s_MotionManager->IsGyroAvailable();
}

bool IsGyroAvailable()
{
    return KorvaIsGyroAvailable();
}

bool KorvaIsCompassAvailable()
{
    // Asked of the class, so the answer does not depend on the motion sensors having been started.
    return CLLocationManager::HeadingAvailable();
}

void OnAccelerometerSample(float x, float y, float z, double)
{
    // Just the newest sample is kept; the count tells how many have arrived since the last clear,
    // including those overwritten.
    s_KeptAcceleration = Vector3f(x, y, z);
    ++s_KeptAccelerationCount;
}

Vector3f GetKeptAcceleration()
{
    return s_KeptAcceleration;
}

int32_t GetKeptAccelerationCount()
{
    return s_KeptAccelerationCount;
}

void ClearKeptAccelerometerSamples()
{
    s_KeptAcceleration = Vector3f();
    s_KeptAccelerationCount = 0;
}

const KorvaGyroSamples& GetKeptGyroSamples()
{
    return s_KeptGyro;
}
