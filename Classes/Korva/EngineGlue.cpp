/*
 * Drives the engine for the application shell: start-up in stages, frames, pause and focus, input,
 * and shutdown. The start functions build on one another, from managed runtime to file handler,
 * engine, graphics device and first scene, and a failed runtime, engine or graphics start ends the
 * process. Each frame runs between the host's hooks and is followed by the quit check, which may
 * tear everything down before calling the controller's quit path. File-level state holds the
 * installed callbacks, the mounted handler and the flag that keeps a pause from being announced
 * twice.
 */
#include "Classes/Korva/EngineGlue.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Classes/Korva/GameCenter.h"
#include "Classes/Korva/NativeSendMessages.h"
#include "Classes/Korva/PlayerPrefs.h"
#include "Classes/UI/Input/GameControllers.h"
#include "Classes/UI/Input/TouchInput.h"
#include "Classes/UI/Keyboard/Keyboard.h"
#include "Runtime/CommandLine/CommandLine.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/Files/AssetCatalogFileSystemHandler.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Lifecycle/ObjectQueries.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/PlayerStartup/PlayerStartup.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/ProcessExit.h"
#include "Runtime/Threads/Thread.h"
#include "Platform/UIKit/Application.h"

namespace
{
KorvaScriptingRuntimeStart s_GlueRuntimeStart = nullptr;
KorvaHostHooks s_GlueHostHooks;
void (*s_GlueCallQuitHandler)() = nullptr;
void (*s_GlueRemoveRootViews)() = nullptr;
// The "res:" handler mounted at start-up, or null; owned here.
FileSystemHandler* s_AssetCatalogHandler = nullptr;
// Set by a resign or an activation: the next frame's platform events send the
// pause message, so the KorvaPause that follows does not.
bool s_SuppressPauseMessage = false;
// Set by the first unpaused input update and not cleared afterwards, so the touch reset there
// happens once in a process.
bool s_InputStarted = false;
bool s_FirstSceneLoaded = false;

[[noreturn]] void FailStart(const char* text)
{
    PrintConsole("   %s\n", text);
    KorvaExitProcess(1);
}

// The runtime's metadata must be there and readable before it starts; false,
// with why, when it is not or the runtime refuses.
bool StartManagedRuntime(const EngineString& managed, std::string& failure)
{
    const std::string metadata = std::string(managed.c_str()) + "/Metadata/global-metadata.dat";
    std::FILE* file = std::fopen(metadata.c_str(), "rb");
    if (file == nullptr)
    {
        failure = "the metadata file '" + metadata + "' cannot be opened: " + std::strerror(errno);
        return false;
    }
    // One byte is enough to tell an empty file from a filled one. A read error also gives EOF and
    // is reported as empty; the contents are left to the runtime.
    const bool empty = std::fgetc(file) == EOF;
    std::fclose(file);
    if (empty)
    {
        failure = "the metadata file '" + metadata + "' is empty";
        return false;
    }
    static const char* const kArguments[] = {""};
    // The same folder serves as configuration and data folder, with one empty argument. A missing
    // start function counts as a refusal, and the test for it comes first so that null is not
    // called.
    if (s_GlueRuntimeStart == nullptr || !s_GlueRuntimeStart(managed, managed, 1, kArguments))
    {
        failure = "the runtime did not start on the metadata file '" + metadata + "'";
        return false;
    }
    return true;
}
} // namespace

void KorvaSetScriptingRuntimeStart(KorvaScriptingRuntimeStart start)
{
    s_GlueRuntimeStart = start;
}

void KorvaStartEngineNoGraphics(const char* appPath)
{
    // For an appPath of "/x/App" the metadata is looked for at
    // "/x/App/Data/Managed/Metadata/global-metadata.dat". A null path is treated as empty here but
    // passed on unchanged to PlayerInitEngineNoGraphics.
    const EngineString dataFolder = AppendPathName(appPath != nullptr ? appPath : "", "Data");
    const EngineString managed = AppendPathName(dataFolder.c_str(), "Managed");
    std::string failure;
    if (!StartManagedRuntime(managed, failure))
    {
        PrintConsole("   %s\n", "TARVIC intialization failed");
        PrintConsole("The managed runtime did not start: %s\n", failure.c_str());
        KorvaExitProcess(1);
    }
    // Mounted before the engine initialises, so "res:" paths can already be resolved during that
    // step. KorvaShutdownEngine unmounts and deletes it.
    s_AssetCatalogHandler = new AssetCatalogFileSystemHandler("res:");
    GetFileSystem()->Mount(s_AssetCatalogHandler);
    if (!PlayerInitEngineNoGraphics(dataFolder.c_str(), appPath))
        FailStart("engine intialization failed");
}

void KorvaStartEngineGraphics()
{
    if (InitializeGfxDevice(0) == nullptr)
        FailStart("gfx device intialization failed");
    // The delegate hears this with the device in place but the engine's graphics not yet
    // initialised.
    if (UIApplicationDelegate* delegate = UIApplication::Shared().GetDelegate())
        delegate->PerformSelector("callbackGfxInited");
    if (!PlayerInitEngineGraphics())
        FailStart("gfx intialization failed");
    KorvaStartMotionSensors();
    KorvaResetTouches();
}

void KorvaLoadFirstScene()
{
    // A scene that fails to load does not end the process; the result is only kept for
    // KorvaFirstSceneLoaded.
    s_FirstSceneLoaded = PlayerStartFirstScene(false);
    if (IsGfxDevice())
        GetGfxDevice().BeginFrameStats();
}

