/*
 * Holds a camera's view and projection state and turns it into matrices, a pixel viewport and
 * conversions between world, screen and viewport points. Setters mark matrices dirty and the
 * getters rebuild them when asked; inverses have stale flags of their own. A matrix or aspect set
 * by hand clears its implicit flag and stops following the fields until it is reset. The file also
 * keeps the render targets, re-registering the camera with the render manager when they change,
 * and the image filters and command buffers used while rendering.
 */
#include "Runtime/Camera/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/CameraRendererHooks.h"
#include "Runtime/Camera/RenderLoops/MotionVectors.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Shadows/CameraShadowMapCache.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Geometry/Viewport.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Meshes/LODGroupManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/FieldRenames.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr float kCameraDivisionEpsilon = 0.0000001f;
// The clip-space depth at which screen points are unprojected. Its exact value matters little,
// since CameraUnProject then slides the point along its view ray to the depth asked for.
constexpr float kCameraUnprojectDepth = 0.95f;

// Moving the transform touches the view half alone; the projection does not depend on it and stays
// valid.
void OnCameraTransformChanged(Object* receiver, int32_t /*messageIndex*/, MessageData& /*data*/)
{
    static_cast<Camera*>(receiver)->SetWorldToCameraDirty();
}

// The world point at the distance along the view direction under the screen
// point, or false (the result then (0, 0, 0)).
bool CameraUnProject(const Vector3f& screen, const Matrix4x4f& clipToWorld, const Matrix4x4f& cameraToWorld, const Rectf& rect,
                     Vector3f& out)
{
    out = Vector3f(0.0f, 0.0f, 0.0f);
    // A zero-size rect has no normalized coordinates.
    if (rect.width == 0.0f || rect.height == 0.0f)
        return false;
    const Matrix4x4f& m = clipToWorld;
    // Pixels to the -1 to 1 range: with a rect from 0 to 800, a screen x of 600 gives 600 * 2 /
    // 800 - 1 = 0.5.
    const float nx = (screen.x - rect.x) * 2.0f / rect.width - 1.0f;
    const float ny = (screen.y - rect.y) * 2.0f / rect.height - 1.0f;
    const float nz = kCameraUnprojectDepth;
    const float w = m.Get(3, 0) * nx + m.Get(3, 1) * ny + m.Get(3, 2) * nz + m.Get(3, 3);
    if (std::fabs(w) <= kCameraDivisionEpsilon)
        return false;
    const Vector3f p((m.Get(0, 0) * nx + m.Get(0, 1) * ny + m.Get(0, 2) * nz + m.Get(0, 3)) / w,
                     (m.Get(1, 0) * nx + m.Get(1, 1) * ny + m.Get(1, 2) * nz + m.Get(1, 3)) / w,
                     (m.Get(2, 0) * nx + m.Get(2, 1) * ny + m.Get(2, 2) * nz + m.Get(2, 3)) / w);
    const Vector3f origin = cameraToWorld.GetPosition();
    // Camera space looks down its negative z axis, so the forward direction is the negated axis.
    const Vector3f forward = -cameraToWorld.GetAxisZ();
    const Vector3f offset = p - origin;
    const float along = Dot(offset, forward);
    // A point level with the camera has no depth along the view, and the perspective branch below
    // would divide by it.
    if (std::fabs(along) < 0.000001f)
        return false;
    // The inverse of an orthographic matrix keeps 0, 0, 0, 1 as its last row. A perspective one
    // does not, which tells the two cases apart without asking the camera.
    const bool affine = m.Get(3, 0) == 0.0f && m.Get(3, 1) == 0.0f && m.Get(3, 2) == 0.0f && m.Get(3, 3) == 1.0f;
    // Perspective rays meet at the origin, so the offset is scaled; orthographic rays are
    // parallel, so the point slides along forward. If the point lies 50 deep and 10 is wanted, the
    // first multiplies the offset by 0.2 and the second moves back by 40.
    if (!affine)
        out = origin + offset * (screen.z / along);
    else
        out = p - forward * (along - screen.z);
    return true;
}

// The reverse of CameraUnProject: x and y come out in pixels and z as the distance along the view
// direction, not as a depth-buffer value. A point behind a perspective camera still succeeds, with
// a negative z, so callers that care must look at its sign.
bool CameraProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip, const Rectf& rect, Vector3f& out)
{
    // The four rows at once, column by column (the matrix is stored by
    // columns), which the compiler turns into whole-vector operations.
    const float* m = worldToClip.GetPtr();
    float clip[4];
    for (int row = 0; row < 4; ++row)
        clip[row] = m[row] * p.x + m[4 + row] * p.y + m[8 + row] * p.z + m[12 + row];
    const float cx = clip[0];
    const float cy = clip[1];
    const float w = clip[3];
    // A point in the plane through a perspective camera's eye has w near 0 and no screen position.
    if (std::fabs(w) <= kCameraDivisionEpsilon)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    const Vector3f origin = cameraToWorld.GetPosition();
    const Vector3f forward = -cameraToWorld.GetAxisZ();
    out = Vector3f(rect.x + (cx / w + 1.0f) * rect.width * 0.5f, rect.y + (cy / w + 1.0f) * rect.height * 0.5f, Dot(p - origin, forward));
    return true;
}

