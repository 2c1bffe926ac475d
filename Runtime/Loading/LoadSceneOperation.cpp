/*
 * Reads a scene on the loading thread and brings it to life on the main thread. Perform loads the
 * preload assets, the shared assets and the scene file, keeps the scene's own objects in
 * m_LoadedObjects and queues the rest for time-sliced integration. Once that queue is drained,
 * IntegrateMainThread registers and wakes the kept objects, replacing the world first when a known
 * scene is loaded non-additively. Read errors do not stop the load: Perform records them in atomic
 * flags, which IntegrateMainThread turns into failure callbacks near its end.
 */
#include "Runtime/Loading/LoadSceneOperation.h"

#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Lifecycle/ObjectQueries.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/GfxDevice.h"
#include "Runtime/Services/Physics.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Services/Scripting.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Time/TimeManager.h"

namespace
{
SceneLoadTimingCallbackArray s_SceneLoadTimingCallbacks;
SceneLoadFailureCallbackArray s_SceneLoadFailureCallbacks;
// The delayed calls that wait for the end of a level load.
constexpr int32_t kDelayedCallsAfterLoad = 16;

// Works on a class record rather than an object, because Perform sorts the scene's contents before
// they are read. A name without a registered class gives false.
bool DerivesFromNamed(const ClassRecord& record, const char* name)
{
    const ClassRecord* base = FindClassByName(name);
    return base != nullptr && ClassRecord::IsDerivedFrom(record.runtimeTypeIndex, *base);
}
} // namespace

SceneLoadTimingCallbackArray& GetSceneLoadTimingCallbacks()
{
    return s_SceneLoadTimingCallbacks;
}

SceneLoadFailureCallbackArray& GetSceneLoadFailureCallbacks()
{
    return s_SceneLoadFailureCallbacks;
}

void CleanupAfterLoad()
{
    GetGlobalCallbacks().afterLoadCleanup.Invoke();
    GetLoadingTextureServices().GarbageCollectRenderTexturePool();
    GetGfxDeviceServices().InvalidateGraphicsState();
    ForgetMessagesLoggedOnce();
    GetLoadingScriptingServices().CollectGarbage();
    GetCameraServices().UpdateRendererLists();
    GetIPhysics().PhysicsAfterLoad();
    // The delayed call manager may be absent; the quality settings are applied either way.
    if (DelayedCallManager* delayedCalls = GetDelayedCallManagerPtr())
        delayedCalls->Update(kDelayedCallsAfterLoad);
    GetQualityServices().ApplyQualitySettings();
}

LoadSceneOperation::LoadSceneOperation(SceneHandle scene, const char* sceneFilePath, const char* sharedAssetsPath, SceneLoadMode mode,
                                       IObjectIntegrator* integrator)
    : LoadOperation(integrator), m_Scene(scene), m_SceneFilePath(sceneFilePath), m_SharedAssetsPath(sharedAssetsPath),
      m_LoadedObjects(MemLabel::Serialization), m_LoadMode(mode)
{
}

LoadSceneOperation::~LoadSceneOperation() = default;

