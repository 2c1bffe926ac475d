#pragma once

class Camera;

// What cameras and the render manager ask of the renderers and the renderer
// scene, which sit above this module or are not built yet. The defaults stand
// for a scene without them: no camera-dependent renderer, no pending
// registration, nothing to resync or remove. Main thread.
class CameraRendererHooks
{
public:
    virtual ~CameraRendererHooks() = default;

    // Every camera-dependent renderer forgets its data for the camera.
    virtual void ForgetCamera(Camera& /*camera*/) {}
    // Registers the renderers whose registration is pending, with those
    // queued for the next frame.
    virtual void ProcessPendingRenderers() {}
    // True once when the renderer scene asks for a static-occlusion resync,
    // which the call then runs.
    virtual bool ResyncStaticOcclusion() { return false; }
    // Renderers destroyed while a camera rendered leave the scene.
    virtual void ApplyPendingRemovals() {}
    virtual void UpdateDirtyBounds() {}
    // The scene's intermediate renderers from the index on.
    virtual void ClearSceneIntermediateRenderers(int /*firstIndex*/) {}
};

// The installed hooks or the defaults; null restores the defaults.
CameraRendererHooks& GetCameraRendererHooks();
void SetCameraRendererHooks(CameraRendererHooks* hooks);
