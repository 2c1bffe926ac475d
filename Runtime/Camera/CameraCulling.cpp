/*
 * Turns a camera's settings into culling input and runs the whole cull for that camera.
 * Camera::Cull only adds flags and hands over to Camera::CustomCull, which fires the pre-cull
 * events, fills the SceneCullingParameters held inside CullResults, starts the scene, light and
 * shadow work, and then waits on fences before telling listeners what became visible. The plane
 * helpers serve both the scene parameters and the shadow data, so the two agree on near, far and
 * the base distance that layer distances are added to. The scene parameters hold raw pointers into
 * the renderer scene and the results, so both must stay put until the fences are synced.
 */
#include "Runtime/Camera/CameraCulling.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRendererHooks.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Lights/LightCulling.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Meshes/LODGroupManager.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Time/TimeManager.h"

namespace
{
// Adds or subtracts one matrix row to or from the fourth, which gives the plane where clip w +
// sign * coordinate is zero. Points with Dot(normal, p) + distance >= 0 are inside. With an
// identity matrix, row 0 and sign +1 the result is normal (1, 0, 0) and distance 1, so x >= -1 is
// kept.
Plane CameraCullingPlaneFromRows(const Matrix4x4f& m, int row, float sign)
{
    Plane plane;
    plane.normal = Vector3f(m.Get(3, 0) + sign * m.Get(row, 0), m.Get(3, 1) + sign * m.Get(row, 1), m.Get(3, 2) + sign * m.Get(row, 2));
    plane.distance = m.Get(3, 3) + sign * m.Get(row, 3);
    const float length = Magnitude(plane.normal);
    // A degenerate matrix can give a zero normal; it is left as it is rather than divided by zero.
    // Otherwise the distance is scaled by the same length as the normal, or the plane would move.
    if (length > 0.0f)
    {
        plane.normal = plane.normal / length;
        plane.distance /= length;
    }
    return plane;
}

} // namespace

// Does nothing when the method is null or the camera has no managed wrapper, so callers need not
// test for scripting first.
void FireCameraScriptEvent(Camera& camera, ScriptingMethodPtr method)
{
    if (method.IsNull())
        return;
    ScriptingObjectPtr wrapper = ScriptingWrapperFor(&camera);
    if (wrapper == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(wrapper);
    invocation.SetInstanceID(camera.GetInstanceID());
    // The exception is received in a local and the function returns void, so the caller is not
    // told whether the handler threw.
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

namespace
{
// Does the perspective divide by hand. The matrix is column-major, so elements 3, 7, 11 and 15
// form the fourth row, which yields w. When w is zero the point is returned undivided.
Vector3f CameraCullingClipToWorld(const Matrix4x4f& clipToWorld, float x, float y, float z)
{
    const float* m = clipToWorld.GetPtr();
    const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
    const Vector3f p = clipToWorld.MultiplyPoint3(Vector3f(x, y, z));
    return w != 0.0f ? p / w : p;
}

// True when extending the rays from the camera through the near corners does
// not reach the far corners: an oblique or otherwise custom projection.
bool IsNotPlainFrustum(const Matrix4x4f& clipToWorld, const Vector3f& position, float projectionNear, float projectionFar)
{
    // Seen from the camera, a far corner of a plain frustum lies far / near times as far away as
    // its near corner: with near 0.5 and far 100 the ratio is 200. A near distance of zero gives
    // ratio 0, which puts the prediction at the camera position.
    const float ratio = projectionNear != 0.0f ? projectionFar / projectionNear : 0.0f;
    const float corners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}};
    for (const auto& corner : corners)
    {
        const Vector3f nearCorner = CameraCullingClipToWorld(clipToWorld, corner[0], corner[1], -1.0f);
        const Vector3f farCorner = CameraCullingClipToWorld(clipToWorld, corner[0], corner[1], 1.0f);
        const Vector3f predicted = position + (nearCorner - position) * ratio;
        // Both sides are squared, so 0.01 allows a miss of a tenth of the near-to-far edge: on an
        // edge 100 units long, anything beyond 10 units counts as custom.
        if (SqrMagnitude(predicted - farCorner) > 0.01f * SqrMagnitude(farCorner - nearCorner))
            return true;
    }
    return false;
}

// One visibility record per LOD manager handle; a free handle gets empty arrays.
void UpdateCameraLODVisibility(const Camera& camera, const LODParameters& parameters, dynamic_array<LODVisibilityArray>& visibility)
{
    dynamic_array<LODGroupManager*> managers(MemLabel::TempAlloc);
    LODGroupManager::CollectForCamera(&camera, managers, 0);
    const TimeManager* time = GetTimeManager();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    visibility.clear();
    // The array keeps one slot per manager, null ones included, so that a slot's index still
    // equals the manager's handle.
    visibility.resize_initialized(managers.size(), LODVisibilityArray{});
    for (size_t i = 0; i < managers.size(); ++i)
    {
        if (managers[i] == nullptr)
            continue;
        const CameraLODResult result = managers[i]->UpdateCameraLODs(parameters, &camera, deltaTime);
        // This camera was just updated, so its arrays outlive the release.
        managers[i]->ReleaseStaleCameras();
        visibility[i] = LODVisibilityArray{result.masks, result.fades, result.groupCount};
    }
}

// Calls the callbacks once per renderer type with the whole list, and skips types with nothing to
// render. The lists must be complete, so CustomCull calls this after syncing the post-cull filter.
void InvokeWillRenderArrays(Camera& camera, CullResults& results)
{
    const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
    for (int32_t t = 0; t < kRendererTypeCount; ++t)
    {
        const dynamic_array<BaseRenderer*>& list = results.willRenderRenderers[t];
        if (!list.empty())
            GetWillRenderCallbacks(t).Invoke(list.data(), int32_t(list.size()), camera, worldToCamera);
    }
}
} // namespace

