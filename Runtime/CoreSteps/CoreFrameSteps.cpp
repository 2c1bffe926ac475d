/*
 * Supplies the engine core's part of a frame as small free functions and writes their addresses
 * into the slot table that the player loop runs. Most steps forward to a manager or service; those
 * that can lack their target test for it and do nothing. Drawing and presenting are split:
 * RenderFrame draws and marks the frame pending, and StepEndFrameAndPresent later ends the device
 * frame and presents it. If the device is not ready, the present is held back and
 * StepPresentWhenDeviceNotReady makes it in the next frame. The pending and forced flags carry
 * this state between steps, and the rendering, playing and batch-mode flags decide which steps
 * act.
 */
#include "Runtime/CoreSteps/CoreFrameSteps.h"

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BackgroundJobs/BackgroundJobQueue.h"
#include "Runtime/Behaviours/BehaviourManager.h"
#include "Runtime/CommandLine/CommandLine.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/PlatformQueries/Screenshot.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/IMGUI.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Services/Networking.h"
#include "Runtime/Services/Scripting.h"
#include "Runtime/Services/Shaders.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Time/TimeManager.h"

namespace
{
// Constant-initialised, so code that runs during static initialisation can already take its
// address and read zeros.
constinit SurfaceParamsRecord s_SurfaceParams = {};

const char kDeviceLostMessage[] = "Skipped rendering frame because GfxDevice is in invalid state (device lost)";
// A fixed number goes to the log call instead of the real source line, so edits to this file do
// not change the logged value.
constexpr int32_t kDeviceLostMessageLine = 718;
constexpr int32_t kRenderTextureMaxAgeFrames = 15;
// The GUI keeps one last event per display.
constexpr int32_t kGUIDisplayCount = 8;

// The main-thread device, or null before it exists.
GfxDevice* MainDevice()
{
    // The existence test has to come first, because GetGfxDevice gives a reference and cannot
    // report a missing device. Callers test the result for null.
    return IsGfxDevice() ? &GetGfxDevice() : nullptr;
}

PlayerLoopCallbacks& Hooks()
{
    return GetPlayerLoopCallbacks();
}

// Five steps of the frame share this helper and differ in the mask they pass. The dynamic mask is
// used twice, once after Update and once after LateUpdate.
void UpdateDelayedCalls(int32_t modeMask)
{
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->Update(modeMask);
}

// Makes the back buffer the active render target (no texture, mip 0, face -1,
// slice 0, no flags).
void SetBackBufferActive()
{
    GetTextureServices().SetBackBufferActive();
}

// Only the main display is drawn.
bool IsMainDisplayIndex(int32_t displayIndex)
{
    return displayIndex == 0;
}

// The present of PresentFrame on a given device.
void PresentOn(GfxDevice& device)
{
    // The projection flip is switched off before the present, so a flip left on by drawing does
    // not outlast the frame.
    device.SetInvertProjectionMatrix(false);
    device.PresentFrameWithFlags(0);
    // Clearing the flag keeps StepPresentWhenDeviceNotReady from presenting the same frame a
    // second time.
    SetFramePendingPresent(false);
}

// Slots 7, 14, 32, 45 and 92: installed, they do nothing in this build.
void StepNothing()
{
}

void StepTimeUpdate()
{
    // This block runs before TimeManager::Update, so the camera work still sees the previous
    // frame's time. Without a motion-vector camera both calls are skipped.
    if (GetCameraServices().HasCameraWithMotionVectors())
    {
        GetCameraServices().UpdatePreviousWorldMatrices();
        GetCameraServices().UpdateAllCameras();
    }
    if (TimeManager* timeManager = GetTimeManager())
        timeManager->Update();
}

void StepAsyncUploadSettings()
{
    GetLoadingTextureServices().ApplyUploadQualitySettings();
}

void StepBackgroundJobCallbacks()
{
    GetBackgroundJobQueue().ExecuteMainThreadCallbacks();
}

void StepPointerInsideScreen()
{
    // In batch mode the cursor flag keeps its last value; it is not reset to outside.
    if (IsBatchMode())
        return;
    InputManager* input = GetInputManagerPtr();
    ScreenManager* screen = GetScreenManagerPtr();
    if (input == nullptr || screen == nullptr)
        return;
    const Vector2f& position = input->GetMousePosition();
    // Both edges count as inside. On a screen 640 wide, x = 0 and x = 640 are inside, while x =
    // -0.5 and x = 641 are outside.
    const bool inside = position.x >= 0.0f && position.y >= 0.0f && position.x <= static_cast<float>(screen->GetWidth()) &&
                        position.y <= static_cast<float>(screen->GetHeight());
    screen->SetCursorInsideWindow(inside);
}

void StepPresentWhenDeviceNotReady()
{
    if (IsBatchMode())
        return;
    GfxDevice* device = MainDevice();
    // This is the late present of a frame that StepEndFrameAndPresent ended but held back. The
    // pending flag is needed in the test: without it a device that stays unready would present
    // even when nothing new was drawn.
    if (device != nullptr && !device->IsReadyToBeginFrame() && IsFramePendingPresent())
        PresentOn(*device);
}

void StepResetStatsWhenDeviceNotReady()
{
    // Partner of StepResetStatsWhenDeviceReady, which tests the opposite condition later in the
    // frame. As long as readiness does not change between the two, the statistics are reset once
    // per frame.
    GfxDevice* device = MainDevice();
    if (device != nullptr && !device->IsReadyToBeginFrame())
        device->ResetFrameStats();
}

void StepPlatformEvents()
{
    // Completes download streams and nothing else; application events are delivered by
    // StepApplicationEvents.
    GetApplicationShellServices().CompleteDownloadStreams();
}

void StepPreloadIntegration()
{
    GetPreloadManager().UpdatePreloading();
}

void StepRendererUpdateRequests()
{
    if (IsRenderingThisFrame())
        GetCameraServices().UpdateRendererRequests();
}

void StepRenderTextureCollection()
{
    GetTextureServices().GarbageCollectRenderTextures(kRenderTextureMaxAgeFrames);
    // The text hook shares this slot and runs after the collection, if one is installed.
    if (PlayerLoopStep hook = Hooks().textRenderingHook)
        hook();
}

void StepInputFrameStart()
{
    // The start of the input frame depends on the world playing, whereas StepInputEndOfFrame runs
    // without that test.
    if (!IsWorldPlayingThisFrame())
        return;
    if (InputManager* input = GetInputManagerPtr())
        input->InputFrameStart();
}

void StepDelayedCallsFrameStart()
{
    UpdateDelayedCalls(kRunStartupFrame);
}

void StepApplicationEvents()
{
    GetApplicationShellServices().DeliverApplicationEvents();
}

void StepScriptFixedUpdate()
{
    if (IsWorldPlayingThisFrame())
        GetFixedBehaviourManager().Update();
}

void StepDelayedCallsFixed()
{
    if (IsWorldPlayingThisFrame())
        UpdateDelayedCalls(kRunFixedFrameRate);
}

void StepScriptMouseEvents()
{
    if (!IsWorldPlayingThisFrame())
        return;
    // Mouse messages are dispatched only for builds whose settings ask for them; missing settings
    // count as not asking.
    const BuildSettings* settings = GetBuildSettingsPtr();
    if (settings != nullptr && settings->usesOnMouseEvents)
        GetScriptingServices().DispatchScriptMouseEvents(1);
}

void StepScriptUpdate()
{
    // Update and LateUpdate run without a playing test here, unlike the fixed update.
    GetBehaviourManager().Update();
}

void StepDelayedCallsAfterUpdate()
{
    UpdateDelayedCalls(kRunDynamicFrameRate);
}

void StepNetworkManager()
{
    if (!IsWorldPlayingThisFrame())
        return;
    // The service takes a reference, so an empty manager entry has to be filtered out before the
    // call.
    if (Object* manager = GetManagerByIndex(ManagerContext::kNetworkManager))
        GetNetworkingServices().UpdateNetworkManager(*manager);
}

void StepMasterServer()
{
    if (!IsWorldPlayingThisFrame())
        return;
    if (Object* manager = GetManagerByIndex(ManagerContext::kMasterServerInterface))
        GetNetworkingServices().UpdateMasterServer(*manager);
}

void StepScriptLateUpdate()
{
    GetLateBehaviourManager().Update();
}

void StepAfterLateUpdateHook()
{
    if (PlayerLoopStep hook = Hooks().afterLateUpdateHook)
        hook();
}

void StepCanvasPreRenderHooks()
{
    CallModuleRenderHooks();
}

void StepDelayedCallsAfterLateUpdate()
{
    // Second pass of the frame with the dynamic mask, this time after the LateUpdate scripts; the
    // first is StepDelayedCallsAfterUpdate.
    UpdateDelayedCalls(kRunDynamicFrameRate);
}

void StepProceduralTextures()
{
    ILoadingTextureServices& textures = GetLoadingTextureServices();
    if (textures.HasSubstanceSystem())
        textures.UpdateSubstanceSystem(false);
}

void StepRendererListUpdate()
{
    GetCameraServices().UpdateRendererLists();
}

void StepMeshUpdate()
{
    if (!IsRenderingThisFrame())
        return;
    GfxDevice* device = MainDevice();
    // The state is tested but no recovery is tried, which is left to RenderFrame. A frame that
    // begins with a lost device therefore skips its mesh update even if the device recovers in
    // time to draw.
    if (device != nullptr && device->IsValidState())
        GetMeshServices().UpdateMeshes();
}

void StepNativeSendMessages()
{
    GetScriptingServices().DeliverNativeSendMessages();
}

void StepMainThreadJob()
{
    // One job per call, so a long queue is spread over several frames.
    ExecuteOneMainThreadJob();
}

void StepCanvasCameraHooks()
{
    CallCanvasCameraHooks();
}

void StepRenderFrame()
{
    // Passing false leaves the device frame open, so the end-of-frame calls and the screenshot
    // step can run before StepEndFrameAndPresent closes it.
    if (IsRenderingThisFrame() && !IsBatchMode())
        RenderFrame(false);
}

void StepBatchModeCameraCleanup()
{
    // Batch mode skips StepRenderFrame, so the cameras' intermediate renderers are cleared here
    // instead.
    if (IsRenderingThisFrame() && IsBatchMode())
        GetCameraServices().ClearIntermediateRenderers();
}

void StepDelayedCallsEndOfFrame()
{
    if (!IsRenderingThisFrame())
        return;
    // The delayed calls come before the hook, so the hook sees what they changed.
    UpdateDelayedCalls(kEndOfFrame);
    if (PlayerLoopStep hook = Hooks().endOfFrameHook)
        hook();
}

void StepScreenshot()
{
    if (!IsRenderingThisFrame())
        return;
    GfxDevice* device = MainDevice();
    // With a renderer other than Metal this step captures nothing.
    if (device != nullptr && device->GetRenderer() == kGfxRendererMetal)
        CaptureScreenshot();
}

void StepEndFrameAndPresent()
{
    if (!IsRenderingThisFrame() || IsBatchMode())
        return;
    GfxDevice* device = MainDevice();
    if (device == nullptr)
        return;
    // Readiness is read before EndFrame, so the decision to present rests on the state the frame
    // had while still open.
    const bool ready = device->IsReadyToBeginFrame();
    // The device frame is ended even when the present is held back; in that case the pending flag
    // stays set for the next frame.
    device->EndFrame();
    if (ready || IsPresentForced())
        PresentOn(*device);
    // A forced present is used up by one pass through here, needed or not. The early returns above
    // leave it set, so it waits for a frame that renders outside batch mode.
    SetPresentForced(false);
}

void StepRendererSceneEndOfFrame()
{
    GetCameraServices().RendererSceneEndOfFrame();
}

void StepApplyScreenRequests()
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen != nullptr && screen->ApplyPendingResolutionRequest())
    {
        // A frame held back from before the change is dropped, so the early present of the next
        // frame does not show it. The forced flag then makes the next drawn frame appear even if
        // the device is not ready.
        SetFramePendingPresent(false);
        SetPresentForced(true);
    }
}

