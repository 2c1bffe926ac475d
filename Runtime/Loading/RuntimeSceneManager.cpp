/*
 * Keeps the list of scenes and takes each from loading through activation to unloading. A load
 * request is resolved to a description, becomes a scene in the list and is queued with the preload
 * manager; pushing and popping the scene around its integration marks it loaded and activates it
 * if no scene is active. The scenes list owns one reference to each scene and the loading list a
 * second, while the active pointer and the integrating stack own none. Unloading chooses another
 * active scene first, then destroys the roots, notifies listeners and drops the list's reference.
 * Objects kept across loads are remembered by instance identifier and shielded while the world is
 * replaced.
 */
#include "Runtime/Loading/RuntimeSceneManager.h"

#include <vector>

#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Services/Audio.h"
#include "Runtime/Services/Scripting.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Persistence/LoadedObjectQueue.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UnusedAssets/GarbageCollector.h"

namespace
{
RuntimeSceneManager* s_SceneManager = nullptr;
// The hide flag the world's destruction passes over.
constexpr uint32_t kHideFlagDontUnloadUnusedAsset = 4;

// Keeps the order of the rest. The result tells the caller whether an entry was really removed,
// and so whether the reference that went with it has to be released.
bool RemoveFirst(dynamic_array<KorvaScene*>& scenes, const KorvaScene* scene)
{
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        if (scenes[i] != scene)
            continue;
        for (size_t j = i + 1; j < scenes.size(); ++j)
            scenes[j - 1] = scenes[j];
        scenes.pop_back();
        return true;
    }
    return false;
}

bool Contains(const dynamic_array<KorvaScene*>& scenes, const KorvaScene* scene)
{
    for (const KorvaScene* listed : scenes)
    {
        if (listed == scene)
            return true;
    }
    return false;
}

// Null for an object that is neither a game object nor a component, and for a component that has
// no game object.
GameObject* GameObjectOf(Object& object)
{
    if (object.IsDerivedFrom(GameObject::GetClassRecordStatic()))
        return static_cast<GameObject*>(&object);
    if (object.IsDerivedFrom(Korva::Component::GetClassRecordStatic()))
        return static_cast<Korva::Component&>(object).GetGameObjectPtr();
    return nullptr;
}

// What a kept game object and every game object below it reference: the
// world's destruction spares nothing that is not named.
void CollectHierarchyReferences(GameObject& gameObject, InstanceIDSet& out)
{
    CollectReferencedInstanceIDs(gameObject, out);
    const Transform* transform = gameObject.QueryTransform();
    // Without a transform there are no children to visit, and the object's own references are all
    // there is to collect.
    if (transform == nullptr)
        return;
    for (const Transform* child : transform->GetChildren())
    {
        if (GameObject* childObject = child->GetGameObjectPtr())
            CollectHierarchyReferences(*childObject, out);
    }
}

// The scene path and level file of a build index the build settings list.
bool DescribeFromBuildSettings(int32_t buildIndex, SceneDescription& out)
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    // Leaves out untouched on failure; ResolveScene relies on this to recognise a name that was
    // not found.
    if (settings == nullptr || buildIndex < 0 || static_cast<size_t>(buildIndex) >= settings->scenes.size())
        return false;
    out.scenePath = settings->scenes[static_cast<size_t>(buildIndex)];
    out.sceneFile = settings->GetLevelFileName(buildIndex);
    return true;
}

// The managed scene API hears of scene events through the scripting services.
void NotifySceneLoaded(SceneHandle scene, LoadedObjectQueue&, int32_t mode)
{
    GetLoadingScriptingServices().SceneLoaded(scene, mode);
}

void NotifySceneUnloaded(SceneHandle scene)
{
    GetLoadingScriptingServices().SceneUnloaded(scene);
}

void NotifyActiveSceneChanged(SceneHandle previous, SceneHandle next)
{
    GetLoadingScriptingServices().ActiveSceneChanged(previous, next);
}