// Rows 0, 1 and 2 are clip x, y and z; the plus sign gives the lower side and the minus sign the
// upper. Taking near as w + z assumes clip depth runs from -w to w.
void ExtractCullingPlanes(const Matrix4x4f& m, Plane planes[6])
{
    planes[0] = CameraCullingPlaneFromRows(m, 0, 1.0f);
    planes[1] = CameraCullingPlaneFromRows(m, 0, -1.0f);
    planes[2] = CameraCullingPlaneFromRows(m, 1, 1.0f);
    planes[3] = CameraCullingPlaneFromRows(m, 1, -1.0f);
    planes[4] = CameraCullingPlaneFromRows(m, 2, 1.0f);
    planes[5] = CameraCullingPlaneFromRows(m, 2, -1.0f);
}

// The returned base plus a view distance gives the distance term of a plane that far ahead of the
// camera. For a camera at (0, 0, 10) with Z axis (0, 0, 1), near 1 and far 100, the near distance
// is 9, the far distance 90 and the base -10. A layer distance of 50 then gives 40, which keeps z
// >= -40.
float CalculateCameraCullingPlanes(Camera& camera, Plane planes[6])
{
    ExtractCullingPlanes(camera.GetCullingMatrix(), planes);
    // With an explicit world-to-camera matrix the transform may not match the view, so the planes
    // from the matrix stand and the base is worked back from the far plane.
    if (!camera.IsImplicitWorldToCamera())
        return planes[5].distance - camera.GetFar();
    const Matrix4x4f& cameraToWorld = camera.GetCameraToWorldMatrix();
    const Vector3f origin = cameraToWorld.GetPosition();
    Vector3f z = cameraToWorld.GetAxisZ();
    const float length = Magnitude(z);
    // The axis is normalised because a scaled transform would otherwise stretch near and far. A
    // collapsed axis becomes a zero vector.
    z = length > 0.00001f ? z / length : Vector3f(0.0f, 0.0f, 0.0f);
    const float oz = Dot(origin, z);
    planes[4].normal = -z;
    planes[4].distance = oz - camera.GetNear();
    planes[5].normal = z;
    planes[5].distance = -oz + camera.GetFar();
    return -oz;
}