void StepInputEndOfFrame()
{
    if (InputManager* input = GetInputManagerPtr())
        input->InputEndOfFrame();
}

void StepGUIEventFlush()
{
    // Events that the GUI step left in the queue end here and are not carried into the next frame.
    GetGUIEventManager().Clear();
}

void StepShaderFrameCleanup()
{
    GetShaderServices().ShaderFrameCleanup();
}

void StepMemoryMaintenance()
{
    GetMemoryManager().FrameMaintenance(false);
}

void StepGameKitCallbacks()
{
    GetShellDeviceServices().DeliverGameCenterCallbacks();
}

void StepResetStatsWhenDeviceReady()
{
    GfxDevice* device = MainDevice();
    if (device != nullptr && device->IsReadyToBeginFrame())
        device->ResetFrameStats();
}

void StepSlot87()
{
    if (!IsRenderingThisFrame())
        return;
    // The step run here sits in another entry of the same table. Going through this function ties
    // it to the rendering flag, and an empty entry is allowed.
    if (PlayerLoopStep step = Hooks().steps[PlayerLoopSlot::RunBySlot98])
        step();
}

void StepGUIInputEvents()
{
    GUIEventManager& queue = GetGUIEventManager();
    // The last events are set for each of the eight displays before the first dispatch, so a
    // handler already finds them in place.
    for (int32_t display = 0; display < kGUIDisplayCount; ++display)
        GetIMGUIServices().SetLastGUIEvent(display, queue.FindLastEventForDisplay(display));

    // Used positions are collected first, because removing inside the loop would shift the events
    // still to be visited. If positions 0 and 3 of four are used, 3 goes first and then 0; the
    // other way round, the last event would have moved to 2.
    dynamic_array<size_t> used(MemLabel::Input);
    for (size_t index = 0; index < queue.GetEventCount(); ++index)
    {
        const InputEvent* event = queue.GetEvent(index);
        if (event == nullptr || event->type == InputEvent::kPointerMove)
            continue;
        // The GUI marks an event as used by changing its type. Working on a copy keeps the queued
        // event as it was until it is removed.
        InputEvent copy = *event;
        GetIMGUIServices().DispatchGUIEvent(copy);
        if (copy.type == InputEvent::kUsed)
            used.push_back(index);
    }
    // From the highest position down, so the lower positions stay valid.
    for (size_t i = used.size(); i > 0; --i)
        queue.RemoveEvent(used[i - 1]);
}
} // namespace

