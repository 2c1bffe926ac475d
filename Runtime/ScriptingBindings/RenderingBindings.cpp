// Internal calls of KorvaEngine.Camera, Renderer, Graphics, SortingLayer and
// CullingGroup: camera values and conversions, the camera lists, the
// mouse-event ray casts, sorting values, screen drawing and culling-group
// release. The cameras, the render manager and the drawing are the rendering
// modules', reached through CameraServices and MeshServices.

#include <cstddef>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/Lifecycle/ObjectQueries.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/ScriptingBindings/RecordStorage.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Tags/TagManager.h"

struct KorvaEngine_Camera;
struct KorvaEngine_CullingGroup;
struct KorvaEngine_GameObject;
struct KorvaEngine_InternalDrawTextureArguments;
struct KorvaEngine_Ray;
struct KorvaEngine_Rect;
struct KorvaEngine_RenderTexture;
struct KorvaEngine_Renderer;
struct KorvaEngine_Vector3;

namespace
{
// Below this distance a camera ray cast hits nothing.
constexpr float kCameraRaycastMinDistance = 1.1920929e-7f;
// A ray direction of this length or less hits nothing.
constexpr float kCameraRaycastMinDirection = 0.00001f;
// The layer camera ray casts never hit.
constexpr uint32_t kCameraRaycastIgnoredLayerBit = 1u << 2;

constexpr int32_t kCullingGroupFinalizerLogLine = 232;

// KorvaEngine.InternalDrawTextureArguments as the managed side lays it out.
struct DrawTextureArgumentsRecord
{
    Rectf screenRect;
    ScriptingObjectPtr texture;
    Rectf sourceRect;
    int32_t leftBorder;
    int32_t rightBorder;
    int32_t topBorder;
    int32_t bottomBorder;
    ColorRGBA32 color;
    ScriptingObjectPtr material;
    int32_t pass;
};
static_assert(offsetof(DrawTextureArgumentsRecord, texture) == 16 && offsetof(DrawTextureArgumentsRecord, sourceRect) == 24 &&
                  offsetof(DrawTextureArgumentsRecord, color) == 56 && offsetof(DrawTextureArgumentsRecord, material) == 64 &&
                  offsetof(DrawTextureArgumentsRecord, pass) == 72,
              "the managed record's layout");

// The unit ray and the mask of a camera's mouse-event cast; false when the
// cast cannot hit anything.
bool PrepareCameraRaycast(::Camera& camera, KorvaEngine_Ray* rayArgument, float distance, Ray& ray, uint32_t& mask)
{
    if (distance < kCameraRaycastMinDistance)
        return false;
    ray = korva::bindings::ReadValue<Ray>(rayArgument);
    const float length = Magnitude(ray.m_Direction);
    if (!(length > kCameraRaycastMinDirection))
        return false;
    ray.m_Direction = ray.m_Direction / length;
    // The script's layer mask is not consulted: the camera's masks decide.
    CameraServices& services = GetCameraServices();
    mask = services.CameraGetCullingMask(camera) & services.CameraGetEventMask(camera) & ~kCameraRaycastIgnoredLayerBit;
    return true;
}
} // namespace