// Equal bit for bit, compared in 8-byte words without a branch per word.
template <class T> bool CameraSameBits(const T& a, const T& b)
{
    // The loop steps by 8 bytes, so a size with a remainder would read past the end of the object.
    static_assert(sizeof(T) % sizeof(uint64_t) == 0);
    uint64_t difference = 0;
    for (size_t i = 0; i < sizeof(T); i += sizeof(uint64_t))
    {
        uint64_t wordA;
        uint64_t wordB;
        std::memcpy(&wordA, reinterpret_cast<const char*>(&a) + i, sizeof(uint64_t));
        std::memcpy(&wordB, reinterpret_cast<const char*>(&b) + i, sizeof(uint64_t));
        difference |= wordA ^ wordB;
    }
    return difference == 0;
}

// The size of the main display's back buffer.
Camera::TargetSize CameraScreenSize()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // Without a screen manager a fixed headless size stands in, so the aspect and pixel rect can
    // still be computed.
    if (screen == nullptr)
        return {ScreenManager::kHeadlessWidth, ScreenManager::kHeadlessHeight};
    return {screen->GetWidth(), screen->GetHeight()};
}

// The axis coordinate in the rect's span; 0 where the span is empty.
float CameraToViewportAxis(float value, float origin, float span)
{
    return span != 0.0f ? (value - origin) / span : 0.0f;
}

// Gives -1 for a missing behaviour or one without a game object, which places such filters ahead
// of those with a real component index in AddImageFilter.
int32_t CameraComponentIndex(const Behaviour* behaviour)
{
    const GameObject* gameObject = behaviour != nullptr ? behaviour->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->GetComponentIndex(behaviour) : -1;
}

void RemoveCameraImageFilter(std::vector<ImageFilter>& list, const ImageFilter& filter)
{
    list.erase(std::remove(list.begin(), list.end(), filter), list.end());
}
} // namespace

KORVA_IMPLEMENT_OBJECT_CLASS(Camera)

Camera::Camera(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_FieldOfView(60.0f), m_TargetColorBuffers{}, m_TargetBufferCount(1),
      m_TargetDepthBuffer(nullptr), m_TargetBufferOwners{}, m_TargetDisplay(0), m_TargetEye(3), m_ClearFlags(1), m_EventMask(0xFFFFFFFFu),
      m_Depth(0.0f), m_Velocity(0.0f, 0.0f, 0.0f), m_LastPosition(0.0f, 0.0f, 0.0f), m_OrthographicSize(5.0f), m_NearClip(0.3f),
      m_FarClip(1000.0f), m_RenderingPath(-1), m_LayerCullDistances{}, m_Aspect(1.0f), m_OpaqueSortMode(0), m_TransparencySortMode(0),
      m_DepthTextureMode(0), m_DirtyWorldToCamera(true), m_DirtyProjection(true), m_DirtyWorldToClip(true), m_DirtySkyboxProjection(true),
      m_ImplicitWorldToCamera(true), m_ImplicitProjection(true), m_ImplicitSkyboxProjection(true), m_ImplicitCullingMatrix(true),
      m_ImplicitAspect(true), m_Orthographic(false), m_OcclusionCulling(true), m_LayerCullSpherical(false), m_HDR(false), m_UsingHDR(false),
      m_ClearStencilAfterLighting(false), m_StereoSeparation(0.022f), m_StereoConvergence(10.0f), m_StereoMirrorMode(false),
      m_CameraType(1), m_IsRendering(false), m_IsCulling(false), m_RenderLoop(KORVA_NEW(CameraRenderLoop, label)),
      m_ShadowCache(CameraShadowMapCache::Create()), m_IntermediateRenderers(KORVA_NEW(IntermediateRenderers, label)),
      m_CurrentRenderTarget(nullptr), m_DepthTexture(nullptr), m_DepthNormalsTexture(nullptr), m_PostRenderCallbacks(label)
{
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    // The identity matrices are placeholders. The dirty flags start out set, so the first getter
    // replaces the view, projection and combined matrices.
    m_WorldToCameraMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldToClipMatrix.SetIdentity();
    m_SkyboxProjectionMatrix.SetIdentity();
    m_CullingMatrix.SetIdentity();
    m_PreviousViewProjectionMatrix.SetIdentity();
    ResetToDefaults();
}

// The command buffers exist only if GetCommandBuffers was called, and they go back through the
// hooks that created them. The render loop and the intermediate renderers are freed with the label
// they were allocated under.
Camera::~Camera()
{
    if (m_CommandBuffers != nullptr)
        GetCameraRendererHooks().DestroyCommandBuffers(m_CommandBuffers);
    KORVA_DELETE(m_IntermediateRenderers, GetMemoryLabel());
    KORVA_DELETE(m_RenderLoop, GetMemoryLabel());
    CameraShadowMapCache::Destroy(m_ShadowCache);
}

void Camera::InitializeClass()
{
    // Data saved under the old field name still loads into the orthographic flag.
    RegisterFieldRename("Camera", "is ortho graphic", "orthographic");
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<Camera>::Get());
    // Without this callback a moved transform would leave the old view matrix in use.
    GetMessageHandler().RegisterMessageCallback(GetClassRecordStatic(), kOnTransformChanged, &OnCameraTransformChanged, &PseudoTypes::Int);
}

