#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Services/Analytics.h"

class PrintingAnalyticsServices;

// A custom event that keeps its parameters in insertion order with their
// kinds, the bytes they add and a journal line for each add.
class PrintingCustomEvent : public UserCustomEvent
{
public:
    struct Parameter
    {
        std::string key;
        std::string kind;
        std::string value;
    };

    PrintingCustomEvent(PrintingAnalyticsServices& owner, std::string name);
    ~PrintingCustomEvent() override;

    bool AddInt(const EngineString& key, int32_t value) override;
    bool AddInt64(const EngineString& key, int64_t value) override;
    // False when the key is already there; the journal gets "<kind> <key>=<value>" either way.
    bool Add(const std::string& key, const char* kind, const std::string& value, size_t valueBytes);

    const std::string& Name() const { return m_Name; }
    const std::vector<Parameter>& Parameters() const { return m_Parameters; }
    // The keys' lengths and each kind's bytes.
    size_t SizeInBytes() const { return m_Bytes; }

private:
    PrintingAnalyticsServices& m_Owner;
    std::string m_Name;
    std::vector<Parameter> m_Parameters;
    size_t m_Bytes = 0;
};

// The analytics service of tests and of korva-player-play --fake-analytics.
// Its client is a counter of references the bindings see only by address;
// sends answer by the configured limits (2 disabled, 3 too many parameters, 4
// too many bytes, 5 the hour's count reached, else 0) and an accepted event is
// printed to the output, when set, as "analytics <name> <key>=<kind>:<value>
// ..." in insertion order (doubles as %.17g). Main thread.
class PrintingAnalyticsServices : public AnalyticsServices
{
public:
    bool IsAnalyticsEnabled() override { return enabled; }
    Object* GetAnalyticsManager() override;
    KorvaAnalytics* GetAnalyticsClient(Object& manager) override;
    void RetainAnalyticsClient(KorvaAnalytics& client) override;
    void AnalyticsHandlerDestroy(KorvaAnalytics& client) override;
    int32_t AnalyticsHandlerSendCustomEventName(KorvaAnalytics& client, const EngineString& name) override;
    int32_t AnalyticsHandlerSendCustomEvent(KorvaAnalytics& client, UserCustomEvent& event) override;
    UserCustomEvent* CustomEventDataCreate(const EngineString& name) override;
    bool CustomEventDataAddString(UserCustomEvent& event, const EngineString& key, const EngineString& value) override;
    bool CustomEventDataAddBool(UserCustomEvent& event, const EngineString& key, bool value) override;
    bool CustomEventDataAddUInt32(UserCustomEvent& event, const EngineString& key, uint32_t value) override;
    bool CustomEventDataAddDouble(UserCustomEvent& event, const EngineString& key, double value) override;

    // The line an accepted event prints.
    static std::string EventLine(const PrintingCustomEvent& event);

    bool enabled = true;
    bool hasManager = true;
    bool hasClient = true;
    uint32_t maxParameters = 10;
    size_t maxEventBytes = 500;
    uint32_t maxEventsPerHour = 100;
    // Null prints nothing.
    std::FILE* output = nullptr;

    int references = 1;
    uint32_t sentThisHour = 0;
    int destroyedEvents = 0;
    UserCustomEvent* sentEvent = nullptr;
    // "create <name>", "send <name>" and each add's line.
    std::vector<std::string> journal;

private:
    int32_t Accept(size_t parameters, size_t bytes, const std::string& line);

    // Stands for the manager object, which the bindings only pass back.
    alignas(alignof(std::max_align_t)) int m_ManagerToken = 0;
};