void RegisterPlayerLoopCallbacks()
{
    // Plain assignments into the shared table: an earlier entry in one of these slots is replaced
    // without notice. The slot index decides when a step runs, so the order of these lines has no
    // effect.
    PlayerLoopStep* steps = GetPlayerLoopCallbacks().steps;
    steps[PlayerLoopSlot::FrameStart] = &StepTimeUpdate;
    steps[PlayerLoopSlot::AsyncUploadSettings] = &StepAsyncUploadSettings;
    steps[PlayerLoopSlot::CoreEmpty7] = &StepNothing;
    steps[PlayerLoopSlot::BackgroundJobCallbacks] = &StepBackgroundJobCallbacks;
    steps[PlayerLoopSlot::PointerInsideScreen] = &StepPointerInsideScreen;
    steps[PlayerLoopSlot::CoreEmpty14] = &StepNothing;
    steps[PlayerLoopSlot::PresentWhenDeviceNotReady] = &StepPresentWhenDeviceNotReady;
    steps[PlayerLoopSlot::ResetFrameStatsWhenDeviceNotReady] = &StepResetStatsWhenDeviceNotReady;
    steps[PlayerLoopSlot::DownloadStreamsCompletion] = &StepPlatformEvents;
    steps[PlayerLoopSlot::PreloadIntegration] = &StepPreloadIntegration;
    steps[PlayerLoopSlot::RendererUpdateRequests] = &StepRendererUpdateRequests;
    steps[PlayerLoopSlot::RenderTextureCollectionAndText] = &StepRenderTextureCollection;
    steps[PlayerLoopSlot::InputFrameStart] = &StepInputFrameStart;
    steps[PlayerLoopSlot::DelayedCallsFrameStart] = &StepDelayedCallsFrameStart;
    steps[PlayerLoopSlot::ApplicationEvents] = &StepApplicationEvents;
    steps[PlayerLoopSlot::CoreEmpty32] = &StepNothing;
    steps[PlayerLoopSlot::ScriptFixedUpdate] = &StepScriptFixedUpdate;
    steps[PlayerLoopSlot::DelayedCallsFixedStep] = &StepDelayedCallsFixed;
    steps[PlayerLoopSlot::CoreEmpty45] = &StepNothing;
    steps[PlayerLoopSlot::MouseEvents] = &StepScriptMouseEvents;
    steps[PlayerLoopSlot::ScriptUpdate] = &StepScriptUpdate;
    steps[PlayerLoopSlot::DelayedCallsAfterUpdate] = &StepDelayedCallsAfterUpdate;
    steps[PlayerLoopSlot::NetworkManagerUpdate] = &StepNetworkManager;
    steps[PlayerLoopSlot::MasterServerUpdate] = &StepMasterServer;
    steps[PlayerLoopSlot::ScriptLateUpdate] = &StepScriptLateUpdate;
    steps[PlayerLoopSlot::AfterLateUpdate] = &StepAfterLateUpdateHook;
    steps[PlayerLoopSlot::CanvasPreRenderHooks] = &StepCanvasPreRenderHooks;
    steps[PlayerLoopSlot::DelayedCallsAfterLateUpdate] = &StepDelayedCallsAfterLateUpdate;
    steps[PlayerLoopSlot::ProceduralTextureUpdate] = &StepProceduralTextures;
    steps[PlayerLoopSlot::RendererListUpdate] = &StepRendererListUpdate;
    steps[PlayerLoopSlot::MeshUpdate] = &StepMeshUpdate;
    steps[PlayerLoopSlot::NativeSendMessages] = &StepNativeSendMessages;
    steps[PlayerLoopSlot::MainThreadJob] = &StepMainThreadJob;
    steps[PlayerLoopSlot::CanvasCameraHooks] = &StepCanvasCameraHooks;
    steps[PlayerLoopSlot::RenderFrame] = &StepRenderFrame;
    steps[PlayerLoopSlot::BatchModeCameraCleanup] = &StepBatchModeCameraCleanup;
    steps[PlayerLoopSlot::EndOfFrameDelayedCalls] = &StepDelayedCallsEndOfFrame;
    steps[PlayerLoopSlot::ScreenshotCapture] = &StepScreenshot;
    steps[PlayerLoopSlot::EndFrameAndPresent] = &StepEndFrameAndPresent;
    steps[PlayerLoopSlot::RendererSceneEndOfFrame] = &StepRendererSceneEndOfFrame;
    steps[PlayerLoopSlot::ApplyScreenChanges] = &StepApplyScreenRequests;
    steps[PlayerLoopSlot::InputEndOfFrame] = &StepInputEndOfFrame;
    steps[PlayerLoopSlot::GUIEventQueueFlush] = &StepGUIEventFlush;
    steps[PlayerLoopSlot::ShaderFrameDataCleanup] = &StepShaderFrameCleanup;
    steps[PlayerLoopSlot::CoreEmpty92] = &StepNothing;
    steps[PlayerLoopSlot::MemoryMaintenance] = &StepMemoryMaintenance;
    steps[PlayerLoopSlot::GameCenterCallbacks] = &StepGameKitCallbacks;
    steps[PlayerLoopSlot::ResetFrameStatsWhenDeviceReady] = &StepResetStatsWhenDeviceReady;
    steps[PlayerLoopSlot::RunSlot87] = &StepSlot87;
}

