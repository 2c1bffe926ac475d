/*
 * Keeps cameras in two depth-ordered lists and walks them to cull and render one after another. An
 * identifier is resolved to a Camera at the moment of use, so a destroyed camera is passed over.
 * While either pass runs, m_InsideRenderLoop makes AddCamera and RemoveCamera write to queues
 * instead of the list being walked, and AddRemovePendingCameras replays the queues once the flag
 * is down. InitializeClass must have run before GetRenderManager is used.
 */
#include "Runtime/Camera/RenderManager.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRendererHooks.h"
#include "Runtime/Camera/LightRegistries.h"
#include "Runtime/Camera/Lights/LightHalos.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/PPtr.h"

namespace
{
RenderManager* s_RenderManager = nullptr;
CameraRendererHooks s_DefaultCameraRendererHooks;
CameraRendererHooks* s_CameraRendererHooks = &s_DefaultCameraRendererHooks;

Camera* CameraOf(InstanceID id)
{
    return PPtr<Camera>(id);
}

template <class Container> void EraseCameraID(Container& container, InstanceID id)
{
    container.erase(std::remove(container.begin(), container.end(), id), container.end());
}

void CallOnRenderObjectOf(Behaviour& behaviour)
{
    // The cast is unchecked: when no replacement call is given, a linked behaviour must really be
    // a MonoBehaviour.
    static_cast<MonoBehaviour&>(behaviour).CallOnRenderObject();
}

// Calls the function on each camera of the list that still exists. The list
// may not change meanwhile.
template <class Function> void ForEachCameraOf(const RenderManager::CameraList& list, Function function)
{
    for (InstanceID id : list)
    {
        if (Camera* camera = CameraOf(id))
            function(*camera);
    }
}
// One camera's turn in a pass: culled while enabled, rendered while still
// enabled (culling runs "OnPreCull", which may disable it), its intermediate
// renderers cleared either way.
void CullAndRenderCamera(Camera& camera)
{
    CullResults results;
    if (camera.GetEnabled())
        camera.Cull(results, 0);
    if (camera.GetEnabled())
    {
        camera.UpdateVelocity();
        camera.Render(results, 4);
    }
    camera.ClearIntermediateRenderers(0);
}
} // namespace

CameraRendererHooks& GetCameraRendererHooks()
{
    return *s_CameraRendererHooks;
}

void SetCameraRendererHooks(CameraRendererHooks* hooks)
{
    // Only the pointer is kept, so the hooks must outlive their use here; null restores the
    // default.
    s_CameraRendererHooks = hooks != nullptr ? hooks : &s_DefaultCameraRendererHooks;
}

RenderManager& GetRenderManager()
{
    return *s_RenderManager;
}

RenderManager* GetRenderManagerPtr()
{
    return s_RenderManager;
}

RenderManager::RenderManager() = default;

// Behaviours still linked for "OnRenderObject" are theirs: the list's own
// destructor only unlinks them.
RenderManager::~RenderManager() = default;

void RenderManager::InitializeClass()
{
    if (s_RenderManager != nullptr)
        return;
    s_RenderManager = KORVA_NEW(RenderManager, MemLabel::Renderer);
    GetGfxDeviceCleanupCallbacks().Register(&RenderManager::ClearAllIntermediateRenderers);
    CreateHaloManager();
}

void RenderManager::CleanupClass()
{
    if (s_RenderManager == nullptr)
        return;
    // Taken off the device's list before the instance goes, so a device clean-up cannot reach a
    // half-destroyed manager.
    GetGfxDeviceCleanupCallbacks().Unregister(&RenderManager::ClearAllIntermediateRenderers);
    KORVA_DELETE(s_RenderManager, MemLabel::Renderer);
    s_RenderManager = nullptr;
    DestroyHaloManager();
}

