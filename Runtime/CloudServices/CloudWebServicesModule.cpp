#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/CloudServices/CloudWebServicesManager.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"

namespace
{
// Slot 8, the cloud-services phase: after the time update, before the web
// requests' completions.
void CloudServicesUpdateStep()
{
    if (KorvaEngine::CloudWebService::CloudWebServicesManager* manager = KorvaEngine::CloudWebService::GetCloudWebServicesManager())
        manager->Update();
}
} // namespace

void RegisterCloudWebServicesModule()
{
    using namespace KorvaEngine::CloudWebService;
    if (GetCloudWebServicesManager() == nullptr)
        SetCloudWebServicesManager(KORVA_NEW(CloudWebServicesManager, MemLabel::CloudService));
    GetPlayerLoopCallbacks().steps[PlayerLoopSlot::CloudServicesUpdate] = &CloudServicesUpdateStep;
}

void RemoveCloudWebServicesModule()
{
    using namespace KorvaEngine::CloudWebService;
    if (GetPlayerLoopCallbacks().steps[PlayerLoopSlot::CloudServicesUpdate] == &CloudServicesUpdateStep)
        GetPlayerLoopCallbacks().steps[PlayerLoopSlot::CloudServicesUpdate] = nullptr;
    CloudWebServicesManager* manager = GetCloudWebServicesManager();
    SetCloudWebServicesManager(nullptr);
    if (manager != nullptr)
        KORVA_DELETE(manager, MemLabel::CloudService);
}
