#include "Runtime/Analytics/CloudEndpoints.h"

#include "Runtime/CloudServices/RestClient.h"

namespace KorvaEngine::Connect
{
namespace
{
CloudEndpoints& Endpoints()
{
    static CloudEndpoints s_Endpoints;
    return s_Endpoints;
}
} // namespace

const CloudEndpoints& GetCloudEndpoints()
{
    return Endpoints();
}

void SetCloudEndpoints(const CloudEndpoints& endpoints)
{
    Endpoints() = endpoints;
}

bool MakeCloudEndpoints(const EngineString& baseUrl, CloudEndpoints& out)
{
    if (baseUrl.empty() || !CloudWebService::IsAllowedCloudEndpoint(baseUrl.c_str()))
        return false;
    out.configRootUrl = baseUrl;
    out.eventsUrl = baseUrl + "/v1/events";
    out.newEventsUrl = out.eventsUrl;
    out.statisticsUrl = baseUrl + "/HWStatsUpdate.cgi";
    return true;
}
} // namespace KorvaEngine::Connect
