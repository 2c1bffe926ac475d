#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Curves/Color.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Objects/Object.h"

class AssetUserList;
class BehaviourListNode;
class Camera;
class CanvasBatchIntermediateRenderer;
class Matrix4x4f;
class ShaderPropertySheet;
class SharedGfxBuffer;
struct DrawBuffersRange;
struct VertexDeclaration;
class GameObject;
class GUILayer;
class MonoBehaviour;
class Object;
struct RenderSurfaceBase;
// A culling group's native part: the rendering modules define it; the
// bindings keep its storage.
class CullingGroup;

// One run of a canvas's batches handed to a camera: the canvas's shared
// buffers and declaration, its root's matrix, the local box, the run's
// material and the canvas's layer, sort counter and 32-bit sorting value.
struct CanvasBatchRendererRequest
{
    AssetUserList* users = nullptr;
    SharedGfxBuffer* vertexBuffer = nullptr;
    VertexDeclaration* declaration = nullptr;
    int32_t vertexStride = 0;
    SharedGfxBuffer* indexBuffer = nullptr;
    const Matrix4x4f* matrix = nullptr;
    int32_t canvasBatchOrder = 0;
    AABB localBounds = {};
    InstanceID material = 0;
    int32_t layer = 0;
    uint32_t sortingValue = 0;
    Camera* camera = nullptr;
};

// What the internal calls of the camera, graphics and culling-group classes
// need of cameras, the render manager, screen drawing and culling groups,
// until the rendering modules install their own. The defaults stand for a
// headless player: no cameras, zero values, nothing drawn, nothing hit.
// Main thread, except DestroyCullingGroup, which a finalizer may call.
class CameraServices
{
public:
    // Called by a camera with the source and destination render textures.
    using ImageEffectCallback = void (*)(MonoBehaviour& behaviour, Object* source, Object* destination);

    virtual ~CameraServices() = default;

    // ---- The render manager ----------------------------------------------------------

    // The on-screen and the off-screen cameras, each list in render order.
    virtual int32_t GetOnscreenCameraCount() { return 0; }
    virtual Object* GetOnscreenCamera(int32_t /*index*/) { return nullptr; }
    virtual int32_t GetOffscreenCameraCount() { return 0; }
    virtual Object* GetOffscreenCamera(int32_t /*index*/) { return nullptr; }
    // Links the node into the "OnRenderObject" list, whose members the render
    // loop calls through MonoBehaviour::CallOnRenderObject.
    virtual void AddToRenderObjectList(BehaviourListNode& /*node*/) {}

    // Registers the callback as an image effect of the game object's camera;
    // false when the game object has no camera.
    virtual bool AddImageEffect(GameObject& /*gameObject*/, MonoBehaviour& /*behaviour*/, ImageEffectCallback /*callback*/,
                                bool /*transformsToLDR*/, bool /*opaque*/)
    {
        return false;
    }
    virtual void RemoveImageEffect(GameObject& /*gameObject*/, MonoBehaviour& /*behaviour*/, ImageEffectCallback /*callback*/) {}

    // ---- Cameras ---------------------------------------------------------------------

    virtual float CameraGetNear(Camera& /*camera*/) { return 0.0f; }
    virtual float CameraGetFar(Camera& /*camera*/) { return 0.0f; }
    virtual void CameraSetOrthographicSize(Camera& /*camera*/, float /*size*/) {}
    virtual Rectf CameraGetPixelRect(Camera& /*camera*/) { return Rectf(); }
    // The target render texture, or null.
    virtual Object* CameraGetTargetTexture(Camera& /*camera*/) { return nullptr; }
    virtual Vector3f CameraScreenToViewportPoint(Camera& /*camera*/, const Vector3f& /*screenPoint*/) { return Vector3f(); }
    virtual Ray CameraScreenPointToRay(Camera& /*camera*/, const Vector2f& /*screenPoint*/) { return Ray(); }
    // Stored fields.
    virtual float CameraGetOrthographicSize(Camera& /*camera*/) { return 0.0f; }
    virtual float CameraGetDepth(Camera& /*camera*/) { return 0.0f; }
    virtual uint32_t CameraGetCullingMask(Camera& /*camera*/) { return 0; }
    virtual uint32_t CameraGetEventMask(Camera& /*camera*/) { return 0; }
    virtual int32_t CameraGetClearFlags(Camera& /*camera*/) { return 0; }

