#pragma once

#include <cstdint>
#include <string_view>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Loading/KorvaScene.h"
#include "Runtime/Loading/LoadSceneOperation.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Transform/SceneRoots.h"
#include "Runtime/UnusedAssets/UnloadUnusedAssets.h"

// Where a scene's data is: its path as the build lists it, the serialized file
// to load and its shared-assets file, and its build index.
struct SceneDescription
{
    EngineString scenePath;
    EngineString sceneFile;
    EngineString sharedAssetsFileName;
    int32_t buildIndex = -1;
};

// The scenes of the running game and the active one. Resolves scenes through
// the build settings, queues their loads on the preload manager, keeps the root
// game objects marked to survive scene changes, and is where transforms find
// the scene a new root joins. Main thread.
class RuntimeSceneManager : public SceneRootsInterface
{
public:
    RuntimeSceneManager();
    // Releases no scene: the world's cleanup does that.
    ~RuntimeSceneManager() override;
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    // By name when the build index is -1, else by index. False when the build
    // settings do not list the scene.
    bool ResolveScene(std::string_view name, int32_t buildIndex, SceneDescription& out) const;
    // Null, with the error the failure calls for, when the scene cannot be
    // resolved; otherwise the queued operation with one reference for the caller.
    LoadSceneOperation* LoadSceneAsync(std::string_view name, int32_t buildIndex, SceneLoadMode mode, bool mustCompleteNextFrame);
    LoadSceneOperation* CreateSceneAndLoadOperation(const SceneDescription& description, SceneLoadMode mode, bool mustCompleteNextFrame,
                                                    KorvaScene** outScene = nullptr);
    LoadSceneOperation* QueueLoadSceneOperation(KorvaScene& scene, const EngineString& sceneFile, SceneLoadMode mode,
                                                bool mustCompleteNextFrame);
    // Loads and activates before returning.
    KorvaScene* LoadScene(const SceneDescription& description, SceneLoadMode mode);

    // The active scene; while none is, the scene being activated; else null.
    KorvaScene* GetActiveScene() override;
    // False unless the scene is loaded and not already active.
    bool SetActiveScene(KorvaScene& scene);
    KorvaScene* GetSceneByHandle(SceneHandle handle) const;
    // The empty start scene, loaded and active; false when one is active already.
    bool CreateAndActivateEmptyScene();

    // The activation bracket of a scene's load operation.
    void PushIntegratingScene(KorvaScene& scene);
    void PopIntegratingScene(KorvaScene& scene);

    // Keeps a root game object (or the one of a component on it) through scene
    // changes; refused, with a warning, for anything else.
    bool DontDestroyOnLoad(Object& object);
    // The kept identifiers; entries whose objects died are dropped first.
    const dynamic_array<InstanceID>& GetKeptObjects();
    void ClearKeptObjects() { m_KeptObjects.clear(); }

    // Drops every loaded scene (its roots detached) and keeps those still
    // loading; no scene is active afterwards.
    void CleanupLoadedScenes();
    // Every identifier the live kept objects reference, themselves included.
    void CollectDontDestroyOnLoadReferences(InstanceIDSet& out);
    // Single and start-up loads: destroys every game object of the world except
    // the kept ones and what they reference; the loaded scenes go with it.
    void ReplaceWorld();
    bool CanUnloadScene(KorvaScene& scene) const;
    bool UnloadScene(KorvaScene& scene);
    // The source's roots join the destination, then the source is unloaded.
    // False when either is not listed or they are the same scene.
    bool MergeScenes(KorvaScene& source, KorvaScene& destination);
    // Unloads and drops every scene still loading: the player is quitting.
    void AbortLoadingScenes();

    const dynamic_array<KorvaScene*>& GetScenes() const { return m_Scenes; }
    // Appends every scene that is loading, loaded or unloading.
    void CollectScenesInUse(dynamic_array<KorvaScene*>& out) const;

    // The scene-roots interface of the transforms.
    void AddRootTransform(KorvaScene& scene, Transform& transform) override;
    void RemoveRootTransform(KorvaScene& scene, Transform& transform) override;
    KorvaScene* GetNewestScene() override;

private:
    void UnloadSceneInternal(KorvaScene& scene);
    bool RemoveScene(KorvaScene& scene);

    dynamic_array<KorvaScene*> m_Scenes;
    dynamic_array<KorvaScene*> m_LoadingScenes;
    KorvaScene* m_ActiveScene = nullptr;
    dynamic_array<KorvaScene*> m_IntegratingScenes;
    dynamic_array<InstanceID> m_KeptObjects;
};

// Made at engine start-up, which also installs it as the transforms' scene roots.
void CreateRuntimeSceneManager();
void DestroyRuntimeSceneManager();
RuntimeSceneManager& GetRuntimeSceneManager();
// Null before start-up and after shutdown.
RuntimeSceneManager* GetRuntimeSceneManagerPtr();