// Per-scene managers are referenced by no object: the collection must not take them.
void MarkLevelManagers(void* manager, GenericSlowGarbageCollector& collector)
{
    for (const KorvaScene* scene : static_cast<RuntimeSceneManager*>(manager)->GetScenes())
    {
        for (int slot = 0; slot < KorvaScene::kLevelManagerCount; ++slot)
            GenericSlowGarbageCollector::MarkReachable(scene->GetLevelManagerID(slot), collector);
    }
}
} // namespace

RuntimeSceneManager::RuntimeSceneManager()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // This is the one callback registered with the instance as its argument, so it must be
    // unregistered before the instance dies. The others are plain functions that use no manager
    // state.
    callbacks.collectGarbageRoots.Register(nullptr, &MarkLevelManagers, this);
    callbacks.sceneLoaded.Register(&NotifySceneLoaded);
    callbacks.sceneUnloaded.Register(&NotifySceneUnloaded);
    callbacks.activeSceneChanged.Register(&NotifyActiveSceneChanged);
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.activeSceneChanged.Unregister(&NotifyActiveSceneChanged);
    callbacks.sceneUnloaded.Unregister(&NotifySceneUnloaded);
    callbacks.sceneLoaded.Unregister(&NotifySceneLoaded);
    callbacks.collectGarbageRoots.Unregister(&MarkLevelManagers, this);
}

bool RuntimeSceneManager::ResolveScene(std::string_view name, int32_t buildIndex, SceneDescription& out) const
{
    out = SceneDescription();
    // An index of -1 asks for a lookup by name; any other index is used as given and the name is
    // ignored.
    if (buildIndex == -1)
    {
        // A scene of a loaded asset bundle is read from the bundle's file.
        EngineString scenePath;
        EngineString filePath;
        PersistentManager* persistent = GetPersistentManagerPtr();
        // A loaded bundle wins over a build-settings scene of the same name, but only while the
        // bundle's scene file is loaded as a stream. Otherwise the lookup falls through to the
        // build settings.
        if (GetAssetBundleManager().GetSceneFilePath(name, scenePath, filePath) && persistent != nullptr &&
            persistent->IsStreamLoaded(filePath.c_str()))
        {
            out.scenePath = scenePath;
            out.sceneFile = filePath;
            out.sharedAssetsFileName = filePath + ".sharedAssets";
            return true;
        }
        const BuildSettings* settings = GetBuildSettingsPtr();
        out.buildIndex = settings != nullptr ? settings->GetSceneIndexByName(name) : -1;
        // The result may be ignored here: for an unknown name the index is -1, both strings stay
        // empty and the test below refuses the scene.
        DescribeFromBuildSettings(out.buildIndex, out);
    }
    else
    {
        out.buildIndex = buildIndex;
        if (!DescribeFromBuildSettings(buildIndex, out))
            return false;
    }
    if (out.scenePath.empty() && out.sceneFile.empty())
        return false;
    // Build index 3 gives "sharedassets3.assets".
    out.sharedAssetsFileName = Format("sharedassets%d.assets", out.buildIndex);
    return true;
}

// On success the caller receives its own reference to the operation, besides the queue's, and must
// release it as LoadScene does. An unresolved scene is logged and gives null, with nothing created
// or queued.
LoadSceneOperation* RuntimeSceneManager::LoadSceneAsync(std::string_view name, int32_t buildIndex, SceneLoadMode mode,
                                                        bool mustCompleteNextFrame)
{
    SceneDescription description;
    if (ResolveScene(name, buildIndex, description))
        return CreateSceneAndLoadOperation(description, mode, mustCompleteNextFrame);
    const std::string shownName(name);
    if (buildIndex < 0 && !name.empty())
        ErrorString(Format("Scene '%s' couldn't be loaded because it has not been added to the build settings or the AssetBundle has not "
                           "been loaded.\nTo add a scene to the build settings use the menu File->Build Settings...",
                           shownName.c_str()));
    else if (buildIndex < 0)
        ErrorString(Format("Cannot load scene: Invalid scene name (empty string) and invalid build index %d", buildIndex));
    else
        ErrorString(Format("Scene with build index: %d couldn't be loaded because it has not been added to the build settings.\nTo add a "
                           "scene to the build settings use the menu File->Build Settings...",
                           buildIndex));
    return nullptr;
}

