/*
 * Keeps custom analytics events in memory, decides each send by the configured limits and prints
 * the accepted ones. An event starts in CustomEventDataCreate, gathers parameters that all pass
 * through PrintingCustomEvent::Add, and is sent through Accept, which alone counts sends and
 * writes output. The client and manager handles are addresses of ints in the service, so the
 * service must outlive both them and its events.
 */
#include "tools/TestSupport/ServiceFakes/PrintingAnalyticsServices.h"

#include <cstddef>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
// Turns the handle back into the references counter whose address GetAnalyticsClient gave out; no
// other client may be passed.
int& ReferencesOf(KorvaAnalytics& client)
{
    return *reinterpret_cast<int*>(&client);
}

PrintingCustomEvent& PrintingEvent(UserCustomEvent& event)
{
    // The cast isn't checked: the event must be a PrintingCustomEvent, as CustomEventDataCreate
    // makes.
    return static_cast<PrintingCustomEvent&>(event);
}

std::string PrintedDouble(double value)
{
    char text[40];
    // Seventeen significant digits read back as the same double; 0.1 prints as
    // 0.10000000000000001.
    std::snprintf(text, sizeof(text), "%.17g", value);
    return text;
}
} // namespace

PrintingCustomEvent::PrintingCustomEvent(PrintingAnalyticsServices& owner, std::string name) : m_Owner(owner), m_Name(std::move(name))
{
}

PrintingCustomEvent::~PrintingCustomEvent()
{
    ++m_Owner.destroyedEvents;
}

bool PrintingCustomEvent::AddInt(const EngineString& key, int32_t value)
{
    return Add(key.c_str(), "int", std::to_string(value), 4);
}

bool PrintingCustomEvent::AddInt64(const EngineString& key, int64_t value)
{
    return Add(key.c_str(), "int64", std::to_string(value), 8);
}

bool PrintingCustomEvent::Add(const std::string& key, const char* kind, const std::string& value, size_t valueBytes)
{
    // Written before the search for duplicates, so a refused add is in the journal too.
    m_Owner.journal.push_back(std::string(kind) + " " + key + "=" + value);
    for (const Parameter& parameter : m_Parameters)
    {
        if (parameter.key == key)
            return false;
    }
    m_Parameters.push_back({key, kind, value});
    // An int under "level" adds 5 + 4 = 9 bytes; the event's name isn't counted.
    m_Bytes += key.size() + valueBytes;
    return true;
}

Object* PrintingAnalyticsServices::GetAnalyticsManager()
{
    return hasManager ? reinterpret_cast<Object*>(&m_ManagerToken) : nullptr;
}

KorvaAnalytics* PrintingAnalyticsServices::GetAnalyticsClient(Object& manager)
{
    if (&manager != reinterpret_cast<Object*>(&m_ManagerToken))
        return nullptr;
    return hasClient ? reinterpret_cast<KorvaAnalytics*>(&references) : nullptr;
}

void PrintingAnalyticsServices::RetainAnalyticsClient(KorvaAnalytics& client)
{
    ++ReferencesOf(client);
}

void PrintingAnalyticsServices::AnalyticsHandlerDestroy(KorvaAnalytics& client)
{
    // Just counts: the client is part of the service, so nothing is freed at zero.
    --ReferencesOf(client);
}

int32_t PrintingAnalyticsServices::Accept(size_t parameters, size_t bytes, const std::string& line)
{
    // The first check that fails decides the code, and a refused send isn't counted. Limits are
    // inclusive: with maxParameters 10, ten pass and eleven give 3.
    if (!enabled)
        return 2;
    if (parameters > maxParameters)
        return 3;
    if (bytes > maxEventBytes)
        return 4;
    // With a limit of 100 the hundredth send sees 99 and passes; nothing here sets the count back.
    if (sentThisHour >= maxEventsPerHour)
        return 5;
    ++sentThisHour;
    if (output != nullptr)
    {
        std::fprintf(output, "%s\n", line.c_str());
        // Flushed per line, so the text is out even if the process ends abruptly.
        std::fflush(output);
    }
    return 0;
}

int32_t PrintingAnalyticsServices::AnalyticsHandlerSendCustomEventName(KorvaAnalytics& client, const EngineString& name)
{
    (void)client;
    journal.push_back("send " + std::string(name.c_str()));
    // With no parameters and no bytes, just enabled and the hourly count can refuse it.
    return Accept(0, 0, "analytics " + std::string(name.c_str()));
}

int32_t PrintingAnalyticsServices::AnalyticsHandlerSendCustomEvent(KorvaAnalytics& client, UserCustomEvent& event)
{
    (void)client;
    sentEvent = &event;
    const PrintingCustomEvent& printing = PrintingEvent(event);
    return Accept(printing.Parameters().size(), printing.SizeInBytes(), EventLine(printing));
}

std::string PrintingAnalyticsServices::EventLine(const PrintingCustomEvent& event)
{
    std::string line = "analytics " + event.Name();
    for (const PrintingCustomEvent::Parameter& parameter : event.Parameters())
        line += " " + parameter.key + "=" + parameter.kind + ":" + parameter.value;
    return line;
}

UserCustomEvent* PrintingAnalyticsServices::CustomEventDataCreate(const EngineString& name)
{
    journal.push_back("create " + std::string(name.c_str()));
    return KORVA_NEW(PrintingCustomEvent, MemLabel::Default, *this, name.c_str());
}

bool PrintingAnalyticsServices::CustomEventDataAddString(UserCustomEvent& event, const EngineString& key, const EngineString& value)
{
    return PrintingEvent(event).Add(key.c_str(), "string", value.c_str(), value.size());
}

bool PrintingAnalyticsServices::CustomEventDataAddBool(UserCustomEvent& event, const EngineString& key, bool value)
{
    return PrintingEvent(event).Add(key.c_str(), "bool", value ? "true" : "false", 1);
}

bool PrintingAnalyticsServices::CustomEventDataAddUInt32(UserCustomEvent& event, const EngineString& key, uint32_t value)
{
    return PrintingEvent(event).Add(key.c_str(), "uint32", std::to_string(value), 4);
}

bool PrintingAnalyticsServices::CustomEventDataAddDouble(UserCustomEvent& event, const EngineString& key, double value)
{
    return PrintingEvent(event).Add(key.c_str(), "double", PrintedDouble(value), 8);
}
