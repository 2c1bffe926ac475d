/*
 * Builds custom analytics events, writes them as JSON and decides whether one may still be sent.
 * The typed adders wrap their argument in a tagged value and go through Add, which also keeps a
 * running parameter count and size estimate. Transfer later replays the parameters in insertion
 * order, reading each value by its tag. CheckCustomEventLimits compares the two running totals
 * with the configuration and then charges the event to the hourly counter in the persistent
 * values.
 */
#include "Runtime/Analytics/CustomEvents.h"

#include "Runtime/Analytics/PersistentValues.h"
#include "Runtime/JSON/JsonWriteTransfer.h"

namespace KorvaEngine::Analytics
{
namespace
{
constexpr uint64_t kHourMs = 3600000;

// The default constructor zeroes the 64-bit union member, so the bytes a narrower value leaves
// alone are zero.
CustomEventValue ValueOf(CustomEventValueKind kind)
{
    CustomEventValue value;
    value.kind = kind;
    return value;
}
} // namespace

// A duplicate key returns before anything is changed, so params, order, paramCount and
// sizeEstimate stay in step.
bool UserCustomEvent::Add(const EngineString& key, const CustomEventValue& value)
{
    if (params.find(key) != params.end())
        return false;
    // The estimate counts key and value sizes only, with no JSON quotes or separators: "level_num"
    // with a 32-bit number adds 9 + 4 = 13.
    sizeEstimate += key.size();
    switch (value.kind)
    {
    case kCustomEventInt32:
    case kCustomEventUInt32:
        sizeEstimate += 4;
        break;
    case kCustomEventInt64:
    case kCustomEventDouble:
        sizeEstimate += 8;
        break;
    case kCustomEventBool:
        sizeEstimate += 1;
        break;
    case kCustomEventString:
        sizeEstimate += value.text.size();
        break;
    }
    ++paramCount;
    params.emplace(key, value);
    // The count was raised just before, so positions run from 1 without gaps. The params map sorts
    // by key, and this second map is what preserves insertion order.
    order.emplace(static_cast<int32_t>(paramCount), key);
    return true;
}

bool UserCustomEvent::AddInt(const EngineString& key, int32_t value)
{
    CustomEventValue entry = ValueOf(kCustomEventInt32);
    entry.int32Value = value;
    return Add(key, entry);
}

bool UserCustomEvent::AddInt64(const EngineString& key, int64_t value)
{
    CustomEventValue entry = ValueOf(kCustomEventInt64);
    entry.int64Value = value;
    return Add(key, entry);
}

bool UserCustomEvent::AddUInt32(const EngineString& key, uint32_t value)
{
    CustomEventValue entry = ValueOf(kCustomEventUInt32);
    entry.uint32Value = value;
    return Add(key, entry);
}

bool UserCustomEvent::AddDouble(const EngineString& key, double value)
{
    CustomEventValue entry = ValueOf(kCustomEventDouble);
    entry.doubleValue = value;
    return Add(key, entry);
}

bool UserCustomEvent::AddBool(const EngineString& key, bool value)
{
    CustomEventValue entry = ValueOf(kCustomEventBool);
    entry.boolValue = value;
    return Add(key, entry);
}

bool UserCustomEvent::AddString(const EngineString& key, const EngineString& value)
{
    CustomEventValue entry = ValueOf(kCustomEventString);
    entry.text = value;
    return Add(key, entry);
}

void UserCustomEvent::Transfer(JsonWriteTransfer& transfer)
{
    CloudServiceEvent::Transfer(transfer);
    transfer.TransferString(name, "name");
    // An event without parameters gets no "custom_params" member at all, rather than an empty
    // object.
    if (params.empty())
        return;
    transfer.TransferMember("custom_params", 0,
                            [&](JsonNode&)
                            {
                                for (const auto& [position, key] : order)
                                {
                                    // Add puts each key in both maps, so at() finds it here. A key
                                    // present only in order would make it throw.
                                    const CustomEventValue& value = params.at(key);
                                    // The tag must name the union member that was written, as
                                    // reading another one is undefined. A new kind needs a case
                                    // here and in Add, or it is left out of the JSON and its value
                                    // adds nothing to the estimate.
                                    switch (value.kind)
                                    {
                                    case kCustomEventInt32:
                                        transfer.TransferSInt32(value.int32Value, key.c_str());
                                        break;
                                    case kCustomEventUInt32:
                                        transfer.TransferUInt32(value.uint32Value, key.c_str());
                                        break;
                                    case kCustomEventInt64:
                                        transfer.TransferSInt64(value.int64Value, key.c_str());
                                        break;
                                    case kCustomEventDouble:
                                        transfer.TransferDouble(value.doubleValue, key.c_str());
                                        break;
                                    case kCustomEventBool:
                                        transfer.TransferBool(value.boolValue, key.c_str());
                                        break;
                                    case kCustomEventString:
                                        transfer.TransferString(value.text, key.c_str());
                                        break;
                                    }
                                }
                            });
}

void PerfEvent::Transfer(JsonWriteTransfer& transfer)
{
    CloudServiceEvent::Transfer(transfer);
    transfer.TransferString(scene_name, "scene_name");
    transfer.TransferDouble(background_time, "background_time");
    transfer.TransferDouble(integrate_time, "integrate_time");
    transfer.TransferDouble(ts_integrate_time, "ts_integrate_time");
    transfer.TransferDouble(total_time, "total_time");
}

UserCustomEvent* MakeSceneLoadEvent(const EngineString& sceneName, int32_t buildIndex, uint32_t totalLevels)
{
    if (sceneName.empty())
        return nullptr;
    // The caller owns the new event. The three keys below differ, so none of the adds can be
    // refused as a duplicate.
    UserCustomEvent* event = new UserCustomEvent("korva.sceneLoad");
    event->AddString("level_name", sceneName);
    event->AddInt("level_num", buildIndex);
    event->AddUInt32("total_levels", totalLevels);
    return event;
}

bool CheckHourlyEventLimit(uint32_t limit, Connect::PersistentValues& values, uint64_t nowMs)
{
    // The subtraction is unsigned: with a start of 5000 and a clock at 1000 it wraps to a huge
    // number, which opens a new window. The window is fixed, not sliding, and an event exactly
    // 3600000 ms after its start belongs to the next one.
    if (nowMs - values.custom_event_time < kHourMs)
    {
        // The new count stays local until it passes. With a limit of 100 and 100 events stored,
        // 101 is refused and the stored count remains 100.
        const uint32_t count = values.custom_event_count + 1;
        if (count > limit)
            return false;
        values.custom_event_count = count;
        return true;
    }
    values.custom_event_time = nowMs;
    values.custom_event_count = 1;
    return true;
}

int32_t CheckCustomEventLimits(const UserCustomEvent& event, const CustomEventConfig& config, Connect::PersistentValues& values,
                               uint64_t nowMs)
{
    if (event.GetParamCount() > config.max_num_of_items)
        return kCustomEventTooManyItems;
    if (event.GetSizeEstimate() > config.max_total_items_size)
        return kCustomEventTooLarge;
    // This test comes last because it is the only one that writes to values. An event refused for
    // its item count or size therefore uses up no place in the hour.
    if (!CheckHourlyEventLimit(config.max_event_per_hour, values, nowMs))
        return kCustomEventHourlyLimit;
    return kCustomEventAccepted;
}
} // namespace KorvaEngine::Analytics
