#pragma once

#include <cstdint>

#include "Runtime/Strings/EngineString.h"

class Object;

// The analytics client, counted by the analytics service: each holder adds one
// reference, atomically, and gives it back through AnalyticsHandlerDestroy.
class KorvaAnalytics;

// A custom analytics event: a name and named parameters. The analytics service
// makes it under memory label "Default"; its managed owner then destroys it
// with the same label. The base keeps nothing: the event of a player without
// analytics.
class UserCustomEvent
{
public:
    virtual ~UserCustomEvent() = default;

    // Adds the parameter unless the key is already there; true when added.
    virtual bool AddInt(const EngineString& /*key*/, int32_t /*value*/) { return false; }
    virtual bool AddInt64(const EngineString& /*key*/, int64_t /*value*/) { return false; }
};

// What the internal calls of the analytics handler and custom events need of
// the analytics service. The service installs its own at start-up; the
// defaults stand for a player without analytics: disabled, no client, events
// that keep nothing. Main thread.
class AnalyticsServices
{
public:
    virtual ~AnalyticsServices() = default;

    virtual bool IsAnalyticsEnabled() { return false; }
    // The analytics manager (a KorvaAnalyticsManager), or null.
    virtual Object* GetAnalyticsManager() { return nullptr; }
    // The manager's client, or null when it has none.
    virtual KorvaAnalytics* GetAnalyticsClient(Object& /*manager*/) { return nullptr; }
    // One reference more, added atomically.
    virtual void RetainAnalyticsClient(KorvaAnalytics& /*client*/) {}

    // Gives back a handler's reference.
    virtual void AnalyticsHandlerDestroy(KorvaAnalytics& /*client*/) {}
    // Send results are the managed CustomEventResult codes; 1 is no client.
    virtual int32_t AnalyticsHandlerSendCustomEventName(KorvaAnalytics& /*client*/, const EngineString& /*name*/) { return 1; }
    virtual int32_t AnalyticsHandlerSendCustomEvent(KorvaAnalytics& /*client*/, UserCustomEvent& /*event*/) { return 1; }

    // A new event of that name, allocated under "Default"; never null.
    virtual UserCustomEvent* CustomEventDataCreate(const EngineString& name);
    // Each adds the parameter unless the key is already there; true when added.
    virtual bool CustomEventDataAddString(UserCustomEvent& /*event*/, const EngineString& /*key*/, const EngineString& /*value*/)
    {
        return false;
    }
    virtual bool CustomEventDataAddBool(UserCustomEvent& /*event*/, const EngineString& /*key*/, bool /*value*/) { return false; }
    virtual bool CustomEventDataAddUInt32(UserCustomEvent& /*event*/, const EngineString& /*key*/, uint32_t /*value*/) { return false; }
    virtual bool CustomEventDataAddDouble(UserCustomEvent& /*event*/, const EngineString& /*key*/, double /*value*/) { return false; }
};

// The installed AnalyticsServices or the default; null restores the default; the
// default answers as an engine without the provider. Main thread.
AnalyticsServices& GetAnalyticsServices();
void SetAnalyticsServices(AnalyticsServices* services);
bool IsDefaultAnalyticsServices();
