/*
 * Gives the rest of the engine one object through which to reach cameras, by forwarding to the
 * render manager, the renderer scene, the physics services or the camera itself. The page holds no
 * camera state of its own here. Calls that go through the render manager tolerate its absence and
 * then answer zero, null or false, or do nothing. Camera lists are stored as instance IDs, so they
 * are resolved on each query and destroyed cameras are passed over.
 */
#include "Runtime/Camera/CameraPage.h"

#include <iterator>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Geometry/Viewport.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Services/Physics.h"
#include "Runtime/Services/Physics2D.h"
#include "Runtime/Shaders/Materials/Material.h"

namespace
{
// The list's cameras that still exist, counted or the one at the index.
int32_t LiveCameraCount(const RenderManager::CameraList& list)
{
    int32_t count = 0;
    for (InstanceID id : list)
        count += static_cast<Camera*>(PPtr<Camera>(id)) != nullptr ? 1 : 0;
    return count;
}

// The index counts living cameras only. With the list A, a destroyed camera, B, index 1 gives B.
// An index past the last living camera gives null.
Object* LiveCameraAt(const RenderManager::CameraList& list, int32_t index)
{
    for (InstanceID id : list)
    {
        Camera* camera = PPtr<Camera>(id);
        // The null test must come first: the countdown then moves only for a living camera.
        if (camera != nullptr && index-- == 0)
            return camera;
    }
    return nullptr;
}

// The cast relies on the query being made for the Camera class. A game object without a camera
// gives null.
Camera* CameraOfGameObject(GameObject& gameObject)
{
    return static_cast<Camera*>(gameObject.QueryComponentByType(Camera::GetClassRecordStatic()));
}
} // namespace

CameraPage& GetCameraPage()
{
    // Created on first use and the same object from then on. Module removal compares against this
    // address to see whether the page is still the installed provider.
    static CameraPage s_CameraPage;
    return s_CameraPage;
}

// Valid indices for GetOnscreenCamera run from 0 to this count minus one, as long as no camera is
// added or destroyed in between.
int32_t CameraPage::GetOnscreenCameraCount()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? LiveCameraCount(manager->GetOnscreenCameras()) : 0;
}

Object* CameraPage::GetOnscreenCamera(int32_t index)
{
    RenderManager* manager = GetRenderManagerPtr();
    // A negative index is refused up front, since the countdown in the walk would only move
    // further from zero.
    return manager != nullptr && index >= 0 ? LiveCameraAt(manager->GetOnscreenCameras(), index) : nullptr;
}

int32_t CameraPage::GetOffscreenCameraCount()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? LiveCameraCount(manager->GetOffscreenCameras()) : 0;
}

// Indexes the offscreen list alone; its numbering has nothing to do with that of the onscreen
// cameras.
Object* CameraPage::GetOffscreenCamera(int32_t index)
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr && index >= 0 ? LiveCameraAt(manager->GetOffscreenCameras(), index) : nullptr;
}

void CameraPage::AddToRenderObjectList(BehaviourListNode& node)
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->AddToRenderObjectList(node);
}

// Returns false when the game object has no camera, in which case nothing is registered and the
// caller has to try again once there is one.
bool CameraPage::AddImageEffect(GameObject& gameObject, MonoBehaviour& behaviour, ImageEffectCallback callback, bool transformsToLDR,
                                bool opaque)
{
    Camera* camera = CameraOfGameObject(gameObject);
    if (camera == nullptr)
        return false;
    camera->AddImageFilter(ImageFilter{&behaviour, callback, transformsToLDR, opaque});
    return true;
}

void CameraPage::RemoveImageEffect(GameObject& gameObject, MonoBehaviour& behaviour, ImageEffectCallback callback)
{
    // The caller supplies no flags here, so both go in as false. A filter added with either flag
    // set can therefore be found only by its behaviour and callback.
    if (Camera* camera = CameraOfGameObject(gameObject))
        camera->RemoveImageFilter(ImageFilter{&behaviour, callback, false, false});
}

