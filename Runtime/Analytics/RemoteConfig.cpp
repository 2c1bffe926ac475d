#include "Runtime/Analytics/RemoteConfig.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Analytics/CloudEndpoints.h"
#include "Runtime/CloudServices/DataDispatcher.h"
#include "Runtime/CloudServices/RestClient.h"
#include "Runtime/JSON/JsonReadTransfer.h"

ConfigListenerTable* ConfigListenerTable::Create()
{
    return KORVA_NEW(ConfigListenerTable, MemLabel::CloudService);
}

void ConfigListenerTable::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        KORVA_DELETE(this, MemLabel::CloudService);
}

bool ConfigListenerTable::AddListener(SectionReaders& readers, SectionReaders::Function function,
                                      SectionReaders::FunctionWithUserData functionWithUserData, void* userData)
{
    return readers.Register(function, functionWithUserData, userData);
}

void ConfigListenerTable::RemoveListener(SectionReaders& readers, SectionReaders::Function function)
{
    readers.Unregister(function);
}

void ConfigListenerTable::RemoveListener(SectionReaders& readers, SectionReaders::FunctionWithUserData function, void* userData)
{
    readers.Unregister(function, userData);
}

void ConfigListenerTable::Dispatch(const char* text, size_t length)
{
    // Copying: the transfer parses a copy of its own in one piece.
    JsonReadTransfer transfer(text, length, 0, MemLabel::CloudService, false);
    Dispatch(transfer);
}

void ConfigListenerTable::Dispatch(JsonReadTransfer& transfer)
{
    JsonNode* const root = transfer.GetCurrentNode();
    if (root == nullptr || !root->IsObject())
        return;
    // The map's order is the names' byte order.
    for (auto& [section, readers] : m_Sections)
    {
        if (!root->HasMember(section.c_str()))
            continue;
        readers.Invoke(section, transfer);
        // A reader leaves the transfer at the root; make sure of it.
        transfer.SetCurrentNode(root);
    }
}

