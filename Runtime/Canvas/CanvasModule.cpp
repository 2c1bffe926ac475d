// The canvas module: frame steps, render hooks and callbacks. The canvas
// classes themselves are installed with the engine's classes.

#include "Runtime/Canvas/CanvasModule.h"

#include <algorithm>
#include <vector>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasDrawing.h"
#include "Runtime/Canvas/CanvasGroup.h"
#include "Runtime/Canvas/CanvasPage.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Tags/TagManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Turns the stored unique ID of a sorting layer into its current index, which is what the sorting
// value is built from. Without a tag manager the index is 0.
int32_t SortingLayerIndexOf(int32_t uniqueID)
{
    TagManager* tags = GetTagManagerPtr();
    return tags != nullptr ? tags->GetSortingLayerIndexFromUniqueID(static_cast<uint32_t>(uniqueID)) : 0;
}

// One canvas and its nested canvases to one camera.
void EmitCanvasRenderers(UI::Canvas& canvas, Camera& camera, uint16_t& counter, bool onDemand)
{
    // Cameras from the frame lists are skipped unless they are added to the manager; a camera
    // rendered on demand is accepted either way.
    if (!onDemand && !camera.IsAddedToManager())
        return;
    UI::Canvas& root = canvas.GetRootCanvas();
    UI::Canvas& sortingRoot = canvas.GetSortingRoot();
    GameObject* gameObject = canvas.GetGameObjectPtr();
    GameObject* rootObject = root.GetGameObjectPtr();
    // The matrix is the root canvas's even when a nested canvas is emitted, with identity standing
    // in when the root has no game object or transform. The context only points at this local, so
    // it is valid just for this call.
    const Matrix4x4f matrix = rootObject != nullptr && rootObject->QueryTransform() != nullptr
                                  ? rootObject->QueryTransform()->GetLocalToWorldMatrix()
                                  : Matrix4x4f::identity;
    CanvasEmitContext context;
    context.matrix = &matrix;
    context.layer = gameObject != nullptr ? gameObject->GetLayer() : 0;
    // Sorting value and bounds come from the sorting root, so canvases that share one get the same
    // values, while the layer above is taken from the canvas's own game object.
    context.sortingValue = CanvasSortingValue(SortingLayerIndexOf(sortingRoot.GetSortingLayerID()), sortingRoot.GetSortingOrder());
    context.bounds = sortingRoot.GetHierarchicalBounds();
    context.camera = &camera;
    context.users = &canvas.GetUsers();
    const std::vector<UI::Canvas*>& nested = canvas.GetNestedCanvases();
    // Nested canvases are emitted from inside the parent's batches: the callback gets an index
    // into the nested list and recurses. The counter goes by reference through the whole tree, so
    // nested canvases carry on from the parent's count instead of starting again.
    EmitCanvasBatches(canvas.GetBatchData(), context, counter, static_cast<int32_t>(nested.size()),
                      [&](int32_t index) { EmitCanvasRenderers(*nested[static_cast<size_t>(index)], camera, counter, onDemand); });
}

void HandToCameras(const std::vector<Camera*>& cameras, bool onDemand)
{
    const std::vector<UI::Canvas*>& roots = GetCanvasManager().GetRoots();
    // Without camera or world canvases the global properties stay as they are.
    if (std::none_of(roots.begin(), roots.end(),
                     [](UI::Canvas* canvas) { return canvas->GetRenderMode() != UI::kCanvasScreenSpaceOverlay; }))
        return;
    SetGUIZTestMode(4.0f);
    // One counter serves all the canvases and cameras of this call and starts from 0 at each call.
    uint16_t counter = 0;
    for (UI::Canvas* canvas : GetCanvasManager().GetRoots())
    {
        const int32_t mode = canvas->GetRenderMode();
        if (mode == UI::kCanvasScreenSpaceOverlay)
            continue;
        // Canvases are the outer loop and cameras the inner one, so a root goes to all its cameras
        // before the next root is taken, and the shared counter follows the manager's root order.
        for (Camera* camera : cameras)
        {
            // A world canvas goes to every camera, a camera canvas to its own.
            if (mode == UI::kCanvasScreenSpaceCamera && canvas->GetCamera() != camera)
                continue;
            EmitCanvasRenderers(*canvas, *camera, counter, onDemand);
        }
    }
}

void OnDemandCamera(Camera& camera)
{
    AddCanvasRenderersForCamera(camera);
}

// The mask passed here must match the hook's list: 2 is the off-screen cameras, 1 in the next hook
// the on-screen ones.
void OffscreenCameraHook()
{
    AddCanvasRenderersToCameraLists(2);
}

void OnscreenCameraHook()
{
    AddCanvasRenderersToCameraLists(1);
}
} // namespace

void SizeRootCanvases()
{
    // The loop runs over a copy, so a change to the manager's root list while a canvas is sized
    // cannot invalidate the iteration. A root added meanwhile waits for the next call.
    for (UI::Canvas* canvas : std::vector<UI::Canvas*>(GetCanvasManager().GetRoots()))
        canvas->UpdateCanvasRectTransform(false);
}

void UpdateCameraCanvasPlacement()
{
    // Camera canvases are placed in front of their cameras as they size.
    for (UI::Canvas* canvas : std::vector<UI::Canvas*>(GetCanvasManager().GetRoots()))
        if (canvas->GetRenderMode() == UI::kCanvasScreenSpaceCamera)
            canvas->UpdateCameraPlacement();
}

