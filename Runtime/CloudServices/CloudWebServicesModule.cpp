#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/CloudServices/CloudWebServicesManager.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"

namespace
{
using KorvaEngine::CloudWebService::CloudWebServicesManager;
using KorvaEngine::CloudWebService::GetCloudWebServicesManager;
using KorvaEngine::CloudWebService::SetCloudWebServicesManager;

// Slot 8, the cloud-services phase: after the time update, before the web
// requests' completions.
void CloudServicesUpdateStep()
{
    if (CloudWebServicesManager* manager = GetCloudWebServicesManager())
        manager->Update();
}

// The manager lives from engine start to engine clean-up.
void CloudWebServicesModuleInit()
{
    if (GetCloudWebServicesManager() == nullptr)
        SetCloudWebServicesManager(KORVA_NEW(CloudWebServicesManager, MemLabel::CloudService));
}

void CloudWebServicesModuleCleanup()
{
    CloudWebServicesManager* manager = GetCloudWebServicesManager();
    if (manager == nullptr)
        return;
    // Its destruction releases the handlers, which look it up while it is
    // still installed.
    KORVA_DELETE(manager, MemLabel::CloudService);
    SetCloudWebServicesManager(nullptr);
}
} // namespace

void RegisterCloudWebServicesModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Register(&CloudWebServicesModuleInit);
    callbacks.cleanup.Register(&CloudWebServicesModuleCleanup);
    GetPlayerLoopCallbacks().steps[PlayerLoopSlot::CloudServicesUpdate] = &CloudServicesUpdateStep;
}

void RemoveCloudWebServicesModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Unregister(&CloudWebServicesModuleInit);
    callbacks.cleanup.Unregister(&CloudWebServicesModuleCleanup);
    if (GetPlayerLoopCallbacks().steps[PlayerLoopSlot::CloudServicesUpdate] == &CloudServicesUpdateStep)
        GetPlayerLoopCallbacks().steps[PlayerLoopSlot::CloudServicesUpdate] = nullptr;
    CloudWebServicesModuleCleanup();
}
