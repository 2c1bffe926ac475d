#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Persistence/LoadedObjectQueue.h"

enum SceneLoadMode : int32_t
{
    kSceneLoadSingle = 0,
    kSceneLoadAdditive = 1,
    kSceneLoadStartUp = 2,
};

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
    // Registers and wakes the scene's objects between the two scene-load
    // callback lists.
    void IntegrateMainThread() override;
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame.load(std::memory_order_acquire); }
    void SetMustCompleteNextFrame(bool value) { m_MustCompleteNextFrame.store(value, std::memory_order_release); }

    SceneLoadMode GetLoadMode() const { return m_LoadMode; }
    size_t GetLoadedObjectCount() const { return m_LoadedObjects.GetObjectCount(); }

private:
    SceneHandle m_Scene;
    EngineString m_SceneFilePath;
    EngineString m_SharedAssetsPath;
    LoadedObjectQueue m_LoadedObjects;
    SceneLoadMode m_LoadMode;
    bool m_IntegrationLatch = false;
    std::atomic<bool> m_MustCompleteNextFrame{false};
};
