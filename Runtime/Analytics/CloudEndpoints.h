#pragma once

#include "Runtime/Strings/EngineString.h"

namespace KorvaEngine::Connect
{
// Where the cloud services talk to: the configuration root (no path), the two
// events URLs and the statistics endpoint. Empty by default: an empty
// endpoint switches its service off, so no default build sends anywhere. The
// host sets them at start-up, before the connect records are made. Main thread.
struct CloudEndpoints
{
    EngineString configRootUrl;
    EngineString eventsUrl;
    EngineString newEventsUrl;
    EngineString statisticsUrl;
};

// The endpoints under one base URL: the configuration root is the base
// itself, both events URLs are base + "/v1/events", the statistics endpoint
// base + "/HWStatsUpdate.cgi". False (and nothing set) when the base fails
// the cloud endpoint rule.
bool MakeCloudEndpoints(const EngineString& baseUrl, CloudEndpoints& out);

const CloudEndpoints& GetCloudEndpoints();
void SetCloudEndpoints(const CloudEndpoints& endpoints);
} // namespace KorvaEngine::Connect
