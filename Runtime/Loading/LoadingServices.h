#pragma once

#include <cstdint>

#include "Runtime/Callbacks/GlobalCallbacks.h"

class Object;

// What the loading thread and the main-thread integration need of the managed
// runtime, of the texture subsystem and of the engine's other subsystems. The
// defaults do nothing; the subsystems install their own at start-up and tests
// install recording fakes.
class ILoadingScriptingServices
{
public:
    virtual ~ILoadingScriptingServices() = default;
    // The current managed domain; null without a managed runtime.
    virtual void* GetDomain() { return nullptr; }
    // Attach the calling thread to the domain, and detach it again.
    virtual void AttachThread(void*) {}
    virtual void DetachCurrentThread() {}
    // The managed scene API's notices: a scene finished loading (with its load
    // mode), a scene was unloaded, the active scene changed (0 for none).
    virtual void SceneLoaded(SceneHandle /*scene*/, int32_t /*mode*/) {}
    virtual void SceneUnloaded(SceneHandle /*scene*/) {}
    virtual void ActiveSceneChanged(SceneHandle /*previous*/, SceneHandle /*next*/) {}
    // A managed garbage collection, after a scene replaced the world.
    virtual void CollectGarbage() {}
};

class ILoadingTextureServices
{
public:
    virtual ~ILoadingTextureServices() = default;
    // Passes the quality level's upload time slice and buffer size on.
    virtual void ApplyUploadQualitySettings() {}
    // True when the upload has moved past the fence.
    virtual bool IsUploadPending(uint64_t /*uploadCommand*/, uint64_t /*fence*/) { return true; }
    // The procedural-texture system: present, busy, and its per-frame work.
    virtual bool HasSubstanceSystem() { return false; }
    virtual bool IsSubstanceSystemBusy() { return false; }
    virtual void UpdateSubstanceSystem(bool /*stopping*/) {}
    // The procedural-texture system's count of loads, one per load operation.
    virtual void CountSubstanceLoad() {}
    // A texture's upload in flight: true with its command and fence.
    virtual bool GetPendingUpload(Object& /*object*/, uint64_t& /*command*/, uint64_t& /*fence*/) { return false; }
    // Releases the temporary render textures no one uses (age 0 frames).
    virtual void GarbageCollectRenderTexturePool() {}
};

// What a scene that replaces the world needs of the shell, audio, graphics,
// rendering, physics and quality settings, in the order of the replacement.
class ILoadingEngineServices
{
public:
    virtual ~ILoadingEngineServices() = default;
    virtual void HideKeyboard() {}
    // The audio module's scene-change hook, when an audio module is registered.
    virtual void AudioSceneChange() {}
    // Forget the graphics device's cached state.
    virtual void InvalidateGraphicsState() {}
    // The render subsystem's renderer lists, as the frame step updates them.
    virtual void UpdateRendererLists() {}
    // The physics manager's after-load step with mode 0, when it exists.
    virtual void PhysicsAfterLoad() {}
    // Re-applies the current quality level.
    virtual void ApplyQualitySettings() {}
};

// Null restores the default.
void SetLoadingScriptingServices(ILoadingScriptingServices* services);
ILoadingScriptingServices& GetLoadingScriptingServices();
void SetLoadingTextureServices(ILoadingTextureServices* services);
ILoadingTextureServices& GetLoadingTextureServices();
void SetLoadingEngineServices(ILoadingEngineServices* services);
ILoadingEngineServices& GetLoadingEngineServices();

// The tick clock of loading-thread timing, the platform's by default; tests set
// their own. The source is called from both threads.
using LoadingTickSource = uint64_t (*)();
void SetLoadingTickSource(LoadingTickSource source);
uint64_t GetLoadingTicks();
// Ticks to nanoseconds through the time base read on first use; 0 when the
// time base's denominator is 0.
uint64_t AbsoluteTicksToNanoseconds(uint64_t ticks);
