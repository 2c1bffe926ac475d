#pragma once

#include <cstdint>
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
// The system name: "Linux".
std::string GetSystemName();

// The hardware model identifier ("hw.machine"): the one a test or the
// player's --device-model set, else the machine's architecture name.
std::string GetModelIdentifier();
void SetModelIdentifier(std::string model);

// userInterfaceIdiom: 0 phone (unless set), 1 pad.
int64_t GetUserInterfaceIdiom();
void SetUserInterfaceIdiom(int64_t idiom);

// identifierForVendor: a random UUID made on first use and kept in the file
// "VendorIdentifier" of the folder given (the preferences folder), so every
// run of the application reads the same one. Never a hardware address or the
// machine's identifier. Empty when no randomness could be had.
std::string GetVendorIdentifier(const std::string& folder);
} // namespace UIKitDevice