void Camera::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

// Resets the fields but none of the implicit flags, so a matrix set by hand stays in force
// afterwards. The constructor calls this too, which means a default changed here has to agree with
// its initializer list.
void Camera::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_Depth = 0.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_RenderingPath = -1;
    m_Aspect = 1.0f;
    m_Orthographic = false;
    m_HDR = false;
    m_OpaqueSortMode = 0;
    m_TransparencySortMode = 0;
    m_OrthographicSize = 5.0f;
    m_FieldOfView = 60.0f;
    m_ClearFlags = 1;
    SetAllMatricesDirty();
    m_TargetDisplay = 0;
    m_TargetEye = 3;
}

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, -1, 3);
    // The near plane is corrected first because the far limit is measured from it: a perspective
    // camera with near and far both 0 ends up with 0.01 and 0.02. An orthographic camera may keep
    // a zero or negative near plane.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    RenderManager* manager = GetRenderManagerPtr();
    // A camera that is already registered is taken out and added again, so that whatever the
    // manager works out on adding rests on the loaded values.
    if ((mode & 1) == 0 && IsAddedToManager() && manager != nullptr)
    {
        manager->RemoveCamera(*this);
        manager->AddCamera(*this);
    }
    if ((mode & 4) != 0)
    {
        if (GameObject* gameObject = GetGameObjectPtr())
        {
            for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
            {
                Korva::Component* component = gameObject->GetComponentAtIndex(i);
                // The cast relies on the IsScriptBehaviour test just before it.
                if (component != nullptr && component->IsScriptBehaviour() && component->GetEnabled())
                    static_cast<MonoBehaviour*>(component)->AddImageEffect();
            }
        }
    }
    // Loading writes the fields without their setters, so nothing has marked the matrices yet.
    SetAllMatricesDirty();
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::AddToManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->AddCamera(*this);
    // The aspect comes before the previous view-projection matrix at the end, which is computed
    // from the projection and would otherwise keep an outdated aspect.
    if (m_ImplicitAspect)
        ResetAspect();
    // Starting from the current position with no velocity keeps the first UpdateVelocity from
    // reporting a jump from wherever the camera was last active.
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    ResetPreviousViewProjectionMatrix();
}

void Camera::RemoveFromManager()
{
    ClearIntermediateRenderers(0);
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCamera(*this);
}

// Gives back what one rendering borrowed. The pointers are cleared even when there is no pool, so
// a second call, such as the one from CleanupBeforeDestroy, does not release the same texture
// twice.
void Camera::AfterRender(const CullResults* /*results*/)
{
    // Command buffers finish their frame here once they exist.
    m_RenderLoop->EndRender();
    if (RenderTexturePool* pool = GetRenderTexturePool())
    {
        if (m_DepthTexture != nullptr)
            pool->ReleaseTempBuffer(m_DepthTexture);
        if (m_DepthNormalsTexture != nullptr)
            pool->ReleaseTempBuffer(m_DepthNormalsTexture);
    }
    m_DepthTexture = nullptr;
    m_DepthNormalsTexture = nullptr;
    CameraShadowMapCache::ReleaseAll(*m_ShadowCache);
}

void Camera::CleanupBeforeDestroy()
{
    // Only a target that is loaded holds surfaces; a camera going during a
    // load or an unload must not read its target from disk.
    if (Object* texture = Object::IDToPointer(m_TargetTexture.GetInstanceID()))
        GetTextureServices().RenderTextureRelease(*texture);
    // The camera may go while it still holds pooled depth textures or shadow maps, so the
    // end-of-render release runs once more here.
    AfterRender(nullptr);
    GetCameraRendererHooks().ForgetCamera(*this);
    LODGroupManager::RemoveCameraFromAllManagers(this);
    Super::CleanupBeforeDestroy();
}

// ---- Matrices ---------------------------------------------------------------------------

void Camera::SetAllMatricesDirty()
{
    m_DirtyWorldToCamera = true;
    m_DirtyProjection = true;
    m_DirtyWorldToClip = true;
    m_DirtySkyboxProjection = true;
}

// The combined matrix and the skybox projection are built from the same fields, so they go with
// the projection. The view matrix is untouched.
void Camera::SetProjectionDirty()
{
    m_DirtyProjection = true;
    m_DirtyWorldToClip = true;
    m_DirtySkyboxProjection = true;
}

void Camera::SetWorldToCameraDirty()
{
    m_DirtyWorldToCamera = true;
    m_DirtyWorldToClip = true;
}

void Camera::UpdateWorldToCameraMatrix()
{
    const GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    // Without a transform the last matrix stays and so does the dirty flag, so the update is tried
    // again once there is one.
    if (transform == nullptr)
        return;
    // A transform faces along its positive z and camera space along negative z. A point 5 units
    // ahead is (0, 0, 5) locally and becomes (0, 0, -5) here. The unscaled matrix keeps the scale
    // of the object and its parents out of the view.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Matrix4x4f worldToLocal = transform->GetWorldToLocalMatrixNoScale();
    MultiplyMatrices4x4(&flip, &worldToLocal, &m_WorldToCameraMatrix);
    m_DirtyWorldToCamera = false;
    // The inverse is not computed yet, just marked, since many callers need the forward matrix
    // alone.
    m_CameraToWorldStale = true;
}

