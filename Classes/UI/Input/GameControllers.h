#pragma once

#include <cstdint>

#include "Runtime/Math/Vector3.h"

// Game controllers as the engine's joysticks, and the device's motion
// sensors. Controller i of the framework's list is joystick i + 1; each frame
// its sticks and pad are written as axes and its buttons as the keys
// "joystick J button B" and, pressed while any controller presses them, the
// shared "joystick button B". Main thread; the accelerometer's handler runs
// where the framework delivers its samples.

constexpr int32_t kKorvaJoystickButtonCount = 17;

// The per-frame poll, at the end of KorvaUpdateTouches.
void KorvaUpdateJoysticks();
// Requires button < 17 ("buttonNum < BTN_COUNT").
void ReportAggregatedJoystickButton(int32_t joystick, int32_t button, bool pressed);
void SetJoystickAxis(int32_t joystick, int32_t axis, float value);
void SetJoystickButton(int32_t keyCode, bool pressed);
int32_t RegisterJoystickName(const char* name);
// Forgets the set-up, the key codes and the latches (tests).
void ResetJoystickState();

// The motion manager and its accelerometer (at "accelerometerFrequency"
// samples a second; below 1 it stays off), started once by the engine start
// with graphics and stopped at termination.
void KorvaStartMotionSensors();
void KorvaStopMotionSensors();
// Reads the gyroscope and device motion before each frame (none here: zero
// vectors and the identity attitude) and hands them to the gyroscope hooks.
void KorvaUpdateGyroData();
bool KorvaIsGyroAvailable();
bool IsGyroAvailable();
bool KorvaIsCompassAvailable();
int32_t GetAccelerometerFrequency();
// The accelerometer interval the running manager uses, 0 while it is off.
double GetAccelerometerUpdateInterval();

// The engine's accelerometer hook: the last sample is kept for the managed
// acceleration, and every sample of the frame for its event list.
void OnAccelerometerSample(float x, float y, float z, double timestamp);
// The last sample; (0, 0, 0) before the first.
Vector3f GetKeptAcceleration();
// Samples kept since the last clear.
int32_t GetKeptAccelerationCount();
void ClearKeptAccelerometerSamples();

// The gyroscope hooks' last values, for the managed gyroscope.
struct KorvaGyroSamples
{
    Vector3f gyroRotationRate;
    Vector3f rotationRate;
    Vector3f userAcceleration;
    Vector3f gravity;
    // x, y, z, w.
    float attitude[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};
const KorvaGyroSamples& GetKeptGyroSamples();