namespace KorvaEngine::Connect
{
namespace
{
constexpr size_t kMaxRetryDelays = 20;

// A document's URL replaces the field only when the endpoint rule allows it.
template <class TransferFunction> void TransferEndpoint(TransferFunction& transfer, EngineString& field, const char* name)
{
    if (transfer.GetMember(name) == nullptr)
        return;
    EngineString value = field;
    transfer.TransferString(value, name);
    if (transfer.DidReadLastProperty() && value != field && CloudWebService::IsAllowedCloudEndpoint(value.c_str()))
        field = value;
}

void ReadConnectSection(void* userData, const EngineString& section, JsonReadTransfer& transfer)
{
    transfer.Transfer(*static_cast<ConfigValue*>(userData), section.c_str());
}
} // namespace

ConfigValue::ConfigValue()
{
    const CloudEndpoints& endpoints = GetCloudEndpoints();
    events_end_point = endpoints.eventsUrl;
    events_new_end_point = endpoints.newEventsUrl;
    config_end_point = endpoints.configRootUrl;
}

template <class TransferFunction> void GroupingConfig::Transfer(TransferFunction& transfer)
{
    transfer.TransferUInt32(max_num_in_queue, "max_num_in_queue");
    transfer.TransferUInt32(max_num_in_group, "max_num_in_group");
    transfer.TransferUInt32(min_wait_num_in_group, "min_wait_num_in_group");
    transfer.TransferUInt32(max_timeout_in_sec, "max_timeout_in_sec");
    transfer.TransferUInt32(archived_session_expiry_time_in_sec, "archived_session_expiry_time_in_sec");
    transfer.TransferUInt32(max_continuous_request, "max_continuous_request");
    transfer.TransferUInt32(max_continuous_request_timeout_in_sec, "max_continuous_request_timeout_in_sec");
}

template <class TransferFunction> void SessionConfig::Transfer(TransferFunction& transfer)
{
    int32_t resumeTimeout = 0;
    transfer.TransferSInt32(resumeTimeout, "resume_timeout_in_sec");
    if (resumeTimeout != 0)
        resume_timeout_in_sec = resumeTimeout;

    // Read signed: a delay below 1 is dropped like 0 (as unsigned, -1 would
    // wait for about 136 years).
    std::vector<int32_t> delays;
    transfer.TransferArray(delays, "dispatch_retry_in_sec");
    std::vector<uint32_t> kept;
    for (size_t i = 0; i < delays.size() && i < kMaxRetryDelays; ++i)
    {
        if (delays[i] > 0)
            kept.push_back(static_cast<uint32_t>(delays[i]));
    }
    if (!kept.empty())
        dispatch_retry_in_sec = std::move(kept);

    transfer.Transfer(grouping, "grouping");
}

template <class TransferFunction> void ConfigValue::Transfer(TransferFunction& transfer)
{
    transfer.TransferBool(enabled, "enabled");
    TransferEndpoint(transfer, events_end_point, "events_end_point");
    TransferEndpoint(transfer, events_new_end_point, "events_new_end_point");
    transfer.TransferSInt32(protocol_version, "protocol_version");
    transfer.TransferUInt32(app_running_event_timeout_in_sec, "app_running_event_timeout_in_sec");
    transfer.Transfer(session, "session");
}

template void GroupingConfig::Transfer(JsonReadTransfer&);
template void SessionConfig::Transfer(JsonReadTransfer&);
template void ConfigValue::Transfer(JsonReadTransfer&);

void MakeDispatchSettings(const ConfigValue& config, int32_t eventsVersion, const EngineString& testEventUrl,
                          SessionQueueValues& queueValues, CloudWebService::DispatchConfig& dispatch)
{
    const GroupingConfig& grouping = config.session.grouping;
    queueValues.maxEventsPerContainer = static_cast<int32_t>(grouping.max_num_in_queue);
    queueValues.timeoutSeconds = static_cast<int32_t>(grouping.max_timeout_in_sec);
    dispatch.format = eventsVersion != 0 ? 2 : 1;
    dispatch.firstUrl = !testEventUrl.empty() ? testEventUrl : config.events_end_point;
    dispatch.secondUrl = config.events_new_end_point;
    dispatch.maxEventsPerRequest = grouping.max_num_in_group;
    dispatch.retryDelays = config.session.dispatch_retry_in_sec;
    dispatch.archivedSessionExpiry = grouping.archived_session_expiry_time_in_sec;
    dispatch.maxContinuousRequests = grouping.max_continuous_request;
    dispatch.continuousRequestPause = grouping.max_continuous_request_timeout_in_sec;
}

int32_t AppliedEventsVersion(const ConfigValue& config, int32_t currentVersion)
{
    return config.protocol_version >= 0 ? config.protocol_version : currentVersion;
}

void RegisterConnectConfigListener(bool& listening, ConfigValue& config, ConfigListenerTable& table)
{
    if (listening)
        return;
    ConfigListenerTable::AddListener(table.GetListeners("connect"), nullptr, &ReadConnectSection, &config);
    listening = true;
}

void UnregisterConnectConfigListener(bool& listening, ConfigValue& config, ConfigListenerTable& table)
{
    if (!listening)
        return;
    ConfigListenerTable::RemoveListener(table.GetListeners("connect"), &ReadConnectSection, &config);
    listening = false;
}
} // namespace KorvaEngine::Connect

namespace KorvaEngine::Analytics
{
namespace
{
void ReadAnalyticsSection(void* userData, const EngineString& section, JsonReadTransfer& transfer)
{
    transfer.Transfer(*static_cast<ConfigValue*>(userData), section.c_str());
}
} // namespace

template <class TransferFunction> void CustomEventConfig::Transfer(TransferFunction& transfer)
{
    transfer.TransferUInt32(max_event_per_hour, "max_event_per_hour");
    transfer.TransferUInt32(max_num_of_items, "max_num_of_items");
    transfer.TransferUInt32(max_total_items_size, "max_total_items_size");
}

template <class TransferFunction> void EventsConfig::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(custom_event, "custom_event");
}

template <class TransferFunction> void ConfigValue::Transfer(TransferFunction& transfer)
{
    transfer.TransferBool(enabled, "enabled");
    transfer.Transfer(events, "events");
}

template void CustomEventConfig::Transfer(JsonReadTransfer&);
template void EventsConfig::Transfer(JsonReadTransfer&);
template void ConfigValue::Transfer(JsonReadTransfer&);

void RegisterAnalyticsConfigListener(bool& listening, ConfigValue& config, ConfigListenerTable& table)
{
    if (listening)
        return;
    ConfigListenerTable::AddListener(table.GetListeners("analytics"), nullptr, &ReadAnalyticsSection, &config);
    listening = true;
}

void UnregisterAnalyticsConfigListener(bool& listening, ConfigValue& config, ConfigListenerTable& table)
{
    if (!listening)
        return;
    ConfigListenerTable::RemoveListener(table.GetListeners("analytics"), &ReadAnalyticsSection, &config);
    listening = false;
}
} // namespace KorvaEngine::Analytics