void LoadSceneOperation::Perform()
{
    ILoadingTextureServices& textures = GetLoadingTextureServices();
    if (textures.HasSubstanceSystem())
        textures.CountSubstanceLoad();
    PersistentManager& manager = GetPersistentManager();
    // Asked before this method reads anything, so that its own reads of the scene file cannot sway
    // the answer. It decides below whether unreadable shared assets count as a failure.
    const bool sceneFromLoadedStream = manager.IsStreamLoaded(m_SceneFilePath.c_str());

    dynamic_array<InstanceID> preload(MemLabel::Serialization);
    if (!m_SharedAssetsPath.empty())
    {
        const InstanceID listID = manager.InstanceIDFromPathAndLocalID(m_SharedAssetsPath.c_str(), 1);
        // The list object is read with an empty progress record, so it neither moves the progress
        // nor reaches the per-object callbacks.
        LoadProgress none;
        manager.LoadObjectsThreaded(&listID, 1, none);
        // A list that was just read is still awaiting integration and is found here; one that was
        // already live is found by its instance ID instead.
        Object* list = manager.FindObjectAwaitingIntegration(listID);
        if (list == nullptr)
            list = Object::IDToPointer(listID);
        // Object 1 of another class contributes nothing.
        if (list != nullptr && list->IsDerivedFrom(PreloadData::GetClassRecordStatic()))
        {
            const PreloadData& data = static_cast<const PreloadData&>(*list);
            for (const PPtr<Object>& asset : data.m_Assets)
                preload.push_back(asset.GetInstanceID());
            // Assets reached through the list's dependencies join the same array, so one
            // LoadObjectsThreaded call below covers both.
            GetAssetBundleManager().CollectPreloadData(nullptr, data.m_Dependencies, false, preload, false);
        }
    }

    // Kept until after the scene file is read: a nonempty text means the error is already logged,
    // and the later check then stays quiet. Loading goes on in either case.
    const EngineString error = manager.GetLoadErrorMessage(m_SceneFilePath.c_str());
    if (!error.empty())
    {
        ErrorString(error.c_str());
        m_SceneFileFailed.store(true, std::memory_order_release);
    }

    dynamic_array<int64_t> localIDs(MemLabel::Serialization);
    // Holds indices into localIDs, not file IDs. If the file lists a GameObject, a
    // GlobalGameManager, a Texture and a Transform, the manager is dropped, localIDs gets three
    // entries and ownPositions becomes {0, 2}. The same indices later pick the instance IDs, so
    // both arrays must be filled in step.
    dynamic_array<size_t> ownPositions(MemLabel::Serialization);
    {
        dynamic_array<int64_t> listed(MemLabel::Serialization);
        dynamic_array<const ClassRecord*> classes(MemLabel::Serialization);
        manager.Lock();
        manager.GetLoadableFileIDsAndClasses(m_SceneFilePath.c_str(), listed, classes);
        manager.Unlock();
        for (size_t i = 0; i < listed.size(); ++i)
        {
            // An entry without a class record is still loaded, but does not count as the scene's
            // own.
            const ClassRecord* record = i < classes.size() ? classes[i] : nullptr;
            if (record != nullptr && DerivesFromNamed(*record, "GlobalGameManager"))
                continue;
            // Materials, sprites, textures and meshes are loaded with the scene but left to the
            // integration queue; everything else with a known class waits for activation.
            const bool own = record != nullptr && !DerivesFromNamed(*record, "Material") && !DerivesFromNamed(*record, "Sprite") &&
                             !DerivesFromNamed(*record, "Texture") && !DerivesFromNamed(*record, "Mesh");
            // Must come before the push below, while the size of localIDs is still the index this
            // entry will get.
            if (own)
                ownPositions.push_back(localIDs.size());
            localIDs.push_back(listed[i]);
        }
    }

    LoadProgress progress;
    PrepareProgress(progress, static_cast<float>(preload.size() + localIDs.size()));
    manager.LoadObjectsThreaded(preload.data(), static_cast<int32_t>(preload.size()), progress);
    if (!m_SharedAssetsPath.empty())
    {
        dynamic_array<int64_t> allIDs(MemLabel::Serialization);
        dynamic_array<InstanceID> allInstances(MemLabel::Serialization);
        const int32_t shared = manager.LoadFileCompletely(m_SharedAssetsPath.c_str(), allIDs, allInstances, -1, 0, progress);
        // A build's scene always comes with its shared assets file, so one that
        // is missing, empty or cut fails the scene; a bundle's scene (its file
        // a stream the bundle loaded) may have none.
        if (shared != 0 && !sceneFromLoadedStream)
        {
            ErrorString(Format("The shared assets file '%s' of the scene could not be read.", m_SharedAssetsPath.c_str()).c_str());
            m_SharedAssetsFailed.store(true, std::memory_order_release);
        }
        // Hands over the preload and shared assets before the scene file is read, so the main
        // thread can start on them meanwhile.
        manager.QueueObjectsForIntegration(*this);
    }

    // Held from the read until the own objects are taken and the rest is queued, so that no other
    // holder of this lock comes between those steps.
    manager.Lock();
    dynamic_array<InstanceID> instanceIDs(MemLabel::Serialization);
    const int32_t result = manager.LoadFileCompletely(m_SceneFilePath.c_str(), localIDs, instanceIDs, static_cast<int32_t>(localIDs.size()),
                                                      PersistentManager::kLoadFlagPreallocateBlock, progress);
    // A file first met here has no earlier error to report: say that it could
    // not be read, once, and go on with what there is.
    if (result != 0 && error.empty())
    {
        const EngineString reason = manager.GetLoadErrorMessage(m_SceneFilePath.c_str());
        ErrorString(reason.empty() ? Format("The scene file '%s' could not be read.", m_SceneFilePath.c_str()).c_str() : reason.c_str());
    }
    if (result != 0)
        m_SceneFileFailed.store(true, std::memory_order_release);
    dynamic_array<InstanceID> own(MemLabel::Serialization);
    for (size_t position : ownPositions)
    {
        // A failed read may return fewer instance IDs than were asked for; positions past the end
        // are dropped.
        if (position < instanceIDs.size())
            own.push_back(instanceIDs[position]);
    }
    // The own objects must be taken before the rest is queued, or they would be offered to
    // time-sliced integration instead of waiting in m_LoadedObjects for activation.
    manager.TakeLoadedObjects(own.data(), static_cast<int32_t>(own.size()), m_LoadedObjects);
    manager.QueueObjectsForIntegration(*this);
    for (const EngineString* path : {&m_SceneFilePath, &m_SharedAssetsPath})
    {
        if (!path->empty() && !manager.IsStreamLoaded(path->c_str()))
            manager.UnloadStream(path->c_str(), true);
    }
    manager.Unlock();
    // Stops short of 1.0, which is set only at the end of IntegrateMainThread, so a reader that
    // sees 1.0 knows the scene has been activated.
    SetProgress(0.9f);
}

