#pragma once

#include <map>
#include <string>
#include <vector>

#include "Runtime/Services/Shell.h"
#include "Runtime/Services/WebTransport.h"
#include "Runtime/Strings/EngineString.h"

namespace AnalyticsTestSupport
{
// The fixed facts of a test device, installed for the fixture's life.
class TestShell final : public ApplicationShellServices
{
public:
    TestShell() { SetApplicationShellServices(this); }
    ~TestShell() override { SetApplicationShellServices(nullptr); }
    TestShell(const TestShell&) = delete;
    TestShell& operator=(const TestShell&) = delete;

    EngineString GetOperatingSystem() override { return operatingSystem; }
    EngineString GetProcessorType() override { return processorType; }
    EngineString GetDeviceModel() override { return deviceModel; }
    EngineString GetVendorIdentifier() override { return vendorIdentifier; }
    EngineString GetSystemLanguageName() override { return language; }
    int32_t GetProcessorCount() override { return processorCount; }
    int32_t GetPhysicalMemoryMB() override { return memoryMB; }
    bool IsGyroscopeAvailable() override { return gyroscope; }
    bool IsCompassAvailable() override { return compass; }
    bool IsMultiTouchEnabled() override { return multiTouch; }
    bool IsTouchPressureAvailable() override { return pressure; }
    EngineString GetBundleIdentifier() override { return bundleIdentifier; }
    EngineString GetBundleVersion() override { return bundleVersion; }
    int32_t GetInstallMode() override { return installMode; }
    EngineString GetInstallStore() override { return installStore; }
    bool SetPlayerPrefsString(const EngineString& key, const EngineString& value) override
    {
        stringPrefs[key] = value;
        return true;
    }
    EngineString GetPlayerPrefsString(const EngineString& key, const EngineString& defaultValue) override
    {
        const auto found = stringPrefs.find(key);
        return found != stringPrefs.end() ? found->second : defaultValue;
    }
    bool RequestAdvertisingIdentifier(EngineString& identifier, bool& trackingEnabled) override
    {
        ++advertisingRequests;
        identifier = advertisingId;
        trackingEnabled = tracking;
        return true;
    }

    EngineString operatingSystem = "Linux 9.0";
    EngineString processorType = "x86_64";
    EngineString deviceModel = "iPhone9,1";
    EngineString vendorIdentifier = "6F9619FF-8B86-4011-B42D-00C04FC964FF";
    EngineString language = "English";
    int32_t processorCount = 4;
    int32_t memoryMB = 2048;
    bool gyroscope = true;
    bool compass = false;
    bool multiTouch = true;
    bool pressure = false;
    EngineString bundleIdentifier = "com.example.game";
    EngineString bundleVersion = "1.2";
    int32_t installMode = 2;
    EngineString installStore = "test-store";
    EngineString advertisingId;
    bool tracking = false;
    int advertisingRequests = 0;
    std::map<EngineString, EngineString> stringPrefs;
};

struct PostedRequest
{
    std::string url;
    std::string body;
    WWWRestHeaderMap headers;
};

// Records every request; makes none.
class RecordingTransport final : public WebTransportServices
{
public:
    RecordingTransport() { SetWebTransportServices(this); }
    ~RecordingTransport() override { SetWebTransportServices(nullptr); }
    RecordingTransport(const RecordingTransport&) = delete;
    RecordingTransport& operator=(const RecordingTransport&) = delete;

    WWW* CreateWebRequest(const char* url, const uint8_t* body, int32_t bodyLength, const WWWRestHeaderMap& headers, bool, uint64_t,
                          uint64_t, uint32_t) override
    {
        posted.push_back({url, std::string(reinterpret_cast<const char*>(body), static_cast<size_t>(bodyLength)), headers});
        return nullptr;
    }

    std::vector<PostedRequest> posted;
};
} // namespace AnalyticsTestSupport
