#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GfxDevice/PluginInterfaceRegistry.h"

// The interface native plug-ins announce VR devices through, registered in
// the plug-in interface registry at run-time initialisation. A description is
// a 688-byte block led by the device's NUL-terminated name; the rest is the
// VR plug-in interface's and only copied. No VR module is part of this
// system, so the kept descriptions are only stored. Main thread.
struct VRDeviceDescription
{
    static constexpr size_t kSize = 688;
    unsigned char bytes[kSize];
};

struct KorvaVRDeviceInterface
{
    void (*RegisterDevice)(const VRDeviceDescription* description);
    int32_t (*QueryVRModule)();
};

constexpr PluginInterfaceGUID kKorvaVRDeviceInterfaceGUID = {0x3C1FEEFF22F14E65ULL, 0x80CCBA4F19682DF3ULL};

KorvaVRDeviceInterface& GetKorvaVRDeviceInterface();
// Registers the table; the run-time initialisation does (order 0).
void RegisterKorvaVRDeviceInterface();

// Accepts a description whose name the build settings list among the enabled
// VR devices (ASCII letters compared without case); one already kept under
// that name is removed first, so the new one ends up last. The name is read
// within the block: without a NUL in it, its first 687 bytes.
void RegisterVRDevice(const VRDeviceDescription* description);
// What the optional VR module answers; 0 without one (always, here).
int32_t QueryVRModule();
// The kept descriptions (label "VR").
const dynamic_array<VRDeviceDescription>& GetRegisteredVRDevices();
void ClearRegisteredVRDevices();

// The optional VR module's query: no module of this system installs one;
// tests install a fake. Null restores none.
using VRModuleQuery = int32_t (*)();
void SetVRModuleQuery(VRModuleQuery query);
