#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Strings/EngineString.h"

// The one set of device, graphics and application facts behind every cloud
// report: the hardware report, the statistics ping, the session header and
// "deviceInfo" ask these, so the same device gives the same texts everywhere.
// No source keeps anything. Main thread.

EngineString GetConnectPlatformName();
EngineString GetConnectOperatingSystem();
EngineString GetConnectProcessorType();
EngineString GetConnectDeviceModel();
// The shell's vendor identifier: a random identifier, never a hardware address.
EngineString GetConnectDeviceId();
EngineString GetConnectScreenSize();
EngineString GetConnectSystemLanguage();
EngineString GetConnectBundleIdentifier();
EngineString GetConnectApplicationId();
EngineString GetConnectCloudProjectId();
EngineString GetConnectLocalProjectId();
EngineString GetConnectInstallMode();
EngineString GetConnectInstallStore();
EngineString GetConnectBuildVersion();
// No VR manager exists in this system: both empty.
EngineString GetConnectVRDeviceName();
EngineString GetConnectVRDeviceModel();
std::vector<EngineString> GetConnectVRDevices();
EngineString GetConnectGfxName();
EngineString GetConnectGfxVendor();
EngineString GetConnectGfxDriver();
EngineString GetConnectGfxVersion();
// The identifier when the ads settings are enabled; false otherwise.
bool GetConnectAdvertisingId(EngineString& identifier);

int32_t GetConnectProcessorCount();
int32_t GetConnectProcessorFrequency();
int32_t GetConnectPhysicalMemory();
int32_t GetConnectVideoMemory();
int32_t GetConnectScreenDpi();
int32_t GetConnectPlatformId();
int32_t GetConnectGfxShaderLevel();
int32_t GetConnectGfxApi();
int32_t GetConnectGfxTextureBits();
int32_t GetConnectGfxRenderTargetBits();
int32_t GetConnectGfxFlags();
int32_t GetConnectSensorBits();
int32_t GetConnectDeviceFlags();

// The pure rules behind the sources.
// The version without the driver: its first occurrence at position 2 or
// later and the character before it go.
EngineString RemoveDriverFromVersion(const EngineString& version, const EngineString& driver);
// "store", "dev_release", "adhoc", "enterprise", "editor" for 1 to 5, else "".
const char* InstallModeName(int32_t mode);
int32_t SensorBits(bool gyroscope, bool compass, bool multiTouch, const EngineString& model, bool pressure);
