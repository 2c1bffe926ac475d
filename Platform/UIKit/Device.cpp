#include "Platform/UIKit/Device.h"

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
} // namespace UIKitDevice