LoadSceneOperation* RuntimeSceneManager::CreateSceneAndLoadOperation(const SceneDescription& description, SceneLoadMode mode,
                                                                     bool mustCompleteNextFrame, KorvaScene** outScene)
{
    // The creation reference becomes the scenes list's.
    KorvaScene* scene = new KorvaScene(description.scenePath, description.sharedAssetsFileName, description.buildIndex);
    m_Scenes.push_back(scene);
    if (outScene != nullptr)
        *outScene = scene;
    return QueueLoadSceneOperation(*scene, description.sceneFile, mode, mustCompleteNextFrame);
}

LoadSceneOperation* RuntimeSceneManager::QueueLoadSceneOperation(KorvaScene& scene, const EngineString& sceneFile, SceneLoadMode mode,
                                                                 bool mustCompleteNextFrame)
{
    auto* operation = new LoadSceneOperation(scene.GetHandle(), sceneFile.c_str(), scene.GetSharedAssetsFileName().c_str(), mode);
    operation->SetMustCompleteNextFrame(mustCompleteNextFrame);
    // The loading state protects the scene until its integration: CanUnloadScene refuses it and
    // CleanupLoadedScenes keeps it when the old world goes.
    scene.SetState(kSceneLoading);
    // This second reference belongs to the loading list. PopIntegratingScene or AbortLoadingScenes
    // gives it back.
    scene.AddRef();
    m_LoadingScenes.push_back(&scene);
    GetPreloadManager().AddToQueue(operation);
    if (mode == kSceneLoadSingle)
        UnloadUnusedAssetsOperation::Create(true)->Release();
    return operation;
}

KorvaScene* RuntimeSceneManager::LoadScene(const SceneDescription& description, SceneLoadMode mode)
{
    KorvaScene* scene = nullptr;
    LoadSceneOperation* operation = CreateSceneAndLoadOperation(description, mode, true, &scene);
    // Completes everything in the preload queues, not just this scene, so unrelated operations are
    // integrated inside this call as well.
    GetPreloadManager().WaitForAllOperations();
    // Drops the caller's reference to the operation. The scene pointer returned below carries no
    // reference of its own; the scenes list owns the scene.
    operation->Release();
    return scene;
}

// While no scene is active, the scene pushed last for integration stands in, so code running
// during a first load still gets a scene.
KorvaScene* RuntimeSceneManager::GetActiveScene()
{
    if (m_ActiveScene != nullptr)
        return m_ActiveScene;
    return m_IntegratingScenes.empty() ? nullptr : m_IntegratingScenes.back();
}

// Only a fully loaded scene can become active. False also means that it was active already, in
// which case no callback is sent.
bool RuntimeSceneManager::SetActiveScene(KorvaScene& scene)
{
    if (scene.GetState() != kSceneLoaded || m_ActiveScene == &scene)
        return false;
    KorvaScene* previous = m_ActiveScene;
    // Switched before the level managers are installed and the callback is sent, so listeners that
    // ask for the active scene get the new one. A missing previous scene is reported as handle 0.
    m_ActiveScene = &scene;
    scene.InstallLevelManagers();
    GetGlobalCallbacks().activeSceneChanged.Invoke(previous != nullptr ? previous->GetHandle() : 0, scene.GetHandle());
    return true;
}

KorvaScene* RuntimeSceneManager::GetSceneByHandle(SceneHandle handle) const
{
    for (KorvaScene* scene : m_Scenes)
    {
        if (scene->GetHandle() == handle)
            return scene;
    }
    return nullptr;
}