void SetupCameraCullingParameters(Camera& camera, int32_t renderingPath, int32_t cullingFlags, SceneCullingParameters& parameters)
{
    LODParameters& lod = parameters.lodParameters;
    lod.orthographic = camera.GetOrthographic();
    lod.cameraPosition = camera.GetPosition();
    lod.fieldOfView = camera.GetFov();
    lod.orthoSize = camera.GetOrthographicSize();
    lod.cameraPixelHeight = int32_t(camera.GetPixelRect().height);

    Plane planes[6];
    const float farBase = CalculateCameraCullingPlanes(camera, planes);
    SetCullingPlanes(parameters, planes, 6);
    parameters.cullingMask = camera.GetCullingMask();
    const float* distances = camera.GetLayerCullDistances();
    // The two modes store different things. Spherical mode keeps the raw distances, zeros
    // included; planar mode stores plane distance terms built on the far base, with a zero entry
    // replaced by the camera's far distance.
    if (camera.GetLayerCullSpherical())
    {
        std::copy(distances, distances + 32, parameters.layerCullDistances);
        parameters.layerCullMode = kLayerCullSpherical;
    }
    else
    {
        for (int i = 0; i < 32; ++i)
            parameters.layerCullDistances[i] = farBase + (distances[i] != 0.0f ? distances[i] : camera.GetFar());
        parameters.layerCullMode = kLayerCullPlanar;
    }
    // Scene culling uses the culling matrix, which can differ from the matrix the camera renders
    // with.
    parameters.worldToClip = camera.GetCullingMatrix();
    parameters.position = lod.cameraPosition;
    parameters.isCameraCulling = 1;
    parameters.cullLightsAndShadows = (cullingFlags & kCullLightsAndShadows) != 0 ? 1 : 0;
    parameters.stereo = (cullingFlags & kCullStereo) != 0 ? 1 : 0;
    parameters.renderingPath = renderingPath;
    parameters.cameraType = camera.GetCameraType();
    // No module provides occlusion data, so there is none to hand on.
    parameters.occlusionData = 0;
}

void SetupShadowCullData(Camera& camera, const SceneCullingParameters& parameters, Shader* replacementShader, int32_t replacementTag,
                         ShadowCullData& data)
{
    data.cameraToWorld = camera.GetCameraToWorldMatrix();
    data.worldToClip = camera.GetWorldToClipMatrix();
    data.cullingMatrix = camera.GetCullingMatrix();
    // Starts out equal to the render matrix and is replaced below only for a custom perspective
    // projection.
    data.cullingWorldToClip = data.worldToClip;
    data.clipToWorld = camera.GetClipToWorldMatrix();
    data.position = camera.GetPosition();
    data.projectionNear = camera.GetProjectionNear();
    data.projectionFar = camera.GetProjectionFar();
    // Orthographic cameras skip the test because their corner rays are parallel and do not meet at
    // the camera position.
    if (!camera.GetOrthographic() && IsNotPlainFrustum(data.clipToWorld, data.position, data.projectionNear, data.projectionFar))
    {
        // Rebuilds an ordinary projection from near, far, field of view and aspect. From here
        // clipToWorld is the inverse of cullingWorldToClip and no longer belongs to
        // data.worldToClip.
        const Matrix4x4f projection =
            camera.CalculateProjectionMatrix(camera.GetNear(), camera.GetFar(), camera.GetFov(), camera.GetAspect());
        MultiplyMatrices4x4(&projection, &camera.GetWorldToCameraMatrix(), &data.cullingWorldToClip);
        InvertMatrix4x4_Full(data.cullingWorldToClip, data.clipToWorld);
    }
    data.cullingMask = camera.GetCullingMask();
    // The camera looks down its negative Z axis, hence the sign.
    Vector3f view = -data.cameraToWorld.GetAxisZ();
    const float length = Magnitude(view);
    data.viewDirection = length > 0.00001f ? view / length : Vector3f(0.0f, 0.0f, 0.0f);
    const Rectf rect = camera.GetPixelRect();
    data.pixelWidth = rect.width;
    data.pixelHeight = rect.height;
    data.stereo = parameters.stereo;
    data.orthographic = camera.GetOrthographic() ? 1 : 0;
    data.orthoSize = camera.GetOrthographicSize();
    data.cameraPixelHeight = int32_t(rect.height);
    data.farPlaneBase = CalculateCameraCullingPlanes(camera, data.frustumPlanes);
    std::copy(data.frustumPlanes, data.frustumPlanes + 6, data.shadowCullPlanes);
    data.nearClip = camera.GetNear();
    data.farClip = camera.GetFar();
    // Base plus far is the far plane's distance term again: -10 + 100 = 90 in the case described
    // at CalculateCameraCullingPlanes.
    data.farPlaneDistance = data.farPlaneBase + data.farClip;
    data.fieldOfView = camera.GetFov();
    data.aspect = camera.GetAspect();
    data.shadowProjection = camera.CalculateProjectionMatrix(data.projectionNear, data.projectionFar, data.fieldOfView, data.aspect);
    const QualityLevelSettings& quality = GetQualityServices().GetCurrentQualityLevel();
    // Shadows never reach past the far plane: a quality distance of 150 with far 100 gives 100.
    data.shadowDistance = std::min(camera.GetFar(), quality.shadowDistance);
    data.shadowDistanceOverFar = data.projectionFar != 0.0f ? data.shadowDistance / data.projectionFar : 0.0f;
    std::copy(camera.GetLayerCullDistances(), camera.GetLayerCullDistances() + 32, data.layerCullDistances);
    data.layerCullSpherical = camera.GetLayerCullSpherical() ? 1 : 0;
    data.replacementShader = replacementShader;
    data.replacementTag = replacementTag;
    // Only the address is kept, so the parameters must outlive this data. CustomCull passes the
    // ones stored in the same CullResults.
    data.sceneCullParameters = &parameters;
    CalculateShadowCullingSphere(data, quality.shadowProjection);
}

