#include "Runtime/CloudServices/CloudWebServicesManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/CloudServices/CloudServiceHandler.h"

namespace KorvaEngine::CloudWebService
{
namespace
{
CloudWebServicesManager* s_CloudWebServicesManager = nullptr;
} // namespace

CloudWebServicesManager* GetCloudWebServicesManager()
{
    return s_CloudWebServicesManager;
}

void SetCloudWebServicesManager(CloudWebServicesManager* manager)
{
    s_CloudWebServicesManager = manager;
}

CloudWebServicesManager::~CloudWebServicesManager()
{
    const std::map<int32_t, CloudServiceHandler*> handlers = m_Handlers;
    for (const auto& [kind, handler] : handlers)
        handler->Release();
    m_Handlers.clear();
    m_UpdateList.clear();
}

CloudServiceHandler* CloudWebServicesManager::GetCloudServiceHandler(uint32_t kind)
{
    const auto found = m_Handlers.find(static_cast<int32_t>(kind));
    if (found != m_Handlers.end())
        return found->second;
    if (kind == kCloudServiceUnknown || kind >= kCloudServiceKindCount)
        return nullptr;
    CloudServiceHandler* handler = KORVA_NEW(CloudServiceHandler, MemLabel::CloudService);
    m_Handlers[static_cast<int32_t>(kind)] = handler;
    handler->SetKind(kind);
    return handler;
}

void CloudWebServicesManager::ForgetHandler(uint32_t kind, CloudServiceHandler* handler)
{
    const auto found = m_Handlers.find(static_cast<int32_t>(kind));
    if (found != m_Handlers.end() && found->second == handler)
        m_Handlers.erase(found);
    m_UpdateList.remove(handler);
}

void CloudWebServicesManager::Update()
{
    for (auto it = m_UpdateList.begin(); it != m_UpdateList.end();)
    {
        if ((*it)->Update())
            it = m_UpdateList.erase(it);
        else
            ++it;
    }
}
} // namespace KorvaEngine::CloudWebService
