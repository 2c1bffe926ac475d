#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Analytics/RemoteConfig.h"
#include "Runtime/CloudServices/CloudServiceEvent.h"
#include "Runtime/Services/Analytics.h"
#include "Runtime/Strings/EngineString.h"

namespace KorvaEngine::Connect
{
class PersistentValues;
}

namespace KorvaEngine::Analytics
{
// The send operations' answers to managed code.
enum CustomEventResult : int32_t
{
    kCustomEventAccepted = 0,
    kCustomEventNoClient = 1,
    kCustomEventDisabled = 2,
    kCustomEventTooManyItems = 3,
    kCustomEventTooLarge = 4,
    kCustomEventHourlyLimit = 5,
};

enum CustomEventValueKind : int32_t
{
    kCustomEventInt32 = 0,
    kCustomEventUInt32 = 1,
    kCustomEventInt64 = 2,
    kCustomEventDouble = 3,
    kCustomEventBool = 4,
    kCustomEventString = 5,
};

struct CustomEventValue
{
    CustomEventValueKind kind = kCustomEventInt32;
    union
    {
        int32_t int32Value;
        uint32_t uint32Value;
        int64_t int64Value;
        double doubleValue;
        bool boolValue;
    };
    EngineString text;

    CustomEventValue() : int64Value(0) {}
};

// A custom event "custom": its name and its parameters in insertion order.
// A name already present keeps its first value.
class UserCustomEvent final : public ::UserCustomEvent, public CloudWebService::CloudServiceEvent
{
public:
    explicit UserCustomEvent(const EngineString& eventName) : CloudServiceEvent("custom", 0), name(eventName) {}

    bool AddInt(const EngineString& key, int32_t value) override;
    bool AddInt64(const EngineString& key, int64_t value) override;
    bool AddUInt32(const EngineString& key, uint32_t value);
    bool AddDouble(const EngineString& key, double value);
    bool AddBool(const EngineString& key, bool value);
    bool AddString(const EngineString& key, const EngineString& value);

    void Transfer(JsonWriteTransfer& transfer) override;

    uint64_t GetParamCount() const { return paramCount; }
    uint64_t GetSizeEstimate() const { return sizeEstimate; }

    EngineString name;

private:
    bool Add(const EngineString& key, const CustomEventValue& value);

    std::map<EngineString, CustomEventValue> params;
    std::map<int32_t, EngineString> order;
    uint64_t paramCount = 0;
    uint64_t sizeEstimate = 0;
};

// "sceneLoadingTime": a finished scene load's four timings in milliseconds.
class PerfEvent final : public CloudWebService::CloudServiceEvent
{
public:
    PerfEvent() : CloudServiceEvent("sceneLoadingTime", 0) {}
    void Transfer(JsonWriteTransfer& transfer) override;

    EngineString scene_name;
    double background_time = 0.0;
    double integrate_time = 0.0;
    double ts_integrate_time = 0.0;
    double total_time = 0.0;
};

// "korva.sceneLoad" with "level_name", "level_num" and "total_levels", or
// null for a scene without a name. No limit applies to it.
UserCustomEvent* MakeSceneLoadEvent(const EngineString& sceneName, int32_t buildIndex, uint32_t totalLevels);

// One more event in the hour that started at custom_event_time, unless that
// passes the limit (nothing changes then); a new window otherwise, also
// after the clock moved back.
bool CheckHourlyEventLimit(uint32_t limit, Connect::PersistentValues& values, uint64_t nowMs);
// 0, 3, 4 or 5, tested in that order; both size limits are strictly greater.
int32_t CheckCustomEventLimits(const UserCustomEvent& event, const CustomEventConfig& config, Connect::PersistentValues& values,
                               uint64_t nowMs);
} // namespace KorvaEngine::Analytics