void Camera::SetLayerCullDistances(const float distances[32])
{
    std::copy(distances, distances + 32, m_LayerCullDistances);
}

// Resolves -1 to the graphics tier's setting, or to 1 without graphics settings. Paths 2 and 3
// then fall back to 1 when the hardware or the projection does not suit them; other values pass
// through unchecked.
int32_t Camera::CalculateRenderingPath()
{
    int32_t path = m_RenderingPath;
    if (path == -1)
    {
        const GraphicsSettings* settings = GetGraphicsSettings();
        path = settings != nullptr ? settings->GetTierSettings(GetGraphicsCaps()->activeTier).renderingPath : 1;
    }
    if (path != 2 && path != 3)
        return path;
    if ((path == 2 && !GetGraphicsCaps()->hasPrePassRenderLoop) || (path == 3 && !GetGraphicsCaps()->hasDeferredShading))
        return 1;
    if (m_Orthographic)
        return 1;
    const Matrix4x4f& projection = GetProjectionMatrix();
    // An x or y term in the third row makes depth vary across the screen, as an oblique near plane
    // does.
    if (projection.Get(2, 0) != 0.0f || projection.Get(2, 1) != 0.0f)
        return 1;
    return path;
}

// Lights and shadows are always added. Occlusion is added when the camera has it on, but a
// caller's own occlusion flag is not removed when it is off.
void Camera::Cull(CullResults& results, int32_t flags)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.cullingFlags = flags | kCullLightsAndShadows | (m_OcclusionCulling ? kCullWithOcclusion : 0);
    CustomCull(parameters, results);
}