// From here on the transform no longer drives the view. Its change callback still sets the dirty
// flag, but that flag counts only together with the implicit one.
void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCamera = false;
    m_DirtyWorldToClip = true;
    m_CameraToWorldStale = true;
}

void Camera::UpdateCameraToWorldMatrix()
{
    InvertMatrix4x4_Full(m_WorldToCameraMatrix, m_CameraToWorldMatrix);
    m_CameraToWorldStale = false;
}

Matrix4x4f Camera::CalculateProjectionMatrix(float nearPlane, float farPlane, float fieldOfView, float aspect) const
{
    Matrix4x4f projection;
    // The orthographic branch takes its extents from the fields and ignores the fieldOfView and
    // aspect arguments. A size of 5 with an aspect of 1.6 covers 16 x 10 units, as the size is
    // half the height.
    if (m_Orthographic)
        projection.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize, m_OrthographicSize,
                            nearPlane, farPlane);
    else
        projection.SetPerspective(fieldOfView, aspect, nearPlane, farPlane);
    return projection;
}

const Matrix4x4f& Camera::GetProjectionMatrix()
{
    // A projection set by hand is returned as it is. The dirty flag may stay set meanwhile without
    // effect.
    if (m_DirtyProjection && m_ImplicitProjection)
    {
        m_ProjectionMatrix = CalculateProjectionMatrix(m_NearClip, m_FarClip, m_FieldOfView, GetAspect());
        m_DirtyProjection = false;
    }
    return m_ProjectionMatrix;
}

// With an oblique matrix the skybox projection keeps its earlier state, so if it was following the
// fields it goes on doing so.
void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjection = false;
    m_DirtyWorldToClip = true;
    // An oblique matrix (a clip plane folded into its third row) would tilt
    // the skybox; only a plain one is taken for it.
    if (matrix.Get(2, 0) == 0.0f && matrix.Get(2, 1) == 0.0f)
    {
        m_SkyboxProjectionMatrix = matrix;
        m_ImplicitSkyboxProjection = false;
    }
}

// Clearing the overrides is not enough: the matrices set by hand are still stored, and marking
// them dirty makes the getters replace them.
void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjection = true;
    m_ImplicitSkyboxProjection = true;
    SetProjectionDirty();
}

void Camera::UpdateWorldToClipMatrix()
{
    // Both factors come through their getters, which rebuild them first where needed. Clip =
    // projection * view, so the view applies to a point first.
    const Matrix4x4f& projection = GetProjectionMatrix();
    const Matrix4x4f& worldToCamera = GetWorldToCameraMatrix();
    MultiplyMatrices4x4(&projection, &worldToCamera, &m_WorldToClipMatrix);
    m_DirtyWorldToClip = false;
    m_ClipToWorldStale = true;
}

void Camera::UpdateClipToWorldMatrix()
{
    InvertMatrix4x4_Full(m_WorldToClipMatrix, m_ClipToWorldMatrix);
    m_ClipToWorldStale = false;
}

const Matrix4x4f& Camera::GetCullingMatrix()
{
    // While implicit, the copy is refreshed on each call, so no dirty flag is needed for it.
    if (m_ImplicitCullingMatrix)
        m_CullingMatrix = GetWorldToClipMatrix();
    return m_CullingMatrix;
}

Matrix4x4f Camera::GetSkyboxProjectionMatrix(float nearDistance)
{
    if (m_ImplicitSkyboxProjection && m_DirtySkyboxProjection)
    {
        m_SkyboxProjectionMatrix = CalculateProjectionMatrix(m_NearClip, m_FarClip, m_FieldOfView, GetAspect());
        m_DirtySkyboxProjection = false;
    }
    // The depth range is adjusted on a copy, so the cached matrix serves later calls with another
    // near distance.
    Matrix4x4f result = m_SkyboxProjectionMatrix;
    result.AdjustDepthRange(m_NearClip, nearDistance, m_FarClip);
    return result;
}

namespace
{
// Off-diagonal entries of the upper-left 3 x 3 block: any non-zero one means
// the planes cannot be read back as a plain frustum's.
bool CameraHasSkewedProjection(const Matrix4x4f& m)
{
    return m.Get(0, 1) != 0.0f || m.Get(0, 2) != 0.0f || m.Get(1, 0) != 0.0f || m.Get(1, 2) != 0.0f || m.Get(2, 0) != 0.0f ||
           m.Get(2, 1) != 0.0f;
}
} // namespace