    // The casts of the mouse-event ray casts, which the 3D and 2D physics
    // modules register: the game object of the collider the unit ray hits
    // within the distance on the mask's layers, or null (also without the
    // module).
    virtual Object* CameraRaycast3D(const Ray& /*ray*/, float /*distance*/, uint32_t /*layerMask*/, int32_t /*triggerInteraction*/)
    {
        return nullptr;
    }
    virtual Object* CameraRaycast2D(const Ray& /*ray*/, float /*distance*/, uint32_t /*layerMask*/) { return nullptr; }

    // ---- Screen drawing ------------------------------------------------------------

    // Draws a textured screen rectangle. A null texture logs "DrawGUITexture:
    // texture is null" and draws nothing; the default does that much and draws
    // nothing else.
    virtual void DrawGUITexture(const Rectf& screenRect, Object* texture, const Rectf& sourceRect, int32_t leftBorder, int32_t rightBorder,
                                int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color, Object* material, int32_t pass);
    // The GUI element of the layer under the screen point, or null.
    virtual Object* GUILayerHitTest(GUILayer& /*guiLayer*/, const Vector2f& /*screenPoint*/) { return nullptr; }
    // Each channel clamped to 0..1, times 255, plus 0.5, truncated to 8 bits.
    static ColorRGBA32 FromColorRGBAf(const ColorRGBAf& color);

    // ---- Canvas batches ----

    // A canvas-batch intermediate renderer in the camera's list (the global
    // one without a camera), linked into the canvas's users and holding both
    // buffers; null when none is made (also without the module).
    virtual CanvasBatchIntermediateRenderer* CreateCanvasBatchRenderer(const CanvasBatchRendererRequest& /*request*/) { return nullptr; }
    // Appends a draw range; the renderer takes a reference on the sheet.
    virtual void AddCanvasSubBatch(CanvasBatchIntermediateRenderer& /*renderer*/, const DrawBuffersRange& /*range*/,
                                   ShaderPropertySheet& /*sheet*/)
    {
    }

    // ---- Culling groups --------------------------------------------------------------

    // Destroys the group; the caller then frees its storage (label "Culling").
    virtual void DestroyCullingGroup(CullingGroup& /*cullingGroup*/) {}

    // ---- Frame loop, start-up, loading and shutdown ----

    virtual bool HasCameraWithMotionVectors() { return false; }
    // Every renderer of the renderer scene copies its world matrix into its
    // previous-frame matrix.
    virtual void UpdatePreviousWorldMatrices() {}
    virtual void UpdateAllCameras() {}
    virtual void RenderOffscreenCameras() {}
    virtual void RenderCameras(int32_t /*displayIndex*/) {}
    virtual void ClearIntermediateRenderers() {}
    // The renderer scene: update requests, end of frame, renderer lists (the
    // frame step and a scene that replaced the world update them).
    virtual void UpdateRendererRequests() {}
    virtual void RendererSceneEndOfFrame() {}
    virtual void UpdateRendererLists() {}
    virtual void ReleaseGlobalDeviceBuffers() {}

    // ---- Display surfaces ----

    // The cameras whose target colour buffer is color or whose target depth
    // buffer is depth (null matches nothing), appended to out.
    virtual void FindCamerasDrawingInto(RenderSurfaceBase* /*color*/, RenderSurfaceBase* /*depth*/, std::vector<Camera*>& /*out*/) {}
    // One colour buffer and the depth buffer, no owners.
    virtual void CameraSetTargetBuffers(Camera& /*camera*/, RenderSurfaceBase* /*color*/, RenderSurfaceBase* /*depth*/) {}
    // The on-screen cameras of implicit aspect recompute it (the screen's size changed).
    virtual void RefreshImplicitAspects() {}

    // ---- What render textures ask of the current camera and the render manager ----

    // The current camera's integer pixel rectangle (x, y, width, height);
    // false without a current camera.
    virtual bool GetCurrentCameraPixelRectInt(int32_t /*rect*/[4]) { return false; }
    // While the current camera renders: its pixel rectangle as a viewport; else false.
    virtual bool GetRenderingCameraViewport(int32_t /*viewport*/[4]) { return false; }
    // A render texture's surfaces are going and the texture itself.
    virtual void OnRenderBuffersReleased(RenderSurfaceBase* /*color*/, RenderSurfaceBase* /*depth*/) {}
    virtual void OnRenderTextureReleased(Object& /*texture*/) {}
};

// The installed CameraServices or the default; null restores the default; the
// default answers as an engine without the provider. Any thread: a finalizer
// reaches DestroyCullingGroup through it.
CameraServices& GetCameraServices();
void SetCameraServices(CameraServices* services);
bool IsDefaultCameraServices();
