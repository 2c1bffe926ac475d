#include "Runtime/Analytics/ConnectEvents.h"

#include "Runtime/Analytics/DeviceInfoSources.h"
#include "Runtime/Hashing/SpookyHash.h"
#include "Runtime/JSON/JsonWriteTransfer.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Settings/BuildSettings.h"

namespace KorvaEngine::Connect
{
namespace
{
constexpr uint64_t kDeviceHashSeed = 0x12345678;

void TransferIfNotEmpty(JsonWriteTransfer& transfer, const EngineString& text, const char* name)
{
    if (!text.empty())
        transfer.TransferString(text, name);
}

void TransferIfNotZero(JsonWriteTransfer& transfer, const int32_t& value, const char* name)
{
    if (value != 0)
        transfer.TransferSInt32(value, name);
}
} // namespace

void AppInstallEvent::Transfer(JsonWriteTransfer& transfer)
{
    CloudServiceEvent::Transfer(transfer);
    TransferIfNotEmpty(transfer, korva_ver, "korva_ver");
    TransferIfNotEmpty(transfer, app_ver, "app_ver");
}

void AppRunningEvent::Transfer(JsonWriteTransfer& transfer)
{
    CloudServiceEvent::Transfer(transfer);
    transfer.TransferSInt32(duration, "duration");
    TransferIfNotZero(transfer, focus_duration, "focus_duration");
    TransferIfNotZero(transfer, play_duration, "play_duration");
    TransferIfNotZero(transfer, user_duration, "user_duration");
    transfer.TransferSInt32(local_time_offset, "local_time_offset");
}

DeviceInfoEvent::DeviceInfoEvent() : CloudServiceEvent("deviceInfo", 2)
{
    os_ver = GetConnectOperatingSystem();
    app_ver = GetApplicationShellServices().GetBundleVersion();
    engine_ver = kConnectEngineVersion;
    const BuildSettings* settings = GetBuildSettingsPtr();
    debug_build = settings != nullptr && settings->isDebugBuild;
    vr_device_name = GetConnectVRDeviceName();
    vr_device_model = GetConnectVRDeviceModel();
    device_info_hash = ComputeHash(os_ver, app_ver, engine_ver, debug_build, vr_device_name, vr_device_model);
}

DeviceInfoEvent::DeviceInfoEvent(const EngineString& advertisingId, bool trackingEnabled)
    : CloudServiceEvent("deviceInfo", 2), adsid(advertisingId), ads_tracking(trackingEnabled)
{
}

uint32_t DeviceInfoEvent::ComputeHash(const EngineString& osVersion, const EngineString& appVersion, const EngineString& engineVersion,
                                      bool debugBuild, const EngineString& vrDeviceName, const EngineString& vrDeviceModel)
{
    EngineString text = osVersion;
    text += appVersion;
    text += engineVersion;
    text += debugBuild ? '1' : '0';
    text += vrDeviceName;
    text += vrDeviceModel;
    uint64_t first = kDeviceHashSeed;
    uint64_t second = kDeviceHashSeed;
    SpookyHash::Hash128(text.data(), text.size(), &first, &second);
    return static_cast<uint32_t>(first);
}

void DeviceInfoEvent::FillDetails()
{
    make = GetConnectPlatformName();
    model = GetConnectDeviceModel();
    cpu = GetConnectProcessorType();
    cpu_count = GetConnectProcessorCount();
    cpu_freq = GetConnectProcessorFrequency();
    ram = GetConnectPhysicalMemory();
    vram = GetConnectVideoMemory();
    screen = GetConnectScreenSize();
    dpi = GetConnectScreenDpi();
    platformid = GetConnectPlatformId();
    lang = GetConnectSystemLanguage();
    sensors = GetConnectSensorBits();
    flags = GetConnectDeviceFlags();
    deviceid = GetConnectDeviceId();
    app_name = GetConnectBundleIdentifier();
    app_install_mode = GetConnectInstallMode();
    app_install_store = GetConnectInstallStore();
    app_build_ver = GetConnectBuildVersion();
    vr_devices = GetConnectVRDevices();
    gfx_name = GetConnectGfxName();
    gfx_vendor = GetConnectGfxVendor();
    gfx_ver = GetConnectGfxVersion();
    gfx_driver = GetConnectGfxDriver();
    gfx_shader = GetConnectGfxShaderLevel();
    gfx_api = GetConnectGfxApi();
    gfx_tex = GetConnectGfxTextureBits();
    gfx_rt = GetConnectGfxRenderTargetBits();
    gfx_flags = GetConnectGfxFlags();
}

void DeviceInfoEvent::Transfer(JsonWriteTransfer& transfer)
{
    CloudServiceEvent::Transfer(transfer);
    if (!adsid.empty())
    {
        transfer.TransferString(adsid, "adsid");
        transfer.TransferBool(ads_tracking, "ads_tracking");
        return;
    }
    transfer.TransferString(os_ver, "os_ver");
    transfer.TransferString(app_ver, "app_ver");
    transfer.TransferString(engine_ver, "engine_ver");
    transfer.TransferBool(debug_build, "debug_build");
    TransferIfNotEmpty(transfer, vr_device_name, "vr_device_name");
    TransferIfNotEmpty(transfer, vr_device_model, "vr_device_model");
    if (!vr_devices.empty())
        transfer.TransferArray(vr_devices, "vr_devices");
    // The hash's 32 bits as a signed number.
    const int32_t hash = static_cast<int32_t>(device_info_hash);
    transfer.TransferSInt32(hash, "device_info_hash");
    transfer.TransferString(make, "make");
    transfer.TransferString(model, "model");
    transfer.TransferString(cpu, "cpu");
    transfer.TransferSInt32(cpu_count, "cpu_count");
    transfer.TransferSInt32(cpu_freq, "cpu_freq");
    transfer.TransferSInt32(ram, "ram");
    transfer.TransferSInt32(vram, "vram");
    transfer.TransferString(screen, "screen");
    transfer.TransferSInt32(dpi, "dpi");
    transfer.TransferSInt32(platformid, "platformid");
    transfer.TransferString(lang, "lang");
    transfer.TransferSInt32(sensors, "sensors");
    transfer.TransferSInt32(flags, "flags");
    transfer.TransferString(deviceid, "deviceid");
    transfer.TransferString(app_name, "app_name");
    transfer.TransferString(app_install_mode, "app_install_mode");
    transfer.TransferString(app_install_store, "app_install_store");
    transfer.TransferString(app_build_ver, "app_build_ver");
    transfer.TransferString(gfx_name, "gfx_name");
    transfer.TransferString(gfx_vendor, "gfx_vendor");
    transfer.TransferString(gfx_ver, "gfx_ver");
    transfer.TransferString(gfx_driver, "gfx_driver");
    transfer.TransferSInt32(gfx_shader, "gfx_shader");
    transfer.TransferSInt32(gfx_api, "gfx_api");
    transfer.TransferSInt32(gfx_tex, "gfx_tex");
    transfer.TransferSInt32(gfx_rt, "gfx_rt");
    transfer.TransferSInt32(gfx_flags, "gfx_flags");
}

void ConnectCommonHeader::ToJson(EngineString& out) const
{
    JsonWriteTransfer transfer(0);
    transfer.TransferString(appid, "appid");
    transfer.TransferString(userid, "userid");
    transfer.TransferSInt64(sessionid, "sessionid");
    transfer.TransferString(platform, "platform");
    transfer.TransferSInt32(platformid, "platformid");
    transfer.TransferString(sdk_ver, "sdk_ver");
    if (debug_device)
        transfer.TransferBool(debug_device, "debug_device");
    TransferIfNotEmpty(transfer, localprojectid, "localprojectid");
    TransferIfNotEmpty(transfer, deviceid, "deviceid");
    transfer.OutputToString(out, false);
}
} // namespace KorvaEngine::Connect
