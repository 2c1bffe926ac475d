#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Camera/Lights/CulledLights.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Meshes/LODGroupManager.h"

class BaseRenderer;
class Shader;
class SharedRendererScene;
struct SceneNode;

// Node indices of one list, sized to the list so that jobs never grow it.
struct IndexList
{
    int32_t* indices = nullptr;
    int32_t size = 0;
    int32_t capacity = 0;
};

// The five node lists, in this order.
enum CullingNodeList : int32_t
{
    kStaticNodeList = 0,
    kDynamicNodeList = 1,
    kSceneIntermediateNodeList = 2,
    kCameraIntermediateNodeList = 3,
    kExtensionNodeList = 4,
    kCullingNodeListCount = 5,
};

struct CullingNodeListView
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    uint64_t count = 0;
};

// One byte per LOD group: bit n shows LOD level n.
struct LODVisibilityArray
{
    const uint8_t* visibility = nullptr;
    // One cross-fade value per group, and how many groups both arrays hold.
    const float* fades = nullptr;
    uint32_t groupCount = 0;
};

enum LayerCullMode : int32_t
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

constexpr int kMaxCullingPlanes = 10;

struct CullingParameters
{
    LODParameters lodParameters;
    Plane planes[kMaxCullingPlanes];
    int32_t planeCount = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;
    float layerCullDistances[32] = {};
    int32_t layerCullMode = kLayerCullNone;
    PackedPlaneGroup groupedPlanes[3];
    int32_t groupedPlaneCount = 0;

    // The source's LOD values, these planes and mask, no layer distances.
    void SetupFromPlanes(const CullingParameters& source, uint32_t mask, const Plane* planes, int32_t count);
};

struct SceneCullingParameters : CullingParameters
{
    Matrix4x4f worldToClip;
    Vector3f position{0.0f, 0.0f, 0.0f};
    CullingNodeListView nodeLists[kCullingNodeListCount];
    const LODVisibilityArray* lodVisibility = nullptr;
    uint8_t isCameraCulling = 0;
    uint8_t cullLightsAndShadows = 0;
    uint8_t stereo = 0;
    int32_t renderingPath = 0;
    int32_t cameraType = 0;
    IndexList* outputLists = nullptr;
    uint64_t occlusionData = 0;
    void* occlusionRemapData = nullptr;
    uint64_t extensionSingleJob = 0;
    uint64_t extensionUserValue = 0;
};

// The camera data that light, shadow and render-loop culling read.
struct ShadowCullData
{
    Matrix4x4f cameraToWorld;
    Matrix4x4f clipToWorld;
    Matrix4x4f cullingWorldToClip;
    Matrix4x4f worldToClip;
    Matrix4x4f eyeWorldToClip[2];
    Matrix4x4f shadowProjection;
    Matrix4x4f cullingMatrix;
    uint32_t cullingMask = 0;
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f viewDirection{0.0f, 0.0f, 0.0f};
    float pixelWidth = 0.0f;
    float pixelHeight = 0.0f;
    uint8_t stereo = 0;
    uint8_t orthographic = 0;
    float orthoSize = 0.0f;
    int32_t cameraPixelHeight = 0;
    float farPlaneBase = 0.0f;
    Plane frustumPlanes[6];
    Plane shadowCullPlanes[6];
    Vector3f shadowCullCenter{0.0f, 0.0f, 0.0f};
    float shadowCullRadius = 0.0f;
    float shadowCullSquareRadius = 0.0f;
    uint8_t useShadowCullSphere = 0;
    float shadowDistance = 0.0f;
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
    float nearClip = 0.0f;
    float farClip = 0.0f;
    float fieldOfView = 0.0f;
    float aspect = 0.0f;
    float farPlaneDistance = 0.0f;
    float shadowDistanceOverFar = 0.0f;
    float layerCullDistances[32] = {};
    uint8_t layerCullSpherical = 0;
    Shader* replacementShader = nullptr;
    int32_t replacementTag = -1;
    const SceneCullingParameters* sceneCullParameters = nullptr;
};

// Centre and radius that bound where shadows are cast for a camera; with
// shadow projection 0 the sphere is unused.
void CalculateShadowCullingSphere(ShadowCullData& data, int32_t shadowProjection);

// The casters of one shadowed light: a list per node list, the fence of the
// jobs that fill them, and the parameters they cull with (the light's caster
// planes, layer cull mode 0). Directional lights keep their negated
// direction beside the parameters. The extension handle stays 0 without
// occlusion.
struct ShadowedLightRecord
{
    int32_t lightIndex = -1;
    IndexList casters[kCullingNodeListCount];
    JobFence casterFence;
    SceneCullingParameters parameters;
    Vector3f negatedLightDirection{0.0f, 0.0f, 0.0f};
    uint64_t extensionHandle = 0;
};

// One camera's culling of one frame; every fence is waited before it goes.
struct CullResults
{
    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    JobFence occlusionFence;
    JobFence sceneCullingFence;
    IndexList visible[kCullingNodeListCount];
    uint8_t useOcclusion = 0;
    uint64_t occlusionVisibility = 0;
    JobFence postCullFilterFence;
    dynamic_array<BaseRenderer*> willRenderObjectRenderers;
    dynamic_array<BaseRenderer*> willRenderRenderers[10];
    CulledLightSet lights;
    // One per culled light whose shadows are rendered; a light's shadow map
    // slot indexes it.
    dynamic_array<ShadowedLightRecord> shadowedLights{MemLabel::TempJobAlloc};
    SceneCullingParameters sceneCullParameters;
    dynamic_array<LODVisibilityArray> lodVisibility;
    ShadowCullData* shadowCullData = nullptr;
    JobFence shadowCasterFence;
    Shader* replacementShader = nullptr;
    int32_t replacementTag = -1;
    uint8_t culled = 0;
    SharedRendererScene* sharedRendererScene = nullptr;
};

// Whether the whole box lies behind the plane.
bool IsBoxOutsidePlane(const AABB& box, const Plane& plane);
// Moves each block's surviving indices down behind those of the blocks
// before it (block 0 in place) and returns their total.
int32_t CompactBlockOutputs(int32_t* indices, const BlockRange* blocks, const int32_t* counts, int32_t blockCount);
// Waits every shadowed light's caster jobs and frees their lists.
void ClearShadowedLightRecords(CullResults& results);
// The blocks scene culling splits a list of that many nodes into.
int32_t CalculateSceneCullingBlockCount(int32_t nodeCount);
void CreateVisibleIndexLists(const CullingNodeListView* nodeLists, IndexList* lists);
void SetCullingPlanes(CullingParameters& parameters, const Plane* planes, int32_t count);
void CullSceneRenderers(JobFence& sceneCullingFence, const JobFence& occlusionFence, SceneCullingParameters& parameters,
                        IndexList* outputLists);
void SchedulePostCullFilter(CullResults& results);
void SendWillRenderObjectMessages(const dynamic_array<BaseRenderer*>& renderers);

bool IsNodeInMaskAndLOD(const CullingParameters& parameters, const LODVisibilityArray* lodVisibility, const SceneNode& node);
bool IsNodeWithinLayerCullDistance(const CullingParameters& parameters, const Vector3f& cameraPosition, const SceneNode& node,
                                   const AABB& bounds);