bool RuntimeSceneManager::CreateAndActivateEmptyScene()
{
    if (m_ActiveScene != nullptr)
        return false;
    auto* scene = new KorvaScene(EngineString(), EngineString(), -1);
    // An empty queue stands in for loaded objects, as this scene is read from no file. The loaded
    // state must be set before SetActiveScene, which refuses any other.
    scene->ExtractLevelManagers(LoadedObjectQueue(MemLabel::TempAlloc));
    scene->SetState(kSceneLoaded);
    m_Scenes.push_back(scene);
    return SetActiveScene(*scene);
}

void RuntimeSceneManager::PushIntegratingScene(KorvaScene& scene)
{
    m_IntegratingScenes.push_back(&scene);
}

void RuntimeSceneManager::PopIntegratingScene(KorvaScene& scene)
{
    KORVA_ASSERT(!m_IntegratingScenes.empty());
    if (m_IntegratingScenes.empty())
        return;
    // Pushes and pops must nest: the state change and the activation go to the scene pushed last,
    // so the argument has to be that same scene.
    m_IntegratingScenes.back()->SetState(kSceneLoaded);
    if (RemoveFirst(m_LoadingScenes, &scene))
        scene.Release();
    KorvaScene* popped = m_IntegratingScenes.back();
    m_IntegratingScenes.pop_back();
    // A scene loaded beside an active one does not take over. After CleanupLoadedScenes has
    // cleared the active scene, the next one popped becomes active.
    if (m_ActiveScene == nullptr)
        SetActiveScene(*popped);
}

bool RuntimeSceneManager::DontDestroyOnLoad(Object& object)
{
    GameObject* gameObject = GameObjectOf(object);
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    // A game object without a transform counts as a root. A component stands for its game object,
    // so it is refused when that object has a parent.
    if (gameObject == nullptr || (transform != nullptr && transform->GetParent() != nullptr))
    {
        WarningString("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.");
        return false;
    }
    m_KeptObjects.push_back(gameObject->GetInstanceID());
    // Unloading a scene destroys whatever is in its root list, so a kept object has to leave that
    // list. A root that belongs to no scene is taken off the list it is in.
    if (transform != nullptr && transform->IsInRootList())
    {
        if (KorvaScene* scene = transform->GetRootListScene())
            scene->RemoveRootTransform(*transform);
        else
            TransformRootList::Remove(*transform);
    }
    return true;
}

const dynamic_array<InstanceID>& RuntimeSceneManager::GetKeptObjects()
{
    for (size_t i = 0; i < m_KeptObjects.size();)
    {
        Object* object = Object::IDToPointer(m_KeptObjects[i]);
        if (object != nullptr && object->IsDerivedFrom(GameObject::GetClassRecordStatic()))
        {
            ++i;
            continue;
        }
        // The last identifier fills the gap and i stays put, so the moved one is checked next.
        // With the first of A, B, C dead the list becomes C, B: order is not kept.
        m_KeptObjects[i] = m_KeptObjects.back();
        m_KeptObjects.pop_back();
    }
    return m_KeptObjects;
}

void RuntimeSceneManager::CleanupLoadedScenes()
{
    // All loaded scenes are announced as unloaded before any of them is taken apart, so a listener
    // still finds the others with their level managers.
    for (KorvaScene* scene : m_Scenes)
    {
        if (scene->GetState() == kSceneLoaded)
            GetGlobalCallbacks().sceneUnloaded.Invoke(scene->GetHandle());
    }
    dynamic_array<KorvaScene*> kept;
    for (KorvaScene* scene : m_Scenes)
    {
        // A scene still loading belongs to the world that comes next, so it moves to the new list
        // with its reference.
        if (scene->GetState() == kSceneLoading)
        {
            kept.push_back(scene);
            continue;
        }
        if (scene->GetState() == kSceneLoaded)
            scene->DestroyLevelManagers();
        // The transforms may outlive the scene, for this may be its last reference; detaching
        // keeps them from pointing at it afterwards.
        scene->DetachRoots();
        scene->Release();
    }
    m_Scenes = kept;
    m_ActiveScene = nullptr;
}