void WillRenderCanvases()
{
    // The UI library rebuilds its graphics here, before the batches are made;
    // an exception is logged and the batches are made all the same.
    if (ScriptingMethodPtr method = GetUIScriptingClasses().sendWillRenderCanvases)
    {
        ScriptingInvocation call(method);
        ScriptingExceptionPtr exception = nullptr;
        call.Invoke(&exception);
    }
    // The copy is taken after the script call, so roots which that call added to the manager get
    // their batches in this same pass.
    for (UI::Canvas* canvas : std::vector<UI::Canvas*>(GetCanvasManager().GetRoots()))
        canvas->UpdateBatches(false);
}

void AddCanvasRenderersToCameraLists(int32_t lists)
{
    CameraServices& services = GetCameraServices();
    // The bits of lists can be combined: 3 gathers both lists in one vector, off-screen cameras
    // first, and empty slots are left out.
    std::vector<Camera*> cameras;
    if ((lists & 2) != 0)
        for (int32_t i = 0; i < services.GetOffscreenCameraCount(); ++i)
            if (Object* camera = services.GetOffscreenCamera(i))
                cameras.push_back(static_cast<Camera*>(camera));
    if ((lists & 1) != 0)
        for (int32_t i = 0; i < services.GetOnscreenCameraCount(); ++i)
            if (Object* camera = services.GetOnscreenCamera(i))
                cameras.push_back(static_cast<Camera*>(camera));
    HandToCameras(cameras, false);
}

void AddCanvasRenderersForCamera(Camera& camera)
{
    // The true lets through a camera that is not added to the manager, which the frame lists would
    // skip.
    HandToCameras({&camera}, true);
}

// Searches by object type instead of going through the manager's roots, so canvases that are not
// in the root list are reached as well. It is registered as a device clean-up callback, and the
// cast drops objects that are not this canvas class.
void ReleaseAllCanvasBatches()
{
    dynamic_array<Object*> canvases(MemLabel::TempAlloc);
    Object::FindObjectsOfType(UI::Canvas::GetClassRecordStatic(), canvases, false);
    for (Object* object : canvases)
        if (auto* canvas = dynamic_cast<UI::Canvas*>(object))
            canvas->ReleaseBatches();
}

// Installs the classes only. The frame steps and hooks belong to RegisterCanvasModule, and
// RemoveCanvasModule does not undo what is done here.
void RegisterCanvasClassImplementations()
{
    SetClassImplementation(
        UI::CanvasRenderer::kClassID, "CanvasRenderer",
        MakeClassImplementation<UI::CanvasRenderer>({&UI::CanvasRenderer::InitializeClass, nullptr, &UI::CanvasRenderer::CleanupClass}));
    SetClassImplementation(UI::Canvas::kClassID, "Canvas",
                           MakeClassImplementation<UI::Canvas>({&UI::Canvas::InitializeClass, nullptr, &UI::Canvas::CleanupClass}));
    SetClassImplementation(
        UI::CanvasGroup::kClassID, "CanvasGroup",
        MakeClassImplementation<UI::CanvasGroup>({&UI::CanvasGroup::InitializeClass, nullptr, &UI::CanvasGroup::CleanupClass}));
}

void RegisterCanvasModule()
{
    InitializeCanvasSheetNames();
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    // The same sizing step fills two slots, so root canvases are sized at both points of the
    // player loop.
    loop.steps[PlayerLoopSlot::CanvasEarlyUpdate] = &SizeRootCanvases;
    loop.steps[PlayerLoopSlot::CanvasUpdate] = &SizeRootCanvases;
    loop.canvasPrepareHook = &UpdateCameraCanvasPlacement;
    loop.canvasWillRenderHook = &WillRenderCanvases;
    loop.canvasCameraHook2 = &OffscreenCameraHook;
    loop.canvasCameraHook1 = &OnscreenCameraHook;
    loop.overlayCanvasHook = &DrawOverlayCanvases;
    GetGlobalCallbacks().standaloneCameraRenderStart.Register(&OnDemandCamera);
    GetGfxDeviceCleanupCallbacks().Register(&ReleaseAllCanvasBatches);
    // A canvas provider installed before start-up (a test's fake) keeps its place.
    if (IsDefaultCanvasServices())
        SetCanvasServices(&GetCanvasPage());
}

// Mirrors RegisterCanvasModule: a step, hook or callback added there needs its counterpart here,
// or the loop would go on calling into the removed module. The callbacks are unregistered by the
// same function addresses they were registered with.
void RemoveCanvasModule()
{
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    loop.steps[PlayerLoopSlot::CanvasEarlyUpdate] = nullptr;
    loop.steps[PlayerLoopSlot::CanvasUpdate] = nullptr;
    loop.canvasPrepareHook = nullptr;
    loop.canvasWillRenderHook = nullptr;
    loop.canvasCameraHook2 = nullptr;
    loop.canvasCameraHook1 = nullptr;
    loop.overlayCanvasHook = nullptr;
    GetGlobalCallbacks().standaloneCameraRenderStart.Unregister(&OnDemandCamera);
    GetGfxDeviceCleanupCallbacks().Unregister(&ReleaseAllCanvasBatches);
    // Services are reset only while the page is the installed provider, so one that another caller
    // put in place stays.
    if (&GetCanvasServices() == &GetCanvasPage())
        SetCanvasServices(nullptr);
}
