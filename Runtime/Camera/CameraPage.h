/*
 * Declares a set of overrides through which callers holding only the CameraServices interface
 * reach cameras, image effects, per-frame rendering, render-texture queries, GUI drawing and
 * canvas batches. The class declares no data members, so what a call reads or changes lives in its
 * arguments or in state held elsewhere. Cameras, textures and hits come back as Object pointers,
 * which keeps concrete types out of those signatures. Callers get the page from the accessor at
 * the end, by reference.
 */
#pragma once

#include "Runtime/Services/Cameras.h"

// The camera services answered from the real cameras and the render manager.
// Main thread.
class CameraPage : public CameraServices
{
public:
    int32_t GetOnscreenCameraCount() override;
    Object* GetOnscreenCamera(int32_t index) override;
    int32_t GetOffscreenCameraCount() override;
    Object* GetOffscreenCamera(int32_t index) override;
    void AddToRenderObjectList(BehaviourListNode& node) override;
    bool AddImageEffect(GameObject& gameObject, MonoBehaviour& behaviour, ImageEffectCallback callback, bool transformsToLDR,
                        bool opaque) override;
    // A filter is identified by its behaviour and callback alone, as ImageFilter's equality shows,
    // so removal takes neither of the flags given when adding.
    void RemoveImageEffect(GameObject& gameObject, MonoBehaviour& behaviour, ImageEffectCallback callback) override;

    float CameraGetNear(Camera& camera) override;
    float CameraGetFar(Camera& camera) override;
    void CameraSetOrthographicSize(Camera& camera, float size) override;
    Rectf CameraGetPixelRect(Camera& camera) override;
    Object* CameraGetTargetTexture(Camera& camera) override;
    Vector3f CameraScreenToViewportPoint(Camera& camera, const Vector3f& screenPoint) override;
    Ray CameraScreenPointToRay(Camera& camera, const Vector2f& screenPoint) override;
    float CameraGetOrthographicSize(Camera& camera) override;
    float CameraGetDepth(Camera& camera) override;
    uint32_t CameraGetCullingMask(Camera& camera) override;
    uint32_t CameraGetEventMask(Camera& camera) override;
    int32_t CameraGetClearFlags(Camera& camera) override;
    Object* CameraRaycast3D(const Ray& ray, float distance, uint32_t layerMask, int32_t triggerInteraction) override;
    Object* CameraRaycast2D(const Ray& ray, float distance, uint32_t layerMask) override;

    bool HasCameraWithMotionVectors() override;
    void UpdateAllCameras() override;
    void RenderOffscreenCameras() override;
    void RenderCameras(int32_t displayIndex) override;
    void ClearIntermediateRenderers() override;
    void UpdatePreviousWorldMatrices() override;
    void UpdateRendererRequests() override;
    void RendererSceneEndOfFrame() override;
    void UpdateRendererLists() override;

    // The vector receives raw pointers, so an entry is good only while its camera lives.
    void FindCamerasDrawingInto(RenderSurfaceBase* color, RenderSurfaceBase* depth, std::vector<Camera*>& out) override;
    // Camera::SetupRender treats a camera whose first buffer has no owning texture as drawing to
    // the screen, and then takes the device's current back buffer instead of the stored surfaces.
    void CameraSetTargetBuffers(Camera& camera, RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    void RefreshImplicitAspects() override;
    void ReleaseGlobalDeviceBuffers() override;
    void DestroyCullingGroup(CullingGroup& group) override;

    // Render textures' questions.
    bool GetCurrentCameraPixelRectInt(int32_t rect[4]) override;
    // The array parameter is really a pointer, so the compiler does not check its length: the
    // caller must supply room for four integers.
    bool GetRenderingCameraViewport(int32_t viewport[4]) override;
    void OnRenderBuffersReleased(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    void OnRenderTextureReleased(Object& texture) override;

    // The GUI primitives.
    void DrawGUITexture(const Rectf& screenRect, Object* texture, const Rectf& sourceRect, int32_t leftBorder, int32_t rightBorder,
                        int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color, Object* material, int32_t pass) override;
    Object* GUILayerHitTest(GUILayer& guiLayer, const Vector2f& screenPoint) override;

    // Canvas batches.
    CanvasBatchIntermediateRenderer* CreateCanvasBatchRenderer(const CanvasBatchRendererRequest& request) override;
    void AddCanvasSubBatch(CanvasBatchIntermediateRenderer& renderer, const DrawBuffersRange& range, ShaderPropertySheet& sheet) override;
};

// The module's one page.
CameraPage& GetCameraPage();
