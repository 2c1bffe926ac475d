// The GI manager's frame step, its answers to the core and the module's
// registration.

#include <cstring>

#include "Platform/Enlighten/GeoCore.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIAlbedoEmission.h"
#include "Runtime/GI/Enlighten/GIAtlasTextures.h"
#include "Runtime/GI/Enlighten/GIDebugVisualizer.h"
#include "Runtime/GI/Enlighten/GIModuleStatics.h"
#include "Runtime/GI/Enlighten/GIWorkers.h"
#include "Runtime/LightingSettings/EnlightenSceneMapping.h"
#include "Runtime/LightingSettings/LightmapSettings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Services/GI.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Connects the GI manager to the engine and runs its frame. Registration installs the kit's
// allocator, makes the one manager, publishes it as the core's GI interface and puts a step in the
// player loop; teardown undoes this from either the objects-destroyed notice or an explicit
// cleanup. Each step moves queued material, environment, light and albedo changes into the kit,
// runs its update, then uploads outputs. The remaining methods answer the core from the same
// manager state: an emissive change, for instance, only queues its system for the next frame that
// hands albedo over.
EnlightenRuntimeManager* s_Manager = nullptr;
Geo::AnsiAllocator* s_KitAllocator = nullptr;
bool s_DestroyNoticeRegistered = false;

void RealtimeGIUpdateStep()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}

void DestroyRealtimeGIModule()
{
    if (s_Manager == nullptr)
        return;
    // The slot is cleared only while it still holds this step, so a step installed by other code
    // stays; the interface below is treated alike.
    if (GetPlayerLoopCallbacks().steps[PlayerLoopSlot::RealtimeGIUpdate] == &RealtimeGIUpdateStep)
        GetPlayerLoopCallbacks().steps[PlayerLoopSlot::RealtimeGIUpdate] = nullptr;
    if (GetIEnlighten() == s_Manager)
        SetIEnlighten(nullptr);
    // The manager is deleted while the kit's allocator is still installed, the reverse of the
    // order in registration.
    KORVA_DELETE(s_Manager, MemLabel::GI);
    s_Manager = nullptr;
    Geo::SetMemoryAllocator(nullptr);
    KORVA_DELETE(s_KitAllocator, MemLabel::GI);
    s_KitAllocator = nullptr;
}

// The notice's array is being walked when this runs: its entry stays, as
// removing it now would move the next entry into its place, which the walk
// would then skip.
void DestroyOnObjectsDestroyed()
{
    DestroyRealtimeGIModule();
}
} // namespace

EnlightenRuntimeManager* GetEnlightenRuntimeManager()
{
    return s_Manager;
}

void RegisterRealtimeGIModule()
{
    if (s_Manager != nullptr)
        return;
    // The allocator has to be in place before the manager's constructor runs.
    s_KitAllocator = KORVA_NEW(Geo::AnsiAllocator, MemLabel::GI);
    Geo::SetMemoryAllocator(s_KitAllocator);
    s_Manager = KORVA_NEW(EnlightenRuntimeManager, MemLabel::GI, GetApplicationShellServices().GetProcessorCount());
    SetIEnlighten(s_Manager);
    // The flag outlives a teardown made by the notice, which leaves its entry in the array;
    // registering again after that adds no second entry.
    if (!s_DestroyNoticeRegistered)
        s_DestroyNoticeRegistered = GetGlobalCallbacks().beforeObjectsDestroyed.Register(&DestroyOnObjectsDestroyed);
    GetPlayerLoopCallbacks().steps[PlayerLoopSlot::RealtimeGIUpdate] = &RealtimeGIUpdateStep;
}

void CleanupRealtimeGIModule()
{
    if (s_DestroyNoticeRegistered)
        GetGlobalCallbacks().beforeObjectsDestroyed.Unregister(&DestroyOnObjectsDestroyed);
    s_DestroyNoticeRegistered = false;
    DestroyRealtimeGIModule();
}

void EnlightenRuntimeManager::SetFrameInputs(const GIEnvironmentInputs& environment, const GILight* lights, size_t count)
{
    // Both inputs are copied and reused each frame until the next call, so the caller's light
    // array may go away. The skybox material is copied as a pointer only and must outlive its use.
    m_FrameEnvironment = environment;
    m_FrameLights.assign(lights, lights + count);
}