void RegisterGUIInputEventStep()
{
    GetPlayerLoopCallbacks().steps[PlayerLoopSlot::IMGUIInputEvents] = &StepGUIInputEvents;
}

void UnregisterGUIInputEventStep()
{
    // The slot goes back to null, which the player loop passes over.
    GetPlayerLoopCallbacks().steps[PlayerLoopSlot::IMGUIInputEvents] = nullptr;
}

void RenderFrame(bool present)
{
    GfxDevice* device = MainDevice();
    if (device == nullptr)
        return;
    // The state is tested again after each successful recovery, so drawing starts only on a valid
    // device. The first failed recovery leaves the function.
    while (!device->IsValidState())
    {
        if (!device->HandleInvalidState())
        {
            LogMessage(kDeviceLostMessage, 0, "", kDeviceLostMessageLine, kLogLog);
            // Leaving here comes before BeginFrame and before the pending flag is set, so a
            // skipped frame adds nothing to present.
            return;
        }
    }

    GetCameraServices().RenderOffscreenCameras();
    // Offscreen cameras draw first and may leave another target bound, so the back buffer is
    // selected again before the displays are drawn.
    SetBackBufferActive();
    // The frame may already be open, for example after an earlier RenderFrame(false) that nobody
    // ended; it must not be begun twice.
    if (!device->IsInsideFrame())
        device->BeginFrame();

    const int32_t displayCount = GetApplicationShellServices().GetDisplayCount();
    for (int32_t display = 0; display < displayCount; ++display)
    {
        if (!IsMainDisplayIndex(display))
            continue;
        GetCameraServices().RenderCameras(display);
        CallOverlayCanvasHook(display);
        // The GUI overlay is drawn with sRGB writing off. The old setting is put back afterwards,
        // so cameras and canvas overlays keep theirs.
        const bool sRGBWrite = device->GetSRGBWrite();
        device->SetSRGBWrite(false);
        CallOverlayGUIHook(display);
        device->SetSRGBWrite(sRGBWrite);
    }

    // Geometry jobs are waited for before the frame-end work below, which moves the dynamic vertex
    // buffers on to a new frame.
    device->SyncAllGeometryJobs();
    // Otherwise the device's own frame step did the frame-end housekeeping.
    if (device->IsFrameEndInRenderStep())
    {
        if (device->WantsAsyncJobSyncAtFrameEnd())
            device->SyncAsyncJobs();
        device->DynamicVBOFrameEnd(DynamicVBO::NewFrame());
    }
    // The target is set once more, so steps that follow start from the back buffer whatever the
    // cameras and overlays bound.
    SetBackBufferActive();
    SetFramePendingPresent(true);

    if (present)
    {
        // This path presents without asking whether the device is ready, unlike
        // StepEndFrameAndPresent.
        device->EndFrame();
        PresentOn(*device);
    }
}

void PresentFrame()
{
    // Does not end the device frame; a caller with an open frame has to do that itself.
    if (GfxDevice* device = MainDevice())
        PresentOn(*device);
}

void CallCanvasCameraHooks()
{
    // Hook 2 runs before hook 1, and the tests pin this order.
    if (PlayerLoopStep hook = Hooks().canvasCameraHook2)
        hook();
    if (PlayerLoopStep hook = Hooks().canvasCameraHook1)
        hook();
}

void CallOverlayCanvasHook(int32_t displayIndex)
{
    if (PlayerLoopDisplayHook hook = Hooks().overlayCanvasHook)
        hook(displayIndex);
}

void CallOverlayGUIHook(int32_t displayIndex)
{
    if (PlayerLoopDisplayHook hook = Hooks().overlayGUIHook)
        hook(displayIndex);
}

void SleepTenMilliseconds()
{
    // The argument is in seconds: 0.01 s is 10 ms.
    Thread::Sleep(0.01);
}

SurfaceParamsRecord* GetSurfaceParamsRecord()
{
    // Points at static storage, so callers share one record and must not free it.
    return &s_SurfaceParams;
}
