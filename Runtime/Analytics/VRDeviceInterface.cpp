/*
 * Keeps a process-wide list of VR device descriptions that plug-ins hand in through a small
 * function table. RegisterVRDevice folds the name, checks it against the enabled devices and
 * replaces an entry of the same name; the other functions read or clear that list, or forward the
 * module query.
 */
#include "Runtime/Analytics/VRDeviceInterface.h"

#include <cstring>

#include "Runtime/Analytics/DeviceInfoSources.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// Constructed on the first call, and shared by every function here that touches the list.
dynamic_array<VRDeviceDescription>& Devices()
{
    static dynamic_array<VRDeviceDescription> s_Devices(MemLabel::VR);
    return s_Devices;
}

VRModuleQuery s_VRModuleQuery = nullptr;

// The name within the block, lower-cased in A to Z only.
EngineString LowerName(const VRDeviceDescription& description)
{
    const void* end = std::memchr(description.bytes, 0, VRDeviceDescription::kSize);
    // Without a NUL the last byte is left out, giving 687 characters.
    const size_t length =
        end != nullptr ? static_cast<size_t>(static_cast<const unsigned char*>(end) - description.bytes) : VRDeviceDescription::kSize - 1;
    return ToLower(EngineString(reinterpret_cast<const char*>(description.bytes), length));
}
} // namespace

KorvaVRDeviceInterface& GetKorvaVRDeviceInterface()
{
    // Static, so the address given to the registry stays valid after the call.
    static KorvaVRDeviceInterface s_Interface = {&RegisterVRDevice, &QueryVRModule};
    return s_Interface;
}

void RegisterKorvaVRDeviceInterface()
{
    if (PluginInterfaceRegistry* registry = GetPluginInterfaceRegistry())
        registry->RegisterInterface(kKorvaVRDeviceInterfaceGUID, &GetKorvaVRDeviceInterface());
}

void RegisterVRDevice(const VRDeviceDescription* description)
{
    if (description == nullptr)
        return;
    const EngineString name = LowerName(*description);
    bool listed = false;
    for (const EngineString& device : GetConnectVRDevices())
    {
        if (ToLower(device) == name)
        {
            listed = true;
            break;
        }
    }
    // An unlisted name returns before the list is touched, so nothing kept is lost.
    if (!listed)
        return;
    dynamic_array<VRDeviceDescription>& devices = Devices();
    for (size_t i = 0; i < devices.size(); ++i)
    {
        if (LowerName(devices[i]) == name)
        {
            // The later ones move down by one.
            for (size_t j = i + 1; j < devices.size(); ++j)
                devices[j - 1] = devices[j];
            devices.pop_back();
            // Names in the list are unique because each insertion removes its match first, so one
            // removal is enough.
            break;
        }
    }
    devices.push_back(*description);
}

int32_t QueryVRModule()
{
    return s_VRModuleQuery != nullptr ? s_VRModuleQuery() : 0;
}

const dynamic_array<VRDeviceDescription>& GetRegisteredVRDevices()
{
    return Devices();
}

void ClearRegisteredVRDevices()
{
    Devices().clear();
}

void SetVRModuleQuery(VRModuleQuery query)
{
    s_VRModuleQuery = query;
}