bool KorvaFirstSceneLoaded()
{
    return s_FirstSceneLoaded;
}

void KorvaRunFrame()
{
    KorvaPlayerLoopWithQuit(false);
}

void KorvaPlayerLoopWithQuit(bool batchMode)
{
    // Both flags are set again before every frame, so they override whatever start-up or the last
    // frame left.
    SetBatchMode(batchMode);
    SetIsRenderingThisFrame(!batchMode);
    if (s_GlueHostHooks.beforeFrame != nullptr)
        s_GlueHostHooks.beforeFrame();
    PlayerLoop();
    if (s_GlueHostHooks.afterFrame != nullptr)
        s_GlueHostHooks.afterFrame();
    // Looked up after the frame, so a quit requested during it is acted on in the same call.
    // Without an input manager there is no quit check.
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    // The handler wins when both flags are set. The input manager is not read again after this
    // choice, because the shutdown that follows cleans up the engine.
    if (input->m_QuitViaHandler)
    {
        KorvaShutdownEngine();
        if (s_GlueCallQuitHandler != nullptr)
            s_GlueCallQuitHandler();
    }
    else if (input->m_QuitRequested)
    {
        KorvaShutdownEngine();
        if (s_GlueRemoveRootViews != nullptr)
            s_GlueRemoveRootViews();
    }
}

void KorvaShutdownEngine()
{
    if (s_GlueHostHooks.engineStopping != nullptr)
        s_GlueHostHooks.engineStopping();
    if (s_AssetCatalogHandler != nullptr)
    {
        // Unmounting comes before the delete, so the file system is not left with a pointer to a
        // freed handler. Clearing the pointer lets a second shutdown skip this block.
        if (FileSystem* fileSystem = GetFileSystem())
            fileSystem->Unmount(s_AssetCatalogHandler);
        delete s_AssetCatalogHandler;
        s_AssetCatalogHandler = nullptr;
    }
    ShutdownGameCenter();
    // The order matters: the player's objects go while the device still exists, then the displays'
    // surfaces that live on that device, then the device, and the runtime base last.
    PlayerCleanup(true);
    KorvaTeardownDisplays();
    DestroyGfxDevice();
    if (s_GlueHostHooks.deviceDestroyed != nullptr)
        s_GlueHostHooks.deviceDestroyed();
    RuntimeCleanup();
}

void KorvaSetApplicationFocus(bool focus)
{
    BroadcastApplicationFocus(focus);
}

void KorvaCheckMainThread()
{
    if (!Thread::CurrentThreadIsMainThread())
    {
        std::printf("Warning: Calling KorvaPause functions should be done on the main thread!");
        std::fflush(stdout);
    }
}

void KorvaPause(bool pause)
{
    KorvaCheckMainThread();
    // After KorvaWillResignActive, KorvaPause(true) sends nothing because the message is already
    // queued. Without a preceding resign or activation it is sent here, before the pause state
    // changes.
    if (!s_SuppressPauseMessage)
    {
        MessageData data;
        data.SetData(pause, &PseudoTypes::Bool);
        SendMessageToAllActiveGameObjects(kOnApplicationPause, data);
    }
    // One resign or activation silences one KorvaPause; the next call sends its message again
    // unless the flag has been set anew.
    s_SuppressPauseMessage = false;
    SetPlayerPause(pause ? 2 : 0, true);
    // Written on resume as well as on pause, so preferences are on disk before the system can end
    // a suspended application.
    PlayerPrefs::Sync();
}

bool KorvaGetPaused()
{
    // Narrower than the test in KorvaUpdateInputBeforeFrame, which stops input for any non-zero
    // pause state.
    return GetPlayerPause() == 2;
}

void KorvaWillResignActive()
{
    KorvaCheckMainThread();
    s_SuppressPauseMessage = true;
    QueueApplicationPauseMessage();
}

void KorvaDidBecomeActive()
{
    KorvaCheckMainThread();
    s_SuppressPauseMessage = true;
    QueueApplicationResumeMessage();
}

void KorvaUpdateInputBeforeFrame()
{
    if (GetPlayerPause() != 0)
        return;
    if (!s_InputStarted)
    {
        // Clears touches gathered before the first unpaused frame, so that frame starts from an
        // empty state.
        KorvaResetTouches();
        s_InputStarted = true;
    }
    KorvaUpdateGyroData();
    KorvaUpdateTouches();
}

void KorvaUpdateKeyboardBeforeFrame()
{
    TouchScreenKeyboardShowIfRequested();
}

uint32_t GetAppInBackgroundBehavior()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? static_cast<uint32_t>(settings->iosAppInBackgroundBehavior) : 0u;
}

void KorvaSetQuitPaths(void (*callQuitHandler)(), void (*removeRootViews)())
{
    s_GlueCallQuitHandler = callQuitHandler;
    s_GlueRemoveRootViews = removeRootViews;
}

void KorvaSetHostHooks(const KorvaHostHooks& hooks)
{
    // Copied whole: the caller's structure need not outlive the call, and hooks left null replace
    // earlier ones.
    s_GlueHostHooks = hooks;
}

bool KorvaShellRunsOwnFrames()
{
    return !s_GlueHostHooks.displayLinkFramesOnly;
}

void KorvaExitProcess(int code)
{
    // Flushed first so that the text of a start-up failure is out before the process ends.
    std::fflush(stdout);
    std::fflush(stderr);
    // A test's hook may return: the process ends all the same.
    ExitPlayerProcess(code);
    std::exit(code);
}