void RuntimeSceneManager::CollectDontDestroyOnLoadReferences(InstanceIDSet& out)
{
    out.clear();
    for (InstanceID id : GetKeptObjects())
    {
        // The cast is justified by GetKeptObjects, which has just dropped every identifier that
        // does not resolve to a game object.
        if (Object* object = Object::IDToPointer(id))
            CollectHierarchyReferences(*static_cast<GameObject*>(object), out);
    }
}

void RuntimeSceneManager::ReplaceWorld()
{
    // The kept objects and what they reference are shielded from the world's
    // destruction by the don't-unload flag for its duration; objects that
    // carried the flag before keep it.
    InstanceIDSet kept;
    CollectDontDestroyOnLoadReferences(kept);
    std::vector<InstanceID> shielded;
    for (InstanceID id : kept)
    {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || (object->GetHideFlags() & kHideFlagDontUnloadUnusedAsset) != 0)
            continue;
        // Only objects that get the flag here are recorded. Hide flags of 1 become 5 for the
        // duration and return to 1 below.
        object->SetHideFlags(object->GetHideFlags() | kHideFlagDontUnloadUnusedAsset);
        shielded.push_back(id);
    }
    GetIAudio().UnloadPlaybackObjects();
    DestroyWorldAndUnload();
    for (InstanceID id : shielded)
    {
        // Looked up again by identifier, as a pointer taken before the destruction could be stale.
        // Objects that are gone are skipped.
        if (Object* object = Object::IDToPointer(id))
            object->SetHideFlags(object->GetHideFlags() & ~static_cast<uint32_t>(kHideFlagDontUnloadUnusedAsset));
    }
}

bool RuntimeSceneManager::CanUnloadScene(KorvaScene& scene) const
{
    // Membership is tested by address before the scene's state is read.
    if (!Contains(m_Scenes, &scene))
        return false;
    switch (scene.GetState())
    {
    case kSceneNotLoaded:
        return true;
    case kSceneLoading:
    case kSceneUnloading:
        return false;
    case kSceneLoaded:
    {
        // Only loaded scenes count: with one loaded and one still loading the count is 1, and the
        // loaded scene may not be unloaded.
        int loaded = 0;
        for (const KorvaScene* listed : m_Scenes)
            loaded += listed->GetState() == kSceneLoaded ? 1 : 0;
        if (loaded > 1)
            return true;
        WarningString(Format("Unloading the last loaded scene %s(build index: %d), is not supported. Please use "
                             "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
                             scene.GetPath().c_str(), scene.GetBuildIndex()));
        return false;
    }
    }
    return true;
}

bool RuntimeSceneManager::UnloadScene(KorvaScene& scene)
{
    if (!CanUnloadScene(scene))
        return false;
    // Set first, so that a nested request from a callback to unload the same scene is refused by
    // CanUnloadScene.
    scene.SetState(kSceneUnloading);
    UnloadSceneInternal(scene);
    // This may release the last reference, so the scene must not be used afterwards unless the
    // caller holds one.
    RemoveScene(scene);
    return true;
}

bool RuntimeSceneManager::MergeScenes(KorvaScene& source, KorvaScene& destination)
{
    if (&source == &destination || !Contains(m_Scenes, &source) || !Contains(m_Scenes, &destination))
        return false;
    // The roots move before the unload because unloading destroys every game object the source
    // still has as a root.
    source.MoveRootsTo(destination);
    return UnloadScene(source);
}