namespace korva::icalls::KorvaEngine::Camera
{
float get_nearClipPlane(KorvaEngine_Camera* self)
{
    return GetCameraServices().CameraGetNear(bindings::ResolveNativeObject<::Camera>(self));
}

float get_farClipPlane(KorvaEngine_Camera* self)
{
    return GetCameraServices().CameraGetFar(bindings::ResolveNativeObject<::Camera>(self));
}

float get_orthographicSize(KorvaEngine_Camera* self)
{
    return GetCameraServices().CameraGetOrthographicSize(bindings::ResolveNativeObject<::Camera>(self));
}

void set_orthographicSize(KorvaEngine_Camera* self, float value)
{
    GetCameraServices().CameraSetOrthographicSize(bindings::ResolveNativeObject<::Camera>(self), value);
}

float get_depth(KorvaEngine_Camera* self)
{
    return GetCameraServices().CameraGetDepth(bindings::ResolveNativeObject<::Camera>(self));
}

int32_t get_cullingMask(KorvaEngine_Camera* self)
{
    return static_cast<int32_t>(GetCameraServices().CameraGetCullingMask(bindings::ResolveNativeObject<::Camera>(self)));
}

int32_t get_eventMask(KorvaEngine_Camera* self)
{
    return static_cast<int32_t>(GetCameraServices().CameraGetEventMask(bindings::ResolveNativeObject<::Camera>(self)));
}

int32_t get_clearFlags(KorvaEngine_Camera* self)
{
    return GetCameraServices().CameraGetClearFlags(bindings::ResolveNativeObject<::Camera>(self));
}

void INTERNAL_get_pixelRect(KorvaEngine_Camera* self, KorvaEngine_Rect* value)
{
    bindings::WriteValue(value, GetCameraServices().CameraGetPixelRect(bindings::ResolveNativeObject<::Camera>(self)));
}

KorvaEngine_RenderTexture* get_targetTexture(KorvaEngine_Camera* self)
{
    return bindings::WrapperAs<KorvaEngine_RenderTexture>(
        GetCameraServices().CameraGetTargetTexture(bindings::ResolveNativeObject<::Camera>(self)));
}

// z goes through as the camera's conversion leaves it.
void INTERNAL_CALL_ScreenToViewportPoint(KorvaEngine_Camera* self_, KorvaEngine_Vector3* position, KorvaEngine_Vector3* value)
{
    ::Camera& camera = bindings::ResolveNativeObject<::Camera>(self_);
    bindings::WriteValue(value, GetCameraServices().CameraScreenToViewportPoint(camera, bindings::ReadValue<Vector3f>(position)));
}

// Only x and y of the position count.
void INTERNAL_CALL_ScreenPointToRay(KorvaEngine_Camera* self_, KorvaEngine_Vector3* position, KorvaEngine_Ray* value)
{
    ::Camera& camera = bindings::ResolveNativeObject<::Camera>(self_);
    const Vector3f point = bindings::ReadValue<Vector3f>(position);
    bindings::WriteValue(value, GetCameraServices().CameraScreenPointToRay(camera, Vector2f(point.x, point.y)));
}

KorvaEngine_Camera* get_main()
{
    return bindings::WrapperAs<KorvaEngine_Camera>(FindMainCamera());
}

int32_t get_allCamerasCount()
{
    CameraServices& services = GetCameraServices();
    return services.GetOnscreenCameraCount() + services.GetOffscreenCameraCount();
}

// On-screen cameras first, then off-screen ones, the rest of the array null.
int32_t GetAllCameras(TarvicArray* cameras)
{
    RaiseIfNull(cameras);
    CameraServices& services = GetCameraServices();
    const int32_t onscreen = services.GetOnscreenCameraCount();
    const int32_t offscreen = services.GetOffscreenCameraCount();
    const int32_t length = static_cast<int32_t>(GetScriptingArraySize(cameras));
    if (length < onscreen + offscreen)
        RaiseArgumentException("Passed in array to fill with cameras is to small to hold the number of cameras. Use "
                               "Camera.allCamerasCount to get the needed size.");
    for (int32_t i = 0; i < length; ++i)
    {
        ::Object* camera = nullptr;
        if (i < onscreen)
            camera = services.GetOnscreenCamera(i);
        else if (i < onscreen + offscreen)
            camera = services.GetOffscreenCamera(i - onscreen);
        SetScriptingArrayObjectElement(cameras, i, bindings::WrapperOf(camera));
    }
    return onscreen + offscreen;
}

KorvaEngine_GameObject* INTERNAL_CALL_RaycastTry(KorvaEngine_Camera* self_, KorvaEngine_Ray* ray, float distance, int32_t layerMask,
                                                 int32_t queryTriggerInteraction)
{
    (void)layerMask;
    ::Camera& camera = bindings::ResolveNativeObject<::Camera>(self_);
    Ray unitRay;
    uint32_t mask = 0;
    if (!PrepareCameraRaycast(camera, ray, distance, unitRay, mask))
        return nullptr;
    return bindings::WrapperAs<KorvaEngine_GameObject>(
        GetCameraServices().CameraRaycast3D(unitRay, distance, mask, queryTriggerInteraction));
}

KorvaEngine_GameObject* INTERNAL_CALL_RaycastTry2D(KorvaEngine_Camera* self_, KorvaEngine_Ray* ray, float distance, int32_t layerMask)
{
    (void)layerMask;
    ::Camera& camera = bindings::ResolveNativeObject<::Camera>(self_);
    Ray unitRay;
    uint32_t mask = 0;
    if (!PrepareCameraRaycast(camera, ray, distance, unitRay, mask))
        return nullptr;
    return bindings::WrapperAs<KorvaEngine_GameObject>(GetCameraServices().CameraRaycast2D(unitRay, distance, mask));
}
} // namespace korva::icalls::KorvaEngine::Camera

