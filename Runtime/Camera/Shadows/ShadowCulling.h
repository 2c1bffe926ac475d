#pragma once

#include <cstdint>

#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Math/Vector4.h"

class Camera;

// Shadow-caster culling: for every culled light whose shadows are rendered,
// the nodes that may throw a shadow into the visible part of the scene. The
// caster volume is the camera frustum, cut at the shadow distance, swept
// towards the light; the jobs write disjoint slices of each record's lists
// and the record's fence is waited before anything reads them.

// Caster jobs take at least this many nodes: most fail the first planes.
constexpr int32_t kMinShadowCastersPerJob = 4096;

// The order of a frustum's planes (ExtractCullingPlanes).
enum FrustumPlaneIndex : int32_t
{
    kFrustumLeft = 0,
    kFrustumRight = 1,
    kFrustumBottom = 2,
    kFrustumTop = 3,
    kFrustumNear = 4,
    kFrustumFar = 5,
};

// What the per-node caster test reads.
struct ShadowCasterCullContext
{
    const ShadowCullData* cullData = nullptr;
    bool excludeLightmapped = false;
    uint32_t lightCullingMask = 0xFFFFFFFFu;
};

// One caster of a light's shadow map: its world box, its render node, the
// cascades it is drawn into and its pass entries [firstEntry, endEntry).
struct ShadowCasterRecord
{
    const AABB* bounds = nullptr;
    int32_t nodeIndex = 0;
    int32_t cascadeMask = 1;
    int64_t firstEntry = 0;
    int64_t endEntry = 0;
};

// What the cascade masks read of one cascade.
struct ShadowCascadeInfo
{
    bool enabled = false;
    Vector3f sphereCenter{0.0f, 0.0f, 0.0f};
    float sphereRadius = 0.0f;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
};

// A clip-space point through a clip-to-world matrix; a homogeneous w of
// almost 0 gives the origin.
Vector3f TransformClipPoint(const Matrix4x4f& clipToWorld, const Vector3f& clip);

// Light culling with the casters of the shadowed lights; the directional
// lights' caster jobs overlap the local-light job.
void CullLightsAndShadowCasters(SceneCullingParameters& parameters, CullResults& results);

// Records for the lights [first, end) whose shadows are active, on screen
// and not of type 0; every other light of the range gets slot -1.
void CreateShadowedLightRecords(CulledLightSet& lights, dynamic_array<ShadowedLightRecord>& records, int32_t first, int32_t end);

void SetupShadowCasterCulling(const CulledLight& light, const ShadowCullData& cullData, SceneCullingParameters& parameters,
                              ShadowedLightRecord& record);

// At most ten planes bounding where casters of the light can shadow the
// frustum: the planes that face the light, then silhouette planes through
// the edges where facing changes. skip may be null. Returns the count.
int32_t CalculateShadowCasterCullingPlanes(bool orthographic, const Plane frustumPlanes[6], const Matrix4x4f& clipToWorld,
                                           const Vector3f& cameraPosition, int32_t lightType, const Vector3f& lightVector,
                                           Plane planesOut[kMaxCullingPlanes], const bool* skip, float nearFactor, float farFactor);

void CullShadowCastersForDirectionalLights(int32_t recordCount, const SceneCullingParameters& parameters, CullResults& results);
void CullShadowCastersForLocalLights(int32_t first, int32_t end, bool isCameraCulling, CullResults& results);

bool IsShadowCaster(const ShadowCasterCullContext& context, const SceneNode& node, const AABB& box);

// Cascade bits per caster for a directional light; nothing with one close-fit
// cascade. lightRight and lightUp are the light's x and y axes.
void CalculateCascadeCasterMasks(ShadowCasterRecord* casters, int32_t casterCount, const ShadowCascadeInfo* cascades, int32_t cascadeCount,
                                 const Vector3f& lightRight, const Vector3f& lightUp, const Vector3f& lightDirection,
                                 const ShadowCullData& cullData, int32_t shadowProjection);

// Whether a receiver box lies where shadows are drawn.
bool IsInShadowCullingRange(const ShadowCullData& cullData, const AABB& box);

// The camera's shadow-culling sphere: centre and use flag (w), with the
// shadow distance and the sphere's radius.
Vector4f GetShadowCullingSphere(Camera& camera, float& shadowDistance, float& radius);

// (1 - strength, far / distance, fade scale, fade offset): shadows fade out
// over the last fifth of the distance before the radius.
Vector4f CalculateShadowFadeParameters(const Camera& camera, float strength, float shadowDistance, float radius);