float Camera::GetProjectionNear()
{
    const Matrix4x4f& m = GetProjectionMatrix();
    // The field is the answer when the matrix was built from it, and also when a skewed matrix has
    // no plain near plane to read.
    if (m_ImplicitProjection || CameraHasSkewedProjection(m))
        return m_NearClip;
    // The near plane is row 3 plus row 2, and its distance is the constant part over the normal's
    // length. For near 1 and far 3 the rows hold (-1, 0) and (-2, -3) in their last two columns:
    // the normal is (0, 0, -3) and the result -(-3) / 3 = 1.
    const Vector3f normal(m.Get(3, 0) + m.Get(2, 0), m.Get(3, 1) + m.Get(2, 1), m.Get(3, 2) + m.Get(2, 2));
    // A matrix without a near plane (all zero, say) keeps the field.
    const float length = Magnitude(normal);
    return length > 0.0f ? -(m.Get(3, 3) + m.Get(2, 3)) / length : m_NearClip;
}

float Camera::GetProjectionFar()
{
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m_ImplicitProjection || CameraHasSkewedProjection(m))
        return m_FarClip;
    // The far plane is row 3 minus row 2. With the same near 1 and far 3 the normal is (0, 0, 1)
    // and the constant 0 + 3, which gives 3.
    const Vector3f normal(m.Get(3, 0) - m.Get(2, 0), m.Get(3, 1) - m.Get(2, 1), m.Get(3, 2) - m.Get(2, 2));
    const float length = Magnitude(normal);
    return length > 0.0f ? (m.Get(3, 3) - m.Get(2, 3)) / length : m_FarClip;
}

// The matrices are copied raw, not through the getters, so an implicit one may be out of date in
// the saved state. That does no harm because RestoreMatrixState marks everything dirty. The
// culling matrix and the aspect are not part of the state.
void Camera::SaveMatrixState(MatrixState& state) const
{
    state.worldToCamera = m_WorldToCameraMatrix;
    state.projection = m_ProjectionMatrix;
    state.skyboxProjection = m_SkyboxProjectionMatrix;
    state.implicitWorldToCamera = m_ImplicitWorldToCamera;
    state.implicitProjection = m_ImplicitProjection;
    state.implicitSkyboxProjection = m_ImplicitSkyboxProjection;
}

void Camera::RestoreMatrixState(const MatrixState& state)
{
    m_WorldToCameraMatrix = state.worldToCamera;
    m_ProjectionMatrix = state.projection;
    m_SkyboxProjectionMatrix = state.skyboxProjection;
    m_ImplicitWorldToCamera = state.implicitWorldToCamera;
    m_ImplicitProjection = state.implicitProjection;
    m_ImplicitSkyboxProjection = state.implicitSkyboxProjection;
    // A view matrix set by hand is never rebuilt, and the rebuild is what normally marks its
    // inverse, so the inverse has to be marked here.
    m_CameraToWorldStale = true;
    SetAllMatricesDirty();
}

void Camera::ResetPreviousViewProjectionMatrix()
{
    // With the previous matrix equal to the current one, the next frame shows no camera motion
    // against an unrelated older view.
    m_PreviousViewProjectionMatrix = GetNonJitteredViewProjection(*this);
}

// ---- Settings ---------------------------------------------------------------------------

void Camera::SetNear(float value)
{
    m_NearClip = value;
    SetProjectionDirty();
}

void Camera::SetFar(float value)
{
    m_FarClip = value;
    SetProjectionDirty();
}

void Camera::SetFov(float value)
{
    m_FieldOfView = value;
    SetProjectionDirty();
}

void Camera::SetOrthographicSize(float value)
{
    m_OrthographicSize = value;
    SetProjectionDirty();
}

void Camera::SetOrthographic(bool value)
{
    m_Orthographic = value;
    SetProjectionDirty();
}