namespace korva::icalls::KorvaEngine::Renderer
{
int32_t get_sortingLayerID(KorvaEngine_Renderer* self)
{
    return GetMeshServices().RendererGetSortingLayerID(bindings::ResolveNativeObject<::Object>(self));
}

// Stored in 16 bits; the sign is kept.
int32_t get_sortingOrder(KorvaEngine_Renderer* self)
{
    return GetMeshServices().RendererGetSortingOrder(bindings::ResolveNativeObject<::Object>(self));
}
} // namespace korva::icalls::KorvaEngine::Renderer

namespace korva::icalls::KorvaEngine::Graphics
{
int32_t Internal_GetMaxDrawMeshInstanceCount()
{
    return 1023;
}

// A null or destroyed texture or material reaches the drawing as none.
void DrawTexture(KorvaEngine_InternalDrawTextureArguments* args)
{
    const DrawTextureArgumentsRecord record = bindings::ReadValue<DrawTextureArgumentsRecord>(args);
    GetCameraServices().DrawGUITexture(record.screenRect, GetCachedPtrFromScriptingWrapper(record.texture), record.sourceRect,
                                       record.leftBorder, record.rightBorder, record.topBorder, record.bottomBorder, record.color,
                                       GetCachedPtrFromScriptingWrapper(record.material), record.pass);
}
} // namespace korva::icalls::KorvaEngine::Graphics

namespace korva::icalls::KorvaEngine::SortingLayer
{
// The layer's place relative to the default layer; 0 for 0 and for an
// identifier no layer has.
int32_t GetLayerValueFromID(int32_t id)
{
    const TagManager* tags = GetTagManagerPtr();
    return tags != nullptr ? tags->GetSortingLayerIndexFromUniqueID(static_cast<uint32_t>(id)) : 0;
}
} // namespace korva::icalls::KorvaEngine::SortingLayer

namespace korva::icalls::KorvaEngine::CullingGroup
{
// A group without native part (never made, or disposed) has nothing to do.
// The field is cleared first, so that nothing can reach the group while it
// goes.
void Dispose(KorvaEngine_CullingGroup* self)
{
    ::CullingGroup* group = bindings::TakeRecord<::CullingGroup>(self);
    if (group == nullptr)
        return;
    GetCameraServices().DestroyCullingGroup(*group);
    KORVA_FREE(MemLabel::Culling, group);
}

// The managed finalizer's call for a group nobody disposed.
void FinalizerFailure(KorvaEngine_CullingGroup* self)
{
    LogMessage("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will likely result in a "
               "crash.",
               0, "", kCullingGroupFinalizerLogLine, kLogModeError);
    Dispose(self);
}
} // namespace korva::icalls::KorvaEngine::CullingGroup
