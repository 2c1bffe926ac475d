#pragma once

#include <string>

// What the device answers about its hardware and system, as the UI framework
// reports it on a phone. The stand-in answers for the phone this player
// targets; the folders and the system language come from Platform/Foundation
// and the application shell.
namespace UIKitDevice
{
// Whether the device has an accelerometer.
bool HasAccelerometer();
// Whether the device can vibrate.
bool CanVibrate();

// The system version string: "9.0" unless a test or the test build's command
// line set another. Main thread.
std::string GetSystemVersion();
void SetSystemVersion(std::string version);
} // namespace UIKitDevice