void EnlightenRuntimeManager::Update()
{
    if (!m_AlwaysOn && !GetGISettings().m_EnableRealtimeLightmaps)
        return;
    if (m_UpdateManager == nullptr)
        return;
    UpdateWorkerThreadCount();
    // The kit keeps one update in flight: while it runs the frame adds nothing.
    if (m_UpdateManager->IsUpdateBusy() && !m_Synchronous)
        return;

    // Runs ahead of the albedo loop because it appends to the queue that loop hands over, so
    // re-rendered systems reach the kit in the same frame.
    RunMaterialUpdates();
    UpdateEnvironment(m_FrameEnvironment);
    UpdateLights(m_FrameLights.data(), m_FrameLights.size());
    ApplyWorkerProperties(false);

    for (const Hash128& system : m_AlbedoBufferQueue)
    {
        if (!IssueAlbedoUpdate(system))
            ErrorString("Failed to issue albedo update.");
    }
    if (!m_AlbedoBufferQueue.empty())
    {
        // Counts frames, not systems: three queued systems add 1. The queue is emptied even if a
        // hand-over failed, so a failed system waits until something queues it again.
        ++m_AlbedoUpdateCount;
        m_AlbedoBufferQueue.clear();
    }

    if (!m_Synchronous)
    {
        m_UpdateManager->Update();
        ++m_UpdateCount;
    }
    else
    {
        // Synchronous mode repeats whole updates, at least one, within this frame until no
        // system's counter is above 0.
        m_UpdateManager->SetSystemUpdateCounters(1);
        do
        {
            m_UpdateManager->Update();
            m_UpdateManager->WaitForWorkersIdle();
            ++m_UpdateCount;
        } while (m_UpdateManager->GetMaxSystemUpdateCounter() > 0);
    }

    bool uploaded = false;
    bool probesChanged = false;
    if (m_UploadOutputs)
    {
        // The workers write the texels and pending bytes during the update:
        // the main thread reads them only once it is done.
        m_UpdateManager->WaitForWorkersIdle();
        uploaded = UploadOutputs();
        for (const auto& entry : m_ProbeSets)
            probesChanged = m_UpdateManager->ProbeSetHasNewOutput(entry.second->GetProbeSetId()) || probesChanged;
        if (uploaded)
            ++m_OutputUpdateCount;
    }
    ReleaseUnusedAtlases();
    // No optional change-notified interface is installed in this system.
    if (probesChanged)
        GetGlobalCallbacks().lightProbesChanged.Invoke();
}

bool EnlightenRuntimeManager::SetEmissive(Object* renderer, const ColorRGBAf& color)
{
    const LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return false;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenRendererInformation* information = mapping.GetRendererInformation(renderer != nullptr ? renderer->GetInstanceID() : 0);
    // The index must lie inside the system list: with 3 systems, 0 to 2 pass, while -1 and 3
    // return false.
    if (information == nullptr || information->systemId < 0 || information->systemId >= static_cast<int32_t>(mapping.GetSystems().size()))
        return false;
    const Hash128 systemId = mapping.GetSystems()[information->systemId].inputSystemHash;
    RadiosityData* data = FindRadiosityData(systemId);
    if (data == nullptr || !SetEmissiveFromColour(information->instanceHash, *data, color))
        return false;
    m_AlbedoBufferQueue.push_back(systemId);
    return true;
}

bool EnlightenRuntimeManager::AreAllSystemsReady()
{
    if (m_Systems.empty())
        return true;
    // Convergence is the kit's to write while an update runs.
    if (m_UpdateManager == nullptr || m_UpdateManager->IsUpdateBusy())
        return m_UpdateManager == nullptr;
    for (const auto& entry : m_Systems)
    {
        if (!m_UpdateManager->IsSystemConverged(entry.second))
            return false;
        const SystemAtlasTextures* atlas = entry.second->GetAtlas();
        for (int32_t slot = 0; atlas != nullptr && slot < kGIAtlasSlots; ++slot)
        {
            // A pending byte counts only while its texture's identifier still resolves to an
            // object, so a texture that is gone can't hold readiness back.
            if (atlas->m_Pending[slot] != 0 && Object::IDToPointer(atlas->m_Textures[slot]) != nullptr)
                return false;
        }
    }
    return true;
}

void EnlightenRuntimeManager::RenderDebugAfterCamera()
{
    if (HasGIDebugVisualizer())
        GetGIDebugVisualizer()->OnCameraRendered();
}
