#pragma once

// What the device answers about its hardware, as the UI framework reports it on a
// phone. The stand-in answers for the phone this player targets; the folders and
// the system language come from Platform/Foundation and the application shell.
namespace UIKitDevice
{
// Whether the device has an accelerometer.
bool HasAccelerometer();
// Whether the device can vibrate.
bool CanVibrate();
} // namespace UIKitDevice
