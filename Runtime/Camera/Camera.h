#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Utilities/BitField.h"

class CommandBufferList;
class Material;
class RenderTexture;
class Shader;
class SharedRendererScene;
struct ShaderPassContext;

// Bits of Camera::Render's flags.
enum CameraRenderFlags : int32_t
{
    kRenderEvenWhenDisabled = 1,
    kRenderSetTargetAndViewport = 4,
    kRenderPrepareImageEffects = 8,
    kRenderIntoSecondImageEffectTexture = 0x20,
    kRenderReplacement = 0x40,
    kRenderNoTargetCopy = 0x80,
};

// The component from which the scene is seen: its stored settings, the
// matrices that culling and the render loops read (cached behind dirty flags,
// following the Transform and the settings while implicit), the viewport
// rules, the conversions between screen, viewport and world space, its targets
// and the per-camera records rendering fills. An entered camera is in the
// render manager. Main thread only.
class Camera : public Behaviour
{
    KORVA_DECLARE_OBJECT_CLASS(Camera, Behaviour)

public:
    static constexpr int32_t kClassID = ClassID::kCamera;
    static constexpr int32_t kMaxTargetBuffers = 8;
    static constexpr uint32_t kDepthTextureModeMotionVectors = 4;
    static const char* GetTypeString() { return "Camera"; }

    // The size in pixels of what the camera renders to.
    struct TargetSize
    {
        int32_t width = 0;
        int32_t height = 0;
    };

    // What SaveMatrixState keeps.
    struct MatrixState
    {
        Matrix4x4f worldToCamera;
        Matrix4x4f projection;
        Matrix4x4f skyboxProjection;
        bool implicitWorldToCamera;
        bool implicitProjection;
        bool implicitSkyboxProjection;
    };

    Camera(MemoryLabel label, ObjectCreationMode mode);
    ~Camera() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;

    // ---- Matrices ----

    // The getters check their flags inline: the conversions run them for every
    // pointer event and camera, and the matrices rarely change between.
    const Matrix4x4f& GetWorldToCameraMatrix()
    {
        if (m_DirtyWorldToCamera && m_ImplicitWorldToCamera)
            UpdateWorldToCameraMatrix();
        return m_WorldToCameraMatrix;
    }
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    const Matrix4x4f& GetCameraToWorldMatrix()
    {
        GetWorldToCameraMatrix();
        if (m_CameraToWorldStale)
            UpdateCameraToWorldMatrix();
        return m_CameraToWorldMatrix;
    }
    const Matrix4x4f& GetProjectionMatrix();
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    const Matrix4x4f& GetWorldToClipMatrix()
    {
        if (m_DirtyWorldToClip)
            UpdateWorldToClipMatrix();
        return m_WorldToClipMatrix;
    }
    // The inverse of the world-to-clip matrix, kept until that changes.
    const Matrix4x4f& GetClipToWorldMatrix()
    {
        GetWorldToClipMatrix();
        if (m_ClipToWorldStale)
            UpdateClipToWorldMatrix();
        return m_ClipToWorldMatrix;
    }
    const Matrix4x4f& GetCullingMatrix();
    // The skybox projection with its depth range moved to run from nearDistance.
    Matrix4x4f GetSkyboxProjectionMatrix(float nearDistance);
    Matrix4x4f CalculateProjectionMatrix(float nearPlane, float farPlane, float fieldOfView, float aspect) const;
    float GetProjectionNear();
    float GetProjectionFar();
    void SaveMatrixState(MatrixState& state) const;
    void RestoreMatrixState(const MatrixState& state);
    void ResetPreviousViewProjectionMatrix();
    // The "OnTransformChanged" handler's effect.
    void SetWorldToCameraDirty();
    const Matrix4x4f& GetPreviousViewProjectionMatrix() const { return m_PreviousViewProjectionMatrix; }

    // ---- Settings ----