void Camera::SetAspect(float value)
{
    // An aspect set by hand survives changes of the target and of the viewport rect until
    // ResetAspect is called.
    m_Aspect = value;
    m_ImplicitAspect = false;
    SetProjectionDirty();
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    // The cached pixel rect needs no notice here, as it compares the normalized rect whenever it
    // is read.
    m_NormalizedViewPortRect = rect;
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::ResetAspect()
{
    const Rectf rect = GetPixelRect();
    // A 1920 x 1080 rect gives about 1.78. An empty rect gives 1, which avoids a division by zero.
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    SetProjectionDirty();
    // This also ends an aspect set by hand, so callers that want to keep one test the flag first.
    m_ImplicitAspect = true;
}

void Camera::RefreshImplicitAspect()
{
    if (m_ImplicitAspect)
        ResetAspect();
}

// ---- Viewport and validity --------------------------------------------------------------

Camera::TargetSize Camera::GetTargetSize() const
{
    int32_t displayWidth = 0;
    int32_t displayHeight = 0;
    // The order of preference is texture, first colour buffer, another display, main display. The
    // null test comes first so that an unset reference is not resolved.
    Object* texture = m_TargetTexture.IsNull() ? nullptr : GetTargetTexture();
    if (texture != nullptr)
        return {GetTextureServices().RenderTextureGetWidth(*texture), GetTextureServices().RenderTextureGetHeight(*texture)};
    if (m_TargetColorBuffers[0] != nullptr)
        return {m_TargetColorBuffers[0]->width, m_TargetColorBuffers[0]->height};
    // The comma expression fetches the extents in the middle of the condition and then tests them.
    // A display index out of range or a display without a size falls through to the main screen.
    if (m_TargetDisplay != 0 && m_TargetDisplay < GetApplicationShellServices().GetDisplayCount() &&
        (GetApplicationShellServices().GetDisplayRenderingExtents(m_TargetDisplay, displayWidth, displayHeight),
         displayWidth > 0 && displayHeight > 0))
        return {displayWidth, displayHeight};
    return CameraScreenSize();
}

// The cache is checked against its inputs on each read, so a resized window or a reloaded rect is
// picked up without anyone having to invalidate it.
inline const Camera::PixelRectCache& Camera::GetPixelRectCache() const
{
    // The back buffer of the main display, the common case, needs no service.
    TargetSize size;
    if (!m_TargetTexture.IsNull() || m_TargetColorBuffers[0] != nullptr || m_TargetDisplay != 0) [[unlikely]]
        size = GetTargetSize();
    else
        size = CameraScreenSize();
    const PixelRectCache& cache = m_PixelRectCache;
    // The normalized rect is compared bit for bit: a NaN field still matches
    // itself, and the stored form writes the field without the setter.
    if (!CameraSameBits(cache.target, size) || !CameraSameBits(cache.normalizedRect, m_NormalizedViewPortRect)) [[unlikely]]
        return UpdatePixelRectCache(size);
    return cache;
}

const Camera::PixelRectCache& Camera::UpdatePixelRectCache(TargetSize size) const
{
    PixelRectCache& cache = m_PixelRectCache;
    const float width = static_cast<float>(size.width);
    const float height = static_cast<float>(size.height);
    const Rectf& v = m_NormalizedViewPortRect;
    // The rect is clipped to the target edge by edge. On an 800 pixel wide target, x = -0.25 with
    // width 0.5 would span -200 to 200 and becomes x = 0, width 200. A rect wholly outside ends
    // with size 0, never a negative one.
    const float x = std::max(v.x * width, 0.0f);
    const float y = std::max(v.y * height, 0.0f);
    const float right = std::min(v.x * width + v.width * width, width);
    const float top = std::min(v.y * height + v.height * height, height);
    cache.rect = Rectf(x, y, std::max(right - x, 0.0f), std::max(top - y, 0.0f));
    int32_t viewport[4];
    RectfToViewport(cache.rect, viewport);
    cache.rectInt.x = viewport[0];
    cache.rectInt.y = viewport[1];
    cache.rectInt.width = viewport[2];
    cache.rectInt.height = viewport[3];
    // The whole-pixel viewport is also kept as floats, because the screen conversions use it in
    // every call and would otherwise convert it each time.
    cache.rectIntAsFloats = Rectf(static_cast<float>(viewport[0]), static_cast<float>(viewport[1]), static_cast<float>(viewport[2]),
                                  static_cast<float>(viewport[3]));
    cache.target = size;
    cache.normalizedRect = m_NormalizedViewPortRect;
    return cache;
}

Rectf Camera::GetPixelRect() const
{
    return GetPixelRectCache().rect;
}

RectInt Camera::GetPixelRectInt() const
{
    return GetPixelRectCache().rectInt;
}

bool Camera::IsValidToRender() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    if (v.width <= 0.00001f || v.height <= 0.00001f)
        return false;
    // Rejects a viewport that lies entirely beyond one edge of the target, where nothing could be
    // drawn.
    if (v.x >= 1.0f || v.x + v.width <= 0.0f || v.y >= 1.0f || v.y + v.height <= 0.0f)
        return false;
    if (m_FarClip <= m_NearClip)
        return false;
    // The sign of the orthographic size is free, but a size near 0 would make the projection
    // singular. Perspective needs a near plane in front of the eye as well.
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 0.000001f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 0.000001f;
}

// ---- Targets ----------------------------------------------------------------------------

Object* Camera::GetTargetTexture() const
{
    return m_TargetTexture;
}

// A null texture means the back buffer. Without a graphics device both surfaces stay null, and the
// size then comes from the display.
void Camera::SetTargetTexture(Object* texture)
{
    RenderSurfaceHandle color = nullptr;
    RenderSurfaceHandle depth = nullptr;
    if (texture != nullptr)
    {
        color = GetTextureServices().RenderTextureGetColorSurface(*texture);
        depth = GetTextureServices().RenderTextureGetDepthSurface(*texture);
    }
    else if (IsGfxDevice())
    {
        color = GetGfxDevice().GetBackBufferColorSurface();
        depth = GetGfxDevice().GetBackBufferDepthSurface();
    }
    SetTargetBuffers(texture, 1, &color, depth, &texture);
}

