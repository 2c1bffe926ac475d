#include "Platform/UIKit/Device.h"

#include <utility>

namespace
{
// The first system this player's home-screen actions run on.
std::string& DeviceSystemVersion()
{
    static std::string version = "9.0";
    return version;
}
} // namespace

namespace UIKitDevice
{
// Every phone the player runs on has both.
bool HasAccelerometer()
{
    return true;
}
bool CanVibrate()
{
    return true;
}

std::string GetSystemVersion()
{
    return DeviceSystemVersion();
}

void SetSystemVersion(std::string version)
{
    DeviceSystemVersion() = std::move(version);
}
} // namespace UIKitDevice
