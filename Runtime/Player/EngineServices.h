#pragma once

#include <cstdint>

#include "Runtime/Strings/EngineString.h"

class Object;
struct InputEvent;

// What the engine core's frame steps, start-up and shutdown call in subsystems
// that are not built yet, behind two interfaces whose defaults do nothing (and
// answer as an engine without those subsystems would). A subsystem installs its
// implementation when it registers; tests install recording fakes. Main thread.

// Render loops and cameras, shaders, meshes, textures, the immediate-mode GUI
// and text rendering.
class IRenderingServices
{
public:
    virtual ~IRenderingServices() = default;

    // Cameras and render loops.
    virtual bool HasCameraWithMotionVectors() { return false; }
    // Every renderer of the renderer scene copies its world matrix into its
    // previous-frame matrix.
    virtual void UpdatePreviousWorldMatrices() {}
    virtual void UpdateAllCameras() {}
    virtual void RenderOffscreenCameras() {}
    virtual void RenderCameras(int32_t /*displayIndex*/) {}
    virtual void ClearIntermediateRenderers() {}
    // The renderer scene: update requests, end of frame, renderer lists.
    virtual void UpdateRendererRequests() {}
    virtual void RendererSceneEndOfFrame() {}
    virtual void UpdateRendererLists() {}
    virtual void ReleaseGlobalDeviceBuffers() {}

    // Textures: the back buffer as render target, the render-texture pools,
    // the procedural-texture system.
    virtual void SetBackBufferActive() {}
    virtual void GarbageCollectRenderTextures(int32_t /*ageInFrames*/) {}
    virtual void ReleaseAllRenderTextures() {}
    virtual void CreateTemporaryRenderTexturePool() {}
    virtual void DestroyTemporaryRenderTexturePool() {}

    // Meshes.
    virtual void UpdateMeshes() {}
    // Starts a dynamic-geometry frame; the value goes to the device.
    virtual uint64_t NewDynamicVBOFrame() { return 0; }
    virtual void InitializeStaticVertexFormats() {}

    // Shaders and materials.
    virtual void ShaderFrameCleanup() {}
    // Empty when the device renders as the settings ask, else the reason.
    virtual EngineString CheckLinearRenderingSupport() { return EngineString(); }
    virtual void SetGlobalShaderTime() {}
    virtual void CreateGlobalShaderPropertySheet() {}
    virtual void DestroyGlobalShaderPropertySheet() {}
    virtual void SetGlobalMaximumShaderLOD(int32_t /*lod*/) {}
    virtual void PrepareAlwaysIncludedShaders() {}
    virtual void ForgetGrabPassTextures() {}
    // Empties the live property sheet of every registered material.
    virtual void ClearAllMaterialProperties() {}

    // The immediate-mode GUI's last event of a display (null for none), and
    // the dispatch of one event, which sets the copy's type to used when the
    // GUI consumed it.
    virtual void SetLastGUIEvent(int32_t /*displayIndex*/, const InputEvent* /*event*/) {}
    virtual void DispatchGUIEvent(InputEvent& /*event*/) {}

    // Text rendering releases its font resources at shutdown.
    virtual void ReleaseFontResources() {}
};

// The application shell, the managed runtime, audio and networking, as far as
// the core calls them.
class IEngineServices
{
public:
    virtual ~IEngineServices() = default;

    // Shell: displays, events flagged since the last frame, download streams,
    // Game Center callbacks, input hooks, preferences.
    virtual int32_t GetDisplayCount() { return 1; }
    virtual void DeliverApplicationEvents() {}
    virtual void CompleteDownloadStreams() {}
    virtual void DeliverGameCenterCallbacks() {}
    virtual void InputResumed() {}
    virtual void InputFocusLost() {}
    virtual void ShutdownPlatformInput() {}
    virtual void SyncPlayerPrefs() {}

    // Managed runtime.
    virtual void DispatchScriptMouseEvents(int32_t /*argument*/) {}
    virtual void ShutdownScriptingRuntime() {}
    virtual void DeliverNativeSendMessages() {}

    // Audio (nothing without an audio module).
    virtual void SetAudioPaused(bool /*paused*/) {}
    virtual void StopAllAudioSources() {}

    // Legacy networking: the per-frame update and the disconnect of the
    // network manager (entry 13) and the master server interface (entry 14).
    virtual void UpdateNetworkManager(Object& /*manager*/) {}
    virtual void UpdateMasterServer(Object& /*manager*/) {}
    virtual void ShutdownNetworkManager(Object& /*manager*/) {}
    virtual void ShutdownMasterServer(Object& /*manager*/) {}
};

// Null restores the defaults.
void SetRenderingServices(IRenderingServices* services);
IRenderingServices& GetRenderingServices();
void SetEngineServices(IEngineServices* services);
IEngineServices& GetEngineServices();