float CameraPage::CameraGetNear(Camera& camera)
{
    return camera.GetNear();
}

float CameraPage::CameraGetFar(Camera& camera)
{
    return camera.GetFar();
}

void CameraPage::CameraSetOrthographicSize(Camera& camera, float size)
{
    camera.SetOrthographicSize(size);
}

Rectf CameraPage::CameraGetPixelRect(Camera& camera)
{
    return camera.GetPixelRect();
}

Object* CameraPage::CameraGetTargetTexture(Camera& camera)
{
    return camera.GetTargetTexture();
}

Vector3f CameraPage::CameraScreenToViewportPoint(Camera& camera, const Vector3f& screenPoint)
{
    return camera.ScreenToViewportPoint(screenPoint);
}

Ray CameraPage::CameraScreenPointToRay(Camera& camera, const Vector2f& screenPoint)
{
    return camera.ScreenPointToRay(screenPoint);
}

float CameraPage::CameraGetOrthographicSize(Camera& camera)
{
    return camera.GetOrthographicSize();
}

float CameraPage::CameraGetDepth(Camera& camera)
{
    return camera.GetDepth();
}

uint32_t CameraPage::CameraGetCullingMask(Camera& camera)
{
    return camera.GetCullingMask();
}

uint32_t CameraPage::CameraGetEventMask(Camera& camera)
{
    return camera.GetEventMask();
}

int32_t CameraPage::CameraGetClearFlags(Camera& camera)
{
    return static_cast<int32_t>(camera.GetClearFlags());
}

// The cast keeps the mask's bits: 0xFFFFFFFF becomes -1 and still selects all 32 layers.
Object* CameraPage::CameraRaycast3D(const Ray& ray, float distance, uint32_t layerMask, int32_t triggerInteraction)
{
    return GetIRaycast().CameraRaycast(ray, distance, static_cast<int32_t>(layerMask), triggerInteraction);
}

Object* CameraPage::CameraRaycast2D(const Ray& ray, float distance, uint32_t layerMask)
{
    return GetIPhysics2D().CameraRaycast2D(ray, distance, static_cast<int32_t>(layerMask));
}

bool CameraPage::HasCameraWithMotionVectors()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr && manager->HasCameraWithMotionVectors();
}

void CameraPage::UpdateAllCameras()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->UpdateAllCameras();
}

void CameraPage::RenderOffscreenCameras()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RenderOffscreenCameras();
}

void CameraPage::RenderCameras(int32_t displayIndex)
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RenderCameras(displayIndex);
}

void CameraPage::ClearIntermediateRenderers()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->ClearIntermediateRenderers();
}

void CameraPage::UpdatePreviousWorldMatrices()
{
    GetRendererScene().UpdatePreviousFrameMatrices();
}

void CameraPage::UpdateRendererRequests()
{
    GetRendererScene().NotifyInvisibleRenderers();
}

// Clears the intermediate renderers held by the scene, whereas ClearIntermediateRenderers goes
// through the render manager. Culling takes raw pointers to intermediate nodes, so neither may run
// in the middle of a cull.
void CameraPage::RendererSceneEndOfFrame()
{
    GetRendererScene().ClearIntermediateRenderers();
}

void CameraPage::UpdateRendererLists()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->UpdatePendingRenderers();
}

// Appends to the vector without clearing it, and adds a camera once even if both buffers match.
// Only colour buffer 0 is compared, so a surface bound as a further colour target is not found.
void CameraPage::FindCamerasDrawingInto(RenderSurfaceBase* color, RenderSurfaceBase* depth, std::vector<Camera*>& out)
{
    dynamic_array<Object*> cameras;
    Object::FindObjectsOfType(Camera::GetClassRecordStatic(), cameras, false);
    for (Object* object : cameras)
    {
        Camera* camera = static_cast<Camera*>(object);
        // A null argument matches nothing. Without this test, asking about a depth surface alone
        // would also pick up cameras whose colour buffer is null.
        const bool colorMatch = color != nullptr && camera->GetTargetColorBuffer(0) == color;
        const bool depthMatch = depth != nullptr && camera->GetTargetDepthBuffer() == depth;
        if (colorMatch || depthMatch)
            out.push_back(camera);
    }
}

