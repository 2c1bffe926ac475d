#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>

namespace KorvaEngine::CloudWebService
{
class CloudServiceHandler;

// Owns the cloud service handlers, one per kind, and steps them once per
// frame (frame-loop slot 8). Main thread.
class CloudWebServicesManager
{
public:
    CloudWebServicesManager() = default;
    // Releases every handler through a copy of the map: a release that
    // destroys a handler also removes it from the map.
    ~CloudWebServicesManager();
    CloudWebServicesManager(const CloudWebServicesManager&) = delete;
    CloudWebServicesManager& operator=(const CloudWebServicesManager&) = delete;

    // The handler of the kind, made on first request; null for kinds 0 and 3
    // and above. Callers that keep it take their own reference.
    CloudServiceHandler* GetCloudServiceHandler(uint32_t kind);
    void Update();

    void AddToUpdateList(CloudServiceHandler* handler) { m_UpdateList.push_back(handler); }
    void RemoveFromUpdateList(CloudServiceHandler* handler) { m_UpdateList.remove(handler); }
    void ForgetHandler(uint32_t kind, CloudServiceHandler* handler);
    size_t GetUpdateListSize() const { return m_UpdateList.size(); }

private:
    std::map<int32_t, CloudServiceHandler*> m_Handlers;
    std::list<CloudServiceHandler*> m_UpdateList;
};

// The installed manager, null when none.
CloudWebServicesManager* GetCloudWebServicesManager();
void SetCloudWebServicesManager(CloudWebServicesManager* manager);
} // namespace KorvaEngine::CloudWebService

// Installs the frame step in slot 8 and the engine start and clean-up that
// make and destroy the manager; the reverse.
void RegisterCloudWebServicesModule();
void RemoveCloudWebServicesModule();