void RuntimeSceneManager::UnloadSceneInternal(KorvaScene& scene)
{
    if (m_ActiveScene == &scene)
    {
        // Cleared before a successor is chosen, so SetActiveScene reports handle 0 as the previous
        // scene. The first other loaded scene in list order takes over; if there is none, no scene
        // is active.
        m_ActiveScene = nullptr;
        for (KorvaScene* other : m_Scenes)
        {
            if (other != &scene && other->GetState() == kSceneLoaded)
            {
                SetActiveScene(*other);
                break;
            }
        }
    }
    // Identifiers are collected before anything is destroyed, because destruction changes the root
    // list being walked. Each is resolved again afterwards, as destroying one object may have
    // removed another.
    std::vector<InstanceID> roots;
    for (Transform* root = scene.GetRoots().GetFirst(); root != nullptr; root = scene.GetRoots().GetNext(*root))
    {
        if (const GameObject* gameObject = root->GetGameObjectPtr())
            roots.push_back(gameObject->GetInstanceID());
    }
    for (InstanceID id : roots)
    {
        if (Object* object = Object::IDToPointer(id))
            DestroyObjectHighLevel(object);
    }
    // Roots without a game object would otherwise point at a dying scene.
    scene.DetachRoots();
    // Sent while the scene still has its handle and level managers; both the managers and the
    // state go only after listeners have run.
    GetGlobalCallbacks().sceneUnloaded.Invoke(scene.GetHandle());
    scene.DestroyLevelManagers();
    scene.SetState(kSceneNotLoaded);
}

bool RuntimeSceneManager::RemoveScene(KorvaScene& scene)
{
    // The reference is released only when the scene was listed, so a second call returns false and
    // releases nothing.
    if (!RemoveFirst(m_Scenes, &scene))
        return false;
    scene.Release();
    return true;
}

void RuntimeSceneManager::AbortLoadingScenes()
{
    // Works on a copy and empties the member first, so callbacks raised by the unloading find no
    // half-processed loading list.
    dynamic_array<KorvaScene*> loading = m_LoadingScenes;
    m_LoadingScenes.clear();
    for (KorvaScene* scene : loading)
    {
        // The scenes list still holds one reference, so the scene outlives this.
        scene->Release();
        // Called directly, since UnloadScene would refuse a scene in the loading state.
        UnloadSceneInternal(*scene);
        RemoveScene(*scene);
    }
}

// Appends to out without clearing it. Scenes that are loading or unloading count as in use,
// besides the loaded ones.
void RuntimeSceneManager::CollectScenesInUse(dynamic_array<KorvaScene*>& out) const
{
    for (KorvaScene* scene : m_Scenes)
    {
        if (scene->GetState() != kSceneNotLoaded)
            out.push_back(scene);
    }
}

void RuntimeSceneManager::AddRootTransform(KorvaScene& scene, Transform& transform)
{
    scene.AddRootTransform(transform);
}

void RuntimeSceneManager::RemoveRootTransform(KorvaScene& scene, Transform& transform)
{
    scene.RemoveRootTransform(transform);
}

// Unlike GetActiveScene this ignores the active scene: outside an integration the result is null.
KorvaScene* RuntimeSceneManager::GetNewestScene()
{
    return m_IntegratingScenes.empty() ? nullptr : m_IntegratingScenes.back();
}

void CreateRuntimeSceneManager()
{
    KORVA_ASSERT(s_SceneManager == nullptr);
    s_SceneManager = new RuntimeSceneManager();
    SetSceneRoots(s_SceneManager);
    SetWorldUnloadCleanup(
        []
        {
            // Reads the global at call time instead of capturing the instance, so a call without a
            // manager does nothing.
            if (s_SceneManager != nullptr)
                s_SceneManager->CleanupLoadedScenes();
        });
}

void DestroyRuntimeSceneManager()
{
    if (s_SceneManager == nullptr)
        return;
    // Withdrawn only if this manager is still the one installed; another provider set in the
    // meantime stays. Both hooks go before the delete, so neither can reach a destroyed manager.
    if (GetSceneRoots() == s_SceneManager)
        SetSceneRoots(nullptr);
    SetWorldUnloadCleanup(nullptr);
    delete s_SceneManager;
    s_SceneManager = nullptr;
}

// Requires CreateRuntimeSceneManager to have run. Code that may run before it or after the
// destruction should use the pointer form below, which returns null then.
RuntimeSceneManager& GetRuntimeSceneManager()
{
    KORVA_ASSERT(s_SceneManager != nullptr);
    return *s_SceneManager;
}

RuntimeSceneManager* GetRuntimeSceneManagerPtr()
{
    return s_SceneManager;
}