void CameraPage::CameraSetTargetBuffers(Camera& camera, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The address of the parameter serves as an array of one colour buffer, and it is valid only
    // during this call.
    camera.SetTargetBuffers(nullptr, 1, &color, depth, nullptr);
}

void CameraPage::ReleaseGlobalDeviceBuffers()
{
    ReleaseSkyboxBuffers();
}

void CameraPage::RefreshImplicitAspects()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->ForEachOnscreenCamera();
}

// Render textures' questions.

bool CameraPage::GetCurrentCameraPixelRectInt(int32_t rect[4])
{
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return false;
    const RectInt pixels = camera->GetPixelRectInt();
    rect[0] = pixels.x;
    rect[1] = pixels.y;
    rect[2] = pixels.width;
    rect[3] = pixels.height;
    return true;
}

bool CameraPage::GetRenderingCameraViewport(int32_t viewport[4])
{
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    // Being the current camera is not enough here: it must also be rendering.
    // GetCurrentCameraPixelRectInt makes no such demand, so the two can answer differently at the
    // same moment.
    if (camera == nullptr || !camera->IsRendering())
        return false;
    RectfToViewport(camera->GetPixelRect(), viewport);
    return true;
}

void CameraPage::OnRenderBuffersReleased(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->OnRenderBuffersReleased(color, depth);
}

void CameraPage::OnRenderTextureReleased(Object& texture)
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->OnRenderTextureReleased(texture);
}

void CameraPage::DrawGUITexture(const Rectf& screenRect, Object* texture, const Rectf& sourceRect, int32_t leftBorder, int32_t rightBorder,
                                int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color, Object* material, int32_t pass)
{
    // The material arrives as a plain Object, so its class is checked before the cast; an object
    // of another class is treated like no material. The call below needs its leading colons,
    // because the bare name would find this method instead of the free function.
    Material* asMaterial =
        material != nullptr && material->IsDerivedFrom(Material::GetClassRecordStatic()) ? static_cast<Material*>(material) : nullptr;
    ::DrawGUITexture(screenRect, texture, sourceRect, leftBorder, rightBorder, topBorder, bottomBorder, color, asMaterial, pass);
}

// Callers receive the element as an Object, or null when nothing lies under the point.
Object* CameraPage::GUILayerHitTest(GUILayer& guiLayer, const Vector2f& screenPoint)
{
    GUIElement* element = GUILayer::HitTest(guiLayer, screenPoint);
    return element != nullptr ? &element->GetElementObject() : nullptr;
}

CanvasBatchIntermediateRenderer* CameraPage::CreateCanvasBatchRenderer(const CanvasBatchRendererRequest& request)
{
    // The matrix is passed as a pointer but dereferenced for the creation call, so a request
    // without one is refused with null, which callers have to check.
    if (request.matrix == nullptr)
        return nullptr;
    CanvasBatchIntermediateRenderer* renderer = CanvasBatchIntermediateRenderer::Create(
        request.users, request.vertexBuffer, request.declaration, request.vertexStride, request.indexBuffer, *request.matrix,
        request.canvasBatchOrder, request.localBounds, request.material, request.layer, 0, false, request.camera);
    // The sorting value is not among the creation arguments, so it is set before the renderer is
    // handed out.
    renderer->SetSortingValue(request.sortingValue);
    return renderer;
}

void CameraPage::AddCanvasSubBatch(CanvasBatchIntermediateRenderer& renderer, const DrawBuffersRange& range, ShaderPropertySheet& sheet)
{
    renderer.AddSubBatch(range, sheet);
}

// Ends the group's lifetime without releasing its memory. It must run once per group, and the
// storage must then be freed as raw memory, since a delete would run the destructor again.
void CameraPage::DestroyCullingGroup(CullingGroup& group)
{
    // The caller frees the storage.
    group.~CullingGroup();
}