void Camera::CustomCull(const CameraCullingParameters& parameters, CullResults& results)
{
    if (m_IsCulling)
    {
        ErrorStringObject("Recursive culling with the same camera is not possible.", GetInstanceID());
        return;
    }
    if (!IsValidToRender())
        return;
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        MessageData data;
        gameObject->SendMessage(kOnPreCull, data);
    }
    FireCameraScriptEvent(*this, GetCommonScriptingClasses().cameraFireOnPreCull);
    // The handlers just run may have disabled the camera or its object, so the object is fetched
    // again and its state tested only now.
    const GameObject* gameObject = GetGameObjectPtr();
    if ((parameters.cullingFlags & kCullEvenWhenDisabled) == 0 &&
        (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !GetEnabled()))
        return;
    // There must be no return between here and the reset at the end, or the camera would refuse
    // every later cull.
    m_IsCulling = true;

    SceneCullingParameters& scene = results.sceneCullParameters;
    SetupCameraCullingParameters(*this, CalculateRenderingPath(), parameters.cullingFlags, scene);
    scene.extensionSingleJob = parameters.extensionSingleJob;
    scene.extensionUserValue = parameters.extensionUserValue;

    if (dynamic_array<CullingGroup*>* groups = GetCullingGroupList())
        CullCullingGroups(*groups, scene, GetInstanceID(), results.useOcclusion != 0, results.occlusionFence);
    // Pending renderers and dirty bounds come before the node lists are built, because the views
    // below take raw pointers and counts from the scene.
    GetCameraRendererHooks().ProcessPendingRenderers(false);
    RendererScene& rendererScene = GetRendererScene();
    rendererScene.UpdateDirtyBounds();
    IntermediateRenderers& global = rendererScene.GetIntermediateRenderers();
    IntermediateRenderers& own = GetIntermediateRenderers();
    scene.nodeLists[kStaticNodeList] =
        CullingNodeListView{rendererScene.GetBounds().data(), rendererScene.GetNodes().data(), rendererScene.GetStaticNodeCount()};
    scene.nodeLists[kDynamicNodeList] =
        CullingNodeListView{rendererScene.GetDynamicBounds(), rendererScene.GetDynamicNodes(), rendererScene.GetDynamicNodeCount()};
    scene.nodeLists[kSceneIntermediateNodeList] = CullingNodeListView{global.bounds.data(), global.nodes.data(), global.nodes.size()};
    scene.nodeLists[kCameraIntermediateNodeList] = CullingNodeListView{own.bounds.data(), own.nodes.data(), own.nodes.size()};
    scene.nodeLists[kExtensionNodeList] = CullingNodeListView{};
    // The output lists are created from the node lists, so all five views, including the empty
    // extension one, must be set first.
    CreateVisibleIndexLists(scene.nodeLists, results.visible);
    scene.outputLists = results.visible;
    UpdateCameraLODVisibility(*this, scene.lodParameters, results.lodVisibility);
    scene.lodVisibility = results.lodVisibility.data();

    if (parameters.replacementShader != nullptr)
    {
        results.replacementShader = parameters.replacementShader;
        results.replacementTag = parameters.replacementTag;
    }
    else
    {
        // Without a shader the caller's tag is ignored and reset, so reused results carry nothing
        // over from an earlier cull.
        results.replacementShader = nullptr;
        results.replacementTag = -1;
    }
    if ((parameters.cullingFlags & kCullLightsAndShadows) != 0)
    {
        // Allocated on first need and filled afresh each time when the results are reused.
        if (results.shadowCullData == nullptr)
            results.shadowCullData = KORVA_NEW(ShadowCullData, MemLabel::TempJobAlloc);
        SetupShadowCullData(*this, scene, results.replacementShader, results.replacementTag, *results.shadowCullData);
    }

    CullSceneRenderers(results.sceneCullingFence, results.occlusionFence, scene, results.visible);
    SchedulePostCullFilter(results);
    if ((parameters.cullingFlags & kCullLightsAndShadows) != 0)
        CullLightsAndShadowCasters(scene, results);
    // The visibility callback reads results.visible, so scene culling must have finished.
    SyncFence(results.sceneCullingFence);
    GetGlobalCallbacks().renderersBecameVisible.Invoke(results.visible, scene.nodeLists);
    // The will-render lists are read next, on this thread, and are complete only once the filter
    // is done.
    SyncFence(results.postCullFilterFence);
    SendWillRenderObjectMessages(results.willRenderObjectRenderers);
    InvokeWillRenderArrays(*this, results);

    results.culled = 1;
    m_IsCulling = false;
}
