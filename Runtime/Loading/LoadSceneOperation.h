#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Callbacks/CallbackArray.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Persistence/LoadedObjectQueue.h"

class KorvaScene;

enum SceneLoadMode : int32_t
{
    kSceneLoadSingle = 0,
    kSceneLoadAdditive = 1,
    kSceneLoadStartUp = 2,
};

// Other subsystems hear how long each scene load took: (perform, main-thread
// integration, time-sliced integration, total, in milliseconds; the
// operation's name). Main thread.
using SceneLoadTimingCallbackArray = CallbackArray<float, float, float, float, const char*>;
SceneLoadTimingCallbackArray& GetSceneLoadTimingCallbacks();

// Hosts hear of every scene whose file did not load (its error is logged as
// before): the scene's path, or the file's for a scene the manager does not
// know, and the file. Main thread, when the load is integrated.
using SceneLoadFailureCallbackArray = CallbackArray<const char*, const char*>;
SceneLoadFailureCallbackArray& GetSceneLoadFailureCallbacks();

// The engine's step after a scene replaced the world: the after-load cleanup
// callbacks, unused temporary render textures, the graphics device's cached
// state, the messages logged once, managed garbage, the renderer lists, the
// physics settings, the delayed calls of kind 16 and the quality level.
void CleanupAfterLoad();

// Loads a scene on the loading thread: the assets its preload data names, its
// shared-assets file, then the scene file, whose own objects wait for
// activation. Integrated like any load, then activated one step after the last
// object, and only while activation is allowed.
class LoadSceneOperation : public LoadOperation
{
public:
    LoadSceneOperation(SceneHandle scene, const char* sceneFilePath, const char* sharedAssetsPath, SceneLoadMode mode,
                       IObjectIntegrator* integrator = nullptr);
    ~LoadSceneOperation() override;

    void Perform() override;
    // One step later than the last integrated object.
    bool IntegrateTimeSliced(int32_t budgetMs) override;
    // Activates the scene: single and start-up loads replace the world first,
    // then the scene's objects are registered and woken between the two
    // scene-load callback lists.
    void IntegrateMainThread() override;
    void ReportTimings(float performMs, float integrateMs, float timeSlicedMs, float totalMs) override;
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame.load(std::memory_order_acquire); }
    void SetMustCompleteNextFrame(bool value) { m_MustCompleteNextFrame.store(value, std::memory_order_release); }

    SceneLoadMode GetLoadMode() const { return m_LoadMode; }
    size_t GetLoadedObjectCount() const { return m_LoadedObjects.GetObjectCount(); }

private:
    // The per-scene managers, then the objects woken between the callback lists.
    void ActivateScene(KorvaScene* scene);

    SceneHandle m_Scene;
    EngineString m_SceneFilePath;
    EngineString m_SharedAssetsPath;
    LoadedObjectQueue m_LoadedObjects;
    SceneLoadMode m_LoadMode;
    bool m_IntegrationLatch = false;
    std::atomic<bool> m_MustCompleteNextFrame{false};
    // Set on the loading thread when the scene file reported an error.
    std::atomic<bool> m_SceneFileFailed{false};
    // The build's shared assets file of the scene is missing or unreadable.
    std::atomic<bool> m_SharedAssetsFailed{false};
};
