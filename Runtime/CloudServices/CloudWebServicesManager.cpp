/*
 * Makes cloud service handlers on request, keeps them in a map by kind, and steps the initialized
 * ones each frame. The map holds a reference to each handler, while the update list only borrows
 * pointers that handlers add in Initialize and remove in Shutdown. The frame step is installed by
 * the constructor and looks the manager up through the manager table on each run, so it does
 * nothing once the entry is empty.
 */
#include "Runtime/CloudServices/CloudWebServicesManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/CloudServices/CloudServiceHandler.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

namespace KorvaEngine::CloudWebService
{
namespace
{
// Slot 8, the cloud-services phase: after the time update, before the web
// requests' completions.
void CloudServicesUpdateStep()
{
    if (CloudWebServicesManager* manager = GetCloudWebServicesManager())
        manager->Update();
}
} // namespace

KORVA_IMPLEMENT_OBJECT_CLASS(CloudWebServicesManager)

CloudWebServicesManager* GetCloudWebServicesManager()
{
    Object* manager = GetManagerByIndex(CloudWebServicesManager::kManagerTableIndex);
    // Comparing the class records makes the cast below valid; it accepts exactly this class, so an
    // object of a derived class would give null.
    if (manager == nullptr || &manager->GetClassRecord() != &CloudWebServicesManager::GetClassRecordStatic())
        return nullptr;
    return static_cast<CloudWebServicesManager*>(manager);
}

CloudWebServicesManager::CloudWebServicesManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    GetPlayerLoopCallbacks().steps[PlayerLoopSlot::CloudServicesUpdate] = &CloudServicesUpdateStep;
}

CloudWebServicesManager::~CloudWebServicesManager()
{
    const std::map<int32_t, CloudServiceHandler*> handlers = m_Handlers;
    // Release drops the map's reference only, so a handler that someone else still holds lives on.
    for (const auto& [kind, handler] : handlers)
        handler->Release();
    m_Handlers.clear();
    m_UpdateList.clear();
}

void CloudWebServicesManager::RegisterClass()
{
    SetClassImplementation(kClassID, "CloudWebServicesManager", MakeClassImplementation<CloudWebServicesManager>());
}

void CloudWebServicesManager::RegisterTransfers()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<CloudWebServicesManager>::Get());
}

void CloudWebServicesManager::UnregisterTransfers()
{
    UnregisterObjectTransferFunctions(kClassID);
}

CloudServiceHandler* CloudWebServicesManager::GetCloudServiceHandler(uint32_t kind)
{
    const auto found = m_Handlers.find(static_cast<int32_t>(kind));
    if (found != m_Handlers.end())
        return found->second;
    // The range test guards creation: kinds 0 and 3 and above are never put in the map, so the
    // lookup above cannot find them.
    if (kind == kCloudServiceUnknown || kind >= kCloudServiceKindCount)
        return nullptr;
    CloudServiceHandler* handler = KORVA_NEW(CloudServiceHandler, MemLabel::CloudService);
    m_Handlers[static_cast<int32_t>(kind)] = handler;
    // The kind must be known before the caller initializes the handler, as its name becomes part
    // of the folder path.
    handler->SetKind(kind);
    return handler;
}

void CloudWebServicesManager::ForgetHandler(uint32_t kind, CloudServiceHandler* handler)
{
    const auto found = m_Handlers.find(static_cast<int32_t>(kind));
    // The pointer is compared too, so a handler that is not the one in the map cannot remove
    // another of the same kind.
    if (found != m_Handlers.end() && found->second == handler)
        m_Handlers.erase(found);
    m_UpdateList.remove(handler);
}

void CloudWebServicesManager::Update()
{
    for (auto it = m_UpdateList.begin(); it != m_UpdateList.end();)
    {
        // Erasing drops the handler from the stepping only; its references and its place in the
        // map stay.
        if ((*it)->Update())
            it = m_UpdateList.erase(it);
        else
            ++it;
    }
}

void RemoveCloudServicesUpdateStep()
{
    PlayerLoopStep& step = GetPlayerLoopCallbacks().steps[PlayerLoopSlot::CloudServicesUpdate];
    if (step == &CloudServicesUpdateStep)
        step = nullptr;
}
} // namespace KorvaEngine::CloudWebService
