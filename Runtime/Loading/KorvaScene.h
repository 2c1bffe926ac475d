#pragma once

#include <cstdint>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Strings/EngineString.h"
#include "Runtime/Transform/SceneRoots.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

class LoadedObjectQueue;
class Object;
class Transform;

enum SceneState : int32_t
{
    kSceneNotLoaded = 0,
    kSceneLoading = 1,
    kSceneLoaded = 2,
    kSceneUnloading = 3,
};

// One scene of the running game: where it comes from, how far it is loaded and
// its root transforms. Load operations hold references on it from the loading
// thread, hence the shared count; everything else is main thread.
class KorvaScene : public ThreadSharedObject
{
public:
    // The handle comes from the run-time instance-identifier sequence, so it is
    // unique among run-time objects and never 0 (no scene).
    KorvaScene(const EngineString& path, const EngineString& sharedAssetsFileName, int32_t buildIndex);
    ~KorvaScene() override;

    SceneHandle GetHandle() const { return m_Handle; }
    const EngineString& GetPath() const { return m_Path; }
    // The last path component without its extension.
    const EngineString& GetName() const { return m_Name; }
    const EngineString& GetSharedAssetsFileName() const { return m_SharedAssetsFileName; }
    int32_t GetBuildIndex() const { return m_BuildIndex; }
    SceneState GetState() const { return m_State; }
    void SetState(SceneState state) { m_State = state; }

    // Nothing when the transform is already in a root list.
    void AddRootTransform(Transform& transform);
    // Unlinks it when linked and clears its scene.
    void RemoveRootTransform(Transform& transform);
    const TransformRootList& GetRoots() const { return m_Roots; }
    // Appends every root of this scene to the destination's, in order.
    void MoveRootsTo(KorvaScene& destination);
    // Unlinks every root, leaving the transforms in no scene.
    void DetachRoots();

    // The per-scene managers, manager-table slots 24 to 27.
    static constexpr int kFirstLevelManagerIndex = 24;
    static constexpr int kLevelManagerCount = 4;
    // The scene's manager of a manager-table index 24 to 27, or null.
    Object* GetLevelManager(int managerIndex) const;
    InstanceID GetLevelManagerID(int slot) const { return m_LevelManagers[slot]; }
    // Takes the managers among the loaded objects (a second one of a type is
    // reported and left out) and makes a default one for every registered
    // manager class the scene lacks.
    void ExtractLevelManagers(const LoadedObjectQueue& loadedObjects);
    // The scene's live managers into the manager table; other entries stay.
    void InstallLevelManagers();
    void DestroyLevelManagers();

private:
    SceneHandle m_Handle;
    EngineString m_Path;
    EngineString m_Name;
    EngineString m_SharedAssetsFileName;
    int32_t m_BuildIndex;
    SceneState m_State = kSceneNotLoaded;
    InstanceID m_LevelManagers[kLevelManagerCount] = {};
    TransformRootList m_Roots;
};
