#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

class Camera;
class Shader;
class SharedMaterialData;
struct QualityLevelSettings;
struct ShaderPassContext;

// Shadow-map setup: PrepareShadowMaps decides on the main thread whether a
// light gets a map this frame and with which size, format and cascades, then
// schedules ShadowMapJob, which gathers the casters and computes every
// cascade's, cube face's or the spot frustum's matrices. Everything lives in
// the light's ShadowMapJobHeader; readers wait its fence first.

constexpr int32_t kMaxShadowCascades = 4;

// One pass of a caster: drawn with this submesh, subshader and material.
struct ShadowCasterEntry
{
    int32_t submesh = 0;
    int32_t subshader = 0;
    Shader* shader = nullptr;
    const SharedMaterialData* material = nullptr;
};

// One cascade of a directional light (light camera matrix: columns right, up,
// forward, origin).
struct ShadowCascadeRecord
{
    bool valid = false;
    Matrix4x4f lightMatrix;
    Matrix4x4f view;
    Matrix4x4f projection;
    Matrix4x4f viewProjection;
    Matrix4x4f worldToShadow;
    Vector3f sphereCenter{0.0f, 0.0f, 0.0f};
    float sphereRadius = -1e9f;
    float texelSizeX = 0.0f;
    float texelSizeY = 0.0f;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    float lightNear = 0.0f;
    float lightFar = 0.0f;
};

// One light's shadow map of one frame, shared with its job and the device
// jobs that draw it; the last reference frees it.
class ShadowMapJobHeader : public ThreadSharedObject
{
public:
    ShadowMapJobHeader();
    ~ShadowMapJobHeader() override;

    LightData* light = nullptr;
    const MinMaxAABB* receiverBounds = nullptr;
    int32_t projectionMode = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool isCube = false;
    int32_t resolutionShift = 0;
    int32_t customResolution = 0;
    float nearPlaneOffset = 0.0f;
    int32_t format = 0;
    // The camera's projection and camera-to-world, for the stable fit only.
    Matrix4x4f stableFitCameraMatrices[2];
    Vector3f casterBoundsMin;
    Vector3f casterBoundsMax;
    ShadowCullData camera;
    dynamic_array<ShadowCasterEntry> casterEntries{MemLabel::TempJobAlloc};
    dynamic_array<ShadowCasterRecord> casters{MemLabel::TempJobAlloc};
    int32_t lightType = 0;
    float range = 0.0f;
    int32_t shadowType = 0;
    float bias = 0.0f;
    float normalBias = 0.0f;
    Vector3f lightPosition{0.0f, 0.0f, 0.0f};
    Vector3f lightDirection{0.0f, 0.0f, 0.0f};
    RenderNodeQueue nodes;
    Matrix4x4f worldToShadow[kMaxShadowCascades];
    JobFence jobFence;
    ShadowCascadeRecord cascades[kMaxShadowCascades];
    Vector4f splitSpheres[kMaxShadowCascades];
    float splitDistances[kMaxShadowCascades + 1] = {};
    float splitFractions[kMaxShadowCascades + 1] = {};
    int32_t cascadeColumns = 1;
    int32_t cascadeRows = 1;
    int32_t cascadeWidth = 0;
    int32_t cascadeHeight = 0;
    int32_t cascadeIndex = 0;
    int32_t cascadeCount = 1;
    Matrix4x4f cubeFaceView[6];
    Matrix4x4f cubeFaceProjection[6];
    Vector3f cubeFaceDirection[6];
    Matrix4x4f spotView;
    Matrix4x4f spotProjection;
    bool tierCascades = false;
    int32_t qualityShadows = 0;
    float shadowDistance = 0.0f;
    bool reversedZ = false;
    // The light's own near plane, kept by the job for the point and spot frusta.
    float lightShadowNearPlane = 0.2f;
};

// The light's map of this frame, with its job scheduled; null when it gets
// none (empty receivers, no casters, no usable format).
ShadowMapJobHeader* PrepareShadowMaps(CullResults& results, const CulledLight& light, const MinMaxAABB* receiverBounds, Camera* camera);

void ShadowMapJob(ShadowMapJobHeader* header);
// The job's second half, on casters already gathered: their bounds, then the
// cascades, cube faces or spot frustum.
void CalculateShadowMapMatrices(ShadowMapJobHeader& header);

// screenSize: the light's on-screen size as fractions of the viewport.
int32_t CalculateShadowMapSize(const ShadowCullData& cameraData, int32_t lightType, const Vector2f& screenSize, int32_t resolutionShift,
                               int32_t customResolution);

// The split distances and fractions of PrepareShadowMaps: linear, with the
// unused entries growing by 1.01.
void SetupShadowCascadeSplits(ShadowMapJobHeader& header, const QualityLevelSettings& quality, bool tierCascades);

void InvokeShadowCasterWillRenderCallbacks(const IndexList* casterLists, const CullingNodeListView* nodeLists, Camera* camera,
                                           const LightData& light);

// Clears the six shadow keywords of a pass context.
void DisableShadowKeywords(ShaderPassContext& passContext);

// A projection copy whose z row is negated with reversed depth.
void ApplyReversedZ(bool reversedZ, const Matrix4x4f& projection, Matrix4x4f& out);

// Overrides what the device reports for the shadow formats, for tests of
// the fallbacks; null restores the device's answers.
struct ShadowCapsOverride
{
    bool nativeShadowMaps = true;
    bool cubeShadows = true;
    bool rgbaPointShadows = false;
};
void SetShadowCapsOverrideForTests(const ShadowCapsOverride* caps);
