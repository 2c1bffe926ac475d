#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/CloudServices/CloudServiceEvent.h"
#include "Runtime/Strings/EngineString.h"

// The connect client's life-cycle and device events (flags: bit 0 archives
// the session at once, bit 1 saves it) and the session header.
namespace KorvaEngine::Connect
{
using CloudWebService::CloudServiceEvent;

class AppInstallEvent : public CloudServiceEvent
{
public:
    AppInstallEvent() : CloudServiceEvent("appInstall", 1) {}
    // "korva_ver" and "app_ver" when not empty.
    void Transfer(JsonWriteTransfer& transfer) override;

    EngineString korva_ver;
    EngineString app_ver;

protected:
    explicit AppInstallEvent(const char* name) : CloudServiceEvent(name, 1) {}
};

class AppUpdateEvent final : public AppInstallEvent
{
public:
    AppUpdateEvent() : AppInstallEvent("appUpdate") {}
};

class AppStartEvent final : public CloudServiceEvent
{
public:
    AppStartEvent() : CloudServiceEvent("appStart", 1) {}
};

class AppStopEvent final : public CloudServiceEvent
{
public:
    AppStopEvent() : CloudServiceEvent("appStop", 1) {}
};

class AppRunningEvent final : public CloudServiceEvent
{
public:
    AppRunningEvent(int32_t duration, int32_t focusDuration, int32_t playDuration, int32_t userDuration)
        : CloudServiceEvent("appRunning", 0), duration(duration), focus_duration(focusDuration), play_duration(playDuration),
          user_duration(userDuration)
    {
    }
    // "duration" and "local_time_offset" always, the other three when not 0.
    void Transfer(JsonWriteTransfer& transfer) override;

    int32_t duration;
    int32_t focus_duration;
    int32_t play_duration;
    int32_t user_duration;
    int32_t local_time_offset = 0;
};

// The device description; with an advertising id, only that id and the
// tracking flag are written.
class DeviceInfoEvent final : public CloudServiceEvent
{
public:
    // The full form: the identifying members and their hash.
    DeviceInfoEvent();
    // The advertising form.
    DeviceInfoEvent(const EngineString& advertisingId, bool trackingEnabled);

    // The rest of the full form, from the device information sources.
    void FillDetails();
    void Transfer(JsonWriteTransfer& transfer) override;

    // SpookyHash V2 (128 bits, both seeds 0x12345678) of the identifying
    // texts run together, debug_build as "0" or "1": the first word's low 32 bits.
    static uint32_t ComputeHash(const EngineString& osVersion, const EngineString& appVersion, const EngineString& engineVersion,
                                bool debugBuild, const EngineString& vrDeviceName, const EngineString& vrDeviceModel);

    EngineString os_ver;
    EngineString app_ver;
    EngineString engine_ver;
    bool debug_build = false;
    uint32_t device_info_hash = 0;
    EngineString vr_device_name;
    EngineString vr_device_model;
    std::vector<EngineString> vr_devices;
    EngineString make;
    EngineString model;
    EngineString cpu;
    int32_t cpu_count = 0;
    int32_t cpu_freq = 0;
    int32_t ram = 0;
    int32_t vram = 0;
    EngineString screen;
    int32_t dpi = 0;
    int32_t platformid = 0;
    EngineString lang;
    int32_t sensors = 0;
    int32_t flags = 0;
    EngineString deviceid;
    EngineString app_name;
    EngineString app_install_mode;
    EngineString app_install_store;
    EngineString app_build_ver;
    EngineString gfx_name;
    EngineString gfx_vendor;
    EngineString gfx_ver;
    EngineString gfx_driver;
    int32_t gfx_shader = 0;
    int32_t gfx_api = 0;
    int32_t gfx_tex = 0;
    int32_t gfx_rt = 0;
    int32_t gfx_flags = 0;
    EngineString adsid;
    bool ads_tracking = false;
};

// The header every session's events travel with.
struct ConnectCommonHeader
{
    // One line of compact JSON; "debug_device" only when set,
    // "localprojectid" and "deviceid" only when not empty.
    void ToJson(EngineString& out) const;

    EngineString appid;
    EngineString userid;
    int64_t sessionid = 0;
    EngineString sdk_ver;
    bool debug_device = false;
    EngineString platform;
    int32_t platformid = 0;
    EngineString localprojectid;
    EngineString deviceid;
};

// The engine version the events report.
constexpr const char* kConnectEngineVersion = "5.5.1p1";
} // namespace KorvaEngine::Connect
