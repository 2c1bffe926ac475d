#pragma once

#include <cstdint>

class Camera;
class CommandBufferList;

// What cameras and the render manager ask of the renderers and the renderer
// scene, which sit above this module or are not built yet. The defaults stand
// for a scene without them: no camera-dependent renderer, no pending
// registration. Main thread.
class CameraRendererHooks
{
public:
    virtual ~CameraRendererHooks() = default;

    // Every camera-dependent renderer forgets its data for the camera.
    virtual void ForgetCamera(Camera& /*camera*/) {}
    // Registers the renderers whose registration is pending; with merging,
    // those queued for the next frame too (the frame's step, not a cull).
    virtual void ProcessPendingRenderers(bool /*mergeDeferred*/) {}
    // The end of each on-screen camera's turn, after the renderer scene has
    // applied the removals made while it rendered.
    virtual void ApplyPendingRemovals() {}
    // A camera's command-buffer list (the renderers own the type), its
    // destruction, and the run of one event's buffers.
    virtual CommandBufferList* CreateCommandBuffers() { return nullptr; }
    virtual void DestroyCommandBuffers(CommandBufferList* /*list*/) {}
    virtual void ExecuteCommandBuffers(Camera& /*camera*/, CommandBufferList& /*list*/, int32_t /*cameraEvent*/) {}
};

// The installed hooks or the defaults; null restores the defaults.
CameraRendererHooks& GetCameraRendererHooks();
void SetCameraRendererHooks(CameraRendererHooks* hooks);