    float GetNear() const { return m_NearClip; }
    void SetNear(float value);
    float GetFar() const { return m_FarClip; }
    void SetFar(float value);
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float value);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value);
    float GetAspect() const { return m_Aspect; }
    // Makes the aspect explicit.
    void SetAspect(float value);
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    bool GetClearStencilAfterLightingPass() const { return m_ClearStencilAfterLighting; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    void SetOcclusionCulling(bool value) { m_OcclusionCulling = value; }
    // Not stored: all layers until a script sets it.
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    float GetDepth() const { return m_Depth; }
    void SetDepth(float value) { m_Depth = value; }
    int32_t GetRenderingPath() const { return m_RenderingPath; }
    int32_t GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(int32_t display) { m_TargetDisplay = display; }
    uint32_t GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(uint32_t mode) { m_DepthTextureMode = mode; }
    // The textures RenderDepthTextures drew this render; null before and after.
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    bool IsImplicitAspect() const { return m_ImplicitAspect; }

    // Aspect from the pixel rect (1 for a zero height), implicit again.
    void ResetAspect();
    void RefreshImplicitAspect();

    // ---- Viewport and validity ----

    // The viewport in pixels of the current target, clipped to it.
    Rectf GetPixelRect() const;
    RectInt GetPixelRectInt() const;
    bool IsValidToRender() const;
    bool IsRendering() const { return m_IsRendering; }
    bool IsCulling() const { return m_IsCulling; }

    // ---- Targets ----

    // The target texture resolved, or null.
    Object* GetTargetTexture() const;
    PPtr<Object> GetTargetTextureReference() const { return m_TargetTexture; }
    // A render texture, or null for the back buffer.
    void SetTargetTexture(Object* texture);
    // count colour surfaces with their owners (null entries allowed); a count
    // outside 1..8 logs an error and changes nothing.
    void SetTargetBuffers(Object* texture, int32_t count, RenderSurfaceHandle const* colorSurfaces, RenderSurfaceHandle depthSurface,
                          Object* const* owners);
    int32_t GetTargetBufferCount() const { return m_TargetBufferCount; }
    RenderSurfaceHandle GetTargetColorBuffer(int32_t index) const { return m_TargetColorBuffers[index]; }
    RenderSurfaceHandle GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }
    void OnTargetTextureReleased(Object& texture);
    void OnRenderBuffersReleased(RenderSurfaceHandle surface, Object* texture);

    // ---- Conversions ----

    Ray ScreenPointToRay(const Vector2f& screenPoint);
    Vector3f WorldToScreenPoint(const Vector3f& worldPoint, bool* succeeded = nullptr);
    Vector3f ScreenToWorldPoint(const Vector3f& screenPoint);
    Vector3f WorldToViewportPoint(const Vector3f& worldPoint);
    Vector3f ScreenToViewportPoint(const Vector3f& screenPoint) const;
    Vector3f ViewportToWorldPoint(const Vector3f& viewportPoint);
    Vector3f ViewportToCameraPoint(const Vector3f& viewportPoint);

    // ---- Rendering ----

    Vector3f GetPosition() const;
    // The smaller of the far plane and the quality level's shadow distance.
    float GetShadowDistance() const;
    void UpdateVelocity();
    void ClearIntermediateRenderers(int32_t firstIndex = 0) { m_IntermediateRenderers->Clear(firstIndex); }
    IntermediateRenderers& GetIntermediateRenderers() { return *m_IntermediateRenderers; }
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);
    const CameraRenderLoop& GetRenderLoop() const { return *m_RenderLoop; }
    // Runs the command buffers attached to the camera event (0 to 22).
    void ExecuteCommandBuffers(int32_t cameraEvent);
    // The camera's buffers by event, made on first use by the renderers'
    // hooks (null without them); the camera owns it.
    CommandBufferList* GetCommandBuffers();
    // The render manager's per-camera entries; the culling and render loops
    // that fill them come later.
    // Culls with flags | 4 (and 2 with occlusion culling on).
    void Cull(CullResults& results, int32_t flags);
    void CustomCull(const CameraCullingParameters& parameters, CullResults& results);
    // The path this camera renders with on this device.
    int32_t CalculateRenderingPath();
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[32]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    bool IsImplicitWorldToCamera() const { return m_ImplicitWorldToCamera; }
    bool IsImplicitProjection() const { return m_ImplicitProjection; }
    int32_t GetCameraType() const { return m_CameraType; }
    // Draws what culling left visible through the loop of the recorded
    // rendering path (RenderFlags); the render manager passes 4.
    void Render(CullResults& results, int32_t renderFlags);
    // The target, matrices and camera built-ins of a render (RenderFlags).
    void SetupRender(ShaderPassContext& context, int32_t renderFlags);
    void SetCameraShaderProps(ShaderPassContext& context);
    // Clears the render rectangle of the active target as the clear flags say.
    void Clear(bool colorOnly);
    void RenderSkybox();
    void RenderDepthTextures(CullResults& results, SharedRendererScene& scene);
    // Runs the image effects of one list between their command-buffer events.
    void RenderImageEffects(RenderTexture* target, bool opaqueOnly);
    bool CalculateUsingHDR(int32_t renderingPath) const;
    bool HasImageEffects(int32_t renderingPath) const;
    int32_t CalculateAntiAliasing(int32_t renderingPath) const;
    bool RendersDirectly(bool needsImageEffects) const;
    // The current render target's rectangle when the camera draws into an
    // intermediate texture, else the pixel rect.
    Rectf GetRenderRectangle() const;
    // Built-in target 2 is the current render target; the others are the
    // render loop's temporary textures.
    RenderTexture* GetTargetRenderTexture(int32_t index) const;
    RenderTexture* GetCurrentRenderTarget() const { return m_CurrentRenderTarget; }
    // The active scene's render settings' skybox material, or null.
    Material* GetSkyboxMaterial() const;
    CameraRenderLoop& GetRenderLoop() { return *m_RenderLoop; }
    using PostRenderCallbackFunction = void (*)(Camera& camera, void* userData);
    void AddPostRenderCallback(PostRenderCallbackFunction callback, void* userData);
    int32_t GetOpaqueSortMode() const { return m_OpaqueSortMode; }
    void SetOpaqueSortMode(int32_t mode) { m_OpaqueSortMode = mode; }
    int32_t GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int32_t mode) { m_TransparencySortMode = mode; }
    void SetRenderingPath(int32_t path) { m_RenderingPath = path; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool IsUsingHDR() const { return m_UsingHDR; }
    // Returns what the finished render holds (temporary textures, shadow maps).
    void AfterRender(const CullResults* results);

    // On-demand renders outside the frame loop (Probes/StandaloneRender.cpp):
    // once into the camera's target, with an optional replacement shader
    // (flag 0x10 keeps the device state the render leaves), or into the faces
    // of a Cubemap or cube render texture by the mask's bits.
    void StandaloneRender(uint32_t flags, Shader* replacementShader, const char* replacementTag);
    void CustomCullWithReplacement(Shader* replacementShader, const char* replacementTag, CullResults& results);
    bool RenderToCubemap(Object* target, int32_t faceMask);
    // The light halos after the render loop (Lights/LightHalos.cpp); no
    // lens flare is registered in this build.
    void RenderHalosAndFlares(const CullResults& results);

    // Stored form (version 2): the Behaviour part, then "m_ClearFlags",
    // "m_BackGroundColor", "m_NormalizedViewPortRect", "near clip plane", "far
    // clip plane", "field of view", "orthographic" (aligned), "orthographic
    // size", "m_Depth", "m_CullingMask", "m_RenderingPath", "m_TargetTexture",
    // "m_TargetDisplay", "m_TargetEye", "m_HDR", "m_OcclusionCulling" (aligned),
    // "m_StereoConvergence", "m_StereoSeparation", "m_StereoMirrorMode".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // The target texture's reference, named by the render texture class.
    struct TargetTextureReference
    {
        PPtr<Object>* reference;
        static const char* GetTypeString() { return "PPtr<RenderTexture>"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            InstanceID id = reference->GetInstanceID();
            transfer.TransferPPtr(id);
            reference->SetInstanceID(id);
        }
    };

    struct PostRenderCallback
    {
        void (*callback)(Camera& camera, void* userData);
        void* userData;
    };

    void SetAllMatricesDirty();
    void UpdateWorldToCameraMatrix();
    void UpdateCameraToWorldMatrix();
    void UpdateWorldToClipMatrix();
    void UpdateClipToWorldMatrix();
    void SetProjectionDirty();
    bool RendersToScreen() const { return m_TargetTexture.IsNull() && m_TargetBufferOwners[0] == nullptr; }
    // The pixel rect worked out for the target size and normalized rect it
    // holds: every conversion reads it, and the target size changes rarely.
    // All zeros is a true entry (a 0 x 0 target gives the empty rect), so it
    // needs no flag.
    struct PixelRectCache
    {
        TargetSize target;
        Rectf normalizedRect;
        Rectf rect;
        RectInt rectInt;
        Rectf rectIntAsFloats;
    };
    TargetSize GetTargetSize() const;
    const PixelRectCache& GetPixelRectCache() const;
    const PixelRectCache& UpdatePixelRectCache(TargetSize size) const;

    Matrix4x4f m_WorldToCameraMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_WorldToClipMatrix;
    Matrix4x4f m_SkyboxProjectionMatrix;
    float m_FieldOfView;
    Matrix4x4f m_CullingMatrix;
    PPtr<Object> m_TargetTexture;
    RenderSurfaceHandle m_TargetColorBuffers[kMaxTargetBuffers];
    int32_t m_TargetBufferCount;
    RenderSurfaceHandle m_TargetDepthBuffer;
    Object* m_TargetBufferOwners[kMaxTargetBuffers];
    int32_t m_TargetDisplay;
    int32_t m_TargetEye;
    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    BitField m_CullingMask;
    uint32_t m_EventMask;
    float m_Depth;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_OrthographicSize;
    float m_NearClip;
    float m_FarClip;
    int32_t m_RenderingPath;
    float m_LayerCullDistances[32];
    float m_Aspect;
    int32_t m_OpaqueSortMode;
    int32_t m_TransparencySortMode;
    uint32_t m_DepthTextureMode;
    bool m_DirtyWorldToCamera;
    bool m_DirtyProjection;
    bool m_DirtyWorldToClip;
    bool m_DirtySkyboxProjection;
    bool m_ImplicitWorldToCamera;
    bool m_ImplicitProjection;
    bool m_ImplicitSkyboxProjection;
    bool m_ImplicitCullingMatrix;
    bool m_ImplicitAspect;
    bool m_Orthographic;
    bool m_OcclusionCulling;
    bool m_LayerCullSpherical;
    bool m_HDR;
    bool m_UsingHDR;
    bool m_ClearStencilAfterLighting;
    float m_StereoSeparation;
    float m_StereoConvergence;
    bool m_StereoMirrorMode;
    int32_t m_CameraType;
    bool m_IsRendering;
    bool m_IsCulling;
    CameraRenderLoop* m_RenderLoop;
    CameraShadowMapCache* m_ShadowCache;
    IntermediateRenderers* m_IntermediateRenderers;
    CommandBufferList* m_CommandBuffers = nullptr;
    RenderTexture* m_CurrentRenderTarget;
    RenderTexture* m_DepthTexture;
    RenderTexture* m_DepthNormalsTexture;
    dynamic_array<PostRenderCallback> m_PostRenderCallbacks;
    Matrix4x4f m_PreviousViewProjectionMatrix;
    // Inverses cached for the conversions, which every pointer event runs per
    // camera; stale once the matrix they invert is recomputed or set.
    Matrix4x4f m_CameraToWorldMatrix;
    Matrix4x4f m_ClipToWorldMatrix;
    bool m_CameraToWorldStale = true;
    bool m_ClipToWorldStale = true;
    mutable PixelRectCache m_PixelRectCache;
};

template <class TransferFunction> void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view");
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    TargetTextureReference target{&m_TargetTexture};
    transfer.Transfer(target, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_TargetEye, "m_TargetEye");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
    transfer.Transfer(m_StereoMirrorMode, "m_StereoMirrorMode");
}
