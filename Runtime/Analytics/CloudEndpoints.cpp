#include "Runtime/Analytics/CloudEndpoints.h"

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
} // namespace KorvaEngine::Connect
