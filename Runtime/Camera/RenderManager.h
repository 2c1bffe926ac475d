#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "Runtime/Behaviours/BehaviourListNode.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/Object.h"

class Behaviour;
class Camera;

// Only the main display renders.
inline bool IsMainDisplayIndex(int32_t display)
{
    return display == 0;
}

// The registry of enabled cameras and the driver of the per-frame camera pass.
// Cameras with a target texture are off-screen, the others on-screen; each
// list is kept by ascending depth, equal depths in registration order. Lists
// hold instance identifiers, so a camera that is gone is skipped. While a pass
// runs, additions and removals queue and apply when it ends (removals first).
// Main thread only, no locks: jobs never touch it.
class RenderManager
{
public:
    // A projector-like object whose node the render-node queue appends;
    // nothing in this system registers one (tests do).
    struct ProjectorRecord
    {
        ProjectorSettings settings;
    };
    using CameraList = std::list<InstanceID>;
    using OnRenderObjectCall = void (*)(Behaviour& behaviour);

    RenderManager();
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Creates the instance, registers the intermediate-renderer clean-up with
    // the device layer; the reverse.
    static void InitializeClass();
    static void CleanupClass();

    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    void AddRemovePendingCameras();

    void RenderOffscreenCameras();
    void RenderCameras(int32_t displayIndex);

    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);

    void UpdateAllCameras();
    bool HasCameraWithMotionVectors() const;
    void ClearIntermediateRenderers();
    void ForEachOnscreenCamera();
    // Each camera drops its references to either surface.
    void OnRenderBuffersReleased(RenderSurfaceHandle colorBuffer, RenderSurfaceHandle depthBuffer);
    void OnRenderTextureReleased(Object& texture);
    // Calls "OnRenderObject" on each listed behaviour (the call is replaceable
    // for tests); one that leaves or joins during its call neither breaks the
    // walk nor is called twice.
    void InvokeOnRenderObjectCallbacks(OnRenderObjectCall call = nullptr);
    void UpdatePendingRenderers();

    // Links the behaviour's node at the end of the "OnRenderObject" list.
    void AddToRenderObjectList(BehaviourListNode& node) { m_OnRenderObjectList.PushBack(node); }

    const CameraList& GetOnscreenCameras() const { return m_OnscreenCameras; }
    const CameraList& GetOffscreenCameras() const { return m_OffscreenCameras; }
    const std::vector<InstanceID>& GetCamerasToAdd() const { return m_CamerasToAdd; }
    const std::vector<InstanceID>& GetCamerasToRemove() const { return m_CamerasToRemove; }
    bool IsInsideRenderLoop() const { return m_InsideRenderLoop != 0; }
    std::map<InstanceID, ProjectorRecord*>& GetProjectors() { return m_Projectors; }

private:
    static void ClearAllIntermediateRenderers();
    void ClearCameraIntermediateRenderers();

    InstanceID m_CurrentCamera = 0;
    CameraList m_OnscreenCameras;
    CameraList m_OffscreenCameras;
    std::vector<InstanceID> m_CamerasToAdd;
    std::vector<InstanceID> m_CamerasToRemove;
    uint8_t m_InsideRenderLoop = 0;
    std::map<InstanceID, ProjectorRecord*> m_Projectors;
    BehaviourList m_OnRenderObjectList;
};

// The single instance, between RenderManager::InitializeClass and CleanupClass.
RenderManager& GetRenderManager();
// Null outside that time (hosts that register cameras without it).
RenderManager* GetRenderManagerPtr();