void Camera::SetTargetBuffers(Object* texture, int32_t count, RenderSurfaceHandle const* colorSurfaces, RenderSurfaceHandle depthSurface,
                              Object* const* owners)
{
    if (count < 1 || count > kMaxTargetBuffers)
    {
        ErrorStringObject("Camera.SetTargetBuffers: the number of colour buffers must be 1 to 8", GetInstanceID());
        return;
    }
    const InstanceID textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    // Setting the same target again returns early and spares the aspect and manager work. A
    // texture is recognized by its ID alone; without one, the count and each surface have to
    // match.
    if (textureID == m_TargetTexture.GetInstanceID())
    {
        bool unchanged = texture != nullptr || (count == m_TargetBufferCount && depthSurface == m_TargetDepthBuffer);
        for (int32_t i = 0; unchanged && texture == nullptr && i < count; ++i)
            unchanged = colorSurfaces[i] == m_TargetColorBuffers[i];
        if (unchanged)
            return;
    }
    // Taken before the fields change, since the answer depends on them.
    const bool wasScreen = RendersToScreen();
    m_TargetTexture = PPtr<Object>(textureID);
    for (int32_t i = 0; i < kMaxTargetBuffers; ++i)
    {
        // Slots past the count are cleared, so no surface of an earlier, longer list stays
        // referenced.
        m_TargetColorBuffers[i] = i < count ? colorSurfaces[i] : nullptr;
        m_TargetBufferOwners[i] = i < count && owners != nullptr ? owners[i] : nullptr;
    }
    m_TargetBufferCount = count;
    m_TargetDepthBuffer = depthSurface;
    if (m_ImplicitAspect)
        ResetAspect();

    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return;
    // Asked before the camera is removed from the manager, which may change who is current.
    const bool wasCurrent = manager->GetCurrentCamera() == this;
    if (IsAddedToManager())
    {
        manager->RemoveCamera(*this);
        manager->AddCamera(*this);
    }
    // The camera is made current again only when it moves from one offscreen target to another.
    if (wasCurrent && !wasScreen && (texture != nullptr || m_TargetBufferOwners[0] != nullptr))
        manager->SetCurrentCamera(this);
}

void Camera::OnTargetTextureReleased(Object& texture)
{
    // Compared by ID, so the reference need not be resolved while the texture is being released.
    if (texture.GetInstanceID() != m_TargetTexture.GetInstanceID())
        return;
    SetTargetTexture(nullptr);
    ErrorStringObject("Releasing render texture that is set as Camera.targetTexture!", GetInstanceID());
}

void Camera::OnRenderBuffersReleased(RenderSurfaceHandle surface, Object* texture)
{
    // A null surface matches nothing; otherwise unused null slots would count as hits.
    bool isBuffer = surface != nullptr && surface == m_TargetDepthBuffer;
    for (int32_t i = 0; surface != nullptr && i < m_TargetBufferCount; ++i)
        isBuffer = isBuffer || m_TargetColorBuffers[i] == surface;
    const bool isTexture = texture != nullptr && texture->GetInstanceID() == m_TargetTexture.GetInstanceID();
    if (!isBuffer && !isTexture)
        return;
    // All slots are dropped, even if just one surface was released, so the camera never keeps a
    // partial set. The texture reference itself stays, unlike in OnTargetTextureReleased.
    std::fill(std::begin(m_TargetColorBuffers), std::end(m_TargetColorBuffers), nullptr);
    std::fill(std::begin(m_TargetBufferOwners), std::end(m_TargetBufferOwners), nullptr);
    m_TargetBufferCount = 1;
    m_TargetDepthBuffer = nullptr;
    if (isBuffer && m_TargetTexture.IsNull())
        ErrorStringObject("Releasing render texture whose render buffer is set as Camera's target buffer with Camera.SetTargetBuffers!",
                          GetInstanceID());
}

// ---- Conversions ------------------------------------------------------------------------

Ray Camera::ScreenPointToRay(const Vector2f& screenPoint)
{
    const Rectf rect = GetPixelRectCache().rectIntAsFloats;
    const Matrix4x4f& clipToWorld = GetClipToWorldMatrix();
    const Matrix4x4f& cameraToWorld = GetCameraToWorldMatrix();
    // Returned when a point cannot be unprojected, as with an empty viewport: a ray from the
    // camera's position along world z.
    const Ray failed(GetPosition(), Vector3f(0.0f, 0.0f, 1.0f));

    Vector3f nearPoint;
    if (!CameraUnProject(Vector3f(screenPoint.x, screenPoint.y, m_NearClip), clipToWorld, cameraToWorld, rect, nearPoint))
        return failed;
    // Orthographic rays all run along the view axis, so one point is enough. For perspective a
    // second point, 1000 units deeper under the same pixel, gives the direction. In both cases the
    // ray starts on the near plane, not at the camera.
    if (m_Orthographic)
        return Ray(nearPoint, -Normalize(cameraToWorld.GetAxisZ()));
    Vector3f farPoint;
    if (!CameraUnProject(Vector3f(screenPoint.x, screenPoint.y, m_NearClip + 1000.0f), clipToWorld, cameraToWorld, rect, farPoint))
        return failed;
    return Ray(nearPoint, Normalize(farPoint - nearPoint));
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& worldPoint, bool* succeeded)
{
    // One test for the common case, nothing to recompute, instead of one per getter.
    if (m_DirtyWorldToClip | m_CameraToWorldStale | (m_DirtyWorldToCamera & m_ImplicitWorldToCamera)) [[unlikely]]
    {
        // The combined matrix goes first: rebuilding it may rebuild the view matrix, which marks
        // the inverse fetched next as stale. Afterwards the members can be read directly.
        GetWorldToClipMatrix();
        GetCameraToWorldMatrix();
    }
    Vector3f screen;
    const bool projected =
        CameraProject(worldPoint, m_CameraToWorldMatrix, m_WorldToClipMatrix, GetPixelRectCache().rectIntAsFloats, screen);
    if (succeeded != nullptr)
        *succeeded = projected;
    return screen;
}