void RenderManager::AddCamera(Camera& camera)
{
    const InstanceID id = camera.GetInstanceID();
    // The last request wins: the identifier leaves both queues before it is queued again, so it is
    // pending at most once. A camera removed and added again in one pass only goes through the
    // add, which re-sorts it.
    if (m_InsideRenderLoop)
    {
        EraseCameraID(m_CamerasToRemove, id);
        EraseCameraID(m_CamerasToAdd, id);
        m_CamerasToAdd.push_back(id);
        return;
    }
    EraseCameraID(m_CamerasToAdd, id);
    EraseCameraID(m_CamerasToRemove, id);
    // Clearing both lists first makes a repeated add a move, which is how a changed depth or
    // target texture takes effect without a duplicate.
    m_OnscreenCameras.remove(id);
    m_OffscreenCameras.remove(id);

    CameraList& list = camera.GetTargetTexture() != nullptr ? m_OffscreenCameras : m_OnscreenCameras;
    const float depth = camera.GetDepth();
    // Finds the first camera with a strictly greater depth. With depths 0, 1, 1, 2 listed, a new
    // camera of depth 1 lands just before the 2; with none greater it goes to the end. Identifiers
    // that no longer resolve are stepped over.
    auto position = std::find_if(list.begin(), list.end(),
                                 [depth](InstanceID listed)
                                 {
                                     const Camera* other = CameraOf(listed);
                                     return other != nullptr && other->GetDepth() > depth;
                                 });
    list.insert(position, id);
}

void RenderManager::RemoveCamera(Camera& camera)
{
    const InstanceID id = camera.GetInstanceID();
    EraseCameraID(m_CamerasToAdd, id);
    EraseCameraID(m_CamerasToRemove, id);
    if (m_InsideRenderLoop)
    {
        // A pass is walking one of the lists, and erasing the entry it stands on would invalidate
        // its iterator; the camera stays listed until the pass ends.
        m_CamerasToRemove.push_back(id);
    }
    else
    {
        m_OnscreenCameras.remove(id);
        m_OffscreenCameras.remove(id);
    }
    if (m_CurrentCamera == id)
        m_CurrentCamera = m_OnscreenCameras.empty() ? 0 : m_OnscreenCameras.front();
}

void RenderManager::AddRemovePendingCameras()
{
    // Each call below edits the queues, so they are taken first.
    std::vector<InstanceID> removals;
    removals.swap(m_CamerasToRemove);
    for (InstanceID id : removals)
    {
        if (Camera* camera = CameraOf(id))
            RemoveCamera(*camera);
        else
        {
            // A destroyed camera cannot be passed to RemoveCamera, so its identifier is taken out
            // directly; otherwise it would stay listed.
            m_OnscreenCameras.remove(id);
            m_OffscreenCameras.remove(id);
        }
    }
    std::vector<InstanceID> additions;
    additions.swap(m_CamerasToAdd);
    for (InstanceID id : additions)
    {
        if (Camera* camera = CameraOf(id))
            AddCamera(*camera);
    }
}

void RenderManager::RenderOffscreenCameras()
{
    m_InsideRenderLoop = 1;
    // Queued changes leave the list itself alone until the pass ends.
    for (InstanceID id : m_OffscreenCameras)
    {
        Camera* camera = CameraOf(id);
        if (camera == nullptr)
        {
            m_CurrentCamera = 0;
            continue;
        }
        m_CurrentCamera = id;
        CullAndRenderCamera(*camera);
    }
    // The probes' requests of this frame, the arrays the cameras read, then
    // this frame's steps (a finished probe rewrites its own entry).
    if (ReflectionProbeManager* probes = GetReflectionProbeManager())
    {
        probes->UpdateEveryFrameProbes();
        probes->Rebuild();
        probes->ProcessRequests();
    }
    // The flag must fall before the queues are replayed: with it still set, AddCamera and
    // RemoveCamera would only queue the same changes again.
    m_InsideRenderLoop = 0;
    AddRemovePendingCameras();
}

void RenderManager::RenderCameras(int32_t displayIndex)
{
    m_InsideRenderLoop = 1;
    CameraRendererHooks& hooks = GetCameraRendererHooks();
    for (InstanceID id : m_OnscreenCameras)
    {
        Camera* camera = CameraOf(id);
        // A live camera renders only when its display matches and that display is 0, so a call
        // with index 1 renders nothing. A null camera gets past this test and resets the current
        // camera below.
        if (camera != nullptr && (camera->GetTargetDisplay() != displayIndex || !IsMainDisplayIndex(displayIndex)))
            continue;
        // Tested per camera, so a request made while the previous one rendered is met before the
        // next one culls.
        if (GetRendererScene().IsStaticOcclusionResyncRequested())
            GetRendererScene().SyncStaticOcclusionNodes();
        m_CurrentCamera = camera != nullptr ? id : 0;
        if (camera == nullptr)
            continue;
        // No camera of this system renders in stereo: the stored eye settings
        // are read by no step, so every camera takes the single-view path.
        CullAndRenderCamera(*camera);
        // The camera's CullResults ended with the call above, so removals held back during its
        // turn are applied before the next camera culls.
        GetRendererScene().ApplyPendingRemovals();
        hooks.ApplyPendingRemovals();
    }
    m_InsideRenderLoop = 0;
    AddRemovePendingCameras();
}

