/*
 * Brings the player up in stages and takes it down again. RuntimeInitialize comes first, then
 * PlayerInitEngineNoGraphics with the first pass of global managers, then a graphics device,
 * PlayerInitEngineGraphics with the second pass, and PlayerStartFirstScene. PlayerCleanup asks the
 * game whether it may quit, destroys the objects while the subsystems they rely on still exist,
 * and then removes those subsystems; RuntimeCleanup comes last. Two flags record whether the
 * runtime and the engine graphics are up, which makes their initializers repeatable and lets the
 * clean-up skip graphics that never started.
 */
#include "Runtime/PlayerStartup/PlayerStartup.h"

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Archive/PlayerDataArchive.h"
#include "Runtime/BackgroundJobs/BackgroundJobQueue.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lifecycle/BatchDelete.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Lifecycle/ObjectQueries.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managers/GlobalManagers.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/CoreSteps/CoreFrameSteps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/PlayerStartup/SourceRevision.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Services/Audio.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/Text.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Services/Networking.h"
#include "Runtime/Services/Scripting.h"
#include "Runtime/Services/Shaders.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "Runtime/ErrorShader/ErrorShader.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
bool s_RuntimeInitialized = false;
bool s_EngineGraphicsInitialized = false;

const char kEngineVersionText[] = "5.5.1p1 (" KORVA_SOURCE_REVISION ")";
// One set bit per global manager: a count of 5 would give 31. The count has to stay below 32 for
// the shift to be defined.
constexpr uint32_t kAllGlobalManagers = (1u << ManagerContext::kGlobalManagerCount) - 1;
// Objects that the engine keeps for itself and scenes never own.
constexpr uint32_t kHideFlagDontSave = 4;

bool IsSceneGameObject(const Object& object)
{
    return !object.IsPersistent() && (object.GetHideFlags() & kHideFlagDontSave) == 0;
}

// An object without a transform counts as a root, so the passes over roots do not miss it.
bool HasNoParent(GameObject& gameObject)
{
    Transform* transform = gameObject.QueryTransform();
    return transform == nullptr || transform->GetParent() == nullptr;
}

// The class is looked up on each call; while it is not registered, no object counts as a manager.
bool IsManager(const Object& object)
{
    const ClassRecord* managerClass = FindClassByClassID(ClassID::kGameManager);
    return managerClass != nullptr && object.IsDerivedFrom(*managerClass);
}

// The identifiers of a pass are collected right before it; objects that an
// earlier destruction of the same pass took with it are no longer found.
template <class Predicate> void DestroyCollected(const ClassRecord& type, Predicate&& predicate, void (*destroy)(Object*))
{
    // Identifiers are kept instead of pointers because destroying one object can take others
    // along. If A, B and C are collected and A takes C with it, the lookup of C gives null and the
    // loop moves on, where a stored pointer would dangle.
    dynamic_array<InstanceID> ids(MemLabel::TempJobAlloc);
    Object::FindInstanceIDsOfType(type, ids, true);
    for (InstanceID id : ids)
    {
        Object* object = Object::IDToPointer(id);
        // The predicate is asked right before the destruction, so it judges the object as earlier
        // destructions of the pass left it.
        if (object != nullptr && predicate(*object))
            destroy(object);
    }
}

void DestroyHighLevel(Object* object)
{
    DestroyObjectHighLevel(object, true);
}

void SendQuitMessage()
{
    MessageData none;
    SendMessageToAllActiveGameObjects(kOnApplicationQuit, none);
}
} // namespace

const char* GetEngineVersionText()
{
    return kEngineVersionText;
}

bool IsRuntimeInitialized()
{
    return s_RuntimeInitialized;
}

bool IsEngineGraphicsInitialized()
{
    return s_EngineGraphicsInitialized;
}

void RuntimeInitialize()
{
    if (s_RuntimeInitialized)
        return;
    Thread::InitMainThreadID();
    // Set before the registered initializers run, so a nested call from one of them returns at
    // once.
    s_RuntimeInitialized = true;
    GetMemoryManager().ThreadInitialize(MemoryManager::kMainThreadTempAllocatorSize);
    // PlayerInitEngineNoGraphics uses the file system in its first statement, so it has to exist
    // by the end of this stage.
    CreateFileSystem();
    InitCleanupRegistry::InitializeAll();
}

bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* bundleFolder)
{
    // Later loads name their files without a folder, such as "globalgamemanagers" and "level0",
    // and rely on this directory.
    GetFileSystem()->SetCurrentDirectory(dataFolder);
    CreatePersistentManager();
    RegisterBuiltinResourceFiles(bundleFolder);
    if (!InitializeEngine())
    {
        PrintConsole("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }

    InstallPlayerDataArchiveHooks();
    // Mounted before the first lookup, so that packed files can answer it. The result is not
    // checked, because loose data has no archive and is just as valid.
    GetFileSystem()->MountPlayerDataArchive(dataFolder, AppendPathName(dataFolder, "data.korva3d").c_str());

    if (!IsFileCreated(AppendPathName(dataFolder, "globalgamemanagers").c_str()))
    {
        PrintConsole("No GlobalGameManagers file was found, quitting player!\n");
        return false;
    }
    // The load functions report through a string: empty means success, anything else is the
    // message to print.
    const EngineString error = LoadGlobalManagersFirstPass("globalgamemanagers");
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    GetGlobalCallbacks().globalManagersLoaded.Invoke();
    return true;
}

// Sets up what needs no graphics device: the classes, the modules, the screen, the scene manager
// and the frame steps. Classes are registered before the transfer functions and modules that build
// on them, and the frame steps are registered last.
bool InitializeEngine()
{
    Thread::InitMainThreadID();
    InitializeBatchDelete();
    RegisterEngineClasses();
    // The manager classes whose subsystems are not built read without fields.
    RegisterGameManagerTransferFunctions();
    CreateAsyncReadManager();
    GetTextureServices().CreateTemporaryRenderTexturePool();

    ModuleCallbacks& modules = GetModuleCallbacks();
    // The modules add themselves to the callbacks here, so this has to come before initialize is
    // invoked.
    InitializeEngineModulesOnce(modules);
    modules.initialize.Invoke();
    // The immediate-mode GUI's input step joins with the engine modules,
    // unless the GUI module wrote its own into the slot.
    if (GetPlayerLoopCallbacks().steps[PlayerLoopSlot::IMGUIInputEvents] == nullptr)
        RegisterGUIInputEventStep();

    // The attribute questions of script classes need the managed runtime.
    if (GetLoadingScriptingServices().GetDomain() != nullptr)
        CreateManagedAttributeManager();

    CreateScreenManager();
    CreateRuntimeSceneManager();
    InitializeEngineClassCallbacks();
    RegisterPlayerLoopCallbacks();
    return true;
}

// The flag guards only InitializeEngineGraphics; the second manager pass and the callback run on
// each call that gets that far.
bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        PrintConsole("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    const GraphicsCaps* caps = GetGraphicsCaps();
    const int32_t renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
    // An empty text means supported. Without capabilities there is nothing to ask and the start
    // goes on; without a device the question is put for the null renderer.
    const EngineString unsupported = caps != nullptr ? caps->CheckLinearRenderingSupport(renderer) : EngineString();
    if (!unsupported.empty())
    {
        PrintConsole("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
        return false;
    }
    const EngineString error = LoadGlobalManagersSecondPass("globalgamemanagers", "globalgamemanagers.assets", kAllGlobalManagers);
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    GetShaderServices().SetGlobalShaderTime();
    GetGlobalCallbacks().playerGraphicsInitialized.Invoke();
    return true;
}

bool InitializeEngineGraphics()
{
    if (s_EngineGraphicsInitialized)
        return true;
    PrintConsole("Initialize engine version: %s\n", GetEngineVersionText());
    // The job system started here outlives CleanupEngine and is destroyed by PlayerCleanup, while
    // the background queue is already stopped in CleanupEngine.
    CreateJobSystem();
    GetBackgroundJobQueue().Start();

    InitGlobalMaximumLODOnce();
    CreateDefaultPassContext();
    PostInitializeEngineClasses();
    InitializeBuiltinResources();
    GetMeshServices().InitializeStaticVertexFormats();
    // A missing error shader is logged by the built-in resources; the start
    // goes on without it.
    GetErrorShader();
    if (HasManagerAtIndex(ManagerContext::kGraphicsSettings))
        GetShaderServices().PrepareAlwaysIncludedShaders();
    if (GraphicsSettings* graphics = GetGraphicsSettings())
        graphics->WarmUpPreloadedShaders();

    // Set before the callback, so that a listener asking IsEngineGraphicsInitialized gets true.
    s_EngineGraphicsInitialized = true;
    GetGlobalCallbacks().engineGraphicsInitialized.Invoke();
    return true;
}

bool PlayerStartFirstScene(bool asynchronous, LoadSceneOperation** outOperation)
{
    // The empty scene is made active first, so the callbacks before the first scene already have
    // an active one to work in.
    GetRuntimeSceneManager().CreateAndActivateEmptyScene();
    GetGlobalCallbacks().beforeFirstScene.Invoke();
    return PlayerLoadFirstLevel(asynchronous, outOperation);
}

bool PlayerLoadFirstLevel(bool asynchronous, LoadSceneOperation** outOperation)
{
    // Cleared before anything can fail, so the caller finds null after each failure and also after
    // a synchronous load.
    if (outOperation != nullptr)
        *outOperation = nullptr;
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    scenes.ClearKeptObjects();
    if (TimeManager* timeManager = GetTimeManager())
        timeManager->ResetTime();

    // Missing settings and an empty scene list end the same way; past this check, scenes[0]
    // exists.
    const BuildSettings* settings = GetBuildSettingsPtr();
    if (settings == nullptr || settings->scenes.empty())
    {
        PrintConsole("No scene is listed in the build settings.\n");
        return false;
    }
    // Whatever the first scene's path, its data is "level0".
    if (!IsFileCreated("level0"))
    {
        PrintConsole("The first scene file level0 was not found.\n");
        return false;
    }

    SceneDescription description;
    description.scenePath = settings->scenes[0];
    description.sceneFile = "level0";
    description.sharedAssetsFileName = "sharedassets0.assets";
    description.buildIndex = 0;
    if (!asynchronous)
        return scenes.LoadScene(description, kSceneLoadStartUp) != nullptr;

    LoadSceneOperation* operation = scenes.CreateSceneAndLoadOperation(description, kSceneLoadStartUp, false);
    if (operation == nullptr)
        return false;
    // The operation comes with a reference that someone has to release: the caller if it asked for
    // the operation, otherwise this function at once.
    if (outOperation != nullptr)
        *outOperation = operation;
    else
        operation->Release();
    return true;
}

// State 0 is running, 1 is paused and 2 is paused in the background. Going from 0 to 1 pauses the
// audio without a notification, 1 to 2 notifies with true, a following 1 is ignored, and 0
// notifies with false.
void SetPlayerPause(int32_t state, bool sendNotifications)
{
    const int32_t stored = GetPlayerPause();
    if (stored == state)
        return;
    // A player paused in the background stays so.
    if (state == 1 && stored == 2)
        return;
    // Without build settings nothing is stored either, so the same request can succeed later.
    if (!HasManagerAtIndex(ManagerContext::kBuildSettings))
        return;

    GetIAudio().SetPauseAll(state != 0);
    if (state == 2)
    {
        // Time spent in the background must not reach the game as one long frame, so the next
        // frame's measured delta is dropped.
        if (TimeManager* timeManager = GetTimeManager())
            timeManager->SkipNextFrameDelta();
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            screen->SetCursorInsideWindow(false);
            screen->SetAllowCursorLock(false);
        }
    }
    else if (state == 0)
    {
        GetApplicationShellServices().InputResumed();
    }
    // Stored before the callback, so a listener reads the new state, and one that sets the same
    // state again returns early.
    StorePlayerPause(state);
    if (sendNotifications && (state == 0 || state == 2))
        GetGlobalCallbacks().playerPaused.Invoke(state == 2);
}

void BroadcastApplicationFocus(bool hasFocus)
{
    if (!HasManagerAtIndex(ManagerContext::kBuildSettings))
        return;
    // Input hears of the loss before the scripts get their message; gaining focus has no such
    // step.
    if (!hasFocus)
        GetApplicationShellServices().InputFocusLost();
    MessageData data;
    data.SetData(hasFocus, &PseudoTypes::Bool);
    SendMessageToAllActiveGameObjects(kOnApplicationFocus, data);
}

// Returns false only when the game refuses an unforced quit. Up to that point only the quit flags
// and the message have gone out; playback, networking and loading are stopped after the decision.
bool NotifyPlayerQuit(bool force)
{
    if (!HasManagerAtIndex(ManagerContext::kPlayerSettings))
        return true;
    if (InputManager* input = GetInputManagerPtr())
    {
        // Both flags go up before the message, and a handler refuses by clearing both. If it
        // clears just one, the quit goes on.
        input->m_QuitRequested = true;
        input->m_QuitViaHandler = true;
    }
    SendQuitMessage();
    if (!force)
    {
        // Fetched again because script code has run since the flags were set. Without an input
        // manager there is nowhere to refuse, and the quit goes on.
        InputManager* input = GetInputManagerPtr();
        if (input != nullptr && !input->m_QuitRequested && !input->m_QuitViaHandler)
            return false;
    }

    GetIAudio().StopPlaybackObjects();
    if (Object* network = GetManagerByIndex(ManagerContext::kNetworkManager))
        GetNetworkingServices().ShutdownNetworkManager(*network);
    if (Object* masterServer = GetManagerByIndex(ManagerContext::kMasterServerInterface))
        GetNetworkingServices().ShutdownMasterServer(*masterServer);
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->ReleaseCursorState();
    StopPreloadManager();
    if (RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr())
        scenes->AbortLoadingScenes();
    return true;
}

bool PlayerCleanup(bool force)
{
    // Stored directly, so neither the audio pause nor the pause callback of SetPlayerPause runs;
    // handlers of the quit message already find the player paused.
    StorePlayerPause(2);
    if (!NotifyPlayerQuit(force))
    {
        StorePlayerPause(0);
        return false;
    }
    GetGlobalCallbacks().beforePlayerQuit.Invoke();

    DestroyPreloadManager();
    GetApplicationShellServices().SyncPlayerPrefs();
    // Objects are destroyed while the scripting runtime, the job system and the persistent manager
    // still exist. The last is needed in there to detach managers from their files.
    CleanupEngine();
    GetScriptingServices().ShutdownScriptingRuntime();
    DestroyJobSystem();
    GetApplicationShellServices().ShutdownPlatformInput();
    DestroyPersistentManager();
    return true;
}

void CleanupEngine()
{
    // Lets the device complete its outstanding work before the objects that this work may use are
    // destroyed.
    if (IsGfxDevice())
        GetGfxDevice().Finish();
    CleanupAllObjects();
    // The world is gone; the scenes that held it go with the scene manager.
    if (RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr())
    {
        scenes->AbortLoadingScenes();
        scenes->CleanupLoadedScenes();
    }
    DestroyRuntimeSceneManager();
    UnregisterGameManagerTransferFunctions();

    DestroyAsyncReadManager();
    CleanupEngineClassCallbacks();

    GetModuleCallbacks().cleanup.Invoke();
    UnregisterGUIInputEventStep();
    DestroyManagedAttributeManager();

    GetCameraServices().ReleaseGlobalDeviceBuffers();
    GetTextureServices().DestroyTemporaryRenderTexturePool();
    // Skipped when the graphics stage never finished. Clearing the flag makes a later
    // InitializeEngineGraphics do its full set-up again.
    if (s_EngineGraphicsInitialized)
    {
        ReleaseErrorShader();
        if (BuiltinResourceManager* builtins = GetBuiltinResourceManagerPtr())
            builtins->DestroyAll();
        DestroyDefaultPassContext();
        s_EngineGraphicsInitialized = false;
    }

    ShutdownBatchDelete();
    GetBackgroundJobQueue().Stop();
    // The screen's blit texture already went in CleanupAllObjects; the screen notices that and
    // does not destroy it a second time.
    DestroyScreenManager();
}

// Destroys in widening passes: scene roots, the remaining roots that are not persistent, unflagged
// objects, everything but managers, the managers, and whatever is left. Managers go late, so that
// the objects before them can still reach them.
void CleanupAllObjects()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.beforeObjectsDestroyed.Invoke();

    const ClassRecord& gameObjectClass = GameObject::GetClassRecordStatic();
    DestroyCollected(
        gameObjectClass, [](Object& object) { return IsSceneGameObject(object) && HasNoParent(static_cast<GameObject&>(object)); },
        &DestroyHighLevel);
    // The same pass without the hide-flag test, which now takes the roots that the engine keeps
    // for itself.
    DestroyCollected(
        gameObjectClass, [](Object& object) { return !object.IsPersistent() && HasNoParent(static_cast<GameObject&>(object)); },
        &DestroyHighLevel);

    // The lock is held from here to the end, except around the detach below, so the remaining
    // passes have to use DestroyObjectWithoutLock.
    LockObjectCreation();
    GetTextServices().ReleaseFontResources();
    GetTextureServices().ReleaseAllRenderTextures();
    GetShaderServices().ForgetGrabPassTextures();

    const ClassRecord& anyClass = Object::GetClassRecordStatic();
    DestroyCollected(
        anyClass, [](Object& object) { return !IsManager(object) && (object.GetHideFlags() & kHideFlagDontSave) == 0; },
        &DestroyObjectWithoutLock);
    // Invoked with the object-creation lock held, while the flagged objects and the managers still
    // exist.
    callbacks.sceneObjectsDestroyed.Invoke();
    DestroyCollected(
        anyClass, [](Object& object) { return !IsManager(object); }, &DestroyObjectWithoutLock);

    // Runs from the last entry down to 1, so managers go in the reverse of their table order;
    // entry 0 stays until the final sweep.
    for (int index = ManagerContext::kManagerCount - 1; index >= 1; --index)
    {
        Object* manager = GetManagerByIndex(index);
        if (manager == nullptr)
            continue;
        // The persistent manager's lock comes before the object-creation lock,
        // so the detach runs outside it; nothing else runs at this point.
        if (PersistentManager* persistent = GetPersistentManagerPtr(); persistent != nullptr && manager->IsPersistent())
        {
            UnlockObjectCreation();
            persistent->DetachObjectFromFile(manager->GetInstanceID(), 0);
            LockObjectCreation();
        }
        DestroyObjectWithoutLock(manager);
        // Emptied at once, so that a lookup during a later manager's destruction gets null and not
        // a dangling pointer.
        SetGameManagerInTable(index, nullptr);
    }
    DestroyCollected(
        anyClass, [](Object&) { return true; }, &DestroyObjectWithoutLock);
    // Entry 0 went with the final sweep.
    SetGameManagerInTable(ManagerContext::kPlayerSettings, nullptr);

    GetShaderServices().ClearAllMaterialProperties();
    UnlockObjectCreation();
}

// Appends to the list without clearing it. Children are included as well as roots, unlike in the
// passes of CleanupAllObjects.
void CollectSceneGameObjectIDs(dynamic_array<InstanceID>& out)
{
    dynamic_array<Object*> gameObjects(MemLabel::TempJobAlloc);
    Object::FindObjectsOfType(GameObject::GetClassRecordStatic(), gameObjects, true);
    for (Object* object : gameObjects)
    {
        if (IsSceneGameObject(*object))
            out.push_back(object->GetInstanceID());
    }
}

void RuntimeCleanup()
{
    if (!s_RuntimeInitialized)
        return;
    // Cleared first, so a second call does nothing and RuntimeInitialize can run again afterwards.
    s_RuntimeInitialized = false;
    InitCleanupRegistry::CleanupAll();
    GetFileSystem()->SetCurrentDirectory("");
    DestroyFileSystem();
    GetMemoryManager().FrameMaintenance(true);
    // Undoes the ThreadInitialize of RuntimeInitialize, and comes last because the steps above may
    // still use this thread's temporary memory.
    GetMemoryManager().ThreadCleanup();
}