// The z of the screen point is a distance in world units from the camera along its view. A point
// that cannot be unprojected gives (0, 0, 0), with no other sign of the failure.
Vector3f Camera::ScreenToWorldPoint(const Vector3f& screenPoint)
{
    Vector3f world;
    CameraUnProject(screenPoint, GetClipToWorldMatrix(), GetCameraToWorldMatrix(), GetPixelRectCache().rectIntAsFloats, world);
    return world;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& worldPoint)
{
    const Vector3f screen = WorldToScreenPoint(worldPoint);
    const Rectf r = GetPixelRect();
    return Vector3f(CameraToViewportAxis(screen.x, r.x, r.width), CameraToViewportAxis(screen.y, r.y, r.height), screen.z);
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& screenPoint) const
{
    const Rectf r = GetPixelRect();
    // With a rect starting at 100 and 400 wide, a screen x of 300 gives (300 - 100) / 400 = 0.5.
    // The depth passes through unchanged.
    return Vector3f(CameraToViewportAxis(screenPoint.x, r.x, r.width), CameraToViewportAxis(screenPoint.y, r.y, r.height), screenPoint.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& viewportPoint)
{
    const Rectf r = GetPixelRect();
    return ScreenToWorldPoint(Vector3f(r.x + viewportPoint.x * r.width, r.y + viewportPoint.y * r.height, viewportPoint.z));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& viewportPoint)
{
    Matrix4x4f p;
    // Inverting the projection alone leaves the point in camera space. The inverse is not cached,
    // so each call pays for it.
    InvertMatrix4x4_Full(GetProjectionMatrix(), p);
    const float nx = 2.0f * viewportPoint.x - 1.0f;
    const float ny = 2.0f * viewportPoint.y - 1.0f;
    const float nz = 2.0f * ((viewportPoint.z - m_NearClip) / m_FarClip) - 1.0f;
    const float w = p.Get(3, 0) * nx + p.Get(3, 1) * ny + p.Get(3, 2) * nz + p.Get(3, 3);
    if (std::fabs(w) <= kCameraDivisionEpsilon)
        return Vector3f(0.0f, 0.0f, viewportPoint.z);
    const float x = p.Get(0, 0) * nx + p.Get(0, 1) * ny + p.Get(0, 2) * nz + p.Get(0, 3);
    const float y = p.Get(1, 0) * nx + p.Get(1, 1) * ny + p.Get(1, 2) * nz + p.Get(1, 3);
    return Vector3f(x / w, y / w, viewportPoint.z);
}

// ---- Rendering --------------------------------------------------------------------------

Vector3f Camera::GetPosition() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    // A camera without a transform counts as standing at the origin.
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

float Camera::GetShadowDistance() const
{
    // Shadows beyond the far plane could not be seen, so the nearer limit wins: far 1000 with a
    // quality distance of 20 gives 20.
    return std::min(m_FarClip, GetQualityServices().GetCurrentQualityLevel().shadowDistance);
}

void Camera::UpdateVelocity()
{
    const TimeManager* time = GetTimeManager();
    const Vector3f position = GetPosition();
    // Moving 0.5 units in a frame of 0.02 s gives 25 units per second. The last position is
    // overwritten at once, so a second call in the same frame would report no velocity.
    m_Velocity = (position - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    m_LastPosition = position;
}

void Camera::AddImageFilter(const ImageFilter& filter)
{
    // Removing first means a filter added twice is held once and moves to its proper place.
    RemoveImageFilter(filter);
    std::vector<ImageFilter>& list = filter.afterOpaque ? m_RenderLoop->afterOpaqueFilters : m_RenderLoop->afterEverythingFilters;
    const int32_t index = CameraComponentIndex(filter.behaviour);
    size_t position = 0;
    // Filters run in the order of their components on the game object. The new one goes after the
    // last entry whose index is not greater: among indices 1, 3, 5 a new 3 is inserted at position
    // 2, behind the equal one.
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (CameraComponentIndex(list[i].behaviour) <= index)
            position = i + 1;
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(position), filter);
}

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
    // Both lists are searched, so the caller need not know which stage holds the filter; one that
    // is in neither is ignored.
    RemoveCameraImageFilter(m_RenderLoop->afterOpaqueFilters, filter);
    RemoveCameraImageFilter(m_RenderLoop->afterEverythingFilters, filter);
}

void Camera::ExecuteCommandBuffers(int32_t cameraEvent)
{
    // Reads the member directly and not through GetCommandBuffers, which would create an empty
    // list for each camera that renders.
    if (m_CommandBuffers != nullptr)
        GetCameraRendererHooks().ExecuteCommandBuffers(*this, *m_CommandBuffers, cameraEvent);
}

CommandBufferList* Camera::GetCommandBuffers()
{
    // Created on first request and owned by the camera from then on; the destructor hands the list
    // back to the hooks.
    if (m_CommandBuffers == nullptr)
        m_CommandBuffers = GetCameraRendererHooks().CreateCommandBuffers();
    return m_CommandBuffers;
}
