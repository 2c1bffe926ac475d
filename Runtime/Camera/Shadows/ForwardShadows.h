#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

class Camera;
class RenderTexture;
class ShadowMapJobHeader;
struct CachedShadowMap;
struct CameraShadowMapCache;
struct CulledLight;
struct CullResults;
struct ShaderPassContext;

// A shadow map or mask as a pass binds it; null means none.
struct ShadowTextureBinding
{
    RenderTexture* texture = nullptr;
};

// One shadow-casting light whose shadows fall on what the forward loop draws.
struct ForwardShadowRecord
{
    const CulledLight* light = nullptr;
    ShadowTextureBinding binding;
    Matrix4x4f shadowMatrix;
    Vector3f receiverMin{0.0f, 0.0f, 0.0f};
    Vector3f receiverMax{0.0f, 0.0f, 0.0f};
    CachedShadowMap* cached = nullptr;
    ShadowMapJobHeader* jobHeader = nullptr;
    // What the light's shadow-map job reads as its receivers.
    MinMaxAABB receiverBounds;
};

// Grows the record's receiver box by the bounds.
void GrowShadowReceiverBounds(ForwardShadowRecord& record, const AABB& bounds);
// Grows the light's record by a receiver's bounds, or starts one; a local
// light whose nearest point lies beyond the shadow distance gets none.
void AddShadowReceiverBounds(const AABB& bounds, const CulledLight& light, const Matrix4x4f& worldToCamera,
                             dynamic_array<ForwardShadowRecord>& records, float shadowDistance);

// The forward loop's shadows of one run: the main shadowed light's record,
// those of the other shadowed lights, and what the passes read.
struct ForwardShadowState
{
    ForwardShadowState();

    enum Flags : uint8_t
    {
        kRecordsInUse = 1,
        kSoftShadows = 8,
    };

    const CulledLight* mainShadowedLight = nullptr;
    ForwardShadowRecord mainRecord;
    dynamic_array<ForwardShadowRecord> otherRecords{MemLabel::TempJobAlloc};
    float fadeDistance = 0.0f;
    float fadeRadius = 0.0f;
    int32_t shadowProjection = 0;
    uint8_t flags = 0;
};

// The current graphics tier's cascaded shadows setting.
bool TierUsesCascades();
// The light's cached map of this camera render, else its map prepared now.
void InitShadowRecord(ForwardShadowRecord& record, const CulledLight& light, CullResults& results, CameraShadowMapCache* cache,
                      Camera* camera);
// Returns the main shadowed light, or null when it gets no map.
const CulledLight* PrepareShadows(ForwardShadowState& state, const CulledLight* mainShadowedLight, CullResults& results,
                                  CameraShadowMapCache* cache, Camera* camera);
// Renders (or takes from the cache) every record's map, the main light's
// screen-space mask, and stores what was made in the cache; then the camera's
// target again, set up with the loop's callback flags.
void RenderForwardShadowMaps(ForwardShadowState& state, Camera& camera, CameraShadowMapCache* cache, ShaderPassContext& passContext,
                             int32_t callbackFlags);
void RenderLightShadowMap(ForwardShadowState& state, ForwardShadowRecord& record, bool softAllowed, Camera& camera,
                          CameraShadowMapCache* cache, ShaderPassContext& passContext);
void SetupShadowParams(const ForwardShadowState& state, const CulledLight& light, const ShadowTextureBinding& binding,
                       const Matrix4x4f& shadowMatrix, const Camera& camera, ShaderPassContext& passContext);
void ApplyLightShadows(const ForwardShadowState& state, const CulledLight& light, const ForwardShadowRecord& record, bool screenSpace,
                       const Camera& camera, ShaderPassContext& passContext);
void ReleaseShadowJobHeaders(ForwardShadowState& state);