Camera* RenderManager::GetCurrentCamera() const
{
    return CameraOf(m_CurrentCamera);
}

void RenderManager::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
}

void RenderManager::UpdateAllCameras()
{
    ForEachCameraOf(m_OnscreenCameras, [](Camera& camera) { camera.ResetPreviousViewProjectionMatrix(); });
    ForEachCameraOf(m_OffscreenCameras, [](Camera& camera) { camera.ResetPreviousViewProjectionMatrix(); });
}

bool RenderManager::HasCameraWithMotionVectors() const
{
    for (const CameraList* list : {&m_OnscreenCameras, &m_OffscreenCameras})
    {
        for (InstanceID id : *list)
        {
            const Camera* camera = CameraOf(id);
            if (camera != nullptr && camera->GetEnabled() && (camera->GetDepthTextureMode() & Camera::kDepthTextureModeMotionVectors) != 0)
                return true;
        }
    }
    return false;
}

void RenderManager::ClearCameraIntermediateRenderers()
{
    ForEachCameraOf(m_OffscreenCameras, [](Camera& camera) { camera.ClearIntermediateRenderers(0); });
    ForEachCameraOf(m_OnscreenCameras, [](Camera& camera) { camera.ClearIntermediateRenderers(0); });
}

void RenderManager::ClearIntermediateRenderers()
{
    GetRendererScene().UpdateDirtyBounds();
    ClearCameraIntermediateRenderers();
}

void RenderManager::ClearAllIntermediateRenderers()
{
    GetRendererScene().ClearIntermediateRenderers();
    // This function is registered with the device as a static one, so it has no instance of its
    // own and must allow for there being none.
    if (s_RenderManager != nullptr)
        s_RenderManager->ClearCameraIntermediateRenderers();
}

void RenderManager::ForEachOnscreenCamera()
{
    ForEachCameraOf(m_OnscreenCameras, [](Camera& camera) { camera.RefreshImplicitAspect(); });
}

void RenderManager::OnRenderBuffersReleased(RenderSurfaceHandle colorBuffer, RenderSurfaceHandle depthBuffer)
{
    const auto release = [colorBuffer, depthBuffer](Camera& camera)
    {
        // The surfaces go in separate calls with the second argument null; a null handle is
        // skipped.
        if (colorBuffer != nullptr)
            camera.OnRenderBuffersReleased(colorBuffer, nullptr);
        if (depthBuffer != nullptr)
            camera.OnRenderBuffersReleased(depthBuffer, nullptr);
    };
    // A camera's release may move it between the lists: walk copies.
    const CameraList offscreen = m_OffscreenCameras;
    // Copied before the first walk as well, so a camera that moves on-screen during that walk is
    // not visited a second time.
    const CameraList onscreen = m_OnscreenCameras;
    ForEachCameraOf(offscreen, release);
    ForEachCameraOf(onscreen, release);
}

void RenderManager::OnRenderTextureReleased(Object& texture)
{
    // Releasing moves the camera to the on-screen list: walk a copy.
    const CameraList offscreen = m_OffscreenCameras;
    ForEachCameraOf(offscreen, [&texture](Camera& camera) { camera.OnTargetTextureReleased(texture); });
}

void RenderManager::InvokeOnRenderObjectCallbacks(OnRenderObjectCall call)
{
    if (m_OnRenderObjectList.IsEmpty())
        return;
    if (call == nullptr)
        call = &CallOnRenderObjectOf;
    // The whole list moves to a local one, and a node is linked back just before its call.
    // Behaviours joining meanwhile land in the member list and wait for the next invocation, and
    // unlinking leaves the walk intact because the next node is read afresh. For A, B, C where A's
    // call unlinks B, C comes next.
    BehaviourList pending;
    pending.SpliceBack(m_OnRenderObjectList);
    while (BehaviourListNode* node = pending.GetFirst())
    {
        m_OnRenderObjectList.PushBack(*node);
        call(*node->GetOwner());
    }
}

void RenderManager::UpdatePendingRenderers()
{
    if (LightProbeProxyVolumeManager* volumes = GetLightProbeProxyVolumeManager())
        volumes->Update();
    GetCameraRendererHooks().ProcessPendingRenderers(true);
}