bool LoadSceneOperation::IntegrateTimeSliced(int32_t budgetMs)
{
    if (!LoadOperation::IntegrateTimeSliced(budgetMs))
        return false;
    // Delays completion by one call. The first call that finds the integration finished in state
    // kPerformed sets the latch and returns false; the next returns true. In another state there
    // is no delay.
    if (!m_IntegrationLatch && GetState() == kPerformed)
    {
        m_IntegrationLatch = true;
        return false;
    }
    return true;
}

void LoadSceneOperation::IntegrateMainThread()
{
    // Without a scene manager (tools, tests of the operation alone) the objects
    // are only registered and woken.
    RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr();
    KorvaScene* scene = scenes != nullptr ? scenes->GetSceneByHandle(m_Scene) : nullptr;
    // Marks the scene as the one being integrated through registration, waking and the callbacks;
    // the pop near the end must match this push.
    if (scene != nullptr)
        scenes->PushIntegratingScene(*scene);
    LoadOperation::IntegrateMainThread();
    // True for single and start-up loads, but only if the manager knows the scene, so the code
    // under this flag can use scene and scenes without a null check.
    const bool replacesWorld = scene != nullptr && m_LoadMode != kSceneLoadAdditive;
    if (replacesWorld)
    {
        GetShellDeviceServices().HideKeyboard();
        scenes->ReplaceWorld();
    }
    // Comes after ReplaceWorld, so the new objects are registered into the replaced world, and
    // before ActivateScene, so that all of them are registered when the first one wakes.
    m_LoadedObjects.RegisterAll();
    ActivateScene(scene);
    if (replacesWorld)
    {
        CleanupAfterLoad();
        // Start-up loads skip this message but still get the levelLoaded callbacks and the time
        // manager's notice.
        if (m_LoadMode == kSceneLoadSingle)
        {
            MessageData buildIndex;
            buildIndex.SetData(scene->GetBuildIndex(), &PseudoTypes::Int);
            SendMessageToAllActiveGameObjects(kOnLevelWasLoaded, buildIndex);
        }
        GetGlobalCallbacks().levelLoaded.Invoke();
        if (TimeManager* time = GetTimeManager())
            time->DidLoadLevel();
        // The first scene wakes the physics settings once the world is in place.
        if (m_LoadMode == kSceneLoadStartUp)
        {
            if (Object* physics = GetManagerByIndex(ManagerContext::kPhysicsManager))
                physics->AwakeAfterLoad(kDefaultAwakeFromLoad);
        }
    }
    if (scene != nullptr)
        scenes->PopIntegratingScene(*scene);
    // At most one failure is reported per load: when both files failed, only the scene file is
    // named. The callbacks run after activation, so listeners find whatever could be loaded
    // already awake.
    if (m_SceneFileFailed.load(std::memory_order_acquire))
        s_SceneLoadFailureCallbacks.Invoke(scene != nullptr ? scene->GetPath().c_str() : m_SceneFilePath.c_str(), m_SceneFilePath.c_str());
    else if (m_SharedAssetsFailed.load(std::memory_order_acquire))
        s_SceneLoadFailureCallbacks.Invoke(scene != nullptr ? scene->GetPath().c_str() : m_SceneFilePath.c_str(),
                                           m_SharedAssetsPath.c_str());
    SetProgress(1.0f);
}

void LoadSceneOperation::ActivateScene(KorvaScene* scene)
{
    if (scene != nullptr)
    {
        // Done before the objects wake, so that their wake-up code meets the new scene's managers.
        // An additive load extracts its managers too, but does not install them.
        scene->ExtractLevelManagers(m_LoadedObjects);
        if (m_LoadMode != kSceneLoadAdditive)
            scene->InstallLevelManagers();
    }
    // The callbacks and the waking also run without a scene; only the level managers depend on
    // one.
    GetGlobalCallbacks().beforeSceneAwake.Invoke(m_Scene, m_LoadedObjects, m_LoadMode);
    m_LoadedObjects.AwakeAll(kDidLoadFromDisk, true);
    GetGlobalCallbacks().sceneLoaded.Invoke(m_Scene, m_LoadedObjects, m_LoadMode);
}

void LoadSceneOperation::ReportTimings(float performMs, float integrateMs, float timeSlicedMs, float totalMs)
{
    // GetDebugName returns by value, so this local keeps the characters alive while the callbacks
    // use the pointer.
    const EngineString name = GetDebugName();
    s_SceneLoadTimingCallbacks.Invoke(performMs, integrateMs, timeSlicedMs, totalMs, name.c_str());
}
